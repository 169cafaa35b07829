// The main phase: passes over the temporary list that feed the engine work
// thread, move followed targets into the run and start further downloads,
// then the wait for the engine work thread and the link-check phase. Also
// the run-wide limits: the maximum number of targets and low memory.
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/sharedlinkstore.h"
#include "batch/reports/batchreportclass.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/globalconfigclass.h"
#include "core/messagepump.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linkcheck.h"
#include "engine_ids.h"
#include "platform/batchallocator.h"

#include <cstdlib>
#include <unordered_set>

using namespace batchjob;
using T = BatchWizTargetClass;
using W = BatchWizClass;
namespace id = qx::engine::id;

namespace {

constexpr uint32_t kDllWaitStepMs = 500;
constexpr uint32_t kPumpEvery = 16;
constexpr uint32_t kLinkPollMs = 300;
// Twice kLinkPollMs, so the link-check wait can hand over documents at each nap while it reads the
// engine's two counts at about every second one.
constexpr uint64_t kLinkReadEveryMs = 600;
constexpr uint64_t kLinkCheckerRestartMs = 60000;

// How long the engine's link checker waits for more links once it has
// checked those it had, while the run still validates documents.
constexpr int32_t kLinkCheckerLingerMs = 600000;

// A missing entry point reads as 0. For kLinkChecksRunning that means no check is running, so the
// wait in runLinkCheckPhase is skipped rather than entered without a way to see its end.
int32_t programInteger(int32_t which)
{
    return pyx.PYXGetInteger3EZ ? pyx.PYXGetInteger3EZ(which) : 0;
}

// While documents are validated, the link checker started for the first
// one keeps taking the links of the next ones as they come, so the links
// are checked beside the validation rather than all at its end; the wait
// ends when the run waits for the link checks (or ends otherwise).
class LinkCheckerLinger {
public:
    // m_on records that the wait was really set, not just asked for, so the destructor resets only
    // what this object changed.
    explicit LinkCheckerLinger(bool on) : m_on(on && pyx.PYXSetInteger3)
    {
        if (m_on)
            pyx.PYXSetInteger3(id::kLinkCheckWaitStart, kLinkCheckerLingerMs);
    }
    ~LinkCheckerLinger()
    {
        if (m_on)
            pyx.PYXSetInteger3(id::kLinkCheckWaitStart, 0);
    }
    // A copy would reset the engine's wait when it is destroyed, while the first object still
    // counts on it.
    LinkCheckerLinger(const LinkCheckerLinger &) = delete;
    LinkCheckerLinger &operator=(const LinkCheckerLinger &) = delete;

private:
    bool m_on;
};

} // namespace

int32_t BatchWizardJobClass::engineConfiguration()
{
    // A negative configHandle means that the job has no configuration of its own, and the engine's
    // current one is used. Finding that one may throw; the exception ends here and the caller gets
    // -1 instead.
    if (configHandle >= 0)
        return configHandle;
    try {
        return currentEngineConfiguration();
    } catch (const JyxException &) {
        return -1;
    }
}

bool BatchWizardJobClass::downloadsTargets() const
{
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        if (tempTargets.items[i] && tempTargets.items[i]->isUrl())
            return true;
    }
    return false;
}

