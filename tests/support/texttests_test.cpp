/*
 * Checks the functions that answer questions about a text: whether it is a number or percentage,
 * stands in a list, fits a wildcard or regular expression, or holds certain characters. The tests
 * feed tables or single calls to a function and compare the answer, and no state passes from one
 * test to the next. Option bits change what is accepted. Some calls report more through an output
 * argument, such as the end of the number, a list index or a set of bits, and the tests also fix
 * what that argument holds after a refusal.
 */
#include "support/strstorew.h"
#include "support/texttests.h"
#include "qx_test.h"

using qxtest::u8;

TEST(TextTests, CheckNumberText)
{
    // This bit turns the result round: without it 1 means accepted and 0 refused; with it 0 means
    // accepted and another value names the reason. Adding kNumFlagAbove100 makes an accepted
    // percentage above 100 return 1, so "150%" gives 1, while "100%" and a "150" without the sign
    // give 0.
    constexpr uint32_t code = kNumReturnCode;
    // "px" is reported as text after the number, not as a missing digit, which is the code for ""
    // and "-". U+0663 is a digit in Unicode but is not accepted as one. Null gives kNumInvalid
    // when a code is asked for and 0 otherwise.
    struct {
        const char16_t *text;
        uint32_t options;
        int expected;
    } const cases[] = {
        {u"-1.5", 0x14, 1},
        {u"1-5", 0x14, 0},
        {u"1-5", 0x14 | code, kNumMisplacedMinus},
        {u"--1", 0x14 | code, kNumMisplacedMinus},
        {u".-1", 0x14 | code, kNumMisplacedMinus},
        {u"-1", code, kNumMisplacedMinus},
        {u"1.2.3", 0x10 | code, kNumSecondPoint},
        {u"1.5", code, kNumTextAfterNumber},
        {u"15", 0x20 | code, kNumOnePointRequired},
        {u"1.5", 0x20 | code, 0},
        {u"15", 0x08 | code, kNumMinusRequired},
        {u"-15", 0x08 | code, 0},
        {u"15", 0x80 | code, kNumPercentRequired},
        {u"150%", 0xC0 | code | kNumFlagAbove100, 1},
        {u"50%", 0xC0 | code | kNumFlagAbove100, 0},
        {u"100%", 0xC0 | code | kNumFlagAbove100, 0},
        {u"100.5%", 0xD0 | code | kNumFlagAbove100, 1},
        {u"150", 0x40 | code | kNumFlagAbove100, 0},
        {u"12px", code, kNumTextAfterNumber},
        {u"12px", code | kNumAllowTrailingText, 0},
        {u"", code, kNumNoDigit},
        {u"-", 0x04 | code, kNumNoDigit},
        {u"px", code, kNumTextAfterNumber},
        {u"  7 ", code, kNumTextAfterNumber},
        {u"  7 ", 0x03 | code, 0},
        {u" \t7\r\n", 0x03, 1},
        {u"7%", 0x40, 1},
        {nullptr, code, kNumInvalid},
        {nullptr, 0, 0},
        {u"\u0663", code, kNumTextAfterNumber},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkNumberText(c.text, c.options), c.expected)
            << (c.text ? u8(c.text) : "(null)") << " options 0x" << std::hex << c.options;

    const char16_t *text = u" 42 px";
    const char16_t *end = text;
    // With trailing text allowed, end goes to the first unit not consumed. In " 42 px" that is the
    // 'p' at 4, as the space at 3 is skipped as well.
    EXPECT_EQ(checkNumberText(text, 0x03 | kNumAllowTrailingText, &end), 1);
    EXPECT_EQ(end, text + 4);
    EXPECT_EQ(checkNumberText(text, 0x03, &end), 0);
    // A refused text resets end to null, so the pointer from the previous call does not survive.
    EXPECT_EQ(end, nullptr);
}

