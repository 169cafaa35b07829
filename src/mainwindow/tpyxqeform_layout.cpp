// The main form's regions, built once by the constructor: the menu bar and
// toolbars, the status bar, the document area with its two tab controls and
// editor views, the results window and the dockable panels.
#include "mainwindow/tpyxqeform.h"

#include "core/prgclass.h"
#include "core/windows/elidedlabel.h"
#include "core/windows/splashwindow.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editoradapter.h"
#include "mainwindow/commands/commandicons.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/commands/icontheme.h"
#include "mainwindow/iconprefetch.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/views/viewsettings.h"

#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintilla.h>

namespace {

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named and assigned in one expression. The names are more than labels: buildDocks and
// applyStoredSettings find widgets again by these strings, so a name changed where it is given
// must be changed where it is looked up too.
template <class W>
W *named(W *widget, const char16_t *name)
{
    widget->setObjectName(QString::fromUtf16(name));
    return widget;
}

// Wraps content in a bare container with no margin or spacing, so nested panels add no visible
// gaps. The layout takes over content as a child of the panel; a null content gives an empty
// panel. Callers append more through layout(), and buildResultsWindow casts that layout to
// QVBoxLayout, so the layout type must stay as it is.
QWidget *panel(const char16_t *name, QWidget *content = nullptr)
{
    auto *p = named(new QWidget, name);
    auto *layout = new QVBoxLayout(p);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    return p;
}

QsciScintilla *readOnlyView(const char16_t *name)
{
    auto *view = named(new QsciScintilla, name);
    view->setReadOnly(true);
    return view;
}

// Toolbar buttons reuse the commands' actions.
struct ToolbarRow {
    const char16_t *name;
    const char16_t *title;
    Qt::ToolBarArea area;
    // The list only points at its elements. They live as long as kToolbars because the rows are
    // brace-initialised directly in that array; a row built in a local variable and copied out
    // would be left pointing at dead storage.
    std::initializer_list<const char *> commands;
};

// One table drives both buildToolbars and toolbarIconFiles, so a command added here gets its
// button and takes part in the icon prefetch. The order of the rows and of the ids within them is
// the order in which bars and buttons are added.
const ToolbarRow kToolbars[] = {
    {u"FileToolbarSPX", u"File Toolbar", Qt::TopToolBarArea,
     {cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::FileSaveAll, cmd::FileClose, cmd::FileReload, cmd::FilePrint,
      cmd::FilePrintPreview, cmd::HelpContents}},
    {u"MainToolbarSPX", u"Main Toolbar", Qt::TopToolBarArea,
     {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::SearchFind,
      cmd::SearchReplace, cmd::ToolsValidate, cmd::TidyBtn, cmd::ToolsSpellCheck}},
    {u"EditorToolbarSPX", u"Editor Toolbar", Qt::LeftToolBarArea,
     {cmd::IndentBtn, cmd::UnindentBtn, cmd::EditGoToLine, cmd::ViewNextMessage, cmd::ViewPreviousMessage,
      cmd::ViewSplitView, cmd::OptionsWordWrap, cmd::ViewWebBrowser}},
};

// The files the toolbars' icons draw at the start, at size.
QList<ThemeIconEngine::File> toolbarIconFiles(IconTheme &icons, QSize size)
{
    QList<ThemeIconEngine::File> files;
    for (const ToolbarRow &row : kToolbars) {
        for (const char *command : row.commands) {
            const char *name = commandIconName(command);
            // A command without an icon name contributes nothing to the prefetch.
            if (!name)
                continue;
            const QList<ThemeIconEngine::File> found = icons.files(QString::fromLatin1(name));
            // The pointer refers to the found list, which ends with this pass of the loop, so the
            // file is copied into the result. A null pointer means no file was chosen for this
            // size, and the command is skipped.
            if (const ThemeIconEngine::File *file = ThemeIconEngine::fileFor(found, size))
                files.append(*file);
        }
    }
    return files;
}

} // namespace

