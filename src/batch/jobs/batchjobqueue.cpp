// The work queue between the job thread and the engine work thread, with
// its back-pressure, the pause of each thread, and the naps both threads
// take: a nap ends early when the run control changes or a target is
// queued, so stop, pause and resume are answered at once.
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/tbatchjobthreadfordllwork.h"
#include "core/engine/engineentrypoints.h"
#include "core/messagepump.h"
#include "documents/web/fileinfoextraclass.h"

#include <QBuffer>
#include "engine_ids.h"

#include <algorithm>
#include <chrono>

using namespace batchjob;
using T = BatchWizTargetClass;

namespace {

constexpr uint64_t kQueueByteLimit = 25000000;
constexpr int kQueueBreakAbove = 300;
constexpr int kQueueBreakUntil = 275;
constexpr int kQueueLongSleepAbove = 200;
constexpr int kQueueShortSleepAbove = 100;
constexpr uint32_t kBreakStepMs = 500;
constexpr uint32_t kPauseStepMs = 500;
constexpr uint32_t kEmptyQueueWaitMs = 250;
// The engine takes a page every few milliseconds.
constexpr int kCatchUpStepMs = 10;

// The bytes of a target's document waiting in memory.
uint64_t byteSizeOf(const BatchWizTargetClass *target)
{
    if (!target || !target->webRequest || !target->webRequest->bodyStream)
        return 0;
    return uint64_t(target->webRequest->bodyStream->size());
}

} // namespace

// ---- naps ----

void BatchWizardJobClass::nap(uint32_t ms)
{
    std::unique_lock lock(m_napLock);
    const uint64_t serial = m_wakeSerial;
    m_napSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_wakeSerial != serial; });
}

void BatchWizardJobClass::wakeSleepers()
{
    {
        const std::lock_guard lock(m_napLock);
        ++m_wakeSerial;
    }
    m_napSignal.notify_all();
}

bool BatchWizardJobClass::napWhilePaused()
{
    bool waited = false;
    while (pauseRequested() && !stopRequested()) {
        nap(kPauseStepMs);
        waited = true;
    }
    return waited;
}

void BatchWizardJobClass::addRunningEngineJob(int32_t job)
{
    const std::lock_guard lock(m_engineJobLock);
    m_runningEngineJobs.push_back(job);
    // A stop that came after the target was taken, before its job was known
    // here, stops the job too: it would otherwise run a large page to its end.
    if (stopRequested() && pyx.PYXSetInteger)
        pyx.PYXSetInteger(job, qx::engine::id::kJobStop, 1);
}

void BatchWizardJobClass::removeRunningEngineJob(int32_t job)
{
    const std::lock_guard lock(m_engineJobLock);
    const auto it = std::find(m_runningEngineJobs.begin(), m_runningEngineJobs.end(), job);
    if (it != m_runningEngineJobs.end())
        m_runningEngineJobs.erase(it);
}

bool BatchWizardJobClass::engineJobRunning()
{
    const std::lock_guard lock(m_engineJobLock);
    return !m_runningEngineJobs.empty();
}

void BatchWizardJobClass::stopRunningEngineJob()
{
    const std::lock_guard lock(m_engineJobLock);
    for (const int32_t job : m_runningEngineJobs) {
        if (pyx.PYXSetInteger)
            pyx.PYXSetInteger(job, qx::engine::id::kJobStop, 1);
    }
}

// ---- the queue ----

void BatchWizardJobClass::queueForEngine(BatchWizTargetClass *target, bool throttle)
{
    if (!target)
        return;
    {
        const std::lock_guard lock(queueLock);
        jobFlags &= ~kJobQueueFoundEmpty;
        target->stateFlags |= T::kStateQueued;
        putInQueueLocked(target);
        ++readyforDLL_q_count;
        queueBytes += byteSizeOf(target);
    }
    wakeSleepers();
    if (throttle)
        throttleQueue();
}

