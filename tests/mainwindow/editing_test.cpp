// The editing commands on the real main window: the Selection menu's
// commands on small documents with undo and redo across them, the major
// changes of tool runs, the clipboard commands with their formats, tip and
// retries, the editor's command hooks while typing, and the popups.
#include "core/engine/engineentrypoints.h"
#include "documents/editor/editdocument.h"
#include "documents/jobs/documentjobs.h"
#include "documentsfixture.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/editing/clipboardcommands.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/editing/editingoptions.h"
#include "mainwindow/editing/editorcommandhooks.h"
#include "mainwindow/editing/linkatcaret.h"
#include "mainwindow/editing/undoredocommands.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <array>
#include <stdexcept>

namespace {

using namespace qx::editing;
using qxtest::DocumentsTest;
using qxtest::u8;

class EditingTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // No start-up tips window in the way of the notices looked for here.
        prg->ifc->tipFlags &= ~TJyxTipForm::kStartupTipsBit;
    }
    void TearDown() override
    {
        setClipboardOperationForTests({});
        setClipboardRetryPauseForTests({});
        destroyTipWindow();
        DocumentsTest::TearDown();
    }

    // The text of the one-time notice showing now, which is then closed;
    // empty when none shows.
    static QString takeTip()
    {
        if (!JyxTipForm || !JyxTipForm->isVisible() || JyxTipForm->tips)
            return {};
        const QString text = JyxTipForm->text;
        JyxTipForm->OKBtn->click();
        return text;
    }

    // The tab's "**", the status bar's "CHANGED" and the caption's "**".
    using Shown = std::array<bool, 3>;
    Shown shown() const
    {
        QTabBar *tabs = form->LMDTabControl1;
        return {tabs->tabText(tabs->currentIndex()).contains(u"**"_qs),
                form->DocModifiedStatusBarLabel->text() == u"CHANGED"_qs, form->windowTitle().contains(u"**"_qs)};
    }

    // Opens a file with the bytes and focuses the editor on it.
    fileinfoclass *openText(const QString &name, const QByteArray &bytes)
    {
        if (open(writeFile(name, bytes)) != 0)
            return nullptr;
        view()->setFocus();
        return current();
    }
    // Makes the main window the active window (shortcuts and Paste need it).
    bool activate()
    {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get(), 20000);
    }
    QsciScintilla *view() const { return form->LMDEdit1; }
    QString text() const { return view()->text(); }
    // Runs a command as its menu item would, whatever state the idle pass
    // last gave the item.
    void trigger(const char *name)
    {
        QAction *action = form->commands().action(name);
        action->setEnabled(true);
        action->trigger();
    }
    EditingCommands &editing() const { return *EditingCommands::of(*form); }
    // Selects from (line, index) to (line, index).
    void select(int fromLine, int fromIndex, int toLine, int toIndex)
    {
        view()->setSelection(fromLine, fromIndex, toLine, toIndex);
    }
};

TEST_F(EditingTest, SelectionCommandsChangeTheSelectionInOneUndoStepEach)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "<p>Hello World</p>\r\n"));
    select(0, 3, 0, 14);
    trigger(cmd::EditorPopupUppercase);
    EXPECT_EQ(text(), u"<p>HELLO WORLD</p>\r\n"_qs);
    EXPECT_EQ(status(), u"8 characters changed to uppercase."_qs);
    select(0, 3, 0, 14);
    trigger(cmd::ConvertToReferences);
    EXPECT_EQ(text(), u"<p>&#72;&#69;&#76;&#76;&#79;&#32;&#87;&#79;&#82;&#76;&#68;</p>\r\n"_qs);
    EXPECT_EQ(status(), u"11 characters were changed to character references."_qs);

    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"<p>HELLO WORLD</p>\r\n"_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"<p>Hello World</p>\r\n"_qs);
    trigger(cmd::EditRedo);
    EXPECT_EQ(text(), u"<p>HELLO WORLD</p>\r\n"_qs);
    EXPECT_EQ(boxes.count(), 0);

    // Without a change the text and the undo history stay as they were.
    select(0, 3, 0, 14);
    trigger(cmd::EditorPopupUppercase);
    EXPECT_EQ(status(), u"No characters were changed to uppercase."_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"<p>Hello World</p>\r\n"_qs);
}

TEST_F(EditingTest, EachKindOfSelectionCommandWorksOnTheCurrentView)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.txt"_qs, "x\n"));
    const struct {
        const char *command;
        const char16_t *before;
        const char16_t *after;
        const char16_t *status;
    } rows[] = {
        {cmd::EditorPopupRemoveAllBlankLines, u"a\n\n\nb\n", u"a\nb\n", u"2 blank lines removed."},
        {cmd::EditPopupSortLinesNoCaseDescending, u"a\nC\nb", u"C\nb\na", u"3 lines sorted."},
        {cmd::EditorPopupWhitespaceAtLineEnds, u"a \nb\t\n", u"a\nb\n", u"2 out of 2 lines affected."},
        {cmd::EditorPopupWhitespaceAtLineStartAndEnds, u" a \n", u"a\n", u"1 out of 1 line affected."},
        {cmd::EditorPopupConvertToEntities, u"a<b", u"a&lt;b", u"1 character changed to entities."},
        {cmd::ConvertToReferencesNonAscii, u"\U0001F600", u"&#128512;",
         u"1 character was changed to a character reference."},
        {cmd::EditorPopupURLEncode, u"a b", u"a%20b", u"URL encode complete."},
    };
    for (const auto &row : rows) {
        view()->setText(QString::fromUtf16(row.before));
        view()->selectAll(true);
        trigger(row.command);
        EXPECT_EQ(text(), QString::fromUtf16(row.after)) << row.command;
        EXPECT_EQ(status(), QString::fromUtf16(row.status)) << row.command;
    }
    view()->setText(u"abc"_qs);
    trigger(cmd::EditorPopupURLDecode);
    EXPECT_EQ(status(), u"Nothing to URL decode."_qs);
    EXPECT_EQ(text(), u"abc"_qs);
}

