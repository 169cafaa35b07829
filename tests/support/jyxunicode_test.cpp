/*
 * Checks the text layer: UTF-8 validation and decoding, named character references, the XML
 * character filter, conversion from UTF-16 to bytes, and the document encoding check that passes
 * on the validator's findings. Fixed rows pin offsets and message wording, while two tests compare
 * implementations with each other over generated bytes. The character class queries come after
 * initCharacterClassTables has run. The conversion tests pass one buffer and its size through a
 * series of calls, because a buffer that is large enough is kept, and release it with delete[].
 */
#include "support/charrefs.h"
#include "support/jyxunicode.h"
#include "support/utf8decode.h"
#include "qx_test.h"

#include <gtest/gtest.h>
#include <string>

using qxtest::QxTest;
using qxtest::u16;
using qxtest::u8;

namespace {

std::string text(const StrStoreW &s) { return u8(std::u16string(s.view())); }

// The offset names the byte where the bad sequence starts, and byteNumber counts from 1 inside
// that sequence. For 41 C3 28 the sequence starts at offset 1 and its 2nd byte, the 28 at offset
// 2, is the wrong one. Well-formed rows have 0 for both.
struct Utf8Case {
    const char *name;
    std::string bytes;
    size_t offset;
    int byteNumber;
    const char *message; // null: well formed
};

// The first byte decides the range of the second: E0 and F0 refuse overlong forms, ED refuses
// surrogates and F4 stops at U+10FFFF. A sequence cut short by the end of the data counts as byte
// 1, even when some following bytes are there, as in E0 A0; a wrong following byte gives its own
// number, 2 to 4. The wording varies between rows and is compared exactly, down to the final full
// stop.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "plain text", 0, 0, nullptr},
    {"every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 0, 0, nullptr},
    {"long ascii run then bad", std::string(40, 'x') + "\xFF", 40, 1,
     "Expecting bytes in the following ranges: 00..7F C2..F4."},
    {"C3 then 28", "\x41\xC3\x28", 1, 2,
     "After a first byte between C2 and DF, expecting a 2nd byte between 80 and BF"},
    {"C3 at the end", "ab\xC3", 2, 1, "After a first byte between C2 and DF, expecting a 2nd byte."},
    {"overlong two bytes C0", "\xC0\xAF", 0, 1, "Expecting bytes in the following ranges: 00..7F C2..F4."},
    {"overlong three bytes", "\xE0\x80\xAF", 0, 2,
     "After a first byte of E0, expecting a 2nd byte between A0 and BF."},
    {"E0 third byte", "\xE0\xA0\x41", 0, 3, "After a first byte of E0, expecting a 3nd byte between 80 and BF."},
    {"E0 short", "\xE0\xA0", 0, 1, "After a first byte of E0, expecting two following bytes."},
    {"E1 short", "\xE1", 0, 1, "After a first byte between E1 and EC, expecting two following bytes."},
    {"E1 second", "\xE1\x41\x80", 0, 2,
     "After a first byte between E1 and EC, expecting the 2nd byte between 80 and BF."},
    {"E1 third", "\xE1\x80\x41", 0, 3,
     "After a first byte between E1 and EC, expecting the 3rd byte between 80 and BF."},
    {"encoded surrogate", "\xED\xA0\x80", 0, 2, "After a first byte of ED, expecting 2nd byte between 80 and 9F."},
    {"ED third", "\xED\x80\xC0", 0, 3, "After a first byte of ED, expecting 3rd byte between 80 and BF."},
    {"ED short", "x\xED\x80", 1, 1, "After a first byte of ED, expecting two following bytes."},
    {"EE short", "\xEE", 0, 1, "After a first byte between EE and EF, two following bytes."},
    {"EF second", "\xEF\x7F\x80", 0, 2,
     "After a first byte between EE and EF, expecting 2nd byte between 80 and BF."},
    {"EF third", "\xEF\xBF\x41", 0, 3, "After a first byte between EE and EF, expecting 3rd byte between 80 and BF."},
    {"F0 overlong", "\xF0\x8F\xBF\xBF", 0, 2, "After a first byte of F0, expecting 2nd byte between 90 and BF."},
    {"F0 third", "\xF0\x90\x41\x80", 0, 3, "After a first byte of F0, expecting 3rd byte between 80 and BF."},
    {"F0 fourth", "\xF0\x90\x80\x41", 0, 4, "After a first byte of F0, expecting 4th byte between 80 and BF."},
    {"F0 short", "\xF0\x90\x80", 0, 1, "After a first byte of F0, expecting three following bytes."},
    {"F2 short", "\xF2", 0, 1, "After a first byte of F1, F2, or F3, expecting three following bytes."},
    {"F1 second", "\xF1\xC0\x80\x80", 0, 2,
     "After a first byte of F1, F2, or F3, expecting a 2nd byte between 80 and BF."},
    {"F3 third", "\xF3\x80\x7F\x80", 0, 3,
     "After a first byte of F1, F2, or F3, expecting a 3rd byte between 80 and BF."},
    {"F3 fourth", "\xF3\x80\x80\xC0", 0, 4,
     "After a first byte of F1, F2, or F3, expecting a 4th byte between 80 and BF."},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 2, "After a first byte of F4, expecting 2nd byte between 80 and 8F."},
    {"F4 third", "\xF4\x8F\x41\x80", 0, 3, "After a first byte of F4, expecting 3rd byte between 80 and BF."},
    {"F4 fourth", "\xF4\x8F\xBF\x7F", 0, 4, "After a first byte of F4, expecting 4th byte between 80 and BF."},
    {"F4 short", "\xF4\x8F", 0, 1, "After a first byte of F4, expecting three following bytes."},
    {"lone continuation", "\x80", 0, 1, "Expecting bytes in the following ranges: 00..7F C2..F4."},
    {"F5", "ok\xF5\x80\x80\x80", 2, 1, "Expecting bytes in the following ranges: 00..7F C2..F4."},
};

} // namespace

