/*
 * Code-point level helpers for URLs in text: which characters a URL may hold
 * unescaped (the URL parser's own test), and percent-decoding of a text as
 * UTF-8. Used by the web-address linker, the link at the caret and the file
 * URL conversions.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <string_view>

// The URL code points: ASCII letters and digits, "!", "$", "&", "'", "(",
// ")", "*", "+", ",", "-", ".", "/", ":", ";", "=", "?", "@", "_", "~", and
// U+00A0 to U+10FFFD except surrogates and noncharacters.
bool isURLCodePoint(char32_t ch) noexcept;

// True for 0-9, A-F, a-f.
constexpr bool isAsciiHexDigit(char32_t ch) noexcept
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Value of an ASCII hexadecimal digit (caller checked it).
constexpr int asciiHexValue(char32_t ch) noexcept
{
    return ch <= u'9' ? int(ch - u'0') : int((ch | 0x20) - u'a' + 10);
}

// True when text[pos] is "%" and not followed by two hexadecimal digits.
bool isBadPercentSequence(std::u16string_view text, size_t pos) noexcept;

// Decodes UTF-16 from text at pos: one unit, or a surrogate pair as one code
// point; a lone surrogate is returned as it is. Sets units to 1 or 2.
char32_t codePointAt(std::u16string_view text, size_t pos, int &units) noexcept;

// The text read as UTF-8 bytes (its units encoded as UTF-8, each "%XX" taken
// as one byte) and decoded again (bad UTF-8 becomes U+FFFD). With strict, a
// "%" that does not start a "%XX" escape makes the call fail (false, out
// empty); otherwise it stays a plain "%". Without any "%" the text is copied.
bool percentDecodeUtf8(StrStoreW &out, std::u16string_view text, bool strict);
