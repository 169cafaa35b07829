// The Batch Wizard window's enabling pass, caption, status texts, tool line
// and the commands of the target list, the view, the options and help.
#include "batch/windows/tbatchwizardform.h"

#include "batch/jobs/batchwizardjobclass.h"
#include "batch/run/batchrun.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "core/batchwizclass.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/enginehost.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "engine_ids.h"
#include "support/numbertext.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

using Command = TBatchWizardForm::Command;
namespace id = qx::engine::id;

// resetCaption puts the open list's name in front of this and setWindowCaption may add a prefix in
// parentheses. With list "a.lst" and prefix "2" the title reads "(2) a.lst - Batch Wizard - PYX
// Quillox Pro".
constexpr const char16_t *kPlainCaption = u"Batch Wizard - PYX Quillox Pro";
constexpr const char16_t *kProcessingStatus = u"Processing targets... please wait...";
constexpr const char16_t *kCompleteStatus = u"Processing complete.";
constexpr const char16_t *kSavedStatus = u"Target list saved.";
constexpr const char16_t *kAbortingStatus = u"Aborting target list processing... please wait...";
constexpr const char16_t *kResumeHint = u"Resume processing.";

constexpr const char16_t *kNoSelectionContent = u"You must first select the targets to delete.";
constexpr const char16_t *kNoSelectionTitle = u"PYX Quillox: First Select Targets to Delete";
constexpr const char16_t *kNoSelectionInstruction = u"Please select targets to delete.";
constexpr const char16_t *kDeleteFooter = u"This operation cannot be undone.";
constexpr const char16_t *kDeleteButton = u"&Delete";
constexpr const char16_t *kDontDeleteButton = u"Do&n't Delete";
constexpr const char16_t *kDeleteOneContent = u"Are you sure that you want to delete the selected target?";
constexpr const char16_t *kDeleteOneTitle = u"PYX Quillox: Delete Target?";
constexpr const char16_t *kDeleteOneInstruction = u"Delete the selected target?";
// The dialog result TargetDeleteClick takes as consent. With another answer it returns before
// touching the list.
constexpr int kDeleteAnswer = 100;

constexpr const char16_t *kNoTargetsContent =
    u"There are no selected targets. Please select a target before trying to view its properties.";
constexpr const char16_t *kNoTargetsTitle = u"PYX Quillox: No Selected Targets";
constexpr const char16_t *kNoTargetsInstruction = u"Please select a target.";

constexpr const char16_t *kSelectAllText = u"&Select All";
constexpr const char16_t *kSelectAllTextHint = u"Select all text. (Ctrl+A)";
constexpr const char16_t *kSelectAllTargets = u"&Select All Targets";
constexpr const char16_t *kSelectAllTargetsHint = u"Select all targets. (Ctrl+A)";

constexpr const char16_t *kTipsTopic = u"wizard_tips.htm";
constexpr const char16_t *kMainTopic = u"wizard_main.htm";
// The help topic of each page (others: kMainTopic).
struct HelpRow {
    // Compared with the objectName of the current page widget. Renaming a page without changing
    // its row here sends its help to the general topic without an error.
    const char16_t *page;
    const char16_t *topic;
};
constexpr HelpRow kHelpTopics[] = {
    {u"TargetOptionsSheet", u"wizard_target_list_options_tab.htm"},
    {u"ExclusionsSheet", u"wizard_exclusions_tab.htm"},
    {u"TargetSheet", u"wizard_target_list_tab.htm"},
    {u"AdvancedSheet", u"wizard_advanced_tab.htm"},
};

// Tools with link checking and a report.
bool reportingTool(int tool)
{
    return tool == BatchWizardJobClass::kJobValidate || tool == BatchWizardJobClass::kJobLinkCheck ||
           tool == BatchWizardJobClass::kJobSpellCheck;
}

QString q(const char16_t *text) { return QString::fromUtf16(text); }

bool programClosing()
{
    // A missing prg or prg->vol counts as closing. A caller that has passed this test may
    // therefore use prg and prg->vol without its own null check, but prg->batch can still be null.
    return !prg || !prg->vol || prg->vol->shuttingDown || QCoreApplication::closingDown();
}

// Without a batch object the options read as 0, so each option tested through this function counts
// as off.
uint32_t wizardFlags() { return prg && prg->batch ? prg->batch->flags : 0; }

