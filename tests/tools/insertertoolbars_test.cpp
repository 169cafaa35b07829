// Inserter toolbars from small configuration files: the menu tree, the
// entries' captions and hints, showing and hiding by the visible-inserters
// word, load failures and reloads, and the shipped default files.
#include "tools/insertertoolbars.h"

#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "qx_test.h"
#include "recording_responder.h"
#include "support/errorstorew.h"
#include "tools/defaultinserterfiles.h"
#include "tools/inserterconfiguration.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// Each test writes cfgN.txt files, sets bits in textInserterFlags and lets the toolbars catch up.
// The host callbacks record what was chosen or closed, so the tests can follow user actions
// without the rest of the program.
class InserterToolbarsTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        // This comes first because the lines below reach the inserter list through prg.
        program = std::make_unique<prgclass>(&prg);
        window = std::make_unique<QMainWindow>();
        // A child widget counts as visible only while its window is shown, so the isVisible()
        // checks in the tests depend on this.
        window->show();
        // Every inserter is pointed at a file in the temporary folder, so no test reads a real
        // configuration. The names match the ones writeConfig() uses.
        for (uint32_t i = 0; i < prg->vol->inserters.inarray; ++i)
            prg->vol->inserters.items[i]->configFile.setQString(tempPath(u"cfg%1.txt"_qs.arg(i)));
        InserterToolbars::Host host;
        host.window = window.get();
        host.itemChosen = [this](QAction *entry) { chosen.append(entry); };
        host.closedByUser = [this](int index) { closed.append(index); };
        toolbars = std::make_unique<InserterToolbars>(host, prg->vol->inserters);
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp(). The toolbars work with the window and with the
        // inserter list inside program, so they go before both, and prg is cleared so that it does
        // not point to a deleted object.
        toolbars.reset();
        window.reset();
        program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }
    void writeConfig(int index, const QByteArray &body)
    {
        writeFile(u"cfg%1.txt"_qs.arg(index), "<pyxtaginserterconfiguration>\n" + body + "\n</pyxtaginserterconfiguration>");
    }
    // The submenu with that title, opened as the user would before looking
    // into it.
    static QMenu *submenu(QWidget *parent, const QString &title)
    {
        const QList<QAction *> actions = parent->actions();
        for (QAction *a : actions) {
            // The comparison keeps case, since a test has both a "Tags" and a "tags" menu side by
            // side.
            if (a->menu() && a->text() == title) {
                // The entries of a menu are made when it is about to show. Without this signal the
                // caller could find the menu still empty.
                emit a->menu()->aboutToShow();
                return a->menu();
            }
        }
        // A null result cannot be passed on to titles(), which dereferences its argument.
        return nullptr;
    }
    static QStringList titles(QWidget *parent)
    {
        QStringList out;
        for (QAction *a : parent->actions())
            out.append(a->isSeparator() ? u"-"_qs : a->text());
        return out;
    }

    std::unique_ptr<prgclass> program;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<InserterToolbars> toolbars;
    // These actions belong to the toolbars, so the pointers are good only until the toolbar is
    // rebuilt or removed.
    QList<QAction *> chosen;
    QList<int> closed;
};

