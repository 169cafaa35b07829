// Progress lines of a batch run: 1,000,000 lines from two threads (the job
// thread and the engine work thread) through BatchWizardJobClass::addMessage
// and the hand-over to a headless receiver, beside the same lines appended
// to a std::vector<std::u16string> under a std::mutex.
#include "batch/jobs/batchjobheadlessoutput.h"
#include "batch/jobs/batchwizardjobclass.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both benchmarks push exactly this many lines per iteration, and the job benchmark compares its
// final count with it.
constexpr int kLines = 1000000;
constexpr int kThreads = 2;

// Lines as a run writes them, made before the clock starts.
const std::vector<std::u16string> &lineTexts()
{
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> out;
        for (int i = 0; i < 1024; ++i) {
            const std::string line = "Validating target " + std::to_string(i + 1) + ": /srv/www/site/section"
                                     + std::to_string(i % 40) + "/page" + std::to_string(i) + ".html";
            // The iterator pair widens each char to one char16_t, which is a correct conversion
            // only while the text stays ASCII.
            out.emplace_back(line.begin(), line.end());
        }
        return out;
    }();
    return texts;
}

template <class AddLine>
void runThreads(AddLine add)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&add, t] {
            const auto &texts = lineTexts();
            for (int i = t; i < kLines; i += kThreads)
                add(texts[size_t(i) & 1023]);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

void BM_ProgressLines_Job(benchmark::State &state)
{
    // Builds the texts here, so that the first timed iteration does not pay for them.
    lineTexts();
    size_t shown = 0;
    for (auto _ : state) {
        shown = 0;
        // Declared before the job, so it is destroyed after the job that was given its address.
        BatchJobHeadlessOutput output([&shown](const StrStoreW &, uint32_t, bool) { ++shown; });
        BatchWizardJobClass job(nullptr);
        job.attachReceiver(&output);
        runThreads([&job](const std::u16string &text) {
            job.addMessage(1, std::u16string_view(text), BatchWizardJobClass::kMsgOrdinary);
        });
        // Runs once both threads have joined, so no line can be added behind it, and its cost is
        // part of the measured time.
        job.flushMessages(true);
    }
    if (shown != size_t(kLines))
        state.SkipWithError("lines were lost");
    state.counters["lines"] = double(shown);
}

void BM_ProgressLines_MutexVector(benchmark::State &state)
{
    lineTexts();
    size_t kept = 0;
    for (auto _ : state) {
        // A fresh vector with no reserve, so its regrowth is timed in every iteration.
        std::mutex lock;
        std::vector<std::u16string> lines;
        runThreads([&](const std::u16string &text) {
            const std::lock_guard<std::mutex> guard(lock);
            lines.push_back(text);
        });
        kept = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = double(kept);
}

} // namespace

// Real time is used because the adding happens on other threads, which the main thread's CPU time
// would leave out.
BENCHMARK(BM_ProgressLines_Job)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ProgressLines_MutexVector)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
