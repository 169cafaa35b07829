#include "xsession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <map>

namespace qxtest {

namespace {

constexpr int kStartMs = 20000;
constexpr int kToolMs = 20000;
constexpr int kWindowManagerMs = 60000;
constexpr int kPollMs = 100;

} // namespace

XSession::~XSession()
{
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(5000)) {
            m_windowManager.kill();
            m_windowManager.waitForFinished(5000);
        }
    }
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool XSession::toolsAvailable()
{
    return !QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty() &&
           !QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty();
}

bool XSession::start()
{
    // The server picks a free display and writes its number to the given
    // descriptor (here its standard output) once it serves it: no other
    // server can take that number while this one runs. -noreset: by default
    // the server starts afresh each time its last client leaves (an xdotool
    // call here, often) and drops a client that connects in that moment, as
    // a program started right after a call does ("could not connect to
    // display"). What it says goes to a file, never to a pipe nobody reads.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    if (m_scratch.isValid())
        m_server.setStandardErrorFile(m_scratch.filePath(u"xvfb.log"_qs));
    m_server.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-noreset"_qs, u"-screen"_qs,
                                u"0"_qs, u"1280x1024x24"_qs});
    if (!m_server.waitForStarted(kStartMs))
        return false;
    QDeadlineTimer deadline(kStartMs);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(kPollMs);
        out += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok)
        return false;
    m_display = u":"_qs + QString::number(number);
    // The number comes when the server listens; a client is taken only once
    // it answers, which on a loaded machine can be a moment later. An answer
    // counts only while this server runs: once it ended, the number is free
    // for another test's server to answer on.
    while (xdotool({u"getdisplaygeometry"_qs}).isEmpty()) {
        if (deadline.hasExpired() || !running())
            return false;
        QThread::msleep(kPollMs);
    }
    return running();
}

bool XSession::running()
{
    // Without an event loop the process's end is noticed only when asked.
    return m_server.state() != QProcess::NotRunning && !m_server.waitForFinished(0);
}

QString XSession::serverReport()
{
    QFile log(m_scratch.filePath(u"xvfb.log"_qs));
    const QString said = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
    const QString state = running() ? u"the X server of "_qs + m_display + u" runs"_qs
                                    : u"the X server of "_qs + m_display + u" has ended"_qs;
    return said.isEmpty() ? state : state + u"; it said: "_qs + said;
}

bool XSession::windowManagerAvailable() { return !QStandardPaths::findExecutable(u"openbox"_qs).isEmpty(); }

bool XSession::startWindowManager()
{
    // openbox runs its start-up command once it manages the display; a file
    // it touches says so without asking the server, which a loaded machine
    // can keep busy. One that died on the way is started once more.
    if (!m_scratch.isValid())
        return false;
    const QString ready = m_scratch.filePath(u"wm-ready"_qs);
    QDeadlineTimer deadline(kWindowManagerMs);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile::remove(ready);
        m_windowManager.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.start(u"openbox"_qs, {u"--sm-disable"_qs, u"--startup"_qs, u"touch '"_qs + ready + u"'"_qs});
        if (!m_windowManager.waitForStarted(kStartMs))
            break;
        while (!QFileInfo::exists(ready) && !deadline.hasExpired() && m_windowManager.state() == QProcess::Running)
            m_windowManager.waitForReadyRead(kPollMs);
        if (QFileInfo::exists(ready))
            return true;
        const QByteArray said = m_windowManager.readAll();
        fprintf(stderr, "openbox did not come up (%s, exit code %d): %s\n",
                m_windowManager.state() == QProcess::Running ? "still starting" : "ended",
                m_windowManager.exitCode(), said.constData());
        if (m_windowManager.state() == QProcess::Running)
            break;
    }
    return false;
}

QProcessEnvironment XSession::environment(const QProcessEnvironment &base) const
{
    QProcessEnvironment env = base;
    env.insert(u"DISPLAY"_qs, m_display);
    env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    // Without a session bus, D-Bus starts one for the display from a forked
    // child of the program's D-Bus thread; under the sanitizers that child
    // can hang on the allocator's lock before it runs anything, and the
    // program waits for it with its window never shown. A bus that is not
    // there fails at once instead.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/quillox-test-bus"_qs);
    return env;
}

QString XSession::xdotool(const QStringList &arguments, bool *ok) const
{
    QProcess p;
    p.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    p.start(u"xdotool"_qs, arguments);
    const bool finished = p.waitForFinished(kToolMs);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString XSession::waitForWindow(const QString &namePattern, int ms) const
{
    QDeadlineTimer deadline(ms);
    do {
        const QString ids = xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, namePattern});
        if (!ids.isEmpty())
            return ids.section(u'\n', 0, 0);
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return {};
}

bool XSession::windowShown(const QString &namePattern) const
{
    return !xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, namePattern}).isEmpty();
}

QStringList XSession::visibleWindows(bool *ok) const
{
    return xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, QString()}, ok).split(u'\n', Qt::SkipEmptyParts);
}

QString XSession::waitForNewWindow(const QStringList &known, int ms) const
{
    QDeadlineTimer deadline(ms);
    do {
        for (const QString &id : visibleWindows()) {
            if (!known.contains(id))
                return id;
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return {};
}

bool XSession::waitForWindowGone(const QString &id, int ms) const
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        bool listed = false;
        const QStringList shown = visibleWindows(&listed);
        if (listed && !shown.contains(id))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
}

QRect XSession::windowGeometry(const QString &id) const
{
    // Lines "X=…", "Y=…", "WIDTH=…", "HEIGHT=…" among others.
    std::map<QString, int> values;
    for (const QString &line : xdotool({u"getwindowgeometry"_qs, u"--shell"_qs, id}).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            values[line.left(equals)] = line.mid(equals + 1).toInt();
    }
    if (!values.count(u"WIDTH"_qs))
        return {};
    return {values[u"X"_qs], values[u"Y"_qs], values[u"WIDTH"_qs], values[u"HEIGHT"_qs]};
}

QString XSession::focusedWindowName() const
{
    const QString id = xdotool({u"getwindowfocus"_qs});
    return id.isEmpty() ? QString() : xdotool({u"getwindowname"_qs, id});
}

void XSession::keys(const QStringList &names) const
{
    xdotool(QStringList{u"key"_qs, u"--delay"_qs, u"50"_qs} + names);
}

void XSession::type(const QString &text) const
{
    xdotool({u"type"_qs, u"--delay"_qs, u"50"_qs, text});
}

} // namespace qxtest
