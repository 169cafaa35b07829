// The completion phase (the report, the results copied back into the
// wizard's list on the UI thread, auto-deselect, the closing lines) and the
// job thread's closing step (onProcessingComplete, the documents user
// functions want opened).
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/batchtargetwork.h"
#include "batch/reports/batchreportclass.h"
#include "batch/reports/batchreportport.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "support/datetimetexts.h"

#include <exception>

using namespace batchjob;
using T = BatchWizTargetClass;
using W = BatchWizClass;
namespace id = qx::engine::id;

// Moves the counts of one target into the target it came from. A moved count is emptied in from,
// so a second call with nothing new moves nothing and returns false; updateArrayFromArray relies
// on that to know when it is done.
bool addResultsTo(BatchWizTargetClass &from, BatchWizTargetClass &origin)
{
    bool moved = false;
    auto moveCount = [&](int32_t &mine, int32_t &theirs) {
        // A negative count means there is no result to hand on. Zero is a result and does move: it
        // turns an origin's -1 into 0, which setProcessFlag needs in order to see a target as free
        // of errors.
        if (mine < 0)
            return;
        // The origin's -1 must not enter the sum: -1 and 3 give 3, not 2, while 2 and 3 give 5.
        theirs = theirs < 0 ? mine : theirs + mine;
        mine = -1;
        moved = true;
    };
    moveCount(from.errors, origin.errors);
    moveCount(from.warnings, origin.warnings);
    moveCount(from.misspellings, origin.misspellings);
    moveCount(from.repeatedWords, origin.repeatedWords);
    // Link counts have 0 as their empty value, not -1. A zero must not count as moved here, or the
    // repeat loop in updateArrayFromArray would never end.
    auto moveLinks = [&](int32_t &mine, int32_t &theirs) {
        if (mine <= 0)
            return;
        theirs += mine;
        mine = 0;
        moved = true;
    };
    moveLinks(from.badLinks, origin.badLinks);
    moveLinks(from.warningLinks, origin.warningLinks);
    return moved;
}

// ---- default UI-thread services ----

void BatchRunContext::startLinkCheckJob()
{
    ::startLinkCheckJob(49);
}

// Hands each target's engine result to its open document. Targets without a document or without a
// result (a negative handle) are passed over.
void BatchRunContext::passResultsToDocuments(BatchTargetList &targets)
{
    for (uint32_t i = 0; i < targets.inarray; ++i) {
        BatchWizTargetClass *target = targets.items[i];
        if (!target || !target->document || target->resultHandle < 0)
            continue;
        // A document closed during the run gets nothing (its target's
        // handle is freed with the target).
        if (!prg || !prg->vol || prg->vol->openDocuments.indexOfPointer(target->document) < 0)
            continue;
        target->document->setResultHandle(target->resultHandle, 2);
        // The document has the handle now. With -1 left here the target no longer refers to it, so
        // deleting the target does not free it and a second call skips it.
        target->resultHandle = -1;
    }
}

void BatchRunContext::openReport(const StrStoreW &file)
{
    openReportWithEngine(0, file);
}

// ---- completion phase ----

