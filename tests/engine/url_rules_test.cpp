// URLs in attribute values, run through the loaded library as the editor
// runs a page: each row with a fault gives one error on its line, naming
// the attribute, the element and what in the value is wrong; each valid row
// gives no error at all. Rows are written from the URL Standard's parser
// and its validation errors.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

const std::string kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

constexpr int kValid = 0;
constexpr int kInvalid = 8290, kEmpty = 8291, kNotAbsolute = 8292, kNotHttp = 8293;

struct UrlCase {
    const char *name;
    std::string body; // from line 4 on
    int id;           // kValid: no error at all
    const char *says = ""; // a part of the text
    int line = 4;
};

void PrintTo(const UrlCase &row, std::ostream *os)
{
    *os << row.name;
}

using Message = EngineMessage;

std::string dump(const std::vector<Message> &all)
{
    std::string out;
    for (const Message &m : all)
        out += std::to_string(m.line) + " [" + std::to_string(m.id) + "] " + m.text + "\n";
    return out;
}

class UrlPages : public EngineTest {
protected:
    std::vector<Message> messagesOf(const std::string &page)
    {
        HandleGuard result(validate(u16(page.c_str())));
        EXPECT_GE(result.get(), 0);
        return resultMessages(result);
    }

    std::vector<Message> errorsOf(const std::string &page)
    {
        std::vector<Message> errors = messagesOf(page);
        std::erase_if(errors, [](const Message &m) { return m.kind != id::kMsgKindError; });
        return errors;
    }
};

class UrlRules : public UrlPages, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlRules, GiveOneErrorOnTheirLine)
{
    const UrlCase &row = GetParam();
    const std::vector<Message> errors = errorsOf(kHead + row.body + "\n</body></html>\n");
    if (row.id == kValid) {
        EXPECT_TRUE(errors.empty()) << dump(errors);
        return;
    }
    ASSERT_EQ(errors.size(), 1u) << dump(errors);
    EXPECT_EQ(errors[0].id, row.id) << dump(errors);
    EXPECT_EQ(errors[0].line, row.line) << dump(errors);
    EXPECT_NE(errors[0].text.find(row.says), std::string::npos) << errors[0].text;
}

std::string nameOf(const ::testing::TestParamInfo<UrlCase> &info)
{
    return info.param.name;
}

std::string link(const std::string &href)
{
    return "<a href=\"" + href + "\">x</a>";
}