TEST_F(EditingTest, SelectionCommandsAreRememberedForRepeatLast)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "b\na\n"));
    QAction *sort = form->commands().action(cmd::EditPopupSortLinesNoCaseAscending);
    view()->selectAll(true);
    trigger(cmd::EditPopupSortLinesNoCaseAscending);
    EXPECT_EQ(form->repeatLast.item, sort);
    EXPECT_EQ(form->repeatLast.kind, RepeatLastClass::kMenuItem);
    EXPECT_EQ(takeTip(), QString());
    // The same item again: the F4 tip, once per run.
    trigger(cmd::EditPopupSortLinesNoCaseAscending);
    EXPECT_EQ(takeTip(), QString::fromUtf16(RepeatLastClass::kRepeatTipText));
    trigger(cmd::EditPopupSortLinesNoCaseAscending);
    EXPECT_EQ(takeTip(), QString());
    // An empty selection is no use of a selection command.
    view()->setCursorPosition(0, 0);
    trigger(cmd::EditorPopupUppercase);
    EXPECT_EQ(form->repeatLast.item, sort);
    view()->selectAll(true);
    trigger(cmd::EditorPopupUppercase);
    EXPECT_EQ(form->repeatLast.item, form->commands().action(cmd::EditorPopupUppercase));
}

TEST_F(EditingTest, AReadOnlyViewIsLeftAloneWithAMessage)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, "abc\n");
    ASSERT_TRUE(doc);
    view()->selectAll(true);
    doc->document->setReadOnly(true);
    trigger(cmd::EditorPopupUppercase);
    EXPECT_EQ(text(), u"abc\n"_qs);
    EXPECT_EQ(status(), QString::fromUtf16(UndoRedoCommands::kReadOnlyText));
}

TEST_F(EditingTest, UndoGoesToTheCurrentViewFromAReadOnlyOneAndStopsAtAReadOnlyCurrentView)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"a.html"_qs, "abc\n");
    ASSERT_TRUE(doc);
    view()->insertAt(u"x"_qs, 0, 0);
    ASSERT_EQ(text(), u"xabc\n"_qs);
    form->ResultsMessageEdit->setFocus();
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"abc\n"_qs);
    EXPECT_EQ(form->focusWidget(), view());

    trigger(cmd::EditRedo);
    EXPECT_EQ(text(), u"xabc\n"_qs);
    doc->document->setReadOnly(true);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"xabc\n"_qs);
    EXPECT_EQ(status(), u"Cannot do this with a read-only document or view."_qs);
}

