/*
 * Checks the menu and command tables against what CommandRegistry builds from them: names, keys,
 * menu contents, handlers and icons. Each fixture builds a registry on its own QMainWindow before
 * the test body runs. The table tests walk menuRows(), commandRows() or sharedItems() and look up
 * the action or menu by the row's name, so a new row is covered without a new test. The icon tests
 * hand the registry an IconTheme and read lookedUp() to see when a name was searched for and how
 * often.
 */
#include "mainwindow/commands/commandids.h"
#include "mainwindow/commands/commandtable.h"
#include "mainwindow/commands/icontheme.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// Where two commands claim one key, the first listed keeps it.
const ShortcutClash kExpectedClashes[] = {
    {u"Ctrl+C"_qs, u"EditorPopupCopy"_qs, u"GenericEditPopupCopy"_qs},
    {u"Ctrl+V"_qs, u"EditorPopupPaste"_qs, u"GenericEditPopupPaste"_qs},
    {u"Ctrl+X"_qs, u"EditorPopupCut"_qs, u"GenericEditPopupCut"_qs},
    {u"Alt+F6"_qs, u"ToolsValidateAll"_qs, u"ViewLog"_qs},
};

// The registry is declared after the window and is therefore destroyed first, while the window it
// was built on still exists.
class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override { registry.build(&window); }
    QMainWindow window;
    CommandRegistry registry;
};

TEST_F(CommandTableTest, EveryNameIsUniqueAndBuilt)
{
    // Menus and commands share one set, so a command named like a menu fails as well as two equal
    // commands.
    std::set<std::string> names;
    for (const MenuRow &m : menuRows()) {
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        // Fatal, because the next line uses the pointer.
        ASSERT_TRUE(registry.menu(m.name)) << m.name;
        EXPECT_EQ(registry.menu(m.name)->objectName(), QString::fromUtf8(m.name));
    }
    for (const CommandRow &c : commandRows()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        QAction *a = registry.action(c.name);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->objectName(), QString::fromUtf8(c.name));
        // findChildren searches the window's whole object tree, so this fails both for an action
        // outside the tree and for a second one of the same name.
        EXPECT_EQ(window.findChildren<QAction *>(QString::fromUtf8(c.name)).size(), 1) << c.name;
    }
}

TEST_F(CommandTableTest, EachShortcutIsHeldOnceExceptTheListedClashes)
{
    std::map<QString, QString> holders;
    for (const CommandRow &c : commandRows()) {
        const QString keys = registry.action(c.name)->shortcut().toString(QKeySequence::PortableText);
        // Many actions may have no key. The loser of a listed clash must come by here without one,
        // or its key would be found twice below.
        if (keys.isEmpty())
            continue;
        // try_emplace leaves the first holder in place, so the failure message can name both
        // commands.
        auto [it, fresh] = holders.try_emplace(keys, QString::fromUtf8(c.name));
        EXPECT_TRUE(fresh) << keys.toStdString() << " held by " << it->second.toStdString() << " and " << c.name;
    }
    QList<ShortcutClash> expected(std::begin(kExpectedClashes), std::end(kExpectedClashes));
    // Joins the three parts into one string, such as "Ctrl+C" followed by the keeper's and the
    // loser's names. Both lists are then sorted, so the order in which clashes were found does not
    // matter, but a missing or additional clash does.
    auto key = [](const ShortcutClash &c) { return c.shortcut + c.keeper + c.loser; };
    QStringList want, got;
    for (const ShortcutClash &c : expected)
        want.append(key(c));
    for (const ShortcutClash &c : registry.clashes())
        got.append(key(c));
    want.sort();
    got.sort();
    EXPECT_EQ(got, want);
}

