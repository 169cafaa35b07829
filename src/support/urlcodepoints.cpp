/*
 * URL code points, percent-encoding and percent-decoding.
 */
#include "support/urlcodepoints.h"

#include "support/codepages.h"

#include <string>

namespace {

// Bit per ASCII character: set when the URL code point test accepts it.
constexpr bool asciiUrlCodePoint(char32_t ch) noexcept
{
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'))
        return true;
    switch (ch) {
    case u'!': case u'$': case u'&': case u'\'': case u'(': case u')': case u'*': case u'+':
    case u',': case u'-': case u'.': case u'/': case u':': case u';': case u'=': case u'?':
    case u'@': case u'_': case u'~':
        return true;
    default:
        return false;
    }
}

// Characters of the default encode set's complement: "!", "$" to ";", "=",
// "@" to "_" and "a" to "}".
constexpr bool keptByDefaultSet(char32_t ch) noexcept
{
    return ch == u'!' || (ch >= u'$' && ch <= u';') || ch == u'=' || (ch >= u'@' && ch <= u'_')
           || (ch >= u'a' && ch <= u'}');
}

constexpr bool keptBySimpleSet(char32_t ch) noexcept { return ch >= 0x20 && ch <= 0x7D; }

constexpr char16_t kHexUpper[] = u"0123456789ABCDEF";

void appendPercentByte(StrStoreW &out, unsigned char byte)
{
    const char16_t escape[3] = {u'%', kHexUpper[byte >> 4], kHexUpper[byte & 0xF]};
    out.append(escape, 3);
}

// UTF-8 bytes of a code point; surrogates become U+FFFD. Returns the count.
int utf8Bytes(char32_t ch, unsigned char bytes[4]) noexcept
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        ch = 0xFFFD;
    if (ch < 0x80) {
        bytes[0] = static_cast<unsigned char>(ch);
        return 1;
    }
    if (ch < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (ch >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (ch >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (ch >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((ch >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    return 4;
}

} // namespace

bool isURLCodePoint(char32_t ch) noexcept
{
    if (ch < 0x80)
        return asciiUrlCodePoint(ch);
    if (ch < 0xA0 || ch > 0x10FFFD)
        return false;
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return false;
    if (ch >= 0xFDD0 && ch <= 0xFDEF)
        return false;
    return (ch & 0xFFFE) != 0xFFFE;
}

void percentEncodeCodePoint(char32_t ch, StrStoreW &out, bool simpleSet)
{
    const bool kept = simpleSet ? keptBySimpleSet(ch) : keptByDefaultSet(ch);
    if (kept) {
        out.append(char16_t(ch));
        return;
    }
    unsigned char bytes[4];
    const int n = utf8Bytes(ch, bytes);
    for (int i = 0; i < n; ++i)
        appendPercentByte(out, bytes[i]);
}

bool isBadPercentSequence(std::u16string_view text, size_t pos) noexcept
{
    if (pos >= text.size() || text[pos] != u'%')
        return false;
    return pos + 2 >= text.size() || !isAsciiHexDigit(text[pos + 1]) || !isAsciiHexDigit(text[pos + 2]);
}

char32_t codePointAt(std::u16string_view text, size_t pos, int &units) noexcept
{
    units = 1;
    const char16_t ch = text[pos];
    if (ch >= 0xD800 && ch <= 0xDBFF && pos + 1 < text.size()) {
        const char16_t low = text[pos + 1];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            units = 2;
            return 0x10000 + ((char32_t(ch) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
    }
    return ch;
}

bool percentDecodeUtf8(StrStoreW &out, std::u16string_view text, bool strict)
{
    if (text.find(u'%') == std::u16string_view::npos) {
        out.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
        return true;
    }
    std::string bytes;
    bytes.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size();) {
        if (text[i] == u'%') {
            if (isBadPercentSequence(text, i)) {
                if (strict) {
                    out.clear();
                    return false;
                }
                bytes.push_back('%');
                ++i;
                continue;
            }
            bytes.push_back(char(asciiHexValue(text[i + 1]) * 16 + asciiHexValue(text[i + 2])));
            i += 3;
            continue;
        }
        int units = 1;
        unsigned char encoded[4];
        const int n = utf8Bytes(codePointAt(text, i, units), encoded);
        bytes.append(reinterpret_cast<const char *>(encoded), size_t(n));
        i += size_t(units);
    }
    std::u16string decoded(qx::support::maxDecodedUnits(bytes.size()), u'\0');
    const int64_t length =
        qx::support::decodeCodePage(qx::support::kCodePageUtf8, bytes.data(), bytes.size(), decoded.data());
    out.setStringAndStringLength_NoTerminatingNull(decoded.data(), uint32_t(length > 0 ? length : 0));
    return true;
}
