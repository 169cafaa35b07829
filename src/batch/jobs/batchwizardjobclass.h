/*
 * BatchWizardJobClass: one run of the batch wizard over a target list (or
 * over the documents open in the editor). Everything a run needs lives
 * here: a copy of the wizard's settings, the temporary list of targets the
 * run works on, the work queue to the engine work thread, the progress
 * buffer and the important messages, the locks, and the script interpreter
 * with the user functions and the _JOB record through which user functions
 * and the report see the run.
 *
 * The job runs without any window: the wizard window, the command line and
 * tests start the same run. Whoever shows its progress attaches as its
 * output receiver (batchjoboutput.h) and takes the buffered lines and
 * requests in one hand-over under statusLock.
 *
 * Threads and locks: the job is made and deleted on the job thread; the
 * engine work thread and the receiver read it while it exists. statusLock
 * guards the message buffer and the window requests; queueLock the work
 * queue; followLock the followed targets; interpreterLock the interpreter,
 * _JOB and the hook variables; the important messages have a lock of their
 * own. A thread holding interpreterLock or followLock may take statusLock;
 * queueLock is never held together with another lock. The run-control word
 * and the words several threads poll are atomics.
 *
 * Defined by concern: batchwizardjobclass.cpp (object, _JOB, lists),
 * batchjobmessages.cpp (progress lines; the buffer and hand-over are
 * batchjobprogressbuffer.h's), batchjobhooks.cpp (user functions),
 * batchjobqueue.cpp (work queue, pause and waits), batchjobfolders.cpp
 * (folder expansion), batchjobstart.cpp (start and before-main phases),
 * batchjobmain.cpp (main phase and link checking), batchjoblinks.cpp (the
 * link records the run keeps and lets go), batchjobcompletion.cpp
 * (completion phase and closing step), batchtargetwork.cpp (the engine
 * work on one target), batchjobreportport.cpp (what the report asks),
 * batchjoboutcome.cpp (what the run came to, for its starter).
 *
 * What a run needs of the UI thread (copying results back, opening
 * documents, starting the link checker) goes through its BatchRunContext;
 * the web side through a BatchDownloader (batchdownloader.h).
 */
#pragma once

#include "batch/jobs/batchdownloader.h"
#include "batch/jobs/batchjoboutput.h"
#include "batch/jobs/batchjobprogressbuffer.h"
#include "batch/jobs/batchjobscripthost.h"
#include "batch/jobs/batchrunoutcome.h"
#include "batch/targets/batchwiztargetclass.h"
#include "script/interpreterw.h"
#include "script/variablestore.h"
#include "support/errorstorew.h"
#include "support/pointerarraymanager.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <utility>
#include <vector>

class BatchReportClass;
class BatchReportPort;
class EditorLinkStore_Main;
class LinkCheckJob;
class QLockFile;
class QString;
class SharedLinkStore;
class JyxAuthStoreWithPath;
struct JyxHttpPool;
class fileinfoextraclass;
namespace qx::platform {
class HttpClient;
}
class TBatchJobThread;
class TBatchJobThreadForDLLWork;
class fileinfoclass;
struct dirent;

// A document open in the editor, as the UI thread saw it when the run
// started: an engine job already holding its text and options, so the run
// never reads the editor's text from its own threads.
struct BatchDocumentSnapshot {
    fileinfoclass *document = nullptr; // identity only: never read off the UI thread
    StrStoreW path;                    // effective URL or path; empty for an untitled document
    StrStoreW linkBase;                // the document's name text, the base of its links
    int32_t documentType = 7;
    int32_t validationMode = -1;
    int32_t preparedJob = -1;          // engine job with the text; -1 when it could not be made
};

// What a run asks of whoever started it: the UI-thread side of the run.
// Every call comes from a batch thread that holds none of the job's locks.
class BatchRunContext {
public:
    virtual ~BatchRunContext() = default;
    // Runs work on the UI thread and returns once it ran.
    virtual void synchronize(const std::function<void()> &work) = 0;
    // Runs work on the UI thread after the calls handed over before it,
    // without waiting for it (by default it waits).
    virtual void post(std::function<void()> work) { synchronize(work); }
    // The documents user functions asked to open at the end of the run
    // (each a file name or URL); called on the UI thread.
    virtual void openInEditor(const std::vector<QString> &documents) = 0;
    // An exception ended a batch thread: the box's title and text.
    virtual void showThreadException(const QString &title, const QString &text) = 0;
    // Starts the engine's link-check job (UI thread).
    virtual void startLinkCheckJob();
    // Gives each open document the engine result of its target (UI thread,
    // an open-documents run).
    virtual void passResultsToDocuments(BatchTargetList &targets);
    // The wizard's list view, refreshed after results were copied back
    // (UI thread); nothing by default.
    virtual void targetsUpdated() {}
    // Opens the finished report for the user (by default through the
    // engine); any thread.
    virtual void openReport(const StrStoreW &file);
    // The run has ended and its job is gone (the job thread's last step).
    virtual void runEnded() {}
    // Whether runOutcome wants each document's messages and bad links.
    virtual bool collectsDocumentResults() const { return false; }
    // Another run holds the lock (lockFile) of the report this run is to
    // write (job thread, asked once): true to wait until that run lets it
    // go, false (the default) to end this run as not run as asked.
    virtual bool waitForReport(const QString & /*reportFile*/, const QString & /*lockFile*/) { return false; }
    // Whether the process ends as soon as the run has (a script's
    // "-b LIST -Quit"); asked once, as the run starts.
    virtual bool processEndsAfterRun() const { return false; }
    // What the run came to, just before its job goes (job thread).
    virtual void runOutcome(const BatchRunOutcome & /*outcome*/) {}
    // A document whose results are final, as its turn ends (engine work
    // thread; only when collectsDocumentResults). Its outcome entry is then
    // marked handedOver.
    virtual void documentDone(const BatchDocumentResult & /*document*/) {}
};

