// The Selection menu's text operations and the selected-line rewrites as
// pure functions: each operation's text and status, and the same counts and
// results for a selection with LF breaks as for the one with CR LF.
#include "mainwindow/editing/selectedlines.h"
#include "mainwindow/editing/textoperations.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::editing;
using Op = SelectionOperation;

// One call of applySelectionOperation and what it must give back. A row runs once as written and,
// when its input has CR LF and sameWithLf holds, again as an LF copy.
struct OperationCase {
    const char *name;
    Op op;
    const char16_t *input;
    // Checked against r.replace as well as r.text. An operation that replaces the selection with
    // equal text needs that text here: the duplicate-lines row for a and b repeats its input,
    // where null would demand that replace is false.
    const char16_t *text; // null: the selection stays
    const char16_t *status;
    // False where lf() gives no true LF twin. In a CR CR LF b it turns the last two break
    // characters into LF and leaves a CR LF, so the copy no longer holds the doubled CR the row is
    // about.
    bool sameWithLf = true; // an LF copy of the input gives the LF copy of the result
};

// Rows that end at the status take sameWithLf as true. Four breaks between a and b enclose three
// blank lines, so removing all of them counts 3 and keeping one counts 2. Duplicate counts skip
// empty lines: in a, b, a, empty, empty, b the second a and the second b go, which makes 2.
// Reference counts go by code point, so U+1F600, a surrogate pair in UTF-16, is one character and
// one reference.
const OperationCase kCases[] = {
    {"lower case counts the upper-case letters", Op::LowerCase, u"AbC", u"abc", u"2 characters changed to lowercase."},
    {"upper case counts the lower-case letters", Op::UpperCase, u"AbC", u"ABC", u"1 character changed to uppercase."},
    {"lower case without capitals", Op::LowerCase, u"abc", nullptr, u"No characters were changed to lowercase."},
    {"capitalize skips words that begin with another character", Op::Capitalize, u"hello (world) 9lives",
     u"Hello (world) 9lives", u"Each word of the selected text was capitalized."},
    {"capitalize without change", Op::Capitalize, u"Hello World", nullptr, u"No characters were changed."},
    {"invert case", Op::InvertCase, u"aB1", u"Ab1", u"2 characters inverted."},
    {"entities leave quotes", Op::ToEntities, u"<a href=\"x\">&</a>", u"&lt;a href=\"x\"&gt;&amp;&lt;/a&gt;",
     u"5 characters changed to entities."},
    {"all blank lines", Op::RemoveAllBlankLines, u"a\r\n\r\n\r\n\r\nb", u"a\r\nb", u"3 blank lines removed."},
    {"extra blank lines", Op::RemoveExtraBlankLines, u"a\r\n\r\n\r\n\r\nb", u"a\r\n\r\nb", u"2 blank lines removed."},
    {"double line breaks", Op::RemoveDoubleLineBreaks, u"a\r\n\r\n\r\nb", u"a\r\n\r\nb", u"1 blank line removed."},
    {"double line breaks mends CR CR LF first", Op::RemoveDoubleLineBreaks, u"a\r\r\nb\r\n\r\nc",
     u"a\r\nb\r\n\r\nc", u"1 blank line removed.", false},
    {"lines of spaces are not blank", Op::RemoveAllBlankLines, u"a\r\n  \r\nb", nullptr, u"No blank lines removed."},
    {"duplicate lines keep empty ones", Op::RemoveDuplicateLines, u"a\r\nb\r\na\r\n\r\n\r\nb\r\n",
     u"a\r\nb\r\n\r\n\r\n", u"2 duplicate lines removed."},
    {"duplicate lines replace the selection anyway", Op::RemoveDuplicateLines, u"a\r\nb", u"a\r\nb",
     u"0 duplicate lines removed."},
    {"tags", Op::RemoveTags, u"<p title='a>b'>x</p><br>", u"x", u"3 tags removed."},
    {"no tags", Op::RemoveTags, u"x > y", nullptr, u"No tags removed."},
    {"all white space", Op::RemoveAllWhiteSpace, u"a b\r\n\tc", u"abc", u"Whitespace characters removed."},
    {"references per code point", Op::ToReferencesNonAscii, u"\u00E9\U0001F600a", u"&#233;&#128512;a",
     u"2 characters were changed to character references."},
    {"all references keep line breaks", Op::ToReferencesAll, u"a\r\nb", u"&#97;\r\n&#98;",
     u"2 characters were changed to character references."},
    {"one reference", Op::ToReferencesAll, u"a", u"&#97;", u"1 character was changed to a character reference."},
    {"ASCII needs no reference", Op::ToReferencesNonAscii, u"abc", nullptr,
     u"No characters were changed to character references."},
    {"references to characters", Op::ReferencesToCharacters, u"&amp;&#233;&#x1F600;", u"&\u00E9\U0001F600",
     u"3 character references were changed to characters."},
    {"one reference to a character", Op::ReferencesToCharacters, u"&lt;", u"<",
     u"1 character reference was changed to a character."},
    {"no references", Op::ReferencesToCharacters, u"a & b", nullptr,
     u"No character references were changed to characters."},
    {"normalization form C", Op::NormalizeFormC, u"e\u0301", u"\u00E9", u"Normalization successful."},
    {"already normalized", Op::NormalizeFormC, u"\u00E9", nullptr, u"Already normalized; no change."},
    {"URL encode", Op::UrlEncode, u"a b/\u00E9", u"a%20b%2F%C3%A9", u"URL encode complete."},
    {"URL decode", Op::UrlDecode, u"a+b%2F%C3%A9", u"a b/\u00E9", u"URL decode complete."},
};

