// Fetching a document from the web against servers started here on
// 127.0.0.1: requests as set (method, version, headers present or absent),
// redirects hop by hop, cookies, credentials, proxy, TLS, compressed bodies,
// failures with their texts, the cap, the timeout and the cancel, and the
// record's lifetime around all of them.
#include "core/engine/engineentrypoints.h"
#include "core/volatileclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "core/windows/squeezedlabel.h"
#include "documents/web/tupdatecheckform.h"
#include "documents/web/webfetch.h"
#include "documents/web/webport.h"
#include "documentsfixture.h"
#include "http_test_server.h"
#include "platform/httpclient.h"
#include "support/engineconfigreader.h"
#include "support/jyxregistryexw.h"
#include "support/proxysettings.h"
#include "tls_test_server.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <functional>

namespace qxtest {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the main window got when a request ended.
struct Finished {
    QByteArray body;
    QString log;
    QString label;
    uint32_t state = 0;
    int32_t result = 0;
    uint32_t flags = 0;
    QString finalUrl;
    QString requestUrl;
    QString charset;
    QString mediaType;
    QString contentType;
    QStringList headers;
};

class RecordingWebPort : public WebPort {
public:
    bool httpsAvailable() override { return https; }
    QWidget *mainForm() override { return owner; }
    bool openDownloadedDocument(fileinfoextraclass *record) override
    {
        Finished f;
        f.body = readBytes(record->bodyFilePath.toQString());
        QFile::remove(record->bodyFilePath.toQString());
        if (record->progressWindow) {
            f.log = record->progressWindow->logText();
            f.label = record->progressWindow->labelText();
        }
        f.state = record->state;
        f.result = record->result;
        f.flags = record->flags;
        f.finalUrl = record->finalUrl.toQString();
        f.requestUrl = record->requestUrl.toQString();
        f.charset = record->charset.toQString();
        f.mediaType = record->mediaTypeText().toQString();
        f.contentType = record->contentType.toQString();
        for (int i = 0; i < record->responseHeaders.lineCount(); ++i)
            f.headers << QString::fromUtf16(record->responseHeaders.getLine(i));
        finished.append(f);
        return false;
    }
    void enableMainWindows(bool enable) override { enables.append(enable); }

    bool https = true;
    QWidget *owner = nullptr; // of the progress windows
    QList<Finished> finished;
    QList<bool> enables;
};

// A proxy configuration as the engine would give it.
class ProxyConfig : public JyxEngineConfigReader {
public:
    explicit ProxyConfig(int port) : m_port(port) {}
    bool getInteger(int32_t, int32_t id, int32_t &value) const override
    {
        if (id == kEngineIdProxyMode)
            value = kProxyModeConfigured;
        else
            return false;
        return true;
    }
    bool getString(int32_t, int32_t id, StrStoreW &value) const override
    {
        if (id == kEngineIdProxyHost)
            value = u"127.0.0.1";
        else if (id == kEngineIdProxyPort)
            value.setQString(QString::number(m_port));
        else
            return false;
        return true;
    }

private:
    int m_port;
};

bool waitUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class WebFetchTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        setWebPort(&m_web);
        m_saved = webFetchSettings();
    }
    void TearDown() override
    {
        webFetchSettings() = m_saved;
        setWebPort(nullptr);
        setEngineConfigReader(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DocumentsTest::TearDown();
    }

    // A record opened in a new tab (state 1), fetched by the fetch's rules.
    fileinfoextraclass *request(const std::string &url)
    {
        auto *r = new fileinfoextraclass();
        r->url.setQString(QString::fromStdString(url));
        r->bodyFilePath.setQString(tempPath(QStringLiteral("PYXOpenFromWeb.txt")));
        r->state = fileinfoextraclass::kStateOpenInNewTab;
        return r;
    }

    // Starts the record and waits for its end; the port's record of it.
    Finished fetch(fileinfoextraclass *r)
    {
        const qsizetype before = m_web.finished.size();
        const int started = fetchFromWeb(r);
        EXPECT_EQ(started, 0);
        if (started != 0) {
            delete r;
            return {};
        }
        EXPECT_TRUE(waitUntil([&] { return m_web.finished.size() > before; })) << "the request never ended";
        return m_web.finished.size() > before ? m_web.finished.last() : Finished{};
    }
    Finished fetch(const std::string &url) { return fetch(request(url)); }

    QString lastInstruction() const { return m_boxes.count() ? m_boxes.last().instruction : QString(); }

    RecordingWebPort m_web;
    WebFetchSettings m_saved;
};

void ok(HttpConnection &c, const std::string &body, const std::string &type = "text/html; charset=utf-8")
{
    c.respond(200, "OK", {{"Content-Type", type}}, body);
}

