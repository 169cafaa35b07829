/*
 * JyxURL over the URL Standard's parser (support/url): the record it gives
 * taken into the URL's parts, serialisation, and the scheme table.
 */
#include "support/jyxurl.h"

#include "support/charclass.h"
#include "support/fileurls.h"
#include "support/stringarraystoreexw.h"
#include "support/url/urldescription.h"
#include "support/url/urlhost.h"

#include <string>
#include <vector>

namespace {

namespace url = qx::support::url;

// The scheme names of every URL, interned: a URL points at its pooled
// scheme. Emptied with the other global pools at shutdown.
GlobalStringPool &schemePool()
{
    // The pool is built on the first call, and later calls get the same one, which is what lets
    // URLs share a pooled scheme text.
    static GlobalStringPool schemes;
    return schemes;
}

const StrStoreW *internURLScheme(const char16_t *name) { return schemePool().internText(name); }

// The schemes of the web and their default ports.
struct KnownScheme {
    // Lower case, and compared exactly by both lookups below, so "HTTP" matches no entry.
    std::u16string_view name;
    const char16_t *defaultPort;  // null: none
};

constexpr KnownScheme kKnownSchemes[] = {
    {u"http", u"80"}, {u"https", u"443"}, {u"ftp", u"21"}, {u"file", nullptr},
    {u"gopher", u"70"}, {u"ws", u"80"}, {u"wss", u"443"},
};

// Widens byte by byte, so the text must be ASCII: a UTF-8 sequence would turn into several
// unrelated units instead of one character.
std::u16string fromAscii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

void setAscii(StrStoreW &out, std::string_view text)
{
    const std::u16string wide = fromAscii(text);
    out.setStringAndStringLength_NoTerminatingNull(wide.data(), uint32_t(wide.size()));
}

// The text as scalar values: a surrogate pair is one, a lone surrogate U+FFFD.
std::u32string scalarValues(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // For the pair D83D DE00 the sum is 10000 + (3D << 10) + 200 = 1F600 (hex). The extra step
        // of i skips the low half, which would otherwise be read again as a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : char32_t(c));
        }
    }
    return out;
}

// Whether the scheme the input starts with holds upper-case letters.
bool schemeWritten(std::u16string_view text, bool &upperCase)
{
    // Leading spaces and control characters are passed over before the scheme is looked for.
    // upperCase means something only when the result is true, that is, when a colon ends the
    // scheme.
    size_t i = 0;
    while (i < text.size() && text[i] <= u' ')
        ++i;
    if (i >= text.size() || !qx::support::isAsciiLetter(text[i]))
        return false;
    upperCase = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u':')
            return true;
        // A character no scheme can hold, met before the colon, means that no scheme was written:
        // "a/b:c" stops at the slash.
        if (!(qx::support::isAsciiLetter(c) || qx::support::isDecimalDigit(c) || c == u'+' || c == u'-' || c == u'.'))
            return false;
        upperCase = upperCase || (c >= u'A' && c <= u'Z');
    }
    return false;
}

} // namespace

JyxURL::JyxURL() = default;
JyxURL::~JyxURL() = default;

const StrStoreW *JyxURL::getHostToWrite() const noexcept
{
    const StrStoreW *other = part(kHostToWrite);
    return other ? other : part(kHost);
}

const PointerArrayManagerT<StrStoreW> *JyxURL::getPath() const noexcept
{
    return hasPath ? &path : nullptr;
}

// Null goes back to the parsed host, while an empty text counts as present and replaces it. Call
// this after parse(), since the reset there drops the override.
void JyxURL::setHostToWrite(const char16_t *text)
{
    if (!text) {
        clearPart(kHostToWrite);
        return;
    }
    setPresent(kHostToWrite).setString(text);
}

// Old text is cleared only when the part goes from absent to present. A part that already exists
// keeps its text, so the caller has to overwrite it.
StrStoreW &JyxURL::setPresent(Part which)
{
    if (!(present & (1u << which))) {
        present |= 1u << which;
        parts[which].clear();
    }
    return parts[which];
}

