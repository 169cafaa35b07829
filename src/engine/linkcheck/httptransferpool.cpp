/* HTTP(S) checks on the curl multi interface. */
#include "engine/linkcheck/httptransferpool.h"

#include "engine/linkcheck/cookiesource.h"
#include "engine/linkcheck/statustexts.h"
#include "platform/curlapi.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <array>
#include <mutex>

namespace qx::linkcheck {

namespace {

// Servers that refuse HEAD are asked again with GET.
constexpr std::array kHeadRefused = {405, 501};
// Other 3xx codes, such as 300 and 304, are not followed and end in answered() as a warning.
constexpr std::array kRedirects = {301, 302, 303, 307, 308};
const QString kTotalTimeUp = QStringLiteral("The link took more than %1 s over all its redirects");
// A subset of kRedirects: one of these anywhere in the chain turns a final 2xx answer into a
// warning.
constexpr std::array kPermanentRedirects = {301, 308};

// Codes missing here become Failure::CheckFailed in failureOf. The array size is fixed, so adding
// a row means raising the 20 as well.
const std::array<std::pair<CURLcode, Failure>, 20> kCurlFailures = {{
    {CURLE_OPERATION_TIMEDOUT, Failure::TimedOut},
    {CURLE_COULDNT_CONNECT, Failure::CantConnect},
    {CURLE_COULDNT_RESOLVE_HOST, Failure::HostNotFound},
    {CURLE_COULDNT_RESOLVE_PROXY, Failure::ProxyError},
    {CURLE_PROXY, Failure::ProxyError},
    {CURLE_PEER_FAILED_VERIFICATION, Failure::CertificateNotTrusted},
    {CURLE_SSL_CACERT_BADFILE, Failure::CertificateNotTrusted},
    {CURLE_SSL_CONNECT_ERROR, Failure::TlsFailed},
    {CURLE_SSL_CERTPROBLEM, Failure::TlsFailed},
    {CURLE_GOT_NOTHING, Failure::ConnectionClosed},
    {CURLE_RECV_ERROR, Failure::ConnectionClosed},
    {CURLE_SEND_ERROR, Failure::ConnectionClosed},
    {CURLE_PARTIAL_FILE, Failure::ConnectionClosed},
    {CURLE_WEIRD_SERVER_REPLY, Failure::BadResponse},
    {CURLE_UNSUPPORTED_PROTOCOL, Failure::BadResponse}, // HTTP/0.9-like garbage
    {CURLE_HTTP2, Failure::BadResponse},
    {CURLE_HTTP2_STREAM, Failure::BadResponse},
    {CURLE_BAD_CONTENT_ENCODING, Failure::BadResponse},
    {CURLE_URL_MALFORMAT, Failure::BadUrl},
    {CURLE_TOO_MANY_REDIRECTS, Failure::TooManyRedirects},
}};

template <size_t N>
bool contains(const std::array<int, N> &list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

Failure failureOf(CURLcode code)
{
    for (const auto &[c, f] : kCurlFailures)
        if (c == code)
            return f;
    return Failure::CheckFailed;
}

using qx::platform::curlApi;

// Only reached by a pool that found libcurl loaded.
const qx::platform::CurlApi &curl() { return *curlApi(); }

// Whether the request's host name was looked up: libcurl gives the lookup a
// time once it is done (a reused connection's too), never before.
bool nameLookedUp(CURL *easy)
{
    // If libcurl cannot tell, the answer is true, so a timeout is blamed on the lookup only when
    // the time is known to be zero.
    curl_off_t us = 0;
    return curl().easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME_T, &us) != CURLE_OK || us > 0;
}

// The answer to one request, as the header callback saw it.
struct Response {
    int code = 0;
    QString phrase;
    QString contentType;
    qint64 contentLength = -1;
    QList<QByteArray> setCookies;
    bool complete = false; // the blank line that ends the header block arrived
};

} // namespace

// One link's check over all its requests. HEAD, a GET retry and each redirect hop reuse the same
// object and easy handle; configure() clears the per-request part, while the chain, visited URLs,
// hop count and total time carry on.
struct Transfer {
    CheckWork work;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    QByteArray url;     // the current hop
    QString originHost; // credentials go to this host only
    bool useGet = false;
    int hops = 0;
    QStringList chain; // "301 Moved Permanently -> http://..."
    // Holds URLs without fragments from the second hop on, which is what lets handleDone recognise
    // a loop.
    QSet<QByteArray> visited;
    bool permanent = false;
    // Summed over all requests of the link, in microseconds; it feeds both the reported time and
    // the total time limit.
    qint64 totalUs = 0;
    Response response;
    qint64 bodyBytes = 0;
    qint64 maxBody = 0;
    bool bodyCut = false;
    char error[CURL_ERROR_SIZE] = {};

