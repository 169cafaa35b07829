/*
 * Waiting without hanging: a timed try-lock, a message pump for threads that
 * serve asynchronous clients, and waits for the embedded web browser that
 * keep the application's events flowing.
 */
#pragma once

#include "core/globalconfigclass.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <thread>

// Tries to take section (any lockable: try_lock) for up to milliseconds:
// once at once, then every 50 ms until the time is up. Processes no events.
// Returns whether it was taken (the caller then unlocks it).
template <class Lockable>
bool tryEnterWithTimeout(Lockable &section, uint32_t milliseconds)
{
    if (section.try_lock())
        return true;
    const uint64_t start = tickCount64();
    while (tickCount64() - start < milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (section.try_lock())
            return true;
    }
    return false;
}

// Dispatches every event waiting for the calling thread until none is left;
// returns false (nothing left). A JyxException raised by a handler comes
// out as a new JyxException "2012113001: " + its message.
bool pumpMessages();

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

// Whether one of the first count bytes is 0 (false for null).
bool containsNulByte(const void *bytes, int64_t count);
