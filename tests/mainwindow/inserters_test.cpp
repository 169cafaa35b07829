// Inserter items on the real main form: inserting into HTML and XHTML
// documents, wrapping selections, Shift, shell items with a small script
// standing in for the program, Repeat Last (F4), and the View and Options
// commands of the inserters.
#include "core/inserterclass.h"
#include "core/prgconfigclass.h"
#include "core/updatecheck.h"
#include "core/volatileclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "tools/defaultinserterfiles.h"
#include "tools/insertertoolbars.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <Qsci/qsciscintilla.h>

namespace {

// Runs inserter items against documents in a real main form and compares the resulting text,
// status messages and toolbars. A test writes a small configuration file, points the User inserter
// at it and synchronises the toolbars; items are then found by caption in the drop-down menus and
// clicked through the form's own handler. Insertion goes to the editor that has the focus, so
// helpers and tests set it before using an item. Later tests cover how the shipped configuration
// files are copied for editing, and the toolbar layout of a first start.
constexpr int kUser = 2;          // the User inserter's index
// The User inserter's bit in the word of visible inserters, as opposed to its index in the list.
constexpr uint32_t kUserId = 0x2000;
const QByteArray kXhtml = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                          "<body><p>x</p></body></html>\n";

// Fixture for tests that start from a built form. An ASSERT in one of its helpers leaves that
// helper and not the test, so the calling test carries on after such a failure.
class InsertersTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(buildForm());
        form->idlePass();
    }
    void TearDown() override
    {
        // The tip window is global and can outlive a test that stopped early, so it goes before
        // the base class takes down the rest.
        destroyTipWindow();
        FormTest::TearDown();
    }
    // Gives the User inserter this configuration and shows it.
    void useUserInserter(const QByteArray &items)
    {
        // Tests supply bare tag elements; the root element that the configuration needs is added
        // here.
        const QString path = writeFile(u"user.txt"_qs, "<pyxtaginserterconfiguration>\n" + items +
                                                            "\n</pyxtaginserterconfiguration>\n");
        prg->vol->inserters.items[kUser]->configFile.setQString(path);
        // The file and the visibility bit must both be in place before syncInserters(), which
        // creates the toolbar from them.
        prg->ifc->textInserterFlags |= kUserId;
        form->syncInserters();
        ASSERT_TRUE(form->inserters().toolbar(kUser));
    }
    // The entry with that caption, its drop-down opened as the user would.
    QAction *entry(const QString &caption) const
    {
        QToolBar *bar = form->inserters().toolbar(kUser);
        // The menus are filled as they open, so the signal is sent by hand; without it the search
        // below could miss entries that do not exist yet.
        for (QAction *root : bar->actions())
            if (root->menu())
                emit root->menu()->aboutToShow();
        // Actions that carry no inserter item are passed over. The first match wins, so captions
        // should be unique within a test, and an unknown caption gives null.
        for (QAction *a : bar->findChildren<QAction *>())
            if (InserterToolbars::itemOf(a) && a->text() == caption)
                return a;
        return nullptr;
    }
    fileinfoclass *openFocused(const QString &name, const QByteArray &text)
    {
        fileinfoclass *doc = openText(name, text);
        // Focus is set after opening, because without a focused editor an item finds no current
        // document to work on.
        form->LMDEdit1->setFocus();
        return doc;
    }
    QString text() const { return form->getCurrentFileInfo()->document->text(); }
    void use(const QString &caption, bool shift = false)
    {
        QAction *a = entry(caption);
        ASSERT_TRUE(a) << caption.toStdString();
        form->InserterItemClick(a, shift);
    }
    void selectAll() { form->LMDEdit1->selectAll(true); }
};