// The integer a script value stands for: an integer unchanged, a float
// truncated, a string read as a base-10 integer, anything else (and null) 0.
int32_t scriptValueToInt(const VariableStore *value);

class BatchWizardJobClass {
public:
    // ---- jobType: the wizard's tool ----
    static constexpr int kJobValidate = 1;
    static constexpr int kJobUppercase = 2;
    static constexpr int kJobLowercase = 3;
    static constexpr int kJobRemoveTags = 4;
    static constexpr int kJobConvertFile = 5;
    static constexpr int kJobTemplate = 6;
    static constexpr int kJobLinkCheck = 7;
    static constexpr int kJobSpellCheck = 8;
    static constexpr int kJobQuote = 9;
    static constexpr int kJobTidy = 10;
    static constexpr int kJobTidy2 = 11;

    // ---- runMode ----
    static constexpr uint32_t kRunModeOpenDocuments = 0x1;

    // ---- runControl: the word the window owns; both batch threads poll it ----
    static constexpr uint32_t kRunStop = 0x1;
    static constexpr uint32_t kRunNoReport = 0x2;
    static constexpr uint32_t kRunListUpdated = 0x4;
    static constexpr uint32_t kRunPaused = 0x8;
    static constexpr uint32_t kRunLinkChecking = 0x10;
    static constexpr uint32_t kRunStopSignal = 0x20; // with kRunStop: a termination signal stopped it

    // ---- jobFlags ----
    static constexpr uint32_t kJobLinksQueued = 0x1;
    static constexpr uint32_t kJobDownloadsPending = 0x2;
    static constexpr uint32_t kJobMainPhase = 0x4;
    static constexpr uint32_t kJobNotFeeding = 0x8;
    static constexpr uint32_t kJobQueueFoundEmpty = 0x10;
    static constexpr uint32_t kJobEnginePaused = 0x20;
    static constexpr uint32_t kJobWritingReport = 0x40;

    // ---- listFlags ----
    static constexpr uint32_t kListExternalStyleSheet = 0x1;
    static constexpr uint32_t kListCaseInsensitiveAll = 0x2;  // the list is "*"
    static constexpr uint32_t kListCaseInsensitiveNone = 0x4; // the list is empty
    static constexpr uint32_t kListAbortNoticeWritten = 0x10;
    static constexpr uint32_t kListLinkCheckerStarted = 0x40;
    static constexpr uint32_t kListPageVariablesReduced = 0x100;

    // ---- flags of a progress line (addMessage) ----
    static constexpr uint32_t kMsgOrdinary = 0x1;
    static constexpr uint32_t kMsgError = 0x2;
    static constexpr uint32_t kMsgAbort = 0x4;       // the text is ignored: the abort notice, once
    static constexpr uint32_t kMsgProgress = 0x8;    // replaces a waiting "% complete" progress line
    static constexpr uint32_t kMsgSuppressed = 0x20;
    static constexpr uint32_t kMsgNotImportant = 0x40;
    static constexpr uint32_t kMsgFlushNow = 0x80;
    static constexpr uint32_t kMsgStatusBar = 0x100;
    static constexpr uint32_t kMsgNoScroll = 0x200;
    static constexpr uint32_t kMsgImportant = 0x400;
    static constexpr uint32_t kMsgUser = 0x800;
    static constexpr uint32_t kMsgSecondMarker = 0x1000;

    // ---- percentage request kinds ----
    static constexpr int kPercentZero = 1;
    static constexpr int kPercentAdd = 2;
    static constexpr int kPercentSet = 4;
    static constexpr int kPercentFull = 8;
    static constexpr int kEndStateComplete = 4;
    static constexpr int kLinkProgressKind = 64;

    static constexpr uint32_t kFlushAtLines = BatchJobProgressBuffer::kFlushAtLines;
    static constexpr uint32_t kMaxWaitingLines = BatchJobProgressBuffer::kMaxWaitingLines;

    // ---- loadStringList list numbers ----
    static constexpr int kListExclude = 1;
    static constexpr int kListCaseInsensitive = 2;
    static constexpr int kListExcludeLinks = 3;
    static constexpr int kListCheckOnlyLinks = 4;
    static constexpr int kListProcessOnly = 5;

