#include "core/messagepump.h"

#include "support/jyxexception.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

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
        while (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents)) {
        }
    } catch (const JyxException &e) {
        std::u16string message(kPumpErrorTag);
        message += e.message();
        throw JyxException(message);
    }
    return false;
}
