// Proxy selection per scheme and per configured mode, the user agent, the
// POST body, and a request through a proxy started here on 127.0.0.1.
#include "netmodule/clientrequest.h"
#include "support/engineconfigreader.h"
#include "support/proxysettings.h"
#include "qx_test.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <string>

using qxtest::u8;

namespace {

// A fake engine configuration: one handle (1) with the values given.
class FakeEngineConfig : public JyxEngineConfigReader {
public:
    std::map<int32_t, int32_t> integers;
    std::map<int32_t, std::u16string> strings;

    // Only handle 1 exists. A miss returns false and leaves value as the caller had it.
    bool getInteger(int32_t handle, int32_t id, int32_t &value) const override
    {
        const auto it = integers.find(id);
        if (handle != 1 || it == integers.end())
            return false;
        value = it->second;
        return true;
    }
    // Unlike getInteger, this empties the output before looking, so a failed lookup cannot leave
    // old text behind.
    bool getString(int32_t handle, int32_t id, StrStoreW &value) const override
    {
        value.clear();
        const auto it = strings.find(id);
        if (handle != 1 || it == strings.end())
            return false;
        value.setString(it->second.c_str());
        return true;
    }
};

// Both spellings are cleared, because a variable set on the machine running the tests would
// otherwise decide the result.
constexpr const char *kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "ftp_proxy",   "FTP_PROXY",  "no_proxy",    "NO_PROXY"};

// Clears the proxy environment for the test and puts it back afterwards.
class ProxyTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        for (const char *name : kProxyVariables) {
            saved[name] = qgetenv(name);
            // Kept apart from the value, because qgetenv returns an empty array both for an unset
            // variable and for an empty one.
            hadValue[name] = qEnvironmentVariableIsSet(name);
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const char *name : kProxyVariables) {
            if (hadValue[name])
                qputenv(name, saved[name]);
            else
                qunsetenv(name);
        }
        // A test may have installed a reader that was a local of its body and is gone by now, so
        // the pointer must be dropped before the next test.
        setEngineConfigReader(nullptr);
        QxTest::TearDown();
    }

    // Joins host, port, user and password with bars, so "|||" stands for no proxy at all.
    static std::string proxyOf(const JyxHttpClientProps &client)
    {
        return u8(client.proxy.getString()) + "|" + u8(client.proxyPort.getString()) + "|"
               + u8(client.proxyUsername.getString()) + "|" + u8(client.proxyPassword.getString());
    }

    // Starts from a stale host and port. An expected "|||" therefore also proves that old settings
    // are cleared when no proxy applies.
    static std::string apply(const char16_t *url, int32_t handle, const JyxEngineConfigReader *reader)
    {
        JyxHttpClientProps client;
        client.url.setString(url);
        client.proxy.setString(u"stale");
        client.proxyPort.setString(u"1");
        applyProxySettings(client, handle, reader);
        return proxyOf(client);
    }

    std::map<std::string, QByteArray> saved;
    std::map<std::string, bool> hadValue;
};

std::string storeText(const JyxProxyStoreClass &store)
{
    return (store.host ? u8(store.host->getString()) : std::string("<none>")) + ":" + std::to_string(store.port);
}