// Slots are reused, but a target never goes before one queued earlier: the
// engine takes the first full slot, so a target put into a slot a pop had
// just emptied would overtake the queue, and a run's order would change with
// the timing of the threads.
void BatchWizardJobClass::putInQueueLocked(BatchWizTargetClass *target)
{
    BatchWizTargetClass **items = readyforDLL_q.items;
    uint32_t end = readyforDLL_q.inarray;
    while (end > 0 && !items[end - 1])
        --end;
    // Full up to the end but for slots before queued targets: close them
    // up, in order (the slots past inarray are empty).
    if (end == readyforDLL_q.inarray && uint32_t(readyforDLL_q_count.load()) < end)
        end = uint32_t(readyforDLL_q.compactArray(0));
    if (end < readyforDLL_q.inarray)
        items[end] = target;
    else
        readyforDLL_q.appendPointer(target);
}

BatchWizTargetClass *BatchWizardJobClass::takeFromQueue(bool markEmpty)
{
    BatchWizTargetClass *target = nullptr;
    bool wake = false;
    {
        const std::lock_guard lock(queueLock);
        for (uint32_t i = 0; i < readyforDLL_q.inarray && !target; ++i) {
            target = readyforDLL_q.items[i];
            if (!target)
                continue;
            readyforDLL_q.items[i] = nullptr;
            const int remaining = --readyforDLL_q_count;
            const uint64_t bytes = byteSizeOf(target);
            const bool wasOverBytes = queueBytes > kQueueByteLimit;
            queueBytes = queueBytes > bytes ? queueBytes - bytes : 0;
            // A producer taking a break goes on as soon as the queue is
            // back at the mark it waits for, so a fast engine never
            // starves while the producer sleeps out its break.
            wake = remaining == kQueueShortSleepAbove || remaining == kQueueBreakUntil
                || remaining == kQueueNapAbove || (wasOverBytes && queueBytes <= kQueueByteLimit);
        }
        // The job thread learns at once that the engine side ran dry: it
        // ends the run's main phase or feeds it more.
        if (!target && markEmpty && !(jobFlags.fetch_or(kJobQueueFoundEmpty) & kJobQueueFoundEmpty))
            wake = true;
    }
    if (wake)
        wakeSleepers();
    return target;
}

BatchWizTargetClass *BatchWizardJobClass::popForEngine()
{
    if (pauseRequested())
        pauseEngineWorkThread();
    for (;;) {
        if (BatchWizTargetClass *target = takeFromQueue(true))
            return target;
        if (stopRequested() || (jobFlags & kJobNotFeeding) || !engineThreadRuns())
            return nullptr;
        nap(kEmptyQueueWaitMs);
        if (pauseRequested())
            pauseEngineWorkThread();
    }
}

BatchWizTargetClass *BatchWizardJobClass::tryPopForEngine()
{
    return takeFromQueue(false);
}

int BatchWizardJobClass::getQueueCount()
{
    const std::lock_guard lock(queueLock);
    int used = 0;
    for (uint32_t i = 0; i < readyforDLL_q.inarray; ++i)
        used += readyforDLL_q.items[i] ? 1 : 0;
    return used;
}

void BatchWizardJobClass::clearReadyForDLLQueue()
{
    jobFlags |= kJobNotFeeding;
    {
        const std::lock_guard lock(queueLock);
        for (uint32_t i = 0; i < readyforDLL_q.inarray; ++i)
            readyforDLL_q.items[i] = nullptr;
        readyforDLL_q_count = 0;
        queueBytes = 0;
    }
    wakeSleepers();
}

uint64_t BatchWizardJobClass::bytesQueued()
{
    const std::lock_guard lock(queueLock);
    return queueBytes;
}

bool BatchWizardJobClass::feedingEnded() const
{
    return stopRequested() || (jobFlags & kJobNotFeeding) || !engineThreadRuns();
}

