/*
 * DesktopOpener: hands web and file addresses to the desktop's URL handler
 * (xdg-open) and watches it, so that a browser that cannot start (missing,
 * refusing to run, failing at once) is noticed instead of being lost in a
 * detached process. The program makes it the desktop services' handler of
 * "http", "https" and "file": every opening through QDesktopServices, the
 * validator engine's help and reports among them, comes here, and the
 * program tells the user of a failure.
 *
 * The handler runs in a session of its own and outlives the program; an
 * ending that fails within the first half minute counts as a failure to
 * open, a later one is the browser's own business.
 */
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <sys/types.h>

#include <vector>

namespace qx::platform {

class DesktopOpener : public QObject {
    Q_OBJECT

public:
    // A handler that ends with a failure after this long is not reported.
    static constexpr int kReportWindowMs = 30000;

    // The program's one opener, made on first use (owned by the application).
    static DesktopOpener *instance();
    // Gives the web schemes back when it holds them: the application deletes
    // it at its end, and the desktop services must not keep a dead handler.
    ~DesktopOpener() override;

    // Makes this object the desktop services' handler of the web and file
    // schemes; giveBackWebSchemes undoes it.
    void takeOverWebSchemes();
    void giveBackWebSchemes();
    // The opener while it holds the web schemes, else null.
    static DesktopOpener *webSchemesHolder();

    // Test seam: the handler program and its leading arguments (empty: the
    // desktop's own, xdg-open). Set, it is used on every platform.
    void setHandlerForTests(const QStringList &programAndArguments);

    // Whether handlers started here are still running.
    bool watching() const { return !m_watches.empty(); }

    // The URL in a text fit for a status bar: a local path for a file.
    static QString displayText(const QUrl &url);

public slots:
    // Starts the handler on the URL; false (and openFailed) when it could
    // not be started. Safe from any thread.
    bool open(const QUrl &url);

signals:
    // The handler did not start or ended with a failure.
    void openFailed(const QUrl &url);

private:
    explicit DesktopOpener(QObject *parent);

    struct Watch {
        pid_t pid = 0;
        QUrl url;
        QElapsedTimer age;
    };

    QStringList handlerCommand(const QUrl &url) const;
    void watch(pid_t pid, const QUrl &url);
    void poll();
    void fail(const QUrl &url);

    std::vector<Watch> m_watches;
    QTimer m_poll;
    QStringList m_testHandler;
};

} // namespace qx::platform
