// What a run came to, for whoever started it: totals, how it ended, what
// kept it from running as asked, and each document's messages and bad links
// for a starter that prints them.
#include "batch/jobs/batchjobinternal.h"
#include "batch/reports/batchreportclass.h"
#include "core/batchexitstatus.h"
#include "core/engine/engineentrypoints.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "support/textcompare.h"

#include <QFileInfo>

#include <unordered_set>

using T = BatchWizTargetClass;
namespace id = qx::engine::id;

namespace {

std::vector<BatchDocumentMessage> readMessages(int32_t result)
{
    std::vector<BatchDocumentMessage> out;
    if (!pyx.PYXGetIntegerEZ || !pyx.PYXGetInteger2EZ || !pyx.PYXGetString2W)
        return out;
    const int32_t n = pyx.PYXGetIntegerEZ(result, id::kResMessageCount);
    for (int32_t i = 1; i <= n; ++i) {
        BatchDocumentMessage m;
        m.kind = pyx.PYXGetInteger2EZ(result, id::kMsgKind, i);
        m.line = std::max(0, int(pyx.PYXGetInteger2EZ(result, id::kMsgLine, i)));
        m.column = m.line > 0 ? std::max(0, int(pyx.PYXGetInteger2EZ(result, id::kMsgCharacter, i))) : 0;
        m.id = std::max(-1, int(pyx.PYXGetInteger2EZ(result, id::kMsgId, i)));
        const char16_t *text = pyx.PYXGetString2W(result, id::kMsgText, i);
        m.text = text ? QString::fromUtf16(text) : QString();
        out.push_back(std::move(m));
    }
    return out;
}

// The occurrences of the target's links that have the status.
std::vector<BatchBadLink> linksOf(const BatchWizTargetClass &target, int8_t status)
{
    std::vector<BatchBadLink> out;
    if (!target.linkTable)
        return out;
    const LinkOccurrenceArray &links = *target.linkTable;
    for (uint32_t i = 0; i < links.inarray; ++i) {
        const EditorLinkStore_Loc *loc = links.items[i];
        if (!loc || !loc->link || loc->link->status != status)
            continue;
        BatchBadLink link;
        link.url = loc->link->shownAddress();
        link.status = loc->link->statusText ? loc->link->statusText->toQString() : QString();
        link.detail = loc->link->detail() ? loc->link->detail()->toQString() : QString();
        link.line = int(loc->line);
        link.column = int(loc->character);
        out.push_back(std::move(link));
    }
    return out;
}

// A document of the run: not a folder, not left out on purpose (a media
// type that is not followed, a target not to be processed).
bool isDocument(const BatchWizTargetClass &target)
{
    if (target.flags & T::kKindFolder)
        return false;
    if (target.stateFlags & T::kStateMediaTypeRefused)
        return false;
    return (target.flags & T::kProcessed) || (target.stateFlags & T::kStateFailed);
}

bool wasChecked(const BatchWizTargetClass &target)
{
    return !(target.stateFlags & (T::kStateFailed | T::kStateDownloadStopped)) && target.errors >= 0;
}

// A document's entry without its messages.
BatchDocumentResult documentResult(const BatchWizTargetClass &target)
{
    BatchDocumentResult result;
    StrStoreW name;
    result.name = target.getDisplayName(name).toQString();
    result.checked = wasChecked(target);
    result.errors = std::max(0, int(target.errors));
    result.warnings = std::max(0, int(target.warnings));
    result.badLinks = linksOf(target, linkstatus::kBad);
    result.linkWarnings = linksOf(target, linkstatus::kWarning);
    return result;
}

// The addresses, without fragments, of the bad links of the run's
// documents.
std::unordered_set<std::u16string_view> badLinkAddresses(const BatchTargetList &targets)
{
    std::unordered_set<std::u16string_view> out;
    for (uint32_t i = 0; i < targets.inarray; ++i) {
        const BatchWizTargetClass *target = targets.items[i];
        if (!target || !target->linkTable || target->badLinks <= 0)
            continue;
        const LinkOccurrenceArray &links = *target->linkTable;
        for (uint32_t j = 0; j < links.inarray; ++j) {
            const EditorLinkStore_Loc *loc = links.items[j];
            if (!loc || !loc->link || loc->link->status != linkstatus::kBad)
                continue;
            const std::u16string_view url = loc->link->absoluteURL.view();
            out.insert(url.substr(0, std::min(url.find(u'#'), url.size())));
        }
    }
    return out;
}

// A web page that could not be fetched while a checked page's link to it
// is a bad link: the bad link says it once.
bool saidAsBadLink(const BatchWizTargetClass &target, const std::unordered_set<std::u16string_view> &badLinks)
{
    return target.isUrl() && !wasChecked(target) && badLinks.count(target.targetText.view()) > 0;
}

} // namespace

