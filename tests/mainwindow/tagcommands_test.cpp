// Insertion at the caret on the real main form: the Tags menu's commands on
// HTML and XHTML documents with and without a selection, the upper-case
// option, declarations and Repeat Last, Insert Color, the date and time
// stamps at a fixed clock, and the Selection menu's line operations. CR LF
// and LF documents give the same results.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "core/prgconfigclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/tools/tagcommands.h"
#include "mainwindow/views/viewflags.h"
#include "modal_answer.h"
#include "support/datetimetexts.h"
#include "tools/teditoroptionsform.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

namespace {

constexpr uint32_t kUpperCaseTags = 0x400;
// Used both for a document the engine validates and for one that is recognised by its document
// type alone.
const QByteArray kXhtmlDoctype = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                 "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";

// The clock behind fixedNow. Tests change single fields between steps to see at which moment a
// stamp reads the time.
SYSTEMTIME g_now;
SYSTEMTIME fixedNow() { return g_now; }

class TagCommandsTest : public qxtest::FormTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(buildForm());
        form->idlePass();
        // Set once the form is built, for the tests that expect the F4 tip at the second use of a
        // command.
        prg->ifc->tipFlags |= RepeatLastClass::kRepeatTipBit;
    }
    void TearDown() override
    {
        // The clock and the locale are put back after every test, not just the one that changes
        // them, so a test that stops early cannot leave them to the next. The tip window is
        // destroyed before the form's own teardown.
        setLocalTimeSourceForTests(nullptr);
        QLocale::setDefault(QLocale::system());
        destroyTipWindow();
        FormTest::TearDown();
    }
    // The line break of the parameter's documents.
    QByteArray eol() const { return GetParam(); }
    // Takes the text by value because replace changes it in place. Callers write "\n" throughout
    // and get the parameter's line break in the document.
    QByteArray lines(QByteArray text) const { return text.replace("\n", eol()); }
    // Opens a document with the text (its "\n" in the parameter's line
    // breaks) and focuses its editor.
    fileinfoclass *openFocused(const QString &name, const QByteArray &text)
    {
        fileinfoclass *doc = openText(name, lines(text));
        view()->setFocus();
        return doc;
    }
    QsciScintilla *view() const { return form->LMDEdit1; }
    // The document's text with its line breaks read as "\n" (the editor's
    // new-line command writes the line break of the save format).
    QString text() const { return view()->text().replace(u"\r\n"_qs, u"\n"_qs); }
    void selectAll() { view()->selectAll(true); }
    void caretToEnd() { view()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND); }
    // Validates so that the engine knows the document's type.
    void validate()
    {
        trigger(cmd::ToolsValidate);
        // Gives the focus back to the editor after the command, so that the commands that follow
        // work on the text again.
        view()->setFocus();
    }
    // Returns the text of the visible F4 tip and closes it by its OK button; the result is empty
    // when no such tip is showing, including when the window is open with tips set. The text is
    // read before the click. Some tests call this only to get the tip out of the way.
    static QString takeTip()
    {
        if (!JyxTipForm || !JyxTipForm->isVisible() || JyxTipForm->tips)
            return {};
        const QString text = JyxTipForm->text;
        JyxTipForm->OKBtn->click();
        return text;
    }
};

