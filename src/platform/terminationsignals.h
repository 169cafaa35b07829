/*
 * TerminationSignals: SIGINT and SIGTERM delivered to the UI thread as a Qt
 * signal, so a run started from the command line can be stopped in order
 * (the batch run ends at a safe point, the list stays consistent, files are
 * written whole) instead of the process dying mid-write. The handlers only
 * write the signal number into a pipe; a socket notifier reads it on the
 * thread that made this object. One object at a time; the handlers that
 * were installed before are put back when it goes.
 */
#pragma once

#include "platform/uniquefd.h"

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace qx::platform {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (a pipe could be made).
    bool installed() const { return m_installed; }

signals:
    // A termination signal arrived (its number), once per delivery.
    void received(int signalNumber);

private:
    void readPipe();

    UniqueFd m_read;
    UniqueFd m_write;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInterrupt {};
    struct sigaction m_oldTerminate {};
    bool m_installed = false;
};

} // namespace qx::platform
