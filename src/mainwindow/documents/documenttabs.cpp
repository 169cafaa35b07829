// The document tab controls of the main form: the guarded selection of a
// document's tab with its side effects, the blank document of an empty
// control, the navigation commands, the mouse on a tab, the many-documents
// hint and the Open Documents list's row commands.
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/schemes/parserclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/shell/shellpanes.h"
#include "documents/results/resultlistmodel.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

using namespace formdocs;

namespace {

constexpr const char16_t *kSelectTabWork = u"selectTabWork";
constexpr uint32_t kTipManyDocuments = 0x20000000;
// These bits are kept in documentOnceFlags, so each step of the many-documents hint is taken once
// for as long as that field keeps its value.
constexpr uint32_t kOnceOpenDocumentsShown = 0x1;
constexpr uint32_t kOnceManyDocumentsTip = 0x2;
// Compared with "greater than": 50 open documents are not yet many, 51 are.
constexpr int kManyDocuments = 50;
// Names the dynamic property in which an EditDocument keeps its caret as a QPoint, with x as the
// index in the line and y as the line.
constexpr const char *kCaretProperty = "qx_caret";

// Recognises the editor pages by their tab text, so the three strings must match the page titles
// exactly. A widget that is no page of the control gives index -1, an empty text and so false.
bool isEditorSheet(QTabWidget *pages, QWidget *sheet)
{
    const int index = pages->indexOf(sheet);
    const QString text = index < 0 ? QString() : pages->tabText(index);
    return text == u"Editor"_qs || text == u"Vertical Split"_qs || text == u"Horizontal Split"_qs;
}

// The first visible tab among 0 .. count-2, else the last tab.
int getFirstVisibleTabIndex(QTabBar *bar)
{
    for (int i = 0; i < bar->count() - 1; ++i) {
        if (bar->isTabVisible(i))
            return i;
    }
    // Returned even if that tab is hidden, and -1 on an empty bar; callers test the count or the
    // active index as well.
    return bar->count() - 1;
}

// The last visible tab among count-1 .. 1, else tab 0.
int getLastVisibleTabIndex(QTabBar *bar)
{
    for (int i = bar->count() - 1; i >= 1; --i) {
        if (bar->isTabVisible(i))
            return i;
    }
    // Also the answer for an empty bar, where 0 is no valid tab, so callers check the count too.
    return 0;
}

} // namespace

void TPYXQEForm::loadParserSchemes()
{
    // The file types decide what an opening asks about a name.
    if (parserSchemes().inarray != 0)
        return;
    // The list is filled once: a later call finds inarray non-zero and returns above. The defaults
    // go in first, so the loading step works on a list that already holds them.
    addDefaultParserSchemes(&parserSchemes());
    loadParserSchemesInto(&parserSchemes());
}

void TPYXQEForm::setupDocumentTabs()
{
    for (QTabBar *bar : {LMDTabControl1, LMDTabControl2}) {
        // A click on a tab must not take the keyboard focus away from the editor.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setMovable(true);
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        // The filter sees a mouse press before the bar handles it, which lets selectingTab be set
        // before currentChanged reaches TabControlChange.
        bar->installEventFilter(this);
        connect(bar, &QTabBar::currentChanged, this, [this, bar] { TabControlChange(bar); });
    }
    // Remembers which editor or split page was last in front, starting with page 0. Other pages
    // never replace it, so bringEditorSheetToFront can return to the layout last used.
    lastEditorSheet = MainPageControl->widget(0);
    connect(MainPageControl, &QTabWidget::currentChanged, this, [this] {
        if (isEditorSheet(MainPageControl, MainPageControl->currentWidget()))
            lastEditorSheet = MainPageControl->currentWidget();
    });
}

