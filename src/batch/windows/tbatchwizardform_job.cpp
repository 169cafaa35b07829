// The Batch Wizard window's link to the run: starting it, stopping it,
// reading what the progress caption needs of the job, and the run's calls
// to the UI thread (BatchRunContext).
#include "batch/windows/tbatchwizardform.h"

#include "batch/commandline/runoutputformat.h"
#include "batch/jobs/batchwizardjobclass.h"
#include "batch/run/batchrun.h"
#include "batch/windows/batchwizardoutputreceiver.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "core/batchexitstatus.h"
#include "core/commandqueue.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/fileinfoclass.h"
#include "support/pointerarraymanager.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>

namespace {

using Job = BatchWizardJobClass;

} // namespace

// One synchronize call of a run's thread, waiting for the UI thread.
struct TBatchWizardForm::SyncCall {
    // Guards done. The waiting thread holds it while testing done, so a completion between the
    // test and the wait is not missed.
    std::mutex lock;
    std::condition_variable signal;
    // Set when the work has run and also when the call is cancelled; the waiting thread is not
    // told which.
    bool done = false;
};

// Hands out the run's own atomic rather than a copy, so bits changed through it reach the run
// directly.
std::atomic<uint32_t> &TBatchWizardForm::runControl()
{
    return m_run->runControl;
}

// For a document run, m_runDocuments must be filled before this call, since the snapshots are
// taken from it here.
bool TBatchWizardForm::startRun(uint32_t mode)
{
    std::vector<BatchDocumentSnapshot> snapshots;
    if (mode & kModeDocuments) {
        PointerArrayManagerT<fileinfoclass> documents;
        // The array only borrows the documents for the snapshot.
        documents.ownsItems = false;
        for (fileinfoclass *doc : m_runDocuments)
            documents.appendPointer(doc);
        snapshots = BatchRun::snapshotOpenDocuments(documents);
    }
    // Clears what the previous run left, so that its link check answer and its unlisted messages
    // do not show up in the new one.
    m_lastProgress = {};
    m_linkCheckRequested = false;
    m_importantWaiting.clear();
    // Only the documents bit is carried over into the job's run mode; other bits of mode are not
    // passed on.
    const uint32_t runMode = (mode & kModeDocuments) ? Job::kRunModeOpenDocuments : 0;
    return m_run->start(runMode, std::move(snapshots), m_receiver.get());
}

void TBatchWizardForm::stopRun(bool signalled)
{
    m_run->stop(signalled);
}

void TBatchWizardForm::finishRun()
{
    m_runDocuments.clear();
    m_lastProgress = {};
    QStringList pages;
    {
        // Swapping under the lock keeps the reload itself outside it, and leaves the member empty
        // so that a second call reloads nothing.
        const std::lock_guard lock(m_reportPagesLock);
        pages.swap(m_reportPages);
    }
    // Before the held commands come back: their check of the open files
    // would ask about pages this program has just written.
    if (m_main && !pages.isEmpty())
        m_main->reloadWrittenFiles(pages);
}

void TBatchWizardForm::showRunProgress()
{
    // Filled in while the job is held and shown afterwards, so the caption work does not run
    // inside withJob. With no job the defaults stay.
    RunProgress progress;
    m_run->withJob([&](BatchWizardJobClass *job) {
        if (!job)
            return;
        // A user function may hold the interpreter: keep the last answer.
        if (std::unique_lock held(job->interpreterLock, std::try_to_lock); held.owns_lock())
            m_linkCheckRequested = job->isLinkCheckRequested();
        progress.linkCheckRequested = m_linkCheckRequested;
        progress.mainPhase = job->jobFlags & Job::kJobMainPhase;
        if (!progress.mainPhase)
            return;
        // The worker threads publish the counts as the lists change.
        const int working = job->workingTargetCount;
        // The limit applies to the three checking jobs only. With maxTargets 50, 70 targets to
        // follow and 5 being worked on, the sum 75 becomes 50. With 60 being worked on the total
        // is 60, so it does not fall below the targets already in hand.
        int total = job->followTargetCount + working;
        const bool limited = job->jobType == Job::kJobValidate || job->jobType == Job::kJobLinkCheck ||
                             job->jobType == Job::kJobSpellCheck;
        if (limited && job->maxTargets > 0 && total > int(job->maxTargets))
            total = std::max(int(job->maxTargets), working);
        progress.total = total;
        progress.processed = job->processedCount;
        progress.scale = int(job->mainPhaseSpan);
    });
    // Stored even outside the main phase, because showJobOutput reads mainPhase to decide whether
    // link progress may write the caption.
    m_lastProgress = progress;
    if (!progress.mainPhase || progress.total == 0)
        return;
    // The main phase starts at 15 percent and covers scale points: 30 of 120 targets with a scale
    // of 80 gives 20 + 15 = 35. The conversion to double avoids an integer division, and a total
    // of 0 has been turned away above.
    const int value = int(double(progress.processed) / progress.total * progress.scale + 15);
    setProgressCaption(value, progress.processed, progress.total, kProgressSet | kCaptionCounts);
}