QString BatchRunOutcome::cutShortText() const
{
    switch (end) {
    case BatchRunEnd::Complete:
        return {};
    case BatchRunEnd::TargetLimit:
        return QStringLiteral("the maximum number of targets (%1) was reached").arg(maxTargets);
    case BatchRunEnd::LowMemory:
        return QStringLiteral("memory ran low");
    case BatchRunEnd::Stopped:
        return QStringLiteral("stopped by the user");
    case BatchRunEnd::Signalled:
        return QStringLiteral("stopped by a termination signal");
    case BatchRunEnd::Failed:
        return cannotRun;
    }
    return {};
}

QString BatchRunOutcome::notDoneText() const
{
    if (foundNoDocument())
        return QString::fromUtf16(kFoundNoDocument);
    return cutShortText();
}

int BatchRunOutcome::exitStatus(bool warningsCount) const
{
    if (!cannotRun.isEmpty() || foundNoDocument())
        return qx::core::kExitRunNotAsAsked;
    // What was left unchecked may hold errors: a cut run never passes.
    if (!complete() || foundProblems(warningsCount))
        return qx::core::kExitRunFoundProblems;
    return 0;
}

QString BatchRunOutcome::exitReason() const
{
    if (!cannotRun.isEmpty())
        return cannotRun;
    if (foundNoDocument())
        return QString::fromUtf16(kFoundNoDocument);
    if (!complete())
        return QStringLiteral("the run is incomplete: ") + cutShortText();
    return {};
}

void BatchWizardJobClass::keepDocumentMessages(const BatchWizTargetClass &target, int32_t resultHandle)
{
    if (!collectsResults || resultHandle < 0)
        return;
    std::vector<BatchDocumentMessage> messages = readMessages(resultHandle);
    const std::lock_guard lock(m_messagesLock);
    m_documentMessages[&target] = std::move(messages);
}

void BatchWizardJobClass::handOverDocument(BatchWizTargetClass &target)
{
    bool handOver = collectsResults && context && isDocument(target);
    if (!isLinkCheckRequested()) {
        if (handOver)
            handOverNow(target);
        return;
    }
    // A web page that could not be fetched may be one of the run's bad links:
    // it comes with the outcome.
    if (target.isUrl() && !wasChecked(target))
        handOver = false;
    // Its links settle once checked, whether or not it is handed over.
    const bool settles = target.linkTable && sharedLinks;
    if (!handOver && !settles)
        return;
    {
        const std::lock_guard lock(m_awaitingLock);
        m_awaitingLinks.push_back({&target, 0, false, handOver});
    }
    handOverLinkedDocuments(false);
}

void BatchWizardJobClass::handOverNow(const BatchWizTargetClass &target)
{
    BatchDocumentResult result = documentResult(target);
    {
        const std::lock_guard lock(m_messagesLock);
        const auto kept = m_documentMessages.find(&target);
        if (kept != m_documentMessages.end())
            result.messages = kept->second;
        m_handedOver.insert(&target);
    }
    context->documentDone(result);
}

