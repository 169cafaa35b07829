/*
 * Turns the view options, kept as bits in shared flags words, into the visible state of the main
 * window: editor views, toolbars, dock panels, results window, split and full screen. A command
 * typically changes its bit first and then calls applyViewSettings for the whole state or
 * updateInterface for chosen groups, and both read the bits afresh. Choices made outside the
 * commands, such as closing a panel or unticking a toolbar in the window's own menu, are written
 * back into the same bits. viewApplyEnabled is off during a full apply, so nested applies and the
 * panel and toolbar handlers then do nothing. Docks and toolbars must exist before bindCommands
 * runs, because it skips the ones it can't find.
 */
#include "mainwindow/views/viewsettings.h"

#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/validation/validationcommands.h"
#include "mainwindow/views/layoutstore.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewlook.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

using namespace viewflags;

namespace {

using Word = uint32_t interfaceclass::*;

// The editor option word's bit for message line highlighting.
constexpr uint32_t kHighlightOption = kMessageLineHighlighting;
// The largest share of the editors-and-results area the results window takes.
constexpr double kMaxResultsShare = 0.85;
// Follows the opening bracket and the count, so three open documents give "(3) Open Documents".
constexpr const char16_t *kOpenDocumentsTitleEnd = u") Open Documents";
// The results window's font size.
constexpr int kResultsFontSize = 8;
// Adds one point to the results font in applyResultsPageFont.
constexpr uint32_t kLargerFonts = 0x40; // Flags4

// Commands that flip one bit and apply the view state with the given flags.
struct ToggleRow {
    const char *command;
    // A member pointer, so one table can name bits that live in different flags words.
    Word word;
    uint32_t bit;
    // Zero applies the whole view state; kEditorViewsOnly stops after the editor views and the
    // buttons.
    uint32_t applyFlags;
};
// bindCommands makes one binding from each row. A command that needs a readiness check, a second
// bit or another refresh has its own binding there instead.
constexpr ToggleRow kToggles[] = {
    {cmd::ViewGutter, &interfaceclass::flags1, kGutter, ViewSettings::kEditorViewsOnly},
    {cmd::ViewLineNumbers, &interfaceclass::flags1, kLineNumbers, ViewSettings::kEditorViewsOnly},
    {cmd::ViewRightMargin, &interfaceclass::flags1, kRightMargin, ViewSettings::kEditorViewsOnly},
    {cmd::ViewSymbolsButton, &interfaceclass::flags2, kSpecialSymbols, ViewSettings::kEditorViewsOnly},
    {cmd::ViewHorzRuler, &interfaceclass::flags3, kHorizontalRuler, ViewSettings::kEditorViewsOnly},
    {cmd::ViewVertRuler, &interfaceclass::flags3, kVerticalRuler, ViewSettings::kEditorViewsOnly},
    {cmd::ViewFoldBar, &interfaceclass::flags4, kFoldingBar, ViewSettings::kEditorViewsOnly},
    {cmd::ViewBookmarkGutter, &interfaceclass::flags4, kBookmarkBar, ViewSettings::kEditorViewsOnly},
    {cmd::ViewWrapBookmark, &interfaceclass::flags3, kWrapSymbol, ViewSettings::kEditorViewsOnly},
    {cmd::ViewSplitView, &interfaceclass::flags1, kSplitView, 0},
    {cmd::ViewStatusBar, &interfaceclass::flags1, kStatusBar, 0},
    {cmd::ViewLinkInfoPanel, &interfaceclass::flags2, kLinkInfoPanel, 0},
    {cmd::ViewEditorMainTabs, &interfaceclass::flags4, kTopTabs, 0},
    {cmd::ViewToolbarsMain, &interfaceclass::flags1, kMainToolbar, 0},
    {cmd::ViewToolbarsFile, &interfaceclass::flags3, kFileToolbar, 0},
    {cmd::ViewToolbarsEditor, &interfaceclass::flags2, kEditorToolbar, 0},
};

// The View > Menus items that show or hide a menu of the menu bar (Flags4).
struct MenuToggleRow {
    const char *command;
    // Must be a flags4 bit, as the row doesn't name a word and the binding flips flags4.
    uint32_t bit;
};
// These rows go through updateInterface(kMenus), so flipping one leaves the panels and editors
// alone.
constexpr MenuToggleRow kMenuToggles[] = {
    {cmd::ViewMenusTag, kTagsMenu},
    {cmd::ViewMenusDragAndDrop, kDragDropMenu},
};
constexpr CommandHint kMenuHints[] = {
    {cmd::ViewMenusDragAndDrop, u"Toggle whether the Drag and Drop Menu is visible. Most people do not use this menu."},
};

// Check marks read from one bit when a menu opens.
struct MarkRow {
    // Compared as text with the name of the menu being opened, so it must be one of the menus
    // bindCommands connects.
    const char *menu;
    const char *command;
    Word word;
    uint32_t bit;
};
// Also used by bindCommands to make the actions checkable from the start. Marks that depend on
// more than one flags bit, or on the editor options, are set separately in checkMenuMarks.
constexpr MarkRow kMarks[] = {
    {cmd::MainViewSubmenu, cmd::ViewFullScreen, &interfaceclass::flags1, kFullScreen},
    {cmd::MainViewSubmenu, cmd::ViewStatusBar, &interfaceclass::flags1, kStatusBar},
    {cmd::MainViewSubmenu, cmd::ViewLinkInfoPanel, &interfaceclass::flags2, kLinkInfoPanel},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewSplitView, &interfaceclass::flags1, kSplitView},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewHorzSplitBtn, &interfaceclass::flags1, kHorizontalSplit},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewMultiLineTabs, &interfaceclass::flags5, kMultiLineTabs},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewEditorMainTabs, &interfaceclass::flags4, kTopTabs},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewBookmarkGutter, &interfaceclass::flags4, kBookmarkBar},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewFoldBar, &interfaceclass::flags4, kFoldingBar},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewLineNumbers, &interfaceclass::flags1, kLineNumbers},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewRightMargin, &interfaceclass::flags1, kRightMargin},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewSymbolsButton, &interfaceclass::flags2, kSpecialSymbols},
    {cmd::ViewEditorSubmenuPopup, cmd::OptionsWordWrap, &interfaceclass::flags1, kWordWrap},
    {cmd::ViewEditorSubmenuPopup, cmd::OptionsWrapAtMargin, &interfaceclass::flags1, kWrapAtMargin},
    {cmd::ViewEditorSubmenuPopup, cmd::ViewWrapBookmark, &interfaceclass::flags3, kWrapSymbol},
    {cmd::ViewWindowsPopup, cmd::ViewMessage, &interfaceclass::flags3, kMessageWindow},
    {cmd::ViewWindowsPopup, cmd::ViewWindowsResults, &interfaceclass::flags1, kResultsShown},
    {cmd::ViewWindowsPopup, cmd::ViewStructure, &interfaceclass::flags3, kStructurePanel},
    {cmd::ViewWindowsPopup, cmd::ViewOpenDocuments, &interfaceclass::flags3, kOpenDocumentsPanel},
    {cmd::ViewWindowsPopup, cmd::ViewShell1, &interfaceclass::flags4, kShell1},
    {cmd::ViewWindowsPopup, cmd::ViewShell2, &interfaceclass::flags4, kShell2},
    {cmd::ViewMenusPopup, cmd::ViewMenusDragAndDrop, &interfaceclass::flags4, kDragDropMenu},
    {cmd::ViewMenusPopup, cmd::ViewMenusTag, &interfaceclass::flags4, kTagsMenu},
    {cmd::ViewMenusPopup, cmd::ViewMenusDynamicHelp, &interfaceclass::flags5, kDynamicHelp},
    {cmd::ViewToolbarsPopup, cmd::ViewToolbarsEditor, &interfaceclass::flags2, kEditorToolbar},
    {cmd::ViewToolbarsPopup, cmd::ViewToolbarsFile, &interfaceclass::flags3, kFileToolbar},
    {cmd::ViewToolbarsPopup, cmd::ViewToolbarsMain, &interfaceclass::flags1, kMainToolbar},
    {cmd::ViewToolbarsPopup, cmd::ViewToolbarsLargeIcons, &interfaceclass::flags3, kLargeIcons},
    {cmd::ViewToolbarsPopup, cmd::ViewToolbarsLockToolbars, &interfaceclass::flags4, kToolbarsLocked},
};