void BatchWizardJobClass::runCompletionPhase(uint32_t mode)
{
    // The order matters: the report is compiled while the run's targets still hold their counts,
    // because copyResultsBack moves those counts out rather than copying them.
    try {
        // A run over open documents has no wizard list to update; its results go to the documents
        // further down.
        const bool listRun = !(mode & kRunModeOpenDocuments);
        collectOutcome();
        if (!(*runControl & kRunNoReport) && report && (isReportProducing() || isOpenDocumentsRun())) {
            requestPercentage(kPercentSet, 95, false);
            syncReportRun();
            BatchRunTotals &totals = report->totals;
            totals.validatedCount = validatedCount;
            totals.documentsClean = documentsClean;
            totals.documentsWithErrors = documentsWithErrors;
            totals.documentsWithWarnings = documentsWithWarnings;
            totals.errorTotal = errorTotal;
            totals.warningTotal = warningTotal;
            totals.badLinkTotal = badLinkTotal;
            totals.badLinkTargets = badLinkTargets;
            totals.startTick = startTick;
            // The report gets its own end time, taken before it is compiled. The member endTick is
            // set later, so the total time in the closing message also covers writing the report
            // and copying the results back.
            totals.endTick = tickCount64();
            totals.cutShort.setQString(outcome->cutShortText());
            jobFlags |= kJobWritingReport;
            report->compileReport();
            jobFlags &= ~kJobWritingReport;
        }
        finishOutcome();
        copyResultsBack(listRun);
        say(*this, 3, QStringLiteral("Deleting the temporary list of targets and cleaning up..."), kInfo);
        char16_t date[128];
        char16_t time[128];
        getCurrentDateText(nullptr, date, 128);
        getCurrentTimeText(nullptr, time, 128);
        say(*this, 1, QStringLiteral("End processing at %1 on %2.").arg(QString::fromUtf16(time), QString::fromUtf16(date)),
            kInfo);
        endTick = tickCount64();
        StrStoreW elapsed;
        formatElapsedTime(&elapsed, int32_t(endTick - startTick));
        say(*this, 1, QStringLiteral("Total processing time was %1.").arg(q(elapsed)), kInfo);
        if (stopRequested())
            addMessage(1, nullptr, kMsgAbort);
        flushMessagesAndWait();
        repeatImportantMessages();
        if (isLinkCheckRequested() && pyx.PYXSetFlag)
            pyx.PYXSetFlag(engineConfiguration(), id::kFlagsBatchLinks, 1, 0);
        // This works on tempTargets, whose result handles are untouched by copyResultsBack, and
        // goes through synchronize because it looks into the list of open documents.
        if ((mode & kRunModeOpenDocuments) && context)
            context->synchronize([this] { context->passResultsToDocuments(tempTargets); });
    } catch (const JyxException &e) {
        sayException(*this, u"2011112800: ", e);
        throw;
    }
}