void BatchWizardJobClass::throttleQueue()
{
    if (feedingEnded())
        return;
    const uint64_t bytes = bytesQueued();
    if (bytes > kQueueByteLimit) {
        say(*this, 2,
            QStringLiteral("Taking a break because over 25,000,000 bytes (%1) to work on in the job queue.").arg(bytes),
            kNow);
        do {
            nap(kBreakStepMs);
            pumpMessages();
        } while (bytesQueued() > kQueueByteLimit && readyforDLL_q_count.load() > 0 && !feedingEnded());
        return;
    }
    const int count = readyforDLL_q_count.load();
    if (count > kQueueBreakAbove) {
        say(*this, 2, QStringLiteral("Taking a break because over 300 jobs (%1) to work on in the job queue.").arg(count),
            kNow);
        while (readyforDLL_q_count.load() > kQueueBreakUntil && !feedingEnded()) {
            nap(kBreakStepMs);
            pumpMessages();
        }
    } else if (count > kQueueLongSleepAbove) {
        nap(3000);
    } else if (count > kQueueShortSleepAbove) {
        nap(1000);
    }
}

void BatchWizardJobClass::waitForEngineToCatchUp()
{
    // A fast server would otherwise have most of a site's pages downloaded
    // long before the engine gets to them, each held in memory meanwhile.
    // A paused engine takes none: the caller's pause test takes over.
    while (bytesQueued() > downloadLimit && readyforDLL_q_count.load() > 0 && !feedingEnded() && !pauseRequested()) {
        waitForMessages(kCatchUpStepMs);
        pumpMessages();
    }
}

// ---- pause ----

void BatchWizardJobClass::pauseEngineWorkThread()
{
    int used = 0;
    uint64_t bytes = 0;
    {
        const std::lock_guard lock(queueLock);
        for (uint32_t i = 0; i < readyforDLL_q.inarray; ++i)
            used += readyforDLL_q.items[i] ? 1 : 0;
        bytes = queueBytes;
        jobFlags &= ~kJobQueueFoundEmpty;
        if (used != readyforDLL_q_count.load())
            throw JyxException(std::u16string_view(u"2011032401: readyforDLL_q_count mismatch"));
    }
    engineMessageText.setQString(QStringLiteral("DLL work thread paused with %1 %2 (with %3 bytes) waiting in the work queue.")
                                     .arg(used)
                                     .arg(plural("job", used))
                                     .arg(uint32_t(bytes)));
    addMessage(1, engineMessageText, kNow);
    jobFlags |= kJobEnginePaused;
    napWhilePaused();
    jobFlags &= ~kJobEnginePaused;
}

void BatchWizardJobClass::waitWhilePaused()
{
    if (!pauseRequested() || stopRequested())
        return;
    QString line = QStringLiteral("Control thread paused.");
    if (pyx.PYXGetInteger3EZ && pyx.PYXGetInteger3EZ(qx::engine::id::kLinkChecksRunning) != 0)
        line += QStringLiteral(" NOTE: The link checker cannot be paused and will continue in the background.");
    say(*this, 1, line, 0x181);
    napWhilePaused();
}

// ---- readiness ----

bool BatchWizardJobClass::isReadyForEngine(BatchWizTargetClass *target)
{
    if (!target || (target->stateFlags & T::kStateQueued))
        return false;
    const bool processed = target->flags & T::kProcessed;
    const bool eligible = target->isUrl() ? !processed && (target->flags & T::kDownloadStarted) : !processed;
    if (!eligible)
        return false;
    if ((target->flags & T::kProcess) && !(target->flags & T::kKindFolder))
        return true;
    target->flags |= T::kProcessed;
    ++processedCount;
    return false;
}

// ---- the engine work thread ----

void BatchWizardJobClass::startEngineWorkThread()
{
    if (engineThreadObject)
        return;
    engineThreadObject = std::make_unique<TBatchJobThreadForDLLWork>(*this);
    engineThread = engineThreadObject.get();
    engineThreadObject->start();
}
