/*
 * TBatchWizardForm: the Batch Wizard window, one per program, made on first
 * use by the main window and kept while the program runs (hiding it does
 * not destroy it). The user builds a target list in it, sets the list's
 * options, starts, pauses and stops a run and watches its progress.
 *
 * Pages: Target List (a model/view list over the wizard's targets, so
 * 100,000 targets cost no widget per row), Target List Options, Exclusions,
 * Advanced, and Batch Progress (a read-only editor view with coloured lines
 * and a progress bar). Around them the menu bar, the toolbar, the bottom
 * panel with the tool line, and the status bar.
 *
 * Defined by concern:
 *   tbatchwizardform.cpp            construction, layout, menus, toolbar
 *   tbatchwizardform_commands.cpp   enabling, caption, status, the list view's
 *                                   commands, options, help
 *   tbatchwizardform_run.cpp        start, pause, stop and the progress view
 *   tbatchwizardform_lists.cpp      adding targets and the list-file commands
 *   tbatchwizardform_fields.cpp     the list option fields
 *   tbatchwizardform_properties.cpp the target properties and options windows
 *
 * Everything runs on the UI thread. A run's threads reach the window only
 * through the run-control word, the output receiver and the run context
 * (BatchRunContext), whose calls come to the UI thread as queued calls;
 * the window never waits for the run.
 */
#pragma once

#include "batch/jobs/batchwizardjobclass.h"
#include "batch/targets/batchwizardhost.h"
#include "batch/targets/batchwiztargetclass.h"
#include "batch/windows/batchwizardmainport.h"
#include "core/volatileclass.h"
#include "support/intstorew.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <functional>
#include <mutex>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BatchJobOutput;
class BatchRun;
class BatchWizardOutputReceiver;
class EditDocument;
class EditMarkerSet;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QsciScintilla;
class TJyxListEditorForm;
class TWizOptForm;
class TargetListModel;
class fileinfoclass;