void JyxURL::clearPart(Part which) noexcept
{
    present &= ~(1u << which);
    parts[which].clear();
}

// The store is created with the first message, so getMessages() stays null for a URL without any.
void JyxURL::addMessage(const char16_t *text)
{
    if (!messages)
        messages = std::make_unique<ErrorStoreW>();
    messages->addError(0, text);
}

// Keeps the caller's kNoWindowsPath and drops the flags that a parse sets. The record goes too, so
// this URL can't serve as a base until it has been parsed again.
void JyxURL::reset()
{
    flags &= kNoWindowsPath;
    messages.reset();
    for (uint32_t i = 0; i < kPartCount; ++i)
        parts[i].clear();
    present = 0;
    scheme = nullptr;
    path.clear();
    hasPath = false;
    parsed = 0;
    record.clear();
}

// Sets what the record has and clears nothing, so it relies on the reset() at the start of
// parse(). It also runs after a failed parse, to keep the parts read so far.
void JyxURL::takeRecord(std::u16string_view input)
{
    if (!record.scheme.empty())
        scheme = internURLScheme(fromAscii(record.scheme).c_str());
    // Letter case is taken from the input text and not from the record. A relative input has no
    // scheme of its own, so it leaves the flag unset even when the base supplies one.
    bool upperCase = false;
    if (schemeWritten(input, upperCase) && upperCase)
        flags |= kSchemeUpperCase;
    if (record.special())
        flags |= kRelativeScheme;
    // A host may be present and empty. serialize() tests presence, so it still writes "//" for
    // such a URL.
    if (record.hasHost())
        setAscii(setPresent(kHost), record.host);
    // A negative port stands for none; port 0 is a real value and is kept.
    if (record.port >= 0)
        setAscii(setPresent(kPort), std::to_string(record.port));
    if (!record.username.empty())
        setAscii(setPresent(kUserName), record.username);
    if (!record.password.empty())
        setAscii(setPresent(kPassword), record.password);
    // An opaque path is a single text held in the first element. hasPath stays false here, so
    // getPath() gives null and serialize() writes the scheme data instead.
    if (record.opaquePath) {
        setAscii(setPresent(kSchemeData), record.path.empty() ? std::string() : record.path[0]);
    } else {
        hasPath = true;
        path.updateArrayLength(uint32_t(record.path.size()));
        for (const std::string &segment : record.path) {
            auto item = std::make_unique<StrStoreW>();
            setAscii(*item, segment);
            path.appendPointer(item.release());
        }
    }
    // Presence comes from the record's own bool, because an empty query differs from none: a
    // trailing "?" has to come back when the URL is written.
    if (record.hasQuery)
        setAscii(setPresent(kQuery), record.query);
    if (record.hasFragment)
        setAscii(setPresent(kFragment), record.fragment);
}

int JyxURL::parse(const char16_t *input, const JyxURL *base)
{
    if (base == this)
        base = nullptr;  // its parts are about to be reset
    reset();
    if (!input)
        return 0;
    // A base that failed to parse may hold half a record, so the input is parsed as if no base had
    // been given.
    if (base && base->parsed != 1)
        base = nullptr;
    std::u16string_view text(input);

    // Declared outside the block because text may view its buffer until takeRecord() has run.
    StrStoreW fileURL;
    if (!(flags & kNoWindowsPath)) {
        // A colon in second place is not enough, a backslash must occur as well: "C:\x" is tried
        // as a path, while "C:/x" goes to the parser as written.
        const bool drivePath = text.size() >= 2 && text[1] == u':' && text.find(u'\\') != std::u16string_view::npos;
        const bool uncPath = text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\';
        if ((drivePath || uncPath) && fileURLFromPath(fileURL, text))
            text = fileURL.view();
    }

    std::vector<url::Issue> issues;
    const bool ok = url::parse(scalarValues(text), base ? &base->record : nullptr, record, &issues);
    // Issues are described after the parse because the wording takes the scheme from the finished
    // record.
    for (const url::Issue &issue : issues) {
        addMessage(url::describe(issue, record.scheme).c_str());
        if (issue.error == url::Error::InvalidCredentials)
            flags |= kAtSeen;
    }
    takeRecord(text);
    parsed = ok ? 1 : 0;
    return parsed;
}

