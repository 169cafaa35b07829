// The Selection menu's text operations and block indenting on the whole of
// a 10 MB document in the main window's editor, each beside the same change
// made with one QsciScintilla replacement of the whole text (the finished
// result put in place of the selection), in the same run, on the same view.
// Counters: milliseconds of each side (the median of the rounds) and ours
// over the reference.
//
// The document: generated lines of indented mixed-case markup with a few
// letters outside ASCII and trailing blanks, CR LF line breaks.
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/editing/editingoptions.h"
#include "mainwindow/editing/selectedlines.h"
#include "mainwindow/tpyxqeform.h"
#include "privatehome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace qx::editing;

constexpr int kRounds = 5;
constexpr qsizetype kDocumentBytes = 10 * 1000 * 1000;

TPYXQEForm *g_form = nullptr;
QByteArray g_text;

QByteArray makeDocument()
{
    const char *lines[] = {
        "<div class=\"Section\">  \r\n",
        "    <p>Hello World, caf\xC3\xA9 and na\xC3\xAFve Text &amp; More</p>\r\n",
        "\t<a href=\"http://example.com/Page\">Link Text</a>\t\r\n",
        "        <span>Some Mixed CASE words here</span>\r\n",
        "</div>\r\n",
    };
    QByteArray text;
    text.reserve(kDocumentBytes + 200);
    for (int i = 0; text.size() < kDocumentBytes; ++i)
        text += lines[i % 5];
    return text;
}

QsciScintilla *view() { return g_form->currentEditView(); }

// The document back to the generated text, all of it selected, no undo.
void resetDocument()
{
    EditDocument *doc = EditDocument::ofView(view());
    doc->setUtf8Text(g_text);
    view()->selectAll(true);
}

double millisecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Operation {
    const char *name;
    std::function<void()> run;
};

// Our side and the reference, alternating which goes first.
void compare(benchmark::State &state, const Operation &op)
{
    for (auto _ : state) {
        resetDocument();
        op.run();
        const QString result = view()->text();
        std::vector<double> ours, reference, ratio;
        for (int round = 0; round < kRounds; ++round) {
            double a = 0;
            double b = 0;
            auto oursSide = [&] {
                resetDocument();
                a = millisecondsOf(op.run);
            };
            auto referenceSide = [&] {
                resetDocument();
                b = millisecondsOf([&] { view()->replaceSelectedText(result); });
            };
            if (round % 2 == 0) {
                oursSide();
                referenceSide();
            } else {
                referenceSide();
                oursSide();
            }
            ours.push_back(a);
            reference.push_back(b);
            ratio.push_back(b > 0 ? a / b : 0.0);
        }
        state.counters["ms"] = median(ours);
        state.counters["ref_ms"] = median(reference);
        state.counters["x"] = median(ratio);
    }
}

void selectionOperation(SelectionOperation op) { EditingCommands::of(*g_form)->runSelectionOperation(op); }

const Operation kOperations[] = {
    {"UpperCase", [] { selectionOperation(SelectionOperation::UpperCase); }},
    {"LowerCase", [] { selectionOperation(SelectionOperation::LowerCase); }},
    {"IndentBlock", [] { EditingCommands::of(*g_form)->IndentBtnClick(); }},
    {"IndentWithTab",
     [] {
         prg->ifc->flags1 |= kFlags1UseTabCharacter;
         EditingCommands::of(*g_form)->IndentBtnClick();
         prg->ifc->flags1 &= ~kFlags1UseTabCharacter;
     }},
    {"UnindentBlock", [] { EditingCommands::of(*g_form)->UnindentBtnClick(); }},
    {"TrimLineEnds", [] { EditingCommands::of(*g_form)->trimSelectedLines(kLinesTrimEnd); }},
    {"ReferencesNonAscii", [] { selectionOperation(SelectionOperation::ToReferencesNonAscii); }},
    {"ReferencesAll", [] { selectionOperation(SelectionOperation::ToReferencesAll); }},
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    prgclass program(&prg);
    prg->vol->engineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->ifc->flags2 &= ~0x2u;
    prg->cfg->editorFlags &= ~0x400000u;
    auto form = std::make_unique<TPYXQEForm>();
    if (!form->construct())
        return 1;
    form->idlePass();
    g_form = form.get();
    g_text = makeDocument();
    for (const Operation &op : kOperations)
        benchmark::RegisterBenchmark(op.name, [&op](benchmark::State &state) { compare(state, op); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    return 0;
}