TEST(Utf8ValidatorTest, MessagesWordForWord)
{
    for (const Utf8Case &c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        // Neither start value is an expected result, so the well-formed rows also show that the
        // validator writes both outputs on success, null and 0.
        const char *message = "unset";
        int byte = -1;
        const size_t offset = validateUtf8(c.bytes.data(), c.bytes.size(), &message, &byte);
        // Offset 0 alone means nothing: plain ASCII and a bad first byte both give it. Only the
        // message tells them apart.
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(byte, c.byteNumber);
        if (c.message) {
            EXPECT_STREQ(message, c.message);
        } else {
            EXPECT_EQ(message, nullptr);
        }
    }
}

TEST(Utf8ValidatorTest, NullDataAndNullOutsAreAccepted)
{
    EXPECT_EQ(validateUtf8(nullptr, 10, nullptr, nullptr), 0u);
    EXPECT_EQ(validateUtf8("\x41\xC3\x28", 3, nullptr, nullptr), 1u);
}

// The one decoder agrees with the validator on every sequence of up to four
// bytes drawn from the bytes where the rules change, and decodes what it
// accepts to the code point.
TEST(Utf8DecoderTest, AgreesWithTheValidator)
{
    // Values on both sides of the limits, such as 7F and 80, 9F and A0, C1 and C2, F4 and F5.
    // Twenty values in four places make 160,000 sequences.
    const uint8_t edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                             0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    const size_t n = std::size(edges);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            for (size_t c = 0; c < n; ++c)
                for (size_t d = 0; d < n; ++d) {
                    const uint8_t bytes[] = {edges[a], edges[b], edges[c], edges[d]};
                    char32_t point = 0;
                    const int length = qx::support::decodeUtf8(bytes, bytes + 4, point);
                    const char *message = nullptr;
                    // The decoder reads one code point while the validator reads all it is given,
                    // so it gets only the accepted length. For 41 FF FF FF the decoder returns 1,
                    // and passing four bytes would report the FF. A refused sequence is passed
                    // whole, to be refused at offset 0 as well.
                    const size_t offset = validateUtf8(bytes, length > 0 ? size_t(length) : 4, &message, nullptr);
                    SCOPED_TRACE(testing::Message() << std::hex << int(bytes[0]) << ' ' << int(bytes[1]) << ' '
                                                    << int(bytes[2]) << ' ' << int(bytes[3]));
                    if (length == 0) {
                        ASSERT_NE(message, nullptr);
                        ASSERT_EQ(offset, 0u);
                        continue;
                    }
                    ASSERT_EQ(message, nullptr);
                    const QString decoded = QString::fromUtf8(reinterpret_cast<const char *>(bytes), length);
                    ASSERT_EQ(char32_t(decoded.toUcs4().value(0)), point);
                }
    char32_t point = 0;
    const uint8_t cut[] = {0xE2, 0x82};
    EXPECT_EQ(qx::support::decodeUtf8(cut, cut + 2, point), 0);
}