TEST_F(InsertersTest, ItemsInsertIntoHtmlAndXhtmlDocuments)
{
    // The raw literal passes \r, \t and \b on as two characters each, and the program interprets
    // them itself. The bar in the inserted text marks where the selection or the caret goes.
    useUserInserter(R"(<tag menu="M" caption="bold" inserttext="&lt;b&gt;|&lt;/b&gt;"/>
<tag menu="M" caption="br" inserttext="&lt;br&gt;" flags="64"/>
<tag menu="M" caption="amp" inserttext="&amp;amp;" shiftprependtext="&lt;p&gt;"/>
<tag menu="M" caption="copy" inserttext="&amp;copy;"/>
<tag menu="M" caption="items" inserttext="&lt;ul&gt;\r\t|\r\b&lt;/ul&gt;" prependeachline="&lt;li&gt;" appendeachline="&lt;/li&gt;"/>)");
    fileinfoclass *html = openFocused(u"a.html"_qs, "word");
    selectAll();
    use(u"bold"_qs);
    EXPECT_EQ(text(), u"<b>word</b>"_qs);
    EXPECT_EQ(form->LMDEdit1->selectedText(), u"word"_qs);
    // Moves to the end and drops the selection, which the next item would otherwise wrap or
    // replace.
    form->LMDEdit1->setCursorPosition(0, int(text().size()));
    use(u"br"_qs);
    EXPECT_TRUE(text().endsWith(u"<br>"_qs)) << "HTML keeps its empty tag";
    // An item with a Shift text is listed with a bullet before its caption, so the plain caption
    // from the configuration would not find it.
    use(QString::fromUtf16(u"\u2022 amp"), true);
    EXPECT_TRUE(text().endsWith(u"<p>&amp;"_qs)) << "Shift prepends";
    // This item has no Shift text of its own, so Shift turns its character reference into the
    // character itself.
    use(u"copy"_qs, true);
    EXPECT_TRUE(text().endsWith(u"©"_qs)) << "Shift inserts the character of a reference";
    html->document->undo();
    EXPECT_TRUE(text().endsWith(u"<p>&amp;"_qs)) << "one undo step each";

    prg->cfg->editorFlags |= 0x400; // upper-case tags
    openFocused(u"b.html"_qs, "");
    use(u"bold"_qs);
    EXPECT_EQ(text(), u"<B></B>"_qs);

    fileinfoclass *xhtml = openFocused(u"c.html"_qs, kXhtml);
    // Validation makes the engine determine the document type, which the XHTML check below relies
    // on. Focus is then put back in the editor for the items that follow.
    trigger(cmd::ToolsValidate);
    form->LMDEdit1->setFocus();
    ASSERT_TRUE(form->isCurrentDocumentXHTML(1)) << "the engine found the XHTML document type";
    form->LMDEdit1->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    use(u"bold"_qs);
    use(u"br"_qs);
    // The first item leaves the caret between its tags, so the line break lands inside them. The
    // upper-case option is still on here and has no effect in XHTML.
    EXPECT_TRUE(text().endsWith(u"<b><br /></b>"_qs)) << "XHTML: never upper case, empty tags closed";
    EXPECT_TRUE(xhtml->document->isModified());

    prg->cfg->editorFlags &= ~0x400u;
    openFocused(u"d.html"_qs, "one\n\ntwo\n");
    form->LMDEdit1->setAutoIndent(true);
    // Each line with text gets the list item tags, while the blank line between them stays bare.
    // The tab in the item indents the lines, and \b takes that indent back before the closing tag.
    selectAll();
    use(u"items"_qs);
    // Either kind of line end is accepted, and blank lines are emptied first, so white space left
    // on them by auto-indent does not affect the comparison.
    QStringList lines = text().split(QRegularExpression(u"\r?\n"_qs));
    for (QString &line : lines)
        if (line.trimmed().isEmpty())
            line.clear();
    EXPECT_EQ(lines, (QStringList{u"<ul>"_qs, u"\t<li>one</li>"_qs, QString(), u"\t<li>two</li>"_qs, u"</ul>"_qs,
                                  QString()}))
        << text().toStdString();
}

