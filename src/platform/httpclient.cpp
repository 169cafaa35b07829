/*
 * Runs HTTP requests asynchronously from a thread's event loop through libcurl's multi interface.
 * A driver per thread turns socket and timer events into calls to libcurl, whose callbacks bring
 * headers and body to the client that owns the transfer. A request is a chain of hops: start
 * resets the state and begins the first, and transferFinished either starts the next hop for a
 * redirect or queues the final report. Callbacks and abort share m_pendingError as the stop flag;
 * m_generation keeps the queued report of an earlier request from being delivered.
 */
#include "platform/httpclient.h"

#include "platform/curlapi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qx::platform {

namespace {

// Monotonic, so setting the system clock cannot shorten or stretch a request's deadline.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Only reached once a request has found libcurl loaded.
const CurlApi &curl() { return *curlApi(); }

// Drives every transfer of one thread from its event loop: libcurl tells
// which sockets to watch and when to wake up; the driver tells libcurl what
// happened and hands finished transfers back to their clients.
class CurlDriver : public QObject {
public:
    static CurlDriver &forThisThread()
    {
        // The QPointer turns null when the driver is deleted, so a later call on the thread makes
        // a new one instead of using a dead pointer.
        thread_local QPointer<CurlDriver> driver;
        if (driver)
            return *driver;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            driver = new CurlDriver(app);
            return *driver;
        }
        // A worker thread's driver goes when the thread ends (after its
        // clients, which the thread deletes before it returns).
        driver = new CurlDriver(nullptr);
        // The direct connection runs deleteLater in the ending thread itself; Qt still carries out
        // deferred deletions after finished is emitted, though the event loop has stopped.
        if (QThread *thread = QThread::currentThread())
            QObject::connect(thread, &QThread::finished, driver, &QObject::deleteLater, Qt::DirectConnection);
        return *driver;
    }

    ~CurlDriver() override
    {
        // drop leaves null pointers behind, so a socket removal that libcurl reports during
        // multi_cleanup finds no notifier to switch off. The idle handles have already left the
        // multi handle in releaseEasy.
        for (auto &[fd, n] : m_sockets)
            n.drop();
        for (CURL *easy : m_idle)
            curl().easy_cleanup(easy);
        curl().multi_cleanup(m_multi);
    }

    // On false the handle has not joined the multi handle, and the caller still has to clean it
    // up.
    bool add(CURL *easy) { return curl().multi_add_handle(m_multi, easy) == CURLM_OK; }
    void remove(CURL *easy) { curl().multi_remove_handle(m_multi, easy); }

    // Easy handles are reused: a new one allocates and clears its buffers
    // each time, which costs more than a small request itself.
    CURL *takeEasy()
    {
        if (m_idle.empty())
            return curl().easy_init();
        CURL *easy = m_idle.back();
        m_idle.pop_back();
        // Puts the options back to their defaults, so that URL, credentials and callback pointers
        // of the last request do not carry over into the next one.
        curl().easy_reset(easy);
        return easy;
    }
    void releaseEasy(CURL *easy)
    {
        // The handle must leave the multi handle before it is reused or cleaned up. Connections
        // stay with the multi handle, so a later request to the same host can use them again. With
        // four handles idle, a fifth is destroyed.
        remove(easy);
        if (m_idle.size() < kMaxIdle)
            m_idle.push_back(easy);
        else
            curl().easy_cleanup(easy);
    }

private:
    struct Notifiers {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        void drop()
        {
            for (QSocketNotifier *n : {read, write}) {
                if (!n)
                    continue;
                // deleteLater acts later, from the event loop; disabling stops signals for a
                // descriptor that may be closed by then.
                n->setEnabled(false);
                n->deleteLater(); // may be the notifier whose signal is running
            }
            read = write = nullptr;
        }
    };