TEST(CharacterReferenceTableTest, LookupIsExactAndCaseSensitive)
{
    EXPECT_EQ(u8(lookupNamedCharacterReference(u"amp")), "&");
    EXPECT_EQ(std::u16string(lookupNamedCharacterReference(u"lmoustache")), u"\u23B0");
    // emsp13 with emsp, and sup1 with sup, share a prefix, so a search that compared only the
    // shorter length would mix them up. AMP is an entry of its own, while Amp below is not.
    for (const char16_t *name : {u"emsp13", u"emsp", u"sup1", u"sup", u"AMP", u"zwnj", u"AElig"})
        EXPECT_NE(lookupNamedCharacterReference(name), nullptr) << u8(name);
    EXPECT_EQ(lookupNamedCharacterReference(u"Amp"), nullptr);
    EXPECT_EQ(lookupNamedCharacterReference(u"amp;"), nullptr);
    EXPECT_EQ(lookupNamedCharacterReference(u""), nullptr);
    EXPECT_EQ(lookupNamedCharacterReference(static_cast<const char16_t *>(nullptr)), nullptr);
    // Two code points, one of them outside the basic plane.
    EXPECT_EQ(std::u16string(lookupNamedCharacterReference(u"nvlt")), u"<\u20D2");
    EXPECT_EQ(std::u16string(lookupNamedCharacterReference(u"Afr")), u"\U0001D504");
}

TEST(CharacterReferenceTableTest, EveryEntryIsFoundAndTheTablesHaveTheStandardSize)
{
    EXPECT_EQ(charrefs_detail::namedReferenceCount, 2125);
    EXPECT_EQ(charrefs_detail::legacyReferenceNameCount, 106);
    for (int i = 0; i < charrefs_detail::namedReferenceCount; ++i) {
        const NamedCharacterReference &e = charrefs_detail::namedReferences[i];
        // The comparison is between pointers: the lookup must return the table's own value. It
        // also catches a name entered twice with different values, since one of the two entries
        // would then get the other's.
        ASSERT_EQ(lookupNamedCharacterReference(e.name), e.value) << u8(e.name);
    }
    EXPECT_TRUE(startsWithLegacyReferenceName(u"copy and more"));
    EXPECT_TRUE(startsWithLegacyReferenceName(u"AMP"));
    EXPECT_FALSE(startsWithLegacyReferenceName(u"cop"));
    EXPECT_FALSE(startsWithLegacyReferenceName(u"hellip"));
}

TEST(XmlCharacterTest, RangeTableMatchesTheTellingRows)
{
    EXPECT_EQ(jyxunicode_detail::allowedCharacterRangeCount, 639);
    // The row from D800 to FA6D takes in the surrogates, so this table does not refuse a surrogate
    // that stands alone; the ReplaceInvalidCharacters rows expect one to become a question mark
    // all the same.
    const CodePointRange telling[] = {
        {0x9, 0xA},         {0xD, 0xD},         {0x20, 0x7E},       {0xA0, 0x377},       {0xD800, 0xFA6D},
        {0xFDF0, 0xFDFD},   {0xFFF9, 0xFFFD},   {0x10000, 0x1000B}, {0x20000, 0x2A6D6},  {0xE0100, 0xE01EF},
    };
    const auto *first = jyxunicode_detail::allowedCharacterRanges;
    const auto *last = first + jyxunicode_detail::allowedCharacterRangeCount;
    for (const CodePointRange &r : telling) {
        const bool found = std::any_of(first, last, [&](const CodePointRange &x) {
            return x.first == r.first && x.last == r.last;
        });
        EXPECT_TRUE(found) << std::hex << r.first << "-" << r.last;
    }
    // last is one past the counted rows, and reading it is valid only because the table holds one
    // more row that the count leaves out.
    EXPECT_EQ(last->first, 0u); // the terminating row
    EXPECT_EQ(std::prev(last)->first, 0xE0100u);
}

