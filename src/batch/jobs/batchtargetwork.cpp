// The engine work on one target of a batch run (engine work thread).
#include "batch/jobs/batchtargetwork.h"

#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/sharedlinkstore.h"
#include "batch/reports/targetreport.h"
#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/jobs/documentjobs.h"
#include "documents/links/linkcheck.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "engine_ids.h"
#include "support/codepages.h"
#include "support/documentkind.h"
#include "support/jyxunicode.h"
#include "support/textwords.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include <sys/stat.h>

using namespace batchjob;
using T = BatchWizTargetClass;
using W = BatchWizClass;
namespace id = qx::engine::id;

namespace {

// Takes one target through the engine and books what came of it. For validation, link extraction
// and spell checking the work has two halves: runEngineStep sets up the engine job, runs it and
// reads the links, and finishValidate turns the EngineStep it returns into target state, messages,
// link checks and report entries. go_Validate does both in a row, while ProcessJob can also be
// given a step that was run ahead. The remaining tools go through runTool, which keeps its handles
// to itself. Between the halves the job handle stays in the target and the result handle in the
// step, so a step has to be either finished or discarded.
constexpr int32_t kTypeToDetermine = 7;

// The tools: announcement and the engine's tool kind (0: go_Validate).
struct ToolRow {
    int jobType;
    const char16_t *before;
    const char16_t *after;
    int32_t toolKind;
};
// Rows are found by jobType, not by position. Kind 0 in rows 1, 7 and 8 sends those jobs through
// the engine step; other kinds go to runTool. The two numbers do not run in parallel (job type 2
// has kind 2, but 3 has kind 1), so neither can be worked out from the other.
constexpr ToolRow kTools[] = {
    {1, u"Validating: \"", u"\"...", 0},
    {2, u"Using the Uppercase Tags Tool on \"", u"\"...", 2},
    {3, u"Using the Lowercase Tags Tool on \"", u"\"...", 1},
    {4, u"Using the Remove Tags Tool on \"", u"\"...", 3},
    {5, u"Using the Convert File Format Tool on \"", u"\"...", 5},
    {6, u"Using the Template Tool on \"", u"\"...", 4},
    {7, u"Extracting links from \"", u"\"...", 0},
    {8, u"Spell checking \"", u"\"...", 0},
    {9, u"Using the Quote Attribute Values Tool on \"", u"\"...", 11},
    {10, u"Using the HTML Tidy (with dialog) Tool on \"", u"\"...", 12},
    {11, u"Using the HTML Tidy (no dialog) Tool on \"", u"\"...", 13},
};

// Gives nullptr for a job type without a row; callers have to test for it.
const ToolRow *toolRow(int jobType)
{
    auto it = std::find_if(std::begin(kTools), std::end(kTools), [&](const ToolRow &r) { return r.jobType == jobType; });
    return it == std::end(kTools) ? nullptr : it;
}

// Without a wizard the flags read as 0, so options taken from them count as switched off.
uint32_t wizardFlags2()
{
    return prg && prg->batch ? prg->batch->flags2 : 0;
}

// The engine job in progress, known to the run so a stop can end it.
class RunningEngineJob {
public:
    // The handle is registered for exactly as long as this object lives, so an exception during
    // the run takes it off the job's list too. The handle itself is not freed here and must
    // outlive the object.
    RunningEngineJob(BatchWizardJobClass &job, int32_t handle) : m_job(job), m_handle(handle)
    {
        m_job.addRunningEngineJob(handle);
    }
    ~RunningEngineJob() { m_job.removeRunningEngineJob(m_handle); }
    // A copy would take the same handle off the list a second time.
    RunningEngineJob(const RunningEngineJob &) = delete;
    RunningEngineJob &operator=(const RunningEngineJob &) = delete;

private:
    BatchWizardJobClass &m_job;
    int32_t m_handle;
};

// The line of a failed step of go_Validate, then the exception again.
[[noreturn]] void rethrowStep(BatchWizardJobClass &job, const char16_t *tag, const JyxException &e)
{
    StrStoreW line(tag);
    line += u" in go_Validate() (jobconfig: ptr:";
    line += StrStoreW(uint32_t(reinterpret_cast<uintptr_t>(&job) & 0xFFFFFFFFu));
    line += u"): ";
    line.appendExceptionText(e);
    job.addMessage(1, line, kFailure);
    // Rethrows the exception being handled, with its original type; e only supplies the text. This
    // function may therefore be called only from inside a catch block.
    throw;
}

// Sets the options and the kind of document on job handle h. Returns 0, or -2 when a checked
// setting fails; the caller then frees the handle.
int32_t setUpValidateJob(BatchWizTargetClass &target, BatchWizardJobClass &job, int32_t h)
{
    const uint32_t flags2 = wizardFlags2();
    if (checkedSetFlag(h, id::kJobFlags, id::kJobProgress, job.optionFlags1 & W::kShowProgressBar) < 0
        || checkedSetFlag(h, id::kJobFlags, id::kJobOption40000, false) < 0
        || checkedSetFlag(h, id::kJobFlags2, 0x80, flags2 & W::kCombineMessages) < 0)
        return -2;
    if ((flags2 & W::kLinkColumnLineChar) && checkedSetFlag(h, id::kJobFlags2, 0x40, true) < 0)
        return -2;

    // The type is sought in order: the web request, the snapshot of the open document, then the
    // file name. Each later source is asked only while the type is still undetermined.
    int32_t type = target.webRequest ? target.webRequest->getDocumentType() : kTypeToDetermine;
    const BatchDocumentSnapshot *snap = nullptr;
    // Only the document's address is compared; what is needed of an open document comes from its
    // snapshot.
    for (const BatchDocumentSnapshot &s : job.openDocuments) {
        if (target.document && s.document == target.document)
            snap = &s;
    }
    if (type == kTypeToDetermine && snap)
        type = snap->documentType;
    // A style sheet or script file is checked as one.
    if (type == kTypeToDetermine && (target.flags & T::kKindFile))
        type = fileTypeByName(target.targetText);
    switch (job.jobType) {
    case BatchWizardJobClass::kJobValidate: {
        // HTML unless something says otherwise. The style sheet test comes first: a target with
        // kStateScript set whose type is kTypeStyleSheet is checked as CSS.
        int32_t kind = id::kDocHtml;
        if ((target.stateFlags & T::kStateStyleSheet) || type == kTypeStyleSheet)
            kind = id::kDocCss;
        else if ((target.stateFlags & T::kStateScript) || type == kTypeScript)
            kind = id::kDocJavaScript;
        if (checkedSetInteger(h, id::kJobKind, kind) < 0)
            return -2;
        // An open document brings its own validation mode, and a negative one leaves the engine's
        // setting alone. The job's toolSubtype applies only to targets without a snapshot, where
        // -1 likewise means not set.
        if (snap) {
            if (snap->validationMode >= 0 && checkedSetInteger(h, id::kJobMode, snap->validationMode) < 0)
                return -2;
        } else {
            if (job.toolSubtype != -1)
                pyx.PYXSetInteger(h, id::kJobMode, job.toolSubtype);
            if (target.webRequest)
                target.webRequest->passToJob(h);
        }
        break;
    }
    case BatchWizardJobClass::kJobLinkCheck:
        // Overrides the progress setting made at the top, whatever the wizard's option says.
        if (checkedSetFlag(h, id::kJobFlags, id::kJobProgress, false) < 0)
            return -2;
        pyx.PYXSetInteger(h, id::kJobKind, id::kDocLinksOnly);
        break;
    case BatchWizardJobClass::kJobSpellCheck:
        if (checkedSetFlag(h, id::kJobFlags, id::kJobProgress, false) < 0)
            return -2;
        pyx.PYXSetInteger(h, id::kJobKind, id::kDocSpelling);
        break;
    default:
        break;
    }
    return 0;
}

// The document's input: 0, or negative when the set-up failed.
int32_t setUpInput(BatchWizTargetClass &target, int32_t h)
{
    // The input comes in one of three ways: text already in the handle (open document), a
    // downloaded body handed over here, or no text at all, with input kind 1 set instead.
    if (checkedSetFlag(h, id::kJobFlags, id::kJobValidate4000, true) < 0
        || checkedSetFlag(h, id::kJobFlags, id::kJobBatch, true) < 0)
        return -6;
    pyx.PYXSetStringW(h, id::kJobName, target.getTargetWithRedirect().getString());
    if (target.document) {
        // The text was handed over on the UI thread when the run started.
        if (checkedSetFlag(h, id::kJobFlags, id::kJobValidate8000, true) < 0)
            return -6;
    } else if (!target.webRequest) {
        pyx.PYXSetInteger(h, id::kJobInputKind, 1);
    } else if (target.webRequest->bodyStream) {
        fileinfoextraclass &request = *target.webRequest;
        pyx.PYXSetStringW(h, id::kJobUrl, target.targetText.getString());
        JyxUnicode::CheckEncodingArgsClass check;
        // A downloaded body is used once: taken out of its stream, it is the
        // only copy, which the text is then read from in place.
        QByteArray body = std::move(request.bodyStream->buffer());
        // The request has no body after this, so a second engine step on the same target would
        // stop with -10.
        request.bodyStream.reset();
        // Points into body without copying, so the encoding check has to be over before body is
        // moved into the job below.
        check.dataPointer = body.constData();
        check.dataLength = size_t(body.size());
        // -1 stands for a page whose request names no charset.
        check.codePage = request.charset.isEmpty() ? -1 : getCodePageFromCharsetName(request.charset.getString());
        int32_t result = 0;
        // Bad UTF-8 and NUL bytes are reported by the engine where they stand; the rest of the page is checked.
        const bool checkedByEngine = [&] {
            if (JyxUnicode::checkDocumentEncoding(check) == 1)
                return true;
            // 1F 8B is the gzip signature; the size test keeps body[1] in range. Compressed data
            // is never passed on as text after a failed check: a body starting 1F 8B ends in -12
            // even when declared as UTF-8, while plain UTF-8 text (code page 65001) with a bad
            // byte still goes to the engine.
            const bool gzipped = body.size() > 1 && uint8_t(body[0]) == 0x1F && uint8_t(body[1]) == 0x8B;
            return !gzipped &&
                (check.codePage == 65001 || (check.resultFlags & JyxUnicode::CheckEncodingArgsClass::kFoundNulBytes));
        }();
        if (checkedByEngine) {
            setJobTextFromBytes(std::move(body), h, request.charset.getString(), uint32_t(request.getDocumentType()));
        } else {
            // The errors are put on the target because ProcessJob quotes them as the details of
            // its problem message.
            if (!target.errorList)
                target.errorList = std::make_unique<ErrorStoreW>();
            if (check.errors.hasError())
                target.errorList->addErrorFrom(check.errors);
            // Kept apart from -6 by runEngineStep, so finishValidate can tell an undecodable body
            // from a failed setting.
            result = -12;
        }
        if (result < 0)
            return result;
    } else {
        // A URL target without a body was already refused with -10, so this is left for a request
        // on a target that is not a URL.
        pyx.PYXSetInteger(h, id::kJobInputKind, 1);
    }
    if (checkedSetFlag(h, id::kJobFlags, id::kJobByPath2, true) < 0)
        return -6;
    return 0;
}

// A page file larger than a fetched page may be is refused by its size,
// before anything reads it (the engine's own cap holds while it reads).
bool refuseOversizedFile(BatchWizTargetClass &target)
{
    // Open documents and fetched pages do not have their text read from this path, so only plain
    // file targets are measured.
    if (target.document || target.webRequest || !(target.flags & T::kKindFile))
        return false;
    const int64_t limit = runFetchSettings().maxBodyBytes;
    struct stat info {};
    // A file that cannot be examined is not refused here; the failure is left to the engine step.
    // A file of exactly the limit passes, one byte more is refused.
    if (::stat(QFile::encodeName(target.targetText.toQString()).constData(), &info) != 0 || info.st_size <= limit)
        return false;
    if (!target.errorList)
        target.errorList = std::make_unique<ErrorStoreW>();
    const StrStoreW why(QStringLiteral("The file is too large to check: %1 bytes, more than the %2 a page may have")
                            .arg(int64_t(info.st_size))
                            .arg(limit));
    target.errorList->addError(-1, why.getString());
    return true;
}

// Fills target.linkTable from an engine result. The base for relative links is, in falling order,
// the base the page itself declares, the linkBase of the open document's snapshot, the address the
// page was fetched from, and the target's own text.
void readLinks(BatchWizardJobClass &job, BatchWizTargetClass &target, int32_t result)
{
    StrStoreW base;
    const fileinfoextraclass *request = nullptr;
    for (const BatchDocumentSnapshot &s : job.openDocuments) {
        if (target.document && s.document == target.document)
            base = s.linkBase;
    }
    if (pyx.PYXGetInteger4EZW) {
        // Asked after the snapshot, so that a base declared in the page replaces the snapshot's.
        const int32_t array = pyx.PYXGetInteger4EZW(result, 23000, u"basehref");
        if (array >= 0) {
            const char16_t *href = pyx.PYXGetString4W(result, 20000, array, 0);
            if (href && *href)
                base.setString(href);
        }
    }
    // A page read from disk has the site root of the folder it was found in.
    std::optional<StrStoreW> siteRoot;
    // With a base already known, request and siteRoot both stay unset and are passed on as null.
    if (base.isEmpty()) {
        if (target.webRequest && !target.webRequest->url.isEmpty()) {
            const fileinfoextraclass &r = *target.webRequest;
            // After a redirect the final address counts: a page asked for as /a but found at /b/c
            // has /b/c as its base, so its link d.html means /b/d.html.
            base = (r.flags & fileinfoextraclass::kRelocated) && !r.finalUrl.isEmpty() ? r.finalUrl : r.url;
            request = target.webRequest.get();
        } else {
            base = target.targetText;
            if (!target.isUrl() && !target.document) {
                const BatchWizTargetClass *folder = siteRootFolder(target);
                siteRoot = StrStoreW(folder ? siteRootUrl(*folder) : QString());
            }
        }
    }
    std::unique_ptr<EditorLinkStoreSupport> &pools = job.jobLinkPools;
    target.linksExtracted = -1;
    EditorLinkStore::setString(result, target.linkTable, nullptr, pools, request, nullptr, base.getString(),
                               siteRoot ? siteRoot->getString() : nullptr);
}

} // namespace

