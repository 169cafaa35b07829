// The numbered bookmarks of a document and the folding commands, on the
// main form's real editor views.
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/schemes/parserclass.h"
#include "documents/schemes/schemelibrary.h"
#include "mainwindow/bookmarks/bookmarkcommands.h"
#include "mainwindow/bookmarks/folding.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "formfixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <Qsci/qsciscintilla.h>

namespace {

using B = QsciScintillaBase;

// Builds a form with schemes loaded for each test and drives its editor through the same commands
// the menus use. Lines and columns are counted from 0 throughout.
class BookmarkTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Coloured status texts never hold the item against the plain ones.
        setTickSourceForTests([] { return tick += 5000; });
        useDefaultSchemes();
        // Folds come from the lexers that the scheme files name.
        ASSERT_EQ(loadParserSchemesInto(&parserSchemes()), 0);
        // If this or an earlier assertion fails, GoogleTest skips the test body but still runs
        // TearDown, which therefore must not rely on the view.
        ASSERT_TRUE(buildForm());
        form->idlePass();
        view = form->LMDEdit1;
    }
    void TearDown() override
    {
        // The tick source and the scheme library are not owned by the fixture, so they are put
        // back here before the base class takes its part down.
        setTickSourceForTests(nullptr);
        SchemeLibrary::instance().clear();
        FormTest::TearDown();
    }
    void caretTo(int line, int index = 0) { view->setCursorPosition(line, index); }
    int caretLine() const
    {
        int line = 0;
        int index = 0;
        view->getCursorPosition(&line, &index);
        return line;
    }
    // Each bookmark is a marker named by its digit, so there can be one per number. The result is
    // -1 if the document has no such bookmark.
    static int bookmarkLine(fileinfoclass *doc, int n)
    {
        return doc->document->markers(EditDocument::kBookmarks).line(QString::number(n));
    }
    // False for a line hidden inside a closed fold; a line merely scrolled out of sight still
    // counts as visible.
    bool visible(int line) const { return view->SendScintilla(B::SCI_GETLINEVISIBLE, line); }
    // Sends the signal a menu gives on opening, so that its items are refreshed without a popup on
    // the screen.
    void showMenu(const char *name) { emit form->commands().menu(name)->aboutToShow(); }

    // Static, so the lambda in SetUp needs no capture. It is never reset: each reading is 5000
    // later than the one before, across tests too.
    static inline uint64_t tick = 0;
    // Belongs to the form and is set only after buildForm() has succeeded.
    QsciScintilla *view = nullptr;
};

TEST_F(BookmarkTest, SettingAgainMovesTheBookmarkAndGotoReturnsToIt)
{
    fileinfoclass *doc = openText(u"a.html"_qs, "line 1\nline 2\nline 3\nline 4\nline 5\n");
    caretTo(1, 3);
    trigger(cmd::EditToggleBookmark3);
    EXPECT_EQ(bookmarkLine(doc, 3), 1);
    // The first setting has no old bookmark to remove; this makes the same check after the second
    // one meaningful.
    EXPECT_NE(status(), u"Deleted old bookmark."_qs);
    caretTo(3, 2);
    trigger(cmd::EditToggleBookmark3);
    EXPECT_EQ(bookmarkLine(doc, 3), 3) << "one bookmark 3, on the second line";
    EXPECT_EQ(status(), u"Deleted old bookmark."_qs);
    // The count shows that the old marker went away and was not merely hidden behind the new one.
    EXPECT_EQ(doc->document->markers(EditDocument::kBookmarks).count(), 1);

    caretTo(0);
    trigger(cmd::EditGotoBookmark3);
    EXPECT_EQ(editViewGetCaretPosition(view).line, 3);
    // The column comes back as well as the line: 2, from the second setting, not 3 from the first.
    EXPECT_EQ(editViewGetCaretPosition(view).character, 2);

    // The menus show which bookmarks exist.
    showMenu(cmd::EditGotoBookmark);
    EXPECT_TRUE(form->commands().action(cmd::EditGotoBookmark3)->isEnabled());
    // Disabled only while the menu is open. If it stayed so after closing, the shortcut of a
    // bookmark set later would be dead until the menu was opened again.
    EXPECT_FALSE(form->commands().action(cmd::EditGotoBookmark5)->isEnabled());
    showMenu(cmd::EditToggleBookmark);
    EXPECT_TRUE(form->commands().action(cmd::EditToggleBookmark3)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::EditToggleBookmark5)->isChecked());
    // Closed again, the keys work whichever bookmark exists.
    emit form->commands().menu(cmd::EditGotoBookmark)->aboutToHide();
    EXPECT_TRUE(form->commands().action(cmd::EditGotoBookmark5)->isEnabled());
    trigger(cmd::EditGotoBookmark5);
    EXPECT_EQ(editViewGetCaretPosition(view).line, 3) << "a missing bookmark moves nothing";
}

