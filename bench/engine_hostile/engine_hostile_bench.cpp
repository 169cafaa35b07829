/*
 * checkDocument() on hostile documents of 1 to 32 MB, one pattern each:
 * the goal is a CPU time per megabyte (the "cpuMsPerMB" column: the
 * process's CPU time, the parser's own thread included) that stays flat
 * (within 2x from 1 MB to 32 MB) and a peak memory of at most 10 times the
 * document's size. Memory is measured in a child process per document (peak
 * resident size above the resident size before the check), so one case does
 * not hide another.
 */
#include "engine/check/checker.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>

#include <ctime>

#include <malloc.h>

#include <sys/wait.h>
#include <unistd.h>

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

long residentKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

/// Peak resident bytes the check adds, measured in a child process.
double peakBytes(const std::u16string &text, const CheckOptions &options)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        malloc_trim(0); // memory freed by earlier cases would hide this one's growth
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
        const long before = residentKb("VmRSS:");
        const auto result = qx::engine::checkDocument(text, options);
        benchmark::DoNotOptimize(result.messages.size());
        const long peak = residentKb("VmHWM:") - before;
        (void)!write(pipeFds[1], &peak, sizeof peak);
        _exit(0);
    }
    close(pipeFds[1]);
    long peak = -1;
    (void)!read(pipeFds[0], &peak, sizeof peak);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return double(peak) * 1024;
}

void BM_Hostile(benchmark::State &state, const Case &c)
{
    const size_t megabytes = static_cast<size_t>(state.range(0));
    // Sizes count UTF-8 bytes; every pattern is ASCII.
    const std::u16string text = c.make(megabytes * kMegabyte);
    CheckOptions options;
    options.documentKind = c.kind;
    const double peak = peakBytes(text, options);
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

const int registered = registerCases();

} // namespace

BENCHMARK_MAIN();