// Replaces CR LF pairs and leaves a lone CR as it is. Inputs and expected results both go through
// it, so the two sides of an LF check are made the same way.
QString lf(const char16_t *text) { return QString::fromUtf16(text).replace(u"\r\n"_qs, u"\n"_qs); }

TEST(SelectionOperationTest, EachOperationGivesItsTextAndStatus)
{
    for (const OperationCase &c : kCases) {
        const TextOperationResult r = applySelectionOperation(c.op, QString::fromUtf16(c.input));
        EXPECT_EQ(r.replace, c.text != nullptr) << c.name;
        if (c.text) {
            EXPECT_EQ(r.text, QString::fromUtf16(c.text)) << c.name;
        }
        EXPECT_EQ(r.status, QString::fromUtf16(c.status)) << c.name;
        EXPECT_FALSE(r.failed) << c.name;
        // Without CR LF in the input, lf() would return the same string and the second call would
        // repeat the first.
        if (!c.sameWithLf || !QStringView(c.input).contains(u"\r\n"))
            continue;
        const TextOperationResult withLf = applySelectionOperation(c.op, lf(c.input));
        // Equal statuses mean equal counts, so a break has to count once whether it is one
        // character or two.
        EXPECT_EQ(withLf.status, r.status) << c.name << " (LF)";
        EXPECT_EQ(withLf.replace, r.replace) << c.name << " (LF)";
        if (c.text) {
            EXPECT_EQ(withLf.text, lf(c.text)) << c.name << " (LF)";
        }
    }
}

// The case changes of a UTF-8 selection map its bytes in place, with the
// text and counts of the UTF-16 way, or leave the text to that way.
TEST(SelectionOperationTest, CaseChangesOnUtf8BytesAgreeWithUtf16)
{
    // The byte path must accept these texts for the three operations. The accented, Greek and
    // Cyrillic capitals take two bytes, as do their small forms, so they fit in place; omega even
    // changes its first byte, from CE A9 to CF 89. The emoji and the euro sign, of four and three
    // bytes, have no case.
    const char16_t *texts[] = {u"AbC", u"abc 123", u"Caf\u00C9 \u00DF \u03A9\u03C9 \u0416\u0436 \U0001F600 \u20AC",
                               u"<P Class=\"X\">\u00E9</P>\r\n"};
    for (const Op op : {Op::LowerCase, Op::UpperCase, Op::InvertCase}) {
        for (const char16_t *text : texts) {
            const QString input = QString::fromUtf16(text);
            const TextOperationResult utf16 = applySelectionOperation(op, input);
            // A fresh copy per call, because the function rewrites the string it is given: below,
            // bytes and not utf8->text is compared with the UTF-16 text.
            std::string bytes = input.toStdString();
            const std::optional<TextOperationResult> utf8 = applySelectionOperationUtf8(op, bytes);
            ASSERT_TRUE(utf8) << input.toStdString();
            EXPECT_EQ(utf8->status, utf16.status) << input.toStdString();
            EXPECT_EQ(utf8->replace, utf16.replace) << input.toStdString();
            if (utf16.replace) {
                EXPECT_EQ(QString::fromStdString(bytes), utf16.text) << input.toStdString();
            }
        }
    }
    // A dotless i whose capital is ASCII, and bytes that are not UTF-8.
    std::string dotless = QString::fromUtf16(u"\u0131").toStdString();
    EXPECT_FALSE(applySelectionOperationUtf8(Op::UpperCase, dotless));
    // C3 opens a two-byte sequence that has no second byte here.
    std::string broken = "a\xC3";
    EXPECT_FALSE(applySelectionOperationUtf8(Op::UpperCase, broken));
    // Plain ASCII would fit in place, so the refusal comes from the operation: RemoveTags is not a
    // case change.
    std::string plain = "abc";
    EXPECT_FALSE(applySelectionOperationUtf8(Op::RemoveTags, plain));
}

