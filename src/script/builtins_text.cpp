// Text built-ins: comparisons, searches, strlen, getMidString, replacing,
// trimming, case, conversions, toStringF and pluralize.
#include "script/interpreterw.h"

#include "support/numbertext.h"
#include "support/textcompare.h"

#include <cwchar>

namespace {

// Implements the text built-ins on UTF-16 code units, with small helpers for ordering texts and
// vetting number formats. A method first reads its arguments from the cursor, stopping at the
// first recorded error, and then works on the evaluated texts. Some methods read the left
// parenthesis themselves, while others begin directly with the first argument and need the cursor
// to stand there on entry. Those that transform a text usually evaluate the subject into result
// and change it in place, so an early return leaves the subject there.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// strcmp / wcsncmp on code units (texts may hold no NUL, so the views are
// compared up to their ends, a shorter text sorting first).
int compareUnits(std::u16string_view a, std::u16string_view b, size_t limit)
{
    const size_t n = std::min({a.size(), b.size(), limit});
    for (size_t i = 0; i < n; ++i) {
        // Units compare as unsigned numbers, not by language rules, so a surrogate pair sorts
        // before a character from U+E000 to U+FFFF.
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    // Reaching the limit means the compared parts are equal, whatever follows. For "ab" and "abc"
    // with limit 2, n is 2 and the answer is 0; with limit 3, n is still 2 and the lengths decide,
    // giving -1.
    if (n == limit)
        return 0;
    return sign(int(a.size() > n) - int(b.size() > n));
}

// Whether every width and precision in the format is at most 100.
bool conversionFitsLimits(std::u16string_view format)
{
    constexpr int kLimit = 100;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        // A doubled percent sign is literal text; both characters are passed over so that the
        // second does not start a conversion.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            ++i;
            continue;
        }
        size_t k = i + 1;
        while (k < format.size() && std::u16string_view(u"-+ #0").find(format[k]) != std::u16string_view::npos)
            ++k;
        // The first pass reads the width and the second the precision. In "%5.101f" the first pass
        // accepts 5 and steps over the dot, and the second fails when its value reaches 101.
        for (int part = 0; part < 2; ++part) {
            int value = 0;
            while (k < format.size() && format[k] >= u'0' && format[k] <= u'9') {
                value = value * 10 + (format[k] - u'0');
                // Testing after every digit also keeps value from overflowing: it is at most 100
                // before a digit is added, hence at most 1009 after.
                if (value > kLimit)
                    return false;
                ++k;
            }
            if (part == 0 && k < format.size() && format[k] == u'.')
                ++k;
            else
                break;
        }
        // Leaves i on the conversion character, which the loop's own increment then passes. For
        // "%.2f", i becomes 3 and the scan ends at 4.
        i = k;
    }
    return true;
}

} // namespace

// Variants 0 and 2 compare exactly, 1 and 3 without regard to case; 2 and 3 also read a length
// limit as third argument. An error returns 0, the same as equal texts, so the cursor has to be
// checked.
int32_t InterpreterW::builtinStrCmp(JyxProgramStore *cursor, int variant)
{
    static constexpr char16_t kSuffix[] = u" for str[ni]cmp()";
    return jyxWrapExceptions(u"2011041285: ", [&] {
        PooledValue first(*this);
        PooledValue second(*this);
        evaluateExpression(first.get(), cursor, true);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return 0;
        evaluateExpression(second.get(), cursor, true);
        if (cursor->hasError())
            return 0;
        // The largest size_t stands for no limit: no text is that long, so compareUnits() always
        // goes on to compare the lengths.
        size_t limit = size_t(-1);
        if (variant >= 2) {
            if (!cursor->expectComma(kSuffix))
                return 0;
            int32_t n = 0;
            if (!readIntegerArgument(cursor, n))
                return 0;
            // A negative limit counts as 0, which compares nothing and makes any two texts equal.
            // Cast directly, it would become a huge limit instead.
            limit = n < 0 ? 0 : size_t(n);
        }
        if (!cursor->expectRightParenthesis(kSuffix))
            return 0;
        const std::u16string_view a = first->getAsText()->view();
        const std::u16string_view b = second->getAsText()->view();
        if (variant == 0 || variant == 2)
            return compareUnits(a, b, limit);
        // The comparison below takes plain pointers without lengths, so the limited parts are
        // copied into strings that end in a NUL.
        const std::u16string ta(a.substr(0, std::min(a.size(), limit)));
        const std::u16string tb(b.substr(0, std::min(b.size(), limit)));
        return sign(qx::support::compareNoCase(ta.c_str(), tb.c_str()));
    });
}