void TBatchWizardForm::noticeRunEnd()
{
    if (isRunning())
        return;
    // Either sign means the window still shows a run. Both are gone afterwards, so a repeated
    // notice does nothing.
    if (wasRunning || progressTimer) {
        setRunningState(false);
        wasRunning = false;
    }
}

// ---- BatchRunContext ----

void TBatchWizardForm::synchronize(const std::function<void()> &work)
{
    // Queuing the work and waiting for it on the window's own thread would block forever, so it
    // runs directly here.
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // Shared between the waiting thread, the list and the queued work, since after a cancel the
    // queued work can outlast the wait.
    auto call = std::make_shared<SyncCall>();
    {
        const std::lock_guard lock(m_syncLock);
        // Tested under the same lock as the insertion below, so a call is either turned away or
        // found by cancelSynchronizeCalls.
        if (m_syncClosed)
            return;
        m_syncCalls.push_back(call);
    }
    // Dropped once the window is going; cancelSynchronizeCalls then lets
    // this thread go.
    post([this, call, &work] {
        work();
        {
            const std::lock_guard lock(m_syncLock);
            std::erase(m_syncCalls, call);
        }
        // Taken after m_syncLock is released; the two kinds of lock are not held together, so
        // their order cannot clash with the one in cancelSynchronizeCalls.
        const std::lock_guard lock(call->lock);
        call->done = true;
        call->signal.notify_all();
    });
    std::unique_lock wait(call->lock);
    // The test of done covers both a wake-up without a signal and work that finished before the
    // wait began.
    call->signal.wait(wait, [&] { return call->done; });
}

// Runs the work at once on the window's thread and otherwise queues it without waiting. Work
// posted from the window's own thread can therefore overtake work that is still queued.
void TBatchWizardForm::post(std::function<void()> work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // Dropped once the window is going.
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            {
                // Released before the work runs, because work queued by synchronize takes this
                // lock itself to remove its entry.
                const std::lock_guard lock(m_syncLock);
                if (m_syncClosed)
                    return;
            }
            work();
        },
        Qt::QueuedConnection);
}

bool TBatchWizardForm::processEndsAfterRun() const
{
    return qx::core::BatchExitStatus::instance().armed();
}

// Closes the window to further calls and wakes the threads still waiting in synchronize. Work that
// is queued but not yet begun is dropped by the test in post.
void TBatchWizardForm::cancelSynchronizeCalls()
{
    std::vector<std::shared_ptr<SyncCall>> calls;
    {
        const std::lock_guard lock(m_syncLock);
        m_syncClosed = true;
        // Taken out under the lock, then signalled without it.
        calls.swap(m_syncCalls);
    }
    for (const auto &call : calls) {
        const std::lock_guard lock(call->lock);
        call->done = true;
        call->signal.notify_all();
    }
}

void TBatchWizardForm::openInEditor(const std::vector<QString> &documents)
{
    // Held with the queue's entries until the run has ended; each name is
    // only ever opened.
    queueDocumentsToOpen(QStringList(documents.begin(), documents.end()));
}

// Does not wait for the dialog. The texts are captured by value because the calling function may
// have returned by the time it opens.
void TBatchWizardForm::showThreadException(const QString &title, const QString &text)
{
    QMetaObject::invokeMethod(
        this,
        [this, title, text] {
            // The dialog gets pointers from these two objects, so they have to live until it
            // returns.
            const StrStoreW content(text);
            const StrStoreW caption(title);
            JyxTaskDialogMBW(this, content.getString(), caption.getString(), JyxMB::kOk | JyxMB::kIconError, nullptr,
                             nullptr);
        },
        Qt::QueuedConnection);
}

void TBatchWizardForm::openReport(const StrStoreW &file)
{
    // The calling thread waits until this has run, which is why the file can be captured by
    // reference.
    synchronize([&] {
        if (prg && prg->vol && prg->vol->quitPending())
            return;
        BatchRunContext::openReport(file);
    });
}

void TBatchWizardForm::targetsUpdated()
{
    refreshTargetListView(wizardTargetList(), TargetListItems, TargetListModel::kRefreshResults);
}

void TBatchWizardForm::runOutcome(const BatchRunOutcome &outcome)
{
    {
        // Kept for finishRun, which takes the pages on the window's side. This comes before the
        // armed test, so the pages are stored whether or not an exit status is wanted.
        const std::lock_guard lock(m_reportPagesLock);
        m_reportPages = outcome.reportPages;
    }
    qx::core::BatchExitStatus &status = qx::core::BatchExitStatus::instance();
    if (!status.armed())
        return;
    // The lines about what was left out come ahead of the run's closing status and summary.
    for (const QString &line : outcome.leftOut)
        status.say(line);
    status.runEnded(outcome.exitStatus(false), outcome.exitReason(), formatRunSummary(outcome, RunOutputFormat::Text));
}

void TBatchWizardForm::runEnded()
{
    // Queued, so the end is handled from the event loop, after work the same thread queued to the
    // window earlier.
    QMetaObject::invokeMethod(this, [this] { noticeRunEnd(); }, Qt::QueuedConnection);
}
