// Starting, pausing, resuming and stopping batch runs.
#include "batch/run/batchrun.h"

#include "batch/run/tbatchjobthread.h"
#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"

#include <chrono>

namespace id = qx::engine::id;

// Controls one batch run at a time through two atomic words and a job thread. start creates the
// thread, which publishes its job with attachJob and withdraws it with detachJob before deleting
// it; in between, pause, resume and stop can also reach the job itself under m_jobLock. As its
// last step the thread calls ended, which clears kRunActive, wakes waitForEnd and tells the
// context. The finished thread object stays until the next start or the destructor joins it.
BatchRun::BatchRun(BatchRunContext &context) : m_context(context) {}

BatchRun::~BatchRun()
{
    stop();
    // stop returns without waiting; this reset does the join, while the locks and words the thread
    // uses still exist.
    m_thread.reset();
}

bool BatchRun::start(uint32_t mode, std::vector<BatchDocumentSnapshot> documents, BatchJobOutputReceiver *receiver)
{
    if ((mode & BatchWizardJobClass::kRunModeOpenDocuments) && documents.empty())
        return false;
    if (isRunning())
        return false;
    m_thread.reset(); // the thread of the last run has ended: joined here
    // The job's threads use the program's engine configuration: loaded
    // here, on the UI thread, they never load it themselves beside the
    // window's own load.
    currentEngineConfiguration();
    // Cleared before the new thread exists, so a stop or pause left from the last run cannot reach
    // this one. The active bit is set here too, not by the thread, so waitForEnd called right
    // after start does not return early.
    runControl = 0;
    runState |= kRunActive;
    m_thread = std::make_unique<TBatchJobThread>(*this, std::move(documents), mode, receiver);
    m_thread->start();
    return true;
}

BatchRun::PauseAnswer BatchRun::pause()
{
    if (!isRunning())
        return PauseAnswer::kNotRunning;
    const uint32_t control = runControl.load();
    if (control & BatchWizardJobClass::kRunPaused)
        return PauseAnswer::kAlreadyPaused;
    if (control & BatchWizardJobClass::kRunLinkChecking)
        return PauseAnswer::kLinkCheckRunning;
    // The bit is set before the wakeup, so a woken sleeper already finds the new state; resume
    // keeps the same order.
    runControl |= BatchWizardJobClass::kRunPaused;
    wakeJob();
    return PauseAnswer::kPaused;
}

bool BatchRun::resume()
{
    if (!isPaused())
        return false;
    runControl &= ~BatchWizardJobClass::kRunPaused;
    wakeJob();
    return true;
}

void BatchRun::stop(bool signalled)
{
    if (!isRunning())
        return;
    const uint32_t stop = BatchWizardJobClass::kRunStop | (signalled ? BatchWizardJobClass::kRunStopSignal : 0);
    // Stopping also lifts a pause in the same store, so that a paused run is not held back from
    // ending.
    runControl = (runControl.load() | stop) & ~BatchWizardJobClass::kRunPaused;
    const std::lock_guard lock(m_jobLock);
    // Without a published job the control word alone carries the stop: a job made later gets a
    // pointer to that same word.
    if (!m_job)
        return;
    m_job->clearReadyForDLLQueue();
    m_job->stopRunningEngineJob();
    // The link checker is told only if this job queued links, and only if the engine entry point
    // was loaded.
    if ((m_job->jobFlags & BatchWizardJobClass::kJobLinksQueued) && pyx.PYXSetFlag2)
        pyx.PYXSetFlag2(id::kProgramFlags, 1, 1);
    m_job->wakeSleepers();
}

bool BatchRun::waitForEnd(int ms)
{
    std::unique_lock lock(m_endLock);
    return m_endSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !isRunning(); });
}

void BatchRun::withJob(const std::function<void(BatchWizardJobClass *)> &read)
{
    const std::lock_guard lock(m_jobLock);
    read(m_job);
}

void BatchRun::attachJob(BatchWizardJobClass *job)
{
    const std::lock_guard lock(m_jobLock);
    m_job = job;
}

void BatchRun::detachJob()
{
    // Waits for a stop or withJob still using the job, so the job thread cannot delete it under
    // them.
    const std::lock_guard lock(m_jobLock);
    m_job = nullptr;
}

void BatchRun::ended()
{
    {
        // Cleared under the lock that waitForEnd holds while testing it, so the notification
        // cannot slip in between that test and the wait.
        const std::lock_guard lock(m_endLock);
        runState &= ~kRunActive;
    }
    m_endSignal.notify_all();
    m_context.runEnded();
}

void BatchRun::wakeJob()
{
    const std::lock_guard lock(m_jobLock);
    if (m_job)
        m_job->wakeSleepers();
}

std::vector<BatchDocumentSnapshot> BatchRun::snapshotOpenDocuments(const PointerArrayManagerT<fileinfoclass> &documents)
{
    std::vector<BatchDocumentSnapshot> out;
    for (uint32_t i = 0; i < documents.inarray; ++i) {
        fileinfoclass *doc = documents.items[i];
        if (!doc)
            continue;
        BatchDocumentSnapshot snap;
        snap.document = doc;
        snap.path = doc->getEffectiveURLOrPath();
        doc->getString(snap.linkBase, 0x2A);
        snap.documentType = doc->getType();
        snap.validationMode = doc->getMiscInteger(4);
        snap.preparedJob = checkedGetNewHandle(id::kKindJob);
        // With a negative handle the document still joins the list, but no options or text are
        // sent for it.
        if (snap.preparedJob >= 0) {
            doc->setJobOptions(snap.preparedJob);
            pyx.PYXSetInteger(snap.preparedJob, id::kJobInputKind, 2);
            sendDocumentToJob(doc->document, snap.preparedJob, doc);
        }
        out.push_back(std::move(snap));
    }
    return out;
}
