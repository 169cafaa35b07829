/*
 * checkDocument() on hostile documents of 1 to 32 MB, one pattern each, and
 * on valid pages of 1 to 64 MB. The goals: a CPU time per megabyte (the
 * "cpuMsPerMB" column: the process's CPU time, the parser's own thread
 * included) that stays flat (within 2x from 1 MB to 32 MB) for the hostile
 * patterns, and for every document a peak memory of at most 128 MB plus 12
 * times its size (the "peakToLimit" column at most 1); a check that would
 * need more stops with a message and keeps what it found. Memory is measured
 * once per document in a new process (peak resident size above the resident
 * size before the check), so one case does not hide another.
 *
 * The machine is shared, so one run of a size says little: by default every
 * size runs five times, the runs of all sizes and cases shuffled together,
 * and the table at the end gives each size's median and each case's
 * worst/best ratio of those medians. Google Benchmark's own flags override
 * the defaults (e.g. --benchmark_repetitions=3, --benchmark_filter=Valid).
 */
#include "engine/check/checker.h"
#include "processstatus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

/// A valid page of the kind documentation generators write: headed sections
/// of paragraphs with phrasing markup, lists, code, tables and images.
std::u16string validPage(size_t size)
{
    return repeated(u"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Valid page</title>"
                    u"</head>\n<body>\n<h1>Valid page</h1>\n",
        u"<section id=\"s#\"><h2>Section #</h2>\n"
        u"<p>A paragraph with <a href=\"page#.html\">a link</a>, <code class=\"literal\">code</code>, "
        u"<em>emphasis</em> and <strong>strong</strong> words &amp; a reference. Most of a documentation page "
        u"is prose like this, which explains what the function does, what it returns and which exceptions it "
        u"raises, with a markup tag every fifty characters or so.</p>\n"
        u"<p>Another paragraph follows the first one and says what changed in which version of the library, "
        u"why the old behaviour was kept for compatibility, and where to read more about the details of the "
        u"design, which the reference manual describes at length in its own chapter.</p>\n"
        u"<ul><li><p>An item</p></li><li><p>Another <span class=\"pre\">item</span></p></li></ul>\n"
        u"<pre><span class=\"k\">def</span> <span class=\"nf\">f#</span>(x):\n    return x</pre>\n"
        u"<table><tr><th>Name</th><th>Value</th></tr><tr><td>a</td><td>#</td></tr></table>\n"
        u"<p><img src=\"i#.png\" alt=\"Figure #\" width=\"20\" height=\"10\"></p></section>\n",
        u"</body></html>\n", size);
}

struct Case {
    const char *name;
    int kind;
    std::function<std::u16string(size_t)> make;
    int largestMegabytes = 32;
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
    {"ValidPages", qx::engine::kKindHtml, validPage, 64},
};

/// The most memory a check of a document may take.
double peakLimit(double documentBytes)
{
    return 128.0 * double(kMegabyte) + 12.0 * documentBytes;
}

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

double measurePeakInChild(const Case &c, size_t megabytes)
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

/// What the runs of one case found, by document size in MB.
struct CaseFigures {
    std::map<size_t, std::vector<double>> msPerMB;
    std::map<size_t, double> peakPerDocByte;
    std::map<size_t, double> peakToLimit;
};
std::map<std::string, CaseFigures> figures;

/// The peak of one document, measured the first time its size comes up.
double peakBytes(const Case &c, size_t megabytes, size_t documentBytes)
{
    auto &known = figures[c.name].peakPerDocByte;
    if (const auto it = known.find(megabytes); it != known.end())
        return it->second * double(documentBytes);
    const double peak = measurePeakInChild(c, megabytes);
    known[megabytes] = peak / double(documentBytes);
    figures[c.name].peakToLimit[megabytes] = peak / peakLimit(double(documentBytes));
    return peak;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// Per case: the median ms/MB of each size, their worst/best ratio, the
/// largest peak per document byte and the largest share of the peak limit.
void printSummary()
{
    std::printf("\nmedian cpu ms per MB by size (runs), worst/best of the medians, largest peak per document "
                "byte, largest peak / (128 MB + 12x size)\n");
    for (const auto &[name, f] : figures) {
        double best = 0, worst = 0, peak = 0, toLimit = 0;
        std::printf("%-28s", name.c_str());
        for (const auto &[megabytes, runs] : f.msPerMB) {
            const double m = median(runs);
            best = best == 0 ? m : std::min(best, m);
            worst = std::max(worst, m);
            std::printf(" %zu:%.1f(%zu)", megabytes, m, runs.size());
        }
        for (const auto &[megabytes, perByte] : f.peakPerDocByte)
            peak = std::max(peak, perByte);
        for (const auto &[megabytes, share] : f.peakToLimit)
            toLimit = std::max(toLimit, share);
        std::printf("  worst/best %.2fx  peak %.1fx  to limit %.2f\n", best > 0 ? worst / best : 0.0, peak, toLimit);
    }
}

void BM_Hostile(benchmark::State &state, const Case &c)
{
    const size_t megabytes = static_cast<size_t>(state.range(0));
    // Sizes count UTF-8 bytes; every pattern is ASCII.
    const std::u16string text = c.make(megabytes * kMegabyte);
    CheckOptions options;
    options.documentKind = c.kind;
    const double peak = peakBytes(c, megabytes, text.size());
    size_t messages = 0;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        const auto result = qx::engine::checkDocument(text, options);
        messages = result.messages.size();
    }
    const double cpuMs = processCpuMs() - cpuBefore;
    const double msPerMB = cpuMs / double(state.iterations()) / (double(text.size()) / double(kMegabyte));
    figures[c.name].msPerMB[megabytes].push_back(msPerMB);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(text.size()) / double(kMegabyte);
    state.counters["cpuMsPerMB"] = msPerMB;
    state.counters["messages"] = double(messages);
    state.counters["peakMB"] = peak / double(kMegabyte);
    state.counters["peakPerDocByte"] = peak / double(text.size());
    state.counters["peakToLimit"] = peak / peakLimit(double(text.size()));
}

int registerCases()
{
    for (const Case &c : kCases)
        benchmark::RegisterBenchmark((std::string("BM_Hostile/") + c.name).c_str(), BM_Hostile, c)
            ->RangeMultiplier(2)
            ->Range(1, c.largestMegabytes)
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
    // Defaults first: a flag given on the command line comes later and wins.
    std::vector<char *> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
        "--benchmark_report_aggregates_only=true"};
    for (std::string &flag : defaults)
        args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