    // ---- hooks ----
    // Flags of callHook: keep currentTarget as it is; announce the call
    // ("Executing user function ...").
    static constexpr uint32_t kHookKeepTarget = 0x1;
    static constexpr uint32_t kHookAnnounce = 0x10;
    // The hooks whose index is looked up once per run.
    enum CachedHook : int {
        kHookTargetExpandFolder,
        kHookTargetCanAdd,
        kHookCookieSending,
        kHookCookieReceived,
        kHookLinkCanLinkCheck,
        kHookTargetProcessed,
        kHookLinkReportAdding,
        kCachedHookCount
    };
    // The hooks without variables, called at the run's phases.
    enum PhaseHook : int {
        kHookFunctionsLoad,
        kHookReportFooterLoaded,
        kHookBeforeMainStart,
        kHookFinishedMainProcessing,
        kHookProcessingComplete,
        kPhaseHookCount
    };
    // The index of a hook not looked up yet.
    static constexpr int kHookNotLookedUp = -2;

    // The important messages of a run, with their lock.
    using ipmclass = BatchJobImportantMessages;

    // One validated document's title and description, for the duplicate
    // reports; both texts null until filled.
    class PageVariableClass {
    public:
        explicit PageVariableClass(BatchWizTargetClass *t) : target(t) {}
        std::unique_ptr<StrStoreW> description;
        std::unique_ptr<StrStoreW> title;
        BatchWizTargetClass *target = nullptr; // not owned
    };

    // Builds the job for the current wizard settings (on the job thread).
    // runControl is the window's run-control word; null gives the job a
    // word of its own (runs without a window).
    explicit BatchWizardJobClass(std::atomic<uint32_t> *runControl);
    ~BatchWizardJobClass();
    BatchWizardJobClass(const BatchWizardJobClass &) = delete;
    BatchWizardJobClass &operator=(const BatchWizardJobClass &) = delete;

    // ---- the _JOB record (batchwizardjobclass.cpp) ----

    // Under interpreterLock: record becomes an array when it is not one,
    // its member name is found or added and becomes a string holding text.
    // Returns the member's text store (valid while interpreterLock is held
    // and the member stays), or null when no member was made (no record).
    StrStoreW *setRecordMemberText(VariableStore *record, std::u16string_view text, const char16_t *name);
    StrStoreW *setRecordMemberText(VariableStore *record, const StrStoreW &text, const char16_t *name);
    // The same on _JOB.
    StrStoreW *setJobMemberText(std::u16string_view text, const char16_t *name);
    // Under interpreterLock: out becomes the text of the member of _JOB (a
    // string's text, the number text of an integer or float). False (out
    // empty) for other types, a missing member, or a _JOB that is no array.
    bool getJobMemberText(const char16_t *name, StrStoreW &out);
    // Whether _JOB.linkcheck reads as a non-zero integer.
    bool isLinkCheckRequested();
    // The parts of _JOB, found again at each call, made as the run expects
    // them when a user function replaced or removed them. The caller holds
    // interpreterLock; a pointer is valid until the next script runs.
    VariableStore *jobRecord();        // _JOB (an array)
    VariableStore *reportRecord();     // _JOB.report (an array)
    VariableStore *reportFilenames();  // _JOB.report.filenames
    VariableStore *linkCheckValue();   // _JOB.linkcheck
    VariableStore *veoFileValue();     // _JOB.veofile
    StrStoreW *reportExtension();      // the text of _JOB.report.filenameext (a string)

    // ---- options and lists (batchwizardjobclass.cpp) ----

    // Stores both option words; with no maximum yet, takes the wizard's.
    void setOptionWords(uint32_t flags1, uint32_t flags2);
    // The targets that count toward maxTargets: every one of the working
    // list, or its documents alone (limitCountsDocuments).
    uint32_t targetsTowardLimit() const;
    // Fills a pattern list (kList*) from a ";"-separated text.
    void loadStringList(int list, const char16_t *text);
    // Whether a URL is also compared without case: never with an empty
    // list, always with "*", else when it matches a piece (wildcards, case
    // ignored).
    bool isCaseInsensitiveTarget(const StrStoreW &text) const;
    // A new page-variables record (both texts null) for target; the list
    // is made when missing.
    PageVariableClass *addPageVariables(BatchWizTargetClass *target);

    // ---- progress lines (batchjobmessages.cpp) ----

