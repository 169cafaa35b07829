/* Progress of a link check run for the editor: the command line
 * "-LinkCheckMessage n" (n 0-100, then "101" when the run ended) sent to the
 * editor's single-instance socket. Sending happens on a thread of its own so
 * that a slow or missing receiver never holds up the checks. */
#pragma once

#include "engine/engineprivate.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qx::linkcheck {

// The command word and the value that means "finished".
inline constexpr const char *kLinkCheckCommand = "-LinkCheckMessage";
inline constexpr int kProgressFinished = 101;

// One command line as the single-instance socket expects it: the length of
// the UTF-8 text as a 32-bit big-endian number, then the text.
QByteArray encodeCommandFrame(const QString &commandLine);

class ProgressReporter {
public:
    // socketName empty: nothing is sent.
    ProgressReporter(QString socketName, int intervalMs);
    ~ProgressReporter(); // sends what is pending, then stops
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

    // Reports checked of total; sent when the percentage changed and the
    // interval since the last message passed.
    void update(int checked, int total);
    // Sends "101" and waits until it went out (or the receiver failed).
    void finish();

private:
    void loop();
    static void send(const QString &socketName, int value);

    QString m_socketName;
    int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = -1; // value to send next, -1 none
    int m_lastSent = -1;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace qx::linkcheck
