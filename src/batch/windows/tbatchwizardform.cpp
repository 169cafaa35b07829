// The Batch Wizard window: construction, layout, the command table with its
// menus, toolbar and popups, and the end of the window.
#include "batch/windows/tbatchwizardform.h"

#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/run/batchrun.h"
#include "batch/windows/batchwizardoutputreceiver.h"
#include "core/batchwizclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/elidedlabel.h"
#include "core/windows/fixedfont.h"
#include "core/windows/mirrormenu.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "platform/registry.h"
#include "support/jyxregistryexw.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

// Builds the batch window and ties its commands to handler methods. One table describes the
// commands; buildActions turns its rows into actions, and the menus, toolbar and popups then take
// those actions by command, so the actions have to exist before the layout is built. The
// constructor restores the saved placement and toolbar state, registers the window with the rest
// of the program, and widens it after showing it if it had no place of its own. The destructor
// ends the run first, then withdraws those registrations and saves the toolbar state. The toolbar
// and word wrap choices live in prg->batch->flags, and the menus copy them into their check marks
// as they open.
TBatchWizardForm *BatchWizardForm = nullptr;

namespace {

using qx::platform::Registry;
using qx::platform::RegistryRoot;
using Command = TBatchWizardForm::Command;

constexpr const char16_t *kWizardKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard";
// A subkey of kWizardKey: the recent lists are read from here, while the toolbar layout is a value
// directly under kWizardKey.
constexpr const char16_t *kReopenKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard\\Reopen";
constexpr const char16_t *kLayoutValue = u"WindowLayout";
// Goes into both saveState and restoreState. Qt refuses a saved state whose version differs, so
// raising this number after a toolbar change makes older saved layouts be ignored, and the toolbar
// stays as built.
constexpr int kLayoutVersion = 1;
constexpr int kRecentListsRead = 15;
// The comparison is strict: at 167 dpi the toolbar keeps the style's icon size, at 168 it gets 32
// by 32 icons.
constexpr int kLargeIconsDpi = 167;
constexpr const char16_t *kDesignedStatus = u" PYX Quillox Batch Wizard";
constexpr const char16_t *kProgressWelcome[] = {u"When a Batch Wizard job is run, its progress is displayed here.",
                                                u"Right-click to display some options, like word wrapping."};
// The progress view's width on a first open, in characters: the line every
// run opens with, its start's time and long date, the product and whether
// verbose messages are on, with room for a long month and day name.
constexpr int kProgressColumns = 132;
constexpr const char16_t *kConstructedLogLine = u"Batch Wizard constructor finished";

// Designed widths of the list view's columns, and the longest usual text
// of each, which a column is widened to show whole: the designed widths
// were made for a narrower font than most.
constexpr int kColumnWidths[TargetListModel::kColumnCount] = {125, 40, 45, 55, 300};
// One entry per column, in the same order as kColumnWidths. A null entry means the column has no
// usual text to measure, so only its designed width and its header count.
constexpr const char16_t *kColumnTexts[TargetListModel::kColumnCount] = {nullptr, u"Yes", u"Folder + Subfolders",
                                                                         u"00e,00w,00b,00m", nullptr};

// The pages: object name and caption.
struct PageRow {
    const char16_t *name;
    const char16_t *caption;
};
// The order is the tab order, and buildLayout pairs these rows by index with its own array of page
// widgets. A row added, removed or moved here needs the same change there, or captions and object
// names land on the wrong pages.
constexpr PageRow kPages[] = {
    {u"TargetSheet", u"Target List"},
    {u"TargetOptionsSheet", u"Target List Options"},
    {u"ExclusionsSheet", u"Exclusions"},
    {u"AdvancedSheet", u"Advanced"},
    {u"BatchProgressSheet", u"Batch Progress"},
};

QString q(const char16_t *text) { return QString::fromUtf16(text); }

} // namespace

// ---- the command table ----

