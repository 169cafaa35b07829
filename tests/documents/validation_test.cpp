// Validate and tool jobs on a document, engine results read into messages,
// and messages shown in the editor: the exact call sequence against the
// scriptable engine, result codes, status texts, and a real check through
// the engine library.
#include "documentsfixture.h"

#include "core/engine/engineentrypoints.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/jobs/documentjobs.h"
#include "documents/printing/printsetup.h"
#include "engine_ids.h"
#include "support/jyxregistryexw.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <Qsci/qsciscintilla.h>

#include <array>
#include <atomic>
#include <thread>

using namespace qxtest;
namespace id = qx::engine::id;

// Runs one validation against an engine that records its calls, and compares the calls on the job,
// from its creation to its release, with a fixed list.
TEST_F(DocumentsTest, ValidateSendsTheDocumentInTheDocumentedOrder)
{
    ScriptedEngine engine = loadScriptedEngine();
    prg->cfg->saveFileFormat = 2; // LF: the engine's line-break id 2
    fileinfoclass *doc = newDocument();
    doc->document->setText(QStringLiteral("<p>a\n<p>b\n"));
    engine.setAnswer("PYXGetNewHandle", 5);
    engine.setAnswer("PYXRunJob", 9);
    // The configuration handle has to appear as the second argument of PYXRunJob below.
    vol().engineConfigHandle = 7;
    // A reset forgets the scripted answers as well as the recorded calls, so both handles must be
    // given again: 5 for the job, 9 for its result.
    engine.reset();
    engine.setAnswer("PYXGetNewHandle", 5);
    engine.setAnswer("PYXRunJob", 9);
    ASSERT_EQ(runValidationOfDocument(doc, 3, validateopt::kSet2002Bit32), kValidated);
    QStringList calls;
    // Calls on other handles are set aside. The job's own calls are known by "(5,", which also
    // matches the final PYXFreeHandle; creating and running the job do not begin with that handle
    // and are matched by name.
    for (const QString &call : engine.calls()) {
        if (call.contains(u"(5,") || call.startsWith(u"PYXRunJob") || call == u"PYXGetNewHandle(2)")
            calls.append(call);
    }
    // The order is part of the check: settings go before the text, and the text before the run.
    // Lines are sent without their breaks, and the break at the end of the text does not produce a
    // third, empty line. The job is released right after the run.
    const QStringList expected{
        "PYXGetNewHandle(2)",
        "PYXSetInteger(5,5008,-1)",
        "PYXSetFlag(5,2000,8388608,0)",
        "PYXSetInteger(5,5001,6)",
        "PYXSetInteger(5,5004,3)",
        "PYXSetFlag(5,2002,32,1)",
        "PYXSetFlag(5,2000,16384,1)",
        "PYXSetFlag(5,2000,32768,1)",
        "PYXSetInteger(5,5003,0)",
        "PYXSetInteger(5,5011,2)",
        "PYXSetStringW(5,8002,\"<p>a\")",
        "PYXSetStringW(5,8002,\"<p>b\")",
        "PYXSetFlag(5,2000,8192,1)",
        "PYXSetStringW(5,8000,\"Not Available\")",
        "PYXRunJob(0,7,5,0)",
        "PYXFreeHandle(5,0)",
    };
    const QStringList normalised = calls;
    // Just the first calls, as many as expected, are compared. Joining them into one string makes
    // a failure show the two sequences line by line.
    EXPECT_EQ(normalised.mid(0, expected.size()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // The job is freed, but its result stays open: the document keeps handle 9 to read the
    // messages from later.
    EXPECT_EQ(doc->resultHandle, 9);
    EXPECT_EQ(m_port.statusTexts.first(), QStringLiteral("Validating [Untitled]..."));
}

namespace {

// The engine's entry points are plain function pointers, so the replacements cannot capture
// anything; what they record has to live in a global.
std::vector<std::u16string> g_sentLines;

// Stands in for PYXSetStringW and keeps a copy of the document lines, up to their first NUL. Other
// strings are dropped, and 0 reports success for both.
int32_t recordLine(int32_t, int32_t what, const char16_t *text)
{
    if (what == id::kJobLine)
        g_sentLines.emplace_back(text);
    return 0;
}

int32_t ignoreInteger(int32_t, int32_t, int32_t) { return 0; }

} // namespace

TEST_F(DocumentsTest, EveryLineReachesTheEngineAsQStringDecodesIt)
{
    // Plain UTF-8 of every length, and what is not plain UTF-8: a stray
    // byte, a cut sequence, an overlong form, an encoded surrogate, a mark,
    // a NUL; after each kind of line break.
    const QByteArray lines[] = {
        "<p>plain",
        "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 end",
        "",
        "bad \xFF byte",
        "cut \xE4\xB8",
        "overlong \xC0\xAF and \xE0\x80\xAF",
        "surrogate \xED\xA0\x80",
        "\xEF\xBB\xBFmark",
        "beyond \xF4\x90\x80\x80",
        QByteArray("nul \0 inside", 13),
    };
    // The breaks rotate through the lines: CRLF, LF, CR, CRLF and so on. The empty third line ends
    // in CR right after an LF, a pair that must count as two breaks. The last line has a break
    // too, so the number of lines sent equals the number of entries.
    const char *breaks[] = {"\r\n", "\n", "\r"};
    QByteArray text;
    for (size_t i = 0; i < std::size(lines); ++i)
        text += lines[i] + breaks[i % std::size(breaks)];
    fileinfoclass *doc = newDocument();
    doc->document->setUtf8Text(text);
    // The table of entry points is global, so a copy is kept and put back as soon as the document
    // has been sent.
    const EngineEntryPoints saved = pyx;
    pyx.PYXSetStringW = recordLine;
    pyx.PYXSetInteger = ignoreInteger;
    g_sentLines.clear();
    // Handle 1 has no meaning here, because both replacements ignore it.
    sendDocumentToJob(doc->document, 1, nullptr);
    pyx = saved;
    // The loop below indexes the sent lines, so a wrong count has to end the test first.
    ASSERT_EQ(g_sentLines.size(), std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i) {
        // The engine reads up to the first NUL, as it always did.
        const QString expected = QString::fromUtf8(lines[i]);
        // Building the string from a bare pointer stops at the first NUL, so "nul \0 inside" is
        // expected as "nul ". For the other lines this is the whole decoded text, with replacement
        // characters where the bytes are not valid UTF-8.
        const std::u16string upToNul(reinterpret_cast<const char16_t *>(expected.utf16()));
        EXPECT_EQ(g_sentLines[i], upToNul) << "line " << i;
    }
}

TEST_F(DocumentsTest, ValidateResultCodes)
{
    ScriptedEngine engine = loadScriptedEngine();
    fileinfoclass *doc = newDocument();
    // Without a document, and without the option to validate a path, the run ends with its own
    // code.
    EXPECT_EQ(runValidationOfDocument(nullptr, -1, 0), kValidateNoDocument);
    // One failing entry point per row: the answer it gives, and the code the validation must turn
    // it into.
    struct Row {
        const char *name;
        const char *entryPoint;
        int64_t answer;
        int expected;
    };
    // The rows go through the run in order: creating the job, setting its integers, setting its
    // flags, running it. The last three fail with a job already open.
    const Row rows[] = {
        {"no job", "PYXGetNewHandle", -1, kValidateNoJob},
        {"kind refused", "PYXSetInteger", -3, kValidateKindOrMode},
        {"flag refused", "PYXSetFlag", -3, kValidateSettingFailed},
        {"run failed", "PYXRunJob", -1, kValidateRunFailed},
    };
    for (const Row &row : rows) {
        engine.reset();
        engine.setAnswer(row.entryPoint, row.answer);
        EXPECT_EQ(runValidationOfDocument(doc, 0, 0), row.expected) << row.name;
        // When no job was created there is nothing to free. In the other rows PYXGetNewHandle has
        // no scripted answer and gives 0, so the job to be freed is handle 0.
        if (row.expected != kValidateNoJob) {
            const QStringList calls = engine.calls();
            EXPECT_TRUE(calls.contains(QStringLiteral("PYXFreeHandle(0,0)"))) << row.name << ": the job is freed";
        }
    }
    EXPECT_EQ(m_port.statusTexts.last(), QStringLiteral("Validation failed."));
    engine.reset();
    // After the reset nothing fails any more, so the same document validates, here with a negative
    // mode that is translated to the engine's value 8.
    ASSERT_EQ(runValidationOfDocument(doc, -2, 0), kValidated);
    EXPECT_TRUE(engine.calls().contains(QStringLiteral("PYXSetInteger(0,5001,8)"))) << "mode -2 checks links only";
}

TEST_F(DocumentsTest, ValidatingByPathFreesTheResultBeforeTheJob)
{
    ScriptedEngine engine = loadScriptedEngine();
    engine.setAnswer("PYXGetNewHandle", 5);
    engine.setAnswer("PYXRunJob", 9);
    // The path is handed over in a global, not as an argument. It is emptied after the run so that
    // it cannot reach a later validation.
    pathToValidate() = QStringLiteral("/srv/site/page.html");
    ASSERT_EQ(runValidationOfDocument(nullptr, 0, validateopt::kPathToValidate), kValidated);
    pathToValidate().clear();
    QStringList frees;
    for (const QString &call : engine.calls()) {
        if (call.startsWith(u"PYXFreeHandle"))
            frees.append(call);
    }
    // No document is there to keep the result, so the run has to free it itself: first result 9,
    // then job 5, the reverse of the order in which they were opened.
    EXPECT_EQ(frees, (QStringList{QStringLiteral("PYXFreeHandle(9,0)"), QStringLiteral("PYXFreeHandle(5,0)")}));
}

TEST_F(DocumentsTest, ToolJobsReplaceTheDocumentAsOneUndoableChange)
{
    ScriptedEngine engine = loadScriptedEngine();
    fileinfoclass *doc = newDocument();
    doc->document->setText(QStringLiteral("<P>x</P>\n"));
    // The tool is started without a document argument below, so it works on the port's current
    // document.
    m_port.current = doc;
    // One tool run: what the engine answers, the status text expected from it, and whether the
    // document must be replaced.
    struct Row {
        const char *name;
        int32_t kind;
        int64_t quotedCount;
        int64_t flag; // answer of PYXGetFlag: 0 changed, 1 "unchanged"/"failed"/"no output"
        const char *status;
        bool replaced;
        const char16_t *reason = nullptr; // the engine's failure text
    };
    // The three successful rows come first and build the undo chain counted at the end; the
    // failures must leave that chain alone. Counts of 1 and 3 cover the singular and plural texts.
    const Row rows[] = {
        {"quote one", id::kToolQuoteValues, 1, 0, "1 attribute value quoted or changed.", true},
        {"quote three", id::kToolQuoteValues, 3, 0, "3 attribute values quoted or changed.", true},
        {"lower case", id::kToolLowerCase, 0, 0, "Lower processing completed successfully.", true},
        {"flags set", id::kToolLowerCase, 0, 1, "Lower processing encountered an error.", false},
        {"failed with the engine's reason", id::kToolLowerCase, 0, 1,
         "Lower processing encountered an error. The profiles file is not valid. Line 1: expected \"option: value\".",
         false, u"The profiles file is not valid. Line 1: expected \"option: value\".\n"},
    };
    for (const Row &row : rows) {
        engine.reset();
        // The failure text ends in a line break that must not show in the status. Without a
        // reason, the status is the general sentence alone.
        if (row.reason)
            engine.setText("PYXGetStringW", id::kJobFailureText, row.reason);
        engine.setAnswer("PYXGetInteger2EZ", row.quotedCount);
        engine.setAnswer("PYXGetFlag", row.flag);
        engine.setAnswer("PYXGetIntegerEZ", 1);
        engine.setText("PYXGetString2W", id::kJobOutputLine, u"<p>x</p>");
        // The tool's name comes from the engine and becomes the first word of "Lower processing
        // ...".
        engine.setText("PYXGetString6W", id::kToolName, u"Lower");
        fileinfoclass *before = m_port.current;
        const int result = runToolJob(nullptr, row.kind, toolopt::kReplaceDocument);
        EXPECT_EQ(result, row.flag ? kToolReportedFailure : kToolDone) << row.name;
        EXPECT_EQ(m_port.statusTexts.last().toStdString(), row.status) << row.name;
        // A successful run puts a new document object into the same slot of the open documents, so
        // comparing pointers tells whether a replacement took place.
        fileinfoclass *now = vol().openDocuments.items[0];
        EXPECT_EQ(now != before, row.replaced) << row.name;
        if (row.replaced) {
            // The previous document is not discarded: the new one holds it as its undo step.
            EXPECT_EQ(now->undoSnapshot, before) << row.name;
            EXPECT_EQ(now->document->lineText(0), QStringLiteral("<p>x</p>")) << row.name;
            EXPECT_TRUE(now->isModified()) << row.name;
        }
        // The next row has to run on the replacement, or the undo steps would not link up. After a
        // failure this is the same document as before.
        m_port.current = now;
    }
    fileinfoclass *current = vol().openDocuments.items[0];
    int depth = 0;
    // Follows the undo links from the newest document back. Three rows replaced the text, so three
    // older documents must hang behind it.
    for (fileinfoclass *s = current->undoSnapshot; s; s = s->undoSnapshot)
        ++depth;
    EXPECT_EQ(depth, 3) << "three undo levels remain";
    m_port.current = nullptr;
    // With neither an argument nor a current document the tool has nothing to work on, and reports
    // that.
    EXPECT_EQ(runToolJob(nullptr, id::kToolLowerCase, 0), kToolNoDocument);
}

TEST_F(DocumentsTest, BytesOfABatchTargetGoToTheJobByMarkAndCharset)
{
    ScriptedEngine engine = loadScriptedEngine();
    // One body with its charset and sniffing setting, and the three things to look for among the
    // calls: the flag for the mark, the first line, and the code page.
    struct Row {
        const char *name;
        QByteArray bytes;
        const char16_t *charset;
        uint32_t sniffing;
        const char *markFlag;
        const char *firstLine;
        int codePage; // of the job; -1: none set
    };
    const QByteArray metaUtf8 = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n\xE2\x80\x9Cq\xE2\x80\x9D\n";
    // The meta has to lie beyond the first 1024 bytes: 16 bytes of doctype line, 4 of comment
    // start and 1100 of filling put it after byte 1120. The lone E9 byte makes the body invalid as
    // UTF-8, so it cannot be recognised that way either.
    const QByteArray lateMeta = "<!DOCTYPE html>\n<!--" + QByteArray(1100, 'x') + "-->\n<meta charset=\"utf-8\">\ncaf\xE9\n";
    // The rows follow the order of precedence: a byte order mark, then the response's charset,
    // then a meta, then the bytes themselves. Both UTF-16 bodies are six bytes, the mark and two
    // characters, and differ in byte order: code page 1200 is little endian, 1201 big endian. A
    // "?" in the expected lines is how the call log writes a character outside ASCII.
    const Row rows[] = {
        {"utf-8 mark", QByteArray("\xEF\xBB\xBF") + "a\xC3\xA9\nb", nullptr, 0, "PYXSetFlag(3,2003,1,1)", "a?", 65001},
        {"utf-16 le declared", QByteArray("\xFF\xFEx\0y\0", 6), u"UTF-16", 0, "PYXSetFlag(3,2003,4,1)", "xy", 1200},
        {"utf-16 be mark", QByteArray("\xFE\xFF\0q\0r", 6), nullptr, 0, "PYXSetFlag(3,2003,2,1)", "qr", 1201},
        {"no mark, valid UTF-8", "plain\r\nline", nullptr, 0, "PYXSetFlag(3,2003,8,1)", "plain", 65001},
        {"an empty charset is none: the meta decides", metaUtf8, u"", 1, "PYXSetFlag(3,2003,8,1)", "<!DOCTYPE html>",
         65001},
        {"the response's charset before the meta", metaUtf8, u"iso-8859-2", 1, "PYXSetFlag(3,2003,8,1)",
         "<!DOCTYPE html>", 28592},
        {"a meta after the first 1024 bytes is not read", lateMeta, u"", 1, "PYXSetFlag(3,2003,8,1)",
         "<!DOCTYPE html>", -1},
        {"undeclared and not UTF-8: the ANSI code page", "<p>caf\xE9", nullptr, 1, "PYXSetFlag(3,2003,8,1)", "<p>caf?", -1},
    };
    for (const Row &row : rows) {
        engine.reset();
        // The job is handle 3 in each row, which is why the expected calls can be written out with
        // it.
        setJobTextFromBytes(QByteArray(row.bytes), 3, row.charset, row.sniffing);
        const QStringList calls = engine.calls();
        EXPECT_TRUE(calls.contains(QString::fromLatin1(row.markFlag))) << row.name;
        const QString first = QStringLiteral("PYXSetStringW(3,8002,\"") + QString::fromLatin1(row.firstLine) + QStringLiteral("\")");
        EXPECT_TRUE(calls.contains(first)) << row.name << ": " << calls.join(u' ').toStdString();
        // Picks out the calls that set the code page. A row with -1 demands that there is none;
        // the others demand exactly one, so a guess that is corrected by a second call would fail
        // too.
        const QStringList codePages = calls.filter(QStringLiteral("PYXSetInteger(3,5008,"));
        if (row.codePage < 0)
            EXPECT_TRUE(codePages.isEmpty()) << row.name << ": " << codePages.join(u' ').toStdString();
        else
            EXPECT_EQ(codePages, QStringList{QStringLiteral("PYXSetInteger(3,5008,%1)").arg(row.codePage)}) << row.name;
    }
}

// A body reaches the job a line at a time whatever its line ends, from the
// decoded UTF-8 and from a code page alike; a NUL stays in its line.
TEST_F(DocumentsTest, BytesOfABatchTargetGoToTheJobLineByLine)
{
    ScriptedEngine engine = loadScriptedEngine();
    // The body mixes CRLF, CR and LF. The doubled breaks give the two empty lines, the break at
    // the end adds none, and the log shows the NUL inside "d\0e" as "?".
    const QStringList expected = {"a", "b", "c", "", "d?e", "", "last"};
    for (const char16_t *charset : {u"utf-8", u"iso-8859-1"}) {
        engine.reset();
        // The length of 20 is given because the body contains a NUL, at which a plain C string
        // would end.
        setJobTextFromBytes(QByteArray("a\r\nb\rc\n\nd\0e\r\n\r\nlast\n", 20), 3, charset, 0);
        QStringList lines;
        // The greedy group runs to the last quote and bracket of the call, so a line that itself
        // contained a quote would still be captured whole.
        static const QRegularExpression line(QStringLiteral("^PYXSetStringW\\(3,8002,\"(.*)\"\\)$"));
        for (const QString &call : engine.calls())
            if (const QRegularExpressionMatch m = line.match(call); m.hasMatch())
                lines << m.captured(1);
        EXPECT_EQ(lines, expected) << QString::fromUtf16(charset).toStdString();
    }
}

TEST_F(DocumentsTest, RealEngineMessagesComeBackWithTheirPlaces)
{
    ASSERT_TRUE(loadRealEngine());
    prg->cfg->editorFlags |= 0x20000000 | 0x1000000 | 0x2000000;
    fileinfoclass *doc = loadedDocument(
        QStringLiteral("broken.html"),
        "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n<body>\n<p>caf\xC3\xA9 <b>x</p>\n</body></html>\n");
    QsciScintilla view;
    doc->document->showInView(&view);
    m_port.view = &view;
    ASSERT_EQ(runValidationOfDocument(doc, 0, 0), kValidated);
    ASSERT_GE(doc->resultHandle, 0);
    ASSERT_EQ(doc->loadResultsFromEngine(8), 0);
    // A second read of the same result is refused with 3, so the messages are not added to the
    // list twice.
    EXPECT_EQ(doc->loadResultsFromEngine(8), 3) << "read once per result";
    // The document's counters must agree with the totals that the engine itself reports for the
    // result.
    EXPECT_EQ(doc->counter(21), doc->getInteger(1));
    EXPECT_EQ(doc->counter(22), doc->getInteger(2));
    EXPECT_EQ(doc->counter(0), doc->getInteger(8));
    msginfoclass *first = nullptr;
    QStringList seen;
    for (uint32_t i = 0; i < doc->messages->inarray; ++i) {
        msginfoclass *m = doc->messages->items[i];
        EXPECT_FALSE(m->text.isEmpty());
        seen << QStringLiteral("%1:%2:%3 %4").arg(m->kind).arg(m->line).arg(m->character).arg(m->text.toQString());
        if (!first && m->line == 4 && (m->kind == msginfoclass::kError || m->kind == msginfoclass::kWarning))
            first = m;
    }
    // If nothing fits, the failure prints each message that was found, as kind, line, column and
    // text.
    ASSERT_NE(first, nullptr) << seen.join(u'\n').toStdString();
    doc->updateLineMarks();
    // Messages count lines from 1 and the editor from 0, hence the minus one here and in the caret
    // check.
    EXPECT_EQ(doc->getLineMarkKind(first->line - 1), first->kind);
    doc->goToMessage(first, 0);
    EXPECT_EQ(editViewGetCaretPosition(&view).line, first->line - 1);
    // The column is turned from 1-based to 0-based as well, and a message without a column (0) has
    // to put the caret at the start of the line, not at -1.
    EXPECT_EQ(editViewGetCaretPosition(&view).character, std::max(first->character - 1, 0));
    // The view is a local of this test and is destroyed before the port, so the port must not keep
    // its address.
    m_port.view = nullptr;
}

// A drawing opened in the editor is checked as SVG, not as an XHTML page
// whose root would have to be "html".
TEST_F(DocumentsTest, ADrawingIsValidatedAsSvg)
{
    ASSERT_TRUE(loadRealEngine());
    fileinfoclass *doc = loadedDocument(QStringLiteral("chart.svg"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">\n"
        "<g>label</g>\n</svg>\n");
    ASSERT_EQ(runValidationOfDocument(doc, 0, 0), kValidated);
    ASSERT_EQ(doc->loadResultsFromEngine(8), 0);
    QStringList seen;
    for (uint32_t i = 0; i < doc->messages->inarray; ++i) {
        const msginfoclass *m = doc->messages->items[i];
        seen << QStringLiteral("%1:%2:%3 %4").arg(m->kind).arg(m->line).arg(m->character).arg(m->text.toQString());
    }
    EXPECT_EQ(seen, QStringList{QStringLiteral("%1:3:4 Text not allowed in element \u201Cg\u201D in this context.")
                                    .arg(msginfoclass::kError)});
}

TEST_F(DocumentsTest, LineMarksAndTheMessageWindow)
{
    prg->cfg->editorFlags |= 0x20000000 | 0x1000000 | 0x2000000 | 0x100000;
    prg->ifc->flags5 |= 0x2000;
    fileinfoclass *doc = newDocument();
    doc->document->setText(QStringLiteral("a\nb\nc\n"));
    // The list counts as changed while it is being filled and is switched back before the marks
    // are read from it.
    doc->messages->isUnchanged = false;
    // Builds a message with just the fields that the marks and the window need. The text and group
    // are set before the append, so the list receives a finished message.
    auto add = [&](int kind, int line, const char16_t *text, uint32_t group) {
        auto *m = new msginfoclass();
        m->kind = kind;
        m->line = line;
        m->text = text;
        m->groupFlags = group;
        m->fileInfo = doc;
        doc->messages->appendPointer(m);
        return m;
    };
    msginfoclass *warning = add(msginfoclass::kWarning, 2, u"w", 0);
    add(msginfoclass::kComment, 2, u"c", 1);
    add(msginfoclass::kMessage, 3, u"m", 0);
    msginfoclass *alone = add(msginfoclass::kComment, 1, u"only", 0);
    doc->messages->isUnchanged = true;
    doc->updateLineMarks();
    EXPECT_EQ(doc->getLineMarkKind(1), 2) << "a comment leaves the warning mark";
    EXPECT_EQ(doc->getLineMarkKind(2), 0) << "a message never marks a line";
    EXPECT_EQ(doc->getLineMarkKind(0), 3);
    QsciScintilla window;
    setupMessageView(&window);
    m_port.messages = &window;
    doc->showLineMessagesInMessageWindow(alone);
    // The count stands below the messages, two lines further down for each one: index 2 for one
    // message, index 4 for two.
    EXPECT_EQ(getBCLineText(&window, 2), QStringLiteral("1 message for line 1"));
    doc->showLineMessagesInMessageWindow(warning);
    EXPECT_EQ(getBCLineText(&window, 2), QStringLiteral("(Styles) c"));
    EXPECT_EQ(getBCLineText(&window, 4), QStringLiteral("2 messages for line 2"));
    m_port.messages = nullptr;
}

TEST_F(DocumentsTest, PrinterSettingsRoundTripAndDocumentsPrintToPdf)
{
    DocumentPrinter *printer = GetPrinter();
    EXPECT_DOUBLE_EQ(printer->marginLeft, 0.5);
    printer->marginLeft = 1.25;
    printer->footerTemplate = QStringLiteral("Page [Page] of [PagesCount] - [Title] 'q'");
    savePrinterOptions();
    // Freeing the print objects makes the next GetPrinter build a new one, so the values checked
    // below come from the stored settings and not from memory. The quotes and brackets of the
    // footer must survive the storing.
    freePrintObjects();
    EXPECT_DOUBLE_EQ(GetPrinter()->marginLeft, 1.25);
    EXPECT_EQ(GetPrinter()->footerTemplate, QStringLiteral("Page [Page] of [PagesCount] - [Title] 'q'"));
    freePrintObjects();
    {
        // The inner scope closes the registry key before the settings are read back.
        JyxRegistryExW reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kPrinterOptionsKey), true));
        reg.writeString(QString::fromUtf16(kPrinterOptionsValue), QStringLiteral("damaged"));
    }
    EXPECT_DOUBLE_EQ(GetPrintTask() ? GetPrinter()->marginLeft : 0, 0.5) << "damaged settings fall back to defaults";
    {
        JyxRegistryExW reg;
        // The value starts as "x", so a read that left it untouched would not pass as empty. It
        // has to be empty because falling back to the defaults also cleared the damaged entry.
        StrStoreW value(u"x");
        ASSERT_TRUE(reg.openKeyReadOnly(QString::fromUtf16(kPrinterOptionsKey)));
        reg.readString(QString::fromUtf16(kPrinterOptionsValue), value, 0);
        EXPECT_TRUE(value.isEmpty());
    }
    fileinfoclass *doc = newDocument();
    QStringList lines;
    // 150 lines are more than one page holds, so the document has to be split over at least two.
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("line %1").arg(i);
    doc->document->setLines(lines);
    const QString pdf = tempPath(QStringLiteral("doc.pdf"));
    GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    GetPrinter()->setOutputFileName(pdf);
    const int pages = GetPrintTask()->print(doc->document, QStringLiteral("Report"));
    EXPECT_GE(pages, 2);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Skipping leaves the test here, so without the tool neither the page text nor the printing of
    // messages below is checked.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QProcess p;
    // The dash sends the extracted text to standard output, where it can be read without a second
    // file.
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The placeholders of the footer template must be filled in: the total is the page count that
    // print returned, and the title is the one passed to it.
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1 - Report").arg(pages))) << text.left(300).toStdString();

    QsciScintilla messages;
    setupMessageView(&messages);
    editorAppendLine(&messages, u"message text to print");
    QsciPrinter messagePrinter;
    messagePrinter.setOutputFormat(QPrinter::PdfFormat);
    messagePrinter.setOutputFileName(tempPath(QStringLiteral("messages.pdf")));
    EXPECT_EQ(GetBCEditorPrint()->print(&messages, &messagePrinter), 1);
}