TEST_F(BookmarkTest, BookmarksFollowEditsAboveThemAndStayThroughAReload)
{
    const QByteArray text = "one\ntwo\nthree\nfour\n";
    fileinfoclass *doc = openText(u"b.html"_qs, text);
    caretTo(2, 1);
    trigger(cmd::EditToggleBookmark1);
    doc->document->insertText(0, u"new a\nnew b\n"_qs);
    EXPECT_EQ(bookmarkLine(doc, 1), 4);
    doc->document->insertText(doc->document->lineStartOffset(4), u"x"_qs);
    // One character put at the start of the line shifts the mark from column 0 to 1. The caret
    // stood at column 1 when the bookmark was set, so a mark kept at the caret would now be at 2.
    EXPECT_EQ(doc->document->markers(EditDocument::kBookmarks).offset(u"1"_qs),
              doc->document->lineStartOffset(4) + 1)
        << "text put before it on its own line leaves the bookmark on its character";

    doc->setSaved(true);
    writeFile(u"b.html"_qs, "first\nsecond\nthird\n");
    ASSERT_GE(form->reloadDocument(doc, 0), 0);
    ASSERT_EQ(doc->document->lineText(0), u"first"_qs);
    EXPECT_EQ(bookmarkLine(doc, 1), -1) << "line 5 is past the reloaded text";
    caretTo(1);
    trigger(cmd::EditToggleBookmark2);
    doc->setSaved(true);
    writeFile(u"b.html"_qs, "1\n2\n3\n4\n");
    ASSERT_GE(form->reloadDocument(doc, 0), 0);
    // The reloaded text shares nothing with the old one, so the bookmark can only have been kept
    // by its line number.
    EXPECT_EQ(bookmarkLine(doc, 2), 1);
}

TEST_F(BookmarkTest, TheMenusShowTheBookmarksOfTheDocumentInView)
{
    fileinfoclass *first = openText(u"first.html"_qs, "a\nb\n");
    caretTo(1);
    trigger(cmd::EditToggleBookmark7);
    fileinfoclass *second = openText(u"second.html"_qs, "c\nd\n");
    ASSERT_NE(first, second);
    showMenu(cmd::EditToggleBookmark);
    EXPECT_FALSE(form->commands().action(cmd::EditToggleBookmark7)->isChecked());
    // Nothing in the first document changes in between; the check mark comes back only because the
    // menu asks the document now in view.
    form->selectTab(nullptr, first, 0u);
    showMenu(cmd::EditToggleBookmark);
    EXPECT_TRUE(form->commands().action(cmd::EditToggleBookmark7)->isChecked());
}

TEST_F(BookmarkTest, LineMarksReplaceTheirNamesake)
{
    fileinfoclass *doc = openText(u"m.html"_qs, "a\nb\nc\n");
    EditMarkerSet &marks = doc->document->markers(1);
    // The mark takes its name from the line, here "line2", and the last argument is its data. The
    // second call therefore leaves one mark, with data 1 in place of 2.
    setLineMark(marks, 2, 2);
    setLineMark(marks, 2, 1);
    EXPECT_EQ(marks.names(), QStringList{u"line2"_qs});
    EXPECT_EQ(marks.dataAtLine(2), 1);
    setLineMark(marks, 99, 1);
    EXPECT_EQ(marks.count(), 1) << "no mark past the text";
}