TEST_F(EditingTest, UndoInAComboBoxUndoesItsEdit)
{
    ASSERT_TRUE(build());
    auto *combo = new QComboBox(form.get());
    combo->setEditable(true);
    combo->show();
    combo->setFocus();
    combo->lineEdit()->insert(u"typed"_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(combo->currentText(), QString());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(EditingTest, MajorChangesAreUndoneAndRedoneThreeDeep)
{
    ASSERT_TRUE(build());
    fileinfoclass *first = openText(u"a.html"_qs, "<p>x</p>\n");
    ASSERT_TRUE(first);
    const char16_t *lowerName = pyx.PYXGetString6W(qx::engine::id::kToolName, qx::engine::id::kToolLowerCase);
    ASSERT_TRUE(lowerName);
    const QString lower = QString::fromUtf16(lowerName);
    // With nothing to undo anywhere, Undo asks nothing.
    trigger(cmd::EditUndo);
    EXPECT_EQ(boxes.count(), 0);

    for (int32_t kind : {qx::engine::id::kToolUpperCase, qx::engine::id::kToolLowerCase,
                         qx::engine::id::kToolUpperCase, qx::engine::id::kToolLowerCase})
        ASSERT_EQ(runToolJob(form.get(), kind, toolopt::kReplaceDocument | toolopt::kSilent), 0);
    fileinfoclass *fourth = current();
    ASSERT_NE(fourth, first);
    int depth = 0;
    for (fileinfoclass *v = fourth->undoSnapshot; v; v = v->undoSnapshot)
        ++depth;
    EXPECT_EQ(depth, 3);

    // The Edit menu names the change; Undo offers it once the editor has
    // nothing left, and a modified document asks again.
    editing().undoRedo().Edit1Popup();
    QAction *undoItem = form->commands().action(cmd::EditUndoLastMajorChange);
    QAction *redoItem = form->commands().action(cmd::EditRedoLastMajorChange);
    EXPECT_TRUE(undoItem->isEnabled());
    EXPECT_FALSE(redoItem->isEnabled());
    EXPECT_EQ(redoItem->text(), u"Redo Major Change Or Tool"_qs);
    view()->setFocus();
    while (view()->isUndoAvailable())
        view()->undo();
    boxes.script(JyxID::kNo);
    trigger(cmd::EditUndo);
    ASSERT_EQ(boxes.count(), 1) << "one question";
    EXPECT_EQ(boxes.boxes()[0].title, u"PYX Quillox: Undo?"_qs);
    EXPECT_EQ(boxes.boxes()[0].content, u"Are you sure you want to undo \""_qs + lower + u"\"?"_qs);
    EXPECT_EQ(current(), fourth); // No kept everything

    // The menu item on the modified document asks whether to lose the
    // changes; the warning is said once, in the question.
    boxes.clear();
    boxes.script(JyxID::kYes);
    trigger(cmd::EditUndoLastMajorChange);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().instruction, u"Undo and lose changes?"_qs);
    EXPECT_EQ(boxes.last().content, u"You will lose your changes if you undo. Do you still want to undo?"_qs);
    EXPECT_TRUE(boxes.last().footer.isEmpty()) << boxes.last().footer.toStdString();
    fileinfoclass *third = current();
    ASSERT_NE(third, fourth);
    EXPECT_EQ(third->redoSnapshot, fourth);
    EXPECT_EQ(text(), u"<P>x</P>\n"_qs);
    EXPECT_EQ(EditDocument::ofView(view()), third->document);
    EXPECT_TRUE(third->isModified());
    editing().undoRedo().Edit1Popup();
    EXPECT_TRUE(redoItem->isEnabled());
    EXPECT_EQ(redoItem->text(), u"Redo "_qs + lower);

    boxes.clear();
    boxes.script(JyxID::kYes);
    trigger(cmd::EditRedo);
    EXPECT_EQ(boxes.count(), 1) << "one question";
    EXPECT_EQ(current(), fourth);
    EXPECT_EQ(text(), u"<p>x</p>\n"_qs);
    editing().undoRedo().Edit1Popup();
    EXPECT_EQ(undoItem->text(), u"Undo "_qs + lower);

    // Three undo steps back reach the first tool's result, no further.
    for (int i = 0; i < 3; ++i) {
        boxes.script(JyxID::kYes);
        trigger(cmd::EditUndoLastMajorChange);
    }
    EXPECT_EQ(text(), u"<P>x</P>\n"_qs);
    EXPECT_FALSE(current()->undoSnapshot);
    editing().undoRedo().Edit1Popup();
    EXPECT_FALSE(undoItem->isEnabled());
    EXPECT_EQ(undoItem->text(), u"Undo Major Change Or Tool"_qs);
    EXPECT_EQ(redoItem->text(), u"Redo "_qs + lower);
}

TEST_F(EditingTest, AMajorChangeUndoneAfterASaveIsNoChangeOnDisk)
{
    ASSERT_TRUE(build());
    fileinfoclass *before = openText(u"a.html"_qs, "<p class=a>x</p>\n");
    ASSERT_TRUE(before);
    const QString original = text();
    ASSERT_EQ(runToolJob(form.get(), qx::engine::id::kToolQuoteValues, toolopt::kReplaceDocument | toolopt::kSilent),
              0);
    const QString quoted = text();
    ASSERT_NE(quoted, original) << "the tool changes the size of the file";
    trigger(cmd::FileSave);
    ASSERT_FALSE(current()->isModified());

    const struct {
        const char *name;
        const char *command;
        const QString &expected;
    } steps[] = {{"undo", cmd::EditUndoLastMajorChange, original}, {"redo", cmd::EditRedoLastMajorChange, quoted}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        boxes.clear();
        boxes.script(JyxID::kYes); // the restored version counts as changed: redo asks to lose that
        trigger(step.command);
        EXPECT_EQ(text(), step.expected);
        current()->lastDiskCheckTick = 0;
        EXPECT_EQ(current()->checkFileChangedOnDisk(1), 0) << "the file is the one just saved";
        boxes.clear();
        form->checkFileChangedOnDisk(0x64, nullptr);
        EXPECT_EQ(boxes.count(), 0) << "nothing asked about the disk";
        EXPECT_EQ(text(), step.expected);
    }
}

TEST_F(EditingTest, TabStatusBarAndCaptionShowOneModifiedStateAcrossMajorChanges)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                                       "<body><p>x<p>y</body></html>\n"));
    ASSERT_EQ(shown(), (Shown{false, false, false}));
    const struct {
        const char *name;
        const char *command;
        bool modified;
    } steps[] = {{"pretty print", cmd::ToolsTidyNoDialog, true},
                 {"save", cmd::FileSave, false},
                 {"undo the major change", cmd::EditUndoLastMajorChange, true},
                 {"save again", cmd::FileSave, false},
                 {"redo it", cmd::EditRedoLastMajorChange, true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        fileinfoclass *before = current();
        trigger(step.command);
        if (step.command != cmd::FileSave) {
            EXPECT_NE(current(), before) << "a new version of the document";
        }
        EXPECT_EQ(current()->isModified(), step.modified);
        EXPECT_EQ(shown(), (Shown{step.modified, step.modified, step.modified}));
        if (step.command == cmd::FileSave) {
            EXPECT_FALSE(readFile(current()->path.toQString()).contains('\r')) << "the file's own line breaks";
        }
    }
}

