/*
 * URL code points and percent-decoding.
 */
#include "support/urlcodepoints.h"

#include "support/codepages.h"
#include "support/url/urlrecord.h"

#include <string>

namespace {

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
    return qx::support::url::isUrlCodePoint(ch);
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