// Toolbars and the bit that shows each.
struct BarRow {
    // The object name by which the toolbar is looked up in the form.
    const char16_t *name;
    Word word;
    uint32_t bit;
};
// Used in both directions: a full apply shows each bar by its bit, and the bar's own toggle action
// writes the bit back.
constexpr BarRow kToolbarBits[] = {
    {u"MainToolbarSPX", &interfaceclass::flags1, kMainToolbar},
    {u"FileToolbarSPX", &interfaceclass::flags3, kFileToolbar},
    {u"EditorToolbarSPX", &interfaceclass::flags2, kEditorToolbar},
};

// The Links list's optional columns: bit and default width.
struct LinkColumnRow {
    int column;
    Word word;
    uint32_t bit;
    // Unscaled; applyLinksColumns passes it through scaleByScreenDPI before use.
    int width;
};
// Column 3 has no row, so applyLinksColumns leaves its width as it is.
constexpr LinkColumnRow kLinkColumns[] = {
    {0, &interfaceclass::flags4, 0x1000, 50},   {1, &interfaceclass::flags4, 0x2000, 150},
    {2, &interfaceclass::flags4, 0x4000, 200},  {4, &interfaceclass::flags4, 0x8000, 100},
    {5, &interfaceclass::flags4, 0x10000, 60},  {6, &interfaceclass::flags3, 0x8, 150},
    {7, &interfaceclass::flags4, 0x20000, 600},
};

// The bold and italic keys belong either to Bold and Italic or to STRONG
// and EM (kStrongAndEmKeys).
constexpr const char *kBoldItems[] = {cmd::TagsBold, cmd::TagsTextSTRONG};
// The order in both arrays matters: applyBoldItalicKeys takes index 0 as the plain item and index
// 1 as the STRONG or EM item.
constexpr const char *kItalicItems[] = {cmd::TagsItalic, cmd::TagsTextEM};

// Dereferences prg and its ifc without a test, so both must exist before an option is read or
// changed here.
interfaceclass &ifc() { return *prg->ifc; }

// True when at least one bit of the mask is set, not only when all are: a word of 0x1 against a
// mask of 0x3 gives true. Callers that need two bits together must ask twice.
bool bit(Word word, uint32_t mask) { return (ifc().*word & mask) != 0; }

} // namespace

// The form is the QObject parent, so it deletes this object, and m_form stays valid for as long as
// this object is used.
ViewSettings::ViewSettings(TPYXQEForm &form) : QObject(&form), m_form(form) {}

bool ViewSettings::shuttingDown() const { return !m_form.running(); }

// Tests the pointers from the outside in, so it can be asked before prg or its vol exists and then
// answers false.
bool ViewSettings::ready() const { return prg && prg->vol && prg->vol->mainWindowReady; }

// Callers test the result for null, as a bar may not be there.
QToolBar *ViewSettings::toolbar(const char16_t *name) const
{
    return m_form.namedChild<QToolBar *>(QString::fromUtf16(name));
}

QDockWidget *ViewSettings::dock(const char16_t *name) const
{
    return m_form.namedChild<QDockWidget *>(QString::fromUtf16(name));
}

// ---- the whole view state ----