    // Adds one progress line (flags kMsg*) from any thread; filtered by
    // level (isMessageLevelEnabled). A null text without kMsgAbort does
    // nothing.
    void addMessage(int level, const char16_t *text, uint32_t flags);
    void addMessage(int level, std::u16string_view text, uint32_t flags);
    void addMessage(int level, const StrStoreW &text, uint32_t flags);
    // 1 always; 2 unless the wizard's verbosity is Minimum; 3 only when it
    // is Maximum; anything else never. Reads the wizard options each time.
    bool isMessageLevelEnabled(int level) const;
    // When lines wait, tells the receiver (taking statusLock when asked).
    void flushMessages(bool takeLock) { progress.flush(takeLock); }
    // Hands the waiting lines over and returns once the window has shown
    // them, so that the important messages it lists from them are all
    // there. Called without any of the job's locks.
    void flushMessagesAndWait();
    // Runs work on the UI thread, which owns the wizard's options and reads
    // them at any time, and returns once it ran (at once without a context).
    // Called without any of the job's locks.
    void onUiThread(const std::function<void()> &work);
    // Hands work to the UI thread and goes on (at once without a context).
    void postToUiThread(std::function<void()> work);
    // Tells the receiver that lines wait (the caller holds statusLock). The
    // receiver takes them on its own thread; the job never waits for it.
    void synchronizeMessages() { progress.synchronize(); }
    // The error line "An error occurred in the " + name + "() user
    // function: " + the errors (hookErrors when errors is null).
    void reportUserFunctionError(const char16_t *name, const ErrorStoreW *errors);
    // The end-of-run repeat of the important messages.
    void repeatImportantMessages();

    // Window requests; with mayWait false a busy statusLock skips them.
    void requestPercentage(int kind, int value, bool mayWait) { progress.requestPercentage(kind, value, mayWait); }
    void requestEndState(int value, bool mayWait) { progress.requestEndState(value, mayWait); }
    void requestLinkCheckProgress(bool mayWait) { progress.requestLinkCheckProgress(mayWait); }

    // The hand-over: who takes the output (the window, a headless
    // receiver; null: none), and the taking (batchjobprogressbuffer.h).
    void attachReceiver(BatchJobOutputReceiver *receiver) { progress.attachReceiver(receiver); }
    bool takeOutput(BatchJobOutput &out, uint32_t waitMs) { return progress.takeOutput(out, waitMs); }
    void takeOutputLocked(BatchJobOutput &out) { progress.takeOutputLocked(out); }
    uint32_t waitingLineCount() { return progress.waitingLineCount(); }

    // ---- user functions (batchjobhooks.cpp) ----

    // Calls the user function name (index: its entry, -1 to look it up at
    // the call) under interpreterLock with currentTarget = target (unless
    // kHookKeepTarget). False when no functions file is in use or the call
    // failed (the failure reported once as an error line); true otherwise,
    // also when the file has no such function.
    bool callHook(const char16_t *name, int index, BatchWizTargetClass *target, uint32_t flags);
    // The same for a caller that holds interpreterLock.
    bool callHookLocked(const char16_t *name, int index, BatchWizTargetClass *target, uint32_t flags);
    // The entry of a cached hook's function, looked up once per run; -1
    // when the functions file has none (or there is no file).
    int hookIndex(CachedHook hook);
    // Whether the run's functions file defines the cached hook.
    bool hookDefined(CachedHook hook);
    // The name of a hook.
    static const char16_t *hookName(CachedHook hook);
    static const char16_t *hookName(PhaseHook hook);
    // A phase hook (onFunctionsLoad, onBeforeMainStart ...), looked up at
    // the call; a missing function is no error.
    bool callPhaseHook(PhaseHook hook);

    // The hooks that decide, each with its variables (inputs set before
    // the call, outputs read after it; without a functions file, without
    // the function or after a failed call the decision stays as it was):
    // onTargetCanAdd after the pattern lists (the overload taking a target
    // tests its display name).
    bool fireTargetCanAdd(const StrStoreW &text);
    bool fireTargetCanAdd(const BatchWizTargetClass &target);
    // Whether the target's name matches one of the exclude strings.
    bool matchesExcludeStrings(const BatchWizTargetClass &target);
    // onLinkCanLinkCheck after the link pattern lists; a link to be
    // checked gets flag 0x10 and the hook's "olclc" array when it made one.
    bool fireLinkCanLinkCheck(EditorLinkStore_Main &link);
    // onTargetExpandFolder: folder (without a trailing backslash) may be
    // replaced, or emptied when the hook leaves no text in otef_folder.
    void fireTargetExpandFolder(BatchWizTargetClass *target, StrStoreW &folder);
    // onCookieSending: true sends cookieData (as the hook left it) as the
    // request's cookie header, false sends no cookie.
    bool fireCookieSending(BatchWizTargetClass *target, const StrStoreW &url, StrStoreW &cookieData);
    // onCookieReceived: true hands cookieData for url (both as the hook
    // left them) to the engine, false drops the cookie.
    bool fireCookieReceived(BatchWizTargetClass *target, StrStoreW &cookieData, StrStoreW &url);
    // onLinkReportAdding: whether the link's row is written. The texts
    // that are null leave their variables as they were.
    bool fireLinkReportAdding(BatchWizTargetClass *target, const StrStoreW &link, const StrStoreW *comment,
                              const StrStoreW *linkType, const StrStoreW *statusText);
    // onTargetProcessed for a validated target.
    bool fireTargetProcessed(BatchWizTargetClass *target);
    // onBeforeReportOpen: whether to open the report; open is the wizard
    // option. Skipped (open returned) when the function is missing.
    bool fireBeforeReportOpen(bool open);

    // ---- the run's threads (batchjobqueue.cpp) ----

