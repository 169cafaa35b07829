// The engine tool commands on the real main window with the real engine:
// the quick tools replace the document and report in the status bar, HTML
// Tidy's profile menus follow the engine's list, Convert works on a file on
// disk, and the Tools menu enables its items by the document in view.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "documents/editor/editdocument.h"
#include "documentsfixture.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tools/toolcommands.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <Qsci/qsciscintilla.h>

namespace {

namespace id = qx::engine::id;
using qxtest::DocumentsTest;

// Asks the engine for the tool's name, so expected status lines are built from what the engine
// gives and not from a fixed spelling.
QString toolName(int32_t kind) { return QString::fromUtf16(pyx.PYXGetString6W(id::kToolName, kind)); }

// Adds to DocumentsTest ways to open text as a file, run a command by name and read back what the
// tools did. A test calls build() first, since the helpers go through form.
class ToolCommandsTest : public DocumentsTest {
protected:
    fileinfoclass *openText(const QString &name, const QByteArray &text)
    {
        // Null when open() reports anything but 0, so tests assert the pointer before they use it.
        return open(writeFile(name, text)) == 0 ? current() : nullptr;
    }
    void trigger(const char *name)
    {
        QAction *a = form->commands().action(name);
        // QAction::trigger() does nothing on a disabled action, and the Tools menu sets the
        // enabled states as it is about to show. Enabling here runs the command without a popup;
        // ToolsMenuEnablesByTheDocumentInView covers the states themselves.
        a->setEnabled(true);
        a->trigger();
    }
    // The text with plain line ends (the tools write the document's own).
    QString text() const { return current()->document->text().remove(u'\r'); }
    QAction *action(const char *name) const { return form->commands().action(name); }
    ToolCommands &tools() { return form->toolCommands(); }
    // The drop-down's captions in order ("-" for a separator).
    QStringList dropDownCaptions()
    {
        QStringList out;
        for (QAction *a : tools().tidyDropDown()->actions())
            out.append(a->isSeparator() ? u"-"_qs : a->text());
        return out;
    }
};

TEST_F(ToolCommandsTest, QuickToolsReplaceTheDocumentAndReport)
{
    ASSERT_TRUE(build());
    struct Row {
        const char *command;
        int32_t kind;
        QByteArray input;
        // Empty for the strip row: there the test asks that no opening angle bracket is left and
        // doesn't fix the remaining white space.
        QString output;
        QString status; // empty: "<tool> processing completed successfully."
    };
    const Row rows[] = {
        {cmd::ToolsLowercase, id::kToolLowerCase, "<P class=\"a\">X</P>\n", u"<p class=\"a\">X</p>\n"_qs, {}},
        {cmd::ToolsUppercase, id::kToolUpperCase, "<p>x</p>\n", u"<P>x</P>\n"_qs, {}},
        {cmd::ToolsStrip, id::kToolRemoveTags, "<p>x <b>y</b></p>\n", {}, {}},
        {cmd::ToolsQuote, id::kToolQuoteValues, "<p class=a>x</p>\n", u"<p class=\"a\">x</p>\n"_qs,
         u"1 attribute value quoted or changed."_qs},
        {cmd::ToolsQuote, id::kToolQuoteValues, "<p class=a id=b>x</p>\n", u"<p class=\"a\" id=\"b\">x</p>\n"_qs,
         u"2 attribute values quoted or changed."_qs},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        fileinfoclass *before = openText(u"t"_qs + QString::number(++n) + u".html"_qs, row.input);
        ASSERT_TRUE(before);
        // Cleared so that the caption check at the end of the loop passes only if the command has
        // set the title again.
        form->setWindowTitle(QString());
        trigger(row.command);
        fileinfoclass *after = current();
        ASSERT_NE(after, before) << "the document object is replaced";
        // The object from before the command stays reachable from its replacement as the undo
        // snapshot.
        EXPECT_EQ(after->undoSnapshot, before);
        EXPECT_TRUE(after->isModified());
        if (!row.output.isEmpty())
            EXPECT_EQ(text(), row.output);
        else
            EXPECT_FALSE(text().contains(u'<'));
        // Quoting reports how many values it changed, with the noun in the singular for one; the
        // other tools here give the general sentence.
        EXPECT_EQ(status(), row.status.isEmpty() ? toolName(row.kind) + u" processing completed successfully."_qs
                                                 : row.status);
        EXPECT_EQ(form->windowTitle(), form->buildCaption()) << "the caption is rebuilt";
    }
}

// The tags are in lower case already. An unchanged result must keep the same document object, with
// no replacement and no modified mark.
TEST_F(ToolCommandsTest, AToolThatChangesNothingLeavesTheDocumentAlone)
{
    ASSERT_TRUE(build());
    fileinfoclass *doc = openText(u"same.html"_qs, "<p>x</p>\n");
    ASSERT_TRUE(doc);
    trigger(cmd::ToolsLowercase);
    EXPECT_EQ(current(), doc);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(status(), toolName(id::kToolLowerCase) + u" did not change anything."_qs);
}

TEST_F(ToolCommandsTest, CaseChangesKeepTheCaretAndRemovingTagsDoesNot)
{
    ASSERT_TRUE(build());
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "<P>line</P>\n";
    ASSERT_TRUE(openText(u"long.html"_qs, lines));
    QsciScintilla *view = form->currentEditView();
    // The caret goes first, because moving it can scroll the view and undo a first visible line
    // set earlier.
    view->setCursorPosition(150, 3);
    view->setFirstVisibleLine(140);
    trigger(cmd::ToolsLowercase);
    int line = 0, index = 0;
    view->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 150);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(view->firstVisibleLine(), 140);
    trigger(cmd::ToolsStrip);
    view->getCursorPosition(&line, &index);
    EXPECT_NE(line, 150);
}

