/*
 * Pins down the results of the search, comparison and replace calls, both free functions on
 * character pointers and members of StrStoreW. Searches give an index or a pointer, with -1 or
 * null for no match; replacements rewrite the string in place and give a count or a status. Case
 * handling differs from call to call: findTextEx() respects case unless told otherwise, while
 * findLastText() with option flags ignores it unless told otherwise. Where one string goes through
 * several replacements in a row, each check builds on the text the previous call left.
 */
#include "support/strstorew.h"
#include "support/textsearch.h"
#include "qx_test.h"

#include <string>

using qxtest::u8;

namespace {

// Used for failure messages: table rows may hold a null text, which is shown as "(null)" instead
// of being converted.
std::string show(const char16_t *s) { return s ? u8(s) : std::string("(null)"); }

} // namespace

TEST(TextSearch, Characters)
{
    // The commas stand at 1, 3 and 4, and the terminator at 6.
    const char16_t *text = u"a,b,,c";
    EXPECT_EQ(findChar(text, u','), text + 1);
    EXPECT_EQ(findChar(text, u'x'), nullptr);
    EXPECT_EQ(findChar(static_cast<const char16_t *>(nullptr), u','), nullptr);
    EXPECT_EQ(findChar(text, u'\0'), nullptr) << "the terminator is never found";
    EXPECT_EQ(findLastChar(text, u','), text + 4);
    EXPECT_EQ(findLastChar(text, u'z'), nullptr);
    EXPECT_EQ(findCharFrom(text, u',', 2), 3);
    // Index 6 is the terminator itself, so nothing is left to search.
    EXPECT_EQ(findCharFrom(text, u',', 6), -1);
    EXPECT_EQ(countChar(text, u','), 3);
    EXPECT_EQ(countChar(nullptr, u','), 0);
    EXPECT_TRUE(isCharInText(text, u'c'));
    EXPECT_FALSE(isCharInText(text, u'\0'));

    const StrStoreW s(text);
    EXPECT_EQ(s.findLastCharIndex(u','), 4);
    EXPECT_EQ(StrStoreW().findLastCharIndex(u','), -1);
    EXPECT_TRUE(s.containsChar(u'b'));
    EXPECT_FALSE(s.containsChar(u'x'));
}

TEST(TextSearch, FindTextFamily)
{
    // "ba" does occur in "abab" at 1, but a suffix search accepts nothing but the very end. In
    // "xxABxab" the first match is at 5 when case counts and at 2 when it does not. An empty
    // pattern matches at 0, while a null text or pattern gives -1.
    struct {
        const char16_t *text, *pattern;
        uint32_t options;
        int expected;
    } const ex[] = {
        {u"abab", u"ab", kFindTextAsSuffix, 2},
        {u"abab", u"ba", kFindTextAsSuffix, -1},
        {u"abAB", u"ab", kFindTextAsSuffix | kFindTextNoCase, 2},
        {u"abAB", u"ab", kFindTextAsSuffix, -1},
        {u"xxABxab", u"ab", 0, 5},
        {u"xxABxab", u"ab", kFindTextNoCase, 2},
        {u"ab", u"abc", kFindTextAsSuffix, -1},
        {u"ab", nullptr, 0, -1},
        {nullptr, u"ab", 0, -1},
        {u"ab", u"", 0, 0},
    };
    for (const auto &c : ex) {
        EXPECT_EQ(findTextEx(c.text, c.pattern, c.options), c.expected)
            << show(c.text) << " / " << show(c.pattern) << " options " << c.options;
        // The row with a null text runs through the free function alone.
        if (c.text) {
            EXPECT_EQ(StrStoreW(c.text).findEx(c.pattern, c.options), c.expected) << show(c.text);
        }
    }

    EXPECT_EQ(findTextFrom(u"abcabc", u"bcX", 2, 2), 4) << "only the first n units of the pattern";
    // A count of 0 means the whole pattern.
    EXPECT_EQ(findTextFrom(u"abcabc", u"bc", 0, 0), 1);
    EXPECT_EQ(findTextFrom(u"abcABC", u"BC", 0, 0), 4);
    // Here the start index comes before the pattern count: (2, 0) starts at 2 and finds "BC" at 4,
    // while (0, 2) uses just "BC" out of "BCzz" and finds "bc" at 1.
    EXPECT_EQ(findTextNoCaseFrom(u"abcABC", u"BC", 2, 0), 4);
    EXPECT_EQ(findTextNoCaseFrom(u"abcABC", u"BCzz", 0, 2), 1);
    EXPECT_EQ(findTextNoCase(u"Stra\u00dfe STRASSE", u"strasse"), 7) << "one unit folds to one unit: no sharp-s expansion";
    EXPECT_EQ(findTextNoCase(u"\u00c4PFEL", u"\u00e4pfel"), 0);
    // Starting at 1 passes over the match at 0. In the next call the start of 5 equals the length,
    // so nothing is left.
    EXPECT_EQ(findStringNoCaseFrom(u"Hello hello", StrStoreW(u"HELLO"), 1), 6);
    EXPECT_EQ(findStringNoCaseFrom(u"Hello", StrStoreW(u"HELLO"), 5), -1);
    EXPECT_EQ(findTextNoCaseA("Content-TYPE: x", "type"), 8);
    EXPECT_EQ(findTextNoCaseA("abc", "abcd"), -1);
    EXPECT_EQ(findTextNoCaseA("abc", ""), 0);

    // Case is ignored here by default, the reverse of findTextEx(): "AB" at 2 counts unless
    // kFindLastCaseSensitive is given. An empty pattern gives -1, not 0 as in the forward
    // searches.
    EXPECT_EQ(findLastText(u"abab", u"ab", 0), 2);
    EXPECT_EQ(findLastText(u"abAB", u"ab", kFindLastCaseSensitive), 0);
    EXPECT_EQ(findLastText(u"abAB", u"ab", 0), 2);
    EXPECT_EQ(findLastText(u"", u"ab", 0), -1);
    EXPECT_EQ(findLastText(u"ab", u"", 0), -1);
}

