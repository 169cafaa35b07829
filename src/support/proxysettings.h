/*
 * Proxy settings and request helpers. Before a request is sent its client
 * gets the proxy the validator engine's configuration asks for: none, the
 * proxy given in that configuration, or the user's system proxy (on Linux the
 * *_proxy environment, see platform/systemproxy.h). Also the program's user
 * agent and the POST body.
 */
#pragma once

#include "support/net/jyxhttpclientprops.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>
#include <string_view>

class JyxEngineConfigReader;

// Engine configuration ids read here.
inline constexpr int32_t kEngineIdProxyMode = 4003;
inline constexpr int32_t kEngineIdProxyHost = 7002;
inline constexpr int32_t kEngineIdProxyPort = 7003;
inline constexpr int32_t kEngineIdProxyUser = 7006;
inline constexpr int32_t kEngineIdProxyPassword = 7007;
// Proxy mode bits (id 4003); the system proxy wins when both are set.
inline constexpr int32_t kProxyModeConfigured = 0x1;
inline constexpr int32_t kProxyModeSystem = 0x4;

// The maker's web site, shown in the user agent.
inline constexpr const char16_t *kMakerWebSite = u"https://quillox.example/";

// One proxy taken from a proxy list.
class JyxProxyStoreClass {
public:
    // Reserved; the parser does not fill it.
    std::unique_ptr<StrStoreW> scheme;
    // Null until a host was found.
    std::unique_ptr<StrStoreW> host;
    // -1 while unset, and when the port is not a number from 1 to 65535.
    int32_t port = -1;
};

// Empties the client's proxy host, port, user name and password, then sets
// them from the configuration `configHandle` (below 0: no proxy) as its
// proxy mode says. Reads through `reader` (null: no proxy).
void applyProxySettings(JyxHttpClientProps &client, int32_t configHandle, const JyxEngineConfigReader *reader);
// The same through the installed engine configuration reader.
void applyProxySettings(JyxHttpClientProps &client, int32_t configHandle);

// Picks the entry of a "host:port" or "scheme=host:port;..." list for the
// request URL's scheme (http, also for an empty URL; https; ftp; any other
// scheme gets none) and parses it; without a matching "scheme=" entry the
// first entry without "=" is used. True when a host was found.
bool parseProxyServerList(JyxProxyStoreClass &store, std::u16string_view list, std::u16string_view requestURL);

// Parses the entry "scheme=" (any case) of the list; with an empty scheme the
// first entry that holds no "=".
bool parseProxyEntryForScheme(JyxProxyStoreClass &store, std::u16string_view list, std::u16string_view scheme);

// "host" or "host:port" up to the first ";": false for an empty host or a
// text that is a "scheme=" entry. A port that is not a number leaves it -1.
bool parseProxyHostPort(JyxProxyStoreClass &store, std::u16string_view text);

// True when the no_proxy style list (names separated by "," or blanks, "*"
// for all, ".name" and "name" both covering sub-domains) covers host.
bool hostBypassesProxy(std::u16string_view bypassList, std::u16string_view host);

// getUserAgentString flags.
inline constexpr uint32_t kUserAgentOwn = 0x1;
inline constexpr uint32_t kUserAgentLong = 0x2;

// With kUserAgentOwn the program's user agent ("PYX Quillox Pro 17.04 (site)",
// with kUserAgentLong "PYX Quillox Professional (site)"); otherwise empty.
void getUserAgentString(StrStoreW &out, uint32_t flags);

// setHttpPostData flag: leave the content type as it is.
inline constexpr uint32_t kPostKeepContentType = 0x1;

// Replaces the client's POST body by the text's UTF-8 bytes (null text: no
// body) and, unless kPostKeepContentType, sets the content type to
// "application/x-www-form-urlencoded".
void setHttpPostData(JyxHttpClientProps &client, const char16_t *text, uint32_t flags);
