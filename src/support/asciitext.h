/*
 * Small text helpers without Qt, one definition each for every layer (the
 * engine's checking core, which links no Qt, included): what a drive path
 * is, and ASCII case folding for the names of markup, CSS, charsets, URL
 * schemes and file signatures.
 *
 * Case-insensitive comparison of user texts is textcompare.h's (Unicode
 * simple folding); the helpers of `ascii` fold 'A'-'Z' only, as the HTML
 * standard does for its names, and work on UTF-16 and on bytes alike.
 */
#pragma once

#include "support/charclass.h"

#include <string>
#include <string_view>

namespace qx::support {

// A drive path: an ASCII letter, ':' and a separator ('\' or '/'), as in
// "C:\x" or "c:/x". "C:" alone and "C:x" (relative to a drive's current
// folder) are not; a non-ASCII letter never is.
constexpr bool isDrivePath(std::u16string_view text) noexcept
{
    return text.size() >= 3 && isAsciiLetter(text[0]) && text[1] == u':' && (text[2] == u'\\' || text[2] == u'/');
}

namespace ascii {

// 'A'-'Z' to 'a'-'z'; every other unit (or byte) unchanged.
constexpr char16_t lowerAscii(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; }
constexpr char lowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c + 0x20) : c; }

// A copy of text with 'A'-'Z' lowered.
inline std::u16string lowerAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t &c : out)
        c = lowerAscii(c);
    return out;
}

namespace detail {
template <class C>
constexpr bool equalsNoCase(std::basic_string_view<C> a, std::basic_string_view<C> b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}
} // namespace detail

// Equal after folding 'A'-'Z' (lengths must match).
constexpr bool equalsNoCase(std::u16string_view a, std::u16string_view b) noexcept
{
    return detail::equalsNoCase(a, b);
}
constexpr bool equalsNoCase(std::string_view a, std::string_view b) noexcept { return detail::equalsNoCase(a, b); }

// Whether text begins with prefix after folding 'A'-'Z'.
constexpr bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) noexcept
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}
constexpr bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// text without the ASCII white space of HTML (isAsciiWhiteSpace) at either end.
constexpr std::u16string_view trimAscii(std::u16string_view text) noexcept
{
    while (!text.empty() && isAsciiWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace ascii
} // namespace qx::support
