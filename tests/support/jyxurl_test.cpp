// JyxURL over the URL Standard's parser: schemes, authority, hosts, ports,
// paths, queries, fragments, relative resolution, validation messages and
// serialisation. Rows are written from the standard.
#include "support/jyxurl.h"
#include "qx_test.h"

#include <string>
#include <thread>
#include <vector>

using qxtest::u8;

namespace {

// A URL with nothing to report may have no list at all, which comes back as an empty string.
// Otherwise the messages come in the order found, joined by semicolons, the form that join builds
// for the expected side.
std::string messagesOf(const JyxURL &url)
{
    if (!url.getMessages())
        return {};
    StrStoreW text;
    url.getMessages()->getErrorString(text);
    return u8(text.getString());
}

std::string serialized(const JyxURL &url, uint32_t options = 0)
{
    StrStoreW out;
    return u8(url.serialize(out, options).getString());
}

// Keeps an absent part apart from an empty one: a file URL with three slashes has an empty host,
// which gives an empty string, while a part the URL lacks gives the word null in angle brackets.
std::string text(const StrStoreW *s) { return s ? u8(s->getString()) : std::string("<null>"); }

std::vector<std::string> segments(const JyxURL &url)
{
    std::vector<std::string> out;
    if (const PointerArrayManagerT<StrStoreW> *path = url.getPath()) {
        for (uint32_t i = 0; i < path->inarray; ++i)
            out.push_back(u8(path->items[i]->getString()));
    }
    return out;
}

// One row is one call of parse. The result and the messages are checked in every row, since an
// accepted URL can still carry messages and a refused one says why; the serialised form is checked
// only on success.
struct ParseCase {
    const char16_t *input;
    const char16_t *base;      // null: none
    int result;
    // Must not be null when result is 1, because it is compared with a std::string.
    const char *serialized;    // checked when result is 1
    std::string messages;      // "" for none
};

// Puts the same separator between messages as the message list does, so the order of the arguments
// is the order in which the parser has to report.
std::string join(std::initializer_list<std::string> messages)
{
    std::string out;
    for (const std::string &m : messages)
        out += (out.empty() ? "" : "; ") + m;
    return out;
}

// A percent sign without two hexadecimal digits is reported but left as it is: a%zz is written out
// as a%zz, not as a%25zz. The part is path, query or fragment.
std::string badPercent(const std::string &part)
{
    return "the " + part + " holds a \u201C%\u201D not followed by two hexadecimal digits (a percent sign itself is "
                           "written \u201C%25\u201D)";
}

// Messages used in several rows.
const std::string kNoBase = "it has no scheme, such as \u201Chttps:\u201D";
// Reported once for each space, so the path a b c gives it twice. A space before the @ is encoded
// to %20 without a message of its own; only the one about credentials appears.
const std::string kPathSpace = "the path holds a space, which must be written \u201C%20\u201D";
const std::string kQuerySpace = "the query holds a space, which must be written \u201C%20\u201D (or \u201C+\u201D)";
// Reported for each tab or line break, in whichever part it stands. The character is dropped
// before the part is read, so a tab between 8 and 0 gives port 80, which then goes as the default
// port.
const std::string kTab = "it holds a tab or a line break, which browsers drop";
// Comes once for each @ in the authority, so a@b@h has it twice.
const std::string kCredentials = "it holds a user name or password before \u201C@\u201D, which a URL must not";
const std::string kBackslash = "it has a backslash \u201C\\\u201D where a slash \u201C/\u201D belongs";
// One URL can give this twice: first because the two slashes are not there, then for a single
// slash or backslash that is skipped. So http:h gives one and http:/h gives two; three slashes
// have a message of their own.
const std::string kHttpSlashes = "\u201Chttp:\u201D must be followed by \u201C//\u201D";
// Reported for a host such as a..b or a_b.com, which is still accepted and written out unchanged.
// A space or an angle bracket in the host makes the parse fail instead, with another message.
const std::string kNotADomain = "the host is not a valid domain name";

// The string constants have to stay above this table: objects in one file are initialised in order
// of definition, and the rows copy them. Some rows turn on a limit. A host that is one number may
// use all 32 bits, so 4294967295 is accepted and 4294967296 fails, both with the message about
// 255. Of two runs of zero pieces in an IPv6 address, two and three long, the longer becomes the
// double colon. Port 0080 is 80 and is dropped as the default, while 000 is kept as 0.
const ParseCase kParseCases[] = {
    // Schemes.
    {u"HTTP://Ab:80/a/./b/../c?x#y", nullptr, 1, "http://ab/a/c?x#y", ""},
    {u"data:text/plain,hi", nullptr, 1, "data:text/plain,hi", ""},
    {u"DATA:any thing", nullptr, 1, "data:any thing", kPathSpace},
    {u"javascript:alert(1)", nullptr, 1, "javascript:alert(1)", ""},
    {u"h2-x.y+z:foo", nullptr, 1, "h2-x.y+z:foo", ""},
    {u"foo://h/p?q", nullptr, 1, "foo://h/p?q", ""},
    {u"foo://[::1]/p", nullptr, 1, "foo://[::1]/p", ""},
    {u"foo:/a/../b", nullptr, 1, "foo:/b", ""},
    {u"1http://h/", nullptr, 0, nullptr, kNoBase},
    {u"", nullptr, 0, nullptr, kNoBase},
    {u"page.html", nullptr, 0, nullptr, kNoBase},
    {u"x", u"mailto:a@b", 0, nullptr, kNoBase},
    {u"#top", u"mailto:a@b", 1, "mailto:a@b#top", ""},
    {u"mailto:x?subject=a b", nullptr, 1, "mailto:x?subject=a%20b", kQuerySpace},
    {u"mailto:a b@c", nullptr, 1, "mailto:a b@c", kPathSpace},
    {u"mailto:a<b", nullptr, 1, "mailto:a<b", "the path holds \u201C<\u201D, which must be percent-encoded"},
    {u"x:\u0001~\u00E9", nullptr, 1, "x:%01~%C3%A9", "the path holds U+0001, which must be percent-encoded"},
    {u"x:a%zz", nullptr, 1, "x:a%zz", badPercent("path")},
    {u"x:a#b c", nullptr, 1, "x:a#b%20c", "the fragment holds a space, which must be written \u201C%20\u201D"},
    {u" http://h/\u0001", nullptr, 1, "http://h/",
     join({"it starts or ends with the control character U+0020",
         "it starts or ends with the control character U+0001"})},
    // Slashes after the scheme.
    {u"http:\\h\\p", nullptr, 1, "http://h/p", join({kHttpSlashes, kHttpSlashes, kBackslash})},
    {u"http:h", nullptr, 1, "http://h/", kHttpSlashes},
    {u"http:/h", nullptr, 1, "http://h/", join({kHttpSlashes, kHttpSlashes})},
    {u"http:///x", nullptr, 1, "http://x/", "\u201Chttp:\u201D is followed by more than two slashes"},
    {u"file:c:/x", nullptr, 1, "file:///c:/x", "\u201Cfile:\u201D must be followed by \u201C//\u201D"},
    {u"http://", nullptr, 0, nullptr, "it has no host"},
    // Authority: user name, password, extra "@".
    {u"http://u:p@h/", nullptr, 1, "http://u:p@h/", kCredentials},
    {u"http://u@h/", nullptr, 1, "http://u@h/", kCredentials},
    {u"http://:p@h/", nullptr, 1, "http://:p@h/", kCredentials},
    {u"http://u:p:q@h/", nullptr, 1, "http://u:p%3Aq@h/", kCredentials},
    {u"http://a@b@h/", nullptr, 1, "http://a%40b@h/", join({kCredentials, kCredentials})},
    {u"http://a b@h/", nullptr, 1, "http://a%20b@h/", kCredentials},
    {u"https://u@/x", nullptr, 0, nullptr, join({kCredentials, "it has no host"})},
    {u"http://u\tv@h/", nullptr, 1, "http://uv@h/", join({kTab, kCredentials})},
    // Hosts.
    {u"http://h\tx/", nullptr, 1, "http://hx/", kTab},
    {u"http://[::1]:8080/x", nullptr, 1, "http://[::1]:8080/x", ""},
    {u"http://[::ffff:192.168.0.1]/", nullptr, 1, "http://[::ffff:c0a8:1]/", ""},
    {u"http://[0:0:0:0:0:0:0:1]", nullptr, 1, "http://[::1]/", ""},
    {u"http://[1:0:0:2:0:0:0:3]/", nullptr, 1, "http://[1:0:0:2::3]/", ""},
    {u"http://[2001:DB8::A]/", nullptr, 1, "http://[2001:db8::a]/", ""},
    {u"http://[1:0:2:3:4:5:6:7]/", nullptr, 1, "http://[1:0:2:3:4:5:6:7]/", ""},
    {u"http://[1:2:3]/", nullptr, 0, nullptr, "the IPv6 address has fewer than eight pieces and no \u201C::\u201D"},
    {u"http://[:1::]/", nullptr, 0, nullptr, "the IPv6 address starts with a single \u201C:\u201D"},
    {u"http://[::1:]/", nullptr, 0, nullptr, "the IPv6 address ends with a single \u201C:\u201D"},
    {u"http://[1::2::3]/", nullptr, 0, nullptr, "the IPv6 address has \u201C::\u201D more than once"},
    {u"http://[1:2:3:4:5:6:7:8:9]/", nullptr, 0, nullptr, "the IPv6 address has more than eight pieces"},
    {u"http://[12345::]/", nullptr, 0, nullptr, "a piece of the IPv6 address has more than four hexadecimal digits"},
    {u"http://[::1.2.3.04]/", nullptr, 0, nullptr,
     "the IPv4 part of the IPv6 address is not four decimal numbers without leading zeros"},
    {u"http://[::1.2.3]/", nullptr, 0, nullptr, "the IPv4 part of the IPv6 address has fewer than four numbers"},
    {u"http://[1:2:3:4:5:6:7:1.2.3.4]/", nullptr, 0, nullptr,
     "the IPv6 address has more than six pieces before its IPv4 part"},
    {u"http://[::01]/", nullptr, 1, "http://[::1]/", "a piece of the IPv6 address has a leading zero"},
    {u"http://[::1/", nullptr, 0, nullptr, "the IPv6 address lacks its closing \u201C]\u201D"},
    {u"http://Example.COM/", nullptr, 1, "http://example.com/", ""},
    {u"http://b\u00FCcher.de/", nullptr, 1, "http://xn--bcher-kva.de/", ""},
    {u"http://B%C3%BCcher.de/", nullptr, 1, "http://xn--bcher-kva.de/",
     "the host holds percent-encoded characters, which must be written as they are"},
    {u"http://\uFF21\uFF22.com/", nullptr, 1, "http://ab.com/", ""},
    {u"http://a..b/", nullptr, 1, "http://a..b/", kNotADomain},
    {u"http://a.b./", nullptr, 1, "http://a.b./", ""},
    {u"http://a b/", nullptr, 0, nullptr, "the host holds U+0020, which a domain name cannot hold"},
    {u"http://a%20b/", nullptr, 0, nullptr,
     join({"the host holds percent-encoded characters, which must be written as they are",
         "the host holds U+0020, which a domain name cannot hold"})},
    {u"http://a<b/", nullptr, 0, nullptr, "the host holds \u201C<\u201D, which a domain name cannot hold"},
    {u"http://a_b.com/", nullptr, 1, "http://a_b.com/", kNotADomain},
    // A label of 64 letters is too long for DNS, which the standard counts as an error only.
    {u"http://\u00FCaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com/", nullptr, 1,
     "http://xn--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-0qg.com/", kNotADomain},
    {u"http://192.168.0.1/", nullptr, 1, "http://192.168.0.1/", ""},
    {u"http://192.168.0.001/", nullptr, 1, "http://192.168.0.1/",
     "the IPv4 address has a hexadecimal number or one with a leading zero"},
    {u"http://0x7f.1/", nullptr, 1, "http://127.0.0.1/",
     join({"the IPv4 address has fewer than four numbers",
         "the IPv4 address has a hexadecimal number or one with a leading zero"})},
    {u"http://1.2.3.4.5/", nullptr, 0, nullptr, "the IPv4 address has more than four numbers"},
    {u"http://1.2.3.256/", nullptr, 0, nullptr, "a number of the IPv4 address is greater than 255"},
    {u"http://4294967295/", nullptr, 1, "http://255.255.255.255/",
     join({"the IPv4 address has fewer than four numbers", "a number of the IPv4 address is greater than 255"})},
    {u"http://4294967296/", nullptr, 0, nullptr,
     join({"the IPv4 address has fewer than four numbers", "a number of the IPv4 address is greater than 255"})},
    {u"http://1.2.3.4./", nullptr, 1, "http://1.2.3.4/", "the IPv4 address ends with a dot"},
    // Ports.
    {u"http://h:8x/", nullptr, 0, nullptr, "the port holds \u201Cx\u201D, and a port is digits only"},
    {u"http://h:0080/", nullptr, 1, "http://h/", ""},
    {u"http://h:08080/", nullptr, 1, "http://h:8080/", ""},
    {u"http://h:000/", nullptr, 1, "http://h:0/", ""},
    {u"http://h:/", nullptr, 1, "http://h/", ""},
    {u"http://h:8\t0/", nullptr, 1, "http://h/", kTab},
    {u"http://h:65535/", nullptr, 1, "http://h:65535/", ""},
    {u"http://h:65536/", nullptr, 0, nullptr, "the port is greater than 65535"},
    {u"https://h:443/", nullptr, 1, "https://h/", ""},
    {u"https://h:80/", nullptr, 1, "https://h:80/", ""},
    {u"ftp://h:21/", nullptr, 1, "ftp://h/", ""},
    {u"gopher://h:70/", nullptr, 1, "gopher://h:70/", ""},
    {u"ws://h:80", nullptr, 1, "ws://h/", ""},
    {u"wss://h:443", nullptr, 1, "wss://h/", ""},
    // Paths: dot segments, spaces, characters, encodings.
    {u"http://h/a/%2e%2E/b", nullptr, 1, "http://h/b", ""},
    {u"http://h/a/.%2E", nullptr, 1, "http://h/", ""},
    {u"http://h/a/%2E", nullptr, 1, "http://h/a/", ""},
    {u"http://h/a/..", nullptr, 1, "http://h/", ""},
    {u"http://h/..", nullptr, 1, "http://h/", ""},
    {u"http://h/a b", nullptr, 1, "http://h/a%20b", kPathSpace},
    {u"http://h/a b c", nullptr, 1, "http://h/a%20b%20c", join({kPathSpace, kPathSpace})},
    {u"http://h/a<b", nullptr, 1, "http://h/a%3Cb", "the path holds \u201C<\u201D, which must be percent-encoded"},
    {u"http://h/a\"b", nullptr, 1, "http://h/a%22b", "the path holds \u201C\"\u201D, which must be percent-encoded"},
    {u"http://h/a%zz", nullptr, 1, "http://h/a%zz", badPercent("path")},
    {u"http://h/a%2", nullptr, 1, "http://h/a%2", badPercent("path")},
    {u"http://h/a\\b", nullptr, 1, "http://h/a/b", kBackslash},
    {u"http://h/a\tb", nullptr, 1, "http://h/ab", kTab},
    {u"http://h/~u", nullptr, 1, "http://h/~u", ""},
    {u"http://h/{|}", nullptr, 1, "http://h/%7B|%7D",
     join({"the path holds \u201C{\u201D, which must be percent-encoded",
         "the path holds \u201C|\u201D, which must be percent-encoded",
         "the path holds \u201C}\u201D, which must be percent-encoded"})},
    {u"http://h/\u00E9", nullptr, 1, "http://h/%C3%A9", ""},
    {u"http://h/\U0001F600", nullptr, 1, "http://h/%F0%9F%98%80", ""},
    // Queries.
    {u"http://h/?a b c", nullptr, 1, "http://h/?a%20b%20c", join({kQuerySpace, kQuerySpace})},
    {u"http://h/?q=\u00E9&r=<>`", nullptr, 1, "http://h/?q=%C3%A9&r=%3C%3E`",
     join({"the query holds \u201C<\u201D, which must be percent-encoded",
         "the query holds \u201C>\u201D, which must be percent-encoded",
         "the query holds \u201C`\u201D, which must be percent-encoded"})},
    {u"http://h/?\U0001F600~", nullptr, 1, "http://h/?%F0%9F%98%80~", ""},
    {u"http://h/?a%zz", nullptr, 1, "http://h/?a%zz", badPercent("query")},
    {u"http://h/?a\tb", nullptr, 1, "http://h/?ab", kTab},
    {u"http://h/?", nullptr, 1, "http://h/?", ""},
    {u"http://h/?x#", nullptr, 1, "http://h/?x#", ""},
    {u"http://h/?a'b", nullptr, 1, "http://h/?a%27b", ""},
    {u"foo:x?a'b", nullptr, 1, "foo:x?a'b", ""},
    // Fragments.
    {u"http://h/#a b\u00E9~", nullptr, 1, "http://h/#a%20b%C3%A9~",
     "the fragment holds a space, which must be written \u201C%20\u201D"},
    {u"http://h/#a\tb\u000Dc", nullptr, 1, "http://h/#abc", join({kTab, kTab})},
    {u"http://h/#a%zz", nullptr, 1, "http://h/#a%zz", badPercent("fragment")},
    {u"http://h/#<>", nullptr, 1, "http://h/#%3C%3E",
     join({"the fragment holds \u201C<\u201D, which must be percent-encoded",
         "the fragment holds \u201C>\u201D, which must be percent-encoded"})},
    {u"http://h/#a#b", nullptr, 1, "http://h/#a#b",
     "the fragment holds \u201C#\u201D, which must be percent-encoded"},
    // File URLs and Windows paths.
    {u"file:///C|/x", nullptr, 1, "file:///C:/x", "the path holds \u201C|\u201D, which must be percent-encoded"},
    {u"file://C|/x", nullptr, 1, "file:///C:/x",
     "a drive letter stands where the host belongs (write \u201Cfile:///C:/\u201D)"},
    {u"file:///home/u/a.html", nullptr, 1, "file:///home/u/a.html", ""},
    {u"file://server/share", nullptr, 1, "file://server/share", ""},
    {u"file://localhost/x", nullptr, 1, "file:///x", ""},
    {u"file://se\trver/x", nullptr, 1, "file://server/x", kTab},
    {u"file://a..b/x", nullptr, 1, "file://a..b/x", kNotADomain},
    {u"C:\\site\\a b.htm", nullptr, 1, "file:///C:/site/a%20b.htm", ""},
    {u"\\\\server\\share\\x.htm", nullptr, 1, "file://server/share/x.htm", ""},
    {u"\\\\g", u"http://a/b/c/d;p?q", 1, "file://g/", ""},
    // Relative resolution.
    {u"page.html", u"http://h/dir/x.html", 1, "http://h/dir/page.html", ""},
    {u"x", u"http://h/a b/c", 1, "http://h/a%20b/x", ""},
    {u"x", u"http://h:8x/", 0, nullptr, kNoBase},
    {u"b", u"http://u:p@h:81/a?q", 1, "http://u:p@h:81/b", ""},
    {u"x.html", u"file:///C:/site/index.htm", 1, "file:///C:/site/x.html", ""},
    {u"../a.htm", u"file:///C:/site/index.htm", 1, "file:///C:/a.htm", ""},
    {u"../../..", u"file:///C:/site/index.htm", 1, "file:///C:/", ""},
    {u"/D:/x", u"file:///C:/site/index.htm", 1, "file:///D:/x", ""},
    {u"D:/x", u"file:///C:/site/index.htm", 1, "d:/x", ""},
    {u"http:g", u"http://a/b/c/d;p?q", 1, "http://a/b/c/g", kHttpSlashes},
    {u"https:g", u"http://a/b/c/d;p?q", 1, "https://g/", "\u201Chttps:\u201D must be followed by \u201C//\u201D"},
    {u"\\g", u"http://a/b/c/d;p?q", 1, "http://a/g", kBackslash},
};

TEST(JyxURLParse, Table)
{
    for (const ParseCase &c : kParseCases) {
        SCOPED_TRACE(u8(c.input) + (c.base ? " against " + u8(c.base) : std::string()));
        JyxURL base;
        // The base's result is not checked, because one row needs a base that fails: with port 8x
        // it is of no use, and the link is refused as if there were no base. Messages of the base
        // stay with it, so the space in the base path a b/c does not show up for the link.
        if (c.base)
            base.parse(c.base, nullptr);
        JyxURL url;
        EXPECT_EQ(url.parse(c.input, c.base ? &base : nullptr), c.result);
        EXPECT_EQ(url.parseResult(), c.result);
        if (c.result == 1) {
            EXPECT_EQ(serialized(url), c.serialized);
        }
        EXPECT_EQ(messagesOf(url), c.messages);
    }
}

// The examples of RFC 3986 section 5.4, which the URL Standard resolves alike.
TEST(JyxURLParse, RelativeResolution)
{
    // Every link meets a base whose path is /b/c/d;p with the query q. A relative path replaces
    // the last segment and drops the query; an empty link or a bare fragment keeps both, and ?y
    // keeps only the path. For ../../../g, two steps remove c and b and the third has nothing left
    // to remove, so the path is /g.
    const struct {
        const char16_t *link;
        const char *resolved;
    } cases[] = {
        {u"g", "http://a/b/c/g"},          {u"./g", "http://a/b/c/g"},
        {u"g/", "http://a/b/c/g/"},        {u"/g", "http://a/g"},
        {u"//g", "http://g/"},             {u"?y", "http://a/b/c/d;p?y"},
        {u"g?y", "http://a/b/c/g?y"},      {u"#s", "http://a/b/c/d;p?q#s"},
        {u"g#s", "http://a/b/c/g#s"},      {u"g?y#s", "http://a/b/c/g?y#s"},
        {u";x", "http://a/b/c/;x"},        {u"g;x", "http://a/b/c/g;x"},
        {u"", "http://a/b/c/d;p?q"},       {u".", "http://a/b/c/"},
        {u"./", "http://a/b/c/"},          {u"..", "http://a/b/"},
        {u"../", "http://a/b/"},           {u"../g", "http://a/b/g"},
        {u"../..", "http://a/"},           {u"../../", "http://a/"},
        {u"../../g", "http://a/g"},        {u"../../../g", "http://a/g"},
        {u"../../../../g", "http://a/g"},  {u"/./g", "http://a/g"},
        {u"/../g", "http://a/g"},          {u"g.", "http://a/b/c/g."},
        {u".g", "http://a/b/c/.g"},        {u"g..", "http://a/b/c/g.."},
        {u"..g", "http://a/b/c/..g"},      {u"./../g", "http://a/b/g"},
        {u"./g/.", "http://a/b/c/g/"},     {u"g/./h", "http://a/b/c/g/h"},
        {u"g/../h", "http://a/b/c/h"},     {u"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {u"g;x=1/../y", "http://a/b/c/y"}, {u"%2e%2E/g", "http://a/b/g"},
        {u"g h", "http://a/b/c/g%20h"},    {u"?a b", "http://a/b/c/d;p?a%20b"},
    };
    JyxURL base;
    // Parsed once and used for every row, so resolving a link must not change its base; without a
    // good base no row would mean anything, hence ASSERT.
    ASSERT_EQ(base.parse(u"http://a/b/c/d;p?q", nullptr), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(u8(c.link));
        [&] { // a failed ASSERT ends this row only
            JyxURL url;
            ASSERT_EQ(url.parse(c.link, &base), 1);
            EXPECT_EQ(serialized(url), c.resolved);
        }();
    }
}

TEST(JyxURLParse, PartsOfACanonicalURL)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"HTTP://Ab:80/a/./b/../c?x#y", nullptr), 1);
    // Both bits must be set; the mask hides the other flags. kSchemeUpperCase keeps what the
    // scheme string no longer shows, that the input had capitals.
    EXPECT_EQ(url.getFlags() & (JyxURL::kRelativeScheme | JyxURL::kSchemeUpperCase),
              JyxURL::kRelativeScheme | JyxURL::kSchemeUpperCase);
    EXPECT_EQ(text(url.getScheme()), "http");
    EXPECT_EQ(text(url.getHost()), "ab");
    EXPECT_EQ(url.getPort(), nullptr); // the default port
    // The single dot adds nothing and the double dot removes b, which leaves a and c.
    EXPECT_EQ(segments(url), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(text(url.getQuery()), "x");
    EXPECT_EQ(text(url.getFragment()), "y");
    EXPECT_EQ(url.getUserName(), nullptr);
    EXPECT_EQ(url.getPassword(), nullptr);
    EXPECT_EQ(url.getMessages(), nullptr);
}