    explicit CurlDriver(QObject *parent) : QObject(parent)
    {
        m_multi = curl().multi_init();
        // The callbacks are static functions; the object passed as their data is how they get back
        // to this driver.
        curl().multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlDriver::socketCallback);
        curl().multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl().multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlDriver::timerCallback);
        curl().multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        // More connections at once than a small server's listen queue holds
        // lose their SYN and wait a second for its retry; the rest of the
        // requests wait their turn for a free connection instead.
        curl().multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
        // Single shot, as libcurl asks for a new timeout when it needs one. CURL_SOCKET_TIMEOUT
        // tells it that time has passed rather than that a socket is ready.
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }

    static int socketCallback(CURL *, curl_socket_t s, int what, void *userp, void *)
    {
        static_cast<CurlDriver *>(userp)->watch(int(s), what);
        return 0;
    }

    static int timerCallback(CURLM *, long timeoutMs, void *userp)
    {
        auto *self = static_cast<CurlDriver *>(userp);
        // A negative timeout means that no timer is wanted. A timeout of 0 still goes through the
        // timer, because libcurl's multi functions must not be called from inside this callback.
        if (timeoutMs < 0)
            self->m_timer.stop();
        else
            self->m_timer.start(int(timeoutMs));
        return 0;
    }

    void watch(int fd, int what)
    {
        // A descriptor seen for the first time gets an entry with two null notifiers; they are
        // made below when first wanted.
        Notifiers &n = m_sockets[fd];
        if (what == CURL_POLL_REMOVE) {
            // Kept, disabled: the next request on a kept-alive connection
            // (or a new socket with the same number) enables them again.
            for (QSocketNotifier *notifier : {n.read, n.write})
                if (notifier)
                    notifier->setEnabled(false);
            return;
        }
        const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (wantRead && !n.read) {
            n.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(n.read, &QSocketNotifier::activated, this, [this, fd] { act(fd, CURL_CSELECT_IN); });
        }
        if (wantWrite && !n.write) {
            n.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            connect(n.write, &QSocketNotifier::activated, this, [this, fd] { act(fd, CURL_CSELECT_OUT); });
        }
        // Both directions are set on each change. Going from CURL_POLL_INOUT to CURL_POLL_IN keeps
        // the read notifier on and turns the write one off; left on, it would fire over and over,
        // as an idle socket is nearly always writable.
        if (n.read)
            n.read->setEnabled(wantRead);
        if (n.write)
            n.write->setEnabled(wantWrite);
    }

    // Reports one event to libcurl, then collects the transfers that have ended. This is where
    // control passes from the driver to the clients, outside libcurl's callbacks, so a client may
    // drop its transfer and add another here.
    void act(int fd, int events)
    {
        int running = 0;
        curl().multi_socket_action(m_multi, curl_socket_t(fd), events, &running);
        int left = 0;
        while (CURLMsg *msg = curl().multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            HttpClient *client = nullptr;
            curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &client);
            // Read before the client is called: transferFinished gives the easy handle back, and
            // removing it from the multi handle makes the message invalid.
            const int code = int(msg->data.result);
            if (client)
                client->transferFinished(code);
        }
    }

    static constexpr size_t kMaxIdle = 4;
    static constexpr long kMaxHostConnections = 6; // as browsers open
    CURLM *m_multi = nullptr;
    std::vector<CURL *> m_idle;
    QTimer m_timer;
    std::map<int, Notifiers> m_sockets;
};

QString statusReason(const QString &statusLine)
{
    // "HTTP/1.1 404 Not Found" -> "Not Found"
    const qsizetype first = statusLine.indexOf(u' ');
    if (first < 0)
        return {};
    const qsizetype second = statusLine.indexOf(u' ', first + 1);
    // A line that stops after the code, such as "HTTP/1.1 200", has no second blank and gives an
    // empty reason.
    return second < 0 ? QString() : statusLine.mid(second + 1).trimmed();
}