    // Push: under queueLock, marks the target queued and puts it in the
    // first free slot; throttles the producer afterwards when asked.
    void queueForEngine(BatchWizTargetClass *target, bool throttle);
    // Pop: the next queued target, or null when the queue is empty and the
    // run stops, the job no longer feeds the engine or its thread ended.
    // Waits while the run is paused or the queue is empty.
    BatchWizTargetClass *popForEngine();
    // The next queued target without waiting or pausing; null when the
    // queue is empty (which is not noted as found empty: targets taken
    // ahead still wait for their turn).
    BatchWizTargetClass *tryPopForEngine();
    int getQueueCount();
    // Stops feeding the engine work thread and empties the queue.
    void clearReadyForDLLQueue();
    // Back-pressure on the producer: waits while the queue holds too many
    // targets or bytes.
    void throttleQueue();
    // Before a download starts: waits, dispatching the thread's events,
    // while more than downloadLimit bytes of downloaded documents wait for
    // the engine (not when the queue is empty, the run stops or pauses, or
    // the engine work thread does not run).
    void waitForEngineToCatchUp();
    // The bytes of the queued targets' documents (under queueLock).
    uint64_t bytesQueued();
    // The engine work thread is fed no more: a stop, the job's end of
    // feeding, or the thread's end.
    bool feedingEnded() const;
    // The engine work thread's pause (raises "2011032401: ..." when the
    // count disagrees with the slots).
    void pauseEngineWorkThread();
    // The job thread's pause.
    void waitWhilePaused();
    // Whether the target goes to the engine now; a folder or a target
    // without the process bit is marked processed instead.
    bool isReadyForEngine(BatchWizTargetClass *target);
    // Starts the engine work thread.
    void startEngineWorkThread();
    // Whether the engine work thread runs.
    bool engineThreadRuns() const { return engineThread.load() != nullptr; }
    // Whether the run was asked to stop; paused.
    bool stopRequested() const { return runControl->load() & kRunStop; }
    bool pauseRequested() const { return runControl->load() & kRunPaused; }
    // Sleeps up to ms, waking early when the run control changes or a
    // target is queued (wakeSleepers).
    void nap(uint32_t ms);
    // Wakes every nap (any thread).
    void wakeSleepers();
    // While paused (and not stopped), naps in steps; true when it waited.
    bool napWhilePaused();
    // The engine jobs being run (one per engine thread); a stop asks the
    // engine to end them soon (any thread).
    void addRunningEngineJob(int32_t job);
    void removeRunningEngineJob(int32_t job);
    void stopRunningEngineJob();
    bool engineJobRunning();

    // ---- folders (batchjobfolders.cpp) ----

    // Expands every folder target of tempTargets, pass by pass.
    void expandFolderTargets();
    // The once-per-run line that the maximum number of targets is reached.
    void reportMaximumTargetsReached();

    // ---- start and before-main phases (batchjobstart.cpp) ----

    void runStartPhase(std::vector<BatchDocumentSnapshot> *documents, uint32_t mode);
    void runBeforeMainPhase(uint32_t mode);
    // Whether a report may be written to name: it can be opened for
    // appending and is not a file of the user's that a report page would
    // replace. On no: the error line, stop and no-report bits.
    bool checkReportFileAccess(const StrStoreW &name);
    // Takes the lock of the report file (its name + ".lock") for the run,
    // making its folder; false when another run holds it, or the run was
    // stopped while it waited for one (the context's waitForReport). A lock
    // that cannot be made is left to the write check.
    bool lockReportFile(const QString &file);
    // Deletes the pages of an earlier report of the same name (mode 1).
    void deleteOldReportFiles(const StrStoreW &name, int mode);
    void loadReportFooter();
    // Clones the active targets of the wizard's list into tempTargets.
    void addActiveTargets(BatchTargetList *list, uint32_t options);
    void addOpenDocumentTargets(std::vector<BatchDocumentSnapshot> &documents);
    // The report file of the run: its name, the pre-run check, the report
    // object, the old pages deleted when asked.
    void prepareReportFile();
    // Copies the run's settings into the report's.
    void syncReportRun();
    // The external style sheet of the report, when one can be used.
    void prepareStyleSheet();
    // The run's engine configuration from _JOB.veofile.
    void useVeoFile();
    // Starts the downloads of URL targets (the downloader's; without one,
    // each URL target is reported and not processed).
    void initiateDownloads();

    // ---- main phase and link checking (batchjobmain.cpp) ----

    void runMainPhase();
    // Whether any target is fetched from the web: the run's pace is then the
    // network's, and its memory is given back as soon as it is freed.
    bool downloadsTargets() const;
    void startProcessingTargets();
    void moveFollowedTargets();
    // Names the site root of each folder target in the run's important
    // messages.
    void saySiteRoots();
    void runLinkCheckPhase();
    // Whether the checked links to web hosts other than the run's own (the
    // hosts of its URL targets) reached none of them, two hosts or more.
    bool noOutsideHostReached(const LinkArray &links) const;
    void startLinkChecker(bool forced);