TEST(XmlCharacterTest, MapsAndRanges)
{
    // Each test that needs the character classes makes this call itself, so that it can run alone
    // or in any order; the call therefore has to bear being repeated in one process.
    initCharacterClassTables();
    EXPECT_TRUE(isAllowedXmlCodePoint(0x9));
    EXPECT_FALSE(isAllowedXmlCodePoint(0x1));
    EXPECT_FALSE(isAllowedXmlCodePoint(0x7F));
    EXPECT_FALSE(isAllowedXmlCodePoint(0x85));
    EXPECT_TRUE(isAllowedXmlCodePoint(0xE9));
    EXPECT_FALSE(isAllowedXmlCodePoint(0x378)); // unassigned in Unicode 9.0
    EXPECT_TRUE(isAllowedCodePoint(0x20AC));
    EXPECT_FALSE(isAllowedCodePoint(0x1F6F9)); // assigned after Unicode 9.0
    EXPECT_TRUE(isAllowedCodePoint(0x1F600));
    EXPECT_FALSE(isAllowedCodePoint(0xF0000)); // plane 15 private use
    EXPECT_FALSE(isAllowedCodePoint(0x110000));
    EXPECT_TRUE(isControlCodePoint(0x0));
    EXPECT_TRUE(isControlCodePoint(0xD)); // carriage return is in the control map
    EXPECT_TRUE(isControlCodePoint(0x7F));
    EXPECT_FALSE(isControlCodePoint(0x9));
    EXPECT_FALSE(isControlCodePoint(0xA));
    // Not a control does not mean allowed: form feed and 85 are false here, yet neither is allowed
    // in XML.
    EXPECT_FALSE(isControlCodePoint(0xC));
    EXPECT_FALSE(isControlCodePoint(0x85));
}

TEST(XmlCharacterTest, ReplaceInvalidCharacters)
{
    initCharacterClassTables();
    // Each refused code point becomes one question mark, and count is the number replaced. In D800
    // D800 DC00 the first surrogate has no partner and is replaced, while the other two form
    // U+10000 and stay, so the count is 1. Some inputs are built unit by unit because a literal
    // cannot spell a lone surrogate and would end at a NUL.
    struct Case {
        std::u16string in, out;
        uint32_t count;
    } cases[] = {
        {u"a\u0001b", u"a?b", 1},
        {u"x\uFFFEy\uFFFF", u"x?y?", 2},
        {std::u16string(1, char16_t(0xDC00)) + u"a", u"?a", 1},
        {u"a" + std::u16string(1, char16_t(0xD800)), u"a?", 1},
        {std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, u"?\U00010000", 1},
        {u"\t\n\r ok \U0001F600", u"\t\n\r ok \U0001F600", 0},
        {u"\u0378\uFDD0\uFDEF\uFDF0", u"???\uFDF0", 3},
        {u"\u000C", u"?", 1}, // form feed: not a control here, but not allowed in XML
        {std::u16string(1, u'\0') + u"z", u"?z", 1},
    };
    for (auto &c : cases) {
        StrStoreW s;
        s.setStringAndStringLength_NoTerminatingNull(c.in.data(), uint32_t(c.in.size()));
        uint32_t count = 99;
        replaceInvalidXmlCharacters(s, &count);
        EXPECT_EQ(std::u16string(s.view()), c.out) << u8(c.in);
        EXPECT_EQ(count, c.count) << u8(c.in);
    }
}

TEST(FindFirstSpaceTest, SeesOnlyTheFirst1024Units)
{
    std::u16string t(2000, u'x');
    size_t pos = 0;
    EXPECT_FALSE(findFirstSpace(t.data(), t.size(), &pos));
    // Index 1024 is the first unit outside the window and 1023, set below, the last one inside.
    t[1024] = u' ';
    EXPECT_FALSE(findFirstSpace(t.data(), t.size(), &pos));
    t[1023] = u' ';
    EXPECT_TRUE(findFirstSpace(t.data(), t.size(), &pos));
    EXPECT_EQ(pos, 1023u);
    EXPECT_FALSE(findFirstSpace(t.data(), 100, &pos));
    EXPECT_FALSE(findFirstSpace(nullptr, 10, &pos));
}