// Returning true swallows the press; false lets the bar go on with it. A left press is only marked
// here, and the bar changes the tab itself.
bool TPYXQEForm::documentTabEvent(QObject *watched, QEvent *event)
{
    auto *bar = qobject_cast<QTabBar *>(watched);
    if (!bar || (bar != LMDTabControl1 && bar != LMDTabControl2) || event->type() != QEvent::MouseButtonPress)
        return false;
    if (!running())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int index = bar->tabAt(mouse->position().toPoint());
    if (mouse->button() == Qt::MiddleButton) {
        // The empty part of the strip holds no document.
        if (index >= 0)
            closeTabUnderPointer(bar, index);
        // The middle button is swallowed even over the empty strip, so the bar never acts on it.
        return true;
    }
    // Tells TabControlChange that the coming change is the user's and needs the full selection,
    // not just a new document in the view.
    if (mouse->button() == Qt::LeftButton && index >= 0)
        selectingTab = true;
    return false;
}

// Compares documents, not indexes, because closing shifts the tabs. With tab 3 active, closing tab
// 1 moves the same document to index 2; its pointer is unchanged, so nothing needs selecting
// again.
void TPYXQEForm::closeTabUnderPointer(QTabBar *bar, int index)
{
    fileinfoclass *active = tabDocument(bar, bar->currentIndex());
    fileinfoclass *target = tabDocument(bar, index);
    CloseFileTab(bar, target, 0);
    // The save question brings the clicked tab forward; the tab that was
    // active stays so whatever the answer.
    const bool moved = tabDocument(bar, bar->currentIndex()) != active;
    // The pointer is looked up in the bar before it is used, since the formerly active document
    // may have lost its tab during the close.
    if (active && active != target && moved && getTabIndexOfFileInfo(bar, active) >= 0)
        selectTab(bar, active, nullptr, selectflags::kTestOnDisk | selectflags::kActiveIsDone);
}

// Separates the two sources of currentChanged: a user's click runs the whole selection, while a
// change made by the program only brings the view in step with the bar. Changes made inside
// selectTabWork do not arrive here, as it blocks the bar's signals.
void TPYXQEForm::TabControlChange(QTabBar *tabControl)
{
    if (!running())
        return;
    const int index = tabControl->currentIndex();
    if (selectingTab && index >= 0) {
        // The bar has already moved, so kControlChanged keeps selectTabWork from setting the index
        // again. kForceChange is needed for the same reason: no index difference is left to
        // detect, and the caption and results would otherwise not be refreshed.
        selectTab(tabControl, tabDocument(tabControl, index), nullptr,
                  selectflags::kControlChanged | selectflags::kForceChange | 0x80000 | 0x400000);
        if (tabInfoOf(tabControl) && tabChangeEnabled)
            focusControl(tabInfoOf(tabControl)->editView);
    } else if (index >= 0) {
        // A change the program made: the view follows the active tab.
        tabinfoclass *info = tabInfoOf(tabControl);
        fileinfoclass *doc = tabDocument(tabControl, index);
        // Skipping a document that is already in the view avoids a needless swap, which would also
        // remove its flash lines.
        if (info && info->editView && doc && doc->document && EditDocument::ofView(info->editView) != doc->document)
            showDocumentInView(info->editView, doc);
    }
    // Cleared on every path, so that the next change made by the program is not taken for a click.
    selectingTab = false;
}

// The order matters: the caret and the flash lines belong to the document still in the view, so
// both are dealt with before showInView replaces it.
void TPYXQEForm::showDocumentInView(QsciScintilla *view, fileinfoclass *doc)
{
    if (!view || !doc || !doc->document)
        return;
    // Each document keeps its caret while another one is shown.
    if (EditDocument *previous = EditDocument::ofView(view)) {
        removeFlashLinesOfView(view);
        int line = 0;
        int index = 0;
        view->getCursorPosition(&line, &index);
        previous->setProperty(kCaretProperty, QPoint(index, line));
    }
    doc->document->showInView(view);
    // A document not shown before has no such property; toPoint() then gives (0, 0), which places
    // the caret at the start of the text.
    const QPoint caret = doc->document->property(kCaretProperty).toPoint();
    // Scintilla scrolls the caret into view as it places it.
    view->setCursorPosition(caret.y(), caret.x());
}