    // ---- the run's link records (batchjoblinks.cpp) ----

    // Points the target's links to the run's shared records.
    void shareTargetLinks(BatchWizTargetClass *target);
    // Once every link of the target has its final status: counts them and
    // lets go of the occurrences that neither the report's link table, the
    // master link report nor the run's lines name (they name bad links,
    // link warnings and the statuses the report lists), and so of the
    // records that only those pointed to.
    void settleTargetLinks(BatchWizTargetClass &target);
    bool checkMemoryLow();
    void handleMemoryTooLow();
    // The engine configuration of the run: configHandle, else the
    // program's (loaded when needed); -1 when there is none.
    int32_t engineConfiguration();

    // ---- completion phase and closing step (batchjobcompletion.cpp) ----

    void runCompletionPhase(uint32_t mode);
    // Moves the results of the temporary targets up to their origins
    // (raises on a missing list or target).
    void updateArrayFromArray(BatchTargetList *temp, BatchTargetList *original);
    // Clears the process flag of the wizard's targets without problems.
    void setProcessFlag();
    // The results copied back into the wizard's list (and auto-deselect),
    // on the UI thread.
    void copyResultsBack(bool listRun);
    // The documents user functions listed in _JOB.openineditor.
    void openDocumentsInEditor();
    // The closing steps of the job thread (always run).
    void runClosingSteps();

    // ---- what the run came to (batchjoboutcome.cpp) ----

    // Keeps the messages of a validated target for the run's starter
    // (engine work thread, while its result handle is valid); nothing when
    // the starter does not collect them.
    void keepDocumentMessages(const BatchWizTargetClass &target, int32_t resultHandle);
    // Hands a document to a starter that collects results as its turn ends
    // (engine work thread); with link checks, once its own links are
    // checked (handOverLinkedDocuments), when they also settle. A web page
    // that could not be fetched comes with the outcome only.
    void handOverDocument(BatchWizTargetClass &target);
    // Settles the links of the documents waiting for their links whose
    // links are all checked now, their links refreshed from the checker,
    // and hands over those to be handed over. Called by the engine work
    // thread while it runs, then by the job thread (validationDone: every
    // page of the run was checked).
    void handOverLinkedDocuments(bool validationDone);
    // The outcome of the run so far, with each document's results in list
    // order when the starter collects them; before the report lets go of
    // the link tables (job thread).
    void collectOutcome();
    // Adds the report's first page, or why it could not be written.
    void finishOutcome();
    // The outcome for the starter; failure (not empty) is what ended the
    // run with an exception.
    BatchRunOutcome takeOutcome(const QString &failure);
    // How the run ends (complete, or why it was cut short).
    BatchRunEnd runEnd() const;

    // ---- the report ----

    // Whether the job writes a report (Validate, Link check, Spell check).
    bool isReportProducing() const;
    // Whether the run is over the documents open in the editor.
    bool isOpenDocumentsRun() const { return runMode & kRunModeOpenDocuments; }

    // ---- HTTP downloads of URL targets (downloads/batchjobdownloads.cpp) ----
    // All of them run on the job thread, whose events drive the clients.

    // The working record of one initiateHTTPDownloads call.
    struct initiateHTTPDownloads_ArgsClass;
    // Starts a request for every URL target of tempTargets whose download
    // has not started, within maxHttpRequests, the pre-request wait and the
    // byte budget downloadLimit (the rest waits for the next call, with
    // jobFlags kJobDownloadsPending).
    void initiateHTTPDownloads();
    // Dispatches the thread's events until no request is active, checking
    // time-outs once a second.
    void waitForDownloads();
    // Option 1: aborts the requests that ran longer than urlTimeout seconds;
    // option 2: aborts every active request. Their ends follow as events.
    void checkHttpClients(uint32_t options);
    // The client of a free slot, waiting (with events) while maximum
    // requests run; null without a pool.
    qx::platform::HttpClient *acquireHttpClient(uint32_t maximum);
    // Prepares args.client for args.target; false when the target was
    // refused (args.skip) or no client could be had (args.client null).
    bool setUpRequest(initiateHTTPDownloads_ArgsClass &args);
    // setUpRequest's filling of the request for the slot's client.
    void prepareRequest(initiateHTTPDownloads_ArgsClass &args);
    // True (args.skip, the target not processed) for an https URL when
    // HTTPS cannot be used.
    bool refuseHttpsWithoutTls(initiateHTTPDownloads_ArgsClass &args);
    // The stored credentials of the target's folder go into the record (and
    // its send-credentials flag is set); without any the flag is cleared.
    void applyStoredCredentials(fileinfoextraclass &record, const BatchWizTargetClass &target);
    // The Cookie header of the URL the client requests now: the engine's
    // cookies, as onCookieSending leaves them.
    void setRequestCookies(qx::platform::HttpClient *client, BatchWizTargetClass *target);
    // The first credentials whose folder is a prefix of the target's text;
    // null when none.
    JyxAuthStoreWithPath *findAuthForUrl(const BatchWizTargetClass &target);
    JyxAuthStoreWithPath *findAuthForUrl(const StrStoreW &url);
    // Registers the credentials of a target sending them for its folder.
    void addAuthForTarget(const BatchWizTargetClass &target);
    // Registers credentials for the target's folder (the site root when
    // root-relative links are chosen); the first registration of a folder
    // wins, and a target without a folder registers nothing.
    void addAuthForPath(const StrStoreW &userName, const StrStoreW &password, const BatchWizTargetClass &target);
    // Queues a downloaded target for the engine work when it is ready.
    void takeDownloadedTarget(BatchWizTargetClass *target);
    // Drops every request without events and frees the clients (job thread).
    void releaseHttpClients();

