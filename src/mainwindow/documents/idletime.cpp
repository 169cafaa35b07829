// The main form's idle time and timers: the staged start-up work (first,
// 2nd, 3rd, 10th and 50th idle call), the command queue, the enabled state
// of the commands after each burst of events, the long-line tip; the
// five-minute save of lists and documents; the start-up timer and its
// welcome dialog. An idle pass is posted when the event loop is about to
// wait after real events, never after a pass alone, so an idle editor does
// not spin.
#include "core/commandqueue.h"
#include "core/editorsettings.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/splashwindow.h"
#include "core/updatecheck.h"
#include "core/windows/desktopdocuments.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "documents/web/topenfromwebform.h"
#include "engine_ids.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/shell/shellpanes.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/documents/taghints.h"
#include "mainwindow/help/helpcommands.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/search/searchcommands.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/batchwizard/batchwizardlink.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewlook.h"
#include "mainwindow/views/viewsettings.h"
#include "platform/registry.h"
#include "support/jyxregistryexw.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <utility>

using namespace formdocs;

namespace {

constexpr const char16_t *kLastOpenFilesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\LastOpenFiles";
constexpr const char16_t *kRecentFilesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Reopen";
constexpr const char16_t *kRecentFoldersKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\ReopenFolders";
constexpr int kReopenMaximum = 20;
constexpr uint32_t kReopenFlags = openflags::kOneOfSeveral | openflags::kNotRecent | openflags::kDoNotSelect |
                                  openflags::kNoPreviewRefresh | openflags::kNoValidation |
                                  openflags::kSkipTypeQuestions;
constexpr uint32_t kOptionReopenDocuments = 0x400000;
constexpr uint32_t kOptionAutomaticUpdateChecks = 0x8000000;
constexpr uint32_t kFlags5WelcomeDialog = 0x40000;
constexpr uint32_t kFlags5DynamicHelpItem = 0x1000;
constexpr uint32_t kFlags5OutOfDate = 0x8;
constexpr uint32_t kFlags2CheckLinksAutomatically = 0x800000;
constexpr uint32_t kTipLongLine = 0x400000;
constexpr int kStartupTimerFirstMs = 100;
constexpr int kStartupTimerRetryMs = 10000;
constexpr int kCheckTick = 12;
// Carets of reopened documents ride in the list items' numbers 1 and 2.
constexpr int kCaretLineNumber = 1;
constexpr int kCaretIndexNumber = 2;

QString plural(int n, const QString &noun) { return n == 1 ? noun : noun + u's'; }

// The update check waits while the user is describing a web request.
bool openFromWebWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (dynamic_cast<TOpenFromWebForm *>(w) && w->isVisible())
            return true;
    }
    return false;
}

} // namespace

// ---- arming ----

void TPYXQEForm::armIdleTime()
{
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        const volatileclass *v = prg ? prg->vol.get() : nullptr;
        if (!v || m_closing || m_idlePosted)
            return;
        if (m_idleJustRan) {
            m_idleJustRan = false;
            // A refused close is retried by Timer1, not by every idle pass.
            const bool quit = (v->runFlags & volatileclass::kQuitRequested) && !m_closeRefused;
            const bool work = !v->mainWindowReady || quit || v->commandQueue.count() > 0 || idleCallCount < 50;
            if (!work)
                return;
        }
        m_idlePosted = true;
        QTimer::singleShot(0, this, [this] {
            m_idlePosted = false;
            m_idleJustRan = true;
            idlePass();
        });
    });
    connect(FiveMinuteTimer, &QTimer::timeout, this, &TPYXQEForm::FiveMinuteTimerTimer);
}

// ---- the idle pass ----

void TPYXQEForm::closeForQuit()
{
    // A box waiting for its answer runs a nested event loop, and its caller
    // still uses the windows the close would free: the box ends first, as
    // cancelled (also one that offers no Cancel), and the window closes once
    // that loop has returned (Timer1).
    // A cancelled box may not have returned yet when the timer ticks again
    // (a loaded machine), so its loop is waited for too.
    QWidget *box = m_closing ? nullptr : QApplication::activeModalWidget();
    if (!box && (m_closing || waitingBoxCount() == 0)) {
        close();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(box))
        dialog->done(QDialog::Rejected);
    m_closeRefused = true;
}