void BatchWizardJobClass::runMainPhase()
{
    try {
        if (stopRequested())
            return;
        mainPhaseSpan = (isReportProducing() || isOpenDocumentsRun()) ? 80.0f : 85.0f;
        workingTargetCount = int(tempTargets.inarray);
        // Decided once, from the targets the run starts with: a single web address among them is
        // enough. Targets that moveFollowedTargets adds later do not change the choice made here.
        networkPaced = downloadsTargets();
        if (networkPaced)
            qx::platform::returnFreedMemoryAtOnce();
        else
            qx::platform::takeHeldBackHugePages();
        jobFlags |= kJobMainPhase;
        startProcessingTargets();
        if (stopRequested())
            return;
        // Lives until the try block is left, so the wait is also reset when a stop skips the reset
        // in runLinkCheckPhase or an exception unwinds. It is set before the engine work thread
        // starts, so that it already holds for the first document.
        const LinkCheckerLinger linger(isLinkCheckRequested());
        startEngineWorkThread();
        // Evaluated afresh at each call, since the stop, the flags and the thread's state can
        // change during a pass. It is asked again after moveFollowedTargets, so that no downloads
        // are started for a run that is ending.
        auto stopCondition = [&] { return stopRequested() || (jobFlags & kJobNotFeeding) || !engineThreadRuns(); };
        while (!stopCondition() && moreWork) {
            moreWork = false;
            if (pauseRequested() && ((jobFlags & kJobEnginePaused) || !engineThreadRuns()))
                waitWhilePaused();
            const uint32_t count = tempTargets.inarray;
            // The count taken at the start keeps the pass finite if the list grows meanwhile; the
            // second test keeps the index inside the list if it shrinks. Targets that are not
            // ready yet are passed over and looked at again in the next pass.
            for (uint32_t i = 0; i < count && i < tempTargets.inarray; ++i) {
                // The web side's events; a pass over a large list dispatches
                // them every few targets rather than at each one.
                if (i % kPumpEvery == 0)
                    pumpMessages();
                if (stopRequested()) {
                    addMessage(1, nullptr, kMsgAbort);
                    clearReadyForDLLQueue();
                    // Leaves only the inner loop. moveFollowedTargets still runs after it, sees
                    // the stop, sets moreWork to false and empties the follow list; stopCondition
                    // then ends the outer loop.
                    break;
                }
                if (pauseRequested())
                    waitWhilePaused();
                if ((jobFlags & kJobNotFeeding) || !engineThreadRuns())
                    break;
                BatchWizTargetClass *target = tempTargets.items[i];
                if (isReadyForEngine(target))
                    queueForEngine(target, true);
            }
            // Done between passes because the targets go into sorted places in tempTargets, which
            // would shift the items under the index of the loop above. It also sets moreWork anew,
            // so the choice below rests on whether followed targets were waiting, not on what the
            // pass left there.
            moveFollowedTargets();
            if (stopCondition())
                break;
            // Of the three branches, only the middle one leaves moreWork false and so lets the
            // loop end by itself. That takes no followed targets, no pending downloads and a queue
            // that was found empty; until then the other two ask for another pass.
            if (moreWork || (jobFlags & kJobDownloadsPending)) {
                say(*this, 2, QStringLiteral("Making another pass to validate the remaining and followed links..."),
                    kInfo);
                if (pauseRequested())
                    waitWhilePaused();
                initiateDownloads();
                if (downloader)
                    downloader->waitForDownloads(*this);
                moreWork = true;
            } else if (jobFlags & kJobQueueFoundEmpty) {
                clearReadyForDLLQueue();
            } else {
                // With plenty queued the engine work thread is busy for a while, so the next pass
                // can wait a second. With a short queue the nap is only 50 ms, so that the thread
                // does not run dry.
                if (readyforDLL_q_count.load() > kQueueNapAbove)
                    nap(1000);
                else
                    nap(50);
                // Documents validated during the nap may have brought new targets to follow; they
                // are taken in before the next downloads are chosen.
                moveFollowedTargets();
                if (pauseRequested())
                    waitWhilePaused();
                initiateDownloads();
                if (downloader)
                    downloader->waitForDownloads(*this);
                moreWork = true;
            }
        }
        // A check of the passes may end them on a stop without a word: the
        // stop is answered here, not after the engine's document and the
        // report. The engine work thread's end wakes the naps below.
        if (stopRequested())
            addMessage(1, nullptr, kMsgAbort);
        else if (engineThreadRuns())
            nap(250);
        if (engineThreadRuns()) {
            say(*this, 1, QStringLiteral("Waiting for DLL thread to finish..."), kNow);
            // The wait goes on after a stop too, because the hook, the totals and the link check
            // below come after the thread's end. The abort notice may be asked for every 500 ms
            // here, but addMessage writes it only once per run, guarded by
            // kListAbortNoticeWritten.
            while (engineThreadRuns()) {
                if (stopRequested())
                    addMessage(1, nullptr, kMsgAbort);
                nap(kDllWaitStepMs);
            }
        }
        callPhaseHook(kHookFinishedMainProcessing);
        if (jobType == kJobValidate)
            say(*this, 1,
                QStringLiteral("%1 target%2 validated, %3 target %4 generated.")
                    .arg(validatedCount)
                    .arg(validatedCount == 1 ? QString() : QStringLiteral("s"))
                    .arg(report ? report->reportCount : 0)
                    .arg(plural("report", report ? report->reportCount : 0)),
                kNow);
        if (isLinkCheckRequested())
            runLinkCheckPhase();
        // Told to the engine last, after the link-check phase. The early returns above and an
        // exception skip it.
        if (pyx.PYXSetInteger3)
            pyx.PYXSetInteger3(id::kValidateAllDone, 1);
    } catch (const JyxException &e) {
        sayException(*this, u"2011061703: ", e);
        throw;
    }
}