TEST_F(ProxyTest, ServerListPerScheme)
{
    // A bare entry serves every scheme, while "http=" and the like serve just their own, in either
    // case. With "http=p1:80;p3:3128", an https address finds no entry of its own and falls back
    // to p3. An empty address is treated like http, and "sftp=" must not be taken for "ftp=".
    const struct {
        const char16_t *list;
        const char16_t *url;
        bool found;
        // A port that is missing, not a number, 0 or too large as in 70000 becomes -1, but the
        // host is still accepted.
        const char *proxy;
    } cases[] = {
        {u"proxy:8080", u"http://x", true, "proxy:8080"},
        {u"proxy:8080", u"https://x", true, "proxy:8080"},
        {u"proxy:8080", u"ftp://x", true, "proxy:8080"},
        {u"http=p1:80;https=p2:443", u"http://x", true, "p1:80"},
        {u"http=p1:80;https=p2:443", u"HTTPS://x", true, "p2:443"},
        {u"http=p1:80;https=p2:443", u"", true, "p1:80"},
        {u"http=p1:80;https=p2:443", u"ftp://x", false, "<none>:-1"},
        {u"http=p1:80;https=p2:443", u"mailto:x", false, "<none>:-1"},
        {u"http=p1:80;https=p2:443", u"file:///x", false, "<none>:-1"},
        {u"http=p1:80;p3:3128", u"https://x", true, "p3:3128"},
        {u"HTTP=p1:80", u"http://x", true, "p1:80"},
        {u"sftp=p9:1;ftp=p2:21", u"ftp://x", true, "p2:21"},
        {u"http=:80;p3:3128", u"http://x", true, "p3:3128"},   // an entry that does not parse
        {u"proxy", u"http://x", true, "proxy:-1"},
        {u"proxy:abc", u"http://x", true, "proxy:-1"},
        {u"proxy:0", u"http://x", true, "proxy:-1"},
        {u"proxy:70000", u"http://x", true, "proxy:-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(u8(c.list) + " for " + u8(c.url));
        // A new store for each row, so that a row expecting no result cannot see the host of the
        // row before.
        JyxProxyStoreClass store;
        EXPECT_EQ(parseProxyServerList(store, c.list, c.url), c.found);
        EXPECT_EQ(storeText(store), c.proxy);
        // The scheme prefix only selects the entry; it is not copied into the store.
        EXPECT_EQ(store.scheme, nullptr);
    }
}

TEST_F(ProxyTest, HostPortEntries)
{
    JyxProxyStoreClass store;
    // Empty text, an entry with a scheme prefix and an entry without a host are all refused.
    EXPECT_FALSE(parseProxyHostPort(store, u""));
    EXPECT_FALSE(parseProxyHostPort(store, u"http=p:1"));
    EXPECT_FALSE(parseProxyHostPort(store, u":80"));
    // Reading stops at the semicolon, so the port is 81 and the rest is ignored.
    EXPECT_TRUE(parseProxyHostPort(store, u"h:81;rest"));
    EXPECT_EQ(storeText(store), "h:81");
    JyxProxyStoreClass first;
    // An empty scheme asks for the first entry without a prefix: "a=1:1" is passed over, then "
    // p4:44 " is taken with its blanks trimmed, before p5 is looked at.
    EXPECT_TRUE(parseProxyEntryForScheme(first, u"a=1:1; p4:44 ;p5:55", u""));
    EXPECT_EQ(storeText(first), "p4:44");
    JyxProxyStoreClass none;
    // Every entry here has a prefix, so there is no general one to fall back on.
    EXPECT_FALSE(parseProxyEntryForScheme(none, u"a=1:1;b=2:2", u""));
    EXPECT_FALSE(parseProxyEntryForScheme(none, u"a=1:1", u"c"));
}

TEST_F(ProxyTest, ConfiguredModes)
{
    FakeEngineConfig config;
    config.strings = {{kEngineIdProxyHost, u"cfgproxy"},
                      {kEngineIdProxyPort, u"3128"},
                      {kEngineIdProxyUser, u"user"},
                      {kEngineIdProxyPassword, u"secret"}};
    // Set for the whole test, so the rows for mode 0 and for the configured mode also show that
    // they ignore the environment.
    qputenv("http_proxy", "http://sys:8000/");

    config.integers[kEngineIdProxyMode] = 0;
    EXPECT_EQ(apply(u"http://x/", 1, &config), "|||");
    config.integers[kEngineIdProxyMode] = kProxyModeConfigured;
    EXPECT_EQ(apply(u"http://x/", 1, &config), "cfgproxy|3128|user|secret");
    // An invalid handle, a missing reader and a handle the engine does not know all end without a
    // proxy, and none of them falls back to the environment.
    EXPECT_EQ(apply(u"http://x/", -1, &config), "|||");
    EXPECT_EQ(apply(u"http://x/", 1, nullptr), "|||");
    EXPECT_EQ(apply(u"http://x/", 2, &config), "|||");   // the engine has no mode for it
    config.integers[kEngineIdProxyMode] = kProxyModeSystem;
    EXPECT_EQ(apply(u"http://x/", 1, &config), "sys|8000||");
    // Both bits: the system proxy wins, and when it gives none there is none.
    config.integers[kEngineIdProxyMode] = kProxyModeSystem | kProxyModeConfigured;
    EXPECT_EQ(apply(u"http://x/", 1, &config), "sys|8000||");
    // The environment names a proxy for http only. The configured one is complete but is not used
    // as a substitute once the system bit is set.
    EXPECT_EQ(apply(u"https://x/", 1, &config), "|||");

    // A configured port that is not a port number means no proxy.
    config.integers[kEngineIdProxyMode] = kProxyModeConfigured;
    // Here a bad port cancels the whole proxy, although the list parser would keep the host and
    // report -1.
    config.strings[kEngineIdProxyPort] = u"80a";
    EXPECT_EQ(apply(u"http://x/", 1, &config), "|||");
    config.strings[kEngineIdProxyPort] = u"8080";
    config.strings[kEngineIdProxyHost] = u"";
    EXPECT_EQ(apply(u"http://x/", 1, &config), "|||");

    // The installed reader serves the short form.
    config.strings[kEngineIdProxyHost] = u"cfgproxy";
    setEngineConfigReader(&config);
    JyxHttpClientProps client;
    client.url.setString(u"http://x/");
    // Without a reader argument the installed one is asked; it now holds port 8080 and the
    // restored host.
    applyProxySettings(client, 1);
    EXPECT_EQ(proxyOf(client), "cfgproxy|8080|user|secret");
}

TEST_F(ProxyTest, SystemProxyFromTheEnvironment)
{
    FakeEngineConfig config;
    config.integers[kEngineIdProxyMode] = kProxyModeSystem;

    EXPECT_EQ(apply(u"http://x/", 1, &config), "|||");   // nothing set
    qputenv("HTTP_PROXY", "upper:1");                      // not honoured
    EXPECT_EQ(apply(u"http://x/", 1, &config), "|||");
    // Only host and port are taken: the scheme, the path and also the user and password in the
    // address are dropped.
    qputenv("http_proxy", "http://u:pw@sys:3128/path");
    EXPECT_EQ(apply(u"http://x/", 1, &config), "sys|3128||");
    // http_proxy does not serve https; each scheme has its own variable.
    EXPECT_EQ(apply(u"https://x/", 1, &config), "|||");
    // For https the upper-case name does count, and the value needs no scheme in front.
    qputenv("HTTPS_PROXY", "secure:8443");
    EXPECT_EQ(apply(u"https://x/", 1, &config), "secure|8443||");
    qputenv("ftp_proxy", "ftpproxy:2121");
    EXPECT_EQ(apply(u"ftp://x/", 1, &config), "ftpproxy|2121||");
    EXPECT_EQ(apply(u"mailto:x", 1, &config), "|||");

    // Blanks around entries are ignored. ".example.org" covers a.example.org and also example.org
    // itself, in any letter case, and an entry without a port matches whatever port the address
    // has.
    qputenv("no_proxy", "localhost, .example.org,10.0.0.1:80");
    EXPECT_EQ(apply(u"http://a.example.org/", 1, &config), "|||");
    EXPECT_EQ(apply(u"http://EXAMPLE.org/", 1, &config), "|||");
    EXPECT_EQ(apply(u"http://localhost:8080/", 1, &config), "|||");
    EXPECT_EQ(apply(u"http://10.0.0.1/", 1, &config), "|||");
    // The name ends in "example.org" but not after a dot, so it is a different domain and keeps
    // the proxy.
    EXPECT_EQ(apply(u"http://notexample.org/", 1, &config), "sys|3128||");
    qputenv("no_proxy", "*");
    EXPECT_EQ(apply(u"http://anything/", 1, &config), "|||");

    // The "*" would bypass every host and hide what the bad port does in the next check.
    qunsetenv("no_proxy");
    qputenv("http_proxy", "sys:port");
    EXPECT_EQ(apply(u"http://x/", 1, &config), "|||");
}

TEST_F(ProxyTest, BypassList)
{
    // The colons inside the brackets belong to the IPv6 address and must not be read as the start
    // of a port.
    EXPECT_TRUE(hostBypassesProxy(u"[::1]", u"[::1]"));
    EXPECT_TRUE(hostBypassesProxy(u"example.org", u"www.example.org"));
    EXPECT_FALSE(hostBypassesProxy(u"example.org", u"wwwexample.org"));
    // Neither an empty list nor an empty host may match, or every request would skip the proxy.
    EXPECT_FALSE(hostBypassesProxy(u"", u"x"));
    EXPECT_FALSE(hostBypassesProxy(u"x", u""));
}

TEST_F(ProxyTest, UserAgentTexts)
{
    StrStoreW agent(u"stale");
    getUserAgentString(agent, 0);
    EXPECT_TRUE(agent.isEmpty());
    getUserAgentString(agent, kUserAgentOwn);
    EXPECT_EQ(u8(agent.getString()), "PYX Quillox Pro 17.04 (" + u8(kMakerWebSite) + ")");
    getUserAgentString(agent, kUserAgentOwn | kUserAgentLong);
    EXPECT_EQ(u8(agent.getString()), "PYX Quillox Professional (" + u8(kMakerWebSite) + ")");
    // The long flag only changes the wording of the own text; without kUserAgentOwn the result is
    // empty.
    getUserAgentString(agent, kUserAgentLong);
    EXPECT_TRUE(agent.isEmpty());
}

TEST_F(ProxyTest, PostBody)
{
    JyxHttpClientProps client;
    setHttpPostData(client, u"a=1&b=2", 0);
    ASSERT_NE(client.sendStream, nullptr);
    // The seven characters of "a=1&b=2" are all ASCII, so they make seven bytes.
    EXPECT_EQ(client.sendStream->size(), 7);
    EXPECT_EQ(u8(client.contentTypePost.getString()), "application/x-www-form-urlencoded");

    client.contentTypePost.setString(u"text/plain");
    setHttpPostData(client, u"\u00E9\u20AC", kPostKeepContentType);
    // The body is UTF-8: U+00E9 takes two bytes and U+20AC three, five in all. The flag keeps the
    // content type set just before.
    EXPECT_EQ(*client.sendStream, QByteArray("\xC3\xA9\xE2\x82\xAC"));
    EXPECT_EQ(u8(client.contentTypePost.getString()), "text/plain");

    setHttpPostData(client, nullptr, 0);
    // Null text removes the body, and without one send() issues a GET instead of a POST.
    EXPECT_EQ(client.sendStream, nullptr);
}

TEST_F(ProxyTest, NetworkProxyAndRequest)
{
    JyxHttpClientProps client;
    EXPECT_EQ(toNetworkProxy(client).type(), QNetworkProxy::NoProxy);
    client.proxy.setString(u"p");
    client.proxyPort.setString(u"x");
    // A host alone is not enough; a port that is not a number gives no proxy rather than a guessed
    // one.
    EXPECT_EQ(toNetworkProxy(client).type(), QNetworkProxy::NoProxy);
    client.proxyPort.setString(u"8080");
    client.proxyUsername.setString(u"u");
    const QNetworkProxy proxy = toNetworkProxy(client);
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), QStringLiteral("p"));
    EXPECT_EQ(proxy.port(), 8080);
    EXPECT_EQ(proxy.user(), QStringLiteral("u"));

    client.url.setString(u"http://h/a%20b?q=%C3%A9");
    const QNetworkRequest plain = toNetworkRequest(client);
    // Escapes already in the address must come through unchanged: "%20" must become neither a
    // blank nor "%2520".
    EXPECT_EQ(plain.url().toEncoded(), QByteArray("http://h/a%20b?q=%C3%A9"));
    // Empty properties set no header at all, not an empty one.
    EXPECT_FALSE(plain.header(QNetworkRequest::UserAgentHeader).isValid());
    EXPECT_FALSE(plain.header(QNetworkRequest::ContentTypeHeader).isValid());
}

