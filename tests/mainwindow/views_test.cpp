// The view state, the look of the views and the stored layout on real
// widgets: each View command flips its bit and its widget, flag words given
// at start build the same window, fonts and colours from the settings reach
// the views and lists, and the toolbar and dock layout survives a restart of
// the window (a damaged one is ignored).
#include "core/updatecheck.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "core/windows/fixedfont.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "documents/schemes/parserclass.h"
#include "documents/schemes/schemelibrary.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/layoutstore.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewlook.h"
#include "mainwindow/views/viewsettings.h"
#include "platform/registry.h"
#include "formfixture.h"
#include "recording_responder.h"

#include <QAction>
#include <QDockWidget>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

using namespace viewflags;

namespace {

using Word = uint32_t interfaceclass::*;

// Every test here works on prg and its settings first and the window second. Once SetUp is done
// prg exists but no window does, so flags and sizes written before build() act as stored settings,
// while those written after it need applyViewSettings, updateInterface or a command to reach the
// widgets.
class ViewsTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        // Must come first, because the line that clears the lock already needs the prg made here.
        FormTest::SetUp();
        useDefaultSchemes();
        // No lock, so the Message Window can be switched like any panel.
        prg->ifc->flags3 &= ~kMessageWindowLock;
    }
    // Builds the window and runs one idle pass, which completes the start:
    // prg->vol->mainWindowReady is set once it has run, and from then on splitter moves are
    // stored. A test that needs the state before that calls buildForm() itself. A failed build
    // returns from here without the idle pass.
    void build()
    {
        ASSERT_TRUE(buildForm());
        form->idlePass();
    }
    // A new program and window over the same interface words, as at the
    // next start (the window takes the program's parts with it).
    void rebuild()
    {
        // Copied by value before newProgram() replaces prg. These five words are what the helper
        // carries over; other settings, such as resultsPanelHeight, start again from what the new
        // program gives them.
        const uint32_t words[] = {prg->ifc->flags1, prg->ifc->flags2, prg->ifc->flags3, prg->ifc->flags4,
                                  prg->ifc->flags5};
        // Widget pointers taken from the previous window must not be used after this, so tests
        // look their widgets up again after each rebuild().
        newProgram();
        prg->ifc->flags1 = words[0];
        prg->ifc->flags2 = words[1];
        prg->ifc->flags3 = words[2];
        prg->ifc->flags4 = words[3];
        prg->ifc->flags5 = words[4];
        build();
    }
    // Finds a widget by its object name, whether it is a toolbar, a dock or a view inside a
    // results tab. A view that is built on first need gets built by this lookup, so a test that
    // asks whether it exists yet must use TabViewLookup::IfBuilt instead. The result is null when
    // the widget is not of type W.
    template <class W = QWidget>
    W *child(const char16_t *name) const
    {
        return qobject_cast<W *>(resultsTabView(*form, name));
    }
    // Treats a missing widget as hidden. It asks isHidden() and not isVisible(), because most
    // tests never show the window and isVisible() is false for every child of a window that is not
    // shown.
    bool hidden(const char16_t *name) const
    {
        QWidget *w = child(name);
        return !w || w->isHidden();
    }

};

// What the window shows, as one comparable list.
std::vector<std::pair<std::string, int>> snapshot(TPYXQEForm &f)
{
    // Uses findChild and not the results tab lookup, so taking a snapshot builds no view and does
    // not change what it measures.
    auto hiddenOf = [&f](const char16_t *name) {
        QWidget *w = f.findChild<QWidget *>(QString::fromUtf16(name));
        return !w || w->isHidden() ? 1 : 0;
    };
    // Dereferenced below without a check: the window must be built before a snapshot is taken.
    auto *splitter = f.findChild<QSplitter *>(u"LMDEditsSplitter"_qs);
    // Labelled pairs, so that a failed comparison prints the name of the part that differs. Line
    // numbers, folding, whitespace and the caret line are read from the first view, wrap and edge
    // from the second, so both views count. The wrap value also depends on the split, as the
    // second view does not wrap while it is hidden.
    return {
        {"status bar", f.TBXStatusBar->isHidden()},
        {"main toolbar", hiddenOf(u"MainToolbarSPX")},
        {"file toolbar", hiddenOf(u"FileToolbarSPX")},
        {"editor toolbar", hiddenOf(u"EditorToolbarSPX")},
        {"second view", hiddenOf(u"LMDTabControl2Frame")},
        {"split orientation", int(splitter->orientation())},
        {"results", f.ResultsPanel->isHidden()},
        {"message window", hiddenOf(u"MessagePanelSPX")},
        {"structure panel", hiddenOf(u"StructureDockablePanelSPX")},
        {"open documents", hiddenOf(u"OpenDockablePanelSPX")},
        {"link panel", hiddenOf(u"LinksPanel")},
        {"line numbers", f.LMDEdit1->marginLineNumbers(viewlook::kLineNumberMargin)},
        {"folding", f.LMDEdit1->folding() != QsciScintilla::NoFoldStyle},
        {"wrap", int(f.LMDEdit2->wrapMode())},
        {"edge", int(f.LMDEdit2->edgeMode())},
        {"whitespace", int(f.LMDEdit1->whitespaceVisibility())},
        {"caret line", int(f.LMDEdit1->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE))},
        {"top tabs", f.MainPageControl->tabBar()->isHidden()},
        {"full screen", bool(f.windowState() & Qt::WindowFullScreen)},
    };
}

} // namespace

