/*
 * WebBrowserPanel: the main window's integrated web browser. The panel
 * ("Web Browser", a dock of the main window that can also live on the
 * Preview or Browser page) holds a toolbar, the address box with Go, the
 * browser view and a status bar. The view comes from the web module, loaded
 * when the panel is first shown, so a start without the browser never pays
 * for Qt WebEngine.
 *
 * Preview mode shows the current document from a copy in the private
 * temporary folder and can refresh it every 10 seconds; browse mode is an
 * ordinary browser. The page a load ends on is put, as the bytes the
 * browser got (the file, or the body fetched again), into the web browser
 * source document ("WB Source"). Navigations to local files other than the
 * preview copy are refused.
 */
#pragma once

#include "core/windows/webbrowserwait.h"
#include "webmodule/webmodule.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class QComboBox;
class QDockWidget;
class QStatusBar;
class QTimer;
class QWidget;
class TPYXQEForm;
class ViewSettings;
class fileinfoclass;
namespace qx::platform {
class HttpClient;
}

// Stops the automatic-refresh timer for its life and restores its state.
class RefreshTimerHold {
public:
    explicit RefreshTimerHold(QTimer *timer);
    ~RefreshTimerHold();
    RefreshTimerHold(const RefreshTimerHold &) = delete;
    RefreshTimerHold &operator=(const RefreshTimerHold &) = delete;

private:
    QPointer<QTimer> m_timer;
    bool m_wasActive = false;
};

class WebBrowserPanel : public QObject {
public:
    // Flags of navigateWebBrowser.
    static constexpr uint32_t kKeepOff = 0x1;
    static constexpr uint32_t kFillAddressBox = 0x2;
    static constexpr uint32_t kRestartTimer = 0x4;
    static constexpr uint32_t kPreviewCurrent = 0x8;
    static constexpr uint32_t kFromAddressBox = 0x10;
    static constexpr uint32_t kDocumentationPage = 0x20;
    static constexpr uint32_t kByMode = 0x40;
    static constexpr uint32_t kNoStop = 0x80;
    static constexpr uint32_t kSkipCurrent = 0x100;
    // Results of navigateWebBrowser.
    static constexpr int kNavigated = 0;
    static constexpr int kCannotPreview = 1;
    static constexpr int kControlGone = 2;
    static constexpr int kAlreadyCurrent = 3;
    static constexpr int kNoUrl = -1;

    // Flags of canPreviewDocument.
    static constexpr uint32_t kByExtension = 0x1;
    static constexpr uint32_t kAsAddress = 0x2;
    static constexpr uint32_t kNeedsLines = 0x4;

    // Modes and results of JyxWBDocumentComplete.
    static constexpr int kFromLoadEvent = 1;
    static constexpr int kAfterRefresh = 2;
    static constexpr int kSourceLoaded = 0;
    static constexpr int kNotReady = 1;
    static constexpr int kStillBusy = 2;
    static constexpr int kNotShown = 3;
    static constexpr int kShuttingDown = 4;
    static constexpr int kNoSourceDocument = -2;
    static constexpr int kNoLocation = -3;
    static constexpr int kNoSource = -4;

    static constexpr int kAutoRefreshMs = 10000;
    static constexpr int kHistoryMaximum = 20;

    static constexpr const char16_t *kPanelCaption = u"Web Browser Window";
    static constexpr const char16_t *kCaptionSuffix = u" - PYX Quillox Pro";
    // The first entry of an empty history: a page that asks nothing of the network.
    static constexpr const char16_t *kHomePage = u"about:blank";
    static constexpr const char16_t *kHistoryKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenInWebBrowser";
    static constexpr const char16_t *kRefusedFile =
        u"The integrated web browser opens no local file other than the preview of the current document: ";

    explicit WebBrowserPanel(TPYXQEForm &form);
    ~WebBrowserPanel() override;

    // Binds the browser's commands and the panel's widgets; hooks the view
    // state's browser groups.
    void bind(ViewSettings &views);