void markProcessed(BatchWizTargetClass &target)
{
    // The flag makes repeated calls harmless, so callers may mark a target again without counting
    // it twice in processedCount.
    if (target.flags & T::kProcessed)
        return;
    target.flags |= T::kProcessed;
    if (target.job)
        ++target.job->processedCount;
}

// Also false for a job type without a row in kTools. When it is false, ProcessJob does not use a
// step run ahead.
bool validatesThroughEngineStep(const BatchWizardJobClass &job)
{
    const ToolRow *tool = toolRow(job.jobType);
    return tool && tool->toolKind == 0;
}

// Does not change the run's messages or totals of findings. Failures are carried in the step: a
// negative result when the target was refused or could not be set up, error for an exception up to
// and including the run, linkError for one while reading links. finishValidate acts on them later.
EngineStep runEngineStep(BatchWizTargetClass &target)
{
    EngineStep step;
    BatchWizardJobClass *jobPointer = target.job;
    if (!jobPointer) {
        step.result = -11;
        return step;
    }
    BatchWizardJobClass &job = *jobPointer;
    try {
        // The tests build on each other: the request is known to exist before its body is looked
        // at, and the size test comes last because it touches the disk and adds an error to the
        // target.
        if (!target.document) {
            if ((target.flags & T::kKindFile) && target.targetText.isEmpty())
                step.result = -8;
            else if (target.isUrl() && !target.webRequest)
                step.result = -9;
            else if (target.isUrl() && !target.webRequest->bodyStream)
                step.result = -10;
            else if (refuseOversizedFile(target))
                step.result = -13;
            if (step.result < 0)
                return step;
        }
        // An open document's job was made (with its text) on the UI thread.
        int32_t &h = target.jobHandle;
        if (h < 0)
            h = checkedGetNewHandle(id::kKindJob);
        if (h < 0) {
            step.result = -1;
            return step;
        }
        int32_t result = setUpValidateJob(target, job, h);
        if (result >= 0)
            result = setUpInput(target, h);
        if (result < 0) {
            checkedFreeHandleAndReset(h, 0);
            // -2 and -12 keep their meaning; any other set-up failure is reported as -6.
            step.result = result == -2 || result == -12 ? result : -6;
            return step;
        }
        // Set just before the run, so finishValidate can tell a failure in the run, which it logs
        // with its own tag, from one during set-up, which it passes on as it is.
        step.errorInRun = true;
        RunningEngineJob running(job, h);
        // A result handle, or negative when the engine could not do the job; the job handle then
        // still holds the reason.
        step.ran = checkedRunJob(0, job.engineConfiguration(), h, 0);
        ++job.engineRuns;
        if (step.ran >= 0 && job.report)
            keepSourceLines(*job.report, target, step.ran);
    } catch (...) {
        // Stored rather than thrown, so that it surfaces in whichever thread finishes the step.
        step.error = std::current_exception();
        return step;
    }
    // The links are read from the result here too (the job's pools take
    // texts from any thread).
    if (step.ran >= 0 && (job.isLinkCheckRequested() || (target.flags & T::kFollowLinks))) {
        // Set before the reading starts: if that fails half way, discardEngineStep still knows
        // there may be a table to drop.
        step.linksRead = true;
        try {
            readLinks(job, target, step.ran);
            // An open document gets the result with its links; a target's
            // turn needs only the records read now.
            if (!job.isOpenDocumentsRun() && pyx.PYXSetInteger)
                pyx.PYXSetInteger(step.ran, id::kResLinksRead, 1);
            // Hashed, shared within the page and compacted by the thread
            // that made them, before the run shares them.
            if (target.linkTable) {
                SharedLinkIndex::prepare(*target.linkTable);
                if (job.isLinkCheckRequested())
                    SharedLinkStore::shareWithinTable(*target.linkTable, target.flags & T::kFollowLinks);
            }
            compactLinkArray(target.linkTable.get());
        } catch (...) {
            // Kept separate from error because the engine's result is still good: finishValidate
            // hands it to the target before it throws this again.
            step.linkError = std::current_exception();
        }
    }
    return step;
}

