// The link checker against a server of our own on 127.0.0.1: answers good and
// bad, redirects, time-outs, credentials, cookies, refused HEAD, broken
// servers, limits per host, the cache, progress messages and aborts.
#include "engine/linkcheck/linkchecker.h"
#include "engine/linkcheck/progressreporter.h"
#include "http_test_server.h"
#include "qx_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>
#include <atomic>
#include <map>

using namespace qx::linkcheck;
using qxtest::HttpConnection;
using qxtest::HttpRequest;
using qxtest::HttpTestServer;

namespace {

constexpr int kTimeoutMs = 1500; // the time-out under test; other waits are far longer

// Cookies by name, whatever the URL: enough to see them go round.
class MemoryCookies : public CookieSource {
public:
    // Joins the stored pairs into one Cookie header value such as "a=1; b=2", in name order
    // because the map is sorted. With nothing stored the result is an empty string.
    QString cookiesFor(const QString &) override
    {
        std::lock_guard lock(m_mutex);
        QStringList pairs;
        for (const auto &[name, value] : m_cookies)
            pairs << name + QLatin1Char('=') + value;
        return pairs.join(QStringLiteral("; "));
    }
    void storeCookie(const QString &, const QString &setCookie) override
    {
        // Keeps what stands before the first semicolon, so "session=abc; Path=/" is stored as
        // "session=abc" and attributes such as the path or an expiry are dropped.
        const QString pair = setCookie.section(QLatin1Char(';'), 0, 0);
        std::lock_guard lock(m_mutex);
        // The value is everything after the first "=", so "a=b=c" gives the name "a" and the value
        // "b=c". A cookie with a known name replaces the earlier one.
        m_cookies[pair.section(QLatin1Char('='), 0, 0).trimmed()] = pair.section(QLatin1Char('='), 1).trimmed();
    }

private:
    std::mutex m_mutex;
    std::map<QString, QString> m_cookies;
};

// Every answer the tests need, by path.
void answer(const HttpRequest &req, HttpConnection &c)
{
    // The query is cut off before the comparison, so "/auth?wrong" and "/silent?7" reach the same
    // branches as "/auth" and "/silent". Tests use this to get several distinct links out of one
    // behaviour. Without a "?" find() returns npos and the whole target is taken.
    const std::string path = req.target.substr(0, req.target.find('?'));
    // The target goes into the Location header as it stands. Most callers pass a bare path, which
    // the checker has to resolve against the URL it asked for.
    const auto redirect = [&](int code, const char *reason, const char *to) {
        c.respond(code, reason, {{"Location", to}});
    };
    // A client that talks to a proxy puts the absolute URL in the request line, a direct one just
    // the path. This branch is how the server plays the proxy; without it such a request would
    // match no path and end in the 404 at the bottom.
    if (req.target.rfind("http://", 0) == 0)
        return c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "via proxy");
    if (path == "/ok")
        return c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "hello world");
    if (path == "/image.png")
        return c.respond(200, "OK", {{"Content-Type", "image/png"}}, std::string(300, 'x'));
    if (path == "/missing")
        return c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "gone");
    // The reason phrase is left empty on purpose of the case: the table expects "503 Service
    // Unavailable", so the phrase has to be supplied on the checker's side.
    if (path == "/noreason")
        return c.respond(503, "", {}, "");
    if (path == "/r301")
        return redirect(301, "Moved Permanently", "/ok");
    // The fragment in the Location must not end up in the next request or the final URL, which the
    // first test expects to be plain "/ok".
    if (path == "/r302a")
        return redirect(302, "Found", "/r302b#frag");
    if (path == "/r302b")
        return redirect(302, "Found", "/ok");
    if (path == "/loop1")
        return redirect(302, "Found", "/loop2");
    if (path == "/loop2")
        return redirect(302, "Found", "/loop1");
    if (path == "/tofile")
        return redirect(302, "Found", "file:///etc/passwd");
    if (path == "/slow") {
        // Answers after 4 * 1500 = 6000 ms, long past the time-out under test, so a result caused
        // by the time-out can be told from one caused by the late answer. When the sleep reports
        // false, nothing is sent.
        if (c.sleepMs(kTimeoutMs * 4))
            c.respond(200, "OK", {}, "late");
        return;
    }
    if (path == "/auth") {
        if (req.header("authorization") == "Basic dXNlcjpzZWNyZXQ=") // user:secret
            return c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "welcome");
        return c.respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"t\""}}, "no");
    }
    if (path == "/setcookie") {
        // The cookie arrives with the redirect itself, and the target answers 403 without it. One
        // link therefore ends well just when the cookie was stored and sent back between two hops
        // of the same check.
        c.respond(302, "Found", {{"Set-Cookie", "session=abc; Path=/"}, {"Location", "/needcookie"}});
        return;
    }
    if (path == "/needcookie") {
        if (req.header("cookie").find("session=abc") != std::string::npos)
            return c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "cookie seen");
        return c.respond(403, "Forbidden", {}, "no cookie");
    }
    if (path == "/nohead") {
        // HEAD is refused, so the size of 1234 and the type text/css can be learnt from a second
        // request with GET.
        if (req.method == "HEAD")
            return c.respond(405, "Method Not Allowed", {{"Allow", "GET"}});
        return c.respond(200, "OK", {{"Content-Type", "text/css"}}, std::string(1234, 'c'));
    }
    if (path == "/nohead-nolength") {
        if (req.method == "HEAD")
            return c.respond(501, "Not Implemented");
        // No Content-Length is sent and the end of the body is marked by closing the connection,
        // so the size of 5000 has to come from counting the bytes read.
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Type: application/javascript\r\nConnection: close\r\n\r\n"
                  + std::string(5000, 'j'));
        return c.close();
    }
    if (path == "/endless") {
        if (req.method == "HEAD")
            return c.respond(405, "Method Not Allowed");
        // Neither a length nor "Connection: close" announces an end, and up to 256 chunks of 64
        // KiB, 16 MiB in all, follow. The table expects a good link with size 0 here: the status
        // counts, and the size stays unknown.
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        for (int i = 0; i < 256 && c.sleepMs(1); ++i)
            c.sendRaw(std::string(64 * 1024, 'e'));
        return c.close();
    }
    if (path == "/garbage") {
        c.sendRaw("this is not http at all\r\n\r\n");
        return c.close();
    }
    if (path == "/close")
        return c.close();
    if (path == "/halfhead") {
        // Breaks off in the middle of a header line. The status line was complete and said 200,
        // yet the link must count as bad because the head never ended.
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Ty");
        return c.close();
    }
    if (path == "/silent") {
        // Says nothing for a minute. The tests that use this path raise the response limit to the
        // same 60 s, so a quick end there comes from the abort or the forced stop.
        c.sleepMs(60000);
        return c.close();
    }
    c.respond(404, "Not Found");
}

