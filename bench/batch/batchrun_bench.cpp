// Whole batch runs, headless, with the real engine:
// - the HTML pages of the Python documentation (python3-doc) as one folder
//   target with subfolders, validated with link checking and a report,
//   beside the Nu HTML checker (vnu.jar, one JVM, all files in one call;
//   scripts/vnu installs it) on the same files;
// - generated folders of 1,000 and 100,000 small pages: time per page and
//   the process's peak memory (run each alone, e.g. with
//   --benchmark_filter=Generated/100000, for its own peak), on one engine
//   thread and on one per core;
// - how soon a stop and a pause are answered in the middle of a run over
//   the 100,000-page folder and inside a 50 MB page: the line that says so
//   (the goal: within 0.5 s), the threads idle, the run's end.
#include "batch/run/batchheadlessrun.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/prgclass.h"
#include "batchbenchmain.h"
#include "processstatus.h"
#include "pythondocs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include <sys/resource.h>

namespace {

QTemporaryDir *g_dir = nullptr;

const char kPythonRoot[] = "/usr/share/doc/python3/html";

QString vnuJar()
{
    const QStringList candidates = {qEnvironmentVariable("QX_VNU_JAR"),
                                    QStringLiteral("/tmp/quillox-vnu/node_modules/vnu-jar/build/dist/vnu.jar")};
    for (const QString &jar : candidates) {
        if (!jar.isEmpty() && QFile::exists(jar))
            return jar;
    }
    return {};
}

// A folder of n small pages in subfolders of 500, made once.
QString generatedFolder(int n)
{
    const QString root = g_dir->path() + QStringLiteral("/pages%1").arg(n);
    if (QDir(root).exists())
        return root;
    for (int i = 0; i < n; ++i) {
        const QString folder = root + QStringLiteral("/part%1").arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/page%1.html").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><title>Page %1</title></head>\n"
                                  "<body><h1>Page %1</h1><p>Some <b>text</b> of page %1.</p>\n"
                                  "<p><a href=\"page%2.html\">next</a> <img src=\"missing.png\"></p></body></html>\n")
                       .arg(i)
                       .arg(i + 1)
                       .toUtf8());
    }
    return root;
}

// The wizard's list: one folder target with subfolders; Validate with or
// without link checking, the report beside the other files.
void prepareRun(const QString &folder, bool linkCheck)
{
    clearTargetList(&makeWizardTargetList(), nullptr);
    BatchWizClass &wizard = *prg->batch;
    wizard.toolType = 1;
    wizard.maxTargets = 200000;
    wizard.flags &= ~(BatchWizClass::kAutoOpenReport | BatchWizClass::kVerbose | BatchWizClass::kLinkChecking);
    if (linkCheck)
        wizard.flags |= BatchWizClass::kLinkChecking;
    wizard.flags2 |= BatchWizClass::kMinimumVerbosity;
    wizard.defaultReportFile.setQString(g_dir->path() + QStringLiteral("/report.html"));
    // Local links only: the pages' links to the web are not checked.
    currentListOptions()->excludeLinkStrings.setQString(QStringLiteral("http:*;https:*;ftp:*;mailto:*"));
    const StrStoreW text(folder);
    addTarget(nullptr, &makeWizardTargetList(), &text,
              BatchWizTargetClass::kMakeFolder | BatchWizTargetClass::kMakeWithSubfolders | kAddNoRow);
}

int countPages(BatchHeadlessRun &run)
{
    int pages = 0;
    for (const QString &line : run.lines())
        pages += line.startsWith(QStringLiteral("Validating: ")) ? 1 : 0;
    return pages;
}

void reportRun(benchmark::State &state, double seconds, int pages)
{
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = pages > 0 ? seconds * 1000.0 / pages : 0;
    state.counters["peak_MiB"] = double(processStatusKb("VmHWM:")) / 1024.0;
}

