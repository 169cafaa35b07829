/*
 * The URL parser's state machine, serialisation and the scheme table.
 */
#include "support/jyxurl.h"

#include "support/charclass.h"
#include "support/hostnames.h"
#include "support/textcompare.h"
#include "support/urlcodepoints.h"
#include "support/stringarraystoreexw.h"

#include <string>

namespace {

// The scheme names of every URL, interned: a URL points at its pooled
// scheme. Emptied with the other global pools at shutdown.
GlobalStringPool &schemePool()
{
    static GlobalStringPool schemes;
    return schemes;
}

const StrStoreW *internURLScheme(const char16_t *name) { return schemePool().internText(name); }

// Relative schemes and their default ports.
struct RelativeScheme {
    std::u16string_view name;
    const char16_t *defaultPort;  // null: none
};

constexpr RelativeScheme kRelativeSchemes[] = {
    {u"http", u"80"}, {u"https", u"443"}, {u"ftp", u"21"}, {u"file", nullptr},
    {u"gopher", u"70"}, {u"ws", u"80"}, {u"wss", u"443"},
};

const RelativeScheme *findRelativeScheme(std::u16string_view name) noexcept
{
    for (const RelativeScheme &s : kRelativeSchemes) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

// Validation and failure messages.
namespace msg {
constexpr const char16_t *kCantGetScheme = u"can't get scheme";
constexpr const char16_t *kErrorGettingScheme = u"error getting scheme";
constexpr const char16_t *kNoBase = u"base URL not available so can't compute URL";
constexpr const char16_t *kBaseNotRelative = u"base URL is not a relative scheme so can't compute URL";
constexpr const char16_t *kBaseNotAvailable = u"base URL not available";
constexpr const char16_t *kBackslash = u"invalid backslash ('\\') character (should be '/')";
constexpr const char16_t *kMissingSlashes = u"missing //";
constexpr const char16_t *kMissingFirstSlash = u"missing first '/' in authority";
constexpr const char16_t *kMissingSecondSlash = u"missing second '/' in authority";
constexpr const char16_t *kBadSlashInAuthority = u"encountered bad '/' or '\\' character in authority";
constexpr const char16_t *kExtraAt = u"extra '@' in authority";
constexpr const char16_t *kTabInAuthority = u"invalid TAB, LF, or CR character in authority";
constexpr const char16_t *kInvalidCharacter = u"invalid character";
constexpr const char16_t *kBadPercentInAuthority = u"bad '%' encoding sequence in authority";
constexpr const char16_t *kTabInFileHost = u"invalid TAB, LF, or CR character in file host";
constexpr const char16_t *kTabInHostname = u"invalid TAB, LF, or CR character in hostname";
constexpr const char16_t *kTabInPort = u"invalid TAB, LF, or CR character in port";
constexpr const char16_t *kBadPort = u"invalid character in port; fatal error";
constexpr const char16_t *kBackslashAtPathStart = u"invalid '\\' character at start of relative path (should be '/')";
constexpr const char16_t *kTabInPath = u"invalid TAB, LF, or CR character in path";
constexpr const char16_t *kBackslashInPath = u"invalid backslash ('\\') character in path (should be '/')";
constexpr const char16_t *kSpaceInPath = u"invalid space character(s) in path (use %20 for a space character)";
constexpr const char16_t *kUrlCharInPath = u"invalid URL character in path";
constexpr const char16_t *kBadPercentInPath = u"bad '%' encoding sequence in path";
constexpr const char16_t *kSpaceInSchemeData =
    u"invalid space character(s) in scheme data section (use %20 for a space character)";
constexpr const char16_t *kCharsInSchemeData = u"invalid character(s) in scheme data section";
constexpr const char16_t *kBadPercentInSchemeData = u"bad '%' encoding sequence in scheme data section";
constexpr const char16_t *kTabInQuery = u"invalid TAB, LF, or CR character in query";
constexpr const char16_t *kSpaceInMailtoQuery = u"invalid space character(s) in query (encode space characters as %20)";
constexpr const char16_t *kSpaceInQuery =
    u"invalid space character(s) in query (encode space characters as %20 or '+')";
constexpr const char16_t *kUrlCharsInQuery = u"invalid URL character(s) in query";
constexpr const char16_t *kBadPercentInQuery = u"bad '%' encoding sequence in query";
constexpr const char16_t *kTabInFragment = u"invalid TAB, LF, or CR character(s) in fragment";
constexpr const char16_t *kUrlCharsInFragment = u"invalid URL character(s) in fragment";
constexpr const char16_t *kBadPercentInFragment = u"bad '%' encoding sequence in fragment";
} // namespace msg

// "invalid '" + ch + "' character in " + where.
void addCharacterMessage(StrStoreW &out, char16_t ch, const char16_t *where)
{
    out.setString(u"invalid '");
    out.append(ch);
    out.append(u"' character in ");
    out.append(where);
}

constexpr int kEof = -1;

// The parser reads ints so that kEof stands apart from every code unit.
constexpr bool isAsciiAlpha(int c) noexcept { return c >= 0 && qx::support::isAsciiLetter(char16_t(c)); }
constexpr bool isAsciiDigit(int c) noexcept { return c >= 0 && qx::support::isDecimalDigit(char16_t(c)); }
constexpr bool isTabOrNewline(int c) noexcept { return c == u'\t' || c == u'\n' || c == u'\r'; }
constexpr bool isSlash(int c) noexcept { return c == u'/' || c == u'\\'; }
constexpr bool isDelimiter(int c) noexcept
{
    return c == kEof || c == u'/' || c == u'\\' || c == u'?' || c == u'#';
}
// Printable ASCII that is not a URL code point: named in the path and
// scheme data messages.
constexpr bool isNamedAscii(int c) noexcept { return c > 0x20 && c < 0x7F; }

// The query's bytes that stay as they are: "!", "$" to ";", "=", "?" to "_"
// and "a" to "~".
constexpr bool keptInQuery(unsigned char b) noexcept
{
    return b == '!' || (b >= '$' && b <= ';') || b == '=' || (b >= '?' && b <= '_') || (b >= 'a' && b <= '~');
}

void appendEncodedQuery(StrStoreW &out, std::u16string_view text)
{
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    for (size_t i = 0; i < text.size();) {
        int units = 1;
        const char32_t cp = codePointAt(text, i, units);
        i += size_t(units);
        if (cp < 0x80) {
            if (keptInQuery(static_cast<unsigned char>(cp))) {
                out.append(char16_t(cp));
            } else {
                const char16_t escape[3] = {u'%', hex[cp >> 4], hex[cp & 0xF]};
                out.append(escape, 3);
            }
            continue;
        }
        // Non-ASCII: every UTF-8 byte is escaped.
        percentEncodeCodePoint(cp, out, true);
    }
}

// ASCII characters that a state copies unchanged and without a message, so
// a run of them is copied at once.
enum PlainIn : uint8_t { kPlainInPath = 1, kPlainInQuery = 2, kPlainInFragment = 4, kPlainInSchemeData = 8 };

struct PlainTable {
    uint8_t bits[128] = {};
    constexpr PlainTable()
    {
        for (int c = 0; c < 128; ++c) {
            const bool codePoint = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                   || std::u16string_view(u"!$&'()*+,-./:;=?@_~").find(char16_t(c))
                                          != std::u16string_view::npos;
            if (!codePoint)
                continue;
            if (c != '/' && c != '?' && c != '~')
                bits[c] |= kPlainInPath;
            bits[c] |= kPlainInQuery;
            if (c != '~')
                bits[c] |= kPlainInFragment;
            if (c != '?' && c != '~')
                bits[c] |= kPlainInSchemeData;
        }
    }
};

constexpr PlainTable kPlain;

constexpr bool isPlainIn(int c, uint8_t state) noexcept { return c >= 0 && c < 128 && (kPlain.bits[c] & state); }

} // namespace

// ---- the parser ---------------------------------------------------------------

class JyxURL::Parser {
public:
    enum State {
        kAuthority = 0, kAuthorityFirstSlash = 1, kAuthorityIgnoreSlashes = 2, kAuthoritySecondSlash = 3,
        kFileHost = 4, kFragmentState = 5, kHostState = 6, kHostname = 7, kNoScheme = 8, kPortState = 10,
        kQueryState = 11, kRelative = 12, kRelativeOrAuthority = 13, kRelativePath = 14,
        kRelativePathStart = 15, kRelativeSlash = 16, kSchemeState = 17, kSchemeDataState = 18,
        kSchemeStart = 19,
    };

