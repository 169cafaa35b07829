// Positions: line starts for every line-end style, and libtidy's code-point
// columns mapped to UTF-16 characters.
#include "engine/check/textmap.h"
#include "qx_test.h"

using qx::engine::TextMap;

namespace {

TEST(TextMap, LinesEndAtCrLfAndCrLf)
{
    const std::u16string text = u"a\nb\r\nc\rd";
    const TextMap map(text, false);
    EXPECT_EQ(map.lineCount(), 4);
    const struct {
        size_t offset;
        int line, character;
    } cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 2, 1}, {4, 2, 3}, {5, 3, 1}, {7, 4, 1}, {100, 4, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(map.position(c.offset).line, c.line) << c.offset;
        EXPECT_EQ(map.position(c.offset).character, c.character) << c.offset;
    }
}

TEST(TextMap, TidyColumnsCountCodePoints)
{
    // Line 2: x, emoji (2 units), y, emoji, z.
    const std::u16string text = u"ab\nx\U0001F600y\U0001F600z";
    const TextMap map(text, false);
    EXPECT_EQ(map.offsetOfTidyPosition(2, 1), 3u);
    EXPECT_EQ(map.offsetOfTidyPosition(2, 3), 6u);
    EXPECT_EQ(map.offsetOfTidyPosition(2, 5), 9u);
    EXPECT_EQ(map.offsetOfTidyPosition(1, 50), 2u); // clamped to the line
    EXPECT_EQ(map.offsetOfTidyPosition(3, 1), TextMap::npos);
}

TEST(TextMap, Utf8KeepsOneUnitPerColumn)
{
    const std::u16string text{u'a', 0, u'\xD800', u'b', u'\xE9', 0xD83D, 0xDE00};
    const TextMap map(text, true);
    EXPECT_EQ(map.utf8(),
        "a\xEF\xBF\xBD\xEF\xBF\xBD"
        "b\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(
        qx::engine::utf8ToUtf16(map.utf8()), (std::u16string{u'a', 0xFFFD, 0xFFFD, u'b', u'\xE9', 0xD83D, 0xDE00}));
    EXPECT_EQ(qx::engine::utf8ToUtf16("\xC0\x80\xFF"
                                      "a\xE2\x82"),
        u"\xFFFD\xFFFD\xFFFD"
        u"a\xFFFD\xFFFD");
}

TEST(TextMap, AsciiRunStopsAtTheFirstUnitOutsideItsRange)
{
    // Each stopper at every place of a 20-unit run (across the eight-unit
    // blocks the run is measured in), for both lower bounds in use.
    const struct {
        char16_t low;
        char16_t stopper;
    } cases[] = {{0x20, u'\n'}, {0x20, 0x1F}, {0x20, 0x80}, {0x20, 0xFFFF}, {0x20, 0xD83D}, {1, 0}, {1, 0x80},
        {1, 0xE9}};
    for (const auto &c : cases) {
        for (size_t at = 0; at <= 20; ++at) {
            std::u16string text(20, u'x');
            text[0] = c.low; // the bound itself counts
            text[19] = 0x7F;
            if (at < 20)
                text[at] = c.stopper;
            for (const size_t from : {size_t(0), size_t(3)}) {
                const size_t expected = (at >= from ? at : 20) - from;
                EXPECT_EQ(qx::engine::asciiRun(text, from, c.low), expected)
                    << "low " << int(c.low) << " stopper " << int(c.stopper) << " at " << at << " from " << from;
            }
        }
    }
}

TEST(TextMap, PlainTextRunAndFindUnitStopAtTheirUnit)
{
    // A stopper at every place of a 20-unit run, searched from before and after it.
    for (const char16_t stopper : {u'<', u'&', u'\n', char16_t(0x7F), char16_t(0xE9)}) {
        for (size_t at = 0; at <= 20; ++at) {
            std::u16string text(20, u'x');
            text[0] = u' ';
            text[19] = u'~';
            if (at < 20)
                text[at] = stopper;
            for (const size_t from : {size_t(0), size_t(3)}) {
                const size_t stop = at >= from && at < 20 ? at : 20;
                EXPECT_EQ(qx::engine::plainTextRun(text, from), stop - from) << int(stopper) << " at " << at;
                EXPECT_EQ(qx::engine::findUnit(text, from, stopper), stop == 20 ? std::u16string_view::npos : stop)
                    << int(stopper) << " at " << at;
            }
        }
    }
    EXPECT_EQ(qx::engine::findUnit(u"abc", 5, u'a'), std::u16string_view::npos);
    using Counts = std::array<size_t, 2>;
    EXPECT_EQ(qx::engine::countUnits(u"<a>b<c>d<e x=1>f<g>h<i y=2 z=3>", u'<', u'='), (Counts{5, 3}));
    EXPECT_EQ(qx::engine::countUnits(u"", u'<', u'='), (Counts{0, 0}));
    // Long enough that every lane's count passes what 16 bits hold, with a tail past the last block.
    std::u16string many(size_t(9) * 65536 + 5, u'<');
    many[7] = many[many.size() - 1] = u'=';
    EXPECT_EQ(qx::engine::countUnits(many, u'<', u'='), (Counts{many.size() - 2, 2}));
}

TEST(TextMap, StreamGivesTheUtf8BytesAndStepsBack)
{
    // NUL, lone surrogates, two- and three-byte characters, pairs, a high surrogate before a pair.
    const std::u16string text{u'a', 0, u'\xD800', u'b', u'\xE9', 0xD83D, 0xDE00, 0xDC00, 0xD800, 0xD83D, 0xDE00,
        u'\x20AC', u'z'};
    const TextMap map(text, true);
    EXPECT_EQ(map.utf8Length(), map.utf8().size());
    std::string read;
    qx::engine::Utf8Stream stream(text);
    for (int byte; (byte = stream.get()) != qx::engine::Utf8Stream::kEnd;)
        read.push_back(static_cast<char>(byte));
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(read, map.utf8());
    // Stepping back any number of bytes reads the same bytes again.
    for (size_t back = 1; back <= read.size(); ++back) {
        for (size_t i = 0; i < back; ++i)
            stream.unget();
        std::string again;
        for (size_t i = 0; i < back; ++i)
            again.push_back(static_cast<char>(stream.get()));
        EXPECT_EQ(again, read.substr(read.size() - back)) << back;
    }
    stream.unget();
    EXPECT_FALSE(stream.atEnd());
}

} // namespace
