/*
 * Checks the editing side of StrStoreW: trimming, collapsing white space, changing case,
 * filtering, cutting and shortening, then copying parts of one string into another. Most tests
 * pass a table of rows to runEdits, which builds a fresh string for each row, applies the edit,
 * and compares both the text and the returned number. Edits that return nothing are wrapped in
 * lambdas returning 0 so that they fit the same table. The copying test instead uses separate
 * target strings and repeats some calls with the source as its own target.
 */
#include "support/strstorew.h"
#include "support/textcut.h"
#include "qx_test.h"

#include <functional>
#include <string>

using qxtest::u8;

namespace {

// One in-place edit: the text before, the text after, and the result.
struct EditCase {
    const char16_t *before;
    std::function<int(StrStoreW &)> edit;
    const char16_t *after;
    // The meaning depends on the edit: a count, a cut position, or a bool cast to int. For edits
    // without a return value it is a fixed 0 and proves nothing.
    int result;
};

// Rows carry no name, so a failure is located by the family, the row index and the original text.
void runEdits(const char *family, std::initializer_list<EditCase> cases)
{
    int row = 0;
    for (const EditCase &c : cases) {
        StrStoreW s(c.before);
        const int result = c.edit(s);
        EXPECT_EQ(s.view(), c.after) << family << " row " << row << ": " << u8(c.before);
        EXPECT_EQ(result, c.result) << family << " row " << row << ": " << u8(c.before);
        // The view goes by the stored length and would not reveal a missing terminator after an
        // in-place cut, so it is checked separately.
        EXPECT_EQ(s.getString()[s.getStringLength()], 0) << family << " row " << row;
        ++row;
    }
}

} // namespace

TEST(StrStoreWTrim, WhiteSpace)
{
    auto trim = [](int mode) { return [mode](StrStoreW &s) { s.trim(mode); return 0; }; };
    auto trimAscii = [](int mode) { return [mode](StrStoreW &s) { return int(s.trimAsciiWhiteSpace(mode)); }; };
    runEdits("trim", {
        {u"  a b  ", trim(StrStoreW::kTrimBothEnds), u"a b", 0},
        {u"  a b  ", trim(StrStoreW::kTrimLeading), u"a b  ", 0},
        {u"\u3000\va\u2003", trim(StrStoreW::kTrimBothEnds), u"a", 0},
        {u"\u00a0a\u00a0", trim(StrStoreW::kTrimBothEnds), u"\u00a0a\u00a0", 0},
        {u" \t ", trim(StrStoreW::kTrimBothEnds), u"", 0},
        {u"", trim(StrStoreW::kTrimBothEnds), u"", 0},
        {u"ab", trimAscii(StrStoreW::kTrimBothEnds), u"ab", 0},
        {u"\r\n ab\f", trimAscii(StrStoreW::kTrimBothEnds), u"ab", 1},
        {u"\vab", trimAscii(StrStoreW::kTrimBothEnds), u"\vab", 0},
        {u" ab ", trimAscii(StrStoreW::kTrimLeading), u"ab ", 1},
        {u"ab \u2003", [](StrStoreW &s) { s.trimRight(); return 0; }, u"ab", 0},
        {u"ab \u2003", [](StrStoreW &s) { return int(s.trimRightAscii()); }, u"ab \u2003", 0},
        {u"ab \t", [](StrStoreW &s) { return int(s.trimRightAscii()); }, u"ab", 1},
    });

    // Leading white space rebuilds the text with exact capacity; trailing
    // white space alone is cut in place.
    StrStoreW lead(u"  abc");
    lead.trim();
    EXPECT_EQ(lead.getCapacity(), 4u);
    StrStoreW trail(u"abc  ");
    trail.trim();
    EXPECT_EQ(trail.getCapacity(), 32u);
}

