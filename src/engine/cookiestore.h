/*
 * The engine's cookie store, kept in memory for the run: cookies that web
 * responses set (PYXSetCookie) and the Cookie header for a request
 * (PYXGetCookies). Domain, path, expiry and secure rules are those of a
 * browser (RFC 6265, the network module's cookie jar). Thread-safe.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/engineobject.h"
#include "netmodule/netmodule.h"
#include "pyxvalidator.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace qx::engine {

class CookieStore {
public:
    static CookieStore &instance();

    /// Stores the cookies of a Set-Cookie value received from url. (null, "*")
    /// drops every cookie. Returns the number of cookies stored (0 when the
    /// store refused them: wrong domain, bad URL), or kBadArgument.
    int32_t set(TextArg cookie, TextArg url);
    /// A new object with the Cookie header for url, or null when none apply.
    /// The caller frees it with release().
    PYXCookieObject *cookiesFor(TextArg url);
    /// Frees an object from cookiesFor; unknown pointers are ignored.
    void release(PYXCookieObject *object);
    /// Drops every cookie; objects handed out stay valid until released.
    void clear();

private:
    CookieStore();
    ~CookieStore();

    struct Holder;
    std::mutex m_mutex;
    // Null when the network module cannot be loaded: no cookie is kept then.
    std::unique_ptr<qx::net::CookieJar> m_jar;
    std::unordered_map<PYXCookieObject *, std::unique_ptr<Holder>> m_objects;
};

} // namespace qx::engine
