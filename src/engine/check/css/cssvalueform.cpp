/*
 * Reduces a CSS value to a sorted set of short strings, one for each different kind of token in
 * it, so that two values can be compared by shape. formOf() walks the text once from left to right
 * and drops numbers, string contents, comments and order. The letter in front of each part keeps a
 * keyword apart from a function of the same name. sameCssValueForm() then only compares the two
 * sets.
 */
#include "engine/check/css/cssvalueform.h"

#include "support/asciitext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::engine {

namespace {

using qx::support::ascii::lowerAscii;

bool isFormNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
        c == u'_' || c == u'\\' || c >= 0x80;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The parts of a value's form, each a kind letter and its text in lower
// case, sorted and without repeats.
std::vector<std::u16string> formOf(std::u16string_view value)
{
    std::vector<std::u16string> parts;
    const size_t n = value.size();
    size_t i = 0;
    // Gives the end of the name at that place. A backslash takes the next character along, so
    // "a\:b" is one name; a lone one at the end counts as one character, which keeps the result
    // within n.
    const auto name = [&](size_t at) {
        while (at < n && isFormNameChar(value[at]))
            at += value[at] == u'\\' && at + 1 < n ? 2 : 1;
        return at;
    };
    while (i < n) {
        const char16_t c = value[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            ++i;
        } else if (c == u'/' && i + 1 < n && value[i + 1] == u'*') {
            const size_t close = value.find(u"*/", i + 2);
            i = close == std::u16string_view::npos ? n : close + 2;
        } else if (c == u'"' || c == u'\'') {
            size_t j = i + 1;
            while (j < n && value[j] != c)
                j += value[j] == u'\\' ? 2 : 1;
            parts.push_back(u"s");
            // An unclosed string that ends in a backslash leaves j past the end, hence the limit.
            i = std::min(j + 1, n);
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(value[i + 1])) ||
            ((c == u'+' || c == u'-') && i + 1 < n && (isDigit(value[i + 1]) || value[i + 1] == u'.'))) {
            // Signs are tested before names because "-" is also a name character: "-1px" gives
            // "upx", "-webkit-box" a keyword.
            size_t j = i + 1;
            while (j < n && (isDigit(value[j]) || value[j] == u'.'))
                ++j;
            const size_t unit = j;
            j = j < n && value[j] == u'%' ? j + 1 : name(j);
            // A plain zero stands wherever a length does: it is no form of its own.
            const std::u16string_view number = value.substr(i, unit - i);
            const bool zero = unit == j && number.find_first_not_of(u"+-0.") == std::u16string_view::npos;
            if (!zero)
                parts.push_back(u"u" + lowerAscii(value.substr(unit, j - unit))); // "u" alone: a plain number
            i = j;
        } else if (isFormNameChar(c)) {
            const size_t end = name(i);
            const bool function = end < n && value[end] == u'(';
            parts.push_back((function ? u"f" : u"k") + lowerAscii(value.substr(i, end - i)));
            // The arguments join the same flat set: "rgb(0 0 0)" gives "frgb" and "d)".
            i = function ? end + 1 : end;
        } else if (c == u'#') {
            parts.push_back(u"#");
            i = name(i + 1);
        } else {
            parts.push_back(u"d" + std::u16string(1, c));
            ++i;
        }
    }
    std::sort(parts.begin(), parts.end());
    // Repeats go, so "1px 2px" equals "3px".
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    return parts;
}

} // namespace

bool sameCssValueForm(std::u16string_view a, std::u16string_view b)
{
    return formOf(a) == formOf(b);
}

} // namespace qx::engine