TEST_F(DocumentsTest, RealEngineToolRewritesTheDocument)
{
    ASSERT_TRUE(loadRealEngine());
    fileinfoclass *doc = newDocument();
    doc->document->setText(QStringLiteral("<P CLASS=\"a\">x</P>\n"));
    // Marked as saved, so that the modified state checked at the end can come from the tool alone.
    doc->setSaved(true);
    m_port.current = doc;
    ASSERT_EQ(runToolJob(nullptr, qx::engine::id::kToolLowerCase, toolopt::kReplaceDocument), kToolDone);
    fileinfoclass *now = vol().openDocuments.items[0];
    ASSERT_NE(now, doc);
    EXPECT_EQ(now->undoSnapshot, doc);
    // The P tags become lower case in the start and end tag, while the attribute name CLASS keeps
    // its capitals.
    EXPECT_EQ(now->document->lineText(0), QStringLiteral("<p CLASS=\"a\">x</p>")) << "tag names only";
    EXPECT_TRUE(now->isModified());
    m_port.current = nullptr;
}

namespace {

// A result of five errors: no group, styles, accessibility, both groups, and
// a category of its own.
struct ScriptedMessage {
    // A set of bits: 1 for styles, 2 for accessibility, so 3 belongs to both.
    int32_t group;
    const char16_t *category;
};
constexpr ScriptedMessage kGroupedMessages[] = {
    {0, u""}, {1, u""}, {2, u""}, {3, u""}, {0, u"Cat"},
};

// Reports five messages and 0 for the other totals, so the counters checked later have to be made
// from the messages themselves.
int32_t groupedCount(int32_t, int32_t what) { return what == id::kResMessageCount ? 5 : 0; }
int32_t groupedInteger(int32_t, int32_t what, int32_t number)
{
    if (what == id::kMsgKind)
        return msginfoclass::kError;
    // The engine numbers messages from 1 and the table starts at 0. There is no range check: the
    // number has to stay within the count of five given above.
    if (what == id::kMsgGroup)
        return kGroupedMessages[number - 1].group;
    return 0;
}
const char16_t *groupedText(int32_t, int32_t what, int32_t number)
{
    if (what == id::kMsgCategory)
        return kGroupedMessages[number - 1].category;
    // Texts that are not scripted come back as null, so the reader has to cope with a message that
    // lacks them.
    return what == id::kMsgText ? u"text" : nullptr;
}
int32_t noFlags(int32_t, int32_t, uint32_t) { return 0; }
const char16_t *kindName(int32_t, int32_t) { return u"Error"; }

} // namespace

