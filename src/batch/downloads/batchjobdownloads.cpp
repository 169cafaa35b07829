// The job's side of downloading URL targets: starting requests within the
// limits, the pool of client slots, time-outs, credentials by folder and the
// cookies of each request. Everything here runs on the job thread; the
// clients' events reach the targets (batchtargetdownloads.cpp) while this
// thread dispatches its events.
#include "batch/downloads/batchdownloadevents.h"
#include "batch/downloads/jyxauthstore.h"
#include "batch/downloads/jyxhttparrayclass.h"
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/batchwizardjobclass.h"

#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/messagepump.h"
#include "core/prgclass.h"
#include "documents/links/editorlinkstore.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "documents/web/webport.h"
#include "engine_ids.h"
#include "support/jyxexception.h"
#include "support/linkpaths.h"
#include "support/net/jyxhttpclientprops.h"
#include "support/proxysettings.h"

#include <QBuffer>

#include <algorithm>
#include <atomic>
#include <mutex>

using qx::platform::HttpClient;

// Carries one target's request through the steps below. It is made anew for each target, so notes
// and message flags do not leak into the next one's line, and it owns nothing of what its pointers
// refer to.
struct BatchWizardJobClass::initiateHTTPDownloads_ArgsClass {
    BatchTargetList *targets = nullptr;
    JyxHttpArrayClass *slot = nullptr;
    BatchWizTargetClass *target = nullptr;
    fileinfoextraclass *request = nullptr;
    bool skip = false;
    int method = 0; // 0 GET, 1 POST
    uint32_t messageFlags = kMsgOrdinary;
    StrStoreW notes;
    HttpClient *client = nullptr;
};

namespace {

namespace text {
constexpr const char16_t *kNoRecord = u"Error 2011032406: fiecptr is NULL";
constexpr const char16_t *kInitiating = u"Initiating HTTP downloads for URL targets...";
constexpr const char16_t *kSpaceNote = u" IMPORTANT: Encoded one or more space characters as %20 (URLs cannot contain spaces).";
constexpr const char16_t *kWaitingAll = u"Waiting for all (if any) HTTP downloads to finish...";
constexpr const char16_t *kNoRecordRaised = u"2012113005: a.fiecptr is NULL";
constexpr const char16_t *kNoTarget = u"2005092102: bwtptr is NULL";
constexpr const char16_t *kNoSlot = u"2011041100: jyxptr is NULL";
constexpr const char16_t *kNoSlotForCookies = u"2012122003";
} // namespace text

// Time-outs are looked for about once a second, so a request may run past its limit by roughly
// that long before it is aborted.
constexpr uint64_t kCheckEveryMs = 1000;
constexpr int kWaitStepMs = 250;

// Asked of the engine once per program run, before its first batch request.
std::atomic<bool> g_batchStartingAsked{false};

const BatchWizClass *wizard()
{
    return prg ? prg->batch.get() : nullptr;
}

// At least 1: with a maximum of 0 acquireHttpClient would find no slot and wait until a stop.
// Without a wizard it is 10.
int wizardMaxRequests()
{
    const BatchWizClass *w = wizard();
    return std::max(1, w ? w->maxHttpRequests : 10);
}

// In seconds, at least 1, and 60 without a wizard.
int wizardUrlTimeout()
{
    const BatchWizClass *w = wizard();
    return std::max(1, w ? w->urlTimeout : 60);
}

bool startsWithNoCase(const StrStoreW &text, const char16_t *prefix)
{
    return text.toQStringView().startsWith(QStringView(prefix), Qt::CaseInsensitive);
}

// Runs f; a JyxException is reported as tag + its text (level 1, flags 0x83)
// and raised again.
template <class F>
decltype(auto) reportingFailures(BatchWizardJobClass &job, const char16_t *tag, F &&f)
{
    // Nested uses each add a line as the exception passes. A failure in setRequestCookies during a
    // download start is reported under 2012112802, then 2012111901, then 2012112801. Exceptions of
    // other types pass without a line.
    try {
        return f();
    } catch (const JyxException &e) {
        StrStoreW line(tag);
        line.appendExceptionText(e);
        job.addMessage(1, line, 0x83);
        throw;
    }
}

void addLine(BatchWizardJobClass &job, int level, const QString &line, uint32_t flags)
{
    job.addMessage(level, StrStoreW(line), flags);
}

// Dispatches events for up to ms milliseconds (ends early on a stop).
void waitPumping(const BatchWizardJobClass &job, uint64_t ms)
{
    // Waits in steps of at most 250 ms, so a stop is noticed soon. The last step is shortened:
    // with 1000 ms asked and 900 gone it is 100 ms.
    const uint64_t start = tickCount64();
    while (!job.stopRequested() && tickCount64() - start < ms)
        waitForMessages(int(std::min<uint64_t>(kWaitStepMs, ms - (tickCount64() - start))));
}

// The body goes to an empty memory stream of the record.
void prepareBodyStream(fileinfoextraclass &record)
{
    // The stream is missing when it was never made or has not come back from a client. Clearing
    // matters because ReadWrite does not truncate: without it a second try would leave bytes of
    // the first in the body. Closing and opening again puts the position back to 0.
    if (!record.bodyStream)
        record.bodyStream = std::make_unique<QBuffer>();
    record.bodyStream->close();
    record.bodyStream->buffer().clear();
    record.bodyStream->open(QIODevice::ReadWrite);
}

} // namespace

