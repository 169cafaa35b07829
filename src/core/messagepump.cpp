/*
 * Drains the calling thread's Qt events, at once or after a bounded wait, for threads that must
 * serve signals without running exec(). The wait finishes with the plain pump, and both paths
 * rethrow a handler's JyxException under one tag.
 */
#include "core/messagepump.h"

#include "support/jyxexception.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr const char16_t *kPumpErrorTag = u"2012113001: ";

} // namespace

bool pumpMessages()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    try {
        // A thread that never ran an event loop has only posted events.
        if (!dispatcher)
            QCoreApplication::sendPostedEvents();
        // processEvents answers true while it handled something, so the loop ends on the first
        // pass that finds nothing; events posted by handlers are taken in too.
        while (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents)) {
        }
    } catch (const JyxException &e) {
        std::u16string message(kPumpErrorTag);
        message += e.message();
        throw JyxException(message);
    }
    return false;
}

void waitForMessages(int timeoutMs)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, timeoutMs)));
        pumpMessages();
        return;
    }
    try {
        // The timer bounds the wait; any other event ends it sooner.
        QTimer wake;
        wake.setSingleShot(true);
        // A negative timeout becomes 0, so the timer still fires and the wait ends.
        wake.start(std::max(0, timeoutMs));
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    } catch (const JyxException &e) {
        std::u16string message(kPumpErrorTag);
        message += e.message();
        throw JyxException(message);
    }
    // Stands outside the try, so an exception raised here gets the tag once.
    pumpMessages();
}
