// The background link checker through the entry points, as the editor and
// the batch run drive it: queue with per-link settings, a link-check job,
// counters, results by URL, progress on the editor's socket, abort and reset.
#include "engineapi.h"
#include "http_test_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

using namespace qx::engine;

namespace qxtest {
namespace {

// Drives the background link checker against a local HTTP server whose replies depend only on the
// requested path and headers. A test queues links, starts a link-check job, which returns while
// the checks go on, waits until the count of running checks is zero, and then reads results by
// URL. Progress arrives on a local socket and is collected only while the Qt event loop runs, so
// the waits pump events. Queue, cache and abort flags outlive a single test, so the fixture resets
// them at both ends.
void answer(const HttpRequest &req, HttpConnection &c)
{
    if (req.target == "/ok")
        return c.respond(200, "OK", {{"Content-Type", "text/css"}}, std::string(42, 'x'));
    if (req.target == "/private") {
        // Credentials, agent and language must all arrive as they were queued; if one is missing
        // the reply is 401, so a 200 for this path proves all the settings at once.
        if (req.header("authorization") == "Basic dXNlcjpzZWNyZXQ=" && req.header("user-agent") == "Agent/2"
            && req.header("accept-language") == "fr")
            return c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "ok");
        return c.respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"t\""}});
    }
    if (req.target == "/page.html")
        return c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<!DOCTYPE html><title>t</title><p id=\"here\">x");
    // A prefix test, so that /silent0, /silent1 and so on are different URLs with the same
    // behaviour: no reply for a minute, then a closed connection.
    if (req.target.rfind("/silent", 0) == 0) {
        c.sleepMs(60000);
        return c.close();
    }
    c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "none");
}