TEST_F(WebFetchTest, GetSendsTheRecordsHeadersAndLogsTheConversation)
{
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) { ok(c, "<p>hello</p>"); });
    ASSERT_TRUE(server.listening());
    const std::string url = server.url("/page.html");
    const Finished f = fetch(url + "#frag");

    EXPECT_EQ(f.body, QByteArray("<p>hello</p>"));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.requestUrl, QString::fromStdString(url)) << "requested without the fragment";
    EXPECT_EQ(f.charset, QStringLiteral("utf-8"));
    EXPECT_EQ(f.mediaType, QStringLiteral("text/html"));
    EXPECT_EQ(f.contentType, QStringLiteral("text/html; charset=utf-8"));
    EXPECT_TRUE(f.headers.contains(QStringLiteral("Content-Type: text/html; charset=utf-8"))) << f.headers.join(u'|').toStdString();
    EXPECT_EQ(f.state & fileinfoextraclass::kStateCancelled, 0u);
    EXPECT_EQ(m_boxes.count(), 0);
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest req = server.requests()[0];
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.version, "HTTP/1.1");
    EXPECT_EQ(req.target, "/page.html");
    StrStoreW agent;
    getUserAgentString(agent, kUserAgentOwn);
    EXPECT_EQ(req.header("user-agent"), agent.toQString().toStdString());
    EXPECT_EQ(req.headers.count("accept-language"), 0u);
    EXPECT_EQ(req.headers.count("cookie"), 0u);
    EXPECT_EQ(req.headers.count("authorization"), 0u);

    const QStringList log = f.log.split(u'\n');
    ASSERT_GE(log.size(), 6);
    EXPECT_EQ(log[0], QStringLiteral("Proxy> No proxy being used"));
    EXPECT_EQ(log[1], QStringLiteral("Request> GET /page.html HTTP/1.1"));
    EXPECT_TRUE(log.contains(QStringLiteral("Response> HTTP/1.1 200 OK")));
    EXPECT_TRUE(log.contains(QStringLiteral("-- Request Done --")));
    EXPECT_TRUE(log.contains(QStringLiteral("StatusCode   = 200")));
    EXPECT_TRUE(log.contains(QStringLiteral("ReasonPhrase = OK")));
    EXPECT_EQ(f.label, QStringLiteral("Opening \"%1\"... DONE").arg(QString::fromStdString(url)));

    ASSERT_GE(m_port.statusTexts.size(), 2);
    EXPECT_EQ(m_port.statusTexts[0], QStringLiteral("Opening \"%1\"...").arg(QString::fromStdString(url)));
    EXPECT_EQ(m_port.statusTexts.last(), QStringLiteral("Status: 200, Reason: OK, Charset: utf-8"));
    EXPECT_EQ(m_port.statusFlags.last(), uint32_t(DocumentsPort::kStatusGreen));
}

TEST_F(WebFetchTest, HeadersPresentOrAbsentAsSet)
{
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) { ok(c, "x"); });
    struct Row {
        const char *name;
        const char16_t *agent;
        const char16_t *language;
        uint32_t flags;
        const char *expectAgent; // null: absent
        const char *expectLanguage;
        const char *version;
    };
    const Row rows[] = {
        {"no agent", u"", u"", 0, nullptr, nullptr, "HTTP/1.1"},
        {"agent and language", u"Bot/1.0", u"de, en", 0, "Bot/1.0", "de, en", "HTTP/1.1"},
        {"HTTP/1.0", u"Bot/1.0", u"", fileinfoextraclass::kHttp10, "Bot/1.0", nullptr, "HTTP/1.0"},
    };
    for (const Row &row : rows) {
        fileinfoextraclass *r = request(server.url("/h"));
        r->setAgent(row.agent);
        r->acceptLanguage.setString(row.language);
        r->flags = row.flags;
        const Finished f = fetch(r);
        const HttpRequest req = server.requests().back();
        EXPECT_EQ(req.version, row.version) << row.name;
        EXPECT_EQ(req.headers.count("user-agent"), row.expectAgent ? 1u : 0u) << row.name;
        if (row.expectAgent) {
            EXPECT_EQ(req.header("user-agent"), row.expectAgent) << row.name;
        }
        EXPECT_EQ(req.headers.count("accept-language"), row.expectLanguage ? 1u : 0u) << row.name;
        if (row.expectLanguage) {
            EXPECT_EQ(req.header("accept-language"), row.expectLanguage) << row.name;
        }
        EXPECT_EQ(req.header("connection"), "Keep-Alive") << row.name;
        EXPECT_TRUE(f.log.contains(QStringLiteral("Request> GET /h ") + QString::fromLatin1(row.version))) << row.name;
    }
}

TEST_F(WebFetchTest, PostSendsTheBodyAsAForm)
{
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) { ok(c, req.method + ":" + req.body); });
    fileinfoextraclass *r = request(server.url("/form"));
    r->setPostData(u"name=J%C3%BCrgen&x=1");
    const Finished f = fetch(r);
    EXPECT_EQ(f.body, QByteArray("POST:name=J%C3%BCrgen&x=1"));
    EXPECT_EQ(server.requests().back().header("content-type"), "application/x-www-form-urlencoded");

    fileinfoextraclass *empty = request(server.url("/form"));
    empty->setPostData(u"");
    EXPECT_EQ(fetch(empty).body, QByteArray("POST:")) << "an empty POST body is still a POST";
}