TEST_F(ToolCommandsTest, ToolsMenuEnablesByTheDocumentInView)
{
    ASSERT_TRUE(build());
    QMenu *menu = form->commands().menu(cmd::Tools1);
    const char *quick[] = {cmd::ToolsLowercase, cmd::ToolsUppercase, cmd::ToolsStrip, cmd::ToolsTemplate,
                           cmd::ToolsQuote,     cmd::ToolsTidy,      cmd::ToolsTidyNoDialog};
    ASSERT_TRUE(openText(u"a.html"_qs, "<p>x</p>\n"));
    // Emitting aboutToShow() by hand runs the menu's update without opening it; the enabled states
    // are not current until then.
    menu->aboutToShow();
    for (const char *name : quick)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    current()->document->setReadOnly(true);
    menu->aboutToShow();
    for (const char *name : quick)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    // Convert asks for a file on disk, so neither a read-only document nor, further down, a blank
    // one switches it off.
    EXPECT_TRUE(action(cmd::ToolsConvert)->isEnabled());
    // A newly opened document that holds nothing but white space, so the blank text and not the
    // read-only state of the earlier one disables the command.
    ASSERT_TRUE(openText(u"blank.html"_qs, "  \n\t\n"));
    menu->aboutToShow();
    EXPECT_FALSE(action(cmd::ToolsLowercase)->isEnabled());
    EXPECT_TRUE(action(cmd::ToolsConvert)->isEnabled());
}