namespace {

// One command as the table describes it. A row sets one of the two handler pointers or leaves both
// null; rows with neither are connected by the separate loops in buildActions, and without an
// entry there such a command would do nothing when chosen.
struct CommandRow {
    Command command;
    const char16_t *caption;
    // Portable key text such as "Shift+Ctrl+S", or null for none. A key may stand in one row only:
    // Qt treats a shortcut shared by two enabled actions of a window as ambiguous and triggers
    // neither. That is why the toolbar and popup copies of a command carry null.
    const char *shortcut;
    // Null and an empty text have the same effect: an empty status tip, and a tool tip made from
    // the caption. copyHints later replaces some of these.
    const char16_t *hint;
    void (TBatchWizardForm::*plain)();
    // Used instead of plain when the handler wants to know what called it; buildActions passes the
    // action itself.
    void (TBatchWizardForm::*withSender)(QObject *);
};

using F = TBatchWizardForm;

// Every command of the window, one row each; menus, toolbar and popups pick
// their items from here.
const CommandRow kCommandRows[] = {
    {Command::FileNew, u"&New List", "Ctrl+N", u"Create a new target list.", &F::FileNewClick, nullptr},
    {Command::FileOpen, u"&Open List", "Ctrl+O", u"Open a target list file.", &F::FileOpenClick, nullptr},
    {Command::FileClose, u"&Close List", "Ctrl+W", u"Close the current target list.", &F::FileCloseClick, nullptr},
    {Command::FileSave, u"&Save List", "Ctrl+S", u"Save the current target list.", &F::FileSaveClick, nullptr},
    {Command::FileSaveAs, u"Save List &As...", "Shift+Ctrl+S", u"Save the current target list under a new name.",
     &F::FileSaveAsClick, nullptr},
    {Command::FileStart, u"S&tart Processing", "F6", u"Start processing the target list.", nullptr,
     &F::FileStartProcessingClick},
    {Command::FilePause, u"Pa&use Processing", nullptr, u"Pause processing.", &F::FilePauseProcessingClick, nullptr},
    {Command::FileStop, u"Stop &Processing", "F7", u"Stop processing.", &F::FileStopProcessingClick, nullptr},
    {Command::FileReopenLastReport, u"&Reopen Last Report", "Ctrl+R", u"Open the last report again.",
     &F::FileReopenLastReportClick, nullptr},
    {Command::FileExit, u"E&xit Batch Wizard", "Alt+F4", u"Close the Batch Wizard window.", &F::FileExitClick,
     nullptr},
    {Command::ViewToolbar, u"&Toolbar", nullptr, u"Show or hide the toolbar.", &F::ViewToolbarClick, nullptr},
    {Command::TargetAddFile, u"Add &File(s)", "Ctrl+F", u"Add file targets.", &F::TargetAddFileClick, nullptr},
    {Command::TargetAddFolder, u"Add Fol&der", "Ctrl+D", u"Add a folder target.", &F::TargetAddFolderClick,
     nullptr},
    {Command::TargetAddUrl, u"Add &URL", "Ctrl+U", u"Add a URL target.", &F::TargetAddURLClick, nullptr},
    {Command::TargetDelete, u"Dele&te", "Del", u"Delete the selected targets.", &F::TargetDeleteClick, nullptr},
    {Command::TargetProperties, u"P&roperties", "F5", u"View or change the properties of the selected target.",
     &F::WizardPopupPropertiesClick, nullptr},
    {Command::TargetSelectAll, u"&Select All Targets", "Ctrl+A", u"Select all targets. (Ctrl+A)", nullptr,
     &F::TargetSelectAllClick},
    {Command::TargetAllYes, u"Set Process to &Yes", nullptr, u"Process every target.", nullptr, nullptr},
    {Command::TargetAllNo, u"Set Process to &No", nullptr, u"Process no target.", nullptr, nullptr},
    {Command::SelProcessYes, u"Set Process to &Yes", "Ctrl+P", u"Process the selected targets.", nullptr, nullptr},
    {Command::SelProcessNo, u"Set Process to &No", "Shift+Ctrl+P", u"Do not process the selected targets.", nullptr,
     nullptr},
    {Command::SelSetIFlag, u"&Set I Flag (Include Subfolders)", nullptr, u"Include the subfolders of folder targets.",
     nullptr, nullptr},
    {Command::SelClearIFlag, u"&Clear I Flag (Don't Include Subfolders)", nullptr,
     u"Do not include the subfolders of folder targets.", nullptr, nullptr},
    {Command::SelSetNFlag, u"Set N Flag (Never &Validate Target)", nullptr, u"Never validate the selected targets.",
     nullptr, nullptr},
    {Command::SelClearNFlag, u"Clear N &Flag", nullptr, u"Clear the N flag of the selected targets.", nullptr,
     nullptr},
    {Command::SelOpenInEditor, u"&Open in Editor (File and URL Targets)", nullptr,
     u"Open the selected file and URL targets in the editor.", nullptr, nullptr},
    {Command::OptionsOfflineMode, u"O&ffline Mode", nullptr, u"", &F::OptionsOfflineModeClick, nullptr},
    {Command::OptionsAutoSize, u"AutoSize &Columns", nullptr, u"Size the columns to their contents.", nullptr,
     nullptr},
    {Command::OptionsWizard, u"&Batch Wizard Options...", "F4", u"Change the Batch Wizard options.", nullptr,
     &F::OptionsWizardClick},
    {Command::OptionsValidator, u"&Validator Engine Options...", "Ctrl+F4", u"",
     &F::OptionsValidatorEngineOptionsClick, nullptr},
    {Command::OptionsConfigEditor, u"C&onfiguration Editor...", "Ctrl+F5", u"",
     &F::OptionsHTMLConfigurationEditorClick, nullptr},
    {Command::HelpWizard, u"&Batch Wizard Help", "F1", u"Help for the Batch Wizard.", &F::HelpWizardClick, nullptr},
    {Command::HelpTips, u"Batch Wizard &Tips", nullptr, u"Tips for using the Batch Wizard.", &F::HelpWizardTipsClick,
     nullptr},
    {Command::HelpAbout, u"&About PYX Quillox...", nullptr, u"", &F::HelpAboutClick, nullptr},
    {Command::ToolNew, u"New List", nullptr, nullptr, &F::FileNewClick, nullptr},
    {Command::ToolOpen, u"Open List", nullptr, nullptr, &F::FileOpenClick, nullptr},
    {Command::ToolClose, u"Close List", nullptr, nullptr, &F::FileCloseClick, nullptr},
    {Command::ToolSave, u"Save Current List", nullptr, nullptr, &F::FileSaveClick, nullptr},
    {Command::ToolOptions, u"Options", nullptr, nullptr, nullptr, &F::OptionsWizardClick},
    {Command::ToolProperties, u"Target Properties", nullptr, nullptr, &F::WizardPopupPropertiesClick, nullptr},
    {Command::ToolAddTarget, u"Add Target", nullptr, u"Add a target.", &F::TargetAddBtnClick, nullptr},
    {Command::ToolDelete, u"Delete", nullptr, nullptr, &F::TargetDeleteClick, nullptr},
    {Command::ToolStop, u"Stop", nullptr, nullptr, &F::FileStopProcessingClick, nullptr},
    {Command::ToolHelp, u"Help Contents", nullptr, nullptr, &F::HelpWizardClick, nullptr},
    {Command::PopupStart, u"Start Processing", nullptr, nullptr, nullptr, &F::FileStartProcessingClick},
    {Command::PopupStop, u"Stop", nullptr, nullptr, &F::FileStopProcessingClick, nullptr},
    {Command::PopupOpenInEditor, u"&Open in Editor", nullptr, nullptr, nullptr, nullptr},
    {Command::PopupDelete, u"Delete &Target(s)", nullptr, nullptr, &F::TargetDeleteClick, nullptr},
    {Command::PopupProperties, u"P&roperties", nullptr, nullptr, &F::WizardPopupPropertiesClick, nullptr},
    {Command::PopupAutoSize, u"AutoSize &Columns", nullptr, nullptr, nullptr, nullptr},
    {Command::PopupAddFile, u"Add &File Target(s)", nullptr, nullptr, &F::TargetAddFileClick, nullptr},
    {Command::PopupAddFolder, u"Add Fol&der Target", nullptr, nullptr, &F::TargetAddFolderClick, nullptr},
    {Command::PopupAddUrl, u"Add &URL Target", nullptr, nullptr, &F::TargetAddURLClick, nullptr},
    {Command::PopupAllYes, u"Set Process to &Yes", nullptr, nullptr, nullptr, nullptr},
    {Command::PopupAllNo, u"Set Process to &No", nullptr, nullptr, nullptr, nullptr},
    {Command::ProgressSelectAll, u"&Select All", nullptr, u"Select all text. (Ctrl+A)", nullptr,
     &F::TargetSelectAllClick},
    {Command::ProgressAutoScroll, u"&Auto Scroll", nullptr, u"Scroll to the newest line.",
     &F::BatchWizardPopupAutoScrollItemClick, nullptr},
    {Command::ProgressWordWrap, u"&Word Wrap", nullptr, u"Wrap long lines.", &F::BatchWizardPopupWordWrapItemClick,
     nullptr},
};

// Commands whose handler is a selection flag or a fixed argument.
struct FlagRow {
    // Must also have a row in kCommandRows with both handlers null. The action is created from
    // that row, and a handler there would run in addition to the selection change.
    Command command;
    uint32_t selectionFlags; // applyToSelection; 0: see the lambda rows
};
// Sends several commands to the one method applyToSelection, told apart by their flags. The menu's
// and the popup's open commands share a flag, so they do the same work with a different sender.
constexpr FlagRow kSelectionRows[] = {
    {Command::SelProcessYes, TBatchWizardForm::kSelSetProcess},
    {Command::SelProcessNo, TBatchWizardForm::kSelClearProcess},
    {Command::SelSetIFlag, TBatchWizardForm::kSelSetIFlag},
    {Command::SelClearIFlag, TBatchWizardForm::kSelClearIFlag},
    {Command::SelSetNFlag, TBatchWizardForm::kSelSetNFlag},
    {Command::SelClearNFlag, TBatchWizardForm::kSelClearNFlag},
    {Command::SelOpenInEditor, TBatchWizardForm::kSelOpenInEditor},
    {Command::PopupOpenInEditor, TBatchWizardForm::kSelOpenInEditor},
};

} // namespace

