/*
 * Runs the Qt event loop in short slices until the browser reports complete, the time limit passes
 * or a handled event deletes the browser.
 */
#include "core/windows/webbrowserwait.h"

#include "core/globalconfigclass.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

constexpr uint64_t kBrowserWaitMs = 5000;
constexpr int kBrowserSliceMs = 500;

// Sleeps until an event arrives or sliceMs pass, then handles what came.
void waitForEvents(int sliceMs)
{
    // The timer is itself an event, so the blocking call below returns after sliceMs even when
    // nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(sliceMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

} // namespace

void pumpWebBrowser(WebBrowserControl *browser, uint32_t options)
{
    if (!browser || QCoreApplication::closingDown() || !(options & (kPumpStopBusy | kPumpWait)))
        return;
    // Any handled event may delete the browser, so a QPointer, which then turns null, is checked
    // after processing.
    QPointer<WebBrowserControl> guard(browser);
    QCoreApplication::processEvents();
    if (!guard)
        return;
    if ((options & kPumpStopBusy) && guard->isBusy())
        guard->stop();
    int32_t ready = 0;
    waitForWebBrowserReady(guard, ready);
}

void waitForWebBrowserReady(WebBrowserControl *browser, int32_t &ready)
{
    ready = 0;
    QPointer<WebBrowserControl> guard(browser);
    if (!guard)
        return;
    const uint64_t start = tickCount64();
    while (guard->readyState() != WebBrowserControl::kReadyComplete) {
        const uint64_t elapsed = tickCount64() - start;
        if (elapsed >= kBrowserWaitMs)
            return;
        // The last slice shrinks to the time left: at 4800 ms it waits 200, not 500.
        waitForEvents(int(std::min<uint64_t>(kBrowserSliceMs, kBrowserWaitMs - elapsed)));
        if (!guard)
            return;
    }
    ready = 1;
}