// A major change undone before anything was saved brings back the file's
// own text: the document is unchanged again in all three places, and the
// redone change is a change again.
TEST_F(EditingTest, AMajorChangeUndoneBeforeASaveIsTheFilesTextAgain)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                                       "<body><p>x<p>y</body></html>\n"));
    const QString original = text();
    trigger(cmd::ToolsTidyNoDialog);
    ASSERT_NE(text(), original);
    EXPECT_EQ(shown(), (Shown{true, true, true}));
    trigger(cmd::EditUndoLastMajorChange);
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(current()->isModified());
    EXPECT_EQ(shown(), (Shown{false, false, false}));
    trigger(cmd::EditRedoLastMajorChange);
    EXPECT_NE(text(), original);
    EXPECT_EQ(shown(), (Shown{true, true, true}));

    // Changed before the tool: the text undone to is still a change.
    boxes.script(JyxID::kYes); // lose the tool's output
    trigger(cmd::EditUndoLastMajorChange);
    view()->setFocus();
    QTest::keyClicks(view(), u"k"_qs);
    trigger(cmd::ToolsTidyNoDialog);
    boxes.script(JyxID::kYes);
    trigger(cmd::EditUndoLastMajorChange);
    EXPECT_TRUE(text().startsWith(u"k"_qs));
    EXPECT_EQ(shown(), (Shown{true, true, true}));
}

// A tool undone after its output was saved gives back a text the file no
// longer holds: a change to save, also where the file system gave the save
// the time the load saw (same size: only the case of the tags changed), and
// still one after typing is undone back to that text's old save point.
// Closing then asks, and Save writes the text undone to.
TEST_F(EditingTest, AToolUndoneAfterItsOutputWasSavedIsAChangeUntilSaved)
{
    ASSERT_TRUE(build());
    // The file system gives the save the time the load saw.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-60);
    const auto sameTime = [&stamp](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(stamp, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(openText(u"a.html"_qs, "<p>x</p>\n"));
    const QString path = current()->path.toQString();
    ASSERT_TRUE(sameTime(path));
    current()->setFileTime(current()->path);
    trigger(cmd::ToolsUppercase);
    trigger(cmd::FileSave);
    ASSERT_EQ(readFile(path), QByteArray("<P>x</P>\n"));
    ASSERT_TRUE(sameTime(path));
    current()->setFileTime(current()->path);

    boxes.clear();
    trigger(cmd::EditUndoLastMajorChange);
    EXPECT_EQ(boxes.count(), 0) << titles().join(u" | "_qs).toStdString();
    EXPECT_EQ(text(), u"<p>x</p>\n"_qs);
    EXPECT_TRUE(current()->isModified());
    EXPECT_EQ(shown(), (Shown{true, true, true}));

    view()->setFocus();
    QTest::keyClicks(view(), u"k"_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"<p>x</p>\n"_qs);
    EXPECT_TRUE(current()->isModified()) << "the old save point is not the file's text";
    EXPECT_EQ(shown(), (Shown{true, true, true}));

    boxes.script(JyxID::kFirstCustom); // Save
    trigger(cmd::FileClose);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Save Changes?"_qs);
    EXPECT_EQ(readFile(path), QByteArray("<p>x</p>\n"));
}

// Ctrl+Z with nothing left for the editor to undo offers the major change
// in one question, which stands for the text it sets aside too (Redo
// brings that back); Ctrl+Y likewise. The menu item asks first only when
// the document has changes.
TEST_F(EditingTest, UndoAndRedoOfAToolAskOneQuestion)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "<p>x</p>\n"));
    trigger(cmd::ToolsUppercase);
    ASSERT_EQ(text(), u"<P>x</P>\n"_qs);
    ASSERT_TRUE(current()->isModified()) << "the tool's output is not saved";
    const struct {
        const char *name;
        const char *command;
        const char16_t *title;
        const char16_t *expected;
    } rows[] = {
        {"Ctrl+Z", cmd::EditUndo, u"PYX Quillox: Undo?", u"<p>x</p>\n"},
        {"Ctrl+Y", cmd::EditRedo, u"PYX Quillox: Redo?", u"<P>x</P>\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        view()->setFocus();
        boxes.clear();
        boxes.script(JyxID::kYes);
        trigger(row.command);
        ASSERT_EQ(boxes.count(), 1) << titles().join(u" | "_qs).toStdString();
        EXPECT_EQ(boxes.last().title, QString::fromUtf16(row.title));
        EXPECT_TRUE(boxes.last().content.startsWith(u"Are you sure you want to"_qs));
        EXPECT_EQ(text(), QString::fromUtf16(row.expected));
    }
    // The menu item on the changed (redone) document: only the question of
    // losing the changes.
    boxes.clear();
    boxes.script(JyxID::kNo);
    trigger(cmd::EditUndoLastMajorChange);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().instruction, u"Undo and lose changes?"_qs);
    EXPECT_EQ(text(), u"<P>x</P>\n"_qs) << "No keeps everything";
}