// Gives each column the largest of three widths: the designed one, what the header needs, and the
// usual text plus cell margins. The model must already be set on the view, because the header has
// no sections to measure without it; buildTargetPage keeps that order.
void TBatchWizardForm::setDesignedColumnWidths()
{
    QHeaderView *header = TargetListView->header();
    const QFontMetrics metrics = TargetListView->fontMetrics();
    // The item view's text margin on each side of a cell.
    const int margins = 2 * (TargetListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TargetListView) + 1);
    // With a focus frame margin of 2, margins is 2 * (2 + 1) = 6. If the fourth column's sample
    // text measures 90 pixels and its header hint is 50, the width starts as max(55, 50) = 55 and
    // ends as max(55, 90 + 6) = 96. In a narrow font where the text takes 40, the designed 55
    // stands.
    for (int column = 0; column < TargetListModel::kColumnCount; ++column) {
        int width = std::max(kColumnWidths[column], header->sectionSizeHint(column));
        if (kColumnTexts[column])
            width = std::max(width, metrics.horizontalAdvance(QString::fromUtf16(kColumnTexts[column])) + margins);
        TargetListView->setColumnWidth(column, width);
    }
}

// The order of the steps matters. Actions come before the layout that places them, the layout
// before whatever touches its widgets, and the saved toolbar state after the toolbar it applies
// to. The window is shown before fitProgressLines, which measures a page that has been laid out.
TBatchWizardForm::TBatchWizardForm(BatchWizardMainPort *main, QWidget *owner)
    : QMainWindow(owner, Qt::Window), m_main(main), m_receiver(std::make_unique<BatchWizardOutputReceiver>()),
      m_run(std::make_unique<BatchRun>(*this))
{
    setObjectName(u"BatchWizardForm"_qs);
    // Closing only hides the window. The object and its target list stay until the owner or other
    // code deletes the form, and only then does the destructor's clean-up run.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The size used when no placement can be restored; a restored one replaces it.
    resize(720, 560);
    bool firstOpen = true;
    if (prg && prg->ifc) {
        // A place the user kept is theirs; the built-in one gets the width
        // the progress lines need once the window is laid out.
        const StrStoreW &place = prg->ifc->batchWizardFormPosition;
        const bool restored = restoreFormPlacement(place, this);
        // Stays true in two cases: nothing could be restored, or the stored place is still the
        // built-in default. Only a place that differs from the default and was restored turns it
        // off, and then fitProgressLines is skipped so that the user's width is kept.
        firstOpen = !restored || place.view() == std::u16string_view(interfaceclass::kBatchWizardDefaultPlace);
    }

    buildActions();
    buildLayout();
    resetCaption(kCaptionNoListName);
    WizardPageControl->setCurrentIndex(0);
    makeWizardTargetList();
    // Options that already exist are kept. Otherwise an empty set is created, so the option fields
    // have something to store into from the start.
    if (!currentListOptions())
        setCurrentListOptions(std::make_unique<batchwizclass2>());
    if (logicalDpiX() > kLargeIconsDpi) {
        BatchWizardToolbar->setIconSize(QSize(32, 32));
    }
    loadRecentLists();
    adjustColumnWidths(nullptr, kColumnsRemember);
    setAcceptDrops(true);
    clearListOptionFields();
    copyHints();
    loadToolbarState();
    updateStatusBar(QString(), kToolLine);
    // Published only now, when the actions, widgets and list exist, so code that reaches the form
    // through this pointer does not meet null members.
    BatchWizardForm = this;
    if (prg && prg->vol)
        prg->vol->setQueueHolder(this);
    setBatchWizardHost(this);
    // Queued, so drainJobOutput runs from this window's event loop and not inside the code that
    // emits the signal. Output announced during construction therefore waits until control is back
    // in the loop.
    connect(m_receiver.get(), &BatchWizardOutputReceiver::outputReady, this, &TBatchWizardForm::drainJobOutput,
            Qt::QueuedConnection);
    // Shown before the two calls below: fitProgressLines compares against the width of the current
    // page, which is reliable only once the window has been laid out. This also runs showEvent, so
    // the status bar has to exist by now.
    show();
    if (firstOpen)
        fitProgressLines();
    applyViewOptions(kViewAll);
    if (prg && (prg->global.debugFlags & GlobalConfigClass::kDebugLogOn))
        prg->global.appendDebugLogLine(StrStoreW(kConstructedLogLine));
}