void ViewSettings::applyViewSettings(uint32_t flags)
{
    // The second test also stops recursion: the flag is cleared further down while the state is
    // applied, so a call made from inside returns here.
    if (shuttingDown() || !viewApplyEnabled)
        return;
    // Done ahead of the minimized test, so the editors follow their options even while the window
    // is minimized.
    applyEditorViews();
    if (flags & kEditorViewsOnly) {
        updateViewButtons();
        return;
    }
    // Nothing is lost by leaving here: the bits keep the wanted state, and the next call with a
    // restored window applies it.
    if (m_form.isMinimized())
        return;
    // Holds back repainting while bars and panels change one by one. No return may be added
    // between here and the matching call at the end, or the window would stay frozen.
    m_form.setUpdatesEnabled(false);
    if (!(flags & kKeepScheme)) {
        if (fileinfoclass *doc = m_form.getCurrentFileInfo())
            doc->assignScheme();
    }
    // While this is off, the toggle handlers and the close filter don't take the changes below for
    // choices of the user and leave the bits alone.
    viewApplyEnabled = false;
    // Taken before the full screen step below can change the window's geometry.
    if (!(flags & kKeepWindowRect))
        updateInterface(kRememberRect);
    for (const BarRow &row : kToolbarBits) {
        if (QToolBar *bar = toolbar(row.name))
            bar->setVisible(bit(row.word, row.bit));
    }
    if (QDockWidget *message = dock(u"MessagePanelSPX")) {
        // Either bit shows the panel. The window bit is then set as well, so the menu mark, which
        // reads only that bit, agrees with what is shown. With the lock bit set, clearing the
        // window bit alone doesn't hide the panel.
        if (bit(&interfaceclass::flags3, kMessageWindow | kMessageWindowLock)) {
            ifc().flags3 |= kMessageWindow;
            message->show();
        } else {
            message->hide();
        }
    }
    applyStructurePanel();
    // A bit of 0 tells applyPanel to pick the shell's own flags4 bit from the panel name.
    applyPanel(u"Shell1DockablePanelSPX", 0);
    applyPanel(u"Shell2DockablePanelSPX", 0);
    applyOpenDocumentsPanel();
    if (bit(&interfaceclass::flags1, kFullScreen))
        applyFullScreen();
    else
        applyNormalView();
    // Comes after the panels because the Shell1 button is checked from the dock's real state, not
    // from a bit.
    updateViewButtons();
    applySplitView();
    if (placeWebBrowser)
        placeWebBrowser(flags);
    // Only the tab bar is hidden; the pages and the current page stay as they are.
    if (m_form.MainPageControl)
        m_form.MainPageControl->tabBar()->setVisible(bit(&interfaceclass::flags4, kTopTabs));
    if (flags & kFullUpdateAfter)
        updateInterface(kAllGroups);
    m_form.setUpdatesEnabled(true);
    viewApplyEnabled = true;
}

// Pushes the same options to both editor views on every call, without comparing old and new
// values. The one difference is wrapping, which the second view gets only while the split is on.
void ViewSettings::applyEditorViews()
{
    for (QsciScintilla *view : {m_form.LMDEdit1, m_form.LMDEdit2}) {
        if (!view)
            continue;
        view->setEdgeMode(bit(&interfaceclass::flags1, kRightMargin) ? QsciScintilla::EdgeLine
                                                                     : QsciScintilla::EdgeNone);
        view->setBackspaceUnindents(bit(&interfaceclass::flags1, kBackspaceUnindents));
        // Bound to characters: no virtual space beyond the line ends.
        view->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                            bit(&interfaceclass::flags1, kCursorBound)
                                ? 0L
                                : long(QsciScintillaBase::SCVS_RECTANGULARSELECTION |
                                       QsciScintillaBase::SCVS_USERACCESSIBLE));
        view->setIndentationsUseTabs(bit(&interfaceclass::flags1, kUseTabs));
        view->setAutoIndent(bit(&interfaceclass::flags1, kAutoIndent));
        view->setCaretLineVisible(bit(&interfaceclass::flags4, kHighlightCaretLine));
        view->setProperty("keepTrailingBlanks", bit(&interfaceclass::flags3, kKeepBlanks));
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewlook::applyEditViewSettings(view, viewlook::kAllSettings);
        // The editor wraps at the window edge; wrapping at the margin line
        // keeps the edge line shown as the guide. The second view shows a
        // document while the split is off too: wrapping there would lay the
        // hidden document out again, in the background, after every edit.
        const bool hidden = view == m_form.LMDEdit2 && !bit(&interfaceclass::flags1, kSplitView);
        view->setWrapMode(bit(&interfaceclass::flags1, kWordWrap) && !hidden ? QsciScintilla::WrapWord
                                                                              : QsciScintilla::WrapNone);
        // Overrides the edge mode set at the top of the loop, so it must stay after it. With both
        // wrap options on, the line is shown even when the right margin option is off.
        if (bit(&interfaceclass::flags1, kWordWrap) && bit(&interfaceclass::flags1, kWrapAtMargin))
            view->setEdgeMode(QsciScintilla::EdgeLine);
        view->setProperty("wrapAtMargin", bit(&interfaceclass::flags1, kWordWrap | kWrapAtMargin) &&
                                              bit(&interfaceclass::flags1, kWrapAtMargin));
    }
}