TEST_F(WebFetchTest, RedirectChainIsFollowedHopByHop)
{
    HttpTestServer server([&](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/a")
            c.respond(302, "Found", {{"Location", "/b"}, {"X-Hop", "a"}}, "moved a");
        else if (req.target == "/b")
            c.respond(301, "Moved Permanently", {{"Location", "/c"}}, "moved b");
        else
            ok(c, "final", "text/plain");
    });
    const Finished f = fetch(server.url("/a"));
    EXPECT_EQ(f.body, QByteArray("final")) << "redirect bodies are not the document";
    EXPECT_EQ(f.result, 0);
    EXPECT_TRUE(f.flags & fileinfoextraclass::kRelocated);
    EXPECT_EQ(f.finalUrl, QString::fromStdString(server.url("/c")));
    EXPECT_FALSE(f.headers.join(u'|').contains(QStringLiteral("X-Hop"))) << "header lines of the last hop only";
    EXPECT_TRUE(f.log.contains(QStringLiteral("Location> Changing to: ") + QString::fromStdString(server.url("/b"))));
    EXPECT_TRUE(f.log.contains(QStringLiteral("Location> Changing to: ") + QString::fromStdString(server.url("/c"))));
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(WebFetchTest, RedirectLoopFailsAndMovedPermanentlyWithoutTargetFails)
{
    HttpTestServer server([&](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/loop")
            c.respond(302, "Found", {{"Location", "/loop"}});
        else
            c.respond(301, "Moved Permanently", {}, "no location");
    });
    const Finished loop = fetch(server.url("/loop"));
    EXPECT_EQ(loop.result, -1);
    EXPECT_LE(server.requests().size(), 12u);
    EXPECT_EQ(lastInstruction(), QStringLiteral("Failed: 302 Too many relocations; You may want to check your "
                                                "network connection and proxy settings."));

    const Finished moved = fetch(server.url("/gone"));
    EXPECT_EQ(moved.result, -1);
    EXPECT_EQ(lastInstruction(), QStringLiteral("Failed: 301 Moved Permanently; You may want to check your network "
                                                "connection and proxy settings."));
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Open From The Web Failed"));
    EXPECT_EQ(moved.body, QByteArray("no location")) << "a failed request's body still reaches the main window";
}

TEST_F(WebFetchTest, CredentialsGoOnlyToTheirOriginAndNeverIntoTheLog)
{
    HttpTestServer other([](const HttpRequest &, HttpConnection &c) { ok(c, "other"); });
    HttpTestServer server([&](const HttpRequest &req, HttpConnection &c) {
        if (req.header("authorization").empty())
            c.respond(401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"t\""}});
        else if (req.target == "/away")
            c.respond(302, "Found", {{"Location", other.url("/landing")}});
        else
            ok(c, "secret page");
    });
    const Finished denied = fetch(server.url("/private"));
    EXPECT_EQ(denied.result, -1);
    EXPECT_EQ(lastInstruction(), QStringLiteral("Failed: 401 Unauthorized")) << "no network advice for 401";

    fileinfoextraclass *r = request(server.url("/private"));
    r->flags |= fileinfoextraclass::kSendCredentials;
    r->setUserName(StrStoreW(u"ann"));
    r->setPassword(StrStoreW(u"s3cr3t-pw"));
    const Finished f = fetch(r);
    EXPECT_EQ(f.body, QByteArray("secret page"));
    EXPECT_EQ(server.requests().back().header("authorization"), "Basic YW5uOnMzY3IzdC1wdw==");
    EXPECT_TRUE(f.log.contains(QStringLiteral("Request> Authorization: [hidden]")));
    EXPECT_FALSE(f.log.contains(QStringLiteral("YW5u")));
    EXPECT_FALSE(f.log.contains(QStringLiteral("s3cr3t")));

    fileinfoextraclass *away = request(server.url("/away"));
    away->flags |= fileinfoextraclass::kSendCredentials;
    away->setUserName(StrStoreW(u"ann"));
    away->setPassword(StrStoreW(u"s3cr3t-pw"));
    const Finished moved = fetch(away);
    EXPECT_EQ(moved.body, QByteArray("other"));
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].headers.count("authorization"), 0u) << "dropped on a redirect to another origin";

    fileinfoextraclass *inUrl = request("http://ann:pw-in-url@127.0.0.1:" + std::to_string(other.port()) + "/u");
    const Finished shown = fetch(inUrl);
    EXPECT_FALSE(shown.log.contains(QStringLiteral("pw-in-url")));
    EXPECT_FALSE(shown.label.contains(QStringLiteral("pw-in-url")));
    for (const QString &status : m_port.statusTexts)
        EXPECT_FALSE(status.contains(QStringLiteral("pw-in-url"))) << status.toStdString();
}

TEST_F(WebFetchTest, CookiesGoThroughTheEngineUnlessDisabledOnEveryHop)
{
    if (!loadRealEngine())
        GTEST_SKIP() << "engine not loadable";
    pyx.PYXSetCookie(nullptr, u"*");
    HttpTestServer server([&](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/set")
            c.respond(302, "Found", {{"Set-Cookie", "sid=abc123; Path=/"}, {"Location", "/check"}});
        else
            ok(c, "cookie:" + req.header("cookie"));
    });
    fileinfoextraclass *off = request(server.url("/set"));
    off->flags |= fileinfoextraclass::kNoCookies;
    const Finished without = fetch(off);
    EXPECT_EQ(without.body, QByteArray("cookie:")) << "no cookies on the relocation hop either";
    EXPECT_TRUE(without.log.contains(QStringLiteral("Note> Cookie not stored because cookies are not enabled.")));
    EXPECT_TRUE(without.log.contains(QStringLiteral("Cookie> sid=[hidden]; Path=/")));

    const Finished with = fetch(server.url("/set"));
    EXPECT_EQ(with.body, QByteArray("cookie:sid=abc123"));
    EXPECT_FALSE(with.log.contains(QStringLiteral("abc123"))) << "cookie values stay out of the log";
    EXPECT_TRUE(with.log.contains(QStringLiteral("Request> Cookie: [hidden]")));

    const Finished again = fetch(server.url("/check"));
    EXPECT_EQ(again.body, QByteArray("cookie:sid=abc123")) << "the first hop takes the engine's cookies";
    pyx.PYXSetCookie(nullptr, u"*");
}

