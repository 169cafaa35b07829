/*
 * Runs the integrated web browser: one panel with a web view that sits either in a dock or on a
 * page of the main page control. In preview mode the current document is written to a temporary
 * copy and that copy is loaded; in browse mode an address is loaded, and after each load the
 * page's source goes into a special source document. Whether the browser is on, its mode and its
 * options are bits in the shared interface flags, and placeWebBrowser brings the widgets into line
 * with them. bind must run first; the view itself is made when the browser is first shown. Waits
 * may outlast the view, so it is tested again after them.
 */
#include "mainwindow/browser/webbrowserpanel.h"

#include "core/commandqueue.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/windowcontrol.h"
#include "documents/documentfiles.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/web/webfetch.h"
#include "engine_ids.h"
#include "mainwindow/browser/browserpolicy.h"
#include "mainwindow/browser/webmoduleloader.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"
#include "platform/httpclient.h"
#include "platform/shellopen.h"
#include "support/jyxexception.h"
#include "support/jyxregistryexw.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;
using qx::web::WebView;

namespace {

// Flags2V45.
constexpr uint32_t kPreviewMode = 0x40000;
constexpr uint32_t kAutoRefresh = 0x80000;
constexpr uint32_t kAutoValidate = 0x100000;
constexpr uint32_t kRefreshAfterSave = 0x200000;
// Flags3.
constexpr uint32_t kOwnStatusBar = 0x10000000;
// Has an effect only while the dock floats; applyBrowserOptions ignores it for a docked panel or
// one on a page.
constexpr uint32_t kHideWhenInactive = 0x20000000;
// Flags4.
constexpr uint32_t kHideSourceTab = 0x20;
// Flags5.
constexpr uint32_t kSilent = 0x1;
constexpr uint32_t kPathMapping = 0x400;
// Counts only together with kPathMapping. Set, it maps just the address that is navigated to.
constexpr uint32_t kMapNavigatedOnly = 0x800;

// The pages of the main page control.
constexpr int kEditorPage = 0;
// These numbers are used as tab indexes, so they must match the order of the sheets in
// MainPageControl.
constexpr int kPreviewPage = 1;
constexpr int kBrowserPage = 2;
constexpr int kVerticalSplitPage = 3;
constexpr int kHorizontalSplitPage = 4;

constexpr int kPathMappingOptionsPage = 128;
constexpr int32_t kHelpId = 35002;
constexpr const char16_t *kHelpTopic = u"integrated_web_browser.htm";
// The two shares are percentages; maximizePanel divides by 100 after multiplying.
constexpr int kBottomShare = 50;
constexpr int kSideShare = 45;
constexpr int kLeastAddressWidth = 50;

constexpr const char16_t *kCreateFailed =
    u"Could not create browser object. This feature requires Microsoft Internet Explorer v4.0 or greater.";
constexpr const char16_t *kCreateFailedTitle = u"PYX Quillox: Can't Create Web Browser Object";
constexpr const char16_t *kCreateFailedInstruction = u"Can't create browser object.";
constexpr const char16_t *kCloseRefused = u"The integrated web browser is attempting to close but this is not allowed.";
constexpr const char16_t *kCloseRefusedTitle = u"Quillox: Trying To Close Browser";
constexpr const char16_t *kCloseRefusedInstruction = u"Browser is not allowed to close.";
constexpr const char16_t *kPrintFailed = u"Print failed. Is printing supported and enabled? Is the page fully loaded?";
constexpr const char16_t *kPreviewModeNote =
    u"The browser is in preview mode; change to browse mode to browse the Internet while checking the source.";
constexpr const char16_t *kBrowseModeNote =
    u"The browser is in browse mode; change to preview mode to preview the current document.";
constexpr const char16_t *kQuickHelpTitle = u"PYX Quillox: Web Browser Quick Help";
constexpr const char16_t *kQuickHelpInstruction = u"Web Browser Quick Help";
constexpr const char16_t *kQuickHelpText =
    u"In browse mode, the web browser is an ordinary browser: browse a website while the source of every page "
    u"it loads goes into the \"WB Source\" document of the editor.\n\n"
    u"In preview mode, the web browser shows the current document of the editor as a browser would show it, "
    u"without saving it first.\n\n"
    u"With automatic refresh in preview mode, the preview is refreshed every few seconds while you edit.\n\n"
    u"With automatic validation in browse mode, the source of every page loaded is validated as soon as it "
    u"arrives.";

QString q(const char16_t *text) { return QString::fromUtf16(text); }

// Returns a reference to the shared settings, so a change to its flags takes effect for every
// reader at once. prg and its ifc must exist.
interfaceclass &ifc() { return *prg->ifc; }

// What the waits of the core need of the view.
class ViewControl : public WebBrowserControl {
public:
    explicit ViewControl(WebView *view) : m_view(view) {}
    bool isBusy() const override { return m_view && m_view->isLoading(); }
    void stop() override
    {
        if (m_view)
            m_view->stop();
    }
    // A view that has gone counts as not busy and therefore as complete, so a wait on it can end.
    int32_t readyState() const override { return isBusy() ? 1 : kReadyComplete; }

private:
    // Guarded, because the view belongs to its parent widget and may be deleted while this object
    // is still held.
    QPointer<WebView> m_view;
};

// The location as the browser's old path form: a local file as its path.
QString locationText(const QUrl &url)
{
    // Anything but a local file keeps its full address, query and fragment included.
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// Where the page shown came from: a preview copy stands for its document's
// own path or URL (none for an untitled one), never for the temporary file.
QString pageOrigin(const QString &location)
{
    const OpenDocumentList &docs = prg->vol->openDocuments;
    for (uint32_t i = 0; i < docs.logicalLength(); ++i) {
        const fileinfoclass *doc = docs.items[i];
        // The comparison is exact, letter case included, and documents without a copy are passed
        // over. A location that is nobody's copy comes back unchanged.
        if (doc && !doc->browserCopyPath.isEmpty() && doc->browserCopyPath.toQStringView() == location)
            return doc->getURLOrPath().toQString();
    }
    return location;
}

} // namespace

// Stops the timer for the lifetime of this object and remembers whether it was running. With two
// holds nested, the inner one finds the timer already stopped and leaves it so; only the outer one
// starts it again. A null timer is allowed.
RefreshTimerHold::RefreshTimerHold(QTimer *timer) : m_timer(timer), m_wasActive(timer && timer->isActive())
{
    if (m_timer)
        m_timer->stop();
}

RefreshTimerHold::~RefreshTimerHold()
{
    // start() begins a whole new interval; the time that had run before the hold is not carried
    // over.
    if (m_timer && m_wasActive)
        m_timer->start();
}

WebBrowserPanel::WebBrowserPanel(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    setObjectName(u"WebBrowserPanel"_qs);
}

WebBrowserPanel::~WebBrowserPanel() = default;

bool WebBrowserPanel::running() const { return m_form.running(); }

// Stricter than running(): the form also has to have finished coming up.
bool WebBrowserPanel::ready() const { return running() && prg->vol->mainWindowReady; }

// This is the wanted state, not what is on the screen. The two differ between a change of the bit
// and the next placeWebBrowser, which is why panelVisible exists beside it.
bool WebBrowserPanel::shown() const { return ifc().flags1 & viewflags::kWebBrowser; }

bool WebBrowserPanel::previewMode() const { return ifc().flags2 & kPreviewMode; }

// Answers kPreviewPage or kBrowserPage, or -1 when the panel is on neither, which normally means
// in the dock. It is never 0, so callers may test for "> 0" as well as "< 0".
int WebBrowserPanel::pageOfPanel() const
{
    if (!m_panel || !m_form.MainPageControl)
        return -1;
    for (int page : {kPreviewPage, kBrowserPage}) {
        QWidget *sheet = m_form.MainPageControl->widget(page);
        if (sheet && sheet->isAncestorOf(m_panel))
            return page;
    }
    return -1;
}

// isHidden() asks whether the widget was hidden explicitly. A panel on a page that is not in front
// therefore still counts as visible here; isWebBrowserShowing tells whether its page is in front.
bool WebBrowserPanel::panelVisible() const
{
    if (pageOfPanel() > 0)
        return !m_panel->isHidden();
    return m_dock && !m_dock->isHidden();
}

bool WebBrowserPanel::isWebBrowserShowing() const
{
    if (!shown())
        return false;
    const int page = pageOfPanel();
    // In the dock the "on" bit is enough; on a page that page must also be the current one.
    return page < 0 || m_form.MainPageControl->currentIndex() == page;
}

// ---- setting up ----

void WebBrowserPanel::bind(ViewSettings &views)
{
    m_dock = m_form.namedChild<QDockWidget *>(u"WebBrowserPanelSPX"_qs);
    m_panel = m_form.namedChild<QWidget *>(u"WBPanel"_qs);
    m_address = m_form.namedChild<QComboBox *>(u"WBOpenCombo"_qs);
    m_status = m_form.namedChild<QStatusBar *>(u"WBStatusBar"_qs);
    // The widgets are found by object name. If one is missing, nothing is connected and no command
    // is bound, so the feature stays off as a whole.
    if (!m_dock || !m_panel || !m_address || !m_status)
        return;
    m_viewHost = new QWidget(m_panel);
    m_viewHost->setObjectName(u"WBMainPanel"_qs);
    auto *hostLayout = new QVBoxLayout(m_viewHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // Between the toolbar and the status bar.
    auto *layout = static_cast<QVBoxLayout *>(m_panel->layout());
    // Inserting at the status bar's own index pushes the status bar down by one. The stretch of 1
    // gives the host all the spare height.
    layout->insertWidget(layout->indexOf(m_status), m_viewHost, 1);
    // The list is filled from the stored history by addToHistory, so the box must not add entries
    // of its own when Return is pressed.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setMinimumWidth(kLeastAddressWidth);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { WBGoButtonClick(); });
    if (auto *toolbar = m_panel->findChild<QToolBar *>(u"WBToolbar"_qs)) {
        auto *options = new QToolButton(toolbar);
        options->setObjectName(u"WBOptionsButton"_qs);
        options->setText(u"Options"_qs);
        options->setPopupMode(QToolButton::InstantPopup);
        options->setMenu(m_form.commands().lazyMenu(cmd::WBOptionsPopup));
        toolbar->addWidget(options);
        toolbar->addAction(m_form.commands().action(cmd::ViewWBSourceBtn));
    }
    m_dock->installEventFilter(this);
    // Docking to another side and floating both change which status bar is used and whether the
    // panel may hide, so the browser options are applied again.
    connect(m_dock, &QDockWidget::dockLocationChanged, this, [this] { m_form.updateInterface(ViewSettings::kBrowserOptions); });
    connect(m_dock, &QDockWidget::topLevelChanged, this, [this] { m_form.updateInterface(ViewSettings::kBrowserOptions); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { applyBrowserOptions(); });
    // The view settings reach the panel through these two hooks; they capture this object and must
    // not be called after it is gone.
    views.applyBrowserOptions = [this] { applyBrowserOptions(); };
    views.placeWebBrowser = [this](uint32_t flags) { placeWebBrowser(flags); };
    bindCommands();
    bindPageControl();
    updateBrowserNavigationHints();
}

// Only watches: it returns false, so the dock still handles its own close. The switch-off is
// queued to run after that, and tests everything again, because by then the dock may have been
// shown once more or the panel moved to a page, and toggling would then be wrong.
bool WebBrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Closed on its own button: the browser goes off.
    if (watched == m_dock && event->type() == QEvent::Close && running() && shown() && m_form.views().viewApplyEnabled)
        QMetaObject::invokeMethod(this, [this] {
            if (running() && shown() && m_dock->isHidden() && pageOfPanel() < 0)
                toggleWebBrowser(1);
        }, Qt::QueuedConnection);
    return false;
}

// Makes the view if there is none and answers 1 when a view exists afterwards, 0 otherwise.
// placeWebBrowser calls it each time the browser is on, so the early return for an existing view
// is the usual path.
int WebBrowserPanel::createWebBrowser()
{
    if (m_view)
        return 1;
    if (!m_viewHost || m_creating)
        return 0;
    // Set while the module makes the view, so that a call arriving meanwhile returns 0 instead of
    // making a second one.
    m_creating = true;
    qx::web::WebModule *module = webmodule::module();
    WebView *view = module ? module->createView(m_viewHost) : nullptr;
    m_creating = false;
    if (!view) {
        m_form.showMessageBox(q(kCreateFailed), q(kCreateFailedTitle), DocumentsPort::kBoxError,
                              q(kCreateFailedInstruction), QString());
        updateBrowserNavigationHints();
        return 0;
    }
    view->setObjectName(u"webBrowser"_qs);
    m_viewHost->layout()->addWidget(view);
    m_view = view;
    m_control = std::make_unique<ViewControl>(view);
    // A new view has shown nothing yet. placeWebBrowser reads this as a reason to make a first
    // navigation even in browse mode.
    m_used = false;
    hookView();
    CommandRegistry &c = m_form.commands();
    // A new view has no history and nothing to stop. In preview mode updateBrowserNavigationHints
    // below enables Back and Forward again, since they then step through documents.
    for (const char *name : {cmd::WBBackBtn, cmd::WBForwardBtn, cmd::WBStopBtn})
        c.setEnabled(name, false);
    loadHistory();
    view->setSilent(ifc().flags5 & kSilent);
    // A timer left from an earlier view goes first, so that only one drives the refresh.
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setObjectName(u"webBrowserTimer"_qs);
    m_timer->setInterval(kAutoRefreshMs);
    // The timer keeps ticking in either mode and with automatic refresh off; autoRefreshPreview
    // decides on each tick whether there is anything to do. Ticks during an engine dialog are
    // dropped.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (running() && m_form.engineDialogDepth <= 0)
            autoRefreshPreview(0);
    });
    m_timer->start();
    updateBrowserNavigationHints();
    return 1;
}

