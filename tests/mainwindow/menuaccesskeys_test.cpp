// The menu bar's access keys belong to its menus: nothing else in the main
// window may answer Alt+<letter> before the bar does, neither a command's or
// shortcut's key, nor a key of the editors' own key map, nor another item of
// the bar, nor the access key of a button, label or tab in the window. In
// each menu each item has a key of its own, so that one letter chooses it.
#include "formfixture.h"

#include "mainwindow/commands/commandids.h"
#include "mainwindow/commands/commandtable.h"
#include "tools/tjyxtipform.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QTabBar>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

class MenuAccessKeysTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(buildForm());
        // The first idle pass adds the bar's own items; every inserter shown
        // brings its toolbar into the window.
        openText(u"a.html"_qs, "<p>text</p>\n");
        trigger(cmd::ViewInsertersAll);
    }
    void TearDown() override
    {
        destroyTipWindow();
        FormTest::TearDown();
    }

    // The access keys of the bar's menus, each with its menu's name.
    std::map<QString, QString> menuKeys() const
    {
        std::map<QString, QString> keys;
        for (const MenuRow &m : menuRows()) {
            if (std::string_view(m.parent) != "MenuBar")
                continue;
            const QKeySequence key = QKeySequence::mnemonic(QString::fromUtf8(m.title));
            keys.emplace(key.toString(QKeySequence::PortableText), QString::fromUtf8(m.name));
        }
        return keys;
    }

    // Fails when the key is one of the bar's menus' access keys.
    void expectFree(const QKeySequence &key, const QString &holder) const
    {
        const QString text = key.toString(QKeySequence::PortableText);
        const auto it = m_keys.find(text);
        EXPECT_TRUE(text.isEmpty() || it == m_keys.end())
            << holder.toStdString() << " takes " << text.toStdString() << " from the menu "
            << (it == m_keys.end() ? std::string() : it->second.toStdString());
    }

    // The widgets of the main window itself (not of a dialog it owns).
    template <typename W> QList<W *> windowWidgets() const
    {
        QList<W *> inWindow;
        for (W *w : form->findChildren<W *>())
            if (w->window() == form.get())
                inWindow.append(w);
        return inWindow;
    }

    std::map<QString, QString> m_keys = menuKeys();
};

TEST_F(MenuAccessKeysTest, EveryMenuOfTheBarHoldsItsAccessKeyThere)
{
    std::map<QString, QString> items; // key -> the bar's item that answers it
    for (QAction *item : form->menuBar()->actions()) {
        const QString key = QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
        if (key.isEmpty())
            continue;
        const auto [it, fresh] = items.emplace(key, item->text());
        EXPECT_TRUE(fresh) << item->text().toStdString() << " and " << it->second.toStdString() << " share " << key.toStdString();
    }
    for (const auto &[key, menu] : m_keys) {
        const QMenu *owner = form->commands().menu(menu.toUtf8().constData());
        ASSERT_TRUE(owner) << menu.toStdString();
        EXPECT_EQ(items[key], owner->title()) << key.toStdString() << " opens " << menu.toStdString();
    }
}

