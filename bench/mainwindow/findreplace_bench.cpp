// Find and replace over 200 pages of the Python documentation (Debian
// package python3-doc) open in the main window, beside the command-line
// tools over the same files in the same run:
//  - finding a word in every open document with all its matches counted,
//    beside `grep -c` over the files;
//  - Replace in All Open Documents (the whole command: every tab selected,
//    the replace dialog answered Replace All for the first, the typed texts
//    for the rest, one undo step each), beside `sed -i` over copies.
// Counters: milliseconds of each side and ours over the reference, medians
// of the rounds; the two sides take turns.
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editsearch.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/search/findreplacedialog.h"
#include "mainwindow/tpyxqeform.h"
#include "privatehome.h"
#include "pythondocs.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kFiles = 200;
constexpr int kRounds = 5;
constexpr const char *kWord = "Python";
constexpr const char *kReplacement = "Pyth0n";

TPYXQEForm *g_form = nullptr;
QStringList g_files;
qsizetype g_matches = 0;


double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}


// Runs a tool over the files and waits for it.
void runTool(const QString &program, QStringList arguments, const QStringList &files)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments << files);
    process.waitForFinished(-1);
}

// Ours: every open document searched, every match counted.
qsizetype findInOpenDocuments()
{
    const EditSearch search(QString::fromLatin1(kWord), {true, false, false});
    qsizetype n = 0;
    QTabBar *bar = g_form->LMDTabControl1;
    for (int i = 0; i < bar->count(); ++i) {
        const fileinfoclass *doc = tabDocument(bar, i);
        if (doc && doc->document)
            n += search.countAll(doc->document->utf8View());
    }
    return n;
}

// The Replace in All Open Documents command, its dialog answered at once.
void replaceInOpenDocuments(const char *from, const char *to)
{
    FindReplaceDialog::setHookForTests([from, to](FindReplaceDialog &d) {
        d.searchCombo->setEditText(QString::fromLatin1(from));
        d.replaceCombo->setEditText(QString::fromLatin1(to));
        d.caseBox->setChecked(true);
        d.fromStartButton->setChecked(true);
        d.replaceAllButton->click();
    });
    QAction *command = g_form->commands().action(cmd::SearchReplaceAllOpen);
    command->setEnabled(true);
    command->trigger();
    FindReplaceDialog::setHookForTests({});
}


void BM_Find200(benchmark::State &state)
{
    if (!pagesFound(state, g_files, kFiles))
        return;
    for (auto _ : state) {
        std::vector<double> ours, reference, ratio;
        for (int round = -1; round < kRounds; ++round) {
            double a = 0, b = 0;
            auto mine = [&] { a = secondsOf([] { g_matches = findInOpenDocuments(); }); };
            auto grep = [&] { b = secondsOf([] { runTool(u"grep"_qs, {u"-c"_qs, QString::fromLatin1(kWord)}, g_files); }); };
            if (round % 2 == 0) {
                mine();
                grep();
            } else {
                grep();
                mine();
            }
            if (round < 0)
                continue; // warming up
            ours.push_back(a);
            reference.push_back(b);
            ratio.push_back(a / b);
        }
        state.counters["matches"] = double(g_matches);
        state.counters["ms"] = median(ours) * 1000;
        state.counters["grep_ms"] = median(reference) * 1000;
        state.counters["x_grep"] = median(ratio);
    }
}

void BM_ReplaceAll200(benchmark::State &state)
{
    if (!pagesFound(state, g_files, kFiles))
        return;
    QTemporaryDir copies;
    for (auto _ : state) {
        std::vector<double> ours, reference, ratio;
        for (int round = -1; round < kRounds; ++round) {
            QStringList targets;
            for (int i = 0; i < g_files.size(); ++i) {
                const QString target = copies.filePath(QString::number(i) + u".html"_qs);
                QFile::remove(target);
                QFile::copy(g_files[i], target);
                targets.append(target);
            }
            double a = 0, b = 0;
            auto mine = [&] { a = secondsOf([] { replaceInOpenDocuments(kWord, kReplacement); }); };
            auto sed = [&] {
                b = secondsOf([&] {
                    runTool(u"sed"_qs, {u"-i"_qs, u"s/"_qs + QString::fromLatin1(kWord) + u'/' +
                                                      QString::fromLatin1(kReplacement) + u"/g"_qs},
                            targets);
                });
            };
            if (round % 2 == 0) {
                mine();
                sed();
            } else {
                sed();
                mine();
            }
            replaceInOpenDocuments(kReplacement, kWord); // back for the next round, not counted
            if (round < 0)
                continue;
            ours.push_back(a);
            reference.push_back(b);
            ratio.push_back(a / b);
        }
        state.counters["ms"] = median(ours) * 1000;
        state.counters["sed_ms"] = median(reference) * 1000;
        state.counters["x_sed"] = median(ratio);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    g_files = pythonPages(kFiles);
    prgclass program(&prg);
    prg->vol->engineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->ifc->flags2 &= ~0x2u;
    prg->cfg->editorFlags &= ~0x400000u;
    prg->ifc->flags3 &= ~0x8000u; // no continue question per document
    // The summary box is answered at once.
    setBoxResponderForTests([](const BoxDescription &d) {
        BoxAnswer a;
        a.button = d.defaultButton;
        return a;
    });
    auto form = std::make_unique<TPYXQEForm>();
    if (!form->construct())
        return 1;
    form->idlePass();
    g_form = form.get();
    for (const QString &file : g_files)
        form->openFileWithFlags(file, -1, openflags::kNoValidation | openflags::kNotRecent);
    QApplication::processEvents();
    benchmark::RegisterBenchmark("BM_Find200", BM_Find200)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("BM_ReplaceAll200", BM_ReplaceAll200)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setBoxResponderForTests({});
    g_form = nullptr;
    prg->vol->shuttingDown = false;
    form.reset();
    prg = nullptr;
    return 0;
}
