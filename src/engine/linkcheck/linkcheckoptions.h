/* Settings of a link check run: concurrency, time-outs, redirects, proxy and
 * TLS. Read when a run starts; changes apply to the next run. */
#pragma once

#include "engine/engineprivate.h"

#include <QString>
#include <cstdint>

namespace qx::linkcheck {

struct LinkCheckOptions {
    int maxConnections = 32;        // transfers at once over all hosts
    int maxConnectionsPerHost = 6;  // transfers at once to one scheme://host:port
    int connectTimeoutMs = 10000;   // per request
    int responseTimeoutMs = 30000;  // per request, connect included
    int totalTimeoutMs = 60000;     // per link, over all its redirect hops
    int maxRedirects = 10;          // hops followed before "Too Many Redirects"
    qint64 maxBodyBytes = 1 << 20;  // a GET reads at most this much to size a reply
    int lingerMs = 0;               // a run waits this long for more links once idle
    int progressIntervalMs = 250;   // at most one progress message per interval
    QString userAgent = QStringLiteral("Mozilla/5.0 (compatible; Quillox link checker)");
    // Proxy: empty uses none. "host:port" or a URL such as "http://host:port".
    QString proxy;
    QString proxyUser;
    QString proxyPassword;
    bool systemProxy = false;       // take the proxy from the environment instead
    QString caFile;                 // extra trusted certificates (PEM); empty: system store only
};

} // namespace qx::linkcheck