void TPYXQEForm::bringEditorSheetToFront()
{
    QWidget *current = MainPageControl->currentWidget();
    if (isEditorSheet(MainPageControl, current))
        return;
    // Falls back to the first page as long as no editor page has been recorded.
    MainPageControl->setCurrentWidget(lastEditorSheet ? lastEditorSheet : MainPageControl->widget(0));
}

// Turns an index into a document for selectTab and is lenient about range. With three tabs, 7
// becomes 2, and -1 becomes the active tab, or 0 if none is active.
int TPYXQEForm::selectTabWithIndex(QTabBar *tabControl, int index, uint32_t *state, uint32_t flags)
{
    QTabBar *bar = tabControl ? tabControl : getCurrentTabControl();
    if (!bar)
        return reportFunctionError(-5, u"selectTabWithIndex", u"NULL passed for needed parameter");
    if (!tabSelectEnabled)
        return selectresult::kNotReady;
    if (bar->count() == 0)
        return selectresult::kNoTabs;
    if (index >= bar->count())
        index = bar->count() - 1;
    if (index < 0)
        index = std::max(bar->currentIndex(), 0);
    return selectTab(bar, tabDocument(bar, index), state, flags);
}

// Lets one selection run at a time. The work can call out to refreshes and the disk check, and a
// selection started from there returns kBusy unless it passes kNested.
int TPYXQEForm::selectTab(QTabBar *tabControl, fileinfoclass *doc, uint32_t *state, uint32_t flags)
{
    if (!tabSelectEnabled)
        return selectresult::kNotReady;
    if (tabSelectionDepth > 0 && !(flags & selectflags::kNested))
        return selectresult::kBusy;
    ++tabSelectionDepth;
    int result = 0;
    // The depth has to drop on an exception too; left above zero, it would make every later
    // selection without kNested return kBusy.
    try {
        result = selectTabWork(tabControl, doc, state, flags);
    } catch (...) {
        --tabSelectionDepth;
        throw;
    }
    --tabSelectionDepth;
    return result;
}

