/*
 * StrStoreW text tests: wildcard patterns, regular expressions and white
 * space.
 */
#include "support/strstorew.h"

#include "support/charclass.h"
#include "support/regexmatch.h"
#include "support/textcompare.h"

#include <string_view>

using namespace qx::support;

namespace {

// Answers yes-or-no questions about the text of a StrStoreW; none of the methods changes it. The
// wildcard test strips the stars from the ends of the pattern and hands the rest to the finders of
// textcompare, while regular expressions go to a RegexMatcher. The white space tests classify
// single units: one takes a set of option bits, the other a case number.
constexpr char16_t kWildcard = u'*';

} // namespace

// Only a star at either end is a wildcard: "*.txt" asks for an ending, "ab*" for a beginning,
// "*ab*" for a part. A star further inside is an ordinary unit. A null or empty pattern matches
// only an empty text.
bool StrStoreW::matchesWildcardPattern(const char16_t *pattern, int patternLength, uint32_t options) const
{
    if (!pattern)
        return isEmpty();
    std::u16string_view p = patternLength > 0 ? std::u16string_view(pattern, size_t(patternLength))
                                              : std::u16string_view(pattern);
    if (p.empty())
        return isEmpty();
    const bool noCase = !(options & kWildcardCaseSensitive);
    const bool leading = p.front() == kWildcard;
    p.remove_prefix(leading ? 1 : 0);
    // Tested after the leading star is gone, so a lone "*" counts once and leaves an empty rest,
    // which matches any text.
    const bool trailing = !p.empty() && p.back() == kWildcard;
    p.remove_suffix(trailing ? 1 : 0);
    const std::u16string_view text = view();
    if (leading || trailing) {
        if (p.empty())
            return true;
        if (leading && trailing)
            return findText(text, p, 0, noCase) != kNoMatch;
        return leading ? qx::support::endsWith(text, p, noCase) : startsWith(text, p, noCase);
    }
    // Without a star the pattern may lie anywhere in the text, unless the whole text is asked for.
    if (options & kWildcardWhole)
        return noCase ? qx::support::equalsNoCase(text, p) : text == p;
    return findText(text, p, 0, noCase) != kNoMatch;
}

bool StrStoreW::matchesRegEx(const StrStoreW &pattern, uint32_t options) const
{
    const RegexMatcher matcher(pattern.view(), {.ignoreCase = bool(options & kRegExIgnoreCase),
                                                .multiLine = bool(options & kRegExMultiLine),
                                                .singleLine = bool(options & kRegExSingleLine)});
    return matcher.findsMatch(view());
}

// The option bits are alternatives: the first one that holds gives true.
bool StrStoreW::hasWhiteSpace(uint32_t options) const noexcept
{
    const std::u16string_view text = view();
    if (text.empty())
        return false;
    if ((options & kFirstIsAsciiWhiteSpace) && isAsciiWhiteSpace(text.front()))
        return true;
    if ((options & kLastIsAsciiWhiteSpace) && isAsciiWhiteSpace(text.back()))
        return true;
    if ((options & kHoldsSpace) && text.find(u' ') != std::u16string_view::npos)
        return true;
    if (options & kHoldsCWhiteSpace)
        for (char16_t c : text)
            if (isCWhiteSpace(c))
                return true;
    return false;
}

bool StrStoreW::checkWhiteSpace(int kind) const noexcept
{
    const std::u16string_view text = view();
    switch (kind) {
    case 1: return !text.empty() && isAsciiWhiteSpace(text.front());
    case 2: return !text.empty() && isAsciiWhiteSpace(text.back());
    case 3: return text.find(u' ') != std::u16string_view::npos;
    case 4:
        for (char16_t c : text)
            if (isAsciiWhiteSpace(c))
                return true;
        return false;
    case 5: {
        // A word, white space, then another word.
        size_t i = 0;
        while (i < text.size() && isAsciiWhiteSpace(text[i]))
            ++i;
        while (i < text.size() && !isAsciiWhiteSpace(text[i]))
            ++i;
        while (i < text.size() && isAsciiWhiteSpace(text[i]))
            ++i;
        // With "a b" i stops at 2 of 3, so there is a second word; with " a " it reaches the end.
        return i < text.size();
    }
    default: return false;
    }
}

bool StrStoreW::hasHtmlSpecialChars() const noexcept
{
    return view().find_first_of(u"\"&<>") != std::u16string_view::npos;
}