TEST_F(MenuAccessKeysTest, NoKeyOfTheWindowTakesAMenuAccessKey)
{
    for (QAction *action : form->findChildren<QAction *>())
        for (const QKeySequence &key : action->shortcuts())
            expectFree(key, u"the action "_qs + action->objectName() + u" \""_qs + action->text() + u'"');
    for (QShortcut *shortcut : form->findChildren<QShortcut *>())
        expectFree(shortcut->key(), u"the shortcut "_qs + shortcut->objectName());
    const QList<QsciScintilla *> editors = windowWidgets<QsciScintilla>();
    ASSERT_FALSE(editors.isEmpty());
    for (QsciScintilla *editor : editors) {
        for (QsciCommand *command : editor->standardCommands()->commands()) {
            const QString holder = editor->objectName() + u"'s key map: "_qs + command->description();
            expectFree(QKeySequence(command->key()), holder);
            expectFree(QKeySequence(command->alternateKey()), holder);
        }
    }
    for (QAbstractButton *button : windowWidgets<QAbstractButton>())
        expectFree(QKeySequence::mnemonic(button->text()), u"the button "_qs + button->objectName());
    for (QLabel *label : windowWidgets<QLabel>())
        if (label->buddy())
            expectFree(QKeySequence::mnemonic(label->text()), u"the label "_qs + label->objectName());
    for (QGroupBox *box : windowWidgets<QGroupBox>())
        expectFree(QKeySequence::mnemonic(box->title()), u"the group "_qs + box->objectName());
    for (QTabBar *tabs : windowWidgets<QTabBar>())
        for (int i = 0; i < tabs->count(); ++i)
            expectFree(QKeySequence::mnemonic(tabs->tabText(i)), u"the tab "_qs + tabs->tabText(i));
}

// Each menu of the bar and each of their submenus: one letter chooses one
// item, so that "&Bold" is chosen by B at once instead of stepping between
// two items. Only where both captions carry their key as the program has
// always shown them do two items of a menu share a letter.
TEST_F(MenuAccessKeysTest, EachItemOfEveryMenuHasAnAccessKeyOfItsOwn)
{
    struct SharedKey {
        const char *menu;
        QString key;
        QStringList items;
    };
    const SharedKey known[] = {
        {cmd::MainFileSubmenu, u"Alt+P"_qs, {u"&Print..."_qs, u"&Page Setup..."_qs}},
        {cmd::MainFileSubmenu, u"Alt+R"_qs, {u"&Reload"_qs, u"P&rinter Setup..."_qs}},
        {cmd::EditSelection, u"Alt+C"_qs, {u"&Change <>&& to Entities"_qs, u"in a &Custom Element..."_qs}},
        {cmd::MainViewSubmenu, u"Alt+O"_qs, {u"Previ&ous Message"_qs, u"Links Tab C&olumns"_qs}},
    };
    std::set<const SharedKey *> seen;
    QList<QMenu *> menus;
    for (QAction *item : form->menuBar()->actions())
        if (item->menu())
            menus.append(item->menu());
    ASSERT_GE(menus.size(), 10);
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QMenu *menu = menus[i];
        emit menu->aboutToShow(); // items made as the menu opens
        std::map<QString, QStringList> items; // key -> the items that have it
        for (QAction *item : menu->actions()) {
            if (item->menu() && !menus.contains(item->menu()))
                menus.append(item->menu());
            const QString key = QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
            if (!key.isEmpty() && !item->isSeparator() && item->isVisible())
                items[key].append(item->text());
        }
        for (const auto &entry : items) {
            // Named, not bound: clang before 16 cannot capture a structured binding.
            const QString &key = entry.first;
            const QStringList &captions = entry.second;
            if (captions.size() < 2)
                continue;
            const auto exception = std::find_if(std::begin(known), std::end(known), [&](const SharedKey &k) {
                return menu->objectName() == QString::fromUtf8(k.menu) && k.key == key &&
                       QSet<QString>(k.items.begin(), k.items.end()) == QSet<QString>(captions.begin(), captions.end());
            });
            EXPECT_NE(exception, std::end(known)) << "in \"" << menu->title().toStdString() << "\": "
                                                  << captions.join(u" and "_qs).toStdString() << " share " << key.toStdString();
            if (exception != std::end(known))
                seen.insert(exception);
        }
    }
    EXPECT_GT(menus.size(), 50) << "the submenus were walked";
    for (const SharedKey &k : known)
        EXPECT_TRUE(seen.count(&k)) << k.menu << ": " << k.items.join(u" and "_qs).toStdString()
                                    << " no longer share " << k.key.toStdString() << "; the exception can go";
}

} // namespace
