/*
 * Checks case folding, comparison without case, and text search. foldCase() is the yardstick: two
 * units count as the same without case when their folds are equal, and both the comparisons and
 * the search are held to that. naiveFind() applies the rule unit by unit and supplies the expected
 * index for thousands of random searches, while the remaining search tests place a match at a
 * known index. The tests share no state, so their order does not matter.
 */
#include "support/charclass.h"
#include "support/textcompare.h"
#include "qx_test.h"

#include <random>
#include <vector>
#include <string>

using namespace qx::support;

namespace {

// The obvious quadratic search the fast finders must agree with.
size_t naiveFind(std::u16string_view text, std::u16string_view pattern, size_t from, bool noCase)
{
    // Adding on the left avoids unsigned wrap-around: with 2 units of text and a pattern of 5,
    // text.size() - pattern.size() would become a huge number and the loop would read past the
    // end.
    for (size_t i = from; i + pattern.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < pattern.size() && same; ++j)
            same = noCase ? foldCase(text[i + j]) == foldCase(pattern[j]) : text[i + j] == pattern[j];
        if (same)
            return i;
    }
    return kNoMatch;
}

} // namespace

TEST(CaseFolding, OneFoldForEveryComparison)
{
    // Pairs on which a simple fold goes wrong. '[' (0x5B) and '{' (0x7B) differ by 0x20 just like
    // 'A' and 'a', yet must stay apart, and so must two different surrogate halves.
    struct {
        char16_t a, b;
        bool same;
    } const cases[] = {
        {u'a', u'A', true},           {u'\u00e9', u'\u00c9', true}, {u'\u03c2', u'\u03a3', true},
        {u'\u212a', u'k', true},      {u'\u1e9e', u'\u00df', true}, {u'\u0130', u'i', false},
        {u'\xd800', u'\xdc00', false}, {u'[', u'{', false},          {u'1', u'1', true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.same) << int(c.a) << " " << int(c.b);
}

TEST(CaseFolding, CompareNoCase)
{
    // The pair "a" and "B" shows that the order follows the fold: as raw units 0x61 is above 0x42,
    // yet "a" must come first.
    struct {
        const char16_t *a, *b;
        int sign;
    } const cases[] = {
        {u"Hello", u"hELLO", 0}, {u"abc", u"abd", -1}, {u"abc", u"ab", 1}, {u"", u"", 0},
        {u"\u00c4rger", u"\u00e4RGER", 0}, {u"a", u"B", -1},
    };
    for (const auto &c : cases) {
        const int r = compareNoCase(c.a, c.b);
        // Just the sign is compared, so compareNoCase() is free to return a value of any size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << qxtest::u8(c.a) << " vs " << qxtest::u8(c.b);
    }
    // The count of 3 stops before X and y. In the next call "ab" ends within the 3 units, and its
    // terminator must count as a difference from 'c'.
    EXPECT_EQ(compareNoCaseN(u"abcX", u"ABCy", 3), 0);
    EXPECT_NE(compareNoCaseN(u"ab", u"abc", 3), 0);
    EXPECT_TRUE(equalsNoCase(u"MiXeD", u"mixed"));
    EXPECT_FALSE(equalsNoCase(u"mixed", u"mixed "));
    EXPECT_TRUE(endsWith(u"index.HTML", u".html", true));
    EXPECT_FALSE(endsWith(u"index.HTML", u".html", false));
    EXPECT_TRUE(startsWith(u"HTTP://x", u"http:", true));
}

TEST(TextFinder, AgreesWithANaiveSearch)
{
    // Small alphabets with mixed case make many near-misses and skip-table
    // collisions (units that share a low byte).
    std::mt19937 rng(7);
    // The low byte of U+0161 is 0x61, the same as 'a'; U+0141 and U+0142 have the low bytes 0x41
    // and 0x42 of 'A' and 'B'.
    const std::u16string alphabet = u"aAbB\u0161\u0160\u0141\u0142";
    auto randomText = [&](size_t n) {
        std::u16string s;
        for (size_t i = 0; i < n; ++i)
            s.push_back(alphabet[rng() % alphabet.size()]);
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = randomText(rng() % 60);
        const std::u16string pattern = randomText(1 + rng() % 6);
        // The start ranges from 0 to text.size() inclusive, so a search that begins right at the
        // end is tried too.
        const size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
        for (bool noCase : {false, true}) {
            ASSERT_EQ(findText(text, pattern, from, noCase), naiveFind(text, pattern, from, noCase))
                << qxtest::u8(text) << " / " << qxtest::u8(pattern) << " from " << from << " noCase " << noCase;
            // This finder takes no start index and learns the length from the terminator, hence
            // the start of 0 for the naive search. It works because the alphabet holds no zero
            // unit.
            ASSERT_EQ(findInTerminated(text.c_str(), pattern, noCase), naiveFind(text, pattern, 0, noCase));
        }
    }
}

TEST(TextFinder, NonAsciiUnitsThatFoldToAscii)
{
    // The Kelvin sign folds to 'k' and the long s to 's': the fast ASCII
    // filter must not miss them, at the pattern's ends or inside.
    const std::u16string text = std::u16string(40, u'.') + u"\u212aey mi\u017f\u017f";
    // After 40 dots the Kelvin sign stands at 40, 'm' at 44 and 'i' at 45.
    EXPECT_EQ(findText(text, u"KEY", 0, true), 40u);
    EXPECT_EQ(findText(text, u"miss", 0, true), 44u);
    EXPECT_EQ(findText(text, u"ISS", 0, true), 45u);
    EXPECT_EQ(findText(text, u"key", 0, false), kNoMatch);
    EXPECT_EQ(findInTerminated(text.c_str(), u"Key Miss", true), 40u);
}

TEST(TextFinder, TerminatedSearchCrossesChunks)
{
    // A match straddling the finder's internal chunk boundary, and one
    // beyond a pattern longer than the remaining text.
    for (size_t at : {4090u, 4094u, 4096u, 8190u, 12000u}) {
        // The needle has 7 units: placed at 4090 it covers 4090 to 4096 and so crosses 4096, at
        // 4096 it begins right there, and at 8190 it crosses 8192.
        std::u16string text(at, u'x');
        text += u"NeedleZ";
        text += std::u16string(50, u'y');
        EXPECT_EQ(findInTerminated(text.c_str(), u"needlez", true), at);
        EXPECT_EQ(findInTerminated(text.c_str(), u"needlez", false), kNoMatch);
        EXPECT_EQ(findInTerminated(text.c_str(), u"NeedleZ", false), at);
    }
    EXPECT_EQ(findInTerminated(u"", u"a", true), kNoMatch);
    // An empty pattern matches at 0 here, whereas findLastText() reports no match for one.
    EXPECT_EQ(findInTerminated(u"abc", u"", true), 0u);
}

TEST(TextFinder, LastAndLongPatterns)
{
    EXPECT_EQ(findLastText(u"abab", u"ab", false), 2u);
    EXPECT_EQ(findLastText(u"abAB", u"ab", true), 2u);
    EXPECT_EQ(findLastText(u"abAB", u"ab", false), 0u);
    EXPECT_EQ(findLastText(u"ab", u"", true), kNoMatch);
    const std::u16string pattern(300, u'q');
    const std::u16string text = std::u16string(1000, u'Q') + u"z";
    EXPECT_EQ(findText(text, pattern, 0, true), 0u);
    // The text has 1001 units. From 701 exactly 300 remain, but the last is 'z', so 300 q's no
    // longer fit. With the Z appended, the pattern fits just at 700.
    EXPECT_EQ(findText(text, pattern, 701, true), kNoMatch);
    EXPECT_EQ(findText(text, pattern + u"Z", 0, true), 700u);
}

// Equality and order without case agree with the fold table for every pair
// of ASCII units and for units that fold to ASCII letters (Kelvin sign, long s).
TEST(CaseFolding, ComparisonsAgreeWithTheFoldTable)
{
    std::vector<char16_t> units;
    for (char16_t c = 0; c < 0x80; ++c)
        units.push_back(c);
    for (char16_t c : {u'\u212A', u'\u017F', u'\u00C4', u'\u00E4', u'\u0130'})
        units.push_back(c);
    for (char16_t a : units) {
        for (char16_t b : units) {
            // The leading x and X are equal only after folding, so each comparison has to get past
            // them to reach the pair under test. When a unit is 0, the C-string calls see the text
            // end there.
            const std::u16string left{u'x', a};
            const std::u16string right{u'X', b};
            EXPECT_EQ(equalsNoCase(left, right), foldCase(a) == foldCase(b))
                << "units " << int(a) << " and " << int(b);
            const int sign = (foldCase(a) > foldCase(b)) - (foldCase(a) < foldCase(b));
            const int r = compareNoCase(left.c_str(), right.c_str());
            EXPECT_EQ((r > 0) - (r < 0), sign) << "units " << int(a) << " and " << int(b);
            const int rn = compareNoCaseN(left.c_str(), right.c_str(), 2);
            EXPECT_EQ((rn > 0) - (rn < 0), sign) << "units " << int(a) << " and " << int(b);
        }
    }
}
