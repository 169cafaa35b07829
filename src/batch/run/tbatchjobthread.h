/*
 * TBatchJobThread: the job thread of a batch run. It makes the job, runs
 * its phases (start, before-main, main, completion) and the closing steps,
 * and deletes the job. An exception that ends the phases is shown in a box
 * through the run's context; the closing steps run in any case. A Qt thread,
 * so that the web side can run asynchronous clients on its event queue.
 */
#pragma once

#include "batch/jobs/batchwizardjobclass.h"

#include <memory>
#include <vector>

class BatchRun;
class QThread;

class TBatchJobThread {
public:
    TBatchJobThread(BatchRun &run, std::vector<BatchDocumentSnapshot> documents, uint32_t mode,
                    BatchJobOutputReceiver *receiver);
    // Waits for the thread.
    ~TBatchJobThread();
    TBatchJobThread(const TBatchJobThread &) = delete;
    TBatchJobThread &operator=(const TBatchJobThread &) = delete;

    void start();
    // The thread body.
    void Execute();
    // Waits up to ms for the thread to end; true when it ended.
    bool wait(int ms);

private:
    void runPhases(BatchWizardJobClass &job);

    BatchRun &m_run;
    std::vector<BatchDocumentSnapshot> m_documents;
    uint32_t m_mode = 0;
    BatchJobOutputReceiver *m_receiver = nullptr;
    std::unique_ptr<QThread> m_thread;
};