void TPYXQEForm::idlePass()
{
    if (!running() || m_closing)
        return;
    volatileclass &vol = *prg->vol;
    if (vol.runFlags & volatileclass::kQuitRequested) {
        closeForQuit();
        return;
    }
    if (!vol.mainWindowReady) {
        if (vol.runFlags & volatileclass::kEngineLoadFailed) {
            processCommandQueue();
            close();
            return;
        }
        goFirstTimeIdleStuff();
    }
    if (idleCallCount < 50) {
        switch (++idleCallCount) {
        case 2:
            goSecondTimeIdleStuff();
            break;
        case 3:
            goThirdTimeIdleStuff();
            break;
        case 10:
            go10TimeIdleStuff();
            break;
        case 50:
            debugLog(u"go50TimeIdleStuff()"_qs);
            break;
        default:
            break;
        }
    }
    if (!running() || m_closing)
        return;
    if (const int before = vol.commandQueue.count(); before > 0) {
        processCommandQueue();
        if (vol.commandQueue.count() < before)
            return;
    }
    if (!running() || m_closing)
        return;
    if (m_batchWizard)
        m_batchWizard->idle();
    syncInserters();
    updateCommandStates();
}

void TPYXQEForm::updateCommandStates()
{
    QWidget *active = focusWidget();
    if (!active)
        return;
    QsciScintilla *target = nullptr;
    bool focused = false;
    if (active == LMDEdit1 || active == LMDEdit2) {
        target = static_cast<QsciScintilla *>(active);
        focused = true;
    } else {
        target = m_currentEditView;
    }
    if (!target)
        return;
    const bool shift = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const bool saveAll = !allDocumentsSaved(&prg->vol->openDocuments) || shift;
    m_commands.setEnabled(cmd::FileSaveAll, saveAll);
    EditDocument *shown = EditDocument::ofView(target);
    const bool selection = target->hasSelectedText();
    bool text = false;
    if (shown) {
        for (int i = 0; i < shown->lineCount() && !text; ++i)
            text = !shown->lineText(i).trimmed().isEmpty();
    }
    const bool readOnly = shown && shown->isReadOnly();
    const bool writable = !readOnly;
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    struct Row {
        const char *name;
        bool enabled;
    };
    const Row rows[] = {
        {cmd::EditPaste, (clipboardText && writable) || !focused || emptyPasteCount < 3},
        {cmd::EditCut, (selection && writable) || !focused},
        {cmd::EditCopy, selection || !focused},
        {cmd::EditorPopupCut, selection && writable},
        {cmd::EditorPopupCopy, selection},
        {cmd::IndentBtn, writable},
        {cmd::UnindentBtn, writable},
        {cmd::FilePrint, text},
        {cmd::EditSelectAll, text || !focused},
        {cmd::SearchFindAgain, text},
        {cmd::SearchFind, text},
        {cmd::SearchFindMatchingTag, text},
        {cmd::ResultsPopupValidateHTML, text},
        {cmd::SearchReplace, text && writable},
    };
    for (const Row &row : rows)
        m_commands.setEnabled(row.name, row.enabled);
    if (QMenu *tags = m_commands.lazyMenu(cmd::TagsMenu))
        tags->setEnabled(writable);
    if (QMenu *selectionMenu = m_commands.lazyMenu(cmd::EditorPopupSelection))
        selectionMenu->setEnabled(selection);
    if (target == m_currentEditView)
        m_commands.setEnabled(cmd::ViewExternalViewer, text);
    fileinfoclass *doc = getCurrentFileInfo();
    bool hasContent = false;
    if (doc && doc->document) {
        for (int i = 0; i < doc->document->lineCount() && !hasContent; ++i)
            hasContent = !doc->document->lineText(i).trimmed().isEmpty();
    }
    m_commands.setEnabled(cmd::ToolsValidate, hasContent);
    m_commands.setEnabled(cmd::ToolsTidy, hasContent);
    m_commands.setEnabled(cmd::TidyBtn, hasContent);
    bool undo = false;
    bool redo = false;
    if (target == m_currentEditView) {
        undo = target->isUndoAvailable() || (doc && doc->undoSnapshot);
        redo = target->isRedoAvailable() || (doc && doc->redoSnapshot);
    }
    m_commands.setEnabled(cmd::EditUndo, undo);
    m_commands.setEnabled(cmd::EditRedo, redo);
    if (doc) {
        m_commands.setEnabled(cmd::FileReload, doc->canReload());
        m_commands.setEnabled(cmd::EditorPopupReload, doc->canReload());
        m_commands.setEnabled(cmd::FileSave, doc->isEditable());
    }
    updateInterface(ViewSettings::kRememberRect);
    if ((prg->ifc->flags2 & kFlags2CheckLinksAutomatically) && doc && doc->resultHandle >= 0 &&
        doc->linkCheckSuppressed == false)
        startLinkCheckJob(6);
    if (doc && doc->document && ResultsPageControl && ResultsPageControl->currentIndex() == 0 &&
        doc->lineCountAtRefresh != doc->document->lineCount() && doc->resultHandle >= 0) {
        doc->lineCountAtRefresh = doc->document->lineCount();
        refreshResultsForDocument(doc, 0x27, 0);
    }
    showLongLineTip(doc);
}