bool isRelocation(int status)
{
    // The codes that send the client on to another address; 304, for one, is treated as a final
    // answer.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// What one hop holds in libcurl, from startHop to dropTransfer. The destructor looks up the driver
// of the current thread, so a Transfer must be destroyed on the thread that started it.
struct HttpClient::Transfer {
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    // libcurl writes its error text here while the transfer runs, so the buffer has to stay in
    // place; the Transfer lives on the heap and just its owning pointer moves.
    char error[CURL_ERROR_SIZE] = {};
    // Above zero while a callback of this transfer is handing data to the client; the handle must
    // not be removed from libcurl then.
    int callbackDepth = 0;

    ~Transfer()
    {
        // The handle goes before the header list: libcurl keeps a pointer to the list instead of a
        // copy. startHop sets easy to null when the handle never joined the driver.
        if (easy)
            CurlDriver::forThisThread().releaseEasy(easy);
        curl().slist_free_all(headers);
    }
};

namespace {

// Counts a callback in and out, on early returns too, so that abort and abandon can tell whether
// they were called from inside libcurl.
struct CallbackScope {
    explicit CallbackScope(HttpClient::Transfer *t) : transfer(t) { ++transfer->callbackDepth; }
    ~CallbackScope() { --transfer->callbackDepth; }
    HttpClient::Transfer *transfer;
};

// libcurl takes a return value other than the number of bytes offered as a failure and ends the
// transfer. The client returns 0 to stop it, here and in writeCallback.
size_t headerCallback(char *data, size_t size, size_t count, void *userp)
{
    return static_cast<HttpClient *>(userp)->receiveHeader(data, size * count);
}

size_t writeCallback(char *data, size_t size, size_t count, void *userp)
{
    return static_cast<HttpClient *>(userp)->receiveBody(data, size * count);
}

int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *userp)
{
    // Verbose mode also reports received data, TLS bytes and information texts; they are passed
    // over, as received headers and body have callbacks of their own.
    if (type == CURLINFO_HEADER_OUT)
        static_cast<HttpClient *>(userp)->sentHeaders(data, size);
    return 0;
}

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

HttpClient::~HttpClient()
{
    abandon();
}

// The client owns the stream from here on. Without one, receiveBody still counts the body against
// the limit but stores nothing.
void HttpClient::setReceiveStream(std::unique_ptr<QIODevice> stream)
{
    m_receive = std::move(stream);
}

void HttpClient::freeReceiveStream()
{
    if (m_receive)
        m_receive->close();
    m_receive.reset();
}

// Empties the stream so that a body can be received again from its start. Files and buffers are
// cut to nothing, while another kind of device is just rewound. The byte count restarts too, so
// the size limit applies to the new body alone.
void HttpClient::truncateReceiveStream()
{
    if (!m_receive)
        return;
    if (auto *file = qobject_cast<QFileDevice *>(m_receive.get()))
        file->resize(0);
    if (auto *buffer = qobject_cast<QBuffer *>(m_receive.get()))
        buffer->buffer().clear();
    m_receive->seek(0);
    m_bodyBytes = 0;
}

// Begins a request after abandoning the one before. On false the reason is in m_reason and
// onRequestDone is not called; on true the outcome comes later through the event loop.
bool HttpClient::start(const Request &request)
{
    abandon();
    m_request = request;
    m_firstUrl = request.url;
    m_currentUrl = request.url;
    m_location.clear();
    m_reason.clear();
    m_contentType.clear();
    m_tlsMessage.clear();
    m_connectError.clear();
    m_noAnswer = NoAnswer::None;
    m_status = 0;
    m_relocations = 0;
    m_pendingError = kErrorNone;
    // abandon has just set this, and finish reports nothing while it is set, so it must be cleared
    // after that call.
    m_abandoned = false;
    // One deadline covers the whole chain of redirects. With a timeout of 30000 ms and a first hop
    // that took 12000, the second hop is given 18000. A timeout of 0 or less becomes 1 ms.
    m_deadline = steadyMs() + std::max(1, request.timeoutMs);
    if (!startHop())
        return false;
    m_busy = true;
    return true;
}

// A URL without a port equals one that names the default, 443 for https and 80 otherwise. The same
// host under another scheme is a different origin.
bool HttpClient::sameOriginAsFirst(const QString &url) const
{
    const QUrl a(m_firstUrl);
    const QUrl b(url);
    const auto defaultPort = [](const QUrl &u) { return u.port(u.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// Sets up and starts one transfer to m_currentUrl, for the first request and for redirects alike.
// On false the reason is in m_reason, and the caller decides how to report it.
bool HttpClient::startHop()
{
    const QUrl parsed(m_currentUrl);
    const QString scheme = parsed.scheme().toLower();
    // Redirect targets come from the server and pass through here as well, so a relocation to
    // another scheme ends the request.
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty()) {
        m_reason = QStringLiteral("Unsupported URL: ") + m_currentUrl;
        return false;
    }
    if (!curlApi()) {
        m_reason = QStringLiteral("Cannot load libcurl: ") + curlLoadError();
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = CurlDriver::forThisThread().takeEasy();
    if (!t->easy) {
        m_reason = QStringLiteral("Cannot create an HTTP request");
        return false;
    }
    CURL *e = t->easy;
    // As a browser sends it: blanks, non-ASCII letters and stray '%' signs
    // percent-encoded (libcurl refuses the first and sends the rest raw),
    // escapes already there kept.
    const QByteArray url = parsed.toEncoded();
    // libcurl copies string options, which is why the temporary byte arrays below may vanish after
    // their statement. The error buffer and the header list are not copied and therefore live in
    // the Transfer.
    curl().easy_setopt(e, CURLOPT_URL, url.constData());
    // act reads this pointer back to find the client of a finished transfer.
    curl().easy_setopt(e, CURLOPT_PRIVATE, this);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L); // hop by hop, below
    // Timeouts must not rely on signals, as transfers may run on several threads.
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &headerCallback);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeCallback);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl().easy_setopt(e, CURLOPT_DEBUGFUNCTION, &debugCallback);
    curl().easy_setopt(e, CURLOPT_DEBUGDATA, this);
    curl().easy_setopt(e, CURLOPT_VERBOSE, 1L); // the debug callback sees the headers sent
    curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // The first option checks the certificate's chain, the second that it was issued for this
    // host; a valid certificate of another host fails the second.
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_request.caFile.isEmpty())
        curl().easy_setopt(e, CURLOPT_CAINFO, m_request.caFile.toLocal8Bit().constData());
    curl().easy_setopt(e, CURLOPT_HTTP_VERSION, long(m_request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    // Kept at 1 or more, here and in the next limit: libcurl reads 0 as its own default connect
    // timeout and as no total limit at all.
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, m_request.connectTimeoutMs)));
    curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max<int64_t>(1, m_deadline - steadyMs())));
    // Stops early when the server announces too large a size. receiveBody counts as well, for
    // answers that announce none or that grow when decompressed.
    curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_request.maxBodyBytes));
    if (!m_request.agent.isEmpty())
        curl().easy_setopt(e, CURLOPT_USERAGENT, m_request.agent.toUtf8().constData());
    if (!m_request.referrer.isEmpty())
        curl().easy_setopt(e, CURLOPT_REFERER, m_request.referrer.toUtf8().constData());
    if (!m_request.cookie.isEmpty())
        curl().easy_setopt(e, CURLOPT_COOKIE, m_request.cookie.toUtf8().constData());

    t->headers = curl().slist_append(t->headers, "Connection: Keep-Alive");
    // A name with nothing after the colon removes the header. Otherwise libcurl may send "Expect:
    // 100-continue" with a larger POST and hold the body back while it waits for the reply.
    t->headers = curl().slist_append(t->headers, "Expect:");
    if (!m_request.acceptLanguage.isEmpty())
        t->headers =
            curl().slist_append(t->headers, ("Accept-Language: " + m_request.acceptLanguage.toUtf8()).constData());
    if (m_request.post)
        t->headers = curl().slist_append(t->headers, ("Content-Type: " + m_request.postContentType).constData());
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (m_request.post) {
        // The size must come first: COPYPOSTFIELDS copies that many bytes at once, and without it
        // would stop at the first zero byte of binary data.
        curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.postData.size()));
        curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, m_request.postData.constData());
    }

    // Credentials stay with the origin they were given for.
    m_sendCredentials = (!m_request.userName.isEmpty() || !m_request.password.isEmpty()) &&
                        sameOriginAsFirst(m_currentUrl);
    // Decided anew for each hop: a redirect to another host goes without the credentials, and one
    // that leads back to the first origin gets them again.
    if (m_sendCredentials) {
        curl().easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl().easy_setopt(e, CURLOPT_USERNAME, m_request.userName.toUtf8().constData());
        curl().easy_setopt(e, CURLOPT_PASSWORD, m_request.password.toUtf8().constData());
    }

    if (!m_request.proxyHost.isEmpty() && m_request.proxyPort > 0) {
        curl().easy_setopt(e, CURLOPT_PROXY, m_request.proxyHost.toUtf8().constData());
        curl().easy_setopt(e, CURLOPT_PROXYPORT, long(m_request.proxyPort));
        curl().easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        // For https through a proxy, the proxy's own reply to CONNECT would otherwise reach
        // headerCallback, and its status line would look like one from the server.
        curl().easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!m_request.proxyUserName.isEmpty() || !m_request.proxyPassword.isEmpty()) {
            curl().easy_setopt(e, CURLOPT_PROXYUSERNAME, m_request.proxyUserName.toUtf8().constData());
            curl().easy_setopt(e, CURLOPT_PROXYPASSWORD, m_request.proxyPassword.toUtf8().constData());
        }
    } else {
        curl().easy_setopt(e, CURLOPT_PROXY, ""); // no proxy from the environment either
    }

    // Belongs to a single hop, so the TLS report and the body limit start afresh after a redirect.
    m_firstHeaderLine = true;
    m_headerBlockDone = false;
    m_tlsReported = false;
    m_bodyBytes = 0;
    m_contentType.clear();
    // Stored before the handle is added, because the callbacks reach the transfer through
    // m_transfer.
    m_transfer = std::move(t);
    if (!CurlDriver::forThisThread().add(e)) {
        // The handle never joined the multi handle, so it is cleaned up here instead of going back
        // through releaseEasy; the null keeps the Transfer's destructor from releasing it a second
        // time.
        m_transfer->easy = nullptr;
        curl().easy_cleanup(e);
        m_transfer.reset();
        m_reason = QStringLiteral("Cannot start the HTTP request");
        return false;
    }
    return true;
}

