/*
 * HttpClient: an asynchronous HTTP(S) client whose events run on the thread
 * that owns it, over libcurl's multi interface driven by that thread's event
 * loop (socket notifiers and one timer per thread). It sends exactly the
 * headers it is given (no User-Agent or Accept-Language when empty), speaks
 * HTTP/1.0 on request, follows redirects one hop at a time so that each hop
 * is reported and its cookies can be set, and keeps credentials for the
 * origin they were given for. TLS peers are always verified. The body goes
 * to a receive stream the client owns, capped in size; a request that runs
 * too long is stopped.
 *
 * Events never run inside start() or abort(): the request's end is always
 * reported from the event loop, so a handler may free the client's owner
 * (the client itself must then be released with deleteLater()).
 */
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace qx::platform {

class HttpClient : public QObject {
public:
    // What one request sends and how far it may go.
    struct Request {
        QString url;
        QString agent;          // empty: no User-Agent header
        QString acceptLanguage; // empty: no Accept-Language header
        QString cookie;         // Cookie header of the first hop; empty: none
        QString referrer;       // empty: no Referer header
        QString userName;       // basic authentication when either is set
        QString password;
        bool http10 = false;
        bool post = false;
        QByteArray postData;
        QByteArray postContentType;
        QString proxyHost; // empty: no proxy
        int proxyPort = 0;
        QString proxyUserName;
        QString proxyPassword;
        QString caFile;               // extra trusted certificates (PEM); empty: the system's only
        int64_t maxBodyBytes = 100LL * 1024 * 1024;
        int timeoutMs = 120000;       // whole request, all hops
        int connectTimeoutMs = 30000;
        int maxRelocations = 10;
    };

    // Error codes of the request-done event.
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorAborted = 1;
    static constexpr int kErrorConnect = 2;
    static constexpr int kErrorTls = 3;
    static constexpr int kErrorTimeout = 4;
    static constexpr int kErrorTooLarge = 5;
    static constexpr int kErrorTooManyRelocations = 6;
    static constexpr int kErrorStream = 7;
    static constexpr int kErrorProtocol = 8;

    // Reason phrases the client sets itself.
    static constexpr const char16_t *kReasonAborted = u"Connection aborted on request";
    static constexpr const char16_t *kReasonTlsFailed = u"SSL handshake failed";

    // Events; all optional. `tag` is the owner's context.
    std::function<void(HttpClient &, const QString &line)> onCommand;    // each request header line sent
    std::function<void(HttpClient &, const QString &line)> onHeaderData; // each response header line
    std::function<void(HttpClient &)> onHeaderEnd;                       // the end of each hop's header block
    std::function<void(HttpClient &, const QString &cookie)> onCookie;   // each Set-Cookie value
    std::function<void(HttpClient &)> onLocationChange;                  // a hop is followed: location()
    std::function<void(HttpClient &, int errorCode)> onSslHandshakeDone;
    std::function<void(HttpClient &, int errorCode)> onRequestDone;

    void *tag = nullptr;

    explicit HttpClient(QObject *parent = nullptr);
    // Drops a running request without events.
    ~HttpClient() override;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Takes the stream that receives the body (opened for writing).
    void setReceiveStream(std::unique_ptr<QIODevice> stream);
    QIODevice *receiveStream() const { return m_receive.get(); }
    // Closes and frees the receive stream.
    void freeReceiveStream();
    // Hands the receive stream back to the caller (still open).
    std::unique_ptr<QIODevice> takeReceiveStream() { return std::move(m_receive); }
    // Empties the receive stream (a relocation's body is not the document).
    void truncateReceiveStream();

    // Starts the request. False when it cannot start (unsupported URL, no
    // resources): nothing runs then and reasonPhrase() says why.
    bool start(const Request &request);
    // Cancels a running request; the done event follows with kErrorAborted.
    void abort();
    // Drops a running request without any further event.
    void abandon();
    // True while a request runs (until its done event has been delivered).
    bool busy() const { return m_busy; }

    // The Cookie header of the next hop (set from onLocationChange).
    void setCookie(const QString &cookie) { m_request.cookie = cookie; }

    // Results of the last hop (valid in and after the events).
    int statusCode() const { return m_status; }
    const QString &reasonPhrase() const { return m_reason; }
    const QString &contentType() const { return m_contentType; }
    // The URL of the hop being followed.
    const QString &location() const { return m_location; }
    // The URL the current hop requests.
    const QString &currentUrl() const { return m_currentUrl; }
    // The proxy in use ("" when none) and its port.
    const QString &proxyHost() const { return m_request.proxyHost; }
    int proxyPort() const { return m_request.proxyPort; }
    // The TLS result text of the last hop.
    const QString &sslHandshakeRespMsg() const { return m_tlsMessage; }
    // Bytes written to the receive stream during the current hop.
    int64_t bodyBytes() const { return m_bodyBytes; }

    // Why the last request got no answer (no status line came), where the
    // error code says less: a name that does not resolve, a refused or
    // failed connection, no reply in time, a connection closed without a
    // reply, a reply that is not HTTP. None after an answer, and for a
    // failure the error code says all of (TLS, size, stream, abort).
    enum class NoAnswer { None, HostNotFound, ProxyNotFound, Refused, CannotConnect, TimedOut, NoReply, NotHttp };
    NoAnswer noAnswer() const { return m_noAnswer; }
    // The system's words for a connection that could not be made ("No
    // route to host"); empty when it gave none.
    const QString &connectError() const { return m_connectError; }

    // Internal: the driver and libcurl's callbacks reach the client here.
    struct Transfer;
    void transferFinished(int curlCode);
    size_t receiveHeader(const char *data, size_t size);
    size_t receiveBody(const char *data, size_t size);
    void sentHeaders(const char *data, size_t size);

private:
    bool startHop();
    void finish(int errorCode);
    void deliverDone(int errorCode);
    void dropTransfer();
    // Sets noAnswer() by libcurl's code for a hop that got no status line.
    void noteNoAnswer(int curlCode);
    bool sameOriginAsFirst(const QString &url) const;

    Request m_request;
    std::unique_ptr<Transfer> m_transfer;
    std::unique_ptr<QIODevice> m_receive;
    QString m_firstUrl;
    QString m_currentUrl;
    QString m_location;
    QString m_reason;
    QString m_contentType;
    QString m_tlsMessage;
    QString m_connectError;
    NoAnswer m_noAnswer = NoAnswer::None;
    int m_status = 0;
    int m_relocations = 0;
    int64_t m_bodyBytes = 0;
    int64_t m_deadline = 0; // steady-clock ms
    int m_pendingError = 0;
    bool m_busy = false;
    bool m_abandoned = false;
    bool m_tlsReported = false;
    bool m_sendCredentials = false;
    bool m_firstHeaderLine = true;
    bool m_headerBlockDone = false;
    uint64_t m_generation = 0;
};

} // namespace qx::platform