TEST_F(WebFetchTest, ProxyFromTheEngineConfiguration)
{
    HttpTestServer proxy([](const HttpRequest &req, HttpConnection &c) { ok(c, "via proxy " + req.target); });
    ProxyConfig config(proxy.port());
    setEngineConfigReader(&config);
    vol().engineConfigHandle = 1;
    const Finished f = fetch("http://quillox-test.invalid/page");
    vol().engineConfigHandle = -1;
    EXPECT_EQ(f.body, QByteArray("via proxy http://quillox-test.invalid/page"));
    EXPECT_TRUE(f.log.startsWith(QStringLiteral("Proxy> Using proxy '127.0.0.1:%1'").arg(proxy.port())));
}

TEST_F(WebFetchTest, BodiesAsSent)
{
    static const char gz[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x29\xb0\x4b\xaf\xca\x2c\x28\x48\x4d\x51"
                             "\x48\xca\x4f\xa9\xb4\xd1\x2f\xb0\x03\x00\x6c\x66\x3c\x33\x13\x00\x00\x00";
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/gzip")
            c.respond(200, "OK", {{"Content-Type", "text/html"}, {"Content-Encoding", "gzip"}},
                      std::string(gz, sizeof gz - 1));
        else if (req.target == "/bad-utf8")
            ok(c, "<p>\xff\xfe\xc3(</p>");
        else
            ok(c, "<p>caf\xe9</p>", "text/html; charset=x-unknown-charset");
    });
    EXPECT_EQ(fetch(server.url("/gzip")).body, QByteArray("<p>gzipped body</p>"));
    EXPECT_EQ(fetch(server.url("/bad-utf8")).body, QByteArray("<p>\xff\xfe\xc3(</p>")) << "bytes kept as sent";
    const Finished unknown = fetch(server.url("/unknown"));
    EXPECT_EQ(unknown.charset, QStringLiteral("x-unknown-charset"));
    EXPECT_EQ(unknown.body, QByteArray("<p>caf\xe9</p>"));
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(WebFetchTest, ErrorStatusesWithTheirTexts)
{
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) {
        const int code = std::stoi(req.target.substr(1));
        const char *reason = code == 404 ? "Not Found" : code == 410 ? "Gone" : code == 500 ? "Internal Server Error" : "";
        c.respond(code, reason, {{"Content-Type", "text/html"}}, "error page");
    });
    struct Row {
        int code;
        const char *instruction;
        const char16_t *footerStart;
    };
    const Row rows[] = {
        {404, "Failed: 404 Not Found", u"Check the URL to make sure it is correct."},
        {410, "Failed: 410 Gone", u"An HTTP 410 response code means"},
        {500, "Failed: 500 Internal Server Error; You may want to check your network connection and proxy settings.",
         u""},
        {503, "Failed: 503 [no reason given]; You may want to check your network connection and proxy settings.", u""},
    };
    for (const Row &row : rows) {
        const Finished f = fetch(server.url("/" + std::to_string(row.code)));
        EXPECT_EQ(f.result, -1) << row.code;
        ASSERT_GT(m_boxes.count(), 0);
        const BoxDescription box = m_boxes.last();
        EXPECT_EQ(box.title, QStringLiteral("PYX Quillox: Open From The Web Failed")) << row.code;
        EXPECT_EQ(box.instruction, QString::fromLatin1(row.instruction)) << row.code;
        EXPECT_TRUE(box.content.isEmpty()) << row.code;
        const QString footer = QString::fromUtf16(row.footerStart);
        if (footer.isEmpty())
            EXPECT_TRUE(box.footer.isEmpty()) << row.code << " " << box.footer.toStdString();
        else
            EXPECT_TRUE(box.footer.startsWith(footer)) << row.code << " " << box.footer.toStdString();
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_TRUE(m_port.statusTexts.last().startsWith(QStringLiteral("Status: %1").arg(row.code)));
        EXPECT_EQ(m_port.statusFlags.last(), uint32_t(DocumentsPort::kStatusRed)) << row.code;
        EXPECT_EQ(f.body, QByteArray("error page"));
    }
}