// Returns a zero-based position in code units: "l" in "hello" gives 2. Both no match and an error
// give -1.
int32_t InterpreterW::builtinStrpos(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for strpos()";
    return jyxWrapExceptions(u"2013090300: ", [&] {
        PooledText haystack(*this);
        PooledText needle(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return -1;
        evaluateAsText(haystack.get(), cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return -1;
        evaluateAsText(needle.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return -1;
        // An empty needle would otherwise be found at position 0; here it counts as no match.
        if (needle->isEmpty() || haystack->isEmpty())
            return -1;
        const size_t at = haystack->view().find(needle->view());
        return at == std::u16string_view::npos ? -1 : int32_t(at);
    });
}

int32_t InterpreterW::builtinStripos(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for stripos()";
    return jyxWrapExceptions(u"2011041255: ", [&] {
        PooledText haystack(*this);
        PooledText needle(*this);
        evaluateAsText(haystack.get(), cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return -1;
        evaluateAsText(needle.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return -1;
        // As in builtinStrpos(), an empty needle is never found.
        if (needle->isEmpty())
            return -1;
        const size_t at = qx::support::findText(haystack->view(), needle->view(), 0, true);
        return at == qx::support::kNoMatch ? -1 : int32_t(at);
    });
}

// Counts UTF-16 code units, so a character outside the basic plane counts as two. A value that is
// not a string is measured by its text form, and -1 signals an error.
int32_t InterpreterW::builtinStrlen(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for strlen()";
    return jyxWrapExceptions(u"2011041284: ", [&] {
        PooledValue value(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return -1;
        evaluateExpression(value.get(), cursor, true);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return -1;
        return int32_t(value->convertToString()->getStringLength());
    });
}

void InterpreterW::builtinGetMidString(StrStoreW *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for getMidString()";
    PooledText text(*this);
    evaluateAsText(text.get(), cursor);
    if (cursor->hasError() || !cursor->expectComma(kSuffix))
        return;
    int32_t start = 0;
    int32_t count = 0;
    if (!readIntegerArgument(cursor, start) || !cursor->expectComma(kSuffix) || !readIntegerArgument(cursor, count))
        return;
    if (!cursor->expectRightParenthesis(kSuffix))
        return;
    // A negative start uses up part of the count for the positions before the text. Start -2 with
    // count 5 becomes start 0 with count 3.
    if (start < 0) {
        if (count >= 0) {
            const int64_t reduced = int64_t(count) + start;
            // The wanted range ends before the text begins, so result stays as the caller passed
            // it.
            if (reduced < 0)
                return;
            count = int32_t(reduced);
        }
        start = 0;
    }
    // All negative counts are passed on as -1.
    text->getSubStringByLength(*result, start, count < 0 ? -1 : count);
}

void InterpreterW::builtinReplaceString(StrStoreW *result, JyxProgramStore *cursor, int caseFlag)
{
    static constexpr char16_t kSuffix[] = u" for replaceString[No]Case()";
    jyxWrapExceptions(u"2011071803: ", [&] {
        PooledText find(*this);
        PooledText replacement(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateAsText(result, cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return;
        evaluateAsText(find.get(), cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return;
        evaluateAsText(replacement.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return;
        // With nothing to look for, the subject already in result is the answer.
        if (find->isEmpty())
            return;
        // A short text with many matches and a long replacement would grow
        // by their product: refused before any of it is made.
        const uint64_t limit = textLimitFor(result->getStringLength());
        // A negative return means the limit was exceeded. For example, 1000 matches each replaced
        // by 1000 characters would need a million.
        if (result->replaceExWithin(find->getString(), replacement->getString(), caseFlag == 1, limit) < 0)
            reportTextTooLong(cursor, kSuffix);
    });
}

// The value of which must be 0, 1 or 2, for trim, ltrim and rtrim: it indexes both tables below
// without a range check.
void InterpreterW::builtinTrimFamily(VariableStore *result, JyxProgramStore *cursor, int which)
{
    static constexpr const char16_t *kTags[] = {u"2012122700: ", u"2012122701: ", u"2012122702: "};
    static constexpr const char16_t *kSuffixes[] = {u" for trim()", u" for ltrim()", u" for rtrim()"};
    jyxWrapExceptions(kTags[which], [&] {
        if (!cursor->expectLeftParenthesis(kSuffixes[which]))
            return;
        evaluateExpression(result, cursor, true);
        if (cursor->hasError())
            return;
        if (result->isString() && result->getTextStore()) {
            StrStoreW &t = *result->getTextStore();
            if (which == 0)
                t.trimAsciiWhiteSpace();
            else if (which == 1)
                t.trimAsciiWhiteSpace(StrStoreW::kTrimLeading);
            else
                t.trimRightAscii();
        } else if (which == 0) {
            // Only trim() handles values other than strings; ltrim() and rtrim() hand them back
            // unchanged.
            result->trimStrings(2);
        }
        cursor->expectRightParenthesis(kSuffixes[which]);
    });
}

void InterpreterW::builtinCaseMap(VariableStore *result, JyxProgramStore *cursor, bool upper)
{
    jyxWrapExceptions(upper ? u"2011041273: " : u"2011041276: ", [&] {
        evaluateExpression(result, cursor, true);
        if (cursor->hasError())
            return;
        // Other types pass through as they are; they are not converted to text first.
        if (result->isString() && result->getTextStore()) {
            if (upper)
                result->getTextStore()->toUpperCase();
            else
                result->getTextStore()->toLowerCase();
        }
        cursor->expectRightParenthesis(upper ? u" for toUpper()" : u" for toLower()");
    });
}

void InterpreterW::builtinToInt(VariableStore *result, JyxProgramStore *cursor)
{
    jyxWrapExceptions(u"2012052301: ", [&] {
        evaluateExpression(result, cursor, true);
        if (cursor->hasError())
            return;
        // Conversion precedes the parenthesis check, so result is already an integer if that check
        // fails.
        result->convertToInteger();
        cursor->expectRightParenthesis(u" for toInt()");
    });
}

void InterpreterW::builtinToString(VariableStore *result, JyxProgramStore *cursor)
{
    jyxWrapExceptions(u"2011041275: ", [&] {
        evaluateExpression(result, cursor, true);
        if (cursor->hasError())
            return;
        result->convertToString();
        cursor->expectRightParenthesis(u" for toString()");
    });
}

void InterpreterW::builtinToStringF(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for toStringF()";
    jyxWrapExceptions(u"2011041274: ", [&] {
        PooledValue number(*this);
        PooledText format(*this);
        evaluateExpression(number.get(), cursor, true);
        if (cursor->hasError())
            return;
        if (cursor->takeComma()) {
            evaluateAsText(format.get(), cursor);
            if (cursor->hasError())
                return;
        } else {
            // Without a format, two decimals are used: 3.14159 gives 3.14.
            format->setString(u"%.2f");
        }
        // Only literal text and one floating-point conversion with a width
        // and precision up to 100 are accepted: anything else gives the
        // undefined result.
        std::u16string out;
        // The limits must be tested first: the short-circuit keeps a format with an oversized
        // width or precision from ever reaching formatDouble().
        if (conversionFitsLimits(format->view())
            && qx::support::formatDouble(number->floatValue(), format->getString(), out))
            result->setString(out.data(), uint32_t(out.size()));
        else
            result->reset();
        cursor->expectRightParenthesis(kSuffix);
    });
}

// Appends an ending chosen by count and by an optional mode, which defaults to 0. A mode other
// than 0 or 1 leaves the text unchanged.
void InterpreterW::builtinPluralize(StrStoreW *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for pluralize()";
    jyxWrapExceptions(u"2011041266: ", [&] {
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateAsText(result, cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return;
        int32_t count = 0;
        int32_t mode = 0;
        if (!readIntegerArgument(cursor, count))
            return;
        if (cursor->takeComma() && !readIntegerArgument(cursor, mode))
            return;
        if (!cursor->expectRightParenthesis(kSuffix))
            return;
        if (mode == 0) {
            if (count == 1)
                return;
            const uint32_t n = result->getStringLength();
            // Only a lowercase final "s" selects "es": "bus" becomes "buses" and "cat" becomes
            // "cats". The test for n keeps an empty text from being indexed before its start.
            result->append(n > 0 && result->getString()[n - 1] == u's' ? u"es" : u"s");
        } else if (mode == 1) {
            // This mode expects the stem without its ending: "cit" gives "city" for 1 and "cities"
            // for any other count, 0 included.
            result->append(count == 1 ? u"y" : u"ies");
        }
    });
}
