/* The cookie store a link check reads and feeds. The engine plugs in its own
 * store; the checker calls it from its worker thread, so an implementation
 * must be safe to call from any thread. */
#pragma once

#include "engine/engineprivate.h"

#include <QString>

namespace qx::linkcheck {

class CookieSource {
public:
    virtual ~CookieSource() = default;
    // The "Cookie" header value to send with a request for url; empty for none.
    virtual QString cookiesFor(const QString &url) = 0;
    // Stores one "Set-Cookie" header value received from url.
    virtual void storeCookie(const QString &url, const QString &setCookie) = 0;
};

} // namespace qx::linkcheck
