// TLS peers are verified: a server whose certificate nobody vouches for is a
// bad link; the same server is good once its certificate is trusted. The key
// in data/ is a throw-away made for this test.
#include "engine/linkcheck/linkchecker.h"
#include "qx_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include "tls_test_server.h"

using namespace qx::linkcheck;

namespace {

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
    qxtest::TlsTestServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n");
    ASSERT_TRUE(server.listening());
    LinkCheckOptions o;
    o.responseTimeoutMs = 20000;

    const LinkResult untrusted = checkOne(o, server.url(QStringLiteral("/secure")));
    EXPECT_EQ(untrusted.status, StatusBad);
    EXPECT_EQ(untrusted.statusText, QStringLiteral("Certificate Not Trusted")) << untrusted.detail.toStdString();

    o.caFile = qxtest::TlsTestServer::certificatePath();
    const LinkResult trusted = checkOne(o, server.url(QStringLiteral("/secure")));
    EXPECT_EQ(trusted.status, StatusGood) << trusted.statusText.toStdString() << " " << trusted.detail.toStdString();
    EXPECT_EQ(trusted.statusText, QStringLiteral("200 OK"));
    EXPECT_EQ(trusted.bytes, 2);
}

} // namespace
