/*
 * Encoders of StrStoreW: HTML and XML references, JSON strings, backslash
 * escapes, CSV quoting, URL encoding, file URLs and HTML links, base64,
 * plural nouns and the stored-string scrambler.
 *
 * Operations that rebuild a text build the result in a new StrStoreW and swap
 * it in; the single-character escapes are tables of (character, replacement)
 * walked in one pass, which gives the same result as replacing the
 * characters one after another in the documented order.
 */
#include "support/encoders.h"

#include "support/asciitext.h"
#include "support/charclass.h"
#include "support/charrefs.h"
#include "support/codepages.h"
#include "support/lookup3hash.h"
#include "support/textcompare.h"
#include "support/texttests.h"

#include <QRandomGenerator>
#include <array>
#include <charconv>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

using qx::support::isAsciiLetter;
using qx::support::isDrivePath;
using qx::support::isCWhiteSpace;
using qx::support::isDecimalDigit;

namespace {

// ---- small helpers ----

bool isAsciiAlnum(char16_t c) { return isAsciiLetter(c) || isDecimalDigit(c); }

// Gives 0 to 15, or -1 for a character that is no hex digit; isHexDigit and parseReferenceNumber
// rely on the negative value. 'f' gives 5 + 10 = 15.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isHexDigit(char16_t c) { return hexValue(c) >= 0; }

void appendDecimal(StrStoreW &target, uint32_t value)
{
    // The largest uint32_t has ten digits, so to_chars cannot run out of room. It writes no NUL,
    // which is why the length is passed on.
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, value);
    target.appendA(digits, int(res.ptr - digits));
}

// One character and what it becomes.
struct CharEscape {
    char16_t ch;
    const char16_t *replacement;
};

// The replacement of ch in the table, or null.
const char16_t *findEscape(const CharEscape *table, size_t n, char16_t ch)
{
    for (size_t i = 0; i < n; ++i)
        if (table[i].ch == ch)
            return table[i].replacement;
    return nullptr;
}

// Rebuilds text with every character found in the table replaced; returns
// the number replaced (the text is untouched when 0).
uint32_t replaceChars(StrStoreW &text, const CharEscape *table, size_t n)
{
    // This view points into text's own buffer, so text must stay unchanged until the swap at the
    // end.
    const std::u16string_view v = text.view();
    StrStoreW out;
    uint32_t count = 0;
    size_t runStart = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const char16_t *rep = findEscape(table, n, v[i]);
        if (!rep)
            continue;
        // Storage is prepared at the first hit, so a text without hits costs just the scan.
        if (count == 0)
            out.setStringLength(uint32_t(v.size() + v.size() / 4 + 16)).clear();
        // Copies the untouched run before the hit. For "a&b" this appends "a", then the
        // replacement, and the tail "b" follows after the loop. Replacements are not scanned
        // again, so the '&' of an inserted "&lt;" is not escaped a second time.
        out.append(v.data() + runStart, int(i - runStart));
        out.append(rep);
        runStart = i + 1;
        ++count;
    }
    if (count == 0)
        return 0;
    out.append(v.data() + runStart, int(v.size() - runStart));
    text.swap(out);
    return count;
}

// ---- character references ----

constexpr CharEscape kXmlPredefined[] = {
    {u'"', u"quot"}, {u'&', u"amp"}, {u'\'', u"apos"}, {u'<', u"lt"}, {u'>', u"gt"},
};

// Whether the '&' at text[i] starts a reference.
bool isReferenceStart(std::u16string_view text, size_t amp)
{
    // Three shapes count: letters or digits closed by ';', a legacy name that needs no ';', and
    // '#' directly after the '&'. This is just a test of the start: "&#" passes with no digits
    // behind it, and decodeReference settles whether it can be decoded.
    const std::u16string_view rest = text.substr(amp + 1);
    size_t k = 0;
    while (k < rest.size() && isAsciiAlnum(rest[k]))
        ++k;
    if (k >= 1 && k < rest.size() && rest[k] == u';')
        return true;
    if (k >= 2 && isAsciiLetter(rest[0]) && startsWithLegacyReferenceName(rest))
        return true;
    return k == 0 && !rest.empty() && rest[0] == u'#';
}

size_t findReferenceStart(std::u16string_view text, size_t from)
{
    for (size_t i = text.find(u'&', from); i != std::u16string_view::npos; i = text.find(u'&', i + 1))
        if (isReferenceStart(text, i))
            return i;
    return std::u16string_view::npos;
}

// These are bits of the options of decodeCharacterReferences, which also tests 2 and 16 to choose
// its return value; new options must avoid all four.
constexpr uint32_t kDecodeNbspAsSpace = 8;
constexpr uint32_t kDecodeXmlNamesOnly = 32;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// Decodes the number of a numeric reference (rest starts after "#" or "#x").
// The digits must be followed directly by ';'. Saturates like wcstol.
bool parseReferenceNumber(std::u16string_view digits, int base, uint32_t *value)
{
    // Clamping at each digit keeps v small enough that the next multiplication cannot overflow 64
    // bits, however many digits follow. The clamped value lies above kMaxCodePoint, so
    // decodeReference refuses it.
    uint64_t v = 0;
    size_t i = 0;
    for (; i < digits.size(); ++i) {
        const int d = base == 16 ? hexValue(digits[i]) : (isDecimalDigit(digits[i]) ? digits[i] - u'0' : -1);
        if (d < 0)
            break;
        v = std::min<uint64_t>(v * uint64_t(base) + uint64_t(d), 0x7FFFFFFF);
    }
    // Refuses a number without digits, one that runs to the end of the text, and one stopped by
    // another character: "65;" gives 65, while "6x5;" fails.
    if (i == 0 || i >= digits.size() || digits[i] != u';')
        return false;
    *value = uint32_t(v);
    return true;
}