// Starts a request for each URL target that has none yet and returns without waiting for the ends;
// waitForDownloads does that. kDownloadStarted marks the targets already taken, so a later call
// goes on where a pause or the byte limit ended this one.
void BatchWizardJobClass::initiateHTTPDownloads()
{
    reportingFailures(*this, u"2012112801: ", [&] {
        // Starting from 0 keeps the bytes of earlier calls from counting against the limit.
        downloadedBytes = 0;
        // Set again below when the loop is left because of the limit or a pause, which tells that
        // targets are still waiting.
        jobFlags &= ~kJobDownloadsPending;
        uint32_t started = 0;
        if (!httpPool)
            httpPool = std::make_unique<JyxHttpPool>();
        for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
            BatchWizTargetClass *target = tempTargets.items[i];
            if (!target || (target->flags & BatchWizTargetClass::kDownloadStarted) || !target->isUrl())
                continue;
            // Both calls can take time, during which bytes may arrive or a pause or stop may be
            // asked for. The tests below therefore come after them.
            pumpMessages();
            waitForEngineToCatchUp();
            const bool overBudget = downloadedBytes > downloadLimit;
            // The loop is left before the target is marked as started, so a later call still finds
            // it.
            if (overBudget || (runControl->load() & kRunPaused)) {
                jobFlags |= kJobDownloadsPending;
                if (overBudget)
                    addLine(*this, 1,
                            QStringLiteral("Download limit of %1 bytes reached. Pausing further HTTP downloads until "
                                           "the validator engine catches up.")
                                .arg(downloadLimit),
                            kMsgOrdinary);
                break;
            }
            if (stopRequested()) {
                addMessage(1, nullptr, kMsgAbort);
                break;
            }
            // Marked before the checks that can refuse the target, so a refused one is not taken
            // again on the next pass.
            target->flags |= BatchWizTargetClass::kDownloadStarted;
            if (!target->webRequest) {
                // Nothing was fetched: the target must not pass for a clean document.
                addMessage(1, text::kNoRecord, kMsgOrdinary | kMsgError);
                target->flags &= ~BatchWizTargetClass::kProcess;
                target->stateFlags |= BatchWizTargetClass::kStateFailed;
                continue;
            }
            fileinfoextraclass &record = *target->webRequest;
            {
                // The engine work thread reads the record's flags meanwhile,
                // ordering followed links among the run's targets.
                const std::lock_guard lock(followLock);
                record.clearResponse();
            }
            // A fragment is not part of what an HTTP request asks for: "a.html#top" is requested
            // as "a.html", while record.url keeps the full text.
            setWithoutFragment(record.requestUrl, record.url);
            initiateHTTPDownloads_ArgsClass args;
            args.targets = &tempTargets;
            args.target = target;
            args.request = &record;
            // Tested before a client is asked for, so a refused target neither takes a slot nor
            // waits for one.
            if (startsWithNoCase(record.requestUrl, u"https") && refuseHttpsWithoutTls(args))
                continue;
            prepareBodyStream(record);
            if (!setUpRequest(args)) {
                if (args.skip)
                    continue;
                return; // no client (a stop while waiting for one)
            }
            HttpClient &client = *args.client;
            // A request that did not start is not in activeRequests, so the count is left alone
            // here. The slot is freed and the body stream given back by hand, and the target is
            // marked as failed so that it is not processed.
            if (!client.start(args.slot->request)) {
                addLine(*this, 1,
                        QStringLiteral("2015041300: Exception: %1; StatusCode: %2, ReasonPhrase: \"%1\". This target "
                                       "will not be processed.")
                            .arg(client.reasonPhrase())
                            .arg(client.statusCode()),
                        kMsgOrdinary | kMsgError);
                target->flags &= ~BatchWizTargetClass::kProcess;
                target->stateFlags |= BatchWizTargetClass::kStateFailed;
                qx::batch::returnBodyStream(*args.slot);
                continue;
            }
            // Counted only after a successful start. Events arrive while this thread dispatches
            // them, so the request's end cannot be counted before this line.
            ++activeRequests;
            // Written with the first request that starts; a call that starts nothing adds no such
            // line.
            if (started++ == 0)
                addMessage(1, text::kInitiating, kMsgOrdinary);
            QString line = QStringLiteral("Requested");
            // downloadTries is 0 on the first try, which is not numbered; 1 shows as "Try #2".
            if (target->downloadTries)
                line += QStringLiteral(" (Try #%1)").arg(int(target->downloadTries) + 1);
            if (isMessageLevelEnabled(3))
                line += args.slot->request.userName.isEmpty()
                            ? QStringLiteral(" (with no username/password)")
                            : QStringLiteral(" (with username \"%1\")").arg(args.slot->request.userName);
            line += QStringLiteral(": \"") + args.slot->request.url + QStringLiteral("\".") + args.notes.toQString();
            addLine(*this, 1, line, args.messageFlags);
        }
        if (started > 0)
            addLine(*this, 1,
                    QStringLiteral("Initiated a total of %1 URL %2.")
                        .arg(started)
                        .arg(started == 1 ? QStringLiteral("download") : QStringLiteral("downloads")),
                    kMsgOrdinary);
    });
}