    // A refused check's transfer never had headers, nor maybe libcurl.
    ~Transfer()
    {
        if (headers)
            curl().slist_free_all(headers);
    }
};

namespace {

// libcurl calls this once per header line. It must return the full byte count, since any other
// value makes libcurl abort the transfer.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response begins (interim 1xx, proxy CONNECT, the real one).
        t->response = Response();
        const QList<QByteArray> parts = line.split(' ');
        t->response.code = parts.size() > 1 ? parts[1].toInt() : 0;
        // Looks for the second space: "HTTP/1.1 404 Not Found" gives "Not Found", while "HTTP/2
        // 200" has none and leaves the phrase empty.
        const qsizetype phraseAt = line.indexOf(' ', line.indexOf(' ') + 1);
        if (phraseAt > 0)
            t->response.phrase = QString::fromLatin1(line.mid(phraseAt + 1)).trimmed();
        return n;
    }
    if (line.isEmpty()) {
        t->response.complete = true;
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return n;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-type") {
        t->response.contentType = QString::fromLatin1(value);
    } else if (name == "content-length") {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // An unreadable or negative length counts as unknown (-1), so onBody falls back to
        // counting bytes.
        t->response.contentLength = ok && length >= 0 ? length : -1;
    } else if (name == "set-cookie") {
        t->response.setCookies.append(value);
    }
    return n;
}

// A GET only sizes the reply: it stops once the length is known or the
// reading limit is reached.
size_t onBody(char *, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->bodyBytes += qint64(n);
    // Returning 0 makes libcurl end the transfer with CURLE_WRITE_ERROR; bodyCut lets handleDone
    // tell this deliberate stop from a real error. With a known length the first chunk already
    // ends it.
    if (t->response.contentLength >= 0 || t->bodyBytes >= t->maxBody) {
        t->bodyCut = true;
        return 0;
    }
    return n;
}

// Fragments are not sent to servers, so "/a#x" and "/a#y" must compare equal in the visited set.
QByteArray withoutFragment(const char *url)
{
    return QUrl::fromEncoded(QByteArray(url), QUrl::TolerantMode).toEncoded(QUrl::RemoveFragment);
}

/// A URL as texts show it: never with the user name and password it may carry.
QString shownUrl(const QByteArray &url)
{
    return QString::fromLatin1(QUrl::fromEncoded(url, QUrl::TolerantMode).toEncoded(QUrl::RemoveUserInfo));
}

bool isHttpUrl(const QByteArray &url)
{
    const QByteArray lower = url.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

// The reason comes first in the detail, followed by the redirect chain if there was one. The final
// URL is the last one requested, not a redirect target that was refused.
LinkResult failed(const Transfer &t, Failure failure, const QString &why)
{
    LinkResult r;
    r.status = StatusBad;
    r.statusText = failureText(failure);
    QStringList detail = t.chain.isEmpty() ? QStringList() : QStringList{QStringLiteral("Redirected: ") + t.chain.join(QStringLiteral("; "))};
    if (!why.isEmpty())
        detail.prepend(why);
    r.detail = detail.join(QStringLiteral("; "));
    r.responseMs = int(t.totalUs / 1000);
    r.finalUrl = shownUrl(t.url);
    return r;
}

// 200 is good when reached directly or through a 302, but a warning after a 301, since the link
// itself should be updated. 404 is bad.
int statusOfCode(int code, bool permanentRedirect)
{
    if (code >= 200 && code < 300)
        return permanentRedirect ? StatusWarning : StatusGood;
    if (code >= 400)
        return StatusBad;
    return StatusWarning; // 1xx and 3xx left as the answer
}

LinkResult answered(const Transfer &t)
{
    const Response &resp = t.response;
    LinkResult r;
    r.status = statusOfCode(resp.code, t.permanent);
    r.statusText = httpStatusText(resp.code, resp.phrase);
    r.contentType = resp.contentType;
    // The declared length wins. Without one, the counted bytes are used only for a GET read to its
    // end; a HEAD or a cut body reports 0.
    r.bytes = resp.contentLength >= 0 ? resp.contentLength : (t.useGet && !t.bodyCut ? t.bodyBytes : 0);
    r.responseMs = int(t.totalUs / 1000);
    r.finalUrl = shownUrl(t.url);
    QStringList detail;
    if (!t.chain.isEmpty())
        detail << QStringLiteral("Redirected: ") + t.chain.join(QStringLiteral("; "));
    if (resp.code == 401)
        detail << (t.work.request.user.isEmpty() ? QStringLiteral("The server asks for a user name and password")
                                                 : QStringLiteral("The user name or password was not accepted"));
    if (resp.code >= 300 && resp.code < 400)
        detail << QStringLiteral("Redirect without a usable location");
    r.detail = detail.join(QStringLiteral("; "));
    return r;
}

} // namespace