// Connects the view's callbacks to this panel. allowNavigation is the one that returns a decision;
// the others only report. They all need the panel to outlive the view, except the console one,
// which captures nothing.
void WebBrowserPanel::hookView()
{
    m_view->onCommandStateChanged = [this] { updateCommandStates(); };
    m_view->onStatusText = [this](const QString &text) { statusTextChanged(text); };
    m_view->onTitleChanged = [this](const QString &title) { pageTitleChanged(title); };
    m_view->onLoadFinished = [this](bool ok) { loadFinished(ok); };
    m_view->allowNavigation = [this](const QUrl &url, bool mainFrame) { return allowNavigation(url, mainFrame); };
    m_view->onCloseRequested = [this] {
        if (running())
            m_form.showMessageBox(q(kCloseRefused), q(kCloseRefusedTitle), DocumentsPort::kBoxInformation,
                                  q(kCloseRefusedInstruction), QString());
    };
    m_view->onPrintFinished = [this](bool ok) {
        if (!ok)
            m_form.setStatusBarText(q(kPrintFailed), StatusBarMessages::kRed | StatusBarMessages::kBeep);
    };
    // What a page's scripts say is for whoever debugs, not the terminal.
    m_view->onConsoleMessage = [](const QString &line) {
        if (prg)
            prg->global.appendDebugLogLine(StrStoreW(line));
    };
}

void WebBrowserPanel::loadHistory()
{
    StringArrayStoreW &history = ifc().webBrowserAddresses;
    if (JyxRegistryExW *reg = prg->global.registry.get()) {
        history.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(kHistoryKey), StringArrayStoreW::kCountStored, 0);
        reg->closeKey();
    }
    // An empty history gets the home page as its entry, so the box and the first navigation in
    // browse mode have something to offer.
    if (history.count() == 0)
        history.addStringEx2(kHomePage, nullptr, StringArrayStoreW::kAtEnd);
    QStringList entries;
    history.copyToStrings(entries, 0);
    m_address->clear();
    m_address->addItems(entries);
    m_address->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

// Adds the address, writes the history back to the registry at once and rebuilds the list of the
// box from it. The result is that of the adding; WBGoButtonClick reports a false one as an error.
bool WebBrowserPanel::addToHistory(const QString &address)
{
    StringArrayStoreW &history = ifc().webBrowserAddresses;
    StrStoreW text(address);
    const bool added = history.addStringEx2(&text, nullptr,
                                            StringArrayStoreW::kRemoveEqual | StringArrayStoreW::kCaseSensitive);
    if (JyxRegistryExW *reg = prg->global.registry.get()) {
        history.saveToRegistry(reg, HKEY_CURRENT_USER, QStringView(kHistoryKey), StringArrayStoreW::kCountStored, 0);
        reg->closeKey();
    }
    QStringList entries;
    history.copyToStrings(entries, 0);
    // Clearing and refilling the box would send change signals for each step. Clearing also
    // empties the edit line, so the address is put back at the end.
    const QSignalBlocker quiet(m_address);
    m_address->clear();
    m_address->addItems(entries);
    m_address->setEditText(address);
    return added;
}

// ---- showing and placing ----

