#include "platform/desktopopener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <spawn.h>
#include <sys/wait.h>

#include <cstddef>
#include <string>

extern char **environ;

namespace qx::platform {

namespace {

constexpr const char *kWebSchemes[] = {"http", "https", "file"};
// Quick looks while a handler is young, rare ones while a browser it waits
// for runs on.
constexpr int kYoungPollMs = 100;
constexpr int kOldPollMs = 2000;

// Never made here in a library that has its own copy of this code: such a
// copy reaches the program's opener through the desktop services.
QPointer<DesktopOpener> g_holder;

// Starts argv[0] with its arguments in a session of its own; 0 on failure.
pid_t spawnDetachedSession(const QStringList &command)
{
    std::vector<std::string> words;
    for (const QString &word : command)
        words.push_back(word.toStdString());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return 0;
    // Signals to the program's terminal group never reach the browser.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : 0;
}

} // namespace

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent)
{
    setObjectName(u"DesktopOpener"_qs);
    connect(&m_poll, &QTimer::timeout, this, &DesktopOpener::poll);
}

DesktopOpener::~DesktopOpener()
{
    if (g_holder == this)
        giveBackWebSchemes();
}

DesktopOpener *DesktopOpener::instance()
{
    static QPointer<DesktopOpener> opener;
    if (!opener && QCoreApplication::instance())
        opener = new DesktopOpener(QCoreApplication::instance());
    return opener;
}

void DesktopOpener::takeOverWebSchemes()
{
    for (const char *scheme : kWebSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    g_holder = this;
}

void DesktopOpener::giveBackWebSchemes()
{
    for (const char *scheme : kWebSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    g_holder = nullptr;
}

DesktopOpener *DesktopOpener::webSchemesHolder() { return g_holder; }

void DesktopOpener::setHandlerForTests(const QStringList &programAndArguments)
{
    m_testHandler = programAndArguments;
}

QString DesktopOpener::displayText(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
}

QStringList DesktopOpener::handlerCommand(const QUrl &url) const
{
    const QString address = url.toString(QUrl::FullyEncoded);
    if (!m_testHandler.isEmpty())
        return m_testHandler + QStringList{address};
    // The offscreen platform has no desktop to show a browser on.
    if (QGuiApplication::platformName() == u"offscreen")
        return {};
    const QString program = QStandardPaths::findExecutable(u"xdg-open"_qs);
    return program.isEmpty() ? QStringList() : QStringList{program, address};
}

bool DesktopOpener::open(const QUrl &url)
{
    const QStringList command = url.isValid() ? handlerCommand(url) : QStringList();
    const pid_t pid = command.isEmpty() ? 0 : spawnDetachedSession(command);
    if (QThread::currentThread() == thread()) {
        pid ? watch(pid, url) : fail(url);
    } else {
        QMetaObject::invokeMethod(this, [this, pid, url] { pid ? watch(pid, url) : fail(url); }, Qt::QueuedConnection);
    }
    return pid != 0;
}

void DesktopOpener::fail(const QUrl &url) { emit openFailed(url); }

void DesktopOpener::watch(pid_t pid, const QUrl &url)
{
    Watch w;
    w.pid = pid;
    w.url = url;
    w.age.start();
    m_watches.push_back(w);
    m_poll.start(kYoungPollMs);
}

void DesktopOpener::poll()
{
    bool young = false;
    for (size_t i = 0; i < m_watches.size();) {
        Watch &w = m_watches[i];
        int status = 0;
        const pid_t ended = ::waitpid(w.pid, &status, WNOHANG);
        if (ended == 0) {
            young = young || w.age.elapsed() < kReportWindowMs;
            ++i;
            continue;
        }
        // A handler reaped elsewhere (ended < 0) says nothing of its outcome.
        const bool failed = ended > 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
        const QUrl url = w.url;
        const bool report = failed && w.age.elapsed() < kReportWindowMs;
        m_watches.erase(m_watches.begin() + std::ptrdiff_t(i));
        if (report)
            fail(url);
    }
    if (m_watches.empty())
        m_poll.stop();
    else
        m_poll.setInterval(young ? kYoungPollMs : kOldPollMs);
}

} // namespace qx::platform
