// Host parsing, IDN labels and their length rules, IPv6 literals and the
// file URL <-> path conversions.
#include "support/errorstorew.h"
#include "support/hostnames.h"
#include "qx_test.h"

#include <string>

using qxtest::u8;

namespace {

// The store composes its text into a StrStoreW that the caller passes in, so one is made here and
// converted to UTF-8. The comparisons below then work on std::string contents.
std::string messageOf(const ErrorStoreW &errors)
{
    StrStoreW text;
    errors.getErrorString(text);
    return u8(text.getString());
}

// A row is of one of two sorts, told apart by host alone. With a host, message is not read;
// without one, message must be set, because it is compared with a std::string and a null pointer
// there is undefined behaviour.
struct HostCase {
    const char16_t *input;
    const char16_t *host;     // null: the parse fails
    const char *message;      // the message on failure
};

// In 1:0:0:2:0:0:0:3 the zero runs are two and three pieces long, and the longer one becomes "::".
// An IPv4 tail fills two pieces: 192.168 is c0 a8 in hex, giving c0a8, and 0.1 gives 1. Six pieces
// before such a tail therefore make exactly eight, while seven make nine and are refused.
// Percent-decoding comes before the character check, so a%2Fb fails although its raw text has no
// slash.
const HostCase kHostCases[] = {
    // IPv6 literals, compressed and with an IPv4 tail.
    {u"[::1]", u"[::1]", nullptr},
    {u"[0:0:0:0:0:0:0:1]", u"[::1]", nullptr},
    {u"[1:0:0:2:0:0:0:3]", u"[1:0:0:2::3]", nullptr},
    {u"[::ffff:192.168.0.1]", u"[::ffff:c0a8:1]", nullptr},
    {u"[2001:DB8::A]", u"[2001:db8::a]", nullptr},
    {u"[1:2:3:4:5:6:7:8]", u"[1:2:3:4:5:6:7:8]", nullptr},
    {u"[1:0:2:3:4:5:6:7]", u"[1:0:2:3:4:5:6:7]", nullptr},   // a single zero is not compressed
    {u"[1::]", u"[1::]", nullptr},
    {u"[::]", u"[::]", nullptr},
    {u"[1:2:3]", nullptr, "IPv6 address does not have 8 pieces"},
    {u"[:1::]", nullptr, "IPv6 address starts with \":\" instead of \"::\""},
    {u"[::1:]", nullptr, "IPv6 address has invalid ':' at end"},
    {u"[1::2::3]", nullptr, "IPv6 address has invalid ':' character"},
    {u"[1:2:3:4:5:6:7:8:9]", nullptr, "IPv6 address has too many pieces"},
    {u"[12345::]", nullptr, "IPv6 address has invalid character"},
    {u"[::g]", nullptr, "IPv6 address has invalid character"},
    {u"[::.1.2.3]", nullptr, "IPv6 address has invalid '.' character"},
    {u"[::1.2.3.04]", nullptr, "an IPv4 part of IPv6 address has a leading zero or is greater than 255"},
    {u"[::1.2.3.256]", nullptr, "an IPv4 part of IPv6 address has a leading zero or is greater than 255"},
    {u"[::1.2.3]", nullptr, "IPv4 part of IPv6 address does not have enough dots"},
    {u"[::1.2.3.]", nullptr, "IPv6 address has invalid character where ASCII digit expected"},
    {u"[::1.2.3.4x]", nullptr, "parse error in IPv4 part of IPv6 address"},
    {u"[1:2:3:4:5:6:7:1.2.3.4]", nullptr, "IPv6 address has too many pieces"},
    {u"[1:2:3:4:5:6:1.2.3.4]", u"[1:2:3:4:5:6:102:304]", nullptr},
    {u"[::1", nullptr, "host starts with '[' but has missing ']'"},
    {u"[", nullptr, "host starts with '[' but has missing ']'"},
    {u"", nullptr, "host is missing"},
    // Domain names: case, percent-decoding, IDN, lengths.
    {u"Example.COM", u"example.com", nullptr},
    {u"192.168.0.1", u"192.168.0.1", nullptr},
    {u"b\u00FCcher.de", u"xn--bcher-kva.de", nullptr},
    {u"B%C3%BCcher", u"xn--bcher-kva", nullptr},
    {u"a%2", nullptr, "host contains bad % encoding(s)"},
    {u"a%zz", nullptr, "host contains bad % encoding(s)"},
    {u"a..b", nullptr, "domain contains a label of 0 length (perhaps an invalid '..' sequence)"},
    {u".a", nullptr, "domain contains a label of 0 length (perhaps an invalid '..' sequence)"},
    {u"a.b.", u"a.b.", nullptr},
    {u"a b", nullptr, "host contains invalid character"},
    {u"a%20b", nullptr, "host contains invalid character"},
    {u"a%2Fb", nullptr, "host contains invalid character"},
    {u"a%00b", nullptr, "host contains invalid character"},
    {u"a<b", u"a<b", nullptr},   // not in the host's forbidden set
    {u"\uFFFD", nullptr, "error in domain name"},
};

// One loop checks both outcomes. Success must give the normalized host and leave the error store
// untouched; failure must give the exact message and an empty output.
TEST(ParseHost, Table)
{
    for (const HostCase &c : kHostCases) {
        SCOPED_TRACE(u8(c.input));
        // The output starts with text in it, so the emptiness check on failure proves that
        // parseHost clears the store and does not merely leave it alone.
        StrStoreW out(u"stale");
        ErrorStoreW errors;
        const bool ok = parseHost(out, c.input, &errors);
        if (c.host) {
            EXPECT_TRUE(ok) << messageOf(errors);
            EXPECT_EQ(u8(out.getString()), u8(c.host));
            EXPECT_FALSE(errors.hasError());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(out.isEmpty());
            EXPECT_EQ(messageOf(errors), c.message);
        }
    }
}

// The error store is optional. A null pointer must change neither the refusal of a bad host nor
// the acceptance of a good one.
TEST(ParseHost, WithoutErrorStore)
{
    StrStoreW out;
    EXPECT_FALSE(parseHost(out, u"a..b", nullptr));
    EXPECT_TRUE(parseHost(out, u"x.y", nullptr));
}

std::u16string repeat(char16_t ch, size_t n) { return std::u16string(n, ch); }

// Each length row goes just to or just over one limit, so that the message shows which check
// refused it.
TEST(DomainToAscii, LengthLimits)
{
    struct Case {
        std::u16string input;
        bool ok;
        const char *message;
    };
    const std::u16string label63 = repeat(u'a', 63);
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253; one more character makes 254.
    const std::u16string name253 = label63 + u"." + label63 + u"." + label63 + u"." + repeat(u'b', 61);
    // Adding a b to name253 makes the last label 62 characters, still within the label limit, so
    // only the total of 254 can fail. In "a.." the last dot belongs to the root label, which
    // leaves an empty label between the dots. The 1025-character input gets the general message
    // and not the one about 63 characters, so it is refused before the label lengths are looked
    // at.
    const Case cases[] = {
        {label63, true, nullptr},
        {repeat(u'a', 64), false, "domain contains a label greater than 63 characters"},
        {name253, true, nullptr},
        {name253 + u".", true, nullptr},   // the root label and its dot do not count
        {name253 + u"b", false, "domain length (excluding root label and its dot) exceeds 253 characters"},
        {u"", false, "domain length is 0, missing domain?"},
        {u"a..", false, "domain contains a label of 0 length (perhaps an invalid '..' sequence)"},
        // A 64-character Unicode label fails in the punycode step.
        {u"\u00FC" + repeat(u'a', 63), false, "punycode conversion of a label failed"},
        {repeat(u'a', 1025), false, "error in domain name"},
    };
    for (const Case &c : cases) {
        // The trace is cut to 80 bytes because the inputs run to over a thousand characters.
        SCOPED_TRACE(u8(c.input).substr(0, 80));
        StrStoreW out;
        ErrorStoreW errors;
        EXPECT_EQ(domainToAscii(out, c.input, &errors), c.ok);
        if (!c.ok) {
            EXPECT_EQ(messageOf(errors), c.message);
            EXPECT_TRUE(out.isEmpty());
        }
    }
}

// Mapping comes before punycode: the capital Ä is lowered first, so the ASCII letters left in the
// label are "rger", followed by a hyphen and the code for ä. The Cyrillic label has no ASCII
// letters, so its code follows the xn-- prefix directly.
TEST(DomainToAscii, NameprepMapsAndPunycodes)
{
    StrStoreW out;
    ASSERT_TRUE(domainToAscii(out, u"\u00C4RGER.\u043F\u0440\u0438\u043C\u0435\u0440", nullptr));
    EXPECT_EQ(u8(out.getString()), "xn--rger-koa.xn--e1afmkfd");
    // Fullwidth letters fold to ASCII in name preparation.
    ASSERT_TRUE(domainToAscii(out, u"\uFF21\uFF22.com", nullptr));
    EXPECT_EQ(u8(out.getString()), "ab.com");
}

// The two flags are tried separately. The third argument turns on the STD3 rules, which refuse an
// underscore and a leading hyphen; the fourth turns on the length checks.
TEST(DomainNameToAscii, Std3RulesAndNoLengthCheck)
{
    StrStoreW out;
    EXPECT_TRUE(domainNameToAscii(out, u"a_b.com", false, true, nullptr));
    ErrorStoreW errors;
    EXPECT_FALSE(domainNameToAscii(out, u"a_b.com", true, true, &errors));
    EXPECT_EQ(messageOf(errors), "error in domain name");
    EXPECT_FALSE(domainNameToAscii(out, u"-a.com", true, true, nullptr));
    // With the length checks off, the empty label passes and is kept as it stands. parseHost
    // refuses the same name above.
    EXPECT_TRUE(domainNameToAscii(out, u"a..b", false, false, nullptr));
    EXPECT_EQ(u8(out.getString()), "a..b");
}

// An empty label does not count as ASCII. labelToAscii converts in place, so one store is both
// input and output.
TEST(Labels, AsciiTestAndPunycode)
{
    EXPECT_FALSE(isAsciiLabel(u""));
    EXPECT_TRUE(isAsciiLabel(u"abc-1"));
    EXPECT_FALSE(isAsciiLabel(u"b\u00FCcher"));
    StrStoreW label(u"b\u00FCcher");
    ASSERT_TRUE(labelToAscii(label, false));
    EXPECT_EQ(u8(label.getString()), "xn--bcher-kva");
    // At 71 characters the label is too long to convert. Its text is saved first, because a failed
    // conversion must leave the store as it was.
    StrStoreW bad((u"\u00FC" + repeat(u'a', 70)).c_str());
    const std::string before = u8(bad.getString());
    EXPECT_FALSE(labelToAscii(bad, false));
    EXPECT_EQ(u8(bad.getString()), before);
}

// Valid indices run from 0 to 7. A negative index must throw as well, not reach memory before the
// first piece.
TEST(IPv6, PieceIndexGuard)
{
    JyxIPv6Address address;
    EXPECT_THROW(address.piece(8), JyxException);
    EXPECT_THROW(address.piece(-1), JyxException);
    // EXPECT_THROW checks only the type, so the call is repeated here to read the message. Had it
    // not thrown, the check above would already have failed.
    try {
        address.piece(8);
    } catch (const JyxException &e) {
        EXPECT_EQ(u8(e.message()), "piece index >=8");
    }
}

// In 0:0:1:0:0:0:0:0 the second run has five zeros against two, so it is the one compressed and
// the first two zeros stay written out.
TEST(IPv6, SerializeWithoutBracketsAndNormalize)
{
    JyxIPv6Address address;
    ASSERT_TRUE(parseIPv6(address, u"0:0:1:0:0:0:0:0", nullptr));
    StrStoreW out;
    EXPECT_EQ(u8(serializeIPv6(out, address, false).getString()), "0:0:1::");
    // Of two runs of equal length, the first is compressed.
    normalizeIPv6(out, u"1:0:0:2:0:0:3:4", false);
    EXPECT_EQ(u8(out.getString()), "1::2:0:0:3:4");
    // The store still holds the address from the step before, so an empty result shows that bad
    // input clears it.
    normalizeIPv6(out, u"not an address", true);
    EXPECT_TRUE(out.isEmpty());
}

// The conversion works in place. A drive letter gives a backslash path, a host other than
// localhost gives a \\server path, and the rest keep their slashes. The fragment is dropped, and
// an encoded NUL refuses the whole URL.
TEST(FileURLs, PathFromFileURL)
{
    struct Case {
        const char16_t *url;
        const char16_t *path;  // null: refused, text unchanged
    };
    const Case cases[] = {
        {u"file:///C:/x/y%20z.htm", u"C:\\x\\y z.htm"},
        {u"FILE:///c|/x", u"c:\\x"},
        {u"file://localhost/C:/x", u"C:\\x"},
        {u"file://server/share/a.htm", u"\\\\server\\share\\a.htm"},
        {u"file:///home/u/a%C3%A9.html", u"/home/u/a\u00E9.html"},
        {u"file:///home/u/a.html#top", u"/home/u/a.html"},
        {u"file://localhost/home/u", u"/home/u"},
        {u"http://x/y", nullptr},
        {u"file:", nullptr},
        {u"file:///a%00b", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.url));
        StrStoreW text(c.url);
        EXPECT_EQ(pathFromFileURL(text), c.path != nullptr);
        // For a refused URL the expected text is the URL itself, which checks that nothing was
        // changed on failure.
        EXPECT_EQ(u8(text.getString()), u8(c.path ? c.path : c.url));
    }
    StrStoreW tooLong((u"file:///" + repeat(u'a', 2100)).c_str());
    EXPECT_FALSE(pathFromFileURL(tooLong));
}