// For a step that will not be finished: drops the links it read and frees what it still holds.
void discardEngineStep(BatchWizTargetClass &target, EngineStep &step)
{
    if (step.linksRead)
        target.linkTable.reset();
    if (step.ran >= 0)
        checkedFreeHandleAndReset(step.ran, 0);
    // A step that ended with a negative result has either freed the job handle already or never
    // used it, so the handle is left alone here.
    if (target.jobHandle >= 0 && (step.ran >= 0 || step.result == 0))
        checkedFreeHandleAndReset(target.jobHandle, 0);
}

int go_Validate(BatchWizTargetClass &target)
{
    return finishValidate(target, runEngineStep(target));
}

// Looks at the step's outcomes in a fixed order: exception, refusal (its code is returned), engine
// failure (-3), and only then success (0). The step is used up by the call.
int finishValidate(BatchWizTargetClass &target, EngineStep step)
{
    BatchWizardJobClass *jobPointer = target.job;
    if (!jobPointer)
        return -11;
    BatchWizardJobClass &job = *jobPointer;
    int32_t &h = target.jobHandle;
    if (step.error) {
        if (!step.errorInRun)
            std::rethrow_exception(step.error);
        // Thrown here and caught at once because rethrowStep needs an exception in flight.
        // Exceptions of other types pass through without a line of their own.
        try {
            std::rethrow_exception(step.error);
        } catch (const JyxException &e) {
            rethrowStep(job, u"2011033101", e);
        }
    }
    if (step.result < 0) {
        // These codes mean that set-up failed or the content was refused, and mark the target as
        // failed. Others, such as -10 for a missing body, are only returned.
        if (step.result == -2 || step.result == -6 || step.result == -12 || step.result == -13)
            target.stateFlags |= T::kStateFailed;
        return step.result;
    }
    const int32_t ran = step.ran;
    if (ran < 0) {
        // The reason is read from the job handle, so it has to be copied to the target before the
        // handle is freed.
        const char16_t *why = pyx.PYXGetStringW ? pyx.PYXGetStringW(h, id::kJobFailureText) : nullptr;
        target.setStringValue(why ? why : u"", T::kSetError);
        checkedFreeHandleAndReset(h, 0);
        target.stateFlags |= T::kStateFailed;
        return -3;
    }
    // From here on the target holds the result, so an exception in the link or report work below
    // does not lose the handle.
    target.resultHandle = ran;
    const bool linkCheck = job.isLinkCheckRequested();
    try {
        if (step.linkError)
            std::rethrow_exception(step.linkError);
        // The same test as in the engine step, so links are read here only if they came to be
        // wanted after that step had run.
        if ((linkCheck || (target.flags & T::kFollowLinks)) && !step.linksRead)
            readLinks(job, target, ran);
    } catch (const JyxException &e) {
        rethrowStep(job, u"2011033001", e);
    }
    try {
        // Has to come before the table is dropped below: a run that follows links without checking
        // them needs the table just for this.
        if ((target.flags & T::kFollowLinks) && job.downloader)
            job.downloader->addFollowedLinks(job, target);
        markProcessed(target);
        if (target.linkTable) {
            if (linkCheck) {
                job.shareTargetLinks(&target);
                startBackgroundLinkChecks(target.linkTable.get(), job.linkCheckJob.get());
                job.jobFlags |= BatchWizardJobClass::kJobLinksQueued;
                // The checker is started after the links are queued, and only when no check is
                // reported as running or the engine cannot be asked.
                if (!pyx.PYXGetInteger3EZ || pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) <= 0)
                    job.startLinkChecker(false);
            } else {
                target.linkTable.reset();
            }
            // Links read on this thread were compacted by the engine step.
            // Shared records may be compacted here: until the engine work
            // ends no other thread touches them (the checker got copies of
            // their texts; the job thread refreshes them afterwards).
            if (target.linkTable && !step.linksRead)
                compactLinkArray(target.linkTable.get());
        }
    } catch (const JyxException &e) {
        rethrowStep(job, u"2011033000", e);
    }
    job.keepDocumentMessages(target, target.resultHandle);
    try {
        if (job.report)
            processValResults(*job.report, target);
    } catch (const JyxException &e) {
        rethrowStep(job, u"2011032404", e);
    }
    return 0;
}

