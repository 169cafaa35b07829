/*
 * Turns the macro lists of menus and commands into constant tables, then into actions and menus of
 * one window. Actions are made at once and stay disabled until bind() gives them a handler, while
 * a menu's items are added when it first opens or menu() asks for it. That filling adds submenu
 * items, commands and shared commands, moves the submenus to their places and then runs the edits
 * that waited. build() has to come first, since the other methods work on the window and the
 * action map it sets. Connections capture the registry itself, so it must stay in place as long as
 * its actions and menus can fire.
 */
#include "mainwindow/commands/commandtable.h"

#include "mainwindow/commands/commandicons.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/commands/icontheme.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// The # operator makes string literals of the names in the list, so the tables can be matched by
// text. Literals live as long as the program, which lets menuObject() keep a row's name pointer in
// a connection.
constexpr MenuRow kMenus[] = {
#define QX_MENU_ROW(parent, name, title) {#parent, #name, title},
    QX_MENUS(QX_MENU_ROW)
#undef QX_MENU_ROW
};

constexpr CommandRow kCommands[] = {
#define QX_COMMAND_ROW(menu, name, text, shortcut) {#menu, #name, text, shortcut},
    QX_COMMANDS(QX_COMMAND_ROW)
#undef QX_COMMAND_ROW
};

constexpr SubmenuPlace kSubmenuPlaces[] = {
#define QX_SUBMENU_PLACE_ROW(submenu, after) {#submenu, #after},
    QX_SUBMENU_PLACES(QX_SUBMENU_PLACE_ROW)
#undef QX_SUBMENU_PLACE_ROW
};

constexpr SharedItem kSharedItems[] = {
#define QX_SHARED_ITEM_ROW(menu, command) {#menu, #command},
    QX_SHARED_ITEMS(QX_SHARED_ITEM_ROW)
#undef QX_SHARED_ITEM_ROW
};

// Compares characters; == on two char pointers would compare addresses.
bool is(const char *a, const char *b) { return std::string_view(a) == b; }

const MenuRow *menuRow(std::string_view name)
{
    const auto row = std::find_if(std::begin(kMenus), std::end(kMenus), [name](const MenuRow &r) { return name == r.name; });
    // Null means no menu has that name, which is how menuObject() recognises an unknown one.
    return row == std::end(kMenus) ? nullptr : row;
}

} // namespace

std::span<const MenuRow> menuRows() { return kMenus; }
std::span<const CommandRow> commandRows() { return kCommands; }
std::span<const SubmenuPlace> submenuPlaces() { return kSubmenuPlaces; }
std::span<const SharedItem> sharedItems() { return kSharedItems; }

void CommandRegistry::build(QMainWindow *window) { build(window, IconTheme::desktop()); }

void CommandRegistry::build(QMainWindow *window, std::shared_ptr<IconTheme> icons)
{
    m_window = window;
    m_icons = std::move(icons);
    // The bar shows its menus' titles; popups are made whole, since their
    // owners show them from anywhere. Submenus wait for their parents.
    for (const MenuRow &row : kMenus) {
        if (is(row.parent, "MenuBar") || is(row.parent, "Popup"))
            menuObject(row.name);
    }
    std::map<QString, QString> holders; // shortcut -> command holding it
    for (const CommandRow &row : kCommands) {
        const QString text = QString::fromUtf8(row.text);
        auto *action = new QAction(text, window);
        action->setObjectName(QString::fromUtf8(row.name));
        // A key shown after a tab: a button and a tip name it in brackets.
        if (const qsizetype tab = text.indexOf(u'\t'); tab > 0) {
            // With "&Find\tCtrl+F", the icon text becomes "Find" and the tip "Find (Ctrl+F)". A
            // tab at position 0 is ignored, as no name would be left.
            const QString plain = text.left(tab).remove(u'&');
            action->setIconText(plain);
            action->setToolTip(plain + u" ("_qs + text.mid(tab + 1) + u')');
        }
        action->setEnabled(false);
        // Most rows have no shortcut; the others are parsed once.
        const QKeySequence sequence =
            *row.shortcut ? QKeySequence(QString::fromUtf8(row.shortcut), QKeySequence::PortableText) : QKeySequence();
        // The written-back form is the map key, so two spellings of one key, such as Ctrl+Shift+A
        // and Shift+Ctrl+A, count as the same.
        const QString keys = sequence.toString(QKeySequence::PortableText);
        if (!keys.isEmpty()) {
            // The first row keeps the key: if rows A and B both want Ctrl+S, A gets it and the
            // clash reads Ctrl+S, A, B. Giving it to both would make the shortcut ambiguous in Qt,
            // and then neither action is triggered.
            auto [it, fresh] = holders.try_emplace(keys, action->objectName());
            if (fresh)
                action->setShortcut(sequence);
            else
                m_clashes.append({keys, it->second, action->objectName()});
        }
        // The window holds every action, so its key works before any menu
        // that shows it was filled.
        window->addAction(action);
        m_actions[row.name] = action;
    }
}

