// Caret navigation on the main form's real views: Go to Line with the line
// flash, Find Matching Tag and Insert Auto End Tag through their commands.
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "tools/flashlineclass.h"
#include "tools/tgotolineform.h"
#include "formfixture.h"
#include "modal_answer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <Qsci/qsciscintilla.h>

namespace {

constexpr uint32_t kFocusLineOption = 0x400000; // interface Flags4
constexpr uint32_t kUpperCaseTags = 0x400;      // editor options

class NavigationTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Each reading of the clock is 5000 later than the one before: 5000, 10000, 15000 and so
        // on. The lambda captures nothing and works on the static member, which is not set back
        // between tests, so the time never runs backwards.
        setTickSourceForTests([] { return tick += 5000; });
        useDefaultSchemes();
        ASSERT_TRUE(buildForm());
        form->idlePass();
        view = form->LMDEdit1;
    }
    void TearDown() override
    {
        // Removed before the form is taken down, so the test clock does not stay in place for
        // tests of other fixtures.
        setTickSourceForTests(nullptr);
        FormTest::TearDown();
    }
    // The commands under test act on the editor that has the focus, so opening the text is not
    // enough: the window is shown and activated, and the view gets the focus last.
    fileinfoclass *openFocused(const QString &name, const QByteArray &text)
    {
        fileinfoclass *doc = openText(name, text);
        form->show();
        form->activateWindow();
        view->setFocus();
        return doc;
    }
    // The caret goes to the byte offset of the text's "|" (removed first).
    fileinfoclass *openAtMark(const QString &name, QByteArray text)
    {
        // The text must contain a "|", and the first one counts. For "<a href=|" the mark is 8,
        // which is the end of the text once the "|" is gone. The position is in bytes, as
        // Scintilla counts.
        const qsizetype mark = text.indexOf('|');
        text.remove(mark, 1);
        fileinfoclass *doc = openFocused(name, text);
        view->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(mark));
        return doc;
    }
    QString text() const { return EditDocument::ofView(view)->text(); }
    CaretPosition caret() const { return editViewGetCaretPosition(view); }

    static inline uint64_t tick = 0;
    QsciScintilla *view = nullptr;
};

using Answer = qxtest::ModalAnswer<TGoToLineForm>;

TEST_F(NavigationTest, GoToLineFlashesTheLineWhileTheFocusLineOptionIsOn)
{
    openFocused(u"lines.html"_qs, "one\ntwo\nthree\nfour\n");
    prg->ifc->flags4 |= kFocusLineOption;
    // A minute is far longer than the test runs, so a flash that disappears below was taken away
    // and did not simply run out.
    prg->cfg->focusTimeMs = 60000;
    QString label;
    // The answer has to exist before the command is triggered, because the trigger does not return
    // until the dialog is closed. The label is copied out since the dialog may be gone afterwards.
    Answer answer([&label](TGoToLineForm *dialog) {
        label = dialog->LineLabel->text();
        dialog->LineEdit->setText(u"3"_qs);
        dialog->accept();
    });
    trigger(cmd::EditGoToLine);
    EXPECT_EQ(label, u"Go to &line (1-5):"_qs) << "the empty line after the last break counts";
    EXPECT_EQ(caret().line, 2);
    ASSERT_EQ(form->flashLines->count(), 1);
    EXPECT_TRUE(form->flashLines->findFlashLine(view, 2));

    // A second jump to the same place leaves one record.
    Answer again([](TGoToLineForm *dialog) {
        dialog->LineEdit->setText(u"3"_qs);
        dialog->accept();
    });
    trigger(cmd::EditGoToLine);
    EXPECT_EQ(form->flashLines->count(), 1);

    // Another document in the view takes the view's flashes away.
    openFocused(u"other.html"_qs, "x\n");
    EXPECT_EQ(form->flashLines->count(), 0);

    prg->ifc->flags4 &= ~kFocusLineOption;
    Answer off([](TGoToLineForm *dialog) {
        dialog->LineEdit->setText(u"1"_qs);
        dialog->accept();
    });
    trigger(cmd::EditGoToLine);
    EXPECT_EQ(form->flashLines->count(), 0) << "no flash with the focus-line option off";
}