class EngineLinkCheck : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Writing 0 to this counter empties the checker's cache, so links from an earlier test are
        // not taken for duplicates.
        api().PYXSetInteger3(id::kLinksToCheck, 0);
        ASSERT_TRUE(m_receiver.listen(runtimeDir() + QStringLiteral("/editor-socket")));
        QObject::connect(&m_receiver, &QLocalServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QLocalSocket *s = m_receiver.nextPendingConnection()) {
                QObject::connect(s, &QLocalSocket::readyRead, [this, s] {
                    const QByteArray data = s->readAll();
                    // The first four bytes come before the message text and are skipped.
                    m_progress << QString::fromUtf8(data.mid(4)); // one small frame per connection
                });
                QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    void TearDown() override
    {
        // The order matters: ask for the abort, wait until the checks have ended, and only then
        // clear the stopped bit and the cache. The test server is a member and goes after this, so
        // no check should still be talking to it.
        api().PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1);
        waitForIdle(5000);
        api().PYXSetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted, 0);
        api().PYXSetInteger3(id::kLinksToCheck, 0);
        EngineTest::TearDown();
    }

    std::u16string url(const std::string &path) const { return u16(m_server.url(path).c_str()); }

    // Queues as the editor does: URL, settings, then the release of the hold.
    int32_t queue(const std::u16string &link, const char16_t *user = u"", const char16_t *password = nullptr,
                  const char16_t *agent = nullptr, const char16_t *language = u"")
    {
        const int32_t index = api().PYXSetString3W(id::kQueueLinkUrl, link.c_str());
        // Both a failure and the "no index" answer end here, because there is no entry to which
        // settings could be attached.
        if (index < 0 || index == id::kQueueNoIndex)
            return index;
        api().PYXSetString7W(id::kQueueUserAgent, index, agent);
        api().PYXSetString7W(id::kQueueAcceptLanguage, index, language);
        api().PYXSetString7W(id::kQueueUserName, index, user);
        // No password is set when none is given, which differs from setting an empty one.
        if (password)
            api().PYXSetString7W(id::kQueuePassword, index, password);
        // The hold is released last, so the link has its agent, language and credentials before it
        // is let go.
        EXPECT_GE(api().PYXSetFlag6(id::kQueueFlags, index, id::kQueueFlagHold, 0), 0);
        return index;
    }

    // A link-check job telling the engine where progress goes; the run's answer.
    int32_t runLinkCheckJob()
    {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        EXPECT_GE(api().PYXSetInteger(job, id::kJobKind, id::kDocLinkCheck), 0);
        // The first line names this fixture's own socket, which is how the engine's messages reach
        // m_progress.
        api().PYXSetStringW(job, id::kJobLine, u16(m_receiver.fullServerName().toUtf8().constData()).c_str());
        api().PYXSetStringW(job, id::kJobLine, u"32769");
        const int32_t result = api().PYXRunJob(0, m_config, job, 1);
        // Only the number is of use to the caller, for its sign or for codes such as kRunBusy. The
        // handle behind it is already freed, while the checks themselves carry on in the
        // background.
        if (result >= 0)
            api().PYXFreeHandle(result, 0);
        return result;
    }

    // Polls the running count and handles Qt events for up to 10 ms in between, so progress
    // connections are served meanwhile. Returns false if checks are still running after timeoutMs.
    bool waitForIdle(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (api().PYXGetInteger3EZ(id::kLinkChecksRunning) > 0) {
            if (t.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // The last message may still be on its way through the socket when the running count is
    // already zero. Gives up silently after five seconds and leaves it to the caller's
    // expectations to notice.
    void waitForFinishedMessage()
    {
        QElapsedTimer t;
        t.start();
        while (!m_progress.contains(QStringLiteral("-LinkCheckMessage 101")) && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    HttpTestServer m_server{answer};
    QLocalServer m_receiver;
    QStringList m_progress;
};

TEST_F(EngineLinkCheck, QueuedLinksAreCheckedAndReadBackByUrl)
{
    api().PYXSetInteger(m_config, id::kCfgLinkCheckStart, 0);
    const std::u16string ok = url("/ok"), missing = url("/missing"), priv = url("/private");
    ASSERT_GE(queue(ok), 0);
    ASSERT_GE(queue(missing), 0);
    ASSERT_GE(queue(priv, u"user", u"secret", u"Agent/2", u"fr"), 0);
    // Answers without an index of their own are normal answers, not failures.
    EXPECT_EQ(queue(u"mailto:someone@example.org"), id::kQueueNoIndex) << "not checkable";
    EXPECT_EQ(api().PYXSetString3W(id::kQueueLinkUrl, ok.c_str()), id::kQueueNoIndex) << "a queued URL is checked once";
    EXPECT_EQ(api().PYXSetString3W(id::kQueueLinkUrl, (ok + u"#part").c_str()), id::kQueueNoIndex)
        << "a fragment shares its page's check";
    EXPECT_LT(api().PYXSetString7W(id::kQueueUserAgent, id::kQueueNoIndex, u"agent"), 0) << "no settings by it";
    EXPECT_EQ(api().PYXSetString3W(id::kQueueLinkUrl, nullptr), id::kBadArgument);
    // -1 means that there is no result yet: the link is queued but has not been checked.
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkStatus, ok.c_str()), -1);

    ASSERT_GE(runLinkCheckJob(), 0);
    EXPECT_EQ(runLinkCheckJob(), id::kRunBusy) << "one check at a time";
    ASSERT_TRUE(waitForIdle(10000));
    waitForFinishedMessage();

    // Three, although more URLs were offered: the mail address, the repeated URL and its "#part"
    // form added nothing to the count.
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kLinksToCheck), 3);
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kLinksChecked), 3);
    int32_t status = 0;
    // This form returns an error code and writes the value through the pointer; the EZ forms used
    // below return the value itself.
    EXPECT_EQ(api().PYXGetInteger5W(id::kLinkStatus, ok.c_str(), &status), 0);
    // Throughout these tests 2 stands for a link that was found and 3 for one that was not, as the
    // 404 below shows.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(copyText(api().PYXGetString5W(id::kLinkStatusText, ok.c_str())), u"200 OK");
    EXPECT_EQ(copyText(api().PYXGetString5W(id::kLinkContentType, ok.c_str())), u"text/css");
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkBytes, ok.c_str()), 42);
    EXPECT_GE(api().PYXGetInteger5EZW(id::kLinkResponseTime, ok.c_str()), 0);
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkStatus, missing.c_str()), 3);
    EXPECT_EQ(copyText(api().PYXGetString5W(id::kLinkStatusText, missing.c_str())), u"404 Not Found");
    EXPECT_EQ(copyText(api().PYXGetString5W(id::kLinkStatusText, priv.c_str())), u"200 OK");
    // The parameter after the semicolon must not keep the type from being recognised as CSS.
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kIsCssType, u"text/css; charset=utf-8"), 1);

    ASSERT_FALSE(m_progress.isEmpty());
    EXPECT_EQ(m_progress.last(), QStringLiteral("-LinkCheckMessage 101"));

    // Nothing new to check: the job has nothing to do; a reset cache checks again.
    EXPECT_EQ(runLinkCheckJob(), id::kRunNothingToDo);
    api().PYXSetInteger3(id::kLinksToCheck, 0);
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkStatus, ok.c_str()), -1);
    // The same URL got no index as a duplicate earlier; after the reset it is new and gets one
    // again.
    EXPECT_GE(queue(ok), 0);
}