TEST_F(ToolCommandsTest, TidyProfileMenusFollowTheEngine)
{
    ASSERT_TRUE(build());
    const int32_t cfg = currentEngineConfiguration();
    ASSERT_GE(cfg, 0);
    QStringList engineNames;
    // The engine returns null past the last profile, which ends the loop.
    for (int i = 0; const char16_t *name = pyx.PYXGetString2W(cfg, id::kCfgTidyProfileName, i); ++i)
        engineNames.append(QString::fromUtf16(name));
    ASSERT_FALSE(engineNames.isEmpty()) << "the engine ships profiles";
    QMenu *submenu = form->commands().menu(cmd::ToolsTidyProfilesSubmenu);
    submenu->aboutToShow();
    QStringList captions;
    for (QAction *a : submenu->actions())
        captions.append(a->isSeparator() ? u"-"_qs : a->text());
    const QStringList tail{u"-"_qs, u"Reload Profiles"_qs};
    const QStringList dropTail{u"-"_qs, u"Reload Profiles"_qs, u"-"_qs, u"Help"_qs};
    EXPECT_EQ(captions, engineNames + tail);
    EXPECT_TRUE(submenu->actions().first()->statusTip().startsWith(QString::fromUtf16(ToolCommands::kProfileHintPrefix)));

    // The drop-down keeps its fixed items; profiles go before the separator
    // that precedes Help.
    tools().tidyDropDown()->aboutToShow();
    const QStringList fixedHead{u"Pretty Print/Fix Dialog..."_qs, u"Pretty Print/Fix"_qs, u"-"_qs};
    EXPECT_EQ(dropDownCaptions(), fixedHead + engineNames + dropTail);
    // A second popup without a change rebuilds nothing.
    const QList<QAction *> first = submenu->actions();
    submenu->aboutToShow();
    tools().tidyDropDown()->aboutToShow();
    // Compares action pointers, not captions: a rebuild would make new actions under the same
    // names.
    EXPECT_EQ(submenu->actions(), first);
    EXPECT_EQ(dropDownCaptions().size(), fixedHead.size() + engineNames.size() + 4);

    // Choosing a profile sets the engine's current one; the marks follow.
    QAction *last = submenu->actions()[engineNames.size() - 1];
    // Index size - 1 is the last profile, as the separator and Reload Profiles come after the
    // names. With three profiles that is action 2 of 0 to 4.
    tools().TidyProfileItemClick(last);
    EXPECT_EQ(QString::fromUtf16(pyx.PYXGetStringW(cfg, id::kCfgTidyProfile)), engineNames.last());
    // The check marks are brought up to date on popup, so the signal has to be sent again before
    // they are read.
    submenu->aboutToShow();
    for (int i = 0; i < engineNames.size(); ++i)
        EXPECT_EQ(submenu->actions()[i]->isChecked(), i == engineNames.size() - 1) << i;

    // Reload Profiles empties the cache; the next popup rebuilds both menus.
    trigger(cmd::ReloadTidyProfiles);
    // Reloading drops the cached list without fetching a new one; the popup that follows fills the
    // menu again.
    EXPECT_EQ(tools().profileCache(), nullptr);
    tools().tidyDropDown()->aboutToShow();
    EXPECT_EQ(dropDownCaptions(), fixedHead + engineNames + dropTail);
}

TEST_F(ToolCommandsTest, TidyWithoutDialogReplacesTheDocument)
{
    ASSERT_TRUE(build());
    // The paragraph is left open, so an end tag in the result has to come from Tidy.
    ASSERT_TRUE(openText(u"tidy.html"_qs, "<title>t</title><p>x\n"));
    trigger(cmd::ToolsTidyNoDialog);
    EXPECT_EQ(status(), toolName(id::kToolTidy) + u" processing completed successfully."_qs);
    EXPECT_TRUE(text().contains(u"</p>"_qs));
}

TEST_F(ToolCommandsTest, ConvertWorksOnTheChosenFile)
{
    ASSERT_TRUE(build());
    const QString path = writeFile(u"crlf.txt"_qs, "a\r\nb\r\n");
    // Declared outside the lambdas, which fill it by reference, so that the request can be
    // inspected after the command returns.
    FileChooserRequest asked;
    // Takes the place of the file dialog and answers at once. The filterIndex of 2 must turn up
    // afterwards in the form's openDialogFilterIndex.
    setOpenChooserForTests([&](QWidget *, const FileChooserRequest &request) {
        asked = request;
        FileChoice choice;
        choice.accepted = true;
        choice.files = {path};
        choice.filterIndex = 2;
        return choice;
    });
    trigger(cmd::ToolsConvert);
    EXPECT_EQ(asked.title, u"Select File to Convert"_qs);
    EXPECT_TRUE(asked.single);
    QFile file(path);
    // Opened without text mode, so a CR left behind would show up in the comparison.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("a\nb\n"));
    EXPECT_EQ(prg->tools->lastToolFile.toQString(), path);
    EXPECT_EQ(form->openDialogFilterIndex, 2);
    EXPECT_EQ(status(), toolName(id::kToolConvert) + u" processing completed successfully."_qs);

    // The next dialog starts at that file; cancelling changes nothing.
    setOpenChooserForTests([&](QWidget *, const FileChooserRequest &request) {
        asked = request;
        return FileChoice{};
    });
    trigger(cmd::ToolsConvert);
    // The path that the first run stored in lastToolFile is offered as the preset name.
    EXPECT_EQ(asked.fileName, path);
    EXPECT_EQ(prg->tools->lastToolFile.toQString(), path);
}

} // namespace