// One row of the table in the first test: the path to queue and what its result must hold. The
// status is one of the checker's Status values, not the HTTP code, and detailHas is a substring of
// the detail text.
struct Expected {
    const char *path;
    int status;
    const char *statusText;
    qint64 bytes;
    const char *contentType;
    const char *detailHas; // empty: no check
};

class LinkCheckerTest : public qxtest::QxTest {
protected:
    // Options for a quick run: a short response limit, so time-out cases end soon, and a far
    // longer connect limit, so a slow machine does not turn connecting into a failure. Tests
    // change single fields of the copy they get.
    LinkCheckOptions fastOptions() const
    {
        LinkCheckOptions o;
        o.responseTimeoutMs = kTimeoutMs;
        o.connectTimeoutMs = 20000;
        o.progressIntervalMs = 0;
        return o;
    }
    QString url(const std::string &path) const { return QString::fromStdString(server.url(path)); }

    // GoogleTest builds a new fixture for each test, so every test has its own server with an
    // empty request list. The checks that exactly one request arrived rely on this.
    HttpTestServer server{answer};
};

// Runs until idle while letting Qt deliver socket events.
bool runToIdle(LinkChecker &checker, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // Blocks at most about 20 ms at a time, then handles events on the calling thread. The limit
    // is tested after each failed wait, so a stuck run ends in false, a little later than
    // timeoutMs at worst.
    while (!checker.waitIdle(20)) {
        QCoreApplication::processEvents();
        if (t.elapsed() > timeoutMs)
            return false;
    }
    return true;
}

