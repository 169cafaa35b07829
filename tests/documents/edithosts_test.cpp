// Documents share a few hidden editors: each keeps its own text, marks,
// undo, modified and read-only state and line break while the others are
// worked on, changes are reported once whichever editor makes them (also
// when a listener turns to another document meanwhile), and a closed
// document leaves its views empty and the others whole.
#include "documentsfixture.h"

#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"

#include <QApplication>

#include <Qsci/qsciscintilla.h>

#include <memory>
#include <vector>

using namespace qxtest;

namespace {

// Counts the editors among all widgets of the application, hidden and parentless ones included. A
// test compares two counts, so editors that existed before it do not matter.
int editorWidgets()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<QsciScintilla *>(widget) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(DocumentsTest, ManyDocumentsShareAFewHiddenEditors)
{
    const int before = editorWidgets();
    QsciScintilla view;
    std::vector<std::unique_ptr<EditDocument>> docs;
    // Each showInView takes the one view over from the document before, so at the end 29 documents
    // have text but no view.
    for (int i = 0; i < 30; ++i) {
        docs.push_back(std::make_unique<EditDocument>());
        docs.back()->setText(u"document %1\n"_qs.arg(i));
        docs.back()->showInView(&view);
    }
    // The view, a host for the document it shows and one for the others.
    EXPECT_LE(editorWidgets(), before + 3);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(docs[i]->lineText(0), u"document %1"_qs.arg(i));
        // The line break at the end of the text does not count as the start of a second line.
        EXPECT_EQ(docs[i]->lineCount(), 1);
    }
    EXPECT_EQ(EditDocument::ofView(&view), docs.back().get());
    EXPECT_EQ(view.text(), u"document 29\n"_qs);
}

TEST_F(DocumentsTest, EachDocumentKeepsItsOwnStateWhileOthersAreWorkedOn)
{
    EditDocument a;
    EditDocument b;
    a.setText(u"a1\na2\na3\n"_qs);
    b.setText(u"b1\n"_qs);
    ASSERT_TRUE(a.markers(1).add(u"second"_qs, a.lineStartOffset(1) + 1, 2));
    b.setReadOnly(true);
    a.setModified(false);

    a.insertText(0, u"new\n"_qs);
    EXPECT_EQ(a.markers(1).line(u"second"_qs), 2) << "the mark follows its line";
    EXPECT_EQ(a.markers(1).dataAtLine(2), 2);
    EXPECT_FALSE(b.markers(1).contains(u"second"_qs));
    EXPECT_FALSE(a.isReadOnly());
    EXPECT_TRUE(b.isReadOnly());
    EXPECT_TRUE(a.isModified());
    // Setting a text leaves the document modified until something marks it otherwise; b was never
    // marked.
    EXPECT_TRUE(b.isModified());

    // Scintilla does not undo in a read-only text, so the state has to be lifted first.
    b.setReadOnly(false);
    ASSERT_TRUE(b.canUndo());
    b.undo();
    // The setText call is itself an undo step, so undoing it leaves nothing.
    EXPECT_EQ(b.characterCount(), 0);
    a.undo();
    EXPECT_EQ(a.text(), u"a1\na2\na3\n"_qs);
    EXPECT_FALSE(a.isModified()) << "back at the save point";
    EXPECT_EQ(a.markers(1).offset(u"second"_qs), a.lineStartOffset(1) + 1);

    // Emptying the undo history marks the text unmodified, also when asked
    // after another document took the hidden editor.
    b.setText(u"b2"_qs);
    // The reads of a that follow make the hidden editor change documents between setting b's state
    // and asking for it.
    b.clearUndo();
    EXPECT_EQ(a.lineText(0), u"a1"_qs);
    EXPECT_FALSE(b.isModified());
    b.insertText(0, u"*"_qs);
    EXPECT_EQ(a.lineText(1), u"a2"_qs);
    EXPECT_TRUE(b.isModified());
    b.setModified(false);
    EXPECT_EQ(a.lineText(2), u"a3"_qs);
    EXPECT_FALSE(b.isModified());
    // Empties b so that the line appended below is its whole text.
    b.clearLines();

    a.setLineBreak(EditDocument::kLf);
    b.setLineBreak(EditDocument::kCrLf);
    a.appendLine(u"x");
    b.appendLine(u"y");
    EXPECT_EQ(a.utf8Text(), QByteArray("a1\na2\na3\nx\n"));
    EXPECT_EQ(b.utf8Text(), QByteArray("y\r\n"));
}

