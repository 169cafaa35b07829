/*
 * The replacement texts of the program's regular expressions: "$1", "${1}"
 * and "\1" name a group, "$&" and "$0" the whole match, "$$" and "\\" are
 * one character; anything else is copied. One template for the UTF-16 texts
 * of the script built-ins and the UTF-8 texts of the editor's search, so
 * both read a replacement the same way. Header-only, PCRE2-free: groups are
 * given as PCRE2's offset vector.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace qx::support {

// PCRE2_UNSET: a group that took no part in the match.
inline constexpr size_t kRegexGroupUnset = std::numeric_limits<size_t>::max();

// Appends the replacement for one match to out. ovector holds `pairs`
// start/end offsets into subject (group 0 first).
template <class Char>
void appendRegexReplacement(std::basic_string<Char> &out, std::basic_string_view<Char> replacement,
                            std::basic_string_view<Char> subject, const size_t *ovector, uint32_t pairs)
{
    auto isDigit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
    auto group = [&](uint32_t n) {
        if (n < pairs && ovector[2 * n] != kRegexGroupUnset)
            out.append(subject.substr(ovector[2 * n], ovector[2 * n + 1] - ovector[2 * n]));
    };
    for (size_t i = 0; i < replacement.size(); ++i) {
        const Char c = replacement[i];
        const Char n = i + 1 < replacement.size() ? replacement[i + 1] : Char(0);
        if ((c == Char('$') || c == Char('\\')) && isDigit(n)) {
            group(uint32_t(n - Char('0')));
            ++i;
        } else if (c == Char('$') && n == Char('&')) {
            group(0);
            ++i;
        } else if (c == Char('$') && n == Char('{')) {
            const size_t close = replacement.find(Char('}'), i + 2);
            uint32_t number = 0;
            bool numeric = close != std::basic_string_view<Char>::npos && close > i + 2;
            for (size_t k = i + 2; numeric && k < close; ++k) {
                numeric = isDigit(replacement[k]) && number < 1000;
                number = number * 10 + uint32_t(replacement[k] - Char('0'));
            }
            if (!numeric) {
                out += c;
                continue;
            }
            group(number);
            i = close;
        } else if ((c == Char('$') && n == Char('$')) || (c == Char('\\') && n == Char('\\'))) {
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
}

} // namespace qx::support
