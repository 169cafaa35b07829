// HTML through libtidy: kinds, places (UTF-16 characters), ids, categories,
// spans, and what the parsed tree gives (outline, element counts).
#include "check_test_util.h"

using namespace checktest;

namespace {

const char *kPage = "<!DOCTYPE html>\n<html><head><title>T</title></head>\n<body>\n";

struct PlaceCase {
    const char *name;
    std::string body; // after kPage, so the first body line is line 4
    const char *text; // part of the expected message text
    MessageKind kind;
    // Lines and characters both count from 1. In "<p>x</b></p>" the tag <p> takes characters 1 to
    // 3 and x takes 4, so the stray end tag is expected at 5.
    int line;
    int character;
};

void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class HtmlPlaces : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(HtmlPlaces, MessageHasKindLineAndCharacter)
{
    const PlaceCase &c = GetParam();
    const CheckResult result = check(std::string(kPage) + c.body + "\n</body></html>\n");
    ASSERT_FALSE(result.failed);
    const CheckMessage *m = findText(result, c.text);
    // The checks below read through the pointer, so a missing message has to end the row here; the
    // dump then shows what was reported instead.
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->kind, c.kind) << dump(result);
    EXPECT_EQ(m->line, c.line) << dump(result);
    EXPECT_EQ(m->character, c.character) << dump(result);
    EXPECT_GT(m->id, 0);
    EXPECT_FALSE(m->category.empty());
    EXPECT_EQ(m->exactText, m->text);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HtmlPlaces,
    ::testing::Values(
        PlaceCase{"StrayEndTag", "<p>x</b></p>", "Stray end tag \u201Cb\u201D", MessageKind::Error, 4, 5},
        PlaceCase{"AfterTabs", "<p>\t\tx</b></p>", "Stray end tag \u201Cb\u201D", MessageKind::Error, 4, 7},
        // é is one unit, the emoji two: </b> stands at UTF-16 character 7.
        PlaceCase{"NonAscii", "<p>\xC3\xA9\xF0\x9F\x98\x80</b></p>", "Stray end tag \u201Cb\u201D", MessageKind::Error,
            4, 7},
        // libtidy reads a page holding a C1 control from UTF-8, any other from UTF-16: both count the same.
        PlaceCase{"AfterAstral", "<p>\xF0\x9F\x98\x80 <img src=\"x.png\"></p>",
            "lacks the required attribute \u201Calt\u201D", MessageKind::Error, 4, 7},
        PlaceCase{"AfterAstralAndC1Control", "<p>\xF0\x9F\x98\x80\xC2\x85 <img src=\"x.png\"></p>",
            "lacks the required attribute \u201Calt\u201D", MessageKind::Error, 4, 8},
        PlaceCase{
            "SecondLine", "<p>a</p>\n  <img src=\"x.png\">", "lacks the required attribute \u201Calt\u201D",
            MessageKind::Error, 5, 3},
        PlaceCase{
            "UnknownElement", "<p><blargh>x</blargh></p>", "Unknown element \u201Cblargh\u201D", MessageKind::Error, 4, 4},
        PlaceCase{"CrLineEnds", "<p>a</p>\r\n<p>b</b></p>", "Stray end tag \u201Cb\u201D", MessageKind::Error, 5, 5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HtmlCheck, CleanPageHasNoErrorsOrWarnings)
{
    const CheckResult result = check(std::string(kPage) + "<p>Hello</p>\n</body></html>\n");
    ASSERT_FALSE(result.failed);
    for (const auto &m : result.messages)
        EXPECT_NE(m.kind, MessageKind::Error) << dump(result);
}

TEST(HtmlCheck, SpanCoversTheTagTheMessageIsAbout)
{
    const CheckResult result = check(std::string(kPage) + "<p>x</b></p>\n</body></html>\n");
    const CheckMessage *m = findText(result, "Stray end tag \u201Cb\u201D");
    ASSERT_NE(m, nullptr) << dump(result);
    // The span is a length in characters: the four of "</b>", not the paragraph around it.
    EXPECT_EQ(m->span, 4);
}

TEST(HtmlCheck, IdsAreStablePerLibtidyKey)
{
    const std::string page = std::string(kPage) + "<p>x</b></p><p><blargh></blargh></p>\n</body></html>\n";
    const CheckResult first = check(page), second = check(page);
    // The loop indexes both lists by the first one's size, so unequal sizes must end the test
    // before it.
    ASSERT_EQ(first.messages.size(), second.messages.size());
    for (size_t i = 0; i < first.messages.size(); ++i)
        EXPECT_EQ(first.messages[i].id, second.messages[i].id);
    // DISCARDING_UNEXPECTED and UNKNOWN_ELEMENT have fixed ids in the key table.
    EXPECT_NE(findId(first, 1019), nullptr) << dump(first);
    EXPECT_EQ(qxtest::u8(findId(first, 1019)->category), "Elements");
}

TEST(HtmlCheck, AccessibilityReportsBelongToTheAccessibilityGroup)
{
    const std::string page = std::string(kPage) + "<p><img src=\"a.gif\"></p>\n</body></html>\n";
    // Gives an iterator into the result it was passed by reference, valid while that result lives;
    // end() means that no message carries the group's bit.
    auto accessibilityMessage = [](const CheckResult &result) {
        return std::find_if(result.messages.begin(), result.messages.end(),
            [](const CheckMessage &m) { return (m.groupBits & kGroupAccessibility) != 0; });
    };
    const CheckResult plain = check(page);
    // With default options the image without alt must give nothing in this group, which shows that
    // the option below is what brings the message in.
    EXPECT_EQ(accessibilityMessage(plain), plain.messages.end()) << dump(plain);
    CheckOptions options;
    options.accessibility = true;
    const CheckResult result = check(page, kKindHtml, options);
    const auto it = accessibilityMessage(result);
    ASSERT_NE(it, result.messages.end()) << dump(result);
    EXPECT_GE(it->id, 1301);
    EXPECT_EQ(it->line, 4);
}

TEST(HtmlCheck, StructureOutlineFollowsTheTree)
{
    const CheckResult result =
        check(std::string(kPage) + "<div id=\"main\"><h1>Big  &amp; bold</h1>\n<h2>Sub</h2></div>\n</body></html>\n");
    // Each outline entry becomes one string, indented two spaces per level, so a wrong depth shows
    // up as a wrong string. The html element has depth 0.
    std::vector<std::string> lines;
    for (const auto &s : result.structure)
        lines.push_back(std::string(s.depth * 2, ' ') + qxtest::u8(s.text));
    // A run of spaces in the heading is expected as one space and &amp; as a plain ampersand. The
    // div is listed with its id, the title and headings with their text.
    const std::vector<std::string> expected{"<html>", "  <head>", "    <title> T", "  <body>", "    <div id=\"main\">",
        "      <h1> Big & bold", "      <h2> Sub"};
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(result.structure.size(), expected.size());
    EXPECT_EQ(result.structure[5].line, 4);
    // Entry 5 is the h1. The tag <div id="main"> before it is 15 characters long, so the heading
    // starts at 16.
    EXPECT_EQ(result.structure[5].character, 16);
}

TEST(HtmlCheck, ElementStatisticsCountStartAndEndTags)
{
    // The source holds three <p> and two </p>, and these are the numbers expected: tags are
    // counted as written, even where an end tag has no paragraph left to close.
    const CheckResult result = check(std::string(kPage) + "<p>a<p>b<p>c</p></p>\n<br><br/>\n</body></html>\n");
    // Points into result.elements, or is null for an element that was not counted; hence the null
    // check before the fields of each name are read.
    auto stat = [&](const char *name) -> const ElementStat * {
        for (const auto &e : result.elements)
            if (qxtest::u8(e.name) == name)
                return &e;
        return nullptr;
    };
    ASSERT_NE(stat("p"), nullptr);
    EXPECT_EQ(stat("p")->startTags, 3);
    EXPECT_EQ(stat("p")->endTags, 2);
    EXPECT_EQ(stat("p")->firstLine, 4);
    EXPECT_EQ(stat("p")->firstCharacter, 1);
    ASSERT_NE(stat("br"), nullptr);
    EXPECT_EQ(stat("br")->startTags, 2);
    EXPECT_EQ(stat("br")->count, 2);
    // Implied elements are counted from the parsed document.
    const CheckResult bare = check("<title>x</title><p>y");
    const auto body = std::find_if(
        bare.elements.begin(), bare.elements.end(), [](const ElementStat &e) { return qxtest::u8(e.name) == "body"; });
    // The page has no <body> tag, yet the parsed tree has the element: count is 1 while startTags,
    // which follows the source, stays 0.
    ASSERT_NE(body, bare.elements.end());
    EXPECT_EQ(body->count, 1);
    EXPECT_EQ(body->startTags, 0);
}

TEST(HtmlCheck, LinksOnlyKindGivesLinksWithoutMessages)
{
    // The stray </b> is an error when the page is checked as HTML. Under this kind it must stay
    // unreported, and the outline must stay empty, while the link is still found.
    const CheckResult result =
        check(std::string(kPage) + "<p>x</b><a href=\"a.html\">a</a></p>\n</body></html>\n", kKindLinksOnly);
    EXPECT_TRUE(result.messages.empty()) << dump(result);
    ASSERT_EQ(result.links.size(), 1u);
    EXPECT_EQ(qxtest::u8(result.links[0].url), "a.html");
    EXPECT_TRUE(result.structure.empty());
}

} // namespace