// A one-shot HTTP proxy on 127.0.0.1: keeps the request it received and
// answers "ok".
class TinyProxy : public QObject {
public:
    TinyProxy()
    {
        // Port 0 lets the system choose a free port, so parallel runs do not collide; port()
        // reports the choice.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        });
    }
    quint16 port() const { return server.serverPort(); }
    QByteArray request;

private:
    void onData(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so they are collected until headers and body are
        // complete.
        request += socket->readAll();
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : request.left(headerEnd).split('\n')) {
            // The name with its colon is 15 characters long, hence mid(15). Splitting at the line
            // feed leaves a carriage return, which trimmed() removes before the conversion. A GET
            // has no such line and keeps length 0.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line that ends the headers. Answering before the whole body is in
        // would leave a cut-off request for the test to compare.
        if (request.size() < headerEnd + 4 + length)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        socket->disconnectFromHost();
    }

    QTcpServer server;
};

QByteArray send(QNetworkAccessManager &manager, const JyxHttpClientProps &client)
{
    manager.setProxy(toNetworkProxy(client));
    QNetworkReply *reply = client.sendStream ? manager.post(toNetworkRequest(client), *client.sendStream)
                                             : manager.get(toNetworkRequest(client));
    QEventLoop loop;
    // Either signal ends the loop: the finished reply, or the timer after ten seconds, so a proxy
    // that never answers cannot hang the test.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // If the timer ended the loop the reply is still unfinished, and the marker text makes the
    // comparison fail with a clear cause.
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray("<timeout>");
    reply->deleteLater();
    return body;
}