// Takes the window apart in dependency order: the run, the timer, the program-wide pointers, then
// the target list. The child widgets are still alive throughout, as Qt deletes them after this
// body has finished.
TBatchWizardForm::~TBatchWizardForm()
{
    // A run still going (the program is ending) is stopped and waited for
    // before anything it reads goes.
    cancelSynchronizeCalls();
    m_run.reset();
    if (progressTimer)
        progressTimer->stop();
    // Cleared only while it still points here, as with the host and the queue holder below. If
    // another form has registered itself in the meantime, its registration survives the end of
    // this one.
    if (BatchWizardForm == this)
        BatchWizardForm = nullptr;
    if (batchWizardHost() == this)
        setBatchWizardHost(nullptr);
    if (prg && prg->vol && prg->vol->queueHolder() == this)
        prg->vol->setQueueHolder(nullptr);
    // The list view's model is cut loose from the target list before the list is deleted; in the
    // other order it could be left referring to targets that are gone.
    detachTargetListItems(wizardTargetList());
    deleteWizardTargetList();
    if (wizardTargetListView() == TargetListItems)
        setWizardTargetListView(nullptr);
    // Has to happen here in the body, while the toolbar still exists as a child of the window;
    // saveState describes the toolbars it finds.
    saveToolbarState();
    setCurrentListOptions(nullptr);
}

// ---- layout ----

void TBatchWizardForm::buildLayout()
{
    // The three builders depend on each other in this order. The toolbar's open button reuses
    // RecentListsMenu, made by buildMenus, and buildPopups looks up the File menu on the menu bar
    // to mirror it.
    buildMenus();
    buildToolbar();
    buildPopups();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    WizardPageControl = new QTabWidget(central);
    WizardPageControl->setObjectName(u"WizardPageControl"_qs);
    layout->addWidget(WizardPageControl, 1);
    // Same order as kPages, which supplies name and caption by index. The three option pages start
    // as bare widgets without a layout; ListOptionFields::placeOn gives a page a vertical layout
    // when it has none.
    QWidget *pages[] = {buildTargetPage(), new QWidget, new QWidget, new QWidget, buildProgressPage()};
    for (size_t i = 0; i < std::size(kPages); ++i) {
        pages[i]->setObjectName(q(kPages[i].name));
        WizardPageControl->addTab(pages[i], q(kPages[i].caption));
    }
    TargetSheet = pages[0];
    TargetOptionsSheet = pages[1];
    ExclusionsSheet = pages[2];
    AdvancedSheet = pages[3];
    BatchProgressSheet = pages[4];
    // Comes after the sheet members are assigned, because the option fields are placed on those
    // three pages.
    buildListOptionPages();
    layout->addWidget(buildBottomPanel());
    setCentralWidget(central);
    buildStatusBar();
    // Connected last on purpose. Adding the first tab already changes the current page, and
    // pageChanged would otherwise run while the window is still half built.
    connect(WizardPageControl, &QTabWidget::currentChanged, this, &TBatchWizardForm::pageChanged);
}

// Makes the target table: a flat tree view over TargetListModel with whole-row multiple selection
// and no editing in place. The form filters the view's key presses itself (see eventFilter) and
// registers the model as the wizard's list view; the destructor takes that registration back.
QWidget *TBatchWizardForm::buildTargetPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    TargetListItems = new TargetListModel(this);
    TargetListView = new QTreeView(page);
    TargetListView->setObjectName(u"TargetListView"_qs);
    TargetListView->setModel(TargetListItems);
    TargetListView->setRootIsDecorated(false);
    TargetListView->setItemsExpandable(false);
    // Lets the view measure one row and assume that height for the rest, which keeps long lists
    // quick. It holds only as long as the rows really are equally high.
    TargetListView->setUniformRowHeights(true);
    TargetListView->setAllColumnsShowFocus(true);
    TargetListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TargetListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    TargetListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TargetListView->setMouseTracking(false);
    TargetListView->setAttribute(Qt::WA_Hover, false);
    TargetListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A header that is not clickable does not emit sectionClicked, and columnClicked would then
    // not be called.
    TargetListView->header()->setSectionsClickable(true);
    // A tree view stretches its last column by default, which would override the width that
    // setDesignedColumnWidths gives it just below.
    TargetListView->header()->setStretchLastSection(false);
    setDesignedColumnWidths();
    TargetListView->installEventFilter(this);
    connect(TargetListView->header(), &QHeaderView::sectionClicked, this, &TBatchWizardForm::columnClicked);
    connect(TargetListView, &QTreeView::doubleClicked, this, [this] { TargetListViewDblClick(); });
    connect(TargetListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
        // from the view itself would be off by the height of the header. The policy is tested
        // again here, so changing it on the view is enough to keep the popup away.
        if (TargetListView->contextMenuPolicy() == Qt::CustomContextMenu && WizardPopup)
            WizardPopup->popup(TargetListView->viewport()->mapToGlobal(at));
    });
    connect(TargetListItems, &TargetListModel::pageRequested, this, [this] {
        // During a run the request is ignored, and the page the user is watching stays in front.
        if (!isRunning())
            WizardPageControl->setCurrentWidget(TargetSheet);
    });
    setWizardTargetListView(TargetListItems);
    layout->addWidget(TargetListView);
    return page;
}

// Makes the progress page: a read-only log over an EditDocument, with a percentage bar below it.
// The main port prepares the view first and the form's own settings follow, so the fixed font and
// the margins set here are the ones that stand.
QWidget *TBatchWizardForm::buildProgressPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    LMDBatchProgressEdit = new QsciScintilla(page);
    LMDBatchProgressEdit->setObjectName(u"LMDBatchProgressEdit"_qs);
    BatchProgressEditDocument = new EditDocument(this);
    BatchProgressEditDocument->setObjectName(u"BatchProgressEditDocument"_qs);
    BatchProgressEditDocument->showInView(LMDBatchProgressEdit);
    // A log: the lines trimmed off its top leave nothing behind.
    BatchProgressEditDocument->setUndoCollection(false);
    if (m_main)
        m_main->prepareProgressView(LMDBatchProgressEdit);
    prepareProgressMarks();
    // fitProgressLines measures a row of zeros to judge the width of a real line, which works only
    // because characters in this font are equally wide.
    LMDBatchProgressEdit->setFont(fixedWidthFont(u"Courier New"_qs));
    LMDBatchProgressEdit->setMarginLineNumbers(0, true);
    // The margin is as wide as six digits, so line numbers up to 999999 show whole. The other
    // margins are closed below.
    LMDBatchProgressEdit->setMarginWidth(0, u"000000"_qs);
    for (int margin = 1; margin < 5; ++margin)
        LMDBatchProgressEdit->setMarginWidth(margin, 0);
    for (const char16_t *line : kProgressWelcome)
        BatchProgressEditDocument->appendLine(QStringView(line));
    // Switched on only after the welcome lines have been written.
    BatchProgressEditDocument->setReadOnly(true);
    LMDBatchProgressEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LMDBatchProgressEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Both check marks are set afresh on each opening, because the real state is kept in
        // runState and in the wizard's flags, not in the actions.
        action(Command::ProgressAutoScroll)->setChecked(runState & kAutoScroll);
        action(Command::ProgressWordWrap)->setChecked(prg && prg->batch &&
                                                      (prg->batch->flags & BatchWizClass::kProgressWordWrap));
        BatchProgressPopupMenu->popup(LMDBatchProgressEdit->mapToGlobal(at));
    });
    BatchProgressBar = new QProgressBar(page);
    BatchProgressBar->setObjectName(u"BatchProgressBar"_qs);
    BatchProgressBar->setRange(0, 100);
    BatchProgressBar->setValue(0);
    layout->addWidget(LMDBatchProgressEdit, 1);
    layout->addWidget(BatchProgressBar);
    return page;
}