TEST_F(LinkCheckerTest, EachLinkEndsWithItsStatusTextSizeTypeAndTime)
{
    ASSERT_TRUE(server.listening());
    // Sizes are those of the bodies in answer(): "hello world" is 11, "gone" 4, "no" 2. A 301
    // gives a warning although its target is good, while 302 stays good, since just the permanent
    // move asks for the link to be updated. Where no Content-Type was sent the expected type is
    // empty.
    const Expected cases[] = {
        {"/ok", StatusGood, "200 OK", 11, "text/html; charset=utf-8", ""},
        {"/ok#section", StatusGood, "200 OK", 11, "text/html; charset=utf-8", ""},
        {"/image.png", StatusGood, "200 OK", 300, "image/png", ""},
        {"/missing", StatusBad, "404 Not Found", 4, "text/html", ""},
        {"/noreason", StatusBad, "503 Service Unavailable", 0, "", ""},
        {"/r301", StatusWarning, "200 OK", 11, "text/html; charset=utf-8", "301 Moved Permanently -> http://127.0.0.1"},
        {"/r302a", StatusGood, "200 OK", 11, "text/html; charset=utf-8", "302 Found -> http://127.0.0.1:"},
        {"/loop1", StatusBad, "Redirect Loop", 0, "", "/loop2"},
        {"/tofile", StatusBad, "Bad Redirect", 0, "", "file:///etc/passwd"},
        {"/slow", StatusBad, "Timed Out", 0, "", ""},
        {"/auth", StatusBad, "401 Unauthorized", 2, "", "asks for a user name"},
        {"/nohead", StatusGood, "200 OK", 1234, "text/css", ""},
        {"/nohead-nolength", StatusGood, "200 OK", 5000, "application/javascript", ""},
        {"/endless", StatusGood, "200 OK", 0, "text/plain", ""},
        {"/garbage", StatusBad, "Bad Response", 0, "", ""},
        {"/close", StatusBad, "Connection Closed", 0, "", ""},
        {"/halfhead", StatusBad, "Connection Closed", 0, "", ""},
    };
    LinkChecker checker(fastOptions());
    for (const Expected &e : cases) {
        const int index = checker.queue({url(e.path)});
        // "/ok" comes earlier in the table, so this row finds its page already queued and gets no
        // index of its own. That is why the counts below are one less than the number of rows.
        if (QByteArray(e.path) == "/ok#section")
            EXPECT_EQ(index, SkipQueued) << "fragments share the check of their page";
        else
            EXPECT_GE(index, 0) << e.path;
    }
    EXPECT_EQ(checker.running(), 0) << "nothing runs before start";
    EXPECT_EQ(checker.waiting(), int(std::size(cases)) - 1);
    ASSERT_TRUE(checker.start());
    EXPECT_GT(checker.running(), 0);
    ASSERT_TRUE(runToIdle(checker, 20000));
    EXPECT_EQ(checker.running(), 0);
    EXPECT_EQ(checker.waiting(), 0);
    EXPECT_EQ(checker.checked(), checker.toCheck());
    EXPECT_EQ(checker.toCheck(), int(std::size(cases)) - 1);

    for (const Expected &e : cases) {
        SCOPED_TRACE(e.path);
        // The lookup uses the URL as written in the row, so "/ok#section" has to find the entry
        // made for "/ok".
        const auto r = checker.result(url(e.path));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, e.status);
        EXPECT_EQ(r->statusText, QString::fromLatin1(e.statusText));
        EXPECT_EQ(r->bytes, e.bytes);
        EXPECT_EQ(r->contentType, QString::fromLatin1(e.contentType));
        // Every string contains the empty string, so rows without an expected detail pass here.
        EXPECT_TRUE(r->detail.contains(QString::fromLatin1(e.detailHas))) << r->detail.toStdString();
        EXPECT_GE(r->responseMs, 0);
    }
    const auto slow = checker.result(url("/slow"));
    // The lower bound leaves 50 ms for timers that fire slightly early or are rounded: at least
    // 1450 ms must have passed.
    EXPECT_GE(slow->responseMs, kTimeoutMs - 50);
    EXPECT_LT(slow->responseMs, kTimeoutMs * 4) << "ended by the time-out, not by the late answer";
    const auto chain = checker.result(url("/r302a"));
    // Hops are listed in order and joined by "; ". The first target is shown as "/r302b" directly
    // before the separator, which also proves that "#frag" was dropped.
    EXPECT_TRUE(chain->detail.contains(QStringLiteral("/r302b; 302 Found -> "))) << chain->detail.toStdString();
    EXPECT_EQ(chain->finalUrl, url("/ok"));
}

TEST_F(LinkCheckerTest, CredentialsCookiesAgentAndLanguageAreSent)
{
    LinkChecker checker(fastOptions());
    auto cookies = std::make_shared<MemoryCookies>();
    checker.setCookieSource(cookies);
    LinkRequest auth{url("/auth")};
    auth.user = QStringLiteral("user");
    auth.password = QStringLiteral("secret");
    auth.userAgent = QStringLiteral("TestAgent/1.0");
    auth.acceptLanguage = QStringLiteral("de-CH");
    ASSERT_GE(checker.queue(auth), 0);
    // The query makes this a different link for the checker's cache, while the server still
    // handles it as "/auth". Both sets of credentials can thus be tried in one run.
    LinkRequest wrong{url("/auth?wrong")};
    wrong.user = QStringLiteral("user");
    wrong.password = QStringLiteral("guess");
    ASSERT_GE(checker.queue(wrong), 0);
    ASSERT_GE(checker.queue({url("/setcookie")}), 0);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 10000));

    EXPECT_EQ(checker.result(url("/auth"))->statusText, QStringLiteral("200 OK"));
    const auto rejected = checker.result(url("/auth?wrong"));
    EXPECT_EQ(rejected->status, StatusBad);
    // A refusal after credentials were sent has its own wording; the first test expects "asks for
    // a user name" when none were given.
    EXPECT_TRUE(rejected->detail.contains(QStringLiteral("not accepted")));
    const auto cookie = checker.result(url("/setcookie"));
    EXPECT_EQ(cookie->status, StatusGood) << cookie->statusText.toStdString();
    EXPECT_EQ(cookies->cookiesFor({}), QStringLiteral("session=abc"));

    bool sawAgent = false;
    // Looks at requests for exactly "/auth" that carry an Authorization header, which leaves out
    // "/auth?wrong". If there are several, the last one decides; if there is none, sawAgent stays
    // false and the test fails.
    for (const HttpRequest &req : server.requests())
        if (req.target == "/auth" && req.header("authorization").size())
            sawAgent = req.header("user-agent") == "TestAgent/1.0" && req.header("accept-language") == "de-CH";
    EXPECT_TRUE(sawAgent);
}

