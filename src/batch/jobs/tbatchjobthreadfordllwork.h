/*
 * TBatchJobThreadForDLLWork: the engine work thread of a batch run. Started
 * by the main phase, it takes one queued target at a time and runs the
 * engine work on it (ProcessJob) until the queue is empty and the job no
 * longer feeds it, or the run stops. The engine checks of the targets next
 * in line run ahead on helper threads meanwhile (batchenginerunahead.h). When it ends it clears the job's
 * engineThread, which is how the job thread learns that it ended. The job
 * owns the object and joins the thread when it goes.
 */
#pragma once

#include <thread>

class BatchEngineRunAhead;
class BatchWizardJobClass;

class TBatchJobThreadForDLLWork {
public:
    explicit TBatchJobThreadForDLLWork(BatchWizardJobClass &job);
    // Joins the thread.
    ~TBatchJobThreadForDLLWork();
    TBatchJobThreadForDLLWork(const TBatchJobThreadForDLLWork &) = delete;
    TBatchJobThreadForDLLWork &operator=(const TBatchJobThreadForDLLWork &) = delete;

    // Starts the thread (once).
    void start();
    // The thread body.
    void Execute();

private:
    // One turn: pop a target and work on it; false when there was none.
    bool runOneTurn(BatchEngineRunAhead &runAhead);

    BatchWizardJobClass &m_job;
    std::thread m_thread;
};