TEST_F(ProxyTest, PostThroughProxyUsesAbsoluteURI)
{
    TinyProxy proxy;
    ASSERT_NE(proxy.port(), 0);
    JyxHttpClientProps client;
    // Names under .invalid never resolve, so the answer "ok" can only have come through the proxy.
    client.url.setString(u"http://example.invalid/some/path?q=1");
    client.proxy.setString(u"127.0.0.1");
    client.proxyPort.setQString(QString::number(proxy.port()));
    getUserAgentString(client.agent, kUserAgentOwn);
    setHttpPostData(client, u"a=1&b=\u00E9", 0);

    QNetworkAccessManager manager;
    EXPECT_EQ(send(manager, client), QByteArray("ok"));
    const QByteArray request = proxy.request;
    // A proxy needs the full address in the request line, where a direct request would carry only
    // the path.
    EXPECT_TRUE(request.startsWith("POST http://example.invalid/some/path?q=1 HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: PYX Quillox Pro 17.04 (")) << request.toStdString();
    // The blank line is followed directly by the body, with the accented letter as two UTF-8
    // bytes, eight bytes in total.
    EXPECT_TRUE(request.endsWith("\r\n\r\na=1&b=\xC3\xA9")) << request.toStdString();
}

TEST_F(ProxyTest, ConfiguredProxyCarriesTheGet)
{
    TinyProxy proxy;
    FakeEngineConfig config;
    config.integers[kEngineIdProxyMode] = kProxyModeConfigured;
    config.strings = {{kEngineIdProxyHost, u"127.0.0.1"},
                      {kEngineIdProxyPort, QString::number(proxy.port()).toStdU16String()}};
    JyxHttpClientProps client;
    client.url.setString(u"http://example.invalid:8081/x.html");
    // Unlike the test before, host and port reach the client through the engine configuration. No
    // body is set, so send() makes a GET.
    applyProxySettings(client, 1, &config);

    QNetworkAccessManager manager;
    EXPECT_EQ(send(manager, client), QByteArray("ok"));
    // The port of the target, 8081, has to stay in the address; it is unrelated to the port of the
    // proxy.
    EXPECT_TRUE(proxy.request.startsWith("GET http://example.invalid:8081/x.html HTTP/1.1\r\n"))
        << proxy.request.toStdString();
}

} // namespace
