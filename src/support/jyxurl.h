/*
 * JyxURL: a URL parsed into its parts, optionally against a base URL, and
 * written back in canonical form. The parsing is the URL Standard's basic
 * URL parser (support/url, which the engine's checks share), UTF-8, no
 * state override; each of its validation errors adds a message to the URL's
 * messages and the parse goes on; its failures end the parse with 0.
 *
 * Beside the standard: a Windows path ("C:\x", "\\server\share") is made a
 * file URL first unless kNoWindowsPath is set; a URL without a host has
 * its opaque path as scheme data.
 *
 * Scheme names are interned in a process-wide pool (a GlobalStringPool with
 * its lock), so a URL only points at its scheme; pooled names live until the
 * global pools are emptied at shutdown. A JyxURL belongs to one thread at a
 * time.
 */
#pragma once

#include "support/errorstorew.h"
#include "support/pointerarraymanager.h"
#include "support/strstorew.h"
#include "support/url/urlrecord.h"

#include <cstdint>
#include <memory>
#include <string_view>

class JyxURL {
public:
    // Flag bits.
    static constexpr uint32_t kRelativeScheme = 0x1;     // the scheme is special ("http", "file"...)
    static constexpr uint32_t kAtSeen = 0x2;             // an "@" was seen in the authority
    static constexpr uint32_t kNoWindowsPath = 0x8;      // set by the caller: no path-to-URL step
    static constexpr uint32_t kSchemeUpperCase = 0x10;   // the scheme held upper-case letters

    // serialize() options.
    static constexpr uint32_t kWithoutFragment = 0x1;
    static constexpr uint32_t kWithoutQuery = 0x2;
    static constexpr uint32_t kWriteHost = 0x4;          // the host, not the host to write

    JyxURL();
    ~JyxURL();
    JyxURL(const JyxURL &) = delete;
    JyxURL &operator=(const JyxURL &) = delete;

    // Parses input (read up to its NUL) against base (null: none). 1 when the
    // URL was parsed (validation messages may stand in getMessages()), 0 on
    // failure (the parts read so far stay; getMessages() says why). All parts
    // are reset first; null input gives 0; a base whose own parse failed, or
    // this URL itself, counts as no base. Unless kNoWindowsPath is set, a
    // Windows path ("C:\x", "\\server\share") becomes a file URL first.
    int parse(const char16_t *input, const JyxURL *base);
    int parse(const StrStoreW &input, const JyxURL *base) { return parse(input.getString(), base); }

    // Writes the URL in canonical form into out and returns it. Options:
    // kWithoutFragment, kWithoutQuery, kWriteHost.
    StrStoreW &serialize(StrStoreW &out, uint32_t options = 0) const;

    // Empties every part and the messages; keeps kNoWindowsPath.
    void reset();

    // 1 after a successful parse, 0 after a failed one or before any parse.
    int parseResult() const noexcept { return parsed; }

    uint32_t getFlags() const noexcept { return flags; }
    void setFlags(uint32_t value) noexcept { flags = value; }

    // The parts; null when absent (the port also when it is the scheme's
    // default). Owned by the URL (the scheme by the pool) and valid until the
    // next parse or reset.
    const StrStoreW *getScheme() const noexcept { return scheme; }
    const StrStoreW *getHost() const noexcept { return part(kHost); }
    const StrStoreW *getHostToWrite() const noexcept;
    const StrStoreW *getPort() const noexcept { return part(kPort); }
    const StrStoreW *getSchemeData() const noexcept { return part(kSchemeData); }
    const StrStoreW *getUserName() const noexcept { return part(kUserName); }
    const StrStoreW *getPassword() const noexcept { return part(kPassword); }
    const StrStoreW *getQuery() const noexcept { return part(kQuery); }
    const StrStoreW *getFragment() const noexcept { return part(kFragment); }
    // The path segments in order; null when the URL has scheme data instead.
    const PointerArrayManagerT<StrStoreW> *getPath() const noexcept;
    // The validation and failure messages, null when there are none.
    const ErrorStoreW *getMessages() const noexcept { return messages.get(); }

    // Another host text to write instead of the host (null: the host).
    void setHostToWrite(const char16_t *text);

private:
    enum Part : uint32_t {
        kHost = 0, kPort, kSchemeData, kUserName, kPassword, kQuery, kFragment, kHostToWrite, kPartCount
    };

    const StrStoreW *part(Part which) const noexcept { return (present & (1u << which)) ? &parts[which] : nullptr; }
    StrStoreW &setPresent(Part which);
    void clearPart(Part which) noexcept;
    void addMessage(const char16_t *text);
    // The parts from the standard's record.
    void takeRecord(std::u16string_view input);

    uint32_t flags = 0;
    std::unique_ptr<ErrorStoreW> messages;
    // Parts kept in place; a bit in `present` says which exist, so a URL
    // parsed again reuses their buffers.
    StrStoreW_NoPreAlloc parts[kPartCount];
    uint32_t present = 0;
    const StrStoreW *scheme = nullptr;  // pooled, never freed here
    PointerArrayManagerT<StrStoreW> path;  // meaningful while hasPath
    bool hasPath = false;
    int parsed = 0;
    qx::support::url::Record record;  // what the parser gave, a base for others
};

// True when text starts with a letter and with a scheme name of the web
// ("http", "https", "ftp", "file", "gopher", "ws", "wss") directly followed
// by ":".
bool beginsWithKnownScheme(const char16_t *text) noexcept;

// The default port of such a scheme ("80" for "http"), null for any other
// scheme and for "file".
const char16_t *getDefaultPort(std::u16string_view scheme) noexcept;

// Parses targetURL as the base and replaces link by its serialised
// resolution: 1 on success; 0 when the base or the link does not parse (the
// link is unchanged).
int resolveLinkAgainstTargetURL(StrStoreW &link, const char16_t *targetURL);