// The keys every Linux editor gives these commands; the Edit menu shows the
// keys its text controls take themselves in its key column, not in its
// texts, and its buttons and tips name them.
TEST_F(CommandTableTest, EverydayKeysAndTheKeysTheEditMenuShows)
{
    const struct {
        const char *command;
        const char *keys;
    } owned[] = {
        {cmd::FileNew, "Ctrl+N"},       {cmd::FileSaveAs, "Ctrl+Shift+S"}, {cmd::FileSaveAll, "Ctrl+L"},
        {cmd::FilePrintPreview, "Ctrl+Shift+P"}, {cmd::FileExit, "Ctrl+Q"},
    };
    for (const auto &row : owned)
        EXPECT_EQ(registry.action(row.command)->shortcut(), QKeySequence(QString::fromLatin1(row.keys)))
            << row.command;
    // In a menu text, Qt draws what follows the tab in the key column without making it a
    // shortcut, and "&" marks the access key. The button text must carry neither.
    const struct {
        const char *command;
        const char16_t *text;
        const char16_t *button;
        const char16_t *tip;
    } shown[] = {
        {cmd::EditCut, u"Cu&t\tCtrl+X", u"Cut", u"Cut (Ctrl+X)"},
        {cmd::EditCopy, u"&Copy\tCtrl+C", u"Copy", u"Copy (Ctrl+C)"},
        {cmd::EditPaste, u"&Paste\tCtrl+V", u"Paste", u"Paste (Ctrl+V)"},
    };
    for (const auto &row : shown) {
        QAction *a = registry.action(row.command);
        EXPECT_EQ(a->text(), QString::fromUtf16(row.text)) << row.command;
        EXPECT_EQ(a->iconText(), QString::fromUtf16(row.button)) << row.command;
        EXPECT_EQ(a->toolTip(), QString::fromUtf16(row.tip)) << row.command;
        EXPECT_TRUE(a->shortcut().isEmpty()) << row.command << ": the focused control takes its key";
    }
}

// The table is parsed as Qt's portable text: a row in any other spelling
// would silently lose its key.
TEST_F(CommandTableTest, EveryShortcutIsPortableTextOfOneKeySequence)
{
    for (const CommandRow &c : commandRows()) {
        // An empty string in the table means that the command has no key.
        if (!*c.shortcut)
            continue;
        const QString text = QString::fromUtf8(c.shortcut);
        const QKeySequence portable(text, QKeySequence::PortableText);
        EXPECT_FALSE(portable.isEmpty()) << c.name << ": " << c.shortcut;
        // Native text depends on the platform and the loaded translations. Equality shows that the
        // spelling means the same key read either way.
        EXPECT_EQ(portable, QKeySequence(text, QKeySequence::NativeText)) << c.name << ": " << c.shortcut;
    }
}

TEST_F(CommandTableTest, NoShortcutTakesAMenuBarMnemonic)
{
    std::map<QString, QString> mnemonics;
    for (const MenuRow &m : menuRows()) {
        if (std::string_view(m.parent) != "MenuBar")
            continue;
        // Qt turns the letter after "&" into an Alt key: a title such as "&File" would give Alt+F.
        const QKeySequence key = QKeySequence::mnemonic(QString::fromUtf8(m.title));
        // Fatal, so that no empty key enters the map. The loop below relies on this: a command
        // without a shortcut looks up an empty string and must not find it.
        ASSERT_FALSE(key.isEmpty()) << m.name << " has an access key";
        mnemonics.emplace(key.toString(QKeySequence::PortableText), QString::fromUtf8(m.name));
    }
    for (const CommandRow &c : commandRows()) {
        const QString keys = registry.action(c.name)->shortcut().toString(QKeySequence::PortableText);
        const auto it = mnemonics.find(keys);
        // The streamed message is evaluated only when the check fails, so the iterator is not
        // dereferenced when it is the end.
        EXPECT_TRUE(it == mnemonics.end())
            << c.name << " takes " << keys.toStdString() << " from the menu " << it->second.toStdString();
    }
}

TEST_F(CommandTableTest, OnlyBoundCommandsAreEnabled)
{
    int runs = 0;
    const CommandBinding bindings[] = {{cmd::FileExit, [&runs] { ++runs; }}, {"NoSuchCommand", [] {}}};
    // A name that is not in the table does not stop the binding; bind() returns it, and the known
    // command is bound all the same.
    EXPECT_EQ(registry.bind(bindings), QStringList{u"NoSuchCommand"_qs});
    for (const CommandRow &c : commandRows())
        EXPECT_EQ(registry.action(c.name)->isEnabled(), std::string_view(c.name) == cmd::FileExit) << c.name;
    registry.action(cmd::FileExit)->trigger();
    EXPECT_EQ(runs, 1);
    // Enabling a command without a handler has no effect, while a bound one can still be switched
    // off.
    registry.setEnabled(cmd::FileSave, true);
    EXPECT_FALSE(registry.action(cmd::FileSave)->isEnabled());
    registry.setEnabled(cmd::FileExit, false);
    EXPECT_FALSE(registry.action(cmd::FileExit)->isEnabled());
}