TEST_F(InserterToolbarsTest, MenusAndSubmenusFollowTheItems)
{
    // Between them the items cover nested submenus, names that differ only in case, a separator
    // and two items with a hint but no caption. Their order matters: "five" is the seventh
    // element, which is why it is looked up as items[6] below.
    writeConfig(0, R"(<tag menu="Tags" submenu="A->B" caption="one"/>
<tag menu="Tags" submenu="A->C" caption="two"/>
<tag menu="tags" submenu="a->c" caption="three"/>
<tag menu="tags" caption="four"/>
<tag menu="Tags" submenu="A" hint="All about A" image="41"/>
<tag menu="Tags" caption="x" flags="4"/>
<tag menu="Tags" caption="five" hint="a &amp; b" shiftprependtext="&lt;p&gt;"/>
<tag menu="tags" hint="Lower case"/>)");
    prg->ifc->textInserterFlags = 0x1;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    QToolBar *bar = toolbars->toolbar(0);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->objectName(), u"TagInserterMenuSPX"_qs);
    EXPECT_EQ(bar->windowTitle(), u"HTML Inserter"_qs);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(titles(bar), (QStringList{u"Tags"_qs, u"tags"_qs}));
    EXPECT_EQ(bar->actions().last()->statusTip(), u"Lower case"_qs) << "a drop-down's button is decorated unopened";
    QMenu *tags = submenu(bar, u"Tags"_qs);
    ASSERT_TRUE(tags);
    // "A" appears once although several items name it, and the separator keeps its place in the
    // order. The bullet is on "five", which has a text to prepend with Shift.
    EXPECT_EQ(titles(tags), (QStringList{u"A"_qs, u"-"_qs, QString::fromUtf16(u"\u2022 five")}));
    QMenu *a = submenu(tags, u"A"_qs);
    ASSERT_TRUE(a);
    EXPECT_EQ(titles(a), (QStringList{u"B"_qs, u"C"_qs}));
    EXPECT_EQ(titles(submenu(a, u"C"_qs)), (QStringList{u"two"_qs, u"three"_qs}))
        << "the same menu and submenu in another case share the parent";
    // Item three has the menu "tags" too, but went into the "A" menu of "Tags" because of its
    // submenu. Only "four" is left here; the item with just a hint adds no entry.
    EXPECT_EQ(titles(submenu(bar, u"tags"_qs)), QStringList{u"four"_qs})
        << "without a submenu another case starts its own menu";
    EXPECT_EQ(a->menuAction()->statusTip(), u"All about A"_qs) << "an item without a caption decorates";
    QAction *five = tags->actions().last();
    EXPECT_EQ(five->statusTip(), u"a && b (SHIFT prepends \"<p>\")"_qs);
    EXPECT_EQ(InserterToolbars::itemOf(five), toolbars->items(0)->items[6]);
    EXPECT_EQ(toolbars->visibleInserterOf(five), 0);

    five->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first(), five);
    // Selecting an entry shows its hint as the toolbar's title, with the single ampersand as
    // stored, and deselecting it brings the inserter's own title back.
    toolbars->inserterItemSelect(five, true);
    EXPECT_EQ(bar->windowTitle(), u"a & b"_qs) << "the item's own hint";
    toolbars->inserterItemSelect(five, false);
    EXPECT_EQ(bar->windowTitle(), u"HTML Inserter"_qs);
    // A missing item list or a missing parent is refused with an exception before anything is
    // built.
    EXPECT_THROW(InserterToolbars::ConstructMenu2(bar, nullptr, {}), JyxException);
    EXPECT_THROW(InserterToolbars::ConstructMenu2(nullptr, toolbars->items(0), {}), JyxException);
}

TEST_F(InserterToolbarsTest, ADropDownOpenedByItsButtonShowsItsEntries)
{
    writeConfig(0, R"(<tag menu="Tags" submenu="A" caption="one"/>
<tag menu="Tags" caption="two"/>)");
    prg->ifc->textInserterFlags = 0x1;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    QToolBar *bar = toolbars->toolbar(0);
    ASSERT_TRUE(bar);
    QMenu *tags = bar->actions().value(0)->menu();
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->actions().value(0)));
    ASSERT_TRUE(tags && button);
    QStringList shown;
    // showMenu() does not return until the menu closes, so the check has to be queued beforehand.
    // The timer fires inside the menu's own event loop, notes the entries and closes the menu;
    // without the close the test would hang.
    QTimer::singleShot(0, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = titles(menu);
            menu->close();
        }
    });
    button->showMenu();
    EXPECT_EQ(shown, (QStringList{u"A"_qs, u"two"_qs}));
    ASSERT_TRUE(submenu(tags, u"A"_qs));
    EXPECT_EQ(titles(submenu(tags, u"A"_qs)), QStringList{u"one"_qs});
    // The signal comes with every opening, so the code that makes the entries must notice that
    // they are already there.
    emit tags->aboutToShow();
    EXPECT_EQ(titles(tags), (QStringList{u"A"_qs, u"two"_qs})) << "opened again, the entries are not made twice";
}

TEST_F(InserterToolbarsTest, TheVisibleWordShowsAndHides)
{
    for (int i = 0; i < 5; ++i)
        writeConfig(i, "<tag menu=\"M\" caption=\"c\"/>");
    // The bits are ids and not positions: 0x2 belongs to inserter 1, but 0x1000 belongs to
    // inserter 4. Code that needs an index has to go through findInserterById(), which gives -1
    // for an id that no inserter has.
    prg->ifc->textInserterFlags = 0x2 | 0x1000;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    EXPECT_FALSE(toolbars->toolbar(0));
    ASSERT_TRUE(toolbars->toolbar(1));
    ASSERT_TRUE(toolbars->toolbar(4));
    EXPECT_EQ(toolbars->findInserterById(0x1000), 4);
    EXPECT_EQ(toolbars->findInserterById(0x8), -1);
    prg->ifc->textInserterFlags = 0x2;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    EXPECT_TRUE(toolbars->toolbar(4)) << "hiding keeps the toolbar";
    EXPECT_FALSE(toolbars->toolbar(4)->isVisible());
    // The entry still exists and can be reached while its toolbar is hidden, so code that handles
    // a chosen entry has to check visibleInserterOf() first.
    QAction *entry = submenu(toolbars->toolbar(4), u"M"_qs)->actions().first();
    EXPECT_EQ(toolbars->visibleInserterOf(entry), -1) << "items of a hidden toolbar do nothing";

    toolbars->toolbar(1)->toggleViewAction()->trigger(); // the user closes it
    // Only the toolbar closed through its own action is reported. Toolbar 4, hidden above by
    // changing the word, does not appear in the list.
    EXPECT_EQ(closed, QList<int>{1});
}