HttpTransferPool::HttpTransferPool(const LinkCheckOptions &options, std::shared_ptr<CookieSource> cookies)
    : m_options(options), m_cookies(std::move(cookies))
{
    // Without libcurl m_multi stays unset, which start(), run() and wakeUp() test to take the
    // refusing path.
    if (!curlApi())
        return;
    m_multi = curl().multi_init();
    const long perHost = std::max(1, m_options.maxConnectionsPerHost);
    // Limits are raised to at least 1 because libcurl reads 0 as unlimited for the two connection
    // caps. canStart applies the same minimum.
    const long total = std::max(1, m_options.maxConnections);
    curl().multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
    curl().multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, total);
    curl().multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, total);
}

HttpTransferPool::~HttpTransferPool()
{
    // Order matters: transfers must leave the multi handle first, then the idle easy handles are
    // freed, and the multi handle goes last.
    cancelAll();
    if (!m_multi)
        return;
    for (CURL *easy : m_idle)
        curl().easy_cleanup(easy);
    curl().multi_cleanup(m_multi);
}

bool HttpTransferPool::canStart(const QString &hostKey) const
{
    if (active() >= std::max(1, m_options.maxConnections))
        return false;
    // Counts links rather than open sockets. A host with no entry has nothing running, as
    // release() erases counts that reach zero.
    const auto it = m_perHost.find(hostKey);
    return it == m_perHost.end() || it->second < std::max(1, m_options.maxConnectionsPerHost);
}

CURL *HttpTransferPool::takeEasy()
{
    if (m_idle.empty())
        return curl().easy_init();
    CURL *easy = m_idle.back();
    m_idle.pop_back();
    // A reused handle still carries the previous link's options, credentials among them, until
    // this reset.
    curl().easy_reset(easy);
    return easy;
}

// Only registers the link; no request goes out until run() configures the handle. The host's count
// rises at once, so canStart already sees links that wait for launch.
void HttpTransferPool::start(const CheckWork &work)
{
    if (!m_multi) {
        m_refused.push_back(work);
        return;
    }
    // Held by pointer so that its address stays fixed: configure() gives libcurl raw pointers to
    // it and to its error buffer.
    auto t = std::make_unique<Transfer>();
    t->work = work;
    t->easy = takeEasy();
    t->url = work.target.fetchUrl;
    t->originHost = work.target.hostKey;
    t->visited.insert(t->url);
    t->maxBody = std::max<qint64>(1, m_options.maxBodyBytes);
    ++m_perHost[work.target.hostKey];
    CURL *easy = t->easy;
    m_transfers.emplace(easy, std::move(t));
    m_toLaunch.push_back(easy);
}

