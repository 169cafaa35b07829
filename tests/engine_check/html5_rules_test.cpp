// libtidy's reports graded by the HTML standard's rules (errors, warnings,
// clean-up notes left out), texts that say what is wrong, and the engine's
// own checks where libtidy is silent: exact duplicate ids, a second title,
// skipped heading levels.
#include "check_test_util.h"

#include "engine/check/tidy/tidyseverity.h"

#include <cstring>

using namespace checktest;

namespace {

struct TidyKeyRow {
    const char *key;
    int id;
    const char16_t *category;
    bool accessibility;
};

constexpr TidyKeyRow kTidyKeys[] = {
#include "engine/check/tidy/tidy_messages.inc"
};

const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

TEST(SeverityTable, EveryReportKeyHasOneRule)
{
    for (const TidyKeyRow &row : kTidyKeys) {
        SCOPED_TRACE(row.key);
        [&] { // a failed ASSERT ends this row only
            if (row.accessibility)
                return;
            const TidyReportRule *rule = tidyReportRule(row.key);
            ASSERT_NE(rule, nullptr) << row.key;
            EXPECT_STREQ(rule->key, row.key);
        }();
    }
    for (const TidyReportRule *rule = tidyReportRulesBegin(); rule + 1 < tidyReportRulesEnd(); ++rule)
        EXPECT_LT(std::strcmp(rule->key, (rule + 1)->key), 0) << rule->key << " is out of order";
    EXPECT_EQ(tidyReportRule("NO_SUCH_KEY"), nullptr);
}

struct FaultRow {
    const char *name;
    std::string body; // after kHead, from line 4
    MessageKind kind;
    const char *text; // part of the message's text
    int line;
};

void PrintTo(const FaultRow &row, std::ostream *os)
{
    *os << row.name;
}

class Html5Faults : public ::testing::TestWithParam<FaultRow> { };

TEST_P(Html5Faults, AreReportedWithTheirKindAtTheirLine)
{
    const FaultRow &row = GetParam();
    const CheckResult result = check(kHead + row.body + "\n</body></html>\n");
    ASSERT_FALSE(result.failed);
    const CheckMessage *m = findText(result, row.text);
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->kind, row.kind) << dump(result);
    EXPECT_EQ(m->line, row.line) << dump(result);
    // "Errors only" keeps every conformance error.
    CheckOptions errorsOnly;
    errorsOnly.mode = 1;
    EXPECT_EQ(findText(check(kHead + row.body + "\n</body></html>\n", kKindHtml, errorsOnly), row.text) != nullptr,
        row.kind == MessageKind::Error);
}

