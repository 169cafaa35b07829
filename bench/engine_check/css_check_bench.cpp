/*
 * checkDocument() over the style sheets of Debian's python3-doc (the
 * _static folder's sheets, about 35 KB) checked as CSS documents, and over
 * the same sheets repeated into one large sheet. Run before and after a
 * change to the CSS check to see what it costs per kilobyte of CSS.
 */
#include "engine/check/checker.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The sheets are ASCII apart from comments; a Latin-1 widening keeps their length.
std::u16string widen(const std::string &bytes)
{
    return {bytes.begin(), bytes.end()};
}

const std::vector<std::u16string> &sheets()
{
    static const std::vector<std::u16string> all = [] {
        std::vector<std::u16string> list;
        const std::filesystem::path root = "/usr/share/doc/python3/html/_static";
        if (!std::filesystem::exists(root))
            return list;
        for (const auto &entry : std::filesystem::directory_iterator(root)) {
            if (entry.path().extension() != ".css")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            list.push_back(widen(std::string(std::istreambuf_iterator<char>(in), {})));
        }
        return list;
    }();
    return all;
}

void checkSheets(benchmark::State &state, const std::vector<std::u16string> &list)
{
    if (list.empty()) {
        state.SkipWithError("python3-doc is not installed");
        return;
    }
    qx::engine::CheckOptions options;
    options.documentKind = qx::engine::kKindCss;
    size_t messages = 0, bytes = 0;
    for (auto _ : state) {
        for (const std::u16string &sheet : list) {
            const qx::engine::CheckResult result = qx::engine::checkDocument(sheet, options);
            messages += result.messages.size();
            bytes += sheet.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}

void BM_PythonDocSheets(benchmark::State &state)
{
    checkSheets(state, sheets());
}

// One sheet of 200 copies: the per-document set-up no longer counts.
void BM_LargeSheet(benchmark::State &state)
{
    std::u16string large;
    for (int i = 0; i < 200; ++i) {
        for (const std::u16string &sheet : sheets())
            large += sheet;
    }
    checkSheets(state, sheets().empty() ? sheets() : std::vector<std::u16string>{large});
}

} // namespace

BENCHMARK(BM_PythonDocSheets)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LargeSheet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