TEST_F(EngineLinkCheck, FragmentsToPagesABatchRunCheckedAreJudgedByTheFilesAsTheyStand)
{
    // A failed ASSERT inside this lambda leaves only the lambda, not the test, and needs it to
    // return void.
    const auto write = [](const QString &path, const char *body) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<!DOCTYPE html><title>t</title>") + body);
    };
    const auto fileUrl = [](const QString &path) {
        return u16(QUrl::fromLocalFile(path).toString().toUtf8().constData());
    };
    // A batch check of a page while the run's link checks are under way,
    // as a site check on disk makes them.
    const auto batchCheck = [this](const QString &path) {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        api().PYXSetInteger(job, id::kJobInputKind, id::kInputFile);
        api().PYXSetStringW(job, id::kJobName, u16(path.toUtf8().constData()).c_str());
        api().PYXSetFlag(job, id::kJobFlags, id::kJobBatch, 1);
        const int32_t result = api().PYXRunJob(0, m_config, job, 0);
        ASSERT_GE(result, 0);
        api().PYXFreeHandle(result, 0);
    };
    const QString kept = tempPath(QStringLiteral("kept.html"));
    const QString changed = tempPath(QStringLiteral("changed.html"));
    write(kept, "<p id=\"here\">x");
    write(changed, "<p id=\"first\">x");
    api().PYXSetInteger(m_config, id::kCfgLinkCheckStart, 0);
    // Queued first, so that link checking has work waiting while the two batch checks run.
    ASSERT_GE(queue(url("/ok")), 0);
    batchCheck(kept);
    batchCheck(changed);
    // The page changes after its check, before the links to it are judged.
    write(changed, "<p id=\"second-one\">x");
    for (const char16_t *fragment : {u"#here", u"#nothere"})
        queue(fileUrl(kept) + fragment);
    // When the batch run saw changed.html its only id was "first"; now it is "second-one". Judging
    // by the ids seen then would give exactly the opposite of the two results expected below.
    for (const char16_t *fragment : {u"#first", u"#second-one"})
        queue(fileUrl(changed) + fragment);

    ASSERT_GE(runLinkCheckJob(), 0);
    ASSERT_TRUE(waitForIdle(10000));

    // Results are looked up by the full URL, so the fragment has to be put together just as it was
    // when queued.
    const auto status = [&](const QString &path, const char16_t *fragment) {
        return api().PYXGetInteger5EZW(id::kLinkStatus, (fileUrl(path) + fragment).c_str());
    };
    EXPECT_EQ(status(kept, u"#here"), 2);
    EXPECT_EQ(status(kept, u"#nothere"), 3);
    EXPECT_EQ(status(changed, u"#first"), 3) << "the file as it stands has no such id";
    EXPECT_EQ(status(changed, u"#second-one"), 2);
}

// A fragment of a web page is judged once the run checked that page: until
// then the page's own status is all there is, and it is not final.
TEST_F(EngineLinkCheck, AFragmentOfAWebPageIsFinalOnceTheRunCheckedThatPage)
{
    const std::u16string page = url("/page.html");
    const std::u16string here = page + u"#here", gone = page + u"#gone", ok = url("/ok");
    api().PYXSetInteger(m_config, id::kCfgLinkCheckStart, 0);
    // The results of queue are not asserted because "#gone" shares the page check of "#here" and
    // so gets no index of its own.
    for (const std::u16string &link : {here, gone, ok})
        queue(link);
    ASSERT_GE(runLinkCheckJob(), 0);
    ASSERT_TRUE(waitForIdle(10000));
    const auto status = [this](int32_t which, const std::u16string &link) {
        return api().PYXGetInteger5EZW(which, link.c_str());
    };
    // The server answered 200 for the page, so the plain status is 2 although the page has no id
    // "gone"; the final status stays -1 until the page's text has been checked.
    EXPECT_EQ(status(id::kLinkStatus, gone), 2);
    EXPECT_EQ(status(id::kLinkFinalStatus, gone), -1);
    EXPECT_EQ(status(id::kLinkFinalStatus, here), -1);
    EXPECT_EQ(status(id::kLinkFinalStatus, ok), 2) << "no fragment to judge";

    // The run checks the page, fetched, as a batch run hands its text over.
    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
    api().PYXSetStringW(job, id::kJobName, page.c_str());
    api().PYXSetStringW(job, id::kJobUrl, page.c_str());
    api().PYXSetFlag(job, id::kJobFlags, id::kJobBatch, 1);
    api().PYXSetInteger(job, id::kJobReset, 0);
    // The same text that the server sends for /page.html: it has the id "here" but not "gone",
    // which decides the two final results below.
    api().PYXSetStringW(job, id::kJobLine, u"<!DOCTYPE html><title>t</title><p id=\"here\">x");
    const int32_t result = api().PYXRunJob(0, m_config, job, 0);
    ASSERT_GE(result, 0);
    api().PYXFreeHandle(result, 0);

    EXPECT_EQ(status(id::kLinkFinalStatus, here), 2);
    EXPECT_EQ(status(id::kLinkFinalStatus, gone), 3);
    // The plain status follows the judgement as well and moves from 2 to 3.
    EXPECT_EQ(status(id::kLinkStatus, gone), 3);
}

