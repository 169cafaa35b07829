// A small HTTP/1.1 server on 127.0.0.1 for network tests and benchmarks: one
// thread per connection, keep-alive, and a handler that decides each answer
// (including broken ones: garbage, early close, no answer). Plain C++ and
// POSIX sockets, so benchmarks can use it without the test framework.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxtest {

struct HttpRequest {
    std::string method;  // "GET", "HEAD", ...
    std::string target;  // as sent: "/path?q" (or an absolute URL through a proxy)
    std::map<std::string, std::string> headers; // names lower-cased
    std::string version; // "HTTP/1.1"
    std::string body;    // as announced by Content-Length
    std::string header(const std::string &name) const;
};

class HttpTestServer;

// The connection a handler answers on.
class HttpConnection {
public:
    // Sends a full response; the body is left out for HEAD requests (its
    // length is still announced unless a Content-Length header is given).
    void respond(int code, const std::string &reason,
                 const std::vector<std::pair<std::string, std::string>> &headers = {},
                 const std::string &body = {});
    // Sends bytes as they are.
    void sendRaw(const std::string &bytes);
    // Closes the connection after the handler returns.
    void close() { m_close = true; }
    // Sleeps, waking early when the server stops; false when it stopped.
    bool sleepMs(int ms);

private:
    friend class HttpTestServer;
    HttpConnection(HttpTestServer &server, int fd, bool head) : m_server(server), m_fd(fd), m_head(head) {}
    HttpTestServer &m_server;
    int m_fd;
    bool m_head;
    bool m_close = false;
};

class HttpTestServer {
public:
    using Handler = std::function<void(const HttpRequest &, HttpConnection &)>;

    // Listens on 127.0.0.1 at a free port; check listening().
    explicit HttpTestServer(Handler handler);
    ~HttpTestServer(); // closes every connection and joins the threads
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    bool listening() const { return m_listenFd >= 0; }
    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:port" + path.
    std::string url(const std::string &path) const;
    // Requests received so far, in order.
    std::vector<HttpRequest> requests() const;
    // Connections accepted so far.
    int connections() const { return m_connections; }
    // Ends every connection now.
    void stop();

private:
    friend class HttpConnection;
    void acceptLoop();
    void serve(int fd);
    bool stopping() const { return m_stop; }

    Handler m_handler;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

} // namespace qxtest