TEST_F(LinkCheckerTest, CredentialsStayOnTheLinksHost)
{
    HttpTestServer other([](const HttpRequest &, HttpConnection &c) { c.respond(200, "OK"); });
    std::string redirectTo = other.url("/elsewhere");
    HttpTestServer origin([&](const HttpRequest &, HttpConnection &c) {
        c.respond(302, "Found", {{"Location", redirectTo}});
    });
    LinkChecker checker(fastOptions());
    LinkRequest req{QString::fromStdString(origin.url("/start"))};
    req.user = QStringLiteral("user");
    req.password = QStringLiteral("secret");
    ASSERT_GE(checker.queue(req), 0);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 10000));
    EXPECT_EQ(checker.result(req.url)->status, StatusGood);
    // front() on an empty list is undefined, hence the fatal check first. The very first request
    // must carry the credentials, so they are sent without waiting for a 401.
    ASSERT_FALSE(origin.requests().empty());
    EXPECT_FALSE(origin.requests().front().header("authorization").empty());
    ASSERT_FALSE(other.requests().empty());
    EXPECT_TRUE(other.requests().front().header("authorization").empty());
}

TEST_F(LinkCheckerTest, CredentialsNeverShowInTheResultTexts)
{
    HttpTestServer origin([](const HttpRequest &req, HttpConnection &c) {
        if (req.target.rfind("/start", 0) == 0)
            return c.respond(302, "Found", {{"Location", "/next"}}); // same host, relative
        // Reached through the relative redirect. Resolving "/next" against a URL that holds a user
        // name and password could carry them over into the final URL and the detail, which is the
        // case tested here.
        c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "in");
    });
    LinkChecker checker(fastOptions());
    LinkRequest fields{QString::fromStdString(origin.url("/start"))};
    fields.user = QStringLiteral("user");
    fields.password = QStringLiteral("secret");
    QString inUrl = QString::fromStdString(origin.url("/start?second"));
    inUrl.replace(QStringLiteral("http://"), QStringLiteral("http://who:hidden@"));
    for (const LinkRequest &req : {fields, LinkRequest{inUrl}})
        ASSERT_GE(checker.queue(req), 0);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 10000));
    for (const QString &link : {fields.url, inUrl}) {
        const auto r = checker.result(link);
        ASSERT_TRUE(r.has_value()) << link.toStdString();
        EXPECT_EQ(r->status, StatusGood) << link.toStdString();
        EXPECT_TRUE(r->detail.contains(QStringLiteral("302 Found -> http://127.0.0.1"))) << r->detail.toStdString();
        for (const QString &text : {r->detail, r->finalUrl, r->statusText}) {
            EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("hidden"))) << text.toStdString();
        }
    }
}

TEST_F(LinkCheckerTest, ASlowChainOfRedirectsEndsWithinTheLinksTotalTime)
{
    // Each hop answers within the per-request limit; together they would take 20 s.
    HttpTestServer slow([](const HttpRequest &req, HttpConnection &c) {
        if (!c.sleepMs(200))
            return;
        // The hop number is the path without its slash: "/7" redirects to "/8". Each URL is new,
        // so loop detection does not end the chain.
        const int hop = std::stoi(req.target.substr(1));
        c.respond(302, "Found", {{"Location", "/" + std::to_string(hop + 1)}});
    });
    LinkCheckOptions o = fastOptions();
    // With 100 redirects allowed and 200 ms per hop, neither the redirect limit nor the 1500 ms
    // response limit is reached first. The total of 700 ms has to end the chain, after about four
    // requests.
    o.maxRedirects = 100;
    o.totalTimeoutMs = 700;
    LinkChecker checker(o);
    const QString link = QString::fromStdString(slow.url("/0"));
    ASSERT_GE(checker.queue({link}), 0);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 10000));
    const auto r = checker.result(link);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->statusText, QStringLiteral("Timed Out"));
    // Twice the expected number of requests is tolerated, while a chain without a total limit
    // would go far beyond it.
    EXPECT_LT(slow.requests().size(), 8u);
}

TEST_F(LinkCheckerTest, ProxyOfTheOptionsCarriesTheRequests)
{
    LinkCheckOptions o = fastOptions();
    o.proxy = QStringLiteral("127.0.0.1:") + QString::number(server.port());
    LinkChecker checker(o);
    // A ".invalid" name cannot be resolved, so a good result means that the checker left the
    // lookup to the proxy and did not try the host itself.
    const QString far = QStringLiteral("http://far-away.invalid/page.html");
    ASSERT_GE(checker.queue({far}), 0);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 10000));
    const auto r = checker.result(far);
    EXPECT_EQ(r->status, StatusGood) << r->statusText.toStdString() << r->detail.toStdString();
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().target, "http://far-away.invalid/page.html");
}

