// Downloads of a batch run's URL targets against servers on 127.0.0.1:
// parallel requests within the limit, redirects (chain, loop, another
// origin without the credentials), failures with their texts and retries,
// the body cap, a server that trickles, cookies through the engine and the
// user functions, POST targets, credentials by folder, HTTPS trusted only
// through the test setting, the media-type check of followed links, and a
// run on a thread of its own.
#include "batchfixture.h"
#include "buildpaths.h"

#include "batch/downloads/jyxauthstore.h"
#include "batch/jobs/batchjobheadlessoutput.h"
#include "batch/jobs/batchwizardjobclass.h"
#include "batch/jobs/tbatchjobthreadfordllwork.h"
#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/volatileclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "documents/web/webport.h"
#include "http_test_server.h"
#include "tls_test_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qxtest {
namespace {

using J = BatchWizardJobClass;
using T = BatchWizTargetClass;
using qx::platform::HttpClient;

// Stands in for the port the downloads ask whether HTTPS can be used. The answer is a plain field,
// so a test can switch HTTPS off halfway through, after earlier targets were fetched with it.
class HttpsPort : public WebPort {
public:
    bool httpsAvailable() override { return available; }
    bool available = true;
};

// Tests add targets with addUrl(), call download() and then look at the targets, the message lines
// and the engine queue. Nothing takes targets out of that queue unless a test does so itself, so
// finished downloads stay there to be counted by queued().
class DownloadTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        // webFetchSettings() gives access to settings that outlast the fixture. Tests change the
        // body cap and the trusted certificates, so a copy is kept here and written back in
        // TearDown().
        m_savedLimits = webFetchSettings();
        BatchWizClass &w = *prg->batch;
        // Several tests look for progress lines such as "Requested", so verbosity is turned up.
        // kRedirectAsError is cleared because the redirect tests expect the chain to be followed.
        w.flags |= BatchWizClass::kVerbose;
        w.flags2 &= ~(BatchWizClass::kMinimumVerbosity | BatchWizClass::kRedirectAsError);
        // Starting values only; tests lower or raise them before they call download().
        w.maxHttpRequests = 4;
        w.urlTimeout = 20;
        w.preRequestWaitMs = 0;
        setWebPort(&m_port);
        // The job is given pointers to m_control and m_output, so both fields have to outlive it.
        m_job = std::make_unique<J>(&m_control);
        m_job->attachReceiver(&m_output);
    }
    void TearDown() override
    {
        // The job goes first, while the port, the control word and the receiver it was set up with
        // still exist. Only then is the port taken out and the saved settings put back.
        m_job.reset();
        setWebPort(nullptr);
        webFetchSettings() = m_savedLimits;
        BatchTest::TearDown();
    }

    // A URL target of the run (process flag on).
    T &addUrl(const std::string &url, uint32_t kind = T::kMakeUrl)
    {
        // release() gives up the holder's ownership, and tempTargets carries the pointer from
        // there on. The returned reference is therefore good only as long as the job keeps the
        // target. No list entry is made, so the target belongs to the run alone.
        const StrStoreW text(QString::fromStdString(url));
        auto target = T::createFromText(m_job.get(), &text, nullptr, kind | T::kMakeNoListEntry);
        T *raw = target.release();
        m_job->tempTargets.addPointer(raw, compareTargetPointers);
        return *raw;
    }
    // Sized for the 1,000-byte budget: one body leaves 400 bytes of it, and the second brings the
    // total to 1,200 and passes it.
    static void respondWith600Bytes(const HttpRequest &, HttpConnection &c)
    {
        c.respond(200, "OK", {}, std::string(600, 'x'));
    }
    // Pages /p0, /p1... of the server, fetched one at a time with a budget
    // of 1,000 bytes.
    void addPagesWithinSmallBudget(const HttpTestServer &server, int count)
    {
        prg->batch->maxHttpRequests = 1;
        m_job->downloadLimit = 1000;
        for (int i = 0; i < count; ++i)
            addUrl(server.url("/p" + std::to_string(i)));
    }
    // Downloads as the run's phases do: again while some wait for a retry
    // or the byte budget.
    void download()
    {
        // The pending flag is read after the wait, when the outcome of this pass is known. The cap
        // of ten passes turns a flag that never clears into failed expectations instead of a hang.
        for (int pass = 0; pass < 10; ++pass) {
            m_job->initiateHTTPDownloads();
            m_job->waitForDownloads();
            if (!(m_job->jobFlags & J::kJobDownloadsPending))
                break;
        }
    }
    QStringList lines()
    {
        // The flush pushes out what the job still holds back; m_output then appends it to m_shown.
        // Without it the last messages could be missing. Lines from earlier download() calls of
        // the same test are included.
        m_job->flushMessages(true);
        QStringList out;
        for (const auto &[text, flags] : m_shown)
            out << text;
        return out;
    }
    // The first shown line containing part, with its flags; empty if none.
    std::pair<QString, uint32_t> line(const QString &part)
    {
        // Called for its flush alone; the search below runs over m_shown because lines() drops the
        // flags.
        lines();
        for (const auto &shown : m_shown) {
            if (shown.first.contains(part))
                return shown;
        }
        // An empty text with flags 0, so callers test first.isEmpty() to tell whether the line was
        // shown.
        return {};
    }
    // The targets handed to the engine work, in queue order.
    QList<T *> queued() const
    {
        // Slots of the queue may be null and are skipped. The queue is read without queueLock, so
        // call this only when no other thread is adding or taking targets.
        QList<T *> out;
        const auto &queue = m_job->readyforDLL_q;
        for (uint32_t i = 0; i < queue.logicalLength(); ++i) {
            if (queue.items[i])
                out << queue.items[i];
        }
        return out;
    }
    static QString body(const T &target)
    {
        // A target whose request record is gone and one without a body stream both give an empty
        // string, as does an empty body. Tests that care about the difference check the state
        // flags as well.
        return target.webRequest && target.webRequest->bodyStream
                   ? QString::fromUtf8(target.webRequest->bodyStream->data())
                   : QString();
    }
    bool loadRealEngine() { return linkEngine(QString::fromUtf8(QX_ENGINE_LIBRARY)); }
    void loadFunctions(const char *text)
    {
        // loadFunctionsText() returns true on failure here. The assertion then leaves this helper
        // before functionsLoaded is set, but it does not end the calling test.
        ErrorStoreW errors;
        ASSERT_FALSE(m_job->interpreter->loadFunctionsText(&errors, StrStoreW(QString::fromUtf8(text))));
        m_job->functionsLoaded = true;
    }

    WebFetchSettings m_savedLimits;
    HttpsPort m_port;
    // The job keeps the address of this word from its construction on.
    std::atomic<uint32_t> m_control{0};
    // Text and flags of each message in the order shown, filled by m_output and read by lines()
    // and line().
    std::vector<std::pair<QString, uint32_t>> m_shown;
    BatchJobHeadlessOutput m_output{[this](const StrStoreW &text, uint32_t flags, bool) {
        m_shown.emplace_back(text.toQString(), flags);
    }};
    // Declared last and so destroyed first, ahead of the fields the job points to, even where
    // TearDown() did not reset it.
    std::unique_ptr<J> m_job;
};