INSTANTIATE_TEST_SUITE_P(Valid, UrlRules,
    ::testing::Values(UrlCase{"NonAsciiFragment", link("#\u00E0"), kValid},
        UrlCase{"NonAsciiFragmentAfterPath", "<p>See <a href=\"sorting.html#\u00E0\">sorting</a>.</p>", kValid},
        UrlCase{"NonAsciiPath", link("caf\u00E9/men\u00FC.html"), kValid},
        UrlCase{"Empty", link(""), kValid},
        UrlCase{"SpacesAround", link("  page.html\n"), kValid},
        UrlCase{"SchemeRelative", link("//example.com/x"), kValid},
        UrlCase{"QueryWithAmpersand", link("?q=1&amp;r=2"), kValid},
        UrlCase{"PercentEncoded", link("%E2%82%AC/a%20b"), kValid},
        UrlCase{"Port", link("http://example.com:8080/"), kValid},
        UrlCase{"IPv4", link("http://192.0.2.1/"), kValid},
        UrlCase{"IPv6", link("http://[2001:db8::1]:8080/x"), kValid},
        UrlCase{"IPv6WithIPv4", link("http://[::ffff:192.0.2.1]/"), kValid},
        UrlCase{"InternationalDomain", link("http://b\u00FCcher.example/"), kValid},
        UrlCase{"IdeographicFullStop", link("http://example\u3002com/"), kValid},
        UrlCase{"FullwidthFullStop", link("http://example\uFF0Ecom/"), kValid},
        UrlCase{"FinalDotOfDomain", link("http://example.com./"), kValid},
        UrlCase{"Mailto", link("mailto:someone@example.com?subject=Hi"), kValid},
        UrlCase{"Tel", link("tel:+1-555-0100"), kValid},
        UrlCase{"DataUrl", "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" alt=\"\">", kValid},
        UrlCase{"Javascript", link("javascript:void(0)"), kValid},
        UrlCase{"FileDrive", link("file:///C:/x"), kValid},
        UrlCase{"Tilde", link("~user/page"), kValid},
        UrlCase{"ImageSource", "<img src=\" a.png \" alt=\"\">", kValid},
        UrlCase{"FormAction", "<form action=\"search\"><button formaction=\"/go?x=1\">b</button></form>", kValid},
        UrlCase{"Cite", "<blockquote cite=\"http://example.com/q\"><p>x</p></blockquote><q cite=\"#a\">y</q>",
            kValid},
        UrlCase{"Poster", "<video src=\"v.mp4\" poster=\"p.png\"></video>", kValid},
        UrlCase{"ObjectData", "<object data=\"movie.swf\"></object>", kValid},
        UrlCase{"Itemtype", "<div itemscope itemtype=\"http://a.example/x http://b.example/y\">x</div>", kValid},
        UrlCase{"ItemidEmpty", "<div itemscope itemid=\"\" itemtype=\"http://a.example/x\">x</div>", kValid},
        UrlCase{"Ping", link("x\" ping=\"http://a.example/ https://b.example/p"), kValid},
        UrlCase{"PingNone", link("x\" ping=\" "), kValid},
        UrlCase{"UrlInput", "<input type=\"url\" value=\" http://a.example/ \"><input type=\"url\" value=\"\">",
            kValid},
        UrlCase{"TextInputValueIsNoUrl", "<input type=\"text\" value=\"a b\">", kValid},
        UrlCase{"ReferencesInLinkInText",
            "<p>Mail <a href=\"mailto:a&#37;&#52;&#48;b.example?s=1&amp;t=&#x32;\">us</a> now.</p>", kValid}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Invalid, UrlRules,
    ::testing::Values(UrlCase{"SpaceInPath", link("my page.html"), kInvalid, "the path holds a space"},
        UrlCase{"SpaceInQuery", link("?a b"), kInvalid, "the query holds a space"},
        UrlCase{"SpaceInFragment", link("#a b"), kInvalid, "the fragment holds a space"},
        UrlCase{"Backslash", link("dir\\page.html"), kInvalid, "backslash"},
        UrlCase{"BackslashesAfterScheme", link("http:\\\\example.com/"), kInvalid, "must be followed by \u201C//\u201D"},
        UrlCase{"NoSlashesAfterScheme", link("http:example.com"), kInvalid, "\u201Chttp:\u201D must be followed"},
        UrlCase{"OneSlashAfterScheme", link("https:/example.com"), kInvalid, "\u201Chttps:\u201D must be followed"},
        UrlCase{"ThreeSlashesAfterScheme", link("http:///example.com"), kInvalid, "more than two slashes"},
        UrlCase{"FileWithoutSlashes", link("file:c:/x"), kInvalid, "\u201Cfile:\u201D must be followed"},
        UrlCase{"SpaceInHost", link("http://ex ample.com/"), kInvalid, "the host holds U+0020"},
        UrlCase{"LessThanInHost", link("http://exa&lt;mple.com/"), kInvalid, "the host holds \u201C<\u201D"},
        UrlCase{"CaretInHost", link("http://exa^mple.com/"), kInvalid, "the host holds \u201C^\u201D"},
        UrlCase{"BadPunycode", link("http://xn--a.example/"), kInvalid, "not a valid domain name"},
        UrlCase{"EmptyLabel", link("http://a..example/"), kInvalid, "not a valid domain name"},
        UrlCase{"IPv4TooManyParts", link("http://1.2.3.4.5/"), kInvalid, "more than four numbers"},
        UrlCase{"IPv4OutOfRange", link("http://1.2.3.256/"), kInvalid, "greater than 255"},
        UrlCase{"IPv4Hexadecimal", link("http://0x7f.0.0.1/"), kInvalid, "hexadecimal"},
        UrlCase{"IPv4LeadingZero", link("http://010.0.0.1/"), kInvalid, "leading zero"},
        UrlCase{"IPv4FinalDot", link("http://1.2.3.4./"), kInvalid, "ends with a dot"},
        UrlCase{"IPv6Unclosed", link("http://[::1/"), kInvalid, "closing \u201C]\u201D"},
        UrlCase{"IPv6SingleColonFirst", link("http://[:1]/"), kInvalid, "single \u201C:\u201D"},
        UrlCase{"IPv6TwoCompressions", link("http://[1::2::3]/"), kInvalid, "more than once"},
        UrlCase{"IPv6TooManyPieces", link("http://[1:2:3:4:5:6:7:8:9]/"), kInvalid, "more than eight"},
        UrlCase{"IPv6TooFewPieces", link("http://[1:2:3]/"), kInvalid, "fewer than eight"},
        UrlCase{"IPv6NotHexadecimal", link("http://[g::1]/"), kInvalid, "\u201Cg\u201D"},
        UrlCase{"IPv4InIPv6TooFewParts", link("http://[::1.2.3]/"), kInvalid, "IPv4 part"},
        UrlCase{"IPv4InIPv6OutOfRange", link("http://[::1.2.3.256]/"), kInvalid, "greater than 255"},
        UrlCase{"PortTooLarge", link("http://example.com:65536/"), kInvalid, "greater than 65535"},
        UrlCase{"PortNotANumber", link("http://example.com:8x/"), kInvalid, "\u201Cx\u201D"},
        UrlCase{"PercentWithoutHex", link("100%zz"), kInvalid, "\u201C%\u201D not followed"},
        UrlCase{"PercentCut", link("a%2"), kInvalid, "\u201C%\u201D not followed"},
        UrlCase{"PercentInQuery", link("?p=50%"), kInvalid, "the query holds a \u201C%\u201D"},
        UrlCase{"Tab", link("a&#9;b"), kInvalid, "tab or a line break"},
        UrlCase{"LineBreak", "<a href=\"a\nb\">x</a>", kInvalid, "tab or a line break"},
        UrlCase{"UserAndPassword", link("http://user:pass@example.com/"), kInvalid, "user name or password"},
        UrlCase{"UserOnly", link("ftp://user@example.com/"), kInvalid, "user name or password"},
        UrlCase{"NoHost", link("http://"), kInvalid, "no host"},
        UrlCase{"NoHostAfterUser", link("https://u@/x"), kInvalid, "no host"},
        UrlCase{"SpaceInMailto", link("mailto:a b@example.com"), kInvalid, "holds a space"},
        UrlCase{"SpaceInDataUrl", link("data:text/plain,a b"), kInvalid, "holds a space"},
        UrlCase{"SpaceInOpaqueHost", link("foo://host name/"), kInvalid, "the host holds U+0020"},
        UrlCase{"BarInFilePath", link("file:///C|/x"), kInvalid, "\u201C|\u201D"},
        UrlCase{"DriveLetterAsHost", link("file://C|/x"), kInvalid, "drive letter"},
        UrlCase{"LessThan", link("a&lt;b"), kInvalid, "\u201C<\u201D"},
        UrlCase{"Braces", link("a{b}"), kInvalid, "\u201C{\u201D"},
        UrlCase{"Bar", link("a|b"), kInvalid, "\u201C|\u201D"},
        UrlCase{"Caret", link("a^b"), kInvalid, "\u201C^\u201D"},
        UrlCase{"Backtick", link("a`b"), kInvalid, "\u201C`\u201D"},
        UrlCase{"QuoteMark", "<a href='a\"b'>x</a>", kInvalid, "\u201C\"\u201D"},
        UrlCase{"SecondHash", link("#a#b"), kInvalid, "the fragment holds \u201C#\u201D"},
        UrlCase{"BracketInQuery", link("?a[1]"), kInvalid, "the query holds \u201C[\u201D"},
        UrlCase{"BracketInFragment", link("#a[1]"), kInvalid, "the fragment holds \u201C[\u201D"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Attributes, UrlRules,
    ::testing::Values(UrlCase{"ImageEmpty", "<img src=\"\" alt=\"\">", kEmpty, "\u201Csrc\u201D of element \u201Cimg\u201D"},
        UrlCase{"ImageSpacesOnly", "<img src=\" \" alt=\"\">", kEmpty, "empty"},
        UrlCase{"ImageSpace", "<img src=\"a b.png\" alt=\"\">", kInvalid,
            "\u201Ca b.png\u201D in attribute \u201Csrc\u201D of element \u201Cimg\u201D"},
        UrlCase{"ScriptEmpty", "<script src=\"\"></script>", kEmpty, "\u201Cscript\u201D"},
        UrlCase{"IframeSpace", "<iframe src=\"a b\"></iframe>", kInvalid, "\u201Ciframe\u201D"},
        UrlCase{"EmbedSpace", "<embed src=\"a b\">", kInvalid, "\u201Cembed\u201D"},
        UrlCase{"VideoEmpty", "<video src=\"\"></video>", kEmpty, "\u201Cvideo\u201D"},
        UrlCase{"PosterEmpty", "<video src=\"v.mp4\" poster=\"\"></video>", kEmpty, "\u201Cposter\u201D"},
        UrlCase{"PosterSpace", "<video src=\"v.mp4\" poster=\"a b\"></video>", kInvalid, "\u201Cposter\u201D"},
        UrlCase{"ObjectDataSpace", "<object data=\"a b\"></object>", kInvalid, "\u201Cdata\u201D"},
        UrlCase{"FormActionEmpty", "<form action=\"\"></form>", kEmpty, "\u201Caction\u201D"},
        UrlCase{"FormActionSpace", "<form action=\"a b\"></form>", kInvalid, "\u201Caction\u201D"},
        UrlCase{"FormactionSpace", "<form action=\"x\"><button formaction=\"a b\">b</button></form>", kInvalid,
            "\u201Cformaction\u201D of element \u201Cbutton\u201D"},
        UrlCase{"ImageInputSpace", "<form action=\"x\"><input type=\"image\" src=\"a b\" alt=\"x\"></form>",
            kInvalid, "\u201Cinput\u201D"},
        UrlCase{"BlockquoteCite", "<blockquote cite=\"a b\">x</blockquote>", kInvalid, "\u201Ccite\u201D"},
        UrlCase{"QuoteCiteInText", "<p>He said <q cite=\"a b\">x</q>.</p>", kInvalid, "\u201Cq\u201D"},
        UrlCase{"DelCite", "<del cite=\"a b\">x</del>", kInvalid, "\u201Cdel\u201D"},
        UrlCase{"InsCite", "<ins cite=\"a b\">x</ins>", kInvalid, "\u201Cins\u201D"},
        UrlCase{"AreaHref", "<map name=\"m\"><area href=\"a b\" alt=\"x\"></map>", kInvalid, "\u201Carea\u201D"},
        UrlCase{"LinkInText", "<p>A <a href=\"x\">b</a> c <a href=\"a b\">d</a>.</p>", kInvalid, "\u201Ca b\u201D"},
        UrlCase{"ReferenceInLinkInText", "<p>A <a href=\"a&lt;b\">b</a> c.</p>", kInvalid, "\u201C<\u201D"},
        UrlCase{"ItemtypeEmpty", "<div itemscope itemtype=\"\">x</div>", kEmpty, "\u201Citemtype\u201D"},
        UrlCase{"ItemtypeRelative", "<div itemscope itemtype=\"foo\">x</div>", kNotAbsolute, "\u201Cfoo\u201D"},
        UrlCase{"ItemtypeSecondRelative", "<div itemscope itemtype=\"http://a.example/x y\">x</div>", kNotAbsolute,
            "\u201Cy\u201D has none"},
        UrlCase{"ItemtypeBadPercent", "<div itemscope itemtype=\"http://a.example/x%zz\">x</div>", kInvalid,
            "\u201C%\u201D"},
        UrlCase{"Itemid", "<div itemscope itemid=\"a b\" itemtype=\"http://a.example/x\">x</div>", kInvalid,
            "\u201Citemid\u201D"},
        UrlCase{"PingRelative", link("x\" ping=\"a b"), kNotHttp, "\u201Ca\u201D is not one"},
        UrlCase{"PingFtp", link("x\" ping=\"ftp://a.example/"), kNotHttp, "\u201Cftp://a.example/\u201D"},
        UrlCase{"PingMailto", link("x\" ping=\"mailto:x@example.com"), kNotHttp, "\u201Cping\u201D"},
        UrlCase{"PingSchemeRelative", link("x\" ping=\"//a.example/"), kNotHttp, "\u201C//a.example/\u201D"},
        UrlCase{"UrlInputRelative", "<input type=\"url\" value=\"x\">", kNotAbsolute,
            "\u201Cvalue\u201D of element \u201Cinput\u201D"},
        UrlCase{"UrlInputTypeCase", "<input type=\"URL\" value=\"x\">", kNotAbsolute, "\u201Cx\u201D"},
        UrlCase{"UrlInputBadHost", "<input type=\"url\" value=\"http://a b.example/\">", kInvalid, "host"},
        UrlCase{"UrlInputLineBreak", "<input type=\"url\" value=\"a&#10;b\">", kNotAbsolute, "has none"},
        UrlCase{"ImageLongdesc", "<img src=\"x.png\" longdesc=\"a b\" alt=\"\">", kInvalid, "\u201Clongdesc\u201D"}),
    nameOf);

// Where vnu's older URL parser and the URL Standard part: the standard's
// validation errors that vnu does not report are errors here all the same,
// and an IPv6 address as the host of a URL that is not special is valid.
INSTANTIATE_TEST_SUITE_P(NewerThanVnu, UrlRules,
    ::testing::Values(UrlCase{"PercentEncodedHost", link("http://exa%41mple.com/"), kInvalid, "percent-encoded"},
        UrlCase{"IPv4TooFewParts", link("http://1.2.3/"), kInvalid, "fewer than four numbers"},
        UrlCase{"IPv6LeadingZero", link("http://[::01]/"), kInvalid, "leading zero"},
        UrlCase{"UnderscoreInDomain", link("http://ex_ample.com/"), kInvalid, "not a valid domain name"},
        UrlCase{"HyphenFirstInLabel", link("http://-a.example/"), kInvalid, "not a valid domain name"},
        UrlCase{"JoinerInDomain", link("http://a\u200Db.example/"), kInvalid, "not a valid domain name"},
        UrlCase{"OpaqueHostIPv6", link("foo://[::1]/x"), kValid}),
    nameOf);

// A "data:" URL by its own grammar (RFC 2397): a media type, maybe
// parameters and ";base64", then "," and the data.
INSTANTIATE_TEST_SUITE_P(DataUrls, UrlRules,
    ::testing::Values(UrlCase{"TypeAndCharset", link("data:text/plain;charset=utf-8,hello"), kValid},
        UrlCase{"NoMediaType", link("data:,hello"), kValid},
        UrlCase{"Base64Only", link("data:;base64,aGk="), kValid},
        UrlCase{"ParametersAndBase64", link("data:text/plain;foo=bar;base64,aGk="), kValid},
        UrlCase{"SchemeInCapitals", link("DATA:text/plain,hello"), kValid},
        UrlCase{"EscapedInTheType", link("data:image/svg%2Bxml,%3Csvg%3E%3C/svg%3E"), kValid},
        UrlCase{"NoType", link("data:/example.com/"), kInvalid, "media type \u201C/example.com/\u201D"},
        UrlCase{"TypeWithoutSubtype", link("data:text,hello"), kInvalid, "media type \u201Ctext\u201D"},
        UrlCase{"ParameterWithoutValue", link("data:text/plain;charset,hello"), kInvalid,
            "parameter \u201Ccharset\u201D"},
        UrlCase{"NoComma", link("data:text/plain"), kInvalid, "needs a \u201C,\u201D"},
        UrlCase{"InAnImage", "<img src=\"data:/x\" alt=\"\">", kInvalid, "\u201Csrc\u201D of element \u201Cimg\u201D"},
        UrlCase{"InASrcset", "<img src=\"a.png\" srcset=\"data:/x 2x\" alt=\"\">", 8204, "media type"}),
    nameOf);

TEST_F(UrlPages, AFragmentOfADataUrlIsAWarning)
{
    const std::vector<Message> all = messagesOf(kHead + link("data:text/plain,hello#part") + "\n</body></html>\n");
    ASSERT_EQ(all.size(), 1u) << dump(all);
    EXPECT_EQ(all[0].kind, id::kMsgKindWarning);
    EXPECT_EQ(all[0].id, 8822);
    EXPECT_EQ(all[0].line, 4);
}

TEST_F(UrlPages, BaseHrefTakesEveryValidUrl)
{
    for (const char *href : {"http://[2001:db8::1]:8080/docs/", "https://b\u00FCcher.example/a/", "/root/",
             "http://example\u3002com/", "../up/", "#top", ""}) {
        const std::string page = std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                             "<title>T</title>\n<base href=\"") +
            href + "\">\n</head><body><p>x</p></body></html>\n";
        EXPECT_TRUE(errorsOf(page).empty()) << href << "\n" << dump(errorsOf(page));
    }
    const std::vector<Message> errors = errorsOf("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                                 "<title>T</title>\n<base href=\"http://[::1/\">\n</head><body><p>x</p>"
                                                 "</body></html>\n");
    ASSERT_EQ(errors.size(), 1u) << dump(errors);
    EXPECT_EQ(errors[0].line, 3);
    EXPECT_NE(errors[0].text.find("\u201Chref\u201D of element \u201Cbase\u201D"), std::string::npos)
        << errors[0].text;
}

TEST_F(UrlPages, AnObsoleteUrlAttributeIsOnlySaidToBeObsolete)
{
    const std::vector<Message> all = messagesOf("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                                "<title>T</title></head>\n<body background=\"a b.png\">\n<p>x</p>"
                                                "</body></html>\n");
    ASSERT_EQ(all.size(), 1u) << dump(all);
    EXPECT_EQ(all[0].kind, id::kMsgKindWarning);
    EXPECT_NE(all[0].text.find("obsolete"), std::string::npos) << all[0].text;
}

TEST_F(UrlPages, ManyFaultsOfOneValueAreSaidInOneMessage)
{
    const std::vector<Message> errors = errorsOf(kHead + link("a b\\c d#e f") + "\n</body></html>\n");
    ASSERT_EQ(errors.size(), 1u) << dump(errors);
    EXPECT_EQ(errors[0].text, "The URL \u201Ca b\\c d#e f\u201D in attribute \u201Chref\u201D of element \u201Ca\u201D "
                              "is not valid: the path holds a space, which must be written \u201C%20\u201D; it has a "
                              "backslash \u201C\\\u201D where a slash \u201C/\u201D belongs; the fragment holds a space, "
                              "which must be written \u201C%20\u201D.");
}

} // namespace
} // namespace qxtest
