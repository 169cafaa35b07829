// The document object, its editor text and the editor adapter: UTF-16
// positions over QScintilla, the operations on both editor kinds, the name
// strings and integer queries, the copy of a web document and the text
// snapshot a batch thread reads.
#include "documentsfixture.h"

#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/jyxexception.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <Qsci/qsciscintilla.h>

#include <atomic>
#include <thread>

using namespace qxtest;

namespace {

struct PositionRow {
    const char *name;
    const char16_t *text;
    int line;      // 0-based line probed
    int character; // UTF-16 units into that line
    int offset;    // expected document offset
    // A final line end adds no list line: "ab\ncd\n" counts as 2.
    int lines;     // expected list lines
};

// é is one unit, 中 one unit, the emoji two; CR LF and a lone CR each end a line.
const PositionRow kPositionRows[] = {
    {"ascii", u"ab\ncd\n", 1, 1, 4, 2},
    {"accent", u"\u00e9t\u00e9\nx\u00e9y", 1, 2, 6, 2},
    {"cjk", u"\u4e2d\u6587\r\n\u4e2dz", 1, 1, 5, 2},
    {"emoji", u"a\U0001F600b\rc\U0001F600d", 1, 3, 8, 2},
    {"lone cr", u"one\rtwo\rthree", 2, 2, 10, 3},
};

} // namespace

// Each row goes from offset to line, from offset to editor position and back, and from line and
// character to the same position. QScintilla positions count UTF-8 bytes, so offsets and positions
// drift apart after the first non-ASCII character: in the cjk row offset 5 is byte 3+3+2+3 = 11.
TEST_F(DocumentsTest, Utf16PositionsRoundTripThroughQScintilla)
{
    for (const PositionRow &row : kPositionRows) {
        EditDocument doc;
        doc.setText(QString::fromUtf16(row.text));
        EXPECT_EQ(doc.lineCount(), row.lines) << row.name;
        EXPECT_EQ(doc.lineStartOffset(row.line) + row.character, row.offset) << row.name;
        EXPECT_EQ(doc.lineFromOffset(row.offset), row.line) << row.name;
        const long position = doc.positionFromOffset(row.offset);
        EXPECT_EQ(doc.offsetFromPosition(position), row.offset) << row.name;
        EXPECT_EQ(doc.positionFromLineCharacter(row.line, row.character), position) << row.name;
        EXPECT_EQ(doc.characterCount(), int(std::u16string_view(row.text).size())) << row.name;
        // The UTF-16 index, made by the first question, follows later edits.
        doc.insertText(0, QString::fromUtf16(u"\U0001F600\n"));
        // The inserted emoji and newline are 2+1 units and one line, so each expected offset moves
        // by 3 and each line by 1. An index left over from the questions above would still give
        // the old numbers.
        EXPECT_EQ(doc.lineStartOffset(row.line + 1) + row.character, row.offset + 3) << row.name;
        EXPECT_EQ(doc.lineFromOffset(row.offset + 3), row.line + 1) << row.name;
    }
    // A loaded text is asked first after the load.
    EditDocument loaded;
    loaded.setUtf8Text(QByteArray("\xc3\xa9t\xc3\xa9\nx\xf0\x9f\x98\x80y"));
    EXPECT_EQ(loaded.lineStartOffset(1), 4);
    EXPECT_EQ(loaded.offsetFromPosition(long(loaded.utf8View().size())), 8);
}

TEST_F(DocumentsTest, GoToLineAndCharacterLandsOnTheUtf16Place)
{
    EditDocument doc;
    doc.setText(QString::fromUtf16(u"\U0001F600\u00e9x\n\u4e2dab"));
    QsciScintilla view;
    doc.showInView(&view);
    // The emoji takes units 0 and 1 and é unit 2, so character 3 lies just before the x.
    editViewGoToLine(&view, 0, 3, 4);
    EXPECT_EQ(editViewGetCaretPosition(&view).character, 3);
    editViewGoToLine(&view, 1, 99, 4);
    const CaretPosition caret = editViewGetCaretPosition(&view);
    EXPECT_EQ(caret.line, 1);
    EXPECT_EQ(caret.character, 3) << "beyond the line's length the caret goes to its end";
    // The text has 4+1+3 = 8 units. Offset 8, behind the last character, is still a valid caret
    // place; 9 is refused.
    EXPECT_TRUE(editViewSetCaretOffset(&view, doc.characterCount(), 0));
    EXPECT_FALSE(editViewSetCaretOffset(&view, doc.characterCount() + 1, 0));
}

