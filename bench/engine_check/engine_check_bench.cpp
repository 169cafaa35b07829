/*
 * checkDocument() over the HTML pages of Debian's python3-doc (about 530
 * pages, 50 MB), beside libtidy called directly on the same UTF-8 bytes the
 * way "tidy -e" works (parse, clean and repair, diagnostics, messages to a
 * buffer). The goal: the whole check (messages, links, outline, statistics,
 * embedded CSS and scripts) within 1.3 times libtidy's own time. The UTF-16
 * texts are made once, outside the timing, as the editor hands them over.
 *
 * The two whole-corpus runs are minutes apart, and a virtual machine's speed
 * drifts between them; BM_Alternating takes the ratio from the two sides
 * run in turn on each page, each timed by the thread's CPU clock.
 */
#include "engine/check/checker.h"

#include <benchmark/benchmark.h>
#include "libtidyreference.h"

#include <tidy/tidy.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Page {
    std::string utf8;
    std::u16string utf16;
};

std::u16string toUtf16(const std::string &utf8)
{
    // The pages are valid UTF-8; a plain decoder is enough here.
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

const std::vector<Page> &pages()
{
    static const std::vector<Page> all = [] {
        std::vector<Page> list;
        const std::filesystem::path root = "/usr/share/doc/python3/html";
        if (!std::filesystem::exists(root))
            return list;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::follow_directory_symlink)) {
            if (entry.path().extension() != ".html")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            Page page;
            page.utf8.assign(std::istreambuf_iterator<char>(in), {});
            page.utf16 = toUtf16(page.utf8);
            list.push_back(std::move(page));
        }
        return list;
    }();
    return all;
}

Bool TIDY_CALL countMessage(TidyMessage message)
{
    auto *count = static_cast<size_t *>(tidyGetAppData(tidyGetMessageDoc(message)));
    ++*count;
    return no;
}

void BM_CheckDocument(benchmark::State &state)
{
    if (pages().empty()) {
        state.SkipWithError("python3-doc is not installed");
        return;
    }
    qx::engine::CheckOptions options;
    size_t messages = 0, links = 0;
    for (auto _ : state) {
        for (const Page &page : pages()) {
            const qx::engine::CheckResult result = qx::engine::checkDocument(page.utf16, options);
            messages += result.messages.size();
            links += result.links.size();
        }
    }
    state.counters["pages"] = static_cast<double>(pages().size());
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}

/// libtidy as "tidy -e" works, counting its messages.
void directLibtidy(const Page &page, size_t &messages)
{
    qxbench::directLibtidy(page.utf8, countMessage, &messages);
}

void BM_DirectLibtidy(benchmark::State &state)
{
    if (pages().empty()) {
        state.SkipWithError("python3-doc is not installed");
        return;
    }
    size_t messages = 0;
    for (auto _ : state) {
        for (const Page &page : pages())
            directLibtidy(page, messages);
    }
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}

/// CPU seconds the calling thread has used.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The python3-doc pages are shallow: checkDocument() parses them on the
// calling thread, so that thread's clock holds the whole check.
void BM_Alternating(benchmark::State &state)
{
    if (pages().empty()) {
        state.SkipWithError("python3-doc is not installed");
        return;
    }
    qx::engine::CheckOptions options;
    size_t messages = 0;
    double tidySeconds = 0, checkSeconds = 0;
    const auto timeTidy = [&](const Page &page) {
        const double start = threadSeconds();
        directLibtidy(page, messages);
        tidySeconds += threadSeconds() - start;
    };
    const auto timeCheck = [&](const Page &page) {
        const double start = threadSeconds();
        const qx::engine::CheckResult result = qx::engine::checkDocument(page.utf16, options);
        checkSeconds += threadSeconds() - start;
        benchmark::DoNotOptimize(result.messages.size());
    };
    for (auto _ : state) {
        // Each side goes first on every other page: neither gets the other's warm caches.
        bool tidyFirst = true;
        for (const Page &page : pages()) {
            if (tidyFirst) {
                timeTidy(page);
                timeCheck(page);
            } else {
                timeCheck(page);
                timeTidy(page);
            }
            tidyFirst = !tidyFirst;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tidy_ms"] = tidySeconds * 1000 / iterations;
    state.counters["check_ms"] = checkSeconds * 1000 / iterations;
    state.counters["ratio"] = tidySeconds > 0 ? checkSeconds / tidySeconds : 0;
}

} // namespace

BENCHMARK(BM_DirectLibtidy)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_CheckDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Alternating)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