TEST_F(LinkCheckerTest, LocalLinksByFileExistence)
{
    const QString file = writeFile(QStringLiteral("page.html"), "<p>hi</p>");
    LinkChecker checker(fastOptions());
    const QString fileUrl = QStringLiteral("file://") + file;
    const QString missing = tempPath(QStringLiteral("nothere.html"));
    ASSERT_GE(checker.queue({fileUrl}), 0);
    ASSERT_GE(checker.queue({missing}), 0);
    ASSERT_GE(checker.queue({tempDir()}), 0);
    // These have nothing to check: another scheme, a placeholder, and a relative path without a
    // base to resolve it against. They are turned away on queueing and get no index.
    EXPECT_EQ(checker.queue({QStringLiteral("mailto:someone@example.com")}), SkipNotCheckable);
    EXPECT_EQ(checker.queue({QStringLiteral("(NA)")}), SkipNotCheckable);
    EXPECT_EQ(checker.queue({QStringLiteral("relative/page.html")}), SkipNotCheckable);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 5000));
    const auto found = checker.result(fileUrl);
    EXPECT_EQ(found->status, StatusGood);
    EXPECT_EQ(found->statusText, QStringLiteral("File Found"));
    EXPECT_EQ(found->bytes, 9);
    EXPECT_EQ(found->contentType, QStringLiteral("text/html"));
    EXPECT_EQ(checker.result(missing)->statusText, QStringLiteral("File Not Found"));
    EXPECT_EQ(checker.result(missing)->status, StatusBad);
    EXPECT_EQ(checker.result(tempDir())->statusText, QStringLiteral("Folder Found"));
}

TEST_F(LinkCheckerTest, TheFileHookSeesEachLocalLinkBeforeItsResultIsKept)
{
    const QString file = writeFile(QStringLiteral("hooked.html"), "<p>hi</p>");
    const QString fileUrl = QStringLiteral("file://") + file + QStringLiteral("#part");
    LinkChecker checker(fastOptions());
    std::vector<std::pair<QString, int>> seen; // URL, status; and whether the result was readable then
    bool resultKeptBefore = false;
    // The hook calls back into the checker, so it must not run while a lock is held that result()
    // needs. A queued link already has an entry, which is why the optional is read without a test;
    // its status must still be negative at this point.
    checker.setFileCheckedHook([&](const QString &u, const LinkResult &r) {
        seen.emplace_back(u, r.status);
        resultKeptBefore = resultKeptBefore || checker.result(u)->status >= 0;
    });
    ASSERT_GE(checker.queue({fileUrl}), 0);
    ASSERT_GE(checker.queue({url("/ok")}), 0);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 5000));
    ASSERT_EQ(seen.size(), 1u) << "web links are not handed to it";
    EXPECT_EQ(seen[0].first, fileUrl) << "the URL as queued, fragment included";
    EXPECT_EQ(seen[0].second, StatusGood);
    EXPECT_FALSE(resultKeptBefore);
    EXPECT_EQ(checker.result(fileUrl)->status, StatusGood);
}

TEST_F(LinkCheckerTest, CacheChecksEachUrlOnceUntilReset)
{
    LinkChecker checker(fastOptions());
    ASSERT_GE(checker.queue({url("/ok")}), 0);
    // The same URL is refused for two different reasons: SkipQueued while its check is still to
    // come, SkipCached once a result is there.
    EXPECT_EQ(checker.queue({url("/ok")}), SkipQueued);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 5000));
    EXPECT_EQ(checker.queue({url("/ok")}), SkipCached);
    EXPECT_EQ(checker.queue({url("/ok#other")}), SkipCached);
    EXPECT_EQ(checker.result(url("/ok#other"))->statusText, QStringLiteral("200 OK"));
    EXPECT_EQ(server.requests().size(), 1u);

    // The two resets differ in reach: this one clears the counts and keeps the results, while
    // resetCache() below also forgets the results, so that the URL can be queued once more.
    EXPECT_TRUE(checker.resetQueue());
    EXPECT_EQ(checker.toCheck(), 0);
    EXPECT_EQ(checker.result(url("/ok"))->status, StatusGood) << "a new round keeps the cache";
    checker.resetCache();
    EXPECT_FALSE(checker.result(url("/ok")).has_value());
    EXPECT_EQ(checker.queue({url("/ok")}), 0) << "indices start again at 0";
}

