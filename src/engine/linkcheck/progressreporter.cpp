/* Link check progress over the editor's local socket. */
#include "engine/linkcheck/progressreporter.h"

#include "platform/instancechannel.h"

#include <QtEndian>
#include <chrono>

namespace qx::linkcheck {

namespace {
// Turns check counts into percentages and sends them from a worker thread, so a caller of update()
// takes a mutex but does not wait for the socket. update() and finish() leave one value in
// m_pending and wake loop(), which takes it and hands it to send(). That slot holds just the
// newest value, so percentages arriving within the interval replace one another. finish() ends the
// sequence: later updates are ignored and the thread is joined.
constexpr int kSocketTimeoutMs = 500;
}

QByteArray encodeCommandFrame(const QString &commandLine)
{
    const QByteArray text = commandLine.toUtf8();
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(text.size()), frame.data());
    return frame + text;
}

ProgressReporter::ProgressReporter(QString socketName, int intervalMs)
    : m_socketName(std::move(socketName)), m_intervalMs(std::max(0, intervalMs))
{
    if (!m_socketName.isEmpty())
        m_thread = std::thread([this] { loop(); });
}

ProgressReporter::~ProgressReporter()
{
    finish();
}

void ProgressReporter::update(int checked, int total)
{
    // The clamp keeps the result within 0 to 100 and the 64-bit product cannot overflow: 1 of 3
    // gives 33.
    const int percent = total > 0 ? int(qint64(std::clamp(checked, 0, total)) * 100 / total) : 0;
    std::lock_guard lock(m_mutex);
    if (m_finished || percent == m_lastSent)
        return;
    m_pending = percent;
    m_wake.notify_one();
}

void ProgressReporter::finish()
{
    {
        // The lock must be gone before the join, because loop() needs it to pick up the end value.
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_finished = true;
        m_pending = kProgressFinished;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void ProgressReporter::loop()
{
    using Clock = std::chrono::steady_clock;
    auto nextAllowed = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending >= 0; });
        const int value = m_pending;
        // The end value skips the interval, so finish() is not held up by it.
        if (value != kProgressFinished && Clock::now() < nextAllowed) {
            // Too soon: wait for the interval (or the end) and take the newest value.
            m_wake.wait_until(lock, nextAllowed, [this] { return m_pending == kProgressFinished; });
            continue;
        }
        m_pending = -1;
        m_lastSent = value;
        // Sending without the lock lets update() store a newer value meanwhile.
        lock.unlock();
        send(m_socketName, value);
        nextAllowed = Clock::now() + std::chrono::milliseconds(m_intervalMs);
        lock.lock();
        if (value == kProgressFinished)
            return;
    }
}

void ProgressReporter::send(const QString &socketName, int value)
{
    // When the editor is gone or busy the note is dropped: progress is not
    // worth waiting for.
    qx::platform::postFrame(socketName, QLatin1String(kLinkCheckCommand) + QLatin1Char(' ') + QString::number(value),
                            kSocketTimeoutMs);
}

} // namespace qx::linkcheck