// Gives onCommand the request line and the headers one line at a time. debugCallback returns 0
// whatever happens here, so an abort made by the handler takes effect when the next header or body
// callback returns 0.
void HttpClient::sentHeaders(const char *data, size_t size)
{
    if (!onCommand || m_pendingError != kErrorNone)
        return;
    CallbackScope scope(m_transfer.get());
    const QString block = QString::fromUtf8(data, qsizetype(size));
    for (const QString &line : block.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        onCommand(*this, line);
}

// Takes one header line per call. The fields are updated before the handlers run, so they see the
// state including this line; if one of them aborts, the 0 returned stops the transfer.
size_t HttpClient::receiveHeader(const char *data, size_t size)
{
    if (m_pendingError != kErrorNone)
        return 0;
    CallbackScope scope(m_transfer.get());
    QString line = QString::fromLatin1(data, qsizetype(size));
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    if (line.startsWith(u"HTTP/")) {
        // A new status line starts a new header block (after 1xx answers too).
        if (!m_tlsReported && m_currentUrl.startsWith(u"https:", Qt::CaseInsensitive)) {
            // A status line can arrive only after the handshake, so success is reported here, once
            // per hop, with code 0.
            m_tlsReported = true;
            m_tlsMessage = QStringLiteral("TLS connection established");
            if (onSslHandshakeDone)
                onSslHandshakeDone(*this, 0);
        }
        m_reason = statusReason(line);
        const QStringList parts = line.split(u' ');
        // "HTTP/1.1 404 Not Found" gives 404; a missing or unreadable number gives 0.
        m_status = parts.size() > 1 ? parts[1].toInt() : 0;
        m_contentType.clear();
        m_headerBlockDone = false;
    } else if (line.isEmpty()) {
        // Comes once per header block, so onHeaderEnd can run several times in one request, after
        // 1xx answers and redirects. The blank line itself is not passed to onHeaderData.
        m_headerBlockDone = true;
        if (onHeaderEnd)
            onHeaderEnd(*this);
        return m_pendingError != kErrorNone ? 0 : size;
    } else if (line.startsWith(u"content-type:", Qt::CaseInsensitive)) {
        // 13 is the length of "content-type:", so "Content-Type: text/html" leaves "text/html".
        // The 9 and 11 below are the lengths of their own prefixes.
        m_contentType = line.mid(13).trimmed();
    } else if (line.startsWith(u"location:", Qt::CaseInsensitive)) {
        m_location = line.mid(9).trimmed();
    }
    if (onHeaderData)
        onHeaderData(*this, line);
    if (line.startsWith(u"set-cookie:", Qt::CaseInsensitive) && onCookie)
        onCookie(*this, line.mid(11).trimmed());
    return m_pendingError != kErrorNone ? 0 : size;
}

size_t HttpClient::receiveBody(const char *data, size_t size)
{
    if (m_pendingError != kErrorNone)
        return 0;
    // Tested before the write, so a block that would pass the limit is refused whole. With a limit
    // of 1000 and 900 bytes received, a block of 100 is still taken and one of 101 is not.
    if (m_bodyBytes + int64_t(size) > m_request.maxBodyBytes) {
        m_pendingError = kErrorTooLarge;
        return 0;
    }
    if (m_receive && m_receive->write(data, qint64(size)) != qint64(size)) {
        // A short write counts as a failure too. The cause is noted here because libcurl will
        // report no more than a general write error.
        m_pendingError = kErrorStream;
        return 0;
    }
    m_bodyBytes += int64_t(size);
    return size;
}

// Ends one hop. The order matters: the results are read from the easy handle, the error is
// settled, the transfer is dropped, and then either the next hop starts or the request finishes.
void HttpClient::transferFinished(int curlCode)
{
    if (!m_transfer)
        return;
    long status = 0;
    curl().easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // As libcurl does not follow redirects itself here, it offers the Location resolved to an
    // absolute URL. The text belongs to the easy handle and must be copied before dropTransfer.
    char *redirect = nullptr;
    curl().easy_getinfo(m_transfer->easy, CURLINFO_REDIRECT_URL, &redirect);
    const QString next = redirect ? QString::fromUtf8(redirect) : QString();
    const QString curlText = QString::fromUtf8(m_transfer->error);
    if (status > 0)
        m_status = int(status);

    // An error set by a callback or by abort outranks libcurl's code, which would merely echo the
    // callback's 0.
    int error = m_pendingError;
    if (error == kErrorNone && m_status <= 0)
        noteNoAnswer(curlCode);
    if (error == kErrorNone && curlCode != CURLE_OK) {
        switch (curlCode) {
        case CURLE_OPERATION_TIMEDOUT:
            error = kErrorTimeout;
            break;
        case CURLE_FILESIZE_EXCEEDED:
            error = kErrorTooLarge;
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            error = kErrorTls;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            error = kErrorConnect;
            break;
        // Codes not listed above count as protocol errors.
        default:
            error = kErrorProtocol;
        }
    }
    switch (error) {
    case kErrorNone:
        break;
    case kErrorAborted:
        m_reason = QString::fromUtf16(kReasonAborted);
        break;
    case kErrorTls:
        // There was no HTTP answer; the 404 stands in for one, and the error code kErrorTls tells
        // it from a real 404.
        m_status = 404;
        m_reason = QString::fromUtf16(kReasonTlsFailed);
        m_tlsMessage = curlText;
        // Skipped when this hop has already reported success. libcurl's code is not 0 here, which
        // marks the failure.
        if (onSslHandshakeDone && !m_tlsReported) {
            m_tlsReported = true;
            onSslHandshakeDone(*this, curlCode);
        }
        break;
    case kErrorTooLarge:
        m_reason = QStringLiteral("Response too large (more than %1 bytes)").arg(m_request.maxBodyBytes);
        break;
    case kErrorTimeout:
        m_reason = QStringLiteral("Request timed out");
        break;
    case kErrorStream:
        m_reason = QStringLiteral("Cannot write the response");
        break;
    default:
        // Looks at this hop's own status: when a 301 leads to a host that cannot be reached,
        // m_status would otherwise still say 301.
        if (status <= 0)
            m_status = 0;
        // The error buffer usually says more than the general text for the code, but libcurl may
        // leave it empty.
        m_reason = curlText.isEmpty() ? QString::fromUtf8(curl().easy_strerror(CURLcode(curlCode))) : curlText;
    }
    // Puts the easy handle back with the driver before the next hop, so startHop can take it up
    // again.
    dropTransfer();

    // A relocation status without a usable address is not followed and finishes as an ordinary
    // answer.
    if (error == kErrorNone && isRelocation(m_status) && !next.isEmpty()) {
        // With a maximum of 5, five relocations are followed and the sixth ends the request; with
        // 0 the first one does.
        if (m_relocations >= m_request.maxRelocations) {
            m_reason = QStringLiteral("Too many relocations");
            finish(kErrorTooManyRelocations);
            return;
        }
        ++m_relocations;
        m_location = next;
        // The next hop becomes a GET without a body, as in browsers; 307 and 308 repeat the POST
        // with its data.
        if (m_status == 303 || ((m_status == 301 || m_status == 302) && m_request.post)) {
            m_request.post = false;
            m_request.postData.clear();
        }
        m_currentUrl = next;
        if (onLocationChange)
            onLocationChange(*this);
        // No transfer exists while onLocationChange runs, so abort can do no more than set the
        // flag, and it is acted on here.
        if (m_pendingError != kErrorNone) { // aborted by the handler
            m_reason = QString::fromUtf16(kReasonAborted);
            finish(m_pendingError);
            return;
        }
        // Without this check startHop would raise the spent time to 1 ms and start a connection
        // that cannot succeed.
        if (steadyMs() >= m_deadline) {
            m_reason = QStringLiteral("Request timed out");
            finish(kErrorTimeout);
            return;
        }
        if (!startHop()) {
            // startHop has already put the reason into m_reason.
            finish(kErrorProtocol);
            return;
        }
        // The request stays busy; the new hop ends in this method again.
        return;
    }
    finish(error);
}

// Keeps a finer cause than the error code, which is kErrorConnect for an unknown host, an unknown
// proxy and a refused connection alike. It reads the easy handle, so it must run before
// dropTransfer.
void HttpClient::noteNoAnswer(int curlCode)
{
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
        m_noAnswer = NoAnswer::HostNotFound;
        break;
    case CURLE_COULDNT_RESOLVE_PROXY:
        m_noAnswer = NoAnswer::ProxyNotFound;
        break;
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl().easy_getinfo(m_transfer->easy, CURLINFO_OS_ERRNO, &osError);
        // The system's error number tells a port where nothing listens from other failures, such
        // as an unreachable network.
        m_noAnswer = osError == ECONNREFUSED ? NoAnswer::Refused : NoAnswer::CannotConnect;
        if (osError != 0)
            m_connectError = QString::fromLocal8Bit(std::strerror(int(osError)));
        break;
    }
    case CURLE_OPERATION_TIMEDOUT:
        m_noAnswer = NoAnswer::TimedOut;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        m_noAnswer = NoAnswer::NoReply;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // a reply without a status line (HTTP/0.9)
        m_noAnswer = NoAnswer::NotHttp;
        break;
    default:
        break;
    }
}