TEST_F(DocumentsTest, TypedTextWithCrLfMakesOneNewLine)
{
    EditDocument doc;
    QsciScintilla view;
    doc.showInView(&view);
    editViewInsertText(&view, u"a\r\nb", 0);
    EXPECT_EQ(doc.lineCount(), 2);
    EXPECT_EQ(doc.lineText(1), u"b");
}

TEST_F(DocumentsTest, LoadedTextReachesTheViewsAndLaterEditsStillReport)
{
    EditDocument doc;
    QsciScintilla view;
    doc.showInView(&view);
    int changes = 0;
    // The counter is never reset, so each expectation below includes the changes before it.
    QObject::connect(&doc, &EditDocument::textChanged, [&changes] { ++changes; });
    doc.setUtf8Text(QByteArray("one\ntwo\n"));
    EXPECT_EQ(changes, 1) << "a load is one change";
    EXPECT_EQ(view.text(), QStringLiteral("one\ntwo\n"));
    EXPECT_FALSE(doc.canUndo());
    doc.setUtf8Text(QByteArray());
    EXPECT_EQ(changes, 2);
    // Loading empty text over empty text must stay silent; the load before it did report, because
    // it removed two lines.
    doc.setUtf8Text(QByteArray());
    EXPECT_EQ(changes, 2) << "nothing changed";
    doc.insertText(0, QStringLiteral("x"));
    EXPECT_EQ(changes, 3) << "edits after a load are reported again";
    editViewInsertText(&view, u"y", 0);
    EXPECT_EQ(changes, 4);
}

// The same steps run on a view with an EditDocument behind it and on a message view without one,
// so callers need not know which kind they hold.
TEST_F(DocumentsTest, AdapterGivesTheSameAnswersOnBothEditors)
{
    EditDocument doc;
    QsciScintilla docView;
    doc.showInView(&docView);
    QsciScintilla messageView;
    setupMessageView(&messageView);
    for (QObject *editor : {static_cast<QObject *>(&docView), static_cast<QObject *>(&messageView)}) {
        const char *name = editor == &docView ? "document view" : "message view";
        EXPECT_TRUE(editorIsBlank(editor)) << name;
        editorAppendLine(editor, u" \t");
        EXPECT_TRUE(editorIsBlank(editor)) << name << ": blanks and tabs only";
        editorAppendLine(editor, u"caf\u00e9");
        // Index 1, because the line of blanks appended first holds index 0.
        EXPECT_EQ(editorGetLineText(editor, 1), QString::fromUtf16(u"caf\u00e9")) << name;
        EXPECT_FALSE(editorIsBlank(editor)) << name;
        editorClear(editor);
        EXPECT_TRUE(editorIsBlank(editor)) << name;
    }
    // Read-only here concerns the user: the adapter appended to this view and cleared it in the
    // loop above.
    EXPECT_TRUE(editorIsReadOnly(&messageView));
    EXPECT_EQ(editorGetDocument(&docView), &doc);
    // With no EditDocument behind it, the message view stands as its own document.
    EXPECT_EQ(editorGetDocument(&messageView), &messageView);
}

// Scintilla sends its update notice only when it paints, and no events are processed here between
// setting a selection and asking for it. The answers must therefore come from the editor's present
// state and not from one remembered at the last notice.
TEST_F(DocumentsTest, ASelectionSetInTheEditorIsReadBeforeAnyRepaint)
{
    EditDocument doc;
    QsciScintilla docView;
    doc.showInView(&docView);
    QsciScintilla messageView;
    setupMessageView(&messageView);
    for (QsciScintilla *view : {&docView, &messageView}) {
        const char *name = view == &docView ? "document view" : "message view";
        editorAppendLine(view, u"one caf\u00e9 two");
        // The caret (first) may stand before the anchor.
        const long start = view->text().toUtf8().indexOf("caf");
        ASSERT_GE(start, 0) << name;
        // Scintilla counts in bytes, which is why the start was searched in the UTF-8 form; "café"
        // is 3+2 = 5 bytes long. The caret is placed at the start and the anchor at the end, a
        // backward selection.
        view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, start, start + 5);
        EXPECT_TRUE(editorSelectionAvailable(view)) << name;
        EXPECT_EQ(editorGetSelectedText(view), QString::fromUtf16(u"caf\u00e9")) << name;
        EXPECT_EQ(getEditViewSelectedText(view), QString::fromUtf16(u"caf\u00e9")) << name;
        view->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, 2);
        EXPECT_FALSE(editorSelectionAvailable(view)) << name;
        EXPECT_TRUE(editorGetSelectedText(view).isEmpty()) << name;
    }
}

