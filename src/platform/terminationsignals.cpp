/*
 * Carries a signal out of handler context through a pipe: the handler writes one byte, and
 * readPipe() emits received() for each byte once the event loop sees the pipe readable. The two
 * sides share only g_writeFd, so it is set before the handlers go in and cleared after the old
 * ones are back.
 */
#include "platform/terminationsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace qx::platform {

namespace {

// The write end of the pipe of the object in place; -1 while none is.
std::atomic<int> g_writeFd{-1};

extern "C" void onTerminationSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the signal: one waiting is enough.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    int fds[2];
    // Non-blocking, so that a full pipe cannot stall the handler and the loop in readPipe() ends
    // once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = UniqueFd(fds[0]);
    m_write = UniqueFd(fds[1]);
    m_notifier = std::make_unique<QSocketNotifier>(m_read.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    g_writeFd = m_write.get();
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_oldInterrupt);
    ::sigaction(SIGTERM, &action, &m_oldTerminate);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    // Without a pipe no old actions were saved, so there is nothing to put back.
    if (!m_installed)
        return;
    ::sigaction(SIGINT, &m_oldInterrupt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerminate, nullptr);
    g_writeFd = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char number = 0;
    while (::read(m_read.get(), &number, 1) == 1)
        emit received(int(number));
}

} // namespace qx::platform