// A command bound again runs its new handler, once per trigger.
TEST_F(CommandTableTest, BindingACommandAgainReplacesItsHandler)
{
    int first = 0;
    int second = 0;
    const CommandBinding once[] = {{cmd::FileExit, [&first] { ++first; }}};
    const CommandBinding again[] = {{cmd::FileExit, [&second] { ++second; }}};
    registry.bind(once);
    registry.bind(again);
    registry.action(cmd::FileExit)->trigger();
    // If the old handler stayed connected beside the new one, this would be 1.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(registry.isBound(cmd::FileExit));
}

TEST_F(CommandTableTest, CommandsSitInTheirMenusAndHiddenOnesOnlyOnTheWindow)
{
    for (const CommandRow &c : commandRows()) {
        QAction *a = registry.action(c.name);
        EXPECT_TRUE(window.actions().contains(a)) << c.name;
        // "Hidden" in the menu column marks a command that no menu shows. Its only associated
        // object is then the window, which keeps its shortcut working.
        if (std::string_view(c.menu) == "Hidden") {
            EXPECT_TRUE(a->associatedObjects().size() == 1) << c.name;
        } else {
            EXPECT_TRUE(registry.menu(c.menu)->actions().contains(a)) << c.name;
        }
    }
    // A command a second menu shows is the same item there, after that
    // menu's own, and stays in its own menu.
    for (const SharedItem &s : sharedItems()) {
        QAction *a = registry.action(s.command);
        ASSERT_TRUE(a) << s.command;
        const QList<QAction *> items = registry.menu(s.menu)->actions();
        EXPECT_TRUE(items.contains(a)) << s.command << " in " << s.menu;
        // Finds the command's own row, since a shared item names only the second menu.
        const auto own = std::find_if(commandRows().begin(), commandRows().end(),
                                      [&s](const CommandRow &c) { return std::string_view(c.name) == s.command; });
        // Fatal, because the iterator is dereferenced next.
        ASSERT_NE(own, commandRows().end());
        EXPECT_NE(std::string_view(own->menu), s.menu) << s.command << " is already in " << s.menu;
        EXPECT_TRUE(registry.menu(own->menu)->actions().contains(a)) << s.command;
        for (const CommandRow &c : commandRows()) {
            if (std::string_view(c.menu) == s.menu) {
                // indexOf gives -1 for a missing item, which would pass here; the first loop has
                // already checked that each command is in its menu.
                EXPECT_LT(items.indexOf(registry.action(c.name)), items.indexOf(a)) << c.name << " before " << s.command;
            }
        }
    }
}

// Editors begin File with New and Open and Edit with Undo, Redo and the
// clipboard; the submenus sit beside the commands they belong with, and no
// item is lost on the way.
TEST_F(CommandTableTest, FileAndEditBeginWithTheirEverydayCommands)
{
    const struct {
        const char *menu;
        QStringList items;
    } menus[] = {
        {cmd::MainFileSubmenu,
         {u"FileNew"_qs, u"FileNewFromTemplateItem"_qs, u"FileOpen"_qs, u"FileOpenWithEncoding"_qs,
          u"FileOpenFromTheWeb"_qs, u"FileOpenRecentFileItem"_qs, u"FileOpenFromRecentFolderItem"_qs,
          u"FileReload"_qs, u"FileReloadAll"_qs, u"FileClose"_qs, u"FileCloseAll"_qs, u"FileCloseComplete"_qs,
          u"FileSave"_qs, u"FileSaveWithEncoding"_qs, u"FileSaveAs"_qs, u"FileSaveAsToRecentFolderItem"_qs,
          u"FileSaveAll"_qs, u"FileSaveCopy"_qs, u"FileCopyPathToClipboard"_qs, u"FileOpenFileLocation"_qs,
          u"FilePrint"_qs, u"FilePrintPreview"_qs, u"FilePageSetup"_qs, u"FilePrinterSetup"_qs,
          u"FilePrintOptionsSubmenuItem"_qs, u"FileExit"_qs}},
        {cmd::Edit1,
         {u"EditUndo"_qs, u"EditRedo"_qs, u"EditCut"_qs, u"EditCopy"_qs, u"EditPaste"_qs, u"EditSelectAll"_qs,
          u"EditGoToLine"_qs, u"EditUndoLastMajorChange"_qs, u"EditRedoLastMajorChange"_qs, u"EditSelectionItem"_qs,
          u"EditAdvancedItem"_qs, u"EditToggleBookmarkItem"_qs, u"EditGotoBookmarkItem"_qs, u"EditFoldItem"_qs}},
    };
    for (const auto &row : menus) {
        // Names are compared in order and in full. An action without a name, such as a plain
        // separator, would add an empty string and fail.
        QStringList items;
        for (const QAction *item : registry.menu(row.menu)->actions())
            items.append(item->objectName());
        EXPECT_EQ(items, row.items) << row.menu;
    }
}

