// The Batch Wizard window:
// - 100,000 targets added to the window's list view and the view scrolled
//   from top to bottom, page by page with a paint each, beside a bare
//   QTreeView over a QAbstractTableModel with the same five columns, in the
//   same run (goal: at most 1.5 times the bare view);
// - a run over the python3-doc pages started from the window: the longest
//   time the UI thread stays away from its event loop (goal: 50 ms at most),
//   and the longest single event it handled. With QX_TRACE_UI_MS=n every
//   gap of n ms or more is written to stderr with the thread's CPU time and
//   context switches in it and the handlers (1 ms or more) that ran in it;
// - Pause and Stop from the window in the middle of that run: how soon the
//   view shows the run paused and how soon the run has ended (goal: 0.5 s);
// - hand-overs of 30 lines into a progress view with a full history.
#include "batch/run/batchrun.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/windows/tbatchwizardform.h"
#include "core/batchwizclass.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/editor/editdocument.h"
#include "batchbenchmain.h"
#include "pythondocs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <functional>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// The calling thread's CPU time.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Times every event handled at the top of the event loop: the longest one,
// and with QX_TRACE_UI_MS set the handlers of 1 ms or more since the last
// tick of the measuring timer.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const int type = int(event->type());
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuStart = threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        const qint64 cpuNs = threadCpuNs() - cpuStart;
        --m_depth;
        longestNs = std::max(longestNs, ns);
        if (traceMs > 0 && ns >= 1000000LL)
            sinceTick.push_back(QString::asprintf("  %6.1f ms (cpu %6.1f)  event %d  %s '%s'", ns / 1e6, cpuNs / 1e6,
                                                  type, receiver->metaObject()->className(),
                                                  qPrintable(receiver->objectName())));
        return handled;
    }

    // At a tick of the measuring timer: with tracing, the handlers that ran
    // since the last tick when the gap was long.
    void tick(qint64 gapMs)
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        const qint64 cpu = threadCpuNs();
        if (traceMs > 0 && gapMs >= traceMs) {
            std::fprintf(stderr, "gap %lld ms: cpu %.1f ms, switches %ld voluntary %ld involuntary\n", gapMs,
                         (cpu - m_tickCpu) / 1e6, usage.ru_nvcsw - m_tickUsage.ru_nvcsw,
                         usage.ru_nivcsw - m_tickUsage.ru_nivcsw);
            for (const QString &line : sinceTick)
                std::fprintf(stderr, "%s\n", qPrintable(line));
        }
        sinceTick.clear();
        m_tickCpu = cpu;
        m_tickUsage = usage;
    }

    QStringList sinceTick;
    qint64 longestNs = 0;
    int traceMs = qEnvironmentVariableIntValue("QX_TRACE_UI_MS");

private:
    int m_depth = 0;
    qint64 m_tickCpu = 0;
    rusage m_tickUsage{};
};
TimedApplication *g_app = nullptr;

constexpr int kTargets = 100000;
QTemporaryDir *g_dir = nullptr;

// The file targets' paths, in list order: 200 folders of 500 files.
QString targetPath(int i)
{
    return QStringLiteral("/srv/site/part%1/page%2.html").arg(i / 500, 3, 10, QChar(u'0')).arg(i, 6, 10, QChar(u'0'));
}

// Scrolls a view from top to bottom a page at a time, painting each page.
int scrollThrough(QTreeView &view)
{
    view.doItemsLayout();
    QCoreApplication::processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        view.viewport()->repaint();
        ++pages;
        if (value >= bar->maximum())
            break;
    }
    return pages;
}

// The bare reference: five columns of texts, a row per target.
class BareModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex & = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return rows[size_t(index.row())][size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        static const char *names[] = {"Target", "Proc", "Flags", "Results", "Full Target"};
        return role == Qt::DisplayRole ? QVariant(QString::fromLatin1(names[section])) : QVariant();
    }
    void fill(int count)
    {
        beginResetModel();
        rows.clear();
        rows.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const QString path = targetPath(i);
            rows.push_back({path.mid(path.lastIndexOf(u'/') + 1), u"Yes"_qs, QString(), QString(), path});
        }
        endResetModel();
    }
    std::vector<std::array<QString, 5>> rows;
};

