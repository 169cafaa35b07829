/*
 * Number checks, list matching and XML name characters.
 */
#include "support/texttests.h"

#include "support/charclass.h"
#include "support/numbertext.h"
#include "support/textcompare.h"

#include <string_view>

using namespace qx::support;

namespace {

// Compared with >, so a value of exactly 100 is not flagged.
constexpr double kPercentLimit = 100.0;
// Leading zeros do not count towards this: "0100%" has three significant digits and stays
// unmarked, "1000%" has four and is marked.
constexpr size_t kPercentSignificantDigits = 3;

// Both ends belong to the range, so a single unit is written with first equal to last.
struct UnitRange {
    char16_t first, last;
};

// XML 1.0 fifth edition, NameStartChar within the basic plane.
constexpr UnitRange kNameStartRanges[] = {
    {u':', u':'},         {u'A', u'Z'},         {u'_', u'_'},         {u'a', u'z'},
    {0x00C0, 0x00D6},     {0x00D8, 0x00F6},     {0x00F8, 0x02FF},     {0x0370, 0x037D},
    {0x037F, 0x1FFF},     {0x200C, 0x200D},     {0x2070, 0x218F},     {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF},     {0xF900, 0xFDCF},     {0xFDF0, 0xFFFD},
};
// What NameChar adds to NameStartChar.
constexpr UnitRange kNameExtraRanges[] = {
    {u'-', u'-'}, {u'.', u'.'}, {u'0', u'9'}, {0x00B7, 0x00B7}, {0x0300, 0x036F}, {0x203F, 0x2040},
};

// Scans linearly and stops at the first hit, so the tables need no particular order. N is deduced
// from the array, which keeps the bound in step when ranges are added.
template <size_t N>
bool inRanges(char16_t c, const UnitRange (&ranges)[N])
{
    for (const UnitRange &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// True for an empty text, because no unit fails. Callers that need at least one digit have to test
// for emptiness themselves.
bool allDigits(std::u16string_view text)
{
    for (char16_t c : text)
        if (!isDecimalDigit(c))
            return false;
    return true;
}

// The state of one checkNumberText run.
struct NumberScan {
    size_t numberStart = 0;  // behind leading white space
    size_t end = 0;          // behind what was read
    int digits = 0;
    // Is 0 or 1 at the end of the loop, because a second point returns from scanNumber at once.
    int points = 0;
    bool minus = false;
    bool percent = false;
};

// Reads the number (steps 1-4) and returns the code of the checks (step 5).
int scanNumber(std::u16string_view text, uint32_t options, NumberScan &scan)
{
    size_t i = 0;
    if (options & kNumSkipLeadingWhiteSpace)
        while (i < text.size() && isAsciiWhiteSpace(text[i]))
            ++i;
    scan.numberStart = i;
    // Takes digits, a minus and a point until the first unit that is none of these; i then stands
    // on that unit for the percent and trailing text steps.
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isDecimalDigit(c)) {
            ++scan.digits;
        } else if (c == u'-') {
            // A '-' never counts as trailing text: "5-3" gives kNumMisplacedMinus even with
            // kNumAllowTrailingText. When a minus is allowed, it has to come before the digits and
            // the point, and only once.
            if (!(options & (kNumAllowMinus | kNumRequireMinus)) || scan.digits || scan.minus || scan.points)
                return kNumMisplacedMinus;
            scan.minus = true;
        } else if (c == u'.' && (options & (kNumAllowPoint | kNumRequirePoint))) {
            if (scan.points)
                return kNumSecondPoint;
            ++scan.points;
        } else {
            break;
        }
    }
    // The '%' must directly follow the number, since white space is skipped only after this step.
    // Without either option it stays unread and counts as text after the number.
    if ((options & (kNumAllowPercent | kNumRequirePercent)) && i < text.size() && text[i] == u'%') {
        scan.percent = true;
        ++i;
    }
    if (options & kNumSkipTrailingWhiteSpace)
        while (i < text.size() && isAsciiWhiteSpace(text[i]))
            ++i;
    scan.end = i;

    // Later checks overwrite earlier ones, so the last failing one decides. Only kNumNoDigit gives
    // way to a code already set: "abc" without options first gets kNumNoDigit, then ends as
    // kNumTextAfterNumber.
    int code = 0;
    if ((options & kNumRequireMinus) && !scan.minus)
        code = kNumMinusRequired;
    if ((options & kNumRequirePoint) && scan.points != 1)
        code = kNumOnePointRequired;
    if ((options & kNumRequirePercent) && !scan.percent)
        code = kNumPercentRequired;
    if (scan.digits == 0 && code == 0)
        code = kNumNoDigit;
    if (i < text.size() && !(options & kNumAllowTrailingText))
        code = kNumTextAfterNumber;
    return code;
}

template <class Match>
bool findInList(const char16_t *text, const char16_t *const *list, int *index, Match match)
{
    // Set before the null checks, so that every false result leaves -1 behind.
    if (index)
        *index = -1;
    if (!text || !list)
        return false;
    const std::u16string_view t(text);
    // The pointer is tested before its first unit, so either kind of list end stops the loop
    // without reading through null. The order of entries matters: the first match wins, even if a
    // later entry is longer.
    for (int i = 0; list[i] && list[i][0]; ++i) {
        if (match(t, std::u16string_view(list[i]))) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

} // namespace

int checkNumberText(const char16_t *text, uint32_t options, const char16_t **end)
{
    // Cleared first, so each failing return below leaves null.
    if (end)
        *end = nullptr;
    if (!text)
        return (options & kNumReturnCode) ? kNumInvalid : 0;
    const std::u16string_view t(text);
    NumberScan scan;
    const int code = scanNumber(t, options, scan);
    if (code == 0 && end)
        *end = text + scan.end;
    if (!(options & kNumReturnCode))
        return code == 0 ? 1 : 0;
    // kNumFlagAbove100 has an effect only here, after the return for callers without
    // kNumReturnCode. The value is read from behind the leading white space: "150%" gives 1,
    // "100%" gives 0.
    if (code == 0 && scan.percent && (options & kNumFlagAbove100)) {
        const double value = parseDouble(text + scan.numberStart, t.size() - scan.numberStart);
        return value > kPercentLimit ? 1 : 0;
    }
    return code;
}

bool isAllDigits(const char16_t *text) { return text && allDigits(text); }

bool isPositiveIntegerText(const char16_t *text)
{
    if (!text || !*text)
        return false;
    const std::u16string_view t(text);
    // allDigits accepts zeros alone, hence the second test: "007" passes, "000" does not.
    return allDigits(t) && t.find_first_not_of(u'0') != std::u16string_view::npos;
}

bool isZeroText(const char16_t *text, uint32_t options)
{
    if (!text || !*text)
        return false;
    std::u16string_view t(text);
    // Removes one sign at most. A lone "+" leaves an empty text, which both tests below turn down.
    if ((options & kZeroSkipSign) && (t[0] == u'+' || t[0] == u'-'))
        t.remove_prefix(1);
    if (!(options & kZeroManyZeros))
        return t == u"0";
    // The emptiness test is needed because find_first_not_of also returns npos for an empty text.
    return !t.empty() && t.find_first_not_of(u'0') == std::u16string_view::npos;
}

bool isPercentValue(const char16_t *text, uint32_t *bits, uint32_t options)
{
    if (bits)
        *bits = 0;
    if (!text || !*text)
        return false;
    std::u16string_view body(text);
    if (body.back() != u'%')
        return false;
    body.remove_suffix(1);
    // A lone "%" leaves an empty body, which goes on to scanNumber and fails there for lack of a
    // point.
    if (!body.empty() && allDigits(body)) {
        const size_t firstSignificant = body.find_first_not_of(u'0');
        // For "0012%" this is 4 - 2 = 2. A body of zeros only has no significant digit and gives
        // 0.
        const size_t significant = firstSignificant == std::u16string_view::npos ? 0 : body.size() - firstSignificant;
        if (bits && significant > kPercentSignificantDigits)
            *bits = kPercentManyDigits;
        return true;
    }
    NumberScan scan;
    // No other option is set, so a minus, white space or a missing digit also fails here.
    if (scanNumber(body, kNumRequirePoint, scan) != 0)
        return false;
    // Set even when the result is false, so a caller can tell a refused decimal percentage from a
    // malformed text.
    if (bits)
        *bits = kPercentIsDecimal;
    return options & kPercentAcceptDecimal;
}

bool isInTextListNoCase(const char16_t *text, const char16_t *const *list)
{
    return findInList(text, list, nullptr, [](auto t, auto item) { return equalsNoCase(t, item); });
}

bool startsWithTextInListNoCase(const char16_t *text, const char16_t *const *list)
{
    return findPrefixInListNoCase(text, list, nullptr);
}

bool findPrefixInList(const char16_t *text, const char16_t *const *list, int *index)
{
    return findInList(text, list, index, [](auto t, auto item) { return startsWith(t, item, false); });
}

bool findPrefixInListNoCase(const char16_t *text, const char16_t *const *list, int *index)
{
    return findInList(text, list, index, [](auto t, auto item) { return startsWith(t, item, true); });
}

bool findSuffixInListNoCase(const char16_t *text, const char16_t *const *list, int *index)
{
    return findInList(text, list, index, [](auto t, auto item) { return endsWith(t, item, true); });
}

bool isXmlNameStartChar(char16_t c) { return inRanges(c, kNameStartRanges); }

bool isXmlNameChar(char16_t c) { return isXmlNameStartChar(c) || inRanges(c, kNameExtraRanges); }

bool isTextOfKind(const char16_t *text, int kind)
{
    return kind == kTextKindDigits && isAllDigits(text);
}

bool hasAsciiUpperCase(const char16_t *text)
{
    if (!text)
        return false;
    for (; *text; ++text)
        if (*text >= u'A' && *text <= u'Z')
            return true;
    return false;
}