TEST_F(WebFetchTest, HostileServersAreStopped)
{
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/huge") {
            c.sendRaw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
            const std::string chunk(64 * 1024, 'x');
            for (int i = 0; i < 100000 && c.sleepMs(0); ++i)
                c.sendRaw(chunk);
            c.close();
        } else if (req.target == "/silent") {
            c.sleepMs(60000);
            c.close();
        } else if (req.target == "/garbage") {
            c.sendRaw("this is not HTTP\r\n\r\n");
            c.close();
        }
    });
    webFetchSettings().maxBodyBytes = 200000;
    const Finished huge = fetch(server.url("/huge"));
    EXPECT_EQ(huge.result, -1);
    EXPECT_LE(huge.body.size(), 200000);
    EXPECT_TRUE(lastInstruction().contains(QStringLiteral("Response too large"))) << lastInstruction().toStdString();

    webFetchSettings().timeoutSeconds = 1;
    const Finished silent = fetch(server.url("/silent"));
    EXPECT_EQ(silent.result, -1);
    EXPECT_TRUE(lastInstruction().endsWith(QStringLiteral("the request timed out."))) << lastInstruction().toStdString();

    webFetchSettings().timeoutSeconds = 30;
    const Finished garbage = fetch(server.url("/garbage"));
    EXPECT_EQ(garbage.result, -1);
    server.stop();
}

// A request that got no answer at all says in words what kept it, with the
// network advice below, in one box; the status bar (in red) and the
// progress window say the same. libcurl's own words stay in the log.
TEST_F(WebFetchTest, ARequestWithoutAnAnswerSaysWhyInWords)
{
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/silent")
            c.sleepMs(60000);
        else if (req.target == "/garbage")
            c.sendRaw("this is not HTTP\r\n\r\n");
        c.close(); // "/closed": no reply at all
    });
    webFetchSettings().timeoutSeconds = 1;
    const QString at = QStringLiteral("127.0.0.1 on port %1").arg(server.port());
    struct Row {
        const char *name;
        std::string url;
        QString instruction;
    };
    const Row rows[] = {
        {"refused", "http://127.0.0.1:1/page.html",
         QStringLiteral("Can't connect to 127.0.0.1 on port 1: the connection was refused.")},
        {"no such name", "http://nosuch.invalid/page.html",
         QStringLiteral("Can't find the server \"nosuch.invalid\": its name does not resolve.")},
        {"time-out", server.url("/silent"), u"No answer from "_qs + at + u": the request timed out."_qs},
        {"closed", server.url("/closed"),
         u"No answer from "_qs + at + u": the server closed the connection without a reply."_qs},
        {"not HTTP", server.url("/garbage"), u"Can't read the reply of "_qs + at + u": it is not HTTP."_qs},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_boxes.clear();
        const Finished f = fetch(row.url);
        EXPECT_EQ(f.result, -1);
        ASSERT_EQ(m_boxes.count(), 1);
        const BoxDescription box = m_boxes.last();
        EXPECT_EQ(box.title, QStringLiteral("PYX Quillox: Open From The Web Failed"));
        EXPECT_EQ(box.instruction, row.instruction);
        EXPECT_EQ(box.footer, QStringLiteral("You may want to check your network connection and proxy settings."));
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_EQ(f.label, row.instruction) << "the progress window shows the failure";
        EXPECT_EQ(m_port.statusTexts.last(), row.instruction);
        EXPECT_EQ(m_port.statusFlags.last(), uint32_t(DocumentsPort::kStatusRed));
        EXPECT_TRUE(f.log.contains(QStringLiteral("ReasonPhrase = "))) << f.log.toStdString();
    }
    server.stop();
}

// A box about a request goes over its progress window only while that is on
// the screen: over a hidden one it would land at the screen's corner.
TEST_F(WebFetchTest, BoxesGoOverTheMainWindowUntilTheProgressWindowShows)
{
    QWidget mainWindow;
    m_web.owner = &mainWindow;
    fileinfoextraclass record;
    EXPECT_EQ(webMessageOwner(&record), &mainWindow) << "no progress window";
    auto *window = new TUpdateCheckForm(&mainWindow);
    record.progressWindow = window;
    EXPECT_EQ(webMessageOwner(&record), &mainWindow) << "one not shown yet";
    window->show();
    EXPECT_EQ(webMessageOwner(&record), window);
    delete window;
    EXPECT_EQ(webMessageOwner(&record), &mainWindow) << "one closed";
    m_web.owner = nullptr;
    EXPECT_EQ(webMessageOwner(&record), nullptr) << "neither";
}