// Puts the form's regions together: the results window goes below the editors in a vertical
// splitter, which becomes the central widget. applyStoredSettings looks for the splitters made
// here, so it has an effect on them only after this has run.
void TPYXQEForm::buildLayout()
{
    buildToolbars();
    buildStatusBar();
    auto *split = named(new QSplitter(Qt::Vertical), u"EditorResultsSplitter");
    split->setToolTip(u"Resize Results Window"_qs);
    QWidget *editors = panel(u"MainPanel", buildEditors());
    // The results may take their whole share of the height (85%): the
    // editors give way, whatever their parts would like.
    editors->setMinimumHeight(1);
    split->addWidget(editors);
    split->addWidget(buildResultsWindow());
    // Only the editors get a stretch factor, so extra height from enlarging the window goes to
    // them and the results keep theirs.
    split->setStretchFactor(0, 1);
    // Dragging the handle cannot fold either half away; each stops at its minimum height, 1 pixel
    // for the editors and the scaled 150 set on ResultsPanel.
    split->setChildrenCollapsible(false);
    setCentralWidget(panel(u"EditorAndResultsPanel", split));
    buildDocks();
}

void TPYXQEForm::buildMenus()
{
    setupIconTheme();
    // Drawn at the size the toolbars ask for at the first paint.
    const int side = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    // The size is in device pixels: a 24 pixel icon at a ratio of 2 is looked up at 48 by 48.
    const QSize size = QSize(side, side) * devicePixelRatio();
    // Held in a member so that the prefetch object outlives this function.
    m_iconPrefetch = std::make_unique<IconPrefetch>(toolbarIconFiles(*IconTheme::desktop(), size), size);
    menuBar()->setObjectName(u"EditorMainMenuSPX"_qs);
    menuBar()->setWindowTitle(u"Editor Main Menu"_qs);
    m_commands.build(this);
}

void TPYXQEForm::buildToolbars()
{
    for (const ToolbarRow &row : kToolbars) {
        // QMainWindow identifies toolbars by object name when it saves and restores its state, so
        // each bar needs a name that is unique and stays the same.
        auto *bar = named(new QToolBar(QString::fromUtf16(row.title), this), row.name);
        for (const char *name : row.commands)
            bar->addAction(m_commands.action(name));
        // Called once the bar holds its actions; the links and browser toolbars keep the same
        // order.
        m_commands.showIcons(bar);
        addToolBar(row.area, bar);
    }
}

void TPYXQEForm::buildStatusBar()
{
    // The three short fields keep their natural width at the left and the message label takes the
    // rest. Their first texts describe an untouched document with the caret at its start.
    TBXStatusBar = named(new QStatusBar, u"TBXStatusBar");
    setStatusBar(TBXStatusBar);
    DocLocationStatusBarLabel = named(new QLabel(u"1: 1"_qs), u"DocLocationStatusBarLabel");
    EditorStatusBarInsOvrLabel = named(new QLabel(u"INS"_qs), u"EditorStatusBarInsOvrLabel");
    DocModifiedStatusBarLabel = named(new QLabel(u"UNCHANGED"_qs), u"DocModifiedStatusBarLabel");
    for (QLabel *label : {DocLocationStatusBarLabel, EditorStatusBarInsOvrLabel, DocModifiedStatusBarLabel}) {
        // Plain text keeps anything that looks like markup from being interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::StyledPanel);
        TBXStatusBar->addWidget(label);
    }
    // A long message is cut, never allowed to widen the window past the screen.
    StatusTextStatusBarLabel = named(new ElidedLabel, u"StatusTextStatusBarLabel");
    StatusTextStatusBarLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TBXStatusBar->addWidget(StatusTextStatusBarLabel, 1);
    m_status = std::make_unique<StatusBarMessages>(StatusTextStatusBarLabel, TBXStatusBar);
    // The messages object changes the window title through this callback, without needing to know
    // the form.
    m_status->setCaption = [this](const QString &text) { setWindowTitle(text); };
    TBXStatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in status bar coordinates, while popup expects global ones. The menu is
    // asked for at each request, not while the form is being built.
    connect(TBXStatusBar, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_commands.lazyMenu(cmd::StatusBarPopupMenu)->popup(TBXStatusBar->mapToGlobal(at));
    });
}