TEST(TextTests, DigitsZerosAndPercentages)
{
    EXPECT_TRUE(isAllDigits(u"0123"));
    // An empty text holds no unit that is not a digit, so it passes; null does not.
    // isPositiveIntegerText() below refuses the empty text.
    EXPECT_TRUE(isAllDigits(u""));
    EXPECT_FALSE(isAllDigits(u"12a"));
    EXPECT_FALSE(isAllDigits(nullptr));
    EXPECT_TRUE(isPositiveIntegerText(u"007"));
    // A digit other than 0 is needed, so leading zeros alone do not make a positive number.
    EXPECT_FALSE(isPositiveIntegerText(u"000"));
    EXPECT_FALSE(isPositiveIntegerText(u""));
    EXPECT_FALSE(isPositiveIntegerText(u"+7"));

    // Option 1 admits more than one zero, option 2 a sign, and 3 both, as "+00" needs. A sign
    // without a zero is refused.
    struct {
        const char16_t *text;
        uint32_t options;
        bool expected;
    } const zeros[] = {
        {u"0", 0, true}, {u"000", 0, false}, {u"000", 1, true}, {u"-0", 2, true}, {u"+00", 3, true},
        {u"-0", 0, false}, {u"", 1, false}, {nullptr, 1, false}, {u"-", 3, false}, {u"01", 1, false},
    };
    for (const auto &c : zeros)
        EXPECT_EQ(isZeroText(c.text, c.options), c.expected) << (c.text ? u8(c.text) : "(null)") << " " << c.options;

    // Leading zeros do not count towards kPercentManyDigits: "050%" leaves it clear, and
    // "0001000%" sets it just like "1000%". kPercentIsDecimal is set for "2.5%" even when option 0
    // makes the call return false, so the bits carry news of their own beside the result.
    struct {
        const char16_t *text;
        uint32_t options;
        bool expected;
        uint32_t bits;
    } const percents[] = {
        {u"050%", 0, true, 0},     {u"1000%", 0, true, kPercentManyDigits}, {u"0001000%", 0, true, 2},
        {u"000%", 0, true, 0},     {u"2.5%", 0, false, kPercentIsDecimal},  {u"2.5%", 1, true, 1},
        {u"%", 1, false, 0},       {u"50", 0, false, 0},                    {u"-5%", 1, false, 0},
        {u"5.%", 1, true, 1},      {u"x%", 1, false, 0},
    };
    for (const auto &c : percents) {
        // 99 is not an expected value, so a call that left the bits unwritten would fail the
        // check, on refused texts too.
        uint32_t bits = 99;
        EXPECT_EQ(isPercentValue(c.text, &bits, c.options), c.expected) << u8(c.text);
        EXPECT_EQ(bits, c.bits) << u8(c.text);
    }
    EXPECT_TRUE(isPercentValue(u"10%"));
}