TEST_F(DownloadTest, ManyTargetsDownloadInParallelButNeverAboveTheLimit)
{
    // Guards the three counters below, which the server's handlers share.
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int served = 0;
    int peak = 0;
    // The wait ends at min(3, 8 - served) running requests. With 6 of the 8 served only 2 can
    // still come, so the bound falls to 2 and then to 1; a fixed 3 would leave the last handlers
    // waiting for the full 20 seconds.
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        {
            std::unique_lock<std::mutex> hold(lock);
            peak = std::max(peak, ++running);
            changed.notify_all();
            // Each answer waits until the limit is reached, or every request
            // left has come, so a slow machine still shows the peak.
            changed.wait_for(hold, std::chrono::seconds(20),
                             [&] { return running >= std::min(3, 8 - served); });
        }
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>" + request.target + "</p>");
        std::lock_guard<std::mutex> hold(lock);
        --running;
        ++served;
        // A finished request changes both running and served, so waiting handlers have to look at
        // their condition again.
        changed.notify_all();
    });
    prg->batch->maxHttpRequests = 3;
    for (int i = 0; i < 8; ++i)
        addUrl(server.url("/page" + std::to_string(i) + ".html"));

    download();

    EXPECT_EQ(peak, 3);
    ASSERT_EQ(queued().size(), 8);
    // Each page's text holds its own path, so a body delivered to the wrong target shows up here
    // although all eight arrived.
    for (T *t : queued()) {
        const QString path = QUrl(t->targetText.toQString()).path();
        EXPECT_EQ(body(*t), QStringLiteral("<p>") + path + QStringLiteral("</p>"));
        EXPECT_EQ(t->webRequest->mediaTypeText().toQString(), QStringLiteral("text/html"));
        EXPECT_FALSE(t->stateFlags & T::kStateFailed);
    }
    // Each request has to give its slot back; one left counted would lower the limit for later
    // downloads.
    EXPECT_EQ(m_job->activeRequests, 0);
    EXPECT_TRUE(lines().contains(QStringLiteral("Initiated a total of 8 URL downloads.")));
    EXPECT_FALSE(line(QStringLiteral("Maximum concurrent HTTP request limit reached (3)")).first.isEmpty());
}

