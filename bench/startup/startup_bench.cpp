// Start-up to the first idle pass and "-Quit" to process exit, measured as
// one child process run of the editor ("quillox -Quit") beside the reference
// program, which shows one editor and quits on its first idle pass after
// the editor has been painted. The counters give the peak resident memory
// of the child (kB). Each run gets fresh config and temporary folders, as a
// first start would. The interleaved benchmark alternates both programs, so
// that the load of a shared machine falls on both alike, and reports the
// ratio of the medians.
#include "privatehome.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

struct ChildRun {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

ChildRun runChild(const char *program, std::vector<std::string> arguments)
{
    QTemporaryDir home;
    const std::string root = home.path().toStdString();
    std::vector<std::string> env = privateChildEnvironment(root);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), program);
    std::vector<char *> argv;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return run;
    rusage usage{};
    wait4(pid, &run.status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    return run;
}

void measure(benchmark::State &state, const char *program, std::vector<std::string> arguments)
{
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(program, arguments);
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            state.SkipWithError("the child did not exit with 0");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKb);
    }
    state.counters["peak_rss_kB"] = double(peak);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void BM_QuilloxStartToQuit(benchmark::State &state) { measure(state, QX_QUILLOX, {"-Quit"}); }

// Each iteration runs the reference, then the editor; the iteration time is
// the editor's.
void BM_InterleavedStartToQuit(benchmark::State &state)
{
    std::vector<double> reference;
    std::vector<double> quillox;
    long referencePeak = 0;
    long quilloxPeak = 0;
    for (auto _ : state) {
        const ChildRun r = runChild(QX_REFERENCE, {});
        const ChildRun q = runChild(QX_QUILLOX, {"-Quit"});
        for (const ChildRun *run : {&r, &q}) {
            if (!WIFEXITED(run->status) || WEXITSTATUS(run->status) != 0) {
                state.SkipWithError("a child did not exit with 0");
                return;
            }
        }
        reference.push_back(r.seconds * 1000);
        quillox.push_back(q.seconds * 1000);
        referencePeak = std::max(referencePeak, r.peakKb);
        quilloxPeak = std::max(quilloxPeak, q.peakKb);
        state.SetIterationTime(q.seconds);
    }
    const double referenceMs = median(reference);
    const double quilloxMs = median(quillox);
    state.counters["reference_median_ms"] = referenceMs;
    state.counters["quillox_median_ms"] = quilloxMs;
    state.counters["time_ratio"] = referenceMs > 0 ? quilloxMs / referenceMs : 0;
    state.counters["reference_peak_rss_kB"] = double(referencePeak);
    state.counters["quillox_peak_rss_kB"] = double(quilloxPeak);
    state.counters["rss_ratio"] = referencePeak > 0 ? double(quilloxPeak) / double(referencePeak) : 0;
}
void BM_ReferenceStartToQuit(benchmark::State &state) { measure(state, QX_REFERENCE, {}); }

BENCHMARK(BM_ReferenceStartToQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QuilloxStartToQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_InterleavedStartToQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

BENCHMARK_MAIN();
