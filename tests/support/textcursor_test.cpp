#include "files_test_util.h"
#include "qx_test.h"
#include "support/filestorew.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using filestest::linesOf;
using qxtest::u8;

namespace {

using Lines = std::vector<std::string>;
using F = FileStoreW;

FileStoreW storeOf(const Lines &lines)
{
    FileStoreW store;
    filestest::fill(store, lines);
    store.setCursor(1, 1);
    return store;
}

// Returns the next token and leaves the cursor behind it, which is why the store is passed by
// non-const reference. An empty string shows that no token was left.
std::string tokenAt(FileStoreW &store, int mode)
{
    StrStoreW token;
    store.readToken(token, mode);
    return token.toQString().toStdString();
}

TEST(TextCursorTest, ReadTokenCutsNamesValuesAndSingleCharacters)
{
    struct Case {
        Lines lines;
        int mode;
        std::vector<std::string> tokens;
    };
    // In kTokenXmlName mode "a-b.c" is one token, but a digit cannot start a name, so "1a" gives
    // "1" and "a". In kTokenWord mode a point ends the word and begins the next: "1.5" gives "1"
    // and ".5". Quotes are dropped, and a quoted value may run over lines, which are joined by one
    // space: "one" and "  two" become "one   two" with three spaces. An unclosed quote takes in
    // the rest of the store.
    const Case cases[] = {
        {{"abc=\"x y\" z"}, F::kTokenXmlName, {"abc", "=", "x y", "z", ""}},
        {{"h1>"}, F::kTokenXmlName, {"h1", ">"}},
        {{"a-b.c>"}, F::kTokenXmlName, {"a-b.c", ">"}},
        {{"1a>"}, F::kTokenXmlName, {"1", "a", ">"}},
        {{"x:y_z\u00B7"}, F::kTokenXmlName, {"x:y_z\u00B7"}},
        {{"1.5 x"}, F::kTokenWord, {"1", ".5", "x"}},
        {{"a-b.c"}, F::kTokenWord, {"a-b", ".c"}},
        {{"é-1 ü"}, F::kTokenWord, {"é-1", "ü"}},
        {{"'single' \"dou'ble\""}, F::kTokenWord, {"single", "dou'ble"}},
        {{"v=\"one", "  two\" w"}, F::kTokenXmlName, {"v", "=", "one   two", "w"}},
        {{"v='never closed", "more"}, F::kTokenXmlName, {"v", "=", "never closed more", ""}},
        {{"  ", "", "\t</a >"}, F::kTokenWord, {"<", "/", "a", ">", ""}},
        {{}, F::kTokenWord, {""}},
    };
    for (const Case &c : cases) {
        // The last case has no lines, so lines[0] would be out of range there.
        SCOPED_TRACE(c.lines.empty() ? std::string("(no lines)") : c.lines[0]);
        FileStoreW store = storeOf(c.lines);
        // One store serves the whole case: each token is read from where the previous one ended.
        for (const std::string &expected : c.tokens)
            EXPECT_EQ(tokenAt(store, c.mode), expected);
    }
}

TEST(TextCursorTest, ReadTokenLeavesTheCursorBehindTheToken)
{
    FileStoreW store = storeOf({"abc=\"x y\" z"});
    tokenAt(store, F::kTokenXmlName);
    EXPECT_EQ(store.currentChar(), u'=');
    tokenAt(store, F::kTokenXmlName);
    tokenAt(store, F::kTokenXmlName);
    // The third token was the quoted value. Its closing quote is consumed too, so the cursor
    // stands on the space behind it.
    EXPECT_EQ(store.currentChar(), u' ');
    EXPECT_EQ(store.peekNextChar(0), u'z');
    tokenAt(store, F::kTokenXmlName);
    EXPECT_EQ(store.currentChar(), 0);
    EXPECT_TRUE(store.isAtEnd());
}

TEST(TextCursorTest, PeekMatchAndLookAhead)
{
    FileStoreW store = storeOf({"<  /x> y", "next"});
    EXPECT_EQ(store.currentChar(), u'<');
    EXPECT_EQ(u8(store.currentText()), "<  /x> y");
    // Both peeks look behind the current '<' and leave the cursor on it.
    EXPECT_EQ(store.peekNextChar(0), u' ');
    EXPECT_EQ(store.peekNextChar(F::kPeekSkipWhiteSpace), u'/');
    EXPECT_TRUE(store.charAheadOnLine(u'y', F::kScan));
    EXPECT_FALSE(store.charAheadOnLine(u'<', F::kScan)); // only after the current character
    // The same 'y' as above: without kScan the answer is false.
    EXPECT_FALSE(store.charAheadOnLine(u'y', 0));
    EXPECT_FALSE(store.charAheadOnLine(u'n', F::kScan)); // not on this line
    EXPECT_TRUE(store.textAheadOnLine(u"x>", F::kScan));
    EXPECT_FALSE(store.textAheadOnLine(u"next", F::kScan));

    EXPECT_FALSE(store.matchesAt(u"/x", 0));
    // A match with kMatchMove puts the cursor behind the matched text, so the next call starts at
    // the two spaces and has to skip them to reach "/x".
    EXPECT_TRUE(store.matchesAt(u"<", F::kMatchMove));
    EXPECT_TRUE(store.matchesAt(u"/x", F::kMatchSkipWhiteSpace | F::kMatchMove));
    EXPECT_EQ(store.currentChar(), u'>');
    EXPECT_FALSE(store.matchesAt(nullptr, 0));

    store.setCursor(1, 8);
    EXPECT_EQ(store.currentChar(), u'y');
    EXPECT_EQ(store.peekNextChar(0), 0);
    EXPECT_FALSE(store.isAtEnd());
    store.setCursor(2, 5);
    EXPECT_EQ(store.currentChar(), 0);
    EXPECT_TRUE(store.isAtEnd());
    store.setCursor(-1, -1); // values below 1 change nothing
    EXPECT_EQ(store.getCursorLine(), 2);
    store.setCursor(2, 1);
    // The pointer lies inside the text of the cursor's own line; two units on from the 'n' is the
    // 'x'.
    store.setCursorToPointer(store.currentText() + 2);
    EXPECT_EQ(store.currentChar(), u'x');

    FileStoreW empty;
    EXPECT_EQ(empty.currentChar(), 0);
    // With no line at all the text pointer is null, not an empty string.
    EXPECT_EQ(empty.currentText(), nullptr);
}

TEST(TextCursorTest, SkipWhiteSpaceCrossesLines)
{
    FileStoreW store = storeOf({"  ", "", " \t x"});
    // 0 means that a character other than white space was found, with the cursor now on it.
    EXPECT_EQ(store.skipWhiteSpace(), 0);
    EXPECT_EQ(store.getCursorLine(), 3);
    EXPECT_EQ(store.currentChar(), u'x');

    FileStoreW blank = storeOf({"a  ", "  ", ""});
    blank.setCursor(1, 2);
    EXPECT_EQ(blank.skipWhiteSpace(), 1);
    EXPECT_EQ(blank.getCursorLine(), 1);
    EXPECT_EQ(blank.getCursorColumn(), 2);
}

TEST(TextCursorTest, ReadUntilCharOnLine)
{
    FileStoreW store = storeOf({"ab<cd<", "x"});
    StrStoreExW target;
    EXPECT_TRUE(store.readUntilCharOnLine(target, u'<', F::kScan));
    EXPECT_EQ(target.toQString().toStdString(), "ab");
    EXPECT_EQ(store.currentChar(), u'<');
    // The current character itself does not count.
    EXPECT_TRUE(store.readUntilCharOnLine(target, u'<', F::kScan));
    EXPECT_EQ(target.toQString().toStdString(), "<cd");
    // No further '<' comes after the current one on this line. The target is emptied rather than
    // left holding "<cd".
    EXPECT_FALSE(store.readUntilCharOnLine(target, u'<', F::kScan));
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(store.getCursorColumn(), -1); // left at the start of the line
    // A 'b' does lie ahead on the line; the call fails for lack of kScan.
    EXPECT_FALSE(store.readUntilCharOnLine(target, u'b', 0));
}

TEST(TextCursorTest, ReadUntilTextEx)
{
    struct Case {
        Lines lines;
        const char16_t *text;
        uint32_t options;
        // 1 when the text was found, 0 when it was not, -2 for a null text.
        int result;
        std::string target;
        int line;
        // 0 when the cursor stands at the end of a line.
        char16_t current;
    };
    // A found text is left out of the target and the cursor goes behind it. Lines are joined by
    // one space, so "one" and "two " give "one two "; kUntilCollapse also turns the space, tab,
    // space in "a \t b" into a single space. A failed search within one line leaves the cursor in
    // place, but one across lines ends at the end of the last line.
    const Case cases[] = {
        {{"one --> two"}, u"-->", F::kScan, 1, "one ", 1, u' '},
        {{"one", "two -->x"}, u"-->", F::kScan, 0, "", 1, u'o'},
        {{"one", "two -->x"}, u"-->", F::kScan | F::kUntilAcrossLines, 1, "one two ", 2, u'x'},
        {{"a \t b", " c?>"}, u"?>", F::kScan | F::kUntilAcrossLines | F::kUntilCollapse, 1, "a b c", 2, 0},
        {{"a", "b"}, u"?>", F::kScan | F::kUntilAcrossLines, 0, "", 2, 0},
        {{"a?>"}, u"?>", 0, 0, "", 1, u'a'},
        {{"a?>"}, nullptr, F::kScan, -2, "", 1, u'a'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines[0]);
        FileStoreW store = storeOf(c.lines);
        StrStoreExW target;
        // The old text shows that a search without success empties the target. For a null text the
        // content is not checked.
        target.setString(u"old");
        EXPECT_EQ(store.readUntilTextEx(target, c.text, c.options), c.result);
        if (c.result != -2) {
            EXPECT_EQ(target.toQString().toStdString(), c.target);
        }
        EXPECT_EQ(store.getCursorLine(), c.line);
        EXPECT_EQ(store.currentChar(), c.current);
    }
}

TEST(TextCursorTest, ReadUntilTextAndCharAcrossLines)
{
    // A comment spread over three lines.
    FileStoreW comment = storeOf({"<!-- one", "two", "three --> after"});
    // Column 5 is right behind the four units of "<!--".
    comment.setCursor(1, 5);
    FileStoreW target;
    EXPECT_EQ(comment.readUntilText(&target, u"-->", F::kScan), 0);
    EXPECT_EQ(linesOf(target), (Lines{" one", "two", "three "}));
    // Three lines hold text while lineCount() gives 2; the last, "three ", is still open because
    // the marker came before that line ended.
    EXPECT_EQ(target.lineCount(), 2);
    EXPECT_TRUE(target.isLastLineOpen());
    EXPECT_EQ(comment.currentChar(), u' ');
    EXPECT_EQ(comment.peekNextChar(0), u'a');

    // A text that never comes adds every remaining line.
    FileStoreW rest = storeOf({"x", "y"});
    // The target still holds the comment's lines from before; the read replaces them.
    EXPECT_EQ(rest.readUntilText(&target, u"]]>", F::kScan), -3);
    EXPECT_EQ(linesOf(target), (Lines{"x", "y"}));
    EXPECT_TRUE(rest.isAtEnd());
    // -1 stands for a null target and -2 for a null text. A missing kScan or an empty text gives
    // 0, the same value as a match, so 0 alone does not prove that something was read.
    EXPECT_EQ(rest.readUntilText(nullptr, u"x", F::kScan), -1);
    EXPECT_EQ(rest.readUntilText(&target, nullptr, F::kScan), -2);
    EXPECT_EQ(rest.readUntilText(&target, u"x", 0), 0);
    EXPECT_EQ(storeOf({"x"}).readUntilText(&target, u"", F::kScan), 0);

    // Up to a character, decoding references; the match at the start of a
    // line adds nothing for that line.
    FileStoreW text = storeOf({"<a>", "  &amp;x", "<b/>"});
    text.setCursor(1, 4);
    EXPECT_EQ(text.readUntilChar(&target, u'<', F::kScan | F::kLinesDecodeReferences), 0);
    EXPECT_EQ(linesOf(target), (Lines{"", "  &x"}));
    EXPECT_FALSE(target.isLastLineOpen());
    EXPECT_EQ(text.getCursorLine(), 3);
    EXPECT_EQ(text.currentChar(), u'<');

    // Here '<' comes after " b", so that piece stays open; above, the match at the start of a line
    // left the last line closed.
    FileStoreW open = storeOf({"a", " b<c"});
    EXPECT_EQ(open.readUntilChar(&target, u'<', F::kScan), 0);
    EXPECT_EQ(linesOf(target), (Lines{"a", " b"}));
    EXPECT_TRUE(target.isLastLineOpen());
    // readUntilChar() takes a null target and just moves the cursor, whereas readUntilText()
    // returns -1 for one.
    EXPECT_EQ(open.readUntilChar(nullptr, u'c', F::kScan), 0);
    EXPECT_EQ(open.currentChar(), u'c');
}

} // namespace