// The fallback lets callers test the sort bits without checking for a batch object first.
int32_t sortCode() { return prg && prg->batch ? prg->batch->sortCode : 33; }

} // namespace

bool TBatchWizardForm::isRunning() const
{
    // Two sources count as running: the run object itself and the kRunActive bit in runState.
    // Testing just one of them would miss the phases in which the other alone is set.
    return m_run->isRunning() || (runState & kRunActive);
}

bool TBatchWizardForm::isPaused() const
{
    // The paused bit has meaning during a run only. A bit left over in runControl after the run
    // has ended does not make the form paused.
    return isRunning() && (m_run->runControl & BatchWizardJobClass::kRunPaused);
}

bool TBatchWizardForm::holdsQueue() const
{
    // Stays true after a run for as long as held commands are still waiting in m_heldCommands.
    return isRunning() || m_heldCommands.inarray > 0;
}

std::optional<QString> TBatchWizardForm::chooseListFile(const ListFileDialogRequest &request)
{
    return m_main ? m_main->chooseFile(request) : std::nullopt;
}

// ---- window ----

void TBatchWizardForm::restoreWindow(uint32_t flags)
{
    // Bit 0 asks for the window to be brought back. The isMinimized test matters because
    // showNormal would also shrink a maximized window.
    if ((flags & 1) && isMinimized())
        showNormal();
}

void TBatchWizardForm::syncWindowState()
{
    // Delivers the window state changes already posted to this form at once, instead of on the
    // next turn of the event loop. Posted events of other types stay in the queue.
    QApplication::sendPostedEvents(this, QEvent::WindowStateChange);
}

void TBatchWizardForm::FileExitClick()
{
    // The window is hidden, not destroyed, so its pages and state are still there when it is shown
    // again. During a run the command does nothing.
    if (!isRunning())
        hide();
}

void TBatchWizardForm::showPage(int kind)
{
    if (kind == kPageTargetList) {
        WizardPageControl->setCurrentWidget(TargetSheet);
        // Keyboard focus moves to the list only while the program and the main window are not
        // shutting down and the view is really on screen. The page itself is switched in either
        // case.
        if (!programClosing() && (!m_main || !m_main->shuttingDown()) && TargetListView->isVisible())
            TargetListView->setFocus();
    } else if (kind == kPageProgress) {
        WizardPageControl->setCurrentWidget(BatchProgressSheet);
    }
}

void TBatchWizardForm::pageChanged(int index)
{
    // setCurrentIndex below changes the page again and so can lead back into this handler. The
    // flag makes that nested call return before it records a page or refreshes controls.
    if (m_revertingPage)
        return;
    // A run keeps the progress page in front.
    if (isRunning() && WizardPageControl->widget(index) != BatchProgressSheet) {
        m_revertingPage = true;
        // m_lastPage holds the last page that was accepted. It is left untouched on this path, so
        // repeated attempts during a run return to the same page.
        WizardPageControl->setCurrentIndex(m_lastPage);
        m_revertingPage = false;
        return;
    }
    m_lastPage = index;
    if (WizardPageControl->widget(index) == TargetSheet)
        showStatus(kStatusTargets);
    updateControls();
}

// ---- caption and status ----

void TBatchWizardForm::resetCaption(uint32_t flags)
{
    // This test also covers the prg->batch access below, which has no null check of its own for
    // prg.
    if (programClosing())
        return;
    QString text;
    const BatchWizClass *batch = prg->batch.get();
    if (batch && !batch->currentListFile.isEmpty() && !(flags & kCaptionNoListName))
        text = batch->currentListFile.toQString() + u" - "_qs;
    setWindowCaption(text + q(kPlainCaption));
}

void TBatchWizardForm::setWindowCaption(const QString &text)
{
    // Checks prg and vol itself because, unlike resetCaption, this method does not stop when the
    // program is closing. Without a prefix the text is used as it stands.
    const StrStoreW *instance = prg && prg->vol ? prg->vol->commandWindowCaption.get() : nullptr;
    if (instance && !instance->isEmpty())
        setWindowTitle(u"("_qs + instance->toQString() + u") "_qs + text);
    else
        setWindowTitle(text);
}

void TBatchWizardForm::setStatusText(const QString &text)
{
    // An empty text becomes a single space, so the status item is not left without text.
    SpTBXRightAlignSpacerItem1->setText(text.isEmpty() ? u" "_qs : text);
}