TEST_F(InsertersTest, ShellItemsStartTheProgramWithExpandedArguments)
{
    const QString out = tempPath(u"args.txt"_qs);
    // The script writes to a temporary name and renames it when done, so once the awaited file
    // exists its content is complete.
    const QString script = writeFile(u"record.sh"_qs, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" +
                                                          out.toUtf8() + ".tmp\"\nmv \"" + out.toUtf8() + ".tmp\" \"" +
                                                          out.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    useUserInserter("<tag menu=\"M\" caption=\"run\" shellexecute=\"" + script.toUtf8() +
                    "\" shellparams=\"%1 &quot;two words&quot; 5%%\" inserttext=\"ran\"/>\n"
                    "<tag menu=\"M\" caption=\"link\" shellexecute=\"" + script.toUtf8() + "\" shellparams=\"%2\"/>\n"
                    "<tag menu=\"M\" caption=\"missing\" shellexecute=\"/no/such/program\"/>");
    // The space in the file name is deliberate: %1 must still arrive as one argument, although the
    // item puts no quotes around it.
    fileinfoclass *doc = openFocused(u"page one.html"_qs, "");
    use(u"run"_qs);
    // The program runs on its own while the form continues, so the test has to wait for its
    // output.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 20000));
    // Three arguments: the path, the quoted pair of words kept together, and 5%% reduced to 5%.
    EXPECT_EQ(readFile(out), "[" + doc->path.toQString().toUtf8() + "]\n[two words]\n[5%]\n");
    EXPECT_EQ(text(), u"ran"_qs) << "the rest of the item still applies";

    // Focus moves to the results pane, which leaves no current document, so %2 has no selection to
    // take its value from.
    form->LMDEdit1->clearFocus();
    form->ResultsMessageEdit->setFocus();
    use(u"link"_qs);
    EXPECT_EQ(status(), u"shellexecute failed; reason: used %2 but no current document to get selected text from"_qs);
    use(u"missing"_qs);
    EXPECT_EQ(status(), u"ShellExecute() failed with return value of 2. Does \"/no/such/program\" exist?"_qs);
}

TEST_F(InsertersTest, RepeatLastRunsTheItemAgainUntilItsMenusAreRebuilt)
{
    useUserInserter("<tag menu=\"M\" caption=\"x\" inserttext=\"x\"/>");
    openFocused(u"a.html"_qs, "");
    // No item has been used yet, so there is nothing to repeat and the command answers with a
    // message.
    trigger(cmd::TagsRepeatLast);
    EXPECT_EQ(status(), u"The repeat last text insertion command is not currently available."_qs);
    use(u"x"_qs);
    EXPECT_FALSE(JyxTipForm);
    use(u"x"_qs);
    ASSERT_TRUE(JyxTipForm) << "the same item twice in a row: the F4 tip";
    EXPECT_TRUE(JyxTipForm->text.startsWith(u"Did you know? You could have used F4."_qs));
    destroyTipWindow();
    // The tip window had taken the focus, and the repeated item needs it back in the editor.
    form->LMDEdit1->setFocus();
    trigger(cmd::TagsRepeatLast);
    // Two clicks and one repeat make three letters.
    EXPECT_EQ(text(), u"xxx"_qs);
    EXPECT_FALSE(prg->ifc->tipFlags & RepeatLastClass::kRepeatTipBit) << "F4 used: no more tip";

    // Reloading rebuilds the menus and with them the items, so the remembered one is dropped and
    // the text must stay as it was.
    trigger(cmd::OptionsUserInserterReload);
    trigger(cmd::TagsRepeatLast);
    EXPECT_EQ(status(), u"The repeat last text insertion command is not currently available."_qs);
    EXPECT_EQ(text(), u"xxx"_qs);
}

TEST_F(InsertersTest, ViewAndOptionsCommands)
{
    // The second item inserts nothing: its flag makes it a command that hides the toolbar it sits
    // on.
    useUserInserter("<tag menu=\"M\" caption=\"x\" inserttext=\"x\"/>\n<tag menu=\"M\" caption=\"hide\" flags=\"8\"/>");
    QToolBar *bar = form->inserters().toolbar(kUser);
    trigger(cmd::ViewUserInserter);
    EXPECT_FALSE(prg->ifc->textInserterFlags & kUserId);
    EXPECT_FALSE(bar->isVisible());
    trigger(cmd::ViewUserInserter);
    EXPECT_TRUE(bar->isVisible());
    // The check marks are set as the menu opens, so it has to be announced before they are read.
    emit form->commands().menu(cmd::ViewInserters)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::ViewUserInserter)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::ViewTagInserter)->isChecked());

    // Hiding through the item must also clear the visibility bit, just as the View command does,
    // or the two would disagree.
    use(u"hide"_qs);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(prg->ifc->textInserterFlags & kUserId);

    trigger(cmd::ViewInsertersAll);
    EXPECT_EQ(prg->ifc->textInserterFlags & InserterToolbars::kAllInserters, InserterToolbars::kAllInserters);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(form->inserters().toolbar(i) && form->inserters().toolbar(i)->isVisible()) << i;
    trigger(cmd::ViewInsertersNone);
    EXPECT_EQ(prg->ifc->textInserterFlags & InserterToolbars::kAllInserters, 0u);
    EXPECT_FALSE(form->inserters().toolbar(0)->isVisible());

    // Opens the file configured for this inserter, here the one written by the helper, even though
    // its toolbar is hidden.
    trigger(cmd::OptionsUserInserterEdit);
    EXPECT_EQ(form->getCurrentFileInfo()->path.toQString(), tempPath(u"user.txt"_qs));
}

