/*
 * Answers HTTP requests on a loopback port with whatever the test's handler sends. One thread
 * accepts connections and gives each a thread of its own, which reads a request, records it and
 * calls the handler with an HttpConnection to reply through. Handlers of different connections can
 * run at the same time, so state they share needs its own guard. All threads look at m_stop
 * between short waits, and m_mutex guards the recorded requests and the list of threads.
 */
#include "http_test_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qxtest {

namespace {

// The longest an idle thread waits before it looks at m_stop again, and so roughly what stop() may
// have to wait for it.
constexpr int kPollMs = 50;
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 16 * 1024 * 1024;

std::string lower(std::string s)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    // For a text of blanks alone b is npos, and substr() would throw.
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool parseHead(const std::string &head, HttpRequest &req)
{
    size_t pos = head.find("\r\n");
    const std::string line = head.substr(0, pos);
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
    // position 4.
    const size_t a = line.find(' ');
    const size_t b = line.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos)
        return false;
    req.method = line.substr(0, a);
    req.target = line.substr(a + 1, b - a - 1);
    req.version = line.substr(b + 1);
    while (pos != std::string::npos && pos + 2 < head.size()) {
        const size_t next = head.find("\r\n", pos + 2);
        const std::string h = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        const size_t colon = h.find(':');
        // A line without a colon is skipped. Names are stored in lower case, which header() relies
        // on, and a repeated name keeps its last value.
        if (colon != std::string::npos)
            req.headers[lower(trim(h.substr(0, colon)))] = trim(h.substr(colon + 1));
        pos = next;
    }
    return true;
}

} // namespace

std::string HttpRequest::header(const std::string &name) const
{
    const auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

void HttpConnection::sendRaw(const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size() && !m_server.stopping()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error here instead of a signal that would end the test
        // program.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            m_close = true;
            return;
        }
        sent += size_t(n);
    }
}

void HttpConnection::respond(int code, const std::string &reason,
                             const std::vector<std::pair<std::string, std::string>> &headers,
                             const std::string &body)
{
    std::string out = "HTTP/1.1 " + std::to_string(code) + (reason.empty() ? "" : " " + reason) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : headers) {
        // A length given by the handler is sent as it is, even if it differs from the body, so a
        // test can announce more or less than it sends.
        hasLength = hasLength || lower(name) == "content-length";
        out += name + ": " + value + "\r\n";
    }
    if (!hasLength)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    // The answer to HEAD announces the length of the body but leaves the body out.
    if (!m_head)
        out += body;
    sendRaw(out);
}

bool HttpConnection::sleepMs(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_server.stopping())
            return false;
        // Sleeps in steps of at most 20 ms so that stop() can cut a long delay short; the false
        // result tells the handler so.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
    }
    return !m_server.stopping();
}

HttpTestServer::HttpTestServer(Handler handler) : m_handler(std::move(handler))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays 0, so the system picks a free one, and getsockname() reads it back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_port = ntohs(addr.sin_port);
    // The thread starts last because it uses m_listenFd at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    stop();
}

std::string HttpTestServer::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<HttpRequest> HttpTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void HttpTestServer::stop()
{
    // Only the first call does the work, so the destructor may follow an explicit stop().
    if (m_stop.exchange(true))
        return;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // The accept thread has ended, so no thread is added any more. The joins run without the
        // lock because a connection thread may still need it to record its request.
        threads.swap(m_threads);
    }
    for (std::thread &t : threads)
        t.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

void HttpTestServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpTestServer::serve(int fd)
{
    std::string buffer;
    char chunk[16384];
    while (!m_stop) {
        // The buffer outlives a request: bytes that arrived behind one request are the start of
        // the next.
        const size_t end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (buffer.size() > kMaxHead)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0)
                continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, size_t(n));
            continue;
        }
        HttpRequest req;
        const bool ok = parseHead(buffer.substr(0, end), req);
        buffer.erase(0, end + 4);
        if (!ok)
            break;
        // Without the header the text is empty and the length 0, so no body is awaited.
        const size_t length = size_t(std::strtoull(req.header("content-length").c_str(), nullptr, 10));
        if (length > kMaxBody)
            break;
        while (buffer.size() < length && !m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0)
                continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, size_t(n));
        }
        // The loop above also ends when the client closes or the server stops; an incomplete
        // request is neither recorded nor handled.
        if (buffer.size() < length)
            break;
        req.body = buffer.substr(0, length);
        buffer.erase(0, length);
        {
            // The request is recorded before the handler runs, and the lock is released first, so
            // requests() can be called while an answer is still under way.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(req);
        }
        HttpConnection conn(*this, fd, req.method == "HEAD");
        m_handler(req, conn);
        if (conn.m_close || lower(req.header("connection")) == "close")
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace qxtest