// A document whose file went away is marked changed: the tab, the status
// bar and the caption say so together.
TEST_F(EditingTest, ADocumentWhoseFileWentIsChangedEverywhere)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"gone.html"_qs, "<p>x</p>\n");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(QFile::remove(doc->path.toQString()));
    doc->lastDiskCheckTick = 0;
    form->checkFileChangedOnDisk(0x64, nullptr);
    ASSERT_TRUE(doc->isModified());
    QTabBar *tabs = form->LMDTabControl1;
    EXPECT_TRUE(tabs->tabText(tabs->currentIndex()).contains(u"**"_qs));
    EXPECT_EQ(form->DocModifiedStatusBarLabel->text(), u"CHANGED"_qs);
    EXPECT_TRUE(form->windowTitle().contains(u"**"_qs));
}

TEST_F(EditingTest, CopyCutAndPasteMoveTextThroughTheClipboard)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "one two\n"));
    ASSERT_TRUE(activate());
    view()->setFocus();
    select(0, 0, 0, 3);
    trigger(cmd::EditCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), u"one"_qs);
    select(0, 4, 0, 7);
    trigger(cmd::EditCut);
    EXPECT_EQ(QApplication::clipboard()->text(), u"two"_qs);
    EXPECT_EQ(text(), u"one \n"_qs);
    view()->setCursorPosition(0, 0);
    trigger(cmd::EditPaste);
    EXPECT_EQ(text(), u"twoone \n"_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"one \n"_qs);
    EXPECT_EQ(takeTip(), QString());

    // Another window of the program active: Paste does nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 20000));
    form->commands().action(cmd::EditPaste)->trigger();
    EXPECT_EQ(text(), u"one \n"_qs);
}

TEST_F(EditingTest, TheFirstThreePastesLookForTextOnTheClipboard)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "x\n"));
    ASSERT_TRUE(activate());
    view()->setFocus();
    auto *html = new QMimeData;
    html->setHtml(u"<b>bold</b>"_qs);
    QApplication::clipboard()->setMimeData(html);
    trigger(cmd::EditPaste);
    EXPECT_EQ(takeTip(), QString::fromUtf16(ClipboardCommands::kNoTextTip));
    EXPECT_EQ(text(), u"x\n"_qs);
    QApplication::clipboard()->setText(u"t"_qs);
    trigger(cmd::EditPaste); // text: no tip, but counted
    EXPECT_EQ(takeTip(), QString());
    QApplication::clipboard()->setText(QString());
    trigger(cmd::EditPaste);
    EXPECT_EQ(takeTip(), QString::fromUtf16(ClipboardCommands::kNoTextTip));
    trigger(cmd::EditPaste); // the fourth never looks
    EXPECT_EQ(takeTip(), QString());
    EXPECT_EQ(form->emptyPasteCount, 3);
}

TEST_F(EditingTest, ClipboardFailuresAreRetriedTenTimesBeforeTheBox)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "x\n"));
    view()->setFocus();
    int calls = 0;
    int failures = 6;
    int pauses = 0;
    ASSERT_TRUE(activate());
    view()->setFocus();
    setClipboardRetryPauseForTests([&pauses] { ++pauses; });
    setClipboardOperationForTests([&](ClipboardOperation op, QObject *target) {
        EXPECT_EQ(op, ClipboardOperation::Copy);
        EXPECT_EQ(target, view());
        if (++calls <= failures)
            throw std::runtime_error("clipboard busy");
    });
    trigger(cmd::EditCopy);
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(pauses, 6);
    EXPECT_EQ(boxes.count(), 0);

    calls = 0;
    pauses = 0;
    failures = 1000;
    trigger(cmd::EditCopy);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(pauses, 10);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"Error"_qs);
    EXPECT_EQ(boxes.last().instruction, u"There's a problem with the clipboard."_qs);
    EXPECT_EQ(boxes.last().content, QString::fromUtf16(ClipboardCommands::kFailedText));
    EXPECT_EQ(boxes.last().icon, BoxIcon::Error);
    EXPECT_EQ(status(), QString::fromUtf16(ClipboardCommands::kFailedText));
}

TEST_F(EditingTest, TheGenericPopupActsOnTheViewItWasOpenedOn)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "editor text\n"));
    QsciScintilla *message = form->ResultsMessageEdit;
    message->setReadOnly(false);
    message->setText(u"message text"_qs);
    message->setReadOnly(true);
    message->setSelection(0, 0, 0, 7);
    view()->setFocus();
    select(0, 0, 0, 6);
    emit message->customContextMenuRequested(QPoint(1, 1));
    QMenu *popup = form->commands().menu(cmd::GenericEditPopup);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(editing().genericPopupComponent(), message);
    EXPECT_TRUE(form->commands().action(cmd::GenericEditPopupCopy)->isEnabled());
    EXPECT_FALSE(form->commands().action(cmd::GenericEditPopupCut)->isEnabled()); // read-only
    EXPECT_FALSE(form->commands().action(cmd::GenericEditPopupPaste)->isEnabled());
    EXPECT_TRUE(form->commands().action(cmd::GenericEditPopupSelectAll)->isEnabled());
    EXPECT_FALSE(form->commands().action(cmd::GenericEditPopupOpenLink)->isVisible());
    popup->hide();
    view()->setFocus();
    trigger(cmd::GenericEditPopupCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), u"message"_qs);
    trigger(cmd::GenericEditPopupSelectAll);
    EXPECT_EQ(message->selectedText(), u"message text"_qs);
    EXPECT_EQ(view()->selectedText(), u"editor"_qs);
}

