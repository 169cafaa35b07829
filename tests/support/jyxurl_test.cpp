// The URL parser: schemes, authority, ports, paths, queries, fragments,
// relative resolution, validation messages and serialisation.
#include "support/jyxurl.h"
#include "qx_test.h"

#include <string>
#include <thread>
#include <vector>

using qxtest::u8;

namespace {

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

struct ParseCase {
    const char16_t *input;
    const char16_t *base;      // null: none
    int result;
    const char *serialized;    // checked when result is 1
    const char *messages;      // "" for none
};

// Messages used in several rows.
constexpr const char *kNoBase = "base URL not available so can't compute URL";
constexpr const char *kPathSpace = "invalid space character(s) in path (use %20 for a space character)";

const ParseCase kParseCases[] = {
    // Schemes.
    {u"HTTP://Ab:80/a/./b/../c?x#y", nullptr, 1, "http://ab/a/c?x#y", ""},
    {u"data:text/plain,hi", nullptr, 1, "data:", ""},
    {u"DATA:anything at all", nullptr, 1, "data:", ""},
    {u"javascript:alert(1)", nullptr, 1, "javascript:alert(1)", ""},
    {u"h2-x.y+z:foo", nullptr, 1, "h2-x.y+z:foo", ""},
    {u"1http://h/", nullptr, 0, nullptr, kNoBase},
    {u"", nullptr, 0, nullptr, kNoBase},
    {u"page.html", nullptr, 0, nullptr, kNoBase},
    {u"x", u"mailto:a@b", 0, nullptr, "base URL is not a relative scheme so can't compute URL"},
    {u"mailto:x?subject=a b", nullptr, 1, "mailto:x?subject=a%20b",
     "invalid space character(s) in query (encode space characters as %20)"},
    {u"mailto:a b@c", nullptr, 1, "mailto:a b@c",
     "invalid space character(s) in scheme data section (use %20 for a space character)"},
    {u"mailto:a<b", nullptr, 1, "mailto:a<b", "invalid '<' character in scheme data section"},
    {u"x:\u0001~\u00E9", nullptr, 1, "x:%01%7E%C3%A9", "invalid character(s) in scheme data section"},
    {u"x:a%zz", nullptr, 1, "x:a%zz", "bad '%' encoding sequence in scheme data section"},
    {u"x:a#b c", nullptr, 1, "x:a#b c", "invalid URL character(s) in fragment"},
    // Slashes after the scheme.
    {u"http:\\h\\p", nullptr, 1, "http://h/p",
     "missing first '/' in authority; encountered bad '/' or '\\' character in authority; "
     "invalid '\\' character at start of relative path (should be '/')"},
    {u"http:h", nullptr, 1, "http://h/", "missing first '/' in authority"},
    {u"http:/h", nullptr, 1, "http://h/", "missing second '/' in authority"},
    {u"http:///x", nullptr, 1, "http://x/", "encountered bad '/' or '\\' character in authority"},
    {u"http://", nullptr, 0, nullptr, "host is missing"},
    // Authority: user name, password, extra "@".
    {u"http://u:p@h/", nullptr, 1, "http://u:p@h/", ""},
    {u"http://u@h/", nullptr, 1, "http://u@h/", ""},
    {u"http://:p@h/", nullptr, 1, "http://:p@h/", ""},
    {u"http://u:p:q@h/", nullptr, 1, "http://u:p:q@h/", ""},
    {u"http://a@b@h/", nullptr, 1, "http://a%40b@h/", "extra '@' in authority"},
    {u"http://a b@h/", nullptr, 1, "http://a%20b@h/", "invalid character"},
    {u"http://u%zz@h/", nullptr, 1, "http://u%zz@h/", "bad '%' encoding sequence in authority"},
    {u"http://u\tv@h/", nullptr, 1, "http://uv@h/", "invalid TAB, LF, or CR character in authority"},
    // Hosts.
    {u"http://h\tx/", nullptr, 1, "http://hx/", "invalid TAB, LF, or CR character in hostname"},
    {u"http://[::1]:8080/x", nullptr, 1, "http://[::1]:8080/x", ""},
    {u"http://[::ffff:192.168.0.1]/", nullptr, 1, "http://[::ffff:c0a8:1]/", ""},
    {u"http://[0:0:0:0:0:0:0:1]", nullptr, 1, "http://[::1]/", ""},
    {u"http://[1:2:3]/", nullptr, 0, nullptr, "IPv6 address does not have 8 pieces"},
    {u"http://[::1/", nullptr, 0, nullptr, "host starts with '[' but has missing ']'"},
    {u"http://b\u00FCcher.de/", nullptr, 1, "http://xn--bcher-kva.de/", ""},
    {u"http://a..b/", nullptr, 0, nullptr,
     "domain contains a label of 0 length (perhaps an invalid '..' sequence)"},
    {u"http://a b/", nullptr, 0, nullptr, "host contains invalid character"},
    {u"http://192.168.0.001/", nullptr, 1, "http://192.168.0.001/", ""},
    // Ports.
    {u"http://h:8x/", nullptr, 0, nullptr, "invalid character in port; fatal error"},
    {u"http://h:0080/", nullptr, 1, "http://h/", ""},
    {u"http://h:08080/", nullptr, 1, "http://h:8080/", ""},
    {u"http://h:000/", nullptr, 1, "http://h:0/", ""},
    {u"http://h:/", nullptr, 1, "http://h/", ""},
    {u"http://h:8\t0/", nullptr, 1, "http://h/", "invalid TAB, LF, or CR character in port"},
    {u"https://h:443/", nullptr, 1, "https://h/", ""},
    {u"https://h:80/", nullptr, 1, "https://h:80/", ""},
    {u"ftp://h:21/", nullptr, 1, "ftp://h/", ""},
    {u"gopher://h:70/", nullptr, 1, "gopher://h/", ""},
    {u"ws://h:80", nullptr, 1, "ws://h/", ""},
    {u"wss://h:443", nullptr, 1, "wss://h/", ""},
    // Paths: dot segments, spaces, characters, encodings.
    {u"http://h/a/%2e%2E/b", nullptr, 1, "http://h/b", ""},
    {u"http://h/a/.%2E", nullptr, 1, "http://h/", ""},
    {u"http://h/a/%2E", nullptr, 1, "http://h/a/", ""},
    {u"http://h/a/..", nullptr, 1, "http://h/", ""},
    {u"http://h/..", nullptr, 1, "http://h/", ""},
    {u"http://h/a b", nullptr, 1, "http://h/a%20b", kPathSpace},
    {u"http://h/a b c", nullptr, 1, "http://h/a%20b%20c",
     "invalid space character(s) in path (use %20 for a space character); "
     "invalid space character(s) in path (use %20 for a space character)"},
    {u"http://h/a<b", nullptr, 1, "http://h/a%3Cb", "invalid '<' character in path"},
    {u"http://h/a\"b", nullptr, 1, "http://h/a%22b", "invalid '\"' character in path"},
    {u"http://h/a%zz", nullptr, 1, "http://h/a%zz", "bad '%' encoding sequence in path"},
    {u"http://h/a%2", nullptr, 1, "http://h/a%2", "bad '%' encoding sequence in path"},
    {u"http://h/a\\b", nullptr, 1, "http://h/a/b", "invalid backslash ('\\') character in path (should be '/')"},
    {u"http://h/a\tb", nullptr, 1, "http://h/ab", "invalid TAB, LF, or CR character in path"},
    {u"http://h/~u", nullptr, 1, "http://h/%7Eu", ""},
    {u"http://h/{|}", nullptr, 1, "http://h/{|}",
     "invalid '{' character in path; invalid '|' character in path; invalid '}' character in path"},
    {u"http://h/\u00E9", nullptr, 1, "http://h/%C3%A9", ""},
    {u"http://h/\U0001F600", nullptr, 1, "http://h/%F0%9F%98%80", ""},
    {u"http://h/\xD800x", nullptr, 1, "http://h/%EF%BF%BDx", "invalid URL character in path"},
    {u"http://h/\u0001", nullptr, 1, "http://h/%01", "invalid URL character in path"},
    // Queries.
    {u"http://h/?a b c", nullptr, 1, "http://h/?a%20b%20c",
     "invalid space character(s) in query (encode space characters as %20 or '+')"},
    {u"http://h/?q=\u00E9&r=<>`", nullptr, 1, "http://h/?q=%C3%A9&r=%3C%3E%60",
     "invalid URL character(s) in query"},
    {u"http://h/?\U0001F600~", nullptr, 1, "http://h/?%F0%9F%98%80~", ""},
    {u"http://h/?a%zz", nullptr, 1, "http://h/?a%zz", "bad '%' encoding sequence in query"},
    {u"http://h/?a\tb", nullptr, 1, "http://h/?ab", "invalid TAB, LF, or CR character in query"},
    {u"http://h/?", nullptr, 1, "http://h/?", ""},
    {u"http://h/?x#", nullptr, 1, "http://h/?x#", ""},
    // Fragments.
    {u"http://h/#a b\u00E9~", nullptr, 1, "http://h/#a b%C3%A9%7E", "invalid URL character(s) in fragment"},
    {u"http://h/#a\tb\nc", nullptr, 1, "http://h/#abc", "invalid TAB, LF, or CR character(s) in fragment"},
    {u"http://h/#a%zz", nullptr, 1, "http://h/#a%zz", "bad '%' encoding sequence in fragment"},
    {u"http://h/#<>", nullptr, 1, "http://h/#<>", "invalid URL character(s) in fragment"},
    // File URLs and Windows paths.
    {u"file:///C|/x", nullptr, 1, "file:///C:/x", "invalid '|' character in path"},
    {u"file://C|/x", nullptr, 1, "file:///C:/x", ""},   // the drive quirk of the file host state
    {u"file:///home/u/a.html", nullptr, 1, "file:///home/u/a.html", ""},
    {u"file://server/share", nullptr, 1, "file://server/share", ""},
    {u"file://se\trver/x", nullptr, 1, "file://server/x", "invalid TAB, LF, or CR character in file host"},
    {u"file://a..b/x", nullptr, 0, nullptr,
     "domain contains a label of 0 length (perhaps an invalid '..' sequence)"},
    {u"C:\\site\\a b.htm", nullptr, 1, "file:///C:/site/a%20b.htm", ""},
    {u"\\\\server\\share\\x.htm", nullptr, 1, "file://server/share/x.htm", ""},
    // Relative resolution.
    {u"page.html", u"http://h/dir/x.html", 1, "http://h/dir/page.html", ""},
    {u"x", u"http://h/a b/c", 1, "http://h/a%20b/x", ""},
    {u"x", u"http://h:8x/", 0, nullptr, kNoBase},
    {u"b", u"http://u:p@h:81/a?q", 1, "http://h:81/b", ""},
    {u"x.html", u"file:///C:/site/index.htm", 1, "file:///C:/site/x.html", ""},
    {u"../a.htm", u"file:///C:/site/index.htm", 1, "file:///C:/a.htm", ""},
    {u"D:/x", u"file:///C:/site/index.htm", 1, "d:/x", ""},   // "d" is a scheme
    {u"http:g", u"http://a/b/c/d;p?q", 1, "http://a/b/c/g", "missing //"},
    {u"https:g", u"http://a/b/c/d;p?q", 1, "https://g/", "missing first '/' in authority"},
    {u"\\\\g", u"http://a/b/c/d;p?q", 1, "file://g/", ""},
    {u"\\g", u"http://a/b/c/d;p?q", 1, "http://a/g", "invalid backslash ('\\') character (should be '/')"},
};

TEST(JyxURLParse, Table)
{
    for (const ParseCase &c : kParseCases) {
        SCOPED_TRACE(u8(c.input) + (c.base ? " against " + u8(c.base) : std::string()));
        JyxURL base;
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

// The examples of RFC 3986 section 5.4 that the 2014 standard resolves alike.
TEST(JyxURLParse, RelativeResolution)
{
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
    EXPECT_EQ(url.getFlags() & (JyxURL::kRelativeScheme | JyxURL::kSchemeUpperCase),
              JyxURL::kRelativeScheme | JyxURL::kSchemeUpperCase);
    EXPECT_EQ(text(url.getScheme()), "http");
    EXPECT_EQ(text(url.getHost()), "ab");
    EXPECT_EQ(text(url.getPort()), "");
    EXPECT_EQ(segments(url), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(text(url.getQuery()), "x");
    EXPECT_EQ(text(url.getFragment()), "y");
    EXPECT_EQ(url.getUserName(), nullptr);
    EXPECT_EQ(url.getPassword(), nullptr);
    EXPECT_EQ(url.getMessages(), nullptr);
}

TEST(JyxURLParse, DataURLHoldsOnlyItsScheme)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"data:text/plain,hi", nullptr), 1);
    EXPECT_EQ(text(url.getScheme()), "data");
    EXPECT_EQ(url.getPath(), nullptr);
    EXPECT_EQ(url.getSchemeData(), nullptr);
    EXPECT_EQ(url.getQuery(), nullptr);
}

TEST(JyxURLParse, FileDriveSegmentsAndUserInfo)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"file:///C|/x", nullptr), 1);
    EXPECT_EQ(segments(url), (std::vector<std::string>{"C:", "x"}));
    EXPECT_EQ(url.getHost(), nullptr);

    ASSERT_EQ(url.parse(u"http://a@b@h/", nullptr), 1);
    EXPECT_EQ(text(url.getUserName()), "a%40b");
    EXPECT_EQ(url.getPassword(), nullptr);
    EXPECT_TRUE(url.getFlags() & JyxURL::kAtSeen);

    ASSERT_EQ(url.parse(u"http://h/a b", nullptr), 1);
    EXPECT_EQ(segments(url), (std::vector<std::string>{"a%20b"}));
}