TEST_P(TagCommandsTest, TagsCommandsWrapOrReplaceTheSelectionInOneUndoStep)
{
    // The first line holds the text before; it is selected, or the caret
    // stands at its end.
    const struct {
        const char *command;
        const char *before;
        bool select;
        const char16_t *after;
        const char16_t *selected;
    } rows[] = {
        {cmd::TagsBold, "word", true, u"<b>word</b>", u"word"},
        {cmd::TagsStartTag, "div", true, u"<div>", u"div"},
        {cmd::TagsEndTag, "", false, u"</>", u""},
        {cmd::TagsBreak, "x", true, u"<br>", u""},
        {cmd::TagsBreakAndNewline, "x", false, u"x<br>\n", u""},
        {cmd::TagsA, "", false, u"<a href=\"\"></a>", u""},
        {cmd::TagsMediaIMG, "", false, u"<img src=\"\" alt=\"\">", u""},
        {cmd::TagsMetaCSS1, "", false, u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n", u""},
        {cmd::TagsEntitiesTrademark, "x", true, u"&#8482;", u""},
        {cmd::TagsTablesTD, "", false, u"<td></td>", u""},
    };
    for (const auto &row : rows) {
        const QByteArray before(row.before);
        // The "end" line shows that nothing below the caret's line is touched. Naming the document
        // after the command gives each row a document of its own.
        fileinfoclass *doc = openFocused(QString::fromLatin1(row.command) + u".html"_qs, before + "\nend\n");
        if (row.select)
            view()->setSelection(0, 0, 0, int(before.size()));
        else
            view()->setCursorPosition(0, int(before.size()));
        trigger(row.command);
        EXPECT_EQ(text(), QString::fromUtf16(row.after) + u"\nend\n"_qs) << row.command;
        EXPECT_EQ(view()->selectedText(), QString::fromUtf16(row.selected)) << row.command;
        // Exactly one undo: a command that inserted its start and end tag as separate steps would
        // leave one of them behind here.
        doc->document->undo();
        EXPECT_EQ(text(), QString::fromLatin1(before + "\nend\n")) << row.command << ": one undo restores the text";
    }
    // Without a selection the caret stands between the texts.
    openFocused(u"caret.html"_qs, "\n");
    view()->setCursorPosition(0, 0);
    trigger(cmd::TagsA);
    int line = 0, index = 0;
    view()->getCursorPosition(&line, &index);
    // The opening part <a href=" is nine characters long, so index 9 puts the caret between the
    // quotes, ready for the address.
    EXPECT_EQ(index, 9);
    // The editor's popup menu offers the Tags menu as its Insert submenu.
    QMenu *insert = form->commands().menu(cmd::EditorPopupMenu)->findChild<QMenu *>(u"EditorPopupInsert"_qs);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->title(), u"&Insert"_qs);
    EXPECT_TRUE(insert->actions().contains(form->commands().action(cmd::TagsBold)));
}