int TPYXQEForm::selectTabWork(QTabBar *tabControl, fileinfoclass *doc, uint32_t *state, uint32_t flags)
{
    using namespace selectflags;
    if (!running())
        return selectresult::kShuttingDown;
    if (!tabSelectEnabled)
        return selectresult::kNotReady;
    if (!doc)
        return reportFunctionError(-2, kSelectTabWork, u"ficptr is NULL");
    // Hiding a tab must not bring the editor page to the front.
    if (flags & kHide)
        flags |= kNoPageSwitch;
    QTabBar *current = getCurrentTabControl();
    QTabBar *bar = tabControl ? tabControl : current;
    if (!bar)
        return reportFunctionError(-5, kSelectTabWork, u"NULL passed for needed parameter");
    if (bar->count() == 0)
        return selectresult::kNoTabs;
    // The caption, messages, results and disk check follow the current control only; a selection
    // in the other control updates its bar and view but leaves those alone.
    const bool inCurrent = bar == current;
    int index = getTabIndexOfFileInfo(bar, doc);
    if (index < 0)
        index = std::max(bar->currentIndex(), 0);
    tabinfoclass *info = tabInfoOf(bar);
    if (!info)
        return reportFunctionError(-3, kSelectTabWork, u"tabinfo is NULL");
    if (!info->ownerKey)
        return reportFunctionError(-4, kSelectTabWork, u"filearray is NULL");
    // The short way out for a tab that is already active: at most the editor page comes forward,
    // with no disk check and no refresh.
    if ((flags & kActiveIsDone) && index == bar->currentIndex()) {
        if (!(flags & kNoPageSwitch))
            bringEditorSheetToFront();
        return selectresult::kAlreadyActive;
    }
    // A new version of the document in the same tab (a tool's result, an
    // undone major change) is shown as a change of the tab would show it.
    const bool swapped = !(flags & kHide) && info->editView && EditDocument::ofView(info->editView) != doc->document;
    if (swapped)
        showDocumentInView(info->editView, doc);
    bool changed = (flags & kForceChange) != 0;
    if (!(flags & kControlChanged)) {
        // Keeps setCurrentIndex from emitting currentChanged and so entering TabControlChange; the
        // view was already switched above. The earlier blocking state is put back afterwards, so a
        // block set by a caller survives.
        const bool blocked = bar->blockSignals(true);
        if (!(flags & kHide)) {
            // A hidden tab is shown again by selecting it, whatever route led here.
            bar->setTabVisible(index, true);
            if (index != bar->currentIndex()) {
                if ((flags & kFirstWhenNone) && bar->currentIndex() < 0)
                    bar->setCurrentIndex(0);
                bar->setCurrentIndex(index);
                changed = true;
            }
        } else if (bar->isTabVisible(index)) {
            bar->setTabVisible(index, false);
        }
        bar->blockSignals(blocked);
        if (inCurrent || (flags & kHide))
            updateFirstLastButtons(bar);
    }
    // Even a quiet selection shows the state of the document it shows: the
    // panel would otherwise keep the state of the one before.
    if (changed || (swapped && inCurrent))
        updateStatusPanels(4, !doc->isModified(), doc->document && doc->document->isReadOnly());
    doc->refreshModifiedState();
    if (!(flags & kNoPageSwitch)) {
        // Only a click on a tab or on the Open Documents list sets selectingTab, so selections
        // made by the program leave the page in front and the keyboard focus where they are.
        if (selectingTab) {
            bringEditorSheetToFront();
            setActiveControlSafely(this, m_currentEditView);
        }
        selectingTab = false;
    }
    // The same tab now shows another version of its document: the caption is enough, and messages
    // and results stay. A real change refreshes the caption in the block below.
    if (inCurrent && swapped && !changed)
        refreshCaption(0);
    if (inCurrent && changed) {
        refreshCaption(0);
        // The message shown belongs to the document left; the new one's
        // results put their own there when one is selected.
        appendToMessageWindow(nullptr, 0);
        if (m_shell)
            m_shell->followDocument(doc);
        refreshResultsForDocument(doc, 0, 0);
        if (!(flags & kQuiet))
            showMessageCountsInStatusBar();
    }
    int result = selectresult::kDone;
    if (!(flags & kHide) && inCurrent) {
        // The caller's check options travel inside the selection flags; the mask and shift move
        // them down to the positions checkFileChangedOnDisk takes.
        uint32_t checkFlags = (flags & kTestOnDisk) | ((flags & kCheckBitsMask) >> kCheckBitsShift);
        // Of the caller's state only the reload-all answer goes in, so one "all" can cover a
        // series of selections.
        uint32_t local = state ? (*state & changestate::kReloadAll) : 0;
        const int check = checkFileChangedOnDisk(checkFlags, &local);
        // The three answers are replaced by those of this check, while kNoPrompts is only ever
        // added: once set, it stays in the caller's state.
        if (state) {
            *state &= ~(changestate::kReloadAll | changestate::kCanceled | changestate::kReloaded);
            *state |= local & (changestate::kReloadAll | changestate::kCanceled | changestate::kReloaded |
                               changestate::kNoPrompts);
        }
        if (check == 1)
            result = selectresult::kChangedOnDisk;
    }
    // The browser is told even if it should not follow this document; it then gets a null pointer
    // in place of the document.
    if (m_browser && !(flags & kHide))
        m_browser->documentSelected(inCurrent && !(flags & kNoPreviewRefresh) ? doc : nullptr, changed);
    return result;
}