void WebBrowserPanel::placeWebBrowser(uint32_t flags)
{
    if (!m_dock)
        return;
    const bool constructing = prg->vol->runFlags & volatileclass::kConstructingMainWindow;
    // While the main window is being built, a browser whose panel sits on a page is switched off,
    // and the branch below then puts the panel back into its dock.
    if (constructing && shown() && pageOfPanel() > 0)
        ifc().flags1 &= ~viewflags::kWebBrowser;
    if (!shown()) {
        if (!panelVisible())
            return;
        waitStopped();
        // The panel returns to the dock before the dock is hidden, so that the next showing finds
        // it there and no page is left holding it.
        if (pageOfPanel() > 0)
            movePanelToDock();
        m_dock->hide();
        m_form.focusControl(m_form.currentEditView());
        if (QTabWidget *pages = m_form.MainPageControl; pages && pages->currentIndex() != kEditorPage)
            pages->setCurrentIndex(kEditorPage);
        return;
    }
    if (!createWebBrowser()) {
        // Without a view the bit is taken back, or the buttons would show a browser that is on but
        // cannot appear.
        ifc().flags1 &= ~viewflags::kWebBrowser;
        m_form.views().updateViewButtons();
        return;
    }
    if (!panelVisible()) {
        // The notices come when the user shows the panel, not with every
        // start that shows it again.
        if (!m_tipsQueued && !constructing) {
            m_tipsQueued = true;
            volatileclass &vol = *prg->vol;
            vol.queueCommand(q(commandqueue::kPause));
            vol.queueCommand(q(commandqueue::kPause));
            vol.queueCommand(u"-IFACETIPFLAGINTEGRATEDBROWSER"_qs, volatileclass::kQueueOnce);
        }
        if (pageOfPanel() > 0) {
            m_panel->show();
        } else {
            m_dock->show();
            m_dock->raise();
        }
        // Shown at its least size the dock has room for its title and
        // toolbar only.
        maximizePanel();
        m_form.updateInterface(ViewSettings::kBrowserOptions);
        // In preview mode each showing navigates, as the document may have changed while the panel
        // was hidden. In browse mode only an unused view does, so a page already loaded stays.
        if (!(flags & 8) && (previewMode() || !m_used)) {
            m_used = true;
            navigateWebBrowser(QString(), kByMode);
        }
    }
    if (ifc().flags4 & kHideSourceTab)
        showWebBrowserSourceDocument(0x43);
}

// Bit 1 flips the "on" bit, so callers that want a definite state test shown() first. Bit 2 is
// handed on as 8 and suppresses the first navigation: 1 means flip and let the panel navigate, 3
// means flip and leave that to the caller.
void WebBrowserPanel::toggleWebBrowser(uint32_t flags)
{
    if (!running() || !m_form.views().viewApplyEnabled)
        return;
    if (flags & 1)
        ifc().flags1 ^= viewflags::kWebBrowser;
    placeWebBrowser((flags & 2) ? 8 : 0);
    m_form.views().updateBrowserViewButtons();
}

// Switches the browser on for a page of the main page control. Bit 1 selects preview mode first,
// because the navigation that follows goes by mode; bit 2 adds a note on the mode. False means
// that the browser was on already or that views may not be applied now.
bool WebBrowserPanel::showWebBrowserForPage(uint32_t flags)
{
    if (!running())
        return true;
    if (shown() || !m_form.views().viewApplyEnabled)
        return false;
    if (flags & 1)
        ifc().flags2 |= kPreviewMode;
    updateBrowserNavigationHints();
    toggleWebBrowser(1);
    if (flags & 2)
        m_form.setStatusBarText(q(previewMode() ? kPreviewModeNote : kBrowseModeNote), StatusBarMessages::kNavy);
    return true;
}

void WebBrowserPanel::ViewWebBrowserClick()
{
    if (!ready())
        return;
    const int page = pageOfPanel();
    QTabWidget *pages = m_form.MainPageControl;
    // Off, or in the dock: the command is a plain switch. The two cases below are for a panel on a
    // page, where the command goes to that page or back from it and the browser stays on.
    if (!shown() || page < 0) {
        toggleWebBrowser(1);
        return;
    }
    if (pages->currentIndex() == page) {
        // The last editor sheet may be the plain editor page or one of the split pages; before any
        // was recorded, the editor page is used.
        pages->setCurrentWidget(m_form.lastEditorSheet ? m_form.lastEditorSheet : pages->widget(kEditorPage));
        return;
    }
    // The preview is refreshed before its page comes to the front. Switching the page makes
    // pageChanged ask for another refresh, which skipNextRefresh swallows.
    autoRefreshPreview(1);
    skipNextRefresh = true;
    pages->setCurrentIndex(previewMode() ? kPreviewPage : kBrowserPage);
}

void WebBrowserPanel::maximizePanel()
{
    // A floating dock keeps the size the user gave it, and a hidden one has nothing to share out.
    if (!m_dock || m_dock->isFloating() || m_dock->isHidden())
        return;
    const Qt::DockWidgetArea area = m_form.dockWidgetArea(m_dock);
    if (area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea) {
        const int results = m_form.ResultsPanel && m_form.ResultsPanel->isVisible() ? m_form.ResultsPanel->height() : 0;
        // The editors and the dock share their joint height. With 500 for the central widget, 100
        // for the dock and no results panel, the dock gets 600 * 50 / 100 = 300; a visible results
        // panel of 100 brings that to 250.
        m_form.resizeDocks({m_dock}, {(m_form.centralWidget()->height() + m_dock->height() - results) * kBottomShare / 100},
                           Qt::Vertical);
    } else {
        // At the sides the share is taken from the whole form: a width of 1200 gives 540.
        m_form.resizeDocks({m_dock}, {m_form.width() * kSideShare / 100}, Qt::Horizontal);
    }
}

// The panel must be back in its dock before the dock is placed, otherwise an empty dock would be
// shown. Sizing comes last, since maximizePanel does nothing for a floating or hidden dock and
// reads the area from the form.
void WebBrowserPanel::quickDock(Qt::DockWidgetArea area)
{
    if (pageOfPanel() > 0)
        movePanelToDock();
    m_dock->setFloating(false);
    m_form.addDockWidget(area, m_dock);
    m_dock->show();
    maximizePanel();
    prg->vol->queueCommand(u"-MaximizeWebBrowserPanelSPX"_qs);
}

void WebBrowserPanel::undock()
{
    const int page = pageOfPanel();
    QTabWidget *pages = m_form.MainPageControl;
    // Read before the panel moves, because pageOfPanel() gives -1 afterwards. Only if the panel's
    // page was in front does the form go back to an editor sheet, as the user would otherwise be
    // left on an empty page.
    const bool onActivePage = page > 0 && pages->currentIndex() == page;
    if (page > 0)
        movePanelToDock();
    m_dock->setFloating(true);
    m_dock->show();
    if (onActivePage)
        pages->setCurrentWidget(m_form.lastEditorSheet ? m_form.lastEditorSheet : pages->widget(kEditorPage));
}

// Takes the panel out of the dock, or from the other page, into the sheet of the given page.
// Nothing happens if it is there already or the sheet is not found.
void WebBrowserPanel::movePanelToPage(int page)
{
    QWidget *target = m_form.namedChild<QWidget *>(page == kPreviewPage ? u"PreviewDock"_qs : u"BrowserDock"_qs);
    if (!target || target->isAncestorOf(m_panel))
        return;
    // An empty widget takes the panel's place in the dock until movePanelToDock deletes it. When
    // the panel comes from the other page, the dock has its placeholder already.
    if (m_dock->widget() == m_panel)
        m_dock->setWidget(new QWidget);
    m_dock->hide();
    target->layout()->addWidget(m_panel);
    // A browser that is off stays hidden on the page until placing it shows
    // it and makes its first navigation.
    m_panel->setVisible(shown());
    m_form.updateInterface(ViewSettings::kBrowserOptions);
}

void WebBrowserPanel::movePanelToDock()
{
    if (m_dock->widget() == m_panel)
        return;
    // Fetched before setWidget, after which the dock would answer with the panel. setWidget does
    // not delete the widget it replaces, so that is done here.
    QWidget *placeholder = m_dock->widget();
    m_dock->setWidget(m_panel);
    delete placeholder;
    m_panel->show();
}

// Stops a load in progress and waits for it to end; an idle view costs nothing. The view may be
// gone afterwards, so callers that go on to use it must test m_view again.
void WebBrowserPanel::waitStopped()
{
    if (m_view && m_view->isLoading())
        pumpWebBrowser(m_control.get(), kPumpStopBusy);
}

void WebBrowserPanel::applyBrowserOptions()
{
    if (!m_dock || !running())
        return;
    // The dock can still be marked as floating while the panel is on a page, so both are asked.
    const bool floating = m_dock->isFloating() && pageOfPanel() < 0;
    // The panel's own status bar serves a floating window only. Otherwise statusTextChanged writes
    // to the main form's status bar.
    m_status->setVisible(panelVisible() && floating && (ifc().flags3 & kOwnStatusBar));
    // This also brings the dock back: the handler runs on each change of the application's state,
    // and an active application makes it visible again.
    if (floating && shown() && (ifc().flags3 & kHideWhenInactive))
        m_dock->setVisible(QGuiApplication::applicationState() == Qt::ApplicationActive);
    QTabWidget *pages = m_form.MainPageControl;
    // The browser page without the panel would be empty, so the form returns to the last editor
    // sheet.
    if (pages && pages->currentIndex() == kBrowserPage && (!shown() || pageOfPanel() < 0))
        pages->setCurrentWidget(m_form.lastEditorSheet ? m_form.lastEditorSheet : pages->widget(kEditorPage));
}

