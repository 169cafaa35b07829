/*
 * What fetching a document from the web asks of the main window: the form
 * that owns progress windows and shows the wait cursor, disabling the main
 * windows while a caller waits, and opening a finished download. Status
 * texts and message boxes go through the documents port. Without a main
 * window (tests, batch runs) the default port answers: no form, nothing
 * opened, and an empty body is still reported.
 */
#pragma once

class QWidget;
class fileinfoextraclass;

class WebPort {
public:
    virtual ~WebPort() = default;

    // The main form (owner of progress windows), null when there is none.
    virtual QWidget *mainForm() { return nullptr; }
    // Whether HTTPS can be used (the engine's answer; false without one).
    virtual bool httpsAvailable();
    // Enables or disables the main window and the batch wizard's window.
    virtual void enableMainWindows(bool /*enable*/) {}
    // Completes a finished download: state 1 opens the body file in a new
    // tab whose document keeps the record, state 2 completes the pending tab
    // opening; neither when the request was cancelled or refused (state 0x10,
    // 0x20). An empty body is reported unless flag 0x10 is set. The body file
    // is deleted. Returns true when it took the record over (a document now
    // owns it); otherwise the fetch frees it.
    virtual bool openDownloadedDocument(fileinfoextraclass *record);
};

// The window a box about the record's request goes over: its progress
// window while that is on the screen (a box over a hidden one would land at
// the screen's corner), else the main form; null without either.
QWidget *webMessageOwner(const fileinfoextraclass *record);

// The installed port; a default one when none is installed.
WebPort &webPort();
// Installs the port (not owned); null restores the default.
void setWebPort(WebPort *port);