// Enters full screen, or refreshes it when already there. The status bar is hidden without
// touching its bit, so applyNormalView can restore it from the option later.
void ViewSettings::applyFullScreen()
{
    // Saved only when coming from the normal view. A repeated apply in full screen would otherwise
    // save the full screen state itself, and leaving would have nothing to return to.
    if (fullScreenState == 0)
        savedWindowState = m_form.windowState();
    if (m_form.TBXStatusBar)
        m_form.TBXStatusBar->hide();
    // A hidden or disabled view can't take the keys, so the focus is left alone then.
    if (QsciScintilla *view = m_form.currentEditView(); view && view->isVisible() && view->isEnabled())
        m_form.focusControl(view);
    if (fullScreenState != 1) {
        fullScreenState = 1;
        // Other state bits are kept: a maximized window becomes maximized plus full screen.
        m_form.setWindowState((m_form.windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    }
    // Needs both options. kResultsShown isn't changed here, so the results window comes back in
    // the normal view even if full screen hid it.
    const bool results = bit(&interfaceclass::flags1, kResultsInFullScreen) && bit(&interfaceclass::flags1, kResultsShown);
    showResultsWindow(results ? 1 : 0, false);
}

// Restores the window after full screen and shows the parts of the normal view by their bits. It
// also runs on every ordinary full apply, not only when full screen ends.
void ViewSettings::applyNormalView()
{
    // Only on the way out of full screen. Without the test, each apply would put back an old saved
    // state and undo a window the user has since maximized.
    if (fullScreenState == 1)
        m_form.setWindowState(savedWindowState & ~Qt::WindowFullScreen);
    if (auto *links = m_form.namedChild<QWidget *>(u"LinksPanel"_qs))
        links->setVisible(bit(&interfaceclass::flags2, kLinkInfoPanel));
    if (m_form.TBXStatusBar)
        m_form.TBXStatusBar->setVisible(bit(&interfaceclass::flags1, kStatusBar));
    showResultsWindow(bit(&interfaceclass::flags1, kResultsShown) ? 1 : 0, false);
    fullScreenState = 0;
}

// ---- panels ----

int ViewSettings::boundedResultsHeight(int height) const
{
    // The minimum wins over the share limit: it is returned before the area is looked at, even
    // when the area is small.
    if (height < kMinResultsHeight)
        return kMinResultsHeight;
    auto *area = m_form.namedChild<QSplitter *>(u"EditorResultsSplitter"_qs);
    const int total = area ? area->height() : 0;
    // Without the splitter, or before it has a height, there is nothing to take a share of, so the
    // wanted height passes unchanged.
    if (total <= 0)
        return height;
    // In an area 1000 high the limit is 850, so a wish for 900 becomes 850 and one for 700 stays
    // 700.
    const int most = int(total * kMaxResultsShare);
    return height > most ? most : height;
}

// Moves the splitter only; storing the height is left to the callers, which bound the value first.
void ViewSettings::setResultsHeight(int height)
{
    auto *area = m_form.namedChild<QSplitter *>(u"EditorResultsSplitter"_qs);
    if (!area || area->count() < 2)
        return;
    // The handle between the two takes room of its own: the editor gets
    // what the handle and the results leave.
    const int room = std::max(area->height() - area->handleWidth(), height + 1);
    // An area of 800 with a handle of 6 and a height of 300 gives {494, 300}. In an area of 200
    // the room is raised to 301, giving {1, 300}, so the editor's share never becomes zero or
    // negative.
    area->setSizes({room - height, height});
}

// Takes 1 to show, 0 to hide and a negative value to keep the present state. With force the step
// is carried out even if the panel is already in that state.
int ViewSettings::showResultsWindow(int show, bool force)
{
    QWidget *panel = m_form.ResultsPanel;
    if (shuttingDown() || !panel)
        return 0;
    // isHidden reports the panel's own state; isVisible would also be false while a parent window
    // isn't shown yet.
    const bool visible = !panel->isHidden();
    // Without force a negative value therefore changes nothing; with force a visible panel gets
    // its bounded height again.
    if (show < 0)
        show = visible ? 1 : 0;
    if ((visible || force) && show == 0) {
        // Read before hiding, so that the next show can return to the same height.
        ifc().resultsPanelHeight = panel->height();
        panel->hide();
        return 0;
    }
    // A show value above 1 also ends here without effect.
    if ((visible && !force) || show != 1)
        return 0;
    panel->show();
    // Bounded again on each show, because the window may have become smaller since the height was
    // stored.
    ifc().resultsPanelHeight = boundedResultsHeight(ifc().resultsPanelHeight);
    setResultsHeight(ifc().resultsPanelHeight);
    // Only a real change from hidden to shown queues the command, so a forced refresh of a visible
    // panel doesn't.
    if (!visible && ready())
        prg->vol->queueCommand(QString::fromUtf16(kResultsTabTipCommand), volatileclass::kQueueOnce);
    return 0;
}

// Keeps a drag of the handle within the limits and stores the result as the height for the next
// show.
void ViewSettings::resultsSplitterMoved()
{
    QWidget *panel = m_form.ResultsPanel;
    if (shuttingDown() || !panel || panel->isHidden())
        return;
    const int height = boundedResultsHeight(panel->height());
    ifc().resultsPanelHeight = height;
    // The sizes are set again only if the bounds changed the value, so a drag within the limits
    // isn't disturbed.
    if (height != panel->height())
        setResultsHeight(height);
}

void ViewSettings::applySplitView()
{
    auto *splitter = m_form.namedChild<QSplitter *>(u"LMDEditsSplitter"_qs);
    // The pane at index 1 is the one shown and hidden; without it there is no split to apply.
    QWidget *second = splitter && splitter->count() > 1 ? splitter->widget(1) : nullptr;
    if (!second)
        return;
    if (!bit(&interfaceclass::flags1, kSplitView)) {
        // Acts only on a real change. Otherwise every full apply with the split off would pull the
        // focus back to the first editor.
        if (!second->isHidden()) {
            second->hide();
            // The current view may be the second one, which has just been hidden, so the first
            // takes over before it gets the focus.
            m_form.setCurrentEditView(m_form.LMDEdit1);
            m_form.focusControl(m_form.LMDEdit1);
        }
        return;
    }
    second->show();
    // A horizontal split has a horizontal dividing line, which means panes stacked vertically in
    // Qt's terms. With the split off this line isn't reached; the bit just waits for the next time
    // the split is shown.
    splitter->setOrientation(bit(&interfaceclass::flags1, kHorizontalSplit) ? Qt::Vertical : Qt::Horizontal);
}

// Shows or hides one dock by its option. A non-zero panelBit is read from flags3; 0 means a shell
// panel, whose flags4 bit is chosen by whether the name starts with "Shell1".
void ViewSettings::applyPanel(const char16_t *name, uint32_t panelBit)
{
    QDockWidget *panel = dock(name);
    if (!panel)
        return;
    const bool wanted = panelBit ? bit(&interfaceclass::flags3, panelBit)
                                 : bit(&interfaceclass::flags4, QStringView(name).startsWith(u"Shell1") ? kShell1 : kShell2);
    // Blocks the dock's own signals, so listeners don't hear of the show or hide made here.
    const QSignalBlocker quiet(panel);
    if (!wanted) {
        // Keys left with a hidden view would go nowhere: the editor takes them.
        const bool hadKeys = focusIsInside(panel);
        panel->hide();
        if (hadKeys)
            m_form.focusControl(m_form.currentEditView());
        return;
    }
    // A panel that is already shown keeps its size; the size rules below are only for one that has
    // just appeared.
    if (!panel->isHidden())
        return;
    panel->show();
    // A panel shown again is never left too small to use. A file pane's
    // place may have been saved before its views were made, at the width
    // of an empty box: it gets the width a panel arriving on its side gets.
    const int least = scaleByScreenDPI(panelBit ? kMinPanelSize : kMinFilePaneWidth);
    if (!panel->isFloating()) {
        // The main window lays out a docked panel, so its size has to be changed through
        // resizeDocks. Only the extent away from the edge counts: width on the left or right,
        // height at the top or bottom.
        const Qt::DockWidgetArea area = m_form.dockWidgetArea(panel);
        const bool sideways = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        const int size = sideways ? panel->width() : panel->height();
        auto *editors = m_form.namedChild<QWidget *>(u"EditorsAndWBPanel"_qs);
        // Panels with a flags3 bit get just the minimum. A shell panel gets the default docked
        // size for its side, but never less than the minimum.
        const int room = panelBit || !editors ? least
                                              : std::max(least, LayoutStore::defaultDockedSize(panel->objectName(), sideways,
                                                                                               false, editors->size(), {}));
        // Only enlarges: with a minimum of 200, a side panel 120 wide is given the new width,
        // while one 260 wide is left alone.
        if (size < least)
            m_form.resizeDocks({panel}, {room}, sideways ? Qt::Horizontal : Qt::Vertical);
    }
    // Gives a floating panel its minimum in both directions, without making a larger one smaller.
    panel->resize(std::max(panel->width(), least), std::max(panel->height(), least));
    // Runs only when the panel has just been shown, and not for the shell panels.
    if (panelBit)
        m_form.refreshResultsForDocument(nullptr, 0, 0);
}

void ViewSettings::applyStructurePanel() { applyPanel(u"StructureDockablePanelSPX", kStructurePanel); }

void ViewSettings::applyOpenDocumentsPanel()
{
    // Has to be read before applyPanel, which may show the panel. The list is then refreshed only
    // when it goes from hidden to shown.
    const bool wasHidden = dock(u"OpenDockablePanelSPX") && dock(u"OpenDockablePanelSPX")->isHidden();
    applyPanel(u"OpenDockablePanelSPX", kOpenDocumentsPanel);
    if (wasHidden && bit(&interfaceclass::flags3, kOpenDocumentsPanel))
        m_form.refreshOpenedDocumentsList(0);
}

void ViewSettings::rememberWindowRect()
{
    // Only the geometry of a plain, visible window is taken. A maximized, minimized or full screen
    // window keeps the last normal rectangle, so that one isn't overwritten by the size of the
    // screen.
    if (shuttingDown() || !ready() || !m_form.isVisible() || fullScreenState == 1 ||
        m_form.windowState() != Qt::WindowNoState)
        return;
    rememberedRect = m_form.geometry();
    rectTaken = true;
}

// Works out whether message lines are highlighted now: the editor option must be on, and if
// highlighting is limited to times with results, the results window must be switched on too.
void ViewSettings::evaluateMessageLineHighlighting()
{
    bool on = prg->cfg && (prg->cfg->editorFlags & kHighlightOption);
    if (bit(&interfaceclass::flags5, kLineHighlightOnlyWithResults) && !bit(&interfaceclass::flags1, kResultsShown))
        on = false;
    // Going through all open documents and repainting is worth it only when the answer changes.
    if (on == m_form.messageLineHighlighting)
        return;
    m_form.messageLineHighlighting = on;
    OpenDocumentList &docs = prg->vol->openDocuments;
    for (uint32_t i = 0; i < docs.logicalLength(); ++i) {
        if (fileinfoclass *doc = docs.items[i])
            doc->updateLineMarks();
    }
    m_form.invalidateViewsOfDocument(nullptr);
}

// ---- buttons and groups ----

void ViewSettings::updateViewButtons()
{
    CommandRegistry &c = m_form.commands();
    // Most states come from option bits, but Shell1 follows the dock itself and line highlighting
    // comes from the editor options in cfg.
    const struct {
        const char *command;
        bool checked;
    } rows[] = {
        {cmd::ViewSplitView, bit(&interfaceclass::flags1, kSplitView)},
        {cmd::ViewHorzSplitBtn, bit(&interfaceclass::flags1, kHorizontalSplit)},
        {cmd::ViewGutter, bit(&interfaceclass::flags1, kGutter)},
        {cmd::ViewLineNumbers, bit(&interfaceclass::flags1, kLineNumbers)},
        {cmd::ViewShell1, dock(u"Shell1DockablePanelSPX") && !dock(u"Shell1DockablePanelSPX")->isHidden()},
        {cmd::ViewFullScreen, bit(&interfaceclass::flags1, kFullScreen)},
        {cmd::OptionsWordWrap, bit(&interfaceclass::flags1, kWordWrap)},
        {cmd::ViewSymbolsButton, bit(&interfaceclass::flags2, kSpecialSymbols)},
        {cmd::LineHighlightButton, prg->cfg && (prg->cfg->editorFlags & kHighlightOption)},
    };
    for (const auto &row : rows) {
        if (QAction *a = c.action(row.command)) {
            // Comes first, since only a checkable action shows a check state.
            a->setCheckable(true);
            a->setChecked(row.checked);
        }
    }
    // The direction of the split can be changed only while there is a split.
    if (c.isBound(cmd::ViewHorzSplitBtn))
        c.setEnabled(cmd::ViewHorzSplitBtn, bit(&interfaceclass::flags1, kSplitView));
    updateBrowserViewButtons();
}

// The button normally follows the browser option. If the browser panel sits on page 1 or 2 of the
// main page control, the button is checked only while that page is in front.
void ViewSettings::updateBrowserViewButtons()
{
    QAction *browser = m_form.commands().action(cmd::ViewWebBrowser);
    if (!browser)
        return;
    bool on = bit(&interfaceclass::flags1, kWebBrowser);
    if (QWidget *panel = m_form.namedChild<QWidget *>(u"WBPanel"_qs); on && panel && m_form.MainPageControl) {
        for (int page : {1, 2}) {
            QWidget *sheet = m_form.MainPageControl->widget(page);
            // With the panel on page 2 and page 0 current, the button is off although the option
            // is on. If neither page holds the panel, the option alone decides.
            if (sheet && sheet->isAncestorOf(panel))
                on = m_form.MainPageControl->currentIndex() == page;
        }
    }
    browser->setCheckable(true);
    browser->setChecked(on);
}

// Refreshes the groups named in flags, in the fixed order below whatever the combination. Returns
// 2 without doing anything during shutdown, otherwise 0.
int ViewSettings::updateInterface(uint32_t flags)
{
    if (shuttingDown())
        return 2;
    if (flags & kAllGroups) {
        // The one flag is widened to the group bits here, so the tests below need not know about
        // it.
        flags |= kAllGroupBits;
        m_form.resultsWindow().updateMessageWindowButtons();
    }
    if (flags & kValidateMenu)
        m_form.validation().buildValidateMenu();
    // The hook is optional: if none is set, the group is skipped without an error. The browser and
    // spelling groups work the same way.
    if ((flags & kTemplateMenu) && buildTemplateMenu)
        buildTemplateMenu();
    if (flags & kOpenDocumentsCaption) {
        if (QDockWidget *open = dock(u"OpenDockablePanelSPX"))
            open->setWindowTitle(u"("_qs + QString::number(prg->vol->openDocuments.logicalLength()) +
                                 QString::fromUtf16(kOpenDocumentsTitleEnd));
    }
    if (flags & kRightMarginColumn) {
        for (QsciScintilla *view : {m_form.LMDEdit1, m_form.LMDEdit2})
            if (view)
                view->setEdgeColumn(prg->cfg->rightMargin);
    }
    if (flags & kParseLimit) {
        OpenDocumentList &docs = prg->vol->openDocuments;
        for (uint32_t i = 0; i < docs.logicalLength(); ++i) {
            if (fileinfoclass *doc = docs.items[i]; doc && doc->document)
                doc->document->setMaxLineLengthToParse(int(ifc().maxLineLengthToParse));
        }
    }
    if (flags & kLooks)
        applyLooks();
    // The line marks are settled first and the buttons follow, so the highlight button shows the
    // new option.
    if (flags & kLineHighlighting) {
        evaluateMessageLineHighlighting();
        updateViewButtons();
    }
    if ((flags & kBrowserOptions) && applyBrowserOptions)
        applyBrowserOptions();
    if (flags & kRememberRect)
        rememberWindowRect();
    if (flags & kResultsTabs)
        m_form.resultsWindow().applyResultsTabVisibility();
    if (flags & kBoldItalicKeys)
        applyBoldItalicKeys();
    if (flags & kMenus)
        applyMenus();
    if (flags & kTabControlLook) {
        const int open = int(prg->vol->openDocuments.logicalLength());
        // Flag 2 applies only the multi-line rule for the number of open documents, not the full
        // set-up.
        viewlook::setupDocumentTabControl(m_form.LMDTabControl1, 2, open);
        viewlook::setupDocumentTabControl(m_form.LMDTabControl2, 2, open);
    }
    if (flags & kResultsFont)
        applyResultsFont();
    if (flags & kToolbarLock)
        LayoutStore(m_form).setDockDragLock(flags & kUnlockDocks);
    if (flags & kLinksColumns)
        applyLinksColumns();
    if ((flags & kLiveSpelling) && applyLiveSpelling)
        applyLiveSpelling();
    if (flags & kRepaintEditors) {
        for (QsciScintilla *view : {m_form.LMDEdit1, m_form.LMDEdit2})
            if (view)
                view->viewport()->update();
    }
    if (flags & kClipboardWatch)
        m_form.clipboard.update();
    return 0;
}

void ViewSettings::applyLooks()
{
    // IfBuilt looks up a view without making it. A tab not built yet gives null, which the cast
    // passes on and applyEditViewLook accepts.
    for (const char16_t *name : {u"LMDEdit1", u"LMDEdit2", u"LMDStructureEdit", u"LMDStructureEdit2",
                                 u"LMDScratchPad1Edit", u"LMDScratchPad2Edit"})
        viewlook::applyEditViewLook(qobject_cast<QsciScintilla *>(resultsTabView(m_form, name, TabViewLookup::IfBuilt)),
                                    viewlook::kEditorLook);
    viewlook::applyEditViewLook(m_form.ResultsMessageEdit, viewlook::kMessageWindowLook,
                                m_form.ResultsPageControl ? m_form.ResultsPageControl->font() : QFont());
}

void ViewSettings::applyResultsFont()
{
    QTabWidget *pages = m_form.ResultsPageControl;
    if (!pages)
        return;
    // The argument does the main work: applyResultsPageFont sets the font on the pages and returns
    // it, so the message window's look starts from the new font.
    viewlook::applyEditViewLook(m_form.ResultsMessageEdit, viewlook::kMessageWindowLook, applyResultsPageFont(pages));
}

QFont ViewSettings::applyResultsPageFont(QTabWidget *pages)
{
    // An empty name keeps the family the control already has; the size is set in either case.
    const QString name = ifc().resultsWindowFontName.toQString();
    const bool segoe = name == u"Segoe UI"_qs;
    const bool larger = bit(&interfaceclass::flags4, kLargerFonts);
    QFont font = pages->font();
    if (!name.isEmpty())
        font.setFamily(name);
    // Gives 8 points normally, 9 for Segoe UI or with larger fonts, and 10 with both.
    font.setPointSize(kResultsFontSize + (segoe ? 1 : 0) + (larger ? 1 : 0));
    pages->setFont(font);
    // The tabs' own size (18, or 16 from 192 dots per inch) is their
    // height, which the style gives; as a font size it cut the labels.
    pages->tabBar()->setFont(font);
    return font;
}

void ViewSettings::applyLinksColumns()
{
    auto *links = m_form.namedChild<QTreeView *>(u"LinksListView"_qs);
    // Without a model there are no columns to size.
    if (!links || !links->model())
        return;
    QHeaderView *header = links->header();
    for (const LinkColumnRow &row : kLinkColumns) {
        if (row.column >= header->count())
            continue;
        // A column is switched off by giving it width 0. When it is switched on, the default is
        // used only if the width is 0, so a column the user dragged to 180 keeps 180.
        if (!bit(row.word, row.bit))
            links->setColumnWidth(row.column, 0);
        else if (links->columnWidth(row.column) == 0)
            links->setColumnWidth(row.column, scaleByScreenDPI(row.width));
    }
}

void ViewSettings::applyMenus()
{
    CommandRegistry &c = m_form.commands();
    // Hiding the menu's own action takes its title out of the menu bar; the menu and its items
    // stay.
    if (QMenu *drop = c.lazyMenu(cmd::DragAndDropMenu))
        drop->menuAction()->setVisible(bit(&interfaceclass::flags4, kDragDropMenu));
    if (QMenu *tags = c.lazyMenu(cmd::TagsMenu))
        tags->menuAction()->setVisible(bit(&interfaceclass::flags4, kTagsMenu));
}

void ViewSettings::applyBoldItalicKeys()
{
    // Each key has one item: the one that shows it is the one it runs.
    const bool strong = bit(&interfaceclass::flags3, kStrongAndEmKeys);
    const struct {
        const char *const *items;
        const char *key;
    } rows[] = {{kBoldItems, "Ctrl+B"}, {kItalicItems, "Ctrl+I"}};
    for (const auto &row : rows) {
        for (int i = 0; i < 2; ++i) {
            // With STRONG and EM chosen, index 1 gets the key and index 0 an empty one; otherwise
            // the reverse. Two active actions with the same shortcut would be ambiguous to Qt and
            // the key would run neither.
            if (QAction *a = m_form.commands().action(row.items[i]))
                a->setShortcut((i == 1) == strong ? QKeySequence(QString::fromLatin1(row.key)) : QKeySequence());
        }
    }
}

// ---- commands ----

void ViewSettings::checkMenuMarks(const char *menu)
{
    if (shuttingDown())
        return;
    CommandRegistry &c = m_form.commands();
    // The table is searched by menu name, so only the items of the menu being opened are updated.
    for (const MarkRow &row : kMarks) {
        if (qstrcmp(row.menu, menu) != 0)
            continue;
        if (QAction *a = c.action(row.command)) {
            a->setCheckable(true);
            a->setChecked(bit(row.word, row.bit));
        }
    }
    if (qstrcmp(menu, cmd::ViewToolbarsPopup) == 0) {
        // All and None are both unchecked for a mixture, for example with the main and file bars
        // on and the editor bar off.
        const bool all = bit(&interfaceclass::flags1, kMainToolbar) && bit(&interfaceclass::flags3, kFileToolbar) &&
                         bit(&interfaceclass::flags2, kEditorToolbar);
        const bool none = !bit(&interfaceclass::flags1, kMainToolbar) && !bit(&interfaceclass::flags3, kFileToolbar) &&
                          !bit(&interfaceclass::flags2, kEditorToolbar);
        for (const auto &[name, on] : {std::pair{cmd::ViewToolbarsAll, all}, std::pair{cmd::ViewToolbarsNone, none}}) {
            QAction *a = c.action(name);
            a->setCheckable(true);
            a->setChecked(on);
        }
    }
    if (qstrcmp(menu, cmd::ViewEditorSubmenuPopup) == 0) {
        c.setEnabled(cmd::ViewHorzSplitBtn, bit(&interfaceclass::flags1, kSplitView));
        QAction *highlight = c.action(cmd::LineHighlightButton);
        highlight->setCheckable(true);
        highlight->setChecked(prg->cfg->editorFlags & kHighlightOption);
    }
    if (qstrcmp(menu, cmd::MainViewSubmenu) == 0) {
        // Falls back to the first tab control when there is no current one; without either, the
        // count is 0 and all four items are disabled.
        QTabBar *tabs = m_form.getCurrentTabControl() ? m_form.getCurrentTabControl() : m_form.LMDTabControl1;
        const int n = tabs ? tabs->count() : 0;
        const int i = tabs ? tabs->currentIndex() : -1;
        // With three tabs and the first current, Next, Previous and Last are enabled and First is
        // not. Next and Previous don't look at the position, so they stay enabled at either end.
        const struct {
            const char *command;
            bool enabled;
        } rows[] = {{cmd::ViewNextDocument, n > 1}, {cmd::ViewPreviousDocument, n > 1},
                    {cmd::FirstTabBtn, n >= 2 && i > 0}, {cmd::LastTabBtn, n > 1 && i < n - 1}};
        for (const auto &row : rows) {
            if (c.isBound(row.command))
                c.setEnabled(row.command, row.enabled);
        }
    }
}

// Follows the two ways a user can change a panel without a command: the close button, seen by
// eventFilter, and the panel's toggle action. panelBit must be a flags3 bit, as both write to that
// word.
void ViewSettings::watchPanelClose(QDockWidget *panel, uint32_t panelBit)
{
    if (!panel)
        return;
    panel->installEventFilter(this);
    // eventFilter reads this back to learn which bit belongs to the closed panel.
    panel->setProperty("viewBit", panelBit);
    // Shown or hidden from the window's own panel menu.
    connect(panel->toggleViewAction(), &QAction::triggered, this, [this, panelBit](bool shown) {
        // The triggered signal comes from the user's choice and not from show or hide calls; the
        // guard covers a choice arriving while an apply is running.
        if (!viewApplyEnabled || shuttingDown())
            return;
        if (shown)
            ifc().flags3 |= panelBit;
        else
            ifc().flags3 &= ~panelBit;
        applyViewSettings(0);
    });
}

// Builds the list of command bindings, registers it in one go, and then connects the menus,
// panels, toolbars and the results splitter to the methods above.
void ViewSettings::bindCommands()
{
    CommandRegistry &c = m_form.commands();
    std::vector<CommandBinding> bindings;
    for (const ToggleRow &row : kToggles) {
        // The row is captured by value, so each handler carries its own word, bit and flags.
        bindings.push_back({row.command, [this, row] {
                                ifc().*row.word ^= row.bit;
                                applyViewSettings(row.applyFlags);
                            }});
    }
    // Wraps a handler so that readiness is tested each time the command runs, not when it is
    // bound.
    auto readyOnly = [this](std::function<void()> f) {
        return [this, f] {
            if (ready() && !shuttingDown())
                f();
        };
    };
    // Only sets bits: a second use leaves the three bars on rather than switching them off.
    bindings.push_back({cmd::ViewAllGutterBars, [this] {
                            ifc().flags4 |= kFoldingBar | kBookmarkBar;
                            ifc().flags1 |= kLineNumbers;
                            applyViewSettings(kEditorViewsOnly);
                        }});
    bindings.push_back({cmd::OptionsWordWrap, readyOnly([this] {
                            ifc().flags1 ^= kWordWrap;
                            // Done before the full apply, which can return early, for example when
                            // minimized, and would then leave the button behind the bit.
                            updateViewButtons();
                            applyViewSettings(0);
                        })});
    bindings.push_back({cmd::OptionsWrapAtMargin, readyOnly([this] {
                            ifc().flags1 ^= kWrapAtMargin;
                            // Wrapping at the margin needs word wrap, so switching it on brings
                            // word wrap along and says so in the status bar. Switching it off
                            // leaves word wrap on.
                            if ((ifc().flags1 & kWrapAtMargin) && !(ifc().flags1 & kWordWrap)) {
                                ifc().flags1 |= kWordWrap;
                                m_form.setStatusBarText(QString::fromUtf16(kWordWrapTooStatus), 0);
                            }
                            updateViewButtons();
                            applyViewSettings(0);
                        })});
    bindings.push_back({cmd::ViewHorzSplitBtn, [this] {
                            ifc().flags1 ^= kHorizontalSplit;
                            updateViewButtons();
                            applySplitView();
                        }});
    bindings.push_back({cmd::ViewMultiLineTabs, [this] {
                            ifc().flags5 ^= kMultiLineTabs;
                            updateInterface(kTabControlLook);
                        }});
    bindings.push_back({cmd::ViewFullScreen, readyOnly([this] {
                            ifc().flags1 ^= kFullScreen;
                            applyViewSettings(0);
                            // The window has just changed, so the keys are given back to the
                            // current editor.
                            m_form.focusControl(m_form.currentEditView());
                        })});
    bindings.push_back({cmd::ViewWindowsResults, [this] { m_form.ViewWindowsResultsClick(); }});
    bindings.push_back({cmd::HideResultsWindow, readyOnly([this] {
                            ifc().flags1 &= ~kResultsShown;
                            applyViewSettings(0);
                            m_form.focusControl(m_form.currentEditView());
                        })});
    bindings.push_back({cmd::HideStatusBar, [this] {
                            ifc().flags1 &= ~kStatusBar;
                            applyViewSettings(0);
                        }});
    bindings.push_back({cmd::ViewStructure, readyOnly([this] {
                            ifc().flags3 ^= kStructurePanel;
                            applyStructurePanel();
                        })});
    bindings.push_back({cmd::ViewOpenDocuments, readyOnly([this] {
                            ifc().flags3 ^= kOpenDocumentsPanel;
                            applyOpenDocumentsPanel();
                        })});
    bindings.push_back({cmd::LineHighlightButton, [this] {
                            // This option lives in the editor options, not in the interface flags,
                            // so the change goes through the highlighting group instead of a full
                            // apply.
                            prg->cfg->editorFlags ^= kHighlightOption;
                            updateInterface(kLineHighlighting);
                        }});
    bindings.push_back({cmd::ViewToolbarsAll, [this] {
                            ifc().flags1 |= kMainToolbar;
                            ifc().flags3 |= kFileToolbar;
                            ifc().flags2 |= kEditorToolbar;
                            applyViewSettings(0);
                        }});
    bindings.push_back({cmd::ViewToolbarsNone, [this] {
                            ifc().flags1 &= ~kMainToolbar;
                            ifc().flags3 &= ~kFileToolbar;
                            ifc().flags2 &= ~kEditorToolbar;
                            applyViewSettings(0);
                        }});
    bindings.push_back({cmd::ViewToolbarsLargeIcons, [] { ifc().flags3 ^= kLargeIcons; }});
    bindings.push_back({cmd::ViewToolbarsLockToolbars, [this] {
                            ifc().flags4 ^= kToolbarsLocked;
                            updateInterface(kToolbarLock);
                        }});
    for (const MenuToggleRow &row : kMenuToggles) {
        bindings.push_back({row.command, [this, row] {
                                // Applies only to flags4, the word applyMenus reads.
                                ifc().flags4 ^= row.bit;
                                updateInterface(kMenus);
                            }});
    }
    c.bind(bindings);
    c.setHints(kMenuHints);
    for (const MarkRow &row : kMarks) {
        if (QAction *a = c.action(row.command))
            a->setCheckable(true);
    }
    for (const char *menu : {cmd::MainViewSubmenu, cmd::ViewEditorSubmenuPopup, cmd::ViewWindowsPopup,
                             cmd::ViewMenusPopup, cmd::ViewToolbarsPopup}) {
        // The marks are read again each time the menu opens, so code that changes a bit elsewhere
        // need not update the menu.
        if (QMenu *m = c.lazyMenu(menu))
            connect(m, &QMenu::aboutToShow, this, [this, menu] { checkMenuMarks(menu); });
    }
    watchPanelClose(dock(u"StructureDockablePanelSPX"), kStructurePanel);
    watchPanelClose(dock(u"OpenDockablePanelSPX"), kOpenDocumentsPanel);
    watchPanelClose(dock(u"MessagePanelSPX"), kMessageWindow);
    // A toolbar hidden from the window's own menu: its bit follows.
    for (const BarRow &row : kToolbarBits) {
        QToolBar *bar = toolbar(row.name);
        if (!bar)
            continue;
        connect(bar->toggleViewAction(), &QAction::triggered, this, [this, row](bool shown) {
            if (!viewApplyEnabled)
                return;
            // Written back before the apply; otherwise the apply would read the old bit and undo
            // the user's choice at once.
            if (shown)
                ifc().*row.word |= row.bit;
            else
                ifc().*row.word &= ~row.bit;
            applyViewSettings(0);
        });
    }
    if (auto *area = m_form.namedChild<QSplitter *>(u"EditorResultsSplitter"_qs))
        connect(area, &QSplitter::splitterMoved, this, [this] { resultsSplitterMoved(); });
    // The docks' pop-up menu: the View menu's Editor, Inserters, Menus,
    // Windows and Toolbars.
    auto *dockPopup = new QMenu(&m_form);
    dockPopup->setObjectName(u"DockPopup"_qs);
    for (const char *menu : {cmd::ViewEditorSubmenuPopup, cmd::ViewInserters, cmd::ViewMenusPopup,
                             cmd::ViewWindowsPopup, cmd::ViewToolbarsPopup}) {
        // These are the same menu objects as in the View menu, so opening one here also refreshes
        // its marks.
        if (QMenu *m = c.lazyMenu(menu))
            dockPopup->addMenu(m);
    }
    // Makes the window emit the signal connected below instead of showing its built-in menu of
    // docks and toolbars.
    m_form.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_form, &QWidget::customContextMenuRequested, this,
            [this, dockPopup](const QPoint &at) { dockPopup->popup(m_form.mapToGlobal(at)); });
}

// Sees the close events of the watched docks. It can refuse the close of the message window;
// otherwise it clears the panel's bit and lets the close go on.
bool ViewSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close)
        return false;
    auto *panel = qobject_cast<QDockWidget *>(watched);
    if (!panel || !viewApplyEnabled || shuttingDown())
        return false;
    const uint32_t panelBit = panel->property("viewBit").toUInt();
    if (panelBit == kMessageWindow && !m_form.resultsWindow().canCloseMessageWindow()) {
        // Both steps are needed: the ignored event tells Qt not to close the dock, and returning
        // true keeps the dock from handling the event itself.
        event->ignore();
        return true;
    }
    // Cleared before the queued apply reads it, or that apply would show the panel again.
    ifc().flags3 &= ~panelBit;
    // Hiding moves the keys to whatever comes next, if anywhere.
    const bool hadKeys = focusIsInside(panel);
    // Queued, so that the close is finished before the view state is applied. Whether the panel
    // had the focus is passed along, as it could no longer be found out by then.
    QMetaObject::invokeMethod(this, [this, hadKeys] {
        applyViewSettings(0);
        if (hadKeys)
            m_form.focusControl(m_form.currentEditView());
    }, Qt::QueuedConnection);
    // False passes the event on to the dock, which then closes in the usual way.
    return false;
}
