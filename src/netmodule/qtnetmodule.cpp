/*
 * The network module over Qt Network: one access manager for every request,
 * each reply wrapped so that the editor sees only netmodule.h.
 */
#include "netmodule/clientrequest.h"
#include "netmodule/netmodule.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace qx::net {

namespace {

// Both this wrapper and the Qt reply are children of the manager, so either may be destroyed
// first. The QPointer turns null when the Qt reply goes, and each accessor then has a fixed
// answer: not running, failed, status 0, length -1, no data.
class QtReply final : public Reply {
public:
    QtReply(QNetworkReply *reply, const GetLimits &limits, QObject *parent) : Reply(), m_reply(reply)
    {
        setParent(parent);
        connect(reply, &QNetworkReply::readyRead, this, [this] { call(onReadyRead); });
        connect(reply, &QNetworkReply::finished, this, [this] { call(onFinished); });
        guard(limits);
    }
    ~QtReply() override { delete m_reply.data(); }

    bool isRunning() const override { return m_reply && m_reply->isRunning(); }
    void abort() override
    {
        // On a running reply QNetworkReply::abort() emits finished() before it returns, so
        // onFinished has already run when the caller continues.
        if (m_reply)
            m_reply->abort();
    }
    bool failed() const override { return !m_reply || m_reply->error() != QNetworkReply::NoError; }
    int statusCode() const override
    {
        return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }
    qint64 contentLength() const override
    {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        return length.isValid() ? length.toLongLong() : -1;
    }
    QByteArray read(qint64 maxBytes) override { return m_reply ? m_reply->read(maxBytes) : QByteArray(); }
    QByteArray readAll() override { return m_reply ? m_reply->readAll() : QByteArray(); }

private:
    // A handler may clear or replace itself while it runs.
    static void call(const std::function<void()> &handler)
    {
        // Runs a copy, because clearHandlers() called from inside the handler would otherwise
        // destroy the function object being executed. An empty handler is skipped.
        if (const std::function<void()> run = handler)
            run();
    }

    // Follows a redirect only when allowed, and stops a reply that announces
    // or sends more than the limit.
    void guard(const GetLimits &limits)
    {
        // The connections below have the Qt reply as their context and capture copies, so they end
        // with that reply and do not need the caller's GetLimits after get() returns.
        QNetworkReply *reply = m_reply;
        const auto stop = [reply] {
            if (reply->isRunning())
                reply->abort();
        };
        const auto allowed = limits.redirectAllowed;
        // Under the user-verified policy set in get(), Qt follows a redirect only once
        // redirectAllowed() is emitted. An empty callback therefore refuses every redirect.
        connect(reply, &QNetworkReply::redirected, reply, [reply, allowed, stop](const QUrl &target) {
            if (allowed && allowed(target))
                emit reply->redirectAllowed();
            else
                stop();
        });
        const qint64 maxBytes = limits.maxBytes;
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // With maxBytes 1000, an announced length of 1000 passes and 1001 aborts before the
            // body is read. A reply that announces no length passes here and is left to the
            // progress check.
            if (length.isValid() && length.toLongLong() > maxBytes)
                stop();
        });
        connect(reply, &QNetworkReply::downloadProgress, reply, [maxBytes, stop](qint64 received, qint64) {
            if (received > maxBytes)
                stop();
        });
    }

    QPointer<QNetworkReply> m_reply;
};

class QtCookieJar final : public CookieJar {
public:
    int setCookies(const QByteArray &setCookieValue, const QUrl &url) override
    {
        int stored = 0;
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(setCookieValue)) {
            // Cookies are tested and stored one at a time to get a count. The result of
            // setCookiesFromUrl() would not do, as it is false for an expired cookie that merely
            // deletes a stored one.
            if (!m_jar.accepts(cookie, url))
                continue;
            m_jar.setCookiesFromUrl({cookie}, url);
            ++stored;
        }
        return stored;
    }

    QString cookieHeader(const QUrl &url, int &count) override
    {
        const QList<QNetworkCookie> cookies = m_jar.cookiesForUrl(url);
        count = int(cookies.size());
        QString header;
        for (const QNetworkCookie &c : cookies) {
            if (!header.isEmpty())
                header += QLatin1String("; ");
            // Name and value only, without attributes: two cookies give "a=1; b=2".
            header += QString::fromUtf8(c.toRawForm(QNetworkCookie::NameAndValueOnly));
        }
        return header;
    }

    void clear() override { m_jar.removeAll(); }

private:
    // Derived because setAllCookies() and validateCookie() are protected in Qt's jar.
    class Jar : public QNetworkCookieJar {
    public:
        void removeAll() { setAllCookies({}); }
        // Whether the jar takes the cookie from url (a deletion counts as taken).
        bool accepts(QNetworkCookie cookie, const QUrl &url) const
        {
            // Fills in a missing domain and path from the URL, on this by-value copy. Without it a
            // cookie sent with no Domain attribute would be validated against an empty domain and
            // refused.
            cookie.normalize(url);
            return validateCookie(cookie, url);
        }
    };

    Jar m_jar;
};

class QtNetModule final : public NetModule {
public:
    Reply *get(const JyxHttpClientProps &client, const GetLimits &limits) override
    {
        QNetworkAccessManager &network = manager();
        // The proxy belongs to the shared manager, so it is set for every request; NoProxy also
        // clears what an earlier client left there.
        network.setProxy(toNetworkProxy(client));
        QNetworkRequest request = toNetworkRequest(client);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(limits.maxRedirects);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Added to this request's copy of the default configuration, so other requests do not gain
        // these authorities.
        for (const QByteArray &pem : limits.extraAuthorities)
            tls.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
        request.setSslConfiguration(tls);
        return new QtReply(network.get(request), limits, &network);
    }

    // Takes the replies and their wrappers along as children, so Reply pointers still held by
    // callers become invalid. The QPointer turns null and the next get() makes a new manager.
    void releaseConnections() override { delete m_manager.data(); }

    QString tlsLibraryVersion() override { return QSslSocket::sslLibraryVersionString(); }

    bool tlsSupported() override { return QSslSocket::supportsSsl(); }

    std::unique_ptr<CookieJar> newCookieJar() override { return std::make_unique<QtCookieJar>(); }

    int connectionType() override
    {
        // The backend is loaded on the first call; if that fails there is no instance to ask.
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
            return -1;
        const QNetworkInformation *info = QNetworkInformation::instance();
        // Tested before the medium, so a disconnected machine gives 2 whatever medium is reported.
        // Connected over anything not listed below, such as Bluetooth, it gives -1.
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
            return 2;
        switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
        case QNetworkInformation::TransportMedium::WiFi:
            return 1;
        case QNetworkInformation::TransportMedium::Cellular:
            return 0;
        default:
            return -1;
        }
    }

private:
    // Owned by the application object; its replies are its children.
    QNetworkAccessManager &manager()
    {
        if (!m_manager)
            m_manager = new QNetworkAccessManager(QCoreApplication::instance());
        return *m_manager;
    }

    QPointer<QNetworkAccessManager> m_manager;
};

} // namespace

} // namespace qx::net

extern "C" __attribute__((visibility("default"))) qx::net::NetModule *quilloxNetModule()
{
    // Built on the first call and kept until the process ends; callers share it and must not
    // delete it.
    static qx::net::QtNetModule module;
    return &module;
}