    Parser(JyxURL &url, std::u16string_view input, const JyxURL *base) : url(url), input(input), base(base) {}

    int run();

private:
    int at(ptrdiff_t i) const noexcept { return i >= 0 && size_t(i) < input.size() ? int(input[size_t(i)]) : kEof; }
    bool remainingStartsWithTwoHex() const noexcept
    {
        return isAsciiHexDigit(char32_t(at(pointer + 1))) && isAsciiHexDigit(char32_t(at(pointer + 2)));
    }
    void message(const char16_t *text) { url.addMessage(text); }
    void messageOnce(bool &given, const char16_t *text)
    {
        if (!given)
            message(text);
        given = true;
    }
    // The code point starting with c at the pointer; moves the pointer onto
    // the low surrogate of a pair so the caller sees one code point.
    char32_t takeCodePoint(int c) noexcept;
    // Reports a code point that a section may not hold as written: a space,
    // a named ASCII character, any other non-URL character, or a '%' that
    // starts no escape.
    void checkSectionCodePoint(char32_t cp, const char16_t *section, const char16_t *spaceMessage,
                               const char16_t *otherMessage, const char16_t *badPercentMessage);
    bool isFile() const noexcept { return url.scheme && url.scheme->view() == u"file"; }
    // Appends the unit at the pointer and the run after it that plain()
    // accepts, and leaves the pointer on the run's last unit.
    template <class Plain>
    void appendRun(StrStoreW &target, Plain plain)
    {
        size_t end = size_t(pointer) + 1;
        while (end < input.size() && plain(input[end]))
            ++end;
        target.append(input.data() + pointer, int(end - size_t(pointer)));
        pointer = ptrdiff_t(end) - 1;
    }
    template <uint8_t State>
    bool appendPlainRun(int c, StrStoreW &target)
    {
        if (!isPlainIn(c, State))
            return false;
        appendRun(target, [](char16_t u) { return isPlainIn(u, State); });
        return true;
    }
    bool parseHostInto(Part which);