// Expects at most kMaxCodePoint. Taking 64 from value >> 10 is the same as subtracting 0x10000
// first: 0x1F600 gives 0x7D - 0x40 = 0x3D, so the pair is 0xD83D, 0xDE00.
void appendCodePoint(std::u16string &out, uint32_t value)
{
    if (value > 0xFFFF) {
        out.push_back(char16_t(0xD800 + (((value >> 10) - 64) & 0x3FF)));
        out.push_back(char16_t(0xDC00 + (value & 0x3FF)));
    } else {
        out.push_back(char16_t(value));
    }
}

// Tries to decode the reference whose '&' is at text[0]; on success the
// characters go to out and the reference's length is returned, else 0.
size_t decodeReference(std::u16string_view text, uint32_t options, std::u16string &out)
{
    // Decoding needs the ';', even for legacy names that isReferenceStart accepts without one;
    // such a name stays as written and counts as undecoded.
    const size_t semi = text.find(u';', 1);
    if (semi == std::u16string_view::npos)
        return 0;
    const std::u16string_view body = text.substr(1, semi - 1);
    out.clear();
    if (!body.empty() && body[0] == u'#') {
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        uint32_t value = 0;
        // Values beyond the last code point would give a wrong surrogate
        // pair; they stay as written.
        if (!parseReferenceNumber(text.substr(hex ? 3 : 2), hex ? 16 : 10, &value) || value == 0 ||
            value > kMaxCodePoint)
            return 0;
        appendCodePoint(out, value);
    } else if (options & kDecodeXmlNamesOnly) {
        const CharEscape *hit = nullptr;
        for (const CharEscape &e : kXmlPredefined)
            if (body == e.replacement)
                hit = &e;
        if (!hit)
            return 0;
        out.push_back(hit->ch);
    } else {
        const char16_t *value = lookupNamedCharacterReference(body);
        if (!value)
            return 0;
        // The table's value is a text, so one name may yield several UTF-16 units.
        out = value;
    }
    // Runs after all three branches, so a no-break space becomes a plain one whether it was
    // written as a number or as a name.
    if (options & kDecodeNbspAsSpace)
        for (char16_t &c : out)
            if (c == 0x00A0)
                c = u' ';
    return semi + 1;
}

// ---- URL helpers ----

bool isUnreservedUrlByte(uint8_t b)
{
    // The test for b < 0x80 comes first so that bytes of a multi-byte UTF-8 sequence are not taken
    // for characters of the same number.
    return (b < 0x80 && isAsciiAlnum(char16_t(b))) || b == '-' || b == '.' || b == '_' || b == '~';
}

bool isBase64Byte(uint8_t b)
{
    return (b < 0x80 && isAsciiAlnum(char16_t(b))) || b == '+' || b == '/' || b == '=';
}

// UTF-8 of the code point starting at v[i]; advances i past a surrogate pair.
void appendUtf8(std::string &out, std::u16string_view v, size_t &i)
{
    // On return i is at the last unit used, not past it, since the callers' loops add one
    // themselves.
    uint32_t c = v[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < v.size() && v[i + 1] >= 0xDC00 && v[i + 1] <= 0xDFFF) {
        // For 0xD83D, 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (v[i + 1] - 0xDC00u);
        ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        // A surrogate without its partner has no UTF-8 form and is written as the replacement
        // character.
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

constexpr char16_t kFileUrlPrefix[] = u"file:///";
constexpr char16_t kPosixFileUrlPrefix[] = u"file://";

bool isPosixAbsolutePath(std::u16string_view t) { return !t.empty() && t[0] == u'/'; }

// ---- base64 ----

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time as the inverse of the alphabet. Bytes outside the alphabet, '=' among
// them, keep the value 0, so base64Decode reads padding as zero bits and cannot tell a foreign
// character from 'A'.
constexpr std::array<uint8_t, 256> makeBase64DecodeTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 64; ++i)
        t[size_t(uint8_t(kBase64Alphabet[i]))] = uint8_t(i);
    return t;
}
constexpr std::array<uint8_t, 256> kBase64Decode = makeBase64DecodeTable();

// ---- scrambler ----

std::mutex g_keyMutex;
// Callers hold g_keyMutex while they use the reference. The static inside the function is built at
// the first call, so the order in which files are initialised does not matter.
StoredStringScramblerKey &currentKey()
{
    static StoredStringScramblerKey key;
    return key;
}

// Masking the opposite shift with 7 makes k = 0 return v itself. The cast drops the bits that were
// shifted above the byte.
uint8_t rotl8(uint8_t v, int k) { return uint8_t((v << k) | (v >> ((8 - k) & 7))); }
uint8_t rotr8(uint8_t v, int k) { return uint8_t((v >> k) | (v << ((8 - k) & 7))); }

