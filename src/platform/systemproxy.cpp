/*
 * The user's proxy settings from the environment.
 */
#include "platform/systemproxy.h"

#include <QByteArray>
#include <QtGlobal>

namespace qx::platform {

namespace {

struct ProxyVariable {
    const char *scheme;
    const char *lower;
    const char *upper;  // null: the upper-case name is not honoured
};

// The order here is the order of the entries in the server list.
constexpr ProxyVariable kProxyVariables[] = {
    {"http", "http_proxy", nullptr},
    {"https", "https_proxy", "HTTPS_PROXY"},
    {"ftp", "ftp_proxy", "FTP_PROXY"},
};

QString variable(const char *lower, const char *upper)
{
    QString value = qEnvironmentVariable(lower).trimmed();
    // A lower-case variable holding only blanks counts as unset, so the upper-case one is still
    // tried.
    if (value.isEmpty() && upper)
        value = qEnvironmentVariable(upper).trimmed();
    return value;
}

} // namespace

// The order of the cuts matters: the scheme goes first because its "//" would otherwise be taken
// for the start of the path, and the path goes before the search for "@" so that one inside it is
// not mistaken for the end of the login.
QString proxyHostPort(const QString &value)
{
    QString text = value.trimmed();
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        text.remove(0, schemeEnd + 3);
    const qsizetype pathStart = text.indexOf(QLatin1Char('/'));
    if (pathStart >= 0)
        text.truncate(pathStart);
    // The last "@" counts, so "u:p@x@proxy:3128" still gives "proxy:3128".
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        text.remove(0, at + 1);
    return text;
}

SystemProxySettings systemProxySettings()
{
    SystemProxySettings settings;
    for (const ProxyVariable &v : kProxyVariables) {
        const QString hostPort = proxyHostPort(variable(v.lower, v.upper));
        if (hostPort.isEmpty())
            continue;
        if (!settings.server.isEmpty())
            settings.server += QLatin1Char(';');
        settings.server += QLatin1String(v.scheme) + QLatin1Char('=') + hostPort;
    }
    // Only a usable server turns this on; a no_proxy list alone leaves it false.
    settings.enabled = !settings.server.isEmpty();
    settings.bypass = variable("no_proxy", "NO_PROXY");
    return settings;
}

} // namespace qx::platform
