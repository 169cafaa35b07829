/*
 * Exercises conversion between UTF-16 text and bytes in numbered code pages, the charset name
 * lookups, and the string class's setters and getters that work on such bytes. Two small helpers
 * encode and decode while checking the returned counts, so the tests can compare standard strings.
 * The round-trip test walks the charset table itself, so a row added there is covered without a
 * change here. The later tests look at what happens to a string's old text when a conversion is
 * empty, appended or refused.
 */
#include "support/codepages.h"
#include "support/strstorew.h"
#include "qx_test.h"

#include <QProcess>
#include <QStandardPaths>
#include <clocale>
#include <cstdlib>
#include <string>

using namespace qx::support;

namespace {

// The bytes of a text in a code page, terminator not included.
std::string encode(int32_t codePage, std::u16string_view text)
{
    std::string out(maxEncodedBytes(codePage, text.size()), '\0');
    const int64_t n = encodeCodePage(codePage, text.data(), text.size(), out.data());
    EXPECT_GE(n, 0) << "code page " << codePage;
    // A negative count has been reported above, but the expectation does not stop the function.
    // Without the clamp to 0 the cast would ask for a huge string.
    out.resize(size_t(std::max<int64_t>(n, 0)));
    return out;
}

std::u16string decode(int32_t codePage, const std::string &bytes)
{
    StrStoreW s;
    const int64_t n = s.setStringFromCodePage(bytes.data(), int64_t(bytes.size()), codePage);
    EXPECT_EQ(n, int64_t(s.getStringLength())) << "code page " << codePage;
    return std::u16string(s.view());
}

// A sample the code page can hold: ASCII, and for single-byte pages every
// upper byte the page defines.
std::u16string sampleFor(int32_t codePage)
{
    std::u16string sample = u"Hello, <b class=\"x\">world</b> & 0123456789 ~!?\t\r\n";
    switch (codePage) {
    // These pages can hold any Unicode text, so the sample adds a character that needs a surrogate
    // pair, and "+-+" because a plus sign opens an encoded run in UTF-7.
    case 65001: case 1200: case 1201: case 12000: case 12001: case 65000:
        return sample + u"h\u00e9llo \u20ac \u65e5\u672c\u8a9e \U0001D11E +-+ \u00ff";
    case 20127:
        return sample;
    // In this page an upper byte can be the first half of a two-byte character, so trying bytes
    // one at a time would not work and the sample is fixed.
    case 932:
        return sample + u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\uff76\uff80\uff76\uff85";
    default:
        break;
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, char(b));
        const std::u16string u = decode(codePage, byte);
        // A byte that decodes to U+FFFD is left out, because the replacement character would not
        // encode back to that byte.
        if (u.size() == 1 && u[0] != 0xFFFD)
            sample += u;
    }
    return sample;
}

} // namespace

TEST(CharsetNames, LookupsFollowTheTableOrder)
{
    // Names match in any case, and an unknown, empty or null name gives -1. Several spellings can
    // lead to one page: Shift_JIS finds 932, while 932 gives back shift-jis.
    struct {
        const char16_t *name;
        int32_t codePage;
    } const byName[] = {
        {u"UTF-16", 1201}, {u"utf-16le", 1200}, {u"UTF-8", 65001}, {u"Shift_JIS", 932},
        {u"utf-32", 12001}, {u"WINDOWS-1258", 1258}, {u"latin1", -1}, {u"", -1}, {nullptr, -1},
    };
    for (const auto &c : byName)
        EXPECT_EQ(getCodePageFromCharsetName(c.name), c.codePage) << qxtest::u8(c.name ? c.name : u"(null)");

    struct {
        int32_t codePage;
        const char16_t *name;
    } const byCodePage[] = {
        {12001, u"utf-32"}, {1252, u"windows-1252"}, {1201, u"utf-16"}, {932, u"shift-jis"},
        {28605, u"iso-8859-15"}, {437, nullptr}, {-1, nullptr},
    };
    for (const auto &c : byCodePage) {
        const char16_t *name = getCharsetNameFromCodePage(c.codePage);
        // Null needs its own branch, since a string view must not be built from a null pointer.
        if (!c.name)
            EXPECT_EQ(name, nullptr) << c.codePage;
        else
            EXPECT_EQ(std::u16string_view(name), c.name) << c.codePage;
    }
}

TEST(CodePages, EveryListedCodePageRoundTripsASample)
{
    // The row with code page -1 ends the table.
    for (const CharsetNameEntry *row = kCharsetNames; row->codePage != -1; ++row) {
        const int32_t cp = row->codePage;
        ASSERT_TRUE(isSupportedCodePage(cp)) << cp;
        const std::u16string sample = sampleFor(cp);
        const std::string bytes = encode(cp, sample);
        EXPECT_EQ(decode(cp, bytes), sample) << "code page " << cp;
        EXPECT_EQ(encode(cp, decode(cp, bytes)), bytes) << "code page " << cp;
    }
    EXPECT_TRUE(isSupportedCodePage(kCodePageAnsi));
    EXPECT_FALSE(isSupportedCodePage(437));
}

