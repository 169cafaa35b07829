/*
 * checkDocument() on hostile documents of 1 to 32 MB, one pattern each:
 * the goal is a CPU time per megabyte (the "cpuMsPerMB" column: the
 * process's CPU time, the parser's own thread included) that stays flat
 * (within 2x from 1 MB to 32 MB) and a peak memory of at most 10 times the
 * document's size. Memory is measured in a new process per document (peak
 * resident size above the resident size before the check), so one case does
 * not hide another.
 */
#include "engine/check/checker.h"
#include "processstatus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <ctime>

#include <malloc.h>


namespace {

using qx::engine::CheckOptions;

constexpr size_t kMegabyte = size_t(1) << 20;

/// Repeats unit (with a counter where "#" stands) until the text has size units.
std::u16string repeated(std::u16string_view head, std::u16string_view unit, std::u16string_view tail, size_t size)
{
    std::u16string text(head);
    text.reserve(size + unit.size() + 64);
    for (size_t i = 0; text.size() + tail.size() < size; ++i) {
        for (char16_t c : unit) {
            if (c != u'#') {
                text.push_back(c);
                continue;
            }
            for (char digit : std::to_string(i))
                text.push_back(static_cast<char16_t>(digit));
        }
    }
    text += tail;
    return text;
}

std::u16string nestedBlocks(size_t depth, size_t size)
{
    std::u16string block;
    for (size_t i = 0; i < depth; ++i)
        block += u"<div>x";
    for (size_t i = 0; i < depth; ++i)
        block += u"</div>";
    return repeated(u"<!DOCTYPE html><title>T</title>", block, u"", size);
}

std::u16string attributeTags(size_t perTag, size_t size)
{
    std::u16string tag = u"<p";
    for (size_t i = 0; i < perTag; ++i)
        tag += u" a" + std::u16string(1, u'a' + char16_t(i % 26)) + u"#" + std::u16string(1, u'0' + char16_t(i % 10)) + u"=1";
    tag += u">x</p>\n";
    return repeated(u"<!DOCTYPE html><title>T</title>", tag, u"", size);
}

struct Case {
    const char *name;
    int kind;
    std::function<std::u16string(size_t)> make;
};

const Case kCases[] = {
    {"CssDistinctVendorProperties", qx::engine::kKindCss,
        [](size_t n) { return repeated(u"p {", u"-x-p#: 1;", u"}", n); }},
    {"ScriptOpenThenWrongClose", qx::engine::kKindJavaScript,
        [](size_t n) { return std::u16string(n / 2, u'(') + std::u16string(n / 2, u']'); }},
    {"AttributesOnOneTag", qx::engine::kKindHtml,
        [](size_t n) { return repeated(u"<!DOCTYPE html><title>T</title><p", u" a#=1", u">x</p>", n); }},
    {"TagsAtTheAttributeLimit", qx::engine::kKindHtml, [](size_t n) { return attributeTags(1000, n); }},
    {"RepeatedAttributeOnOneTag", qx::engine::kKindHtml,
        [](size_t n) { return repeated(u"<!DOCTYPE html><title>T</title><p", u" a=1", u">x</p>", n); }},
    {"StrayEndTags", qx::engine::kKindHtml,
        [](size_t n) { return repeated(u"<!DOCTYPE html><title>T</title>", u"<div></x>", u"", n); }},
    {"NestingAtTheLimit", qx::engine::kKindHtml, [](size_t n) { return nestedBlocks(2000, n); }},
    {"UnknownReferences", qx::engine::kKindHtml,
        [](size_t n) { return repeated(u"<!DOCTYPE html><title>T</title><p>", u"&lt ", u"", n); }},
    {"DenseValidTags", qx::engine::kKindHtml,
        [](size_t n) { return repeated(u"<!DOCTYPE html><title>T</title><p>", u"<b>x</b>", u"", n); }},
};

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

const Case *findCase(std::string_view name)
{
    for (const Case &c : kCases)
        if (name == c.name)
            return &c;
    return nullptr;
}

/// In a fresh process (this program run with --peak NAME MB): checks the
/// case's document once and prints the resident bytes the check added at
/// its peak. A forked copy of the benchmark process would inherit the script
/// compiler's state without its helper threads.
int measurePeak(const char *name, const char *megabytes)
{
    const Case *c = findCase(name);
    if (!c)
        return 2;
    const std::u16string text = c->make(size_t(std::stoul(megabytes)) * kMegabyte);
    CheckOptions options;
    options.documentKind = c->kind;
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
    const long before = processStatusKb("VmRSS:");
    const auto result = qx::engine::checkDocument(text, options);
    benchmark::DoNotOptimize(result.messages.size());
    std::printf("%ld\n", (processStatusKb("VmHWM:") - before) * 1024);
    return 0;
}

std::string self;

double peakBytes(const Case &c, size_t megabytes)
{
    const std::string command = self + " --peak " + c.name + " " + std::to_string(megabytes);
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return -1;
    long bytes = -1;
    if (std::fscanf(child, "%ld", &bytes) != 1)
        bytes = -1;
    pclose(child);
    return double(bytes);
}

void BM_Hostile(benchmark::State &state, const Case &c)
{
    const size_t megabytes = static_cast<size_t>(state.range(0));
    // Sizes count UTF-8 bytes; every pattern is ASCII.
    const std::u16string text = c.make(megabytes * kMegabyte);
    CheckOptions options;
    options.documentKind = c.kind;
    const double peak = peakBytes(c, megabytes);
    size_t messages = 0;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        const auto result = qx::engine::checkDocument(text, options);
        messages = result.messages.size();
    }
    const double cpuMs = processCpuMs() - cpuBefore;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(text.size()) / double(kMegabyte);
    state.counters["cpuMsPerMB"] = cpuMs / double(state.iterations()) / (double(text.size()) / double(kMegabyte));
    state.counters["messages"] = double(messages);
    state.counters["peakMB"] = peak / double(kMegabyte);
    state.counters["peakPerDocByte"] = peak / double(text.size());
}

int registerCases()
{
    for (const Case &c : kCases)
        benchmark::RegisterBenchmark((std::string("BM_Hostile/") + c.name).c_str(), BM_Hostile, c)
            ->RangeMultiplier(2)
            ->Range(1, 32)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--peak")
        return measurePeak(argv[2], argv[3]);
    self = argv[0];
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