// Returns true when the target has been given up: the error line is written, kProcess is cleared
// and the failed state set, so the caller has only to go on to the next target. False means that
// HTTPS can be used.
bool BatchWizardJobClass::refuseHttpsWithoutTls(initiateHTTPDownloads_ArgsClass &args)
{
    return reportingFailures(*this, u"2012111902: ", [&] {
        if (webPort().httpsAvailable())
            return false;
        addLine(*this, 1,
                QStringLiteral("Cannot open \"") + args.request->requestUrl.toQString() +
                    QStringLiteral("\" because the required encryption libraries do not appear to be available. See "
                                   "the documentation for how to obtain the required libraries needed for HTTPS "
                                   "support."),
                kMsgOrdinary | kMsgError);
        args.skip = true;
        args.target->flags &= ~BatchWizTargetClass::kProcess;
        args.target->stateFlags |= BatchWizTargetClass::kStateFailed;
        return true;
    });
}

// Takes a slot, lends the record's body stream to its client and fills in the request; after true
// the caller can start it. False means that no client could be had, and other failures are thrown.
bool BatchWizardJobClass::setUpRequest(initiateHTTPDownloads_ArgsClass &args)
{
    args.client = acquireHttpClient(uint32_t(wizardMaxRequests()));
    if (!args.client)
        return false;
    args.slot = JyxHttpArrayClass::ofClient(args.client);
    if (!args.slot)
        throw JyxException(std::u16string_view(text::kNoSlot));
    // The stream now belongs to the client, and the record has none until returnBodyStream gives
    // it back.
    args.client->setReceiveStream(std::move(args.request->bodyStream));
    try {
        prepareRequest(args);
    } catch (const JyxException &) {
        // prepareRequest sets the slot's target only near its end. Set here, an early failure
        // still finds the record that the stream goes back to.
        args.slot->target = args.target;
        qx::batch::returnBodyStream(*args.slot); // the slot is free again
        throw;
    }
    return true;
}