// The fragments of a page's links share the page's entry and are looked
// up by any of them; the "#" of a malformed URL begins no fragment of a
// page, so each such URL stays its own.
TEST_F(LinkCheckerTest, FragmentsOfAPageShareItsEntry)
{
    LinkChecker checker(fastOptions());
    ASSERT_GE(checker.queue({url("/ok#a")}), 0);
    EXPECT_EQ(checker.queue({url("/ok#b")}), SkipQueued);
    EXPECT_EQ(checker.queue({url("/ok")}), SkipQueued);
    ASSERT_GE(checker.queue({QStringLiteral("http://#one")}), 0);
    ASSERT_GE(checker.queue({QStringLiteral("http://#two")}), 0);
    // Five links were queued, but the three for "/ok" share one entry: one page plus two malformed
    // URLs makes 3.
    EXPECT_EQ(checker.toCheck(), 3);
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 5000));
    for (const char *path : {"/ok", "/ok#a", "/ok#never-queued"}) {
        const std::optional<LinkResult> r = checker.result(url(path));
        ASSERT_TRUE(r.has_value()) << path;
        EXPECT_EQ(r->status, StatusGood) << path;
    }
    EXPECT_EQ(checker.result(QStringLiteral("http://#two"))->status, StatusBad);
    EXPECT_FALSE(checker.result(QStringLiteral("http://#three")).has_value());
    EXPECT_FALSE(checker.result(QStringLiteral("http://")).has_value());
    EXPECT_EQ(server.requests().size(), 1u);
}