// ---- navigating ----

bool WebBrowserPanel::canPreviewAddress(const QString &address) const
{
    return browserpolicy::canPreviewAddress(address, prg->cfg->browserPreviewExtensions.toQString());
}

namespace {

// The address the preview copy's relative links are resolved against: the
// document's file, or the (final) address of a page from the web; empty for
// a document that has neither.
QString previewBase(const fileinfoclass &doc)
{
    if (doc.hasDiskFile)
        return QUrl::fromLocalFile(doc.path.toQString()).toString();
    if (!doc.isFromWeb())
        return QString();
    const QUrl page(doc.getEffectiveURLOrPath().toQString());
    const bool web = page.scheme() == u"http" || page.scheme() == u"https";
    return web && page.isValid() ? page.toString(QUrl::FullyEncoded) : QString();
}

} // namespace

// The flags select the tests, and with none of them any document passes. A document without a file
// on disk passes the extension test as well, since it has no file name to judge by.
bool WebBrowserPanel::canPreviewDocument(fileinfoclass *doc, uint32_t flags) const
{
    if (!doc)
        return false;
    if ((flags & kNeedsLines) && !doc->hasLines())
        return false;
    if (!(flags & kByExtension))
        return true;
    if (!doc->hasDiskFile || doc->path.isEmpty())
        return true;
    return browserpolicy::extensionListed(browserpolicy::previewExtension(doc->path.toQString()),
                                          prg->cfg->browserPreviewExtensions.toQString());
}

QString WebBrowserPanel::writePreviewCopy(fileinfoclass *doc, bool skipInUse, bool *inUse)
{
    SaveRequest request;
    request.fileInfo = doc;
    // The copy is written in the code page and with the signature the editor uses for the
    // document, so the browser reads the same encoding that a saved file would have.
    request.codePage = doc->editorCodePage;
    request.signature = doc->editorUsesSignature;
    request.mode = SaveRequest::kBrowserCopy;
    // The copy lives in the private temporary folder: its links find what
    // they point to beside the document, or on the server a page from the
    // web came from.
    if (doc->isMarkupType())
        request.baseHref = previewBase(*doc);
    const int result = saveDocumentToFile(request);
    // 1 means that the copy is in use and was not replaced. A caller that would skip a current
    // page gets the earlier copy's path, to compare it with what is shown; others get an empty
    // string, which ends in kNoUrl.
    if (result == 1) {
        *inUse = true;
        return skipInUse ? m_previewCopy : QString();
    }
    if (result < 0)
        return QString();
    // Remembered for allowNavigation, which lets the view open this local file and refuses other
    // documents.
    m_previewCopy = doc->browserCopyPath.toQString();
    return m_previewCopy;
}

// Works out a target and loads it. The target starts as url; the preview copy, the address box and
// the documentation folder each replace it when their flag is set, the later ones winning. kByMode
// ignores all that and calls again with the set of flags that suits the current mode.
int WebBrowserPanel::navigateWebBrowser(const QString &url, uint32_t flags)
{
    if (flags & kByMode)
        return navigateWebBrowser(url, previewMode() ? 0xF : 0x11);
    // Switches the browser on if it is off. The 3 keeps placeWebBrowser from navigating, as this
    // call is about to do so.
    if (!(flags & kKeepOff) && !shown())
        toggleWebBrowser(3);
    QString target = url;
    if (flags & kPreviewCurrent) {
        fileinfoclass *doc = m_form.getCurrentFileInfo();
        if (!doc || !doc->hasLines())
            return kCannotPreview;
        bool inUse = false;
        target = writePreviewCopy(doc, flags & kSkipCurrent, &inUse);
        // documentSelected and documentSaved compare against this document. If no copy could be
        // written it is null, so selecting the document again makes another attempt.
        m_previewed = target.isEmpty() ? nullptr : doc;
        m_previewedPath = doc->hasDiskFile ? doc->path.toQString() : QString();
        // This mapping applies to the navigated address only. If the engine offers no mapping
        // function or returns nothing for the path, the file path stays.
        if (!target.isEmpty() && (ifc().flags5 & kPathMapping) && (ifc().flags5 & kMapNavigatedOnly) &&
            pyx.PYXGetString5W) {
            const StrStoreW path(target);
            if (const char16_t *mapped = pyx.PYXGetString5W(id::kPathToUrl, path.getString()); mapped && *mapped)
                target = QString::fromUtf16(mapped);
        }
        if (!target.isEmpty() && (flags & kSkipCurrent)) {
            const QString present = m_view ? locationText(m_view->url()) : QString();
            // The view shows this target already, or the copy could not be replaced because it is
            // in use. Nothing is loaded, and the caller decides whether a reload is needed.
            if (inUse || present.compare(target, Qt::CaseInsensitive) == 0)
                return kAlreadyCurrent;
        }
    }
    if (flags & kFromAddressBox)
        target = m_address->currentText().trimmed();
    if (flags & kDocumentationPage)
        target = prg->vol->documentationFolder.toQString() + u'/' + url;
    // Reached with an empty address box, and also when the preview copy could not be written.
    if (target.isEmpty())
        return kNoUrl;
    const bool navigable = canPreviewAddress(target);
    if (m_view && navigable) {
        if (!(flags & kNoStop)) {
            waitStopped();
            if (!m_view)
                return kControlGone;
        }
        // A view that is still loading, because kNoStop was given or the wait did not end the
        // load, is left alone. The new address is not kept for later.
        if (!m_view->isLoading()) {
            if (!panelVisible()) {
                int32_t ready = 0;
                waitForWebBrowserReady(m_control.get(), ready);
                if (!m_view)
                    return kControlGone;
            }
            m_lastNavigatedUrl = target;
            m_view->load(browserpolicy::addressToUrl(target));
        }
    }
    m_used = true;
    if ((flags & kFillAddressBox) && navigable)
        m_address->setEditText(target);
    if ((flags & kRestartTimer) && navigable && m_timer)
        m_timer->start();
    return kNavigated;
}

// The view asks this before each navigation. Addresses other than local files, the preview copy
// and help pages pass. Links from the main frame to the previewed document or to another file that
// can be previewed are refused here but followed in a different way; what remains is refused, with
// a message for the main frame only.
bool WebBrowserPanel::allowNavigation(const QUrl &url, bool mainFrame)
{
    if (browserpolicy::navigationAllowed(url, m_previewCopy) || qx::platform::isHelpPage(url))
        return true;
    // A link to a place in the previewed document itself goes to the copy.
    if (mainFrame && !m_previewedPath.isEmpty() && url.isLocalFile() && url.toLocalFile() == m_previewedPath) {
        // A link to "chapter" within the document is turned into the copy's URL with the same
        // "#chapter".
        QUrl copy = QUrl::fromLocalFile(m_previewCopy);
        copy.setFragment(url.fragment());
        // Queued, because the view is still waiting for the answer to the navigation it asked
        // about; a load from inside that question would start before it is settled.
        QMetaObject::invokeMethod(this, [this, copy] {
            if (m_view)
                m_view->load(copy);
        }, Qt::QueuedConnection);
        return false;
    }
    // A link of the previewed document (a report's pages) to a file that can
    // be previewed: the file is opened in the editor and previewed in turn,
    // through its own copy, never shown from its place.
    if (mainFrame && m_previewed && previewMode() && url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() &&
        canPreviewAddress(url.toLocalFile())) {
        const QString path = url.toLocalFile();
        const QString fragment = url.fragment();
        QMetaObject::invokeMethod(this, [this, path, fragment] { followPreviewLink(path, fragment); },
                                  Qt::QueuedConnection);
        return false;
    }
    if (mainFrame)
        m_form.setStatusBarText(q(kRefusedFile) + url.toLocalFile(), StatusBarMessages::kRed);
    return false;
}

void WebBrowserPanel::followPreviewLink(const QString &path, const QString &fragment)
{
    if (!running() || !m_view)
        return;
    // A negative result means that the file was not opened. The test after it makes sure that the
    // current document really is that file, since the preview shows whichever document is current.
    if (m_form.openFileWithFlags(path, -1, 0) < 0)
        return;
    const fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc || doc->path.toQString() != path)
        return;
    // Selecting the tab previews it without waiting, and the link the view
    // refused may keep it busy a moment longer, so that preview can be
    // skipped: it is asked once more, waiting, unless the view shows it.
    navigateWebBrowser(QString(), kKeepOff | kFillAddressBox | kRestartTimer | kPreviewCurrent | kSkipCurrent);
    if (fragment.isEmpty() || m_previewCopy.isEmpty())
        return;
    // By now m_previewCopy is the copy of the newly opened document, so the fragment is looked up
    // in the right page.
    QUrl place = QUrl::fromLocalFile(m_previewCopy);
    place.setFragment(fragment);
    m_view->load(place);
}

