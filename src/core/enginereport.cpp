/*
 * Shows an EngineBox through the registered host's main form or, failing that, through the main
 * window port reached from prg. A call from another thread is passed to the application's thread,
 * and the caller waits until it is done.
 */
#include "core/enginereport.h"

#include "core/enginehost.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"

#include <QCoreApplication>
#include <QThread>

namespace {

void showOnThisThread(const EngineBox &box)
{
    EngineHost *host = engineHost();
    if (box.mainFormMayShow && host && host->mainFormActive()) {
        host->showMainFormError(box.title, box.content);
        return;
    }
    MainWindowPort *port = prg && prg->vol ? prg->vol->mainWindowPort() : nullptr;
    if (port)
        port->showErrorBox(box.title, box.instruction, box.content);
}

} // namespace

void showEngineBox(const EngineBox &box)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application there is no thread to pass the box to, and a blocking queued call to
    // one's own thread would deadlock.
    if (!app || QThread::currentThread() == app->thread()) {
        showOnThisThread(box);
        return;
    }
    QMetaObject::invokeMethod(app, [&box] { showOnThisThread(box); }, Qt::BlockingQueuedConnection);
}

namespace {
EngineHost *g_host = nullptr;
}

EngineHost *engineHost() { return g_host; }
void setEngineHost(EngineHost *host) { g_host = host; }