TEST(TextSearch, CommaListAndWords)
{
    // The result is the index in the list where the item begins: "text/plain," takes 11 units, so
    // the second type begins at 11. Items are compared whole and without case, and a space after
    // the comma belongs to the item, so "b" is not found in "a, b". An empty item is not found
    // either, although "a,,b" has an empty place.
    struct {
        const char16_t *item, *list;
        uint32_t options;
        int expected;
    } const lists[] = {
        {u"b", u"a,b", 1, 2},      {u"b", u"a, b", 1, -1}, {u"B", u"a,b,c", 1, 2},
        {u"a", u"a", 1, 0},        {u"a", u"ab,a", 1, 3},  {u"b", u"a,b", 0, -1},
        {u"", u"a,,b", 1, -1},     {u"text/html", u"text/plain,TEXT/HTML", 1, 11},
    };
    for (const auto &c : lists)
        EXPECT_EQ(StrStoreW(c.item).findInCommaList(StrStoreW(c.list), c.options), c.expected)
            << u8(c.item) << " in " << u8(c.list);

    // A quote, a tab and a line end delimit a word just as a space does. In "xrun run" the first
    // hit fails because of the x before it, and the search must go on to the second.
    struct {
        const char16_t *text, *word;
        bool expected;
    } const words[] = {
        {u"x RUN y", u"run", true},      {u"xrun y", u"run", false},       {u"run", u"run", true},
        {u"xrun run", u"run", true},     {u"a \"Run\"b", u"run", true},    {u"a runs", u"run", false},
        {u"", u"run", false},            {u"run", u"", false},             {nullptr, u"run", false},
        {u"a\trun\n", u"run", true},
    };
    for (const auto &c : words)
        EXPECT_EQ(containsWordNoCase(c.text, c.word), c.expected) << show(c.text);

    EXPECT_EQ(findDelimitedWordNoCase(u"x,ab,AB", u"ab", u','), 2);
    // "ab" also occurs at 0 and 2, but neither hit has a comma or an end of the text on both
    // sides; the one at 5 is the first that has.
    EXPECT_EQ(findDelimitedWordNoCase(u"abab,ab", u"ab", u','), 5);
    EXPECT_EQ(findDelimitedWordNoCase(u"abc", u"ab", u','), -1);
}