    int scheme(int c);
    void schemeData(int c);
    int noScheme();
    int relative(int c);
    void relativeSlash(int c);
    void authority(int c);
    void authorityAt();
    int fileHost(int c);
    int host(int c);
    int port(int c);
    void relativePath(int c);
    void closeSegment(int c);
    void query(int c);
    void fragment(int c);

    JyxURL &url;
    std::u16string_view input;
    const JyxURL *base;
    State state = kSchemeStart;
    ptrdiff_t pointer = 0;
    StrStoreW_NoPreAlloc buffer;
    StrStoreW_NoPreAlloc scratch;
    bool querySpaceGiven = false;
    bool queryCharGiven = false;
    bool fragmentTabGiven = false;
    bool fragmentCharGiven = false;
};

char32_t JyxURL::Parser::takeCodePoint(int c) noexcept
{
    if (c < 0xD800 || c > 0xDBFF)
        return char32_t(c);
    int units = 1;
    const char32_t cp = codePointAt(input, size_t(pointer), units);
    pointer += units - 1;
    return cp;
}

bool JyxURL::Parser::parseHostInto(Part which)
{
    ErrorStoreW hostErrors;
    StrStoreW &out = url.setPresent(which);
    if (parseHost(out, buffer.view(), &hostErrors))
        return true;
    url.clearPart(which);
    if (!url.messages)
        url.messages = std::make_unique<ErrorStoreW>();
    url.messages->addErrorFrom(hostErrors);
    return false;
}

int JyxURL::Parser::run()
{
    for (;;) {
        const int c = at(pointer);
        switch (state) {
        case kSchemeStart:
            if (isAsciiAlpha(c)) {
                if (c < u'a')
                    url.flags |= kSchemeUpperCase;
                buffer.append(char16_t(c | 0x20));
                state = kSchemeState;
            } else {
                state = kNoScheme;
                --pointer;
            }
            break;
        case kSchemeState:
            if (scheme(c) == 0)
                return 0;
            break;
        case kSchemeDataState:
            schemeData(c);
            break;
        case kNoScheme:
            if (noScheme() == 0)
                return 0;
            break;
        case kRelativeOrAuthority:
            if (c == u'/' && at(pointer + 1) == u'/') {
                state = kAuthorityIgnoreSlashes;
                ++pointer;
            } else {
                message(msg::kMissingSlashes);
                state = kRelative;
                --pointer;
            }
            break;
        case kRelative:
            if (relative(c) == 0)
                return 0;
            break;
        case kRelativeSlash:
            relativeSlash(c);
            break;
        case kAuthorityFirstSlash:
            if (c == u'/') {
                state = kAuthoritySecondSlash;
            } else {
                message(msg::kMissingFirstSlash);
                state = kAuthorityIgnoreSlashes;
                --pointer;
            }
            break;
        case kAuthoritySecondSlash:
            if (c == u'/') {
                state = kAuthorityIgnoreSlashes;
            } else {
                message(msg::kMissingSecondSlash);
                state = kAuthorityIgnoreSlashes;
                --pointer;
            }
            break;
        case kAuthorityIgnoreSlashes:
            if (isSlash(c)) {
                message(msg::kBadSlashInAuthority);
            } else {
                state = kAuthority;
                --pointer;
            }
            break;
        case kAuthority:
            authority(c);
            break;
        case kFileHost:
            if (fileHost(c) == 0)
                return 0;
            break;
        case kHostState:
        case kHostname:
            if (host(c) == 0)
                return 0;
            break;
        case kPortState:
            if (port(c) == 0)
                return 0;
            break;
        case kRelativePathStart:
            if (c == u'\\')
                message(msg::kBackslashAtPathStart);
            state = kRelativePath;
            if (!isSlash(c))
                --pointer;
            break;
        case kRelativePath:
            relativePath(c);
            break;
        case kQueryState:
            query(c);
            break;
        case kFragmentState:
            fragment(c);
            break;
        }
        if (pointer >= ptrdiff_t(input.size()))
            return 1;
        ++pointer;
    }
}

int JyxURL::Parser::scheme(int c)
{
    if (isAsciiAlpha(c) || isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.') {
        if (c >= u'A' && c <= u'Z') {
            url.flags |= kSchemeUpperCase;
            c |= 0x20;
        }
        buffer.append(char16_t(c));
        return 1;
    }
    if (c != u':') {
        buffer.clear();
        url.flags &= ~kSchemeUpperCase;
        state = kNoScheme;
        pointer = -1;
        return 1;
    }
    try {
        url.scheme = internURLScheme(buffer.getString());
    } catch (const JyxException &) {
        message(msg::kErrorGettingScheme);
        return 0;
    }
    if (!url.scheme) {
        message(msg::kCantGetScheme);
        return 0;
    }
    buffer.clear();
    if (findRelativeScheme(url.scheme->view()))
        url.flags |= kRelativeScheme;
    if (isFile())
        state = kRelative;
    else if ((url.flags & kRelativeScheme) && base && base->scheme == url.scheme)
        state = kRelativeOrAuthority;
    else if (url.flags & kRelativeScheme)
        state = kAuthorityFirstSlash;
    else
        state = kSchemeDataState;
    return 1;
}

void JyxURL::Parser::schemeData(int c)
{
    if (c == u'?') {
        url.setPresent(kQuery);
        state = kQueryState;
        return;
    }
    if (c == u'#') {
        url.setPresent(kFragment);
        state = kFragmentState;
        return;
    }
    if (c == kEof)
        return;
    if (appendPlainRun<kPlainInSchemeData>(c, url.setPresent(kSchemeData)))
        return;
    const char32_t cp = takeCodePoint(c);
    checkSectionCodePoint(cp, u"scheme data section", msg::kSpaceInSchemeData, msg::kCharsInSchemeData,
                          msg::kBadPercentInSchemeData);
    if (isTabOrNewline(int(cp)))
        return;
    percentEncodeCodePoint(cp, url.setPresent(kSchemeData), true);
}

int JyxURL::Parser::noScheme()
{
    if (!base || !base->scheme) {
        message(msg::kNoBase);
        return 0;
    }
    if (!(base->flags & kRelativeScheme)) {
        message(msg::kBaseNotRelative);
        return 0;
    }
    state = kRelative;
    --pointer;
    return 1;
}

int JyxURL::Parser::relative(int c)
{
    url.flags |= kRelativeScheme;
    if (!isFile()) {
        if (!base) {
            message(msg::kBaseNotAvailable);
            return 0;
        }
        url.scheme = base->scheme;
    }
    auto takeHostPortPath = [&](bool dropLastSegment = false) {
        if (!base)
            return;
        url.copyPartFrom(*base, kHost);
        url.copyPartFrom(*base, kPort);
        url.copyPathFrom(*base, dropLastSegment);
    };
    switch (c) {
    case kEof:
        takeHostPortPath();
        if (base)
            url.copyPartFrom(*base, kQuery);
        return 1;
    case u'\\':
        message(msg::kBackslash);
        [[fallthrough]];
    case u'/':
        state = kRelativeSlash;
        return 1;
    case u'?':
        takeHostPortPath();
        url.setPresent(kQuery);
        state = kQueryState;
        return 1;
    case u'#':
        takeHostPortPath();
        if (base)
            url.copyPartFrom(*base, kQuery);
        url.setPresent(kFragment);
        state = kFragmentState;
        return 1;
    default:
        break;
    }
    const int next = at(pointer + 1);
    const bool drive = isFile() && isAsciiAlpha(c) && (next == u':' || next == u'|') && isDelimiter(at(pointer + 2));
    if (!drive)
        takeHostPortPath(true);
    state = kRelativePath;
    --pointer;
    return 1;
}

void JyxURL::Parser::relativeSlash(int c)
{
    if (isSlash(c)) {
        if (c == u'\\')
            message(msg::kBackslash);
        state = isFile() ? kFileHost : kAuthorityIgnoreSlashes;
        return;
    }
    if (!isFile() && base) {
        url.copyPartFrom(*base, kHost);
        url.copyPartFrom(*base, kPort);
    }
    state = kRelativePath;
    --pointer;
}

void JyxURL::Parser::authority(int c)
{
    if (c == u'@') {
        authorityAt();
        return;
    }
    if (isDelimiter(c)) {
        pointer -= ptrdiff_t(buffer.getStringLength()) + 1;
        buffer.clear();
        state = kHostState;
        return;
    }
    appendRun(buffer, [](char16_t u) { return u != u'@' && !isDelimiter(u); });
}

void JyxURL::Parser::authorityAt()
{
    if (url.flags & kAtSeen) {
        message(msg::kExtraAt);
        buffer.prepend(u"%40");
    }
    url.flags |= kAtSeen;
    const std::u16string_view text = buffer.view();
    for (size_t i = 0; i < text.size();) {
        int units = 1;
        const char32_t cp = codePointAt(text, i, units);
        const size_t at = i;
        i += size_t(units);
        if (isTabOrNewline(int(cp))) {
            message(msg::kTabInAuthority);
            continue;
        }
        if (cp != u'%' && !isURLCodePoint(cp))
            message(msg::kInvalidCharacter);
        if (cp == u'%' && isBadPercentSequence(text, at))
            message(msg::kBadPercentInAuthority);
        if (cp == u':' && !url.getPassword()) {
            url.setPresent(kPassword);
            continue;
        }
        StrStoreW &target = url.getPassword() ? url.parts[kPassword] : url.setPresent(kUserName);
        percentEncodeCodePoint(cp, target, false);
    }
    buffer.clear();
}

int JyxURL::Parser::fileHost(int c)
{
    if (isDelimiter(c)) {
        --pointer;
        const std::u16string_view b = buffer.view();
        if (b.size() == 2 && isAsciiAlpha(b[0]) && (b[1] == u':' || b[1] == u'|')) {
            state = kRelativePath;  // the drive goes on as the first segment
        } else if (b.empty()) {
            state = kRelativePathStart;
        } else {
            if (!parseHostInto(kHost))
                return 0;
            buffer.clear();
            state = kRelativePathStart;
        }
        return 1;
    }
    if (isTabOrNewline(c)) {
        message(msg::kTabInFileHost);
        return 1;
    }
    buffer.append(char16_t(c));
    return 1;
}

int JyxURL::Parser::host(int c)
{
    if (c == u':' && !(url.flags & kInsideBrackets)) {
        if (!parseHostInto(kHost))
            return 0;
        buffer.clear();
        state = kPortState;
        return 1;
    }
    if (isDelimiter(c)) {
        --pointer;
        if (!parseHostInto(kHost))
            return 0;
        buffer.clear();
        state = kRelativePathStart;
        return 1;
    }
    if (isTabOrNewline(c)) {
        message(msg::kTabInHostname);
        return 1;
    }
    if (c == u'[')
        url.flags |= kInsideBrackets;
    else if (c == u']')
        url.flags &= ~kInsideBrackets;
    appendRun(buffer, [](char16_t u) {
        return !isDelimiter(u) && !isTabOrNewline(u) && u != u':' && u != u'[' && u != u']';
    });
    return 1;
}

int JyxURL::Parser::port(int c)
{
    if (isAsciiDigit(c)) {
        buffer.append(char16_t(c));
        return 1;
    }
    if (isDelimiter(c)) {
        std::u16string_view digits = buffer.view();
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove_prefix(1);
        StrStoreW &out = url.setPresent(kPort);
        const RelativeScheme *relative = url.scheme ? findRelativeScheme(url.scheme->view()) : nullptr;
        if (relative && relative->defaultPort && digits == relative->defaultPort)
            out.clear();
        else
            out.setStringAndStringLength_NoTerminatingNull(digits.data(), uint32_t(digits.size()));
        buffer.clear();
        state = kRelativePathStart;
        --pointer;
        return 1;
    }
    if (isTabOrNewline(c)) {
        message(msg::kTabInPort);
        return 1;
    }
    message(msg::kBadPort);
    return 0;
}

void JyxURL::Parser::relativePath(int c)
{
    if (appendPlainRun<kPlainInPath>(c, buffer))
        return;
    if (isDelimiter(c)) {
        closeSegment(c);
        return;
    }
    if (isTabOrNewline(c)) {
        message(msg::kTabInPath);
        return;
    }
    const char32_t cp = takeCodePoint(c);
    checkSectionCodePoint(cp, u"path", msg::kSpaceInPath, msg::kUrlCharInPath, msg::kBadPercentInPath);
    percentEncodeCodePoint(cp, buffer, false);
}

void JyxURL::Parser::closeSegment(int c)
{
    if (c == u'\\')
        message(msg::kBackslashInPath);
    const std::u16string_view b = buffer.view();
    const bool slash = isSlash(c);
    PointerArrayManagerT<StrStoreW> &segments = url.pathForWrite();
    if (b == u".." || qx::support::equalsNoCase(b, u".%2e") || qx::support::equalsNoCase(b, u"%2e.")
        || qx::support::equalsNoCase(b, u"%2e%2e")) {
        if (segments.inarray > 0)
            segments.removePointerAt(segments.inarray - 1);
        if (!slash)
            segments.appendPointer(new StrStoreW(u"", StrStoreW::kExact));
    } else if (b == u"." || qx::support::equalsNoCase(b, u"%2e")) {
        if (!slash)
            segments.appendPointer(new StrStoreW(u"", StrStoreW::kExact));
    } else {
        auto *segment = new StrStoreW(buffer, StrStoreW::kExact);
        if (isFile() && segments.inarray == 0 && b.size() == 2 && isAsciiAlpha(b[0]) && b[1] == u'|')
            segment->getBuffer()[1] = u':';
        segments.appendPointer(segment);
    }
    buffer.clear();
    if (c == u'?') {
        url.setPresent(kQuery);
        state = kQueryState;
    } else if (c == u'#') {
        url.setPresent(kFragment);
        state = kFragmentState;
    }
}

void JyxURL::Parser::query(int c)
{
    if (appendPlainRun<kPlainInQuery>(c, buffer))
        return;
    if (c == kEof || c == u'#') {
        appendEncodedQuery(url.setPresent(kQuery), buffer.view());
        buffer.clear();
        if (c == u'#') {
            url.setPresent(kFragment);
            state = kFragmentState;
        }
        return;
    }
    if (isTabOrNewline(c)) {
        message(msg::kTabInQuery);
        return;
    }
    const ptrdiff_t first = pointer;
    const char32_t cp = takeCodePoint(c);
    if (cp == u' ') {
        const bool mailto = url.scheme && url.scheme->view() == u"mailto";
        messageOnce(querySpaceGiven, mailto ? msg::kSpaceInMailtoQuery : msg::kSpaceInQuery);
    } else if (cp != u'%' && !isURLCodePoint(cp)) {
        messageOnce(queryCharGiven, msg::kUrlCharsInQuery);
    } else if (cp == u'%' && !remainingStartsWithTwoHex()) {
        message(msg::kBadPercentInQuery);
    }
    buffer.append(input.data() + first, int(pointer - first + 1));
}

void JyxURL::Parser::checkSectionCodePoint(char32_t cp, const char16_t *section, const char16_t *spaceMessage,
                                           const char16_t *otherMessage, const char16_t *badPercentMessage)
{
    if (cp != u'%' && !isURLCodePoint(cp)) {
        if (cp == u' ') {
            message(spaceMessage);
        } else if (isNamedAscii(int(cp))) {
            addCharacterMessage(scratch, char16_t(cp), section);
            message(scratch.getString());
        } else {
            message(otherMessage);
        }
    }
    if (cp == u'%' && !remainingStartsWithTwoHex())
        message(badPercentMessage);
}

void JyxURL::Parser::fragment(int c)
{
    if (c == kEof)
        return;
    if (appendPlainRun<kPlainInFragment>(c, url.setPresent(kFragment)))
        return;
    if (isTabOrNewline(c)) {
        messageOnce(fragmentTabGiven, msg::kTabInFragment);
        return;
    }
    const char32_t cp = takeCodePoint(c);
    if (cp != u'%' && !isURLCodePoint(cp))
        messageOnce(fragmentCharGiven, msg::kUrlCharsInFragment);
    if (cp == u'%' && !remainingStartsWithTwoHex())
        message(msg::kBadPercentInFragment);
    percentEncodeCodePoint(cp, url.setPresent(kFragment), true);
}

// ---- JyxURL ---------------------------------------------------------------------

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

void JyxURL::setHostToWrite(const char16_t *text)
{
    if (!text) {
        clearPart(kHostToWrite);
        return;
    }
    setPresent(kHostToWrite).setString(text);
}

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

void JyxURL::addMessage(const char16_t *text)
{
    if (!messages)
        messages = std::make_unique<ErrorStoreW>();
    messages->addError(0, text);
}

void JyxURL::copyPartFrom(const JyxURL &base, Part which)
{
    const StrStoreW *source = base.part(which);
    if (!source) {
        clearPart(which);
        return;
    }
    setPresent(which) = *source;
}

PointerArrayManagerT<StrStoreW> &JyxURL::pathForWrite()
{
    hasPath = true;
    return path;
}

void JyxURL::copyPathFrom(const JyxURL &base, bool dropLast)
{
    if (!base.hasPath) {
        path.clear();
        hasPath = false;
        return;
    }
    PointerArrayManagerT<StrStoreW> &segments = pathForWrite();
    segments.clear();
    const PointerArrayManagerT<StrStoreW> &source = base.path;
    const uint32_t count = dropLast && source.inarray > 0 ? source.inarray - 1 : source.inarray;
    segments.updateArrayLength(count);
    for (uint32_t i = 0; i < count; ++i)
        segments.appendPointer(new StrStoreW(*source.items[i], StrStoreW::kExact));
}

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
}

