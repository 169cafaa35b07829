// The menu bar's access keys belong to its menus: nothing else in the main
// window may answer Alt+<letter> before the bar does, neither a command's or
// shortcut's key, nor a key of the editors' own key map, nor another item of
// the bar, nor the access key of a button, label or tab in the window. In
// the Tags menu each item has a key of its own, so that one letter chooses it.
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
#include <QShortcut>
#include <QTabBar>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <map>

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

// The Tags menu and its submenus: one letter chooses one item, so that
// "&Bold" is chosen by B, not held back for Tables.
TEST_F(MenuAccessKeysTest, EachItemOfTheTagsMenuHasAnAccessKeyOfItsOwn)
{
    QList<QMenu *> menus{form->commands().menu(cmd::TagsMenu)};
    ASSERT_TRUE(menus.first());
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QMenu *menu = menus[i];
        emit menu->aboutToShow(); // items made as the menu opens
        std::map<QString, QString> items; // key -> the item that has it
        for (QAction *item : menu->actions()) {
            if (item->menu())
                menus.append(item->menu());
            const QString key = QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
            if (key.isEmpty() || item->isSeparator() || !item->isVisible())
                continue;
            const auto [it, fresh] = items.emplace(key, item->text());
            EXPECT_TRUE(fresh) << "in \"" << menu->title().toStdString() << "\": " << item->text().toStdString()
                               << " and " << it->second.toStdString() << " share " << key.toStdString();
        }
    }
    EXPECT_GT(menus.size(), 10) << "the submenus were walked";
}

} // namespace
