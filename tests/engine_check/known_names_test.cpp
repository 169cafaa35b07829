// The names behind the engine's lookups.
#include "check_test_util.h"

using namespace checktest;

namespace {

TEST(KnownNames, CssPropertiesElementsAndFunctions)
{
    EXPECT_TRUE(isKnownCssProperty(u"color"));
    EXPECT_TRUE(isKnownCssProperty(u"Grid-Template-Areas"));
    EXPECT_FALSE(isKnownCssProperty(u"colr"));
    EXPECT_FALSE(isKnownCssProperty(u""));
    EXPECT_FALSE(describeCssProperty(u"margin-top").empty());
    EXPECT_TRUE(describeCssProperty(u"colr").empty());

    EXPECT_TRUE(isKnownHtmlElement(u"DIV"));
    EXPECT_FALSE(isKnownHtmlElement(u"blargh"));
    EXPECT_EQ(qxtest::u8(describeHtmlElement(u"p")), "Paragraph");

    EXPECT_TRUE(isKnownFunction(u"rgba"));
    EXPECT_TRUE(isKnownFunction(u"getElementById"));
    EXPECT_FALSE(describeFunction(u"calc").empty());
    EXPECT_FALSE(isKnownFunction(u"nosuchfunction"));

    EXPECT_TRUE(isKnownColonName(u"mailto"));
    EXPECT_TRUE(isKnownColonName(u"xmlns"));
    EXPECT_FALSE(isKnownColonName(u"color"));
}

TEST(KnownNames, EndTags)
{
    for (const char16_t *name : {u"p", u"div", u"TABLE", u"script", u"my-widget"})
        EXPECT_TRUE(elementTakesEndTag(name)) << qxtest::u8(name);
    for (const char16_t *name : {u"br", u"IMG", u"input", u"meta", u"link", u"hr", u"wbr", u""})
        EXPECT_FALSE(elementTakesEndTag(name)) << qxtest::u8(name);
}

} // namespace