// Each row ties a command to one bit of one flag word and to a question put to the real widget.
// After each press the bit must have changed and the widget must agree with it.
TEST_F(ViewsTest, EachViewCommandFlipsItsBitAndItsWidget)
{
    build();
    prg->ifc->flags1 |= kSplitView; // the orientation button acts only in split view
    // Writing a flag word moves no widget by itself; this call brings the window into line with
    // the words before the first row is tried.
    form->views().applyViewSettings(0);
    struct Row {
        const char *command;
        Word word;
        uint32_t bit;
        std::function<bool(TPYXQEForm &)> shown;
    };
    // Makes the question for widgets that need no more than a visibility check. The returned
    // function keeps the bare pointer, which is fine for the string literals passed here because
    // they live as long as the program.
    auto visible = [](const char16_t *name) {
        return [name](TPYXQEForm &f) {
            QWidget *w = f.findChild<QWidget *>(QString::fromUtf16(name));
            return w && !w->isHidden();
        };
    };
    // The rows share one window, so each starts from what the rows before it left. The split
    // orientation row relies on the split view bit still being on after its own row.
    // kHorizontalSplit goes with Qt::Vertical, since Qt names the direction in which the views are
    // laid out: stacked views have a horizontal line between them. Full screen also requires the
    // status bar to be gone.
    const Row rows[] = {
        {cmd::ViewStatusBar, &interfaceclass::flags1, kStatusBar, [](TPYXQEForm &f) { return !f.TBXStatusBar->isHidden(); }},
        {cmd::ViewToolbarsMain, &interfaceclass::flags1, kMainToolbar, visible(u"MainToolbarSPX")},
        {cmd::ViewToolbarsFile, &interfaceclass::flags3, kFileToolbar, visible(u"FileToolbarSPX")},
        {cmd::ViewToolbarsEditor, &interfaceclass::flags2, kEditorToolbar, visible(u"EditorToolbarSPX")},
        {cmd::ViewSplitView, &interfaceclass::flags1, kSplitView, visible(u"LMDTabControl2Frame")},
        {cmd::ViewHorzSplitBtn, &interfaceclass::flags1, kHorizontalSplit,
         [](TPYXQEForm &f) { return f.findChild<QSplitter *>(u"LMDEditsSplitter"_qs)->orientation() == Qt::Vertical; }},
        {cmd::ViewLinkInfoPanel, &interfaceclass::flags2, kLinkInfoPanel, visible(u"LinksPanel")},
        {cmd::ViewEditorMainTabs, &interfaceclass::flags4, kTopTabs,
         [](TPYXQEForm &f) { return !f.MainPageControl->tabBar()->isHidden(); }},
        {cmd::ViewMultiLineTabs, &interfaceclass::flags5, kMultiLineTabs,
         [](TPYXQEForm &f) { return f.LMDTabControl1->property("multiLineTabs").toBool(); }},
        {cmd::ViewWindowsResults, &interfaceclass::flags1, kResultsShown,
         [](TPYXQEForm &f) { return !f.ResultsPanel->isHidden(); }},
        {cmd::ViewMessage, &interfaceclass::flags3, kMessageWindow, visible(u"MessagePanelSPX")},
        {cmd::ViewStructure, &interfaceclass::flags3, kStructurePanel, visible(u"StructureDockablePanelSPX")},
        {cmd::ViewOpenDocuments, &interfaceclass::flags3, kOpenDocumentsPanel, visible(u"OpenDockablePanelSPX")},
        {cmd::ViewFullScreen, &interfaceclass::flags1, kFullScreen,
         [](TPYXQEForm &f) { return bool(f.windowState() & Qt::WindowFullScreen) && f.TBXStatusBar->isHidden(); }},
        {cmd::ViewLineNumbers, &interfaceclass::flags1, kLineNumbers,
         [](TPYXQEForm &f) { return f.LMDEdit1->marginLineNumbers(viewlook::kLineNumberMargin); }},
        {cmd::ViewFoldBar, &interfaceclass::flags4, kFoldingBar,
         [](TPYXQEForm &f) { return f.LMDEdit2->folding() != QsciScintilla::NoFoldStyle; }},
        {cmd::ViewBookmarkGutter, &interfaceclass::flags4, kBookmarkBar,
         [](TPYXQEForm &f) { return f.LMDEdit1->marginWidth(viewlook::kBookmarkMargin) > 0; }},
        {cmd::ViewSymbolsButton, &interfaceclass::flags2, kSpecialSymbols,
         [](TPYXQEForm &f) { return f.LMDEdit1->whitespaceVisibility() == QsciScintilla::WsVisible; }},
        {cmd::ViewRightMargin, &interfaceclass::flags1, kRightMargin,
         [](TPYXQEForm &f) { return f.LMDEdit2->edgeMode() == QsciScintilla::EdgeLine; }},
        {cmd::ViewWrapBookmark, &interfaceclass::flags3, kWrapSymbol,
         [](TPYXQEForm &f) { return f.LMDEdit1->SendScintilla(QsciScintillaBase::SCI_GETWRAPVISUALFLAGS) != 0; }},
        {cmd::OptionsWordWrap, &interfaceclass::flags1, kWordWrap,
         [](TPYXQEForm &f) { return f.LMDEdit1->wrapMode() != QsciScintilla::WrapNone; }},
    };
    for (const Row &row : rows) {
        // Two presses try both directions whatever the default of the bit is, and they bring the
        // bit back to its first value for the next row.
        for (int press = 0; press < 2; ++press) {
            // The member pointer selects the flag word of this row, and the conversion to bool
            // turns the masked bit, whatever its position, into a value that can be compared.
            const bool before = (*prg->ifc).*row.word & row.bit;
            trigger(row.command);
            const bool after = (*prg->ifc).*row.word & row.bit;
            // Without this check a command that did nothing at all would pass, since an unchanged
            // widget still agrees with an unchanged bit.
            EXPECT_NE(after, before) << row.command << " press " << press;
            EXPECT_EQ(row.shown(*form), after) << row.command << " press " << press;
        }
    }
}

// A clock that moves 10 s per reading, so no coloured status text holds.
uint64_t fastTicks()
{
    // Static, so time goes on from one call to the next and never jumps back: the first reading is
    // 10000, the second 20000.
    static uint64_t now = 0;
    return now += 10000;
}