void WebBrowserPanel::refreshWebBrowser(uint32_t flags)
{
    if (!m_view)
        return;
    // A guarded pointer, as the widget may be deleted during the wait.
    QPointer<QWidget> focus = QApplication::focusWidget();
    waitStopped();
    if (!m_view)
        return;
    if (!m_view->isLoading()) {
        // Tells loadFinished that this load is a refresh. Without it the unchanged location would
        // be taken for a repeated event and the source document would keep the old text.
        m_refreshPending = true;
        m_view->reload();
    }
    if ((flags & 1) && focus)
        focus->setFocus();
}

// In preview mode a refresh writes a new copy of the current document and navigates to it, since
// reloading the old copy would show old text. In browse mode, for the source document itself, or
// if that navigation fails, the view just reloads what it has.
void WebBrowserPanel::WBRefreshBtnClick()
{
    if (!m_used || !m_view)
        return;
    QPointer<QWidget> focus = QApplication::focusWidget();
    {
        WindowControl busy(WindowControl::kScreenCursor, nullptr);
        busy.setBusyCursor();
        fileinfoclass *doc = m_form.getCurrentFileInfo();
        bool navigated = false;
        if (previewMode() && doc && !(doc->flags & fileinfoclass::kBrowserSource) &&
            canPreviewDocument(doc, kByExtension | kNeedsLines))
            navigated = navigateWebBrowser(QString(), 0x10F) == kNavigated;
        if (!navigated)
            refreshWebBrowser(0);
    }
    if (focus)
        focus->setFocus();
    // Starts the interval anew, so that a tick due at this moment does not repeat the refresh at
    // once.
    if (previewMode() && (ifc().flags2 & kAutoRefresh) && m_timer)
        m_timer->start();
}

// Asked by the timer with 0 and by page switches with 1. Bit 1 overrides only the automatic
// refresh option and the test for the page being in front; all the other conditions hold for both.
// True means that a refresh was asked for.
bool WebBrowserPanel::autoRefreshPreview(uint32_t flags)
{
    if (!m_used || m_form.engineDialogDepth > 0 || !m_view)
        return false;
    // Swallows exactly one request, from whichever caller comes next.
    if (skipNextRefresh) {
        skipNextRefresh = false;
        return false;
    }
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc || (doc->flags & fileinfoclass::kBrowserSource) || !shown() || !previewMode())
        return false;
    if (!(ifc().flags2 & kAutoRefresh) && !(flags & 1))
        return false;
    if (!canPreviewDocument(doc, kByExtension | kNeedsLines))
        return false;
    // No refresh while another application is in front, or, by the next test, while a Batch Wizard
    // window is the active one.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    if (QWidget *active = QApplication::activeWindow(); active && active->objectName().startsWith(u"BatchWizard"_qs))
        return false;
    // On a page that is not in front nobody would see the result, so the timer leaves it; a page
    // switch refreshes it instead.
    if (!(flags & 1) && pageOfPanel() > 0 && m_form.MainPageControl->currentIndex() != pageOfPanel())
        return false;
    const uint64_t now = tickCount64();
    // At most one refresh per second: after one at tick 5000, a request at 5600 is refused and one
    // at 6000 goes ahead. m_previewRefreshed lets the first through, when there is no earlier tick
    // to measure from.
    if (m_previewRefreshed && now - m_lastRefreshTick < 1000)
        return false;
    if (m_view->isLoading())
        return false;
    WBRefreshBtnClick();
    // The tick taken before the refresh is stored, so the time spent refreshing counts towards the
    // second.
    m_lastRefreshTick = now;
    m_previewRefreshed = true;
    return true;
}

void WebBrowserPanel::WBGoButtonClick()
{
    if (!running())
        return;
    const QString address = m_address->currentText().trimmed();
    // A failure to store the address is reported, but the navigation still takes place.
    if (!addToHistory(address))
        m_form.showMessageBox(u"addString() Error"_qs, u"PYX Quillox: Error"_qs, DocumentsPort::kBoxError,
                              u"Error"_qs, QString());
    m_form.setStatusBarText(u"Navigating to: "_qs + address, StatusBarMessages::kNavy);
    navigateWebBrowser(address, 0);
}

void WebBrowserPanel::openInBrowseMode(const QString &url)
{
    if (!running() || url.isEmpty())
        return;
    // Preview mode goes off before anything is loaded; otherwise the next refresh would replace
    // the page with the current document. The address then goes through the box, so that it enters
    // the history like a typed one.
    setPreviewMode(false);
    if (!shown())
        toggleWebBrowser(3);
    if (!m_view)
        return;
    m_address->setEditText(url);
    WBGoButtonClick();
}

// Opens the file in the editor and shows it through its preview copy. False means that the file
// was not previewed, and the caller can deal with the path in another way. The mode changes only
// after the file is known to be the current document, so an earlier refusal leaves the browser as
// it was.
bool WebBrowserPanel::previewPageInstead(const QString &path)
{
    if (!ready() || !QFileInfo(path).isFile() || !canPreviewAddress(path))
        return false;
    if (m_form.openFileWithFlags(path, -1, 0) < 0)
        return false;
    const fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc || doc->path.toQString() != path)
        return false;
    setPreviewMode(true);
    if (!shown())
        toggleWebBrowser(3);
    if (!m_view)
        return false;
    navigateWebBrowser(QString(), kKeepOff | kFillAddressBox | kRestartTimer | kPreviewCurrent);
    // Asked for from another window (the Batch Wizard's Ctrl+R).
    m_form.raise();
    m_form.activateWindow();
    return true;
}

bool WebBrowserPanel::showHelpPage(const QUrl &url)
{
    if (!ready() || !qx::platform::isHelpPage(url))
        return false;
    if (!shown())
        toggleWebBrowser(3);
    if (!m_view)
        return false;
    // The preview's refresh would replace the page; selecting a document
    // previews it again.
    if (m_timer)
        m_timer->stop();
    waitStopped();
    if (!m_view)
        return false;
    // If the panel lives on a page, that page comes to the front, as the help would otherwise load
    // out of sight.
    if (const int page = pageOfPanel(); page > 0 && m_form.MainPageControl)
        m_form.MainPageControl->setCurrentIndex(page);
    m_used = true;
    m_view->load(url);
    m_address->setEditText(locationText(url));
    m_form.raise();
    m_form.activateWindow();
    return true;
}

void WebBrowserPanel::startupNavigate()
{
    // Does nothing in a quiet run, when the browser is off, or if its view could not be made.
    if (!shown() || (prg->vol->runFlags & volatileclass::kQuietRun) || !m_view)
        return;
    m_form.setStatusBarText(u"Navigating to location with web browser..."_qs, 0);
    navigateWebBrowser(QString(), kByMode);
}

// ---- the page's source ----

void WebBrowserPanel::loadFinished(bool)
{
    if (!running() || !m_view)
        return;
    formdocs::debugLog(u"Web browser: page shown at "_qs + QString::number(m_view->width()) + u"x"_qs +
                       QString::number(m_view->height()));
    // The program's own help is read, not worked on: no source document.
    if (qx::platform::isHelpPage(m_view->url())) {
        m_refreshPending = false;
        return;
    }
    QPointer<QWidget> focus = QApplication::focusWidget();
    // The pending mark is read and cleared before the source is handled, so it counts for one load
    // only.
    const int mode = m_refreshPending ? kAfterRefresh : kFromLoadEvent;
    m_refreshPending = false;
    JyxWBDocumentComplete(mode);
    // Filling the source document can move the focus; it goes back to the widget that had it, if
    // that still exists.
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus();
}

// Finds the document marked as browser source. If there is none, bit 1 has one created unless bit
// 2 is set as well. A new document gives the index -1, so a caller that wants the position must
// allow for that.
fileinfoclass *WebBrowserPanel::findWebBrowserSourceDocument(int *index, uint32_t flags)
{
    OpenDocumentList &docs = prg->vol->openDocuments;
    for (uint32_t i = 0; i < docs.logicalLength(); ++i) {
        fileinfoclass *doc = docs.items[i];
        if (doc && (doc->flags & fileinfoclass::kBrowserSource)) {
            if (index)
                *index = int(i);
            return doc;
        }
    }
    if (!(flags & 1) || (flags & 2))
        return nullptr;
    AddNewFileTabParmClass parm;
    // In preview mode the new document is not selected. It would otherwise become the current one
    // and take the place of the document being previewed.
    parm.flags = openflags::kBrowserSource | (previewMode() ? openflags::kDoNotSelect : 0);
    if (m_form.AddNewFileTab(parm) < 0 || !parm.document)
        return nullptr;
    if (index)
        *index = -1;
    return parm.document;
}

