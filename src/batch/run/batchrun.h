/*
 * BatchRun: starting, pausing, resuming and stopping batch runs, without
 * any widget. The Batch Wizard window owns one and implements its
 * BatchRunContext (what a run asks of the UI thread); the headless runner
 * (batchheadlessrun.h) does the same for the command line, tests and
 * benchmarks.
 *
 * The run-control word (stop, no report, list updated, paused, link check
 * in progress) is shared with the job's threads, which poll it; start,
 * pause, resume and stop are called on the UI thread and return at once.
 * The job itself lives on the job thread: the window reads it only through
 * its progress receiver (batchjoboutput.h) or withJob, under the lock the
 * job thread takes to detach it before it deletes it.
 */
#pragma once

#include "batch/jobs/batchwizardjobclass.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TBatchJobThread;

class BatchRun {
public:
    // runState bits.
    static constexpr uint32_t kRunActive = 0x1;

    // The answers of pause.
    enum class PauseAnswer { kPaused, kAlreadyPaused, kLinkCheckRunning, kNotRunning };

    // context must outlive the run's threads (the destructor waits for
    // them).
    explicit BatchRun(BatchRunContext &context);
    // Stops a run in progress and waits for its threads (the context must
    // still serve synchronize meanwhile: the window refuses to close while
    // a run is active).
    ~BatchRun();
    BatchRun(const BatchRun &) = delete;
    BatchRun &operator=(const BatchRun &) = delete;

    // Starts a run: mode 0 runs the wizard's target list; mode
    // kRunModeOpenDocuments runs documents (snapshotOpenDocuments). False
    // when a run is active or an open-documents run has no documents.
    // receiver (when given) is attached to the job as it is made.
    bool start(uint32_t mode, std::vector<BatchDocumentSnapshot> documents = {},
               BatchJobOutputReceiver *receiver = nullptr);
    // Pause: refused while the run waits for its link checks.
    PauseAnswer pause();
    // Resume a paused run; false when it was not paused.
    bool resume();
    // Stop: the run ends as soon as it can (queue emptied, the engine's
    // running check and link checker told to stop). signalled: a
    // termination signal stops it, which its summary says.
    void stop(bool signalled = false);

    bool isRunning() const { return runState.load() & kRunActive; }
    bool isPaused() const { return isRunning() && (runControl.load() & BatchWizardJobClass::kRunPaused); }
    // Waits until the run has ended (its job deleted) or ms passed; true
    // when it ended. Not on the UI thread of a context whose synchronize
    // needs that thread.
    bool waitForEnd(int ms);
    // Calls read with the job (null when none) under the job lock; the job
    // cannot go while read runs. read must not wait for the job's threads.
    void withJob(const std::function<void(BatchWizardJobClass *)> &read);

    // Snapshots of documents open in the editor, taken on the UI thread
    // (an engine job holding each one's text); documents that cannot be
    // validated are left out.
    static std::vector<BatchDocumentSnapshot> snapshotOpenDocuments(const PointerArrayManagerT<fileinfoclass> &documents);

    BatchRunContext &context() { return m_context; }

    std::atomic<uint32_t> runControl{0};
    std::atomic<uint32_t> runState{0};
    // The engine checks a run does at once; 0: one per core. Read when a
    // run starts.
    std::atomic<int> engineThreads{0};

private:
    friend class TBatchJobThread;
    // The job thread: publishes the job, and takes it back before it
    // deletes it; ended() as the thread's last step.
    void attachJob(BatchWizardJobClass *job);
    void detachJob();
    void ended();
    void wakeJob();

    BatchRunContext &m_context;
    std::mutex m_jobLock;
    BatchWizardJobClass *m_job = nullptr;
    std::unique_ptr<TBatchJobThread> m_thread;
    std::mutex m_endLock;
    std::condition_variable m_endSignal;
};