void TPYXQEForm::showLongLineTip(fileinfoclass *doc)
{
    if (!doc || !(prg->ifc->tipFlags & kTipLongLine))
        return;
    bool computedNow = false;
    int32_t length = 0;
    int32_t line = 0;
    // The document answers from memory after the first look, so the tip is
    // offered once per document.
    if (!doc->hasLineLongerThanParseLimit(computedNow, length, line) || !computedNow)
        return;
    showOnceTip(this,
                u"*** IMPORTANT! ***\n\nThe current document ("_qs + quotedName(doc) +
                    u") contains line lengths that exceed the maximum line length that the syntax highlighter "
                    u"parses.\n\nThis may result in problems with syntax highlighting and spell checking with lines "
                    u"that exceed the maximum parse length.\n\nThe current setting is "_qs +
                    QString::number(prg->ifc->maxLineLengthToParse) +
                    u" characters and this document contains at least one line (line #"_qs +
                    QString::number(uint32_t(line)) + u") that is "_qs + QString::number(uint32_t(length)) +
                    u" characters.\n\nAny text on a line after the limit will appear as black text and will not be "
                    u"syntax highlighted.\n\nTo increase or change the maximum line length to parse, please see the "
                    u"'Editor->Other Editor' options page in the Editor Options.\n\nNOTE: This limit exists to "
                    u"increase editor performance."_qs,
                kTipLongLine);
}

// ---- the stages ----

void TPYXQEForm::goFirstTimeIdleStuff()
{
    debugLog(u"goFirstTimeIdleStuff()"_qs);
    volatileclass &vol = *prg->vol;
    vol.mainWindowReady = true;
    setSplashStatus(u"Finishing up...");
    if (!(documentOnceFlags & kOnceMenuBarItems)) {
        documentOnceFlags |= kOnceMenuBarItems;
        // The items are made whole before the bar takes them: the shown bar
        // lays all its items out again for every change of one of its items.
        QMenuBar *bar = menuBar();
        const auto separator = [bar] {
            auto *item = new QAction(bar);
            item->setSeparator(true);
            return item;
        };
        // Texts only: a menu bar shows an item's icon instead of its text.
        dynamicHelpItem = new QAction(QString::fromUtf16(HelpCommands::kItemCaption), bar);
        dynamicHelpItem->setObjectName(u"DynamicHelpItem"_qs);
        dynamicHelpItem->setStatusTip(u"Go to online help page."_qs);
        dynamicHelpItem->setVisible(prg->ifc->flags5 & kFlags5DynamicHelpItem);
        connect(dynamicHelpItem, &QAction::triggered, this, [this] { help().DynamicHelpItemClick(); });
        auto *ask = new QAction(u"Ask Question"_qs, bar);
        ask->setObjectName(u"AskQuestionItem"_qs);
        ask->setStatusTip(u"Opens a web page to ask a question or give feedback."_qs);
        connect(ask, &QAction::triggered, this, [this] { help().AskQuestionItemClick(); });
        bar->addActions({separator(), dynamicHelpItem, separator(), ask});
    }
    if (m_shell)
        m_shell->createShellWindows();
    help().applyDynamicHelp();
    reopenLastDocuments();
    UpdateTabControls();
    m_commands.setHints(commandHints());
    focusControl(LMDEdit1);
    if (fileinfoclass *doc = getCurrentFileInfo())
        updateStatusPanels(0x1C, !doc->isModified(), doc->document && doc->document->isReadOnly());
    applyDragDropWindow();
    refreshCaption(0);
    m_search->loadSearchHistory();
    FiveMinuteTimer->start();
    closeSplash();
    // The start-up's last text is done with; unless something said more
    // since, it would sit in the status bar until the next message.
    if (m_status)
        m_status->clearIfShowing(u"Finishing up..."_qs);
    // The splash may have held the activation; the keys go to the editor.
    giveEditorTheKeys();
}

