/*
 * The embedded web browser lives in a library of its own that the editor
 * loads when the browser panel is first shown, so that a start without the
 * browser never loads Qt WebEngine and Chromium. This header is all the two
 * sides share: the view is abstract with inline members only, so neither
 * side needs a symbol of the other besides the one entry point.
 */
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QPrinter;

namespace qx::web {

// The library's file name (found beside the program first) and the C entry
// point that returns the module.
inline constexpr const char16_t *kWebModuleLibrary = u"libquilloxweb.so";
inline constexpr const char *kWebModuleEntry = "quilloxWebModule";

// One browser view: a widget that shows pages, with the few calls and
// events the browser panel uses. Events run on the UI thread from the event
// loop, never inside a call.
class WebView : public QWidget {
public:
    using QWidget::QWidget;

    // A page began or ended loading (ok: it loaded).
    std::function<void()> onLoadStarted;
    std::function<void(bool ok)> onLoadFinished;
    // The page's own title; empty for a page without one.
    std::function<void(const QString &title)> onTitleChanged;
    // The text a browser shows in its status bar (the link under the mouse;
    // empty when none).
    std::function<void(const QString &text)> onStatusText;
    // Back, forward or the loading state may have changed.
    std::function<void()> onCommandStateChanged;
    // Asked before every navigation of a frame; false refuses it. Unset:
    // every navigation is allowed.
    std::function<bool(const QUrl &url, bool mainFrame)> allowNavigation;
    // The page asked to close its window (window.close()).
    std::function<void()> onCloseRequested;
    // A print started by print() ended.
    std::function<void(bool ok)> onPrintFinished;
    // A page's script wrote to its console or failed: one line ("Page
    // script error: message (source:line)"). Unset: dropped.
    std::function<void(const QString &line)> onConsoleMessage;

    virtual void load(const QUrl &url) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // True from a load's start to its end.
    virtual bool isLoading() const = 0;
    // The location of the page shown (or being loaded).
    virtual QUrl url() const = 0;
    // The page's own title; empty for a page without one.
    virtual QString title() const = 0;
    // Highlights the next match of the text on the page (empty: clears).
    virtual void findText(const QString &text) = 0;
    // Prints the page; onPrintFinished tells the outcome.
    virtual void print(QPrinter *printer) = 0;
    // Silent: script dialogs (alert, confirm, prompt) are not shown.
    virtual void setSilent(bool silent) = 0;
};

class WebModule {
public:
    virtual ~WebModule() = default;
    // A new view, a child of parent.
    virtual WebView *createView(QWidget *parent) = 0;
};

using WebModuleEntry = WebModule *(*)();

} // namespace qx::web