TEST_F(DownloadTest, NoMoreThanSixConnectionsGoToOneHostAtOnce)
{
    // A small server's listen queue (python3 -m http.server keeps 5) drops
    // the connections beyond it, which then wait a second for their retry.
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int served = 0;
    int peak = 0;
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        {
            std::unique_lock<std::mutex> hold(lock);
            peak = std::max(peak, ++running);
            changed.notify_all();
            changed.wait_for(hold, std::chrono::seconds(20),
                             [&] { return running >= std::min(6, 10 - served); });
        }
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>" + request.target + "</p>");
        // Closing after the answer keeps a later request from reusing the connection, so requests
        // and connections can be counted as one.
        c.close();
        std::lock_guard<std::mutex> hold(lock);
        --running;
        ++served;
        changed.notify_all();
    });
    // Set above six on purpose: with ten requests allowed for the run, only the bound per host can
    // hold the peak at 6.
    prg->batch->maxHttpRequests = 10;
    for (int i = 0; i < 10; ++i)
        addUrl(server.url("/page" + std::to_string(i) + ".html"));

    download();

    EXPECT_EQ(peak, 6);
    EXPECT_EQ(queued().size(), 10);
    EXPECT_EQ(m_job->activeRequests, 0);
}

TEST_F(DownloadTest, RedirectChainEndsWithTheFinalDocument)
{
    // /a leads over /b to /c.css in two steps, while /loop names itself and can end only when the
    // downloader gives up.
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        if (request.target == "/a")
            c.respond(302, "Found", {{"Location", "/b"}});
        else if (request.target == "/b")
            c.respond(301, "Moved Permanently", {{"Location", "/c.css"}});
        else if (request.target == "/loop")
            c.respond(302, "Found", {{"Location", "/loop"}});
        else
            c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "p { color: red }");
    });
    T &chain = addUrl(server.url("/a"));
    T &loop = addUrl(server.url("/loop"));

    download();

    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0], &chain);
    EXPECT_EQ(body(chain), QStringLiteral("p { color: red }"));
    EXPECT_TRUE(chain.flags & T::kRedirected);
    // finalUrl holds the address that delivered the document, while the target's own text stays
    // the one first asked for.
    EXPECT_EQ(chain.webRequest->finalUrl.toQString(), QString::fromStdString(server.url("/c.css")));
    // text/plain from a .css address is checked as a style sheet.
    EXPECT_TRUE(chain.stateFlags & T::kStateStyleSheet);
    const auto first = line(QStringLiteral("was redirected to \"") + QString::fromStdString(server.url("/b")));
    EXPECT_EQ(first.first, QStringLiteral("The request for \"%1\" was redirected to \"%2\".")
                               .arg(QString::fromStdString(server.url("/a")), QString::fromStdString(server.url("/b"))));
    // The whole flag word is compared here; the failure line further down is compared in its low
    // byte only, so its higher bits may change without breaking the test.
    EXPECT_EQ(first.second, 0x1401u);
    EXPECT_FALSE(line(QStringLiteral("\" (a previous redirect) was redirected to \"") +
                      QString::fromStdString(server.url("/c.css")))
                     .first.isEmpty());

    EXPECT_TRUE(loop.stateFlags & T::kStateFailed);
    EXPECT_FALSE(loop.flags & T::kProcess);
    // The message names the address that failed and the one that led to it. Following the
    // redirects counts as a single try, hence "tried 1 time".
    const auto failed = line(QStringLiteral("Too many relocations"));
    EXPECT_TRUE(failed.first.startsWith(QStringLiteral("An error occurred for the request \"") +
                                        QString::fromStdString(server.url("/loop")) +
                                        QStringLiteral("\" (a redirect from")))
        << failed.first.toStdString();
    EXPECT_TRUE(failed.first.contains(QStringLiteral("This target will not be processed (tried 1 time).")));
    EXPECT_EQ(failed.second & 0xFF, 0x3u);
}