TEST(StrStoreWTrim, Collapsing)
{
    auto normalize = [](StrStoreW &s) { s.normalizeWhiteSpace(); return 0; };
    auto collapseAscii = [](StrStoreW &s) { s.collapseAsciiWhiteSpace(); return 0; };
    auto collapse = [](uint32_t options) { return [options](StrStoreW &s) { s.collapseWhiteSpace(options); return 0; }; };
    // A lone tab survives normalizing in "a\tb", but in "a\t\tb\tc", where a run must be
    // collapsed, the single tab becomes a blank too. Normalizing also trims the ends, whereas the
    // ASCII collapse leaves one blank on each side. Text in single or double quotes is copied as
    // it is with kCollapseKeepQuoted, and an unclosed quote protects everything up to the end.
    runEdits("collapse", {
        {u"a\tb", normalize, u"a\tb", 0},
        {u"a\t\tb\tc", normalize, u"a b c", 0},
        {u"  a  b ", normalize, u"a b", 0},
        {u"\u2003a\tb", normalize, u"\u2003a\tb", 0},
        {u" \t\r\n ", normalize, u"", 0},
        {u"a \t\nb\rc", collapseAscii, u"a b c", 0},
        {u"  a  ", collapseAscii, u" a ", 0},
        {u"a \u2003\vb", collapse(0), u"a b", 0},
        {u"a \u2003\vb c", collapse(StrStoreW::kCollapseRemove), u"abc", 0},
        {u"x  '  a  '  \"b   c\"", collapse(StrStoreW::kCollapseKeepQuoted), u"x '  a  ' \"b   c\"", 0},
        {u"x  \"open   end", collapse(StrStoreW::kCollapseKeepQuoted), u"x \"open   end", 0},
        {u" a 'b  c' ", collapse(StrStoreW::kCollapseKeepQuoted | StrStoreW::kCollapseRemove), u"a'b  c'", 0},
    });
    EXPECT_EQ(StrStoreW(u"ab \t\u3000").getLastNonWhiteSpaceChar(), u'b');
    // Text made up of white space only has no such character, which is reported as 0.
    EXPECT_EQ(StrStoreW(u" \t").getLastNonWhiteSpaceChar(), 0);
}

TEST(StrStoreWTrim, Case)
{
    runEdits("case", {
        {u"Hello \u00c4\u00d6 World", [](StrStoreW &s) { return s.toLowerCase(); }, u"hello \u00e4\u00f6 world", 4},
        {u"Hello \u00e4\u00df", [](StrStoreW &s) { return s.toUpperCase(); }, u"HELLO \u00c4\u00df", 6},
        {u"aBc 1\u03a3", [](StrStoreW &s) { return s.invertCase(); }, u"AbC 1\u03c3", 4},
        {u"hELLO wORLD 3d \u00e9T\u00c9", [](StrStoreW &s) { s.capitalizeWords(); return 0; },
         u"Hello World 3d \u00c9t\u00e9", 0},
        {u"x\U0001F600y", [](StrStoreW &s) { return s.toUpperCase(); }, u"X\U0001F600Y", 2},
    });
}

TEST(StrStoreWTrim, Filters)
{
    // Control characters here include U+0085 and U+2028 as well as the tab, while blanks and
    // surrogate pairs stay. The letter filter keeps Greek letters and also U+00D7, the
    // multiplication sign; digits, hyphens and underscores go.
    runEdits("filters", {
        {u"a\tb\x01\u0085c\u2028d \U0001F600", [](StrStoreW &s) { return int(s.removeControlChars()); },
         u"abcd \U0001F600", 1},
        {u"a1-\u00e9\u00d7\u03b2_", [](StrStoreW &s) { return int(s.keepLetters()); }, u"a\u00e9\u00d7\u03b2", 1},
        {u"a1-\u00e9 9", [](StrStoreW &s) { return int(s.keepLettersAndDigits()); }, u"a1\u00e99", 1},
    });
}