// Sets up the handle for one request from scratch. It runs for the first request and again for
// each retry or hop, and the handle must not be in the multi handle meanwhile. libcurl copies the
// string options, so the temporaries passed here may die at once.
void HttpTransferPool::configure(Transfer &t)
{
    CURL *e = t.easy;
    const LinkRequest &req = t.work.request;
    curl().easy_reset(e);
    curl().easy_setopt(e, CURLOPT_URL, t.url.constData());
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_QUICK_EXIT, 1L); // an abort never waits for a name lookup
    // Redirects are followed by handleDone instead, which needs to see each hop for the chain, the
    // loop test, the cookies and the credentials rule.
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    if (t.useGet)
        curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    else
        curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, m_options.connectTimeoutMs)));
    // A slow chain of redirects ends within the link's total time too.
    const qint64 left = qint64(m_options.totalTimeoutMs) - t.totalUs / 1000;
    // The smaller of the response limit and what is left of the total. With limits of 30000 and
    // 60000 ms and 45000 ms used, 15000 remain. At least 1, because libcurl takes 0 as no timeout.
    curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, std::min<qint64>(m_options.responseTimeoutMs, left))));
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.caFile.isEmpty())
        curl().easy_setopt(e, CURLOPT_CAINFO, m_options.caFile.toLocal8Bit().constData());
    const QString agent = req.userAgent.isEmpty() ? m_options.userAgent : req.userAgent;
    curl().easy_setopt(e, CURLOPT_USERAGENT, agent.toUtf8().constData());

    // Unlike strings, a header list is not copied by libcurl, so it has to live as long as the
    // request. The old one can go here because the reset above made the handle forget it.
    curl().slist_free_all(t.headers);
    t.headers = curl().slist_append(nullptr, "Accept: */*");
    if (!req.acceptLanguage.isEmpty())
        t.headers = curl().slist_append(t.headers, ("Accept-Language: " + req.acceptLanguage.toUtf8()).constData());
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    // The host is compared again on each hop, so a redirect to another host gets no user name or
    // password, and one back to the first host does.
    if (!req.user.isEmpty() && hostKeyOf(t.url) == t.originHost) {
        curl().easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl().easy_setopt(e, CURLOPT_USERNAME, req.user.toUtf8().constData());
        curl().easy_setopt(e, CURLOPT_PASSWORD, req.password.toUtf8().constData());
    }
    if (m_cookies) {
        // Asked anew for each request, so cookies stored from the previous hop are sent on the
        // next.
        const QString cookies = m_cookies->cookiesFor(QString::fromLatin1(t.url));
        if (!cookies.isEmpty())
            curl().easy_setopt(e, CURLOPT_COOKIE, cookies.toUtf8().constData());
    }
    if (!m_options.proxy.isEmpty()) {
        curl().easy_setopt(e, CURLOPT_PROXY, m_options.proxy.toUtf8().constData());
        if (!m_options.proxyUser.isEmpty()) {
            curl().easy_setopt(e, CURLOPT_PROXYUSERNAME, m_options.proxyUser.toUtf8().constData());
            curl().easy_setopt(e, CURLOPT_PROXYPASSWORD, m_options.proxyPassword.toUtf8().constData());
        }
    } else if (!m_options.systemProxy) {
        curl().easy_setopt(e, CURLOPT_PROXY, ""); // ignore proxy variables of the environment
    }
    curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    // Clears the last request's answer, so handleDone must have taken what it needs from it before
    // calling this.
    t.response = Response();
    t.bodyBytes = 0;
    t.bodyCut = false;
    t.error[0] = 0;
}

// Decides what a finished request means: true with the result when the check
// is over, false when the transfer was set up again (GET, next hop).
bool HttpTransferPool::handleDone(Transfer &t, int curlCode, LinkResult &result)
{
    // Time is added up before anything else, so failures, retries and the total limit all include
    // this request.
    curl_off_t us = 0;
    if (curl().easy_getinfo(t.easy, CURLINFO_TOTAL_TIME_T, &us) == CURLE_OK)
        t.totalUs += us;
    auto code = CURLcode(curlCode);
    // The stop asked for by onBody is a success: the headers are in and the size is settled.
    if (code == CURLE_WRITE_ERROR && t.bodyCut)
        code = CURLE_OK;
    // Stored before the redirect is followed, since configure() asks for the cookies of the next
    // hop. Failed requests store theirs too.
    if (m_cookies)
        for (const QByteArray &cookie : std::as_const(t.response.setCookies))
            m_cookies->storeCookie(QString::fromLatin1(t.url), QString::fromLatin1(cookie));

    // Its false result tells run() to put the handle back into the multi handle. Once a link has
    // switched to GET, later hops keep using it.
    const auto again = [&](bool get) {
        t.useGet = get;
        configure(t);
        return false;
    };
    if (code != CURLE_OK) {
        if (!t.useGet && code == CURLE_GOT_NOTHING)
            return again(true); // some servers drop HEAD requests
        result = failed(t, failureOf(code), QString::fromUtf8(t.error));
        result.lookupTimedOut = code == CURLE_OPERATION_TIMEDOUT && !nameLookedUp(t.easy);
        return true;
    }
    // Without the closing blank line the status and fields may be partial, so they are not judged.
    if (!t.response.complete) {
        result = failed(t, Failure::ConnectionClosed, QStringLiteral("The answer ended inside its headers"));
        return true;
    }
    const int status = t.response.code;
    if (!t.useGet && contains(kHeadRefused, status))
        return again(true);
    char *location = nullptr;
    // libcurl has already resolved a relative Location against the current URL, so the text is
    // absolute. It belongs to the handle and must be copied before configure() resets that.
    if (contains(kRedirects, status) && curl().easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK
        && location) {
        const QByteArray next = withoutFragment(location);
        // Added before the tests below, so a refused target still shows in the failure's detail.
        t.chain << httpStatusText(status, t.response.phrase) + QStringLiteral(" -> ") + shownUrl(next);
        t.permanent = t.permanent || contains(kPermanentRedirects, status);
        if (!isHttpUrl(next)) {
            result = failed(t, Failure::BadRedirect, {});
            return true;
        }
        if (t.visited.contains(next)) {
            result = failed(t, Failure::RedirectLoop, {});
            return true;
        }
        // With maxRedirects 5 the sixth redirect fails; with 0 the first one does.
        if (++t.hops > m_options.maxRedirects) {
            result = failed(t, Failure::TooManyRedirects, {});
            return true;
        }
        // Checked before the next hop because configure() would otherwise still grant it 1 ms.
        if (t.totalUs / 1000 >= m_options.totalTimeoutMs) {
            result = failed(t, Failure::TimedOut, kTotalTimeUp.arg(m_options.totalTimeoutMs / 1000));
            return true;
        }
        t.visited.insert(next);
        t.url = next;
        return again(t.useGet);
    }
    result = answered(t);
    return true;
}

