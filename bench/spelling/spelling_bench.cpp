// Spelling speed, in the same run on the same text:
//  - CheckPage: the words of a 1 MB English page (python3-doc pages joined)
//    checked by a new JyxSpellChecker (dictionary load included), beside
//    `hunspell -l -d en_US` on the same file (process start included).
//    Counters: ms and ref_ms (medians), x = ms / ref_ms, and the unknown
//    words each side reported (ours distinct, hunspell's lines).
//  - LiveTyping: 300 keystrokes (with a page down every 30) into that page
//    opened in the main window with live spelling on, each followed by the
//    events it causes: the longest wait of a typed character and of a page
//    down, and the keystrokes that waited over 16 ms, beside the same with
//    live spelling off (ref_*). Typing starts once the editor has finished
//    what it does in the background after the page was opened or live
//    spelling switched (the word wrap of the whole page, the visible lines'
//    marks), as for a user who looks at the page before typing: QScintilla
//    restarts a pending wrap at each edited line, so keys sent back to back
//    into a page still being wrapped each wait for a piece of that wrap.
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/spelling/jyxspellchecker.h"
#include "core/spelling/spellwordscanner.h"
#include "documents/editor/editdocument.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/spelling/livespelling.h"
#include "mainwindow/spelling/spellcheckcommands.h"
#include "mainwindow/tpyxqeform.h"
#include "privatehome.h"
#include "pythondocs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <functional>
#include <unordered_set>

namespace {

constexpr qsizetype kPageBytes = 1024 * 1024;
constexpr int kRounds = 5;
constexpr int kKeystrokes = 300;
constexpr int kSettleMs = 1000;

QString g_pagePath;
TPYXQEForm *g_form = nullptr;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The first pages joined up to 1 MB, cut at a line end.
QString writePage(const QString &folder)
{
    QByteArray text;
    for (const QString &file : pythonPages(200)) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            text += f.readAll();
        if (text.size() >= kPageBytes)
            break;
    }
    if (text.size() < kPageBytes)
        return {};
    text.truncate(text.lastIndexOf('\n', kPageBytes) + 1);
    const QString path = folder + u"/page.html"_qs;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return {};
    return path;
}

int ourCheck(const QString &text)
{
    JyxSpellChecker checker;
    std::unordered_set<std::u16string> unknown;
    SpellWordScanner scanner(checker.options());
    scanner.scan(text, 0, [&](const SpellWord &w) {
        const QStringView word = QStringView(text).mid(w.offset, w.length);
        if (!checker.isWordOk(word) && !checker.postCheckIgnore(word))
            unknown.insert(word.toString().toStdU16String());
        return true;
    });
    return int(unknown.size());
}

int hunspellCheck(const QString &path)
{
    QProcess hunspell;
    hunspell.start(u"hunspell"_qs, {u"-l"_qs, u"-d"_qs, u"en_US"_qs, path});
    hunspell.waitForFinished(-1);
    return int(hunspell.readAllStandardOutput().count('\n'));
}

void CheckPage(benchmark::State &state)
{
    if (g_pagePath.isEmpty() || QStandardPaths::findExecutable(u"hunspell"_qs).isEmpty()) {
        state.SkipWithError("python3-doc pages or the hunspell program missing");
        return;
    }
    QFile f(g_pagePath);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    for (auto _ : state) {
        std::vector<double> ours, reference, ratio;
        int ourCount = 0;
        int referenceCount = 0;
        for (int round = 0; round < kRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            ourCount = ourCheck(text);
            const double a = msSince(start);
            start = std::chrono::steady_clock::now();
            referenceCount = hunspellCheck(g_pagePath);
            const double b = msSince(start);
            ours.push_back(a);
            reference.push_back(b);
            ratio.push_back(a / b);
        }
        state.counters["ms"] = median(ours);
        state.counters["ref_ms"] = median(reference);
        state.counters["x"] = median(ratio);
        state.counters["unknown"] = ourCount;
        state.counters["ref_unknown"] = referenceCount;
    }
}

struct Waits {
    double typing = 0; // the longest wait of a typed character
    double paging = 0; // the longest wait of a page down
    int over16 = 0;    // keystrokes that waited more than 16 ms
};

// Runs the event loop while the editor finishes its background work.
void settle()
{
    const auto start = std::chrono::steady_clock::now();
    while (msSince(start) < kSettleMs)
        QApplication::processEvents();
}

// Types into the page with live spelling on or off.
Waits typeAndMeasure(bool live)
{
    prg->ifc->flags3 = live ? (prg->ifc->flags3 | SpellCheckCommands::kFlags3LiveSpelling)
                            : (prg->ifc->flags3 & ~SpellCheckCommands::kFlags3LiveSpelling);
    g_form->spellCheck().applyLiveSpelling();
    QsciScintilla *view = g_form->currentEditView();
    view->setFocus();
    view->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
    settle();
    Waits waits;
    for (int i = 0; i < kKeystrokes; ++i) {
        const bool pageDown = i % 30 == 29;
        const bool space = i % 6 == 5;
        QKeyEvent press(QEvent::KeyPress, pageDown ? Qt::Key_PageDown : (space ? Qt::Key_Space : Qt::Key_X),
                        Qt::NoModifier, pageDown ? QString() : (space ? u" "_qs : u"x"_qs));
        const auto start = std::chrono::steady_clock::now();
        QApplication::sendEvent(view, &press);
        QApplication::processEvents();
        const double ms = msSince(start);
        double &longest = pageDown ? waits.paging : waits.typing;
        longest = std::max(longest, ms);
        waits.over16 += ms > 16.0 ? 1 : 0;
    }
    return waits;
}

void LiveTyping(benchmark::State &state)
{
    if (g_pagePath.isEmpty()) {
        state.SkipWithError("python3-doc pages missing");
        return;
    }
    for (auto _ : state) {
        const Waits live = typeAndMeasure(true);
        const Waits off = typeAndMeasure(false);
        state.counters["type_max_ms"] = live.typing;
        state.counters["page_max_ms"] = live.paging;
        state.counters["over16"] = live.over16;
        state.counters["ref_type_max_ms"] = off.typing;
        state.counters["ref_page_max_ms"] = off.paging;
        state.counters["ref_over16"] = off.over16;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    g_pagePath = writePage(home.path());
    prgclass program(&prg);
    prg->vol->engineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->ifc->flags2 &= ~0x2u; // no validation when opened
    prg->ifc->tipFlags = 0;    // no one-time notices (the long-line tip) in the way
    auto form = std::make_unique<TPYXQEForm>();
    if (!form->construct())
        return 1;
    form->resize(1200, 900);
    form->idlePass();
    g_form = form.get();
    if (!g_pagePath.isEmpty())
        form->openFileWithFlags(g_pagePath, -1, openflags::kNoValidation);
    form->idlePass();
    settle();
    benchmark::RegisterBenchmark("CheckPage", CheckPage)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("LiveTyping", LiveTyping)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    return 0;
}
