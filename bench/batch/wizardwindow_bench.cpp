// The Batch Wizard window:
// - 100,000 targets added to the window's list view and the view scrolled
//   from top to bottom, page by page with a paint each, beside a bare
//   QTreeView over a QAbstractTableModel with the same five columns, in the
//   same run (goal: at most 1.5 times the bare view);
// - a run over the python3-doc pages started from the window: the longest
//   time the UI thread stays away from its event loop (goal: 50 ms at most).
#include "batch/run/batchrun.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/windows/tbatchwizardform.h"
#include "core/batchwizclass.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "batchbenchmain.h"
#include "pythondocs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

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
        const StrStoreW text(QStringLiteral("/usr/share/doc/python3/html"));
        addTarget(nullptr, &makeWizardTargetList(), &text,
                  BatchWizTargetClass::kMakeFolder | BatchWizTargetClass::kMakeWithSubfolders);

        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        QElapsedTimer clock;
        clock.start();
        window.GoProcess(nullptr, {}, 0);
        sinceTick.start();
        ticker.start();
        while (window.isRunning() || window.action(TBatchWizardForm::Command::FileStop)->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ticker.stop();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["longest_stall_ms"] = double(std::max<qint64>(0, longest - 5));
        state.counters["progress_lines"] = window.BatchProgressEditDocument->lineCount();
    }
}
BENCHMARK(BM_RunFromWindow_LongestUiStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBatchBenchmarks(argc, argv, g_dir, false);
}
