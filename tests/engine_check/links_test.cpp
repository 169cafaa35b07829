// Links found in a document: URL as written, type, flags, place, declared
// media type and the state of links inside the document; base, title and
// meta description; the anchors that fragments of links to it may name.
#include "check_test_util.h"

#include "engine/check/html/pageanchors.h"

using namespace checktest;

namespace {

struct LinkCase {
    const char *name;
    std::string markup; // on line 2, after "<!DOCTYPE html>\n"
    // As it stands in the source, without decoding: the Anchor row keeps &amp; in its query.
    const char *url;
    const char *type;
    uint32_t flags;
    // Where the URL itself starts, not its tag or attribute: <a href=" is nine characters long, so
    // the URL is at 10. Without the quote it moves to 9, as in the Unquoted row.
    int character;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class Links : public ::testing::TestWithParam<LinkCase> { };

TEST_P(Links, FoundWithTypeFlagsAndPlace)
{
    const LinkCase &c = GetParam();
    // The paragraph with id "here" gives the LocalFound row a target to point at. It holds no
    // link, so the first link of each page is the one from the markup.
    const CheckResult result = check("<!DOCTYPE html>\n" + c.markup + "\n<p id=\"here\">x</p>");
    ASSERT_FALSE(result.links.empty());
    const CheckLink &link = result.links.front();
    EXPECT_EQ(qxtest::u8(link.url), c.url);
    EXPECT_EQ(qxtest::u8(link.type), c.type);
    EXPECT_EQ(link.flags, c.flags);
    EXPECT_EQ(link.line, 2);
    EXPECT_EQ(link.character, c.character);
}

// The flags follow the file ending without regard to case or query, as "pic.PNG?v=2" shows, and
// may combine, as for the data URL. Places inside a value count too: in Refresh the text up to and
// including the quote before next.html is 44 characters long, so the URL is at 45; in StyleUrl
// "url(" ends at 26 and the URL starts at 27.
INSTANTIATE_TEST_SUITE_P(Kinds, Links,
    ::testing::Values(
        LinkCase{"Anchor", "<a href=\"page.html?a=1&amp;b=2\">x</a>", "page.html?a=1&amp;b=2", "a href", 0, 10},
        LinkCase{"Unquoted", "<A HREF=http://example.com/>x</a>", "http://example.com/", "a href", 0, 9},
        LinkCase{"LocalFound", "<a href=\"#here\">x</a>", "#here", "a href", kLinkLocal, 10},
        LinkCase{"Image", "<img src='pic.gif' alt=''>", "pic.gif", "img src", kLinkImage, 11},
        LinkCase{"Png", "<img src=\"pic.PNG?v=2\" alt=\"\">", "pic.PNG?v=2", "img src", kLinkPng, 11},
        LinkCase{"StyleSheet", "<link rel=\"stylesheet\" href=\"s.css\">", "s.css", "link href", kLinkStyleSheet, 30},
        LinkCase{"Script", "<script src=\"app.js\"></script>", "app.js", "script src", kLinkScript, 14},
        LinkCase{"Audio", "<audio src=\"a.ogg\"></audio>", "a.ogg", "audio src", kLinkAudio, 13},
        LinkCase{"VideoSource", "<video><source src=\"v.webm\"></video>", "v.webm", "source src", kLinkVideo, 21},
        LinkCase{"Form", "<form action=\"/post\"></form>", "/post", "form action", 0, 15},
        LinkCase{"Iframe", "<iframe src=\"f.html\"></iframe>", "f.html", "iframe src", 0, 14},
        LinkCase{"Object", "<object data=\"m.svg\"></object>", "m.svg", "object data", 0, 15},
        LinkCase{"DataUrl", "<img src=\"data:image/gif;base64,R0lG\" alt=\"\">", "data:image/gif;base64,R0lG",
            "img src", kLinkImage | kLinkNoAbsoluteUrl, 11},
        LinkCase{"ScriptLink", "<a href=\"javascript:void(0)\">x</a>", "javascript:void(0)", "a href",
            kLinkNoAbsoluteUrl, 10},
        LinkCase{"Refresh", "<meta http-equiv=\"refresh\" content=\"5; URL='next.html'\">", "next.html", "meta refresh",
            0, 45},
        LinkCase{"StyleUrl", "<p style=\"background: url(bg.jpg)\">x</p>", "bg.jpg", "style url", 0, 27}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LinksInDocument, LocalLinksKnowWhetherTheirTargetExists)
{
    const CheckResult result =
        check("<!DOCTYPE html><title>T</title>\n"
              "<a href=\"#top\">1</a><a href=\"#gone\">2</a><a href=\"#n\">3</a><a href=\"#\">4</a>"
              "<a name=\"n\"></a>");
    ASSERT_EQ(result.links.size(), 4u);
    // 2 means that the target exists, 3 that it does not. "#top" and "#" count as found although
    // no element bears such a name, since both lead to the top of the page; "#n" is found through
    // the name of the last anchor, and "#gone" is the one that fails.
    const int expected[] = {2, 3, 2, 2};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.links[i].flags & kLinkLocal, kLinkLocal);
        EXPECT_EQ(result.links[i].localStatus, expected[i]) << i;
        EXPECT_FALSE(result.links[i].localStatusText.empty());
    }
}

TEST(LinksInDocument, DeclaredTypeAndSrcsetCandidates)
{
    const CheckResult result = check("<!DOCTYPE html><title>T</title>\n"
                                     "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"feed.xml\">"
                                     "<img src=\"a.jpg\" srcset=\"a-2x.jpg 2x, a-3x.jpg 3x\" alt=\"\">");
    // One link from the link element, one from src and one for each srcset candidate, in source
    // order; the indexes below depend on that order.
    ASSERT_EQ(result.links.size(), 4u);
    EXPECT_EQ(qxtest::u8(result.links[0].expectedMediaType), "application/rss+xml");
    EXPECT_EQ(result.links[0].flags, kLinkXml);
    EXPECT_EQ(qxtest::u8(result.links[2].url), "a-2x.jpg");
    EXPECT_EQ(qxtest::u8(result.links[3].url), "a-3x.jpg");
    // The link tag takes characters 1 to 65 and the image starts at 66. The first candidate begins
    // at 91, and its 8 characters and the 5 of " 2x, " bring the second to 104.
    EXPECT_EQ(result.links[3].character, 104);
}

TEST(LinksInDocument, LinksInCommentsAndScriptsAreIgnored)
{
    // Both hrefs look like links to a plain text search, but one is inside a comment and the other
    // inside a script's string, so neither may be listed.
    const CheckResult result = check("<!DOCTYPE html><title>T</title><!-- <a href=\"c.html\"> -->"
                                     "<script>document.write('<a href=\"s.html\">');</script><p>x</p>");
    EXPECT_TRUE(result.links.empty());
}

TEST(LinksInDocument, StyleSheetLinksOfACssDocument)
{
    // An import counts as a style sheet even when it is given as a bare string without url().
    const CheckResult result = check("@import \"base.css\";\nbody { background: url( 'bg.png' ) }", kKindCss);
    ASSERT_EQ(result.links.size(), 2u);
    EXPECT_EQ(qxtest::u8(result.links[0].url), "base.css");
    EXPECT_EQ(result.links[0].flags, kLinkStyleSheet);
    EXPECT_EQ(qxtest::u8(result.links[1].url), "bg.png");
    EXPECT_EQ(result.links[1].line, 2);
    // The place skips the space and the quote within url(: "body { background: url( '" is 25
    // characters long, so the name starts at 26.
    EXPECT_EQ(result.links[1].character, 26);
}

// The anchors of a page, by which the fragments of links to it are judged:
// ids, and the names of "a" and "map", each found as written and nothing
// else, in a page of Latin-1 names and in one with others.
TEST(PageAnchorsTest, EachNameIsFoundAsWrittenAndNothingElse)
{
    struct Ask {
        const char16_t *name;
        bool found;
    };
    struct Case {
        const char16_t *page;
        std::vector<Ask> asks;
    };
    // The near misses matter as much as the hits: a shorter or longer name, another case, and an e
    // with a combining accent in place of the single character é must not match. In the second
    // page U+01FF is asked for because its low byte equals that of U+00FF, which is present;
    // comparing bytes instead of whole units would find it.
    const Case cases[] = {
        {u"<h2 id=\"os.path\">x</h2><p id=\"os\"><a name=\"legacy\"></a><map name=\"m\"></map>"
         u"<div name=\"notanchor\"></div><a id=\"caf\u00e9\"></a><a id=\"os\"></a>",
         {{u"os.path", true}, {u"os", true}, {u"os.pat", false}, {u"os.path.x", false}, {u"legacy", true}, {u"m", true},
          {u"notanchor", false}, {u"caf\u00e9", true}, {u"OS", false}, {u"cafe\u0301", false}, {u"", false}}},
        {u"<p id=\"\u03b1\u03b2\"></p><p id=\"ab\"></p><p id=\"\u00ff\"></p>",
         {{u"\u03b1\u03b2", true}, {u"ab", true}, {u"\u03b1", false}, {u"a", false}, {u"\u00ff", true},
          {u"\u01ff", false}}},
    };
    for (const Case &c : cases) {
        const PageAnchors anchors = pageAnchors(c.page);
        for (const Ask &ask : c.asks)
            EXPECT_EQ(anchors.contains(ask.name), ask.found) << qxtest::u8(ask.name) << " in " << qxtest::u8(c.page);
    }
    // The five are os.path, os, legacy, m and café. The second id "os" adds nothing, and the name
    // of a div is no anchor.
    EXPECT_EQ(pageAnchors(cases[0].page).size(), 5u) << "a name written twice is one anchor";
    // A set made without a page is empty and may still be asked.
    EXPECT_FALSE(PageAnchors().contains(u"x"));
}

TEST(DocumentFacts, BaseTitleAndDescription)
{
    // Unlike link URLs, these values are expected decoded: &eacute;, &amp; and &quot; become
    // characters. The title also loses its outer white space and has inner runs reduced to one
    // space, the base address loses the spaces around it, and the description is found despite the
    // capitals in META and NAME.
    const CheckResult result =
        check("<!DOCTYPE html><html><head><title>\n  Caf&eacute; &amp;   Bar </title>"
              "<base href=\" http://example.com/a/ \"><META NAME=\"Description\" content=\"Best &quot;coffee&quot;\">"
              "</head><body><p>x</p></body></html>");
    EXPECT_EQ(qxtest::u8(result.title), "Caf\xC3\xA9 & Bar");
    EXPECT_EQ(qxtest::u8(result.baseHref), "http://example.com/a/");
    EXPECT_EQ(qxtest::u8(result.metaDescription), "Best \"coffee\"");
}

} // namespace