TEST_F(ViewsTest, WrapAtMarginAndAllGutterBarsOnlyTurnThingsOn)
{
    build();
    // The checks up to the reset are all EXPECTs, which do not leave the test when they fail, so
    // the clock is handed back in any case and does not leak into the next test.
    setTickSourceForTests(&fastTicks);
    // Both bits are cleared so that the first press turns wrap at margin on and has to bring word
    // wrap along with it.
    prg->ifc->flags1 &= ~(kWordWrap | kWrapAtMargin);
    form->views().applyViewSettings(0);
    trigger(cmd::OptionsWrapAtMargin);
    EXPECT_TRUE(prg->ifc->flags1 & kWordWrap) << "wrap at the margin turns word wrap on";
    EXPECT_TRUE(form->StatusTextStatusBarLabel->text().contains(u"Turning on word wrap too."_qs));
    trigger(cmd::OptionsWrapAtMargin);
    EXPECT_TRUE(prg->ifc->flags1 & kWordWrap) << "turning it off leaves word wrap on";
    setTickSourceForTests(nullptr);

    // Clears one bar so that the command has something to turn on, whatever the defaults of the
    // other two are.
    prg->ifc->flags4 &= ~kBookmarkBar;
    trigger(cmd::ViewAllGutterBars);
    // Compared with the full mask, because a plain test of the masked value would already be true
    // with just one of the two bits set.
    EXPECT_EQ(prg->ifc->flags4 & (kBookmarkBar | kFoldingBar), kBookmarkBar | kFoldingBar);
    EXPECT_TRUE(prg->ifc->flags1 & kLineNumbers);
    trigger(cmd::ViewAllGutterBars);
    EXPECT_EQ(prg->ifc->flags4 & (kBookmarkBar | kFoldingBar), kBookmarkBar | kFoldingBar) << "never turns them off";
    // The line numbers' right padding depends on the folding bar.
    EXPECT_EQ(form->LMDEdit1->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT), 0);
    // The folding bar is on at this point, so this press turns it off and the right padding goes
    // from 0 to 7 pixels.
    trigger(cmd::ViewFoldBar);
    EXPECT_EQ(form->LMDEdit1->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT), 7);
}

