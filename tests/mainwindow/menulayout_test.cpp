// Submenus that a popup or a toolbar button shows too keep their own item,
// caption and access key in the menu they belong to.
#include "core/prgclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "formfixture.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

class MenuLayoutTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(buildForm());
        form->idlePass();
    }

    // The menu as it opens.
    QMenu *opened(const char *name)
    {
        QMenu *menu = form->commands().menu(name);
        if (menu)
            emit menu->aboutToShow();
        return menu;
    }

    // The item of a menu with that caption; null when there is none.
    static QAction *item(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

// The editor popup offers the Edit menu's bookmark submenus under captions
// of its own, and the Main toolbar's Options button the Validator Engine
// Options submenu: neither takes the submenu's item from its menu.
TEST_F(MenuLayoutTest, SubmenusShownByAPopupOrAButtonKeepTheirOwnItems)
{
    QMenu *popup = opened(cmd::EditorPopupMenu);
    ASSERT_TRUE(popup);
    QMenu *engine = form->commands().lazyMenu(cmd::OptionsValidatorEngineOptions);
    auto *bar = form->findChild<QToolBar *>(u"MainToolbarSPX"_qs);
    ASSERT_TRUE(bar);
    const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [engine](QToolButton *b) { return b->menu() == engine; }))
        << "the toolbar offers the submenu";
    const struct {
        const char *menu;
        const char *parent;
        QString text;
    } rows[] = {
        {cmd::EditToggleBookmark, cmd::Edit1, u"Toggle &Bookmark"_qs},
        {cmd::EditGotoBookmark, cmd::Edit1, u"&Goto Bookmark"_qs},
        {cmd::OptionsValidatorEngineOptions, cmd::Options, u"&Validator Engine Options"_qs},
    };
    for (const auto &row : rows) {
        QAction *own = form->commands().lazyMenu(row.menu)->menuAction();
        EXPECT_EQ(own->text().toStdString(), row.text.toStdString()) << row.menu;
        EXPECT_TRUE(opened(row.parent)->actions().contains(own)) << row.menu << " in " << row.parent;
    }

    // The popup's own item shows the bookmarks as the Edit menu's does.
    openText(u"a.html"_qs, "<p>one</p>\n<p>two</p>\n");
    trigger(cmd::EditToggleBookmark3);
    QAction *toggle = item(popup, u"&Toggle Bookmark"_qs);
    ASSERT_TRUE(toggle && toggle->menu());
    emit toggle->menu()->aboutToShow();
    EXPECT_EQ(toggle->menu()->actions(), form->commands().lazyMenu(cmd::EditToggleBookmark)->actions());
    EXPECT_TRUE(form->commands().action(cmd::EditToggleBookmark3)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::EditToggleBookmark4)->isChecked());
    ASSERT_TRUE(item(popup, u"Goto &Bookmark"_qs));
}

} // namespace