// The rotation, 0 to 7, depends on the scrambled byte before it. Both directions know that byte,
// so they get the same amount.
int rotationAfter(uint8_t previous, const StoredStringScramblerKey &key)
{
    return (previous + key.rotationOffset) & 7;
}

// A filler byte follows every output byte whose position is a multiple of 5
// or of 7.
bool fillerFollows(size_t position) { return position % 5 == 0 || position % 7 == 0; }

uint8_t randomByte() { return uint8_t(QRandomGenerator::global()->generate() & 0xFF); }

void appendLe32(std::vector<uint8_t> &bytes, uint32_t v)
{
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11, the order in which
    // unscrambleStoredString puts it together again.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

// ---- HTML and XML ----

StrStoreW &StrStoreW::setHtmlEscaped(const StrStoreW &source, uint32_t *count, uint32_t options)
{
    // Built per call from the options: at most four rows.
    CharEscape table[4];
    size_t n = 0;
    table[n++] = {u'&', u"&amp;"};
    // Bit 2 leaves both angle brackets alone, and bit 8 brings '<' back into the table; bit 4
    // leaves the double quote alone. With 2 and 8 set, '&', '<' and '"' are escaped and '>' stays.
    if (!(options & 2) || (options & 8))
        table[n++] = {u'<', u"&lt;"};
    if (!(options & 2))
        table[n++] = {u'>', u"&gt;"};
    if (!(options & 4))
        table[n++] = {u'"', u"&quot;"};
    if (this != &source)
        *this = source;
    const uint32_t replaced = replaceChars(*this, table, n);
    if (count)
        *count = replaced;
    return *this;
}

void unescapeBasicHtml(std::unique_ptr<StrStoreW> &slot, const StrStoreW &source, uint32_t options)
{
    using namespace UnescapeHtml;
    if (options & kNewString) {
        // The copy is finished before the old object in slot is destroyed, so source may be that
        // object.
        slot = std::make_unique<StrStoreW>(source, StrStoreW::kExact);
    } else {
        if (!slot)
            return;
        *slot = source;
    }
    static constexpr struct {
        uint32_t option;
        std::u16string_view reference;
        char16_t ch;
    } kBasic[] = {
        {kAmp, u"&amp;", u'&'}, {kLt, u"&lt;", u'<'}, {kGt, u"&gt;", u'>'}, {kQuot, u"&quot;", u'"'},
    };
    // One pass for each chosen reference, and each pass reads what the pass before it left. With
    // kAmp and kLt both set, "&amp;lt;" becomes "&lt;" and then "<", so the order of the rows
    // affects the result.
    for (const auto &b : kBasic) {
        if (!(options & b.option))
            continue;
        // Taken afresh in each pass, because storing the result of the previous pass may have
        // moved the text.
        const std::u16string_view v = slot->view();
        if (v.find(b.reference) == std::u16string_view::npos)
            continue;
        std::u16string out;
        out.reserve(v.size());
        for (size_t i = 0; i < v.size();) {
            if (v.substr(i, b.reference.size()) == b.reference) {
                out.push_back(b.ch);
                i += b.reference.size();
            } else {
                out.push_back(v[i++]);
            }
        }
        slot->setStringAndStringLength(out.c_str(), int(out.size()));
    }
}

// Finds where a reference seems to start without decoding it. *position is written just on
// success, and a null position is allowed when the yes or no is enough.
bool findCharacterReference(const char16_t *text, int32_t *position)
{
    if (!text)
        return false;
    const size_t at = findReferenceStart(std::u16string_view(text), 0);
    if (at == std::u16string_view::npos)
        return false;
    if (position)
        *position = int32_t(at);
    return true;
}

// With bit 2 the result is the number of references left undecoded, otherwise with bit 16 the
// number decoded. With neither, it is 1 when the text has no reference at all and 0 when one was
// found, decoded or not.
int StrStoreW::decodeCharacterReferences(uint32_t options)
{
    const std::u16string_view v = view();
    size_t at = findReferenceStart(v, 0);
    if (at == std::u16string_view::npos)
        return (options & (2 | 16)) ? 0 : 1;

    StrStoreW out;
    std::u16string chars;
    int decoded = 0, undecoded = 0;
    size_t runStart = 0;
    while (at != std::u16string_view::npos) {
        // runStart does not move for an undecoded reference. With kDecodeXmlNamesOnly,
        // "a&lt;b&zz;" decodes the first, moves runStart to 5, fails on the second, and the tail
        // "b&zz;" is copied after the loop.
        const size_t len = decodeReference(v.substr(at), options, chars);
        if (len == 0) {
            ++undecoded; // the '&' stays and starts the next run of text
            at = findReferenceStart(v, at + 1);
            continue;
        }
        out.append(v.data() + runStart, int(at - runStart));
        out.append(chars.data(), int(chars.size()));
        ++decoded;
        runStart = at + len;
        at = findReferenceStart(v, runStart);
    }
    if (decoded > 0) {
        out.append(v.data() + runStart, int(v.size() - runStart));
        // v looks into this string's buffer, so the swap has to come after the last copy from v.
        swap(out);
    }
    if (options & 2)
        return undecoded;
    if (options & 16)
        return decoded;
    return 0;
}

// Without options each UTF-16 unit becomes a decimal reference. *count receives the number of
// references written, not of units read, and a null source gives an empty string and 0.
StrStoreW &StrStoreW::setNumericReferences(const char16_t *source, int length, uint32_t *count, uint32_t options)
{
    clear();
    uint32_t converted = 0;
    if (source) {
        const size_t n = length < 0 ? std::char_traits<char16_t>::length(source) : size_t(length);
        auto copied = [options](char16_t u) {
            return ((options & kRefNonAsciiOnly) && u < 128) ||
                   ((options & kRefKeepLineBreaks) && (u == u'\r' || u == u'\n'));
        };
        size_t i = 0;
        while (i < n) {
            // A run of units copied as they are goes in one piece (NULs dropped).
            size_t run = i;
            while (run < n && copied(source[run]))
                ++run;
            for (size_t start = i; start < run;) {
                size_t end = start;
                while (end < run && source[end] != 0)
                    ++end;
                if (end > start)
                    append(source + start, int(end - start));
                // Steps over the NUL that ended the piece. At the end of the run it goes one past
                // it, which ends the loop.
                start = end + 1;
            }
            if (run >= n)
                break;
            i = run;
            uint32_t value = source[i];
            // A pair written per code point gives one reference: 0xD83D, 0xDE00 become
            // "&#128512;". Without the option they become "&#55357;&#56832;". A lone surrogate is
            // written by its own number in both cases.
            if ((options & kRefPerCodePoint) && QChar::isHighSurrogate(source[i]) && i + 1 < n &&
                QChar::isLowSurrogate(source[i + 1])) {
                value = QChar::surrogateToUcs4(source[i], source[i + 1]);
                ++i;
            }
            append(u"&#");
            appendDecimal(*this, value);
            append(u';');
            ++converted;
            ++i;
        }
    }
    if (count)
        *count = converted;
    return *this;
}

// With keep unset, the target is emptied first. Without link, the text is appended plain; with it,
// the text serves as both address and caption.
void StrStoreW::appendHtmlLink(StrStoreW &target, bool link, bool keep) const
{
    if (!keep)
        target.clear();
    if (!link) {
        target.append(*this);
        return;
    }
    StrStoreW address(*this);
    if (isDrivePath(view()) || isPosixAbsolutePath(view())) {
        address.toFileUrl();
        static constexpr CharEscape kSpace[] = {{u' ', u"%20"}};
        replaceChars(address, kSpace, 1);
    }
    target.append(u"<a href=\"").append(address).append(u"\">").append(*this).append(u"</a>");
}

// ---- JSON and backslash escapes ----

StrStoreW &StrStoreW::escapeJsonString(uint32_t options)
{
    static constexpr CharEscape kJson[] = {
        {u'\\', u"\\\\"}, {u'\b', u"\\b"}, {u'\f', u"\\f"}, {u'\n', u"\\n"},
        {u'\r', u"\\r"},  {u'\t', u"\\t"}, {u'"', u"\\\""}, {u'/', u"\\/"},
    };
    static constexpr CharEscape kC[] = {
        {u'\\', u"\\\\"}, {u'\b', u"\\b"}, {u'\f', u"\\f"}, {u'\n', u"\\n"},
        {u'\r', u"\\r"},  {u'\t', u"\\t"}, {u'\a', u"\\a"},
    };
    // Bit 1 selects the C table, which adds the bell character and leaves '"' and '/' as they are.
    // Without it the JSON table escapes those two and not the bell.
    if (options & 1)
        replaceChars(*this, kC, std::size(kC));
    else
        replaceChars(*this, kJson, std::size(kJson));
    return *this;
}

namespace {

constexpr uint32_t kJsonBadCharacter = 1;
constexpr uint32_t kJsonBadEscape = 2;

// Besides the controls below 0x20 this refuses 0x7F to 0x9F. The quote and the backslash are
// refused too, but parseJsonString has dealt with both before it asks.
bool mayStandUnescapedInJson(char16_t c)
{
    return !(c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == u'"' || c == u'\\');
}

// Keyed by the character after the backslash. 'u' is absent because it needs four more digits and
// is read separately.
constexpr CharEscape kJsonEscapes[] = {
    {u'"', u"\""}, {u'/', u"/"}, {u'\\', u"\\"}, {u'b', u"\b"},
    {u'f', u"\f"}, {u'n', u"\n"}, {u'r', u"\r"}, {u't', u"\t"},
};

// Returns 0, the failure result of parseJsonString, so that its callers can report and return in
// one statement. Both outputs are optional.
int failJson(const char16_t *at, uint32_t bits, const char16_t **next, uint32_t *errors)
{
    if (next)
        *next = at;
    if (errors)
        *errors = bits;
    return 0;
}

} // namespace

// Returns 1 with *next behind the closing quote, or 0 with *next at the offending character. A
// missing opening quote gives a null *next and no error bits. A null target makes this a strict
// check; with a target, unknown escapes are tolerated, and after a failure it holds what was read
// so far.
int StrStoreW::parseJsonString(StrStoreW *target, const char16_t *text, const char16_t **next, uint32_t *errors)
{
    if (errors)
        *errors = 0;
    if (target)
        target->clear();
    const char16_t *p = text;
    while (p && *p && isCWhiteSpace(*p))
        ++p;
    if (!p || *p != u'"')
        return failJson(nullptr, 0, next, errors);
    ++p;
    for (;;) {
        const char16_t c = *p;
        if (c == u'"') {
            if (next)
                *next = p + 1;
            return 1;
        }
        if (c == u'\\') {
            // Reading p[1] is within the text: *p is a backslash, so the terminating NUL comes at
            // p + 1 at the earliest.
            const char16_t e = p[1];
            if (const char16_t *ch = findEscape(kJsonEscapes, std::size(kJsonEscapes), e)) {
                if (target)
                    target->append(ch[0]);
                p += 2;
                continue;
            }
            // The tests run left to right and a NUL is no hex digit, so a text that ends early is
            // not read past its end.
            if (e == u'u' && isHexDigit(p[2]) && isHexDigit(p[3]) && isHexDigit(p[4]) && isHexDigit(p[5])) {
                const char16_t unit =
                    char16_t((hexValue(p[2]) << 12) | (hexValue(p[3]) << 8) | (hexValue(p[4]) << 4) | hexValue(p[5]));
                // An escaped NUL is accepted but not stored. Other units are appended one at a
                // time, so a surrogate pair written as two escapes comes together in the target.
                if (target && unit != 0)
                    target->append(unit);
                p += 6;
                continue;
            }
            if (!target)
                return failJson(p, kJsonBadEscape, next, errors);
            // Lenient: keep the backslash and read what follows as text.
            target->append(u'\\');
            // Just the backslash is consumed, so an unknown escape such as \q comes out as both
            // characters. The next turn still checks the character behind it, and a NUL there ends
            // in failure.
            ++p;
            continue;
        }
        // A NUL here means that the text ended before its closing quote.
        if (c == 0 || !mayStandUnescapedInJson(c))
            return failJson(p, kJsonBadCharacter, next, errors);
        if (target)
            target->append(c);
        ++p;
    }
}

StrStoreW &StrStoreW::unescapeBackslashSequences(bool onlyQuoteAndBackslash)
{
    static constexpr CharEscape kAll[] = {
        {u'"', u"\""}, {u'\'', u"'"}, {u'\\', u"\\"}, {u'a', u"\a"}, {u'b', u"\b"},
        {u'f', u"\f"}, {u'n', u"\n"}, {u'r', u"\r"},  {u't', u"\t"},
    };
    static constexpr CharEscape kQuoteAndBackslash[] = {{u'\'', u"'"}, {u'\\', u"\\"}};
    const CharEscape *table = onlyQuoteAndBackslash ? kQuoteAndBackslash : kAll;
    const size_t n = onlyQuoteAndBackslash ? std::size(kQuoteAndBackslash) : std::size(kAll);

    // One pass from left to right, in which a decoded character is not looked at again: two
    // backslashes followed by n become a backslash and n, not a line feed. Unknown escapes and a
    // backslash at the very end stay.
    const std::u16string_view v = view();
    if (v.find(u'\\') == std::u16string_view::npos)
        return *this;
    std::u16string out;
    out.reserve(v.size());
    bool changed = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const char16_t *rep = (v[i] == u'\\' && i + 1 < v.size()) ? findEscape(table, n, v[i + 1]) : nullptr;
        if (rep) {
            out.push_back(rep[0]);
            ++i;
            changed = true;
        } else {
            out.push_back(v[i]);
        }
    }
    if (changed)
        setStringAndStringLength(out.c_str(), int(out.size()));
    return *this;
}