void BatchWizardJobClass::startProcessingTargets()
{
    say(*this, 1, QStringLiteral("Processing targets..."), kInfo);
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        if (tempTargets.items[i])
            tempTargets.items[i]->resetResults(T::kResetCounts | T::kResetClearProcessed);
    }
    {
        // The link-check variable belongs to the interpreter, hence its lock. A run without
        // reports forces it to 0. Otherwise a value that is already defined wins, and only an
        // undefined one takes its value from the kLinkChecking option.
        const std::lock_guard lock(interpreterLock);
        VariableStore *linkCheck = linkCheckValue();
        if (!isReportProducing())
            linkCheck->setInteger(0);
        else if (linkCheck->getType() == VariableStore::kUndefined)
            linkCheck->setInteger((optionFlags1 & W::kLinkChecking) ? 1 : 0);
    }
    if (stopRequested())
        return;
    if (isLinkCheckRequested() && pyx.PYXSetFlag) {
        const int32_t configuration = engineConfiguration();
        pyx.PYXSetFlag(configuration, id::kFlagsBatchLinks, 1, 0);
        batchwizclass2 *list = currentListOptions();
        if (list && (list->optionFlags & batchwizclass2::kNoLinkMediaTypeCheck))
            pyx.PYXSetFlag(configuration, id::kFlagsBatchLinks, 2, 1);
    }
}

// Empties followTargets on every call, whether or not anything moves: what a stop, the target
// limit or noMoreTargets keeps back is dropped, not kept for a later pass. With noMoreTargets set,
// moreWork can still come out true once; the next call then finds the list empty.
void BatchWizardJobClass::moveFollowedTargets()
{
    uint32_t moved = 0;
    uint32_t waiting = 0;
    {
        // Held from the first look at the list to its clearing, so that a target added by another
        // thread cannot fall between the two and be lost. The progress line is written after the
        // lock is released.
        const std::lock_guard lock(followLock);
        moreWork = followTargets.inarray > 0;
        if (stopRequested() || (jobFlags & kJobNotFeeding) || !engineThreadRuns())
            moreWork = false;
        if (moreWork && !noMoreTargets) {
            waiting = followTargets.inarray;
            for (uint32_t i = 0; i < followTargets.inarray; ++i) {
                BatchWizTargetClass *target = followTargets.items[i];
                if (!target)
                    continue;
                // Targets dropped from the run do not use up the limit: with a maximum of 100 and
                // 3 dropped, moving stops at 103. Runs that produce no report are not limited
                // here.
                if (isReportProducing() && targetsTowardLimit() >= maxTargets + uint32_t(droppedTargets)) {
                    reportMaximumTargetsReached();
                    break;
                }
                target->resetResults(T::kResetForRun | T::kResetSetProcess);
                // The target moves to tempTargets, so its slot is emptied first and the clear()
                // below no longer finds it there.
                followTargets.items[i] = nullptr;
                addTargetToSortedArray(this, tempTargets, target);
                ++moved;
            }
        }
        followTargets.clear();
        followTargetCount = 0;
    }
    workingTargetCount = int(tempTargets.inarray);
    // The second number counts the whole list as it was found. If the limit is reached after four
    // of ten targets, the line says "Following 4 of 10".
    if (waiting > 0)
        say(*this, 2,
            QStringLiteral("Following %1 of %2 new %3 from last pass.").arg(moved).arg(waiting).arg(plural("target", waiting)),
            kInfo);
}