void BatchWizardJobClass::copyResultsBack(bool listRun)
{
    // A stopped run leaves the wizard's list as it was: neither old counts nor process marks are
    // changed from partial results.
    const bool update = listRun && !stopRequested() && isReportProducing();
    const bool deselect = listRun && !stopRequested() && jobType == kJobValidate && prg && prg->batch
                       && (prg->batch->flags & W::kAutoDeselect);
    if (update) {
        requestPercentage(kPercentSet, 98, false);
        say(*this, 3, QStringLiteral("Updating the original list of targets with the results of the temporary list..."),
            kInfo);
    }
    if (deselect)
        say(*this, 3, QStringLiteral("Setting process to 'No' for processed targets that have no errors or warnings..."),
            kInfo);
    // The wizard's list belongs to the UI thread: the results are copied
    // there, and every target of the run lets go of the list's targets
    // before the run's targets are deleted.
    std::exception_ptr failure;
    // An exception is caught inside the work and thrown again on the job thread once onUiThread
    // has returned, so it never unwinds through the UI thread's call. Since failure and the flags
    // are captured by reference, the work must have finished by then.
    auto work = [&] {
        try {
            if (update) {
                updateArrayFromArray(&tempTargets, originalTargets);
                *runControl |= kRunListUpdated;
            }
            // Runs after the update, because setProcessFlag judges the wizard's targets by the
            // counts just copied into them.
            if (deselect)
                setProcessFlag();
            // Only origins outside this job are dropped; a file's link to a folder target of the
            // same run stays. This must follow the update, which finds the wizard's targets
            // through these pointers.
            for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
                BatchWizTargetClass *target = tempTargets.items[i];
                if (target && target->origin && target->origin->job != this)
                    target->origin = nullptr;
            }
            if (update || deselect)
                context->targetsUpdated();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    onUiThread(work);
    if (failure)
        std::rethrow_exception(failure);
}

// Brings the run's counts up to the wizard's targets along the origin pointers. The counts in temp
// are used up by this.
void BatchWizardJobClass::updateArrayFromArray(BatchTargetList *temp, BatchTargetList *original)
{
    if (!temp || !original)
        throw JyxException(std::u16string_view(u"BatchWizTargetClass::updateArrayFromArray(): src or dest is NULL"));
    try {
        const uint64_t start = tickCount64();
        for (uint32_t i = 0; i < original->inarray; ++i) {
            BatchWizTargetClass *target = original->items[i];
            if (!target)
                throw JyxException(std::u16string_view(u"BatchWizardJobClass::updateArrayFromArray(): 2011120601"));
            // addResultsTo adds, so the old counts have to go first: an earlier 5 and a new 2
            // would otherwise show as 7. Targets not marked for processing keep their earlier
            // results.
            if (target->flags & T::kProcess)
                target->resetResults(T::kResetCounts);
        }
        bool moved = true;
        // Each pass lifts a count at least one origin higher, and a folder may stand before its
        // files in the list. With a folder at 0 and its file with 3 errors at 1, the first pass
        // gives the folder 3, the second gives the wizard's target 3, and the third moves nothing
        // and ends the loop.
        while (moved) {
            moved = false;
            for (uint32_t i = 0; i < temp->inarray; ++i) {
                BatchWizTargetClass *target = temp->items[i];
                if (!target)
                    throw JyxException(std::u16string_view(u"BatchWizardJobClass::updateArrayFromArray(): 2011120602"));
                if (target->origin && addResultsTo(*target, *target->origin))
                    moved = true;
            }
        }
        say(*this, 3,
            QStringLiteral("Updated target list in %1 seconds.").arg(twoDecimals(double(tickCount64() - start) / 1000.0)),
            kInfo);
    } catch (const JyxException &e) {
        sayException(*this, u"2011120600 in updateArrayFromArray(): ", e);
        throw;
    }
}

void BatchWizardJobClass::setProcessFlag()
{
    if (!originalTargets)
        return;
    try {
        int changed = 0;
        for (uint32_t i = 0; i < originalTargets->inarray; ++i) {
            BatchWizTargetClass *target = originalTargets->items[i];
            if (!target)
                throw JyxException(std::u16string_view(u"BatchWizardJobClass::setProcessFlag(): 2011120604"));
            // Errors and warnings must be exactly 0: a target still at -1 has no result and stays
            // selected. Misspellings, repeated words and link warnings do not keep a target
            // selected.
            if ((target->flags & T::kProcess) && target->badLinks <= 0 && target->errors == 0 && target->warnings == 0) {
                // Only the process bit is cleared; the other flags are written back unchanged.
                target->setIntValue(originalTargets, int32_t(target->flags & ~T::kProcess), T::kIntFlags);
                ++changed;
            }
        }
        say(*this, 3, QStringLiteral("Changed %1 targets from process 'Yes' to process 'No'.").arg(changed), kInfo);
    } catch (const JyxException &e) {
        sayException(*this, u"2011120603 in process_Finalize(): ", e);
        throw;
    }
}

// ---- closing step ----

void BatchWizardJobClass::runClosingSteps()
{
    requestPercentage(kPercentFull, 0, false);
    requestEndState(kEndStateComplete, false);
    // The hook comes before openDocumentsInEditor, so a user function called here can still add
    // names to the list that is read there.
    callPhaseHook(kHookProcessingComplete);
    say(*this, 1,
        (isReportProducing() || isOpenDocumentsRun())
            ? QStringLiteral("Processing complete. TIP: Press Ctrl+R to open or re-open the last report file.")
            : QStringLiteral("Processing complete."),
        kNow);
    openDocumentsInEditor();
    flushMessages(true);
}

// Reads the list "openineditor" from the script variable _JOB and asks the UI thread to open those
// documents.
void BatchWizardJobClass::openDocumentsInEditor()
{
    std::vector<QString> names;
    uint32_t total = 0;
    {
        // The lock covers only the reading. The names are copied out as QString, so nothing points
        // into the interpreter's variables, and the lock is not held while synchronize hands work
        // to another thread.
        const std::lock_guard lock(interpreterLock);
        const VariableStore *job = interpreter->variables().findValue(u"_JOB");
        const VariableStore::ArrayData *record = job ? job->getArray() : nullptr;
        // Each step yields null or -1 when the one before found nothing, so a missing _JOB, a
        // missing key or a value that is no array all end in the return below.
        const int index = record ? record->findKey(std::u16string_view(u"openineditor")) : -1;
        const VariableStore *list = index >= 0 ? record->at(uint32_t(index)) : nullptr;
        const VariableStore::ArrayData *items = list ? list->getArray() : nullptr;
        if (!items)
            return;
        total = items->count;
        for (uint32_t i = 0; i < total; ++i) {
            const VariableStore *item = items->at(i);
            // Items that are not strings, and empty strings, are skipped.
            if (item && item->isString() && !item->stringText().isEmpty())
                names.push_back(item->stringText().toQString());
        }
    }
    if (names.empty())
        return;
    if (isMessageLevelEnabled(3)) {
        for (size_t i = 0; i < names.size(); ++i)
            say(*this, 3, QStringLiteral("Opening in editor (#%1 of %2): \"%3\"").arg(i + 1).arg(total).arg(names[i]),
                kInfo);
    }
    // A typed request: the names never become command text.
    if (context)
        context->synchronize([this, &names] { context->openInEditor(names); });
}
