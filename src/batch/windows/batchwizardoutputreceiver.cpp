/*
 * Gathers a run's lines and requests in m_pending until take hands them over in one batch. Job
 * threads push through outputWaiting and jobDetached, which also signal; pull fetches on its
 * caller's thread without a signal, so that caller has to follow with take. m_scratch has no lock
 * of its own and relies on the job's status lock.
 */
#include "batch/windows/batchwizardoutputreceiver.h"

#include "batch/jobs/batchjobprogressbuffer.h"

namespace {

void copyLine(ProgressCacheClass &to, const ProgressCacheClass &from)
{
    to.text.setStringAndStringLength(from.text.getString(), int(from.text.getStringLength()));
    to.level = from.level;
    to.flags = from.flags;
}

} // namespace

BatchWizardOutputReceiver::BatchWizardOutputReceiver() = default;

BatchWizardOutputReceiver::~BatchWizardOutputReceiver() = default;

bool BatchWizardOutputReceiver::pull(BatchJobProgressBuffer &buffer, uint32_t waitMs)
{
    BatchJobOutput taken;
    if (!buffer.takeOutput(taken, waitMs))
        return false;
    keep(taken);
    return true;
}

void BatchWizardOutputReceiver::take(BatchJobOutput &out)
{
    out.reset();
    const std::lock_guard lock(m_pendingMutex);
    // Cleared under the lock that also empties m_pending: a line kept after this finds the flag
    // false and signals again. A keep just before it can at worst cause one signal with nothing
    // left to take.
    m_notified = false;
    for (uint32_t i = 0; i < m_pending.count; ++i)
        copyLine(out.nextEntry(), *m_pending.lines.items[i]);
    out.droppedLines = m_pending.droppedLines;
    out.requests = m_pending.requests;
    m_pending.reset();
}

void BatchWizardOutputReceiver::outputWaiting(BatchJobProgressBuffer &buffer)
{
    buffer.takeOutputLocked(m_scratch);
    keep(m_scratch);
    notify();
}

void BatchWizardOutputReceiver::jobDetached(BatchJobProgressBuffer &, BatchJobOutput &rest)
{
    keep(rest);
    notify();
}

void BatchWizardOutputReceiver::keep(const BatchJobOutput &output)
{
    const std::lock_guard lock(m_pendingMutex);
    for (uint32_t i = 0; i < output.count; ++i)
        copyLine(m_pending.nextEntry(), *output.lines.items[i]);
    m_pending.droppedLines += output.droppedLines;
    m_pending.requests.merge(output.requests);
}

void BatchWizardOutputReceiver::notify()
{
    if (!m_notified.exchange(true))
        emit outputReady();
}