// Widens the window so that a line of kProgressColumns characters fits without scrolling, then
// moves it left if it would stick out of the screen. It never makes the window narrower and leaves
// the height alone. The constructor calls it once, after show.
void TBatchWizardForm::fitProgressLines()
{
    using Base = QsciScintillaBase;
    QsciScintilla *view = LMDBatchProgressEdit;
    const QByteArray sample(kProgressColumns, '0');
    // Adds up what a whole line needs. At 8 pixels a character the text takes 132 * 8 = 1056; with
    // 60 for the number margin, 2 for the text's side padding, 2 for the frame and 17 for the
    // scroll bar, needed becomes 1137.
    int needed = int(view->SendScintilla(Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, sample.constData()));
    const int margins = int(view->SendScintilla(Base::SCI_GETMARGINS));
    for (int margin = 0; margin < margins; ++margin)
        needed += view->marginWidth(margin);
    needed += int(view->SendScintilla(Base::SCI_GETMARGINLEFT) + view->SendScintilla(Base::SCI_GETMARGINRIGHT));
    needed += 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    // The progress page fills the page area as the current page does: the
    // hidden page is laid out only once it is shown.
    const QWidget *page = WizardPageControl->currentWidget();
    // The difference is applied to the window's width, so whatever surrounds the page stays
    // accounted for. With needed at 1137 and a page of 720, grow is 417. Zero or less means the
    // line already fits.
    const int grow = needed - (page ? page->width() : view->width());
    if (grow <= 0)
        return;
    const QScreen *shown = screen();
    const QRect area = shown ? shown->availableGeometry() : QRect();
    // The width of the window's borders. The limit is the screen less this amount, since resize
    // sets the size without borders while the screen has to hold both.
    const int frame = frameGeometry().width() - width();
    const int width = area.isEmpty() ? this->width() + grow : std::min(this->width() + grow, area.width() - frame);
    // On a small screen the limit can be no more than the present width; the window is then left
    // as it is, and not moved either.
    if (width <= this->width())
        return;
    // x() counts from the outer border, so the right edge is left + width + frame; right() + 1 is
    // the first pixel beyond the area. With x 900, width 1137, frame 16 and a screen 1920 wide,
    // the edge would be at 2053, so left becomes 1920 - 1137 - 16 = 767. The max keeps the left
    // edge on the screen.
    int left = x();
    if (!area.isEmpty() && left + width + frame > area.right() + 1)
        left = std::max(area.left(), area.right() + 1 - width - frame);
    resize(width, height());
    move(left, y());
}

// Makes the strip under the pages. Its button opens the wizard options and passes itself as the
// sender, which sets it apart from the menu and toolbar commands that call the same handler with
// their action.
QWidget *TBatchWizardForm::buildBottomPanel()
{
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(u"BottomPanel"_qs);
    auto *layout = new QHBoxLayout(BottomPanel);
    layout->setContentsMargins(4, 2, 4, 2);
    ChangeToolButton = new QPushButton(u"Change..."_qs, BottomPanel);
    ChangeToolButton->setObjectName(u"ChangeToolButton"_qs);
    connect(ChangeToolButton, &QPushButton::clicked, this, [this] { OptionsWizardClick(ChangeToolButton); });
    ToolHTMLabel = new QLabel(BottomPanel);
    ToolHTMLabel->setObjectName(u"ToolHTMLabel"_qs);
    // The text is read as HTML, so plain text put here needs its special characters escaped.
    ToolHTMLabel->setTextFormat(Qt::RichText);
    layout->addWidget(ChangeToolButton);
    layout->addWidget(ToolHTMLabel, 1);
    return BottomPanel;
}

void TBatchWizardForm::buildStatusBar()
{
    BatchWizardStatusBar = new QStatusBar(this);
    BatchWizardStatusBar->setObjectName(u"BatchWizardStatusBar"_qs);
    BatchWizardStatusBarToolLabel = new QLabel(BatchWizardStatusBar);
    BatchWizardStatusBarToolLabel->setObjectName(u"BatchWizardStatusBarToolLabel"_qs);
    // Hidden explicitly before it is added: the status bar shows the widgets it is given, except
    // those that were hidden on purpose.
    BatchWizardStatusBarToolLabel->setVisible(false);
    SpTBXRightAlignSpacerItem1 = new ElidedLabel(q(kDesignedStatus), BatchWizardStatusBar);
    SpTBXRightAlignSpacerItem1->setObjectName(u"SpTBXRightAlignSpacerItem1"_qs);
    // Messages can hold file names or markup; as plain text they appear literally. The stretch of
    // 1 below gives this label the rest of the bar.
    SpTBXRightAlignSpacerItem1->setTextFormat(Qt::PlainText);
    BatchWizardStatusBar->addWidget(BatchWizardStatusBarToolLabel);
    BatchWizardStatusBar->addWidget(SpTBXRightAlignSpacerItem1, 1);
    setStatusBar(BatchWizardStatusBar);
}

// ---- commands ----