TEST_F(InserterToolbarsTest, ALoadFailureIsSilentUntilTheEngineConfigurationIsLoaded)
{
    qxtest::RecordingResponder boxes;
    prg->ifc->textInserterFlags = 0x1;
    // No cfg0.txt has been written yet, so the load fails. As the engine configuration is not
    // loaded at this point, no message appears and the visible bit stays set for a later try.
    toolbars->update2(0, InserterToolbars::kShow);
    EXPECT_FALSE(toolbars->toolbar(0));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(prg->ifc->textInserterFlags, 0x1u) << "tried again later";

    // From here on the engine configuration counts as loaded, so a failure is reported. The handle
    // goes back to -1 at the end, before TearDown() destroys the program object.
    prg->vol->engineConfigHandle = 1;
    writeConfig(0, "");
    QFile::remove(tempPath(u"cfg0.txt"_qs));
    writeFile(u"cfg0.txt"_qs, "<something/>");
    toolbars->update2(0, InserterToolbars::kShow);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Failed to Load Inserter Configuration"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Error loading inserter configuration file."_qs);
    EXPECT_EQ(boxes.last().content, u"Failed to load inserter configuration file \""_qs + tempPath(u"cfg0.txt"_qs) +
                                        u"\".\n\nMake sure that the file exists and that it is in the correct "
                                        u"format.\n\nError(s): 2004120701: can't find \"pyxtaginserterconfiguration\" "
                                        u"tag"_qs);
    // Clearing the bit means that later updates do not try the broken file again and repeat the
    // message.
    EXPECT_EQ(prg->ifc->textInserterFlags, 0u) << "marked hidden";
    prg->vol->engineConfigHandle = -1;
}

TEST_F(InserterToolbarsTest, AReloadKeepsTheMenusWhenTheFileBroke)
{
    qxtest::RecordingResponder boxes;
    prg->vol->engineConfigHandle = 1;
    prg->ifc->textInserterFlags = 0x1;
    writeConfig(0, "<tag menu=\"Old\" caption=\"a\"/>");
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    ASSERT_TRUE(toolbars->toolbar(0));
    writeFile(u"cfg0.txt"_qs, "<pyxtaginserterconfiguration><tag caption=\"broken\"");
    // A failed reload gives one message but changes nothing else. Unlike a failed first load, it
    // also leaves the visible bit set, because the old menus can still be used.
    toolbars->reload(0);
    EXPECT_EQ(boxes.count(), 1);
    ASSERT_TRUE(toolbars->toolbar(0));
    EXPECT_EQ(titles(toolbars->toolbar(0)), QStringList{u"Old"_qs});
    EXPECT_TRUE(toolbars->toolbar(0)->isVisible());
    EXPECT_EQ(prg->ifc->textInserterFlags, 0x1u);

    writeConfig(0, "<tag menu=\"New\" caption=\"b\"/>");
    // A QPointer becomes null when its object is deleted. That proves the toolbar was replaced and
    // not refilled, which comparing plain addresses could miss if the new one got the same
    // address.
    QPointer<QToolBar> before = toolbars->toolbar(0);
    toolbars->reload(0);
    EXPECT_FALSE(before) << "rebuilt";
    ASSERT_TRUE(toolbars->toolbar(0));
    EXPECT_EQ(titles(toolbars->toolbar(0)), QStringList{u"New"_qs});
    EXPECT_TRUE(toolbars->toolbar(0)->isVisible());
    prg->vol->engineConfigHandle = -1;
}

