/*
 * BatchWizardOutputReceiver: how the Batch Wizard window receives a run's
 * progress without ever waiting for the run or touching a job that is gone.
 * The job's threads hand their lines and requests over (outputWaiting,
 * jobDetached) and this object keeps them until the UI thread takes them;
 * the window's timer also pulls what waits in the job's buffer, taking the
 * job's status lock with a time limit. A queued signal tells the window
 * once that something waits.
 *
 * The job's threads call in with the job's status lock held; they take only
 * this object's own lock, and never wait for the UI thread.
 */
#pragma once

#include "batch/jobs/batchjoboutput.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>

class BatchWizardOutputReceiver : public QObject, public BatchJobOutputReceiver {
    Q_OBJECT

public:
    BatchWizardOutputReceiver();
    ~BatchWizardOutputReceiver() override;

    // Pulls what waits in a job's buffer, taking its status lock within
    // waitMs (the caller keeps the job alive). False when the lock was busy.
    bool pull(BatchJobProgressBuffer &buffer, uint32_t waitMs);
    // Moves everything received so far into out (replacing what it held):
    // the lines in order, the newest request of each kind, the count of
    // lines the job left out.
    void take(BatchJobOutput &out);

    // ---- BatchJobOutputReceiver (job threads, status lock held) ----
    void outputWaiting(BatchJobProgressBuffer &buffer) override;
    void jobDetached(BatchJobProgressBuffer &buffer, BatchJobOutput &rest) override;

signals:
    // Something waits to be taken (queued to the receiver's thread).
    void outputReady();

private:
    void keep(const BatchJobOutput &output);
    void notify();

    std::mutex m_pendingMutex; // guards m_pending
    BatchJobOutput m_pending;
    BatchJobOutput m_scratch; // the job side's copy (status lock held)
    std::atomic<bool> m_notified{false};
};