TEST(CodePages, AnsiKeepsEveryByteOfWindows1252)
{
    std::string all;
    // Starting at 1 puts byte b at index b - 1, so the euro sign of byte 0x80 is looked up at
    // index 127.
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    for (int32_t cp : {kCodePageAnsi, kCodePageWindows1252}) {
        const std::u16string text = decode(cp, all);
        ASSERT_EQ(text.size(), all.size());
        EXPECT_EQ(text[0x80 - 1], u'\u20ac');
        // Windows-1252 assigns no character to these five bytes. They decode to the code points of
        // the same value, which is what lets all 255 bytes survive the round trip.
        for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            EXPECT_EQ(int(text[size_t(undefined - 1)]), undefined);
        EXPECT_EQ(encode(cp, text), all);
    }
}

TEST(CodePages, ConversionEdges)
{
    // Invalid UTF-8 becomes U+FFFD; an odd UTF-16 byte too; text the page
    // lacks becomes '?'.
    EXPECT_EQ(decode(65001, "a\xff" "b"), u"a\ufffdb");
    // The bytes 61 00 make one whole unit and 62 is left over. The length is given because the
    // literal contains a NUL.
    EXPECT_EQ(decode(1200, std::string("a\0b", 3)), u"a\ufffd");
    EXPECT_EQ(encode(1252, u"\u0100x"), "?x");
    EXPECT_EQ(encode(932, u"\u0100"), "?");
    // UTF-16 is copied, so an unpaired surrogate survives.
    const std::u16string lone = u"a\xd800z";
    EXPECT_EQ(decode(1201, encode(1201, lone)), lone);
    EXPECT_EQ(encode(1201, u"AB"), std::string("\0A\0B", 4));
    // Byte-order marks stay as U+FEFF: the file reader handles them.
    EXPECT_EQ(decode(65001, "\xef\xbb\xbfx"), u"\ufeffx");
}

TEST(CodePages, WorstCaseRoomIsEnough)
{
    // Alternating direct and encoded characters are UTF-7's worst case.
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += (i % 2) ? u'\u20ac' : u'+';
    for (int32_t cp : {65000, 65001, 12000, 932}) {
        // encodeCodePage gets no buffer size, so the room reserved here is the only protection
        // against writing past the end.
        std::string out(maxEncodedBytes(cp, text.size()), '\0');
        EXPECT_GT(encodeCodePage(cp, text.data(), text.size(), out.data()), 0) << cp;
    }
}

TEST(StrStoreWCodePages, SetStringFromCodePage)
{
    StrStoreW s(u"old");
    // In the default mode an empty input still replaces the old text.
    EXPECT_EQ(s.setStringFromCodePage("", 0, 65001), 0);
    EXPECT_EQ(s.view(), u"");

    s.setString(u"old");
    EXPECT_EQ(s.setStringFromCodePage(nullptr, 5, 65001, StrStoreW::kAppendConverted), 0);
    EXPECT_EQ(s.view(), u"old") << "appending nothing keeps the text";
    // The result is the length of the whole text: three units kept plus two new ones. The append
    // of nothing above returned 0, not the length of the text it kept.
    EXPECT_EQ(s.setStringFromCodePage("\xc3\xa9!", 3, 65001, StrStoreW::kAppendConverted), 5);
    EXPECT_EQ(s.view(), u"old\u00e9!");

    // NUL bytes stay in the text as NUL units.
    EXPECT_EQ(s.setStringFromCodePage("a\0b", 3, 1252), 3);
    EXPECT_EQ(s.view(), std::u16string_view(u"a\0b", 3));
    // The previous text had five units, so the capacity shrinks here to fit the new text.
    EXPECT_EQ(s.getCapacity(), 4u);

    // Code page 437 is not supported. Replacing then empties the string, while appending keeps it;
    // both return -1.
    EXPECT_EQ(s.setStringFromCodePage("abc", 3, 437), -1);
    EXPECT_TRUE(s.isEmpty());
    s.setString(u"keep");
    EXPECT_EQ(s.setStringFromCodePage("abc", 3, 437, StrStoreW::kAppendConverted), -1);
    EXPECT_EQ(s.view(), u"keep");
}

