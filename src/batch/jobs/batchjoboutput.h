/*
 * What a batch run hands over to whoever shows its progress: buffered
 * progress lines and the pending window requests (percentage, end state,
 * link-check progress), and the run's important-messages list.
 *
 * The receiver is the Batch Wizard window, or a headless receiver for runs
 * without a window (batchjobheadlessoutput.h). The job never waits for it:
 * it tells the receiver that lines wait, and the receiver takes everything
 * at once under the job's status lock (BatchJobProgressBuffer::takeOutput),
 * so nothing the job threads write is read outside that hand-over.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>

class BatchJobProgressBuffer;

// One buffered progress line. Entries are reused: a new line overwrites the
// text of an entry that was handed over before.
class ProgressCacheClass {
public:
    StrStoreW text;
    int level = 0;
    uint32_t flags = 0;
};

// The window requests of a run, pending until the receiver takes them.
struct BatchJobWindowRequests {
    // Percentage: kind 1 set to zero, 2 add, 4 set to value, 8 full.
    bool percentagePending = false;
    int percentageKind = 0;
    int percentageValue = 0;
    // End state: the closing step sends 4, "complete".
    bool endStatePending = false;
    int endState = 0;
    // Link-check progress: three values (-1) and kind 64.
    bool linkProgressPending = false;
    int linkProgress[3] = {-1, -1, -1};
    int linkProgressKind = 0;

    void clear() { *this = BatchJobWindowRequests(); }

    // Takes the requests pending in `from`; a later value wins.
    void merge(const BatchJobWindowRequests &from)
    {
        if (from.percentagePending) {
            percentagePending = true;
            percentageKind = from.percentageKind;
            percentageValue = from.percentageValue;
        }
        if (from.endStatePending) {
            endStatePending = true;
            endState = from.endState;
        }
        if (from.linkProgressPending) {
            linkProgressPending = true;
            std::copy(std::begin(from.linkProgress), std::end(from.linkProgress), std::begin(linkProgress));
            linkProgressKind = from.linkProgressKind;
        }
    }
};

// Everything one hand-over takes from the job.
class BatchJobOutput {
public:
    BatchJobOutput() = default;
    BatchJobOutput(const BatchJobOutput &) = delete;
    BatchJobOutput &operator=(const BatchJobOutput &) = delete;

    // The lines taken, in order: entries 0 .. count - 1 (reused between
    // hand-overs).
    PointerArrayManagerT<ProgressCacheClass> lines;
    uint32_t count = 0;
    // Ordinary lines the job left out because its buffer was full; error
    // and important lines are never left out.
    uint32_t droppedLines = 0;
    BatchJobWindowRequests requests;

    // Forgets the lines (keeping their entries), the count and the requests.
    void reset()
    {
        count = 0;
        droppedLines = 0;
        requests.clear();
    }
    // The entry for the next line, made when missing.
    ProgressCacheClass &nextEntry();
};

// The important messages of a run (the job's ipmclass): the receiver adds
// the error and important lines it shows; the completion phase repeats
// them.
class BatchJobImportantMessages {
public:
    // Adds text when the lock is had within waitMs; whether it was added.
    // error counts the line among the error messages.
    bool addLine(const StrStoreW &text, bool error, uint32_t waitMs);
    int getCount();
    int getErrorCount();

    StringArrayStoreW messages;
    int errorCount = 0;
    std::recursive_mutex lock;
};

// Whoever shows a run's progress.
class BatchJobOutputReceiver {
public:
    virtual ~BatchJobOutputReceiver();
    // Lines wait to be taken (30 of them, a line to be shown at once, or
    // the end of the run). Called on a job thread with the status lock
    // held, once until the lines are taken: it must not wait for another
    // thread. A window queues its drain; a headless receiver takes them at
    // once with takeOutputLocked.
    virtual void outputWaiting(BatchJobProgressBuffer &buffer) = 0;
    // The job is going: rest holds what was not taken yet. Called with the
    // status lock held; after it returns the receiver no longer touches the
    // job.
    virtual void jobDetached(BatchJobProgressBuffer &buffer, BatchJobOutput &rest) = 0;
};