void TPYXQEForm::reopenLastDocuments()
{
    if (!(prg->cfg->editorFlags & kOptionReopenDocuments) || !prg->global.registry)
        return;
    StringArrayStoreW list;
    list.maxCount = kReopenMaximum;
    JyxRegistryExW *reg = prg->global.registry.get();
    list.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(kLastOpenFilesKey), StringArrayStoreW::kCountStored, 0);
    reg->closeKey();
    const int n = std::min(list.count(), kReopenMaximum);
    if (n <= 0)
        return;
    const QString reopening =
        u"Reopening "_qs + QString::number(n) + u" last opened "_qs + plural(n, u"document"_qs) + u"..."_qs;
    setStatusBarText(reopening, kGreen);
    int skipped = 0;
    for (int i = 0; i < n; ++i) {
        const StringArrayStoreObject *entry = list.item(i);
        if (!entry || entry->isEmpty())
            continue;
        const QString path = entry->toQString();
        // A file gone since the last run never stops the start.
        if (!QFileInfo(path).isFile()) {
            ++skipped;
            continue;
        }
        AddNewFileTabParmClass parm;
        parm.codePage = list.getItemNumber(i, 0);
        parm.flags = kReopenFlags;
        parm.setName(path);
        const int r = AddNewFileTab(parm);
        if (r == 2 || r == openresult::kCancelAll)
            break;
        if (r == openresult::kOpened && parm.document) {
            const int line = list.getItemNumber(i, kCaretLineNumber);
            const int index = list.getItemNumber(i, kCaretIndexNumber);
            if (line >= 0 && index >= 0) {
                parm.document->document->setProperty("qx_caret", QPoint(index, line));
                for (QsciScintilla *view : {LMDEdit1, LMDEdit2}) {
                    if (EditDocument::ofView(view) == parm.document->document)
                        view->setCursorPosition(line, index);
                }
            }
        }
    }
    for (QTabBar *bar : {LMDTabControl1, LMDTabControl2}) {
        if (bar->count() > 0)
            selectTabWithIndex(bar, 0, kNoState, selectflags::kNoPreviewRefresh | selectflags::kForceChange);
    }
    showManyDocumentsHint();
    QString done = u"Done reopening documents."_qs;
    if (skipped > 0)
        done += u' ' + QString::number(skipped) + plural(skipped, u" document"_qs) +
                (skipped == 1 ? u" no longer exists and was skipped."_qs
                              : u" no longer exist and were skipped."_qs);
    // The progress text is done with: its colour must not hold the item
    // against the plain text that ends it.
    if (m_status)
        m_status->clearIfShowing(reopening);
    setStatusBarText(done, skipped > 0 ? kNavy : 0);
}

void TPYXQEForm::goSecondTimeIdleStuff()
{
    debugLog(u"goSecondTimeIdleStuff()"_qs);
    // What the start-up stored is written while the window paints; the
    // batch stays until then (the exit's save waits for it). A quit asked
    // for by the first pass closes before this one, and the exit's save
    // writes it all at once.
    if (m_startupSaves)
        m_startupSaves->endInBackground(this, [](bool ok) {
            if (!ok)
                reportSettingsWriteFailure(QString());
        });
    // The start-up kept Qt's thread pool to one thread; the window has painted.
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    volatileclass &vol = *prg->vol;
    if (vol.engineConfigHandle < 0) {
        const QString loading = u"Loading configuration..."_qs;
        setStatusBarText(loading, 0);
        try {
            vol.loadDLLConfig();
            // Nothing else replaces the progress text once the load is done.
            if (m_status)
                m_status->clearIfShowing(loading);
        } catch (const std::exception &) {
            setStatusBarText(u"The validator engine's configuration could not be loaded."_qs, kRed);
        }
    }
    updateInterface(ViewSettings::kValidateMenu);
    if (m_browser)
        m_browser->startupNavigate();
    if (vol.runFlags & volatileclass::kStartMinimised)
        showMinimized();
}