// Use the returned reference, not this string: without a quote in it, source itself is returned
// and this string keeps its old content. The source must therefore live as long as the result is
// used.
const StrStoreW &StrStoreW::escapeQuotesByDoubling(const StrStoreW &source)
{
    if (source.view().find(u'"') == std::u16string_view::npos)
        return source;
    static constexpr CharEscape kQuote[] = {{u'"', u"\"\""}};
    if (this != &source)
        *this = source;
    replaceChars(*this, kQuote, 1);
    return *this;
}

// ---- URLs ----

int decodeUrlEscape(const StrStoreW &s, uint32_t position, int *skip)
{
    // Returns the decoded byte, and *skip tells how many more units the escape takes: "%41" gives
    // 4 * 16 + 1 = 65 and 2. The result 0 means no valid escape, but "%00" gives it too, so
    // callers cannot tell these apart.
    const std::u16string_view v = s.view();
    if (position >= v.size())
        return 0;
    if (v[position] == u'+') {
        if (skip)
            *skip = 0;
        return u' ';
    }
    if (v[position] == u'%' && position + 2 < v.size() && isHexDigit(v[position + 1]) &&
        isHexDigit(v[position + 2])) {
        if (skip)
            *skip = 2;
        return hexValue(v[position + 1]) * 16 + hexValue(v[position + 2]);
    }
    return 0;
}

