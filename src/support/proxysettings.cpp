/*
 * Proxy selection, the user agent and the POST body.
 */
#include "support/proxysettings.h"

#include "platform/systemproxy.h"
#include "support/asciitext.h"
#include "support/engineconfigreader.h"
#include "support/jyxurl.h"
#include "support/textcompare.h"

#include <QString>

namespace {

// Fills an HTTP client's properties before a request: proxy, user agent and POST body. The proxy
// path first clears the client's four proxy fields, then reads the mode from the configuration and
// takes either the system's proxy list or the configured host and port. A system list is parsed
// into a temporary store, and the client is changed only after host, port and bypass list have
// been checked. Any check that fails therefore leaves the request without a proxy rather than with
// a partial one.
constexpr const char16_t *kUserAgentShort = u"PYX Quillox Pro 17.04";
constexpr const char16_t *kUserAgentLongText = u"PYX Quillox Professional";
constexpr const char16_t *kFormContentType = u"application/x-www-form-urlencoded";

using qx::support::equalsNoCase;
using qx::support::ascii::startsWithNoCase;

std::u16string_view trimmed(std::u16string_view text) noexcept
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return text;
}

// The proxy key of a request URL: "http" (also for an empty URL), "https",
// "ftp", or empty for any other scheme.
std::u16string_view schemeKey(std::u16string_view url) noexcept
{
    // The colon keeps the schemes apart: "https:" doesn't start with "http:".
    if (url.empty() || startsWithNoCase(url, u"http:"))
        return u"http";
    if (startsWithNoCase(url, u"https:"))
        return u"https";
    if (startsWithNoCase(url, u"ftp:"))
        return u"ftp";
    return {};
}

void clearProxy(JyxHttpClientProps &client)
{
    client.proxy.clear();
    client.proxyPort.clear();
    client.proxyUsername.clear();
    client.proxyPassword.clear();
}

// The host of a URL as the URL parser gives it, empty when it has none.
StrStoreW hostOf(std::u16string_view url)
{
    StrStoreW text;
    text.setStringAndStringLength_NoTerminatingNull(url.data(), uint32_t(url.size()));
    JyxURL parsed;
    parsed.setFlags(JyxURL::kNoWindowsPath);
    // The host belongs to the local parser object, so it is copied before that object goes away.
    if (parsed.parse(text, nullptr) == 1 && parsed.getHost())
        return StrStoreW(*parsed.getHost());
    return StrStoreW();
}

// Relies on the caller having cleared the proxy fields: each early return then means a direct
// connection, and the user name and password stay empty, since none is set here.
void applySystemProxy(JyxHttpClientProps &client)
{
    const qx::platform::SystemProxySettings system = qx::platform::systemProxySettings();
    if (!system.enabled || system.server.isEmpty())
        return;
    const StrStoreW list(system.server);
    JyxProxyStoreClass store;
    if (!parseProxyServerList(store, list.view(), client.url.view()))
        return;
    // A host without a usable port is dropped too, because no default port is assumed: "proxy"
    // alone leaves port at -1.
    if (!store.host || store.host->isEmpty() || store.port < 0)
        return;
    const StrStoreW bypass(system.bypass);
    if (!bypass.isEmpty() && hostBypassesProxy(bypass.view(), hostOf(client.url.view()).view()))
        return;
    client.proxy = *store.host;
    client.proxyPort.setQString(QString::number(store.port));
}

void applyConfiguredProxy(JyxHttpClientProps &client, int32_t handle, const JyxEngineConfigReader &reader)
{
    StrStoreW host, port, user, password;
    // The results of these reads aren't checked; a missing host or port is caught below by the
    // empty text or the negative port number.
    reader.getString(handle, kEngineIdProxyHost, host);
    reader.getString(handle, kEngineIdProxyPort, port);
    reader.getString(handle, kEngineIdProxyUser, user);
    reader.getString(handle, kEngineIdProxyPassword, password);
    // A port that is not a port number would make every request fail.
    const int portNumber = parseProxyPortText(port.view());
    if (host.isEmpty() || portNumber < 0)
        return;
    client.proxy = host;
    client.proxyPort.setQString(QString::number(portNumber));
    client.proxyUsername = user;
    client.proxyPassword = password;
}

} // namespace

void applyProxySettings(JyxHttpClientProps &client, int32_t configHandle, const JyxEngineConfigReader *reader)
{
    // Clearing comes first so that a client used again can't keep the proxy or password of an
    // earlier request when a later step returns early.
    clearProxy(client);
    if (configHandle < 0 || !reader)
        return;
    int32_t mode = 0;
    if (!reader->getInteger(configHandle, kEngineIdProxyMode, mode))
        return;
    // The choice is final: if the system mode yields no proxy, the configured one is not tried. A
    // mode with neither bit, such as 2, leaves the proxy cleared.
    if (mode & kProxyModeSystem)
        applySystemProxy(client);
    else if (mode & kProxyModeConfigured)
        applyConfiguredProxy(client, configHandle, *reader);
}