class TBatchWizardForm : public QMainWindow,
                         public BatchWizardHost,
                         public CommandQueueHolder,
                         public BatchRunContext {
    Q_OBJECT

public:
    // ---- runState ----
    static constexpr uint32_t kRunActive = 0x1;
    static constexpr uint32_t kLastListOpened = 0x4;
    static constexpr uint32_t kAutoScroll = 0x10;
    static constexpr uint32_t kNoAddTargetOffer = 0x20;

    // ---- showStatus: the first matching bit ----
    static constexpr uint32_t kStatusTargets = 0x1;
    static constexpr uint32_t kStatusProcessing = 0x2;
    static constexpr uint32_t kStatusComplete = 0x4;
    static constexpr uint32_t kStatusSaved = 0x8;
    static constexpr uint32_t kStatusAborting = 0x10;

    // ---- updateStatusBar ----
    static constexpr uint32_t kToolLine = 0x1;
    static constexpr uint32_t kStatusItem = 0x2;

    // ---- resetCaption: without the list file name ----
    static constexpr uint32_t kCaptionNoListName = 0x2;

    // ---- showPage ----
    static constexpr int kPageTargetList = 1;
    static constexpr int kPageProgress = 2;

    // ---- applyToSelection ----
    static constexpr uint32_t kSelSetProcess = 0x1;
    static constexpr uint32_t kSelClearProcess = 0x2;
    static constexpr uint32_t kSelSetIFlag = 0x4;
    static constexpr uint32_t kSelClearIFlag = 0x8;
    static constexpr uint32_t kSelOpenInEditor = 0x10;
    static constexpr uint32_t kSelSetNFlag = 0x20;
    static constexpr uint32_t kSelClearNFlag = 0x40;
    static constexpr uint32_t kSelQueryFileOrUrl = 0x80;
    static constexpr uint32_t kSelQueryAny = 0x100;

    // ---- adjustColumnWidths ----
    static constexpr uint32_t kColumnsAutoSize = 0x1;
    static constexpr uint32_t kColumnsByOption = 0x2;
    static constexpr uint32_t kColumnsRemember = 0x4;
    static constexpr uint32_t kColumnsRestore = 0x8;

    // ---- applyViewOptions ----
    static constexpr uint32_t kViewAll = 0x1;
    static constexpr uint32_t kViewWordWrap = 0x2;
    static constexpr uint32_t kViewToolbar = 0x8;

    // ---- setProgress and setProgressCaption ----
    static constexpr uint32_t kProgressZero = 0x1;
    static constexpr uint32_t kProgressAdd = 0x2;
    static constexpr uint32_t kProgressSet = 0x4;
    static constexpr uint32_t kProgressFull = 0x8;
    static constexpr uint32_t kProgressKeepCaption = 0x10;
    static constexpr uint32_t kCaptionCounts = 0x20;
    static constexpr uint32_t kCaptionNoOverall = 0x40;
    static constexpr uint32_t kCaptionReportPages = 0x80;

    // ---- GoProcess mode: run over open documents ----
    static constexpr uint32_t kModeDocuments = 0x1;

    // ---- timings ----
    static constexpr int kProgressTimerMs = 750;
    // The window never waits for the run's locks: a busy status lock leaves
    // the lines in the job's buffer for the next tick or hand-over, a busy
    // important-messages lock keeps the lines to be listed for the next
    // line or tick.
    static constexpr uint32_t kStatusLockWaitMs = 0;
    static constexpr uint32_t kImportantLockWaitMs = 0;
    static constexpr int64_t kLinkPollMs = 5000;
    static constexpr int kProgressHistoryLimit = 11000;
    static constexpr int kProgressHistoryTrim = 1000;

    // ---- the window's look ----
    static constexpr int kMinimumWidth = 615;
    static constexpr int kMinimumHeight = 500;

    // Builds the window and shows it (the steps of the constructor run in
    // their order); main serves the main window's parts (not owned, may be
    // null in tests); owner is the main window.
    explicit TBatchWizardForm(BatchWizardMainPort *main, QWidget *owner = nullptr);
    // Detaches the rows, deletes the target list and the list options, and
    // stores the toolbar's place.
    ~TBatchWizardForm() override;

    // ---- operations for the rest of the program ----

    // Bit 1: a minimized window is shown normally again.
    void restoreWindow(uint32_t flags);
    // Applies the window state now (before its place is stored).
    void syncWindowState();
    // The enabling pass (idle time and page changes); nothing while hidden
    // or while the program closes. Notices the end of a run.
    void updateControls();
    // kToolLine rebuilds the tool line; kStatusItem puts text in the status
    // item.
    void updateStatusBar(const QString &text, uint32_t flags);
    // One status text by the first matching kStatus* bit.
    void showStatus(uint32_t flags);
    // The third status-bar item; an empty text becomes one space.
    void setStatusText(const QString &text);
    // The plain caption (list file name unless kCaptionNoListName).
    void resetCaption(uint32_t flags);
    // Sets the caption, with the instance name in front when there is one.
    void setWindowCaption(const QString &text);
    // kPageTargetList (focusing the list) or kPageProgress.
    void showPage(int kind);
    // The selected targets in list order (kSel* flags); the query's result
    // or 0; 1 when an item without a target stopped the walk.
    int applyToSelection(QObject *sender, uint32_t flags);
    // The target of the first selected row, or null.
    BatchWizTargetClass *getSelectedTarget() const;
    // Yes or No for every target (All Targets).
    void setProcessForAll(bool process);
    // kColumns* flags.
    void adjustColumnWidths(QObject *sender, uint32_t flags);
    // kView* flags.
    void applyViewOptions(uint32_t flags);
    // R of the enabling rules: a job exists or a run is active.
    bool isRunning() const;
    // R and paused.
    bool isPaused() const;
    // The open documents a run was started with (mode kModeDocuments).
    const std::vector<fileinfoclass *> &runDocuments() const { return m_runDocuments; }

    // ---- run control and progress (tbatchwizardform_run.cpp) ----

    // Start, resume or pause by the state (sender null: from the program).
    void FileStartProcessingClick(QObject *sender);
    void FilePauseProcessingClick();
    void FileStopProcessingClick();
    // Stop without asking (Stop answered Yes, a termination signal, which
    // the run's summary then names).
    void stopProcessing(bool signalled = false);
    // Starts a run over the target list (mode 0) or over documents (mode
    // kModeDocuments); the sender decides whether the confirmation can be
    // shown. 0 started, 1 not started (a run is active, no documents, the
    // confirmation closed, the run could not start).
    int GoProcess(QObject *sender, const std::vector<fileinfoclass *> &documents, uint32_t mode);
    void progressTimerTick();
    // Takes over what the run produced: lines, progress, caption, status.
    void drainJobOutput();
    // Shows one hand-over: the requests, then the lines as one edit, the
    // history trimmed, one scroll.
    void showJobOutput(const BatchJobOutput &output);
    // One line into the progress view (flags of a progress line).
    void addProgressLine(int level, const QString &text, uint32_t flags);
    void setProgress(int value, uint32_t flags);
    void setProgressCaption(int v, int a, int b, uint32_t flags);
    void setProgressPosition(int value);
    void setRunningState(bool running);
    // The colours of a progress line by its mark (kind 0: none).
    struct LineAttributes {
        int kind = 0;
        uint32_t background = 0; // 0x00BBGGRR
        uint32_t text = 0;
    };
    LineAttributes progressLineAttributes(int line) const;

    // ---- the menu, toolbar and popup handlers of the window ----

    void FileExitClick();
    void TargetDeleteClick();
    void WizardPopupPropertiesClick();
    void TargetSelectAllClick(QObject *sender);
    void TargetMenuPopup();
    void WizardPopupPopup();
    void ViewToolbarClick();
    void OptionsWizardClick(QObject *sender);
    void OptionsValidatorEngineOptionsClick();
    void OptionsHTMLConfigurationEditorClick();
    void OptionsOfflineModeClick();
    void OptionsPopup();
    void HelpWizardClick();
    void HelpWizardTipsClick();
    void HelpAboutClick();
    void BatchWizardPopupAutoScrollItemClick();
    void BatchWizardPopupWordWrapItemClick();
    void TargetListViewDblClick();

    // ---- adding targets and list files (tbatchwizardform_lists.cpp) ----

    void TargetAddFileClick();
    void TargetAddFolderClick();
    void TargetAddURLClick();
    void TargetAddBtnClick();
    void FileNewClick();
    void FileCloseClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void FileReopenLastReportClick();
    // Whether the window may close.
    bool FormCloseQuery();
    void WMDropFiles(const QStringList &paths);
    void fillRecentListsMenu();
    void recentListClick(int index);
    void clearRecentListsClick();
    // flags 1 ask, 2 the last list at start-up (once), 4 the given file.
    // 0 done, 1 nothing opened or stopped, -1 the file could not be read,
    // -2 the start-up opening was done already, -3 a run is active.
    int openTargetList(QObject *sender, const QString &file, uint32_t flags);
    // 1 when the caller must stop (Cancel, or the save failed), else 0.
    int querySaveTargetList();

    // ---- list option fields (tbatchwizardform_fields.cpp) ----

    // Builds the fields into TargetOptionsSheet, ExclusionsSheet and
    // AdvancedSheet (construction).
    void buildListOptionPages();
    // Empties every option field (construction).
    void clearListOptionFields();
    // BatchWizardHost: 1 new empty options, 2 fields into the options, 0
    // options into the fields.
    void transferListOptions(uint32_t flags) override;

    // ---- target properties and options windows (tbatchwizardform_properties.cpp) ----

    // BatchWizardHost: the properties window; 1 when cancelled.
    int editTargetProperties(BatchWizTargetClass *target, uint32_t flags) override;
    // The options window, made on first use and shown modally (toolPage:
    // open on the tool page); brought forward when already visible.
    void showOptionsWindow(bool toolPage);

    // ---- BatchWizardHost ----
    QWidget *hostWindow() override { return this; }
    std::optional<QString> chooseListFile(const ListFileDialogRequest &request) override;

    // ---- BatchRunContext (calls from the run's threads) ----
    // Runs work on the UI thread and waits for it; skipped once the window
    // is going.
    void synchronize(const std::function<void()> &work) override;
    void post(std::function<void()> work) override;
    bool processEndsAfterRun() const override;
    void openInEditor(const std::vector<QString> &documents) override;
    void showThreadException(const QString &title, const QString &text) override;
    // Not when the program ends after the run (a run from a script).
    void openReport(const StrStoreW &file) override;
    void targetsUpdated() override;
    void runEnded() override;
    // A run from the command line gives the program its exit status.
    void runOutcome(const BatchRunOutcome &outcome) override;

    // ---- CommandQueueHolder ----
    bool holdsQueue() const override;
    StringArrayStoreW &heldCommands() override { return m_heldCommands; }

    // ---- components other parts reach by name ----
    QMenuBar *BatchWizardMenuBar = nullptr;
    QToolBar *BatchWizardToolbar = nullptr;
    QTabWidget *WizardPageControl = nullptr;
    QWidget *TargetSheet = nullptr;
    QWidget *TargetOptionsSheet = nullptr;
    QWidget *ExclusionsSheet = nullptr;
    QWidget *AdvancedSheet = nullptr;
    QWidget *BatchProgressSheet = nullptr;
    QTreeView *TargetListView = nullptr;
    TargetListModel *TargetListItems = nullptr;
    QsciScintilla *LMDBatchProgressEdit = nullptr;
    EditDocument *BatchProgressEditDocument = nullptr;
    QProgressBar *BatchProgressBar = nullptr;
    QWidget *BottomPanel = nullptr;
    QPushButton *ChangeToolButton = nullptr;
    QLabel *ToolHTMLabel = nullptr;
    QStatusBar *BatchWizardStatusBar = nullptr;
    QLabel *BatchWizardStatusBarToolLabel = nullptr;
    QLabel *SpTBXRightAlignSpacerItem1 = nullptr;
    QMenu *WizardPopup = nullptr;
    QMenu *BatchProgressPopupMenu = nullptr;
    QMenu *RecentListsMenu = nullptr;
    QMenu *TargetMenu = nullptr;
    QMenu *OptionsMenu = nullptr;
    QMenu *SelectionMenu = nullptr;
    QMenu *PopupSelectionMenu = nullptr;
    QToolButton *PlayBtn = nullptr;
    QToolButton *TargetAddBtn = nullptr;
    QToolButton *OpenListBtn = nullptr;

    // The list option fields (made by buildListOptionPages).
    QLineEdit *HTMLReportFilenameEdit = nullptr;
    QLineEdit *HTMLReportScriptsEdit = nullptr;
    QLineEdit *HTMLReportCSSFilenameEdit = nullptr;
    QLineEdit *FunctionsFilenameEdit = nullptr;
    QLineEdit *HTMLReportFooterFilenameEdit = nullptr;
    QLineEdit *VEOFilenameEdit = nullptr;
    QLineEdit *ProcessOnlyTargetsEdit = nullptr;
    QLineEdit *CheckOnlyLinkStringsEdit = nullptr;
    QLineEdit *CITargetStringsEdit = nullptr;
    QLineEdit *ExcludeStringsEdit = nullptr;
    QLineEdit *ExcludeLinkStringsEdit = nullptr;
    QCheckBox *DisableLinkMediaTypeChecking = nullptr;
    QCheckBox *IgnoreQueryStringsWhenFollowingLinks = nullptr;

    // ---- window state ----
    std::atomic<uint32_t> runState{kAutoScroll};
    // The run: start, pause, resume, stop; its run-control word is shared
    // with the job (BatchWizardJobClass::kRun* bits).
    BatchRun &run() { return *m_run; }
    std::atomic<uint32_t> &runControl();
    StrStoreW captionBuffer;
    StrStoreW userTextBuffer;
    IntStoreW columnWidths;
    QPointer<TWizOptForm> optionsForm;
    QPointer<TJyxListEditorForm> listEditor;
    bool wasRunning = false;
    // What the play button shows now; None until the first refresh.
    enum class PlayButtonState { None, Start, Resume, Pause };
    PlayButtonState playButtonState = PlayButtonState::None;
    bool addTargetOffered = false;
    QTimer *progressTimer = nullptr;
    int linksChecked = 0;
    int linksToCheck = 0;
    int64_t lastLinkPoll = 0;

    // The menu items and buttons by command (enabling and tests).
    enum class Command {
        FileNew, FileOpen, FileClose, FileSave, FileSaveAs, FileStart, FilePause, FileStop, FileReopenLastReport,
        FileExit, ViewToolbar, TargetAddFile, TargetAddFolder, TargetAddUrl, TargetDelete, TargetProperties,
        TargetSelectAll, TargetAllYes, TargetAllNo, SelProcessYes, SelProcessNo, SelSetIFlag, SelClearIFlag,
        SelSetNFlag, SelClearNFlag, SelOpenInEditor, OptionsOfflineMode, OptionsAutoSize, OptionsWizard,
        OptionsValidator, OptionsConfigEditor, HelpWizard, HelpTips, HelpAbout,
        ToolNew, ToolOpen, ToolClose, ToolSave, ToolOptions, ToolProperties, ToolAddTarget, ToolDelete, ToolStop,
        ToolHelp,
        PopupStart, PopupStop, PopupOpenInEditor, PopupDelete, PopupProperties, PopupAutoSize, PopupAddFile,
        PopupAddFolder, PopupAddUrl, PopupAllYes, PopupAllNo,
        ProgressSelectAll, ProgressAutoScroll, ProgressWordWrap,
        Count
    };
    QAction *action(Command command) const { return m_actions[size_t(command)]; }

signals:
    // The end of a run was noticed (after setRunningState(false)).
    void runFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction (tbatchwizardform.cpp).
    void buildLayout();
    // The designed column widths, widened where a usual text would be cut.
    void setDesignedColumnWidths();
    QWidget *buildTargetPage();
    QWidget *buildProgressPage();
    // On a first open: widens the shown window so that the progress view
    // shows the job's usual lines whole, within the screen's work area.
    void fitProgressLines();
    QWidget *buildBottomPanel();
    void buildStatusBar();
    void buildActions();
    void buildMenus();
    void buildToolbar();
    void buildPopups();
    void copyHints();
    void loadRecentLists();
    void loadToolbarState();
    void saveToolbarState();
    QAction *makeAction(Command command, const QString &caption, const char *shortcut, const QString &hint);
    void prepareProgressMarks();
    // Commands (tbatchwizardform_commands.cpp).
    void pageChanged(int index);
    void columnClicked(int column);
    QList<int> selectedRows() const;
    void enableCommands(std::initializer_list<Command> commands, bool on);
    QString toolLineText() const;
    void showHelpTopic(const char16_t *topic);
    void listChanged();
    // Run (tbatchwizardform_run.cpp).
    bool confirmJob(QObject *sender);
    bool isStartCommand(QObject *sender) const;
    void scrollProgressToEnd();
    void trimProgressHistory();
    void markProgressLine(int line, int kind);
    void addProgressLines(const BatchJobOutput &output);
    QString progressLineText(const QString &text, uint32_t flags);
    void progressLineAdded(int line, const QString &shown, uint32_t flags);
    int progressValue(int value, uint32_t flags) const;
    void pollLinkCounts();
    void handBackHeldCommands();
    void addImportantMessage(const QString &text, bool error);
    // Lists the important lines shown so far in the run's list, in order;
    // while the list is busy they wait. Forgotten when there is no job.
    void listImportantMessages();
    // The run itself (tbatchwizardform_job.cpp).
    // What the drain reads of the running job.
    struct RunProgress {
        bool mainPhase = false;
        int processed = 0;
        int total = 0;
        int scale = 80;
        bool linkCheckRequested = false;
    };
    RunProgress m_lastProgress;
    // Reads what the caption needs of the job (when it can without
    // waiting) and shows the main phase's progress by the targets done
    // (drain step 1).
    void showRunProgress();
    // Starts the run's threads; false when the run could not start.
    bool startRun(uint32_t mode);
    // Stop: the ready queue emptied, the link checker told to abort.
    void stopRun(bool signalled = false);
    // After the run's end.
    void finishRun();
    // The run has ended: the window enables itself (from runEnded).
    void noticeRunEnd();
    // Cancels the run's waiting synchronize calls (the window is going).
    void cancelSynchronizeCalls();

    BatchWizardMainPort *m_main = nullptr;
    QAction *m_actions[size_t(Command::Count)] = {};
    StringArrayStoreW m_heldCommands;
    std::vector<fileinfoclass *> m_runDocuments;
    std::unique_ptr<BatchWizardOutputReceiver> m_receiver;
    std::unique_ptr<BatchRun> m_run;
    // The run's synchronize calls waiting for the UI thread.
    struct SyncCall;
    std::mutex m_syncLock;
    std::vector<std::shared_ptr<SyncCall>> m_syncCalls;
    bool m_syncClosed = false;
    // The report pages the run wrote, handed over by its job thread as the
    // run ends; the editor reloads them once the end is noticed here.
    std::mutex m_reportPagesLock;
    QStringList m_reportPages;
    bool m_linkCheckRequested = false;
    // Important lines shown but not yet in the run's list (text, error).
    std::deque<std::pair<QString, bool>> m_importantWaiting;
    int m_lastPage = 0;
    bool m_revertingPage = false;
};

// The Batch Wizard window while it exists, else null.
extern TBatchWizardForm *BatchWizardForm;