// One document per language, each with an outer block (lines 1..) holding
// an inner one, and a line outside any block at the end.
struct FoldCase {
    const char *name;
    const char *text;
    int outer;     // first line of the outer block
    int inner;     // first line of a block inside it
    int insideInner; // a line inside the inner block
    int outside;   // a line outside every block
};

const FoldCase kFoldCases[] = {
    {"fold.html", "<html>\n<body>\ntext\n<p>\nmore\n</p>\n</body>\n</html>\nafter\n", 0, 1, 2, 8},
    {"fold.css", "a {\n  color: red;\n}\n@media print {\n  b {\n    color: blue;\n  }\n}\n\n", 3, 4, 5, 8},
    {"fold.js", "function f() {\n  if (x) {\n    y();\n  }\n}\nvar z = 1;\n", 0, 1, 2, 5},
};

TEST_F(BookmarkTest, FoldingCommandsOnHtmlCssAndScript)
{
    for (const FoldCase &c : kFoldCases) {
        SCOPED_TRACE(c.name);
        openText(QString::fromLatin1(c.name), c.text);
        // The innermost block must be found, not the outer one. Checked first, because every step
        // below needs the lexer to have set the fold levels.
        ASSERT_EQ(folding::enclosingBlock(view, c.insideInner), c.inner);
        ASSERT_EQ(folding::enclosingBlock(view, c.outside), -1);

        trigger(cmd::EditFoldFoldAll);
        EXPECT_TRUE(folding::isFolded(view, c.outer));
        EXPECT_TRUE(folding::isFolded(view, c.inner));
        // The first line of the inner block disappears too, since the closed outer block covers
        // it.
        EXPECT_FALSE(visible(c.inner));
        trigger(cmd::EditFoldUnfoldAllTopFolds);
        EXPECT_FALSE(folding::isFolded(view, c.outer));
        EXPECT_TRUE(visible(c.inner));
        EXPECT_TRUE(folding::isFolded(view, c.inner)) << "inner folds keep their state";
        EXPECT_FALSE(visible(c.insideInner));
        trigger(cmd::EditFoldUnfoldAll);
        EXPECT_TRUE(visible(c.insideInner));
        // Everything was unfolded just before, so an inner block found folded here could only have
        // been folded by this command.
        trigger(cmd::EditFoldFoldAllTopFolds);
        EXPECT_TRUE(folding::isFolded(view, c.outer));
        EXPECT_FALSE(folding::isFolded(view, c.inner));
        trigger(cmd::EditFoldUnfoldAll);

        // The "Here" items act inside the caret's block.
        caretTo(c.insideInner);
        // With the caret in both blocks, the innermost one is folded.
        trigger(cmd::EditFoldFoldCurrentTop);
        EXPECT_TRUE(folding::isFolded(view, c.inner));
        EXPECT_FALSE(folding::isFolded(view, c.outer));
        trigger(cmd::EditFoldUnfoldAll);
        // The first line of a block counts as inside it, so the "Here" commands now work on what
        // the outer block contains.
        caretTo(c.outer);
        trigger(cmd::EditFoldFoldAllHere);
        EXPECT_FALSE(folding::isFolded(view, c.outer)) << "the block itself stays open";
        EXPECT_TRUE(folding::isFolded(view, c.inner));
        trigger(cmd::EditFoldUnfoldTopsHere);
        EXPECT_FALSE(folding::isFolded(view, c.inner));
        trigger(cmd::EditFoldUnfoldAll);
    }
}

TEST_F(BookmarkTest, OutsideAnyBlockFoldCurrentTopFoldsNothingAndFoldAllHereFoldsEverything)
{
    const FoldCase &c = kFoldCases[0];
    openText(QString::fromLatin1(c.name), c.text);
    caretTo(c.outside);
    // Called directly for its return value, which trigger() does not pass on: false means that no
    // block was folded.
    EXPECT_FALSE(BookmarkCommands(*form).EditFoldFoldCurrentTopClick());
    EXPECT_FALSE(folding::isFolded(view, c.outer));
    // With no block around the caret, "here" means the whole document, the outermost blocks
    // included.
    trigger(cmd::EditFoldFoldAllHere);
    EXPECT_TRUE(folding::isFolded(view, c.outer));
    EXPECT_TRUE(folding::isFolded(view, c.inner));
}

} // namespace
