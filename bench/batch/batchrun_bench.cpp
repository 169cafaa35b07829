// Whole batch runs, headless, with the real engine:
// - the HTML pages of the Python documentation (python3-doc) as one folder
//   target with subfolders, validated with link checking and a report,
//   beside the Nu HTML checker (vnu.jar, one JVM, all files in one call;
//   scripts/vnu installs it) on the same files;
// - generated folders of 1,000 and 100,000 small pages: time per page and
//   the process's peak memory (run each alone, e.g. with
//   --benchmark_filter=Generated/100000, for its own peak);
// - how soon a stop and a pause are answered in the middle of a run over
//   the 100,000-page folder.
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
#include <mutex>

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
BENCHMARK(BM_PythonDocs_QuilloxRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
        QElapsedTimer clock;
        clock.start();
        run.run();
        const double seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        reportRun(state, seconds, countPages(run));
    }
}
BENCHMARK(BM_Generated)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Milliseconds from a stop (or pause) in the middle of the 100,000-page run
// to the run's end (or its "paused" line).
void BM_StopAndPauseAnswer(benchmark::State &state)
{
    const QString folder = generatedFolder(100000);
    for (auto _ : state) {
        double worstPause = 0;
        double worstStop = 0;
        for (int phase : {0, 1}) { // 0 stop while expanding, 1 while validating
            prepareRun(folder, false);
            std::mutex lock;
            std::condition_variable signal;
            std::atomic<int> validated{0};
            bool pausedSeen = false;
            BatchHeadlessRun run;
            run.onLine = [&](const QString &line, uint32_t) {
                if (line.startsWith(QStringLiteral("Validating: ")))
                    ++validated;
                if (line.contains(QStringLiteral(" paused"))) {
                    const std::lock_guard guard(lock);
                    pausedSeen = true;
                    signal.notify_all();
                }
            };
            run.start();
            if (phase == 1) {
                while (validated.load() < 2000)
                    run.serveUntilEnd(5);
            } else {
                run.serveUntilEnd(300);
            }
            QElapsedTimer clock;
            clock.start();
            run.control().pause();
            {
                std::unique_lock guard(lock);
                signal.wait_for(guard, std::chrono::seconds(30), [&] { return pausedSeen; });
            }
            worstPause = std::max(worstPause, double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            run.control().stop();
            while (!run.serveUntilEnd(5)) {
            }
            worstStop = std::max(worstStop, double(clock.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(worstStop / 1000.0);
        state.counters["pause_ms"] = worstPause;
        state.counters["stop_ms"] = worstStop;
    }
}
BENCHMARK(BM_StopAndPauseAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Milliseconds from a stop while the engine works on a 50 MB page to the
// run's end.
void BM_StopInALargePage(benchmark::State &state)
{
    const QString folder = g_dir->path() + QStringLiteral("/large");
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        QByteArray big = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Big</title></head>\n<body>\n";
        const QByteArray row = "<p>Some text <b>bold <i>and</b> badly nested</i> &amp; more.</p>\n";
        while (big.size() < 50 * 1024 * 1024)
            big += row;
        big += "</body></html>\n";
        QFile file(folder + QStringLiteral("/big.html"));
        file.open(QIODevice::WriteOnly);
        file.write(big);
    }
    for (auto _ : state) {
        prepareRun(folder, false);
        BatchHeadlessRun run;
        run.start();
        bool inside = false;
        while (!inside) {
            run.control().withJob([&](BatchWizardJobClass *job) { inside = job && job->engineJobRunning(); });
            if (!inside)
                run.serveUntilEnd(2);
        }
        run.serveUntilEnd(200); // well inside the page
        QElapsedTimer clock;
        clock.start();
        run.control().stop();
        while (!run.serveUntilEnd(5)) {
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StopInALargePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBatchBenchmarks(argc, argv, g_dir, true);
}