TEST(JyxURLParse, SchemesAreSharedPooledStrings)
{
    JyxURL a, b;
    ASSERT_EQ(a.parse(u"http://x/", nullptr), 1);
    ASSERT_EQ(b.parse(u"HTTP://y/", nullptr), 1);
    EXPECT_EQ(a.getScheme(), b.getScheme());

    // Threads interning the same new scheme get the same pooled string.
    std::vector<const StrStoreW *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] {
            JyxURL url;
            url.parse(u"zzthreadscheme:x", nullptr);
            seen[i] = url.getScheme();
        });
    }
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
    EXPECT_EQ(serialized(url), "mailto:x");
    EXPECT_EQ(url.getHost(), nullptr);
    EXPECT_EQ(url.getUserName(), nullptr);
    EXPECT_EQ(url.getQuery(), nullptr);
    EXPECT_EQ(url.getFragment(), nullptr);
    EXPECT_EQ(url.getPath(), nullptr);
    // A URL cannot be its own base: its parts are reset before the parse.
    ASSERT_EQ(url.parse(u"http://h/a/b", nullptr), 1);
    EXPECT_EQ(url.parse(u"c", &url), 0);
    EXPECT_EQ(messagesOf(url), "base URL not available so can't compute URL");
}

TEST(JyxURLParse, WindowsPathStepCanBeSwitchedOff)
{
    JyxURL url;
    url.setFlags(JyxURL::kNoWindowsPath);
    ASSERT_EQ(url.parse(u"C:\\x", nullptr), 1);
    EXPECT_EQ(serialized(url), "c:\\x");
    EXPECT_EQ(messagesOf(url), "invalid '\\' character in scheme data section");
    EXPECT_TRUE(url.getFlags() & JyxURL::kNoWindowsPath);
}