// One turn of the transfer loop: launches what start() registered, waits up to timeoutMs for
// activity or wakeUp(), lets libcurl work and returns the links that are over. The caller repeats
// it, as a link usually takes several turns.
std::vector<std::pair<int, LinkResult>> HttpTransferPool::run(int timeoutMs)
{
    if (!m_multi)
        return refuseAll(timeoutMs);
    std::vector<std::pair<int, LinkResult>> done;
    for (CURL *easy : m_toLaunch) {
        configure(*m_transfers.at(easy));
        curl().multi_add_handle(m_multi, easy);
    }
    m_toLaunch.clear();
    curl().multi_poll(m_multi, nullptr, 0, std::max(0, timeoutMs), nullptr);
    int running = 0;
    curl().multi_perform(m_multi, &running);
    int left = 0;
    while (CURLMsg *msg = curl().multi_info_read(m_multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        // Handle and code are copied first because removing the handle invalidates msg.
        CURL *easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        curl().multi_remove_handle(m_multi, easy);
        const auto it = m_transfers.find(easy);
        if (it == m_transfers.end())
            continue;
        LinkResult result;
        if (!handleDone(*it->second, code, result)) {
            // The check goes on with a retry or the next hop, so the link keeps its place in the
            // host's count and reports nothing yet.
            curl().multi_add_handle(m_multi, easy);
            continue;
        }
        // The index must be read before release() destroys the Transfer.
        done.emplace_back(it->second->work.index, result);
        release(easy);
    }
    return done;
}

// The handle must already be out of the multi handle. Erasing the entry frees the Transfer and its
// header list; the easy handle itself is kept for takeEasy.
void HttpTransferPool::release(CURL *easy)
{
    const auto it = m_transfers.find(easy);
    if (it == m_transfers.end())
        return;
    if (--m_perHost[it->second->originHost] <= 0)
        m_perHost.erase(it->second->originHost);
    m_transfers.erase(it);
    m_idle.push_back(easy);
}

// Without libcurl no web link can be checked: each fails with the reason.
std::vector<std::pair<int, LinkResult>> HttpTransferPool::refuseAll(int timeoutMs)
{
    std::vector<std::pair<int, LinkResult>> done;
    if (m_refused.empty()) {
        // Stands in for multi_poll, so a caller that loops over run() does not spin. m_woken keeps
        // a wake-up that came before the wait from being lost.
        std::unique_lock lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)), [this] { return m_woken; });
        m_woken = false;
        return done;
    }
    const QString why = QStringLiteral("Cannot load libcurl: ") + qx::platform::curlLoadError();
    for (const CheckWork &work : m_refused) {
        // Never gets headers, so its destructor does not call into libcurl, which is not loaded
        // here.
        Transfer t;
        t.url = work.target.fetchUrl;
        done.emplace_back(work.index, failed(t, Failure::CheckFailed, why));
    }
    m_refused.clear();
    return done;
}

// Meant for another thread than the one inside run(): multi_wakeup may be called from any thread,
// and the other path takes the mutex.
void HttpTransferPool::wakeUp()
{
    if (m_multi) {
        curl().multi_wakeup(m_multi);
        return;
    }
    std::lock_guard lock(m_wakeMutex);
    m_woken = true;
    m_wake.notify_all();
}

// Dropped links give no result. m_toLaunch has to be emptied too, or the next run() would look up
// handles whose transfers are gone. Without libcurl m_transfers is empty, so the loop makes no
// call.
void HttpTransferPool::cancelAll()
{
    m_refused.clear();
    m_toLaunch.clear();
    while (!m_transfers.empty()) {
        CURL *easy = m_transfers.begin()->first;
        curl().multi_remove_handle(m_multi, easy);
        release(easy);
    }
}

} // namespace qx::linkcheck
