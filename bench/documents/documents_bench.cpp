// Large documents through the documents layer, each beside its floor:
//  - opening a 50 MB UTF-8 HTML file into a document vs QFile + setText;
//  - saving 50 MB (as loaded, with new line breaks, in Windows-1252) vs
//    QSaveFile writing the same bytes;
//  - applying the HTML scheme and showing the first screen vs QScintilla's
//    own HTML lexer on the same text;
//  - validating 5 MB in the program (document -> job -> result -> messages
//    -> line marks), without and with messages, vs the engine's own check of
//    the same lines through the ABI; and reading 100,000 messages vs the
//    check that made them;
//  - the results window with those messages: filling the Main list's
//    model, sorting it by each column both ways and showing its first
//    screen, each vs the same check.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/jobs/documentjobs.h"
#include "documents/results/resultlistmodel.h"
#include "documents/results/resultrows.h"
#include "documents/schemes/parserclass.h"
#include "engine_ids.h"
#include "benchengine.h"
#include "benchprogram.h"
#include "processstatus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <memory>

namespace id = qx::engine::id;

namespace {

QTemporaryDir *g_dir = nullptr;

QString benchPath(const QString &name)
{
    return g_dir->path() + u'/' + name;
}

// An HTML page of about `megabytes` MB with non-ASCII text on every line.
QByteArray makeHtml(int megabytes, bool withErrors)
{
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title></head>\n<body>\n";
    const QByteArray line = withErrors ? QByteArray("<p>caf\xC3\xA9 \xE4\xB8\xAD <b>x</p>\n")
                                       : QByteArray("<p class=\"a\">caf\xC3\xA9 \xE4\xB8\xAD text <a href=\"x.html\">x</a></p>\n");
    while (page.size() < qsizetype(megabytes) * 1024 * 1024)
        page += line;
    page += "</body></html>\n";
    return page;
}

QString writeBenchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = benchPath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void BM_OpenDocument_Program(benchmark::State &state)
{
    const QString path = writeBenchFile(QStringLiteral("open.html"), makeHtml(50, false));
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        auto doc = std::make_unique<fileinfoclass>(nullptr);
        doc->path.setQString(path);
        doc->hasDiskFile = true;
        benchmark::DoNotOptimize(doc->loadFile(doc->path));
        grown = residentKiB() - before;
        state.PauseTiming();
        doc.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = double(grown) / 1024;
}

void BM_OpenDocument_QFileSetText(benchmark::State &state)
{
    const QString path = writeBenchFile(QStringLiteral("open.html"), makeHtml(50, false));
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        auto editor = std::make_unique<QsciScintilla>();
        editor->setUtf8(true);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        editor->setText(QString::fromUtf8(f.readAll()));
        grown = residentKiB() - before;
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = double(grown) / 1024;
}

// What a save writes, by argument: 0 the UTF-8 text as loaded; 1 the same
// with its line breaks turned into CRLF; 2 Windows-1252.
struct SaveCase {
    QByteArray source; // UTF-8, LF, as the document loads it
    QByteArray written;
    EditDocument::LineBreak lineBreak = EditDocument::kLf; // the document's
    int32_t codePage = -1;
};

SaveCase saveCase(int64_t kind)
{
    SaveCase c;
    c.source = makeHtml(50, false);
    if (kind == 2) // characters 1252 holds, at the same bytes as Latin-1
        c.source.replace("\xE4\xB8\xAD ", "");
    c.written = c.source;
    if (kind == 1) {
        c.written.replace("\n", "\r\n");
        c.lineBreak = EditDocument::kCrLf;
    } else if (kind == 2) {
        c.written = QString::fromUtf8(c.source).toLatin1();
        c.codePage = 1252;
    }
    return c;
}

void BM_SaveDocument_Program(benchmark::State &state)
{
    const SaveCase c = saveCase(state.range(0));
    const QString source = writeBenchFile(QStringLiteral("save.html"), c.source);
    fileinfoclass doc(nullptr);
    doc.path.setQString(source);
    doc.hasDiskFile = true;
    doc.loadFile(doc.path);
    if (c.codePage >= 0)
        doc.editorCodePage = c.codePage;
    const QString target = benchPath(QStringLiteral("saved.html"));
    doc.path.setQString(target);
    doc.document->setLineBreak(c.lineBreak);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.save());
    QFile saved(target);
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != c.written)
        state.SkipWithError("the saved file differs from the reference's bytes");
}