void applyProxySettings(JyxHttpClientProps &client, int32_t configHandle)
{
    applyProxySettings(client, configHandle, engineConfigReader());
}

bool parseProxyHostPort(JyxProxyStoreClass &store, std::u16string_view text)
{
    // The first separator decides how the text is read: "http=proxy:8080" stops at "=" and is
    // refused, while "proxy:8080;x=y" stops at ":" and gives proxy and 8080.
    const size_t stop = text.find_first_of(u":;=");
    if (stop != std::u16string_view::npos && text[stop] == u'=')
        return false;
    const std::u16string_view host = trimmed(text.substr(0, stop));
    if (host.empty())
        return false;
    store.host = std::make_unique<StrStoreW>();
    store.host->setStringAndStringLength_NoTerminatingNull(host.data(), uint32_t(host.size()));
    // Without a colon store.port isn't touched, so pass a fresh store if -1 is to mean "no port".
    if (stop != std::u16string_view::npos && text[stop] == u':') {
        std::u16string_view port = text.substr(stop + 1);
        port = port.substr(0, port.find(u';'));
        store.port = parseProxyPortText(port);
    }
    return true;
}

bool parseProxyEntryForScheme(JyxProxyStoreClass &store, std::u16string_view list, std::u16string_view scheme)
{
    size_t start = 0;
    // With "<=" an empty list still gets one pass, with an empty entry that matches nothing; start
    // then becomes size + 1 and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == std::u16string_view::npos)
            end = list.size();
        const std::u16string_view entry = trimmed(list.substr(start, end - start));
        const size_t equals = entry.find(u'=');
        if (scheme.empty()) {
            if (equals == std::u16string_view::npos && !entry.empty())
                return parseProxyHostPort(store, entry);
        } else if (equals != std::u16string_view::npos && equalsNoCase(trimmed(entry.substr(0, equals)), scheme)) {
            // The first matching entry decides, even when its host is empty; later entries of the
            // same scheme aren't looked at.
            return parseProxyHostPort(store, entry.substr(equals + 1));
        }
        start = end + 1;
    }
    return false;
}

bool parseProxyServerList(JyxProxyStoreClass &store, std::u16string_view list, std::u16string_view requestURL)
{
    // A list with neither separator is one proxy for every URL, so the scheme isn't checked.
    if (list.find_first_of(u";=") == std::u16string_view::npos)
        return parseProxyHostPort(store, list);
    const std::u16string_view key = schemeKey(requestURL);
    if (key.empty())
        return false;
    if (parseProxyEntryForScheme(store, list, key))
        return true;
    return parseProxyEntryForScheme(store, list, {});
}

bool hostBypassesProxy(std::u16string_view bypassList, std::u16string_view host)
{
    // An IPv6 host loses its brackets, as the entries do below, so both sides compare as "::1".
    if (host.size() >= 2 && host.front() == u'[' && host.back() == u']')
        host = host.substr(1, host.size() - 2);
    if (host.empty())
        return false;
    size_t start = 0;
    while (start < bypassList.size()) {
        size_t end = bypassList.find_first_of(u", \t", start);
        if (end == std::u16string_view::npos)
            end = bypassList.size();
        std::u16string_view entry = bypassList.substr(start, end - start);
        start = end + 1;
        if (entry == u"*")
            return true;
        // "[::1]:8080" has "]" at index 4, so three characters from index 1 remain: "::1". Without
        // "]" the rest of the entry is taken.
        if (!entry.empty() && entry.front() == u'[') {
            entry = entry.substr(1, entry.find(u']') == std::u16string_view::npos ? entry.size() - 1
                                                                                  : entry.find(u']') - 1);
        } else if (entry.find(u':') != std::u16string_view::npos && entry.find(u':') == entry.rfind(u':')) {
            entry = entry.substr(0, entry.find(u':'));  // "name:port"
        }
        while (!entry.empty() && entry.front() == u'.')
            entry.remove_prefix(1);
        if (entry.empty())
            continue;
        if (equalsNoCase(host, entry))
            return true;
        // The dot check keeps matches on label borders: for "example.com", "a.example.com" has a
        // dot at index 1 and matches, but "badexample.com" has "d" at index 2 and doesn't.
        if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == u'.'
            && equalsNoCase(host.substr(host.size() - entry.size()), entry))
            return true;
    }
    return false;
}

void getUserAgentString(StrStoreW &out, uint32_t flags)
{
    out.clear();
    if (!(flags & kUserAgentOwn))
        return;
    out.setString((flags & kUserAgentLong) ? kUserAgentLongText : kUserAgentShort);
    out.append(u" (");
    out.append(kMakerWebSite);
    out.append(u')');
}

void setHttpPostData(JyxHttpClientProps &client, const char16_t *text, uint32_t flags)
{
    // Null text ends here with the content type unchanged, while an empty text still creates an
    // empty body.
    client.sendStream.reset();
    if (!text)
        return;
    client.sendStream = std::make_unique<QByteArray>(QString::fromUtf16(text).toUtf8());
    if (!(flags & kPostKeepContentType))
        client.contentTypePost.setString(kFormContentType);
}