TEST_F(InserterToolbarsTest, AReloadOfAHiddenInserterBuildsNoToolbar)
{
    qxtest::RecordingResponder boxes;
    prg->vol->engineConfigHandle = 1;
    writeConfig(1, "<tag menu=\"Old\" caption=\"a\"/>");
    prg->ifc->textInserterFlags = 0;
    // The file is fine, but the word does not ask for this inserter, so reloading must not make it
    // appear.
    toolbars->reload(1);
    EXPECT_FALSE(toolbars->toolbar(1)) << "never shown: nothing built";

    prg->ifc->textInserterFlags = 0x2;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    ASSERT_TRUE(toolbars->toolbar(1));
    prg->ifc->textInserterFlags = 0;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    writeConfig(1, "<tag menu=\"New\" caption=\"b\"/>");
    // The toolbar exists here but is hidden. Reloading removes it, so its old menu cannot come
    // back, and the new file is read once the bit is set again.
    toolbars->reload(1);
    EXPECT_FALSE(toolbars->toolbar(1)) << "hidden: the toolbar goes and none is built";
    EXPECT_EQ(prg->ifc->textInserterFlags, 0u);

    prg->ifc->textInserterFlags = 0x2;
    toolbars->updateInserters(InserterToolbars::kShowWanted);
    ASSERT_TRUE(toolbars->toolbar(1));
    EXPECT_EQ(titles(toolbars->toolbar(1)), QStringList{u"New"_qs}) << "read when shown again";
    EXPECT_EQ(boxes.count(), 0);
    prg->vol->engineConfigHandle = -1;
}

TEST_F(InserterToolbarsTest, ShippedFilesAreCopiedOnceAndAllRead)
{
    QStringList names;
    for (uint32_t i = 0; i < prg->vol->inserters.inarray; ++i)
        names.append(prg->vol->inserters.items[i]->defaultFileName.toQString());
    const QString folder = tempPath(u"data"_qs);
    // One of the five files is already in the folder, so only four are copied and this one must
    // keep its content.
    writeFile(u"data/userinsertercfg.txt"_qs, "mine");
    const QStringList copied = installDefaultInserterFiles(folder, names);
    EXPECT_EQ(copied.size(), 4);
    EXPECT_FALSE(copied.contains(u"userinsertercfg.txt"_qs));
    EXPECT_EQ(readFile(folder + u"/userinsertercfg.txt"_qs), QByteArray("mine")) << "never over a user's file";
    EXPECT_TRUE(installDefaultInserterFiles(folder, names).isEmpty()) << "once";
    // The copies are there for the user to edit, but copying a file can carry over read-only
    // permissions from its source.
    EXPECT_TRUE(QFileInfo(folder + u"/taginsertercfg.txt"_qs).isWritable());
    for (const QString &name : names) {
        std::unique_ptr<PointerArrayManagerT<ticlass>> items;
        ErrorStoreW errors;
        EXPECT_EQ(inserters::readConfiguration(StrStoreW(shippedInserterFolder() + u'/' + name), items, errors), 0)
            << name.toStdString();
        // A failed EXPECT above does not stop the loop, so the list may be null here and is tested
        // before its count is read.
        EXPECT_GT(items ? items->inarray : 0u, 5u) << name.toStdString();
    }
}

TEST_F(InserterToolbarsTest, TheDefaultFileIsReadWhereItShipsUntilCopied)
{
    const QString folder = tempPath(u"data"_qs);
    const QString shipped = shippedInserterFolder() + u"/taginsertercfg.txt"_qs;
    const QString own = writeFile(u"own.txt"_qs, "x");
    struct Row {
        const char *name;
        QString configFile;
        QString expected;
    };
    // The shipped file stands in only when the path, once cleaned, is this inserter's own default
    // name in the data folder and no file is there. A missing file elsewhere comes back unchanged,
    // so it is not silently replaced by the default.
    const Row rows[] = {
        {"the default file, not copied yet", folder + u"/taginsertercfg.txt"_qs, shipped},
        {"the same, written unclean", folder + u"//./taginsertercfg.txt"_qs, shipped},
        {"another file of the user's", own, own},
        {"a missing file elsewhere", tempPath(u"gone.txt"_qs), tempPath(u"gone.txt"_qs)},
        {"another inserter's default name", folder + u"/cssinsertercfg.txt"_qs, folder + u"/cssinsertercfg.txt"_qs},
    };
    for (const Row &row : rows)
        EXPECT_EQ(inserterFileToRead(row.configFile, folder, u"taginsertercfg.txt"_qs), row.expected) << row.name;
    EXPECT_FALSE(QFile::exists(folder + u"/taginsertercfg.txt"_qs)) << "reading copies nothing";

    // The same path as in the first row now gives another answer, because the choice depends on
    // whether the file exists at the time of the call.
    writeFile(u"data/taginsertercfg.txt"_qs, "edited");
    EXPECT_EQ(inserterFileToRead(folder + u"/taginsertercfg.txt"_qs, folder, u"taginsertercfg.txt"_qs),
              folder + u"/taginsertercfg.txt"_qs)
        << "the user's copy once it exists";
}

} // namespace