TEST(JyxURLParse, UrlWithoutHostHasSchemeData)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"data:text/plain,hi?x", nullptr), 1);
    EXPECT_EQ(text(url.getScheme()), "data");
    // In both halves of this test only one of path list and scheme data is set. Here no slash
    // follows the colon, so the text up to the question mark is kept as one string and no list is
    // made.
    EXPECT_EQ(url.getPath(), nullptr);
    EXPECT_EQ(text(url.getSchemeData()), "text/plain,hi");
    EXPECT_EQ(text(url.getQuery()), "x");
    EXPECT_EQ(url.getFlags() & JyxURL::kRelativeScheme, 0u);

    // The scheme is no special one either, but the two slashes bring in an authority, so this URL
    // gets a host, a port and a path list. The scheme data from the parse before must be gone.
    ASSERT_EQ(url.parse(u"foo://h:7/a", nullptr), 1);
    EXPECT_EQ(text(url.getHost()), "h");
    EXPECT_EQ(text(url.getPort()), "7");
    EXPECT_EQ(segments(url), (std::vector<std::string>{"a"}));
    EXPECT_EQ(url.getSchemeData(), nullptr);
}

TEST(JyxURLParse, FileDriveSegmentsAndUserInfo)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"file:///C|/x", nullptr), 1);
    EXPECT_EQ(segments(url), (std::vector<std::string>{"C:", "x"}));
    EXPECT_EQ(text(url.getHost()), ""); // the empty host

    // Only the last @ ends the user information; the one before it belongs to the user name and is
    // encoded as %40.
    ASSERT_EQ(url.parse(u"http://a@b@h/", nullptr), 1);
    EXPECT_EQ(text(url.getUserName()), "a%40b");
    EXPECT_EQ(url.getPassword(), nullptr);
    EXPECT_TRUE(url.getFlags() & JyxURL::kAtSeen);

    ASSERT_EQ(url.parse(u"http://h/a b", nullptr), 1);
    // Segments are stored encoded, so a caller that wants the plain name has to decode them.
    EXPECT_EQ(segments(url), (std::vector<std::string>{"a%20b"}));
}

