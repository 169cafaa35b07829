/*
 * TPYXQEForm: the program's one main window. It owns every visual part of
 * the user interface (menus, toolbars, docks, the two document tab controls
 * with their editor views, the results window, the browser panel, the file
 * panes, the status bar) and the small state the command handlers share.
 * It is the core's main-window port and engine host, runs the close through
 * the shutdown sequence and carries out a quit request from idle time and
 * its two-second timer.
 */
#pragma once

#include "core/commandqueueport.h"
#include "core/engine/enginehost.h"
#include "core/mainwindowport.h"
#include "core/shutdown.h"
#include "documents/documentsport.h"
#include "mainwindow/caption.h"
#include "mainwindow/commands/commandtable.h"
#include "mainwindow/repeatlast.h"
#include "support/intstorew.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class EditDocument;
class QAction;
class QDockWidget;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QsciDocument;
class QsciScintilla;
class StatusBarMessages;
class TEditorOptionsForm;
class TDragDropForm;
class LinksTab;
class ResultsWindow;
class ViewSettings;
class AddNewFileTabParmClass;
class QMenu;
class QMenuBar;
class fileinfoextraclass;
class ValidationCommands;
class FlashLineList;
class InserterToolbars;
class ticlass;
class ExternalPrograms;
class ToolCommands;
class SearchCommands;
class BatchWizardLink;
class WebBrowserPanel;
class ShellPanes;
class SpellCheckCommands;
class HelpCommands;
class ClipboardWatch;
class IconPrefetch;
namespace qx::platform {
class HeapWarmer;
class RegistrySaveBatch;
}