// Bit 2 works only on an existing source document and applies the option to hide its tab; without
// it the document is created when missing. Bit 1 leaves a document that is already current alone,
// and 0x40 keeps the main page from switching. So 0x43 hides an existing tab quietly, and 0
// creates and selects.
int WebBrowserPanel::showWebBrowserSourceDocument(uint32_t flags)
{
    fileinfoclass *doc = findWebBrowserSourceDocument(nullptr, (flags & 2) ? 2 : 1);
    if (!doc)
        return (flags & 2) ? 2 : -1;
    if ((flags & 1) && doc == m_form.getCurrentFileInfo())
        return 1;
    uint32_t select = (flags & 0x40) ? selectflags::kNoPageSwitch : 0;
    if ((flags & 2) && (ifc().flags4 & kHideSourceTab))
        select |= selectflags::kHide | selectflags::kNested;
    return m_form.selectTab(nullptr, doc, static_cast<uint32_t *>(nullptr), select);
}

// Decides what a finished load means for the source document. The checks run from the cheapest to
// the one that may wait, and each has its own result code. The source itself is read from the
// local file, fetched again for http and https, and left empty for other schemes such as
// "about:blank".
int WebBrowserPanel::JyxWBDocumentComplete(int mode)
{
    if (!running())
        return kShuttingDown;
    // Callers must have tested the view; loadFinished does.
    if (!m_view)
        throw JyxException(std::u16string_view(u"TPYXQEForm::JyxWBDocumentComplete(): WB is NULL"));
    if (!shown())
        return kNotShown;
    if (mode == kFromLoadEvent && m_view->isLoading())
        return kStillBusy;
    if (mode == kAfterRefresh) {
        // After a refresh the view may not have settled yet, so this waits for it, where a plain
        // load event would have returned kStillBusy.
        pumpWebBrowser(m_control.get(), kPumpWait);
        if (!m_view)
            return kSourceLoaded;
    }
    if (m_view->isLoading())
        return kNotReady;
    const QUrl url = m_view->url();
    const QString location = locationText(url);
    if (location.isEmpty())
        return kNoLocation;
    m_address->setEditText(location);
    if (!findWebBrowserSourceDocument(nullptr, 1)) {
        m_form.showMessageBox(u"JyxWBDocumentComplete(): fileinfo is NULL"_qs, u"PYX Quillox: Error"_qs,
                              DocumentsPort::kBoxError, u"fileinfo is NULL"_qs, QString());
        return kNoSourceDocument;
    }
    // A page with frames completes once per frame.
    if (location == lastBrowserSourceLocation && mode != kAfterRefresh)
        return kSourceLoaded;
    lastBrowserSourceLocation = location;
    // Makes the answer to any fetch still under way out of date, also when the new page is a local
    // file and needs no fetch.
    ++m_loadSerial;
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            m_form.setStatusBarText(u"Error loading browser source. More: "_qs + file.errorString() + u'.',
                                    StatusBarMessages::kRed);
            return kNoSource;
        }
        // pageOrigin later puts the document's own path in place of the copy's, so the source
        // document does not point to the temporary file.
        continueSourceLoad(location, file.readAll());
        return kSourceLoaded;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http"_qs || scheme == u"https"_qs) {
        fetchSource(url.toString());
        return kSourceLoaded;
    }
    continueSourceLoad(location, QByteArray());
    return kSourceLoaded;
}

void WebBrowserPanel::fetchSource(const QString &location)
{
    // The body the server sends, fetched again: what the browser shows is
    // its own rebuilt document, not the page's bytes.
    m_fetch = std::make_unique<qx::platform::HttpClient>();
    auto *client = m_fetch.get();
    client->setReceiveStream(std::make_unique<QBuffer>());
    client->receiveStream()->open(QIODevice::WriteOnly);
    // Copied into the callback: if fetch 4 is answered after page 5 has completed, 4 no longer
    // equals m_loadSerial and the body is dropped.
    const uint64_t serial = m_loadSerial;
    client->onRequestDone = [this, client, location, serial](qx::platform::HttpClient &, int error) {
        QByteArray body;
        if (auto *buffer = qobject_cast<QBuffer *>(client->receiveStream()))
            body = buffer->data();
        const QString reason = client->reasonPhrase();
        // The client is released after its event.
        m_fetch.release()->deleteLater();
        if (serial != m_loadSerial || !running())
            return;
        if (error != qx::platform::HttpClient::kErrorNone) {
            m_form.setStatusBarText(u"Error loading browser source. More: "_qs + reason + u'.', StatusBarMessages::kRed);
            return;
        }
        continueSourceLoad(location, body);
    };
    const WebFetchSettings &settings = webFetchSettings();
    qx::platform::HttpClient::Request request;
    request.url = location;
    request.caFile = settings.extraTrustedCertificates;
    request.maxBodyBytes = settings.maxBodyBytes;
    // The settings count in seconds, the request in milliseconds: 30 becomes 30000.
    request.timeoutMs = settings.timeoutSeconds * 1000;
    request.connectTimeoutMs = settings.connectTimeoutSeconds * 1000;
    if (!client->start(request)) {
        m_form.setStatusBarText(u"Error loading browser source. More: "_qs + client->reasonPhrase() + u'.',
                                StatusBarMessages::kRed);
        m_fetch.reset();
    }
}

// Puts the bytes into the source document and gives it the page's location. This ends the local,
// the fetched and the empty case alike. A failed load still sets the location, but is not
// validated.
void WebBrowserPanel::continueSourceLoad(const QString &location, const QByteArray &bytes)
{
    fileinfoclass *doc = findWebBrowserSourceDocument(nullptr, 1);
    if (!doc)
        return;
    if (doc->isModified()) {
        // The user's edits stay, in an ordinary document.
        doc->setURL(StrStoreW(doc->baseLocation));
        doc->baseLocation.clear();
        doc->path.clear();
        doc->hasDiskFile = false;
        // Without the source mark the document is no longer found by the search, so the next line
        // gets a new, empty source document for this page.
        doc->setBrowserSourceMode(false);
        m_form.UpdateTabName(nullptr, doc);
        doc = findWebBrowserSourceDocument(nullptr, 1);
        if (!doc)
            return;
    }
    bool failed = false;
    // The code page found for the previous page must not be applied to this one.
    doc->editorCodePage = -1;
    if (doc->loadFileFromBytes(bytes) < 0) {
        failed = true;
        QString text = u"Error loading browser source."_qs;
        if (!doc->loadErrors.isEmpty())
            text += u" More: "_qs + doc->loadErrors.toQString() + u'.';
        m_form.setStatusBarText(text, StatusBarMessages::kRed);
    }
    doc->flags &= ~fileinfoclass::kBaseLocationPinned;
    doc->setLocationFromBrowser(StrStoreW(pageOrigin(location)), false);
    doc->assignScheme();
    m_form.setFileSaved(doc);
    m_form.updateOpenedDocumentsList(doc, 4);
    m_form.refreshCaption(0);
    // Events run here can close the form or change the mode, so running() and the mode are asked
    // after this and not before.
    QCoreApplication::processEvents();
    if (failed || !running() || previewMode() || !(ifc().flags2 & kAutoValidate))
        return;
    // A blank page (the start page "about:blank") has nothing to check; the
    // validator would only say so in a box.
    if (!doc->document || linesAreBlank(doc->document))
        return;
    // 0x41 selects the source document unless it is current already, and does not switch the main
    // page.
    showWebBrowserSourceDocument(0x41);
    m_form.ValidateIt(nullptr, doc, -1, 0x41);
}

// ---- events of the view ----

void WebBrowserPanel::updateCommandStates()
{
    if (!m_view)
        return;
    CommandRegistry &c = m_form.commands();
    c.setEnabled(cmd::WBStopBtn, m_view->isLoading());
    // In preview mode Back and Forward step through the documents and stay enabled; the view's own
    // history has no say in them then.
    if (!previewMode()) {
        c.setEnabled(cmd::WBBackBtn, m_view->canGoBack());
        c.setEnabled(cmd::WBForwardBtn, m_view->canGoForward());
    }
}

void WebBrowserPanel::statusTextChanged(const QString &text)
{
    if (!shown())
        return;
    // The same condition as in applyBrowserOptions: only a floating panel shows a status bar of
    // its own.
    if (m_dock->isFloating() && pageOfPanel() < 0)
        m_status->showMessage(text);
    else
        m_form.setStatusBarText(text, 0);
}

