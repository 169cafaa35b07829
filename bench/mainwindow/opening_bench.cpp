// Opening 200 pages of the Python documentation (Debian package python3-doc)
// one after the other into the main window's tabs, beside the same files
// read into bare QScintilla editors, one per QTabWidget tab, in the same run.
// Counters: milliseconds per file (wall clock and process CPU) and resident
// kB per open document.
#include "core/prgclass.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/tpyxqeform.h"
#include "privatehome.h"
#include "processstatus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kFiles = 200;
TPYXQEForm *g_form = nullptr;
QStringList g_files;

// Freed memory goes back to the system first: neither side may fill pages
// that the other (or an earlier iteration) freed and count them as nothing.
long residentKiBAfterTrim()
{
    malloc_trim(0);
    return residentKiB();
}

QStringList pythonPages()
{
    QStringList files;
    for (const char *root : {"/usr/share/doc/python3/html", "/usr/share/doc/python3.11/html",
                             "/usr/share/doc/python3-doc/html"}) {
        QDirIterator it(QString::fromUtf8(root), {u"*.html"_qs}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        if (files.size() >= kFiles)
            break;
    }
    files.sort();
    return files.mid(0, kFiles);
}

// CPU seconds of the whole process (painting uses worker threads): on a busy
// machine a steadier figure than the wall clock.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void report(benchmark::State &state, double seconds, double cpuSeconds, long kib)
{
    state.counters["ms_per_file"] = seconds * 1000.0 / double(g_files.size());
    state.counters["cpu_ms_per_file"] = cpuSeconds * 1000.0 / double(g_files.size());
    state.counters["kB_per_document"] = double(kib) / double(g_files.size());
}

void BM_Open200_MainWindow(benchmark::State &state)
{
    if (g_files.size() < kFiles) {
        state.SkipWithError("python3-doc pages not found");
        return;
    }
    for (auto _ : state) {
        g_form->CloseALLFiles(0x2 | 0x8);
        QApplication::processEvents();
        // Closed documents go with deleteLater, which without a running event
        // loop would wait forever.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long before = residentKiBAfterTrim();
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (const QString &file : g_files)
            g_form->openFileWithFlags(file, -1, openflags::kNoValidation | openflags::kNotRecent);
        QApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, seconds, processCpuSeconds() - cpuStart, residentKiB() - before);
    }
    g_form->CloseALLFiles(0x2 | 0x8);
}

void BM_Open200_QTabWidget(benchmark::State &state)
{
    if (g_files.size() < kFiles) {
        state.SkipWithError("python3-doc pages not found");
        return;
    }
    for (auto _ : state) {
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
        QApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, seconds, processCpuSeconds() - cpuStart, residentKiB() - before);
    }
}

} // namespace

BENCHMARK(BM_Open200_MainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Open200_QTabWidget)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    g_files = pythonPages();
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_form = nullptr;
    prg->vol->shuttingDown = false;
    form.reset();
    prg = nullptr;
    return 0;
}
