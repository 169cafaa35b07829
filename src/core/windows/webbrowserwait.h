/*
 * Waits for the embedded web browser that keep the application's events
 * flowing.
 */
#pragma once

#include <QObject>

#include <cstdint>

// What the waits need of the embedded web browser; the browser panel
// implements it. Deleting it ends a wait.
class WebBrowserControl : public QObject {
public:
    static constexpr int32_t kReadyComplete = 4;
    using QObject::QObject;
    virtual bool isBusy() const = 0;
    virtual void stop() = 0;
    virtual int32_t readyState() const = 0;
};

// pumpWebBrowser options.
constexpr uint32_t kPumpStopBusy = 0x1; // process events, stop a busy browser, wait
constexpr uint32_t kPumpWait = 0x2;     // process events, wait

// Processes the application's events and waits for the browser as the
// options say; nothing for null or while the application closes down.
void pumpWebBrowser(WebBrowserControl *browser, uint32_t options);
// Waits up to 5000 ms for the browser to be complete, processing events;
// ready := 1 when it is, 0 after the time or when the browser went away.
void waitForWebBrowserReady(WebBrowserControl *browser, int32_t &ready);