// Gives each control without tabs a blank document. Returns 0 when done, 1 if the form is not
// running, or a negative error; a failed opening ends the loop, so later controls stay empty and
// the caption is not refreshed.
int TPYXQEForm::UpdateTabControls()
{
    if (!running())
        return 1;
    TabInfoList &list = tabInfoList();
    if (list.inarray == 0)
        return reportFunctionError(-1, u"UpdateTabControls", u"no tabs in tabinfoarray");
    bool opened = false;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        tabinfoclass *info = list.items[i];
        if (!info || !info->tabControl || info->tabControl->count() > 0)
            continue;
        AddNewFileTabParmClass parm;
        parm.tabControl = info->tabControl;
        parm.flags = openflags::kInitialBlank | openflags::kNoPreviewRefresh;
        const int result = AddNewFileTab(parm);
        if (result < 0)
            return result;
        opened = true;
        // During startup the focus is left alone until the main window is ready.
        if (prg->vol->mainWindowReady)
            focusControl(m_currentEditView);
    }
    if (opened)
        refreshCaption(0);
    return 0;
}

void TPYXQEForm::updateFirstLastButtons(QTabBar *tabControl)
{
    QTabBar *bar = tabControl ? tabControl : getCurrentTabControl();
    if (!bar)
        return;
    const int active = bar->currentIndex();
    // Compared with the first visible tab, not with 0: if tabs 0 and 1 are hidden and 2 is active,
    // 2 < 2 is false and the button is disabled.
    m_commands.setEnabled(cmd::FirstTabBtn, active > 0 && getFirstVisibleTabIndex(bar) < active);
    m_commands.setEnabled(cmd::LastTabBtn, bar->count() >= 2 && active < getLastVisibleTabIndex(bar));
    // Ctrl+Tab follows the documents open now, not those when the View menu
    // last opened.
    m_commands.setEnabled(cmd::ViewNextDocument, bar->count() > 1);
    m_commands.setEnabled(cmd::ViewPreviousDocument, bar->count() > 1);
}

// Steps in tab order and wraps around; hidden tabs count too and become visible when reached. The
// sender matters only if it is the browser's forward button, in which case the page in front
// stays.
void TPYXQEForm::ViewNextDocumentClick(QObject *sender)
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    QTabBar *bar = getCurrentTabControl();
    if (!bar || bar->count() == 0)
        return;
    // With five tabs, index 4 leads back to 0. A single tab leads to itself, and kActiveIsDone
    // then ends the selection early.
    const int next = bar->currentIndex() + 1 >= bar->count() ? 0 : bar->currentIndex() + 1;
    const bool browser = sender && sender == m_commands.action(cmd::WBForwardBtn);
    selectTabWithIndex(bar, next, kNoState, selectflags::kActiveIsDone | (browser ? selectflags::kNoPageSwitch : 0));
}

void TPYXQEForm::ViewPreviousDocumentClick(QObject *sender)
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    QTabBar *bar = getCurrentTabControl();
    if (!bar || bar->count() == 0)
        return;
    // Both 0 and -1, the index when no tab is active, lead to the last tab.
    const int previous = bar->currentIndex() <= 0 ? bar->count() - 1 : bar->currentIndex() - 1;
    const bool browser = sender && sender == m_commands.action(cmd::WBBackBtn);
    selectTabWithIndex(bar, previous, kNoState,
                       selectflags::kActiveIsDone | (browser ? selectflags::kNoPageSwitch : 0));
}

void TPYXQEForm::FirstTabBtnClick()
{
    // Without kActiveIsDone, a first tab that is already active still goes through the disk check.
    if (QTabBar *bar = getCurrentTabControl(); bar && bar->count() > 0)
        selectTabWithIndex(bar, getFirstVisibleTabIndex(bar), kNoState, 0);
}

void TPYXQEForm::LastTabBtnClick()
{
    if (QTabBar *bar = getCurrentTabControl(); bar && bar->count() > 0)
        selectTabWithIndex(bar, getLastVisibleTabIndex(bar), kNoState, 0);
}

