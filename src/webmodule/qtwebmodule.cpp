/*
 * The web module over Qt WebEngine: one QWebEngineView inside each WebView,
 * its page asking the view's owner before every navigation, pop-up windows
 * opened in the same view (after the same question) and script dialogs
 * suppressed in silent mode. Local pages may load from servers: the owner
 * lets no local page through but the preview copy of a document.
 */
#include "webmodule/webmodule.h"

#include <QPointer>
#include <QQuickWindow>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qx::web {

namespace {

// The view draws through Qt Quick. On the default (OpenGL) scene graph the
// first view to join a window turns that whole window into a GL surface,
// and Qt re-creates the window to do it: the window is unmapped, goes black
// until it paints again and loses its tool windows' places. Drawn in
// software, the view is painted like any widget and the window stays as it
// is. The browser engine then renders its pages without the GPU, as it
// does here anyway.
void useSoftwareScene()
{
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// The browser engine gives a page without a title its address for a title,
// shortened as an address bar shows it: without "http://" and the slash of a
// bare host, a local file by its name. Such a title is no title.
bool titleIsAddress(const QString &title, const QUrl &url)
{
    if (title.isEmpty() || !url.isValid())
        return false;
    if (url.isLocalFile())
        return title == url.fileName() || title == url.toString();
    const QUrl shown = url.adjusted(QUrl::RemoveUserInfo);
    QStringList forms = {url.toString(), url.toDisplayString(), shown.toDisplayString()};
    if (url.scheme() == u"http")
        forms.append(shown.toDisplayString(QUrl::RemoveScheme).mid(2)); // the "//" after the scheme
    for (const QString &form : QStringList(forms)) {
        if (form.endsWith(u'/') && url.path() == u"/")
            forms.append(form.chopped(1));
    }
    return forms.contains(title);
}

// A console message of a page's script as one line.
QString consoleLine(QWebEnginePage::JavaScriptConsoleMessageLevel level, const QString &message, int line,
                    const QString &source)
{
    const char *kind = level == QWebEnginePage::ErrorMessageLevel     ? "error"
                       : level == QWebEnginePage::WarningMessageLevel ? "warning"
                                                                      : "message";
    QString text = u"Page script "_qs + QLatin1String(kind) + u": "_qs + message;
    if (!source.isEmpty())
        text += u" ("_qs + source + u':' + QString::number(line) + u')';
    return text;
}

class QtWebView;

// Asks the view's owner before each navigation.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QtWebView &view, QObject *parent);
    bool silent = false;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType) override;
    void javaScriptAlert(const QUrl &origin, const QString &text) override
    {
        if (!silent)
            QWebEnginePage::javaScriptAlert(origin, text);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &text) override
    {
        return !silent && QWebEnginePage::javaScriptConfirm(origin, text);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &value, QString *result) override
    {
        return !silent && QWebEnginePage::javaScriptPrompt(origin, text, value, result);
    }
    // Qt's own writes to the standard error.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    QtWebView &m_view;
};

// The page of a pop-up window: its first navigation goes to the main view
// instead, and the page goes away.
class PopupPage : public QWebEnginePage {
public:
    PopupPage(QWebEngineProfile *profile, GuardedPage &target) : QWebEnginePage(profile, &target), m_target(&target) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && m_target)
            m_target->load(url);
        deleteLater();
        return false;
    }

private:
    QPointer<GuardedPage> m_target;
};

class QtWebView : public WebView {
public:
    explicit QtWebView(QWidget *parent) : WebView(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(this);
        m_page = new GuardedPage(*this, m_view);
        // The one local page shown is the preview copy of a document, whose
        // style sheets, scripts and images may come from a server, as they
        // do when the page is published.
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        m_view->setPage(m_page);
        layout->addWidget(m_view);
        connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
            m_loading = true;
            if (onLoadStarted)
                onLoadStarted();
            commandStateChanged();
        });
        connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            m_loading = false;
            commandStateChanged();
            if (onLoadFinished)
                onLoadFinished(ok);
        });
        connect(m_page, &QWebEnginePage::urlChanged, this, [this] { commandStateChanged(); });
        connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
            if (onTitleChanged)
                onTitleChanged(titleIsAddress(title, m_page->url()) ? QString() : title);
        });
        connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString &url) {
            if (onStatusText)
                onStatusText(url);
        });
        connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
            if (onCloseRequested)
                onCloseRequested();
        });
        connect(m_view, &QWebEngineView::printFinished, this, [this](bool ok) {
            if (onPrintFinished)
                onPrintFinished(ok);
        });
    }

    void load(const QUrl &url) override { m_view->load(url); }
    void stop() override { m_view->stop(); }
    void reload() override { m_view->reload(); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view->history()->canGoForward(); }
    bool isLoading() const override { return m_loading; }
    QUrl url() const override { return m_view->url(); }
    QString title() const override
    {
        const QString title = m_view->title();
        return titleIsAddress(title, m_page->url()) ? QString() : title;
    }
    void findText(const QString &text) override { m_view->findText(text); }
    void print(QPrinter *printer) override { m_view->print(printer); }
    void setSilent(bool silent) override { m_page->silent = silent; }

    bool navigationAllowed(const QUrl &url, bool mainFrame) const
    {
        return !allowNavigation || allowNavigation(url, mainFrame);
    }
    void consoleMessage(const QString &line) const
    {
        if (onConsoleMessage)
            onConsoleMessage(line);
    }

private:
    void commandStateChanged()
    {
        if (onCommandStateChanged)
            onCommandStateChanged();
    }

    QWebEngineView *m_view = nullptr;
    GuardedPage *m_page = nullptr;
    bool m_loading = false;
};

GuardedPage::GuardedPage(QtWebView &view, QObject *parent) : QWebEnginePage(parent), m_view(view) {}

bool GuardedPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    return m_view.navigationAllowed(url, isMainFrame);
}

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                           const QString &source)
{
    m_view.consoleMessage(consoleLine(level, message, line, source));
}

QWebEnginePage *GuardedPage::createWindow(WebWindowType)
{
    return new PopupPage(profile(), *this);
}

class QtWebModule : public WebModule {
public:
    WebView *createView(QWidget *parent) override
    {
        useSoftwareScene();
        return new QtWebView(parent);
    }
};

} // namespace

} // namespace qx::web

extern "C" __attribute__((visibility("default"))) qx::web::WebModule *quilloxWebModule()
{
    static qx::web::QtWebModule module;
    return &module;
}
