/*
 * The features that need Qt Network (the update requests, the TLS library's
 * version, the connection type, the engine's cookie rules) live in a library
 * of their own that the
 * editor loads on first use: a plain start never loads Qt Network and the
 * libraries it pulls in (proxy, Kerberos, TLS ...). This header is all the
 * two sides share; the classes are abstract with inline members only, so
 * neither side needs a symbol of the other besides the one entry point.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class JyxHttpClientProps;

namespace qx::net {

// The library's file name (found beside the program first) and the C entry
// point that returns the module.
inline constexpr const char16_t *kNetModuleLibrary = u"libquilloxnet.so";
inline constexpr const char *kNetModuleEntry = "quilloxNetModule";

// How far a GET may go.
struct GetLimits {
    // The reply is aborted once it announces or receives more bytes.
    qint64 maxBytes = 0;
    int maxRedirects = 0;
    // Asked for each redirect; the reply is aborted when it returns false
    // (or is empty).
    std::function<bool(const QUrl &)> redirectAllowed;
    // Certificate authorities (PEM) trusted besides the system's.
    QList<QByteArray> extraAuthorities;
};

// A running or finished GET. It belongs to the module's manager: the user
// frees it with deleteLater() once done with it.
class Reply : public QObject {
public:
    // Called from the event loop, and from abort() while the handler is set.
    std::function<void()> onReadyRead;
    std::function<void()> onFinished;

    void clearHandlers()
    {
        onReadyRead = nullptr;
        onFinished = nullptr;
    }

    virtual bool isRunning() const = 0;
    // Ends the request; onFinished runs at once.
    virtual void abort() = 0;
    // True when the request did not end well (an HTTP error status alone
    // does not count: see statusCode()).
    virtual bool failed() const = 0;
    // The HTTP status code; 0 when there was none.
    virtual int statusCode() const = 0;
    // The announced body length; -1 when none was announced.
    virtual qint64 contentLength() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual QByteArray readAll() = 0;
};

// Cookies with a browser's domain, path, expiry and secure rules (RFC 6265).
// Not thread-safe: the owner serialises the calls.
class CookieJar {
public:
    virtual ~CookieJar() = default;

    // Stores the cookies of a Set-Cookie value received from url; cookies for
    // other domains or public suffixes are refused, an expired one removes the
    // stored one of its name (and counts as taken). Returns how many it took.
    virtual int setCookies(const QByteArray &setCookieValue, const QUrl &url) = 0;
    // The Cookie header for url; count is the number of cookies in it.
    virtual QString cookieHeader(const QUrl &url, int &count) = 0;
    virtual void clear() = 0;
};

class NetModule {
public:
    virtual ~NetModule() = default;

    // Starts a GET of the client's URL with its user agent and proxy, TLS
    // peers verified, redirects and size checked by `limits`.
    virtual Reply *get(const JyxHttpClientProps &client, const GetLimits &limits) = 0;
    // Ends every connection and frees every reply (they are aborted first).
    virtual void releaseConnections() = 0;
    // The TLS library's version text (empty when there is none).
    virtual QString tlsLibraryVersion() = 0;
    // Whether TLS can be used at all (a TLS library is there).
    virtual bool tlsSupported() = 0;
    // 1 LAN, 0 modem, 2 none, -1 unknown.
    virtual int connectionType() = 0;
    // A new, empty cookie jar.
    virtual std::unique_ptr<CookieJar> newCookieJar() = 0;
};

using NetModuleEntry = NetModule *(*)();

} // namespace qx::net