const WebFetchSettings &batchjob::runFetchSettings()
{
    // The initializer of a static local runs once, even if threads meet here. The settings are
    // thus loaded by the first call and not again by later ones.
    static const bool read = loadWebFetchSettings();
    (void)read;
    return webFetchSettings();
}

int64_t qx::batch::fetchTimeLeftMs(BatchWizTargetClass &target, uint64_t at)
{
    // 0 stands for a clock not yet started. With a limit of 60 s and a first start at tick 5000, a
    // try at tick 35000 has 30000 ms left, and at tick 70000 the result is -5000.
    if (target.downloadFirstStart == 0)
        target.downloadFirstStart = at;
    return int64_t(wizardUrlTimeout()) * 1000 - int64_t(at - target.downloadFirstStart);
}

// Fills the slot's request from the target's record: first the address, credentials and proxy,
// then the body, limits, event handlers, cookies and time-outs. The time-outs come last because
// the wait before a repeated try uses up part of the target's time.
void BatchWizardJobClass::prepareRequest(initiateHTTPDownloads_ArgsClass &args)
{
    args.notes.clear();
    HttpClient::Request &request = args.slot->request;
    request = HttpClient::Request();
    reportingFailures(*this, u"2012113006: ", [&] {
        if (!args.target->webRequest)
            throw JyxException(std::u16string_view(text::kNoRecordRaised));
        fileinfoextraclass &record = *args.request;
        request.url = record.requestUrl.toQString();
        if (request.url.contains(u' ')) {
            // "a b.html" is sent as "a%20b.html". The line about the request then carries the note
            // and the important flag; record.requestUrl itself is not changed.
            request.url.replace(u' ', QStringLiteral("%20"));
            args.messageFlags |= kMsgImportant;
            args.notes.setString(text::kSpaceNote);
        }
        request.agent = record.agentText().toQString();
        request.referrer = record.referrer.toQString();
        // Must come before the test below, as it sets or clears kSendCredentials.
        applyStoredCredentials(record, *args.target);
        if (record.flags & fileinfoextraclass::kSendCredentials) {
            request.userName = record.userName().toQString();
            request.password = record.password().toQString();
        }
        applyWebProxy(request, record.requestUrl, configHandle);
        request.http10 = (record.flags & fileinfoextraclass::kHttp10) != 0;
    });
    reportingFailures(*this, u"2012111901: ", [&] {
        fileinfoextraclass &record = *args.request;
        args.method = record.postData ? 1 : 0;
        if (record.postData) {
            // Serves only to have the body and its content type built together; both are copied to
            // the request. Without a send stream the request is still a POST, with an empty body.
            JyxHttpClientProps props;
            setHttpPostData(props, record.postData->getString(), 0);
            request.post = true;
            request.postData = props.sendStream ? *props.sendStream : QByteArray();
            request.postContentType = props.contentTypePost.toQString().toUtf8();
        }
        // Already loaded at this point: acquireHttpClient calls runFetchSettings before it hands
        // out a client.
        const WebFetchSettings &limits = webFetchSettings();
        request.maxBodyBytes = limits.maxBodyBytes;
        request.caFile = limits.extraTrustedCertificates;
        qx::batch::attachDownloadEvents(*args.client, *args.target);
        // Needs request.url, set above, because the slot's requestURL is made from it when it has
        // none yet.
        setRequestCookies(args.client, args.target);
        args.slot->target = args.target;
        if (!g_batchStartingAsked.exchange(true) && pyx.PYXGetInteger3EZ)
            pyx.PYXGetInteger3EZ(qx::engine::id::kBatchStarting);
        // Each earlier try adds a second: the third try, with downloadTries at 2, waits up to 2 s.
        // Events are dispatched meanwhile, and a stop ends the wait.
        if (args.target->downloadTries)
            waitPumping(*this, uint64_t(args.target->downloadTries) * 1000);
        // Computed after the wait, which counts against the target's time. The first try starts
        // the clock here and gets the full time. If 21 s of 60 have passed on a later one, it gets
        // 39000 ms; when nothing is left, it still gets a positive 1 ms.
        request.timeoutMs = int(std::max<int64_t>(1, qx::batch::fetchTimeLeftMs(*args.target, tickCount64())));
        // Connecting may not take longer than the whole request: with 5000 ms left and a connect
        // limit of 10 s it gets 5000 ms.
        request.connectTimeoutMs = std::min(request.timeoutMs, limits.connectTimeoutSeconds * 1000);
    });
}