// Waits for the checker, then brings each target's link results up to date and counts them in two
// ways: by occurrence and by distinct address. A page missing from three places in one document
// and two in another adds 5 to badLinkTotal and 2 to badLinkTargets, but 1 to distinctBadLinks.
void BatchWizardJobClass::runLinkCheckPhase()
{
    const uint64_t start = tickCount64();
    if (!stopRequested()) {
        say(*this, 1, QStringLiteral("Waiting for the link checker to finish (this could take awhile)..."), kInfo);
        // Ends the wait that LinkCheckerLinger set. Without this the checker could stay running
        // for up to ten minutes after its last link, and the loop below would wait along with it.
        if (pyx.PYXSetInteger3)
            pyx.PYXSetInteger3(id::kLinkCheckWaitStart, 0);
        // Forced, because the last start may be less than a minute old and startLinkChecker would
        // otherwise ignore the call.
        if (programInteger(id::kLinkChecksRunning) == 0)
            startLinkChecker(true);
    } else if (programInteger(id::kLinkChecksRunning) > 0) {
        if (pyx.PYXSetFlag2)
            pyx.PYXSetFlag2(id::kProgramFlags, 1, 1);
        say(*this, 1, QStringLiteral("Waiting for the link checker to abort..."), kInfo);
    }
    *runControl |= kRunLinkChecking;
    saySiteRoots();
    if (programInteger(id::kLinkChecksRunning) > 0) {
        if ((optionFlags1 & W::kShowProgressBar) && pyx.PYXSetInteger)
            pyx.PYXSetInteger(engineConfiguration(), id::kCfgProgressBar, 10);
        uint64_t lastRead = 0;
        // No real percentage is negative, so the first one read is shown even if it is 0.
        double lastShown = -1;
        while (programInteger(id::kLinkChecksRunning) > 0 && !stopRequested()) {
            nap(kLinkPollMs);
            pumpMessages();
            // Passing true says that validation is over: every waiting document is looked at
            // again, and a link to a fragment of another page no longer waits for that page to be
            // validated.
            handOverLinkedDocuments(true);
            const uint64_t now = tickCount64();
            if (now - lastRead < kLinkReadEveryMs)
                continue;
            lastRead = now;
            int32_t toCheck = 0;
            int32_t checked = 0;
            pyx.PYXGetInteger3(id::kLinksToCheck, &toCheck);
            pyx.PYXGetInteger3(id::kLinksChecked, &checked);
            // Keeps the division below from a zero total, and passes over counts that are not
            // usable yet.
            if (toCheck < 1 || checked < 0)
                continue;
            const double percent = double(checked) / double(toCheck) * 100.0;
            // Compares the percentage, not the counts: going from 50 of 200 to 100 of 400 stays at
            // 25 and writes no new line.
            if (percent == lastShown)
                continue;
            lastShown = percent;
            requestLinkCheckProgress(false);
            say(*this, 1,
                QStringLiteral("Link checking %1% complete [%2<>%3]...")
                    .arg(QString::number(percent, 'f', 1))
                    .arg(checked)
                    .arg(toCheck),
                0x19);
        }
        // A stop leaves before the totals, so the bad and warning links are not counted here and
        // no finishing line is written.
        if (stopRequested()) {
            addMessage(1, nullptr, kMsgAbort);
            return;
        }
    }
    // Links may have been settled between the last look in the loop and the checker's end, or the
    // loop may not have run at all.
    handOverLinkedDocuments(true);
    if (sharedLinks)
        fileinfoclass::updateLinkArray(&sharedLinks->links(), linkCheckJob.get(), 18);
    // One missing page linked from every page is one bad link in many places,
    // whatever fragments the links name; a fragment that names nothing is
    // one of its own.
    const auto distinctKey = [](const EditorLinkStore_Main &link) {
        const std::u16string_view url = link.absoluteURL.view();
        if (link.statusText && link.statusText->view() == std::u16string_view(id::kLinkAnchorNotFound))
            return url;
        return url.substr(0, std::min(url.find(u'#'), url.size()));
    };
    std::unordered_set<std::u16string_view> badUrls;
    std::unordered_set<std::u16string_view> warningUrls;
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        BatchWizTargetClass *target = tempTargets.items[i];
        if (!target || !target->linkTable)
            continue;
        fileinfoclass::updateLinkArray(target->linkTable.get(), 8);
        const IntStoreW *counts = target->linkTable->counters.get();
        // A table without counters counts as 0, and so does a negative counter, so the totals
        // cannot be lowered by one target.
        target->badLinks = counts ? std::max(0, int((*counts)[linkcounter::kBad])) : 0;
        target->warningLinks = counts ? std::max(0, int((*counts)[linkcounter::kWarning])) : 0;
        if (target->badLinks > 0) {
            badLinkTotal += target->badLinks;
            ++badLinkTargets;
        }
        warningLinkTotal += target->warningLinks;
        if (target->badLinks == 0 && target->warningLinks == 0)
            continue;
        // The counters give only numbers; the addresses for the distinct counts have to be
        // gathered from the occurrences themselves. Targets without bad or warning links were
        // skipped above, which spares the walk through their tables.
        for (uint32_t j = 0; j < target->linkTable->inarray; ++j) {
            const EditorLinkStore_Loc *loc = target->linkTable->items[j];
            if (!loc || !loc->link)
                continue;
            if (loc->link->status == linkstatus::kBad)
                badUrls.insert(distinctKey(*loc->link));
            else if (loc->link->status == linkstatus::kWarning)
                warningUrls.insert(distinctKey(*loc->link));
        }
    }
    distinctBadLinks = int(badUrls.size());
    distinctWarningLinks = int(warningUrls.size());
    if (!stopRequested() && sharedLinks && noOutsideHostReached(sharedLinks->links())) {
        outsideHostsUnreachable = true;
        QString line = QString::fromUtf16(kNoOutsideHostReached);
        // The shared text is a sentence part without a capital or full stop; both are added here.
        // It must not be empty, since its first character is changed in place.
        line[0] = line[0].toUpper();
        say(*this, 1, line + u'.', kImportant);
    }
    if (!stopRequested())
        say(*this, 1,
            QStringLiteral("Finished link checking in %1 seconds.").arg(twoDecimals(double(tickCount64() - start) / 1000.0)),
            kInfo);
    *runControl &= ~kRunLinkChecking;
}

