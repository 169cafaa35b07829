// The values of SVG attributes with a grammar of their own, through the
// loaded library as the editor checks a page: path data (a path's "d", and
// the string of CSS's path()) by SVG 2's path grammar, and presentation
// attributes by their CSS property's grammar, with lengths that may go
// without a unit. Each row was held against the Nu HTML checker; where it
// reads path data more loosely than SVG 2's grammar (a path that does not
// start with a moveto, a number ending in its decimal point, a negative arc
// radius) or does not check a presentation attribute's value at all (fill,
// opacity), the standard decides, and the row says so. A value of SVG 1.1
// that today's CSS dropped (display="compact"), which vnu takes, is
// obsolete: a warning.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kValid = 0;
constexpr int kBadValueWhy = 8204, kCssPathData = 5026, kObsoleteValue = 8707;

struct SvgValueCase {
    const char *name;
    std::string svg;      ///< inside an svg element, on line 4
    int id = kValid;      ///< kValid: no message at all
    const char *at = "";  ///< the message stands where this text first stands in the page
    const char *says = ""; ///< a part of the message's text
};

void PrintTo(const SvgValueCase &row, std::ostream *os)
{
    *os << row.name;
}

std::string nameOf(const ::testing::TestParamInfo<SvgValueCase> &info)
{
    return info.param.name;
}

class SvgValues : public EngineTest, public ::testing::WithParamInterface<SvgValueCase> {
protected:
    void expectRow(const SvgValueCase &row, const std::string &page, int32_t kind)
    {
        HandleGuard result(validate(u16(page.c_str()), kind));
        ASSERT_GE(result.get(), 0);
        const std::vector<EngineMessage> all = resultMessages(result);
        expectOneMessageOrNone(
            all, page, row.id, row.id == kObsoleteValue ? id::kMsgKindWarning : id::kMsgKindError, row.at, row.says);
    }
};

class SvgAttributes : public SvgValues {};

TEST_P(SvgAttributes, GiveTheirOneMessageOrNone)
{
    const SvgValueCase &row = GetParam();
    expectRow(row,
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n"
        "<svg viewBox=\"0 0 24 24\">" + row.svg + "</svg>\n</body></html>\n",
        id::kDocHtml);
}

std::string path(const std::string &data)
{
    return "<path d=\"" + data + "\"/>";
}

/// 150 units of path data that go wrong at their end.
std::string longPath()
{
    std::string data = "M0 0";
    for (int i = 0; i < 29; ++i)
        data += " L1 1";
    return data + " L2 x";
}