TEST(TextSearch, Comparisons)
{
    const StrStoreW s(u"Index.HTML");
    EXPECT_TRUE(s.equalsNoCase(StrStoreW(u"index.html")));
    EXPECT_FALSE(s.equalsNoCase(StrStoreW(u"index.htm")));
    EXPECT_TRUE(s.equalsNoCase(u"INDEX.html"));
    // The cast selects the overload for a pointer rather than the one for a StrStoreW.
    EXPECT_FALSE(s.equalsNoCase(static_cast<const char16_t *>(nullptr)));
    EXPECT_TRUE(StrStoreW().equalsNoCase(u""));
    EXPECT_TRUE(s.endsWith(u".HTML"));
    EXPECT_FALSE(s.endsWith(u".html"));
    EXPECT_FALSE(s.endsWith(nullptr));
    EXPECT_TRUE(s.endsWithNoCase(u".html"));
    // The suffix is one unit longer than the string, so it cannot fit.
    EXPECT_FALSE(s.endsWithNoCase(u"xIndex.HTML"));
    EXPECT_TRUE(textEndsWithNoCase(u"a.PNG", u".png"));
    EXPECT_FALSE(textEndsWithNoCase(u"a.PNG", nullptr));
    EXPECT_FALSE(textEndsWithNoCase(u"png", u".png"));
}

TEST(TextSearch, Replacements)
{
    // Matches do not overlap and inserted text is not searched again: "aaaa" holds two matches of
    // "aa" and becomes "aa", not "a", and replacing "a" by "aa" in "aaa" ends after three. A null
    // replacement deletes the match, while an empty or null pattern changes nothing and counts 0.
    struct {
        const char16_t *text, *pattern, *replacement;
        bool caseSensitive;
        uint32_t options;
        const char16_t *expected;
        int count;
    } const cases[] = {
        {u"aaaa", u"aa", u"a", true, 0, u"aa", 2},
        {u"aaa", u"a", u"aa", true, 0, u"aaaaaa", 3},
        {u"abcabc", u"abc", u"abcabc", true, 0, u"abcabcabcabc", 2},
        {u"xAx", u"a", u"b", true, 0, u"xAx", 0},
        {u"xAxa", u"a", u"bb", false, 0, u"xbbxbb", 2},
        {u"a.a.a", u".", u"--", true, StrStoreW::kReplaceOnce, u"a--a.a", 1},
        {u"a.a.a.a", u".", u"", true, StrStoreW::kReplaceTwice, u"aaa.a", 2},
        {u"abc", u"abc", nullptr, true, 0, u"", 1},
        {u"", u"a", u"b", true, 0, u"", 0},
        {u"abc", u"", u"x", true, 0, u"abc", 0},
        {u"abc", nullptr, u"x", true, 0, u"abc", 0},
        {u"<p>\u00c9t\u00e9</P>", u"</p>", u"</div>", false, 0, u"<p>\u00c9t\u00e9</div>", 1},
    };
    for (const auto &c : cases) {
        StrStoreW s(c.text);
        EXPECT_EQ(s.replaceEx(c.pattern, c.replacement, c.caseSensitive, c.options), c.count) << u8(c.text);
        EXPECT_EQ(s.view(), c.expected) << u8(c.text);
        // The terminator must follow the new length, whether the text grew or shrank.
        EXPECT_EQ(s.getString()[s.getStringLength()], 0);
        // replaceAll() respects case and has no limit on the count, so just the rows with these
        // settings must give the same result.
        if (c.caseSensitive && c.options == 0) {
            StrStoreW t(c.text);
            EXPECT_EQ(t.replaceAll(c.pattern, c.replacement), c.count);
            EXPECT_EQ(t.view(), c.expected);
        }
    }

    StrStoreW s(u"a-b-c");
    EXPECT_EQ(s.replaceChar(u'-', u'+'), 2);
    EXPECT_EQ(s.view(), u"a+b+c");

    StrStoreW from(u"ab-ab-ab");
    // The start of 1 lies inside the first "ab", so that one stays and the matches at 3 and 6 are
    // replaced.
    EXPECT_EQ(from.replaceFrom(StrStoreW(u"AB"), StrStoreW(u"x"), false, 1, 0), 2);
    EXPECT_EQ(from.view(), u"ab-x-x");
    EXPECT_EQ(from.replaceFrom(StrStoreW(u"x"), StrStoreW(u"y"), true, 6, 0), 0);
    // A negative start counts as the beginning of the text. The start of 6 in the call above
    // equals the length, so there was nothing to replace.
    EXPECT_EQ(from.replaceFrom(StrStoreW(u"x"), StrStoreW(u"yy"), true, -3, StrStoreW::kReplaceOnce), 1);
    EXPECT_EQ(from.view(), u"ab-yy-x");

    StrStoreW first(u"one two one");
    EXPECT_EQ(first.replaceFirst(u"one", u"1"), 1);
    EXPECT_EQ(first.view(), u"1 two one");
    // Case counts here, so the remaining "one" is not a match.
    EXPECT_EQ(first.replaceFirst(u"ONE", u"1"), 0);
    EXPECT_EQ(first.view(), u"1 two one");
}

