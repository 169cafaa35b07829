/*
 * The main window's commands as one table: every menu and every command of
 * commandids.h becomes a QMenu or a QAction named after it, built by one
 * loop. Handlers are bound afterwards by object name, in lists that each
 * concern keeps in its own file; a command without a handler stays
 * disabled, so nothing looks enabled and does nothing.
 */
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class IconTheme;
class QAction;
class QMainWindow;
class QMenu;
class QWidget;

struct MenuRow {
    const char *parent; // "MenuBar", "Popup" or another menu's name
    const char *name;
    const char *title;
};

struct CommandRow {
    const char *menu; // a menu's name, or "Hidden" for a window-only action
    const char *name;
    const char *text;
    const char *shortcut; // Qt's portable text; empty for none
};

// Where a submenu's item sits in its parent menu: after the command or
// submenu named after.
struct SubmenuPlace {
    const char *submenu;
    const char *after;
};

// A command that a second menu shows besides its own.
struct SharedItem {
    const char *menu;
    const char *command;
};

// The rows of commandids.h, in their order.
std::span<const MenuRow> menuRows();
std::span<const CommandRow> commandRows();
std::span<const SubmenuPlace> submenuPlaces();
std::span<const SharedItem> sharedItems();

// One handler for the command of that object name.
struct CommandBinding {
    const char *name;
    std::function<void()> handler;
};

// The hint (status tip) of a command or of a menu's item.
struct CommandHint {
    const char *command;
    const char16_t *hint;
};

// A shortcut claimed by a later row while an earlier one holds it.
struct ShortcutClash {
    QString shortcut;
    QString keeper;
    QString loser;
};

class CommandRegistry {
public:
    // Builds every action as a child of window, added to the window (so its
    // shortcut works whether or not a menu holds it) and disabled, and the
    // menus of the menu bar and the popups. A menu gets its items, its
    // submenus made, when it first opens or is first asked for by menu():
    // the same items in the same order either way. Shortcuts are given in
    // row order; a taken one is recorded as a clash and not given again.
    // The actions get their icons from icons when first shown: those in a
    // menu as the menu opens, those of a toolbar through showIcons().
    void build(QMainWindow *window, std::shared_ptr<IconTheme> icons);
    // The same with the desktop's icon theme.
    void build(QMainWindow *window);

    // Gives the commands among the widget's actions that have no icon yet
    // the icons of their names.
    void showIcons(const QWidget *where);

    // The icon of a command, given to its action now; null for a command
    // without one.
    QIcon icon(const char *command);

    // An icon of the theme the commands' icons come from.
    QIcon themeIcon(const QString &name);

    // Binds each handler to its command, which becomes enabled. Returns the
    // names that match no command (a mistake in the caller's list).
    QStringList bind(std::span<const CommandBinding> bindings);

    // Gives each named command, or each named menu's item, its hint.
    void setHints(std::span<const CommandHint> hints);

    // Enables or disables a bound command; an unbound one stays disabled.
    void setEnabled(const char *name, bool enabled);

    QAction *action(const char *name) const;
    // The menu of that name with its items; null for an unknown name.
    QMenu *menu(const char *name);
    // The same menu, whose items may come only when it first opens: for
    // listening to it, showing it or setting its own item, not for reading
    // or changing its items.
    QMenu *lazyMenu(const char *name) { return menuObject(name); }
    // Runs edit on the named menu once it has its items: now if it has
    // them, else right after they come. A menu's edits run in the order
    // given.
    void whenFilled(const char *name, std::function<void(QMenu *)> edit);
    bool isBound(const char *name) const;
    const QList<ShortcutClash> &clashes() const { return m_clashes; }

private:
    // Gives a command's action without an icon the icon of its name.
    void giveIcon(QAction *item);
    // The menu of that name, made (without its items) if it was not yet.
    QMenu *menuObject(std::string_view name);
    // Gives the menu its submenus' items and its commands, once.
    void fill(std::string_view name);
    void placeSubmenus(std::string_view parent);

    QMainWindow *m_window = nullptr;
    std::shared_ptr<IconTheme> m_icons;
    // Found by a name's characters as they are, without a string made for
    // each of the many look-ups of a start and of every idle pass.
    std::map<std::string, QAction *, std::less<>> m_actions;
    std::map<std::string, QMenu *, std::less<>> m_menus;
    std::set<std::string, std::less<>> m_filled;
    std::map<std::string, std::vector<std::function<void(QMenu *)>>, std::less<>> m_edits;
    std::map<std::string, std::function<void()>, std::less<>> m_handlers;
    QList<ShortcutClash> m_clashes;
};