TEST_F(DownloadTest, CredentialsAreDroppedOnARedirectToAnotherOrigin)
{
    // Created before the redirecting server, whose handler asks it for its address. Both run on
    // the same host, so the differing port alone makes this another origin.
    HttpTestServer other([&](const HttpRequest &, HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "elsewhere");
    });
    HttpTestServer site([&](const HttpRequest &, HttpConnection &c) {
        c.respond(302, "Found", {{"Location", other.url("/landing.html")}});
    });
    T &target = addUrl(site.url("/private/start.html"));
    target.webRequest->setUserName(StrStoreW(u"ann"));
    target.webRequest->setPassword(StrStoreW(u"secret"));
    target.webRequest->flags |= fileinfoextraclass::kSendCredentials;
    // Registers the credentials with the job once they are set on the request record; they are
    // filed by folder, here /private/.
    m_job->addAuthForTarget(target);

    download();

    ASSERT_EQ(site.requests().size(), 1u);
    // The handler never asks for credentials with a 401, so this shows that they go out with the
    // first request.
    EXPECT_FALSE(site.requests()[0].header("authorization").empty());
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_TRUE(other.requests()[0].header("authorization").empty());
    EXPECT_EQ(body(target), QStringLiteral("elsewhere"));
}

TEST_F(DownloadTest, CredentialsOfAFolderGoToItsSubfoldersOnly)
{
    HttpTestServer server([&](const HttpRequest &, HttpConnection &c) { c.respond(200, "OK", {}, "x"); });
    T &root = addUrl(server.url("/docs/index.html"));
    root.webRequest->setUserName(StrStoreW(u"ann"));
    root.webRequest->setPassword(StrStoreW(u"secret"));
    root.webRequest->flags |= fileinfoextraclass::kSendCredentials;
    m_job->addAuthForTarget(root);
    // A second registration of the same folder does not replace the first.
    T &again = addUrl(server.url("/docs/other.html"));
    again.webRequest->setUserName(StrStoreW(u"bob"));
    m_job->addAuthForTarget(again);
    addUrl(server.url("/docs/sub/page.html"));
    addUrl(server.url("/elsewhere/page.html"));

    download();

    std::map<std::string, std::string> auth;
    for (const HttpRequest &r : server.requests())
        auth[r.target] = r.header("authorization");
    // Basic authentication sends the user name and password joined by a colon, in Base64.
    const std::string ann = "Basic " + QByteArray("ann:secret").toBase64().toStdString();
    EXPECT_EQ(auth["/docs/index.html"], ann);
    EXPECT_EQ(auth["/docs/other.html"], ann);
    EXPECT_EQ(auth["/docs/sub/page.html"], ann);
    EXPECT_EQ(auth["/elsewhere/page.html"], "");
    ASSERT_TRUE(m_job->credentialList);
    EXPECT_EQ(m_job->credentialList->inarray, 1u);
}

TEST_F(DownloadTest, ATargetWithoutAFolderRegistersNoCredentials)
{
    // The text has no folder part to file the credentials under. The list may then be missing or
    // empty, and both are accepted.
    T &target = addUrl("notaurl", T::kMakeUrl);
    target.webRequest->setUserName(StrStoreW(u"ann"));
    m_job->addAuthForTarget(target);
    EXPECT_TRUE(!m_job->credentialList || m_job->credentialList->inarray == 0);
    EXPECT_EQ(m_job->findAuthForUrl(target), nullptr);
}