INSTANTIATE_TEST_SUITE_P(PathData, SvgAttributes,
    ::testing::Values(
        // Each production reads as far as it goes: "100-200" and "0.6.5" are two numbers each.
        SvgValueCase{"CompactForms",
            path("M 100-200 L0.6.5 h10v-1e1H+.5V1E+2 c1,1 2,2 3,3 s1 1 2 2 q1 1 2 2 t3 3 z") +
                path("m0 0a25,25 -30 0,1 50,-25 A1 1 0 0110 10zM5 5") + path("") + path(" \n ")},
        SvgValueCase{"RepeatedParameters", path("M0 0 1 1 2 2 L3 3,4 4 C1 1 2 2 3 3 4 4 5 5 6 6")},
        SvgValueCase{"EndsInsideACommand", path("M0 0 L 10 Q"), kBadValueWhy, "d=",
            "Found \u201CQ\u201D where the y coordinate of the \u201CL\u201D command should be, after \u201CM0 0 L "
            "10\u201D."},
        SvgValueCase{"EndsBeforeAPairIsWhole", path("M10,10 L 20,20,30"), kBadValueWhy, "d=",
            "The path data ends after \u201CM10,10 L 20,20,30\u201D, where the y coordinate of the \u201CL\u201D "
            "command should follow."},
        SvgValueCase{"CurveShortOfPoints", path("M0 0 C1 1 2 2"), kBadValueWhy, "d=",
            "the x coordinate of the \u201CC\u201D command should follow"},
        SvgValueCase{"CommaBeforeACommand", path("M0 0 , L1 1"), kBadValueWhy, "d=",
            "Found \u201CL\u201D where the x coordinate of the \u201CM\u201D command should be"},
        SvgValueCase{"CommaAtTheEnd", path("M0 0 L 1 1 ,"), kBadValueWhy, "d=", "ends after"},
        SvgValueCase{"NumbersAfterClosing", path("M 10 10 Z 20 20"), kBadValueWhy, "d=",
            "Found \u201C2\u201D where a command letter should be"},
        SvgValueCase{"UnknownCommand", path("m0 0 x"), kBadValueWhy, "d=",
            "Found \u201Cx\u201D where a command letter or a number should be"},
        SvgValueCase{"FlagOfTwo", path("M10 10 A5 5 0 2 1 5 5"), kBadValueWhy, "d=",
            "the large-arc flag (\u201C0\u201D or \u201C1\u201D) of the \u201CA\u201D command"},
        // A rotation read as far as it goes takes "001", and the flag finds "5".
        SvgValueCase{"RotationTakesTheDigits", path("M0 0 A5 5 001 5 5"), kBadValueWhy, "d=",
            "Found \u201C5\u201D where the large-arc flag"},
        SvgValueCase{"ExponentWithoutDigits", path("M 1e 2"), kBadValueWhy, "d=", "a digit of the exponent"},
        SvgValueCase{"NoMovetoFirst", path("L 10 10"), kBadValueWhy, "d=", "a moveto (\u201CM\u201D or \u201Cm\u201D)"},
        SvgValueCase{"NumberEndingInItsPoint", path("M23. 4"), kBadValueWhy, "d=",
            "\u201C23.\u201D ends with its decimal point"},
        SvgValueCase{"NegativeRadius", path("M10 10 A-5 5 0 0 1 5 5"), kBadValueWhy, "d=", "a number without a sign"},
        SvgValueCase{"LongPathSaysWhereItBroke", path(longPath()), kBadValueWhy, "d=",
            "after \u201C\u20261 L1 1 L1 1 L1 1 L1 1 L2\u201D"},
        SvgValueCase{"LongPathShownCut", path(longPath()), kBadValueWhy, "d=",
            "L1 1 \u2026\u201D for attribute \u201Cd\u201D"},
        SvgValueCase{"Svg11Glyph",
            "<defs><font horiz-adv-x=\"1\"><font-face font-family=\"x\"/><glyph unicode=\"a\" d=\"M0 0 L\"/></font>"
            "</defs>",
            kBadValueWhy, "d=", "should follow"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(PresentationAttributes, SvgAttributes,
    ::testing::Values(
        SvgValueCase{"IconStrokes",
            "<g fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
            "stroke-dasharray=\"2,2\" stroke-opacity=\".4\" fill-rule=\"evenodd\" clip-rule=\"evenodd\" "
            "shape-rendering=\"crispEdges\"><path d=\"M3 12h18\" vector-effect=\"non-scaling-stroke\"/></g>"},
        // Lengths in user units go without a unit.
        SvgValueCase{"ChartText",
            "<text x=\"1\" y=\"1\" font-family=\"'Helvetica Neue', Arial\" font-size=\"10\" font-weight=\"700\" "
            "letter-spacing=\"0.5\" text-anchor=\"middle\" dominant-baseline=\"central\" baseline-shift=\"super\" "
            "writing-mode=\"tb\" paint-order=\"stroke\" glyph-orientation-vertical=\"0\">A</text>"},
        SvgValueCase{"PaintsAndColours",
            "<rect width=\"1\" height=\"1\" fill=\"url(#g) red\" stroke=\"hsl(120deg 50% 50%)\" color=\"#abcdef80\" "
            "opacity=\"50%\" stroke-opacity=\"0.1\" fill-opacity=\" 0.5 \" "
            "clip-path=\"url(#c)\" mask=\"url(#m)\" filter=\"blur(2px)\" transform=\"translate(10 20) rotate(45 5 5)\"/>"},
        // An attribute of the element's own, or of another of its groups, is
        // not the CSS property of its name.
        SvgValueCase{"AnimationFill",
            "<rect width=\"1\" height=\"1\"><animate attributeName=\"x\" from=\"0\" to=\"5\" dur=\"1s\" "
            "fill=\"freeze\"/></rect>"},
        SvgValueCase{"FontFaceDescriptors",
            "<defs><font horiz-adv-x=\"1\"><font-face font-family=\"x\" font-weight=\"normal, bold\" "
            "font-style=\"all\"/></font></defs>"},
        SvgValueCase{"UnknownWeight", "<text font-weight=\"book\">x</text>", kBadValueWhy, "font-weight=",
            "The CSS property \u201Cfont-weight\u201D takes no keyword \u201Cbook\u201D."},
        // vnu checks neither fill nor opacity.
        SvgValueCase{"UnknownPaint", "<rect width=\"1\" height=\"1\" fill=\"nope\"/>", kBadValueWhy, "fill=",
            "no keyword \u201Cnope\u201D"},
        SvgValueCase{"OpacityInWords", "<rect width=\"1\" height=\"1\" opacity=\"half\"/>", kBadValueWhy, "opacity=",
            "\u201Chalf\u201D"},
        SvgValueCase{"ImportantInAnAttribute", "<rect width=\"1\" height=\"1\" fill=\"red !important\"/>",
            kBadValueWhy, "fill=", "ends before \u201C!\u201D"},
        SvgValueCase{"BareLengthBesideAWord", "<text font-size=\"12 big\">x</text>", kBadValueWhy, "font-size=",
            "no keyword \u201Cbig\u201D"},
        // Inkscape writes SVG 1.1's baseline into every text style.
        SvgValueCase{"BaselineShiftBaseline",
            "<text baseline-shift=\"baseline\" style=\"font-size:10px;baseline-shift:baseline\">x</text>"},
        SvgValueCase{"ObsoleteDisplay", "<g display=\"compact\"></g>", kObsoleteValue, "display=",
            "Obsolete value \u201Ccompact\u201D for attribute \u201Cdisplay\u201D on element \u201Cg\u201D: Older "
            "standards gave the CSS property \u201Cdisplay\u201D this value"},
        SvgValueCase{"ObsoleteColourAfterItsFallback",
            "<rect width=\"1\" height=\"1\" fill=\"#CD853F icc-color(acmecmyk, 0.11, 0.48, 0.83, 0.00)\"/>",
            kObsoleteValue, "fill=", "\u201Cfill\u201D"},
        SvgValueCase{"MisspeltObsoleteValue", "<g display=\"compakt\"></g>", kBadValueWhy, "display=",
            "no keyword \u201Ccompakt\u201D"}),
    nameOf);

struct Svg11Property {
    const char *attribute;
    std::vector<const char *> values;   ///< valid today
    std::vector<const char *> obsolete; ///< dropped by today's CSS
};

// Every keyword SVG 1.1's property index gives a presentation attribute, and
// a few values of each other form, on a "g" as vnu wants them, which takes
// each of them: none is an error, and the values today's CSS dropped are
// obsolete.
TEST_F(SvgValues, Svg11ValuesGiveNoError)
{
    const Svg11Property properties[] = {
        {"alignment-baseline",
            {"baseline", "middle", "central", "ideographic", "alphabetic", "hanging", "mathematical"},
            {"auto", "before-edge", "text-before-edge", "after-edge", "text-after-edge"}},
        {"baseline-shift", {"baseline", "sub", "super", "50%", "-3", "2px"}, {}},
        {"clip", {"auto", "rect(1px, 2px, 3px, 4px)", "rect(auto, auto, auto, auto)"}, {}},
        {"clip-path", {"none", "url(#a)"}, {}},
        {"clip-rule", {"nonzero", "evenodd"}, {}},
        {"color", {"red", "#fff", "rgb(1,2,3)"}, {}},
        {"color-interpolation", {"auto", "sRGB", "linearRGB"}, {}},
        {"color-interpolation-filters", {"auto", "sRGB", "linearRGB"}, {}},
        {"color-profile", {"auto", "sRGB", "url(#p)"}, {}},
        {"color-rendering", {"auto", "optimizeSpeed", "optimizeQuality"}, {}},
        {"cursor",
            {"auto", "crosshair", "default", "pointer", "move", "e-resize", "ne-resize", "nw-resize", "n-resize",
                "se-resize", "sw-resize", "s-resize", "w-resize", "text", "wait", "help", "url(#c), auto"},
            {}},
        {"direction", {"ltr", "rtl"}, {}},
        {"display",
            {"inline", "block", "list-item", "run-in", "table", "inline-table", "table-row-group",
                "table-header-group", "table-footer-group", "table-row", "table-column-group", "table-column",
                "table-cell", "table-caption", "none"},
            {"compact", "marker"}},
        {"dominant-baseline", {"auto", "ideographic", "alphabetic", "hanging", "mathematical", "central", "middle"},
            {"use-script", "no-change", "reset-size", "text-after-edge", "text-before-edge"}},
        {"enable-background", {"accumulate", "new", "new 0 0 10 10"}, {}},
        {"fill", {"none", "currentColor", "#fff", "url(#g)", "url(#g) none", "url(#g) currentColor", "inherit"},
            {"#CD853F icc-color(acmecmyk, 0.11, 0.48, 0.83, 0.00)", "url(#g) #fff icc-color(p, 1)"}},
        {"fill-opacity", {"0", "0.5", "1"}, {}},
        {"fill-rule", {"nonzero", "evenodd"}, {}},
        {"filter", {"none", "url(#f)"}, {}},
        {"flood-color", {"currentColor", "red"}, {"#fff icc-color(p, 0.5)"}},
        {"flood-opacity", {"0.5"}, {}},
        {"font-family", {"serif", "'Times New Roman', Times, serif"}, {}},
        {"font-size",
            {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "larger", "smaller", "12",
                "12px", "120%"},
            {}},
        {"font-size-adjust", {"none", "0.5"}, {}},
        {"font-stretch",
            {"normal", "ultra-condensed", "extra-condensed", "condensed", "semi-condensed", "semi-expanded",
                "expanded", "extra-expanded", "ultra-expanded"},
            {"wider", "narrower"}},
        {"font-style", {"normal", "italic", "oblique"}, {}},
        {"font-variant", {"normal", "small-caps"}, {}},
        {"font-weight", {"normal", "bold", "bolder", "lighter", "100", "500", "900"}, {}},
        {"glyph-orientation-horizontal", {"0deg", "90"}, {}},
        {"glyph-orientation-vertical", {"auto", "0", "90deg"}, {}},
        {"image-rendering", {"auto"}, {"optimizeSpeed", "optimizeQuality"}},
        {"kerning", {"auto", "2", "2px"}, {}},
        {"letter-spacing", {"normal", "2", "2px"}, {}},
        {"lighting-color", {"currentColor", "red"}, {"#fff icc-color(p, 0.5)"}},
        {"marker-start", {"none", "url(#m)"}, {}},
        {"mask", {"none", "url(#m)"}, {}},
        {"opacity", {"0", "1"}, {}},
        {"overflow", {"visible", "hidden", "scroll", "auto"}, {}},
        {"pointer-events",
            {"visiblePainted", "visibleFill", "visibleStroke", "visible", "painted", "fill", "stroke", "all", "none"},
            {}},
        {"shape-rendering", {"auto", "optimizeSpeed", "crispEdges", "geometricPrecision"}, {}},
        {"stop-color", {"currentColor", "red"}, {"#fff icc-color(p, 0.5)"}},
        {"stroke", {"none", "currentColor", "url(#g) none"}, {"url(#g) red icc-color(p, 1)"}},
        {"stroke-dasharray", {"none", "5,10", "5 10 15", "5, 10 15", "5%, 10"}, {}},
        {"stroke-dashoffset", {"0", "5", "10%"}, {}},
        {"stroke-linecap", {"butt", "round", "square"}, {}},
        {"stroke-linejoin", {"miter", "round", "bevel"}, {}},
        {"stroke-miterlimit", {"1", "4", "10.5"}, {}},
        {"stroke-width", {"0", "1.5", "5%"}, {}},
        {"text-anchor", {"start", "middle", "end"}, {}},
        {"text-decoration", {"none", "underline", "overline", "line-through", "blink", "underline overline"}, {}},
        {"text-rendering", {"auto", "optimizeSpeed", "optimizeLegibility", "geometricPrecision"}, {}},
        {"unicode-bidi", {"normal", "embed", "bidi-override"}, {}},
        {"visibility", {"visible", "hidden", "collapse"}, {}},
        {"word-spacing", {"normal", "2"}, {}},
        {"writing-mode", {"lr-tb", "rl-tb", "tb-rl", "lr", "rl", "tb"}, {}},
    };
    for (const Svg11Property &property : properties) {
        SCOPED_TRACE(property.attribute);
        // One value a line, the obsolete ones last; the page's own lines come first.
        constexpr int kFirstLine = 4;
        std::string page =
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";
        for (const std::vector<const char *> *list : {&property.values, &property.obsolete})
            for (const char *value : *list)
                page += std::string("<svg><g ") + property.attribute + "=\"" + value + "\"></g></svg>\n";
        page += "</body></html>\n";
        HandleGuard result(validate(u16(page.c_str()), id::kDocHtml));
        ASSERT_GE(result.get(), 0);
        std::vector<int> warned;
        for (const EngineMessage &m : resultMessages(result)) {
            EXPECT_EQ(m.id, kObsoleteValue) << m.line << ": " << m.text;
            EXPECT_EQ(m.kind, id::kMsgKindWarning) << m.line << ": " << m.text;
            warned.push_back(m.line);
        }
        std::vector<int> expected;
        for (size_t i = 0; i < property.obsolete.size(); ++i)
            expected.push_back(kFirstLine + int(property.values.size() + i));
        EXPECT_EQ(warned, expected);
    }
}

class CssPathData : public SvgValues {};

TEST_P(CssPathData, GiveTheirOneMessageOrNone)
{
    expectRow(GetParam(), "p {\n  " + GetParam().svg + ";\n}\n", id::kDocCss);
}

// css-tree's lexer takes any string in path(); vnu takes no path() at all.
INSTANTIATE_TEST_SUITE_P(PathFunction, CssPathData,
    ::testing::Values(SvgValueCase{"ClipPath", "clip-path: path(evenodd, \"M0 0 L10 10 a5 5 0 1 1 -5 0z\")"},
        SvgValueCase{"OffsetPath", "offset-path: path('m0 0 h10')"},
        SvgValueCase{"ClipPathEndsInsideACommand", "clip-path: path('M0 0 L 10 Q')", kCssPathData, "path(",
            "at the end of \"M0 0 L 10 Q\""},
        SvgValueCase{"OffsetPathWithoutMoveto", "offset-path: path(\"L 10 10\")", kCssPathData, "path(",
            "at the end of \"L\""},
        SvgValueCase{"ClipPathCutShort", "clip-path: path(nonzero, \"M0 0 L10\")", kCssPathData, "path(",
            "at the end of \"M0 0 L10\""}),
    nameOf);

} // namespace
} // namespace qxtest
