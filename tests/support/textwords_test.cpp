/*
 * Pins the parsing of words, options, tag attributes and file extensions with tables of inputs and
 * expected results. Most calls under test fill output arguments or shorten their input, so a row
 * gives both what is taken and what is left over. Outputs mostly start out as "stale", which
 * exposes a call that leaves them untouched.
 */
#include "support/strstorew.h"
#include "support/textwords.h"
#include "qx_test.h"

#include <QFile>

using qxtest::QxTest;
using qxtest::u8;

namespace {

std::string s8(const StrStoreW &s)
{
    return u8(std::u16string(s.view()));
}

} // namespace

TEST(WordsTest, CountWords)
{
    EXPECT_EQ(countWords(nullptr), 0);
    EXPECT_EQ(countWords(u""), 0);
    EXPECT_EQ(countWords(u"  \t "), 0);
    EXPECT_EQ(countWords(u"one"), 1);
    EXPECT_EQ(countWords(u" one  two\tthree\n"), 3);
    EXPECT_EQ(countWords(u"a\u3000b"), 2); // ideographic space is C white space
}

TEST(WordsTest, TakeFirstWord)
{
    struct Case {
        const char16_t *source;
        // Bit 1 cuts the word off the source, bit 2 lets a quoted part contain blanks, and bit 4
        // drops the quotes from the word.
        uint32_t options;
        const char16_t *word;
        const char16_t *rest;
    };
    // With bits 2 and 1, x"a b"y z splits into x"a b" and y z, because the closing quote ends the
    // word even with no blank after it. A tab ends the word inside quotes too, and an unclosed
    // quote takes the text to its end.
    const Case cases[] = {
        {u"  first second  ", 0, u"first", u"first second"},
        {u"  first second  ", 1, u"first", u" second"},
        {u"\"a b\" c", 0, u"\"a", u"\"a b\" c"},
        {u"\"a b\" c", 2 | 1, u"\"a b\"", u" c"},
        {u"\"a b\" c", 2 | 4 | 1, u"a b", u" c"},
        {u"x\"a b\"y z", 2 | 1, u"x\"a b\"", u"y z"},
        {u"\"a\tb\" c", 2 | 1, u"\"a", u"\tb\" c"},
        {u"\"unclosed text", 2 | 1, u"\"unclosed text", u""},
        {u"single", 1, u"single", u""},
        {u"   ", 1, u"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.source) + " options " + std::to_string(c.options));
        StrStoreW source(c.source);
        StrStoreW word(u"stale");
        word.takeFirstWord(source, c.options);
        EXPECT_EQ(s8(word), u8(c.word));
        EXPECT_EQ(s8(source), u8(c.rest));
    }
}

TEST(WordsTest, ReadWordOrQuoted)
{
    struct Case {
        const char16_t *text;
        int result;
        const char16_t *value;
        const char16_t *after; // the text at next
    };
    const Case cases[] = {
        {u"  word rest", kWordPlain, u"word", u" rest"},
        {u"\"a b\" rest", kWordQuotedClosed, u"a b", u" rest"},
        {u"'a \"b' rest", kWordQuotedClosed, u"a \"b", u" rest"},
        {u"\"\"x", kWordQuotedClosed, u"", u"x"},
        {u" \"unclosed value", kWordQuotedUnclosed, u"unclosed value", u""},
        {u"last", kWordPlain, u"last", u""},
        {u"  \t", kWordAtEnd, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.text));
        const char16_t *cursor = c.text;
        const char16_t *start = nullptr;
        const char16_t *end = nullptr;
        const char16_t *next = nullptr;
        EXPECT_EQ(readWordOrQuoted(cursor, start, end, next), c.result);
        // The row for this result has null in value and after, so the loop must go on before they
        // reach u8. The cursor itself has to stand on the terminator.
        if (c.result == kWordAtEnd) {
            EXPECT_EQ(*cursor, 0);
            continue;
        }
        // end points at the last character, not past it, hence the + 1. For ""x the value is
        // empty, so end lies one before start and the length is 0.
        EXPECT_EQ(u8(std::u16string(start, size_t(end + 1 - start))), u8(c.value));
        EXPECT_EQ(u8(next), u8(c.after));
    }
}