TEST_F(WebFetchTest, CancelStopsATricklingServerAndKeepsTheRecordAlive)
{
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) {
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<p>");
        while (c.sleepMs(50))
            c.sendRaw("x");
        c.close();
    });
    fileinfoextraclass *r = request(server.url("/slow"));
    ASSERT_EQ(fetchFromWeb(r), 0);
    EXPECT_EQ(fetchFromWeb(r), -4) << "a second fetch of a running record is refused";
    EXPECT_EQ(r->result, -4);
    QPointer<TUpdateCheckForm> window = r->progressWindow.data();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->logText().contains(QStringLiteral("Response> HTTP/1.1 200 OK")); }));
    window->CancelBtnClick();
    EXPECT_FALSE(window->built().CancelBtn->isEnabled());
    EXPECT_FALSE(window->CloseBtn->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !m_web.finished.isEmpty(); }));
    const Finished f = m_web.finished.last();
    EXPECT_TRUE(f.state & fileinfoextraclass::kStateCancelled);
    EXPECT_EQ(f.result, -1);
    EXPECT_EQ(lastInstruction(), QStringLiteral("Connection aborted on request")) << "the reason alone";
    EXPECT_FALSE(f.log.contains(QStringLiteral("StatusCode")));
    // The record was freed by the fetch; the window lives on without it.
    ASSERT_TRUE(window);
    EXPECT_EQ(window->record(), nullptr);
    EXPECT_TRUE(window->isDone());
    EXPECT_EQ(window->labelText().count(QStringLiteral(" DONE")), 1);
    window->markDone();
    EXPECT_EQ(window->labelText().count(QStringLiteral(" DONE")), 1);
    EXPECT_EQ(window->MainLabel->fullText(), window->labelText());
    EXPECT_TRUE(window->CloseBtn->isEnabled());
    window->CloseBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(WebFetchTest, WaitingCallerKeepsItsRecordAndClosingTheWindowCancels)
{
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/quick") {
            ok(c, "reloaded");
            return;
        }
        c.sendRaw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        while (c.sleepMs(50))
            c.sendRaw("y");
    });
    fileinfoextraclass record; // as a document keeps it
    record.url.setQString(QString::fromStdString(server.url("/quick")));
    record.bodyFilePath.setQString(tempPath(QStringLiteral("PYXReloadFromWeb.txt")));
    record.state = fileinfoextraclass::kStateWait;
    EXPECT_EQ(fetchFromWeb(&record), 0);
    EXPECT_TRUE(record.state & fileinfoextraclass::kStateDone);
    EXPECT_EQ(readFile(record.bodyFilePath.toQString()), QByteArray("reloaded"));
    EXPECT_TRUE(m_web.finished.isEmpty()) << "nothing is opened for a waiting caller";
    EXPECT_EQ(m_web.enables, (QList<bool>{false, true}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(record.progressWindow) << "a waiting caller's window closes itself after success";

    // Closing the window while the request runs cancels it; the record stays.
    record.url.setQString(QString::fromStdString(server.url("/slow")));
    record.state = fileinfoextraclass::kStateWait;
    QTimer poll; // the window shows once the request has run a moment
    QObject::connect(&poll, &QTimer::timeout, [&record, &poll] {
        if (record.progressWindow && record.progressWindow->isVisible()) {
            poll.stop();
            EXPECT_TRUE(record.progressWindow->AutoCloseCheckBox->isHidden());
            EXPECT_TRUE(record.progressWindow->CancelBtn->isEnabled());
            EXPECT_FALSE(record.progressWindow->CloseBtn->isEnabled());
            record.progressWindow->close();
        }
    });
    poll.start(50);
    EXPECT_EQ(fetchFromWeb(&record), -1);
    EXPECT_TRUE(record.state & fileinfoextraclass::kStateCancelled);
    EXPECT_TRUE(record.state & fileinfoextraclass::kStateDone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(record.progressWindow);
    EXPECT_EQ(record.url.toQString(), QString::fromStdString(server.url("/slow"))) << "the record is still whole";
}

TEST_F(WebFetchTest, FailedRequestLeavesTheWindowOpenEvenWithAutoClose)
{
    prg->ifc->flags4 |= TUpdateCheckForm::kFlags4AutoClose;
    HttpTestServer server([](const HttpRequest &req, HttpConnection &c) {
        if (req.target == "/ok")
            ok(c, "fine");
        else
            c.respond(500, "Internal Server Error");
    });
    fileinfoextraclass *good = request(server.url("/ok"));
    ASSERT_EQ(fetchFromWeb(good), 0);
    QPointer<TUpdateCheckForm> goodWindow = good->progressWindow.data();
    ASSERT_TRUE(waitUntil([&] { return m_web.finished.size() == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(goodWindow) << "closed automatically after success";

    fileinfoextraclass *bad = request(server.url("/bad"));
    ASSERT_EQ(fetchFromWeb(bad), 0);
    QPointer<TUpdateCheckForm> badWindow = bad->progressWindow.data();
    ASSERT_TRUE(waitUntil([&] { return m_web.finished.size() == 2; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(badWindow);
    EXPECT_TRUE(badWindow->isVisible());
    EXPECT_TRUE(badWindow->CloseBtn->isEnabled());
    EXPECT_EQ(badWindow->AdvProgressBar1->value(), 100);
    delete badWindow.data();
}

// Kept on top while its request runs, the progress window goes back among
// the other windows when it is done: not on top, not held above the main
// window that owns it, its keep-on-top box cleared and disabled. Escape
// closes it then, also from its log, where a user reading it has the focus.
TEST_F(WebFetchTest, ADoneProgressWindowIsNoLongerOnTopAndEscapeClosesIt)
{
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 20000));
    m_web.owner = &owner;
    prg->ifc->flags4 &= ~TUpdateCheckForm::kFlags4AutoClose;
    prg->ifc->flags4 |= TUpdateCheckForm::kFlags4KeepOnTop;
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) { ok(c, "fine"); });
    for (const bool fromLog : {false, true}) {
        const qsizetype before = m_web.finished.size();
        fileinfoextraclass *r = request(server.url("/page"));
        ASSERT_EQ(fetchFromWeb(r), 0);
        QPointer<TUpdateCheckForm> window = r->progressWindow.data();
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return m_web.finished.size() > before; }));
        ASSERT_TRUE(window && window->isDone() && window->isVisible());
        ASSERT_EQ(window->parentWidget(), &owner);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window->windowType(), Qt::Window) << "no dialog, which stays above its owner";
        EXPECT_FALSE(window->KeepOnTopCheckBox->isChecked());
        EXPECT_FALSE(window->KeepOnTopCheckBox->isEnabled());
        EXPECT_TRUE(prg->ifc->flags4 & TUpdateCheckForm::kFlags4KeepOnTop) << "the option itself stays as set";
        QWidget *target = fromLog ? static_cast<QWidget *>(window->ProgressEdit) : window->focusWidget();
        ASSERT_TRUE(target) << "fromLog " << fromLog;
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << "fromLog " << fromLog;
        delete window.data();
    }
}