// Runs a changing tool on one target with a job handle of its own. Returns 0, or -1 (no handle),
// -2 or -6 (set-up), -3 (the run failed), -7 (the tool ran but reports failure). unchanged may be
// null.
int runTool(BatchWizTargetClass &target, int32_t kind, uint32_t *unchanged)
{
    // Cleared first, so that the caller reads 0 after an early return as well.
    if (unchanged)
        *unchanged = 0;
    int32_t h = checkedGetNewHandle(id::kKindJob);
    if (h < 0)
        return -1;
    int failure = 0;
    if (checkedSetInteger(h, id::kJobKind, kind) < 0) {
        failure = -2;
    } else {
        pyx.PYXSetStringW(h, id::kJobName, target.getTargetWithRedirect().getString());
        if (checkedSetFlag(h, id::kJobFlags, id::kJobByPath16, true) < 0
            || checkedSetFlag(h, id::kJobFlags, id::kJobBatch, true) < 0
            || checkedSetFlag(h, id::kJobFlags, id::kJobByPath2, true) < 0)
            failure = -6;
    }
    // Marked before the failure test, so a target whose set-up failed also counts as processed.
    markProcessed(target);
    if (failure < 0) {
        checkedFreeHandleAndReset(h, 0);
        target.stateFlags |= T::kStateFailed;
        return failure;
    }
    BatchWizardJobClass *job = target.job;
    int32_t result = -1;
    {
        // The inner block ends the registration before the handle is freed, so a stop cannot reach
        // for a freed handle. Without a job there is nothing to register with, hence the pointer.
        std::unique_ptr<RunningEngineJob> running;
        if (job)
            running = std::make_unique<RunningEngineJob>(*job, h);
        result = checkedRunJob(0, job ? job->engineConfiguration() : -1, h, 0);
        if (job)
            ++job->engineRuns;
    }
    if (result < 0) {
        checkedFreeHandleAndReset(h, 0);
        return -3;
    }
    // Only a positive answer counts, so a failed query reads as not set. Both flags have to be
    // read before the result is freed.
    if (unchanged && checkedGetFlag(result, id::kResFlags, id::kResUnchanged) > 0)
        *unchanged |= 0x1;
    const int answer = checkedGetFlag(result, id::kResToolFlags, id::kResToolFailed) > 0 ? -7 : 0;
    checkedFreeHandleAndReset(h, 0);
    checkedFreeHandleAndReset(result, 0);
    return answer;
}

