/*
 * The shutdown sequence: when the main window is asked to close, closeProgram
 * decides whether it may. Every refusal (a running batch job, an update
 * download, a cancelled save question) comes before anything is saved; after
 * the questions the program stops the engine's link checkers, waits for them,
 * saves lists, places and settings and lets the engine save its own.
 *
 * The steps that touch windows are asked of an ExitSequenceHost, which the
 * main window implements; each of its members does nothing by default.
 */
#pragma once

#include <QString>

#include <cstdint>

namespace qx::core::shutdown {
inline constexpr const char16_t *kWaitingForBatchStatus =
    u"Quit signal received--waiting for Batch Wizard to finish before exiting...";
inline constexpr const char16_t *kQuitExitingStatus = u"Quit signal received--exiting--unsaved changes will be lost.";
inline constexpr const char16_t *kBatchBusyContent =
    u"The Batch Wizard is processing. Before exiting, the Batch Wizard must finish.\n\nPlease stop the Batch Wizard "
    u"processing if you still want to exit.";
inline constexpr const char16_t *kBatchBusyTitle = u"Quillox: Batch Wizard is Processing.";
inline constexpr const char16_t *kBatchBusyInstruction = u"Quillox: The Batch Wizard is still processing.";
inline constexpr const char16_t *kUpdateDownloadInstruction =
    u"An update is currently being downloaded. Do you still want to exit?";
inline constexpr const char16_t *kUpdateDownloadTitle = u"Quillox: Exit?";
inline constexpr const char16_t *kExitingStatus = u"Exiting...";
inline constexpr const char16_t *kStoppingLinkCheckStatus =
    u"<blink><b>Stopping link check</b> before exiting...</blink>";
inline constexpr const char16_t *kForceShutdownContent =
    u"Some link checker threads are still active.\n\nDo you want to force a shutdown anyway? If 'No', then PYX "
    u"Quillox will continue waiting for up to 10 minutes.";
inline constexpr const char16_t *kForceShutdownTitle = u"Quillox: Force Shutdown?";
inline constexpr const char16_t *kForceShutdownInstruction = u"Do you want to force a shutdown?";
inline constexpr const char16_t *kForceShutdownFooter =
    u"In most cases, it should be OK to force a shutdown while link checker threads are still active.";

// Link-check wait: poll step, the two questions and the limit (ms).
inline constexpr uint32_t kLinkWaitStepMs = 500;
inline constexpr uint64_t kFirstQuestionMs = 5000;
inline constexpr uint64_t kSecondQuestionMs = 60000;
inline constexpr uint64_t kGiveUpMs = 600000;

// Close-all options of the documents step.
inline constexpr uint32_t kCloseAllAsk = 0x18;
inline constexpr uint32_t kCloseAllNoAsk = 0x1A;
inline constexpr uint32_t kCloseAllFinal = 0x0B;
// A close-all or question result that cancels the exit.
inline constexpr int kCancelled = 1;
} // namespace qx::core::shutdown

// Status colours of ExitSequenceHost::setStatusText (as the status bar's
// flags: red 2, green 4, navy 8, markup removed 0x20).
class ExitSequenceHost {
public:
    virtual ~ExitSequenceHost() = default;

    // The dynamic-help timer, paused while the sequence runs.
    virtual bool dynamicHelpTimerEnabled() const { return false; }
    virtual void setDynamicHelpTimerEnabled(bool) {}
    virtual void closeTipsWindow() {}
    virtual void setStatusText(const QString &, uint32_t) {}
    // Clears the status bar's message when it still shows the text.
    virtual void clearStatusText(const QString &) {}
    // Releases the update checks' clients and streams (by default the
    // core's own, see updatecheck.h).
    virtual void releaseUpdateChecks();

    // The batch wizard.
    virtual bool batchWizardBusy() const { return false; }
    virtual bool batchWizardExists() const { return false; }
    virtual void showBatchWizard() {}
    // Asks whether to save the target list; kCancelled cancels.
    virtual int askBatchWizardSaveList() { return 0; }
    virtual void hideBatchWizard() {}
    // Saves its recent lists and window places, then deletes it.
    virtual void saveAndDeleteBatchWizard() {}

    // A pending update download.
    virtual bool updateDownloadInProgress() const;
    virtual void cancelUpdateDownload();

    // Whether an open document holds changes not saved.
    virtual bool holdsUnsavedWork() const { return false; }
    // The editor configuration's font := the main editor view's font.
    virtual void storeEditorFont() {}
    // The close-all operation; kCancelled cancels.
    virtual int closeAllDocuments(uint32_t) { return 0; }
    virtual void saveOpenDocumentsList() {}
    // Search-dialog options, search and replace histories, toolbar layout.
    virtual void saveSearchAndToolbarState() {}
    virtual void stopDynamicHelpTimer() {}
    virtual void freeDeferredDocuments() {}
    virtual void savePrinterOptions() {}
    // "Exiting..." state: caption, disabled window and menus, editor events
    // detached, batch wizard disabled, options window deleted.
    virtual void enterExitingState() {}
    // Lets the window's events run for up to ms milliseconds.
    virtual void waitForEvents(uint32_t) {}
    // Links columns, file pane column widths, flash list, undo snapshots,
    // scratch pads.
    virtual void saveViewStateBeforeExit() {}
    // The window's rectangle, maximised bit, drop window place, file pane
    // folders and split positions into the interface settings.
    virtual void storeWindowPlaces() {}
    virtual void freeInserters() {}
};

// Runs the exit sequence with the dynamic-help timer paused; true when the
// main window may close (the timer is then left paused).
bool closeProgram(ExitSequenceHost &host);

// The exit sequence itself; false when refused or cancelled (nothing saved).
bool runExitSequence(ExitSequenceHost &host);