namespace {

// What a run knows of the checker's answer for a shared record
// (EditorLinkStore_Main::shareAnswer): nothing yet, that it has one, that
// the record holds it.
constexpr uint8_t kAnswerUnknown = 0;
constexpr uint8_t kAnswerKnown = 1;
constexpr uint8_t kAnswerRead = 2;

} // namespace

bool BatchWizardJobClass::linkIsFinal(EditorLinkStore_Main &link, const BatchWizTargetClass &target,
                                      bool validationDone)
{
    if (link.isLocal || (link.flags & EditorLinkStore_Main::kPathErrorFinal) ||
        !(link.flags & EditorLinkStore_Main::kHookAccepted))
        return true;
    const std::u16string_view url = link.absoluteURL.view();
    using qx::support::startsWith;
    const bool file = startsWith(url, u"file:", true);
    // The checker checks web and file addresses only ("mailto:" never).
    if (!file && !startsWith(url, u"http:", true) && !startsWith(url, u"https:", true))
        return true;
    const size_t hash = url.find(u'#');
    // A fragment of another web page is judged by that page's anchors: once
    // the run checked that page, or every page of the run was checked.
    if (!validationDone && hash != std::u16string_view::npos && !file && url.substr(0, hash) != target.targetText.view()) {
        int32_t status = -1;
        if (!pyx.PYXGetInteger5W || pyx.PYXGetInteger5W(id::kLinkFinalStatus, link.absoluteURL.getString(), &status) < 0 ||
            status < 0)
            return false;
    }
    if (link.shareAnswer != kAnswerUnknown)
        return true;
    int32_t status = -1;
    const bool checked = pyx.PYXGetInteger5W &&
                         pyx.PYXGetInteger5W(id::kLinkStatus, link.absoluteURL.getString(), &status) >= 0 && status >= 0;
    // A link without an address of its own may yet be judged again by the
    // link-check hook of a later page.
    if (checked && !(link.flags & EditorLinkStore_Main::kNoAbsolutePath))
        link.shareAnswer = kAnswerKnown;
    return checked;
}

void BatchWizardJobClass::refreshHandedOverLink(EditorLinkStore_Main *link)
{
    if (link->shareAnswer == kAnswerRead)
        return;
    fileinfoclass::updateLinkFromDLL(link, linkCheckJob.get());
    if (link->shareAnswer == kAnswerKnown)
        link->shareAnswer = kAnswerRead;
}

void BatchWizardJobClass::handOverLinkedDocuments(bool validationDone)
{
    const std::lock_guard lock(m_awaitingLock);
    // A document that waited goes on only once more links were checked, or
    // more pages whose anchors judge fragments: a document just done is
    // looked at, the others when a count moved.
    const int32_t checked = pyx.PYXGetInteger3EZ ? pyx.PYXGetInteger3EZ(id::kLinksChecked) : -1;
    const bool moved =
        validationDone || checked < 0 || checked != m_linksCheckedSeen || validatedCount != m_validatedSeen;
    m_linksCheckedSeen = checked;
    m_validatedSeen = validatedCount;
    std::vector<AwaitingDocument> waiting;
    for (AwaitingDocument &d : m_awaitingLinks) {
        if (d.looked && !moved) {
            waiting.push_back(d);
            continue;
        }
        d.looked = true;
        BatchWizTargetClass &target = *d.target;
        const LinkOccurrenceArray *links = target.linkTable.get();
        // Results never go back: a link found final stays so.
        while (links && d.nextLink < links->inarray) {
            const EditorLinkStore_Loc *loc = links->items[d.nextLink];
            if (loc && loc->link && !linkIsFinal(*loc->link, target, validationDone))
                break;
            ++d.nextLink;
        }
        if (links && d.nextLink < links->inarray) {
            waiting.push_back(d);
            continue;
        }
        for (uint32_t i = 0; links && i < links->inarray; ++i) {
            if (const EditorLinkStore_Loc *loc = links->items[i]; loc && loc->link)
                refreshHandedOverLink(loc->link);
        }
        settleTargetLinks(target);
        if (d.handOver)
            handOverNow(target);
    }
    m_awaitingLinks.swap(waiting);
}