// A label is no editor, so each operation must raise a JyxException whose message is the code of
// that operation, which tells the failing call apart from the others.
TEST_F(DocumentsTest, AdapterRefusesOtherClassesWithTheOperationsCode)
{
    QLabel label;
    struct Row {
        const char *code;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"2017010900", [&] { editorAppendLine(&label, u"x"); }},
        {"2017010905", [&] { editorGetLineText(&label, 0); }},
        {"2017010908", [&] { editorIsBlank(&label); }},
        {"2017010912", [&] { editorSelectAll(&label); }},
        {"2017010914", [&] { editorClear(&label); }},
        {"2017010500", [&] { editorGetCaretPosition(&label); }},
    };
    for (const Row &row : rows) {
        try {
            row.call();
            // Records the failure without leaving the loop, so the remaining operations are still
            // tried.
            ADD_FAILURE() << row.code << " did not raise";
        } catch (const JyxException &e) {
            EXPECT_EQ(QString::fromStdU16String(e.message()).toStdString(), row.code);
        }
    }
    // Null is not refused like a wrong class: it counts as blank and not read-only.
    EXPECT_TRUE(editorIsBlank(nullptr));
    EXPECT_FALSE(editorIsReadOnly(nullptr));
    editorCopy(&label); // not a text control: nothing happens
    QLineEdit edit(QStringLiteral("abc"));
    // QLineEdit cuts only what is selected, so without this the text would stay.
    edit.selectAll();
    editorCut(&edit);
    EXPECT_TRUE(edit.text().isEmpty()) << "a plain edit box gets its own cut";
}

namespace {

// A row with neither file nor url stands for a new, untitled document. A null path402 means the
// expected string is the document's own path, known only after the file is written; for a web row
// the url is expected instead, and path402 need only be non-null.
struct NameRow {
    const char *name;
    const char *file;      // written and loaded when not null
    const char16_t *url;   // web request URL when not null
    QByteArray content;
    const char16_t *caption;
    const char16_t *path402;
    int32_t type;
};

} // namespace

// The web captions show two rules: the last part of the address without query and fragment,
// "index.php", or, where the address ends in a slash, three dots and its last 25 characters.
TEST_F(DocumentsTest, NamesAndTypesOfATableOfDocuments)
{
    const NameRow rows[] = {
        {"untitled", nullptr, nullptr, "", u"[Untitled]", u"", doctype::kUnknown},
        {"local", "page.html", nullptr, "<p>x</p>", u"page.html", nullptr, doctype::kHtml},
        {"web", nullptr, u"http://example.com/dir/index.php?x=1#top", "<html>", u"index.php", u"", doctype::kHtml},
        {"web folder", nullptr, u"http://example.com/some/long/folder/", "", u"...ple.com/some/long/folder/", u"", 7},
        {"css", "site.css", nullptr, "p { color: red }", u"site.css", nullptr, doctype::kCss},
        {"script", "app.js", nullptr, "function f() {}", u"app.js", nullptr, doctype::kJavaScript},
        {"xhtml", "x.xhtml", nullptr,
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">\n<html>", u"x.xhtml", nullptr, doctype::kHtml},
    };
    for (const NameRow &row : rows) {
        fileinfoclass *doc = row.file ? loadedDocument(QString::fromLatin1(row.file), row.content) : newDocument();
        if (row.url) {
            auto *request = new fileinfoextraclass();
            request->url = row.url;
            doc->setWebRequest(request, 1);
            doc->document->setText(QString::fromUtf8(row.content));
            // Comes after setText, since the caption checked below must not yet carry the "**" of
            // an edited document.
            doc->setSaved(true);
        }
        doc->assignScheme();
        EXPECT_EQ(doc->getString(0x10).toQString(), QString::fromUtf16(row.caption)) << row.name;
        if (row.path402)
            EXPECT_EQ(doc->getString(0x402).toQString(), QString::fromUtf16(row.url ? row.url : row.path402)) << row.name;
        else
            EXPECT_EQ(doc->getString(0x402).toQString(), doc->path.toQString()) << row.name;
        EXPECT_EQ(doc->getString(0xA).toQString(),
                  row.url ? QString::fromUtf16(row.url) : (row.file ? doc->path.toQString() : QStringLiteral("[Untitled]")))
            << row.name;
        EXPECT_EQ(doc->getType(), row.type) << row.name;
        // One edit adds "**" to the caption of 0x10, while 0x110 gives a caption without the mark.
        doc->document->appendLine(u"edited");
        EXPECT_TRUE(doc->getString(0x10).toQString().endsWith(QStringLiteral("**"))) << row.name;
        EXPECT_FALSE(doc->getString(0x110).toQString().endsWith(QStringLiteral("**"))) << row.name;
    }
    // Relies on the xhtml row being the last of the table, and so the last document opened.
    fileinfoclass *xhtml = vol().openDocuments.items[vol().openDocuments.inarray - 1];
    EXPECT_EQ(xhtml->getMiscInteger(1) & fileinfoclass::kXhtmlDoctype, fileinfoclass::kXhtmlDoctype);
}