void TPYXQEForm::goThirdTimeIdleStuff()
{
    debugLog(u"goThirdTimeIdleStuff()"_qs);
    reportSettingsLoadProblems();
    if (prg->vol->runFlags & volatileclass::kFirstRun)
        prg->ifc->flags5 |= kFlags5WelcomeDialog;
    if (!welcomeDialogDue())
        return;
    if (!startupTimer) {
        startupTimer = new QTimer(this);
        startupTimer->setObjectName(u"StartupTimer"_qs);
        connect(startupTimer, &QTimer::timeout, this, &TPYXQEForm::startupTimerTick);
    }
    startupTimer->setInterval(kStartupTimerFirstMs);
    startupTimer->start();
}

// A settings file found damaged (and moved aside) or unreadable while the
// start-up read it went only to the standard error, which a user who started
// the editor from the desktop never sees: the settings would seem to be lost,
// or changes not kept, without a word. A quiet run gets no box to wait on.
void TPYXQEForm::reportSettingsLoadProblems()
{
    const QString report = qx::platform::Registry::takeStoreReport();
    if (report.isEmpty())
        return;
    if (prg->vol->runFlags & volatileclass::kQuietRun) {
        setStatusBarText(report, kRed);
        return;
    }
    showMessageBox(report, QString::fromUtf16(kSettingsProblemTitle), kBoxWarning,
                   QString::fromUtf16(kSettingsProblemInstruction), QString());
}

void TPYXQEForm::go10TimeIdleStuff()
{
    debugLog(u"go10TimeIdleStuff()"_qs);
    if (pyx.PYXGetFlag2 && pyx.PYXGetFlag2(qx::engine::id::kProgramFlags2, qx::engine::id::kProgramJustUpdated)) {
        pyx.PYXSetFlag2(qx::engine::id::kProgramFlags2, qx::engine::id::kProgramJustUpdated, 0);
        prg->ifc->flags5 &= ~kFlags5OutOfDate;
        setStatusBarText(u"Thanks for updating!"_qs, kNavy);
        refreshCaption(0);
    }
    goQuickUpdateCheck();
}

// ---- timers ----

void TPYXQEForm::FiveMinuteTimerTimer()
{
    if (!prg || !prg->vol || prg->vol->shuttingDown)
        return;
    ++fiveMinuteTicks;
    JyxRegistryExW *reg = prg->global.registry.get();
    if (reg) {
        prg->ifc->recentFiles.saveToRegistry(reg, HKEY_CURRENT_USER, QStringView(kRecentFilesKey), 15,
                                             StringArrayStoreW::kRegistryKeepOpen);
        prg->ifc->recentFolders.saveToRegistry(reg, HKEY_CURRENT_USER, QStringView(kRecentFoldersKey), 15,
                                               StringArrayStoreW::kRegistryKeepOpen);
    }
    saveOpenDocumentsList(2);
    if (m_batchWizard)
        m_batchWizard->saveRecentLists();
    viewlook::saveScratchPads(
        qobject_cast<QsciScintilla *>(resultsTabView(*this, u"LMDScratchPad1Edit", TabViewLookup::IfBuilt)),
        qobject_cast<QsciScintilla *>(resultsTabView(*this, u"LMDScratchPad2Edit", TabViewLookup::IfBuilt)));
    if (fiveMinuteTicks % 2 == 0)
        m_search->saveSearchHistory(SearchCommands::kSaveSearch | SearchCommands::kSaveReplace);
    if (reg)
        reg->closeKey();
    const volatileclass &vol = *prg->vol;
    if (fiveMinuteTicks == kCheckTick && (vol.runFlags & volatileclass::kSuggestUpdateCheck) &&
        (prg->cfg->editorFlags & kOptionAutomaticUpdateChecks) && !(vol.runFlags & volatileclass::kQuietRun) &&
        !openFromWebWindowVisible())
        prg->vol->queueCommand(u"-CheckForUpdates"_qs, 0);
    showManyDocumentsHint();
}

bool TPYXQEForm::welcomeDialogDue()
{
    if (!m_welcomeDue) {
        const volatileclass &vol = *prg->vol;
        const bool shift = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        const bool wanted = (vol.runFlags & volatileclass::kFirstRun) || (prg->ifc->flags5 & kFlags5WelcomeDialog) ||
                            shift;
        m_welcomeDue = wanted && !(vol.runFlags & volatileclass::kQuietRun);
    }
    return *m_welcomeDue;
}

void TPYXQEForm::giveEditorTheKeys()
{
    if (!running() || !isVisible() || isMinimized())
        return;
    activateWindow();
    focusControl(currentEditView() ? currentEditView() : LMDEdit1);
}