// Suffix and query removal return the number of units cut off, truncateAtChar returns the position
// of the cut or -1, and the others that answer yes or no are cast to 1 or 0.
TEST(StrStoreWTrim, Cutting)
{
    // In removeLeadingOrTrailingChars the second argument picks the mode: 1 cuts at the end, 4 and
    // 5 at the start, and 2 strips only leading blanks and bars. Too large a count empties the
    // string and returns its real length, 6 for a count of 9. A query starts at the last question
    // mark, and only if no slash follows it. Whatever follows the closing quote is dropped
    // together with the quotes.
    runEdits("cutting", {
        {u"a=b=c", [](StrStoreW &s) { return s.truncateAtChar(u'='); }, u"a", 1},
        {u"abc", [](StrStoreW &s) { return s.truncateAtChar(u'='); }, u"abc", -1},
        {u"dir\\", [](StrStoreW &s) { return int(s.removeTrailingChar(u'\\')); }, u"dir", 1},
        {u"dir", [](StrStoreW &s) { return int(s.removeTrailingChar(u'\\')); }, u"dir", 0},
        {u"page.HTML", [](StrStoreW &s) { return s.removeSuffixNoCase(u".html"); }, u"page", 5},
        {u"page.htm", [](StrStoreW &s) { return s.removeSuffixNoCase(u".html"); }, u"page.htm", 0},
        {u"page", [](StrStoreW &s) { return s.removeSuffixNoCase(u""); }, u"page", 0},
        {u"x.CSS", [](StrStoreW &s) { return s.removeSuffixStoreNoCase(StrStoreW(u".css")); }, u"x", 4},
        {u"abcDEF", [](StrStoreW &s) { return s.removeSuffixOfLengthNoCase(u"defXYZ", 3); }, u"abc", 3},
        {u"abcDEF", [](StrStoreW &s) { return s.removeSuffixOfLengthNoCase(u"de", 3); }, u"abcDEF", 0},
        {u"abc", [](StrStoreW &s) { return s.removeSuffixOfLengthNoCase(u"abc", 0); }, u"abc", 0},
        {u" | |x|y", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(9, 2); }, u"x|y", 4},
        {u" || ", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(0, 2); }, u" || ", 0},
        {u"abcdef", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(2, 4); }, u"cdef", 2},
        {u"abcdef", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(2, 1); }, u"abcd", 2},
        {u"abcdef", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(2, 5); }, u"cdef", 2},
        {u"abcdef", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(9, 1); }, u"", 6},
        {u"abcdef", [](StrStoreW &s) { return s.removeLeadingOrTrailingChars(0, 1); }, u"abcdef", 0},
        {u"\"quoted\" rest", [](StrStoreW &s) { return int(s.removeSurroundingQuotes()); }, u"quoted", 1},
        {u"\"open", [](StrStoreW &s) { return int(s.removeSurroundingQuotes()); }, u"\"open", 0},
        {u"\"", [](StrStoreW &s) { return int(s.removeSurroundingQuotes()); }, u"\"", 0},
        {u"\"\"", [](StrStoreW &s) { return int(s.removeSurroundingQuotes()); }, u"", 1},
        {u"a/b?x=1/2?y", [](StrStoreW &s) { return s.removeQueryString(); }, u"a/b?x=1/2", 2},
        {u"a?b/c", [](StrStoreW &s) { return s.removeQueryString(); }, u"a?b/c", 0},
        {u"page?q", [](StrStoreW &s) { return s.removeQueryString(); }, u"page", 2},
        {u"C:\\dir\\file", [](StrStoreW &s) { return int(s.truncateAtLastBackslash()); }, u"C:\\dir\\", 1},
        {u"C:\\dir\\file", [](StrStoreW &s) { return int(s.truncateAtLastBackslash(kTruncateDropBackslash)); },
         u"C:\\dir", 1},
        {u"file", [](StrStoreW &s) { return int(s.truncateAtLastBackslash()); }, u"file", 0},
    });

    StrStoreW fragment(u"old");
    StrStoreW page(u"page.html#top");
    // The removed part goes to the optional target with its # sign, replacing the old content; the
    // result 4 is the length of "#top".
    EXPECT_EQ(page.removeFragment(&fragment), 4);
    EXPECT_EQ(page.view(), u"page.html");
    EXPECT_EQ(fragment.view(), u"#top");
    EXPECT_EQ(page.removeFragment(), 0);

    // The free function writes a NUL into the caller's text, so it needs a writable array and not
    // a pointer to a literal.
    char16_t plain[] = u"C:\\a\\b.txt";
    EXPECT_TRUE(truncateTextAtLastBackslash(plain, kTruncateDropBackslash));
    EXPECT_EQ(std::u16string_view(plain), u"C:\\a");
    // The second call works on the shortened "C:\\a". Without the option the backslash itself is
    // kept.
    EXPECT_TRUE(truncateTextAtLastBackslash(plain));
    EXPECT_EQ(std::u16string_view(plain), u"C:\\");
    EXPECT_FALSE(truncateTextAtLastBackslash(nullptr));
}

TEST(StrStoreWTrim, RemoveLastPathPart)
{
    auto cut = [](uint32_t options) { return [options](StrStoreW &s) { return s.removeLastPathPart(options); }; };
    runEdits("path", {
        {u"x://h/a/b/", cut(StrStoreW::kPathSlash), u"x://h/a", 1},
        {u"x://h/", cut(StrStoreW::kPathSlash), u"x://h", 0},
        {u"x://h", cut(StrStoreW::kPathSlash), u"x://h", 0},
        {u"x://h//a", cut(StrStoreW::kPathSlash), u"x://h/", 1},
        {u" C:\\dir\\file ", cut(StrStoreW::kPathBackslash), u"C:\\dir", 1},
        {u"\\\\server\\", cut(StrStoreW::kPathBackslash), u"\\\\server", 0},
        {u"file", cut(StrStoreW::kPathBackslash), u"file", 0},
        {u"a/b\\c", cut(StrStoreW::kPathBackslash), u"a/b", 1},
        {u"a/b ", cut(0), u"a/b ", -1},
    });
}