TEST_F(DownloadTest, FailuresCarryStatusAndReasonAndOnlyServerErrorsAreRetried)
{
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        if (request.target == "/missing.html")
            c.respond(404, "Not Found", {}, "gone");
        else
            c.respond(500, "Internal Server Error", {}, "oops");
    });
    // Two tries allow three requests in all: one for the 404, which is final at once, and two for
    // the 500. The request count at the end checks this sum.
    m_job->maxTries = 2;
    T &missing = addUrl(server.url("/missing.html"));
    T &broken = addUrl(server.url("/broken.html"));

    download();

    EXPECT_TRUE(queued().isEmpty());
    const QString missingUrl = QString::fromStdString(server.url("/missing.html"));
    EXPECT_TRUE(lines().contains(QStringLiteral("An error occurred for the request \"%1\". Failed Count: 1, Error: 0, "
                                                "Status: 404, Reason: Not Found. This target will not be processed "
                                                "(tried 1 time).")
                                     .arg(missingUrl)))
        << lines().join('\n').toStdString();
    EXPECT_TRUE(missing.stateFlags & T::kStateFailed);
    EXPECT_EQ(missing.downloadTries, 1);

    const auto retry = line(QStringLiteral("Will retry up to 2 times."));
    EXPECT_TRUE(retry.first.contains(QStringLiteral("Status: 500, Reason: Internal Server Error.")));
    // Only the low byte is compared. It differs from the 0x3 that a final failure carries in the
    // redirect test, so the flags tell a retry from a failure.
    EXPECT_EQ(retry.second & 0xFF, 0x43u);
    EXPECT_TRUE(line(QStringLiteral("Requested (Try #2)")).first.endsWith(
        QStringLiteral(": \"") + QString::fromStdString(server.url("/broken.html")) + QStringLiteral("\".")));
    EXPECT_FALSE(line(QStringLiteral("This target will not be processed (tried 2 times).")).first.isEmpty());
    EXPECT_TRUE(broken.stateFlags & T::kStateFailed);
    EXPECT_FALSE(broken.flags & T::kProcess);
    EXPECT_EQ(broken.downloadTries, 2);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(DownloadTest, ABodyOverTheCapFailsWithoutStoppingTheOthers)
{
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        // /big is five times the cap set below and the other page far under it, so one run shows
        // both outcomes.
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, std::string(request.target == "/big" ? 5000 : 10, 'x'));
    });
    webFetchSettings().maxBodyBytes = 1000;
    T &big = addUrl(server.url("/big"));
    T &small = addUrl(server.url("/small"));

    download();

    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0], &small);
    EXPECT_TRUE(big.stateFlags & T::kStateFailed);
    EXPECT_FALSE(line(QStringLiteral("Reason: Response too large (more than 1000 bytes).")).first.isEmpty());
}

// The time-out bounds the target's whole fetch: a try that used it up is
// not followed by another.
TEST_F(DownloadTest, ATricklingServerIsStoppedByTheTimeout)
{
    HttpTestServer server([&](const HttpRequest &, HttpConnection &c) {
        // The header announces 100,000 bytes, but one byte follows every 100 ms and at most 100 in
        // all. Data keeps arriving, so a limit on idle time alone would not end the request within
        // the one second set below.
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n");
        for (int i = 0; i < 100 && c.sleepMs(100);)
            c.sendRaw("x");
    });
    prg->batch->urlTimeout = 1;
    // More tries are allowed than are used: the first takes up the whole time-out, so the server
    // sees one request.
    m_job->maxTries = 3;
    T &slow = addUrl(server.url("/slow"));

    download();

    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(slow.stateFlags & T::kStateFailed);
    EXPECT_EQ(slow.downloadTries, 1);
    EXPECT_EQ(server.requests().size(), 1u);
    const QString timeout = line(QStringLiteral("A timeout occurred (in ")).first;
    EXPECT_TRUE(timeout.contains(QStringLiteral("s) for the request \"") + QString::fromStdString(server.url("/slow"))))
        << timeout.toStdString();
    EXPECT_TRUE(timeout.contains(QStringLiteral("This target will not be processed (tried 1 time).")));
    server.stop();
}

TEST_F(DownloadTest, AUrlTargetWithoutARequestRecordIsNotProcessed)
{
    T &bare = addUrl("http://127.0.0.1:9/bare.html");
    // The record is removed after the target was made, which leaves the job nothing to fetch with.
    // The target has to fail with its own message instead of the job using a null pointer.
    bare.webRequest.reset();

    download();

    EXPECT_TRUE(lines().contains(QStringLiteral("Error 2011032406: fiecptr is NULL")));
    EXPECT_FALSE(bare.flags & T::kProcess);
    EXPECT_TRUE(bare.stateFlags & T::kStateFailed);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(DownloadTest, PostTargetsSendTheirFormData)
{
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        // The method and the body are echoed, so the downloaded text proves what was sent. Setting
        // the form data is all the test does to turn the request into a POST.
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, request.method + ":" + request.body);
    });
    T &form = addUrl(server.url("/form"));
    form.webRequest->setPostData(u"name=Ann&city=Oslo");

    download();

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(body(form), QStringLiteral("POST:name=Ann&city=Oslo"));
}