TEST(JyxURLParse, SchemesAreSharedPooledStrings)
{
    JyxURL a, b;
    ASSERT_EQ(a.parse(u"http://x/", nullptr), 1);
    ASSERT_EQ(b.parse(u"HTTP://y/", nullptr), 1);
    // Compares pointers, not text: schemes that differ only in case have to end up as one and the
    // same string.
    EXPECT_EQ(a.getScheme(), b.getScheme());

    // Threads interning the same new scheme get the same pooled string.
    std::vector<const StrStoreW *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes its own element and the vector never grows, so no lock is needed; i
        // is captured by value because the loop changes it.
        threads.emplace_back([&seen, i] {
            JyxURL url;
            url.parse(u"zzthreadscheme:x", nullptr);
            seen[i] = url.getScheme();
        });
    }
    // The joins must come before the comparison, which reads what the threads wrote.
    for (std::thread &t : threads)
        t.join();
    for (const StrStoreW *s : seen)
        EXPECT_EQ(s, seen[0]);
}

TEST(JyxURLParse, NullInputAndReuse)
{
    JyxURL url;
    EXPECT_EQ(url.parse(static_cast<const char16_t *>(nullptr), nullptr), 0);
    ASSERT_EQ(url.parse(u"http://u:p@h:81/a?q#f", nullptr), 1);
    // A second parse starts from nothing.
    ASSERT_EQ(url.parse(u"mailto:x", nullptr), 1);
    // The first URL filled user name, password, host, port, path, query and fragment, so a part
    // left over would show here or in the checks below.
    EXPECT_EQ(serialized(url), "mailto:x");
    EXPECT_EQ(url.getHost(), nullptr);
    EXPECT_EQ(url.getUserName(), nullptr);
    EXPECT_EQ(url.getQuery(), nullptr);
    EXPECT_EQ(url.getFragment(), nullptr);
    EXPECT_EQ(url.getPath(), nullptr);
    // A URL cannot be its own base: its parts are reset before the parse.
    ASSERT_EQ(url.parse(u"http://h/a/b", nullptr), 1);
    EXPECT_EQ(url.parse(u"c", &url), 0);
    EXPECT_EQ(messagesOf(url), kNoBase);
}