// Without a network many links go to hosts that cannot be reached: the first
// failure of a host is remembered, and its other links fail at once with
// the same status. A closed port on 127.0.0.1 refuses; ".invalid" names
// never resolve.
TEST_F(LinkCheckerTest, AHostThatCannotBeReachedIsTriedOncePerRun)
{
    struct Row {
        const char *name;
        QString base;
        const char *statusText;
    };
    const Row rows[] = {
        {"refused", QStringLiteral("http://127.0.0.1:1/"), "Can't Connect"},
        {"no such name", QStringLiteral("http://no-such-host.invalid/"), "Host Not Found"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LinkCheckOptions o = fastOptions();
        o.maxConnectionsPerHost = 1; // one at a time: the first failure decides the rest
        LinkChecker checker(o);
        constexpr int kLinks = 8;
        for (int i = 0; i < kLinks; ++i)
            ASSERT_GE(checker.queue({row.base + QString::number(i)}), 0);
        ASSERT_GE(checker.queue({url("/ok")}), 0);
        ASSERT_TRUE(checker.start());
        // The long limit leaves room for a name lookup that takes its time to fail.
        ASSERT_TRUE(runToIdle(checker, 60000));
        int notTried = 0;
        for (int i = 0; i < kLinks; ++i) {
            const auto r = checker.result(row.base + QString::number(i));
            ASSERT_TRUE(r.has_value()) << i;
            EXPECT_EQ(r->status, StatusBad) << i;
            EXPECT_EQ(r->statusText, QString::fromLatin1(row.statusText)) << i;
            // The first link is really tried and has the plain failure text. The other seven carry
            // this note in the detail, with the same status text as the first.
            notTried += r->detail.startsWith(QStringLiteral("Not tried: an earlier link to the host failed so")) ? 1 : 0;
        }
        EXPECT_EQ(notTried, kLinks - 1);
        EXPECT_EQ(checker.result(url("/ok"))->statusText, QStringLiteral("200 OK")) << "other hosts are tried";

        // A new run tries the host again.
        checker.resetCache();
        ASSERT_GE(checker.queue({row.base + QStringLiteral("again")}), 0);
        ASSERT_TRUE(checker.start());
        ASSERT_TRUE(runToIdle(checker, 60000));
        const auto again = checker.result(row.base + QStringLiteral("again"));
        ASSERT_TRUE(again.has_value());
        EXPECT_FALSE(again->detail.startsWith(QStringLiteral("Not tried"))) << again->detail.toStdString();
    }
}

// A link that times out once its host's name was looked up says nothing of
// the host: its other links are tried, whether the slow one went first on
// a fresh connection or after another on a reused one.
TEST_F(LinkCheckerTest, ALinkThatTimesOutLeavesItsHostsOtherLinksTried)
{
    // "/missing" comes after "/slow" in both orders. If the time-out were remembered against the
    // host, this link would fail untried and lack its 404.
    const std::vector<std::vector<const char *>> orders = {{"/slow", "/ok", "/missing"}, {"/ok", "/slow", "/missing"}};
    for (const std::vector<const char *> &order : orders) {
        SCOPED_TRACE(order.front());
        LinkCheckOptions o = fastOptions();
        o.maxConnectionsPerHost = 1; // each starts once the one before ended
        LinkChecker checker(o);
        for (const char *path : order)
            ASSERT_GE(checker.queue({url(path)}), 0) << path;
        ASSERT_TRUE(checker.start());
        ASSERT_TRUE(runToIdle(checker, 60000));
        EXPECT_EQ(checker.result(url("/slow"))->statusText, QStringLiteral("Timed Out"));
        EXPECT_EQ(checker.result(url("/ok"))->statusText, QStringLiteral("200 OK"));
        EXPECT_EQ(checker.result(url("/missing"))->statusText, QStringLiteral("404 Not Found"));
    }
}

TEST_F(LinkCheckerTest, HeldLinkWaitsUntilReleased)
{
    LinkChecker checker(fastOptions());
    LinkRequest held{url("/auth")};
    // A held link gets an index but is left out by start(), so its settings can still be filled in
    // through setField().
    held.flags = FlagHold;
    const int index = checker.queue(held);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(checker.setField(index, LinkField::User, QStringLiteral("user")));
    EXPECT_TRUE(checker.setField(index, LinkField::Password, QStringLiteral("secret")));
    ASSERT_TRUE(checker.start());
    // With nothing but a held link queued, the run starts and becomes idle without a request for
    // it. The link keeps an entry with StatusNotChecked and is not counted in toCheck().
    ASSERT_TRUE(runToIdle(checker, 5000));
    EXPECT_EQ(checker.result(url("/auth"))->status, StatusNotChecked);
    EXPECT_EQ(checker.toCheck(), 0);

    EXPECT_TRUE(checker.setFlags(index, FlagHold, false));
    EXPECT_EQ(checker.flags(index), 0u);
    // Releasing the link after the run has ended does not check it by itself; it takes another
    // start(). The "200 OK" that follows shows that the fields set while it was held were used.
    ASSERT_TRUE(checker.start());
    ASSERT_TRUE(runToIdle(checker, 5000));
    EXPECT_EQ(checker.result(url("/auth"))->statusText, QStringLiteral("200 OK"));
    EXPECT_FALSE(checker.setField(index, LinkField::User, QStringLiteral("late"))) << "checked links keep their settings";
    EXPECT_FALSE(checker.setField(999, LinkField::User, QStringLiteral("x")));
}

TEST_F(LinkCheckerTest, ConnectionsPerHostStayWithinTheLimit)
{
    std::atomic<int> now{0}, peak{0};
    HttpTestServer busy([&](const HttpRequest &, HttpConnection &c) {
        // n is the number of requests being handled at this moment, and the loop raises peak to it
        // unless another thread has stored as much. With n = 3 and seen = 2 it stores 3; if the
        // exchange fails, seen is reloaded and compared again.
        const int n = ++now;
        int seen = peak.load();
        while (n > seen && !peak.compare_exchange_weak(seen, n)) {
        }
        c.sleepMs(100);
        // Counted down before the answer goes out. The client may send its next request as soon as
        // it has the answer, and counting down later could show a fourth request although the
        // limit of three was kept.
        --now;
        c.respond(200, "OK");
    });
    LinkCheckOptions o = fastOptions();
    o.maxConnectionsPerHost = 3;
    LinkChecker checker(o);
    for (int i = 0; i < 12; ++i)
        ASSERT_GE(checker.queue({QString::fromStdString(busy.url("/p" + std::to_string(i)))}), 0);
    ASSERT_TRUE(checker.start());
    int maxRunning = 0;
    QElapsedTimer t;
    t.start();
    while (!checker.waitIdle(10) && t.elapsed() < 10000)
        maxRunning = std::max(maxRunning, checker.running());
    // running() counts links taken into the run and not open connections: all 12 are seen at once,
    // while the server sees at most three at a time.
    EXPECT_EQ(maxRunning, 12);
    EXPECT_EQ(checker.running(), 0);
    EXPECT_EQ(checker.checked(), 12);
    EXPECT_LE(peak.load(), 3);
    EXPECT_GE(peak.load(), 2);
    // Without reuse the 12 links would need 12 connections. Three would be enough; up to six are
    // accepted.
    EXPECT_LE(busy.connections(), 6) << "connections are reused";
}

TEST_F(LinkCheckerTest, ProgressArrivesOnTheSocketAndEndsWith101)
{
    QLocalServer receiver;
    const QString name = runtimeDir() + QStringLiteral("/qx-progress");
    ASSERT_TRUE(receiver.listen(name));
    QStringList lines;
    // One signal may stand for several waiting connections, so they are taken until none is left.
    // The handlers run inside processEvents() on the test's thread, which is why lines needs no
    // lock.
    QObject::connect(&receiver, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *s = receiver.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, [s, &lines] {
                // A read may end in the middle of a frame or hold several. What is left over is
                // kept in a property of its socket and put in front of the next data.
                QByteArray data = s->property("buf").toByteArray() + s->readAll();
                while (data.size() >= 4) {
                    // Four bytes of big-endian length come first, then that many bytes of UTF-8.
                    // "-LinkCheckMessage 101" has 21 bytes, so its frame is complete at 25.
                    const quint32 n = qFromBigEndian<quint32>(data.constData());
                    if (data.size() < qsizetype(4 + n))
                        break;
                    lines << QString::fromUtf8(data.mid(4, n));
                    data.remove(0, 4 + n);
                }
                s->setProperty("buf", data);
            });
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    LinkChecker checker(fastOptions());
    for (const char *p : {"/ok", "/missing", "/r301", "/image.png"})
        ASSERT_GE(checker.queue({url(p)}), 0);
    ASSERT_TRUE(checker.start(name));
    ASSERT_TRUE(runToIdle(checker, 10000));
    QElapsedTimer t;
    t.start();
    // The checker can be idle before the last frames have been read, so events are handled until
    // the closing 101 arrives or 5 s have passed.
    while (!lines.contains(QStringLiteral("-LinkCheckMessage 101")) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The reporter sends only the newest value once its interval allows, so
    // under load the first frame may already be past 0.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("-LinkCheckMessage 101"));
    // Starting at -1 lets a first value of 0 pass. The comparison is strict, so a repeated
    // percentage fails as well.
    int last = -1;
    for (const QString &line : lines) {
        ASSERT_TRUE(line.startsWith(QStringLiteral("-LinkCheckMessage "))) << line.toStdString();
        const int value = line.section(QLatin1Char(' '), 1).toInt();
        EXPECT_GT(value, last) << "percentages only grow";
        last = value;
    }
}

TEST_F(LinkCheckerTest, AbortStopsSilentServersQuickly)
{
    LinkCheckOptions o = fastOptions();
    // Raised from 1500 ms so that no response time-out can end the links before the abort does.
    o.responseTimeoutMs = 60000;
    LinkChecker checker(o);
    for (int i = 0; i < 20; ++i)
        ASSERT_GE(checker.queue({url("/silent?" + std::to_string(i))}), 0);
    ASSERT_GE(checker.queue({url("/ok")}), 0);
    ASSERT_TRUE(checker.start());
    QElapsedTimer wait;
    wait.start();
    // Waits until at least three requests have reached the server, so the abort meets connections
    // that are really waiting for an answer and not just links in the queue.
    while (server.requests().size() < 3 && wait.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(checker.running(), 0);
    EXPECT_FALSE(checker.stopped());

    QElapsedTimer t;
    t.start();
    checker.abort();
    // The servers are silent for a minute; an abort that waited for them
    // would take that long.
    ASSERT_TRUE(checker.waitIdle(30000));
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(checker.stopped());
    EXPECT_EQ(checker.running(), 0);
    EXPECT_FALSE(checker.result(url("/silent?0")).has_value()) << "unchecked links are forgotten";
    // Queueing is accepted while the checker still counts as stopped; that state lasts until
    // clearStopped().
    EXPECT_GE(checker.queue({url("/silent?0")}), 0) << "and may be queued again";
    checker.clearStopped();
    EXPECT_FALSE(checker.stopped());
}

TEST_F(LinkCheckerTest, ForceStopReportsIdleAtOnce)
{
    LinkCheckOptions o = fastOptions();
    o.responseTimeoutMs = 60000;
    // Held by pointer so that the destructor can be run, and timed, at a chosen point.
    auto checker = std::make_unique<LinkChecker>(o);
    for (int i = 0; i < 5; ++i)
        ASSERT_GE(checker->queue({url("/silent?" + std::to_string(i))}), 0);
    ASSERT_TRUE(checker->start());
    EXPECT_GT(checker->running(), 0);
    checker->forceStop();
    // Read without waiting for idle first: forceStop() must bring the count to zero before it
    // returns, even if the thread still has to wind down.
    EXPECT_EQ(checker->running(), 0);
    QElapsedTimer t;
    t.start();
    checker.reset(); // the destructor waits for the thread
    EXPECT_LT(t.elapsed(), 30000) << "not for the silent servers' minute";
}

TEST_F(LinkCheckerTest, LinksQueuedWhileRunningAreTakenUp)
{
    LinkCheckOptions o = fastOptions();
    // The run stays open for 300 ms after its last link. The second link is queued about 100 ms
    // after the start, so it falls within that time and is taken up without another start().
    o.lingerMs = 300;
    LinkChecker checker(o);
    ASSERT_GE(checker.queue({url("/ok")}), 0);
    ASSERT_TRUE(checker.start());
    EXPECT_FALSE(checker.start()) << "one run at a time";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(checker.queue({url("/image.png")}), 0);
    ASSERT_TRUE(runToIdle(checker, 5000));
    EXPECT_EQ(checker.result(url("/image.png"))->status, StatusGood);
    EXPECT_EQ(checker.checked(), 2);
}

TEST(ProgressFrame, LengthThenUtf8Text)
{
    const QByteArray frame = encodeCommandFrame(QStringLiteral("-LinkCheckMessage 42"));
    // The text has 20 bytes, so the length field must say 20 and leave out its own four bytes. The
    // receiver in the socket test above reads frames by the same rule.
    ASSERT_EQ(frame.size(), 4 + 20);
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), 20u);
    EXPECT_EQ(frame.mid(4), QByteArray("-LinkCheckMessage 42"));
}

} // namespace