TEST(TextTests, Lists)
{
    // Two ways to end a list occur in this test: the empty text here, and a null pointer in the
    // suffixes below.
    const char16_t *const list[] = {u"http://", u"HTTPS://", u"ftp", u"", u"never"};
    // Starts at a value that none of the checks below expects, so they show that the index was
    // really written.
    int index = 7;
    EXPECT_TRUE(isInTextListNoCase(u"FTP", list));
    EXPECT_FALSE(isInTextListNoCase(u"never", list)) << "the empty text ends the list";
    EXPECT_FALSE(isInTextListNoCase(nullptr, list));
    EXPECT_FALSE(isInTextListNoCase(u"ftp", nullptr));
    EXPECT_TRUE(startsWithTextInListNoCase(u"Https://x", list));
    EXPECT_FALSE(startsWithTextInListNoCase(u"file:", list));
    EXPECT_TRUE(findPrefixInList(u"ftp.example", list, &index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(findPrefixInList(u"https://x", list, &index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(findPrefixInListNoCase(u"https://x", list, &index));
    EXPECT_EQ(index, 1);

    const char16_t *const suffixes[] = {u".htm", u".html", u".css", nullptr};
    // ".htm" at index 0 occurs in "INDEX.HTML" but not at its end, so the search has to go on to
    // index 1.
    EXPECT_TRUE(findSuffixInListNoCase(u"INDEX.HTML", suffixes, &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(findSuffixInListNoCase(u"a.js", suffixes, &index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(findSuffixInListNoCase(u"a.css", nullptr, &index));
}

TEST(TextTests, WildcardPatterns)
{
    // A star acts as a wildcard just at the ends of the pattern: "a*b" finds a literal star in
    // "xa*by" but does not match "axb". Without a star the pattern may stand anywhere in the text,
    // unless option 2 asks for the whole text. Option 1 makes case count. An empty or null pattern
    // matches an empty text and nothing else.
    struct {
        const char16_t *text, *pattern;
        uint32_t options;
        bool expected;
    } const cases[] = {
        {u"INDEX.HTM", u"*.htm", 0, true},      {u"index.html", u"*.htm", 0, false},
        {u"abcabc", u"abc*", 0, true},          {u"abcd", u"abc*", 0, true},
        {u"xabc", u"abc*", 0, false},           {u"abcd", u"*bc*", 0, true},
        {u"abcd", u"bc", 0, true},              {u"abcd", u"bc", 2, false},
        {u"BC", u"bc", 2, true},                {u"BC", u"bc", 3, false},
        {u"axb", u"a*b", 0, false},             {u"xa*by", u"a*b", 0, true},
        {u"anything", u"*", 0, true},           {u"", u"*", 0, true},
        {u"abc", u"**", 0, true},               {u"", u"", 0, true},
        {u"a", u"", 0, false},                  {u"", nullptr, 0, true},
        {u"a", nullptr, 0, false},              {u"Index.HTM", u"*.htm", 1, false},
        {u"\u00c9t\u00e9.txt", u"\u00e9T\u00c9*", 0, true},
    };
    // A length of 0 stands for the whole pattern.
    for (const auto &c : cases)
        EXPECT_EQ(StrStoreW(c.text).matchesWildcardPattern(c.pattern, 0, c.options), c.expected)
            << u8(c.text) << " ~ " << (c.pattern ? u8(c.pattern) : "(null)") << " options " << c.options;
    // The pattern's length limits it: "*.htm" out of "*.html".
    EXPECT_TRUE(StrStoreW(u"a.HTM").matchesWildcardPattern(u"*.html", 5, 0));
}

TEST(TextTests, RegularExpressions)
{
    // A malformed pattern such as "(ab" or "[" gives false rather than an error. The emoji takes
    // two UTF-16 units, yet one dot matches it, so matching goes by code point. A lone surrogate
    // in the text does not prevent a match elsewhere.
    struct {
        const char16_t *text, *pattern;
        uint32_t options;
        bool expected;
    } const cases[] = {
        {u"Hello World", u"wor", 0, false},
        {u"Hello World", u"wor", StrStoreW::kRegExIgnoreCase, true},
        {u"a\nb", u"^b$", 0, false},
        {u"a\nb", u"^b$", StrStoreW::kRegExMultiLine, true},
        {u"a\nb", u"a.b", 0, false},
        {u"a\nb", u"a.b", StrStoreW::kRegExSingleLine, true},
        {u"abc", u"(ab", 0, false},
        {u"abc", u"[", 0, false},
        {u"\u00c4rger", u"^\u00e4", StrStoreW::kRegExIgnoreCase, true},
        {u"x\U0001F600y", u"x.y", 0, true},
        {u"lone \xd800 half", u"half", 0, true},
        {u"", u"^$", 0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrStoreW(c.text).matchesRegEx(StrStoreW(c.pattern), c.options), c.expected)
            << u8(c.pattern) << " options " << c.options;
    // A pattern that backtracks without end gives up instead of hanging.
    const StrStoreW subject(std::u16string(40, u'a').append(u"!").c_str());
    // The 40 a's can be split among the repeated groups in 2^39 ways, and each of them fails at
    // the "!".
    EXPECT_FALSE(subject.matchesRegEx(StrStoreW(u"^(a+)+$")));
}

TEST(TextTests, WhiteSpaceAndSpecialChars)
{
    // Starts with a tab and ends with U+2003, which is white space but not ASCII, so the check of
    // the last unit must say no.
    const StrStoreW padded(u"\tab c\u2003");
    EXPECT_TRUE(padded.hasWhiteSpace(StrStoreW::kFirstIsAsciiWhiteSpace));
    EXPECT_FALSE(padded.hasWhiteSpace(StrStoreW::kLastIsAsciiWhiteSpace));
    EXPECT_TRUE(padded.hasWhiteSpace(StrStoreW::kHoldsSpace));
    EXPECT_TRUE(StrStoreW(u"a\u2003b").hasWhiteSpace(StrStoreW::kHoldsCWhiteSpace));
    // A no-break space does not count as white space, even with 0xF.
    EXPECT_FALSE(StrStoreW(u"a\u00a0b").hasWhiteSpace(0xF));
    EXPECT_FALSE(StrStoreW().hasWhiteSpace(0xF));

    // Kinds 1 and 2 look at the first and the last unit; 3 wants a real space, while 4 takes a tab
    // too. Kind 5 wants white space with text on both sides: "word   " fails, but the line break
    // inside "  a\r\nb " passes. The numbers 0 and 6 give false.
    struct {
        const char16_t *text;
        int kind;
        bool expected;
    } const kinds[] = {
        {u" a", 1, true}, {u"a ", 1, false}, {u"a\n", 2, true}, {u"a\tb", 3, false}, {u"a b", 3, true},
        {u"a\tb", 4, true}, {u"ab", 4, false}, {u"a b", 5, true}, {u"word   ", 5, false}, {u"  a\r\nb ", 5, true},
        {u"", 1, false}, {u"a b", 6, false}, {u"a b", 0, false},
    };
    for (const auto &c : kinds)
        EXPECT_EQ(StrStoreW(c.text).checkWhiteSpace(c.kind), c.expected) << u8(c.text) << " kind " << c.kind;

    EXPECT_TRUE(StrStoreW(u"a & b").hasHtmlSpecialChars());
    EXPECT_TRUE(StrStoreW(u"say \"x\"").hasHtmlSpecialChars());
    // Single quotes do not count as special characters, unlike the double quotes above.
    EXPECT_FALSE(StrStoreW(u"plain 'text'").hasHtmlSpecialChars());
}

TEST(TextTests, CharacterClasses)
{
    // A digit, '-', '.', U+00B7 and the combining mark U+0300 may continue a name but not begin
    // one. U+00D7, the multiplication sign, lies among accented letters and is refused in both
    // places, as is a surrogate half, which is not a character by itself.
    struct {
        char16_t c;
        bool start, name;
    } const cases[] = {
        {u'a', true, true},        {u':', true, true},         {u'_', true, true},        {u'-', false, true},
        {u'.', false, true},       {u'7', false, true},        {0x00B7, false, true},     {0x00C0, true, true},
        {0x00D7, false, false},    {0x0300, false, true},      {0x203F, false, true},     {0x037E, false, false},
        {0x3000, false, false},    {0xD800, false, false},      {0xFFFE, false, false},    {u' ', false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isXmlNameStartChar(c.c), c.start) << std::hex << int(c.c);
        EXPECT_EQ(isXmlNameChar(c.c), c.name) << std::hex << int(c.c);
    }
    EXPECT_TRUE(isTextOfKind(u"0042", kTextKindDigits));
    EXPECT_TRUE(isTextOfKind(u"", kTextKindDigits));
    EXPECT_FALSE(isTextOfKind(u"4 2", kTextKindDigits));
    // The kind decides as well: digits do not pass under kind 1.
    EXPECT_FALSE(isTextOfKind(u"42", 1));
    EXPECT_TRUE(hasAsciiUpperCase(u"abC"));
    // U+00C9 is an upper-case letter, but outside ASCII, so it does not count.
    EXPECT_FALSE(hasAsciiUpperCase(u"ab\u00c9"));
    EXPECT_FALSE(hasAsciiUpperCase(nullptr));
}