TEST(Utf8ConversionTest, ConvertsIntoCallerBuffers)
{
    char *buffer = nullptr;
    uint32_t size = 0;
    const std::u16string src = u"a\u00E9\u20AC\U0001F600";
    // The result counts the NUL: 1 + 2 + 3 + 4 bytes and 1 make 11. The last character takes two
    // units, so the length is five and the buffer gets 4 x 5 + 1 bytes plus 1024 spare, which flag
    // 0 adds and flag 1 leaves out.
    EXPECT_EQ(StrStoreW::convertUnicodeToUtf8(src.c_str(), &buffer, &size, -1, 0), 11);
    EXPECT_EQ(size, 4u * 5 + 1025); // five units
    EXPECT_STREQ(buffer, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A large enough buffer is kept.
    char *kept = buffer;
    EXPECT_EQ(StrStoreW::convertUnicodeToUtf8(u"ab", &buffer, &size, -1, 1), 3);
    EXPECT_EQ(buffer, kept);
    // A lone surrogate becomes U+FFFD; an explicit length stops early.
    const char16_t lone[] = {u'x', char16_t(0xD800), u'y', 0};
    EXPECT_EQ(StrStoreW::convertUnicodeToUtf8(lone, &buffer, &size, 2, 0), 5);
    EXPECT_STREQ(buffer, "x\xEF\xBF\xBD");
    delete[] buffer;

    // Pointer and size describe one buffer, so both go back to their start values once it is
    // freed; a stale size would tell the next call that it still has room.
    buffer = nullptr;
    size = 0;
    EXPECT_EQ(StrStoreW::convertUnicodeToUtf8(u"abc", &buffer, &size, -1, 1), 4);
    EXPECT_EQ(size, 13u); // exactly 4 x 3 + 1 with flag 1
    EXPECT_EQ(StrStoreW::convertUnicodeToUtf8(nullptr, &buffer, &size, -1, 1), -1);
    StrStoreW store(u"\u00FC");
    EXPECT_EQ(convertStoreToUtf8(store, &buffer, &size, 0), 3);
    EXPECT_STREQ(buffer, "\xC3\xBC");
    delete[] buffer;
}

TEST(Utf8ConversionTest, ConvertsToCodePages)
{
    char *buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(StrStoreW::convertWideCharToMultiByte(u"x", &buffer, -3, &size, -1, 0), -4);
    EXPECT_EQ(StrStoreW::convertWideCharToMultiByte(nullptr, &buffer, 1252, &size, -1, 0), -1);
    // -1 converts the NUL as well.
    EXPECT_EQ(StrStoreW::convertWideCharToMultiByte(u"\u20ACa", &buffer, 1252, &size, -1, 1), 3);
    // This size and the 1031 below both equal the bytes written plus 2, with 1024 more under flag
    // 0: 3 + 2 = 5 and 5 + 2 + 1024 = 1031.
    EXPECT_EQ(size, 5u);
    // The literal is split because \x80a would be read as a single escape, and both strings get a
    // length so that the NUL is compared too.
    EXPECT_EQ(std::string(buffer, 3), std::string("\x80" "a\0", 3));
    EXPECT_EQ(StrStoreW::convertWideCharToMultiByte(u"\u00E9t\u00E9", &buffer, 65001, &size, 3, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(size, 5u + 1026);
    delete[] buffer;
}

class EncodingCheckTest : public QxTest {};

TEST_F(EncodingCheckTest, SingleByteCodePagesRefuseNulBytes)
{
    const QByteArray bytes("ab\0cd", 5);
    // These code pages are a chosen set, not a range: 28591 and 28603 are in it, while 28602 in
    // the second loop is not.
    for (int cp : {0, 1252, 1251, 20127, 28591, 28603}) {
        JyxUnicode::CheckEncodingArgsClass args;
        args.callerStream = &bytes;
        args.codePage = cp;
        EXPECT_EQ(JyxUnicode::checkDocumentEncoding(args), 0) << cp;
        EXPECT_EQ(args.resultFlags, 1u);
        EXPECT_EQ(text(args.errors.getErrorString()), "The document contains one or more NULL bytes.");
    }
    for (int cp : {28602, 1250, 932, 1200}) {
        JyxUnicode::CheckEncodingArgsClass args;
        args.callerStream = &bytes;
        args.codePage = cp;
        EXPECT_EQ(JyxUnicode::checkDocumentEncoding(args), 1) << cp;
        EXPECT_FALSE(args.errors.hasError());
    }
}

TEST_F(EncodingCheckTest, Utf8FindingNamesThePosition)
{
    const char bad[] = "\x41\xC3\x28";
    JyxUnicode::CheckEncodingArgsClass args;
    args.dataPointer = bad;
    args.dataLength = 3;
    args.codePage = 65001;
    EXPECT_EQ(JyxUnicode::checkDocumentEncoding(args), 0);
    // The text is a fixed opening, the offset of the bad sequence, then the validator's own
    // message for C3 28.
    EXPECT_EQ(text(args.errors.getErrorString()),
              "UTF-8 encoding problem found. Found bad byte(s) at position 1. After a first byte between C2 and "
              "DF, expecting a 2nd byte between 80 and BF");
    // The code stays 0 despite the error, so callers must go by the return value or the text
    // instead.
    EXPECT_EQ(args.errors.getCode(), 0);

    args.options = JyxUnicode::CheckEncodingArgsClass::kNoUtf8Prefix;
    const char first[] = "\xFF";
    args.dataPointer = first;
    args.dataLength = 1;
    EXPECT_EQ(JyxUnicode::checkDocumentEncoding(args), 0);
    EXPECT_EQ(text(args.errors.getErrorString()),
              "Found bad byte(s) at position 0. Expecting bytes in the following ranges: 00..7F C2..F4.");

    const char good[] = "caf\xC3\xA9";
    args.dataPointer = good;
    args.dataLength = 5;
    // The same arguments held an error a moment ago, so a passing check has to clear it.
    EXPECT_EQ(JyxUnicode::checkDocumentEncoding(args), 1);
    EXPECT_FALSE(args.errors.hasError());
}

TEST_F(EncodingCheckTest, GzippedDataAndFiles)
{
    // 1F 8B marks gzip data. As UTF-8 it would fail too, with 8B as a bad byte at position 1, so
    // the gzip finding has to take precedence to give the more useful message.
    const QByteArray gz("\x1F\x8B\x08\x00", 4);
    JyxUnicode::CheckEncodingArgsClass args;
    args.callerStream = &gz;
    args.codePage = 65001;
    EXPECT_EQ(JyxUnicode::checkDocumentEncoding(args), 0);
    EXPECT_EQ(text(args.errors.getErrorString()),
              "There appears to be a problem with this document's encoding. It looks like this document is "
              "gzipped (is it gzipped twice?).");

    // Loaded from the file name when no data is given; a missing file is
    // empty data and passes.
    JyxUnicode::CheckEncodingArgsClass fromFile;
    fromFile.fileName.setQString(writeFile("doc.html", QByteArray("x\0y", 3)));
    fromFile.codePage = 1252;
    EXPECT_EQ(JyxUnicode::checkDocumentEncoding(fromFile), 0);
    EXPECT_EQ(fromFile.resultFlags, 1u);
    JyxUnicode::CheckEncodingArgsClass missing;
    missing.fileName.setQString(tempPath("none.html"));
    missing.codePage = 1252;
    EXPECT_EQ(JyxUnicode::checkDocumentEncoding(missing), 1);
}

TEST(Utf8ValidatorTest, VectorPassAgreesWithTheByteWalk)
{
    // Long mixed texts with a few damaged or cut bytes: the vector pre-pass
    // must never hide a finding nor move it.
    const char *pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "<p>", "0123456789abcdefghijklmnop"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, and they are what the %
        // operations below would use.
        return seed >> 8;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string s;
        const int n = int(next() % 80);
        for (int k = 0; k < n; ++k)
            s += pieces[next() % 6];
        for (uint32_t m = next() % 3; m > 0 && !s.empty(); --m)
            s[next() % s.size()] = char(next());
        if (next() % 4 == 0 && !s.empty())
            s.resize(next() % s.size());
        const char *m1 = nullptr, *m2 = nullptr;
        int b1 = 0, b2 = 0;
        const size_t o1 = validateUtf8(s.data(), s.size(), &m1, &b1);
        const size_t o2 =
            jyxunicode_detail::validateUtf8Scalar(reinterpret_cast<const uint8_t *>(s.data()), s.size(), 0, &m2, &b2);
        ASSERT_EQ(o1, o2) << round;
        // Compares addresses, not text: both paths must hand out the same message constants.
        ASSERT_EQ(m1, m2) << round;
        ASSERT_EQ(b1, b2) << round;
    }
}