void TBatchWizardForm::showStatus(uint32_t flags)
{
    QString text;
    // One message is chosen per call: the tests form a chain, so when several bits are set the
    // first match in this order wins and the later ones have no effect.
    if (flags & kStatusTargets) {
        const BatchTargetList *list = wizardTargetList();
        // A missing list counts as 0 targets. The count goes into both the tab and the status
        // line: 1 gives "Target List (1)" and "1 target.", while 0 gives "Target List (0)" and "0
        // targets.".
        const uint32_t count = list ? list->logicalLength() : 0;
        const QString number = QString::number(count);
        WizardPageControl->setTabText(WizardPageControl->indexOf(TargetSheet), u"Target List ("_qs + number + u")"_qs);
        text = number + (count == 1 ? u" target."_qs : u" targets."_qs);
    } else if (flags & kStatusProcessing) {
        text = q(kProcessingStatus);
    } else if (flags & kStatusComplete) {
        text = q(kCompleteStatus);
        // A finished run shows a full bar, not an empty one that reads 0%.
        setProgress(0, kProgressFull | kProgressKeepCaption);
    } else if (flags & kStatusSaved) {
        text = q(kSavedStatus);
    } else if (flags & kStatusAborting) {
        text = q(kAbortingStatus);
    }
    // If no known bit was set, the message already on display stays.
    if (!text.isEmpty())
        setStatusText(text);
}

QString TBatchWizardForm::toolLineText() const
{
    if (!prg || !prg->batch)
        return {};
    StrStoreW name;
    prg->batch->getJobTypeName(name, 1);
    // The line is rich text, so the tool name is escaped; a "<" or "&" in it would otherwise be
    // read as markup.
    QString line = u"<b>Tool:</b> "_qs + name.toQString().toHtmlEscaped() + u", <b>Link Checking:</b> "_qs;
    // Tools outside reportingTool show "NA" whatever the link checking option says, since the
    // option bit is looked at only after this test.
    if (!reportingTool(prg->batch->toolType))
        return line + u"NA"_qs;
    return line + ((prg->batch->flags & BatchWizClass::kLinkChecking) ? u"Enabled"_qs : u"Disabled"_qs);
}

void TBatchWizardForm::updateStatusBar(const QString &text, uint32_t flags)
{
    // The two bits are independent. The text argument is used for kStatusItem alone, so a caller
    // that just refreshes the tool line can pass an empty string, as OptionsWizardClick does.
    if (flags & kToolLine) {
        ToolHTMLabel->clear();
        ToolHTMLabel->setText(toolLineText());
    }
    if (flags & kStatusItem)
        setStatusText(text);
}

// ---- enabling ----

void TBatchWizardForm::enableCommands(std::initializer_list<Command> commands, bool on)
{
    for (Command c : commands)
        action(c)->setEnabled(on);
}