// Makes a menu on first request and returns the stored one after that, so its pointer and item
// stay the same whether or not it was filled. A submenu asks for its parent first, which recursion
// creates if needed.
QMenu *CommandRegistry::menuObject(std::string_view name)
{
    if (const auto it = m_menus.find(name); it != m_menus.end())
        return it->second;
    const MenuRow *row = menuRow(name);
    if (!row)
        return nullptr;
    const QString title = QString::fromUtf8(row->title);
    QMenu *menu = nullptr;
    if (is(row->parent, "MenuBar"))
        menu = m_window->menuBar()->addMenu(title);
    else if (is(row->parent, "Popup"))
        menu = new QMenu(title, m_window);
    else
        menu = new QMenu(title, menuObject(row->parent)); // its item comes as the parent fills
    menu->setObjectName(QString::fromUtf8(row->name));
    menu->menuAction()->setObjectName(QString::fromUtf8(row->name) + u"Item"_qs);
    // Connected first, so that whoever else listens finds the items there.
    // Icons are looked up for what is shown: a menu's as it opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, name = row->name] {
        // Filling comes before icons, because showIcons() goes through the items the menu has at
        // that moment. Both run at each opening, but fill() returns at once after the first.
        fill(name);
        showIcons(menu);
    });
    m_menus.emplace(row->name, menu);
    return menu;
}

// The name must be a known menu's, as the menu is used unchecked; menu() tests for that before
// calling.
void CommandRegistry::fill(std::string_view name)
{
    // Marked as filled before any work, so an edit that calls menu() for this same menu gets it
    // back without a second set of items.
    if (!m_filled.emplace(name).second)
        return;
    QMenu *menu = menuObject(name);
    for (const MenuRow &row : kMenus) {
        // Submenu items go in ahead of the commands; one without a row in kSubmenuPlaces stays at
        // the top.
        if (name == row.parent)
            menu->addAction(menuObject(row.name)->menuAction());
    }
    for (const CommandRow &row : kCommands) {
        if (name == row.menu)
            menu->addAction(m_actions.at(row.name));
    }
    for (const SharedItem &row : kSharedItems) {
        if (name == row.menu)
            menu->addAction(m_actions.at(row.command));
    }
    placeSubmenus(name);
    const auto edits = m_edits.find(name);
    if (edits == m_edits.end())
        return;
    // The list is moved out and erased before it runs, so nothing an edit does to m_edits can
    // disturb the loop.
    const std::vector<std::function<void(QMenu *)>> pending = std::move(edits->second);
    m_edits.erase(edits);
    for (const auto &edit : pending)
        edit(menu);
}

void CommandRegistry::whenFilled(const char *name, std::function<void(QMenu *)> edit)
{
    // An unknown name drops the edit without a report. Asking here also creates the menu, still
    // without items.
    QMenu *menu = menuObject(name);
    if (!menu)
        return;
    if (m_filled.count(name))
        edit(menu);
    else
        m_edits[name].push_back(std::move(edit));
}