// A menu gets its items when it first opens; opened from the bar and down
// through its submenus, as a user reaches it, it shows what menu() gives,
// item for item. Keys work before any menu was opened.
TEST_F(CommandTableTest, AMenuOpenedShowsTheItemsMenuGives)
{
    // A second registry on its own window, on which menu() is never called. It is filled only by
    // opening, and the fixture's registry supplies the lists to compare with.
    QMainWindow other;
    CommandRegistry opened;
    opened.build(&other);
    for (const CommandRow &c : commandRows()) {
        // Commands that lost their key in a clash are passed over. The check comes before the
        // first menu is opened, so the keys cannot depend on one.
        if (*c.shortcut && !opened.action(c.name)->shortcut().isEmpty())
            EXPECT_TRUE(other.actions().contains(opened.action(c.name))) << c.name << ": its key needs no menu";
    }
    // Each menu as the user reaches it: a bar's menu or a popup at once,
    // a submenu through the item its opened parent shows.
    std::map<std::string, QMenu *> reached;
    // Works in a single pass only because the table lists a parent before its submenus.
    for (const MenuRow &m : menuRows()) {
        const std::string_view parent = m.parent;
        QMenu *menu = nullptr;
        if (parent == "MenuBar" || parent == "Popup") {
            menu = opened.lazyMenu(m.name);
        } else {
            // Fatal, because reached[] would otherwise insert a null menu for the unknown parent
            // and the loop would use it.
            ASSERT_TRUE(reached.count(m.parent)) << m.name << " listed before its parent";
            // A submenu's item is named after the menu with "Item" added, as
            // FilePrintOptionsSubmenu gives FilePrintOptionsSubmenuItem.
            for (QAction *item : reached[m.parent]->actions())
                if (item->objectName() == QString::fromUtf8(m.name) + u"Item"_qs)
                    menu = item->menu();
        }
        ASSERT_TRUE(menu) << m.name << " is not reached from " << m.parent;
        // Sending the signal by hand fills the menu without a window on the screen. It must come
        // before the menu's own submenus are looked for.
        emit menu->aboutToShow();
        reached[m.name] = menu;
    }
    for (const MenuRow &m : menuRows()) {
        QStringList want;
        QStringList got;
        for (const QAction *item : registry.menu(m.name)->actions())
            want.append(item->objectName());
        for (const QAction *item : reached[m.name]->actions())
            got.append(item->objectName());
        EXPECT_EQ(got, want) << m.name;
    }
}

// Icons are looked up for what the user sees: a menu's when it first
// opens, each name once however many commands and menus show it.
class CommandIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList paths = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_qs,
                                                            QStandardPaths::LocateDirectory);
        // Looks for a breeze folder in each icon directory. Skipping in SetUp also skips the test
        // body, so the tests never meet the unset icons pointer.
        if (!std::any_of(paths.begin(), paths.end(), [](const QString &p) { return QDir(p).exists(u"breeze"_qs); }))
            GTEST_SKIP() << "the Breeze icon theme is not installed (scripts/setup installs it)";
        // Shared with the registry, so the test can read the lookups that the registry causes.
        icons = std::make_shared<IconTheme>(paths, u"breeze"_qs, QString());
        registry.build(&window, icons);
    }

    // Opens the menu as the user does and closes it again.
    static void open(QMenu *menu)
    {
        // popup() returns at once, unlike exec(), so the menu can be checked and hidden without
        // user input.
        menu->popup(QPoint(0, 0));
        EXPECT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        menu->hide();
    }

    std::shared_ptr<IconTheme> icons;
    QMainWindow window;
    CommandRegistry registry;
};