TEST(JyxURLParse, WindowsPathStepCanBeSwitchedOff)
{
    JyxURL url;
    // Has to be set before parse to take effect; unlike the URL's parts it survives the parse, as
    // the last check shows.
    url.setFlags(JyxURL::kNoWindowsPath);
    ASSERT_EQ(url.parse(u"C:\\x", nullptr), 1);
    // With the step off, C: is an ordinary scheme, written in lower case, and what follows is
    // plain data in which a backslash is just a character. With it on, the parse table shows such
    // a path become a file URL with its space encoded and no message.
    EXPECT_EQ(serialized(url), "c:\\x");
    EXPECT_EQ(messagesOf(url), "the path holds a backslash, which must be written \u201C%5C\u201D");
    EXPECT_TRUE(url.getFlags() & JyxURL::kNoWindowsPath);
}

TEST(JyxURLSerialize, Options)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"http://u:p@h/a?q#f", nullptr), 1);
    // Each option drops a part together with the ? or # that introduces it, and the bits can be
    // combined.
    EXPECT_EQ(serialized(url, JyxURL::kWithoutFragment), "http://u:p@h/a?q");
    EXPECT_EQ(serialized(url, JyxURL::kWithoutQuery), "http://u:p@h/a#f");
    EXPECT_EQ(serialized(url, JyxURL::kWithoutQuery | JyxURL::kWithoutFragment), "http://u:p@h/a");
    // Replaces the host in the output only. The text is read as a host and not just copied: its
    // eight pieces come out shortened to ::1.
    url.setHostToWrite(u"[0:0:0:0:0:0:0:1]");
    EXPECT_EQ(serialized(url, JyxURL::kWithoutQuery | JyxURL::kWithoutFragment), "http://u:p@[::1]/a");
    // kWriteHost passes over the replacement and writes the URL's own host, which setHostToWrite
    // has left alone.
    EXPECT_EQ(serialized(url, JyxURL::kWriteHost | JyxURL::kWithoutQuery | JyxURL::kWithoutFragment),
              "http://u:p@h/a");
    url.setHostToWrite(nullptr);
    EXPECT_EQ(serialized(url, JyxURL::kWithoutFragment), "http://u:p@h/a?q");
}