QList<int> TBatchWizardForm::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = TargetListView->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // The selection model makes no promise about order. Sorting makes first() the topmost selected
    // row, which getSelectedTarget and the reselection in TargetDeleteClick depend on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TBatchWizardForm::updateControls()
{
    // A hidden window skips the whole pass, including the update of wasRunning and the offer to
    // add a target. A run that ends while the window is hidden is therefore noticed here on the
    // first pass after it is shown.
    if (programClosing() || !isVisible())
        return;
    const bool running = isRunning();
    const bool paused = isPaused();
    const bool onList = WizardPageControl->currentWidget() == TargetSheet;
    const bool selected = TargetListView->selectionModel()->hasSelection();
    const BatchTargetList *list = wizardTargetList();
    const bool hasTargets = list && list->logicalLength() > 0;
    const bool changed = wizardListUnsaved();
    // Commands on selected targets need three things together: a selection, no run, and the target
    // list page in front.
    const bool selection = selected && !running && onList;

    SelectionMenu->setEnabled(selection);
    enableCommands({Command::TargetDelete, Command::ToolDelete, Command::PopupDelete, Command::TargetProperties,
                    Command::ToolProperties},
                   selection);
    action(Command::FileReopenLastReport)
        ->setEnabled(prg && prg->batch && (prg->batch->state & BatchWizClass::kLastReportExists));
    // The button starts, pauses and resumes, so it has to stay enabled during a run even if the
    // list has become empty.
    PlayBtn->setEnabled(hasTargets || running);
    // This runs on every idle pass: setting the same icon again would ask
    // for a new layout, wake the event loop and start the next pass.
    const PlayButtonState play = !running ? PlayButtonState::Start
                                 : paused ? PlayButtonState::Resume
                                          : PlayButtonState::Pause;
    if (play != playButtonState) {
        playButtonState = play;
        const bool pause = play == PlayButtonState::Pause;
        PlayBtn->setText(play == PlayButtonState::Start ? u"Start"_qs : pause ? u"Pause"_qs : u"Resume"_qs);
        PlayBtn->setIcon(style()->standardIcon(pause ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        PlayBtn->setToolTip(play == PlayButtonState::Start ? action(Command::FileStart)->statusTip()
                            : pause                        ? action(Command::FilePause)->statusTip()
                                                           : q(kResumeHint));
    }
    // FileStart also serves to resume, so it is enabled in a paused run, while PopupStart is not.
    // With targets and a paused run, FileStart, FilePause and the stop commands are on and
    // PopupStart is off.
    action(Command::FileStart)->setEnabled((hasTargets && !running) || paused);
    action(Command::OptionsWizard)->setEnabled(!running);
    action(Command::PopupStart)->setEnabled(hasTargets && !running);
    enableCommands({Command::ToolStop, Command::FileStop, Command::PopupStop, Command::FilePause}, running);
    enableCommands({Command::FileSave, Command::ToolSave}, !running && changed);
    // Catches the one pass in which a run has gone from active to ended. wasRunning must be
    // updated after this test; set earlier, the two values would be equal and
    // setRunningState(false) would not be called.
    if (running != wasRunning && !running)
        setRunningState(false);
    wasRunning = running;
    // The offer is decided once, on the first visible pass, even if the list already has targets
    // then. The flag is set before TargetAddBtnClick so that a further pass during that call
    // cannot make the offer again.
    if (!addTargetOffered) {
        addTargetOffered = true;
        if (!hasTargets && !(runState & kNoAddTargetOffer))
            TargetAddBtnClick();
    }
}

void TBatchWizardForm::TargetMenuPopup()
{
    // The same command selects text on the progress page and targets elsewhere, so its wording is
    // set to match what TargetSelectAllClick will do.
    const bool progress = WizardPageControl->currentWidget() == BatchProgressSheet;
    QAction *selectAll = action(Command::TargetSelectAll);
    selectAll->setText(q(progress ? kSelectAllText : kSelectAllTargets));
    selectAll->setStatusTip(q(progress ? kSelectAllTextHint : kSelectAllTargetsHint));
    updateControls();
}

void TBatchWizardForm::WizardPopupPopup()
{
    // A null sender and a query bit turn applyToSelection into a pure test: it returns before it
    // changes a target.
    const bool anything = applyToSelection(nullptr, kSelQueryAny) == 1;
    action(Command::PopupProperties)->setEnabled(anything);
    PopupSelectionMenu->setEnabled(anything);
    action(Command::PopupDelete)->setEnabled(anything);
    for (Command c : {Command::SelProcessYes, Command::SelProcessNo, Command::SelSetIFlag, Command::SelClearIFlag,
                      Command::SelSetNFlag, Command::SelClearNFlag, Command::SelOpenInEditor})
        action(c)->setEnabled(anything);
    // Opening in the editor needs at least one file or URL in the selection. A selection of
    // folders alone leaves the command off.
    action(Command::PopupOpenInEditor)->setEnabled(applyToSelection(nullptr, kSelQueryFileOrUrl) == 1);
    const BatchTargetList *list = wizardTargetList();
    action(Command::PopupStart)->setEnabled(list && list->logicalLength() > 0 && !isRunning());
}

// ---- the target list ----

void TBatchWizardForm::listChanged()
{
    // Marks the list as having changes. The flag is stored the other way round, so false means
    // changed.
    if (BatchTargetList *list = wizardTargetList())
        list->isUnchanged = false;
}

BatchWizTargetClass *TBatchWizardForm::getSelectedTarget() const
{
    // With several rows selected, the topmost one is the answer; with none, null.
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? nullptr : TargetListItems->targetAt(rows.first());
}

int TBatchWizardForm::applyToSelection(QObject *, uint32_t flags)
{
    // For the query bits, 1 means that a matching row was found and 0 that none was. For the other
    // bits, 0 means that the selection was worked through, and 1 that a row had no target and the
    // loop ended there. Changes made before such a row are still recorded after the loop.
    int result = 0;
    bool changedProcess = false;
    bool changedIFlag = false;
    bool changedAny = false;
    BatchTargetList *list = wizardTargetList();
    // selectedRows returns a copy of the row numbers, and sorting waits until the loop is done.
    // Sorting inside the loop would move targets and make the remaining numbers point at the wrong
    // ones.
    for (int row : selectedRows()) {
        BatchWizTargetClass *target = TargetListItems->targetAt(row);
        if (!target) {
            result = 1;
            break;
        }
        if (flags & kSelQueryAny)
            return 1;
        if (flags & kSelQueryFileOrUrl) {
            if (target->flags & (BatchWizTargetClass::kKindFile | BatchWizTargetClass::kKindUrl))
                return 1;
            continue;
        }
        const auto toggle = [&](uint32_t bit, bool on, uint32_t rowFlag, bool &changedKind) {
            // A target that already has the wanted state is left alone, so repeating a command
            // neither rewrites rows nor marks the list as changed.
            if (bool(target->flags & bit) == on)
                return;
            target->setFlag(bit, on, 0);
            target->updateListItem(TargetListModel::kRowRewrite | rowFlag);
            changedKind = true;
            changedAny = true;
        };
        // Takes the place of a change marker for the kNeverValidate bit. Such a change marks the
        // list as changed through changedAny but does not by itself cause a new sort.
        bool ignored = false;
        if (flags & (kSelSetNFlag | kSelClearNFlag))
            toggle(BatchWizTargetClass::kNeverValidate, flags & kSelSetNFlag, TargetListModel::kRowFlags, ignored);
        if (flags & kSelOpenInEditor) {
            if ((target->flags & BatchWizTargetClass::kKindFile) && m_main)
                m_main->openFileInEditor(target->targetText.toQString());
            else if (target->isUrl() && m_main)
                m_main->openUrlInEditor(target);
        }
        // If both the set and the clear bit are given, set wins, because the new state is taken
        // from the set bit alone.
        if (flags & (kSelSetProcess | kSelClearProcess))
            toggle(BatchWizTargetClass::kProcess, flags & kSelSetProcess, TargetListModel::kRowProc, changedProcess);
        // The subfolder option applies to folder targets; files and URLs in a mixed selection are
        // passed over.
        if ((flags & (kSelSetIFlag | kSelClearIFlag)) && (target->flags & BatchWizTargetClass::kKindFolder))
            toggle(BatchWizTargetClass::kIncludeSubfolders, flags & kSelSetIFlag, TargetListModel::kRowFlags,
                   changedIFlag);
    }
    if (changedAny && list) {
        list->isUnchanged = false;
        const int32_t code = sortCode();
        // A new sort is needed only if the current sort code uses a column whose content has just
        // changed. Setting the process mark while sorted by another column leaves the order as it
        // is.
        if ((changedProcess && (code & TargetListModel::kSortProc)) ||
            (changedIFlag && (code & TargetListModel::kSortFlags)))
            sortTargetListView(TargetListItems, -1, 0);
    }
    return result;
}

void TBatchWizardForm::setProcessForAll(bool process)
{
    BatchTargetList *list = wizardTargetList();
    if (!list)
        return;
    bool changed = false;
    // Walks the list itself, not the view, so the selection plays no part. Empty entries are
    // skipped.
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        BatchWizTargetClass *target = list->items[i];
        if (!target || bool(target->flags & BatchWizTargetClass::kProcess) == process)
            continue;
        target->setFlag(BatchWizTargetClass::kProcess, process, 0);
        target->updateListItem(TargetListModel::kRowRewrite | TargetListModel::kRowProc);
        changed = true;
    }
    // If the targets already had the wanted state, the list keeps its unchanged mark and is not
    // sorted again.
    if (!changed)
        return;
    list->isUnchanged = false;
    if (sortCode() & TargetListModel::kSortProc)
        sortTargetListView(TargetListItems, -1, 0);
}

void TBatchWizardForm::TargetDeleteClick()
{
    // Tested here again because WizardPopupPopup enables its delete command by the selection
    // alone, without looking at the run.
    if (WizardPageControl->currentWidget() != TargetSheet || isRunning())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        JyxTaskDialogMBW(this, kNoSelectionContent, kNoSelectionTitle, JyxMB::kOk | JyxMB::kIconError,
                         kNoSelectionInstruction, nullptr);
        return;
    }
    // Both questions below share this footer and these two buttons; only the wording depends on
    // the number of rows.
    JyxTDInfo info;
    info.setFooterWarning(kDeleteFooter, 0);
    info.addCustomButton(kDeleteButton);
    info.addCustomButton(kDontDeleteButton);
    int32_t answer;
    if (rows.size() == 1) {
        answer = JyxTaskDialogMBW(this, kDeleteOneContent, kDeleteOneTitle, JyxMB::kIconQuestion,
                                  kDeleteOneInstruction, &info);
    } else {
        const QString n = QString::number(rows.size());
        const StrStoreW content(u"Are you sure that you want to delete the "_qs + n +
                                u" selected targets? This operation cannot be undone."_qs);
        const StrStoreW title(u"PYX Quillox: Delete "_qs + n + u" Selected Targets?"_qs);
        const StrStoreW instruction(u"Delete the "_qs + n + u" selected targets?"_qs);
        answer = JyxTaskDialogMBW(this, content.getString(), title.getString(), JyxMB::kIconQuestion,
                                  instruction.getString(), &info);
    }
    if (answer != kDeleteAnswer)
        return;
    BatchTargetList *list = wizardTargetList();
    // The targets are collected before the first one is removed, because a removal shifts the rows
    // below it. With rows 2 and 3 selected, removing row 2 moves the other target up to row 2, and
    // row 3 would then name a target that was not selected.
    std::vector<BatchWizTargetClass *> doomed;
    for (int row : rows) {
        BatchWizTargetClass *target = TargetListItems->targetAt(row);
        if (!target)
            break;
        doomed.push_back(target);
    }
    for (BatchWizTargetClass *target : doomed) {
        if (list)
            list->removePointer(target, compareTargetPointers);
    }
    if (list)
        list->isUnchanged = false;
    // The selection moves to the row that now stands where the first deleted one was, or to the
    // last row if that place is gone. Deleting rows 8 and 9 of ten leaves a count of 8, and min(8,
    // 7) selects row 7. An emptied list gets no selection.
    const int first = rows.first();
    const int count = TargetListItems->count();
    if (count > 0) {
        const int row = std::min(first, count - 1);
        TargetListView->selectionModel()->select(TargetListItems->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TargetListView->setCurrentIndex(TargetListItems->index(row, 0));
    }
    showStatus(kStatusTargets);
}

void TBatchWizardForm::WizardPopupPropertiesClick()
{
    // Properties are shown for one target, the topmost of the selection.
    BatchWizTargetClass *target = getSelectedTarget();
    if (!target) {
        JyxTaskDialogMBW(this, kNoTargetsContent, kNoTargetsTitle, JyxMB::kOk | JyxMB::kIconInformation,
                         kNoTargetsInstruction, nullptr);
        return;
    }
    editTargetProperties(target, 0);
}

void TBatchWizardForm::TargetSelectAllClick(QObject *sender)
{
    // The progress text is chosen either by the page in front or by the sender, so the progress
    // page's own command works on the text whichever page is current.
    if (WizardPageControl->currentWidget() == BatchProgressSheet || sender == action(Command::ProgressSelectAll)) {
        LMDBatchProgressEdit->selectAll(true);
        return;
    }
    showPage(kPageTargetList);
    TargetListView->selectAll();
}

void TBatchWizardForm::TargetListViewDblClick()
{
    // One option decides what a double click does. The editor branch handles the whole selection,
    // the properties branch just its topmost target.
    if (wizardFlags() & BatchWizClass::kDoubleClickOpensInEditor)
        applyToSelection(nullptr, kSelOpenInEditor);
    else
        WizardPopupPropertiesClick();
}

void TBatchWizardForm::columnClicked(int column)
{
    // Passes the real column and kSortClicked, unlike the sorts after an edit, which pass -1 and
    // no flag because no header was clicked.
    sortTargetListView(TargetListItems, column, TargetListModel::kSortClicked);
    showStatus(kStatusTargets);
}

// ---- columns and view options ----

void TBatchWizardForm::adjustColumnWidths(QObject *, uint32_t flags)
{
    const int columns = TargetListModel::kColumnCount;
    // The array must have one entry per column before the loops below index into it.
    columnWidths.setLength(columns, 0);
    if (flags & kColumnsRemember) {
        for (int c = 0; c < columns; ++c)
            columnWidths[c] = TargetListView->columnWidth(c);
        return;
    }
    // Replaces the whole flag word with one of the two modes, so the loop below does not need to
    // know about the option.
    if (flags & kColumnsByOption)
        flags = (wizardFlags() & BatchWizClass::kAutoSizeColumns) ? kColumnsAutoSize : kColumnsRestore;
    for (int c = 0; c < columns; ++c) {
        // A column that reports a width of 0, as a hidden one does in Qt, keeps the width stored
        // earlier instead of losing it.
        if (const int width = TargetListView->columnWidth(c); width > 0)
            columnWidths[c] = width;
        if (flags & kColumnsAutoSize)
            TargetListView->resizeColumnToContents(c);
        else if (flags & kColumnsRestore)
            TargetListView->setColumnWidth(c, columnWidths[c]);
    }
}

void TBatchWizardForm::applyViewOptions(uint32_t flags)
{
    // The options are read from the batch object at this point, so a command has to change its bit
    // there before calling this method.
    const uint32_t options = wizardFlags();
    if (flags & (kViewAll | kViewWordWrap))
        LMDBatchProgressEdit->setWrapMode((options & BatchWizClass::kProgressWordWrap) ? QsciScintilla::WrapWord
                                                                                        : QsciScintilla::WrapNone);
    if (flags & (kViewAll | kViewToolbar))
        BatchWizardToolbar->setVisible(options & BatchWizClass::kToolbarVisible);
}

void TBatchWizardForm::ViewToolbarClick()
{
    // Flips the stored option first and lets applyViewOptions bring the toolbar in line with it.
    // Without a batch object nothing is flipped and the options read as 0, which hides the
    // toolbar.
    if (prg && prg->batch)
        prg->batch->flags ^= BatchWizClass::kToolbarVisible;
    applyViewOptions(kViewToolbar);
}

void TBatchWizardForm::BatchWizardPopupAutoScrollItemClick()
{
    // Auto scrolling is kept in the form's runState, next to kRunActive, and not among the batch
    // options, so applyViewOptions is not involved.
    runState ^= kAutoScroll;
}

void TBatchWizardForm::BatchWizardPopupWordWrapItemClick()
{
    if (prg && prg->batch)
        prg->batch->flags ^= BatchWizClass::kProgressWordWrap;
    applyViewOptions(kViewWordWrap);
}

// ---- options ----

void TBatchWizardForm::OptionsWizardClick(QObject *sender)
{
    // A click on one of the two tool widgets of the window opens the options at the tool page;
    // other senders, and a null one, do not ask for that page.
    const bool toolPage = sender && (sender == static_cast<QObject *>(ChangeToolButton) || sender == static_cast<QObject *>(BatchWizardStatusBarToolLabel));
    showOptionsWindow(toolPage);
    // The tool or its link checking may have been changed in the options, so the tool line is
    // built again from the current values.
    updateStatusBar(QString(), kToolLine);
}

void TBatchWizardForm::OptionsValidatorEngineOptionsClick()
{
    openValidatorOptions(intptr_t(winId()), 4);
}

void TBatchWizardForm::OptionsHTMLConfigurationEditorClick()
{
    openConfigurationEditor(4, EngineHost::kBatchWizard);
}

void TBatchWizardForm::OptionsOfflineModeClick()
{
    if (m_main)
        m_main->toggleOfflineMode();
    // Reads the mode back from the main window, so the check mark shows the state that really
    // resulted and not the one the click implied.
    OptionsPopup();
}

void TBatchWizardForm::OptionsPopup()
{
    // Without a main window the item is shown unchecked.
    action(Command::OptionsOfflineMode)->setChecked(m_main && m_main->offlineMode());
}

// ---- help ----

void TBatchWizardForm::showHelpTopic(const char16_t *topic)
{
    // The help entry point can be missing; the help commands then do nothing.
    if (pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(intptr_t(winId()), id::kHelpTopic, topic, 0);
}

void TBatchWizardForm::HelpWizardClick()
{
    // If there is no current page, no row matches and the general topic is shown.
    const QString page = WizardPageControl->currentWidget() ? WizardPageControl->currentWidget()->objectName() : QString();
    for (const HelpRow &row : kHelpTopics) {
        if (page == QStringView(row.page)) {
            showHelpTopic(row.topic);
            return;
        }
    }
    showHelpTopic(kMainTopic);
}

void TBatchWizardForm::HelpWizardTipsClick()
{
    showHelpTopic(kTipsTopic);
}

void TBatchWizardForm::HelpAboutClick()
{
    if (m_main)
        m_main->showAbout(action(Command::HelpAbout));
}