// Returns the client of a fresh slot, waiting while the maximum of requests is active. Null means
// that there is no pool or that a stop came during the wait. The slot keeps ownership of the
// client.
HttpClient *BatchWizardJobClass::acquireHttpClient(uint32_t maximum)
{
    if (!httpPool)
        return nullptr;
    batchjob::runFetchSettings();
    JyxHttpArrayClass *slot = nullptr;
    reportingFailures(*this, u"2012113003: ", [&] {
        bool announced = false;
        while (!slot) {
            pumpMessages();
            std::vector<std::unique_ptr<JyxHttpArrayClass>> &pool = httpPool->entries;
            // The pool grows as needed, up to maximum entries. A finished slot is replaced as a
            // whole, so nothing of its old request remains, and pointers to the old slot or client
            // are no longer valid.
            for (uint32_t i = 0; i < maximum && !slot; ++i) {
                if (i >= pool.size())
                    pool.resize(i + 1);
                if (!pool[i] || pool[i]->isReusable()) {
                    pool[i] = std::make_unique<JyxHttpArrayClass>(); // the done slot and its client go
                    slot = pool[i].get();
                }
            }
            if (slot)
                break;
            // Said once per call, however often the outer loop comes round.
            if (!announced && isMessageLevelEnabled(2)) {
                announced = true;
                addLine(*this, 2,
                        QStringLiteral("Maximum concurrent HTTP request limit reached (%1). Waiting for one or more "
                                       "previous requests to complete...")
                            .arg(maximum),
                        kMsgOrdinary);
            }
            uint64_t lastCheck = tickCount64();
            // The ends of requests lower activeRequests while events are dispatched. The check
            // each second aborts those past their time-out, so a server that never answers does
            // not keep this loop waiting for good.
            while (activeRequests >= int(maximum) && !stopRequested()) {
                waitForMessages(kWaitStepMs);
                if (tickCount64() - lastCheck >= kCheckEveryMs) {
                    checkHttpClients(1);
                    lastCheck = tickCount64();
                }
            }
            // Leaves only the lambda; slot is still null, so the function returns null below.
            if (stopRequested())
                return;
        }
    });
    if (!slot)
        return nullptr;
    slot->restartIfNew();
    const BatchWizClass *w = wizard();
    const int wait = w ? w->preRequestWaitMs : 0;
    // The wizard's pause before each request. Requests already running are still checked for their
    // time-out during it, and a stop only cuts it short: the client is returned all the same.
    if (wait > 0) {
        reportingFailures(*this, u"2012113002: ", [&] {
            addLine(*this, 3, QStringLiteral("Waiting %1 milliseconds before next URL request...").arg(wait),
                    kMsgOrdinary);
            const uint64_t start = tickCount64();
            uint64_t lastCheck = start;
            while (!stopRequested() && tickCount64() - start < uint64_t(wait)) {
                waitForMessages(int(std::min<uint64_t>(kWaitStepMs, uint64_t(wait) - (tickCount64() - start))));
                if (tickCount64() - lastCheck >= kCheckEveryMs) {
                    checkHttpClients(1);
                    lastCheck = tickCount64();
                }
            }
        });
    }
    return slot->client.get();
}