QAction *TBatchWizardForm::makeAction(Command command, const QString &caption, const char *shortcut,
                                      const QString &hint)
{
    // The form owns the action, so it outlives the menus and toolbars that show it and can be put
    // into several of them.
    auto *item = new QAction(caption, this);
    if (shortcut)
        item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    item->setStatusTip(hint);
    // Without a hint the tool tip is the caption less its mnemonic marks: "Delete &Target(s)"
    // gives "Delete Target(s)". The status tip stays empty in that case.
    item->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    // Filed under the command's enum value, so the array must have room for the highest Command. A
    // second action for the same command would take the place of the first here.
    m_actions[size_t(command)] = item;
    return item;
}

// Creates one action per table row and connects it. Rows with a handler are connected in the first
// loop; those without one get theirs from the loops that follow, which look the actions up by
// command and so must come after it.
void TBatchWizardForm::buildActions()
{
    for (const CommandRow &row : kCommandRows) {
        QAction *item = makeAction(row.command, q(row.caption), row.shortcut, row.hint ? q(row.hint) : QString());
        if (row.plain)
            connect(item, &QAction::triggered, this, [this, f = row.plain] { (this->*f)(); });
        else if (row.withSender)
            connect(item, &QAction::triggered, this, [this, item, f = row.withSender] { (this->*f)(item); });
    }
    for (const FlagRow &row : kSelectionRows)
        connect(action(row.command), &QAction::triggered, this,
                [this, row] { applyToSelection(action(row.command), row.selectionFlags); });
    // The menu and the popup each have an action of their own for this, with the same effect. The
    // same pattern serves the next two loops.
    for (Command c : {Command::TargetAllYes, Command::PopupAllYes})
        connect(action(c), &QAction::triggered, this, [this] { setProcessForAll(true); });
    for (Command c : {Command::TargetAllNo, Command::PopupAllNo})
        connect(action(c), &QAction::triggered, this, [this] { setProcessForAll(false); });
    for (Command c : {Command::OptionsAutoSize, Command::PopupAutoSize})
        connect(action(c), &QAction::triggered, this, [this, c] { adjustColumnWidths(action(c), kColumnsAutoSize); });
    // Qt flips the check mark of a checkable action before triggered is emitted, so the mark alone
    // does not prove that an option changed. The toolbar item and the two progress items are
    // therefore set again from the stored flags when their menus open.
    for (Command c : {Command::ViewToolbar, Command::OptionsOfflineMode, Command::ProgressAutoScroll,
                      Command::ProgressWordWrap})
        action(c)->setCheckable(true);
    // Shortcuts of the toolbar and popup copies belong to the menu items.
    for (Command c : {Command::PopupDelete, Command::PopupProperties})
        action(c)->setShortcut({});
}

// Builds the menu bar out of the actions made earlier. Menus needed again later are kept in
// members; the recent lists menu, for one, also hangs on the toolbar's open button.
void TBatchWizardForm::buildMenus()
{
    BatchWizardMenuBar = new QMenuBar(this);
    BatchWizardMenuBar->setObjectName(u"BatchWizardMenuBar"_qs);
    setMenuBar(BatchWizardMenuBar);

    QMenu *file = BatchWizardMenuBar->addMenu(u"&File"_qs);
    // buildPopups finds this menu by its object name, so the two texts have to agree, or the list
    // popup loses its File submenu.
    file->setObjectName(u"FileMenu"_qs);
    file->addAction(action(Command::FileNew));
    file->addAction(action(Command::FileOpen));
    RecentListsMenu = file->addMenu(u"Recent &Lists"_qs);
    RecentListsMenu->setObjectName(u"RecentListsMenu"_qs);
    file->addAction(action(Command::FileClose));
    file->addSeparator();
    file->addAction(action(Command::FileSave));
    file->addAction(action(Command::FileSaveAs));
    file->addSeparator();
    file->addAction(action(Command::FileStart));
    file->addAction(action(Command::FilePause));
    file->addAction(action(Command::FileStop));
    file->addSeparator();
    file->addAction(action(Command::FileReopenLastReport));
    file->addSeparator();
    file->addAction(action(Command::FileExit));

    QMenu *view = BatchWizardMenuBar->addMenu(u"&View"_qs);
    view->setObjectName(u"ViewMenu"_qs);
    view->addAction(action(Command::ViewToolbar));
    // The flag may have changed since the last opening, for example when the user closed the
    // toolbar itself, so the mark is read from it each time.
    connect(view, &QMenu::aboutToShow, this, [this] {
        action(Command::ViewToolbar)->setChecked(prg && prg->batch &&
                                                 (prg->batch->flags & BatchWizClass::kToolbarVisible));
    });

    TargetMenu = BatchWizardMenuBar->addMenu(u"&Target"_qs);
    TargetMenu->setObjectName(u"TargetMenu"_qs);
    TargetMenu->addAction(action(Command::TargetAddFile));
    TargetMenu->addAction(action(Command::TargetAddFolder));
    TargetMenu->addAction(action(Command::TargetAddUrl));
    TargetMenu->addSeparator();
    SelectionMenu = TargetMenu->addMenu(u"Selection"_qs);
    SelectionMenu->setObjectName(u"SelectionMenu"_qs);
    // buildPopups puts these same action objects into the popup's Selection submenu, so enabling,
    // disabling or renaming one shows in both places.
    for (Command c : {Command::SelProcessYes, Command::SelProcessNo, Command::SelSetIFlag, Command::SelClearIFlag,
                      Command::SelSetNFlag, Command::SelClearNFlag, Command::SelOpenInEditor})
        SelectionMenu->addAction(action(c));
    SelectionMenu->addSeparator();
    SelectionMenu->addAction(action(Command::TargetDelete));
    TargetMenu->addAction(action(Command::TargetDelete));
    TargetMenu->addSeparator();
    QMenu *all = TargetMenu->addMenu(u"&All Targets"_qs);
    all->addAction(action(Command::TargetAllYes));
    all->addAction(action(Command::TargetAllNo));
    TargetMenu->addAction(action(Command::TargetSelectAll));
    TargetMenu->addSeparator();
    TargetMenu->addAction(action(Command::TargetProperties));
    connect(TargetMenu, &QMenu::aboutToShow, this, &TBatchWizardForm::TargetMenuPopup);

    OptionsMenu = BatchWizardMenuBar->addMenu(u"&Options"_qs);
    OptionsMenu->setObjectName(u"OptionsMenu"_qs);
    OptionsMenu->addAction(action(Command::OptionsOfflineMode));
    OptionsMenu->addAction(action(Command::OptionsAutoSize));
    OptionsMenu->addSeparator();
    OptionsMenu->addAction(action(Command::OptionsWizard));
    OptionsMenu->addAction(action(Command::OptionsValidator));
    OptionsMenu->addAction(action(Command::OptionsConfigEditor));
    connect(OptionsMenu, &QMenu::aboutToShow, this, &TBatchWizardForm::OptionsPopup);

    QMenu *help = BatchWizardMenuBar->addMenu(u"&Help"_qs);
    help->setObjectName(u"HelpMenu"_qs);
    help->addAction(action(Command::HelpWizard));
    help->addAction(action(Command::HelpTips));
    help->addSeparator();
    help->addAction(action(Command::HelpAbout));
}

