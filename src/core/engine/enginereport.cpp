/*
 * Shows an EngineBox either as the main form's own error box or as a task dialog. showEngineBox
 * picks the thread, then showOnThisThread picks the display by asking the host registered through
 * setEngineHost; that pointer is read anew for each box and is not owned here.
 */
#include "core/engine/enginereport.h"

#include "core/engine/enginehost.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace {

EngineHost *g_host = nullptr;

// The pointer borrows the string's buffer, so the QString must outlive the call it is passed to.
const char16_t *utf16(const QString &text) { return reinterpret_cast<const char16_t *>(text.utf16()); }

void showOnThisThread(const EngineBox &box)
{
    EngineHost *host = g_host;
    if (box.mainFormMayShow && host && host->mainFormActive()) {
        host->showMainFormError(box.title, box.content);
        return;
    }
    QWidget *owner = box.owner ? QWidget::find(WId(box.owner)) : QApplication::activeWindow();
    JyxTDInfo info;
    if (!box.footer.isEmpty())
        info.setFooterInformation(utf16(box.footer), 2); // bit 1: the footer holds a link
    JyxTaskDialogMBW(owner, utf16(box.content), utf16(box.title), box.type, utf16(box.instruction), &info);
}

} // namespace

void showEngineBox(const EngineBox &box)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the caller's own thread would deadlock, so that case runs
    // directly.
    if (!app || QThread::currentThread() == app->thread()) {
        showOnThisThread(box);
        return;
    }
    // The main form's state is read on the UI thread too; the worker waits.
    QMetaObject::invokeMethod(app, [&box] { showOnThisThread(box); }, Qt::BlockingQueuedConnection);
}

EngineHost *engineHost() { return g_host; }
intptr_t mainFormWindowHandle() { return g_host ? g_host->windowHandle(EngineHost::kMainForm) : 0; }
void setEngineHost(EngineHost *host) { g_host = host; }