// An option is recognised at the start of the line, after blanks, in either letter case. Names
// match as prefixes: -optx value gives opt with the value x. Without a match the result is 0, name
// and value are emptied and the line stays as it was.
TEST(WordsTest, TakeCommandLineOption)
{
    const char16_t *const options[] = {u"inifile", u"msgwindow", u"opt", u""};
    struct Case {
        const char16_t *line;
        // Bit 1 also removes the blanks after the value; the first two rows differ in nothing
        // else.
        uint32_t flags;
        int result;
        const char16_t *name;
        const char16_t *value;
        const char16_t *rest;
    };
    const Case cases[] = {
        {u"-opt \"x y.ini\" a.htm", 1, 1, u"opt", u"x y.ini", u"a.htm"},
        {u"-opt \"x y.ini\" a.htm", 0, 1, u"opt", u"x y.ini", u" a.htm"},
        {u"  -INIFILE   my.ini   b.htm c.htm", 1, 1, u"inifile", u"my.ini", u"b.htm c.htm"},
        {u"-msgwindow 'My Window'", 1, 1, u"msgwindow", u"My Window", u""},
        {u"-opt", 1, 1, u"opt", u"", u""},
        {u"-opt \"unclosed", 1, 1, u"opt", u"unclosed", u""},
        {u"-optx value", 1, 1, u"opt", u"x", u"value"},
        {u"-other x", 1, 0, u"", u"", u"-other x"},
        {u"a.htm -opt x", 1, 0, u"", u"", u"a.htm -opt x"},
        {u"opt x", 1, 0, u"", u"", u"opt x"},
        {u"", 1, 0, u"", u"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.line));
        StrStoreW line(c.line);
        StrStoreW name(u"stale");
        StrStoreW value(u"stale");
        EXPECT_EQ(line.takeCommandLineOption(name, value, options, c.flags), c.result);
        EXPECT_EQ(s8(name), u8(c.name));
        EXPECT_EQ(s8(value), u8(c.value));
        EXPECT_EQ(s8(line), u8(c.rest));
    }
}

// Here the option may stand anywhere in the line. The result is 2 when it was removed and 1 when
// the line is unchanged, as with a null option.
TEST(WordsTest, RemoveCommandLineOption)
{
    struct Case {
        const char16_t *line;
        const char16_t *option;
        // Bit 1 marks an option that has no value. Without it the following word or quoted text
        // goes too, so -inifile my.ini a.htm becomes a.htm.
        uint32_t flags;
        int result;
        const char16_t *rest;
    };
    const Case cases[] = {
        {u"-minimize file.htm", u"-minimize", 1, 2, u"file.htm"},
        {u"file.htm", u"-minimize", 1, 1, u"file.htm"},
        {u"a.htm -MINIMIZE b.htm", u"-minimize", 1, 2, u"a.htm b.htm"},
        {u"a.htm -minimize", u"-minimize", 1, 2, u"a.htm "},
        {u"a.htm\t-quietstart  \tb.htm", u"-quietstart", 1, 2, u"a.htm\tb.htm"},
        {u"\"-debuglog\" x.htm", u"-debuglog", 1, 2, u"x.htm"},
        {u"-inifile \"my file.ini\" a.htm", u"-inifile", 0, 2, u"a.htm"},
        {u"-inifile my.ini a.htm", u"-inifile", 0, 2, u"a.htm"},
        {u"x -inifile \"unclosed", u"-inifile", 0, 2, u"x "},
        {u"a.htm -inifile my.ini", u"-inifile", 0, 2, u"a.htm "},
        {u"a.htm", nullptr, 0, 1, u"a.htm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.line));
        StrStoreW line(c.line);
        EXPECT_EQ(line.removeCommandLineOption(c.option, c.flags), c.result);
        EXPECT_EQ(s8(line), u8(c.rest));
    }
}

// A value has to be quoted and closed. Otherwise the call returns false with the name already set,
// so a filled name does not mean success. A bare name is accepted with an empty value if something
// follows it, as in "checked >".
TEST(WordsTest, ParseTagAttribute)
{
    struct Case {
        const char16_t *text;
        bool result;
        const char16_t *name;
        const char16_t *value;
        uint32_t flags;
        const char16_t *after; // the text at the cursor
    };
    const Case cases[] = {
        {u"url='x' next", true, u"url", u"x", 0, u" next"},
        {u"  url = \"a b\">", true, u"url", u"a b", 0, u">"},
        {u"url=x", false, u"url", u"", 0, u"x"},
        {u"url=\"unclosed", false, u"url", u"", 0, u""},
        {u"checked >", true, u"checked", u"", 0, u">"},
        {u"checked", false, u"", u"", 0, u""},
        {u" > rest", false, u"", u"", kTagEnded, u" rest"},
        {u"   ", false, u"", u"", 0, u""},
        {u"=\"v\"", true, u"", u"v", 0, u""},
        {u"a\u00a0b='1'", true, u"a\u00a0b", u"1", 0, u""}, // only ASCII white space separates
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.text));
        const char16_t *cursor = c.text;
        StrStoreW name(u"stale");
        StrStoreW value(u"stale");
        // The odd start value shows that flags is written on each call, also when the result is 0.
        uint32_t flags = 99;
        EXPECT_EQ(parseTagAttribute(cursor, name, value, flags), c.result);
        EXPECT_EQ(s8(name), u8(c.name));
        EXPECT_EQ(s8(value), u8(c.value));
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(u8(cursor), u8(c.after));
    }

    // Walking a whole tag's attributes.
    const char16_t *cursor = u" url='http://x/' title=\"t\" hidden>after";
    StrStoreW name;
    StrStoreW value;
    uint32_t flags = 0;
    std::vector<std::string> seen;
    // For hidden the cursor stays on the closing bracket. The next call consumes the bracket,
    // returns false and sets kTagEnded, which tells the end of the tag from a broken attribute,
    // since both end the loop.
    while (parseTagAttribute(cursor, name, value, flags))
        seen.push_back(s8(name) + "=" + s8(value));
    EXPECT_EQ(seen, (std::vector<std::string>{"url=http://x/", "title=t", "hidden="}));
    EXPECT_EQ(flags, kTagEnded);
    EXPECT_EQ(u8(cursor), "after");
}