int StrStoreW::countBadPercentEscapes() const
{
    const std::u16string_view v = view();
    int bad = 0;
    // i + 2 must be a valid index, so a '%' in one of the last two places counts as bad.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == u'%' && !(i + 2 < v.size() && isHexDigit(v[i + 1]) && isHexDigit(v[i + 2])))
            ++bad;
    return bad;
}

// Returns 1 or, with bit 2, the number of escapes decoded; 0 also reports a refusal in the strict
// and base64 modes. The result is collected apart from the string, so a refused text stays as it
// was.
int StrStoreW::urlDecode(uint32_t options)
{
    const bool plusStays = options & 1;
    const bool countResult = options & 2;
    const bool strict = options & 4;
    const bool base64Only = options & 8;
    const bool base64WhiteSpace = options & 16;

    const std::u16string_view v = view();
    if (v.find(u'%') == std::u16string_view::npos && (plusStays || v.find(u'+') == std::u16string_view::npos))
        return countResult ? 0 : 1;

    std::string bytes;
    bytes.reserve(v.size());
    int decoded = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const char16_t u = v[i];
        if (u > 0xFF && strict)
            return 0;
        if (u == u'%' || (u == u'+' && !plusStays)) {
            int skip = 0;
            const int byte = decodeUrlEscape(*this, uint32_t(i), &skip);
            // Reached by a broken escape and by "%00". Outside strict mode just the '%' is written
            // here, and the units behind it are copied by the following turns, so "%00" stays as
            // it is.
            if (byte == 0) {
                if (strict)
                    return 0;
                bytes.push_back('%'); // copied as a plain '%'
                continue;
            }
            const auto b = uint8_t(byte);
            // This tests decoded bytes, not characters that stood unescaped. A '+' read as a space
            // is refused as well, unless bit 16 admits white space or bit 1 keeps the '+'.
            if (base64Only && !isBase64Byte(b) && !(base64WhiteSpace && qx::support::isAsciiWhiteSpace(b)))
                return 0;
            // Bytes are gathered before any conversion because one character may span several
            // escapes: "%C3%A9" gives two bytes that become a single é.
            bytes.push_back(char(b));
            i += size_t(skip);
            ++decoded;
            continue;
        }
        // Characters that were never escaped go in as their own UTF-8, so
        // reading the bytes back as UTF-8 keeps them.
        if (u >= 0x80)
            appendUtf8(bytes, v, i);
        else
            bytes.push_back(char(u));
    }
    // Bytes that the UTF-8 converter refuses are stored as ANSI by setStringFromCodePage, and its
    // -1 is not passed on.
    if (decoded > 0)
        setStringFromCodePage(bytes.data(), bytes.size(), qx::support::kCodePageUtf8, 0);
    return countResult ? decoded : 1;
}