void CommandRegistry::placeSubmenus(std::string_view parentName)
{
    QMenu *parent = menuObject(parentName);
    for (const SubmenuPlace &place : kSubmenuPlaces) {
        if (parentName != menuRow(place.submenu)->parent)
            continue;
        QAction *item = menuObject(place.submenu)->menuAction();
        // A command's name wins over a menu's. Rows are applied in order, so a submenu placed
        // after another submenu needs its row below that one's, or it is left behind when the
        // other moves.
        QAction *anchor = action(place.after) ? action(place.after) : menuObject(place.after)->menuAction();
        // Taken out first, so that the anchor's index is counted in the list without it.
        parent->removeAction(item);
        const QList<QAction *> items = parent->actions();
        // With items A, B, C and anchor A, the index is 0 and the submenu goes before B. After the
        // last item value() yields null, which insertAction() treats as append; an anchor not in
        // the menu gives -1 + 1 = 0, the first place.
        parent->insertAction(items.value(items.indexOf(anchor) + 1), item);
    }
}

void CommandRegistry::giveIcon(QAction *item)
{
    // An icon set earlier is kept. An item whose look-up found nothing is tried again at the next
    // showing, which is cheap because IconTheme remembers misses.
    if (!item->icon().isNull())
        return;
    if (const char *name = commandIconName(item->objectName().toLatin1().constData()))
        item->setIcon(themeIcon(QString::fromLatin1(name)));
}

void CommandRegistry::showIcons(const QWidget *where)
{
    for (QAction *item : where->actions())
        giveIcon(item);
}

QIcon CommandRegistry::icon(const char *command)
{
    QAction *item = action(command);
    if (!item)
        return {};
    giveIcon(item);
    return item->icon();
}

QIcon CommandRegistry::themeIcon(const QString &name)
{
    return m_icons ? m_icons->icon(name) : QIcon();
}

QStringList CommandRegistry::bind(std::span<const CommandBinding> bindings)
{
    QStringList unknown;
    for (const CommandBinding &b : bindings) {
        auto it = m_actions.find(b.name);
        // An empty handler is reported like an unknown name, and the command stays as it was.
        if (it == m_actions.end() || !b.handler) {
            unknown.append(QString::fromUtf8(b.name));
            continue;
        }
        QAction *action = it->second;
        // The connection runs whatever handler the name has when triggered:
        // binding the name again only replaces the handler.
        if (const auto bound = m_handlers.find(b.name); bound != m_handlers.end()) {
            bound->second = b.handler;
        } else {
            m_handlers.emplace(b.name, b.handler);
            // The name is copied, since the caller's list may be gone when the action is
            // triggered. Looking the handler up at that moment is what lets a later bind() replace
            // it without a second connection.
            QObject::connect(action, &QAction::triggered, action, [this, name = std::string(b.name)] {
                m_handlers.at(name)();
            });
        }
        // Binding again also enables a command that setEnabled() had turned off.
        action->setEnabled(true);
    }
    return unknown;
}

void CommandRegistry::setHints(std::span<const CommandHint> hints)
{
    for (const CommandHint &row : hints) {
        // Commands are tried first, then menus; a name that is neither is passed over.
        QAction *item = action(row.command);
        // A menu's item is there before the menu has its own items.
        if (QMenu *submenu = item ? nullptr : menuObject(row.command))
            item = submenu->menuAction();
        if (item)
            item->setStatusTip(QString::fromUtf16(row.hint));
    }
}

void CommandRegistry::setEnabled(const char *name, bool enabled)
{
    // Asking to enable a command without a handler disables it instead, which keeps the rule that
    // an enabled command does something.
    if (QAction *a = action(name))
        a->setEnabled(enabled && isBound(name));
}

QAction *CommandRegistry::action(const char *name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu *CommandRegistry::menu(const char *name)
{
    QMenu *found = menuObject(name);
    if (found)
        fill(name);
    return found;
}

bool CommandRegistry::isBound(const char *name) const { return m_handlers.count(name) != 0; }
