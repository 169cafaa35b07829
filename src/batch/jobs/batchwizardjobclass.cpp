// The batch job object: construction and destruction, the _JOB record,
// option words and pattern lists.
#include "batch/jobs/batchwizardjobclass.h"

#include "batch/downloads/batchhttpdownloader.h"
#include "batch/downloads/jyxauthstore.h"
#include "batch/downloads/jyxhttparrayclass.h"
#include "batch/jobs/batchjobports.h"
#include "batch/jobs/sharedlinkstore.h"
#include "batch/jobs/tbatchjobthreadfordllwork.h"
#include "batch/reports/batchreportclass.h"
#include "batch/reports/batchreportport.h"

#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "support/jyxexception.h"

#include <QLockFile>

#include <algorithm>
#include <iterator>

namespace {

// The accessors below walk down from _JOB by these keys at each use instead of keeping pointers,
// so a script may replace any level between two calls. Writers go through memberOf, which adds
// what is missing; plain reads go through findMember, which leaves the record as it is.
constexpr char16_t kJobName[] = u"_JOB";
constexpr char16_t kReportName[] = u"report";
constexpr char16_t kFilenamesName[] = u"filenames";
constexpr char16_t kFilenameExtName[] = u"filenameext";
constexpr char16_t kLinkCheckName[] = u"linkcheck";
constexpr char16_t kVeoFileName[] = u"veofile";

// A value outside 1 to 5000 falls back to 150 and is not clamped, so 0 and 6000 both give 150.
constexpr int kSourceSpreadDefault = 150;
constexpr int kSourceSpreadMax = 5000;

// A failed text operation of one of the job's targets becomes an error line.
void reportTargetFailure(BatchWizardJobClass *job, const StrStoreW &line)
{
    // 0x83 is kMsgOrdinary, kMsgError and kMsgFlushNow together. Level 1 passes the message filter
    // at any verbosity.
    job->addMessage(1, line, 0x83);
}

// The member of an array value, added undefined when missing.
VariableStore *memberOf(VariableStore &record, const char16_t *name)
{
    VariableStore::ArrayData *array = record.getArray();
    if (!array)
        return nullptr;
    return array->elementAt(uint32_t(array->findOrAddKey(name, 0)));
}

// The member of an array value, or null.
VariableStore *findMember(const VariableStore &record, const char16_t *name)
{
    const VariableStore::ArrayData *array = record.getArray();
    if (!array)
        return nullptr;
    // A negative index means the key is absent. The key is not added here, so asking for a member
    // cannot create it.
    const int index = array->findKey(std::u16string_view(name));
    return index < 0 ? nullptr : array->at(uint32_t(index));
}

void makeArray(VariableStore &value)
{
    // An existing array is left alone so that its members survive; only another type is converted.
    if (!value.isArray())
        value.setType(VariableStore::kArray);
}

// The engine configuration of the program, loaded when there is none; -1
// when there is no program or the engine cannot give one (file-changing
// functions then stay off).
int32_t programConfigurationHandle()
{
    if (!prg || !prg->vol)
        return -1;
    // Handle 0 counts as valid, so the test is for negative values, not for zero.
    if (prg->vol->engineConfigHandle >= 0)
        return prg->vol->engineConfigHandle;
    try {
        return prg->vol->loadDLLConfig();
    } catch (const EOutOfMemoryError &) {
        // Running out of memory is passed on first, so that the general handler below cannot
        // report it as a mere missing configuration.
        throw;
    } catch (const JyxException &) {
        return -1;
    }
}

} // namespace

int32_t scriptValueToInt(const VariableStore *value)
{
    if (!value)
        return 0;
    switch (value->getType()) {
    case VariableStore::kInteger:
    case VariableStore::kFloat:
    case VariableStore::kString:
        return value->integerValue();
    default:
        return 0;
    }
}

// ---- the object ----

BatchWizardJobClass::BatchWizardJobClass(std::atomic<uint32_t> *control)
    : runControl(control ? control : &m_ownRunControl), scriptHost(*this)
{
    // The filler is -2 because -1 is already an answer: looked up, and the functions file has no
    // such function.
    std::fill(std::begin(hookIndexes), std::end(hookIndexes), kHookNotLookedUp);
    // The queue only borrows targets that the target lists hold, so clearing it must not delete
    // them.
    readyforDLL_q.ownsItems = false;
    readyforDLL_q.useAllocatedLength = true;
    setTargetJobErrorSink(&reportTargetFailure);

    // The interpreter has to exist before the first jobRecord() call below, which reaches the
    // variables through it.
    interpreter = std::make_unique<InterpreterW>(&scriptHost);
    interpreter->loadDestructiveFunctionsFlag(programConfigurationHandle());

    VariableStore &job = *jobRecord();
    // Both members start undefined. An undefined value reads as 0, so no link check is requested
    // until something sets linkcheck.
    memberOf(job, kLinkCheckName);
    memberOf(job, kVeoFileName);
    reportRecord();
    reportFilenames();
    setRecordMemberText(reportRecord(), std::u16string_view(), kFilenameExtName);

    if (prg && prg->batch) {
        jobType = prg->batch->toolType;
        sourceSpread = prg->batch->sourceSpread;
    }
    if (sourceSpread < 1 || sourceSpread > kSourceSpreadMax)
        sourceSpread = kSourceSpreadDefault;
    linkCheckJob = makeBatchJobLinkCheck(*this);
}

