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

// The known CSS names are the value grammar's: its properties, legacy ones
// included, and the descriptors of at-rules, but not media features.
TEST(KnownNames, CssNamesAreTheGrammars)
{
    for (const char16_t *name : {u"alignment-baseline", u"baseline-shift", u"line-clamp", u"max-lines",
             u"font-synthesis-small-caps", u"ruby-merge", u"text-align-all", u"block-ellipsis", u"box-flex",
             u"src", u"unicode-range", u"font-display", u"size-adjust", u"initial-value", u"additive-symbols"})
        EXPECT_TRUE(isKnownCssProperty(name)) << qxtest::u8(name);
    for (const char16_t *name : {u"prefers-color-scheme", u"any-hover", u"-webkit-box-flex", u"text-align-al"})
        EXPECT_FALSE(isKnownCssProperty(name)) << qxtest::u8(name);
}

// A description of a name the engine does not know would never be shown:
// a regenerated grammar must still know every described name.
TEST(KnownNames, EveryDescribedCssNameIsKnown)
{
    struct Row {
        const char16_t *name, *description;
    };
    static constexpr Row kDescribed[] = {
#include "engine/check/css/css_properties.inc"
    };
    for (const Row &row : kDescribed)
        EXPECT_TRUE(isKnownCssProperty(row.name)) << qxtest::u8(row.name);
}

// Pretty Print gives SVG's and MathML's names their case back by these.
TEST(KnownNames, ForeignNamesInTheirMixedCase)
{
    const std::pair<std::string_view, std::string_view> rows[] = {{"viewbox", "viewBox"}, {"VIEWBOX", "viewBox"},
        {"lineargradient", "linearGradient"}, {"foreignobject", "foreignObject"}, {"gradientunits", "gradientUnits"},
        {"definitionurl", "definitionURL"}, {"fill", ""}, {"svg", ""}, {"annotation-xml", ""}, {"div", ""},
        {"viewboxes", ""}, {"", ""}};
    for (const auto &[name, mixed] : rows)
        EXPECT_EQ(foreignMixedCase(name), mixed) << name;
}

TEST(KnownNames, EndTags)
{
    for (const char16_t *name : {u"p", u"div", u"TABLE", u"script", u"my-widget"})
        EXPECT_TRUE(elementTakesEndTag(name)) << qxtest::u8(name);
    for (const char16_t *name : {u"br", u"IMG", u"input", u"meta", u"link", u"hr", u"wbr", u""})
        EXPECT_FALSE(elementTakesEndTag(name)) << qxtest::u8(name);
}

} // namespace
