// Opening 200 pages of the Python documentation (Debian package python3-doc)
// one after the other into the main window's tabs, beside the same files
// read into bare QScintilla editors, one per QTabWidget tab, in the same run.
// Counters: milliseconds per file (wall clock and process CPU) and resident
// kB per open document of each side, and our side's figure over the
// reference's.
//
// The two sides take turns over several rounds, after one round of each
// that is not counted, and each figure is the median of its rounds: on a
// shared machine the load changes from second to second, and a mean over
// three runs of one side followed by three of the other was as much the
// machine's as the program's. QX_OPENING_SIDE=ours or =reference measures
// one side alone (three runs), for a profiler.
#include "core/prgclass.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/tpyxqeform.h"
#include "privatehome.h"
#include "pythondocs.h"
#include "processstatus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 200;
// Counted rounds of each side (odd: the median is one of them).
constexpr int kRounds = 7;
TPYXQEForm *g_form = nullptr;
QStringList g_files;

// Freed memory goes back to the system first: neither side may fill pages
// that the other (or an earlier iteration) freed and count them as nothing.
long residentKiBAfterTrim()
{
    malloc_trim(0);
    return residentKiB();
}


// CPU seconds of the whole process (painting uses worker threads): on a busy
// machine a steadier figure than the wall clock.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One side's run over all the files.
struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;
    long kib = 0;

    static Figures since(std::chrono::steady_clock::time_point start, double cpuStart, long kibBefore);
};

void report(benchmark::State &state, const Figures &f)
{
    state.counters["ms_per_file"] = f.seconds * 1000.0 / double(g_files.size());
    state.counters["cpu_ms_per_file"] = f.cpuSeconds * 1000.0 / double(g_files.size());
    state.counters["kB_per_document"] = double(f.kib) / double(g_files.size());
}

void closeAllDocuments()
{
    g_form->CloseALLFiles(0x2 | 0x8);
    QApplication::processEvents();
    // Closed documents go with deleteLater, which without a running event
    // loop would wait forever.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a side's openings took, once the events they posted have run.
Figures Figures::since(std::chrono::steady_clock::time_point start, double cpuStart, long kibBefore)
{
    QApplication::processEvents();
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = processCpuSeconds() - cpuStart;
    f.kib = residentKiB() - kibBefore;
    return f;
}

// Our side; the documents stay open.
Figures openIntoMainWindow()
{
    closeAllDocuments();
    const long before = residentKiBAfterTrim();
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const QString &file : g_files)
        g_form->openFileWithFlags(file, -1, openflags::kNoValidation | openflags::kNotRecent);
    return Figures::since(start, cpuStart, before);
}

// The reference; its tab widget goes when its figures are taken.
Figures openIntoTabWidget()
{
    auto tabs = std::make_unique<QTabWidget>();
    tabs->resize(900, 700);
    tabs->show();
    QApplication::processEvents();
    const long before = residentKiBAfterTrim();
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const QString &file : g_files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto *editor = new QsciScintilla;
        editor->setText(QString::fromUtf8(f.readAll()));
        tabs->setCurrentIndex(tabs->addTab(editor, file.section(u'/', -1)));
    }
    return Figures::since(start, cpuStart, before);
}



void BM_Open200(benchmark::State &state)
{
    if (!pagesFound(state, g_files, kFiles))
        return;
    for (auto _ : state) {
        openIntoTabWidget();
        openIntoMainWindow();
        closeAllDocuments();
        std::vector<double> ours[3], reference[3], ratio[3];
        for (int round = 0; round < kRounds; ++round) {
            // Each side goes first in every other round, so that neither is
            // always the one that meets the other's leftovers.
            Figures a, b;
            if (round % 2 == 0) {
                a = openIntoMainWindow();
                closeAllDocuments();
                b = openIntoTabWidget();
            } else {
                b = openIntoTabWidget();
                a = openIntoMainWindow();
                closeAllDocuments();
            }
            const double oursRow[3] = {a.seconds, a.cpuSeconds, double(a.kib)};
            const double referenceRow[3] = {b.seconds, b.cpuSeconds, double(b.kib)};
            for (int i = 0; i < 3; ++i) {
                ours[i].push_back(oursRow[i]);
                reference[i].push_back(referenceRow[i]);
                ratio[i].push_back(referenceRow[i] > 0 ? oursRow[i] / referenceRow[i] : 0.0);
            }
        }
        const double files = double(g_files.size());
        state.counters["ms_per_file"] = median(ours[0]) * 1000.0 / files;
        state.counters["ref_ms_per_file"] = median(reference[0]) * 1000.0 / files;
        state.counters["x_ms"] = median(ratio[0]);
        state.counters["cpu_ms_per_file"] = median(ours[1]) * 1000.0 / files;
        state.counters["ref_cpu_ms_per_file"] = median(reference[1]) * 1000.0 / files;
        state.counters["x_cpu"] = median(ratio[1]);
        state.counters["kB_per_document"] = median(ours[2]) / files;
        state.counters["ref_kB_per_document"] = median(reference[2]) / files;
        state.counters["x_kB"] = median(ratio[2]);
    }
}

void BM_Open200_MainWindow(benchmark::State &state)
{
    if (!pagesFound(state, g_files, kFiles))
        return;
    for (auto _ : state)
        report(state, openIntoMainWindow());
    closeAllDocuments();
}

void BM_Open200_QTabWidget(benchmark::State &state)
{
    if (!pagesFound(state, g_files, kFiles))
        return;
    for (auto _ : state)
        report(state, openIntoTabWidget());
}

} // namespace


int main(int argc, char **argv)
{
    // One heap for every thread: otherwise glibc may move the main thread to
    // another arena under contention, and pages an earlier iteration freed
    // there are refilled without showing in the resident size, so the memory
    // figure halved in some runs.
    mallopt(M_ARENA_MAX, 1);
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    g_files = pythonPages(kFiles);
    prgclass program(&prg);
    prg->vol->engineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    // Opening only: no validation on opening, no reopening at start.
    prg->ifc->flags2 &= ~0x2u;
    prg->cfg->editorFlags &= ~0x400000u;
    auto form = std::make_unique<TPYXQEForm>();
    if (!form->construct())
        return 1;
    form->idlePass();
    g_form = form.get();
    const char *side = std::getenv("QX_OPENING_SIDE");
    const std::string only = side ? side : "";
    if (only == "ours")
        benchmark::RegisterBenchmark("BM_Open200_MainWindow", BM_Open200_MainWindow)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    else if (only == "reference")
        benchmark::RegisterBenchmark("BM_Open200_QTabWidget", BM_Open200_QTabWidget)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    else
        benchmark::RegisterBenchmark("BM_Open200", BM_Open200)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form = nullptr;
    prg->vol->shuttingDown = false;
    form.reset();
    prg = nullptr;
    return 0;
}
