/*
 * The user's own proxy settings, where Windows kept them in "Internet
 * Settings" (ProxyEnable, ProxyServer): on Linux the http_proxy, https_proxy,
 * ftp_proxy and no_proxy environment variables. The server list comes back in
 * the "scheme=host:port;scheme=host:port" form the proxy helpers parse.
 */
#pragma once

#include <QString>

namespace qx::platform {

struct SystemProxySettings {
    // A proxy variable is set (ProxyEnable).
    bool enabled = false;
    // "http=host:port;https=host:port;ftp=host:port", only the schemes that
    // have a proxy (ProxyServer).
    QString server;
    // The no_proxy list as given (comma-separated names, "*" for all).
    QString bypass;
};

// Reads the environment now. Lower-case names win; the upper-case forms count
// too, except HTTP_PROXY (a CGI program may find a client header there).
SystemProxySettings systemProxySettings();

// "host:port" of a proxy variable's value: the scheme, any user name and
// password, and the path are dropped ("http://u:p@proxy:3128/" gives
// "proxy:3128"). Empty for an empty value.
QString proxyHostPort(const QString &value);

} // namespace qx::platform