BatchDownloaderFactory &batchDownloaderFactory()
{
    // The static is made on the first call and returned by reference, so a factory assigned to it
    // serves the later callers.
    static BatchDownloaderFactory factory = [](BatchWizardJobClass &job) {
        return std::make_unique<BatchHttpDownloader>(job);
    };
    return factory;
}

// Tears the run down from its users to what they use: receiver and engine thread first, then the
// downloader and report, then the requests, the targets, the link records and their texts, and
// last the engine configuration and the interpreter.
BatchWizardJobClass::~BatchWizardJobClass()
{
    // Whoever shows the run gets what it has not taken and lets go.
    progress.detachReceiver();
    // The engine work thread ends once the queue is cleared.
    clearReadyForDLLQueue();
    // This joins the engine work thread, which reads the job while it runs, so it has to precede
    // the release of everything below.
    engineThreadObject.reset();
    downloader.reset();
    report.reset();
    reportPort.reset();
    for (BatchDocumentSnapshot &snap : openDocuments) {
        // A snapshot whose engine job could not be made holds -1 and has nothing to free.
        if (snap.preparedJob >= 0 && pyx.PYXFreeHandle)
            pyx.PYXFreeHandle(snap.preparedJob, 0);
    }
    releaseHttpClients(); // before the targets their requests are for
    pageVariables.reset();
    readyforDLL_q.clear();
    tempTargets.clear();
    followTargets.clear();
    // The store must be told before the reset below, which would otherwise free the link records
    // one by one.
    if (sharedLinks && leavesLinksToProcessEnd)
        sharedLinks->leaveToProcessEnd();
    sharedLinks.reset();
    // The pools hold the texts of the link records, so they go after the records.
    jobLinkPools.reset();
    if (configHandle != -1 && pyx.PYXFreeHandle)
        pyx.PYXFreeHandle(configHandle, 0);
    configHandle = -1;
    interpreter.reset();
}

// ---- the _JOB record ----

StrStoreW *BatchWizardJobClass::setRecordMemberText(VariableStore *record, std::u16string_view text,
                                                    const char16_t *name)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    if (!record || !name)
        return nullptr;
    makeArray(*record);
    VariableStore *member = memberOf(*record, name);
    if (!member)
        return nullptr;
    // A default string view has a null data pointer, as in the constructor's filenameext call; it
    // is stored as an empty string.
    member->setString(text.data() ? text.data() : u"", uint32_t(text.size()));
    return member->getTextStore();
}

StrStoreW *BatchWizardJobClass::setRecordMemberText(VariableStore *record, const StrStoreW &text,
                                                    const char16_t *name)
{
    return setRecordMemberText(record, text.view(), name);
}

StrStoreW *BatchWizardJobClass::setJobMemberText(std::u16string_view text, const char16_t *name)
{
    // jobRecord() already touches the variables, so the lock is needed before the inner call takes
    // it again. The mutex is recursive, so the second locking does not block.
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    return setRecordMemberText(jobRecord(), text, name);
}

bool BatchWizardJobClass::getJobMemberText(const char16_t *name, StrStoreW &out)
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    out.clear();
    // findValue is used rather than jobRecord(), so reading neither creates _JOB nor turns it into
    // an array.
    const VariableStore *job = interpreter->variables().findValue(kJobName);
    const VariableStore *member = job && name ? findMember(*job, name) : nullptr;
    if (!member)
        return false;
    if (member->isString()) {
        out.setStringAndStringLength(member->stringText().getString(), int(member->stringText().getStringLength()));
        return true;
    }
    if (member->isInteger()) {
        VariableStore::formatInteger(out, member->getInteger(), false);
        return true;
    }
    if (member->isFloat()) {
        VariableStore::formatFloat6(out, member->getFloat(), false);
        return true;
    }
    return false;
}

bool BatchWizardJobClass::isLinkCheckRequested()
{
    const std::lock_guard<std::recursive_mutex> lock(interpreterLock);
    // linkCheckValue() adds the member when a script removed it, so even this query can change
    // _JOB and needs the lock.
    return scriptValueToInt(linkCheckValue()) != 0;
}

VariableStore *BatchWizardJobClass::jobRecord()
{
    VariableStore *job = interpreter->variables().findOrAddValue(kJobName);
    makeArray(*job);
    return job;
}

VariableStore *BatchWizardJobClass::reportRecord()
{
    // The result needs no null test: memberOf gives null only for a value that is not an array,
    // and jobRecord() has just made sure of one.
    VariableStore *report = memberOf(*jobRecord(), kReportName);
    makeArray(*report);
    return report;
}