int JyxURL::parse(const char16_t *input, const JyxURL *base)
{
    if (base == this)
        base = nullptr;  // its parts are about to be reset
    reset();
    if (!input)
        return 0;
    if (base && base->parsed != 1)
        base = nullptr;
    std::u16string_view text(input);

    constexpr std::u16string_view data = u"data:";
    if (text.size() >= data.size() && qx::support::equalsNoCase(text.substr(0, data.size()), data)) {
        scheme = internURLScheme(u"data");
        parsed = scheme ? 1 : 0;
        return parsed;
    }

    StrStoreW fileURL;
    if (!(flags & kNoWindowsPath)) {
        const bool drivePath = text.size() >= 2 && text[1] == u':' && text.find(u'\\') != std::u16string_view::npos;
        const bool uncPath = text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\';
        if ((drivePath || uncPath) && fileURLFromPath(fileURL, text))
            text = fileURL.view();
    }

    Parser parser(*this, text, base);
    parsed = parser.run();
    return parsed;
}

StrStoreW &JyxURL::serialize(StrStoreW &out, uint32_t options) const
{
    out.clear();
    if (scheme)
        out.append(*scheme);
    out.append(u':');
    if (flags & kRelativeScheme) {
        out.append(u"//");
        const StrStoreW *user = getUserName();
        const StrStoreW *password = getPassword();
        if ((user && !user->isEmpty()) || password) {
            if (user)
                out.append(*user);
            if (password) {
                out.append(u':');
                out.append(*password);
            }
            out.append(u'@');
        }
        const StrStoreW *hostText = (options & kWriteHost) ? getHost() : getHostToWrite();
        if (hostText) {
            StrStoreW_NoPreAlloc normalized;
            if (hostText->getStringLength() > 0 && hostText->getString()[0] == u'[') {
                const std::u16string_view v = hostText->view();
                if (v.back() == u']')
                    normalizeIPv6(normalized, v.substr(1, v.size() - 2), true);
            }
            out.append(normalized.isEmpty() ? *hostText : normalized);
        }
        const StrStoreW *portText = getPort();
        if (portText && !portText->isEmpty()) {
            out.append(u':');
            out.append(*portText);
        }
        out.append(u'/');
        if (hasPath) {
            for (uint32_t i = 0; i < path.inarray; ++i) {
                if (i > 0)
                    out.append(u'/');
                if (path.items[i])
                    out.append(*path.items[i]);
            }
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

// ---- free functions ---------------------------------------------------------------

bool beginsWithKnownScheme(const char16_t *text) noexcept
{
    if (!text || !isAsciiAlpha(text[0]))
        return false;
    for (const RelativeScheme &s : kRelativeSchemes) {
        size_t i = 0;
        while (i < s.name.size() && text[i] == s.name[i])
            ++i;
        if (i == s.name.size() && text[i] == u':')
            return true;
    }
    return false;
}

const char16_t *getDefaultPort(std::u16string_view scheme) noexcept
{
    const RelativeScheme *s = findRelativeScheme(scheme);
    return s ? s->defaultPort : nullptr;
}

int resolveLinkAgainstTargetURL(StrStoreW &link, const char16_t *targetURL)
{
    JyxURL base;
    if (base.parse(targetURL, nullptr) != 1)
        return 0;
    JyxURL url;
    if (url.parse(link, &base) != 1)
        return 0;
    StrStoreW resolved;
    url.serialize(resolved);
    link.swap(resolved);
    return 1;
}