TEST_F(DocumentsTest, GroupBitsOfTheInterfaceDecideWhichMessagesAreShown)
{
    // One setting of the interface bits, with the shown state (1 or 0) it must give each of the
    // five messages, in table order.
    struct Row {
        const char *name;
        uint32_t flags2;
        std::array<int, 5> shown;
    } rows[] = {
        {"no group shown", 0, {1, 0, 0, 0, 0}},
        {"styles (0x40)", 0x40, {1, 1, 0, 1, 0}},
        {"accessibility (0x1000)", 0x1000, {1, 0, 1, 1, 0}},
        {"grouped (0x10)", 0x10, {1, 0, 0, 0, 1}},
        {"all", 0x40 | 0x1000 | 0x10, {1, 1, 1, 1, 1}},
    };
    fileinfoclass *doc = newDocument();
    const EngineEntryPoints saved = pyx;
    pyx.PYXGetIntegerEZ = groupedCount;
    pyx.PYXGetInteger2EZ = groupedInteger;
    pyx.PYXGetString2W = groupedText;
    pyx.PYXGetFlag = noFlags;
    pyx.PYXGetString6W = kindName;
    for (const Row &row : rows) {
        prg->ifc->flags2 = row.flags2;
        doc->resultHandle = 5;
        // Without this the next read would be refused, because the result was already read for the
        // row before.
        doc->clearResults(1 | 8); // the handle is kept; the messages are read again
        doc->resultHandle = 5;
        ASSERT_EQ(doc->loadResultsFromEngine(8), 0) << row.name;
        ASSERT_EQ(doc->messages->inarray, 5u) << row.name;
        int shownErrors = 0;
        for (uint32_t i = 0; i < 5; ++i) {
            // Message 1 has no group and is shown under each setting. Message 4 has both group
            // bits and needs just one of 0x40 and 0x1000. Message 5 has a category and depends on
            // 0x10.
            EXPECT_EQ(doc->messages->items[i]->shownInResults, row.shown[i]) << row.name << ", message " << i + 1;
            shownErrors += row.shown[i];
        }
        // This total follows what is shown, from 1 up to 5, while the three group totals below are
        // the same in each row, whatever is hidden.
        EXPECT_EQ(doc->counter(1), shownErrors) << row.name << ": shown errors";
        EXPECT_EQ(doc->counter(9), 2) << row.name << ": styles errors (group 1 and 3)";
        // Messages 3 and 4 both carry the accessibility bit, but the one with both groups is
        // counted under styles, which leaves 1 here and gives 2 there.
        EXPECT_EQ(doc->counter(13), 1) << row.name << ": accessibility errors";
        EXPECT_EQ(doc->counter(5), 1) << row.name << ": grouped errors";
    }
    // Handle 5 was invented for the scripted functions, so it is dropped before the real entry
    // points come back.
    doc->resultHandle = -1;
    pyx = saved;
}