// Escaping must let the path survive the way back. Were # left bare in /home/u/a#1.html, the
// return trip would cut it as a fragment and give /home/u/a; a bare % could be taken for the start
// of an escape. Relative paths and other URLs pass through unchanged and still count as success.
TEST(FileURLs, FileURLFromPath)
{
    struct Case {
        const char16_t *path;
        const char16_t *url;
    };
    const Case cases[] = {
        {u"C:\\site\\a b.htm", u"file:///C:/site/a%20b.htm"},
        {u"\\\\server\\share\\x", u"file://server/share/x"},
        {u"/home/u/a#1.html", u"file:///home/u/a%231.html"},
        {u"/tmp/50%", u"file:///tmp/50%25"},
        {u"relative\\x", u"relative\\x"},
        {u"http://x/", u"http://x/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.path));
        StrStoreW out;
        EXPECT_TRUE(fileURLFromPath(out, c.path));
        EXPECT_EQ(u8(out.getString()), u8(c.url));
        // And back again for the absolute ones.
        if (std::u16string_view(c.url).substr(0, 5) == u"file:") {
            EXPECT_TRUE(pathFromFileURL(out));
            EXPECT_EQ(u8(out.getString()), u8(c.path));
        }
    }
    // A path that is too long must fail and also clear what the store held before.
    StrStoreW out(u"stale");
    EXPECT_FALSE(fileURLFromPath(out, u"/" + repeat(u'a', 2100)));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