void BM_AddAndScroll_BareTreeView(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        BareModel model;
        QTreeView view;
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.setFixedSize(800, 600);
        view.show();
        model.fill(kTargets);
        state.counters["add_ms"] = clock.nsecsElapsed() / 1e6;
        const int pages = scrollThrough(view);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["pages"] = pages;
    }
}
BENCHMARK(BM_AddAndScroll_BareTreeView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddAndScroll_WizardWindow(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TBatchWizardForm window(nullptr);
        window.runState |= TBatchWizardForm::kNoAddTargetOffer;
        window.TargetListView->setFixedSize(800, 600);
        BatchTargetList &list = makeWizardTargetList();
        // As Add File(s) does: rows made without sorting, one sort after.
        window.TargetListItems->bulkUpdate([&] {
            for (int i = 0; i < kTargets; ++i) {
                const StrStoreW text(targetPath(i));
                addTarget(nullptr, &list, &text, BatchWizTargetClass::kMakeFile | kAddRowWithoutSort);
            }
        });
        const double added = clock.nsecsElapsed() / 1e6;
        sortTargetListView(window.TargetListItems, -1, 0);
        window.showStatus(TBatchWizardForm::kStatusTargets);
        const double sorted = clock.nsecsElapsed() / 1e6;
        const int pages = scrollThrough(*window.TargetListView);
        state.counters["add_ms"] = added;
        state.counters["sort_ms"] = sorted - added;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["pages"] = pages;
        state.counters["rows"] = window.TargetListItems->count();
        clearTargetList(&list, window.TargetListItems);
    }
}
BENCHMARK(BM_AddAndScroll_WizardWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A run over the python3-doc pages from the window, link checking and the
// report included; a 5 ms timer measures the longest gap between its
// ticks, less its interval: the UI thread's longest stall.
void BM_RunFromWindow_LongestUiStall(benchmark::State &state)
{
    const QStringList files = pythonPages(100000);
    if (!pagesFound(state, files, 400))
        return;
    for (auto _ : state) {
        TBatchWizardForm window(nullptr);
        window.runState |= TBatchWizardForm::kNoAddTargetOffer;
        clearTargetList(&makeWizardTargetList(), window.TargetListItems);
        BatchWizClass &wizard = *prg->batch;
        wizard.toolType = 1;
        wizard.maxTargets = 200000;
        wizard.flags &= ~(BatchWizClass::kAutoOpenReport | BatchWizClass::kVerbose);
        wizard.flags |= BatchWizClass::kLinkChecking;
        wizard.defaultReportFile.setQString(g_dir->path() + QStringLiteral("/report.html"));
        // Local links only: the pages' links to the web are not checked.
        currentListOptions()->excludeLinkStrings.setQString(QStringLiteral("http:*;https:*;ftp:*;mailto:*"));
        const StrStoreW text(QStringLiteral("/usr/share/doc/python3/html"));
        addTarget(nullptr, &makeWizardTargetList(), &text,
                  BatchWizTargetClass::kMakeFolder | BatchWizTargetClass::kMakeWithSubfolders);

        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            g_app->tick(gap);
            longest = std::max(longest, gap);
        });
        // A run is started from a window on screen: shown and painted first.
        for (int i = 0; i < 20 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        window.GoProcess(nullptr, {}, 0);
        g_app->longestNs = 0;
        sinceTick.start();
        ticker.start();
        // The UI thread sleeps between events, as in the program's own loop
        // (the ticker wakes it every 5 ms).
        while (window.isRunning() || window.action(TBatchWizardForm::Command::FileStop)->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["longest_stall_ms"] = double(std::max<qint64>(0, longest - 5));
        state.counters["longest_event_ms"] = g_app->longestNs / 1e6;
        state.counters["progress_lines"] = window.BatchProgressEditDocument->lineCount();
    }
}
BENCHMARK(BM_RunFromWindow_LongestUiStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The main window as the Batch Wizard sees it: its owner, disabled during a
// run.
class OwnerPort : public BatchWizardMainPort {
public:
    QWidget *mainWindow() override { return &owner; }
    QWidget owner;
};

bool progressShows(const TBatchWizardForm &window, const QString &start)
{
    const EditDocument *doc = window.BatchProgressEditDocument;
    for (int i = doc->lineCount() - 1; i >= 0; --i) {
        if (doc->lineText(i).startsWith(start))
            return true;
    }
    return false;
}

// Serves the window until done() holds; the milliseconds it took, -1 after
// a minute.
double msUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return clock.nsecsElapsed() / 1e6;
}

// Pause and Stop from the window (owned by the main window, as the program
// makes it) in the middle of a run over the python3-doc pages: pause_ms
// until the view shows the run paused, stop_end_ms from Stop (the
// question answered Yes) until the window has taken the run's end.
void BM_StopAndPauseFromWindow(benchmark::State &state)
{
    const QStringList files = pythonPages(100000);
    if (!pagesFound(state, files, 400))
        return;
    setBoxResponderForTests([](const BoxDescription &) { return BoxAnswer{JyxID::kYes, false, QString()}; });
    for (auto _ : state) {
        OwnerPort port;
        TBatchWizardForm window(&port, &port.owner);
        window.runState |= TBatchWizardForm::kNoAddTargetOffer;
        clearTargetList(&makeWizardTargetList(), window.TargetListItems);
        BatchWizClass &wizard = *prg->batch;
        wizard.toolType = 1;
        wizard.maxTargets = 200000;
        wizard.flags &= ~(BatchWizClass::kAutoOpenReport | BatchWizClass::kVerbose | BatchWizClass::kLinkChecking);
        wizard.defaultReportFile.setQString(g_dir->path() + QStringLiteral("/report.html"));
        const StrStoreW text(QStringLiteral("/usr/share/doc/python3/html"));
        addTarget(nullptr, &makeWizardTargetList(), &text,
                  BatchWizTargetClass::kMakeFolder | BatchWizTargetClass::kMakeWithSubfolders);
        window.GoProcess(nullptr, {}, 0);
        // A quarter of the pages checked.
        msUntil([&] { return window.BatchProgressBar->value() >= 35 || !window.isRunning(); });
        using C = TBatchWizardForm::Command;
        window.action(C::FilePause)->trigger();
        const double paused = msUntil([&] { return progressShows(window, QStringLiteral("DLL work thread paused")); });
        window.action(C::FileStart)->trigger();
        msUntil([&] { return window.BatchProgressBar->value() >= 50 || !window.isRunning(); });
        const bool running = window.isRunning();
        window.action(C::ToolStop)->trigger();
        const double stopped =
            msUntil([&] { return !window.isRunning() && !window.action(C::FileStop)->isEnabled(); });
        state.SetIterationTime(std::max(paused, stopped) / 1000.0);
        state.counters["pause_ms"] = paused;
        state.counters["stop_end_ms"] = stopped;
        state.counters["stopped_mid_run"] = running ? 1 : 0;
        state.counters["aborted"] =
            progressShows(window, QStringLiteral("*** Processing aborted due to problem or by user request. ***")) ? 1 : 0;
    }
    setBoxResponderForTests({});
}
BENCHMARK(BM_StopAndPauseFromWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Hand-overs of 30 lines into a progress view that holds a full history
// (the 11,000 lines before the oldest 1,000 go): the longest one, which the
// UI thread spends at once.
void BM_ProgressHandOvers_FullHistory(benchmark::State &state)
{
    const auto fill = [](BatchJobOutput &output, int count, int first) {
        output.reset();
        for (int i = 0; i < count; ++i) {
            ProgressCacheClass &line = output.nextEntry();
            line.text.setQString(QStringLiteral("Validating: /usr/share/doc/python3/html/library/page%1.html").arg(first + i));
            line.level = 1;
            line.flags = i % 10 == 0 ? BatchWizardJobClass::kMsgError : BatchWizardJobClass::kMsgOrdinary;
        }
    };
    for (auto _ : state) {
        TBatchWizardForm window(nullptr);
        window.runState |= TBatchWizardForm::kNoAddTargetOffer;
        window.showPage(TBatchWizardForm::kPageProgress);
        QCoreApplication::processEvents();
        BatchJobOutput output;
        fill(output, 10800, 0);
        window.showJobOutput(output);
        double longest = 0;
        for (int batch = 0; batch < 100; ++batch) {
            fill(output, 30, 10800 + batch * 30);
            QElapsedTimer clock;
            clock.start();
            window.showJobOutput(output);
            QCoreApplication::processEvents();
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(longest / 1000.0);
        state.counters["longest_handover_ms"] = longest;
        state.counters["lines"] = window.BatchProgressEditDocument->lineCount();
    }
}
BENCHMARK(BM_ProgressHandOvers_FullHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBatchBenchmarks(argc, argv, g_dir, false, &g_app);
}