TEST_F(ViewsTest, TheSecondViewWrapsOnlyWhileTheSplitShowsIt)
{
    build();
    // Word wrap on and the split off, set together before applying, so the second view is hidden
    // from the outset of the checks.
    prg->ifc->flags1 = (prg->ifc->flags1 | kWordWrap) & ~kSplitView;
    form->views().applyViewSettings(0);
    EXPECT_EQ(form->LMDEdit1->wrapMode(), QsciScintilla::WrapWord);
    EXPECT_EQ(form->LMDEdit2->wrapMode(), QsciScintilla::WrapNone) << "hidden, it would wrap every edit again";
    trigger(cmd::ViewSplitView);
    EXPECT_EQ(form->LMDEdit2->wrapMode(), QsciScintilla::WrapWord);
    // Closing the split must take the wrapping off the second view again while the first one keeps
    // its own.
    trigger(cmd::ViewSplitView);
    EXPECT_EQ(form->LMDEdit2->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_EQ(form->LMDEdit1->wrapMode(), QsciScintilla::WrapWord);
}

// Reaches the same state by two roads. Commands change a running window, then a new window is
// built from the resulting words, and the two snapshots must be equal. The second half starts from
// words that no command has produced.
TEST_F(ViewsTest, FlagWordsAtStartGiveTheSameWindowAsTheCommands)
{
    build();
    for (const char *command : {cmd::ViewStatusBar, cmd::ViewToolbarsFile, cmd::ViewSplitView, cmd::ViewHorzSplitBtn,
                                cmd::ViewStructure, cmd::ViewMessage, cmd::ViewLineNumbers, cmd::OptionsWordWrap,
                                cmd::ViewRightMargin, cmd::ViewSymbolsButton, cmd::ViewWindowsResults})
        trigger(command);
    // Taken before rebuild(), which replaces the window it describes.
    const auto byCommands = snapshot(*form);
    const uint32_t words[] = {prg->ifc->flags1, prg->ifc->flags2, prg->ifc->flags3, prg->ifc->flags4};
    rebuild();
    // Starting up must read the word and leave it as it was; a start that corrected bits on its
    // own would show here.
    EXPECT_EQ(prg->ifc->flags1, words[0]);
    EXPECT_EQ(snapshot(*form), byCommands);

    // And the other way round: words set before the start.
    prg->ifc->flags1 = (prg->ifc->flags1 | kFullScreen) & ~kResultsInFullScreen;
    // Cleared in the words alone. The running window does not follow, which does not matter
    // because the next line replaces it.
    prg->ifc->flags4 &= ~kTopTabs;
    rebuild();
    EXPECT_TRUE(form->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(form->ResultsPanel->isHidden()) << "results in full screen only with both bits";
    EXPECT_TRUE(form->TBXStatusBar->isHidden());
    EXPECT_TRUE(form->MainPageControl->tabBar()->isHidden());
    trigger(cmd::ViewFullScreen);
    EXPECT_FALSE(form->windowState() & Qt::WindowFullScreen);
    // Outside full screen the results follow their own bit again, so having been hidden in full
    // screen must not have changed kResultsShown.
    EXPECT_EQ(form->ResultsPanel->isHidden(), !(prg->ifc->flags1 & kResultsShown));
}

// Each part follows the same order: hide the results, write the height, show them again. Showing
// is the step that reads the stored height, brings it within its bounds and writes the result
// back.
TEST_F(ViewsTest, ResultsWindowHeightStaysWithinItsBounds)
{
    build();
    form->resize(800, 700);
    form->show();
    // Splitters give out real heights once the window is on screen, and the 85% limit below is
    // taken from the real height of the area.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    ViewSettings &views = form->views();
    auto *area = form->findChild<QSplitter *>(u"EditorResultsSplitter"_qs);
    // Keeps the upper bound clear of the small heights used below: with an area of 301 pixels, 85%
    // is 255, well above the 160 that has to be taken unchanged.
    ASSERT_GT(area->height(), 300);

    views.showResultsWindow(0, false);
    ASSERT_TRUE(form->ResultsPanel->isHidden());
    // Lies below the least height, so showing the panel must raise the stored value itself and not
    // just the panel.
    prg->ifc->resultsPanelHeight = 100;
    views.showResultsWindow(1, false);
    EXPECT_EQ(prg->ifc->resultsPanelHeight, ViewSettings::kMinResultsHeight);

    // At most 85% of the area, truncated; the panel shows the height stored.
    views.showResultsWindow(0, false);
    prg->ifc->resultsPanelHeight = area->height();
    views.showResultsWindow(1, false);
    // The conversion to int drops the fraction: an area of 601 pixels gives 510.85 and so 510.
    EXPECT_EQ(prg->ifc->resultsPanelHeight, int(area->height() * 0.85));
    EXPECT_EQ(form->ResultsPanel->height(), prg->ifc->resultsPanelHeight);

    // A height just above the least is taken as it is.
    views.showResultsWindow(0, false);
    prg->ifc->resultsPanelHeight = 160;
    views.showResultsWindow(1, false);
    EXPECT_EQ(prg->ifc->resultsPanelHeight, 160);
    EXPECT_EQ(form->ResultsPanel->height(), 160);
}

TEST_F(ViewsTest, ResultsWindowTakesItsStoredHeightWholly)
{
    // The splitter's handle lies between the editor and the results; the
    // results keep every pixel of their height, at start and when shown.
    prg->ifc->flags1 |= kResultsShown;
    // Written before build(), as are the window's width and height, so the window meets them as
    // stored settings and not as a later change.
    prg->ifc->resultsPanelHeight = 260;
    prg->ifc->mainFormWidth = 800;
    prg->ifc->mainFormHeight = 700;
    build();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    EXPECT_EQ(form->ResultsPanel->height(), 260) << "at start";

    ViewSettings &views = form->views();
    views.showResultsWindow(0, false);
    // Hiding must not write back a height of zero or one short of the handle; the stored 260 has
    // to outlive it.
    EXPECT_EQ(prg->ifc->resultsPanelHeight, 260);
    prg->ifc->resultsPanelHeight = 230;
    views.showResultsWindow(1, false);
    EXPECT_EQ(form->ResultsPanel->height(), 230) << "shown again";
}

// In the window of a fresh profile on a 1280 x 1024 screen every results
// tab shows its whole label ("Warnings (0)", not "arnings (0)").
TEST_F(ViewsTest, ResultsTabsShowTheirWholeLabels)
{
    prg->ifc->flags1 |= kResultsShown;
    prg->ifc->mainFormWidth = 1240;
    prg->ifc->mainFormHeight = 984;
    build();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    QTabBar *tabs = form->ResultsPageControl->tabBar();
    // The label changes after the window has been laid out, and the events processed next let the
    // bar work out its tabs again before they are measured.
    tabs->setTabText(2, u"Warnings (0)"_qs);
    QCoreApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i) {
        // Hidden tabs take no place in the strip, so there is nothing to measure for them.
        if (!tabs->isTabVisible(i))
            continue;
        const QRect place = tabs->tabRect(i);
        // Looks at the whole rectangle of the tab, so one that is partly scrolled out at either
        // end fails, even when it is wide enough for its text.
        EXPECT_TRUE(tabs->rect().contains(place)) << tabs->tabText(i).toStdString() << " lies outside the strip";
        EXPECT_GE(place.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
            << tabs->tabText(i).toStdString();
    }
}

TEST_F(ViewsTest, ResultsWindowTakesASmallStoredHeightAtStart)
{
    prg->ifc->flags1 |= kResultsShown;
    // The value that showResultsWindow takes as it is must also be taken when the window starts
    // with it; neither way may raise it to some larger height.
    prg->ifc->resultsPanelHeight = 160;
    prg->ifc->mainFormWidth = 800;
    prg->ifc->mainFormHeight = 700;
    build();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    EXPECT_EQ(form->ResultsPanel->height(), 160);
}

TEST_F(ViewsTest, TheLockKeepsTheMessageWindowShown)
{
    // A contradiction on purpose: locked, yet marked as not shown. The lock must win and also set
    // the shown bit again, so that word and widget agree. It undoes the clearing of the lock in
    // SetUp.
    prg->ifc->flags3 = (prg->ifc->flags3 | kMessageWindowLock) & ~kMessageWindow;
    build();
    EXPECT_FALSE(hidden(u"MessagePanelSPX")) << "applying the view state shows a locked Message Window";
    EXPECT_TRUE(prg->ifc->flags3 & kMessageWindow);

    // The answer has to be laid down before the command, because the box comes up and is answered
    // while the command runs. The second argument is the state of the check in the box: left off
    // here, so the window stays and the lock with it.
    boxes.script(JyxID::kOk, false);
    trigger(cmd::ViewMessage);
    EXPECT_EQ(boxes.last().title, u"Quillox: Can't Close"_qs);
    EXPECT_FALSE(hidden(u"MessagePanelSPX"));
    EXPECT_TRUE(prg->ifc->flags3 & kMessageWindowLock);

    // The same button with the check on: one press now lifts the lock and closes the window as
    // well.
    boxes.script(JyxID::kOk, true);
    trigger(cmd::ViewMessage);
    EXPECT_FALSE(prg->ifc->flags3 & kMessageWindowLock) << "the box's check lifts the lock";
    EXPECT_TRUE(hidden(u"MessagePanelSPX"));

    // Turning the lock on while the window is hidden shows it again.
    trigger(cmd::ResultsPopupOptionsAlwaysShowMsgWindow);
    EXPECT_FALSE(hidden(u"MessagePanelSPX"));
    EXPECT_TRUE(form->StatusTextStatusBarLabel->text().contains(
        u"Showing the Message Window because the option to always show it is being turned on."_qs));
}

TEST_F(ViewsTest, FontsAndColoursFromTheSettingsReachTheViewsAndLists)
{
    prg->cfg->editorFont.name.setQString(u"DejaVu Sans Mono"_qs);
    prg->cfg->editorFont.size = 13;
    prg->cfg->editorFont.style = EditorFontSpec::kBold;
    // The lowest byte is red: 0x203040 has blue 0x20, green 0x30 and red 0x40, which is
    // QColor(0x40, 0x30, 0x20) below. In the same way 0x0000FF is pure red.
    prg->cfg->backgroundColor = 0x203040; // BGR
    prg->cfg->fontColor = 0x0000FF;
    prg->cfg->lineNumberColor = 0x00FF00;
    prg->ifc->resultsWindowFontName.setQString(u"DejaVu Serif"_qs);
    build();
    // Covers both main views and two editors from the results tabs. The latter are built by the
    // lookup itself, so this also shows that a view built late gets the font and colours.
    for (const char16_t *name : {u"LMDEdit1", u"LMDEdit2", u"LMDStructureEdit", u"LMDScratchPad1Edit"}) {
        auto *view = child<QsciScintilla>(name);
        ASSERT_TRUE(view);
        const QString n = QString::fromUtf16(name);
        EXPECT_EQ(view->font().family(), u"DejaVu Sans Mono"_qs) << n.toStdString();
        EXPECT_EQ(view->font().pointSize(), 13) << n.toStdString();
        EXPECT_TRUE(view->font().bold()) << n.toStdString();
        EXPECT_EQ(view->paper(), QColor(0x40, 0x30, 0x20)) << n.toStdString();
        EXPECT_EQ(view->color(), QColor(0xFF, 0, 0)) << n.toStdString();
    }
    auto *list = child<QTreeView>(u"ResultsListView");
    EXPECT_EQ(list->font().family(), u"DejaVu Serif"_qs) << "the results font reaches the lists";
    EXPECT_EQ(list->font().pointSize(), 8);
    EXPECT_EQ(form->ResultsMessageEdit->font().family(), u"DejaVu Serif"_qs);
    EXPECT_EQ(form->ResultsMessageEdit->font().pointSize(), 9) << "the Message Window is one point larger";

    // A change of the options reaches the views through the looks group.
    prg->cfg->backgroundColor = 0xFFFFFF;
    // Changing cfg alone reaches no view; the group passed here says which part of the window is
    // to be brought up to date.
    form->views().updateInterface(ViewSettings::kLooks);
    EXPECT_EQ(form->LMDEdit2->paper(), QColor(Qt::white));
}

// Highlighted code is drawn in the lexer's fonts: each of them is the
// editor font (a fixed-width stand-in for a chosen font that is missing),
// and follows it when the options change it.
TEST_F(ViewsTest, HighlightedCodeIsShownInTheEditorFont)
{
    prg->cfg->editorFont.name.setQString(u"No Such Font Qx"_qs);
    ASSERT_EQ(loadParserSchemesInto(&parserSchemes()), 0);
    // A guard and not an owner: its deleter clears the shared library instead of deleting it. It
    // runs at every way out of the test, a failed ASSERT included, so the loaded schemes do not
    // reach later tests.
    const std::unique_ptr<SchemeLibrary, void (*)(SchemeLibrary *)> schemes(&SchemeLibrary::instance(),
                                                                              [](SchemeLibrary *l) { l->clear(); });
    build();
    // Mixes tags, an attribute, a script with a comment, and an entity, so that the lexer has
    // several kinds of text to colour.
    openText(u"page.html"_qs, "<!DOCTYPE html>\n<html><head><title>t</title>\n<script>// a comment\nvar x = 1;"
                              "</script></head>\n<body><p class=\"a\">x &amp; y</p></body></html>\n");
    QsciScintilla *view = form->LMDEdit1;
    QsciLexer *lexer = view->lexer();
    ASSERT_TRUE(lexer) << "the page is highlighted";
    const auto expectStyles = [lexer](const QString &family, int size) {
        // Goes through the style numbers 0 to 127 and passes over those without a description,
        // which the lexer does not define.
        for (int style = 0; style < 128; ++style) {
            const QString name = lexer->description(style);
            if (name.isEmpty())
                continue;
            const QFont font = lexer->font(style);
            EXPECT_EQ(font.family(), family) << name.toStdString();
            EXPECT_EQ(font.pointSize(), size) << name.toStdString();
            // QFontInfo tells which font is really used for drawing, whereas the QFont merely
            // repeats the request. A family name that led to a proportional font would slip past
            // the first check but not this one.
            EXPECT_TRUE(QFontInfo(font).fixedPitch()) << name.toStdString();
        }
    };
    EXPECT_EQ(view->font().family(), systemFixedFontFamily());
    expectStyles(systemFixedFontFamily(), 10);
    form->storeEditorFont();
    EXPECT_EQ(prg->cfg->editorFont.name.toQString(), u"No Such Font Qx"_qs) << "the choice is kept";

    prg->cfg->editorFont.name.setQString(u"DejaVu Sans Mono"_qs);
    prg->cfg->editorFont.size = 12;
    // The lexer has fonts of its own for each style, so the change has to reach those and not just
    // the font of the view.
    form->views().updateInterface(ViewSettings::kLooks);
    expectStyles(u"DejaVu Sans Mono"_qs, 12);
}

TEST_F(ViewsTest, ResultsTabsBuiltOnFirstNeedHaveTheStoredSettings)
{
    prg->cfg->editorFont.name.setQString(u"DejaVu Sans Mono"_qs);
    prg->cfg->editorFont.size = 13;
    build();
    const struct {
        const char16_t *sheet, *splitter;
        std::vector<const char16_t *> editors;
        bool readOnly;
    } tabs[] = {
        {u"StructureSheet", u"StructureSplitter", {u"LMDStructureEdit"}, true},
        {u"ScratchSheet", u"ScratchSplitter", {u"LMDScratchPad1Edit", u"LMDScratchPad2Edit"}, false},
    };
    for (const auto &tab : tabs) {
        // Has to be asked with IfBuilt, since child() would build the view and spoil the check.
        EXPECT_FALSE(resultsTabView(*form, tab.splitter, TabViewLookup::IfBuilt)) << "not built at start";
        for (const char16_t *name : tab.editors)
            EXPECT_FALSE(resultsTabView(*form, name, TabViewLookup::IfBuilt));
    }
    EXPECT_FALSE(resultsTabView(*form, u"LMDStructureEdit2", TabViewLookup::IfBuilt));
    // A change made before a view is built reaches it all the same.
    prg->cfg->backgroundColor = 0xFFFFFF;
    // No editor of these tabs exists yet, so the white background can reach them in one way: by
    // being read from the settings when they are built.
    form->views().updateInterface(ViewSettings::kLooks);
    auto expectLook = [](QsciScintilla *editor, bool readOnly) {
        EXPECT_EQ(editor->font().family(), u"DejaVu Sans Mono"_qs);
        EXPECT_EQ(editor->font().pointSize(), 13);
        EXPECT_EQ(editor->paper(), QColor(Qt::white));
        EXPECT_EQ(editor->isReadOnly(), readOnly);
    };

    for (const auto &tab : tabs) {
        const QString sheet = QString::fromUtf16(tab.sheet);
        // Making the tab current is what builds its contents here. The splitter is then looked up
        // with IfBuilt, so the lookup cannot be what built it.
        form->ResultsPageControl->setCurrentWidget(child(tab.sheet));
        auto *split = qobject_cast<QSplitter *>(resultsTabView(*form, tab.splitter, TabViewLookup::IfBuilt));
        ASSERT_TRUE(split) << "showing the tab builds it: " << sheet.toStdString();
        EXPECT_EQ(split->parentWidget(), child(tab.sheet));
        for (const char16_t *name : tab.editors) {
            auto *editor = child<QsciScintilla>(name);
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->parentWidget(), split);
            expectLook(editor, tab.readOnly);
        }
        // This lookup would build a missing view; getting the same pointer back shows that it does
        // not build a second one.
        EXPECT_EQ(child(tab.splitter), split) << "built once";
    }
    // The least width is given for the base resolution and is scaled to that of the screen, so the
    // expected value is scaled in the same way.
    EXPECT_EQ(child(u"LMDScratchPad2Edit")->minimumWidth(), scaleByScreenDPI(LayoutStore::kMinScratchPadWidth));
    QTreeView *tagCounts = form->resultsWindow().tagCountList();
    ASSERT_EQ(tagCounts, child<QTreeView>(u"TagCountListView"));
    EXPECT_EQ(tagCounts->model(), form->resultsWindow().tagCountModel());
    EXPECT_FALSE(tagCounts->hasMouseTracking());
    // The user's move of the structure split is kept.
    auto *structureSplit = child<QSplitter>(u"StructureSplitter");
    structureSplit->setSizes({300, 100});
    // Read back because QSplitter fits the requested sizes to its real width; 300 and 100 give the
    // proportion, not necessarily the pixels.
    const QList<int> sizes = structureSplit->sizes();
    // Whole-number percent of the first part: 300 and 100 give 30000 / 400 = 75. The maximum with
    // 1 avoids a division by zero if both parts are empty.
    const int percent = sizes.value(0) * 100 / std::max(1, sizes.value(0) + sizes.value(1));
    // If the stored value were already the same, the check after the move would prove nothing.
    ASSERT_NE(percent, prg->ifc->structureSplit);
    // QSplitter sends this signal when the user drags a handle and not for setSizes(), so the test
    // sends it. Handle 1 is the one between the first and the second part.
    emit structureSplit->splitterMoved(sizes.value(0), 1);
    EXPECT_EQ(prg->ifc->structureSplit, percent);

    // The Document Structure panel's view is built when the panel shows.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    trigger(cmd::ViewStructure);
    // Polls because the view need not exist as soon as the command returns. IfBuilt keeps the
    // polling itself from building it.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return resultsTabView(*form, u"LMDStructureEdit2", TabViewLookup::IfBuilt) != nullptr; }, 20000));
    auto *panelText = child<QsciScintilla>(u"LMDStructureEdit2");
    EXPECT_EQ(panelText->parentWidget(), child<QDockWidget>(u"StructureDockablePanelSPX")->widget());
    expectLook(panelText, true);
}

TEST(ViewLookTest, GlyphsFollowTheFontName)
{
    // The odd spellings, all lower or all upper case, show that case does not matter. "Courier"
    // gets other glyphs than "courier new", so matching by the beginning of a name would not do.
    // It is also the one row whose space is the middle dot U+00B7.
    const struct {
        const char *font;
        char16_t tail, head, space;
    } rows[] = {
        {"courier new", u'\u2500', u'\u25BA', u'\u2219'}, {"Lucida Console", u'\u2500', u'\u25BA', u'\u2219'},
        {"CONSOLAS", u'\u2015', u'\u00BB', u'\u2219'},    {"Verdana", u'\u2015', u'\u00BB', u'\u2219'},
        {"Courier", u'\u00BB', u'\u00BB', u'\u00B7'},     {"DejaVu Sans Mono", u'\u00BB', u'\u00BB', u'\u2219'},
    };
    for (const auto &row : rows) {
        const viewlook::SpecialCharGlyphs g = viewlook::specialCharGlyphs(QString::fromLatin1(row.font));
        EXPECT_EQ(g.tabTail, row.tail) << row.font;
        EXPECT_EQ(g.tabHead, row.head) << row.font;
        EXPECT_EQ(g.space, row.space) << row.font;
    }
}

TEST_F(ViewsTest, SmallLookRules)
{
    build();
    // Multi-line tabs only up to the document limit.
    prg->ifc->flags5 |= kMultiLineTabs;
    prg->ifc->maxDocsWithMultilineTabs = 5;
    // The last argument is the number of open documents: 5 is still within the limit of 5, and 6
    // is not, although the bit for multi-line tabs stays on.
    viewlook::setupDocumentTabControl(form->LMDTabControl1, 2, 5);
    EXPECT_TRUE(form->LMDTabControl1->property("multiLineTabs").toBool());
    viewlook::setupDocumentTabControl(form->LMDTabControl1, 2, 6);
    EXPECT_FALSE(form->LMDTabControl1->property("multiLineTabs").toBool());

    // However many tabs the bar holds, in either mode, it never makes the
    // window wider: the tabs scroll.
    for (const int open : {5, 6}) {
        QTabBar bar;
        viewlook::setupDocumentTabControl(&bar, 2, open);
        // Measured while the bar is empty, as the base for what a hundred tabs may add.
        const int empty = bar.minimumSizeHint().width();
        for (int i = 0; i < 100; ++i)
            bar.addTab(u"a-rather-long-document-name-%1.html"_qs.arg(i));
        // The size hint covers all 100 tabs, so a hundredth of it is about one average tab. The
        // least width may grow by that much, but not with the number of tabs.
        EXPECT_LE(bar.minimumSizeHint().width(), empty + bar.sizeHint().width() / 100) << open;
    }

    // Precise scroll bars up to the size limit, not one character beyond.
    EditDocument doc;
    doc.setText(QString(100, u'x'));
    prg->ifc->preciseScrollbarsMaxSize = 100;
    viewlook::setViewDocument(form->LMDEdit2, &doc);
    EXPECT_TRUE(form->LMDEdit2->property("preciseScrollBars").toBool());
    prg->ifc->preciseScrollbarsMaxSize = 99;
    // Attached a second time because the limit is compared with the length of the document when a
    // view receives it: 100 characters pass with a limit of 100 and fail with 99.
    viewlook::setViewDocument(form->LMDEdit2, &doc);
    EXPECT_FALSE(form->LMDEdit2->property("preciseScrollBars").toBool());

    // A backwards selection becomes a forwards one, the caret staying put.
    form->LMDEdit2->SendScintilla(QsciScintillaBase::SCI_SETSEL, 20L, 10L);
    // SCI_SETSEL takes the anchor first, so the selection starts with its anchor at 20 and its
    // caret at 10. Afterwards it still covers 10 to 20, but the caret is at 20, its end. The 100
    // characters attached above give these positions something to point at.
    viewlook::normalizeSelectionDirection(form->LMDEdit2);
    EXPECT_EQ(form->LMDEdit2->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 10);
    EXPECT_EQ(form->LMDEdit2->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 20);
    EXPECT_EQ(form->LMDEdit2->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 20);
    form->LMDEdit1->setFocus();
    // A missing list is answered with -1, so the caller need not check before the call.
    EXPECT_EQ(viewlook::setupResultsTreeView(nullptr, 0, 0), -1);
}

TEST(LayoutStoreTest, ArrivingPanelsGetTheirDefaultSize)
{
    // Pins the resolution so that the sizes in the table are plain pixels on whatever screen the
    // test runs; the 0 at the end takes the override away again.
    setScreenPixelsPerInchForTests(96);
    // Worked rows: the browser panel gets half, 300 of 600 or, sideways, 400 of 800. Open
    // Documents gets 37 of 150, a quarter with the fraction dropped, and there the 100 of the
    // first row is not forced on it. The last row gives 100, a quarter of the 400 in the last
    // argument and not of the editors' 800.
    const struct {
        const char *panel;
        bool sideways;
        bool resultsDock;
        QSize editors;
        int size;
    } rows[] = {
        {"OpenDockablePanelSPX", false, false, {800, 300}, 100}, // 25% would be 75
        {"OpenDockablePanelSPX", false, false, {800, 150}, 37},
        {"WebBrowserPanelSPX", false, false, {800, 600}, 300},
        {"MessagePanelSPX", false, false, {800, 1000}, 150},
        {"WebBrowserPanelSPX", true, false, {800, 600}, 400},
        {"StructureDockablePanelSPX", true, false, {800, 600}, 200},
        {"MessagePanelSPX", true, true, {800, 600}, 100},
    };
    for (const auto &row : rows)
        EXPECT_EQ(LayoutStore::defaultDockedSize(QString::fromLatin1(row.panel), row.sideways, row.resultsDock,
                                                 row.editors, {400, 150}),
                  row.size)
            << row.panel << " " << row.editors.height();
    setScreenPixelsPerInchForTests(0);
}

TEST_F(ViewsTest, LayoutSavedChangedAndRestoredAcrossARestart)
{
    build();
    auto *editorBar = child<QToolBar>(u"EditorToolbarSPX");
    // Makes sure that the move below is a real change; if the toolbar were at the top by default,
    // restoring it there would prove nothing.
    ASSERT_EQ(form->toolBarArea(editorBar), Qt::LeftToolBarArea);
    // Moved by the user: the editor toolbar to the top, Open Documents to the left.
    form->addToolBar(Qt::TopToolBarArea, editorBar);
    auto *open = child<QDockWidget>(u"OpenDockablePanelSPX");
    form->addDockWidget(Qt::LeftDockWidgetArea, open);
    // The results have a main window of their own inside the form, with its own dock areas. That
    // is why there are two stored layouts, one for the form and one for the results.
    auto *docks = child<QMainWindow>(u"ResultsDockWindow");
    auto *message = child<QDockWidget>(u"MessagePanelSPX");
    EXPECT_FALSE(message->features() & QDockWidget::DockWidgetFloatable) << "beside the results at the right";
    docks->addDockWidget(Qt::LeftDockWidgetArea, message);
    EXPECT_TRUE(message->features() & QDockWidget::DockWidgetFloatable) << "elsewhere it may float";
    // Saving is an explicit step here and has to come before rebuild(), which replaces the window
    // whose layout is being kept.
    EXPECT_TRUE(LayoutStore(*form).saveToolbarPositions(0));

    rebuild();
    EXPECT_EQ(form->toolBarArea(child<QToolBar>(u"EditorToolbarSPX")), Qt::TopToolBarArea);
    EXPECT_EQ(form->dockWidgetArea(child<QDockWidget>(u"OpenDockablePanelSPX")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(child<QMainWindow>(u"ResultsDockWindow")->dockWidgetArea(child<QDockWidget>(u"MessagePanelSPX")),
              Qt::LeftDockWidgetArea);

    // A damaged layout, or one of another version, is ignored.
    for (const QByteArray &stored : {QByteArray("\x00\x01garbage", 9), form->saveState(LayoutStore::kLayoutVersion + 1)}) {
        {
            // Both values of the loop are made before its first round, so the second is a real
            // layout of the window, refused for its version number alone. The junk is given its
            // length because it begins with a zero byte, where a plain C string would end. The
            // block closes the key before the new window reads it.
            qx::platform::Registry reg;
            ASSERT_TRUE(reg.openKey(QString::fromUtf16(LayoutStore::kInterfaceKey), true));
            reg.writeBinary(QString::fromUtf16(LayoutStore::kMainLayoutValue), stored);
            reg.writeBinary(QString::fromUtf16(LayoutStore::kResultsLayoutValue), stored);
            reg.closeKey();
        }
        rebuild();
        // The default places, not the ones saved earlier in this test: a refused layout leaves the
        // window as it was built.
        EXPECT_EQ(form->toolBarArea(child<QToolBar>(u"EditorToolbarSPX")), Qt::LeftToolBarArea);
        EXPECT_EQ(form->dockWidgetArea(child<QDockWidget>(u"OpenDockablePanelSPX")), Qt::RightDockWidgetArea);
    }
}

TEST_F(ViewsTest, LockedToolbarsStayLockedAroundSaving)
{
    build();
    auto *mainBar = child<QToolBar>(u"MainToolbarSPX");
    EXPECT_TRUE(mainBar->isMovable());
    trigger(cmd::ViewToolbarsLockToolbars);
    EXPECT_FALSE(mainBar->isMovable());
    EXPECT_FALSE(child<QToolBar>(u"EditorToolbarSPX")->isMovable());
    // Saving must not leave the toolbars movable, whatever it has to do to them meanwhile, so the
    // lock is looked at again straight afterwards.
    EXPECT_TRUE(LayoutStore(*form).saveToolbarPositions(0));
    EXPECT_FALSE(mainBar->isMovable()) << "locked again after saving";
    rebuild();
    EXPECT_FALSE(child<QToolBar>(u"MainToolbarSPX")->isMovable()) << "the lock holds at the next start";

    trigger(cmd::ViewToolbarsNone);
    EXPECT_TRUE(hidden(u"MainToolbarSPX") && hidden(u"FileToolbarSPX") && hidden(u"EditorToolbarSPX"));
    // The marks in this menu are brought up to date when it is about to open. No menu is opened in
    // the test, so the signal is sent by hand.
    emit form->commands().menu(cmd::ViewToolbarsPopup)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::ViewToolbarsNone)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::ViewToolbarsAll)->isChecked());
    trigger(cmd::ViewToolbarsAll);
    EXPECT_FALSE(hidden(u"MainToolbarSPX") || hidden(u"FileToolbarSPX") || hidden(u"EditorToolbarSPX"));
}

