// TLS peers are verified: a server whose certificate nobody vouches for is a
// bad link; the same server is good once its certificate is trusted. The key
// in data/ is a throw-away made for this test.
#include "engine/linkcheck/linkchecker.h"
#include "qx_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

using namespace qx::linkcheck;

namespace {

class TlsServer {
public:
    TlsServer()
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(readFixture("localhost.crt")));
        conf.setPrivateKey(QSslKey(readFixture("localhost.key"), QSsl::Rsa));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                QObject::connect(s, &QIODevice::readyRead, s, [s] {
                    if (!s->property("answered").toBool() && s->readAll().contains("\r\n\r\n")) {
                        s->setProperty("answered", true);
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n");
                    }
                });
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/secure").arg(m_server.serverPort()); }
    bool listening() const { return m_server.isListening(); }

private:
    static QByteArray readFixture(const char *name)
    {
        QFile f(qxtest::fixturePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QSslServer m_server;
};

LinkResult checkOne(const LinkCheckOptions &options, const QString &url)
{
    LinkChecker checker(options);
    checker.queue(LinkRequest(url));
    checker.start();
    QElapsedTimer t;
    t.start();
    while (!checker.waitIdle(10) && t.elapsed() < 30000)
        QCoreApplication::processEvents(); // the server lives on this thread
    return checker.result(url).value_or(LinkResult());
}

class LinkCheckTlsTest : public qxtest::QxTest {};

TEST_F(LinkCheckTlsTest, UntrustedPeerIsBadTrustedPeerIsGood)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TlsServer server;
    ASSERT_TRUE(server.listening());
    LinkCheckOptions o;
    o.responseTimeoutMs = 20000;

    const LinkResult untrusted = checkOne(o, server.url());
    EXPECT_EQ(untrusted.status, StatusBad);
    EXPECT_EQ(untrusted.statusText, QStringLiteral("Certificate Not Trusted")) << untrusted.detail.toStdString();

    o.caFile = qxtest::fixturePath(QStringLiteral("localhost.crt"));
    const LinkResult trusted = checkOne(o, server.url());
    EXPECT_EQ(trusted.status, StatusGood) << trusted.statusText.toStdString() << " " << trusted.detail.toStdString();
    EXPECT_EQ(trusted.statusText, QStringLiteral("200 OK"));
    EXPECT_EQ(trusted.bytes, 2);
}

} // namespace