TEST_F(DownloadTest, SpacesAreSentEncodedAndTheLineSaysSo)
{
    HttpTestServer server([&](const HttpRequest &, HttpConnection &c) { c.respond(200, "OK", {}, "x"); });
    // A raw space would split the HTTP request line, whose parts are separated by spaces, so the
    // server must see %20.
    addUrl(server.url("/my page.html"));

    download();

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/my%20page.html");
    const auto requested = line(QStringLiteral("Requested"));
    EXPECT_TRUE(requested.first.endsWith(
        QStringLiteral(" IMPORTANT: Encoded one or more space characters as %20 (URLs cannot contain spaces).")));
    EXPECT_TRUE(requested.second & J::kMsgImportant);
}

TEST_F(DownloadTest, TheByteBudgetLeavesTheRestForTheNextCall)
{
    HttpTestServer server(respondWith600Bytes);
    addPagesWithinSmallBudget(server, 4);

    // One round by hand instead of download(), to see the state between two passes: the second
    // body of 600 bytes passes the limit of 1,000, so the rest of the four pages wait and the
    // pending flag is set.
    m_job->initiateHTTPDownloads();
    m_job->waitForDownloads();
    EXPECT_TRUE(m_job->jobFlags & J::kJobDownloadsPending);
    EXPECT_FALSE(line(QStringLiteral("Download limit of 1000 bytes reached.")).first.isEmpty());
    EXPECT_LT(queued().size(), 4);

    // Nothing took the first pages from the queue, so the count covers both rounds.
    download();
    EXPECT_EQ(queued().size(), 4);
}

TEST_F(DownloadTest, NoDownloadStartsWhileTheLimitOfBytesWaitsForTheEngine)
{
    HttpTestServer server(respondWith600Bytes);
    addPagesWithinSmallBudget(server, 5);
    // A slow engine takes a page every 100 ms; the bytes waiting are seen
    // just before each take.
    // The engine work thread counts as running; this test plays its part.
    TBatchJobThreadForDLLWork standIn(*m_job);
    // The object is not started; its address only tells the job that an engine thread exists. The
    // plain thread below does the taking.
    m_job->engineThread = &standIn;
    std::atomic<bool> done{false};
    // Highest number of bytes seen waiting. The bound at the end is 1,000 + 2 * 600 = 2,200, while
    // all five pages waiting together would make 3,000, so the check can tell the two apart.
    std::atomic<uint64_t> mostWaiting{0};
    int taken = 0;
    std::thread engine([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            {
                // The downloading thread changes queueBytes too, so it is read under the queue's
                // lock.
                const std::lock_guard lock(m_job->queueLock);
                mostWaiting = std::max<uint64_t>(mostWaiting, m_job->queueBytes);
            }
            if (m_job->tryPopForEngine())
                ++taken;
        }
    });

    download();
    done = true;
    engine.join();
    // Cleared before standIn goes out of scope, as the job would otherwise keep a dangling
    // pointer.
    m_job->engineThread = nullptr;

    EXPECT_EQ(server.requests().size(), 5u);
    // The thread stops as soon as done is set, so some pages may still be queued; only the sum is
    // fixed. The counter needs no lock because it is read after join().
    EXPECT_EQ(taken + queued().size(), 5);
    // The limit, a body still on its way when the last download was let
    // start, and that download's. Without the wait all five wait at once.
    EXPECT_LE(mostWaiting.load(), 1000u + 2 * 600u);
}

TEST_F(DownloadTest, HttpsIsTrustedOnlyThroughTheTestSetting)
{
    TlsTestServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\nConnection: close\r\n\r\n"
                         "secure");
    ASSERT_TRUE(server.listening());
    // The server's certificate is not among the trusted ones yet, so the handshake has to fail.
    T &untrusted = addUrl(server.url(QStringLiteral("/a.html")).toStdString());
    download();
    EXPECT_TRUE(untrusted.stateFlags & T::kStateFailed);
    EXPECT_FALSE(line(QStringLiteral("SSL handshake failed")).first.isEmpty());

    // Changed while the job is alive: the next download has to pick up the new setting, even
    // though a handshake with this server has already failed.
    webFetchSettings().extraTrustedCertificates = TlsTestServer::certificatePath();
    T &trusted = addUrl(server.url(QStringLiteral("/b.html")).toStdString());
    download();
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(body(trusted), QStringLiteral("secure"));

    // Without HTTPS support nothing is requested.
    m_port.available = false;
    // The certificate is still trusted at this point, so the failure comes from the port's answer
    // alone.
    T &refused = addUrl(server.url(QStringLiteral("/c.html")).toStdString());
    download();
    EXPECT_TRUE(refused.stateFlags & T::kStateFailed);
    EXPECT_FALSE(refused.flags & T::kProcess);
    EXPECT_FALSE(line(QStringLiteral("because the required encryption libraries do not appear to be available"))
                     .first.isEmpty());
}