// A result of -1 does not by itself mean a bad selector: 4096, 1 and 9 give it silently. Only 16,
// which the query does not know, also shows an error box.
TEST_F(DocumentsTest, IntegerQueriesWithoutAResult)
{
    fileinfoclass *doc = newDocument();
    struct Row {
        int32_t selector;
        int32_t expected;
    };
    for (const Row &row : {Row{4096, -1}, Row{8192, 0}, Row{4, 0}, Row{1, -1}, Row{9, -1}, Row{512, 1}, Row{0x8000, 0}})
        EXPECT_EQ(doc->getInteger(row.selector), row.expected) << "selector " << row.selector;
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_EQ(doc->getInteger(16), -1);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().content, QStringLiteral("Error in call to fileinfoclass::getInteger(); bad getwhat value 16."));
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Error"));
    EXPECT_FALSE(doc->isValidatable() && doc->type == doctype::kText);
}

// Both documents must own a request of their own. The copy is destroyed before the source's user
// name is read, so a shared request would already be gone by then.
TEST_F(DocumentsTest, CopyOfAWebDocumentKeepsItsOwnRequest)
{
    fileinfoclass *source = newDocument();
    auto *request = new fileinfoextraclass();
    request->url = u"http://example.com/a.html";
    request->setUserName(StrStoreW(u"ann"));
    source->setWebRequest(request, 1);
    auto copy = std::make_unique<fileinfoclass>(nullptr);
    ASSERT_EQ(copy->copyFrom(source, 7), 0);
    ASSERT_TRUE(copy->webRequest);
    EXPECT_NE(copy->webRequest.get(), source->webRequest.get());
    EXPECT_TRUE(copy->canReload()) << "undo keeps where the document came from";
    EXPECT_TRUE(source->canReload());
    copy.reset();
    EXPECT_EQ(source->webRequest->userName().toQString(), QStringLiteral("ann"));
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(source->copyFrom(nullptr, 0), -2);
}

TEST_F(DocumentsTest, BrowserLocationAndSourceMode)
{
    fileinfoclass *doc = newDocument();
    doc->setLocationFromBrowser(StrStoreW(u"FILE:///home/u/page.html"), false);
    EXPECT_EQ(doc->baseLocation.toQString(), QStringLiteral("/home/u/page.html"));
    // Passing true empties the location and pins it, which makes the next call without effect.
    doc->setLocationFromBrowser(StrStoreW(u"res://x"), true);
    EXPECT_TRUE(doc->baseLocation.isEmpty());
    doc->setLocationFromBrowser(StrStoreW(u"http://later"), false);
    EXPECT_TRUE(doc->baseLocation.isEmpty()) << "pinned";
    doc->tabColor = 0x123456;
    doc->setBrowserSourceMode(true);
    EXPECT_EQ(doc->tabColor, 0x123456u) << "a changed colour stays";
    EXPECT_EQ(doc->getString(0x10).toQString(), QStringLiteral("WB Source"));
    // Boxes name it as the tab does, with the page's place once it has one.
    StrStoreW quoted;
    doc->getQuotedName(quoted, 1);
    EXPECT_EQ(quoted.toQString(), QStringLiteral("\"WB Source\""));
    // Without lifting the pin by hand, the location set next would be ignored and the quoted name
    // would stay without its address.
    doc->flags &= ~fileinfoclass::kBaseLocationPinned;
    doc->setLocationFromBrowser(StrStoreW(u"http://www.example.test/a.html"), false);
    doc->getQuotedName(quoted, 1);
    EXPECT_EQ(quoted.toQString(), QStringLiteral("\"WB Source\" [http://www.example.test/a.html]"));
    doc->setBrowserSourceMode(false);
    EXPECT_EQ(doc->tabColor, 0x123456u);
}

// The reader asks for the text while the main thread keeps replacing it; it must get one of the
// two texts complete, never a mixture.
TEST_F(DocumentsTest, BatchThreadReadsAWholeSnapshotOfTheText)
{
    fileinfoclass *doc = newDocument();
    doc->document->setText(QStringLiteral("before"));
    std::atomic<bool> done{false};
    // Shared ownership keeps the string the reader received alive, whatever later happens to the
    // document's text.
    std::shared_ptr<const QString> seen;
    std::thread reader([&] {
        seen = doc->textSnapshot();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents();
        doc->document->setText(QStringLiteral("after"));
    }
    // The join must come before the first look at seen, which the other thread writes without a
    // lock.
    reader.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(*seen == u"before" || *seen == u"after") << seen->toStdString();
    EXPECT_EQ(*doc->textSnapshot(), QStringLiteral("after"));
}