// Makes the toolbar from the Tool commands, which are actions separate from the menu's, with icons
// and shorter captions. The menus must exist already, because the open button borrows
// RecentListsMenu.
void TBatchWizardForm::buildToolbar()
{
    BatchWizardToolbar = new QToolBar(u"Toolbar"_qs, this);
    // saveState and restoreState recognise a toolbar by its object name; with another name a
    // layout saved earlier no longer finds it.
    BatchWizardToolbar->setObjectName(u"BatchWizardToolbar"_qs);
    addToolBar(Qt::TopToolBarArea, BatchWizardToolbar);
    QStyle *look = style();
    auto add = [this, look](Command c, QStyle::StandardPixmap icon) {
        action(c)->setIcon(look->standardIcon(icon));
        BatchWizardToolbar->addAction(action(c));
    };
    add(Command::ToolNew, QStyle::SP_FileIcon);
    add(Command::ToolOpen, QStyle::SP_DialogOpenButton);
    // The toolbar creates the button for an action itself, so it can be fetched only after the
    // action has been added. The cast gives null if the widget is not a tool button, and the menu
    // is then left off.
    OpenListBtn = qobject_cast<QToolButton *>(BatchWizardToolbar->widgetForAction(action(Command::ToolOpen)));
    if (OpenListBtn) {
        OpenListBtn->setMenu(RecentListsMenu);
        // The button keeps its own click, which runs the command, and gets a separate arrow that
        // opens the menu.
        OpenListBtn->setPopupMode(QToolButton::MenuButtonPopup);
    }
    add(Command::ToolClose, QStyle::SP_DialogCloseButton);
    add(Command::ToolSave, QStyle::SP_DialogSaveButton);
    BatchWizardToolbar->addSeparator();
    add(Command::ToolAddTarget, QStyle::SP_FileDialogNewFolder);
    TargetAddBtn = qobject_cast<QToolButton *>(BatchWizardToolbar->widgetForAction(action(Command::ToolAddTarget)));
    if (TargetAddBtn) {
        auto *adds = new QMenu(TargetAddBtn);
        adds->addAction(action(Command::TargetAddFile));
        adds->addAction(action(Command::TargetAddFolder));
        adds->addAction(action(Command::TargetAddUrl));
        TargetAddBtn->setMenu(adds);
        TargetAddBtn->setPopupMode(QToolButton::MenuButtonPopup);
    }
    add(Command::ToolDelete, QStyle::SP_TrashIcon);
    add(Command::ToolProperties, QStyle::SP_FileDialogDetailedView);
    BatchWizardToolbar->addSeparator();
    // A button of its own and not a table command, so it can show text beside its icon and pass
    // itself to the handler as the sender. Having no table row, it gets its tool tip in copyHints.
    PlayBtn = new QToolButton(BatchWizardToolbar);
    PlayBtn->setObjectName(u"PlayBtn"_qs);
    PlayBtn->setText(u"Start"_qs);
    PlayBtn->setIcon(look->standardIcon(QStyle::SP_MediaPlay));
    PlayBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(PlayBtn, &QToolButton::clicked, this, [this] { FileStartProcessingClick(PlayBtn); });
    BatchWizardToolbar->addWidget(PlayBtn);
    add(Command::ToolStop, QStyle::SP_MediaStop);
    BatchWizardToolbar->addSeparator();
    add(Command::ToolOptions, QStyle::SP_FileDialogContentsView);
    add(Command::ToolHelp, QStyle::SP_DialogHelpButton);
    // The signal also comes when the whole window is hidden or minimized. The tests in the handler
    // filter those cases out, since they would otherwise switch the toolbar off for the next time.
    // Only hiding is recorded here; becoming visible does not set the flag.
    connect(BatchWizardToolbar, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // The toolbar closed by the user (its dock's close): the option follows.
        if (!visible && isVisible() && !isMinimized() && prg && prg->batch) {
            prg->batch->flags &= ~BatchWizClass::kToolbarVisible;
        }
    });
}

// Makes the context menus of the target list and the progress log. Most popup commands have
// actions separate from the menu bar's, while the Selection submenu and the mirrored File menu
// reuse what is already there. buildMenus must have run before.
void TBatchWizardForm::buildPopups()
{
    WizardPopup = new QMenu(this);
    WizardPopup->setObjectName(u"WizardPopup"_qs);
    WizardPopup->addAction(action(Command::PopupStart));
    WizardPopup->addAction(action(Command::PopupStop));
    // The window is built with no run going, so the popup starts with Start visible and Stop
    // hidden.
    action(Command::PopupStop)->setVisible(false);
    WizardPopup->addSeparator();
    WizardPopup->addAction(action(Command::PopupOpenInEditor));
    PopupSelectionMenu = WizardPopup->addMenu(u"&Selection"_qs);
    PopupSelectionMenu->setObjectName(u"PopupSelectionMenu"_qs);
    for (Command c : {Command::SelProcessYes, Command::SelProcessNo, Command::SelSetIFlag, Command::SelClearIFlag,
                      Command::SelSetNFlag, Command::SelClearNFlag, Command::SelOpenInEditor})
        PopupSelectionMenu->addAction(action(c));
    WizardPopup->addAction(action(Command::PopupDelete));
    WizardPopup->addSeparator();
    WizardPopup->addAction(action(Command::PopupAddFile));
    WizardPopup->addAction(action(Command::PopupAddFolder));
    WizardPopup->addAction(action(Command::PopupAddUrl));
    WizardPopup->addSeparator();
    QMenu *all = WizardPopup->addMenu(u"&All Targets"_qs);
    all->addAction(action(Command::PopupAllYes));
    all->addAction(action(Command::PopupAllNo));
    WizardPopup->addAction(action(Command::PopupAutoSize));
    // The File menu's items under the popup's own caption: the bar's item
    // keeps "&File", and with it Alt+F.
    if (QMenu *file = BatchWizardMenuBar->findChild<QMenu *>(u"FileMenu"_qs))
        WizardPopup->addMenu(makeMirrorMenu(u"File"_qs, file, WizardPopup));
    WizardPopup->addSeparator();
    WizardPopup->addAction(action(Command::PopupProperties));
    connect(WizardPopup, &QMenu::aboutToShow, this, &TBatchWizardForm::WizardPopupPopup);

    BatchProgressPopupMenu = new QMenu(this);
    BatchProgressPopupMenu->setObjectName(u"BatchProgressPopupMenu"_qs);
    BatchProgressPopupMenu->addAction(action(Command::ProgressSelectAll));
    BatchProgressPopupMenu->addSeparator();
    BatchProgressPopupMenu->addAction(action(Command::ProgressAutoScroll));
    BatchProgressPopupMenu->addAction(action(Command::ProgressWordWrap));
}