void TPYXQEForm::showManyDocumentsHint()
{
    if (!running())
        return;
    const interfaceclass &ifc = *prg->ifc;
    const int open = int(prg->vol->openDocuments.inarray);
    // The setting has a floor of 5, so a configured 2 acts as 5.
    const int maxMultiLine = std::max(5, ifc.maxDocsWithMultilineTabs);
    if (m_views)
        m_views->updateInterface(ViewSettings::kTabControlLook);
    auto *panel = namedChild<QDockWidget *>(u"OpenDockablePanelSPX"_qs);
    const bool panelShown = panel && panel->isVisible();
    if (open > kManyDocuments && !(documentOnceFlags & kOnceOpenDocumentsShown)) {
        // Marked even if the panel is already visible, so a panel the user closes later is not
        // opened again from here.
        documentOnceFlags |= kOnceOpenDocumentsShown;
        if (panel && !panelShown) {
            panel->show();
            prg->ifc->flags3 |= viewflags::kOpenDocumentsPanel;
            refreshOpenedDocumentsList(1);
        }
    }
    // Whichever limit is lower decides: with a maximum of 20 the tip is due at 21 documents, with
    // a maximum of 80 at 51.
    if ((open > kManyDocuments || open > maxMultiLine) && !(documentOnceFlags & kOnceManyDocumentsTip)) {
        documentOnceFlags |= kOnceManyDocumentsTip;
        // The tip is left out only if multi-line tabs are off and the panel is visible, as its
        // advice is then already followed. Visibility is read anew because the block above may
        // just have shown the panel.
        if (!(!(ifc.flags5 & viewflags::kMultiLineTabs) && panel && panel->isVisible()))
            showOnceTip(this,
                        u"There are "_qs + QString::number(unsigned(open)) +
                            u" documents open. If you encounter difficulties with many documents opened at the same "
                            u"time, then consider unchecking the 'Use multi-line tabs' option in the 'Editor->Document "
                            u"Tabs' page of the Editor Options, and/or use the 'Open Documents' window "
                            u"(View->Windows->Open Documents) to more easily switch documents.\n\nNote that the 'Use "
                            u"multi-line tabs' option may be automatically disabled when there are more than "_qs +
                            QString::number(unsigned(maxMultiLine)) +
                            u" documents open. This will cause only a single row of document tabs to be displayed (so "
                            u"as not to take up too much room). Also, the 'Open Documents' window may be automatically "
                            u"shown when there are over 50 documents open."_qs,
                        kTipManyDocuments);
    }
}

// ---- the Open Documents list ----

fileinfoclass *TPYXQEForm::openedListDocument() const
{
    QTreeView *list = m_resultsWindow ? m_resultsWindow->openedList() : nullptr;
    auto *model = list ? dynamic_cast<ResultListModel *>(list->model()) : nullptr;
    if (!model || !list->currentIndex().isValid())
        return nullptr;
    fileinfoclass *doc = model->documentAt(list->currentIndex().row());
    // The row may still carry a document that has been closed, so the pointer is looked up among
    // the open documents before anyone reads through it.
    return prg->vol->openDocuments.indexOfPointer(doc) >= 0 ? doc : nullptr;
}

// The row argument is ignored; the press has already made the clicked row current, and
// openedListDocument reads that.
void TPYXQEForm::OpenedListViewClick(int /*row*/)
{
    fileinfoclass *doc = openedListDocument();
    if (!running() || !doc)
        return;
    // Makes the selection count as the user's, so selectTabWork brings the editor page forward. It
    // is reset afterwards because the early returns, such as the one for an already active tab,
    // leave it set.
    selectingTab = true;
    selectTab(nullptr, doc, nullptr, selectflags::kActiveIsDone);
    selectingTab = false;
    // Needed for those early returns too, which end before selectTabWork would set the focus.
    focusControl(m_currentEditView);
}
