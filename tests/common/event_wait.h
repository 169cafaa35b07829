// Waiting for a condition by handling events as they come. QTest::qWaitFor
// sleeps 10 ms between its checks, and a component whose own tasks run on
// the UI thread (Qt WebEngine's browser side) then waits out a sleep on
// every hop: a page that loads in tens of milliseconds takes seconds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace qxtest {

// Handles events until the condition holds (true) or the time is up (false).
// Sleeps only while no event is pending, and checks the condition at least
// every 10 ms for changes that come with no event of this thread.
template <typename Condition>
bool waitUntil(Condition &&condition, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(std::min<qint64>(10, left)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace qxtest