TEST_F(DocumentsTest, AJobOnAnotherThreadReadsAWholeTextWhileTheEditorChangesIt)
{
    // The text alternates between a short and a long one (the editor frees
    // and reallocates its buffer); every read sees one of them whole.
    QString large;
    std::vector<std::u16string> largeLines;
    // The text and its expected lines are built side by side, so the lines cannot differ from what
    // the document is given.
    for (int i = 0; i < 3000; ++i) {
        const QString line = QStringLiteral("<p>line %1 of the longer text").arg(i);
        large += line + u'\n';
        largeLines.push_back(line.toStdU16String());
    }
    const QString small = QStringLiteral("<p>a\n<p>b\n");
    const std::vector<std::u16string> smallLines{u"<p>a", u"<p>b"};
    fileinfoclass *doc = newDocument();
    doc->document->setText(large);
    // The entry points are swapped before the thread starts and put back after it has ended, since
    // the table has no lock of its own.
    const EngineEntryPoints saved = pyx;
    pyx.PYXSetStringW = recordLine;
    pyx.PYXSetInteger = ignoreInteger;
    std::atomic<bool> done{false};
    // Written by the job thread alone and read here after the join, so it needs no lock. The same
    // holds for the recorded lines.
    std::vector<size_t> broken; // line counts of the runs that saw no whole text
    std::thread job([&] {
        for (int run = 0; run < 20; ++run) {
            g_sentLines.clear();
            sendDocumentToJob(doc->document, 1, nullptr);
            // A text caught halfway through a change would match neither list, be it by a cut line
            // or a wrong number of lines.
            if (g_sentLines != smallLines && g_sentLines != largeLines)
                broken.push_back(g_sentLines.size());
        }
        // Set after the last run; it is what ends the editing loop on the main thread.
        done = true;
    });
    bool toLarge = false;
    while (!done) {
        // Events are handled between the changes, so that work the job passes to this thread can
        // be served and the job does not wait for it in vain.
        QCoreApplication::processEvents();
        // The document starts with the long text, so the first change is to the short one, and
        // each turn swaps the two.
        doc->document->setText(toLarge ? large : small);
        toLarge = !toLarge;
    }
    // The thread uses locals of this test by reference, so it must have ended before they are read
    // or go out of scope.
    job.join();
    pyx = saved;
    EXPECT_TRUE(broken.empty()) << broken.size() << " runs read a text in the middle of a change";
}