TEST(JyxURLSerialize, Options)
{
    JyxURL url;
    ASSERT_EQ(url.parse(u"http://u:p@h/a?q#f", nullptr), 1);
    EXPECT_EQ(serialized(url, JyxURL::kWithoutFragment), "http://u:p@h/a?q");
    EXPECT_EQ(serialized(url, JyxURL::kWithoutQuery), "http://u:p@h/a#f");
    EXPECT_EQ(serialized(url, JyxURL::kWithoutQuery | JyxURL::kWithoutFragment), "http://u:p@h/a");
    url.setHostToWrite(u"[0:0:0:0:0:0:0:1]");
    EXPECT_EQ(serialized(url, JyxURL::kWithoutQuery | JyxURL::kWithoutFragment), "http://u:p@[::1]/a");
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
    EXPECT_FALSE(beginsWithKnownScheme(u"mailto:x"));
    EXPECT_FALSE(beginsWithKnownScheme(u"http"));
    EXPECT_FALSE(beginsWithKnownScheme(u"httpx:"));
    EXPECT_FALSE(beginsWithKnownScheme(u" http:"));
    EXPECT_FALSE(beginsWithKnownScheme(nullptr));

    EXPECT_EQ(u8(getDefaultPort(u"http")), "80");
    EXPECT_EQ(u8(getDefaultPort(u"https")), "443");
    EXPECT_EQ(u8(getDefaultPort(u"ftp")), "21");
    EXPECT_EQ(u8(getDefaultPort(u"gopher")), "70");
    EXPECT_EQ(u8(getDefaultPort(u"ws")), "80");
    EXPECT_EQ(u8(getDefaultPort(u"wss")), "443");
    EXPECT_EQ(getDefaultPort(u"file"), nullptr);
    EXPECT_EQ(getDefaultPort(u"mailto"), nullptr);
}

TEST(JyxURLHelpers, ResolveLinkAgainstTargetURL)
{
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
    EXPECT_EQ(resolveLinkAgainstTargetURL(self, self.getString()), 1);
    EXPECT_EQ(u8(self.getString()), "http://example.com/b");
}

TEST(JyxURLHelpers, LongInputsAreParsedWhole)
{
    std::u16string longPath = u"http://h/";
    for (int i = 0; i < 20000; ++i)
        longPath += u"seg/";
    JyxURL url;
    ASSERT_EQ(url.parse(longPath.c_str(), nullptr), 1);
    ASSERT_NE(url.getPath(), nullptr);
    EXPECT_EQ(url.getPath()->inarray, 20001u);
    EXPECT_EQ(serialized(url), u8(longPath));
}

} // namespace