INSTANTIATE_TEST_SUITE_P(Errors, Html5Faults,
    ::testing::Values(FaultRow{"UnclosedElement", "<div>\n<p>x</p>", MessageKind::Error,
                          "Unclosed element \u201Cdiv\u201D", 4},
        FaultRow{"StrayEndTag", "<p>x</b></p>", MessageKind::Error, "Stray end tag \u201Cb\u201D", 4},
        FaultRow{"MissingAlt", "<p><img src=\"a.png\"></p>", MessageKind::Error,
            "Element \u201Cimg\u201D lacks the required attribute \u201Calt\u201D", 4},
        FaultRow{"AttributeNotAllowed", "<p>x</p>\n<p foo=\"1\">y</p>", MessageKind::Error,
            "Attribute \u201Cfoo\u201D is not allowed on element \u201Cp\u201D", 5},
        FaultRow{"UnquotedValueWithSpace", "<p title=a b>y</p>", MessageKind::Error,
            "Attribute \u201Cb\u201D is not allowed on element \u201Cp\u201D", 4},
        FaultRow{"DuplicateAttribute", "<p class=\"a\" class=\"b\">y</p>", MessageKind::Error,
            "Duplicate attribute \u201Cclass\u201D", 4},
        FaultRow{"Misnesting", "<p><b><i>x</b></i></p>", MessageKind::Error,
            "End tag \u201Cb\u201D violates nesting rules", 4},
        FaultRow{"SurrogateReference", "<p>&#xD800;</p>", MessageKind::Error, "", 4},
        FaultRow{"UnknownElement", "<blargh>x</blargh>", MessageKind::Error, "Unknown element \u201Cblargh\u201D", 4},
        FaultRow{"UnknownAriaAttribute", "<p aria-foo=\"1\">y</p>", MessageKind::Error,
            "Attribute \u201Caria-foo\u201D is not allowed on element \u201Cp\u201D", 4}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Warnings, Html5Faults,
    ::testing::Values(FaultRow{"NestedEmphasis", "<p><b>a <b>b</b></b></p>", MessageKind::Warning,
                          "Element \u201Cb\u201D is nested inside another \u201Cb\u201D", 4},
        FaultRow{"UnknownNamedReference", "<p>x</p>\n<p>&bogus; y</p>", MessageKind::Warning, "&bogus", 5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SeverityTable, ValidHtml5PagesGetNoCleanUpNotes)
{
    const CheckResult result = check(kHead +
        "<p><span class=\"w\"> </span><a href=\"\">empty link</a> a & b</p>\n"
        // "&name" that no character reference matches is text unless ";" ends it.
        "<p>a &b c <a href=\"?q=1&display=swap\">q</a> &x1</p>\n"
        "<!-- a -- b -->\n<ul><li>one<li>two</ul>\n<p>&apos;q&apos;<p>open paragraphs end by themselves\n"
        "<p class=intro id=p1>unquoted values</p>\n"
        "</body></html>\n");
    // The "--" is valid in HTML: only the warning that XML could not hold it stands.
    ASSERT_EQ(result.messages.size(), 1u) << dump(result);
    EXPECT_EQ(result.messages[0].id, static_cast<int>(OwnMessage::CommentNotXml)) << dump(result);
}

// pandoc and docutils write the XHTML namespace and "xml:lang" on the html
// element of their HTML5 pages, which libtidy takes for XHTML (where a
// comment may not hold "--"). A text/html page stays HTML, and gets the
// messages and the tree it gets without them.
TEST(SeverityTable, XhtmlNamespaceLeavesAnHtmlPageHtml)
{
    const std::string body = "<!-- a -- b -->\n<!-- c --->\n"
                             "<p><a id=\"p1\" class=\"X\">a</a><br></br><input type=\"TEXT\"></p>\n"
                             "<table border><tr><td>x</td></tr></table>\n</body></html>\n";
    const auto page = [&](const std::string &attributes) {
        return "<!DOCTYPE html>\n<html lang=\"en\"" + attributes +
            "><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n" + body;
    };
    const CheckResult html = check(page(""));
    const CheckResult namespaced = check(page(" xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\""));
    EXPECT_EQ(dump(namespaced), dump(html));
    ASSERT_EQ(namespaced.elements.size(), html.elements.size());
    for (size_t i = 0; i < html.elements.size(); ++i) {
        EXPECT_EQ(namespaced.elements[i].name, html.elements[i].name);
        EXPECT_EQ(namespaced.elements[i].count, html.elements[i].count) << qxtest::u8(html.elements[i].name);
    }
    EXPECT_EQ(namespaced.structure.size(), html.structure.size());
    // Only the warning that XML could not hold them stands at the comments.
    for (const CheckMessage &m : namespaced.messages)
        if (m.line == 4 || m.line == 5)
            EXPECT_EQ(m.id, static_cast<int>(OwnMessage::CommentNotXml)) << dump(namespaced);
    EXPECT_NE(findId(namespaced, static_cast<int>(OwnMessage::CommentNotXml)), nullptr) << dump(namespaced);
}

TEST(SeverityTable, OlderDocumentTypesFollowTheirOwnRules)
{
    const std::string body = "<p>a & b</p>\n";
    const std::string html4 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                              "\"http://www.w3.org/TR/html4/strict.dtd\">\n<html><head><title>T</title></head><body>\n" +
        body + "</body></html>\n";
    const CheckResult older = check(html4);
    const CheckMessage *ampersand = findText(older, "&");
    ASSERT_NE(ampersand, nullptr) << dump(older);
    EXPECT_EQ(ampersand->kind, MessageKind::Warning);
    EXPECT_EQ(findText(check(kHead + body + "</body></html>\n"), "&"), nullptr);
}

// An end tag of a formatting element is stray when no start tag of its name
// is left open before it, not when libtidy closed the element early (a
// block inside a "code"): the lines of the errors, as vnu gives them.
TEST(SeverityTable, FormattingEndTagsAreStrayOnlyWithoutAnOpenElement)
{
    struct Row {
        const char *name;
        std::string body; // from line 4
        std::vector<int> errorLines;
    };
    const Row rows[] = {
        {"BlockInCode", "<pre><code>a<div class=\"w\">b\n</div>c</code></pre>", {4}},
        {"ClosedByItsBlock", "<div><b>x\n</div>\n</b>", {4, 5}},
        {"ClosedBefore", "<p><b>x</b>\n</b></p>", {5}},
        {"AnyCase", "<p><em>x</em>\n</em> <EM>y</Em>\n</EM></p>", {5, 6}},
    };
    for (const Row &row : rows) {
        const CheckResult result = check(kHead + row.body + "\n</body></html>\n");
        std::vector<int> lines;
        for (const CheckMessage &m : result.messages)
            if (m.kind == MessageKind::Error && (lines.empty() || lines.back() != m.line))
                lines.push_back(m.line);
        EXPECT_EQ(lines, row.errorLines) << row.name << "\n" << dump(result);
    }
}

// An img may go without "alt" when a title that is not empty names it, or
// when it is the only content of a figure whose caption holds something.
TEST(SeverityTable, AnImageMayLackAltWhereItsTitleOrFigureSaysWhatItIs)
{
    struct Row {
        const char *name;
        std::string body; // from line 4
        int missingAlt;   // images said to lack "alt"
    };
    const Row rows[] = {
        {"Alone", "<p><img src=\"a.png\"></p>", 1},
        {"Titled", "<p><img src=\"a.png\" title=\"F3\"> <img src=\"b.png\" title=\" \"></p>", 0},
        {"EmptyTitle", "<p><img src=\"a.png\" title=\"\"></p>", 1},
        {"CaptionedFigure", "<figure>\n  <figcaption>Cap</figcaption>\n  <img src=\"a.png\">\n</figure>", 0},
        {"BlankCaption", "<figure><img src=\"a.png\"><figcaption> </figcaption></figure>", 1},
        {"TwoImagesInTheFigure",
            "<figure><img src=\"a.png\"><img src=\"b.png\"><figcaption>Cap</figcaption></figure>", 2},
        // The paragraph is content of the figure besides the image; vnu lets it pass.
        {"ParagraphInTheFigure", "<figure><figcaption><b>C</b></figcaption><p><img src=\"a.png\"></p></figure>", 1},
    };
    for (const Row &row : rows) {
        const CheckResult result = check(kHead + row.body + "\n</body></html>\n");
        const long said = std::count_if(result.messages.begin(), result.messages.end(), [](const CheckMessage &m) {
            return qxtest::u8(m.text).find("required attribute \u201Calt\u201D") != std::string::npos;
        });
        EXPECT_EQ(said, row.missingAlt) << row.name << "\n" << dump(result);
    }
}

// A doctype's name is read without regard to case: every spelling of the
// HTML5 doctype lets custom elements stand, and an unknown name stays an error.
TEST(SeverityTable, EverySpellingOfTheHtml5DoctypeLetsCustomElementsStand)
{
    for (const char *doctype : {"<!DOCTYPE html>", "<!DOCTYPE HTML>", "<!doctype html>", "<!DoCtYpE hTmL>",
             "<!DOCTYPE html SYSTEM \"about:legacy-compat\">", "<!DOCTYPE HTML SYSTEM \"about:legacy-compat\">"}) {
        const CheckResult result = check(std::string(doctype) +
            "\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n"
            "<my-el><nav-bar-item>x</nav-bar-item></my-el><nav>y</nav>\n<blargh>z</blargh>\n</body></html>\n");
        std::vector<std::string> errors;
        for (const CheckMessage &m : result.messages)
            if (m.kind == MessageKind::Error)
                errors.push_back(std::to_string(m.line) + " " + qxtest::u8(m.text));
        EXPECT_EQ(errors, std::vector<std::string>{"5 Unknown element \u201Cblargh\u201D."}) << doctype;
    }
}

TEST(OwnChecks, DuplicateIdsAreComparedExactly)
{
    const CheckResult result = check(kHead +
        "<p id=\"bdb.Bdb.trace_dispatch\">a</p><p id=\"Intro\">b</p><p id=\"intro\">c</p>\n"
        "<p id=\"Intro\">d</p>\n"
        "<p id=\"bdb.Bdb.trace_dispatch\">e</p> <p id=\"caf&eacute;\">f</p><p id=\"caf\xC3\xA9\">g</p>\n");
    std::vector<std::string> found;
    for (const CheckMessage &m : result.messages) {
        if (m.id != static_cast<int>(OwnMessage::DuplicateId))
            continue;
        EXPECT_EQ(m.kind, MessageKind::Error);
        found.push_back(std::to_string(m.line) + ":" + std::to_string(m.character) + " " + qxtest::u8(m.text));
    }
    EXPECT_EQ(found,
        (std::vector<std::string>{"5:4 Duplicate id \u201CIntro\u201D (first at line 4).",
            "6:4 Duplicate id \u201Cbdb.Bdb.trace_dispatch\u201D (first at line 4).",
            "6:66 Duplicate id \u201Ccaf\u00E9\u201D (first at line 6)."}))
        << dump(result);
}

TEST(OwnChecks, ASecondTitleIsReportedWhereItStands)
{
    const CheckResult result = check("<!DOCTYPE html>\n<html><head><title>A</title>\n"
                                     "<meta charset=\"utf-8\">\n<title>B</title></head>\n"
                                     "<body><svg><title>icon</title></svg></body></html>\n");
    const CheckMessage *m = findId(result, static_cast<int>(OwnMessage::SecondTitle));
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->line, 4);
    EXPECT_EQ(m->character, 1);
    EXPECT_EQ(qxtest::u8(m->text), "Element \u201Ctitle\u201D may appear only once (first at line 2).");
    EXPECT_EQ(findText(result, "head"), nullptr) << "not at the head: " << dump(result);
    int titles = 0;
    for (const CheckMessage &message : result.messages)
        titles += message.id == static_cast<int>(OwnMessage::SecondTitle);
    EXPECT_EQ(titles, 1) << "the svg's title is its own";
}

TEST(OwnChecks, SkippedHeadingLevelsAreAccessibilityErrors)
{
    const CheckResult result =
        check(kHead + "<h1>A</h1>\n<h2>B</h2><h3>C</h3><h2>D</h2>\n<h4>E</h4>\n<h1>F</h1><h2>G</h2>\n");
    std::vector<std::string> found;
    for (const CheckMessage &m : result.messages) {
        if (m.id != static_cast<int>(OwnMessage::HeadingLevelSkipped))
            continue;
        EXPECT_EQ(m.kind, MessageKind::Error); // as vnu gives it
        EXPECT_EQ(m.groupBits & kGroupAccessibility, kGroupAccessibility);
        found.push_back(std::to_string(m.line) + " " + qxtest::u8(m.text));
    }
    EXPECT_EQ(found, std::vector<std::string>{"6 The heading level skips from h2 to h4."}) << dump(result);
}

} // namespace