// Escapes the bytes of the UTF-8 form, so é becomes "%C3%A9". A space becomes '+', or "%20" when
// bit 1 is set.
StrStoreW &StrStoreW::setUrlEncoded(const char16_t *source, uint32_t options)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    clear();
    if (!source)
        return *this;
    const std::u16string_view v(source);
    std::string utf8;
    utf8.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        appendUtf8(utf8, v, i);
    std::u16string out;
    // In the worst case each byte turns into '%' and two digits.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto b = uint8_t(ch);
        if (isUnreservedUrlByte(b)) {
            out.push_back(char16_t(b));
        } else if (b == ' ' && !(options & 1)) {
            out.push_back(u'+');
        } else {
            out.push_back(u'%');
            out.push_back(char16_t(kHex[b >> 4]));
            out.push_back(char16_t(kHex[b & 15]));
        }
    }
    return setStringAndStringLength(out.c_str(), int(out.size()));
}

StrStoreW &StrStoreW::toFileUrl()
{
    if (isPosixAbsolutePath(view()))
        return prepend(kPosixFileUrlPrefix);
    for (uint32_t i = 0; i < length; ++i)
        if (buffer[i] == u'\\')
            buffer[i] = u'/';
    return prepend(kFileUrlPrefix);
}

// Takes the first quoted argument after a parenthesis: "linkPage('a.htm')" gives "a.htm". When
// null is returned the target has not been touched.
StrStoreW *getUrlFromScriptLink(const char16_t *link, StrStoreW *target, uint32_t options)
{
    using namespace ScriptLink;
    if (!link || !*link || !target)
        return nullptr;
    std::u16string_view v(link);
    while (!v.empty() && isCWhiteSpace(v.front()))
        v.remove_prefix(1);
    size_t searchFrom = 0;
    if (options & kJavascriptOpenWindow) {
        if (!qx::support::startsWith(v, u"javascript", true))
            return nullptr;
        const size_t word = qx::support::findText(v, u"openwindow", 0, true);
        if (word == qx::support::kNoMatch)
            return nullptr;
        // 10 is the length of "openwindow", as 8 below is that of "linkpage"; the search for the
        // parenthesis starts behind the word.
        searchFrom = word + 10;
    } else if (options & kLinkPage) {
        if (!qx::support::startsWith(v, u"linkpage", true))
            return nullptr;
        searchFrom = 8;
    }
    const size_t paren = v.find(u'(', searchFrom);
    if (paren == std::u16string_view::npos)
        return nullptr;
    const size_t open = v.find_first_of(u"'\"", paren + 1);
    if (open == std::u16string_view::npos)
        return nullptr;
    // The closing quote must be the same character as the opening one, so the other kind may occur
    // inside the address.
    const size_t close = v.find(v[open], open + 1);
    if (close == std::u16string_view::npos)
        return nullptr;
    target->setStringAndStringLength_NoTerminatingNull(v.data() + open + 1, uint32_t(close - open - 1));
    return target;
}

// ---- base64 ----