// Announces the target, runs the job's tool on it, then updates the run's totals and hands the
// document over. ahead may be null; if given, it is moved from when the tool's kind is 0 and
// ignored otherwise. The exception types caught here become messages, so the run can go on to its
// next target.
void ProcessJob(BatchWizardJobClass &job, BatchWizTargetClass &target, EngineStep *ahead)
{
    // With a step run ahead, the time reported at the end covers only the finishing, not the
    // engine's work.
    const uint64_t start = tickCount64();
    StrStoreW name;
    target.getDisplayName(name);
    const ToolRow *tool = toolRow(job.jobType);
    int exceptionCode = 0;
    int toolResult = 0;
    int validateResult = 0;
    uint32_t unchanged = 0;
    if (!tool) {
        job.addMessage(1, u"*** Error in switch() in BatchWizTargetClass::ProcessJob() ***", kErrorMarked);
        return;
    }
    try {
        job.engineMessageText.setString(tool->before);
        job.engineMessageText += name;
        job.engineMessageText += tool->after;
        job.addMessage(1, job.engineMessageText, kInfo);
        if (tool->toolKind == 0) {
            validateResult = ahead ? finishValidate(target, std::move(*ahead)) : go_Validate(target);
            if (validateResult >= 0)
                ++job.validatedCount;
            // finishValidate returns early on failures, before it marks the target; this call
            // counts those too.
            markProcessed(target);
        } else {
            toolResult = runTool(target, tool->toolKind, &unchanged);
        }
    } catch (const EOutOfMemoryError &e) {
        // Running out of memory also sets off the run's low-memory handling; other exceptions
        // caught here only become a message.
        job.handleMemoryTooLow();
        sayException(job, u"2011031500: ", e);
        exceptionCode = -1;
    } catch (const JyxException &e) {
        sayException(job, u"2011020701: ", e);
        exceptionCode = -1;
    }
    // A caught exception, a failed tool and a failed validation all end in the same message.
    if (exceptionCode < 0 || toolResult < 0 || validateResult < 0) {
        job.engineMessageText.setString(u"*** A problem occurred processing the target \"");
        job.engineMessageText += name;
        job.engineMessageText += u"\". ";
        // For instance the reason given by refuseOversizedFile, or the encoding errors of a body
        // that could not be read.
        if (target.errorList && target.errorList->hasError()) {
            StrStoreW details;
            target.errorList->getErrorString(details);
            job.engineMessageText += u"Details: \"";
            job.engineMessageText += details;
            job.engineMessageText += u"\" ";
        }
        job.engineMessageText += u"***";
        job.addMessage(1, job.engineMessageText, kErrorMarked);
    }
    // Totals add up findings, the other counters add up documents: a target with 3 errors and 2
    // warnings adds 3 and 2 to the totals and 1 to each of the two document counters.
    if (target.errors > 0) {
        job.errorTotal += target.errors;
        ++job.documentsWithErrors;
    }
    if (target.warnings > 0) {
        job.warningTotal += target.warnings;
        ++job.documentsWithWarnings;
    }
    if (target.errors == 0 && target.warnings == 0)
        ++job.documentsClean;
    if (unchanged & 0x1)
        job.addMessage(1, u"Tool did not change anything.", kInfo);
    if (job.isMessageLevelEnabled(2))
        say(job, 2,
            QStringLiteral("Target processed in %1 seconds.").arg(twoDecimals(double(tickCount64() - start) / 1000.0)),
            kInfo);
    // Memory is looked at when the count of validated targets is a multiple of 100, which includes
    // 0. The costlier check stands last, so it runs only if the option is on.
    if (job.validatedCount % 100 == 0 && (wizardFlags2() & W::kCheckMemory) && job.checkMemoryLow())
        job.handleMemoryTooLow();
    // Comes last, when the target's messages, totals and error list are complete.
    job.handOverDocument(target);
}