VariableStore *BatchWizardJobClass::reportFilenames()
{
    return memberOf(*reportRecord(), kFilenamesName);
}

VariableStore *BatchWizardJobClass::linkCheckValue()
{
    return memberOf(*jobRecord(), kLinkCheckName);
}

VariableStore *BatchWizardJobClass::veoFileValue()
{
    return memberOf(*jobRecord(), kVeoFileName);
}

StrStoreW *BatchWizardJobClass::reportExtension()
{
    VariableStore *extension = memberOf(*reportRecord(), kFilenameExtName);
    // A value of another type is replaced, not converted: a script's number 5 becomes an empty
    // extension, not the text "5".
    if (!extension->isString())
        extension->setEmptyString();
    return extension->getTextStore();
}

// ---- options and lists ----

void BatchWizardJobClass::setOptionWords(uint32_t flags1, uint32_t flags2)
{
    optionFlags1 = flags1;
    optionFlags2 = flags2;
    // Zero means no maximum yet. A maximum set earlier stays, and its counting rule with it, since
    // the two are taken together.
    if (maxTargets == 0 && prg && prg->batch) {
        maxTargets = prg->batch->maxTargets;
        limitCountsDocuments = prg->batch->maxTargetsCountsDocuments;
    }
}

uint32_t BatchWizardJobClass::targetsTowardLimit() const
{
    if (!limitCountsDocuments)
        return tempTargets.inarray;
    // The minimum keeps the unsigned subtraction from wrapping: 10 targets with 4 folders give 6,
    // while 3 targets with a folder count of 5 give 0.
    return tempTargets.inarray - std::min(tempTargets.inarray, folderTargetCount);
}

void BatchWizardJobClass::loadStringList(int list, const char16_t *text)
{
    // Trimmed parts, empty ones dropped.
    constexpr uint32_t kSplitOptions = 0x1 | 0x4;
    StringArrayStoreW *target = nullptr;
    switch (list) {
    case kListExclude:
        target = &excludeStrings;
        break;
    case kListExcludeLinks:
        target = &excludeLinkStrings;
        break;
    case kListCheckOnlyLinks:
        target = &checkOnlyLinkStrings;
        break;
    case kListProcessOnly:
        target = &processOnlyStrings;
        break;
    case kListCaseInsensitive:
        break;
    default:
        return;
    }
    if (target) {
        // A null text leaves these lists as they are, whereas the case-insensitive list below is
        // emptied by it.
        if (text)
            target->splitString(text, u';', kSplitOptions);
        return;
    }
    caseInsensitiveStrings.clear();
    // Both marks are cleared before one may be set, so they never contradict each other; the other
    // bits of the word are kept.
    listFlags &= ~(kListCaseInsensitiveAll | kListCaseInsensitiveNone);
    const std::u16string_view all = text ? std::u16string_view(text) : std::u16string_view();
    if (all.empty()) {
        listFlags |= kListCaseInsensitiveNone;
        return;
    }
    if (all == u"*") {
        listFlags |= kListCaseInsensitiveAll;
        return;
    }
    size_t start = 0;
    while (start < all.size()) {
        // Without a further semicolon find returns npos, which the minimum turns into the text's
        // end. For "a;;b" the ends are 1, 2 and 4: "a" is added, the empty piece at 2 is skipped,
        // "b" is added, and start becomes 5, which ends the loop.
        const size_t end = std::min(all.find(u';', start), all.size());
        if (end > start)
        {
            auto piece = std::make_unique<StrStoreW>();
            piece->setStringAndStringLength(all.data() + start, int(end - start));
            caseInsensitiveStrings.appendPointer(piece.release());
        }
        start = end + 1;
    }
}

bool BatchWizardJobClass::isCaseInsensitiveTarget(const StrStoreW &text) const
{
    // The word is read once so that both tests see the same state. Before a list is loaded neither
    // bit is set, and the empty loop gives false.
    const uint32_t bits = listFlags.load();
    if (bits & kListCaseInsensitiveNone)
        return false;
    if (bits & kListCaseInsensitiveAll)
        return true;
    for (uint32_t i = 0; i < caseInsensitiveStrings.inarray; ++i) {
        const StrStoreW *piece = caseInsensitiveStrings.items[i];
        if (piece && text.matchesWildcardPattern(piece->getString(), int(piece->getStringLength())))
            return true;
    }
    return false;
}

BatchWizardJobClass::PageVariableClass *BatchWizardJobClass::addPageVariables(BatchWizTargetClass *target)
{
    if (!pageVariables)
        pageVariables = std::make_unique<PointerArrayManagerT<PageVariableClass>>();
    auto record = std::make_unique<PageVariableClass>(target);
    // The plain pointer is taken before release() empties the unique_ptr; the list owns the record
    // from then on and the caller only borrows it.
    PageVariableClass *added = record.get();
    pageVariables->appendPointer(record.release());
    return added;
}