TEST_F(CommandIconsTest, AMenuLooksUpItsIconsWhenItFirstOpens)
{
    // Later counts mean something only if the list starts empty.
    EXPECT_EQ(icons->lookedUp(), QStringList()) << "building looks nothing up";
    QAction *exit = registry.action(cmd::FileExit);
    EXPECT_TRUE(exit->icon().isNull());

    open(registry.menu(cmd::MainFileSubmenu));
    EXPECT_EQ(icons->lookedUp().count(u"application-exit"_qs), 1);
    // An icon can be set and still have no picture, so a pixmap is asked for at two sizes.
    EXPECT_FALSE(exit->icon().pixmap(16, 16).isNull());
    EXPECT_FALSE(exit->icon().pixmap(22, 22).isNull());
    EXPECT_TRUE(registry.action(cmd::EditCut)->icon().isNull()) << "the Edit menu has not opened";
    EXPECT_FALSE(icons->lookedUp().contains(u"edit-cut"_qs));
}

TEST_F(CommandIconsTest, ANameIsLookedUpOnceForEveryCommandAndMenuThatShowsIt)
{
    // Two menus are listed twice, so opening one again is covered as well as sharing a name
    // between menus.
    for (const char *menu : {cmd::Edit1, cmd::EditorPopupMenu, cmd::GenericEditPopup, cmd::Edit1, cmd::MainFileSubmenu,
                             cmd::MainFileSubmenu})
        open(registry.menu(menu));
    for (const QString &name : {u"edit-cut"_qs, u"edit-copy"_qs, u"edit-paste"_qs, u"document-new"_qs})
        EXPECT_EQ(icons->lookedUp().count(name), 1) << name.toStdString();
    // Copies of one QIcon share a cache key, while an icon loaded separately would have another.
    // Equal keys therefore show that one lookup served all three commands.
    const qint64 cut = registry.action(cmd::EditCut)->icon().cacheKey();
    EXPECT_EQ(registry.action(cmd::EditorPopupCut)->icon().cacheKey(), cut);
    EXPECT_EQ(registry.action(cmd::GenericEditPopupCut)->icon().cacheKey(), cut);
    // A borrower of a command's icon gets the same one.
    EXPECT_EQ(registry.icon(cmd::EditorPopupCut).cacheKey(), cut);
    // Checked again, since borrowing the icon must not search for it either.
    EXPECT_EQ(icons->lookedUp().count(u"edit-cut"_qs), 1);
}

// A toolbar shows its icons at once; the menus it shares commands with
// look up nothing more.
TEST_F(CommandIconsTest, AToolbarShowsItsIconsAtOnce)
{
    QToolBar bar;
    for (const char *command : {cmd::FileNew, cmd::FileOpen, cmd::EditUndo})
        bar.addAction(registry.action(command));
    // The bar itself is never shown, so the icons must come from this call.
    registry.showIcons(&bar);
    for (const char *command : {cmd::FileNew, cmd::FileOpen, cmd::EditUndo})
        EXPECT_FALSE(registry.action(command)->icon().pixmap(22, 22).isNull()) << command;
    const QStringList before = icons->lookedUp();
    // The exact list shows that nothing else was searched for, and that lookups follow the order
    // of the buttons.
    EXPECT_EQ(before, (QStringList{u"document-new"_qs, u"document-open"_qs, u"edit-undo"_qs}));
    // The File menu holds two of the bar's three commands, whose names must not be looked up
    // again.
    open(registry.menu(cmd::MainFileSubmenu));
    for (const QString &name : before)
        EXPECT_EQ(icons->lookedUp().count(name), 1) << name.toStdString();
}

} // namespace
