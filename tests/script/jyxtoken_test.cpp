// The tokenizer: token texts, reader flags and its errors.
#include "script/jyxtoken.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The view's own length is used, so the text needs no terminating zero. The result is UTF-8, which
// lets token texts be compared with plain string literals.
std::string u8(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

std::u16string u16(const char *s)
{
    return QString::fromUtf8(s).toStdU16String();
}

// The two vectors grow together, so texts[i] and flags[i] belong to the same token. A call that
// fails adds to neither and leaves its reason in errors.
struct Read {
    std::vector<std::string> texts;
    std::vector<uint32_t> flags;
    ErrorStoreW errors;
};

// Feeds the same text object to each getNextToken call, since the read position lives in the text
// itself. The token is recorded before its end flag is tested, so the last token is kept even when
// it is empty.
void readAll(const char *source, uint32_t options, Read &out)
{
    StrStoreExW text(u16(source));
    // The limit turns a tokenizer that never reports the end into a failed test instead of a hang.
    // It also means a source here can have at most 100 tokens.
    for (int guard = 0; guard < 100; ++guard) {
        JyxToken::JyxTokenClass token;
        uint32_t flags = 0;
        if (!JyxToken::getNextToken(token, &flags, text, out.errors, options))
            return;
        out.texts.push_back(u8(token.view()));
        out.flags.push_back(flags);
        if (flags & JyxToken::kReadEndOfSource)
            return;
    }
}

// The brackets make token borders visible: "= =" gives "[=][=]", which a single "==" token could
// not match, and an empty token still shows as "[]".
std::string joined(const Read &r)
{
    std::string all;
    for (const std::string &t : r.texts)
        all += "[" + t + "]";
    return all;
}

TEST(JyxTokenTest, TokenTexts)
{
    // The options value decides how a minus before a number is read: with 1, "-5" is two tokens,
    // with 0 it is one. An empty last token means the end was found only after the previous token
    // had been returned, as in "x // end".
    struct Row {
        const char *source;
        uint32_t options;
        const char *tokens;
    } rows[] = {
        {"$count+=2;", 1, "[$][count][+=][2][;]"},
        {"a<<=b a!==b a<>b x=>y", 1, "[a][<<=][b][a][!==][b][a][<>][b][x][=>][y]"},
        {"a>>=b a>=b a>>b a===b", 1, "[a][>>=][b][a][>=][b][a][>>][b][a][===][b]"},
        {"= =", 1, "[=][=]"},
        {"1.5e-3 1.2.3 1e5e6 .5 a.b", 1, "[1.5e-3][1.2.3][1e5][e6][.5][a][.][b]"},
        {"0x1F 0XaB", 1, "[0x1F][0XaB]"},
        {"-5", 1, "[-][5]"},
        {"-5", 0, "[-5]"},
        {"i++ j-- k-=1 &&& ||| ^= %= *=", 1, "[i][++][j][--][k][-=][1][&&][&][||][|][^=][%=][*=]"},
        {"a /*c*/ b // line\nc", 1, "[a][b][c]"},
        {"x // end", 1, "[x][]"},
        {"\u00e4hnlich _a1 b_2", 1, "[\u00e4hnlich][_a1][b_2]"},
        {"#($)@[]{}:,", 1, "[#][(][$][)][@][[][]][{][}][:][,]"},
        {"", 1, "[]"},
        {"/**/ /**/ /**/", 1, "[]"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        [&] { // a failed ASSERT ends this row only
            Read r;
            readAll(row.source, row.options, r);
            EXPECT_FALSE(r.errors.hasError()) << row.source;
            EXPECT_EQ(joined(r), row.tokens) << row.source;
            // back() on an empty vector is undefined, so this has to stop the row before the flags
            // are looked at.
            ASSERT_FALSE(r.flags.empty()) << row.source;
            EXPECT_TRUE(r.flags.back() & JyxToken::kReadEndOfSource) << row.source;
        }();
    }
}

TEST(JyxTokenTest, StringLiterals)
{
    // The flags column leaves out the end flag, which is added in the comparison because each
    // literal is the whole source. Double quotes turn \t into a tab, single quotes keep both
    // characters, and an unknown escape such as \p keeps its backslash in either kind.
    struct Row {
        const char *source;
        const char *text;
        uint32_t flags;
    } rows[] = {
        {"'It\\'s'", "It's", 0x1},
        {"\"a\\tb\"", "a\tb", 0x5},
        {"'a\\tb'", "a\\tb", 0x1},
        {"\"q\\\"x\\p\"", "q\"x\\p", 0x5},
        {"'\\p\\\\'", "\\p\\", 0x1},
        {"''", "", 0x1},
        {"\"it's\"", "it's", 0x5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        [&] { // a failed ASSERT ends this row only
            Read r;
            readAll(row.source, 1, r);
            ASSERT_EQ(r.texts.size(), 1u) << row.source;
            EXPECT_EQ(r.texts[0], row.text) << row.source;
            EXPECT_EQ(r.flags[0], row.flags | JyxToken::kReadEndOfSource) << row.source;
        }();
    }
}

// The message quotes the source with the offending character between triple brackets. The row with
// %s%n shows that percent signs from the source reach the message unchanged and are not taken as
// format directives.
TEST(JyxTokenTest, Errors)
{
    struct Row {
        const char *source;
        int32_t code;
        const char *message;
    } rows[] = {
        {"a /* open", 98081601, "cannot find the end of a comment; looking for '*/'"},
        {"'open", 98012904, "missing closing quotation mark for a string"},
        {"a ` b", 98012905, "cannot determine token type in source \"a  [[[ ` ]]]  b\""},
        {"x ? y", 98012905, "cannot determine token type in source \"x  [[[ ? ]]]  y\""},
        {"'%s%n' ~", 98012905, "cannot determine token type in source \"'%s%n'  [[[ ~ ]]] \""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        [&] { // a failed ASSERT ends this row only
            Read r;
            readAll(row.source, 1, r);
            ASSERT_TRUE(r.errors.hasError()) << row.source;
            EXPECT_EQ(r.errors.getCode(), row.code) << row.source;
            EXPECT_EQ(u8(r.errors.getMessage()->view()), row.message) << row.source;
        }();
    }
    // Once an error is held, nothing more is read.
    ErrorStoreW errors;
    errors.setError(1, u"held");
    StrStoreExW text(u"abc");
    JyxToken::JyxTokenClass token;
    // Starts at a value other than 0, so the check below proves that the refused call cleared it.
    uint32_t flags = 9;
    EXPECT_FALSE(JyxToken::getNextToken(token, &flags, text, errors, 1));
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(text.readCursor, 0);
}

TEST(JyxTokenTest, ManyCommentsInARow)
{
    // Builds 200000 comments ahead of one name. Skipping them by one nested call per comment could
    // exhaust the stack, and returning a token for each would run into the limit in readAll.
    std::string source;
    for (int i = 0; i < 100000; ++i)
        source += "/* c */ // d\n";
    source += "x";
    Read r;
    readAll(source.c_str(), 1, r);
    EXPECT_EQ(joined(r), "[x]");
}

} // namespace