void BatchWizardJobClass::saySiteRoots()
{
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        const BatchWizTargetClass *target = tempTargets.items[i];
        // Only folder targets for which siteRootFolder finds nothing get the line; where it finds
        // a folder, the rule told below is not announced.
        if (!target || !(target->flags & T::kKindFolder) || siteRootFolder(*target))
            continue;
        say(*this, 1,
            QStringLiteral("Links that begin with \"/\" in the documents of the folder \"%1\" are checked against "
                           "that folder, the site's root, or, for a page only a folder above it holds, against the nearest "
                           "such folder.")
                .arg(q(target->targetText)),
            kImportant);
    }
}

void BatchWizardJobClass::startLinkChecker(bool forced)
{
    const uint64_t now = tickCount64();
    // An unforced call within a minute of the last start does nothing: after a start at 100000 ms,
    // a call at 130000 is ignored and one at 160000 goes ahead. The flag tells a first start from
    // a restart, as linkCheckerStart alone does not say whether there was one.
    if (!forced && (listFlags & kListLinkCheckerStarted) && now - linkCheckerStart < kLinkCheckerRestartMs)
        return;
    say(*this, 3, QStringLiteral("Starting (or restarting) the link checker..."), kNow);
    // Time and flag are set before the synchronized call, so an unforced call arriving while that
    // one is still waiting is already held back.
    linkCheckerStart = now;
    listFlags |= kListLinkCheckerStarted;
    if (context)
        context->synchronize([this] { context->startLinkCheckJob(); });
}

// Returns true only if two attempts to allocate a small block both fail. The block's size grows
// with the list in runs that produce reports: 276 bytes below 2000 targets, 532 from 2000, 1044
// from 5000. The larger limit is tested first because 5000 targets would also meet the smaller
// one.
bool BatchWizardJobClass::checkMemoryLow()
{
    size_t probe = 276;
    if (isReportProducing() && tempTargets.inarray >= 5000)
        probe = 1044;
    else if (isReportProducing() && tempTargets.inarray >= 2000)
        probe = 532;
    auto tryAllocate = [probe] {
        void *block = std::malloc(probe);
        std::free(block);
        return block != nullptr;
    };
    if (tryAllocate())
        return false;
    say(*this, 1,
        QStringLiteral("Memory is low. Attempting to minimize memory usage. Please make sure that the system's virtual "
                       "memory and pagefile settings are appropriate."),
        kErrorMarked);
    // The second attempt decides. If it succeeds the caller goes on as usual, although the message
    // has been shown.
    return !tryAllocate();
}

void BatchWizardJobClass::handleMemoryTooLow()
{
    // The exchange lets just one caller, the first to set noMoreTargets, record the reason and
    // write the message. If it was set before, the reason already in targetsCutShort stays. runEnd
    // reports LowMemory unless the run was stopped, and a run cut short this way does not get exit
    // status 0.
    if (!noMoreTargets.exchange(true)) {
        targetsCutShort = BatchRunEnd::LowMemory;
        say(*this, 1,
            QStringLiteral("Memory is too low. Assuming that the maximum number of targets has been reached; no more "
                           "targets will be processed. Please make sure that the system's virtual memory and pagefile "
                           "settings are appropriate."),
            kErrorMarked);
    }
    // Done on every call, not just the first, since targets may have been queued again in the
    // meantime.
    clearReadyForDLLQueue();
}