void WebBrowserPanel::pageTitleChanged(const QString &title)
{
    if (!shown())
        return;
    // A page of the program's own (a report) names the program already.
    const bool named = title.endsWith(q(kCaptionSuffix));
    // An empty title gives the plain panel caption; others get the program's suffix once.
    m_dock->setWindowTitle(title.isEmpty() ? q(kPanelCaption) : named ? title : title + q(kCaptionSuffix));
}

// Gives Back and Forward the captions and states of the current mode. It must run after each
// change of the mode bit. In browse mode without a view both are disabled.
void WebBrowserPanel::updateBrowserNavigationHints()
{
    CommandRegistry &c = m_form.commands();
    QAction *back = c.action(cmd::WBBackBtn);
    QAction *forward = c.action(cmd::WBForwardBtn);
    if (!back || !forward)
        return;
    if (previewMode()) {
        back->setText(u"Preview Previous Document"_qs);
        forward->setText(u"Preview Next Document"_qs);
        c.setEnabled(cmd::WBBackBtn, true);
        c.setEnabled(cmd::WBForwardBtn, true);
        return;
    }
    back->setText(u"Back"_qs);
    forward->setText(u"Forward"_qs);
    c.setEnabled(cmd::WBBackBtn, m_view && m_view->canGoBack());
    c.setEnabled(cmd::WBForwardBtn, m_view && m_view->canGoForward());
}

// Changes the bit and the two buttons only. The page shown stays until the caller navigates.
void WebBrowserPanel::setPreviewMode(bool on)
{
    if (on)
        ifc().flags2 |= kPreviewMode;
    else
        ifc().flags2 &= ~kPreviewMode;
    updateBrowserNavigationHints();
}

// ---- callers elsewhere ----

void WebBrowserPanel::documentSelected(fileinfoclass *doc, bool changed)
{
    if (changed && (ifc().flags4 & kHideSourceTab))
        showWebBrowserSourceDocument(0x43);
    if (!doc || !shown() || !previewMode() || !m_view || (doc->flags & fileinfoclass::kBrowserSource) ||
        !isWebBrowserShowing() || doc == m_previewed || !canPreviewDocument(doc, kByExtension | kNeedsLines))
        return;
    navigateWebBrowser(QString(), 0x8F);
}

// Only a successful save (result 0) with none of the three excluded flags refreshes the preview,
// and only for the document that is being previewed.
void WebBrowserPanel::documentSaved(fileinfoclass *doc, int result, uint32_t flags)
{
    if (result != 0 || (flags & (0x10 | 0x20 | 0x80)) || !doc || doc != m_previewed || !shown() || !previewMode() ||
        (doc->flags & fileinfoclass::kBrowserSource) || !(ifc().flags2 & kRefreshAfterSave) || !m_view)
        return;
    // The copy usually keeps its path, so the navigation finds its target already shown and
    // returns kAlreadyCurrent although the text is new. The reload then shows it, and bit 1 gives
    // the focus back to the editor.
    if (navigateWebBrowser(QString(), kPreviewCurrent | kSkipCurrent) == kAlreadyCurrent && panelVisible())
        refreshWebBrowser(1);
}

// ---- commands ----

void WebBrowserPanel::bindCommands()
{
    // Wraps a command so that it is ignored before the main window is ready and after the form has
    // stopped running.
    auto readyOnly = [this](std::function<void()> f) {
        return [this, f] {
            if (ready())
                f();
        };
    };
    // For options that are merely read when they matter: the bit is flipped and nothing else has
    // to be updated.
    auto toggle = [](uint32_t interfaceclass::*word, uint32_t bit) { return [word, bit] { ifc().*word ^= bit; }; };
    const CommandBinding bindings[] = {
        {cmd::ViewWebBrowser, [this] { ViewWebBrowserClick(); }},
        {cmd::WBBackBtn,
         [this] {
             if (previewMode())
                 m_form.ViewPreviousDocumentClick(m_form.commands().action(cmd::WBBackBtn));
             else if (m_view)
                 m_view->back();
         }},
        {cmd::WBForwardBtn,
         [this] {
             if (previewMode())
                 m_form.ViewNextDocumentClick(m_form.commands().action(cmd::WBForwardBtn));
             else if (m_view)
                 m_view->forward();
         }},
        {cmd::WBStopBtn,
         [this] {
             if (m_view)
                 m_view->stop();
         }},
        {cmd::WBRefreshBtn, [this] { WBRefreshBtnClick(); }},
        {cmd::WBGoButton, [this] { WBGoButtonClick(); }},
        {cmd::ViewWBSourceBtn, readyOnly([this] {
             // With 0 the source document is created if there is none. A negative result means
             // that it could not be, and the page is then not changed.
             if (showWebBrowserSourceDocument(0) >= 0 && m_form.MainPageControl)
                 m_form.MainPageControl->setCurrentIndex(kEditorPage);
         })},
        {cmd::WBOptionsPreview, readyOnly([this] {
             // From the browser page the change is made by switching pages. pageChanged moves the
             // panel and triggers this same command again; pageOfPanel() is then kPreviewPage, so
             // the second pass goes on to set the mode and navigate.
             if (pageOfPanel() == kBrowserPage) {
                 m_form.MainPageControl->setCurrentIndex(kPreviewPage);
                 return;
             }
             setPreviewMode(true);
             navigateWebBrowser(QString(), 0xF);
         })},
        {cmd::WBOptionsBrowse, readyOnly([this] {
             // The mirror image of the preview command: the page switch triggers this command a
             // second time, and that pass sets the mode. The page on view stays, as nothing is
             // navigated.
             if (pageOfPanel() == kPreviewPage) {
                 m_form.MainPageControl->setCurrentIndex(kBrowserPage);
                 return;
             }
             setPreviewMode(false);
         })},
        {cmd::WBOptionsAutoRefresh, toggle(&interfaceclass::flags2, kAutoRefresh)},
        {cmd::WBOptionsAutoValidate, toggle(&interfaceclass::flags2, kAutoValidate)},
        {cmd::WBOptionsStatusBar,
         [this] {
             ifc().flags3 ^= kOwnStatusBar;
             m_form.updateInterface(ViewSettings::kBrowserOptions);
         }},
        {cmd::WBOptionsHideWhenInactive,
         [this] {
             ifc().flags3 ^= kHideWhenInactive;
             m_form.updateInterface(ViewSettings::kBrowserOptions);
         }},
        {cmd::WBOptionsSilentMode,
         [this] {
             ifc().flags5 ^= kSilent;
             if (m_view)
                 m_view->setSilent(ifc().flags5 & kSilent);
         }},
        {cmd::WBOptionsPathMappingEnable,
         [this] {
             ifc().flags5 ^= kPathMapping;
             WBRefreshBtnClick();
         }},
        {cmd::WBOptionsPathMappingInternalLinks,
         [this] {
             // The two kinds of mapping exclude each other through one bit. The page is refreshed
             // only while mapping is on, since the choice changes nothing otherwise.
             ifc().flags5 &= ~kMapNavigatedOnly;
             if (ifc().flags5 & kPathMapping)
                 WBRefreshBtnClick();
         }},
        {cmd::WBOptionsPathMappingNavUrl,
         [this] {
             ifc().flags5 |= kMapNavigatedOnly;
             if (ifc().flags5 & kPathMapping)
                 WBRefreshBtnClick();
         }},
        {cmd::WBOptionsPathMappingOptions,
         readyOnly([this] { openValidatorOptions(m_form.mainWindowHandle(), kPathMappingOptionsPage); })},
        {cmd::WBOptionsQuickDockBottom, [this] { quickDock(Qt::BottomDockWidgetArea); }},
        {cmd::WBOptionsQuickDockLeft, [this] { quickDock(Qt::LeftDockWidgetArea); }},
        {cmd::WBOptionsQuickDockRight, [this] { quickDock(Qt::RightDockWidgetArea); }},
        {cmd::WBOptionsQuickDockTab,
         [this] { m_form.MainPageControl->setCurrentIndex(previewMode() ? kPreviewPage : kBrowserPage); }},
        {cmd::WBOptionsQuickDockUndock, [this] { undock(); }},
        {cmd::WBOptionsFind, readyOnly([this] { findOnPage(); })},
        {cmd::WBOptionsPrint, [this] { printPage(); }},
        {cmd::WBOptionsClearHistory,
         [this] {
             // The empty list is written to the registry as well, or the old addresses would come
             // back at the next start.
             ifc().webBrowserAddresses.clear();
             if (JyxRegistryExW *reg = prg->global.registry.get()) {
                 ifc().webBrowserAddresses.saveToRegistry(reg, HKEY_CURRENT_USER, QStringView(kHistoryKey),
                                                          StringArrayStoreW::kCountStored, 0);
                 reg->closeKey();
             }
             m_address->clear();
             m_form.setStatusBarText(u"Cleared integrated web browser history."_qs, StatusBarMessages::kGreen);
         }},
        {cmd::WBHelpBtn,
         [this] {
             if (pyx.PYXDisplayHelpW)
                 pyx.PYXDisplayHelpW(m_form.mainWindowHandle(), kHelpId, kHelpTopic, 0);
         }},
        {cmd::WBOptionsQuickHelp, [this] { quickHelp(); }},
        {cmd::ResultsPopupOpenLinkInBrowser, [this] { openInBrowseMode(m_form.linksTab().selectedLinkUrl()); }},
    };
    CommandRegistry &c = m_form.commands();
    c.bind(bindings);
    setupOptionsMenu();
}

