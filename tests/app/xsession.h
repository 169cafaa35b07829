// A private X display (Xvfb) for the tests that must send keys through a
// real window, driven with xdotool. Both come from the set-up script; a
// machine without them skips those tests.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qxtest {

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Whether Xvfb and xdotool can be found.
    static bool toolsAvailable();

    // Starts the server on a display of its own; false when it did not come
    // up.
    bool start();
    // Whether the server still runs: its display is this session's only
    // while it does.
    bool running();
    // Whether the server runs, and what it said: for a test's failure.
    QString serverReport();
    // Whether openbox, the window manager of startWindowManager(), is found.
    static bool windowManagerAvailable();
    // Starts openbox on the display, as a desktop has one: windows get
    // frames and the focus as a user's do. False when it did not come up.
    bool startWindowManager();
    // The environment of a program shown on this display (the platform
    // plug-in set to xcb), over the given one.
    QProcessEnvironment environment(const QProcessEnvironment &base) const;

    // Runs xdotool with the arguments; its output, trimmed. ok, when given,
    // tells whether it ran to a clean end: a search fails as a whole when a
    // window goes while it is read.
    QString xdotool(const QStringList &arguments, bool *ok = nullptr) const;
    // The first visible window whose name matches the pattern (xdotool's
    // regular expression), waiting up to ms; empty when none came.
    QString waitForWindow(const QString &namePattern, int ms) const;
    // Whether a visible window matches the pattern now.
    bool windowShown(const QString &namePattern) const;
    // The ids of the visible windows, menus and tool windows included; ok
    // as for xdotool().
    QStringList visibleWindows(bool *ok = nullptr) const;
    // The first visible window not among the given ids, waiting up to ms;
    // empty when none came.
    QString waitForNewWindow(const QStringList &known, int ms) const;
    // Waits up to ms for the window to be gone or hidden; whether it went.
    bool waitForWindowGone(const QString &id, int ms) const;
    // The window's place on the screen, its frame included; empty when the
    // window is unknown.
    QRect windowGeometry(const QString &id) const;
    // The name of the window that has the input focus.
    QString focusedWindowName() const;
    // Presses keys in xdotool's names ("ctrl+g", "Return").
    void keys(const QStringList &names) const;
    // Types text into the focused window.
    void type(const QString &text) const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    // Holds what the server says and the window manager's sign that it is up.
    QTemporaryDir m_scratch;
};

} // namespace qxtest