    // ---- the control ----
    // Creates the view once: 1 it exists, 0 it cannot be created.
    int createWebBrowser();
    qx::web::WebView *webBrowser() const { return m_view; }
    // Shows or hides the panel as the browser-shown bit says (flag 8: no
    // first navigation).
    void placeWebBrowser(uint32_t flags);
    // Flag 1 flips the browser-shown bit; flag 2 places without navigating.
    void toggleWebBrowser(uint32_t flags);
    // Shown, and either not on the Browser or Preview page or on the active one.
    bool isWebBrowserShowing() const;
    // See the flag and result constants above.
    int navigateWebBrowser(const QString &url, uint32_t flags);
    // Stops a busy browser, reloads it and loads its page into the source
    // document; flag 1 keeps the keyboard focus where it was.
    void refreshWebBrowser(uint32_t flags);
    // Whether the document (flags kByExtension, kNeedsLines) or the
    // address (kAsAddress) can be shown.
    bool canPreviewDocument(fileinfoclass *doc, uint32_t flags) const;
    bool canPreviewAddress(const QString &address) const;
    // Loads the page shown into the source document (see the constants).
    int JyxWBDocumentComplete(int mode);
    // The open source document; flag 1 opens one when there is none.
    fileinfoclass *findWebBrowserSourceDocument(int *index, uint32_t flags);
    int showWebBrowserSourceDocument(uint32_t flags);
    // Refreshes the preview when due (flag 1: forced); true when it did.
    bool autoRefreshPreview(uint32_t flags);
    void updateBrowserNavigationHints();
    // Switches the browser on for a page (flag 1: preview mode first; flag
    // 2: the mode note in the status bar). True when it was switched on.
    bool showWebBrowserForPage(uint32_t flags);
    // The panel's own commands.
    void WBGoButtonClick();
    void WBRefreshBtnClick();
    void ViewWebBrowserClick();
    // Opens an address in browse mode (the Links tab's "Open Link in Browser").
    void openInBrowseMode(const QString &url);
    // Shows a local page that the desktop's browser did not open (a batch
    // report, a help page): opened in the editor and previewed, as a link
    // of a preview is followed. False when it cannot be previewed.
    bool previewPageInstead(const QString &path);
    // Shows a page of the program's help that the desktop's browser did not
    // open, from its place and without a source document. False when it is
    // no help page or the panel cannot show it.
    bool showHelpPage(const QUrl &url);
    // The command queue's "-MaximizeWebBrowserPanelSPX".
    void maximizePanel();

    // ---- callers elsewhere in the window ----
    // A tab was selected (not while suppressed): previews it when due.
    // (changed: the selection changed something).
    void documentSelected(fileinfoclass *doc, bool changed);
    // A document was saved; flags are the save's.
    void documentSaved(fileinfoclass *doc, int result, uint32_t flags);
    // The second idle stage: navigates once when the browser is shown.
    void startupNavigate();
    // The document the preview shows (compared only; may be gone).
    const fileinfoclass *previewedDocument() const { return m_previewed; }
    // The path of the current preview copy (the one local file the browser
    // may show).
    const QString &previewCopyPath() const { return m_previewCopy; }
    bool webBrowserUsed() const { return m_used; }
    QTimer *refreshTimer() const { return m_timer; }
    QComboBox *addressBox() const { return m_address; }
    QStatusBar *statusBar() const { return m_status; }
    QDockWidget *dock() const { return m_dock; }
    // The page index (1 Preview, 2 Browser) the panel lives on, else -1.
    int pageOfPanel() const;
    // Set by ViewWebBrowserClick: the next automatic refresh is skipped.
    bool skipNextRefresh = false;
    // The location last loaded into the source document.
    QString lastBrowserSourceLocation;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ready() const;
    bool running() const;
    bool shown() const;
    bool previewMode() const;
    bool panelVisible() const;
    void bindCommands();
    void bindPageControl();
    void hookView();
    void loadHistory();
    bool addToHistory(const QString &address);
    void setupOptionsMenu();
    void checkOptionItems();
    void applyBrowserOptions();
    void updateCommandStates();
    void pageTitleChanged(const QString &title);
    void statusTextChanged(const QString &text);
    bool allowNavigation(const QUrl &url, bool mainFrame);
    // Opens the file a preview's link leads to and previews it, at the
    // place the link names.
    void followPreviewLink(const QString &path, const QString &fragment);
    void loadFinished(bool ok);
    void continueSourceLoad(const QString &location, const QByteArray &bytes);
    void fetchSource(const QString &location);
    QString writePreviewCopy(fileinfoclass *doc, bool skipInUse, bool *inUse);
    void setPreviewMode(bool on);
    void movePanelToPage(int page);
    void movePanelToDock();
    void quickDock(Qt::DockWidgetArea area);
    void undock();
    void pageChanging(int from, int to);
    void pageChanged(int index);
    void quickHelp();
    void findOnPage();
    void printPage();
    void waitStopped();

    TPYXQEForm &m_form;
    QPointer<qx::web::WebView> m_view;
    std::unique_ptr<WebBrowserControl> m_control;
    QDockWidget *m_dock = nullptr;
    QWidget *m_panel = nullptr;     // WBPanel: toolbar, view host, status bar
    QWidget *m_viewHost = nullptr;  // WBMainPanel
    QComboBox *m_address = nullptr;
    QStatusBar *m_status = nullptr;
    QTimer *m_timer = nullptr;
    std::unique_ptr<qx::platform::HttpClient> m_fetch;
    const fileinfoclass *m_previewed = nullptr;
    QString m_previewedPath;
    bool m_refreshPending = false;
    QString m_previewCopy;
    QString m_lastNavigatedUrl;
    uint64_t m_lastRefreshTick = 0;
    bool m_previewRefreshed = false;
    bool m_used = false;
    bool m_tipsQueued = false;
    bool m_creating = false;
    int m_lastPage = 0;
    // Counts page loads, so that a fetch of an older page is dropped.
    uint64_t m_loadSerial = 0;
};