// Fills in hints that the table leaves empty. Four commands take theirs from the main window, if
// there is one, and the toolbar copies take the status tip of the menu command they stand for. It
// uses PlayBtn, so it has to follow buildLayout.
void TBatchWizardForm::copyHints()
{
    if (m_main) {
        using S = BatchWizardMainPort::SharedCommand;
        const std::pair<Command, S> shared[] = {{Command::OptionsOfflineMode, S::OfflineMode},
                                                {Command::HelpAbout, S::About},
                                                {Command::OptionsValidator, S::ValidatorEngineOptions},
                                                {Command::OptionsConfigEditor, S::ConfigurationEditor}};
        for (const auto &[c, s] : shared) {
            const QString hint = m_main->commandHint(s);
            // An empty answer leaves the tips from makeAction in place, so the tool tip remains
            // the caption.
            if (!hint.isEmpty()) {
                action(c)->setStatusTip(hint);
                action(c)->setToolTip(hint);
            }
        }
    }
    const std::pair<Command, Command> toolbar[] = {
        {Command::ToolDelete, Command::TargetDelete},    {Command::ToolNew, Command::FileNew},
        {Command::ToolOpen, Command::FileOpen},          {Command::ToolClose, Command::FileClose},
        {Command::ToolSave, Command::FileSave},          {Command::ToolOptions, Command::OptionsWizard},
        {Command::ToolProperties, Command::TargetProperties}, {Command::ToolStop, Command::FileStop},
        {Command::ToolHelp, Command::HelpWizard},
    };
    for (const auto &[to, from] : toolbar) {
        action(to)->setStatusTip(action(from)->statusTip());
        // The source's status tip serves for both tips. ToolSave, for example, starts with "Save
        // Current List" as its tool tip and ends up with "Save the current target list." from
        // FileSave.
        action(to)->setToolTip(action(from)->statusTip());
    }
    PlayBtn->setToolTip(action(Command::FileStart)->statusTip());
}

// ---- settings ----

void TBatchWizardForm::loadRecentLists()
{
    // The stored lists are read only when the program object, its wizard settings and an open
    // registry are there. The menu is filled in either case, so it also comes out right when
    // nothing could be read.
    if (prg && prg->batch && prg->global.registry)
        prg->batch->recentLists.loadFromRegistry(prg->global.registry.get(), RegistryRoot::CurrentUser,
                                                 QStringView(kReopenKey), kRecentListsRead, 0);
    fillRecentListsMenu();
}

void TBatchWizardForm::loadToolbarState()
{
    // Called once the toolbar exists, as restoreState can only arrange toolbars that are already
    // there. If the key is missing the toolbar keeps its built layout, as it does when the value
    // is absent or was saved under another version.
    Registry registry(RegistryRoot::CurrentUser);
    if (!registry.openKeyReadOnly(q(kWizardKey)))
        return;
    if (const auto state = registry.readBinary(q(kLayoutValue)))
        restoreState(*state, kLayoutVersion);
    registry.closeKey();
}

void TBatchWizardForm::saveToolbarState()
{
    // Runs from the destructor. A key that cannot be opened is passed over silently: the layout is
    // not stored, and the next start uses whatever was saved before.
    Registry registry(RegistryRoot::CurrentUser);
    if (registry.openKey(q(kWizardKey), true))
        registry.writeBinary(q(kLayoutValue), saveState(kLayoutVersion));
    registry.closeKey();
}

// ---- events ----

void TBatchWizardForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open, so FormCloseQuery has the last word. An accepted
    // close hides the window without deleting it, because WA_DeleteOnClose is off.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TBatchWizardForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains activation and when it loses it; isActiveWindow
    // narrows this to gaining, so the toolbar option is applied again when the user returns.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyViewOptions(kViewToolbar);
    // Minimizing during a run takes the whole program down with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isRunning() && m_main && m_main->mainWindow())
        m_main->mainWindow()->showMinimized();
}

void TBatchWizardForm::showEvent(QShowEvent *event)
{
    // Runs for the first time inside the constructor, through its show call, and again whenever
    // the window reappears, so the status bar is brought up to date each time.
    QMainWindow::showEvent(event);
    showStatus(kStatusTargets);
    updateStatusBar(QString(), kToolLine);
}

void TBatchWizardForm::dragEnterEvent(QDragEnterEvent *event)
{
    // This is also the gate for dropEvent. Qt delivers a drop only where the drag was accepted, so
    // refusing it here during a run keeps the list from being changed by dropped files.
    if (event->mimeData()->hasUrls() && !isRunning())
        event->acceptProposedAction();
}

void TBatchWizardForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    // With nothing to add, the proposed action is left unaccepted and the handler is not called.
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    WMDropFiles(paths);
}

// Sees the target list's key presses before the list does, as installed in buildTargetPage.
// Returning true ends the event there; other keys, and these with a modifier held, go on to the
// list as usual.
bool TBatchWizardForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TargetListView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            TargetDeleteClick();
            return true;
        }
        // Return does what a double click on a row does, and the view's own reaction to the key is
        // left out, so the target is not handled twice.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            TargetListViewDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