TEST(WordsTest, GetFileExtension)
{
    struct Case {
        const char16_t *path;
        // Bit 1 makes a backslash separate path parts, bit 2 a slash; bit 4 ignores the query and
        // fragment of an address, and bit 8 passes over a language code. With 0 the text after the
        // last dot counts, so C:\dir.d\file gives d\file.
        uint32_t options;
        const char16_t *ext;
    };
    // A language code is passed over if another extension stands before it: page.html.de gives
    // html, but page.fr keeps fr.
    const Case cases[] = {
        {u"page.html.de", 1 | 8, u"html"},
        {u"page.html.DE", 8, u"html"},
        {u"page.html.pt-br", 8, u"html"},
        {u"page.html.de", 1, u"de"},
        {u"archive.tar.gz", 1 | 8, u"gz"},
        {u"page.fr", 8, u"fr"},
        {u"C:\\dir.d\\file", 1, u""},
        {u"C:\\dir.d\\file", 0, u"d\\file"},
        {u"C:\\dir.d\\file.txt", 1, u"txt"},
        {u"http://h/dir.d/file", 2, u""},
        {u"http://h/dir.d/file", 1, u"d/file"},
        {u"http://h/a/b.php?x=1.5#f.g", 4, u"php"},
        {u"http://h/a/index.html.fr?x", 4 | 8, u"html"},
        {u"http://h/a/", 4, u""},
        {u"name.", 0, u""},
        {u"noext", 0, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.path) + " options " + std::to_string(c.options));
        StrStoreW ext(u"stale");
        getFileExtension(ext, StrStoreW(c.path), c.options);
        EXPECT_EQ(s8(ext), u8(c.ext));
    }
}

class AddDefaultExtensionTest : public QxTest {};

TEST_F(AddDefaultExtensionTest, Table)
{
    const QString existing = writeFile("exists", "x");
    struct Case {
        QString name;
        const char16_t *ext;
        uint32_t options;
        QString out;
    };
    // A dot in a directory name is no extension, and a closing dot is reused, so "name." becomes
    // name.htm. Option 1 leaves the name of an existing file alone, which is why one row needs a
    // real file.
    const Case cases[] = {
        {"name.", u"htm", 0, "name.htm"},
        {"name", u"htm", 0, "name.htm"},
        {"name.txt", u"htm", 0, "name.txt"},
        {"name", u"", 0, "name"},
        {"C:\\dir.d\\name", u"htm", 0, "C:\\dir.d\\name.htm"},
        {"/home/me/site.v2/page", u"htm", 0, "/home/me/site.v2/page.htm"},
        {existing, u"htm", 1, existing},
        {existing, u"htm", 0, existing + ".htm"},
        {tempPath("missing"), u"htm", 1, tempPath("missing") + ".htm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const StrStoreW out = addDefaultExtension(StrStoreW(c.name), StrStoreW(c.ext), c.options);
        EXPECT_EQ(out.toQString(), c.out);
    }
}