TEST(JyxURLHelpers, KnownSchemesAndDefaultPorts)
{
    EXPECT_TRUE(beginsWithKnownScheme(u"http://x"));
    EXPECT_TRUE(beginsWithKnownScheme(u"wss:x"));
    EXPECT_TRUE(beginsWithKnownScheme(u"file:"));
    // Known means the schemes this helper accepts, and the colon has to follow at once: mailto is
    // a valid scheme but not among them, http lacks the colon and httpx goes on too long. A
    // leading space is not skipped.
    EXPECT_FALSE(beginsWithKnownScheme(u"mailto:x"));
    EXPECT_FALSE(beginsWithKnownScheme(u"http"));
    EXPECT_FALSE(beginsWithKnownScheme(u"httpx:"));
    EXPECT_FALSE(beginsWithKnownScheme(u" http:"));
    EXPECT_FALSE(beginsWithKnownScheme(nullptr));

    EXPECT_EQ(u8(getDefaultPort(u"http")), "80");
    EXPECT_EQ(u8(getDefaultPort(u"https")), "443");
    EXPECT_EQ(u8(getDefaultPort(u"ftp")), "21");
    // This helper has a port for gopher, but parsing does not drop it as a default: the parse
    // table keeps :70 on a gopher URL.
    EXPECT_EQ(u8(getDefaultPort(u"gopher")), "70");
    EXPECT_EQ(u8(getDefaultPort(u"ws")), "80");
    EXPECT_EQ(u8(getDefaultPort(u"wss")), "443");
    // Null means no default port, for file, which the helper above knows, as well as for mailto,
    // which it does not.
    EXPECT_EQ(getDefaultPort(u"file"), nullptr);
    EXPECT_EQ(getDefaultPort(u"mailto"), nullptr);
}

