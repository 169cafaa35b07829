/*
 * checkDocument() over the style sheets of Debian's python3-doc (the
 * _static folder's sheets, about 35 KB) checked as CSS documents, and over
 * the same sheets repeated into one large sheet. Run before and after a
 * change to the CSS check to see what it costs per kilobyte of CSS.
 *
 * "css_check_bench --dump <out> <list>" writes instead the messages of every
 * sheet named in the list file (one path a line), sheet by sheet: two
 * builds' files show what a change to the check said differently, e.g. over
 * every style sheet Debian ships (find /usr/share -name '*.css').
 */
#include "engine/check/checker.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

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

namespace {

std::string narrow(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

int dump(const char *outPath, const char *listPath)
{
    std::ifstream list(listPath);
    FILE *out = std::fopen(outPath, "w");
    if (!list || !out) {
        std::fprintf(stderr, "cannot read %s or write %s\n", listPath, outPath);
        if (out)
            std::fclose(out);
        return 2;
    }
    qx::engine::CheckOptions options;
    options.documentKind = qx::engine::kKindCss;
    std::string path;
    while (std::getline(list, path)) {
        std::ifstream in(path, std::ios::binary);
        const qx::engine::CheckResult result =
            qx::engine::checkDocument(widen(std::string(std::istreambuf_iterator<char>(in), {})), options);
        for (const qx::engine::CheckMessage &m : result.messages)
            std::fprintf(out, "%s:%d:%d: %d %s\n", path.c_str(), m.line, m.character, m.id, narrow(m.text).c_str());
    }
    std::fclose(out);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--dump") == 0)
        return dump(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