TEST(StrStoreWTrim, Ellipsis)
{
    const char16_t *ten = u"0123456789";
    auto shorten = [](int n) { return [n](StrStoreW &s) { s.shortenWithEllipsis(n); return int(s.getStringLength()); }; };
    // The limit includes the three dots, and its sign picks the end that survives: 6 keeps "012"
    // before them, -6 keeps "789" after them. Up to 3 there is no room for dots and text, so the
    // first units are kept for either sign. A limit of 0, or one that is not below the length,
    // changes nothing.
    runEdits("ellipsis", {
        {ten, shorten(6), u"012...", 6},
        {ten, shorten(-6), u"...789", 6},
        {ten, shorten(3), u"012", 3},
        {ten, shorten(-3), u"012", 3},
        {ten, shorten(4), u"0...", 4},
        {ten, shorten(-4), u"...9", 4},
        {ten, shorten(10), ten, 10},
        {ten, shorten(-11), ten, 10},
        {ten, shorten(0), ten, 10},
        {ten, shorten(9), u"012345...", 9},
    });
}

TEST(StrStoreWTrim, RemoveTags)
{
    // A > inside a quoted attribute value does not end the tag. An unclosed tag swallows the rest
    // of the text and counts as one, while a > without an opening bracket is plain text.
    runEdits("tags", {
        {u"<b title=\"a>b\">x</b>", [](StrStoreW &s) { return s.removeTags(); }, u"x", 2},
        {u"a<br/>b<i class='q>'>c", [](StrStoreW &s) { return s.removeTags(); }, u"abc", 2},
        {u"text <unclosed x", [](StrStoreW &s) { return s.removeTags(); }, u"text ", 1},
        {u"no tags > here", [](StrStoreW &s) { return s.removeTags(); }, u"no tags > here", 0},
    });
}

TEST(StrStoreWTrim, CopyingParts)
{
    const StrStoreW source(u"line one\r\nline\rtwo\n");
    // A negative start uses up part of the count: from -2, five units cover -2 to 2, which leaves
    // "lin". A count of -1 runs to the end. Kind 1 drops line breaks and kind 2 makes each one a
    // blank, with \r\n as a single break. The count applies to the source before that, so nine
    // units from 5 give the seven of "oneline".
    struct {
        int start, count, kind;
        const char16_t *expected;
    } const byLength[] = {
        {-2, 5, 0, u"lin"},          {0, -1, 0, u"line one\r\nline\rtwo\n"}, {-9, 5, 0, u""},
        {25, 2, 0, u""},             {5, 100, 0, u"one\r\nline\rtwo\n"},     {5, 9, 1, u"oneline"},
        {5, 14, 2, u"one line two "}, {-3, -1, 0, u"line one\r\nline\rtwo\n"},
    };
    for (const auto &c : byLength) {
        StrStoreW target(u"old");
        source.getSubStringByLength(target, c.start, c.count, c.kind);
        EXPECT_EQ(target.view(), c.expected) << c.start << "," << c.count << "," << c.kind;
    }

    StrStoreW t;
    // Here the last argument is an inclusive end position instead of a count: 5 to 7 gives three
    // units, -1 means the end of the text, and a reversed range is empty.
    EXPECT_EQ(t.getSubString(source, 5, 7).view(), u"one");
    EXPECT_EQ(t.getSubString(source, 14, -1).view(), u"\rtwo\n");
    EXPECT_EQ(t.getSubString(source, 7, 5).view(), u"");
    StrStoreW self(u"abcdef");
    // Source and target are the same object, so the part must be read before the target is
    // overwritten.
    EXPECT_EQ(self.getSubString(self, 2, 3).view(), u"cd");
    self.setString(u"a\r\nbc");
    self.getSubStringByLength(self, 0, -1, StrStoreW::kSubStringLineBreaksAsSpaces);
    EXPECT_EQ(self.view(), u"a bc");
    source.getPrintableSubString(t, 0, 12);
    EXPECT_EQ(t.view(), u"line onelin");

    const StrStoreW line(u"0123456789abcdefghij");
    StrStoreW excerpt;
    line.getMarkedExcerpt(excerpt, 5, 3);
    EXPECT_EQ(excerpt.view(), u"01234 [[[ 567 ]]] 89abcdefghij");
    std::u16string longLine(100, u'x');
    longLine[50] = u'\t';
    longLine[49] = u'\n';
    const StrStoreW wide(longLine.c_str());
    wide.getMarkedExcerpt(excerpt, 50, 1);
    // At most 40 units of context stay on each side. In front these are units 10 to 49, that is 39
    // letters and the newline shown as a blank; the marked tab leaves nothing between the
    // brackets.
    EXPECT_EQ(excerpt.view(), std::u16string(39, u'x') + u"  [[[ " + u" ]]] " + std::u16string(40, u'x'));
    StrStoreW same(u"abc\ndef");
    same.getMarkedExcerpt(same, 3, 1);
    // A marked newline does become a blank, which together with the padding of the markers makes
    // three.
    EXPECT_EQ(same.view(), u"abc [[[   ]]] def");
}