// The two URL operations have a message of their own for an empty selection. UpperCase gives an
// empty status instead, not a sentence saying that no characters were changed.
TEST(SelectionOperationTest, AnEmptySelectionChangesNothing)
{
    EXPECT_EQ(applySelectionOperation(Op::UrlEncode, {}).status, u"Nothing to URL encode."_qs);
    EXPECT_EQ(applySelectionOperation(Op::UrlDecode, {}).status, u"Nothing to URL decode."_qs);
    const TextOperationResult r = applySelectionOperation(Op::UpperCase, {});
    EXPECT_FALSE(r.replace);
    EXPECT_TRUE(r.status.isEmpty());
}

TEST(SelectionOperationTest, SortingKeepsTheSelectionsLineBreaks)
{
    const struct {
        // Bits that combine: 0 sorts ascending without regard to case, and the two flags each turn
        // one of these round. With case regarded, C (0x43) comes before a (0x61) and b; without
        // it, C comes after b.
        int mode;
        const char16_t *sorted;
    } rows[] = {
        {0, u"a\r\nb\r\nC"},
        {kSortCaseSensitive, u"C\r\na\r\nb"},
        {kSortCaseSensitive | kSortDescending, u"b\r\na\r\nC"},
        {kSortDescending, u"C\r\nb\r\na"},
    };
    for (const auto &row : rows) {
        const TextOperationResult r = sortSelectedText(u"b\r\nC\r\na"_qs, row.mode);
        EXPECT_EQ(r.text, QString::fromUtf16(row.sorted)) << row.mode;
        EXPECT_EQ(r.status, u"3 lines sorted."_qs) << row.mode;
        EXPECT_EQ(sortSelectedText(lf(u"b\r\nC\r\na"), row.mode).text, lf(row.sorted)) << row.mode << " (LF)";
    }
    // A final break stays final; without one none is added.
    EXPECT_EQ(sortSelectedText(u"b\r\na\r\n"_qs, 0).text, u"a\r\nb\r\n"_qs);
    EXPECT_EQ(sortSelectedText(u"b\na\n"_qs, 0).text, u"a\nb\n"_qs);
    EXPECT_EQ(sortSelectedText(u"b"_qs, 0).status, u"1 line sorted."_qs);
}

