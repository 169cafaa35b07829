// An HTTPS server on 127.0.0.1 with a throw-away self-signed certificate
// (data/localhost.crt), answering every request with one fixed response. It
// lives on the test's thread: the test must run the event loop while a
// client talks to it.
#pragma once

#include <QFile>
#include "buildpaths.h"
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>

namespace qxtest {

class TlsTestServer {
public:
    explicit TlsTestServer(QByteArray response) : m_response(std::move(response))
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(readData("localhost.crt")));
        conf.setPrivateKey(QSslKey(readData("localhost.key"), QSsl::Rsa));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] { answerPending(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    bool listening() const { return m_server.isListening(); }
    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }
    // The certificate a client must trust to accept this server.
    static QString certificatePath() { return dataPath("localhost.crt"); }

private:
    static QString dataPath(const char *name)
    {
        return (QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/tests/common/data/")) + QString::fromLatin1(name);
    }
    static QByteArray readData(const char *name)
    {
        QFile f(dataPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void answerPending()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection())
            QObject::connect(s, &QIODevice::readyRead, s, [this, s] {
                if (!s->property("answered").toBool() && s->readAll().contains("\r\n\r\n")) {
                    s->setProperty("answered", true);
                    s->write(m_response);
                }
            });
    }

    QByteArray m_response;
    QSslServer m_server;
};

} // namespace qxtest