StrStoreW &JyxURL::serialize(StrStoreW &out, uint32_t options) const
{
    out.clear();
    if (scheme)
        out.append(*scheme);
    out.append(u':');
    const StrStoreW *hostText = (options & kWriteHost) ? getHost() : getHostToWrite();
    // User name, password and port are written only along with a host. A host to write therefore
    // has no effect on a URL that has no host of its own.
    if (getHost()) {
        out.append(u"//");
        const StrStoreW *user = getUserName();
        const StrStoreW *password = getPassword();
        if (user || password) {
            if (user)
                out.append(*user);
            if (password) {
                out.append(u':');
                out.append(*password);
            }
            out.append(u'@');
        }
        // A host to write given as an IPv6 address is written as the parser writes one.
        std::string normal;
        url::HostKind kind = url::HostKind::None;
        // A bracketed text that parseHost() refuses falls through and is written as it stands.
        const std::u16string_view written = hostText ? hostText->view() : std::u16string_view();
        if (!written.empty() && written.front() == u'[' &&
            url::parseHost(scalarValues(written), true, kind, normal, nullptr))
            out.append(fromAscii(normal).c_str());
        else if (hostText)
            out.append(*hostText);
        if (const StrStoreW *portText = getPort()) {
            out.append(u':');
            out.append(*portText);
        }
    }
    if (hasPath) {
        // Without a host, a path that begins with an empty segment would come out as "//x" and be
        // read back as a host. The "/." in front prevents that: segments "" and "x" give "/.//x".
        if (!getHost() && path.inarray > 1 && path.items[0]->isEmpty())
            out.append(u"/.");
        // The slash goes before the segment, so a trailing empty one gives the closing slash: "a"
        // and "" become "/a/".
        for (uint32_t i = 0; i < path.inarray; ++i) {
            out.append(u'/');
            out.append(*path.items[i]);
        }
    } else if (const StrStoreW *data = getSchemeData()) {
        out.append(*data);
    }
    if (!(options & kWithoutQuery)) {
        if (const StrStoreW *q = getQuery()) {
            out.append(u'?');
            out.append(*q);
        }
    }
    if (!(options & kWithoutFragment)) {
        if (const StrStoreW *f = getFragment()) {
            out.append(u'#');
            out.append(*f);
        }
    }
    return out;
}

bool beginsWithKnownScheme(const char16_t *text) noexcept
{
    if (!text || !qx::support::isAsciiLetter(text[0]))
        return false;
    // "https:" matches all of "http" but has "s" where the colon should be, so the search goes on
    // to the "https" entry. The comparison cannot run past the end of text, since its NUL differs
    // from any letter of a name.
    for (const KnownScheme &s : kKnownSchemes) {
        size_t i = 0;
        while (i < s.name.size() && text[i] == s.name[i])
            ++i;
        if (i == s.name.size() && text[i] == u':')
            return true;
    }
    return false;
}

// The result points at a string literal, so it stays valid and must not be freed.
const char16_t *getDefaultPort(std::u16string_view scheme) noexcept
{
    for (const KnownScheme &s : kKnownSchemes)
        if (s.name == scheme)
            return s.defaultPort;
    return nullptr;
}

int resolveLinkAgainstTargetURL(StrStoreW &link, const char16_t *targetURL)
{
    JyxURL base;
    if (base.parse(targetURL, nullptr) != 1)
        return 0;
    JyxURL url;
    if (url.parse(link, &base) != 1)
        return 0;
    // Written to a separate store and swapped in last, so link keeps its text on both failure
    // returns.
    StrStoreW resolved;
    url.serialize(resolved);
    link.swap(resolved);
    return 1;
}