QWidget *TPYXQEForm::buildEditors()
{
    LMDEdit1 = named(new QsciScintilla, u"LMDEdit1");
    LMDEdit2 = named(new QsciScintilla, u"LMDEdit2");
    // A QsciDocument is a handle to shared text, not a copy of it. Giving the handle of the first
    // editor to the second makes both show one document, so typing in either appears in the other
    // while each keeps its own scroll position.
    MasterEditDocument = new QsciDocument(LMDEdit1->document());
    LMDEdit2->setDocument(*MasterEditDocument);
    // The first editor starts as the current one because the frame of the second is hidden below.
    m_currentEditView = LMDEdit1;
    LMDTabControl1 = named(new QTabBar, u"LMDTabControl1");
    LMDTabControl2 = named(new QTabBar, u"LMDTabControl2");
    TabControl1Panel = panel(u"TabControl1Panel", LMDEdit1);
    TabControl2Panel = panel(u"TabControl2Panel", LMDEdit2);
    auto *control1 = panel(u"LMDTabControl1Frame", LMDTabControl1);
    control1->layout()->addWidget(TabControl1Panel);
    auto *control2 = panel(u"LMDTabControl2Frame", LMDTabControl2);
    control2->layout()->addWidget(TabControl2Panel);
    control2->hide(); // shown only in split view
    auto *splitter = named(new QSplitter(Qt::Vertical), u"LMDEditsSplitter");
    splitter->addWidget(control1);
    splitter->addWidget(control2);
    for (QsciScintilla *view : {LMDEdit1, LMDEdit2}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The view is captured by value, so each editor maps the position from its own coordinates
        // although both use the same menu.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            m_commands.lazyMenu(cmd::EditorPopupMenu)->popup(view->mapToGlobal(at));
        });
    }

    auto *search = named(new QWidget, u"SearchPanelMain");
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(2, 2, 2, 2);
    auto *combo = named(new QComboBox, u"SearchTextComboBox");
    combo->setEditable(true);
    searchRow->addWidget(panel(u"SearchPanelLeft", combo), 1);
    searchRow->addWidget(named(new QToolButton, u"SearchPreviousSpeedButton"));
    searchRow->addWidget(named(new QToolButton, u"SearchNextSpeedButton"));
    searchRow->addWidget(named(new QLabel, u"SearchMatchCountLabel"));
    searchRow->addWidget(named(new QToolButton, u"SearchPanelCloseSpeedButton"));
    // An explicit hide survives the showing of the parent, so the search row stays out of sight
    // until something shows it.
    search->hide();

    auto *editors = panel(u"BothLMDEditsPanel", splitter);
    editors->layout()->addWidget(search);
    MainPageControl = named(new QTabWidget, u"MainPageControl");
    // Events for the page control pass through the form's eventFilter before the control handles
    // them.
    MainPageControl->installEventFilter(this);
    // The order of these calls fixes the page indexes: Editor is 0, Preview 1, Browser 2, Vertical
    // Split 3 and Horizontal Split 4. The two split pages start empty.
    MainPageControl->addTab(panel(u"LMDEditorsSheet", editors), u"Editor"_qs);
    MainPageControl->addTab(panel(u"PreviewSheet", panel(u"PreviewDock")), u"Preview"_qs);
    MainPageControl->addTab(panel(u"BrowserSheet", panel(u"BrowserDock")), u"Browser"_qs);
    MainPageControl->addTab(panel(u"VertPreviewSheet"), u"Vertical Split"_qs);
    MainPageControl->addTab(panel(u"HorzPreviewSheet"), u"Horizontal Split"_qs);
    return panel(u"EditorsAndWBPanel", MainPageControl);
}