void TPYXQEForm::startupTimerTick()
{
    if (!running() || !startupTimer)
        return;
    QWidget *active = focusWidget();
    if (prg->vol->mainWindowReady && isActiveWindow() && (active == LMDEdit1 || active == LMDEdit2)) {
        startupTimer->stop();
        showWelcomeDialog();
        m_welcomeDue = false;
        giveEditorTheKeys();
        // The user is answering boxes: a tip that follows takes the keys, so
        // that the Enter meant for it does not go into the document.
        showTipsAfterWelcome();
        return;
    }
    startupTimer->setInterval(kStartupTimerRetryMs);
}

void TPYXQEForm::showWelcomeDialog()
{
    JyxTDInfo info;
    for (const char16_t *b : {u"&Continue using PYX Quillox Professional", u"View &Getting Started Documentation",
                              u"Validate a &URL", u"Validate a &local document",
                              u"Validate a &website with the Batch Wizard"})
        info.addCustomButton(b);
    info.verificationText = std::make_unique<StrStoreW>(u"&Show this at startup");
    if (prg->ifc->flags5 & kFlags5WelcomeDialog)
        info.flags |= JyxTDInfo::kVerificationChecked;
    info.flags |= JyxTDInfo::kRemoveOk;
    // Escape and the close box continue, as the first button does.
    info.escapeButton = JyxID::kFirstCustom;
    // The first start asks here, before any update request goes out, so that
    // no second box stands between the welcome and the editor.
    const bool askUpdates = updateChecksQuestionDue();
    if (askUpdates)
        info.secondCheckText = std::make_unique<StrStoreW>(kUpdateChecksConsent);
    const int answer = askBox(this, QString(), u"Quillox: Welcome!"_qs, JyxMB::kIconQuestion,
                              u"What would you like to do?"_qs, &info);
    if (askUpdates && answer >= JyxID::kFirstCustom)
        keepUpdateChecksAnswer(info.resultBits & JyxTDInfo::kResultSecondCheckChecked);
    if (info.resultBits & JyxTDInfo::kResultVerificationChecked)
        prg->ifc->flags5 |= kFlags5WelcomeDialog;
    else
        prg->ifc->flags5 &= ~kFlags5WelcomeDialog;
    auto pressF6 = [this] {
        askBox(this, u"Don't forget, after the document is opened, just press F6 to validate it."_qs,
               u"Quillox: Press F6 to Validate"_qs, JyxMB::kOk | JyxMB::kIconInformation, QString(), nullptr);
    };
    switch (answer) {
    case JyxID::kFirstCustom + 1:
        if (pyx.PYXDisplayHelpW)
            pyx.PYXDisplayHelpW(windowHandle(EngineHost::kMainForm), qx::engine::id::kHelpTopic,
                                u"getting_started.htm", 0);
        break;
    case JyxID::kFirstCustom + 2: {
        JyxTDInfo second;
        second.addCustomButton(u"Use the integrated &web browser");
        second.addCustomButton(u"Use 'File->Open from the We&b'");
        second.flags |= JyxTDInfo::kRemoveOk;
        const int how = askBox(this,
                               u"The integrated web browser allows you to browse a website manually while checking "
                               u"the source of each visited page."_qs,
                               u"Quillox: Validate a URL"_qs, JyxMB::kIconQuestion,
                               u"How would you like to validate the URL?"_qs, &second);
        if (how == JyxID::kFirstCustom) {
            askBox(this,
                   u"The integrated web browser, when in browse mode instead of preview mode, lets you browse a "
                   u"website manually (page by page) while the source is checked."_qs,
                   u"Quillox: Welcome!"_qs, JyxMB::kOk | JyxMB::kIconInformation, QString(), nullptr);
            for (int i = 0; i < MainPageControl->count(); ++i) {
                if (MainPageControl->tabText(i) == u"Browser"_qs)
                    MainPageControl->setCurrentIndex(i);
            }
        } else if (how == JyxID::kFirstCustom + 1) {
            pressF6();
            if (QAction *web = m_commands.action(cmd::FileOpenFromTheWeb); web && web->isEnabled())
                web->trigger();
        }
        break;
    }
    case JyxID::kFirstCustom + 3:
        pressF6();
        openFilesWithDialog(nullptr, QString(), QString(), -1, 0);
        break;
    case JyxID::kFirstCustom + 4:
        if (QAction *wizard = m_commands.action(cmd::ToolsBatchWizard); wizard && wizard->isEnabled())
            wizard->trigger();
        break;
    default:
        break;
    }
}
