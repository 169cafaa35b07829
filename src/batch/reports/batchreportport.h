/*
 * What the batch report needs of the run that writes it: the run's settings
 * and totals (plain data the job fills), and a small port for what lives in
 * the job: progress lines, the _JOB record, the user-function hooks, the
 * important-messages list, pausing and the window's progress. The job
 * implements the port; tests implement it with recorders.
 */
#pragma once

#include "batch/targets/batchwiztargetclass.h"
#include "support/strstorew.h"

#include <cstdint>
#include <functional>
#include <string_view>

class BatchWizClass;
class EditorLinkStore_Main;
class StringArrayStoreW;

// Flags of the report's progress lines (bits of the job's progress lines).
namespace reportline {
inline constexpr uint32_t kInfo = 0x1;
inline constexpr uint32_t kError = 0x2;
inline constexpr uint32_t kErrorMarked = 0x3;
inline constexpr uint32_t kFailure = 0x83;       // error, handed over at once
inline constexpr uint32_t kReportStart = 0x181;
inline constexpr uint32_t kPageProgress = 0x19;  // replaces the previous such line
} // namespace reportline

// The settings of the run that the report reads (copied at the start).
struct BatchReportRun {
    int32_t jobType = 1;             // 1 Validate, 7 Link check, 8 Spell check, ...
    uint32_t runMode = 0;            // bit 1: the targets are the open documents
    uint32_t optionFlags1 = 0;       // the wizard's flags, copied at the start
    uint32_t optionFlags2 = 0;       // the wizard's flags2, copied at the start
    int32_t sourceSpread = 150;      // characters of source around a message
    int32_t configHandle = -1;       // the run's engine configuration; -1 the program's
    bool externalStyleSheet = false; // link cssPath instead of the internal style sheet
    StrStoreW targetListName;        // file-name part of the list file
    StrStoreW targetListNameHtml;    // the same, HTML-escaped
    StrStoreW cssPath;               // the external style sheet, relative to the report
    BatchTargetList *tempTargets = nullptr; // the run's targets (not owned)
    BatchWizClass *wizard = nullptr; // the wizard options (not owned; null: the program's)
};

// The run's totals, added up by the engine work and the link check.
struct BatchRunTotals {
    int32_t validatedCount = 0;
    int32_t documentsClean = 0;
    int32_t documentsWithErrors = 0;
    int32_t documentsWithWarnings = 0;
    int32_t errorTotal = 0;
    int32_t warningTotal = 0;
    int32_t badLinkTotal = 0;
    int32_t badLinkTargets = 0;
    uint64_t startTick = 0;
    uint64_t endTick = 0;
    // Why the run ended before its end ("stopped by the user"); empty when
    // it ran to its end.
    StrStoreW cutShort;
};

class BatchReportPort {
public:
    virtual ~BatchReportPort() = default;

    // Adds a progress line (levels 1 to 3, the progress line flags).
    virtual void addMessage(int level, const StrStoreW &text, uint32_t flags) = 0;
    // Whether lines of the level are shown at the wizard's verbosity.
    virtual bool isMessageLevelEnabled(int level) = 0;
    // The text of a member of _JOB (report false) or of _JOB.report (true),
    // read under the interpreter lock: a string's text or another value's
    // text form. False when the record or the member does not exist.
    virtual bool getMemberText(bool report, std::u16string_view name, StrStoreW &out) = 0;
    // Sets a string member of _JOB.report; false when it cannot be made.
    virtual bool setReportMemberText(std::u16string_view name, const StrStoreW &text) = 0;
    // Whether _JOB.linkcheck is on.
    virtual bool isLinkCheckRequested() = 0;
    // Whether a user functions file is in use.
    virtual bool functionsLoaded() { return false; }

    // onTargetProcessed for the target, when the user functions define it.
    virtual void targetProcessed(BatchWizTargetClass & /*target*/) {}
    // Whether the user functions define onLinkReportAdding.
    virtual bool hasLinkReportHook() { return false; }
    // onLinkReportAdding for one link of the target's link table, with its
    // olra_ variables set under the interpreter lock: 1 list the link, 0
    // leave it out, -1 the call failed (the link is listed).
    virtual int linkReportAdding(BatchWizTargetClass & /*target*/, const EditorLinkStore_Main & /*link*/)
    {
        return -1;
    }
    // onBeforeReportOpen with obro_open = open: the value read back (-1
    // when the variable is gone); open itself without the hook or when the
    // call failed.
    virtual int beforeReportOpen(int open) { return open; }

    // Calls read with the important messages, holding their lock, after the
    // waiting lines were handed over and shown.
    virtual void readImportantMessages(const std::function<void(const StringArrayStoreW &)> &read) = 0;
    // Waits while the run is paused (when the engine work allows it).
    virtual void waitWhilePaused() {}
    // The window's progress request for report pages (done of total), set
    // only when it can be set without waiting.
    virtual void setPageProgress(int /*done*/, int /*total*/) {}
    // Opens the finished report (a file or URL) for the user
    // (openReportWithEngine does it as the program does).
    virtual void openReport(const StrStoreW &file) = 0;
    // Runs work on the thread that owns the wizard's options and returns
    // once it ran; at once by default.
    virtual void onUiThread(const std::function<void()> &work) { work(); }
};

// Asks the engine to open a file or URL for the user (PYXDisplayHelpW with
// the open request); nothing when no engine is bound.
void openReportWithEngine(intptr_t owner, const StrStoreW &file);