// Takes the handle out of libcurl, which is not allowed during that transfer's callbacks; abort
// and abandon therefore look at callbackDepth first.
void HttpClient::dropTransfer()
{
    m_transfer.reset();
}

void HttpClient::finish(int errorCode)
{
    // Delivered from the event loop, never inside a caller's call.
    if (m_abandoned)
        return;
    // Remembers which request the report belongs to. If generation 7 queues it and abandon raises
    // the count to 8 before the event loop gets there, the numbers differ and the report is
    // dropped.
    const uint64_t generation = m_generation;
    QPointer<HttpClient> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, generation, errorCode] {
            if (self && self->m_generation == generation)
                self->deliverDone(errorCode);
        },
        Qt::QueuedConnection);
}

void HttpClient::deliverDone(int errorCode)
{
    // Settled before the handler runs, because the handler may start the next request on this
    // client, and that sets m_busy again.
    m_busy = false;
    ++m_generation;
    if (onRequestDone)
        onRequestDone(*this, errorCode);
}

// Ends the request with a report, unlike abandon. Without a running request, or when repeated, it
// does nothing.
void HttpClient::abort()
{
    if (!m_busy || m_pendingError == kErrorAborted)
        return;
    m_pendingError = kErrorAborted;
    if (m_transfer && m_transfer->callbackDepth > 0)
        return; // libcurl stops the transfer when the callback returns 0
    if (!m_transfer)
        return; // between hops: the hop loop sees the flag, or done is queued already
    // The transfer is waiting in the event loop, so it can go at once. transferFinished will not
    // be called for it any more, which is why the reason and the report are made here.
    dropTransfer();
    m_reason = QString::fromUtf16(kReasonAborted);
    finish(kErrorAborted);
}

// Ends the request without a report, for a new start or the client's destruction.
void HttpClient::abandon()
{
    ++m_generation; // a queued done event is not delivered
    m_busy = false;
    // A transfer that has to stop through its callback still reaches transferFinished later; this
    // flag makes finish silent then.
    m_abandoned = true;
    if (m_transfer && m_transfer->callbackDepth > 0) {
        // Called from inside libcurl: the transfer cannot be removed yet, so the flag makes the
        // header and body callbacks return 0, and transferFinished drops it.
        m_pendingError = kErrorAborted;
        return;
    }
    dropTransfer();
}

} // namespace qx::platform
