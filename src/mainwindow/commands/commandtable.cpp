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

namespace {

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

bool is(const char *a, const char *b) { return std::string_view(a) == b; }

} // namespace

std::span<const MenuRow> menuRows() { return kMenus; }
std::span<const CommandRow> commandRows() { return kCommands; }
std::span<const SubmenuPlace> submenuPlaces() { return kSubmenuPlaces; }

void CommandRegistry::build(QMainWindow *window) { build(window, IconTheme::desktop()); }

void CommandRegistry::build(QMainWindow *window, std::shared_ptr<IconTheme> icons)
{
    m_icons = std::move(icons);
    for (const MenuRow &row : kMenus) {
        QMenu *menu = nullptr;
        if (is(row.parent, "MenuBar"))
            menu = window->menuBar()->addMenu(QString::fromUtf8(row.title));
        else if (is(row.parent, "Popup"))
            menu = new QMenu(QString::fromUtf8(row.title), window);
        else
            menu = m_menus.at(row.parent)->addMenu(QString::fromUtf8(row.title));
        menu->setObjectName(QString::fromUtf8(row.name));
        menu->menuAction()->setObjectName(QString::fromUtf8(row.name) + u"Item"_qs);
        // Icons are looked up for what is shown: a menu's as it opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { showIcons(menu); });
        m_menus[row.name] = menu;
    }
    std::map<QString, QString> holders; // shortcut -> command holding it
    for (const CommandRow &row : kCommands) {
        const QString text = QString::fromUtf8(row.text);
        auto *action = new QAction(text, window);
        action->setObjectName(QString::fromUtf8(row.name));
        // A key shown after a tab: a button and a tip name it in brackets.
        if (const qsizetype tab = text.indexOf(u'\t'); tab > 0) {
            const QString plain = text.left(tab).remove(u'&');
            action->setIconText(plain);
            action->setToolTip(plain + u" ("_qs + text.mid(tab + 1) + u')');
        }
        action->setEnabled(false);
        // Most rows have no shortcut; the others are parsed once.
        const QKeySequence sequence =
            *row.shortcut ? QKeySequence(QString::fromUtf8(row.shortcut), QKeySequence::PortableText) : QKeySequence();
        const QString keys = sequence.toString(QKeySequence::PortableText);
        if (!keys.isEmpty()) {
            auto [it, fresh] = holders.try_emplace(keys, action->objectName());
            if (fresh)
                action->setShortcut(sequence);
            else
                m_clashes.append({keys, it->second, action->objectName()});
        }
        if (!is(row.menu, "Hidden"))
            m_menus.at(row.menu)->addAction(action);
        window->addAction(action);
        m_actions[row.name] = action;
    }
    placeSubmenus();
}

void CommandRegistry::placeSubmenus()
{
    for (const SubmenuPlace &place : kSubmenuPlaces) {
        QAction *item = m_menus.at(place.submenu)->menuAction();
        QMenu *parent = nullptr;
        for (const MenuRow &row : kMenus) {
            if (is(row.name, place.submenu))
                parent = m_menus.at(row.parent);
        }
        QAction *anchor = action(place.after) ? action(place.after) : m_menus.at(place.after)->menuAction();
        parent->removeAction(item);
        const QList<QAction *> items = parent->actions();
        parent->insertAction(items.value(items.indexOf(anchor) + 1), item);
    }
}

void CommandRegistry::giveIcon(QAction *item)
{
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
            QObject::connect(action, &QAction::triggered, action, [this, name = std::string(b.name)] {
                m_handlers.at(name)();
            });
        }
        action->setEnabled(true);
    }
    return unknown;
}

void CommandRegistry::setHints(std::span<const CommandHint> hints)
{
    for (const CommandHint &row : hints) {
        QAction *item = action(row.command);
        if (!item && menu(row.command))
            item = menu(row.command)->menuAction();
        if (item)
            item->setStatusTip(QString::fromUtf16(row.hint));
    }
}

void CommandRegistry::setEnabled(const char *name, bool enabled)
{
    if (QAction *a = action(name))
        a->setEnabled(enabled && isBound(name));
}

QAction *CommandRegistry::action(const char *name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu *CommandRegistry::menu(const char *name) const
{
    auto it = m_menus.find(name);
    return it == m_menus.end() ? nullptr : it->second;
}

bool CommandRegistry::isBound(const char *name) const { return m_handlers.count(name) != 0; }