BatchRunEnd BatchWizardJobClass::runEnd() const
{
    const uint32_t control = runControl->load();
    if ((control & kRunStop) && (control & kRunStopSignal))
        return BatchRunEnd::Signalled;
    if (control & kRunStop)
        return BatchRunEnd::Stopped;
    return targetsCutShort.load();
}

void BatchWizardJobClass::collectOutcome()
{
    BatchRunOutcome out;
    out.end = runEnd();
    out.maxTargets = maxTargets;
    out.cannotRun = cannotRunReason;
    out.documents = validatedCount;
    out.errors = errorTotal;
    out.warnings = warningTotal;
    out.badLinks = badLinkTotal;
    out.distinctBadLinks = distinctBadLinks;
    out.linkWarnings = warningLinkTotal;
    out.distinctLinkWarnings = distinctWarningLinks;
    out.outsideHostsUnreachable = outsideHostsUnreachable;
    const std::unordered_set<std::u16string_view> badLinks = badLinkAddresses(tempTargets);
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        const BatchWizTargetClass *target = tempTargets.items[i];
        if (!target || !isDocument(*target) || saidAsBadLink(*target, badLinks))
            continue;
        if (!wasChecked(*target))
            ++out.notChecked;
        if (!collectsResults)
            continue;
        BatchDocumentResult result = documentResult(*target);
        {
            const std::lock_guard lock(m_messagesLock);
            const auto kept = m_documentMessages.find(target);
            if (kept != m_documentMessages.end())
                result.messages = std::move(kept->second);
            result.handedOver = m_handedOver.count(target) > 0;
        }
        out.results.push_back(std::move(result));
    }
    out.leftOut = m_leftOut;
    // An empty run checked nothing it was asked to.
    if (out.cannotRun.isEmpty() && tempTargets.inarray == 0 && !stopRequested())
        out.cannotRun = QStringLiteral("there is no target to check");
    // The stop that a failure asks for is not the user's.
    if (!out.cannotRun.isEmpty() && out.end != BatchRunEnd::Signalled)
        out.end = BatchRunEnd::Failed;
    outcome = std::move(out);
}

void BatchWizardJobClass::finishOutcome()
{
    if (!outcome)
        return;
    // A report page that could not be written ends the run as not run as
    // asked, and its summary says so as its exit status does.
    if (report && outcome->cannotRun.isEmpty() && !report->writeFailure.isEmpty()) {
        outcome->cannotRun = report->writeFailure;
        if (outcome->end != BatchRunEnd::Signalled)
            outcome->end = BatchRunEnd::Failed;
    }
    if (!report)
        return;
    for (const QString &written : std::as_const(report->writtenPages))
        outcome->reportPages.append(QFileInfo(written).absoluteFilePath());
    outcome->reportPages.removeDuplicates();
    StrStoreW page;
    report->getReportPageName(&page, BatchReportClass::kPageSummary, 1, 0);
    if (!page.isEmpty() && QFileInfo::exists(page.toQString()))
        outcome->reportFile = QFileInfo(page.toQString()).absoluteFilePath();
}

BatchRunOutcome BatchWizardJobClass::takeOutcome(const QString &failure)
{
    if (!outcome) {
        // The run ended before its completion phase.
        collectOutcome();
        outcome->results.clear();
    }
    BatchRunOutcome out = std::move(*outcome);
    outcome.reset();
    if (!failure.isEmpty() && out.cannotRun.isEmpty()) {
        out.cannotRun = failure;
        out.end = BatchRunEnd::Failed;
    }
    return out;
}