TEST_F(ViewsTest, SplitterPositionsAreKeptOnlyOnceTheWindowIsReady)
{
    // Calls buildForm() and not build(), so the idle pass has not run and the window does not yet
    // count as ready.
    ASSERT_TRUE(buildForm());
    auto *split = child<QSplitter>(u"LMDEditsSplitter");
    prg->ifc->flags1 |= kSplitView;
    form->views().applyViewSettings(0);
    split->resize(400, 400);
    split->setSizes({300, 100});
    emit split->splitterMoved(300, 1);
    // The stored 50 must survive a move to 75, or layout steps during the start would overwrite
    // the user's own position.
    EXPECT_EQ(prg->ifc->editorSplitPercent, 50) << "positions set while building are not kept";
    form->idlePass();
    ASSERT_TRUE(prg->vol->mainWindowReady);
    // The same signal with the same sizes as before; the one difference is that the window is
    // ready now, and 300 of 400 is stored as 75.
    emit split->splitterMoved(300, 1);
    EXPECT_EQ(prg->ifc->editorSplitPercent, 75);
}

TEST_F(ViewsTest, MenusCaptionsAndTheDocksPopup)
{
    build();
    // View > Menus shows and hides the menus of the menu bar.
    const struct {
        const char *command;
        const char *menu;
        uint32_t bit;
    } menus[] = {
        {cmd::ViewMenusTag, cmd::TagsMenu, kTagsMenu},
        {cmd::ViewMenusDragAndDrop, cmd::DragAndDropMenu, kDragDropMenu},
    };
    for (const auto &row : menus) {
        QMenu *menu = form->commands().menu(row.menu);
        ASSERT_TRUE(menu) << row.menu;
        for (int press = 0; press < 2; ++press) {
            // The visible state of a menu in the menu bar belongs to its menuAction(), not to the
            // QMenu, which is a popup and is hidden until it opens.
            const bool shown = menu->menuAction()->isVisible();
            trigger(row.command);
            EXPECT_NE(menu->menuAction()->isVisible(), shown) << row.command << " press " << press;
            EXPECT_EQ(menu->menuAction()->isVisible(), bool(prg->ifc->flags4 & row.bit)) << row.command;
        }
    }
    EXPECT_EQ(form->commands().action(cmd::ViewMenusDragAndDrop)->statusTip(),
              u"Toggle whether the Drag and Drop Menu is visible. Most people do not use this menu."_qs);
    QAction *highlighting = form->commands().action(cmd::OptionsSyntaxHighlighting);
    EXPECT_EQ(highlighting->text(), u"&Syntax Highlighting"_qs);
    EXPECT_EQ(highlighting->statusTip(), u"Toggles syntax highlighting for all file types."_qs);

    form->updateInterface(ViewSettings::kOpenDocumentsCaption);
    // The count in the caption is taken from the list of open documents itself, so the test does
    // not depend on how many documents a new window starts with; one document gives "(1) Open
    // Documents".
    EXPECT_EQ(child<QDockWidget>(u"OpenDockablePanelSPX")->windowTitle(),
              u"("_qs + QString::number(prg->vol->openDocuments.logicalLength()) + u") Open Documents"_qs);

    auto *popup = form->findChild<QMenu *>(u"DockPopup"_qs);
    ASSERT_TRUE(popup);
    QStringList titles;
    for (QAction *a : popup->actions())
        titles.append(a->text());
    // Compared as a list, so the order of the entries and their access keys count as well as their
    // number.
    EXPECT_EQ(titles, (QStringList{u"&Editor"_qs, u"&Inserters"_qs, u"&Menus"_qs, u"&Windows"_qs, u"&Toolbars"_qs}));

    // The Windows menu's marks follow the bits when it opens.
    prg->ifc->flags3 |= kStructurePanel;
    emit form->commands().menu(cmd::ViewWindowsPopup)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::ViewStructure)->isChecked());
    EXPECT_EQ(form->commands().action(cmd::ViewWindowsResults)->isChecked(), bool(prg->ifc->flags1 & kResultsShown));
}