void WebBrowserPanel::setupOptionsMenu()
{
    CommandRegistry &c = m_form.commands();
    // The items are made checkable once, here; which of them are ticked is worked out by
    // checkOptionItems each time one of the three menus opens, because the state also changes
    // through docking, pages and other commands.
    for (const char *name :
         {cmd::WBOptionsPreview, cmd::WBOptionsBrowse, cmd::WBOptionsAutoRefresh, cmd::WBOptionsAutoValidate,
          cmd::WBOptionsStatusBar, cmd::WBOptionsHideWhenInactive, cmd::WBOptionsSilentMode,
          cmd::WBOptionsPathMappingEnable, cmd::WBOptionsPathMappingInternalLinks, cmd::WBOptionsPathMappingNavUrl,
          cmd::WBOptionsQuickDockBottom, cmd::WBOptionsQuickDockLeft, cmd::WBOptionsQuickDockRight,
          cmd::WBOptionsQuickDockTab, cmd::WBOptionsQuickDockUndock}) {
        if (QAction *a = c.action(name))
            a->setCheckable(true);
    }
    for (const char *menu : {cmd::WBOptionsPopup, cmd::WBOptionsPathMapping, cmd::WBOptionsQuickDock}) {
        if (QMenu *m = c.lazyMenu(menu))
            connect(m, &QMenu::aboutToShow, this, [this] { checkOptionItems(); });
    }
}

void WebBrowserPanel::checkOptionItems()
{
    CommandRegistry &c = m_form.commands();
    const bool floating = m_dock->isFloating() && pageOfPanel() < 0;
    // A floating dock or a panel on a page has no side, so none of the side items is ticked then,
    // whatever area the form still keeps for the dock.
    const Qt::DockWidgetArea area = floating || pageOfPanel() > 0 ? Qt::NoDockWidgetArea : m_form.dockWidgetArea(m_dock);
    const struct {
        const char *command;
        bool checked;
    } rows[] = {
        {cmd::WBOptionsPreview, previewMode()},
        {cmd::WBOptionsBrowse, !previewMode()},
        {cmd::WBOptionsAutoRefresh, bool(ifc().flags2 & kAutoRefresh)},
        {cmd::WBOptionsAutoValidate, bool(ifc().flags2 & kAutoValidate)},
        {cmd::WBOptionsHideWhenInactive, bool(ifc().flags3 & kHideWhenInactive)},
        {cmd::WBOptionsStatusBar, bool(ifc().flags3 & kOwnStatusBar)},
        {cmd::WBOptionsSilentMode, bool(ifc().flags5 & kSilent)},
        {cmd::WBOptionsPathMappingEnable, bool(ifc().flags5 & kPathMapping)},
        {cmd::WBOptionsPathMappingInternalLinks, !(ifc().flags5 & kMapNavigatedOnly)},
        {cmd::WBOptionsPathMappingNavUrl, bool(ifc().flags5 & kMapNavigatedOnly)},
        {cmd::WBOptionsQuickDockBottom, area == Qt::BottomDockWidgetArea},
        {cmd::WBOptionsQuickDockLeft, area == Qt::LeftDockWidgetArea},
        {cmd::WBOptionsQuickDockRight, area == Qt::RightDockWidgetArea},
        {cmd::WBOptionsQuickDockTab, pageOfPanel() > 0},
        {cmd::WBOptionsQuickDockUndock, floating},
    };
    for (const auto &row : rows) {
        if (QAction *a = c.action(row.command))
            a->setChecked(row.checked);
    }
}

void WebBrowserPanel::findOnPage()
{
    if (!m_view || m_view->isLoading())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(m_panel, u"Find (on This Page)"_qs, u"Find:"_qs, QLineEdit::Normal,
                                               QString(), &ok);
    if (ok)
        m_view->findText(text);
}

void WebBrowserPanel::printPage()
{
    if (!m_view || m_view->isLoading()) {
        m_form.setStatusBarText(q(kPrintFailed), StatusBarMessages::kRed | StatusBarMessages::kBeep);
        return;
    }
    // The printer lives until the view says the print ended.
    static QPrinter *printer = nullptr;
    delete printer;
    printer = new QPrinter;
    QPrintDialog dialog(printer, m_panel);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_view->print(printer);
}

void WebBrowserPanel::quickHelp()
{
    JyxTaskDialogMBW(m_panel, kQuickHelpText, kQuickHelpTitle, 0x40, kQuickHelpInstruction, nullptr);
}

// ---- the main page control ----

void WebBrowserPanel::bindPageControl()
{
    QTabWidget *pages = m_form.MainPageControl;
    if (!pages)
        return;
    // currentChanged names only the new page, so the page being left has to be remembered here.
    m_lastPage = pages->currentIndex();
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        const int from = m_lastPage;
        // Updated even when the form is not ready, so that the first change that is handled knows
        // the right page to come from.
        m_lastPage = index;
        if (!ready())
            return;
        pageChanging(from, index);
        pageChanged(index);
    });
}

// Runs before pageChanged and must: the commands triggered there ask pageOfPanel() and need the
// panel on its new page. The page left is recorded for the split page test.
void WebBrowserPanel::pageChanging(int from, int to)
{
    if (to == kPreviewPage || to == kBrowserPage)
        movePanelToPage(to);
    m_form.lastMainPageIndex = from;
}

// Makes the new page complete: the editors move to the editor or split sheet, and the browser is
// switched on in the mode that the page stands for. The editors exist once and are shared by these
// sheets, so they are moved instead of being duplicated.
void WebBrowserPanel::pageChanged(int index)
{
    QTabWidget *pages = m_form.MainPageControl;
    QWidget *editors = m_form.namedChild<QWidget *>(u"BothLMDEditsPanel"_qs);
    const int from = m_form.lastMainPageIndex;
    auto moveEditorsTo = [editors](QWidget *sheet) {
        if (editors && sheet && !sheet->isAncestorOf(editors)) {
            sheet->layout()->addWidget(editors);
            editors->show();
        }
    };
    switch (index) {
    case kEditorPage: {
        const Qt::DockWidgetArea area = m_dock->isFloating() ? Qt::NoDockWidgetArea : m_form.dockWidgetArea(m_dock);
        // Leaving a split page ends the split: the browser goes off if it is still docked where
        // that page put it, at the bottom or on the right. If the user has moved or floated it, it
        // stays on.
        if (isWebBrowserShowing() && ((from == kHorizontalSplitPage && area == Qt::BottomDockWidgetArea) ||
                                      (from == kVerticalSplitPage && area == Qt::RightDockWidgetArea)))
            toggleWebBrowser(1);
        moveEditorsTo(pages->widget(kEditorPage));
        m_form.focusControl(m_form.currentEditView());
        // Recorded for the commands that leave a browser page and return to the sheet the user
        // last worked on.
        m_form.lastEditorSheet = pages->widget(kEditorPage);
        break;
    }
    case kPreviewPage:
        if (!shown())
            showWebBrowserForPage(1);
        else if (!previewMode())
            m_form.commands().action(cmd::WBOptionsPreview)->trigger();
        else
            autoRefreshPreview(1);
        break;
    case kBrowserPage:
        if (!shown()) {
            // Set before the browser is shown, because the first navigation goes by the mode.
            setPreviewMode(false);
            showWebBrowserForPage(0);
        } else if (previewMode()) {
            m_form.commands().action(cmd::WBOptionsBrowse)->trigger();
        }
        break;
    case kVerticalSplitPage:
    case kHorizontalSplitPage: {
        m_form.lastEditorSheet = pages->widget(index);
        moveEditorsTo(pages->widget(index));
        const bool wasOff = !shown();
        // The 3 selects preview mode and shows the note. A browser that is on already keeps its
        // mode and is only docked beside the editors.
        if (wasOff)
            showWebBrowserForPage(3);
        quickDock(index == kVerticalSplitPage ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
        if (previewMode())
            autoRefreshPreview(1);
        // Docking and refreshing can take the focus; a split page is for editing beside the
        // browser, so it goes to the editor last.
        m_form.focusControl(m_form.currentEditView());
        break;
    }
    default:
        break;
    }
    m_form.views().updateBrowserViewButtons();
}