// Builds the results pages, then sets them as the centre of an inner main window with the Message
// Window docked beside them. Only the Main and Links pages get their lists here; the remaining
// pages start as empty panels that buildResultsTabViews is called for.
QWidget *TPYXQEForm::buildResultsWindow()
{
    ResultsPageControl = named(new QTabWidget, u"ResultsPageControl");
    ViewSettings::applyResultsPageFont(ResultsPageControl);
    MessagesPanel = named(new QLabel(QString::fromUtf16(kMessagesPlacard)), u"MessagesPanel");
    MessagesPanel->setTextFormat(Qt::PlainText);
    MessagesPanel->setAlignment(Qt::AlignCenter);
    MessagesPanel->setWordWrap(true);
    auto *mainSheet = panel(u"MessagesSheet", MessagesPanel);
    auto *resultsList = newResultsListView(u"ResultsListView");
    // The placard and the list share the Main page, and the placard is the one visible at first.
    resultsList->hide();
    mainSheet->layout()->addWidget(resultsList);
    ResultsPageControl->addTab(mainSheet, u"Main"_qs);
    // The other message tabs get their list or tree when first shown.
    ResultsPageControl->addTab(panel(u"ErrorsSheet"), u"Errors"_qs);
    ResultsPageControl->addTab(panel(u"WarningsSheet"), u"Warnings"_qs);
    ResultsPageControl->addTab(panel(u"LineSheet"), u"Line"_qs);
    ResultsPageControl->addTab(panel(u"GroupedSheet"), u"Grouped"_qs);
    ResultsPageControl->addTab(panel(u"AccessibilitySheet"), u"Accessibility"_qs);
    ResultsPageControl->addTab(panel(u"StylesSheet"), u"Styles"_qs);

    auto *linksSheet = panel(u"LinksSheet");
    // The Links page has the information panel on top and this row beneath it, with the vertical
    // toolbar at the left and the list taking the remaining width.
    auto *linksRow = new QHBoxLayout;
    auto *linksToolbar = named(new QToolBar, u"ResultsLinksToolbar");
    linksToolbar->setOrientation(Qt::Vertical);
    for (const char *name : {cmd::LinksPlayBtn, cmd::LinksStopBtn, cmd::LinksNetworkOptionsBtn, cmd::LinksHelpBtn})
        linksToolbar->addAction(m_commands.action(name));
    m_commands.showIcons(linksToolbar);
    linksRow->addWidget(linksToolbar);
    linksRow->addWidget(newResultsListView(u"LinksListView"), 1);
    // The link information panel above the list; the Links tab fills it.
    static_cast<QVBoxLayout *>(linksSheet->layout())->addWidget(named(new QWidget, u"LinksPanel"));
    // The cast is needed because QLayout itself has no addLayout; it holds because panel()
    // installs a QVBoxLayout.
    static_cast<QVBoxLayout *>(linksSheet->layout())->addLayout(linksRow, 1);
    ResultsPageControl->addTab(linksSheet, u"Links"_qs);

    ResultsPageControl->addTab(panel(u"StructureSheet"), u"Structure"_qs);
    // The tabs are all added before currentChanged is connected. QTabWidget emits that signal when
    // its first page goes in, so connecting earlier would call buildResultsTabViews while the
    // window is still half built.
    ResultsPageControl->addTab(panel(u"ScratchSheet"), u"Scratch"_qs);
    // Tabs not shown at start get their views when first shown.
    connect(ResultsPageControl, &QTabWidget::currentChanged, this,
            [this](int index) { buildResultsTabViews(ResultsPageControl->widget(index)); });
    ResultsPageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request comes from the tab bar, not the whole control, so a right click inside a page
    // does not open this menu, and the position is mapped from the tab bar.
    connect(ResultsPageControl->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_commands.lazyMenu(cmd::ResultsTabsPopup)->popup(ResultsPageControl->tabBar()->mapToGlobal(at));
    });

    // The Message Window docks at either side of the results (a window of
    // its own inside the results panel).
    ResultsMessageEdit = readOnlyView(u"ResultsMessageEdit");
    // Marked so that the editor operations (clearing it among them) reach it.
    setupMessageView(ResultsMessageEdit);
    auto *docks = named(new QMainWindow, u"ResultsDockWindow");
    // QMainWindow makes itself a separate window by default; this flag turns it into an ordinary
    // child that can sit in the panel.
    docks->setWindowFlags(Qt::Widget);
    docks->setDockNestingEnabled(false);
    docks->setCentralWidget(ResultsPageControl);
    auto *messageWindow = named(new QDockWidget(u"Message Window"_qs, docks), u"MessagePanelSPX");
    messageWindow->setWidget(ResultsMessageEdit);
    docks->addDockWidget(Qt::RightDockWidgetArea, messageWindow);
    auto *close = named(new QToolButton, u"ResultsPageControlCloseButton");
    close->setAutoRaise(true);
    close->setIcon(close->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(u"Hide Results Window"_qs);
    ResultsPageControl->setCornerWidget(close, Qt::TopRightCorner);
    ResultsPanel = panel(u"ResultsPanel", docks);
    // Since the outer splitter does not collapse its children, this is also the smallest height
    // the user can drag the results to.
    ResultsPanel->setMinimumHeight(scaleByScreenDPI(150));
    return ResultsPanel;
}

