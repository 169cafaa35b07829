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

#include "platform/asciichars.h"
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

// Case folding of units and the comparisons built on it: the platform
// layer's, shared with it.
using platform::ascii::equalsNoCase;
using platform::ascii::lowerAscii;
using platform::ascii::startsWithNoCase;

// A copy of text with 'A'-'Z' lowered.
inline std::u16string lowerAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t &c : out)
        c = lowerAscii(c);
    return out;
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