TEST_F(EngineLinkCheck, AFragmentIsJudgedAgainWhenANewCheckStartsAfterItsPageChanged)
{
    const QString page = tempPath(QStringLiteral("page.html"));
    const auto write = [&](const char *body) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<!DOCTYPE html><title>t</title>") + body);
    };
    const std::u16string link = u16(QUrl::fromLocalFile(page).toString().toUtf8().constData()) + u"#here";
    write("<p id=\"here\">x");
    api().PYXSetInteger(m_config, id::kCfgLinkCheckStart, 0);
    ASSERT_GE(queue(link), 0);
    ASSERT_GE(runLinkCheckJob(), 0);
    ASSERT_TRUE(waitForIdle(10000));
    // Read field by field, as a link record is refreshed.
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkStatus, link.c_str()), 2);
    EXPECT_EQ(copyText(api().PYXGetString5W(id::kLinkStatusText, link.c_str())), u"File Found");

    // The file's check stays cached; its fragment is judged by the page as
    // it stands once another check starts.
    write("<p id=\"elsewhere\">x");
    // The file link is cached and would leave the job nothing to do, so another URL is queued to
    // make a new check start.
    ASSERT_GE(queue(url("/ok")), 0);
    ASSERT_GE(runLinkCheckJob(), 0);
    ASSERT_TRUE(waitForIdle(10000));
    // The link went from 2 to 3 without being queued a second time.
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkStatus, link.c_str()), 3);
    EXPECT_EQ(copyText(api().PYXGetString5W(id::kLinkDetail, link.c_str())),
              u"The page has no id or anchor name \"here\".");

    // A reset cache knows the link no more.
    api().PYXSetInteger3(id::kLinksToCheck, 0);
    EXPECT_EQ(api().PYXGetInteger5EZW(id::kLinkStatus, link.c_str()), -1);
    // For an unknown link the text getter returns null where the number getter returns -1.
    EXPECT_EQ(api().PYXGetString5W(id::kLinkStatusText, link.c_str()), nullptr);
}

TEST_F(EngineLinkCheck, AbortStopsChecksOfSilentServersAndSetsTheStoppedBit)
{
    // The paths must differ, since a URL already in the queue would not be queued again. Each of
    // them would keep its check waiting for a minute.
    for (int i = 0; i < 8; ++i)
        ASSERT_GE(queue(url("/silent" + std::to_string(i))), 0);
    ASSERT_GE(runLinkCheckJob(), 0);
    EXPECT_GT(api().PYXGetInteger3EZ(id::kLinkChecksRunning), 0);
    // The stopped bit has to be clear before the abort, or finding it set afterwards would prove
    // nothing.
    EXPECT_EQ(api().PYXGetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted), 0);

    QElapsedTimer t;
    t.start();
    api().PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1);
    // The servers stay silent for a minute: an abort that waited for them
    // would take that long, however fast the machine.
    ASSERT_TRUE(waitForIdle(30000));
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_NE(api().PYXGetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted), 0);
    // The bit is still set once the checks are idle, and it is the caller who clears it.
    api().PYXSetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted, 0);
    EXPECT_EQ(api().PYXGetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted), 0);
    EXPECT_GE(queue(url("/silent0")), 0) << "an aborted link may be queued again";
}

TEST_F(EngineLinkCheck, ForcedStopAtShutdownReportsIdleAtOnce)
{
    ASSERT_GE(queue(url("/silent-forced")), 0);
    ASSERT_GE(runLinkCheckJob(), 0);
    api().PYXSetFlag2(id::kProgramFlags, id::kProgramForceShutdown, 1);
    // Read directly after the forced stop, with no wait between, although the server would hold
    // its connection for a minute: the count must drop to zero within the call itself.
    EXPECT_EQ(api().PYXGetInteger3EZ(id::kLinkChecksRunning), 0);
}

} // namespace
} // namespace qxtest