// Ctrl+B and Ctrl+I each belong to one item, the one the Tags menu shows
// them on, and insert what a click on that item inserts: STRONG and EM while
// the option is on (as shipped), B and I once the options dialog turned it
// off, without a restart; the other two items show no key.
TEST_P(TagCommandsTest, CtrlBAndCtrlIBelongToTheItemsThatShowThem)
{
    form->show();
    form->activateWindow();
    // Shortcuts are only delivered to an active window, so the key presses below would do nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    ASSERT_TRUE(prg->ifc->flags3 & viewflags::kStrongAndEmKeys) << "the shipped settings";
    // Collects the names of all the form's actions that carry the key. The test expects exactly
    // one, since Qt treats a key shared by two enabled actions as ambiguous and triggers neither.
    const auto holders = [this](const QKeySequence &key) {
        QStringList names;
        for (QAction *action : form->findChildren<QAction *>())
            if (action->shortcuts().contains(key))
                names << action->objectName();
        return names;
    };
    // The rows for the shipped setting come first, so the options dialog is opened only once, at
    // the third row; the fourth finds the option already off.
    const struct {
        bool strong;
        Qt::Key key;
        const char *item;
        const char *other;
        const char16_t *inserted;
    } rows[] = {
        {true, Qt::Key_B, cmd::TagsTextSTRONG, cmd::TagsBold, u"<strong></strong>"},
        {true, Qt::Key_I, cmd::TagsTextEM, cmd::TagsItalic, u"<em></em>"},
        {false, Qt::Key_B, cmd::TagsBold, cmd::TagsTextSTRONG, u"<b></b>"},
        {false, Qt::Key_I, cmd::TagsItalic, cmd::TagsTextEM, u"<i></i>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.item);
        if (bool(prg->ifc->flags3 & viewflags::kStrongAndEmKeys) != row.strong) {
            // The answer is set up before the command that opens the dialog, because trigger does
            // not come back until the modal dialog is closed.
            qxtest::ModalAnswer<TEditorOptionsForm> options([](TEditorOptionsForm *f) {
                QCheckBox *box = f->findChild<QCheckBox *>(u"StrongEmCheckBox"_qs);
                box->click();
                f->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            trigger(cmd::OptionsEditorOptions);
            ASSERT_TRUE(options.answered());
            ASSERT_EQ(bool(prg->ifc->flags3 & viewflags::kStrongAndEmKeys), row.strong);
            // The offscreen platform leaves the closed dialog the active
            // window; a desktop gives the main window its keys back.
            QApplication::setActiveWindow(form.get());
        }
        const QKeySequence key(Qt::ControlModifier | row.key);
        EXPECT_EQ(holders(key), QStringList{QString::fromLatin1(row.item)});
        EXPECT_TRUE(form->commands().action(row.other)->shortcut().isEmpty());
        openFocused(QString::fromLatin1(row.item) + u"-key.html"_qs, "");
        // The key goes to the editor, as when typing, so this also shows that the menu's shortcut
        // comes before anything the editor itself does with the key.
        QTest::keyClick(view(), row.key, Qt::ControlModifier);
        EXPECT_EQ(text(), QString::fromUtf16(row.inserted)) << "the key";
        openFocused(QString::fromLatin1(row.item) + u"-click.html"_qs, "");
        trigger(row.item);
        EXPECT_EQ(text(), QString::fromUtf16(row.inserted)) << "the item";
        // The key and the click are two uses of the same item in a row, which can bring up the F4
        // tip; it is closed so that it does not stay open into the next row.
        takeTip();
    }
}

TEST_P(TagCommandsTest, UpperCaseTagsExceptInXhtmlDocuments)
{
    // Changed after the form was built: the option is read when a tag is inserted, not when the
    // menu is made.
    prg->cfg->editorFlags |= kUpperCaseTags;
    openFocused(u"a.html"_qs, "word");
    selectAll();
    trigger(cmd::TagsBold);
    EXPECT_EQ(text(), u"<B>word</B>"_qs);

    // Found XHTML by the engine: lower case, empty elements closed.
    openFocused(u"b.html"_qs, kXhtmlDoctype + "\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
                                                "</head><body><p>x</p></body></html>\n");
    validate();
    // Stops here if the engine did not find XHTML, since the checks below would then say nothing
    // about that case.
    ASSERT_TRUE(form->isCurrentDocumentXHTML(1));
    caretToEnd();
    trigger(cmd::TagsBold);
    // Bold left the caret between its tags, so the break lands inside them and the result is
    // <b><br /></b>.
    trigger(cmd::TagsBreak);
    EXPECT_TRUE(text().endsWith(u"\n<b><br /></b>"_qs)) << text().toStdString();

    // Declared XHTML but not yet validated: still never upper case.
    openFocused(u"c.html"_qs, "<?xml version=\"1.0\"?>\n" + kXhtmlDoctype + "\n");
    caretToEnd();
    trigger(cmd::TagsParagraph);
    EXPECT_TRUE(text().endsWith(u"\n<p></p>"_qs)) << text().toStdString();
}

TEST_P(TagCommandsTest, AReadOnlyDocumentGetsTheMessageAndNoText)
{
    fileinfoclass *doc = openFocused(u"a.html"_qs, "word");
    doc->document->setReadOnly(true);
    // The refusal comes as a message box and the text stays as it was; the box is read from the
    // recorded ones.
    trigger(cmd::TagsBold);
    EXPECT_EQ(text(), u"word"_qs);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Read Only"_qs);
    EXPECT_EQ(boxes.last().content, u"Document is read only. Cannot insert text."_qs);
}

TEST_P(TagCommandsTest, TheEditorPopupsInsertFollowsTheViewsReadOnlyState)
{
    fileinfoclass *doc = openFocused(u"a.html"_qs, "word");
    QMenu *popup = form->commands().menu(cmd::EditorPopupMenu);
    auto *insert = popup->findChild<QMenu *>(u"EditorPopupInsert"_qs);
    ASSERT_TRUE(insert);
    // The submenu's state is worked out when the popup is about to show. The signal is emitted by
    // hand, as the popup is never opened, and must be repeated after each change of the read-only
    // state.
    emit popup->aboutToShow();
    EXPECT_TRUE(insert->isEnabled());
    doc->document->setReadOnly(true);
    emit popup->aboutToShow();
    EXPECT_FALSE(insert->isEnabled()) << "nothing may be inserted into a read-only document";
    doc->document->setReadOnly(false);
    emit popup->aboutToShow();
    EXPECT_TRUE(insert->isEnabled());
}

// The auto end tag and the date and time items ask the loaded engine
// configuration; one is built only when none is loaded. The auto end tag is
// what F4 repeats next.
TEST_P(TagCommandsTest, AutoEndTagAndStampsUseTheLoadedConfigurationAndF4RepeatsTheEndTag)
{
    openFocused(u"a.html"_qs, "<div><p>x");
    caretToEnd();
    // A handle of zero or more means a configuration is loaded, and -1 means none. The same number
    // after a command shows that it used the loaded one instead of building another.
    const int32_t loaded = currentEngineConfiguration();
    ASSERT_GE(loaded, 0);
    QAction *autoEndTag = form->commands().action(cmd::TagsInsertAutoEndTag);
    trigger(cmd::TagsInsertAutoEndTag);
    EXPECT_EQ(text(), u"<div><p>x</p>"_qs);
    EXPECT_EQ(prg->vol->engineConfigHandle, loaded) << "auto end tag";
    EXPECT_EQ(form->repeatLast.item, autoEndTag);
    EXPECT_EQ(form->repeatLast.kind, RepeatLastClass::kMenuItem);
    // The first end tag closed the paragraph, the innermost open element. Repeating works out the
    // tag anew from the text before the caret, so it now closes the div rather than inserting </p>
    // again.
    trigger(cmd::TagsRepeatLast);
    EXPECT_EQ(text(), u"<div><p>x</p></div>"_qs);
    takeTip();

    view()->setFocus();
    // Opening the submenu fills in the stamps' texts, so both that step and the click are covered
    // by the check of the handle.
    emit form->commands().menu(cmd::TagsDateTime)->aboutToShow();
    trigger(cmd::TagsDateTimeDate);
    EXPECT_EQ(prg->vol->engineConfigHandle, loaded) << "date and time";

    // None loaded: the command builds one.
    pyx.PYXFreeHandle(loaded, qx::engine::id::kFreeOne);
    // Freeing the handle does not by itself mark the configuration as absent for the form, so the
    // stored number is set to -1 as well; the old number would name a freed handle.
    prg->vol->engineConfigHandle = -1;
    openFocused(u"b.html"_qs, "<ul><li>y");
    caretToEnd();
    trigger(cmd::TagsInsertAutoEndTag);
    EXPECT_EQ(text(), u"<ul><li>y</li>"_qs);
    EXPECT_GE(prg->vol->engineConfigHandle, 0);
}

TEST_P(TagCommandsTest, TheDateAndTimeSubmenuPutsCustomizeFifthBetweenSeparators)
{
    // Separators are listed as "-", so the comparison covers their places as well as the order of
    // the items. Customize is fifth when only the items are counted.
    QStringList items;
    for (QAction *a : form->commands().menu(cmd::TagsDateTime)->actions())
        items << (a->isSeparator() ? u"-"_qs : a->objectName());
    const QStringList expected = {
        QString::fromLatin1(cmd::TagsDateTimeDate),      QString::fromLatin1(cmd::TagsDateTimeTime),      u"-"_qs,
        QString::fromLatin1(cmd::TagsDateTimeDateTime),  QString::fromLatin1(cmd::TagsDateTimeTimeDate),  u"-"_qs,
        QString::fromLatin1(cmd::TagsDateTimeSetFormat), u"-"_qs,
        QString::fromLatin1(cmd::TagsDateTimeDate2),     QString::fromLatin1(cmd::TagsDateTimeDate3),     u"-"_qs,
        QString::fromLatin1(cmd::TagsDateTimeDateTime2), QString::fromLatin1(cmd::TagsDateTimeDateTime3),
    };
    EXPECT_EQ(items, expected) << items.join(u' ').toStdString();
}

TEST_P(TagCommandsTest, DeclarationsPutEachPartOnItsOwnLineAndRepeatAsOneUse)
{
    fileinfoclass *doc = openFocused(u"a.html"_qs, "");
    trigger(cmd::TagsXHTML10Strict);
    const QString strict =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"_qs;
    EXPECT_EQ(text(), strict) << text().toStdString();
    EXPECT_EQ(takeTip(), QString()) << "the first use shows no F4 tip";
    doc->document->undo();
    // The declaration has three parts, each ending in a line break. One undo takes away only the
    // html start tag and leaves two breaks.
    EXPECT_EQ(text().count(u'\n'), 2) << "each part is its own undo step";
    doc->document->redo();
    // The next declaration goes in at the caret, so it is moved to the end for the texts to follow
    // one another whole.
    caretToEnd();

    trigger(cmd::TagsXHTML10Strict);
    EXPECT_EQ(takeTip(), QString::fromUtf16(RepeatLastClass::kRepeatTipText)) << "twice in a row";
    view()->setFocus();
    trigger(cmd::TagsRepeatLast);
    // One F4 brings back all three parts, although each is its own undo step: the third copy is
    // complete.
    EXPECT_EQ(text(), strict + strict + strict) << text().toStdString();
    EXPECT_EQ(form->repeatLast.item, form->commands().action(cmd::TagsXHTML10Strict));

    trigger(cmd::TagsHTML5);
    EXPECT_TRUE(text().endsWith(u"<!DOCTYPE html>\n"_qs)) << text().toStdString();
    EXPECT_FALSE(form->commands().menu(cmd::TagsFrames)->menuAction()->isVisible()) << "the Frames submenu is hidden";
}

TEST_P(TagCommandsTest, InsertColorWritesTheChosenColourInLowerCaseHex)
{
    openFocused(u"a.html"_qs, "");
    // Must be called before the command is triggered. The zero timer fires inside the colour
    // dialog's own event loop, where the dialog is the active modal widget and can be answered.
    const auto answer = [](bool accept) {
        QTimer::singleShot(0, [accept] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The colour is set before a cancel too, so the unchanged text shows that rejecting
            // discards a colour that had been picked.
            dialog->setCurrentColor(QColor(255, 0, 0));
            accept ? dialog->accept() : dialog->reject();
        });
    };
    answer(true);
    trigger(cmd::TagsColor);
    EXPECT_EQ(text(), u"#ff0000"_qs);
    QColorDialog *dialog = TagCommands::of(*form)->colorDialog();
    answer(false);
    trigger(cmd::TagsColor);
    EXPECT_EQ(text(), u"#ff0000"_qs) << "cancelled: nothing";
    EXPECT_EQ(TagCommands::of(*form)->colorDialog(), dialog) << "one dialog for the run";
}

TEST_P(TagCommandsTest, DateAndTimeStampsAtTheClickAndOnF4)
{
    // The stamps' date and time formats follow the default locale, so it is fixed for the expected
    // texts to hold on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The third field is the day of the week, counted from Sunday as 0, so this is Tuesday, March
    // 5, 2024 at 14:07:09. The stamps show it as 2:07:09 PM.
    g_now = SYSTEMTIME{2024, 3, 2, 5, 14, 7, 9, 0};
    setLocalTimeSourceForTests(&fixedNow);
    openFocused(u"a.html"_qs, "");
    QMenu *menu = form->commands().menu(cmd::TagsDateTime);
    EXPECT_EQ(menu->title(), u"Insert Time&/Date"_qs);
    EXPECT_EQ(menu->menuAction()->statusTip(), u"Insert current time and date stamps."_qs);
    // The items' texts are previews made when the submenu opens, so the clock must be set before
    // this signal.
    emit menu->aboutToShow();
    QAction *item = form->commands().action(cmd::TagsDateTimeDateTime2);
    EXPECT_EQ(item->text(), u"\"3/5/2024 2:07:09 PM\" \t(Month/Day/Year Time)"_qs);
    EXPECT_EQ(form->commands().action(cmd::TagsDateTimeDateTime3)->text(),
              u"\"Tuesday, March 5, 2024 2:07:09 PM\" \t(Date (full names) Time)"_qs);
    EXPECT_TRUE(form->commands().action(cmd::TagsDateTimeDate)->text().startsWith(u'"'));

    // The text is the one of the click, not of the opening.
    g_now.wMinute = 8;
    trigger(cmd::TagsDateTimeDateTime2);
    EXPECT_EQ(text(), u"3/5/2024 2:08:09 PM"_qs);
    // F4 repeats the command and not its earlier text: with the hour at 9 it adds 9:08:09 AM right
    // behind the first stamp.
    g_now.wHour = 9;
    trigger(cmd::TagsRepeatLast);
    EXPECT_EQ(text(), u"3/5/2024 2:08:09 PM3/5/2024 9:08:09 AM"_qs);
}

TEST_P(TagCommandsTest, LineOperationsOverPartialAndWholeLines)
{
    openFocused(u"a.html"_qs, "a\n\nb");
    // Three lines are selected and the empty middle one is left alone, yet it counts in the total:
    // 2 out of 3.
    selectAll();
    trigger(cmd::EditorPopupEncloseInLI);
    EXPECT_EQ(text(), u"<li>a</li>\n\n<li>b</li>"_qs);
    EXPECT_EQ(status(), u"2 out of 3 lines enclosed."_qs);
    EXPECT_EQ(form->repeatLast.item, form->commands().action(cmd::EditorPopupEncloseInLI));
    form->getCurrentFileInfo()->document->undo();
    EXPECT_EQ(text(), u"a\n\nb"_qs) << "one undo restores the lines";

    // A selection that starts inside a line and ends with a line break.
    openFocused(u"b.html"_qs, "xone\ntwo\nrest");
    // From behind the "x" to the start of the third line. The "x" stays outside its paragraph
    // tags, and "rest" is not enclosed, because the selection ends before its first character.
    view()->setSelection(0, 1, 2, 0);
    trigger(cmd::EditorPopupEncloseInP);
    EXPECT_EQ(text(), u"x<p>one</p>\n<p>two</p>\nrest"_qs);

    openFocused(u"c.html"_qs, "<p>\n" + kXhtmlDoctype + "\nline\n");
    view()->setSelection(2, 0, 3, 0);
    trigger(cmd::EditorPopupEndInBR);
    EXPECT_TRUE(text().endsWith(u"\nline<br />\n"_qs)) << "XHTML by the document type";
    EXPECT_EQ(status(), u"1 out of 1 line affected."_qs);

    openFocused(u"d.html"_qs, "a\nb\nc\n");
    // Of the three line breaks only the two between lines become spaces; the one that ends the
    // selection stays. A second run therefore finds nothing to remove and says so.
    selectAll();
    trigger(cmd::EditorPopupRemoveLineBreaks);
    EXPECT_EQ(text(), u"a b c\n"_qs);
    EXPECT_EQ(status(), u"2 line breaks removed (changed to spaces)."_qs);
    selectAll();
    trigger(cmd::EditorPopupRemoveLineBreaks);
    EXPECT_EQ(text(), u"a b c\n"_qs);
    EXPECT_EQ(status(), u"No line breaks removed."_qs);
}

TEST_P(TagCommandsTest, EncloseInACustomElementAsksOnceThenShiftReusesTheName)
{
    // The handler is called directly so that the test can pass the Shift state as its first
    // argument instead of holding a key down.
    qx::editing::EditingCommands &editing = *qx::editing::EditingCommands::of(*form);
    QAction *item = form->commands().action(cmd::EditorPopupEncloseInCustomElement);
    openFocused(u"a.html"_qs, "a\nb");
    selectAll();
    // The answer is scripted before the call that asks. The spaces around the name are dropped in
    // the tags, and the end tag takes only the element's name, without the attributes: <span
    // class="c">a</span>.
    boxes.script(JyxID::kOk, {}, u" span class=\"c\" "_qs);
    editing.EditorPopupEncloseInCustomElementClick(true, item); // no name yet: asks
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"Quillox: Specify Element Name"_qs);
    EXPECT_EQ(boxes.last().instruction, u"What element do you want to enclose each line in?"_qs);
    EXPECT_EQ(boxes.last().footer, u"Attributes are allowed; example: span class=\"myclass\""_qs);
    EXPECT_EQ(boxes.last().kind, BoxKind::InputDialog);
    EXPECT_EQ(text(), u"<span class=\"c\">a</span>\n<span class=\"c\">b</span>"_qs);
    EXPECT_EQ(form->repeatLast.item, item);

    openFocused(u"b.html"_qs, "x");
    selectAll();
    editing.EditorPopupEncloseInCustomElementClick(true, item);
    EXPECT_EQ(boxes.count(), 1) << "Shift: the stored name without asking";
    EXPECT_EQ(text(), u"<span class=\"c\">x</span>"_qs);

    boxes.script(JyxID::kCancel);
    // Selected again so that the command has a line to work on; the unchanged text is then due to
    // the cancel and not to a missing selection.
    selectAll();
    editing.EditorPopupEncloseInCustomElementClick(false, item);
    // The name is offered as it was typed, outer spaces included, though the tags were written
    // without them.
    EXPECT_EQ(boxes.last().inputText, u" span class=\"c\" "_qs) << "the last name is offered";
    EXPECT_EQ(status(), u"Canceled."_qs);
    EXPECT_EQ(text(), u"<span class=\"c\">x</span>"_qs);

    // A confirmed answer of nothing, or of spaces alone, must not produce tags without a name.
    for (const QString &empty : {QString(), u"   "_qs}) {
        boxes.script(JyxID::kOk, {}, empty);
        selectAll();
        editing.EditorPopupEncloseInCustomElementClick(false, item);
        EXPECT_EQ(text(), u"<span class=\"c\">x</span>"_qs) << "no name, no element: '" << empty.toStdString() << "'";
    }
}

// Each test runs once per line break. The generator gives the two runs readable names, since
// GoogleTest accepts only letters, digits and underscores there and the parameters are control
// characters.
INSTANTIATE_TEST_SUITE_P(LineBreaks, TagCommandsTest, ::testing::Values("\n", "\r\n"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == '\r' ? "CrLf" : "Lf");
                         });

} // namespace