    std::unique_ptr<JyxHttpPool> httpPool;
    std::unique_ptr<PointerArrayManagerT<JyxAuthStoreWithPath>> credentialList;

    // ---- run identity and options (read-only once the run started) ----
    int jobType = kJobValidate;
    uint32_t runMode = 0;
    int toolSubtype = -1;
    uint32_t optionFlags1 = 0;
    uint32_t optionFlags2 = 0;
    uint32_t maxTargets = 0;
    bool limitCountsDocuments = false; // folders do not count toward maxTargets
    uint32_t folderTargetCount = 0;    // the folder targets of tempTargets
    int sourceSpread = 150;
    StrStoreW targetListName;
    StrStoreW targetListNameHtml;

    // ---- target lists ----
    BatchTargetList *originalTargets = nullptr; // the wizard's list; not owned
    BatchTargetList tempTargets;                // what the run works on, in target order
    BatchTargetList followTargets;              // followed links waiting; followLock
    // The work queue (queueLock): slots reused, targets not owned.
    PointerArrayManagerT<BatchWizTargetClass> readyforDLL_q;
    std::atomic<int> readyforDLL_q_count{0};
    uint64_t queueBytes = 0;

    // ---- pattern lists ----
    StringArrayStoreW excludeStrings;
    StringArrayStoreW processOnlyStrings;
    StringArrayStoreW excludeLinkStrings;
    StringArrayStoreW checkOnlyLinkStrings;
    PointerArrayManagerT<StrStoreW> caseInsensitiveStrings;

    // ---- counters and state words ----
    std::atomic<uint32_t> jobFlags{0};
    std::atomic<uint32_t> listFlags{0};
    bool moreWork = true;
    std::atomic<bool> noMoreTargets{false};
    // Why no more targets were added (the target limit, low memory), once set.
    std::atomic<BatchRunEnd> targetsCutShort{BatchRunEnd::Complete};
    // What kept the run from running as asked (job thread); empty when nothing.
    QString cannotRunReason;
    std::atomic<int> processedCount{0};
    // The targets of the working list and those waiting to be followed, for
    // the window's percentage; published as the lists change.
    std::atomic<int> workingTargetCount{0};
    std::atomic<int> followTargetCount{0};
    int droppedTargets = 0;
    int validatedCount = 0;
    int documentsClean = 0;
    int documentsWithErrors = 0;
    int documentsWithWarnings = 0;
    int errorTotal = 0;
    int warningTotal = 0;
    int reportCount = 0;
    int badLinkTotal = 0; // occurrences
    int badLinkTargets = 0;
    int distinctBadLinks = 0; // by absolute URL
    int warningLinkTotal = 0; // occurrences
    int distinctWarningLinks = 0;
    bool outsideHostsUnreachable = false; // noOutsideHostReached at the link checks' end
    int activeRequests = 0;
    uint64_t downloadedBytes = 0;
    uint64_t downloadLimit = 1000000;
    uint8_t maxTries = 3;
    uint64_t startTick = 0;
    uint64_t endTick = 0;
    uint64_t linkCheckerStart = 0;
    std::atomic<float> mainPhaseSpan{0};
    std::atomic<uint32_t> *runControl = nullptr; // never null

    // ---- reporting and files ----
    StrStoreW reportBase;
    StrStoreW cssPath;
    std::unique_ptr<PointerArrayManagerT<PageVariableClass>> pageVariables;

    // ---- messages ----
    std::recursive_mutex statusLock;
    ipmclass importantMessages;
    // The line buffer and window requests under statusLock.
    BatchJobProgressBuffer progress{statusLock, importantMessages};
    StrStoreW jobMessageText;    // scratch of the job thread
    StrStoreW engineMessageText; // scratch of the engine work thread

    // ---- script (interpreterLock) ----
    BatchJobScriptHost scriptHost;
    std::unique_ptr<InterpreterW> interpreter;
    bool functionsLoaded = false;
    ErrorStoreW hookErrors;
    VariableStore hookResult;
    BatchWizTargetClass *currentTarget = nullptr;
    int hookIndexes[kCachedHookCount];

    // ---- engine ----
    int32_t configHandle = -1; // the run's configuration from a VEO file; -1 none