std::unique_ptr<char[]> base64Encode(const void *bytes, size_t n, size_t *outLength)
{
    const auto *in = static_cast<const uint8_t *>(bytes);
    // Each group of three bytes, complete or not, gives four characters: 4 bytes give 4 * (6 / 3)
    // = 8.
    const size_t len = 4 * ((n + 2) / 3);
    std::unique_ptr<char[]> out(new (std::nothrow) char[len ? len : 1]);
    if (!out)
        return nullptr;
    size_t o = 0;
    for (size_t i = 0; i < n; i += 3) {
        const uint32_t b0 = in[i];
        const uint32_t b1 = i + 1 < n ? in[i + 1] : 0;
        // Missing bytes of the last group count as zero, and the positions they alone would fill
        // are written as '='.
        const uint32_t b2 = i + 2 < n ? in[i + 2] : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        out[o++] = kBase64Alphabet[(triple >> 18) & 63];
        out[o++] = kBase64Alphabet[(triple >> 12) & 63];
        out[o++] = i + 1 < n ? kBase64Alphabet[(triple >> 6) & 63] : '=';
        out[o++] = i + 2 < n ? kBase64Alphabet[triple & 63] : '=';
    }
    if (outLength)
        *outLength = len;
    return out;
}

// Returns null for null input, a length that is no multiple of four, or lack of memory. Characters
// are not checked, so a caller needs its own proof that the data is good, as
// unscrambleStoredString has with its check value.
std::unique_ptr<uint8_t[]> base64Decode(const char *chars, size_t n, size_t *outLength)
{
    if (!chars || n % 4 != 0)
        return nullptr;
    // Each '=' at the end takes one byte off: "TWE=" gives 3 - 1 = 2 bytes, "Ma". The test o < len
    // then drops the zero byte that the padding decoded to.
    size_t len = 3 * n / 4;
    if (n >= 1 && chars[n - 1] == '=')
        --len;
    if (n >= 2 && chars[n - 2] == '=')
        --len;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[len ? len : 1]);
    if (!out)
        return nullptr;
    size_t o = 0;
    for (size_t i = 0; i < n; i += 4) {
        uint32_t quad = 0;
        for (size_t k = 0; k < 4; ++k)
            quad = (quad << 6) | kBase64Decode[uint8_t(chars[i + k])];
        const uint8_t triple[3] = {uint8_t(quad >> 16), uint8_t(quad >> 8), uint8_t(quad)};
        for (size_t k = 0; k < 3 && o < len; ++k)
            out[o++] = triple[k];
    }
    if (outLength)
        *outLength = len;
    return out;
}

// ---- plural nouns ----

StrStoreW pluralize(const char16_t *noun, int count)
{
    StrStoreW out(noun);
    // Zero and negative counts take the 's' too; a null noun gets none.
    if (noun && count != 1)
        out.append(u's');
    return out;
}

// ---- the stored-string scrambler ----

StoredStringScramblerKey storedStringScramblerKey()
{
    // The copy is made while the lock is held, so callers can work with it afterwards even if
    // another thread sets a new key.
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return currentKey();
}

bool setStoredStringScramblerKey(const StoredStringScramblerKey &key)
{
    // Both marks must be non-empty, since unscrambleStoredString recognises a scrambled text by
    // them.
    if (key.prefix.empty() || key.suffix.empty())
        return false;
    std::lock_guard<std::mutex> lock(g_keyMutex);
    currentKey() = key;
    return true;
}

void resetStoredStringScramblerKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    currentKey() = StoredStringScramblerKey{};
}

void StrStoreW::scrambleStoredString(StrStoreW &target) const
{
    // One copy serves the whole run, so a key change on another thread cannot mix two keys in one
    // result.
    const StoredStringScramblerKey key = storedStringScramblerKey();

    // Frame: two random bytes, the text's UTF-16 units as little-endian
    // bytes, the check value, two random bytes.
    std::vector<uint8_t> plain;
    // Two bytes for each unit plus 2 + 4 + 2 for the frame: "A" makes 10 bytes.
    plain.reserve(2 * size_t(length) + 8);
    plain.push_back(randomByte());
    plain.push_back(randomByte());
    for (const char16_t u : view()) {
        plain.push_back(uint8_t(u));
        plain.push_back(uint8_t(u >> 8));
    }
    // The check value covers the two leading random bytes and the text. It is computed before its
    // own bytes are added.
    appendLe32(plain, lookup3Hash(plain.data(), plain.size(), key.hashSeed));
    plain.push_back(randomByte());
    plain.push_back(randomByte());

    std::vector<uint8_t> out;
    out.reserve(plain.size() * 2);
    // Each byte is rotated by an amount taken from the scrambled byte before it, so the random
    // bytes at the front influence what follows. Fillers do not enter this chain, which lets the
    // reader drop them.
    uint8_t previous = key.startValue;
    for (size_t i = 0; i < plain.size(); ++i) {
        const uint8_t b = uint8_t(rotl8(plain[i], rotationAfter(previous, key)) ^ key.mask);
        out.push_back(b);
        previous = b;
        if (fillerFollows(i))
            out.push_back(randomByte());
    }

    size_t encodedLength = 0;
    const std::unique_ptr<char[]> encoded = base64Encode(out.data(), out.size(), &encodedLength);
    if (!encoded)
        throw EOutOfMemoryError(u"StrStoreW::scrambleStoredString()");
    // The text has been read completely by now, so target may be this string.
    target.setStringAndStringLength(key.prefix.c_str(), int(key.prefix.size()));
    target.appendA(encoded.get(), int(encodedLength));
    target.append(key.suffix.c_str(), int(key.suffix.size()));
}