TEST_F(InsertersTest, AShippedFileIsCopiedIntoTheDataFolderWhenFirstEdited)
{
    const QString folder = prg->global.programDataFolder.toQString();
    // The configured path points into the data folder from the start, although no file is there
    // until the first edit.
    EXPECT_EQ(prg->vol->inserters.items[0]->configFile.toQString(), folder + u"/taginsertercfg.txt"_qs);
    for (const char *name : {"taginsertercfg.txt", "cssinsertercfg.txt", "userinsertercfg.txt",
                             "javascriptinsertercfg.txt", "phpinsertercfg.txt"})
        EXPECT_FALSE(QFile::exists(folder + u'/' + QLatin1String(name))) << name << ": nothing written at start";

    trigger(cmd::OptionsCSSInserterEdit);
    const QString css = folder + u"/cssinsertercfg.txt"_qs;
    ASSERT_TRUE(QFile::exists(css)) << "copied for editing";
    EXPECT_EQ(readFile(css), readFile(shippedInserterFolder() + u"/cssinsertercfg.txt"_qs));
    EXPECT_EQ(form->getCurrentFileInfo()->path.toQString(), css) << "and opened";
    EXPECT_FALSE(QFile::exists(folder + u"/taginsertercfg.txt"_qs)) << "the others stay shipped";

    // The user's copy is read from then on, and never replaced.
    writeFile(u"mine.txt"_qs, "<pyxtaginserterconfiguration><tag menu=\"Mine\" caption=\"m\"/>"
                              "</pyxtaginserterconfiguration>");
    // QFile::copy() refuses to overwrite, so the existing file is removed first.
    ASSERT_TRUE(QFile::remove(css));
    ASSERT_TRUE(QFile::copy(tempPath(u"mine.txt"_qs), css));
    prg->ifc->textInserterFlags |= 0x2;
    form->syncInserters();
    ASSERT_TRUE(form->inserters().toolbar(1));
    // One drop-down for the single menu named in the replaced file, which shows that the user's
    // copy is read and not the shipped one.
    EXPECT_EQ(form->inserters().toolbar(1)->actions().size(), 1);
    trigger(cmd::OptionsCSSInserterEdit);
    // A second edit finds a file in place and must open it without copying the shipped one over
    // it.
    EXPECT_EQ(readFile(css), readFile(tempPath(u"mine.txt"_qs)));
}

// A first start: the visible-inserters word's default wants the HTML
// inserter, and its toolbar shows with the window, in a row of its own.
class FirstStartInsertersTest : public qxtest::FormTest {};

TEST_F(FirstStartInsertersTest, TheHtmlInserterIsShown)
{
    // The rest of the test depends on this default, so a different word stops it here with a clear
    // cause.
    ASSERT_EQ(prg->ifc->textInserterFlags & InserterToolbars::kAllInserters, 0x1u) << "the default word";
    // Update checks and start-up tips are turned off before the form exists, so neither interferes
    // with the toolbar under test.
    prg->ifc->flags4 &= ~qx::core::update::kFlags4QuickChecks;
    prg->ifc->tipFlags &= ~TJyxTipForm::kStartupTipsBit;
    form = std::make_unique<TPYXQEForm>();
    ASSERT_TRUE(form->construct());
    form->idlePass();
    form->idlePass();
    emit form->commands().menu(cmd::ViewInserters)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::ViewTagInserter)->isChecked());
    QToolBar *bar = form->inserters().toolbar(0);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_NE(form->toolBarArea(bar), Qt::NoToolBarArea);
    EXPECT_FALSE(bar->actions().isEmpty()) << "its drop-down menus, from the shipped file";
    EXPECT_FALSE(QFile::exists(prg->vol->inserters.items[0]->configFile.toQString())) << "no copy made at start";
    // A row of its own below the main toolbar, not squeezed beside it.
    EXPECT_TRUE(form->toolBarBreak(bar));
    auto *main = form->findChild<QToolBar *>(u"MainToolbarSPX"_qs);
    ASSERT_TRUE(main);
    // Applies any pending layout first, since the positions compared next could otherwise be out
    // of date.
    form->layout()->activate();
    // QRect::bottom() is the last row inside the rectangle, so a bar directly below starts one
    // pixel further down, while one beside the main toolbar would start near its top and fail.
    EXPECT_GE(bar->geometry().top(), main->geometry().bottom()) << "below the main toolbar";
}

} // namespace