TEST_F(DownloadTest, AFollowedLinkOfAnotherMediaTypeIsDroppedQuietly)
{
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        // The picture is far larger than the page, so that its type, known from the header, can
        // stop the request while the body is still on its way.
        const bool image = request.target == "/picture";
        c.respond(200, "OK", {{"Content-Type", image ? "image/png" : "text/html; charset=utf-8"}},
                  std::string(image ? 200000 : 10, 'x'));
    });
    T &picture = addUrl(server.url("/picture"));
    T &page = addUrl(server.url("/page"));
    // Marks both targets as followed links, for which the media type decides whether they are
    // kept.
    picture.stateFlags |= T::kStateCheckMediaType;
    page.stateFlags |= T::kStateCheckMediaType;

    download();

    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0], &page);
    EXPECT_EQ(page.webRequest->charset.toQString(), QStringLiteral("utf-8"));
    EXPECT_TRUE(picture.stateFlags & T::kStateDownloadStopped);
    // Dropped is not failed: the request record is released and droppedTargets counts the target,
    // but no error line may appear.
    EXPECT_FALSE(picture.stateFlags & T::kStateFailed);
    EXPECT_FALSE(picture.webRequest);
    EXPECT_EQ(m_job->droppedTargets, 1);
    EXPECT_FALSE(line(QStringLiteral("Cannot follow Internet media type (MIME type) \"image/png\" so aborting "
                                     "request for \"") +
                      QString::fromStdString(server.url("/picture")))
                     .first.isEmpty());
    EXPECT_TRUE(line(QStringLiteral("An error occurred")).first.isEmpty());
}

TEST_F(DownloadTest, CookiesOfTheRunGoThroughTheEngineAndTheUserFunctions)
{
    ASSERT_TRUE(loadRealEngine());
    pyx.PYXSetCookie(nullptr, u"*");
    HttpTestServer server([&](const HttpRequest &request, HttpConnection &c) {
        // The first page sets the cookie; the others echo the Cookie header they got, so the body
        // shows what was sent.
        if (request.target == "/login")
            c.respond(200, "OK", {{"Set-Cookie", "session=abc; Path=/"}}, "in");
        else
            c.respond(200, "OK", {}, "cookie:" + request.header("cookie"));
    });
    prg->batch->maxHttpRequests = 1; // in order: the cookie first
    addUrl(server.url("/login"));
    T &member = addUrl(server.url("/member"));
    download();
    EXPECT_EQ(body(member), QStringLiteral("cookie:session=abc"));

    // A user function refusing to send cookies: no Cookie header at all.
    loadFunctions("function onCookieSending() { $ocs_accept = 0; }");
    T &refused = addUrl(server.url("/member2"));
    download();
    EXPECT_EQ(body(refused), QStringLiteral("cookie:"));
    pyx.PYXSetCookie(nullptr, u"*");
}

TEST_F(DownloadTest, ARunOnItsOwnThreadDrivesItsClientsThere)
{
    HttpTestServer server([&](const HttpRequest &, HttpConnection &c) { c.respond(200, "OK", {}, "threaded"); });
    T &target = addUrl(server.url("/t"));
    // QThread::wait() orders the thread's work before what follows through
    // a lock inside Qt, which ThreadSanitizer cannot see; the flag's atomic
    // store and load order it where it can.
    std::atomic<bool> ran{false};
    // download() creates the HTTP clients on this thread, so they are released here as well,
    // before the thread ends.
    QThread *runner = QThread::create([this, &ran] {
        download();
        m_job->releaseHttpClients();
        ran = true;
    });
    runner->start();
    // The thread is waited for before the queue and the target are read, since neither is locked
    // by the test.
    ASSERT_TRUE(runner->wait(20000));
    delete runner;
    ASSERT_TRUE(ran);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(body(target), QStringLiteral("threaded"));
}

} // namespace
} // namespace qxtest