TEST_F(EditingTest, TypingAStartTagTypesItsEndTagWhenTheOptionIsOn)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, ""));
    prg->ifc->flags3 |= kFlags3AutoTypeEndTags;
    const struct {
        const char *typed;
        const char16_t *result;
        int caret;
    } rows[] = {
        {"<p>", u"<p></p>", 3},
        {"<P class=\"a\">", u"<P class=\"a\"></P>", 13},
        {"<br>", u"<br>", 4},
        {"<img src=x />", u"<img src=x />", 13},
        {"<!-- c -->", u"<!-- c -->", 10},
    };
    for (const auto &row : rows) {
        view()->clear();
        QTest::keyClicks(view(), QString::fromUtf8(row.typed));
        EXPECT_EQ(text(), QString::fromUtf16(row.result)) << row.typed;
        int line = 0;
        int index = 0;
        view()->getCursorPosition(&line, &index);
        EXPECT_EQ(index, row.caret) << row.typed;
        EXPECT_FALSE(view()->hasSelectedText()) << row.typed;
    }
    prg->ifc->flags3 &= ~kFlags3AutoTypeEndTags;
    view()->clear();
    QTest::keyClicks(view(), u"<p>"_qs);
    EXPECT_EQ(text(), u"<p>"_qs);
}

TEST_F(EditingTest, TheTypingBufferFollowsTheKeysAndCompletesEndTags)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, ""));
    EditorCommandHooks &hooks = editing().hooks();
    int completions = 0;
    hooks.autoInsertEndTag = [&completions](QsciScintilla *, int mode) {
        EXPECT_EQ(mode, 1);
        ++completions;
    };
    QTest::keyClicks(view(), u"ab<"_qs);
    EXPECT_EQ(hooks.typingBuffer(), u"ab<"_qs);
    QTest::keyClick(view(), Qt::Key_Backspace);
    EXPECT_EQ(hooks.typingBuffer(), u"ab"_qs);
    QTest::keyClicks(view(), u"</"_qs);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hooks.typingBuffer(), u"ab</"_qs);
    // An arrow key between "<" and "/" is another command.
    QTest::keyClick(view(), Qt::Key_Less);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_TRUE(hooks.typingBuffer().isEmpty());
    QTest::keyClick(view(), Qt::Key_Slash);
    EXPECT_EQ(completions, 1);
    // The option off: nothing completes.
    prg->ifc->flags4 &= ~kFlags4AutoCompleteEndTags;
    QTest::keyClicks(view(), u"</"_qs);
    EXPECT_EQ(completions, 1);
    // A mouse press empties the buffer too.
    QTest::keyClick(view(), Qt::Key_Less);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(hooks.typingBuffer().isEmpty());
}

// "</" completes the open element's end tag; going on to type that end tag
// in full types over the completed text instead of writing it twice, as
// long as nothing else came between.
TEST_F(EditingTest, AnEndTagTypedInFullAfterItsCompletionIsTypedOver)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, ""));
    prg->ifc->flags4 |= kFlags4AutoCompleteEndTags;
    const QString start = u"<div><p>text"_qs;
    const struct {
        const char *name;
        QList<QVariant> keys; // a text typed, or a key pressed
        const char16_t *result;
    } rows[] = {
        {"typed in full", {u"</p>"_qs}, u"<div><p>text</p>"},
        {"in other letter case", {u"</P>"_qs}, u"<div><p>text</p>"},
        {"typed in full twice", {u"</p></"_qs}, u"<div><p>text</p></div>"},
        {"then other text", {u"</px"_qs}, u"<div><p>text</p>x"},
        {"another name", {u"</b>"_qs}, u"<div><p>text</p>b>"},
        {"after a caret move", {u"</"_qs, int(Qt::Key_Left), int(Qt::Key_Right), u"p>"_qs}, u"<div><p>text</p>p>"},
    };
    for (const auto &row : rows) {
        view()->setText(start);
        view()->setCursorPosition(0, int(start.size()));
        view()->setFocus();
        for (const QVariant &key : row.keys) {
            if (key.typeId() == QMetaType::QString)
                QTest::keyClicks(view(), key.toString());
            else
                QTest::keyClick(view(), Qt::Key(key.toInt()));
        }
        EXPECT_EQ(text(), QString::fromUtf16(row.result)) << row.name;
        int line = 0;
        int index = 0;
        view()->getCursorPosition(&line, &index);
        EXPECT_EQ(index, int(text().size())) << row.name << ": the caret after the text";
    }
}

