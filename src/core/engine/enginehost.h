/*
 * What the engine binding needs from the windows above the core: window
 * handles to own engine dialogs, the count of open engine dialogs and the
 * main form's own error box. The main window
 * installs one host; without a host every answer is "no window".
 */
#pragma once

#include <QString>
#include <cstdint>

class EngineHost {
public:
    // Owner selectors of engine dialogs.
    static constexpr int kMainForm = 0;
    static constexpr int kBatchWizard = 1;
    static constexpr int kDropWindow = 2;

    virtual ~EngineHost() = default;
    // Window handle of the main form, the batch wizard or the drop window; 0
    // when that window does not exist.
    virtual intptr_t windowHandle(int selector) const = 0;
    // The main form's count of open engine dialogs changes by delta (+1, -1).
    virtual void adjustOpenEngineDialogs(int delta) = 0;
    // True when the main form is the screen's active window.
    virtual bool mainFormActive() const = 0;
    // The main form's error box: shows text under title and puts the text in
    // red into the status bar.
    virtual void showMainFormError(const QString &title, const QString &text) = 0;
};

// The installed host (not owned), or null.
EngineHost *engineHost();
// The main form's window handle for engine calls; 0 without a host.
intptr_t mainFormWindowHandle();
// Installs the host; null removes it.
void setEngineHost(EngineHost *host);