void StrStoreW::unscrambleStoredString(StrStoreW &target) const
{
    const StoredStringScramblerKey key = storedStringScramblerKey();
    const std::u16string_view v = view();
    // The size is compared first: it keeps the substr offsets from wrapping and prefix and suffix
    // from sharing characters. A text without the frame is taken as not scrambled and is copied
    // unchanged.
    const bool framed = v.size() >= key.prefix.size() + key.suffix.size() &&
                        v.substr(0, key.prefix.size()) == key.prefix &&
                        v.substr(v.size() - key.suffix.size()) == key.suffix;
    if (!framed) {
        target = *this;
        return;
    }
    const std::u16string_view body = v.substr(key.prefix.size(), v.size() - key.prefix.size() - key.suffix.size());
    std::string ascii;
    ascii.reserve(body.size());
    // One byte for each unit keeps the length, which base64Decode tests.
    for (const char16_t c : body)
        ascii.push_back(c < 0x80 ? char(c) : '?');
    size_t n = 0;
    const std::unique_ptr<uint8_t[]> raw = base64Decode(ascii.data(), ascii.size(), &n);
    if (!raw) {
        target = *this;
        return;
    }

    std::vector<uint8_t> plain;
    plain.reserve(n);
    uint8_t previous = key.startValue;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = raw[i];
        // Undoes the steps in reverse order, the mask first and then the rotation. previous must
        // be the scrambled byte b, not the decoded one, to match the writer.
        plain.push_back(rotr8(uint8_t(b ^ key.mask), rotationAfter(previous, key)));
        previous = b;
        // plain.size() - 1 is the position of the byte just decoded, the same number that the
        // writer's i had. Using i here would count the fillers as well.
        if (fillerFollows(plain.size() - 1))
            ++i; // skip the filler
    }

    const size_t m = plain.size();
    bool checks = false;
    // A frame has at least 8 bytes, even around an empty text; this also keeps m - 6 and m - 8
    // from wrapping.
    if (m > 7) {
        uint32_t stored = 0;
        for (int k = 0; k < 4; ++k)
            stored |= uint32_t(plain[m - 6 + size_t(k)]) << (8 * k);
        // With m = 10 for "A", bytes 0 to 3 are hashed, 4 to 7 hold the check value and 8 and 9
        // are random. On a mismatch the text is copied as it stands.
        checks = stored == lookup3Hash(plain.data(), m - 6, key.hashSeed);
    }
    if (!checks) {
        target = *this;
        return;
    }
    target.clear();
    const size_t textBytes = m - 8;
    // Past the check, an odd number of text bytes or a NUL unit leaves the target empty instead of
    // returning the scrambled text.
    if (textBytes % 2 != 0)
        return;
    std::u16string text;
    text.reserve(textBytes / 2);
    for (size_t i = 2; i + 1 < m - 6; i += 2) {
        const char16_t u = char16_t(plain[i] | (plain[i + 1] << 8));
        if (u == 0)
            return;
        text.push_back(u);
    }
    target.setStringAndStringLength(text.c_str(), int(text.size()));
}

// ---- code-page conversion into caller buffers ----

int StrStoreW::convertWideCharToMultiByte(const char16_t *source, char **buffer, int32_t codePage,
                                          uint32_t *bufferSize, int length, uint32_t flags)
{
    if (codePage < 0)
        return -4;
    if (!source)
        return -1;
    // -1 converts the terminating NUL too, as the platform routine does.
    const size_t n = length < 0 ? std::char_traits<char16_t>::length(source) + 1 : size_t(length);
    const size_t room = qx::support::maxEncodedBytes(codePage, n);
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[room ? room : 1]);
    if (!scratch)
        throw JyxException(u"StrStoreW::convertWideCharToMultiByte(): new char[] failed");
    const int64_t needed = qx::support::encodeCodePage(codePage, source, n, scratch.get());
    if (needed < 0)
        return 0;
    // *buffer must be null or come from new[], with *bufferSize giving its size. One byte beyond
    // the result is needed for the NUL added below.
    if (!*buffer || *bufferSize < uint64_t(needed) + 1) {
        // Flag 1 asks for a tight block; otherwise about a kilobyte is spare, so later and
        // somewhat longer texts can reuse it. For 4 bytes the sizes are 6 and 1030.
        const uint64_t size = uint64_t(needed) + ((flags & 1) ? 2 : 1026);
        char *block = size <= UINT32_MAX ? new (std::nothrow) char[size] : nullptr;
        if (!block)
            throw JyxException(u"StrStoreW::convertWideCharToMultiByte(): new char[] failed");
        // The old block goes after the new one exists, so the caller's buffer is still valid when
        // the allocation throws.
        delete[] *buffer;
        *buffer = block;
        *bufferSize = uint32_t(size);
    }
    std::copy_n(scratch.get(), size_t(needed), *buffer);
    (*buffer)[needed] = '\0';
    return int(needed);
}

// ---- list test ----

bool StrStoreW::isInTextListNoCase(const char16_t *const *list) const
{
    // The leading :: picks the free function; without it the name would find this member first.
    return jyxWrapExceptions(u"2011041293: ", [&] { return ::isInTextListNoCase(getString(), list); });
}