void BM_SaveDocument_QSaveFile(benchmark::State &state)
{
    const QByteArray bytes = saveCase(state.range(0)).written;
    for (auto _ : state) {
        QSaveFile f(benchPath(QStringLiteral("plain.html")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        benchmark::DoNotOptimize(f.commit());
    }
}

void BM_SchemeFirstScreen_Program(benchmark::State &state)
{
    const QString path = writeBenchFile(QStringLiteral("scheme.html"), makeHtml(50, false));
    fileinfoclass doc(nullptr);
    doc.path.setQString(path);
    doc.hasDiskFile = true;
    doc.loadFile(doc.path);
    for (auto _ : state) {
        QsciScintilla view;
        view.resize(1000, 700);
        doc.assignScheme();
        doc.document->showInView(&view);
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_SchemeFirstScreen_QScintillaLexer(benchmark::State &state)
{
    const QString text = QString::fromUtf8(makeHtml(50, false));
    QsciScintilla host;
    host.setUtf8(true);
    host.setText(text);
    for (auto _ : state) {
        QsciScintilla view;
        view.resize(1000, 700);
        view.setDocument(host.document());
        view.setLexer(new QsciLexerHTML(&view));
        benchmark::DoNotOptimize(view.grab());
    }
}

QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n');
}

// Argument: whether the page has a message on every line, so reading the
// messages and marking their lines count too.
void BM_Validate5MB_Program(benchmark::State &state)
{
    const QString path = writeBenchFile(QStringLiteral("validate.html"), makeHtml(5, state.range(0)));
    auto *doc = new fileinfoclass(&prg->vol->openDocuments);
    prg->vol->openDocuments.appendPointer(doc);
    doc->path.setQString(path);
    doc->hasDiskFile = true;
    doc->loadFile(doc->path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(runValidationOfDocument(doc, 0, validateopt::kSilent));
        doc->loadResultsFromEngine(8);
        doc->updateLineMarks();
    }
    state.counters["messages"] = doc->counter(0);
    prg->vol->freeOpenDocuments();
}

// The engine's own check of the same lines, straight through the entry points.
// Arguments: messages on every line as above; whether the link count is read.
void BM_Validate5MB_EngineAbi(benchmark::State &state)
{
    const QByteArray page = makeHtml(5, state.range(0));
    const QStringList lines = linesOf(page);
    // The same name the program gives: the document's own path.
    const QString name = writeBenchFile(QStringLiteral("validate.html"), page);
    const int32_t configuration = currentEngineConfiguration();
    for (auto _ : state) {
        // The same job settings the program makes, so only the program's
        // own work differs.
        const int32_t job = pyx.PYXGetNewHandle(id::kKindJob);
        pyx.PYXSetInteger(job, id::kJobCodePage, 65001);
        pyx.PYXSetFlag(job, id::kJobFlags, id::kJobUnicodeCodePage, 1);
        pyx.PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        pyx.PYXSetInteger(job, id::kJobMode, 0);
        pyx.PYXSetFlag(job, id::kJobFlags, id::kJobValidate4000, 1);
        pyx.PYXSetFlag(job, id::kJobFlags, id::kJobValidate8000, 1);
        pyx.PYXSetInteger(job, id::kJobReset, 0);
        pyx.PYXSetInteger(job, id::kJobLineBreak, id::kLineBreakCrLf);
        for (const QString &line : lines)
            pyx.PYXSetStringW(job, id::kJobLine, reinterpret_cast<const char16_t *>(line.utf16()));
        pyx.PYXSetFlag(job, id::kJobFlags, id::kJobAsText, 1);
        pyx.PYXSetStringW(job, id::kJobName, reinterpret_cast<const char16_t *>(name.utf16()));
        const int32_t result = pyx.PYXRunJob(0, configuration, job, 0);
        benchmark::DoNotOptimize(result);
        if (state.range(1)) {
            // What every new result costs the program: its link count.
            const int32_t k = pyx.PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrLinks);
            benchmark::DoNotOptimize(pyx.PYXGetInteger2EZ(result, id::kArrayCount, k));
        }
        pyx.PYXFreeHandle(result, 0);
        pyx.PYXFreeHandle(job, 0);
    }
}

// A result with about 100,000 messages: the check, then the reading alone.
struct ManyMessages {
    QStringList lines;
    ManyMessages()
    {
        QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n<body>\n";
        // Each line an element the engine does not know, under its own name,
        // so no two messages combine.
        for (int i = 0; i < 100000; ++i)
            page += "<q" + QByteArray::number(i) + ">x</q" + QByteArray::number(i) + ">\n";
        page += "</body></html>\n";
        lines = linesOf(page);
    }
};

void BM_ManyMessages_Check(benchmark::State &state)
{
    static const ManyMessages source;
    fileinfoclass doc(nullptr);
    doc.document->setLines(source.lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(runValidationOfDocument(&doc, 0, validateopt::kSilent));
    state.counters["messages"] = doc.getInteger(8);
}

void BM_ManyMessages_Read(benchmark::State &state)
{
    static const ManyMessages source;
    fileinfoclass doc(nullptr);
    doc.document->setLines(source.lines);
    runValidationOfDocument(&doc, 0, validateopt::kSilent);
    for (auto _ : state) {
        doc.clearResults(8);
        state.PauseTiming();
        runValidationOfDocument(&doc, 0, validateopt::kSilent);
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc.loadResultsFromEngine(8));
    }
    state.counters["messages"] = doc.counter(0);
}

// The results window's part of those 100,000 messages: the Main list's rows
// put into its model, each column's sort both ways, and a list view showing
// the first screen of the filled model. Each beside BM_ManyMessages_Check.
struct ManyMessagesResult {
    fileinfoclass doc{nullptr};
    ManyMessagesResult()
    {
        static const ManyMessages source;
        // Grouped, style and accessibility messages are listed on Main too,
        // so every message is a row.
        prg->ifc->flags2 |= 0x10 | 0x40 | 0x1000;
        doc.document->setLines(source.lines);
        runValidationOfDocument(&doc, 0, validateopt::kSilent);
        doc.loadResultsFromEngine(8);
    }
};

ManyMessagesResult &manyMessagesResult()
{
    static ManyMessagesResult result;
    return result;
}

void BM_ManyMessages_FillList(benchmark::State &state)
{
    fileinfoclass &doc = manyMessagesResult().doc;
    ResultListModel model(ResultListModel::Kind::Messages, {u"Type"_qs, u"Line"_qs, u"Message"_qs});
    for (auto _ : state) {
        model.setRows(resultrows::messageListRows(doc, 0));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

// Arguments: the column's key (Type 0x2, Line 0x8, Message 0x10) and the
// direction.
void BM_ManyMessages_SortColumn(benchmark::State &state)
{
    fileinfoclass &doc = manyMessagesResult().doc;
    ResultListModel model(ResultListModel::Kind::Messages, {u"Type"_qs, u"Line"_qs, u"Message"_qs});
    const std::vector<ResultListModel::Row> rows = resultrows::messageListRows(doc, 0);
    const int32_t sortState = int32_t(state.range(0)) | resultsort::kSortingOn | int32_t(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        model.setRows(rows); // the engine's order again
        state.ResumeTiming();
        model.sortByState(sortState);
    }
    state.counters["rows"] = model.rowCount();
}

void BM_ManyMessages_ShowFirstScreen(benchmark::State &state)
{
    fileinfoclass &doc = manyMessagesResult().doc;
    ResultListModel model(ResultListModel::Kind::Messages, {u"Type"_qs, u"Line"_qs, u"Message"_qs});
    model.setRows(resultrows::messageListRows(doc, 0));
    for (auto _ : state) {
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.resize(800, 300);
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        view.repaint();
        benchmark::DoNotOptimize(view.indexAt(QPoint(1, 1)).row());
    }
}

} // namespace

BENCHMARK(BM_ManyMessages_FillList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ManyMessages_SortColumn)
    ->ArgsProduct({{0x2, 0x8, 0x10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ManyMessages_ShowFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenDocument_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenDocument_QFileSetText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveDocument_Program)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveDocument_QSaveFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SchemeFirstScreen_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SchemeFirstScreen_QScintillaLexer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Validate5MB_Program)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Validate5MB_EngineAbi)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ManyMessages_Check)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ManyMessages_Read)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    g_dir = &bench.dir;
    prg->global.programFolder.setQString(QStringLiteral(QX_SOURCE_DIR "/share"));
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
    loadParserSchemesInto(&parserSchemes());
    prg->cfg->editorFlags |= 0x200000 | 0x20000000 | 0x1000000 | 0x2000000;
    if (!loadBenchEngine(bench.dir.path() + QStringLiteral("/engine")))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    prg->vol->freeOpenDocuments();
    parserSchemes().clear();
    prg = nullptr;
    return 0;
}
