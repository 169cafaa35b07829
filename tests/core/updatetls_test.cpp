// The full update check over TLS against a server the test starts on
// 127.0.0.1 with certificates of a test authority made here: the check is
// answered only when the authority is trusted (through the test seam) and the
// certificate names the address.
#include "core/interfaceclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "core/updatecheck.h"
#include "core/updatenetwork.h"
#include "qx_test.h"
#include "recording_responder.h"
#include "support/jyxregistryexw.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using namespace qx::core::update;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Makes a fresh P-256 key on each call; the test authority and the server each get one, and the
// key pointer frees it.
KeyPtr newKey() { return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free); }

// Builds one extension from OpenSSL's text syntax, with issuer and cert as context, and appends it
// (-1 means at the end). X509_add_ext stores a copy, so ext is still owned here and must be freed.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for key, named cn, signed by issuer (itself when null).
CertPtr makeCertificate(EVP_PKEY *key, const char *cn, X509 *issuer, EVP_PKEY *issuerKey, const char *altName)
{
    CertPtr cert(X509_new(), X509_free);
    // The field counts from zero, so 2 means X.509 v3, the version that permits the extensions
    // added below.
    X509_set_version(cert.get(), 2);
    // Static, so certificates made in one process never share a serial: the authority takes 1 and
    // the three rows' server certificates take 2, 3 and 4.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Starts an hour in the past, so the certificate is already valid when the handshake checks
    // it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn), -1, -1, 0);
    // A self-signed certificate takes its issuer name from its own subject, so the subject must be
    // filled in before this point.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // altName is read only in this branch; the authority passes null for it, while a server
    // certificate must supply one.
    if (issuer) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_subject_alt_name, altName);
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers every field and extension set above; a later
    // change would invalidate it.
    X509_sign(cert.get(), issuer ? issuerKey : key, EVP_sha256());
    return cert;
}

QByteArray certificatePem(X509 *cert)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's own memory, so the bytes are copied before bio is freed on
    // return.
    return QByteArray(data, int(n));
}

QByteArray keyPem(EVP_PKEY *key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher or passphrase is given, so the PEM is unencrypted and QSslKey can load it without
    // a password.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(n));
}

// Answers every request with one body, on the UI thread.
class TlsServer {
public:
    TlsServer(const QSslCertificate &cert, const QSslKey &key, QByteArray body) : m_body(std::move(body))
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(cert);
        tls.setPrivateKey(key);
        // The server asks for no client certificate; the verification under test is the client's.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            // Drains the queue, since several connections may be waiting when the slot runs.
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                serve(socket);
        });
        // Port 0 lets the system pick a free port, which port() then reports; it stays 0 if
        // listening failed, and the test asserts on that.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    int requests = 0;

private:
    void serve(QSslSocket *socket)
    {
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // A request may arrive in pieces, so they are gathered until the blank line that ends
            // the headers. The buffer belongs to the server, not the socket, so requests must come
            // one at a time and carry no body.
            m_request += socket->readAll();
            if (!m_request.contains("\r\n\r\n"))
                return;
            m_request.clear();
            ++requests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                          "\r\nConnection: close\r\n\r\n" + m_body);
            // Closes only after the pending reply has been written; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer m_server;
    QByteArray m_body;
    QByteArray m_request;
};

// Gives each test its own program object behind the global prg, and undoes the update check's test
// settings afterwards.
class UpdateTlsTest : public qxtest::QxTest {
public:
    void SetUp() override
    {
        QxTest::SetUp();
        m_program = std::make_unique<prgclass>(&prg);
        prg->ifc->flags5 = 0;
        setCheckTimeoutForTests(1500);
        setStatusRecorderForTests([](const QString &, uint32_t) {});
    }
    void TearDown() override
    {
        // The client and its connections go first, while the program object still exists; prg is
        // cleared last so that it doesn't dangle.
        freeUpdateCheckClient();
        // Its TLS connections end here rather than at process exit.
        releaseConnections();
        setTrustedCertificatesForTests({});
        setCheckTimeoutForTests(0);
        setStatusRecorderForTests({});
        m_program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }

    std::unique_ptr<prgclass> m_program;
};

// Each failing row breaks exactly one condition of the first: row two withdraws trust in the
// authority, row three names another host.
TEST_F(UpdateTlsTest, TheCheckTrustsOnlyAVerifiedPeer)
{
    const KeyPtr caKey = newKey();
    const CertPtr ca = makeCertificate(caKey.get(), "Quillox Test Authority", nullptr, nullptr, nullptr);
    const KeyPtr serverKey = newKey();
    const QSslKey key(keyPem(serverKey.get()), QSsl::Ec);
    const QSslCertificate authority(certificatePem(ca.get()));

    struct Row {
        const char *name;
        const char *altName;
        bool trustAuthority;
        bool answered;
    } rows[] = {
        {"trusted authority, right address", "IP:127.0.0.1", true, true},
        {"authority not trusted", "IP:127.0.0.1", false, false},
        {"certificate for another name", "DNS:updates.other.example", true, false},
    };
    for (const Row &r : rows) {
        // The common name is "server" in every row, so only altName can match the address
        // 127.0.0.1.
        const CertPtr cert = makeCertificate(serverKey.get(), "server", ca.get(), caKey.get(), r.altName);
        TlsServer server(QSslCertificate(certificatePem(cert.get())), key, "OUTOFDATE\n");
        ASSERT_NE(server.port(), 0) << r.name;
        JyxRegistryExW reg;
        ASSERT_TRUE(reg.openKey(QStringView(kSettingsKey), true));
        reg.writeString(QStringView(kServerValue), u"https://127.0.0.1:"_qs + QString::number(server.port()));
        reg.closeKey();
        // Set for every row, so the trust granted in the first doesn't carry over into the second.
        setTrustedCertificatesForTests(r.trustAuthority ? QList<QByteArray>{authority.toPem()} : QList<QByteArray>{});
        // The first row leaves the out-of-date flag set, which would fail the EXPECT_FALSE of the
        // rows after it.
        prg->ifc->flags5 = 0;
        qxtest::RecordingResponder boxes;

        checkForUpdates(nullptr, 64);
        if (r.answered) {
            // Waiting runs the event loop, which the server in this same thread needs in order to
            // answer; 30000 ms is only the upper limit.
            EXPECT_TRUE(QTest::qWaitFor([] { return !updateCheckRunning(); }, 30000)) << r.name;
            EXPECT_TRUE(prg->ifc->flags5 & kFlags5OutOfDate) << r.name;
            EXPECT_EQ(server.requests, 1) << r.name;
            EXPECT_EQ(boxes.count(), 0) << r.name;
        } else {
            // A refused check is recognised by its message box, so the wait is for the box, and
            // last() is read after one has been recorded.
            EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.count() > 0; }, 30000)) << r.name;
            EXPECT_EQ(boxes.last().title, u"Quillox: Update Check Failed"_qs) << r.name;
            EXPECT_FALSE(prg->ifc->flags5 & kFlags5OutOfDate) << r.name;
            EXPECT_EQ(server.requests, 0) << r.name << ": no request reached an unverified peer";
        }
        // Frees the client before this row's server and responder go out of scope.
        freeUpdateCheckClient();
    }
}

} // namespace