TEST_F(NavigationTest, ClosingTheDocumentWhileItsLineFlashesIsSafe)
{
    fileinfoclass *doc = openFocused(u"close.html"_qs, "a\nb\n");
    prg->ifc->flags4 |= kFocusLineOption;
    // Short enough to run out while the test is still waiting, but after the document has been
    // closed.
    prg->cfg->focusTimeMs = 30;
    // Moving the caret to the start of the second line is enough to start the flash; no dialog is
    // involved.
    editViewSetCaretOffset(view, doc->document->lineStartOffset(1), 1);
    ASSERT_EQ(form->flashLines->count(), 1);
    form->CloseFileTab(nullptr, doc, 0);
    // Waiting keeps the event loop running, so whatever is due for the flash after its 30 ms
    // happens with the document already closed. doc is not touched again after CloseFileTab.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->flashLines->count() == 0; }, 5000));
}

TEST_F(NavigationTest, FindMatchingTagMovesTheCaretAndSaysWhatItFound)
{
    openAtMark(u"match.html"_qs, "<div>\n|<div>x</div>\n</div>\n");
    trigger(cmd::SearchFindMatchingTag);
    EXPECT_EQ(status(), u"Found possible matching end tag - </div>"_qs);
    EXPECT_EQ(caret().line, 1);
    // The caret lands behind the "</" of the end tag: "<div>x" takes 6 characters and "</" two
    // more, which gives 8. For a start tag it lands behind the "<", hence the 1 further down.
    EXPECT_EQ(caret().character, 8);
    // The start of the outer end tag. Searching back from there passes the inner div, which is the
    // one skipped element that the status text counts.
    view->setCursorPosition(2, 0);
    trigger(cmd::SearchFindMatchingTag);
    EXPECT_EQ(status(), u"Found possible matching start tag - <div> - skipped 1 contained \"div\" element."_qs);
    EXPECT_EQ(caret().line, 0);
    EXPECT_EQ(caret().character, 1);
    view->setCursorPosition(0, 0);
    form->LMDEdit1->clearFocus();
    form->findChild<QWidget *>(u"OpenedListView"_qs)->setFocus();
    trigger(cmd::SearchFindMatchingTag);
    EXPECT_EQ(caret().line, 0) << "only a focused document editor searches";
}

TEST_F(NavigationTest, AutoEndTagInsertsOneUndoStepInTheCaseTheDocumentAllows)
{
    prg->cfg->editorFlags |= kUpperCaseTags;
    openAtMark(u"page.html"_qs, "<div><p>text<br>|");
    // The innermost open element is closed first: br is passed over, p gets its end tag, and the
    // second trigger closes div. The single undo afterwards removes only the last of the two.
    trigger(cmd::TagsInsertAutoEndTag);
    EXPECT_EQ(text(), u"<div><p>text<br></P>"_qs) << "the engine knows br takes no end tag";
    trigger(cmd::TagsInsertAutoEndTag);
    EXPECT_EQ(text(), u"<div><p>text<br></P></DIV>"_qs);
    EditDocument::ofView(view)->undo();
    EXPECT_EQ(text(), u"<div><p>text<br></P>"_qs);

    openAtMark(u"page.xhtml"_qs,
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">\n<html><body><p>x|");
    trigger(cmd::TagsInsertAutoEndTag);
    EXPECT_TRUE(text().endsWith(u"<p>x</p>"_qs)) << "never upper case in XHTML";

    // The tag is still open at the caret, so the command explains itself in the status bar and
    // leaves the text alone.
    openAtMark(u"intag.html"_qs, "<a href=|");
    trigger(cmd::TagsInsertAutoEndTag);
    EXPECT_EQ(status(), u"The caret cannot be in a tag when auto-inserting end tags."_qs);
    EXPECT_EQ(text(), u"<a href="_qs);
}

TEST_F(NavigationTest, TypingAnEndTagsStartCompletesItInHtmlAndXhtml)
{
    prg->cfg->editorFlags |= kUpperCaseTags;
    const struct {
        const char *name;
        const char *start;
        const char16_t *result;
    } rows[] = {
        {"typed.html", "<div>\n<p>text", u"<div>\n<p>text</P>"},
        {"typed.xhtml", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">\n<div>\n<p>text",
         u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">\n<div>\n<p>text</p>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The mark is added at the end, so the typing continues the text there.
        openAtMark(QString::fromLatin1(row.name), QByteArray(row.start) + '|');
        // Only the two characters are typed, through real key events; the name and the ">" have to
        // come from the editor.
        QTest::keyClicks(view, u"</"_qs);
        EXPECT_EQ(text(), QString::fromUtf16(row.result));
        // In both rows the last line is "<p>text" with its end tag: 3 + 4 + 4 characters make 11,
        // in either case of the letter.
        EXPECT_EQ(caret().character, 11) << "the caret follows the completed tag";
    }
}

} // namespace