void BM_PythonDocs_QuilloxRun(benchmark::State &state)
{
    const QStringList files = pythonPages(100000);
    if (!pagesFound(state, files, 400))
        return;
    for (auto _ : state) {
        prepareRun(QString::fromUtf8(kPythonRoot), true);
        BatchHeadlessRun run;
        run.control().engineThreads = int(state.range(0));
        QElapsedTimer clock;
        clock.start();
        run.run();
        const double seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        reportRun(state, seconds, countPages(run));
        if (qEnvironmentVariableIsSet("QX_BENCH_LINES"))
            fprintf(stderr, "%s\n", qPrintable(run.lines().join(u'\n')));
    }
}
// Arg: the engine threads (0: one per core).
BENCHMARK(BM_PythonDocs_QuilloxRun)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PythonDocs_Vnu(benchmark::State &state)
{
    const QStringList files = pythonPages(100000);
    if (!pagesFound(state, files, 400))
        return;
    const QString jar = vnuJar();
    if (jar.isEmpty()) {
        state.SkipWithError("vnu.jar not found (scripts/vnu installs it)");
        return;
    }
    for (auto _ : state) {
        QProcess vnu;
        QElapsedTimer clock;
        clock.start();
        vnu.start(QStringLiteral("java"), QStringList{"-jar", jar, "--exit-zero-always", "--format", "gnu"} + files);
        vnu.waitForFinished(-1);
        const double seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["pages"] = files.size();
        state.counters["ms_per_page"] = seconds * 1000.0 / files.size();
    }
}
BENCHMARK(BM_PythonDocs_Vnu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Generated(benchmark::State &state)
{
    const QString folder = generatedFolder(int(state.range(0)));
    for (auto _ : state) {
        prepareRun(folder, false);
        BatchHeadlessRun run;
        run.control().engineThreads = int(state.range(1));
        QElapsedTimer clock;
        clock.start();
        run.run();
        const double seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        reportRun(state, seconds, countPages(run));
    }
}
// Args: the pages, the engine threads (0: one per core).
BENCHMARK(BM_Generated)->Args({1000, 1})->Args({1000, 0})->Args({100000, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// When the lines that answer a pause and a stop first came, from any thread.
class AnswerWatch {
public:
    using Clock = std::chrono::steady_clock;
    enum Line { kEnginePaused, kControlPaused, kAborted, kLines };

    void attach(BatchHeadlessRun &run)
    {
        run.onLine = [this](const QString &line, uint32_t) { seen(line); };
    }
    // Milliseconds from since to the line, waiting up to ms for it; -1 when it did not come.
    double after(Clock::time_point since, Line which, int ms)
    {
        std::unique_lock guard(m_lock);
        if (!m_signal.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_at[which].has_value(); }))
            return -1;
        return std::chrono::duration<double, std::milli>(*m_at[which] - since).count();
    }

private:
    void seen(const QString &line)
    {
        static const QString kStarts[kLines] = {QStringLiteral("DLL work thread paused"),
                                                QStringLiteral("Control thread paused."),
                                                QStringLiteral("*** Processing aborted")};
        for (int i = 0; i < kLines; ++i) {
            if (!line.startsWith(kStarts[i]))
                continue;
            const std::lock_guard guard(m_lock);
            if (!m_at[i])
                m_at[i] = Clock::now();
            m_signal.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_signal;
    std::optional<Clock::time_point> m_at[kLines];
};

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Pauses the run, then stops it, and records when each answered:
// pause_answer_ms, the first "paused" line; pause_idle_ms, the engine work
// thread's (the job thread's own line comes when it next reaches a
// checkpoint: it may be waiting out the queue's break instead);
// idle_cpu_ms, what the process used in the 500 ms after that;
// stop_answer_ms, the abort notice; stop_end_ms, the run's end (the
// completion phase and the report included).
void pauseThenStop(BatchHeadlessRun &run, AnswerWatch &watch, std::map<std::string, double> &worst)
{
    const auto keep = [&](const char *name, double ms) { worst[name] = std::max(worst[name], ms); };
    auto pausedAt = AnswerWatch::Clock::now();
    run.control().pause();
    const double engine = watch.after(pausedAt, AnswerWatch::kEnginePaused, 60000);
    const double control = watch.after(pausedAt, AnswerWatch::kControlPaused, 0);
    keep("pause_answer_ms", control >= 0 && (engine < 0 || control < engine) ? control : engine);
    keep("pause_idle_ms", engine);
    const double cpu = cpuMs();
    run.serveUntilEnd(500);
    keep("idle_cpu_ms", cpuMs() - cpu);
    const auto stoppedAt = AnswerWatch::Clock::now();
    run.control().stop();
    while (!run.serveUntilEnd(5)) {
    }
    keep("stop_end_ms", std::chrono::duration<double, std::milli>(AnswerWatch::Clock::now() - stoppedAt).count());
    keep("stop_answer_ms", watch.after(stoppedAt, AnswerWatch::kAborted, 0));
}

void reportAnswers(benchmark::State &state, const std::map<std::string, double> &worst)
{
    for (const auto &[name, ms] : worst)
        state.counters[name] = ms;
    state.SetIterationTime(std::max(worst.at("stop_answer_ms"), worst.at("pause_answer_ms")) / 1000.0);
}

// A pause and then a stop in the middle of the 100,000-page run, once while
// its folder is expanded and once while its pages are validated; the worst
// of the two.
void BM_StopAndPauseAnswer(benchmark::State &state)
{
    const QString folder = generatedFolder(100000);
    for (auto _ : state) {
        std::map<std::string, double> worst;
        for (int phase : {0, 1}) { // 0 while expanding, 1 while validating
            prepareRun(folder, false);
            std::atomic<int> validated{0};
            AnswerWatch watch;
            BatchHeadlessRun run;
            watch.attach(run);
            const auto seen = std::move(run.onLine);
            run.onLine = [&](const QString &line, uint32_t flags) {
                if (line.startsWith(QStringLiteral("Validating: ")))
                    ++validated;
                seen(line, flags);
            };
            run.start();
            if (phase == 1) {
                while (validated.load() < 2000)
                    run.serveUntilEnd(5);
            } else {
                run.serveUntilEnd(300);
            }
            pauseThenStop(run, watch, worst);
        }
        reportAnswers(state, worst);
    }
}
BENCHMARK(BM_StopAndPauseAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A folder holding one 50 MB page, made once: rows of prose with badly
// nested markup, within the engine's markup limits so that every parser
// runs on it.
QString largePageFolder()
{
    const QString folder = g_dir->path() + QStringLiteral("/large");
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    QByteArray big = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Big</title></head>\n<body>\n";
    const QByteArray row = "<p>Some text <b>bold <i>and</b> badly nested</i>, then plain words that fill the "
                           "paragraph, as the paragraphs of a long report or a book do: sentence after sentence of "
                           "prose with a word <em>stressed</em> here and there, a <a href=\"#top\">link</a> back to "
                           "the top and then more prose until the paragraph ends.</p>\n";
    while (big.size() < 50 * 1024 * 1024)
        big += row;
    big += "</body></html>\n";
    QFile file(folder + QStringLiteral("/big.html"));
    file.open(QIODevice::WriteOnly);
    file.write(big);
    return folder;
}

// Starts a run over the large page and serves it until the engine has
// worked on the page for ms.
void runIntoTheLargePage(BatchHeadlessRun &run, int ms)
{
    prepareRun(largePageFolder(), false);
    run.start();
    bool inside = false;
    while (!inside) {
        run.control().withJob([&](BatchWizardJobClass *job) { inside = job && job->engineJobRunning(); });
        if (!inside)
            run.serveUntilEnd(2);
    }
    run.serveUntilEnd(ms);
}

// A stop while the engine works on the 50 MB page (early in its check and
// late, in the HTML parser's part), and a pause there: the engine work
// thread pauses once the page is done, so pause_idle_ms shows the rest of
// the page's check.
void BM_StopInALargePage(benchmark::State &state)
{
    for (auto _ : state) {
        std::map<std::string, double> worst;
        for (const int into : {200, 6000}) {
            AnswerWatch watch;
            BatchHeadlessRun run;
            watch.attach(run);
            runIntoTheLargePage(run, into);
            const auto stoppedAt = AnswerWatch::Clock::now();
            run.control().stop();
            while (!run.serveUntilEnd(5)) {
            }
            const double end = std::chrono::duration<double, std::milli>(AnswerWatch::Clock::now() - stoppedAt).count();
            worst["stop_end_ms"] = std::max(worst["stop_end_ms"], end);
            worst["stop_answer_ms"] = std::max(worst["stop_answer_ms"], watch.after(stoppedAt, AnswerWatch::kAborted, 0));
        }
        AnswerWatch watch;
        BatchHeadlessRun run;
        watch.attach(run);
        runIntoTheLargePage(run, 200);
        std::map<std::string, double> paused;
        pauseThenStop(run, watch, paused);
        for (const char *name : {"pause_answer_ms", "pause_idle_ms", "idle_cpu_ms"})
            worst[name] = paused[name];
        reportAnswers(state, worst);
    }
}
BENCHMARK(BM_StopInALargePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBatchBenchmarks(argc, argv, g_dir, true);
}