// options is a set of bits: 1 aborts requests past the time-out, 2 aborts the active ones whatever
// their age.
void BatchWizardJobClass::checkHttpClients(uint32_t options)
{
    if (!httpPool)
        return;
    // Clients are collected under the pool's lock and aborted after it is released, so an event
    // raised by an abort finds the lock free.
    std::vector<HttpClient *> collected;
    {
        const std::lock_guard<std::mutex> lock(httpPool->lock);
        const double limit = double(wizardUrlTimeout());
        for (const std::unique_ptr<JyxHttpArrayClass> &slot : httpPool->entries) {
            if (!slot || !slot->client || !slot->isActive())
                continue;
            bool collect = false;
            if (options & 1) {
                // The limit bounds the target's whole fetch, its tries included.
                const uint64_t first = slot->target ? slot->target->downloadFirstStart : 0;
                // With a limit of 60 s, a target whose clock started 65 s ago is aborted even if
                // its present try is only 15 s old. The slot's own time is used only when the
                // target has no start time.
                const double elapsed = first ? double(tickCount64() - first) / 1000.0 : slot->getSecondsSinceStart();
                if (limit < elapsed) {
                    // On the slot before abort() is called, so the time-out can be told from other
                    // aborts when the request ends.
                    slot->state |= JyxHttpArrayClass::kTimedOut;
                    slot->elapsedSeconds = float(elapsed);
                    collect = true;
                }
            }
            if (options & 2) {
                slot->setReleaseRequested();
                collect = true;
            }
            if (collect)
                collected.push_back(slot->client.get());
        }
    }
    for (HttpClient *client : collected)
        client->abort();
    // Lets the ends of the aborted requests be handled now, before the caller looks at
    // activeRequests again.
    pumpMessages();
}

// Stays until activeRequests is 0. A stop does not leave the loop: it aborts the requests and goes
// on dispatching events until their ends have been counted.
void BatchWizardJobClass::waitForDownloads()
{
    if (activeRequests > 0) {
        addMessage(1, text::kWaitingAll, kMsgOrdinary | kMsgFlushNow);
        int lastCount = -1;
        uint64_t lastNote = tickCount64();
        uint64_t lastCheck = lastNote;
        bool stopSeen = false;
        while (activeRequests > 0) {
            pumpMessages();
            const uint64_t now = tickCount64();
            if (now - lastNote >= uint64_t(kWaitStepMs)) {
                lastNote = now;
                // Written only when the number has changed, and looked at no more than every 250
                // ms.
                if (isMessageLevelEnabled(2) && activeRequests != lastCount && activeRequests > 0) {
                    lastCount = activeRequests;
                    addLine(*this, 2, QStringLiteral("%1 left to go.").arg(lastCount), kMsgOrdinary);
                }
            }
            // stopSeen keeps the abort line and the abort itself to one time, although
            // stopRequested() may stay true for the rest of the loop.
            if (!stopSeen && stopRequested()) {
                stopSeen = true;
                addMessage(1, nullptr, kMsgAbort);
                checkHttpClients(2); // a stopped run does not wait for slow servers
            }
            // The count may have dropped to 0 since the loop's test; waiting then could cost 250
            // ms for nothing.
            if (activeRequests > 0)
                waitForMessages(kWaitStepMs);
            if (tickCount64() - lastCheck >= kCheckEveryMs) {
                checkHttpClients(1);
                lastCheck = tickCount64();
            }
        }
    }
    // Called also when there was nothing to wait for.
    throttleQueue();
}

void BatchWizardJobClass::setRequestCookies(HttpClient *client, BatchWizTargetClass *target)
{
    reportingFailures(*this, u"2012112802: ", [&] {
        JyxHttpArrayClass *slot = JyxHttpArrayClass::ofClient(client);
        if (!slot)
            throw JyxException(std::u16string_view(text::kNoSlotForCookies));
        if (!target)
            throw JyxException(std::u16string_view(text::kNoTarget));
        // Made from the request's address if the slot has none; a URL already there is kept and
        // decides which cookies are asked for.
        if (!slot->requestURL)
            slot->requestURL = std::make_unique<StrStoreW>(slot->request.url);
        const QString cookies = engineCookiesFor(slot->requestURL->toQString());
        StrStoreW data(cookies);
        // The event is raised only when the engine has cookies for the URL. If it answers false,
        // the request goes out without any.
        if (!cookies.isEmpty() && !fireCookieSending(target, *slot->requestURL, data))
            data.clear();
        // The first hop takes the request's header, later hops the client's.
        slot->request.cookie = data.toQString();
        client->setCookie(slot->request.cookie);
    });
}

