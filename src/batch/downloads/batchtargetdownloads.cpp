// A URL target's side of its download: the events of the client fetching
// it (new hop, cookie, redirect, end of header, end of request) and what a
// failed try leads to. They run on the job thread while it dispatches its
// events; the job's side is batchjobdownloads.cpp.
#include "batch/downloads/batchdownloadevents.h"
#include "batch/downloads/jyxhttparrayclass.h"
#include "batch/jobs/batchwizardjobclass.h"

#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/documentkind.h"
#include "support/jyxexception.h"
#include "support/textwords.h"

#include <QBuffer>

#include <mutex>

using qx::platform::HttpClient;

namespace {

namespace text {
constexpr const char16_t *kNoSlotHeader = u"jyxptr is NULL";
constexpr const char16_t *kNoSlotCookie = u"2012122001";
constexpr const char16_t *kNoSlotLocation = u"2012121900";
constexpr const char16_t *kNoSlotDone = u"2005092101 jyxptr is NULL";
constexpr const char16_t *kNoTargetDone = u"BatchWizTargetClass::HttpCliRequestDone(): bwtptr is NULL";
// handleFailedRequest looks for this text in the client's reason phrase, so it has to match the
// client's wording; otherwise the replacement finds nothing and the line keeps the abort text.
constexpr const char16_t *kAbortedOnRequest = u"Connection aborted on request";
constexpr const char16_t *kAbortedByTimeout = u"Connection aborted due to timeout";
} // namespace text

using J = BatchWizardJobClass;
using T = BatchWizTargetClass;

// Media types read as scripts (prefixes, without case).
constexpr const char16_t *kScriptTypes[] = {u"application/javascript", u"application/ecmascript",
                                            u"application/x-javascript", u"text/ecmascript",
                                            u"text/javascript", u"text/jscript"};

bool isRelocationStatus(int status)
{
    // 300 and 304 are left out, so HttpCliHeaderEnd treats them as final answers.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsNoCase(const QString &text, const char16_t *prefix)
{
    // Matching only the start lets parameters follow the type: "text/css; charset=utf-8" passes
    // for "text/css".
    return text.startsWith(QStringView(prefix), Qt::CaseInsensitive);
}

JyxHttpArrayClass &slotOf(HttpClient *client, const char16_t *missing)
{
    // The slot is found through the client's tag. A null client or one without a tag throws the
    // text the caller chose for its event.
    JyxHttpArrayClass *slot = JyxHttpArrayClass::ofClient(client);
    if (!slot)
        throw JyxException(std::u16string_view(missing));
    return *slot;
}

// The URL the request was made for (the client's URL).
const QString &clientUrl(const JyxHttpArrayClass &slot)
{
    return slot.request.url;
}

// Address of the current hop, filled from the original request on first use. After a redirect
// HttpCliRequestHeaderBegin has already set it to the new location.
StrStoreW &requestUrlOf(JyxHttpArrayClass &slot)
{
    if (!slot.requestURL)
        slot.requestURL = std::make_unique<StrStoreW>(slot.request.url);
    return *slot.requestURL;
}

void addLine(T &target, int level, const QString &line, uint32_t flags)
{
    if (target.job)
        target.job->addMessage(level, StrStoreW(line), flags);
}

// A handler's failure: an error line of the job, and the request ends.
template <class F>
void guarded(T &target, HttpClient &client, const char16_t *tag, F &&f)
{
    try {
        f();
    } catch (const JyxException &e) {
        StrStoreW line(tag);
        line.appendExceptionText(e);
        if (target.job)
            target.job->addMessage(1, line, 0x83);
        client.abort();
    }
}

bool inCommaList(const StrStoreW &item, const StrStoreW *list)
{
    // A missing or empty list matches nothing, so on its own it allows no media type.
    return list && !list->isEmpty() && item.findInCommaList(*list, 1) >= 0;
}

// Transient causes worth another try: a connection dropped part way.
bool isTransientError(int error)
{
    return error == HttpClient::kErrorProtocol;
}

// Held while the job thread changes what ordering the run's targets reads of
// a web request: the engine work thread orders followed links meanwhile.
std::unique_lock<std::recursive_mutex> holdTargetOrder(const T &target)
{
    // A target without a job has no followLock to take; the lock returned then owns nothing and
    // its release does nothing.
    if (!target.job)
        return {};
    return std::unique_lock<std::recursive_mutex>(target.job->followLock);
}

} // namespace

namespace qx::batch {

// The handlers keep a plain pointer to the target, so it must outlive them. The slot's destructor
// clears them before it drops the request.
void attachDownloadEvents(HttpClient &client, BatchWizTargetClass &target)
{
    T *t = &target;
    client.onHeaderData = [t](HttpClient &c, const QString &line) {
        guarded(*t, c, u"2012122004: ", [&] {
            if (t->webRequest)
                t->webRequest->onHeaderData(line);
        });
    };
    client.onHeaderEnd = [t](HttpClient &c) { guarded(*t, c, u"2012122005: ", [&] { t->HttpCliHeaderEnd(&c); }); };
    client.onCookie = [t](HttpClient &c, const QString &cookie) {
        guarded(*t, c, u"2012122002: ", [&] { t->HttpCliCookie(&c, cookie); });
    };
    // The next hop starts right after the redirect is taken.
    client.onLocationChange = [t](HttpClient &c) {
        // The order matters: the first call stores the new address in lastLocation, the second
        // copies it to requestURL and sets the cookies for that hop. If the first throws, the
        // second is skipped and the request is aborted.
        guarded(*t, c, u"2012120758: ", [&] {
            t->HttpCliLocationChange(&c);
            t->HttpCliRequestHeaderBegin(&c);
        });
    };
    // Not wrapped in guarded, which would abort a request that has just ended; HttpCliRequestDone
    // turns failures of its own evaluation into a line and a failed target.
    client.onRequestDone = [t](HttpClient &c, int error) { t->HttpCliRequestDone(&c, error); };
}

void returnBodyStream(JyxHttpArrayClass &slot)
{
    // This marks the slot done even when there is no stream or no web request to take it; a stream
    // not handed over below is freed on return.
    std::unique_ptr<QIODevice> stream = slot.setRequestDone();
    auto *buffer = qobject_cast<QBuffer *>(stream.get());
    if (!buffer || !slot.target || !slot.target->webRequest)
        return;
    // Ownership passes from the device pointer to bodyStream through buffer, which is the same
    // object under its real type.
    stream.release();
    // The body waits for the engine at its size, without the room it grew by.
    buffer->buffer().squeeze();
    slot.target->webRequest->bodyStream.reset(buffer);
}

} // namespace qx::batch

void BatchWizTargetClass::HttpCliRequestHeaderBegin(HttpClient *client)
{
    JyxHttpArrayClass &slot = slotOf(client, text::kNoSlotHeader);
    jyxWrapExceptions(u"2012122000: ", [&] {
        // On the first hop there is no location yet; the empty requestURL makes requestUrlOf fall
        // back to the original address.
        if (slot.lastLocation)
            slot.requestURL = std::make_unique<StrStoreW>(*slot.lastLocation);
        else
            slot.requestURL.reset();
        if (job)
            job->setRequestCookies(client, this);
    });
}

void BatchWizTargetClass::HttpCliCookie(HttpClient *client, const QString &cookie)
{
    JyxHttpArrayClass &slot = slotOf(client, text::kNoSlotCookie);
    StrStoreW data(cookie);
    // The cookie belongs to the hop that sent it: if A was redirected to B, a cookie from B is
    // reported and stored under B.
    StrStoreW url(requestUrlOf(slot));
    if (job && !job->fireCookieReceived(this, data, url))
        return; // the user function dropped it
    if (pyx.PYXSetCookie)
        pyx.PYXSetCookie(data.getString(), url.getString());
}

// Records one redirect. For A to B to C, the first call leaves lastLocation at B and
// previousLocation empty, the second leaves C and B. HttpCliRequestDone uses both to name where a
// failed address came from.
void BatchWizTargetClass::HttpCliLocationChange(HttpClient *client)
{
    JyxHttpArrayClass &slot = slotOf(client, text::kNoSlotLocation);
    if (webRequest) {
        const auto hold = holdTargetOrder(*this);
        webRequest->takeRelocation(client);
    }
    QString line = QStringLiteral("The request for \"");
    if (slot.lastLocation)
        line += requestUrlOf(slot).toQString() + QStringLiteral("\" (a previous redirect)");
    else
        line += clientUrl(slot) + u'"';
    line += QStringLiteral(" was redirected to \"") + client->location() + QStringLiteral("\".");
    // The old location must be moved out before the next line overwrites it, or the hop before the
    // last would be lost.
    slot.previousLocation = std::move(slot.lastLocation);
    slot.lastLocation = std::make_unique<StrStoreW>(client->location());
    flags |= kRedirected;
    StrStoreW message(line);
    appendRootTargetNote(message);
    const BatchWizClass *wizard = prg ? prg->batch.get() : nullptr;
    const bool asError = wizard && (wizard->flags2 & BatchWizClass::kRedirectAsError);
    if (job)
        job->addMessage(1, message, asError ? 0x3 : 0x1401);
}

void BatchWizTargetClass::HttpCliHeaderEnd(HttpClient *client)
{
    const int status = client->statusCode();
    // Only the header of the final answer counts: not a redirect's, not an
    // interim one, and an error page fails the request anyway.
    if (!webRequest || status < 200 || status >= 400 || isRelocationStatus(status))
        return;
    webRequest->onHeaderEnd(*client);
    // Only targets flagged for the check are filtered by media type, and a download already
    // stopped is not refused a second time.
    if (!(stateFlags & kStateCheckMediaType) || (stateFlags & kStateDownloadStopped))
        return;
    const StrStoreW &media = webRequest->mediaTypeText();
    const BatchWizClass *wizard = prg ? prg->batch.get() : nullptr;
    // A match in either list is enough: the target's own or the one of the whole run.
    if (inCommaList(media, mimeTypes) || (wizard && inCommaList(media, &wizard->mimeTypes)))
        return;
    // media refers to text inside webRequest, so this line has to be built before the web request
    // is dropped below.
    addLine(*this, 3,
            QStringLiteral("Cannot follow Internet media type (MIME type) \"") + media.toQString() +
                QStringLiteral("\" so aborting request for \"") + webRequest->url.toQString() + QStringLiteral("\"."),
            J::kMsgOrdinary);
    // kStateDownloadStopped must be set before the abort: the failure branch of HttpCliRequestDone
    // tests it, and without it a refused type would be reported as an error.
    stateFlags |= kStateMediaTypeRefused | kStateDownloadStopped;
    flags |= kProcessed;
    reportSection.reset();
    linkTable.reset();
    // Taken out under the lock, freed outside it.
    std::unique_ptr<fileinfoextraclass> dropped;
    {
        const auto hold = holdTargetOrder(*this);
        dropped = std::move(webRequest);
    }
    dropped.reset();
    if (job)
        ++job->droppedTargets; // makes room for one more target
    // Aborting comes last, so that a done event it raises meets a target whose flags are set and
    // whose web request is already gone.
    client->abort();
}

// Evaluates the end of a request once per slot: a time-out, a success or an error. A success hands
// the target to the job, the other two go to handleFailedRequest unless the download was stopped
// on purpose.
void BatchWizTargetClass::HttpCliRequestDone(HttpClient *client, int error)
{
    JyxHttpArrayClass &slot = slotOf(client, text::kNoSlotDone);
    if (slot.state & JyxHttpArrayClass::kCompletionHandled)
        return;
    // A slot already marked done is evaluated only while its client is still busy and not stale:
    // busy after 12 s goes on, busy after 301 s or idle returns.
    if ((slot.state & JyxHttpArrayClass::kRequestDone) &&
        !(client->busy() && slot.getSecondsSinceStart() <= JyxHttpArrayClass::kStaleSeconds))
        return;
    // Set before any work, so a repeated event returns above and activeRequests is lowered only
    // once for this request.
    slot.state |= JyxHttpArrayClass::kCompletionHandled;
    if (!slot.target)
        throw JyxException(std::u16string_view(text::kNoTargetDone));
    if (job)
        --job->activeRequests;
    // The body has to be in the web request before the evaluation, which adds its size to
    // downloadedBytes and hands the target on.
    qx::batch::returnBodyStream(slot);
    try {
        // The client's own time limit counts as the run's time-out.
        if (error == HttpClient::kErrorTimeout && !(slot.state & JyxHttpArrayClass::kTimedOut)) {
            // A slot already marked as timed out keeps the elapsed time recorded with that mark.
            slot.state |= JyxHttpArrayClass::kTimedOut;
            slot.elapsedSeconds = float(slot.getSecondsSinceStart());
        }
        const int status = client->statusCode();
        // The time-out is tested first, so it counts as a failure even if a status such as 200 had
        // arrived.
        if (slot.state & JyxHttpArrayClass::kTimedOut) {
            StrStoreW message(QStringLiteral("A timeout occurred (in %1s) for the request \"")
                                  .arg(double(slot.elapsedSeconds), 0, 'f', 1) +
                              clientUrl(slot) + QStringLiteral("\"."));
            // Success needs no client error and a status up to 399 other than 301: 200 and 304
            // pass, 301 and 404 fail.
            handleFailedRequest(client, message, error);
        } else if (error == HttpClient::kErrorNone && status <= 399 && status != 301) {
            if (job && webRequest && webRequest->bodyStream)
                job->downloadedBytes += uint64_t(webRequest->bodyStream->size());
            addLine(*this, 2,
                    QStringLiteral("Completed request for \"%1\". Status: %2, Reason: %3.")
                        .arg(clientUrl(slot))
                        .arg(status)
                        .arg(client->reasonPhrase()),
                    J::kMsgOrdinary);
            const QString type = client->contentType();
            // HTML gets neither the style sheet nor the script flag; only other types are looked
            // at more closely.
            if (getDocumentTypeFromContentType(reinterpret_cast<const char16_t *>(type.utf16())) !=
                kDocumentTypeHtml) {
                if (startsNoCase(type, u"text/css"))
                    stateFlags |= kStateStyleSheet;
                for (const char16_t *script : kScriptTypes) {
                    if (startsNoCase(type, script))
                        stateFlags |= kStateScript;
                }
                // Some servers send style sheets as plain text, so the extension decides:
                // "main.css" sent as text/plain is flagged as a style sheet.
                if (startsNoCase(type, u"text/plain")) {
                    StrStoreW extension;
                    getFileExtension(extension, StrStoreW(client->currentUrl()), kExtensionOfUrl); // the final address
                    if (extension.toQStringView().startsWith(u"css", Qt::CaseInsensitive))
                        stateFlags |= kStateStyleSheet;
                }
            }
            // Comes after the flags above, so the job receives a target whose kind is already set.
            if (job)
                job->takeDownloadedTarget(this);
        } else if (!(stateFlags & kStateDownloadStopped)) {
            // currentUrl is the hop that failed. After two or more redirects the source named is
            // previousLocation, after a single one it is the original address.
            QString line = QStringLiteral("An error occurred for the request \"") + client->currentUrl() + u'"';
            if (slot.previousLocation)
                line += QStringLiteral(" (a redirect from \"") + slot.previousLocation->toQString() +
                        QStringLiteral("\")");
            else if (slot.lastLocation)
                line += QStringLiteral(" (a redirect from \"") + clientUrl(slot) + QStringLiteral("\")");
            line += u'.';
            StrStoreW message(line);
            handleFailedRequest(client, message, error);
        }
    } catch (const JyxException &e) {
        // One target's failure is a line of the run, never its end.
        StrStoreW line(u"2012113008: ");
        line.appendExceptionText(e);
        if (job)
            job->addMessage(1, line, 0x83);
        // The target ends as it does when its tries are used up: not to be processed, and marked
        // failed.
        flags &= ~kProcess;
        stateFlags |= kStateFailed;
    }
}

// Counts the failed try, then either leaves the target to be downloaded again or gives it up. The
// caller's message is extended with the details and logged once.
void BatchWizTargetClass::handleFailedRequest(HttpClient *client, StrStoreW &message, int error)
{
    const JyxHttpArrayClass &slot = slotOf(client, text::kNoSlotCookie);
    // Counted before the comparison with maxTries: with a limit of 3, the first and second failure
    // may lead to another try, the third ends the target.
    ++downloadTries;
    const bool timedOut = slot.state & JyxHttpArrayClass::kTimedOut;
    QString reason = client->reasonPhrase();
    if (timedOut)
        reason.replace(QString::fromUtf16(text::kAbortedOnRequest), QString::fromUtf16(text::kAbortedByTimeout));
    QString line = QStringLiteral(" Failed Count: %1, Error: %2, Status: %3")
                       .arg(uint32_t(downloadTries))
                       .arg(error)
                       .arg(client->statusCode());
    if (!reason.isEmpty())
        line += QStringLiteral(", Reason: ") + reason;
    line += u'.';
    const uint8_t maxTries = job ? job->maxTries : 3;
    // A 404 therefore ends the target at its first failure unless another condition holds.
    // timedOut is tested separately because the replaced reason does not contain "Connection timed
    // out".
    const bool transient = isTransientError(error) || client->statusCode() == 500 ||
                           reason.contains(QStringLiteral("Connection timed out"), Qt::CaseInsensitive) || timedOut;
    StrStoreW out(message.toQString() + line);
    // The time-out bounds the whole fetch: no try starts once it is up.
    const bool timeLeft = qx::batch::fetchTimeLeftMs(*this, tickCount64() + uint64_t(downloadTries) * 1000) > 0;
    if (downloadTries < maxTries && transient && timeLeft) {
        out += StrStoreW(QStringLiteral(" Will retry up to %1 times.").arg(int(maxTries)));
        appendRootTargetNote(out);
        if (job) {
            job->addMessage(1, out, 0x43);
            job->jobFlags |= J::kJobDownloadsPending;
        }
        // Clearing this bit makes the target count as not started, so a later initiateDownloads
        // can pick it up; kJobDownloadsPending tells the job that such a call is needed.
        flags &= ~kDownloadStarted;
        return;
    }
    out += StrStoreW(QStringLiteral(" This target will not be processed (tried %1 %2).")
                         .arg(int(downloadTries))
                         .arg(downloadTries == 1 ? QStringLiteral("time") : QStringLiteral("times")));
    appendRootTargetNote(out);
    if (job)
        job->addMessage(1, out, 0x3);
    flags &= ~kProcess;
    stateFlags |= kStateFailed;
}

void BatchWizTargetClass::appendRootTargetNote(StrStoreW &message) const
{
    // A target without an origin is itself a root, so the message stays as it is.
    if (!origin)
        return;
    if (!message.isEmpty())
        message += u' ';
    StrStoreW name;
    origin->getDisplayName(name);
    message += u"The original (root) target is \"";
    message += name;
    message += u"\".";
}