TEST(StrStoreWCodePages, AnsiSetters)
{
    StrStoreW s;
    s.setStringAndStringLength("caf\xe9 \x80", -1);
    EXPECT_EQ(s.view(), u"caf\u00e9 \u20ac");
    s.setStringAndStringLength("abcdef", 3);
    EXPECT_EQ(s.view(), u"abc");
    s.setStringAndStringLength(static_cast<const char *>(nullptr), 4);
    EXPECT_TRUE(s.isEmpty());
    s.appendA("x\x81y");
    EXPECT_EQ(s.view(), u"x\u0081y");
    s += "!";
    EXPECT_EQ(s.view(), u"x\u0081y!");
    const char text[] = "0123456789";
    // Both ends of the range are included, so 2 to 4 gives three characters. A null end reads up
    // to the terminator, and an end before the start gives an empty string.
    s.setStringFromRangeA(text + 2, text + 4);
    EXPECT_EQ(s.view(), u"234");
    s.setStringFromRangeA(text + 7, nullptr);
    EXPECT_EQ(s.view(), u"789");
    s.setStringFromRangeA(text + 4, text + 2);
    EXPECT_TRUE(s.isEmpty());
    // The literal is split because a hex escape takes in each hex digit that follows, and b is
    // one.
    EXPECT_EQ(StrStoreW("\xfc" "ber").view(), u"\u00fcber");
}

TEST(StrStoreWCodePages, GetStringAReusesAnEqualText)
{
    // The slot holds the block that getStringA fills and may replace. It belongs to the caller,
    // who frees it at the end.
    char *slot = nullptr;
    StrStoreW s(u"gr\u00fc\u00df \u20ac");
    const char *first = s.getStringA(slot, 65001);
    EXPECT_STREQ(first, "gr\xc3\xbc\xc3\x9f \xe2\x82\xac");
    EXPECT_EQ(first, slot);
    EXPECT_EQ(s.getStringA(slot, 65001), first) << "an equal text keeps the slot's block";

    EXPECT_STREQ(s.getStringA(slot, 0), "gr\xfc\xdf \x80");
    EXPECT_EQ(s.getStringA(slot, 0), slot);

    StrStoreW empty;
    char *const held = slot;
    EXPECT_STREQ(empty.getStringA(slot, 65001), "");
    EXPECT_EQ(slot, held) << "the empty string leaves the slot alone";

    // The exception leaves the slot as it was, so the caller still owns the same block.
    EXPECT_THROW(s.getStringA(slot, 437), JyxException);
    EXPECT_EQ(slot, held);
    std::free(slot);
}

TEST(StrStoreWCodePages, SwapByteOrder)
{
    char16_t units[] = {0x1234, 0x00FF, 0xABCD};
    EXPECT_EQ(swapByteOrder(units, 3), units + 3);
    EXPECT_EQ(units[0], 0x3412);
    EXPECT_EQ(units[1], 0xFF00);
    EXPECT_EQ(units[2], 0xCDAB);
}

TEST(StrStoreWCodePages, NormalizeUnicode)
{
    // The ligature U+FB01 has only a compatibility decomposition, so form KC splits it and form C
    // does not. In the row with two marks, normalizing sorts the cedilla before the ring, yet the
    // ring still joins the A and the cedilla stays separate.
    struct {
        const char16_t *source;
        int form;
        const char16_t *expected;
    } const cases[] = {
        {u"e\u0301", StrStoreW::kNormFormC, u"\u00e9"},
        {u"\u00e9", StrStoreW::kNormFormD, u"e\u0301"},
        {u"\ufb01", StrStoreW::kNormFormKC, u"fi"},
        {u"\ufb01", StrStoreW::kNormFormC, u"\ufb01"},
        {u"A\u030a\u0327", StrStoreW::kNormFormC, u"\u00c5\u0327"},
        {u"plain", StrStoreW::kNormFormC, u"plain"},
    };
    for (const auto &c : cases) {
        StrStoreW target(u"old"), source(c.source);
        EXPECT_TRUE(target.normalizeUnicode(source, c.form));
        EXPECT_EQ(target.view(), c.expected) << qxtest::u8(c.source);
    }
    StrStoreW self(u"e\u0301x");
    // Source and target are one object, so the source must not be lost before it has been read.
    EXPECT_TRUE(self.normalizeUnicode(self, StrStoreW::kNormFormC));
    EXPECT_EQ(self.view(), u"\u00e9x");
    // A form that is not accepted returns false and also empties the target.
    EXPECT_FALSE(self.normalizeUnicode(StrStoreW(u"a"), 3));
    EXPECT_TRUE(self.isEmpty());
}

TEST(StrStoreWCodePages, CharsetFromText)
{
    // The key is found in any case, and the value ends at a semicolon or a quote. A missing or
    // empty charset gives an empty string in place of the old text.
    struct {
        const char16_t *text;
        const char16_t *expected;
    } const cases[] = {
        {u"text/html; Charset=ISO-8859-1; x=y", u"ISO-8859-1"},
        {u"text/html", u""},
        {u"text/html; charset=Shift_JIS", u"Shift_JIS"},
        {u"<meta content=\"text/html;charset=utf-8\">", u"utf-8"},
        {u"charset=", u""},
        {nullptr, u""},
    };
    for (const auto &c : cases) {
        StrStoreW s(u"old");
        EXPECT_EQ(std::u16string_view(s.setCharsetFromText(c.text)), c.expected);
    }
}