// Creates the dockable panels from a table, all hidden, then adds the parts that need more than a
// plain content widget: the structure view's delayed building and the browser's toolbar and status
// bar.
void TPYXQEForm::buildDocks()
{
    struct DockRow {
        const char16_t *name;
        const char16_t *title;
        Qt::DockWidgetArea area;
        // Has no parent while the table is being filled; QDockWidget::setWidget takes it over in
        // the loop below.
        QWidget *content;
    };
    const DockRow docks[] = {
        {u"Shell1DockablePanelSPX", u"Shell 1", Qt::LeftDockWidgetArea, panel(u"Shell1Panel")},
        {u"Shell2DockablePanelSPX", u"Shell 2", Qt::LeftDockWidgetArea, panel(u"Shell2Panel")},
        {u"OpenDockablePanelSPX", u"Open Documents", Qt::RightDockWidgetArea,
         newResultsListView(u"OpenedListView")},
        {u"StructureDockablePanelSPX", u"Document Structure", Qt::RightDockWidgetArea,
         panel(u"StructureDockPanel")},
        {u"WebBrowserPanelSPX", u"Web Browser Window", Qt::BottomDockWidgetArea, panel(u"WBPanel")},
    };
    for (const DockRow &d : docks) {
        auto *dock = named(new QDockWidget(QString::fromUtf16(d.title), this), d.name);
        dock->setWidget(d.content);
        addDockWidget(d.area, dock);
        dock->hide();
    }
    // The structure panel's view is built when the panel is first shown.
    auto *structure = namedChild<QDockWidget *>(u"StructureDockablePanelSPX"_qs);
    // The signal comes each time the panel becomes visible, not just the first, so
    // buildResultsTabViews is called repeatedly with the same widget and has to leave a view that
    // is already built alone. The same holds for the results tabs.
    connect(structure, &QDockWidget::visibilityChanged, this, [structure](bool visible) {
        if (visible)
            buildResultsTabViews(structure->widget());
    });
    QWidget *browser = namedChild<QWidget *>(u"WBPanel"_qs);
    auto *wbToolbar = named(new QToolBar, u"WBToolbar");
    for (const char *name : {cmd::WBBackBtn, cmd::WBForwardBtn, cmd::WBStopBtn, cmd::WBRefreshBtn})
        wbToolbar->addAction(m_commands.action(name));
    auto *address = named(new QComboBox, u"WBOpenCombo");
    address->setEditable(true);
    // An editable combo box gets an inline completer by itself, which would fill in text while an
    // address is typed. Removing it must come after setEditable, as the completer belongs to the
    // line edit created there.
    address->setCompleter(nullptr);
    wbToolbar->addWidget(address);
    wbToolbar->addAction(m_commands.action(cmd::WBGoButton));
    m_commands.showIcons(wbToolbar);
    browser->layout()->addWidget(wbToolbar);
    auto *wbStatus = named(new QStatusBar, u"WBStatusBar");
    browser->layout()->addWidget(wbStatus);
}

// Applies the stored window bounds and splitter positions. A splitter that is not found is
// skipped, leaving its sizes as they are.
void TPYXQEForm::applyStoredSettings()
{
    const interfaceclass &ifc = *prg->ifc;
    setFormBoundsOnWorkArea(this, ifc.mainFormLeft, ifc.mainFormTop, ifc.mainFormWidth, ifc.mainFormHeight);
    if (auto *split = namedChild<QSplitter *>(u"LMDEditsSplitter"_qs))
        split->setSizes({ifc.editorSplitPercent, 100 - ifc.editorSplitPercent});
    // IfBuilt asks only for a view that exists already, so restoring settings does not force the
    // page to be built. qobject_cast passes null through, and the stored split is then not applied
    // here.
    if (auto *split = qobject_cast<QSplitter *>(resultsTabView(*this, u"StructureSplitter", TabViewLookup::IfBuilt)))
        split->setSizes({ifc.structureSplit, 100 - ifc.structureSplit});
    if (auto *split = qobject_cast<QSplitter *>(resultsTabView(*this, u"ScratchSplitter", TabViewLookup::IfBuilt)))
        split->setSizes({ifc.scratchPadSplit, 100 - ifc.scratchPadSplit});
    if (auto *split = namedChild<QSplitter *>(u"EditorResultsSplitter"_qs))
        split->setSizes({std::max(1, ifc.mainFormHeight - ifc.resultsPanelHeight), ifc.resultsPanelHeight});
}
