// Server pages: PHP and ASP/JSP blocks are server code, not markup. The page
// around them is checked, every message at its place; "<?xml" in an HTML
// page is still a fault.
#include "check_test_util.h"

using namespace checktest;

namespace {

const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n";
const std::string kTail = "</body></html>\n";

struct ServerPage {
    const char *name;
    std::string body; // from line 3 on
    int line = 4;      // of the stray "</b>", at character 5
};

void PrintTo(const ServerPage &c, std::ostream *os)
{
    *os << c.name;
}

class ServerBlocks : public ::testing::TestWithParam<ServerPage> { };

TEST_P(ServerBlocks, OnlyTheMarkupAroundTheBlocksIsChecked)
{
    const ServerPage &c = GetParam();
    const CheckResult result = check(kHead + c.body + kTail);
    ASSERT_FALSE(result.failed);
    ASSERT_EQ(result.messages.size(), 1u) << dump(result);
    const CheckMessage &m = result.messages[0];
    EXPECT_EQ(qxtest::u8(m.text), "Stray end tag \u201Cb\u201D.") << dump(result);
    EXPECT_EQ(m.line, c.line) << dump(result);
    EXPECT_EQ(m.character, 5) << dump(result);
}

INSTANTIATE_TEST_SUITE_P(Pages, ServerBlocks,
    ::testing::Values(ServerPage{"Php", "<?php if ($a < 3) { echo \"<p>\"; ?>\n<p>x</b>\n<?php } ?>\n"},
        ServerPage{"PhpEcho", "<p><?= $title ?></p>\n<p>x</b>\n"},
        ServerPage{"PhpShortTag", "<? if ($a) { ?>\n<p>x</b>\n<? } ?>\n"},
        ServerPage{"PhpOverLines", "<?php\n  $a = 1; ?><p>y</p>\n<p>x</b>\n", 5},
        ServerPage{"Asp", "<% if a < 3 then %>\n<p>x</b>\n<% end if %>\n"},
        ServerPage{"JspExpression", "<p><%= request.getParameter(\"q\") %></p>\n<p>x</b>\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ServerBlocks, AnXmlDeclarationInAnHtmlPageIsStillAFault)
{
    const CheckResult result = check(kHead + "<?xml-stylesheet href=\"a.css\"?>\n" + kTail);
    EXPECT_NE(findText(result, "\u201C<?\u201D"), nullptr) << dump(result);
}

// A "<%" in the text of a plain page opens no block: it is a stray "<".
TEST(ServerBlocks, AnOpeningWithoutItsEndIsText)
{
    const CheckResult result = check(kHead + "<p>5 <% of all</p>\n" + kTail);
    const CheckMessage *stray = findText(result, "Bad character \u201C%\u201D");
    ASSERT_NE(stray, nullptr) << dump(result);
    EXPECT_EQ(stray->line, 3);
}

TEST(ServerBlocks, AnUnclosedPhpBlockRunsToTheEnd)
{
    const CheckResult result = check(kHead + "<p>x</b>\n<?php\n  echo '<p>' . $a;\n");
    const CheckMessage *stray = findText(result, "Stray end tag \u201Cb\u201D");
    ASSERT_NE(stray, nullptr) << dump(result);
    EXPECT_EQ(findText(result, "<?"), nullptr) << dump(result);
}

} // namespace