TEST_F(EditingTest, TabAndShiftTabIndentAndUnindentASelection)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "a\nb\nc\n"));
    ASSERT_TRUE(activate());
    view()->setFocus();
    prg->ifc->flags1 |= kFlags1UseTabCharacter;
    select(0, 0, 2, 0);
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(text(), u"\ta\n\tb\nc\n"_qs);
    EXPECT_EQ(status(), u"2 out of 2 lines affected."_qs);
    view()->selectAll(true);
    form->idlePass(); // the window's commands follow the selection
    QTest::keyClick(view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(text(), u"a\nb\nc\n"_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"\ta\n\tb\nc\n"_qs);

    // Without the tab character: the indentation width (spaces), and the
    // smart indent lines up with the lines above.
    prg->ifc->flags1 &= ~kFlags1UseTabCharacter;
    prg->ifc->flags4 &= ~kFlags4SmartIndent;
    view()->setText(u"a\nb\n"_qs);
    view()->setIndentationWidth(2);
    view()->selectAll(true);
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(text(), u"  a\n  b\n"_qs);
    prg->ifc->flags4 |= kFlags4SmartIndent;
    view()->setText(u"x\n      y\nz\n"_qs);
    select(2, 0, 2, 1);
    trigger(cmd::IndentBtn);
    EXPECT_EQ(text(), u"x\n      y\n      z\n"_qs);
    trigger(cmd::UnindentBtn);
    EXPECT_EQ(text(), u"x\n      y\nz\n"_qs);
}

// Ctrl++ zooms in whether the keyboard needs Shift for "+" or not, and so
// does Ctrl+=; Ctrl+- zooms out; the text stays as it is.
TEST_F(EditingTest, ZoomKeysZoomTheView)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "a\n"));
    ASSERT_TRUE(activate());
    view()->setFocus();
    const auto zoom = [this] { return int(view()->SendScintilla(QsciScintillaBase::SCI_GETZOOM)); };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    } rows[] = {
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_Plus, Qt::ControlModifier, 1},
        {Qt::Key_Equal, Qt::ControlModifier, 1},
        {Qt::Key_Minus, Qt::ControlModifier, -1},
    };
    for (const auto &row : rows) {
        const int before = zoom();
        QTest::keyClick(view(), row.key, row.modifiers);
        EXPECT_EQ(zoom(), before + row.step) << QKeySequence(row.key | row.modifiers).toString().toStdString();
    }
    EXPECT_EQ(text(), u"a\n"_qs);
}

// The indented lines stay selected: Shift+Tab after Tab takes all of them
// again, and so does the next indent or unindent.
TEST_F(EditingTest, BlockIndentingWithTheTabCharacterKeepsTheLinesSelected)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "a\nb\nc\nd\n"));
    ASSERT_TRUE(activate());
    view()->setFocus();
    prg->ifc->flags1 |= kFlags1UseTabCharacter;
    select(0, 0, 3, 0);
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(text(), u"\ta\n\tb\n\tc\nd\n"_qs);
    EXPECT_EQ(view()->selectedText(), u"\ta\n\tb\n\tc\n"_qs);
    form->idlePass(); // the window's commands follow the selection
    QTest::keyClick(view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(text(), u"a\nb\nc\nd\n"_qs) << "Shift+Tab outdents all three lines";
    EXPECT_EQ(view()->selectedText(), u"a\nb\nc\n"_qs);
    trigger(cmd::IndentBtn);
    trigger(cmd::IndentBtn);
    EXPECT_EQ(text(), u"\t\ta\n\t\tb\n\t\tc\nd\n"_qs);
    trigger(cmd::UnindentBtn);
    EXPECT_EQ(text(), u"\ta\n\tb\n\tc\nd\n"_qs);
    EXPECT_EQ(view()->selectedText(), u"\ta\n\tb\n\tc\n"_qs);
}

// The shared fixture driven by hand, as GoogleTest drives it.
class KeyboardFixtureProbe : public qxtest::QxTest {
public:
    void TestBody() override {}
    using QxTest::SetUp;
    using QxTest::TearDown;
};

// A key clicked with Shift, as the test above does, leaves Shift held in the
// application's state; the next test of the process must not start with it
// down (a held Shift opens the welcome box, changes what commands do).
TEST(SharedFixtureKeys, ModifiersOfAKeyClickAreNotHeldIntoTheNextTest)
{
    KeyboardFixtureProbe probe;
    probe.SetUp();
    QLineEdit field;
    QTest::keyClick(&field, Qt::Key_A, Qt::ShiftModifier);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier) << "what the next test would find";
    probe.TearDown();
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
}

TEST_F(EditingTest, BeforeACommandTabAndIndentBecomeBlockIndenting)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "a\nb\n"));
    using C = EditorCommand;
    const struct {
        C command;
        bool smart;
        bool shift;
        C becomes;
    } rows[] = {
        {C::Tab, false, false, C::Indent},
        {C::TabOrIndent, true, false, C::IndentToPrevIndent},
        {C::Indent, true, true, C::UnIndentToPrevIndent},
        {C::IndentToPrevIndent, false, true, C::UnIndent},
        {C::UnIndent, true, false, C::UnIndentToPrevIndent},
        {C::UnIndentToPrevIndent, false, true, C::UnIndent},
        {C::DeleteLine, true, true, C::DeleteLine},
    };
    EditorCommandHooks &hooks = editing().hooks();
    view()->selectAll(true);
    for (const auto &row : rows) {
        if (row.smart)
            prg->ifc->flags4 |= kFlags4SmartIndent;
        else
            prg->ifc->flags4 &= ~kFlags4SmartIndent;
        C command = row.command;
        bool allow = true;
        hooks.beforeCommand(view(), command, allow, row.shift);
        EXPECT_EQ(command, row.becomes) << int(row.command);
        EXPECT_TRUE(allow) << int(row.command);
    }
    // Without a selection nothing changes.
    view()->setCursorPosition(0, 0);
    C command = C::Tab;
    bool allow = true;
    hooks.beforeCommand(view(), command, allow, true);
    EXPECT_EQ(command, C::Tab);
}

