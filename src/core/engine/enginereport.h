/*
 * The one road by which the engine binding shows a box: load failures and
 * failed engine calls alike. Called from a worker thread, the box is shown
 * on the UI thread while the worker waits for it to close.
 */
#pragma once

#include <QString>
#include <cstdint>

struct EngineBox {
    // Error icon + MB_SETFOREGROUND.
    static constexpr uint32_t kErrorType = 0x10010;

    // Window handle of the owner; 0: the active window.
    intptr_t owner = 0;
    QString title;
    QString instruction;
    QString content;
    // Footer information (may hold one link); empty for none.
    QString footer;
    uint32_t type = kErrorType;
    // When the main form is the active window, its own error box shows
    // title and content instead (and puts the content into its status bar).
    bool mainFormMayShow = false;
};

// Shows the box and returns when it was closed.
void showEngineBox(const EngineBox &box);