TEST_F(WebFetchTest, UnsupportedUrlAndHttpsWithoutTlsAreRefused)
{
    fileinfoextraclass *ftp = request("ftp://127.0.0.1/file");
    EXPECT_EQ(fetchFromWeb(ftp), -1);
    EXPECT_EQ(m_boxes.last().content, QStringLiteral("Failed: Unsupported URL: ftp://127.0.0.1/file"));
    EXPECT_EQ(m_boxes.last().instruction, QStringLiteral("Failed."));
    QPointer<TUpdateCheckForm> window = ftp->progressWindow.data();
    delete ftp; // the caller frees a record whose fetch failed to start
    ASSERT_TRUE(window) << "the window stays open with the failure";
    EXPECT_EQ(window->record(), nullptr);
    delete window.data();

    m_web.https = false;
    fileinfoextraclass *https = request("HTTPS://127.0.0.1/");
    EXPECT_EQ(fetchFromWeb(https), -3);
    EXPECT_TRUE(https->flags & fileinfoextraclass::kHttps) << "the scheme is found in any case";
    EXPECT_EQ(m_boxes.last().instruction, QStringLiteral("Can't open HTTPS links."));
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Quillox: Open From The Web Failed"));
    EXPECT_EQ(m_boxes.last().footer, QStringLiteral("Reinstalling this application may restore the needed libraries."));
    delete https;
}

// An address as a user types or pastes it (blanks, letters beyond ASCII, a
// lone "%") is sent the way a browser sends it; one already encoded is sent
// unchanged, and a line break cannot reach the request line.
TEST_F(WebFetchTest, AddressesAsTypedAreSentEncoded)
{
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) { ok(c, "<p>found</p>"); });
    ASSERT_TRUE(server.listening());
    const struct Row {
        const char *typed;
        const char *sent;
    } rows[] = {
        {"/my page.html", "/my%20page.html"},
        {"/caf\xc3\xa9.html?q=a b", "/caf%C3%A9.html?q=a%20b"},
        {"/a%20b.html?x=%C3%A9", "/a%20b.html?x=%C3%A9"},
        {"/100%.html", "/100%25.html"},
        {"/a\r\nX-Injected: 1", "/a%0D%0AX-Injected:%201"},
    };
    for (const Row &row : rows) {
        const size_t before = server.requests().size();
        const Finished f = fetch(server.url(row.typed));
        EXPECT_EQ(f.result, 0) << row.typed << ": " << lastInstruction().toStdString();
        EXPECT_EQ(f.body, QByteArray("<p>found</p>")) << row.typed;
        ASSERT_EQ(server.requests().size(), before + 1) << row.typed;
        EXPECT_EQ(server.requests().back().target, row.sent) << row.typed;
        EXPECT_EQ(server.requests().back().headers.count("x-injected"), 0u) << row.typed;
    }
    server.stop();
}

TEST_F(WebFetchTest, TlsPeersAreVerified)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    qxtest::TlsTestServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\n\r\nsecure");
    const Finished untrusted = fetch(server.url().toStdString());
    EXPECT_EQ(untrusted.result, -1);
    EXPECT_TRUE(untrusted.body.isEmpty());
    EXPECT_EQ(lastInstruction(), QStringLiteral("Failed: 404 SSL handshake failed"));
    EXPECT_TRUE(m_boxes.last().footer.startsWith(QStringLiteral("More info: "))) << m_boxes.last().footer.toStdString();
    EXPECT_GT(m_boxes.last().footer.size(), 11) << "the reason is shown";
    EXPECT_TRUE(untrusted.log.contains(QStringLiteral("SslHandshakeErrCode> ")));

    webFetchSettings().extraTrustedCertificates = qxtest::TlsTestServer::certificatePath();
    const qsizetype boxes = m_boxes.count();
    const Finished trusted = fetch(server.url().toStdString());
    EXPECT_EQ(trusted.result, 0);
    EXPECT_EQ(trusted.body, QByteArray("secure"));
    EXPECT_TRUE(trusted.flags & fileinfoextraclass::kHttps);
    EXPECT_TRUE(trusted.log.contains(QStringLiteral("SslHandshakeErrCode> 0 (0 if no error)")));
    EXPECT_EQ(m_boxes.count(), boxes);
}