    // ---- the run's surroundings ----
    BatchRunContext *context = nullptr;          // set by the job thread; never null during a run
    std::unique_ptr<BatchDownloader> downloader; // null: URL targets are not downloaded
    std::unique_ptr<BatchReportClass> report;    // the report of a report-producing run
    std::unique_ptr<QLockFile> reportLock;       // held while the run writes its report
    std::unique_ptr<BatchReportPort> reportPort; // what the report asks of this job
    std::unique_ptr<LinkCheckJob> linkCheckJob;  // what the link checks ask of this job
    std::unique_ptr<SharedLinkStore> sharedLinks;           // the run's distinct links
    // The process ends right after the run: the link records are left to
    // its end instead of being freed one by one.
    bool leavesLinksToProcessEnd = false;
    std::unique_ptr<EditorLinkStoreSupport> jobLinkPools;   // their pooled texts
    std::vector<BatchDocumentSnapshot> openDocuments;       // an open-documents run's
    std::atomic<uint64_t> engineRuns{0};         // engine runs so far (tests, benchmarks)
    bool collectsResults = false;                // the starter wants each document's results
    std::optional<BatchRunOutcome> outcome;      // collected at the completion phase

    // ---- threads and locks ----
    TBatchJobThread *jobThread = nullptr;
    int engineThreadCount = 0; // the engine checks run at once; 0: one per core (fewer when downloading)
    bool networkPaced = false; // the run downloads its targets (downloadsTargets, as its main phase starts)
    std::atomic<TBatchJobThreadForDLLWork *> engineThread{nullptr}; // null once it ended
    std::unique_ptr<TBatchJobThreadForDLLWork> engineThreadObject;  // joined with the job
    std::recursive_mutex followLock;
    std::recursive_mutex queueLock;
    std::recursive_mutex interpreterLock;

private:
    // The decision variables of the hooks.
    VariableStore *hookVariable(const char16_t *name);
    void setHookString(const char16_t *name, std::u16string_view text);
    void setHookInteger(const char16_t *name, int32_t value);
    // An output variable as an integer; missing when it no longer exists.
    int32_t readHookInteger(const char16_t *name, int32_t missing);
    // Whether text passes an only-list (empty: everything) and an exclude
    // list (wildcards, case ignored).
    static bool passesPatternLists(const StrStoreW &text, const StringArrayStoreW &only,
                                   const StringArrayStoreW &exclude);

    // Takes the first queued target; markEmpty notes an empty queue.
    BatchWizTargetClass *takeFromQueue(bool markEmpty);
    // Puts target after every queued one (queueLock held).
    void putInQueueLocked(BatchWizTargetClass *target);

    std::atomic<uint32_t> m_ownRunControl{0};
    // Naps and their wake-up.
    std::mutex m_napLock;
    std::condition_variable m_napSignal;
    uint64_t m_wakeSerial = 0;
    // The engine jobs in progress and their lock (stopRunningEngineJob).
    std::mutex m_engineJobLock;
    std::vector<int32_t> m_runningEngineJobs;
    // The folders expanded so far (device, inode) and the name each was
    // expanded under, so a link cycle is never walked twice.
    std::map<std::pair<uint64_t, uint64_t>, QString> m_expandedFolders;
    friend class BatchJobFolderWalk;
    // The messages of validated targets until the run ends, and the targets
    // handed over at their turn (collectsResults).
    std::mutex m_messagesLock;
    std::unordered_map<const BatchWizTargetClass *, std::vector<BatchDocumentMessage>> m_documentMessages;
    std::unordered_set<const BatchWizTargetClass *> m_handedOver;
    // The documents waiting for their links, each with its first link not
    // known to be checked: to be handed over, or to settle their links.
    struct AwaitingDocument {
        BatchWizTargetClass *target = nullptr;
        uint32_t nextLink = 0;
        bool looked = false;   // its links were looked at since it came
        bool handOver = false; // to the starter, once its links are checked
    };
    std::mutex m_awaitingLock;
    std::vector<AwaitingDocument> m_awaitingLinks;
    int32_t m_linksCheckedSeen = -1; // the checker's count at the last look
    int m_validatedSeen = 0;         // validatedCount at the last look
    void handOverNow(const BatchWizTargetClass &target);
    // Whether the link's result is final: not to be checked, or checked.
    // A shared record the checker has answered for is asked about once,
    // not once per page that links to it (results never go back); its
    // shareAnswer says so, under m_awaitingLock.
    bool linkIsFinal(EditorLinkStore_Main &link, const BatchWizTargetClass &target, bool validationDone);
    // Refreshes a link from the checker unless it holds its checked result.
    void refreshHandedOverLink(EditorLinkStore_Main *link);
    // What the checked links to web hosts said of them, for the records let
    // go before the run's end (noOutsideHostReached): by host key.
    struct FreedHostNote {
        QString host;
        bool answered = false;
    };
    std::unordered_map<QString, FreedHostNote> m_freedLinkHosts;
    void noteFreedLinkHost(const EditorLinkStore_Main &link);
    // The lines of the files and folders the folder walk left out (job thread).
    QStringList m_leftOut;
    // The program the cached hook entries were found in.
    const JyxProgramStore *m_hookProgram = nullptr;
    uint32_t m_hookProgramSerial = 0;
};