TEST_F(EditingTest, LineCommandsActOnTheFocusedEditor)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "one\ntwo\n"));
    view()->setCursorPosition(1, 1);
    trigger(cmd::EditDuplicateLine);
    EXPECT_EQ(text(), u"one\ntwo\ntwo\n"_qs);
    trigger(cmd::EditDeleteToEndOfLine);
    EXPECT_EQ(text(), u"one\ntwo\nt\n"_qs);
    trigger(cmd::EditDeleteLine);
    EXPECT_EQ(text(), u"one\ntwo\n"_qs);
    trigger(cmd::EditUndo);
    EXPECT_EQ(text(), u"one\ntwo\nt\n"_qs);
    // Another control focused: left alone.
    form->ResultsMessageEdit->setFocus();
    trigger(cmd::EditDeleteLine);
    EXPECT_EQ(text(), u"one\ntwo\nt\n"_qs);
}

TEST_F(EditingTest, ALinkUnderTheCaretShowsTheLinkItems)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "x\n"));
    // The caret may stand on the blank before an address; "(" and "=" are
    // URL characters, so an address right after them is no address.
    const struct {
        const char16_t *line;
        int caret;
        bool link;
        const char16_t *address;
    } rows[] = {
        {u"see http://a.example/c.", 3, true, u"http://a.example/c"},
        {u"(see HTTPS://a.example/b).", 9, true, u"HTTPS://a.example/b"},
        {u"(https://a.example/b)", 8, false, u""},
        {u"src=\"//cdn.example/a\"", 8, true, u"https://cdn.example/a"},
        {u"x //cdn.example/a", 5, false, u"https://cdn.example/a"},
        {u"a href=\"http://a.example/?x=1&amp;y=2\"", 12, true, u"http://a.example/?x=1&y=2"},
        {u"a href=http://a.example/", 12, false, u""},
        {u"ftp://a.example/", 4, false, u""},
        {u"http://a.example/", 17, false, u""}, // at the line's end
    };
    QMenu *popup = form->commands().menu(cmd::EditorPopupMenu);
    for (const auto &row : rows) {
        view()->setText(QString::fromUtf16(row.line));
        view()->setCursorPosition(0, row.caret);
        EXPECT_EQ(isLinkAtCaret(view()), row.link) << u8(row.line);
        EXPECT_EQ(getLinkAtCaret(view(), 0).toStdString(), u8(row.address)) << u8(row.line);
        emit popup->aboutToShow();
        EXPECT_EQ(form->commands().action(cmd::EditorPopupOpenLink)->isVisible(), row.link) << u8(row.line);
    }
    view()->setText(u"a href=\"http://a.example/?x=1&amp;y=2\""_qs);
    view()->setCursorPosition(0, 12);
    EXPECT_EQ(getLinkAtCaret(view(), kLinkKeepReferences), u"http://a.example/?x=1&amp;y=2"_qs);
    trigger(cmd::EditorPopupCopyLink);
    EXPECT_EQ(QApplication::clipboard()->text(), u"http://a.example/?x=1&y=2"_qs);
    EXPECT_TRUE(status().startsWith(u"Copied: http://a.example/?x=1"_qs)) << status().toStdString();
}

TEST_F(EditingTest, TheMenusEnableWhatTheCurrentViewAllows)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"a.html"_qs, "  \n"));
    CommandRegistry &commands = form->commands();
    emit commands.menu(cmd::Edit1)->aboutToShow();
    EXPECT_FALSE(commands.menu(cmd::EditSelection)->isEnabled());
    EXPECT_FALSE(commands.menu(cmd::EditFold)->isEnabled());
    view()->setText(u"text\n"_qs);
    view()->selectAll(true);
    emit commands.menu(cmd::Edit1)->aboutToShow();
    EXPECT_TRUE(commands.menu(cmd::EditSelection)->isEnabled());
    EXPECT_TRUE(commands.menu(cmd::EditFold)->isEnabled());
    // The popup's Selection submenu offers the same operations.
    EXPECT_EQ(commands.menu(cmd::EditorPopupSelection)->actions(), commands.menu(cmd::EditSelection)->actions());

    QApplication::clipboard()->setText(u"t"_qs);
    emit commands.menu(cmd::EditorPopupMenu)->aboutToShow();
    EXPECT_TRUE(commands.action(cmd::EditorPopupPaste)->isEnabled());
    EXPECT_TRUE(commands.action(cmd::EditSelectAll)->isEnabled());
    current()->document->setReadOnly(true);
    emit commands.menu(cmd::EditorPopupMenu)->aboutToShow();
    EXPECT_FALSE(commands.action(cmd::EditorPopupPaste)->isEnabled());
    EXPECT_FALSE(commands.action(cmd::FileSave)->isEnabled());
}

} // namespace
