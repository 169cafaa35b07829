// Where the menu bar's items sit and what their menus do as they open: an
// item in a submenu is checked there from its setting, a command that two
// menus show is checked in both, and a submenu that a popup or a toolbar
// button shows too keeps its own item, caption and access key in its menu.
#include "core/prgclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/printing/printcommands.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "formfixture.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace viewflags;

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

TEST_F(MenuLayoutTest, ItemsAreCheckedFromTheirSettingsInTheMenusThatShowThem)
{
    const struct {
        const char *menu;
        const char *command;
        std::function<uint32_t &()> word;
        uint32_t bit;
    } rows[] = {
        {cmd::ViewEditorSubmenuPopup, cmd::ViewSplitView, []() -> uint32_t & { return prg->ifc->flags1; }, kSplitView},
        {cmd::ViewEditorSubmenuPopup, cmd::ViewHorzSplitBtn, []() -> uint32_t & { return prg->ifc->flags1; },
         kHorizontalSplit},
        {cmd::ViewEditorSubmenuPopup, cmd::ViewMultiLineTabs, []() -> uint32_t & { return prg->ifc->flags5; },
         kMultiLineTabs},
        {cmd::ViewEditorSubmenuPopup, cmd::ViewEditorMainTabs, []() -> uint32_t & { return prg->ifc->flags4; }, kTopTabs},
        {cmd::ViewEditorSubmenuPopup, cmd::OptionsWordWrap, []() -> uint32_t & { return prg->ifc->flags1; }, kWordWrap},
        {cmd::MainViewSubmenu, cmd::ViewLinkInfoPanel, []() -> uint32_t & { return prg->ifc->flags2; }, kLinkInfoPanel},
        {cmd::Options, cmd::OptionsWordWrap, []() -> uint32_t & { return prg->ifc->flags1; }, kWordWrap},
        {cmd::Options, cmd::OptionsWrapAtMargin, []() -> uint32_t & { return prg->ifc->flags1; }, kWrapAtMargin},
        {cmd::FilePrintOptionsSubmenu, cmd::FilePrintLineNumbers, []() -> uint32_t & { return prg->cfg->printFlags; },
         PrintCommands::kLineNumbers},
        {cmd::FilePrintOptionsSubmenu, cmd::FilePrintHiddenText, []() -> uint32_t & { return prg->cfg->printFlags; },
         PrintCommands::kHiddenText},
        {cmd::FilePrintOptionsSubmenu, cmd::FilePrintSpecialChars, []() -> uint32_t & { return prg->cfg->printFlags; },
         PrintCommands::kSpecialSymbols},
    };
    for (const auto &row : rows) {
        QAction *action = form->commands().action(row.command);
        for (const bool on : {true, false, true}) {
            row.word() = on ? row.word() | row.bit : row.word() & ~row.bit;
            QMenu *menu = opened(row.menu);
            ASSERT_TRUE(menu) << row.menu;
            EXPECT_TRUE(menu->actions().contains(action)) << row.command << " in " << row.menu;
            EXPECT_EQ(action->isChecked(), on) << row.command << " in " << row.menu;
        }
    }
    // Horizontal Split View acts only in split view.
    for (const bool split : {false, true}) {
        prg->ifc->flags1 = split ? prg->ifc->flags1 | kSplitView : prg->ifc->flags1 & ~kSplitView;
        opened(cmd::ViewEditorSubmenuPopup);
        EXPECT_EQ(form->commands().action(cmd::ViewHorzSplitBtn)->isEnabled(), split);
    }
    // View > Links Tab Columns shows the column items of the results popup.
    QAction *comment = form->commands().action(cmd::LinksColumnsComment);
    for (int press = 0; press < 2; ++press) {
        trigger(cmd::LinksColumnsComment);
        QMenu *columns = opened(cmd::ViewLinksTabColumns);
        EXPECT_TRUE(columns->actions().contains(comment));
        EXPECT_EQ(comment->isChecked(), bool(prg->ifc->flags4 & 0x20000)) << "press " << press;
        EXPECT_TRUE(opened(cmd::ResultsPopupLinksColumns)->actions().contains(comment));
    }
}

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