// Runs each row three ways: UTF-16 with CR LF, UTF-16 with LF, and UTF-8 bytes, which must agree
// in text and counts.
TEST(SelectedLinesTest, EachModeRewritesEveryLine)
{
    const struct {
        const char *name;
        const char16_t *selection;
        const char16_t *text;
        // One mode, joined with trim bits where wanted. Three trim rows use kLinesPrefix with an
        // empty text, so that nothing but white space can change; "trim starts" then counts 1 out
        // of 2, as b has no leading space.
        uint32_t flags;
        bool xhtml;
        const char16_t *result;
        // The total includes empty lines but not the empty rest after a final break: a, empty, b
        // with a break at the end makes 3 lines, of which the indent touches 2.
        const char16_t *status;
    } rows[] = {
        {"enclose skips empty lines", u"a\r\n\r\nb", u"li", kLinesEnclose, false, u"<li>a</li>\r\n\r\n<li>b</li>",
         u"2 out of 3 lines enclosed."},
        {"attributes stay out of the end tag", u"x", u" span class=\"c\" ", kLinesEnclose, false,
         u"<span class=\"c\">x</span>", u"1 out of 1 line enclosed."},
        {"end in br", u"a\r\nb\r\n", u"br", kLinesEnd, false, u"a<br>\r\nb<br>\r\n", u"2 out of 2 lines affected."},
        {"end in br in XHTML", u"a", u"br", kLinesEnd, true, u"a<br />", u"1 out of 1 line affected."},
        {"unindent removes a TAB or up to a tab width of spaces", u"      x\r\n\ty\r\nz", u"", kLinesUnindent,
         false, u"  x\r\ny\r\nz", u"2 out of 3 lines affected."},
        {"indent with a TAB", u"a\r\n\r\nb\r\n", u"\t", kLinesPrefix, false, u"\ta\r\n\r\n\tb\r\n",
         u"2 out of 3 lines affected."},
        {"trim ends without white space still rewrites", u"a\r\nb", u"", kLinesPrefix | kLinesTrimEnd, false,
         u"a\r\nb", u"0 out of 2 lines affected."},
        {"trim starts", u" a \r\nb", u"", kLinesPrefix | kLinesTrimStart, false, u"a \r\nb",
         u"1 out of 2 lines affected."},
        {"trim both", u" a \r\n\tb\t", u"", kLinesPrefix | kLinesTrimBoth, false, u"a\r\nb",
         u"2 out of 2 lines affected."},
        {"letters outside ASCII in lines and prefix", u" caf\u00E9 \r\n\U0001F600", u"\u00BB ",
         kLinesPrefix | kLinesTrimStart, false, u"\u00BB caf\u00E9 \r\n\u00BB \U0001F600",
         u"2 out of 2 lines affected."},
    };
    for (const auto &row : rows) {
        // The 4 is the tab width. Unindenting a line with six leading spaces takes four and leaves
        // two, while a line that starts with a TAB loses that TAB.
        const LinesResult r =
            rewriteSelectedLines(QString::fromUtf16(row.selection), QString::fromUtf16(row.text), row.flags, 4, row.xhtml);
        EXPECT_EQ(r.text, QString::fromUtf16(row.result)) << row.name;
        // The message needs the flags too, because enclosing reports lines as enclosed and the
        // other modes report them as affected.
        EXPECT_EQ(selectedLinesMessage(r, row.flags), QString::fromUtf16(row.status)) << row.name;
        const LinesResult withLf =
            rewriteSelectedLines(lf(row.selection), QString::fromUtf16(row.text), row.flags, 4, row.xhtml);
        EXPECT_EQ(withLf.text, lf(row.result)) << row.name << " (LF)";
        EXPECT_EQ(withLf.changed, r.changed) << row.name << " (LF)";
        // The editor's own UTF-8 bytes give the same text and counts.
        const std::string utf8 = QString::fromUtf16(row.selection).toStdString();
        std::string out;
        // The text arrives in out; the returned LinesResult is used for its counts, which are
        // compared through the message.
        const LinesResult bytes =
            rewriteSelectedLinesUtf8(utf8, QString::fromUtf16(row.text), row.flags, 4, row.xhtml, out);
        EXPECT_EQ(QString::fromStdString(out), r.text) << row.name << " (UTF-8)";
        EXPECT_EQ(selectedLinesMessage(bytes, row.flags), selectedLinesMessage(r, row.flags)) << row.name << " (UTF-8)";
    }
}

// A break that ends the selection is kept and not counted: a, b, c with three breaks joins with
// two spaces and count 2. Breaks inside are replaced one for one, so an empty line between a and b
// leaves two spaces.
TEST(SelectedLinesTest, JoiningTurnsLineBreaksIntoSpacesButTheLast)
{
    const struct {
        const char16_t *selection;
        const char16_t *joined;
        int count;
    } rows[] = {
        {u"a\r\nb\r\nc\r\n", u"a b c\r\n", 2},
        {u"a\r\nb", u"a b", 1},
        {u"a\r\n\r\nb", u"a  b", 2},
        {u"a", u"a", 0},
        {u"a\r\n", u"a\r\n", 0},
    };
    for (const auto &row : rows) {
        const JoinedLines crlf = joinLineBreaks(QString::fromUtf16(row.selection));
        EXPECT_EQ(crlf.text, QString::fromUtf16(row.joined)) << lf(row.selection).toStdString();
        EXPECT_EQ(crlf.count, row.count) << lf(row.selection).toStdString();
        const JoinedLines withLf = joinLineBreaks(lf(row.selection));
        EXPECT_EQ(withLf.text, lf(row.joined)) << lf(row.selection).toStdString() << " (LF)";
        EXPECT_EQ(withLf.count, row.count) << lf(row.selection).toStdString() << " (LF)";
    }
    EXPECT_EQ(joinedLinesMessage(0), u"No line breaks removed."_qs);
    EXPECT_EQ(joinedLinesMessage(1), u"1 line break removed (changed to spaces)."_qs);
}

} // namespace