TEST_F(WebFetchTest, BinaryMediaTypeIsRefusedOnce)
{
    ScriptedEngine engine = loadScriptedEngine();
    engine.setAnswer("PYXGetInteger5EZW", 1);
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) { ok(c, "\x89PNG", "image/png"); });
    const Finished f = fetch(server.url("/img.png"));
    EXPECT_TRUE(f.state & fileinfoextraclass::kStateBinaryRefused);
    EXPECT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().instruction, QStringLiteral("Sorry, can't open \"image/png\" documents in the editor."));
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Open From The Web"));
    EXPECT_EQ(m_port.statusTexts.last(), QStringLiteral("Status: 200, Reason: OK")) << "the status bar still shows it";
}

TEST_F(WebFetchTest, EventsFromNoClientOrAnotherClientAreIgnored)
{
    // A record without a client of its own, and one whose client is not the
    // sender: neither changes, logs, reports nor shows a box.
    std::unique_ptr<fileinfoextraclass> idle(request("http://127.0.0.1:1/page"));
    std::unique_ptr<fileinfoextraclass> busy(request("http://127.0.0.1:1/page"));
    busy->httpClient = std::make_unique<qx::platform::HttpClient>();
    qx::platform::HttpClient stranger;
    for (fileinfoextraclass *record : {idle.get(), busy.get()}) {
        for (qx::platform::HttpClient *sender : {static_cast<qx::platform::HttpClient *>(nullptr), &stranger}) {
            const uint32_t state = record->state;
            onHttpCommand(record, sender, u"GET / HTTP/1.1"_qs);
            onHttpHeaderData(record, sender, u"Content-Type: text/html"_qs);
            onHttpCookie(record, sender, u"a=b"_qs);
            onHttpLocationChange(record, sender);
            onHttpSslHandshakeDone(record, sender, 0);
            onHttpRequestDone(record, sender, 0);
            const std::string name = std::string(record == idle.get() ? "no client" : "another client") +
                                     (sender ? ", a stranger's event" : ", no sender");
            EXPECT_EQ(record->state, state) << name;
            EXPECT_EQ(record->result, 0) << name;
            EXPECT_EQ(record->responseHeaders.lineCount(), 0) << name;
            EXPECT_TRUE(record->finalUrl.isEmpty()) << name;
        }
    }
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_TRUE(m_web.finished.isEmpty());
}

TEST_F(WebFetchTest, LimitsComeFromTheSettings)
{
    JyxRegistryExW &reg = *prg->global.registry;
    ASSERT_TRUE(reg.openKey(u"Software\\Brembly\\PYX Quillox v4\\Editor\\Web", true));
    reg.writeInteger(u"MaxBodyMB", 7);
    reg.writeInteger(u"TimeoutSeconds", -5); // unusable: the default stays
    reg.writeString(u"TrustedCertificatesFile", StrStoreW(u"/etc/test-ca.pem"));
    reg.closeKey();
    webFetchSettings() = WebFetchSettings();
    ASSERT_TRUE(loadWebFetchSettings());
    EXPECT_EQ(webFetchSettings().maxBodyBytes, 7LL * 1024 * 1024);
    EXPECT_EQ(webFetchSettings().timeoutSeconds, WebFetchSettings().timeoutSeconds);
    EXPECT_EQ(webFetchSettings().connectTimeoutSeconds, 30);
    EXPECT_EQ(webFetchSettings().extraTrustedCertificates, QStringLiteral("/etc/test-ca.pem"));
    EXPECT_EQ(WebFetchSettings().maxBodyBytes, 100LL * 1024 * 1024) << "100 MB unless set";
}

TEST_F(WebFetchTest, EmptyBodyIsReportedByTheDefaultPort)
{
    setWebPort(nullptr);
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) { ok(c, ""); });
    fileinfoextraclass *r = request(server.url("/empty"));
    ASSERT_EQ(fetchFromWeb(r), 0);
    ASSERT_TRUE(waitUntil([&] { return m_boxes.count() > 0; }));
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Document Empty"));
    EXPECT_EQ(m_boxes.last().instruction, QStringLiteral("Document is empty."));
    EXPECT_TRUE(m_port.statusTexts.contains(QStringLiteral("Document is empty.")));
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("PYXOpenFromWeb.txt"))));
    setWebPort(&m_web);
}

// A failed request has said what went wrong in its own box: its empty body
// is no "Document is empty." after it.
TEST_F(WebFetchTest, AFailureIsNotReportedAgainAsAnEmptyDocument)
{
    setWebPort(nullptr);
    HttpTestServer server([](const HttpRequest &, HttpConnection &c) {
        c.respond(404, "Not Found", {{"Content-Length", "0"}});
    });
    for (const std::string &url : {server.url("/gone"), std::string("http://127.0.0.1:1/")}) {
        SCOPED_TRACE(url);
        m_boxes.clear();
        fileinfoextraclass *r = request(url);
        ASSERT_EQ(fetchFromWeb(r), 0);
        // The request's end runs whole once its box is shown.
        ASSERT_TRUE(waitUntil([&] { return m_boxes.count() > 0; }));
        ASSERT_EQ(m_boxes.count(), 1);
        EXPECT_EQ(m_boxes.last().title, QStringLiteral("PYX Quillox: Open From The Web Failed"));
        EXPECT_FALSE(m_port.statusTexts.contains(QStringLiteral("Document is empty.")));
        EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("PYXOpenFromWeb.txt"))));
    }
    setWebPort(&m_web);
}

} // namespace
} // namespace qxtest