// ---- credentials ----

JyxAuthStoreWithPath *BatchWizardJobClass::findAuthForUrl(const BatchWizTargetClass &target)
{
    return findAuthForUrl(target.targetText);
}

// Returns the first entry, in order of registration, that covers the URL, even if a later one has
// a longer path. Null means that no folder covers it or that nothing was registered yet.
JyxAuthStoreWithPath *BatchWizardJobClass::findAuthForUrl(const StrStoreW &url)
{
    if (!credentialList)
        return nullptr;
    for (uint32_t i = 0; i < credentialList->inarray; ++i) {
        JyxAuthStoreWithPath *entry = credentialList->items[i];
        if (entry && entry->coversUrl(url))
            return entry;
    }
    return nullptr;
}

// A target without a web request record is registered with an empty name and password.
void BatchWizardJobClass::addAuthForTarget(const BatchWizTargetClass &target)
{
    const fileinfoextraclass *record = target.webRequest.get();
    addAuthForPath(record ? record->userName() : StrStoreW(), record ? record->password() : StrStoreW(), target);
}

void BatchWizardJobClass::addAuthForPath(const StrStoreW &userName, const StrStoreW &password,
                                         const BatchWizTargetClass &target)
{
    const StrStoreW path = credentialsFolder(target.targetText);
    // Only a site's folder: an empty or relative one would match any URL.
    const QStringView folder = path.toQStringView();
    const bool web = folder.startsWith(u"http://", Qt::CaseInsensitive) ||
                     folder.startsWith(u"https://", Qt::CaseInsensitive);
    // The closing slash matters for a folder used as a prefix: one ending in "/doc" would also fit
    // "/docs/".
    if (!web || !path.endsWith(u"/"))
        return;
    if (!credentialList)
        credentialList = std::make_unique<PointerArrayManagerT<JyxAuthStoreWithPath>>();
    for (uint32_t i = 0; i < credentialList->inarray; ++i) {
        if (JyxAuthStoreWithPath::pathEqualsNoCase(path, credentialList->items[i]->path.get()))
            return; // the first registration of a folder wins
    }
    credentialList->appendPointer(new JyxAuthStoreWithPath(userName, password, path));
}

void BatchWizardJobClass::applyStoredCredentials(fileinfoextraclass &record, const BatchWizTargetClass &target)
{
    // Ordering followed links compares the run's targets by their
    // credentials on the engine work thread.
    const std::lock_guard lock(followLock);
    // The list alone decides whether credentials are sent. Without an entry the flag is cleared
    // and a name or password already in the record is kept but not used; with one, the record
    // takes over the entry's values where they differ.
    const JyxAuthStoreWithPath *entry = findAuthForUrl(target);
    if (!entry) {
        record.flags &= ~fileinfoextraclass::kSendCredentials;
        return;
    }
    if (!record.hasCredentials() || record.userName().view() != entry->userName.view())
        record.setUserName(entry->userName);
    if (!record.hasCredentials() || record.password().view() != entry->password.view())
        record.setPassword(entry->password);
    record.flags |= fileinfoextraclass::kSendCredentials;
}

// ---- hand-over and end ----

void BatchWizardJobClass::takeDownloadedTarget(BatchWizTargetClass *target)
{
    // Inside an HTTP event: pushed without waiting for the queue to drain.
    if (isReadyForEngine(target))
        queueForEngine(target, false);
}

// Gives up requests that are still active instead of waiting for them; to let them finish, call
// waitForDownloads first.
void BatchWizardJobClass::releaseHttpClients()
{
    if (!httpPool)
        return;
    for (std::unique_ptr<JyxHttpArrayClass> &slot : httpPool->entries) {
        // The test of activeRequests keeps the count from going below 0.
        if (slot && slot->isActive() && activeRequests > 0)
            --activeRequests; // dropped without its end event
        slot.reset();
    }
    // Without a pool acquireHttpClient returns null; the next initiateHTTPDownloads makes a new
    // one.
    httpPool.reset();
}