TEST(JyxURLHelpers, ResolveLinkAgainstTargetURL)
{
    // The link is both input and output, replaced by the full URL on success. Here page.html falls
    // away, the double dot removes site, and img/a b.png is added with its space encoded.
    StrStoreW link(u"../img/a b.png");
    EXPECT_EQ(resolveLinkAgainstTargetURL(link, u"http://h/site/page.html"), 1);
    EXPECT_EQ(u8(link.getString()), "http://h/img/a%20b.png");

    // A base that does not parse, or a link that does not, leaves it alone.
    StrStoreW kept(u"x.html");
    EXPECT_EQ(resolveLinkAgainstTargetURL(kept, u"http://h:bad/"), 0);
    EXPECT_EQ(u8(kept.getString()), "x.html");
    StrStoreW badLink(u"http://h:9x/");
    EXPECT_EQ(resolveLinkAgainstTargetURL(badLink, u"http://h/"), 0);
    EXPECT_EQ(u8(badLink.getString()), "http://h:9x/");

    // A target resolved against itself comes back in canonical form.
    StrStoreW self(u"HTTP://Example.com:80/a/../b");
    // The base pointer points into the store that receives the result, so the function must be
    // done with the base before it writes. Scheme and host are lowered, port 80 goes and a/../b
    // becomes b.
    EXPECT_EQ(resolveLinkAgainstTargetURL(self, self.getString()), 1);
    EXPECT_EQ(u8(self.getString()), "http://example.com/b");
}

TEST(JyxURLHelpers, LongInputsAreParsedWhole)
{
    std::u16string longPath = u"http://h/";
    // Makes 80,009 units in all, more than a 16-bit length can hold.
    for (int i = 0; i < 20000; ++i)
        longPath += u"seg/";
    JyxURL url;
    ASSERT_EQ(url.parse(longPath.c_str(), nullptr), 1);
    ASSERT_NE(url.getPath(), nullptr);
    // The 20,000 segments and the empty one after the final slash.
    EXPECT_EQ(url.getPath()->inarray, 20001u);
    EXPECT_EQ(serialized(url), u8(longPath));
}

} // namespace
