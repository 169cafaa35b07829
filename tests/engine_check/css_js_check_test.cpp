// The engine's own CSS and script checks: faults found with the right id,
// line and character, valid input left alone, embedded style and script.
#include "check_test_util.h"

using namespace checktest;

namespace {

struct FaultCase {
    const char *name;
    int kind; // kKindCss or kKindJavaScript
    std::string text;
    OwnMessage expected; // OwnMessage::TooManyMessages: no message at all
    int line;
    int character;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class OwnChecks : public ::testing::TestWithParam<FaultCase> { };

TEST_P(OwnChecks, FindTheFaultAtItsPlace)
{
    const FaultCase &c = GetParam();
    const CheckResult result = check(c.text, c.kind);
    ASSERT_FALSE(result.failed);
    if (c.expected == OwnMessage::TooManyMessages) {
        EXPECT_TRUE(result.messages.empty()) << dump(result);
        return;
    }
    ASSERT_EQ(result.messages.size(), 1u) << dump(result);
    const CheckMessage &m = result.messages.front();
    EXPECT_EQ(m.id, static_cast<int>(c.expected)) << dump(result);
    EXPECT_EQ(m.line, c.line) << dump(result);
    EXPECT_EQ(m.character, c.character) << dump(result);
    EXPECT_EQ(m.groupBits, c.kind == kKindCss ? kGroupStyles : 0u);
}

const OwnMessage kNone = OwnMessage::TooManyMessages;

INSTANTIATE_TEST_SUITE_P(Css, OwnChecks,
    ::testing::Values(
        FaultCase{"Valid", kKindCss,
            "@charset \"utf-8\";\n@import url(a.css);\n@media screen and (min-width: 10px) {\n"
            "  a:hover, p[title=\"x;y\"] { color: red !important; background: url(data:image/png;base64,AA) }\n}\n"
            "@font-face { font-family: X; src: url(\"x.woff\") }\n:root { --main-color: ; }\n"
            "@keyframes spin { from { rotate: 0deg } to { rotate: 360deg } }\n.a { -webkit-box-flex: 1 }",
            kNone, 0, 0},
        FaultCase{"UnknownProperty", kKindCss, "p {\n  colr: red;\n}", OwnMessage::CssUnknownProperty, 2, 3},
        FaultCase{"MissingColon", kKindCss, "p { color red; }", OwnMessage::CssMissingColon, 1, 5},
        FaultCase{"MissingValue", kKindCss, "p { color: /* none */ ; }", OwnMessage::CssMissingValue, 1, 5},
        FaultCase{"Duplicate", kKindCss, "p { color: red;\n\tcolor: blue }", OwnMessage::CssDuplicateProperty, 2, 2},
        FaultCase{"UnclosedBlock", kKindCss, "a { color: red }\np {\n  color: red;\n", OwnMessage::CssMissingCloseBrace,
            2, 3},
        FaultCase{"StrayBrace", kKindCss, "a { color: red }\n}", OwnMessage::CssUnexpectedCloseBrace, 2, 1},
        FaultCase{"UnclosedComment", kKindCss, "a { color: red }\n/* open", OwnMessage::CssUnterminatedComment, 2, 1},
        FaultCase{"UnclosedString", kKindCss, "a { content: \"abc\n}", OwnMessage::CssUnterminatedString, 1, 14},
        FaultCase{"UnclosedParen", kKindCss, "a { width: calc(1px + 2px; }", OwnMessage::CssMissingClose, 1, 16},
        FaultCase{"StrayParen", kKindCss, "a { width: 1px); }", OwnMessage::CssUnexpectedClose, 1, 15},
        FaultCase{"UnclosedUrl", kKindCss, "a { background: url(x.png }", OwnMessage::CssUnterminatedUrl, 1, 17},
        FaultCase{
            "SelectorWithoutBlock", kKindCss, "a b c;\np { color: red }", OwnMessage::CssSelectorWithoutBlock, 1, 1},
        FaultCase{"NonAsciiBeforeFault", kKindCss, "/* \xF0\x9F\x98\x80 */ p { colr: red }",
            OwnMessage::CssUnknownProperty, 1, 14}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(JavaScript, OwnChecks,
    ::testing::Values(FaultCase{"Valid", kKindJavaScript,
                          "#!/usr/bin/env node\nconst re = /[/}]+\\//g; let d = a / b / c;\n"
                          "const t = `x ${ {a: `inner ${1}`}.a } y`;\nif (x) { return /re/.test(s); }\n"
                          "// } unbalanced in a comment\n/* ( */ s = 'it\\'s'; o = {\"k\": [1, 2]};\n"
                          "x = a++ / 2; y = (1) / 2; z = [1] / 2;\n<!-- old hiding\n--> too\n",
                          kNone, 0, 0},
        FaultCase{
            "UnclosedBrace", kKindJavaScript, "function f() {\n  if (x) {\n  }\n", OwnMessage::JsMissingClose, 1, 14},
        FaultCase{"StrayParen", kKindJavaScript, "f(1));", OwnMessage::JsUnexpectedClose, 1, 5},
        FaultCase{"Mismatch", kKindJavaScript, "a = [1, 2);", OwnMessage::JsMismatchedClose, 1, 10},
        FaultCase{"UnclosedString", kKindJavaScript, "s = \"abc;\nt = 1;", OwnMessage::JsUnterminatedString, 1, 5},
        FaultCase{"UnclosedTemplate", kKindJavaScript, "s = `abc\n def", OwnMessage::JsUnterminatedTemplate, 1, 5},
        FaultCase{"UnclosedRegex", kKindJavaScript, "r = /abc\n", OwnMessage::JsUnterminatedRegex, 1, 5},
        FaultCase{"UnclosedComment", kKindJavaScript, "x = 1; /* open", OwnMessage::JsUnterminatedComment, 1, 8},
        FaultCase{
            "AfterTabAndEmoji", kKindJavaScript, "\t'\xF0\x9F\x98\x80'; f(]", OwnMessage::JsMismatchedClose, 1, 10}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EmbeddedChecks, StyleAndScriptFaultsHaveDocumentPositions)
{
    const std::string page = "<!DOCTYPE html>\n<html><head><title>T</title>\n"
                             "<style>\np { colr: red }\n</style>\n"
                             "<script>\nif (x) {\n</script>\n"
                             "</head><body><p style=\"margin: 0; colr: blue\">x</p></body></html>\n";
    const CheckResult result = check(page);
    const CheckMessage *css = findId(result, static_cast<int>(OwnMessage::CssUnknownProperty));
    ASSERT_NE(css, nullptr) << dump(result);
    EXPECT_EQ(css->line, 4);
    EXPECT_EQ(css->character, 5);
    EXPECT_EQ(css->groupBits, kGroupStyles);
    const CheckMessage *js = findId(result, static_cast<int>(OwnMessage::JsMissingClose));
    ASSERT_NE(js, nullptr) << dump(result);
    EXPECT_EQ(js->line, 7);
    EXPECT_EQ(js->character, 8);
    std::vector<std::string> unknown;
    for (const auto &m : result.messages) {
        if (m.id == static_cast<int>(OwnMessage::CssUnknownProperty))
            unknown.push_back(std::to_string(m.line) + ":" + std::to_string(m.character));
    }
    EXPECT_EQ(unknown, (std::vector<std::string>{"4:5", "9:35"})) << dump(result);
}

TEST(EmbeddedChecks, CssCheckingOffSkipsStyles)
{
    CheckOptions options;
    options.cssChecking = false;
    const CheckResult result = check("<!DOCTYPE html><title>T</title><p style=\"colr: red\">x</p>", kKindHtml, options);
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::CssUnknownProperty)), nullptr) << dump(result);
}

TEST(EmbeddedChecks, NonScriptTypesAreNotCheckedAsScript)
{
    const CheckResult result = check("<!DOCTYPE html><title>T</title>"
                                     "<script type=\"text/template\">{{ if</script>"
                                     "<script type=\"application/ld+json\">{\"a\": [</script><p>x</p>");
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::JsMissingClose)), nullptr) << dump(result);
}

TEST(EmbeddedChecks, CdataWrappedScriptIsChecked)
{
    const CheckResult result = check("<!DOCTYPE html><title>T</title>"
                                     "<script>\n<![CDATA[\nvar a = [1, 2];\n]]>\n</script><p>x</p>");
    for (const auto &m : result.messages)
        EXPECT_EQ(m.groupBits & kGroupStyles, 0u);
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::JsUnexpectedClose)), nullptr) << dump(result);
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::JsMismatchedClose)), nullptr) << dump(result);
}

} // namespace