class TPYXQEForm : public QMainWindow,
                   public MainWindowPort,
                   public EngineHost,
                   public ExitSequenceHost,
                   public DocumentsPort,
                   public CommandQueuePort {
public:
    static constexpr int kTimer1IntervalMs = 2000;
    static constexpr const char16_t *kInitialCaption = u"PYX Quillox";
    static constexpr const char16_t *kMessagesPlacard =
        u"You must first validate the document (F6 or click here) to see the messages.";
    static constexpr const char16_t *kStructurePlaceholder = u"Validate the document (F6) to see the structure.";
    static constexpr const char16_t *kEngineMissingText =
        u"Cannot continue - cannot load required DLL - please try reinstalling";
    static constexpr const char16_t *kMessageBoxTitle = u"PYX Quillox Pro";
    static constexpr const char16_t *kSettingsProblemTitle = u"PYX Quillox: Settings File";
    static constexpr const char16_t *kSettingsProblemInstruction = u"The settings file could not be used.";

    // Builds the window (hidden). Call construct() next; the split keeps the
    // global pointer valid while the steps run.
    explicit TPYXQEForm(QWidget *owner = nullptr);
    ~TPYXQEForm() override;

    // The constructor's steps: the layout, commands and settings, then the
    // engine. Returns false when the engine library could not be loaded (the
    // window stays hidden; the loader queued the quit). Raises JyxException
    // with kEngineMissingText when the loader left no library and no quit.
    bool construct();
    // Starts warming the heap the construction takes. The start calls it
    // first of all, so the block is warm when construct() needs it, and
    // before its workers load libraries: while a library loads, no thread
    // can be started.
    static std::unique_ptr<qx::platform::HeapWarmer> warmBuildMemory();
    // The warmed block; construct() gives it back to the heap before it
    // builds, so that the window's objects get pages already there.
    void takeBuildMemory(std::unique_ptr<qx::platform::HeapWarmer> block);
    // What findChild<T>(name) finds among the window's parts, looked up in an
    // index of their names: the window holds over a thousand objects, most
    // of them command actions, and walking them all for each of the many
    // lookups by name adds up. The index is made anew when a name is not in
    // it, and a part gone or renamed since is found by a new walk.
    template <typename T>
    T namedChild(const QString &name) const
    {
        QObject *known = indexedChild(name);
        if (T typed = qobject_cast<T>(known))
            return typed;
        // Another part of that name came first: only a walk finds a T.
        return known ? findChild<T>(name) : nullptr;
    }
    // Keeps the start-up's settings save batch until the second idle pass
    // (or a close before it, whose save takes its writes along), so that the
    // writes of the whole start-up are saved once.
    void holdSavesUntilIdle(std::unique_ptr<qx::platform::RegistrySaveBatch> saves);

    // ---- MainWindowPort ----
    void setStatusText(const QString &text, const QColor &colour) override;
    void showErrorBox(const QString &title, const QString &instruction, const QString &content) override;

    // ---- EngineHost ----
    intptr_t windowHandle(int selector) const override;
    void adjustOpenEngineDialogs(int delta) override;
    bool mainFormActive() const override;
    void showMainFormError(const QString &title, const QString &text) override;

    // ---- ExitSequenceHost ----
    bool dynamicHelpTimerEnabled() const override;
    void setDynamicHelpTimerEnabled(bool on) override;
    void setStatusText(const QString &text, uint32_t flags) override;
    void clearStatusText(const QString &text) override;
    // Stores what the user changed in the tips window before the settings
    // are saved, and ends it.
    void closeTipsWindow() override;
    void enterExitingState() override;
    void waitForEvents(uint32_t ms) override;
    void storeEditorFont() override;
    void storeWindowPlaces() override;
    // The toolbar and dock layout.
    void saveSearchAndToolbarState() override;
    // The scratch pads.
    void saveViewStateBeforeExit() override;
    void savePrinterOptions() override;

    // ---- DocumentsPort ----
    // The status bar's message item (flags of StatusBarMessages); 1 shown, 2
    // dropped by the coloured text's hold.
    int setStatusBarText(const QString &text, uint32_t flags) override;
    // For a StatusBarMessages::PaintHold over a run of texts.
    StatusBarMessages *statusMessages() const { return m_status.get(); }
    int showMessageBox(const QString &text, const QString &title, uint32_t flags,
                       const QString &instruction) override;
    intptr_t mainWindowHandle() const override { return windowHandle(EngineHost::kMainForm); }
    fileinfoclass *currentFileInfo() override { return getCurrentFileInfo(); }
    QsciScintilla *currentEditView() override { return m_currentEditView; }
    QsciScintilla *editView(int number) override { return number == 2 ? LMDEdit2 : LMDEdit1; }
    QsciScintilla *messageView() override { return ResultsMessageEdit; }
    bool tabChangeReady() const override { return tabChangeEnabled; }
    void setTabChangeReady(bool ready) override { tabChangeEnabled = ready; }
    bool tabSelectionReady() const override { return tabSelectEnabled; }
    void setTabSelectionReady(bool ready) override { tabSelectEnabled = ready; }

    // ---- current document ----
    // The tab control of the editor view that last had the focus.
    QTabBar *getCurrentTabControl() const;
    // The document of the current tab control's active tab (its first tab is
    // made active when none is), or null.
    fileinfoclass *getCurrentFileInfo();
    // With query 1: whether the current document is XHTML.
    bool isCurrentDocumentXHTML(int query);

    // ---- caption ----
    // The caption of the document in view (or the product name alone).
    QString buildCaption();
    // Sets the window caption from buildCaption unless flag 2; returns 1.
    int refreshCaption(uint32_t flags);

    // A task dialog mirrored in the status bar (flags: 1 error, 2
    // information, 4 Yes/No question, 8 warning, 0x100 no status text, 0x200
    // no box, 0x400 return the answer). Returns the button pressed when
    // asked (4 or 0x400), else 0.
    int showMessageBox(const QString &content, const QString &title, uint32_t flags, const QString &instruction,
                       const QString &description) override;
    // The validation placard on the Main tab (flag 1) or control; flag 2
    // "A problem occurred.", otherwise "Validating...".
    void setValidationPlacard(QWidget *control, uint32_t flags);

    // The running guard of every handler.
    bool running() const;

    // ---- commands ----
    CommandRegistry &commands() { return m_commands; }
    // Copies the program information to the clipboard and says so.
    void copyProgramInfoToClipboard();

    // ---- results window and validation (results/, validation/) ----
    ResultsWindow &resultsWindow() { return *m_resultsWindow; }
    // The view state (views/): panels, bars, split views, full screen.
    ViewSettings &views() { return *m_views; }
    // The editor view that counts as the active one.
    void setCurrentEditView(QsciScintilla *view) { m_currentEditView = view; }
    // Repaints the editor views that show the document (all when null) while
    // message line highlighting is on.
    void invalidateViewsOfDocument(EditDocument *doc) override;
    // Re-applies settings groups of the view state (ViewSettings groups).
    void updateInterface(uint32_t options) override;
    ValidationCommands &validation() { return *m_validation; }
    // Validates the current or a given document (flags of
    // ValidationCommands): -2 while shutting down, 1 when the current
    // document is empty, else 0.
    int ValidateIt(QObject *sender, fileinfoclass *doc, int32_t mode, uint32_t flags);
    // Fills the results window for the document (null: the current one)
    // when it is shown; with new results and the jump option, goes to the
    // first error or warning (value: 0x40 leaves the focus where it is).
    void refreshResultsForDocument(fileinfoclass *doc, uint32_t flags, int value);
    // View > Windows > Results.
    void ViewWindowsResultsClick();
    int updateResultsWindow(fileinfoclass *doc, uint32_t options) override;
    bool clearResultViewsOf(fileinfoclass *doc) override;
    bool resultsListShowsOther(fileinfoclass *doc) override;
    ResultsPage activeResultsPage() override;
    bool resultsPageVisible(ResultsPage page) override;
    void goToNextMessage(uint32_t options) override;
    void showStandardNotice(uint32_t flags) override;
    void showMessageCountsInStatusBar() override;
    // The Open Documents list: rows follow the documents (options 1 add, 2
    // remove, 4 refresh, 8 sort); the whole list rebuilt (flag 1: also while
    // its panel is hidden).
    void updateOpenedDocumentsList(fileinfoclass *doc, uint32_t options) override;
    void refreshOpenedDocumentsList(uint32_t flags);
    // The status bar's CHANGED / UNCHANGED and the caption's "**" of the
    // current document.
    void showModifiedState(fileinfoclass *doc) override;


    // ---- documents (documents/*.cpp): tabs, opening, templates, closing,
    // saving, reloading, recent lists. Result codes are those of
    // documents/addnewfiletabparmclass.h. ----
    // Selects a document's tab (null control: the current one); state, when
    // given, carries the change check's decisions (changestate bits).
    int selectTab(QTabBar *tabControl, fileinfoclass *doc, uint32_t *state, uint32_t flags);
    // The tab at index (past the end: the last; negative: the active one).
    int selectTabWithIndex(QTabBar *tabControl, int index, uint32_t *state, uint32_t flags);
    int selectTab(QTabBar *tabControl, fileinfoclass *doc, uint32_t flags) override
    {
        return selectTab(tabControl, doc, static_cast<uint32_t *>(nullptr), flags);
    }
    void selectTabWithIndex(QTabBar *tabControl, int index, fileinfoclass *, uint32_t options) override
    {
        selectTabWithIndex(tabControl, index, static_cast<uint32_t *>(nullptr), options);
    }
    // Gives every tab control without tabs a blank document: 0, 1 while
    // shutting down, or the failed opening's negative result.
    int UpdateTabControls();
    void updateFirstLastButtons(QTabBar *tabControl);
    void showManyDocumentsHint();
    void ViewNextDocumentClick(QObject *sender);
    void ViewPreviousDocumentClick(QObject *sender);
    void FirstTabBtnClick();
    void LastTabBtnClick();
    // A click on a row of the Open Documents list selects its document.
    void OpenedListViewClick(int row);
    fileinfoclass *openedListDocument() const;

    int AddNewFileTab(AddNewFileTabParmClass &parm);
    // Opens a name with default flags plus extra (the simple road).
    int openFileWithFlags(const QString &name, int32_t codePage, uint32_t flags);
    // The open document whose path equals the path (case-sensitive: local
    // paths on this system); null when none.
    fileinfoclass *findOpenDocumentByPath(const StrStoreW &path, QTabBar **tabControl);
    // flags: 0x1 ask for an encoding too, 0x4 the names come from the recent
    // files list.
    void openFilesWithDialog(QObject *sender, const QString &folder, const QString &fileName, int32_t codePage,
                             uint32_t flags);
    void openDroppedFiles(const QStringList &paths);
    void copyPathToClipboard(fileinfoclass *doc);
    void openFileLocation(fileinfoclass *doc);
    void EditorPopupOpenFileClick();
    // The end of a web fetch (the web layer's port calls it): state 1 opens
    // the body in a new untitled tab, state 2 completes the opening that
    // started the fetch; the body file is deleted and an empty body reported.
    // True when a document took the record over.
    bool openDownloadedDocument(fileinfoextraclass *record);
    // A web document's reload: fetches its request again into outputPath and
    // waits for the end; 0 fetched, negative failed.
    int fetchFromWeb(fileinfoclass *doc, const QString &outputPath) override;

    void buildTemplateMenu();
    void openTemplateItemClick(QAction *item);
    void templateRefreshClick();
    void templateQuickHelpClick();

    int CloseFileTab(QTabBar *tabControl, fileinfoclass *doc, uint32_t flags);
    int closeTabAtIndex(QTabBar *tabControl, int index, uint32_t flags);
    int CloseAllTabFiles(QTabBar *tabControl, uint32_t flags);
    int CloseALLFiles(uint32_t flags);
    void FileCloseCompleteClick();

    int saveFileTab(QTabBar *tabControl, fileinfoclass *doc, const QString &folder, uint32_t flags);
    int saveFileTabAt(QTabBar *tabControl, int index, const QString &folder, uint32_t flags);
    int saveAllTabFiles(QTabBar *tabControl, uint32_t flags);
    void SaveALLFiles();
    int UpdateTabName(QTabBar *tabControl, fileinfoclass *doc);
    void setFileSaved(fileinfoclass *doc);
    void setFileChanged(fileinfoclass *doc);
    void updateStatusPanels(uint32_t flags, bool notModified, bool readOnly);
    void updateCaretPanel();
    void ViewExternalBtnClick();

    int reloadDocument(fileinfoclass *doc, uint32_t flags);
    void reloadAll(uint32_t flags);
    int checkFileChangedOnDisk(uint32_t flags, uint32_t *state);
    // Files this program has just written (a batch report's pages): an open
    // document of one that has no unsaved edits and changed on disk is
    // reloaded without the question, unless changes on disk are to be
    // ignored; one with unsaved edits keeps the usual question.
    void reloadWrittenFiles(const QStringList &files);
    // Set while Reload All reloads documents.
    bool reloadingAll = false;

    void addToRecentLists(const StrStoreW &path, int32_t codePage);
    void rebuildRecentFilesMenu();
    void rebuildOpenFromRecentFolderMenu();
    void rebuildSaveAsToRecentFolderMenu();
    void clearRecentFilesListClick();
    void clearRecentFoldersListClick();
    void saveOpenDocumentsList(uint32_t flags);
    void loadRecentLists();

    // ---- CommandQueuePort (documents) ----
    void openDocument(const QString &name, uint32_t options) override;
    void checkFileChangedOnDisk(uint32_t flags) override { checkFileChangedOnDisk(flags, nullptr); }
    // ---- ExitSequenceHost (documents) ----
    int closeAllDocuments(uint32_t flags) override { return CloseALLFiles(flags); }
    bool holdsUnsavedWork() const override;
    void saveOpenDocumentsList() override { saveOpenDocumentsList(0); }

    // Document tab controls' shared state.
    QWidget *lastEditorSheet = nullptr;
    int tabSelectionDepth = 0;
    uint32_t documentOnceFlags = 0;
    // The filter last chosen in the open dialog (1-based).
    int openDialogFilterIndex = 1;
    // The open documents list as last written (none before the first write).
    std::unique_ptr<StringArrayStoreW> lastOpenDocumentsList;

    // ---- CommandQueuePort ----
    bool provides(Target target) const override
    {
        return target == Target::MainWindow || target == Target::ConfigurationEditor ||
               target == Target::DocumentTabs || target == Target::FileTimeCheck || target == Target::LinksView ||
               target == Target::Tips || target == Target::StartupTips || target == Target::EditorOptions ||
               target == Target::BatchWizard || target == Target::WebBrowserPanel;
    }
    // ---- the Batch Wizard (batchwizard/formbatchwizard.cpp) ----
    BatchWizardLink &batchWizard() { return *m_batchWizard; }
    bool batchWizardExists() const override;
    bool batchWizardRunning() const override;
    void showBatchWizard(uint32_t option) override;
    void raiseBatchWizard() override;
    void refreshBatchToolLine() override;
    int openBatchTargetList(const QString &path) override;
    void startBatchProcessing() override;
    void setBatchStatusText(const QString &text) override;
    void showBatchOptions() override;
    bool batchWizardBusy() const override;
    void showBatchWizard() override;
    int askBatchWizardSaveList() override;
    void hideBatchWizard() override;
    void saveAndDeleteBatchWizard() override;
    // SIGINT or SIGTERM: a batch run is stopped, then the program quits
    // (the quit waits for the run's end like any queued command).
    void quitOnTermination();
    // The editor options dialog (flags: 1 the File Types page, 2 the Results
    // Window page, 0 the page last shown); applies the settings after OK.
    void showEditorOptions(uint32_t flags) override;
    // The dialog once it was first shown (owned by this window).
    TEditorOptionsForm *editorOptionsForm() const;
    // Shows or hides the drop window by interface Flags40 0x1000 (creating
    // it when first shown); it never takes the activation.
    void applyDragDropWindow();
    // The drop window once created (owned by this window).
    TDragDropForm *dragDropForm() const;
    void refreshLinksTabIcon() override;
    void refreshLinksList() override;
    void updateLinkCheckButtons() override;

    // ---- links and exports (links/) ----
    LinksTab &linksTab() { return *m_linksTab; }
    // Options: 0x1 links into a new tab (0x10 bad only), 0x20 CSV, 0x2
    // messages to the clipboard, 0x4 XML, 0x8 the selected message only,
    // 0x40 messages into a new tab. The new tab's document, or null.
    fileinfoclass *exportResults(QObject *sender, uint32_t options);
    void bringToFront() override;
    void openConfigurationEditor() override;
    // ---- find and replace (search/) ----
    SearchCommands &searchCommands() { return *m_search; }
    // ---- spelling, help and the clipboard watch (spelling/, help/) ----
    SpellCheckCommands &spellCheck() { return *m_spelling; }
    HelpCommands &help() { return *m_help; }
    ClipboardWatch &clipboardWatch() { return *m_clipboardWatch; }
    // ---- engine tools and outside programs (tools/, external/) ----
    ToolCommands &toolCommands() { return *m_tools; }
    // Made on first use.
    ExternalPrograms &externalPrograms();
    // ---- the web browser panel and the shell panes (browser/, shell/) ----
    WebBrowserPanel &webBrowserPanel() { return *m_browser; }
    ShellPanes &shellPanes() { return *m_shell; }
    void maximizeWebBrowserPanel() override;
    // ---- markup tools and their dialogs (tools/) ----
    // A one-time notice without an owner (the tips window).
    void showTip(const QString &text, uint32_t *tipFlags, uint32_t bit, uint32_t options = 0) override;
    void showStartupTips() override;
    // Inserts start and end text at the caret of the focused document view
    // or around its selection, one undo step (insertion::k* flags); item's
    // per-line texts apply. A read-only document gets the read-only box.
    void insertStartEndText(const QString &start, const QString &end, const ticlass *item, uint32_t flags);
    // The same with no item, then records sender for Repeat Last (F4).
    void insertStartEndTextCommand(QObject *sender, const QString &start, const QString &end, uint32_t flags);
    // The focused document editor view, or null.
    QsciScintilla *focusedDocumentView() const;
    // The inserter toolbars (built by the constructor).
    InserterToolbars &inserters() { return *m_inserters; }
    // Re-applies the visible-inserters word (idle time, activation).
    void syncInserters();
    // An inserter item's menu entry was used (also by Repeat Last); shift:
    // Shift is held.
    void InserterItemClick(QAction *entry, bool shift);
    void runInserterShellItem(ticlass *item);
    // 1 edit the configuration, 2 reload it, 0x10 hide the toolbar; always 0.
    int doInserterCommand(uint32_t id, uint32_t command);
    void TagsRepeatLastClick(bool shift);
    QWidget *messageBoxOwner() const override { return const_cast<TPYXQEForm *>(this); }

    // ---- idle time and quit ----
    // One idle pass: a quit request closes the window; the start-up stages
    // run on the 1st, 2nd, 3rd, 10th and 50th pass; then the queue, and the
    // commands' enabled states when the queue did not shrink.
    void idlePass();
    // Closes the window for a quit request; while a modal box waits, cancels
    // the box instead and leaves the close to the next tick of Timer1.
    void closeForQuit();
    void goFirstTimeIdleStuff();
    void goSecondTimeIdleStuff();
    void goThirdTimeIdleStuff();
    // Tells what the settings store found wrong with its file while loading.
    void reportSettingsLoadProblems();
    void go10TimeIdleStuff();
    void FiveMinuteTimerTimer();
    void startupTimerTick();
    void showWelcomeDialog();
    // Whether this run shows the welcome dialog (decided once): the start-up
    // tips wait until it is answered, so the two never stand together.
    bool welcomeDialogDue();
    // Activates the window with the focus in the current editor view, so
    // that keys typed next reach the document (after a box or a tip that
    // took the activation at start-up).
    void giveEditorTheKeys();
    // Idle passes so far (stops at 50); five-minute ticks so far.
    int idleCallCount = 0;
    int fiveMinuteTicks = 0;
    QTimer *startupTimer = nullptr;
    QAction *dynamicHelpItem = nullptr;

    // Membership in the clipboard watch: update() joins it while the editor
    // option is on and leaves it otherwise; leaveChain() leaves it.
    class ClipboardClass {
    public:
        static constexpr uint32_t kJoined = 0x1;
        static constexpr uint32_t kWatchOption = 0x1000; // editor configuration flag
        explicit ClipboardClass(TPYXQEForm &form) : m_form(form) {}
        void update();
        void leaveChain();
        uint32_t flags = 0;

    private:
        TPYXQEForm &m_form;
    };
    ClipboardClass clipboard{*this};
    // What a clipboard change does (the clipboard watch sets it).
    std::function<void()> onClipboardChanged;

    // Called once the window has agreed to close (the program's run ends
    // the message loop here, shown or not).
    std::function<void()> closed;

    // Components other Parts reach by name.
    QsciScintilla *LMDEdit1 = nullptr;
    QsciScintilla *LMDEdit2 = nullptr;
    QsciScintilla *ResultsMessageEdit = nullptr;
    QTabBar *LMDTabControl1 = nullptr;
    QTabBar *LMDTabControl2 = nullptr;
    QWidget *TabControl1Panel = nullptr;
    QWidget *TabControl2Panel = nullptr;
    QsciDocument *MasterEditDocument = nullptr;
    QTabWidget *MainPageControl = nullptr;
    QTabWidget *ResultsPageControl = nullptr;
    QWidget *ResultsPanel = nullptr;
    QLabel *MessagesPanel = nullptr;
    QLabel *StatusTextStatusBarLabel = nullptr;
    QLabel *DocLocationStatusBarLabel = nullptr;
    QLabel *EditorStatusBarInsOvrLabel = nullptr;
    QLabel *DocModifiedStatusBarLabel = nullptr;
    QStatusBar *TBXStatusBar = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *FiveMinuteTimer = nullptr;
    QTimer *dynamicHelpTimer = nullptr;

    // Shared state of the command handlers.
    bool tabChangeEnabled = true;
    bool tabSelectEnabled = true;
    bool selectingTab = false;
    IntStoreW findOptionsList;
    StrStoreW replaceReport;
    StrStoreW hintText;
    StrStoreW captionText;
    int emptyPasteCount = 0;
    // The Repeat Last (F4) record.
    RepeatLastClass repeatLast;
    int onceFlags = 0;
    int engineDialogDepth = 0;
    bool validationRunning = false;
    int lastMainPageIndex = -1;
    bool messageLineHighlighting = false;
    // The view the generic edit popup was last opened on.
    QPointer<QWidget> genericPopupComponent;
    // The pending line flashes (a child of the window).
    FlashLineList *flashLines = nullptr;

    // ---- caret navigation (navigation/) ----
    // Inserts the end tag of the nearest open element before the caret of
    // the focused document editor; mode 1 completes a typed "</".
    void autoInsertEndTag(QObject *sender, int mode);
    void addFlashLine(QsciScintilla *view, EditDocument *doc, int offset, const QColor &colour) override;
    void removeFlashLinesOfDocument(EditDocument *doc) override;
    void removeFlashLinesOfView(QsciScintilla *view);

protected:
    // Shows the window maximised when it was, and the Main results sheet
    // with its placard.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Activation queues the check for documents changed on disk; a status
    // tip becomes the hint text.
    bool event(QEvent *event) override;
    // Clicks on the caret and insert-mode labels of the status bar.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nextDocumentKey(QKeyEvent *event);
    // Files dropped on the window are opened.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildLayout();
    void buildMenus();
    void buildToolbars();
    void buildStatusBar();
    QWidget *buildEditors();
    QWidget *buildResultsWindow();
    void buildDocks();
    void applyStoredSettings();
    void bindCommands();
    bool loadEngine();
    void warmBackingStoreMemory();

    void makeTabInfos();
    // documents/*.cpp: tab signals, command bindings, the tab mouse filter.
    void setupDocumentTabs();
    // The scheme list with the default file types, once per run.
    void loadParserSchemes();
    void bindDocumentCommands();
    bool documentTabEvent(QObject *watched, QEvent *event);
    // A middle click: closes that tab's document, keeping the active tab.
    void closeTabUnderPointer(QTabBar *bar, int index);
    int selectTabWork(QTabBar *tabControl, fileinfoclass *doc, uint32_t *state, uint32_t flags);
    void TabControlChange(QTabBar *tabControl);
    void showDocumentInView(QsciScintilla *view, fileinfoclass *doc);
    void bringEditorSheetToFront();
    int saveWithNameDialog(QTabBar *tabControl, fileinfoclass *doc, const QString &folder, uint32_t flags);
    int askToReloadChanged(fileinfoclass *candidate, uint32_t flags, uint32_t *state, bool everyDocument);
    void addTemplateItems(QMenu *menu, const QStringList &names, int folderCode);
    void clearSubmenuWithPaths(QMenu *menu);
    struct CodePageLock {
        int32_t codePage = -1;
        bool signature = false;
    };
    std::unique_ptr<CodePageLock> m_codePageLock;
    void armIdleTime();
    void updateCommandStates();
    void showLongLineTip(fileinfoclass *doc);
    void reopenLastDocuments();
    static constexpr uint32_t kOnceMenuBarItems = 0x100;
    bool m_idlePosted = false;
    bool m_idleJustRan = false;
    void setupResultsWindow();
    void bindResultsCommands();
    void setupViews();
    void bindLinkCommands();
    void bindToolCommands();
    void applyEditorOptions();
    void bindDragDropCommands();
    void bindEditorOptionsCommands();
    QPointer<TEditorOptionsForm> EditorOptionsForm;
    QPointer<TDragDropForm> DragDropForm;
    fileinfoclass *openExportTab(int32_t type, const QString &name);

    ResultsWindow *m_resultsWindow = nullptr;
    ViewSettings *m_views = nullptr;
    LinksTab *m_linksTab = nullptr;
    std::unique_ptr<ValidationCommands> m_validation;
    std::unique_ptr<InserterToolbars> m_inserters;
    void buildInserters();
    void bindInserterCommands();
    void refreshInserterMenu();
    std::unique_ptr<ExternalPrograms> m_external;
    ToolCommands *m_tools = nullptr; // a child of the window
    SearchCommands *m_search = nullptr; // a child of the window
    BatchWizardLink *m_batchWizard = nullptr; // a child of the window
    void bindBatchWizardCommands();
    WebBrowserPanel *m_browser = nullptr; // a child of the window
    ShellPanes *m_shell = nullptr;        // a child of the window
    // Spelling, help and the clipboard watch (children of the window).
    void setupSpellingAndHelp();
    SpellCheckCommands *m_spelling = nullptr;
    HelpCommands *m_help = nullptr;
    ClipboardWatch *m_clipboardWatch = nullptr;

    // The document editor view that last received the focus.
    QsciScintilla *m_currentEditView = nullptr;
    CommandRegistry m_commands;
    std::unique_ptr<StatusBarMessages> m_status;
    bool m_closing = false;
    bool m_closeRefused = false;
    // The menu bar once the exit has disabled it: its items' changes are not
    // measured again.
    QPointer<QMenuBar> m_menuBarDone;
    // Settings written during the start-up are saved when it ends here.
    std::unique_ptr<qx::platform::RegistrySaveBatch> m_startupSaves;
    // The welcome decision of this run (unset until first asked), and start-up
    // tips held back until the welcome dialog is answered.
    std::optional<bool> m_welcomeDue;
    bool m_startupTipsWaiting = false;
    // A one-time notice held back the same way (the browser's).
    struct HeldTip {
        QString text;
        uint32_t *tipFlags = nullptr;
        uint32_t bit = 0;
        uint32_t flags = 0; // of ::showTip
    };
    std::optional<HeldTip> m_heldTip;
    // After the welcome dialog's answer: the tips held back, activated, as
    // the next box the user answers.
    void showTipsAfterWelcome();
    // The parts by name, in findChild's order (see namedChild).
    QObject *indexedChild(const QString &name) const;
    mutable QHash<QString, QPointer<QObject>> m_namedChildren;
    // Heap warmed for building the window, given back as construct() starts.
    std::unique_ptr<qx::platform::HeapWarmer> m_buildMemory;
    // Heap warmed for the backing store of the window's first paint.
    std::unique_ptr<qx::platform::HeapWarmer> m_paintMemory;
    // The toolbars' icons, drawn on a worker while construct() runs.
    std::unique_ptr<IconPrefetch> m_iconPrefetch;
};

// The main window while it exists, else null.
extern TPYXQEForm *PYXQEForm;
