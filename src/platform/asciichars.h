/*
 * ASCII digits and case folding of single units, on UTF-16 and on bytes
 * alike: header-only, without Qt, so that the bottom layer (the launcher's
 * reading of its arguments among it) and every layer above share one
 * definition. The support library hands them on under its own names
 * (support/charclass.h, support/asciitext.h), where most code finds them.
 */
#pragma once

#include <string_view>

namespace qx::platform {

// A decimal digit '0'-'9' (what the C library's iswdigit accepts).
constexpr bool isDecimalDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

namespace ascii {

// 'A'-'Z' to 'a'-'z'; every other unit (or byte) unchanged.
constexpr char16_t lowerAscii(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; }
constexpr char lowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c + 0x20) : c; }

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

} // namespace ascii
} // namespace qx::platform
