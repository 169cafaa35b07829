// Building the five shipped inserter toolbars (reading their configuration
// files and making their drop-down menus) beside the same tree of QToolBar,
// QMenu and QAction built from an in-memory list, in the same run. The two
// sides take turns over several rounds after one uncounted round each; the
// figures are medians: milliseconds per build of all five toolbars for each
// side and our side's over the reference's (x_ms, the goal is at most 1.5),
// and the reading of the five files alone (read_ms).
#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "privatehome.h"
#include "tools/defaultinserterfiles.h"
#include "support/errorstorew.h"
#include "tools/inserterconfiguration.h"
#include "tools/insertertoolbars.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <map>

namespace {

// An odd number, so median() has a true middle value: index 15 of 31.
constexpr int kRounds = 31;

// One entry of the reference list: where it goes and what it shows.
struct Entry {
    QString menu;
    // Submenu names from the outside in; empty when the item sits directly in its menu.
    QStringList path;
    QString caption;
    QString hint;
    bool separator = false;
};
struct Bar {
    QString name;
    QString caption;
    std::vector<Entry> entries;
};

// Filled once by makeReferenceList before the benchmark runs and only read afterwards. It holds
// plain strings and flags, so buildReference touches no configuration file.
std::vector<Bar> g_bars;

// The list the reference builds from: the items of the shipped files.
void makeReferenceList()
{
    // The host, window and toolbars are needed only while the items are copied; they go away when
    // this function returns, and the copied strings stay.
    InserterToolbars::Host host;
    QMainWindow window;
    host.window = &window;
    InserterToolbars toolbars(host, prg->vol->inserters);
    toolbars.updateInserters(InserterToolbars::kShowWanted | InserterToolbars::kNoLayoutLoad);
    for (int i = 0; i < toolbars.count(); ++i) {
        Bar bar{prg->vol->inserters.items[i]->toolbarName.toQString(), prg->vol->inserters.items[i]->caption.toQString(), {}};
        PointerArrayManagerT<ticlass> *items = toolbars.items(i);
        // A toolbar whose item list is null still gets a Bar, with no entries, so the reference
        // builds as many toolbars as our side.
        for (uint32_t k = 0; items && k < items->inarray; ++k) {
            ticlass &item = *items->items[k];
            Entry e;
            e.menu = ticlass::textOf(item.menu);
            // "A->B" becomes the two levels A and B. Skipping empty parts turns an empty submenu
            // text into no level at all, where a plain split would give one level without a name.
            e.path = ticlass::textOf(item.submenu).split(u"->"_qs, Qt::SkipEmptyParts);
            e.caption = item.caption.toQString();
            e.hint = item.displayHint();
            e.separator = item.flags & ticlass::kSeparator;
            bar.entries.push_back(e);
        }
        g_bars.push_back(bar);
    }
}

// Returns the seconds for constructing the toolbars and one updateInserters call. The window and
// host are made before the clock starts.
double buildOurs()
{
    QMainWindow window;
    InserterToolbars::Host host;
    host.window = &window;
    host.itemChosen = [](QAction *) {};
    const auto start = std::chrono::steady_clock::now();
    {
        InserterToolbars toolbars(host, prg->vol->inserters);
        toolbars.updateInserters(InserterToolbars::kShowWanted | InserterToolbars::kNoLayoutLoad);
        // Read while the toolbars still exist, so their destruction, at the end of this block and
        // before the window's, is not counted.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return seconds;
    }
}

// Rebuilds the tree of g_bars with plain Qt widgets and returns the seconds taken. The window owns
// the toolbars, and through them the menus and actions, so its destructor frees them after the
// time has been read.
double buildReference()
{
    QMainWindow window;
    const auto start = std::chrono::steady_clock::now();
    for (const Bar &b : g_bars) {
        auto *bar = new QToolBar(b.caption, &window);
        bar->setObjectName(b.name);
        window.addToolBar(Qt::TopToolBarArea, bar);
        // Menu "A" with path B, C uses the keys "A", "A\x1fB" and "A\x1fB\x1fC". Entries sharing a
        // prefix therefore share those menus, and the separator keeps menu "AB" distinct from B
        // inside A.
        std::map<QString, QMenu *> menus; // path key -> menu
        for (const Entry &e : b.entries) {
            QString key = e.menu;
            // A reference into the map: a missing key is inserted as null, and assigning to root
            // below stores the new menu for later entries.
            QMenu *&root = menus[key];
            if (!root) {
                root = new QMenu(e.menu, bar);
                bar->addAction(root->menuAction());
                // Makes a click on the toolbar button open the menu at once.
                if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(root->menuAction())))
                    button->setPopupMode(QToolButton::InstantPopup);
            }
            // Walks down from the toolbar's menu; after the loop, parent is the innermost menu and
            // receives the entry.
            QMenu *parent = root;
            for (const QString &part : e.path) {
                key += u"\x1f"_qs + part;
                QMenu *&sub = menus[key];
                if (!sub)
                    sub = parent->addMenu(part);
                parent = sub;
            }
            // Tested after the menus have been found or made, so a separator can be the first
            // entry of a new menu. Its caption and hint are not used.
            if (e.separator) {
                parent->addSeparator();
                continue;
            }
            auto *action = new QAction(e.caption, parent);
            action->setStatusTip(e.hint);
            parent->addAction(action);
        }
        bar->show();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy to sort, so the caller's order survives. {3, 1, 2} gives 2; an even count
// gives the upper of the two middle values, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The rounds run inside a single iteration, so the time the library prints covers the whole
// series; the figures to read are the counters.
void BM_BuildFiveInserterToolbars(benchmark::State &state)
{
    for (auto _ : state) {
        buildOurs();
        buildReference();
        std::vector<double> ours, reference, ratio;
        for (int round = 0; round < kRounds; ++round) {
            double a = 0, b = 0;
            // Alternating who goes first keeps the effects of running second from falling on one
            // side. Of the 31 rounds, ours starts 16 and the reference 15.
            if (round % 2 == 0) {
                a = buildOurs();
                b = buildReference();
            } else {
                b = buildReference();
                a = buildOurs();
            }
            ours.push_back(a);
            reference.push_back(b);
            // The ratio is taken within a round, so x_ms is a median of ratios and need not equal
            // ms / ref_ms. Times of 1, 2, 3 against 3, 1, 2 have equal medians, yet the ratios
            // 0.33, 2 and 1.5 have the median 1.5.
            ratio.push_back(b > 0 ? a / b : 0.0);
        }
        state.counters["ms"] = median(ours) * 1000.0;
        state.counters["ref_ms"] = median(reference) * 1000.0;
        state.counters["x_ms"] = median(ratio);
        {
            // The reading of the five files alone, for the record.
            std::vector<double> reads;
            for (int round = 0; round < kRounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                for (uint32_t i = 0; i < prg->vol->inserters.inarray; ++i) {
                    // A new list and error store for each file, destroyed within the measured
                    // span, so freeing the items counts as reading time.
                    std::unique_ptr<PointerArrayManagerT<ticlass>> items;
                    ErrorStoreW errors;
                    inserters::readConfiguration(prg->vol->inserters.items[i]->configFile, items, errors);
                }
                reads.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            state.counters["read_ms"] = median(reads) * 1000.0;
        }
    }
    // Separators are included in this count.
    size_t entries = 0;
    for (const Bar &b : g_bars)
        entries += b.entries.size();
    state.counters["items"] = double(entries);
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the folder with the inserter files outlives the
    // application and program objects.
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    prgclass program(&prg);
    const QString folder = home.path() + u"/inserters"_qs;
    QStringList names;
    for (uint32_t i = 0; i < prg->vol->inserters.inarray; ++i) {
        // Points the inserter at a file in the temporary folder. The same name goes into the list
        // for installDefaultInserterFiles, so the path read later is the one installed.
        inserterclass *ins = prg->vol->inserters.items[i];
        names.append(ins->defaultFileName.toQString());
        ins->configFile.setQString(folder + u'/' + names.last());
    }
    installDefaultInserterFiles(folder, names);
    prg->ifc->textInserterFlags = InserterToolbars::kAllInserters;
    // Must follow the installation, since it loads the toolbars from those files, and precede the
    // run, since buildReference would otherwise build nothing.
    makeReferenceList();
    benchmark::RegisterBenchmark("BM_BuildFiveInserterToolbars", BM_BuildFiveInserterToolbars)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