TEST(TextSearch, ReplaceLast)
{
    // The search ignores case, so the pattern "A" in "a-A-a" takes the final "a" and not the exact
    // match at 2. An empty or null pattern gives -1, which sets it apart from 0 for a text without
    // a match.
    struct {
        const char16_t *text, *pattern, *replacement, *expected;
        int result;
    } const cases[] = {
        {u"<br>", u">", u" />", u"<br />", 1},
        {u"br", u">", u" />", u"br", 0},
        {u"a-A-a", u"A", u"x", u"a-A-x", 1},
        {u"a-A-b", u"a", nullptr, u"a--b", 1},
        {u"", u">", u"x", u"", 0},
        {u"abc", u"", u"x", u"abc", -1},
        {u"abc", nullptr, u"x", u"abc", -1},
    };
    for (const auto &c : cases) {
        StrStoreW s(c.text);
        EXPECT_EQ(s.replaceLast(c.pattern, c.replacement), c.result) << u8(c.text);
        EXPECT_EQ(s.view(), c.expected) << u8(c.text);
    }
}

TEST(TextSearch, ReplacementMayComeFromTheStringItself)
{
    StrStoreW s(u"abcab");
    // Pattern and replacement both point into the buffer being rewritten.
    EXPECT_EQ(s.replaceAll(s.getString() + 3, s.getString()), 2);
    // Pattern "ab" and replacement "abcab" must keep their old content until the end: "abcab" +
    // "c" + "abcab". Overwriting or freeing the buffer too early would spoil both.
    EXPECT_EQ(s.view(), u"abcabcabcab");
    StrStoreW t(u"xyxy");
    const StrStoreW &self = t;
    EXPECT_EQ(t.replaceFrom(StrStoreW(u"x"), self, true, 0, 0), 2);
    // Each "x" becomes the whole old text "xyxy", followed by the "y" that stood behind it.
    EXPECT_EQ(t.view(), u"xyxyyxyxyy");
}

TEST(TextSearch, LargeReplaceAllKeepsEveryMatch)
{
    // Many matches across a long text, both growing and shrinking.
    std::u16string text;
    for (int i = 0; i < 20000; ++i)
        text += u"Needle in the hay; ";
    StrStoreW s(text.c_str());
    EXPECT_EQ(s.replaceEx(u"NEEDLE", u"pin", false, 0), 20000);
    // Each match shrinks from 6 units to 3, so 20000 pieces of 19 units go from 380000 units to
    // 320000.
    EXPECT_EQ(s.getStringLength(), text.size() - 20000 * 3);
    EXPECT_EQ(s.replaceEx(u"pin", u"Needle", true, 0), 20000);
    // A plain truth check keeps a failure from printing the whole text.
    EXPECT_TRUE(s.view() == text);
}

TEST(TextSearch, BoundedReplaceRefusesToGrowPastItsLimit)
{
    // Exactly at the limit the replacements are made; one unit over, none
    // is, and the text stays as it was. Shrinking or equal replacements
    // never meet the limit.
    StrStoreW s(u"a-a-a");
    // Three replacements of 3 units plus two dashes make 11, exactly the limit.
    EXPECT_EQ(s.replaceExWithin(u"A", u"bcd", false, 11), 3);
    EXPECT_EQ(s.view(), u"bcd-bcd-bcd");
    // Two dashes growing by one unit each would make 13, over the limit of 12. The -1 tells a
    // refusal from the 0 of a search without a match.
    EXPECT_EQ(s.replaceExWithin(u"-", u"==", true, 12), -1);
    EXPECT_EQ(s.view(), u"bcd-bcd-bcd");
    // The result has 5 units, well over the limit of 1, and is still made because the text
    // shrinks.
    EXPECT_EQ(s.replaceExWithin(u"bcd", u"x", true, 1), 3);
    EXPECT_EQ(s.view(), u"x-x-x");
    EXPECT_EQ(s.replaceExWithin(u"", u"long", true, 1), 0);
    EXPECT_EQ(s.replaceExWithin(nullptr, u"long", true, 1), 0);
}