TEST_F(DocumentsTest, ChangesAreReportedOnceWhateverEditorMakesThem)
{
    EditDocument shown;
    EditDocument other;
    other.setText(u"other\n"_qs);
    QsciScintilla top;
    QsciScintilla bottom;
    shown.showInView(&top);
    shown.showInView(&bottom);
    // One edit of the shown document runs the listener below once: it reads "other", appends a
    // line there and reads "typed" back, which gives "othertyped". The nested edit must neither be
    // counted as a change of the shown document nor get lost.
    int shownChanges = 0;
    int otherChanges = 0;
    QList<bool> modified;
    QString seen;
    QObject::connect(&other, &EditDocument::textChanged, [&] { ++otherChanges; });
    QObject::connect(&shown, &EditDocument::modificationChanged, [&](bool on) { modified.append(on); });
    // A listener that turns to the other document while the edit is still
    // being reported.
    QObject::connect(&shown, &EditDocument::textChanged, [&] {
        ++shownChanges;
        seen = other.lineText(0);
        other.appendLine(u"+");
        seen += shown.lineText(0);
    });

    editViewInsertText(&top, u"typed", 0);
    // Two views show the document, yet the edit counts once and not once per view.
    EXPECT_EQ(shownChanges, 1);
    EXPECT_EQ(otherChanges, 1);
    EXPECT_EQ(seen, u"othertyped"_qs);
    EXPECT_EQ(modified, QList<bool>{true});

    shown.insertText(0, u">"_qs);
    EXPECT_EQ(shownChanges, 2);
    shown.setModified(false);
    // Drops what was recorded so far, so the list holds just what the next edit reports.
    modified.clear();
    editViewInsertText(&bottom, u"!", 0);
    EXPECT_EQ(shownChanges, 3);
    EXPECT_EQ(modified, QList<bool>{true});
    EXPECT_EQ(shown.text(), top.text());
    // Three edits of the shown document, three appended lines. They end in a carriage return and
    // line feed because no line break was set for this document, although its first line has a
    // bare line feed.
    EXPECT_EQ(other.text(), u"other\n+\r\n+\r\n+\r\n"_qs);
}

TEST_F(DocumentsTest, ClosingADocumentLeavesItsViewsEmptyAndOthersWhole)
{
    auto closing = std::make_unique<EditDocument>();
    EditDocument staying;
    closing->setText(u"closing\n"_qs);
    staying.setText(u"staying\n"_qs);
    QsciScintilla view;
    QsciScintilla otherView;
    closing->showInView(&view);
    staying.showInView(&otherView);
    ASSERT_TRUE(closing->markers(0).add(u"m"_qs, 0, 1));

    // The document goes while its view lives on; the view must be detached, not left with the old
    // text.
    closing.reset();
    EXPECT_EQ(EditDocument::ofView(&view), nullptr);
    EXPECT_TRUE(view.text().isEmpty());
    view.setText(u"scratch"_qs);
    EXPECT_EQ(staying.text(), u"staying\n"_qs);
    EXPECT_EQ(otherView.text(), u"staying\n"_qs);
    // A new document may need a hidden editor again, which must not disturb the text of one that
    // is still open.
    EditDocument next;
    next.setText(u"next"_qs);
    EXPECT_EQ(staying.lineText(0), u"staying"_qs);
}

TEST_F(DocumentsTest, TypedLineBreaksAreTheShownDocumentsOwn)
{
    EditDocument unix;
    unix.setLineBreak(EditDocument::kLf);
    EditDocument windows;
    windows.setLineBreak(EditDocument::kCrLf);
    QsciScintilla view;
    unix.showInView(&view);
    // The typed carriage return becomes the break of the document shown at that moment. Each
    // showInView therefore has to switch the view's line break too: "u" ends in a line feed, "w"
    // in both characters, and "v", put in front of "u", in a line feed again.
    editViewInsertText(&view, u"u\r", 0);
    windows.showInView(&view);
    editViewInsertText(&view, u"w\r", 0);
    unix.showInView(&view);
    editViewInsertText(&view, u"v\r", 0);
    EXPECT_EQ(windows.utf8Text(), QByteArray("w\r\n"));
    EXPECT_EQ(unix.utf8Text(), QByteArray("v\nu\n"));
}
