// CSS property values checked against the properties' grammar, through the
// loaded library as the editor checks a style sheet: each valid value gives
// no message, each faulty one exactly one error at the value, saying what is
// wrong, and an obsolete one a warning. Every row was checked against
// css-tree's lexer; where it differs (min(), max() and clamp(), which it does
// not know; negative sizes, which its data allows; calc() of a length and a
// number) the standards decide.
#include "engineapi.h"

#include <QDir>
#include <QFile>

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kValid = 0;
constexpr int kInvalid = 5013, kUnknownKeyword = 5014, kMissingUnit = 5015, kTooMany = 5016, kBadColour = 5017,
              kOutOfRange = 5018, kNotChecked = 5019, kReserved = 5020, kBadFeatureTag = 5021,
              kBadLanguageTag = 5022, kBadAreaRow = 5023, kUnevenAreaRows = 5024, kAreaNotRectangle = 5025,
              kMissingDescriptor = 5032, kObsolete = 5035;

struct ValueCase {
    const char *property;
    const char *value;
    int id = kValid;
    const char *culprit = ""; // the part of the value the message names
    const char *rule = "p";   // the rule the declaration stands in
};

void PrintTo(const ValueCase &row, std::ostream *os)
{
    *os << row.rule << " { " << row.property << ": " << row.value << " }";
}

using Message = EngineMessage;

class CssValues : public EngineTest {
protected:
    std::vector<Message> messagesOf(const std::string &text, int32_t kind)
    {
        HandleGuard result(validate(std::u16string(text.begin(), text.end()), kind));
        EXPECT_GE(result.get(), 0);
        return resultMessages(result);
    }

    static std::string dump(const std::vector<Message> &all) { return dumpMessages(all); }
};

class CssValueTable : public CssValues, public ::testing::WithParamInterface<ValueCase> { };

TEST_P(CssValueTable, GivesOneErrorAtTheValueOrNone)
{
    const ValueCase &row = GetParam();
    const std::string property = row.property;
    std::vector<Message> all =
        messagesOf(std::string(row.rule) + " {\n  " + property + ": " + row.value + ";\n}\n", id::kDocCss);
    // A @property of one descriptor lacks the others: the rule's message, not the value's.
    std::erase_if(all, [](const Message &m) { return m.id == kMissingDescriptor; });
    if (row.id == kValid) {
        EXPECT_TRUE(all.empty()) << dump(all);
        return;
    }
    ASSERT_EQ(all.size(), 1u) << dump(all);
    const Message &m = all.front();
    EXPECT_EQ(m.id, row.id) << dump(all);
    EXPECT_EQ(m.kind, row.id == kObsolete ? id::kMsgKindWarning : id::kMsgKindError);
    EXPECT_EQ(m.line, 2);
    EXPECT_EQ(m.character, static_cast<int>(3 + property.size() + 2));
    EXPECT_NE(m.text.find("\"" + property + "\""), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("\"" + std::string(row.value) + "\""), std::string::npos) << m.text;
    // A string names itself with its quotes.
    const std::string culprit = *row.culprit == '"' ? row.culprit : "\"" + std::string(row.culprit) + "\"";
    if (*row.culprit)
        EXPECT_NE(m.text.find(culprit), std::string::npos) << m.text;
}


const ValueCase kValueCases[] = {
    {"display", "inline flex"},
    {"display", "flow-root"},
    {"display", "flexx", kUnknownKeyword, "flexx"},
    {"display", "block inline flow", kTooMany, "inline"},
    {"width", "calc(100% - 2em)"},
    {"width", "min(100%, 40rem)"},
    {"width", "fit-content(20em)"},
    {"width", "10", kMissingUnit, "10"},
    {"width", "10px 20px", kTooMany, "20px"},
    {"width", "-10px", kOutOfRange, "-10px"},
    {"height", "100dvh"},
    {"height", "auto auto", kTooMany, "auto"},
    {"min-width", "0"},
    {"max-width", "clamp(10px, 50%, 60ch)"},
    {"max-width", "nonee", kUnknownKeyword, "nonee"},
    {"margin", "0 auto"},
    {"margin", "-1em 2px 3% 0"},
    {"margin", "10", kMissingUnit, "10"},
    {"margin", "1px 2px 3px 4px 5px", kTooMany, "5px"},
    {"padding", "1em 2em"},
    {"padding", "-1em", kOutOfRange, "-1em"},
    {"padding", "auto", kUnknownKeyword, "auto"},
    {"color", "rgb(0 0 0 / 50%)"},
    {"color", "#ffffff80"},
    {"color", "currentColor"},
    {"color", "#ggg", kBadColour, "#ggg"},
    {"color", "#12345", kBadColour, "#12345"},
    {"color", "bluee", kUnknownKeyword, "bluee"},
    {"color", "rgb(10, 20)", kBadColour, "rgb(10, 20)"},
    {"background", "none"},
    {"background", "#fff url(\"a.png\") no-repeat right top"},
    {"background", "url(a.png) center / cover, linear-gradient(to right, red, blue)"},
    {"background", "red, blue", kTooMany, ","},
    {"background-color", "transparent"},
    {"background-color", "#abcd"},
    {"background-color", "10px", kInvalid},
    {"background-repeat", "repeat-z", kUnknownKeyword, "repeat-z"},
    {"font", "italic bold 12px/30px Georgia, serif"},
    {"font", "caption"},
    {"font", "bold", kInvalid},
    {"font-family", "\"Helvetica Neue\", Arial, sans-serif"},
    {"font-size", "1.2em"},
    {"font-size", "12", kMissingUnit, "12"},
    {"font-weight", "750"},
    {"font-weight", "1001", kOutOfRange, "1001"},
    {"font-weight", "boldest", kUnknownKeyword, "boldest"},
    {"line-height", "1.5"},
    {"border", "1px solid #ccc"},
    {"border", "solid"},
    {"border", "1 solid red", kMissingUnit, "1"},
    {"border", "1px solidd red", kUnknownKeyword, "solidd"},
    {"border-radius", "10px 5px / 20px"},
    {"border-style", "dotted dashed solid double groove", kTooMany, "groove"},
    {"grid-template-columns", "repeat(auto-fill, minmax(200px, 1fr))"},
    {"grid-template-columns", "[full-start] minmax(1em, 1fr) [main-start] 40em [main-end]"},
    {"grid-template-columns", "1fr, 1fr", kTooMany, ","},
    {"grid-template-columns", "fr", kUnknownKeyword, "fr"},
    {"grid-template-areas", "\"a b\" \"c d\""},
    {"grid-column", "1 / -1"},
    {"gap", "10px 20px"},
    {"flex", "1 1 0%"},
    {"flex", "none"},
    {"flex", "1 2 3", kTooMany, "3"},
    {"flex", "grow", kUnknownKeyword, "grow"},
    {"flex-direction", "vertical", kUnknownKeyword, "vertical"},
    {"justify-content", "space-between"},
    {"justify-content", "middle", kUnknownKeyword, "middle"},
    {"align-items", "first baseline"},
    {"transform", "translate(-50%, -50%) rotate(45deg)"},
    {"transform", "perspective(500px) rotateY(30deg)"},
    {"transform", "rotate(45)", kMissingUnit, "45"},
    {"transform", "scale(1, 2, 3)", kInvalid},
    {"transition", "opacity .3s ease-in-out, transform 0.2s"},
    {"transition", "color .2s cubic-bezier(0.4, 0, 0.2, 1) 0s"},
    {"transition", "width 2", kTooMany, "2"},
    {"animation", "spin 1s linear infinite"},
    {"animation-duration", "1", kMissingUnit, "1"},
    {"position", "sticky"},
    {"position", "center", kUnknownKeyword, "center"},
    {"top", "calc(50% - 10px)"},
    {"z-index", "-1"},
    {"z-index", "1.5", kInvalid},
    {"opacity", "0.5"},
    {"opacity", "50%"},
    {"opacity", "high", kUnknownKeyword, "high"},
    {"overflow", "hidden auto"},
    {"overflow", "hidden hidden hidden", kTooMany, "hidden"},
    {"visibility", "hide", kUnknownKeyword, "hide"},
    {"text-align", "justify"},
    {"text-align", "middle", kUnknownKeyword, "middle"},
    {"text-decoration", "underline dotted red"},
    {"vertical-align", "-2px"},
    {"vertical-align", "centre", kUnknownKeyword, "centre"},
    {"vertical-align", "center"}, // css-tree: invalid; CSS Inline Layout gives baseline-shift center
    {"cursor", "url(hand.cur) 2 2, pointer"},
    {"cursor", "hand", kUnknownKeyword, "hand"},
    {"box-shadow", "inset 0 1px 2px #000, 0 0 0 1px red"},
    {"box-shadow", "1px", kInvalid},
    {"box-sizing", "border-box"},
    {"list-style", "square inside"},
    {"content", "counter(item) \". \""},
    {"float", "center", kUnknownKeyword, "center"},
    {"filter", "drop-shadow(0 0 2px black) grayscale(100%)"},
    {"filter", "blur(5)", kMissingUnit, "5"},
    {"letter-spacing", "2", kMissingUnit, "2"},
    {"aspect-ratio", "16 / 9"},
    {"object-fit", "cover"},
    {"clip-path", "polygon(0 0, 100% 0, 50% 100%)"},
    {"clip-path", "polygon(evenodd, 10px 0%, 100% calc(100% - 10px))"},
    {"clip-path", "polygon(10px 0%, 100% 0%, 0% calc(100% - 10px))"}, // the comma after the fill rule left out
    {"white-space", "pre-wrap"},
    {"width", "calc(10px + 5)", kInvalid},
};

INSTANTIATE_TEST_SUITE_P(CommonProperties, CssValueTable, ::testing::ValuesIn(kValueCases));

// The numeric ranges the specifications give their values. css-tree's data
// has none of these ranges and takes every row here as valid, except
// font-weight: 0.
const ValueCase kRangeCases[] = {
    {"column-gap", "-1px", kOutOfRange, "-1px"},
    {"column-gap", "10px"},
    {"grid-template-columns", "minmax(-10px, auto)", kOutOfRange, "-10px"},
    {"grid-template-columns", "1fr -2fr", kOutOfRange, "-2fr"},
    {"filter", "blur(-100px)", kOutOfRange, "-100px"},
    {"filter", "brightness(-1)", kOutOfRange, "-1"},
    {"filter", "drop-shadow(1px 1px -2px red)", kOutOfRange, "-2px"}, // a negative blur
    {"filter", "drop-shadow(-1px -1px 2px red)"},
    {"orphans", "0", kOutOfRange, "0"},
    {"orphans", "2"},
    {"line-height", "-1", kOutOfRange, "-1"},
    {"line-height", "-5%", kOutOfRange, "-5%"},
    {"font-style", "oblique 1.6rad", kOutOfRange, "1.6rad"}, // 91.7deg: past 90deg
    {"font-style", "oblique 100grad"},                       // 90deg exactly
    {"font-style", "oblique -20deg"},
    {"transition-duration", "-1s", kOutOfRange, "-1s"},
    {"column-count", "0", kOutOfRange, "0"},
    {"column-count", "3"},
    {"transition-timing-function", "steps(0, jump-start)", kOutOfRange, "0"},
    {"transition-timing-function", "steps(1, jump-none)", kOutOfRange, "1"}, // jump-none needs two steps
    {"transition-timing-function", "steps(2, jump-none)"},
    {"font-weight", "0", kOutOfRange, "0"},
    {"width", "calc(-10px)"}, // a math result out of range is clamped, not refused
};

INSTANTIATE_TEST_SUITE_P(Ranges, CssValueTable, ::testing::ValuesIn(kRangeCases));

// Words the specifications reserve where a name of the author's stands.
// css-tree takes the rows it does not reserve as valid: will-change,
// transition-property, counter(), container-name and grid-row-end: 1 auto.
const ValueCase kReservedCases[] = {
    {"color-scheme", "only", kInvalid},
    {"color-scheme", "light only"},
    {"color-scheme", "only dark"},
    {"font-family", "cursive serif", kTooMany, "serif"},
    {"font-family", "Times serif"},
    {"grid-row-end", "span", kInvalid},
    {"grid-row-end", "span 2"},
    {"grid-row-end", "1 auto", kTooMany, "auto"},
    {"counter-reset", "none chapter", kTooMany, "chapter"},
    {"counter-reset", "chapter 2 section"},
    {"will-change", "auto, transform", kTooMany, ","},
    {"will-change", "transform, opacity"},
    {"transition-property", "none, one", kTooMany, ","},
    {"transition-property", "opacity, one"},
    {"content", "counter(foo, none)", kReserved, "none"},
    {"content", "counter(foo, upper-roman)"},
    {"container-name", "none sidebar", kTooMany, "sidebar"},
    {"container-name", "sidebar main"},
    {"animation-name", "none, slide"},
};

INSTANTIATE_TEST_SUITE_P(ReservedWords, CssValueTable, ::testing::ValuesIn(kReservedCases));

// Strings whose form the specifications give. css-tree takes them all as valid.
const ValueCase kStringFormCases[] = {
    {"font-feature-settings", "\"liga\" 0, \"kern\""},
    {"font-feature-settings", "\"liga1\"", kBadFeatureTag, "\"liga1\""},
    {"font-feature-settings", "\"liga\", \"lig\"", kBadFeatureTag, "\"lig\""},
    {"font-variation-settings", "\"wght\" 400"},
    {"font-variation-settings", "\"wghtt\" 400", kBadFeatureTag, "\"wghtt\""},
    {"font-language-override", "\"TRK\""},
    {"font-language-override", "\"ENGLISH\"", kBadLanguageTag, "\"ENGLISH\""},
    {"grid-template-areas", "\"a a\" \"b c\""},
    {"grid-template-areas", "\"a.b\" \"a..b\""}, // "." runs are one cell each
    {"grid-template-areas", "\"a b\" \"c\"", kUnevenAreaRows, "\"c\""},
    {"grid-template-areas", "\"a b\" \"b a\"", kAreaNotRectangle, "a"},
    {"grid-template-areas", "\"a a\" \"a .\"", kAreaNotRectangle, "a"},
    {"grid-template-areas", "\"a#b\"", kBadAreaRow, "\"a#b\""},
    {"grid-template-areas", "\"a\" \"\"", kBadAreaRow, "\"\""},
    {"grid-template", "\"a a\" 40px \"b c\" 40px / 1fr 1fr"},
    {"grid-template", "\"a b\" 40px \"a\" 40px", kUnevenAreaRows, "\"a\""},
};

INSTANTIATE_TEST_SUITE_P(StringForms, CssValueTable, ::testing::ValuesIn(kStringFormCases));

// Properties the specifications define beside the common ones, and the
// generated content of paged media. css-tree does not know text-align-all
// and block-ellipsis.
const ValueCase kNewerCases[] = {
    {"line-height", "calc(200% + 10px)"},
    {"vertical-align", "calc(200% + 10px)"},
    {"alignment-baseline", "middle"},
    {"baseline-shift", "2px"},
    {"line-clamp", "3"},
    {"font-synthesis-small-caps", "none"},
    {"ruby-merge", "separate"},
    {"text-align-all", "center"},
    {"block-ellipsis", "no-ellipsis"},
    {"content", "leader(dotted)"},
    {"content", "\"Chapter\" leader(\". \") counter(page)"},
    {"content", "leader(dots)", kUnknownKeyword, "dots"},
};

INSTANTIATE_TEST_SUITE_P(NewerProperties, CssValueTable, ::testing::ValuesIn(kNewerCases));

// SVG 1.1's properties, which drawing programs still write into the inline
// SVG they export; css-tree knows none of the five nor the SVG 1.1 values
// of writing-mode, which vnu takes.
const ValueCase kSvg11Cases[] = {
    {"enable-background", "new 0 0 512 512"},
    {"enable-background", "accumulate"},
    {"enable-background", "new 0 0", kInvalid, ""},
    {"kerning", "auto"},
    {"glyph-orientation-horizontal", "0deg"},
    {"color-rendering", "optimizeQuality"},
    {"color-profile", "sRGB"},
    {"writing-mode", "tb"},
    {"writing-mode", "lr-tb"},
    {"writing-mode", "td", kUnknownKeyword, "td"},
};

INSTANTIATE_TEST_SUITE_P(Svg11Properties, CssValueTable, ::testing::ValuesIn(kSvg11Cases));

// SVG 1.1's values of today's properties. baseline-shift's "baseline" is
// valid, as browsers and css-tree take it. The values today's CSS dropped
// are obsolete: css-tree and vnu take the baselines and image-rendering's
// hints, which CSS Images keeps as deprecated, and call the others invalid.
const ValueCase kSvg11ValueCases[] = {
    {"baseline-shift", "baseline"},
    {"baseline-shift", "BASELINE"},
    {"baseline-shift", "baselines", kUnknownKeyword, "baselines"},
    {"display", "compact", kObsolete},
    {"display", "marker", kObsolete},
    {"display", "compacts", kUnknownKeyword, "compacts"},
    {"display", "compact marker", kUnknownKeyword, "compact"},
    {"alignment-baseline", "before-edge", kObsolete},
    {"alignment-baseline", "auto", kObsolete},
    {"dominant-baseline", "use-script", kObsolete},
    {"dominant-baseline", "text-before-edge", kObsolete},
    {"font-stretch", "narrower", kObsolete},
    {"font-stretch", "wider 50%", kUnknownKeyword, "wider"},
    {"image-rendering", "optimizeSpeed", kObsolete},
    {"fill", "#CD853F icc-color(acmecmyk, 0.11, 0.48, 0.83, 0.00)", kObsolete},
    {"stroke", "url(#g) red icc-color(p, 1)", kObsolete},
    {"stop-color", "red icc-color(p, 0.5, 1)", kObsolete},
    {"lighting-color", "currentColor icc-color(p, 1)", kObsolete},
    {"fill", "red icc-color(p)", kTooMany, "icc-color(p)"},
    {"flood-color", "icc-color(p, 1)", kInvalid},
};

INSTANTIATE_TEST_SUITE_P(Svg11Values, CssValueTable, ::testing::ValuesIn(kSvg11ValueCases));

// The basic shapes circle() and ellipse(): one radius or two, each a
// length-percentage that is not negative or a side keyword. css-tree's
// data has the radial gradients' sizes there instead, and takes
// circle(10% 20%), circle(closest-corner) and ellipse(closest-side) while
// it refuses circle(50%) (with clip-path and shape-outside), circle(50% at
// 50% 50%) and ellipse(closest-side farthest-side).
const ValueCase kShapeCases[] = {
    {"clip-path", "circle()"},
    {"clip-path", "circle(50%)"},
    {"clip-path", "circle(50% at 50% 50%)"},
    {"clip-path", "circle(at center)"},
    {"clip-path", "circle(closest-side at 10% 20%)"},
    {"clip-path", "circle(calc(50% - 1em) at right 10px bottom 5%)"},
    {"clip-path", "ellipse()"},
    {"clip-path", "ellipse(40% 50% at left)"},
    {"clip-path", "ellipse(closest-side farthest-side)"},
    {"shape-outside", "circle(50%) margin-box"},
    {"clip-path", "circle(10% 20%)", kInvalid},
    {"clip-path", "circle(-5px)", kOutOfRange, "-5px"},
    {"clip-path", "circle(closest-corner)", kUnknownKeyword, "closest-corner"},
    {"clip-path", "circle(at)", kInvalid},
    {"clip-path", "ellipse(closest-side)", kInvalid},
    {"clip-path", "ellipse(1px 2px 3px)", kInvalid},
    {"clip-path", "ellipse(10% -1px)", kOutOfRange, "-1px"},
};

INSTANTIATE_TEST_SUITE_P(BasicShapes, CssValueTable, ::testing::ValuesIn(kShapeCases));

// Relative colours: after "from <color>" the channel keywords of the
// function stand for numbers, in calc() too, but not in a colour nested in
// it. css-tree knows no channel keywords and refuses every relative row;
// with var() it does not match at all.
const ValueCase kRelativeColourCases[] = {
    {"color", "rgb(from red r g b)"},
    {"color", "rgb(from red r g b / alpha)"},
    {"color", "oklch(from var(--c) l c h / 50%)"},
    {"color", "hsl(from #0af calc(h + 30) s l)"},
    {"color", "hwb(from red h w b / 0.5)"},
    {"color", "lab(from #123 l a b)"},
    {"color", "oklab(from red l a b)"},
    {"color", "lch(from red l c calc(h + 90))"},
    {"color", "color(from red srgb r g b)"},
    {"color", "color(from red xyz x y z)"},
    {"color", "rgb(from hsl(from red h s l) r g b)"},
    {"background-color", "color-mix(in oklab, red 40%, blue)"},
    {"color", "rgb(from red r g)", kBadColour, "rgb(from red r g)"},
    {"color", "rgb(from red h s l)", kBadColour, "rgb(from red h s l)"},
    {"color", "hsl(from red r g b)", kBadColour, "hsl(from red r g b)"},
    {"color", "rgb(r g b)", kBadColour, "rgb(r g b)"},
    {"color", "rgb(from hsl(red h s l) r g b)", kBadColour, "rgb(from hsl(red h s l) r g b)"},
};

INSTANTIATE_TEST_SUITE_P(RelativeColours, CssValueTable, ::testing::ValuesIn(kRelativeColourCases));

// A name of the author's may begin with one "-": only "-vendor-..." is a
// vendor's keyword, left alone. Images are no symbols of symbols() any
// more. css-tree agrees on the grid rows; it takes no symbols() at all in
// list-style-type.
const ValueCase kMatcherCases[] = {
    {"grid-row", "33 -A0 auto", kTooMany, "auto"},
    {"grid-row", "2 -a0"},
    {"grid-row", "-A0 / span 2"},
    {"width", "calc(-infinity * 1px)"},
    {"list-style-type", "symbols(cyclic \"*\" \"x\")"},
    {"list-style-type", "symbols(fixed url(\"a.png\"))", kInvalid},
    {"list-style-type", "symbols(fixed)", kInvalid},
};

INSTANTIATE_TEST_SUITE_P(Names, CssValueTable, ::testing::ValuesIn(kMatcherCases));

// Functions whose result is known only when the page is shown: var() and
// its kin, and the author's own functions ("--name()", as Tailwind's
// preflight writes --theme()), make the whole value valid. css-tree does
// not match var() and refuses env(), attr() with type() and the author's
// functions but for the one inside calc(); a function named "--" alone or
// without the dashes is no such function, as it agrees. var() of a name
// without its dashes substitutes nothing, so the declaration is invalid;
// css-tree does not look into var().
const ValueCase kSubstitutionCases[] = {
    {"color", "var(--brand, red)"},
    {"color", "VAR( --brand)"},
    {"width", "calc(var(--w) * 2)"},
    {"color", "var(brand)", kInvalid},
    {"margin", "0 var(gap)", kInvalid},
    {"padding", "env(safe-area-inset-top) 1em"},
    {"aspect-ratio", "attr(width type(<number>)) / attr(height type(<number>))"},
    {"font-family", "--theme(--default-font-family, ui-sans-serif, sans-serif)"},
    {"font-feature-settings", "--theme( --default-font-feature-settings, normal )"},
    {"width", "calc(--double(10px) + 1em)"},
    {"color", "theme(--x)", kInvalid},
    {"width", "--(1px)", kInvalid},
};

INSTANTIATE_TEST_SUITE_P(Substitutions, CssValueTable, ::testing::ValuesIn(kSubstitutionCases));

// The descriptors of @page by their own grammar, and properties beside
// them. css-tree agrees, but for page-margin-safety, which it does not
// know, and "auto landscape", which it takes.
const ValueCase kPageCases[] = {
    {"size", "a4 landscape", kValid, "", "@page"},
    {"size", "landscape A4", kValid, "", "@page :first"},
    {"size", "8.5in 11in", kValid, "", "@page"},
    {"size", "auto", kValid, "", "@page"},
    {"page-orientation", "rotate-left", kValid, "", "@page"},
    {"marks", "crop cross", kValid, "", "@page"},
    {"bleed", "6pt", kValid, "", "@page"},
    {"page-margin-safety", "clamp", kValid, "", "@page"},
    {"margin", "1in 2cm", kValid, "", "@page"},
    {"size", "hotpink", kUnknownKeyword, "hotpink", "@page"},
    {"size", "-1cm", kOutOfRange, "-1cm", "@page"},
    {"size", "auto landscape", kTooMany, "landscape", "@page"},
    {"page-orientation", "sideways", kUnknownKeyword, "sideways", "@page"},
    {"marks", "crop crop", kTooMany, "crop", "@page"},
    {"margin", "10", kMissingUnit, "10", "@page"},
    {"font-stretch", "wider", kObsolete, "", "@page"}, // an obsolete value, not an obsolete descriptor
    {"size", "a4", kUnknownKeyword, "a4"}, // the sizing property, in a style rule
};

INSTANTIATE_TEST_SUITE_P(PageDescriptors, CssValueTable, ::testing::ValuesIn(kPageCases));

// The descriptors of @font-face and its kin by their own grammar.
// css-tree agrees, but that it knows no descriptor of @font-feature-values
// and neither format keywords nor tech() nor two ascent overrides, takes
// unicode ranges backwards or past U+10FFFF, and has no numeric ranges (so
// takes -10%, 100deg and -1 but for pad).
const ValueCase kAtRuleDescriptorCases[] = {
    {"src", "url(a.woff2) format(\"woff2\"), url(a.woff) format(\"woff\")", kValid, "", "@font-face"},
    {"src", "local(\"Inter\"), url(inter.woff2) format(woff2) tech(variations)", kValid, "", "@font-face"},
    {"src", "url(a.eot?#iefix) format(\"embedded-opentype\")", kValid, "", "@font-face"},
    {"font-weight", "100 900", kValid, "", "@font-face"},
    {"font-weight", "normal", kValid, "", "@font-face"},
    {"font-style", "oblique 10deg 20deg", kValid, "", "@font-face"},
    {"font-stretch", "75% 125%", kValid, "", "@font-face"},
    {"font-display", "swap", kValid, "", "@font-face"},
    {"unicode-range", "U+0000-00FF, U+0131, U+0152-0153", kValid, "", "@font-face"},
    {"unicode-range", "u+4??", kValid, "", "@font-face"},
    {"unicode-range", "U+1F600-1F64F, U+e000-f8ff, U+A5", kValid, "", "@font-face"},
    {"size-adjust", "90%", kValid, "", "@font-face"},
    {"ascent-override", "normal 90%", kValid, "", "@font-face"},
    {"src", "url(a.woff2) formatt(\"woff2\")", kTooMany, "formatt(\"woff2\")", "@font-face"},
    {"font-weight", "bold bolder", kUnknownKeyword, "bolder", "@font-face"},
    {"font-weight", "0", kOutOfRange, "0", "@font-face"},
    {"font-style", "oblique 100deg", kOutOfRange, "100deg", "@font-face"},
    {"font-display", "swapp", kUnknownKeyword, "swapp", "@font-face"},
    {"unicode-range", "U+00FF-0000", kInvalid, "", "@font-face"},
    {"unicode-range", "U+110000", kInvalid, "", "@font-face"},
    {"unicode-range", "U+???????", kInvalid, "", "@font-face"},
    {"unicode-range", "U+0-7F, X", kInvalid, "", "@font-face"},
    {"size-adjust", "-10%", kOutOfRange, "-10%", "@font-face"},
    {"system", "fixed 3", kValid, "", "@counter-style x"},
    {"system", "extends decimal", kValid, "", "@counter-style x"},
    {"additive-symbols", "1000 M, 900 CM", kValid, "", "@counter-style x"},
    {"range", "1 10, 20 infinite", kValid, "", "@counter-style x"},
    {"pad", "3 \"0\"", kValid, "", "@counter-style x"},
    {"system", "fixedd", kUnknownKeyword, "fixedd", "@counter-style x"},
    {"pad", "-1 \"0\"", kOutOfRange, "-1", "@counter-style x"},
    {"syntax", "'<length>'", kValid, "", "@property --x"},
    {"inherits", "false", kValid, "", "@property --x"},
    {"initial-value", "0px", kValid, "", "@property --x"},
    {"inherits", "maybe", kUnknownKeyword, "maybe", "@property --x"},
    {"navigation", "auto", kValid, "", "@view-transition"},
    {"navigation", "always", kUnknownKeyword, "always", "@view-transition"},
    {"font-display", "fallback", kValid, "", "@font-feature-values X"},
    {"font-display", "nope", kUnknownKeyword, "nope", "@font-feature-values X"},
    {"override-colors", "0 red, 1 #00f", kValid, "", "@font-palette-values --p"},
    {"base-palette", "-1", kOutOfRange, "-1", "@font-palette-values --p"},
};

INSTANTIATE_TEST_SUITE_P(AtRuleDescriptors, CssValueTable, ::testing::ValuesIn(kAtRuleDescriptorCases));

struct PlaceCase {
    const char *name;
    int32_t kind;
    std::string text;
    int id = kValid; // kValid: no message at all
    int line = 0, character = 0;
};

const std::string kPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>\n";

// Values wherever the engine checks CSS, and the CSS that keeps today's behaviour.
TEST_F(CssValues, AreCheckedInEveryPlaceOfCss)
{
    const PlaceCase rows[] = {
        {"StyleAttribute", id::kDocHtml, kPage + "</head><body>\n<p style=\"margin: 0; color: #ggg\">x</p>\n</body></html>\n",
            kBadColour, 4, 29},
        {"StyleAttributeReferences", id::kDocHtml,
            kPage + "</head><body>\n<p style=\"font-family: &quot;A B&quot;, serif\">x</p>\n</body></html>\n"},
        {"StyleElement", id::kDocHtml, kPage + "<style>\n@media screen {\n  p { margin: 10 }\n}\n</style>\n</head><body></body></html>\n",
            kMissingUnit, 5, 15},
        {"Important", id::kDocCss, "p { width: 10px !important; height: 1px ! IMPORTANT }"},
        {"ImportantAfterFault", id::kDocCss, "p {\n  width: 10 !important }", kMissingUnit, 2, 10},
        {"WideKeywords", id::kDocCss, "p { color: inherit; width: revert-layer; margin: unset; display: initial }"},
        {"WideKeywordAmongOthers", id::kDocCss, "p { margin: 0 inherit }", kUnknownKeyword, 1, 13},
        {"Var", id::kDocCss, "p { margin: var(--gap) 10; color: var(--c, #ggg); width: calc(var(--w) * 2) }"},
        {"VendorValues", id::kDocCss, "p { display: -webkit-box; width: -moz-fit-content; -webkit-transition: x y z }"},
        {"CustomProperty", id::kDocCss, ":root { --x: 10 bogus [ ]; --y: ; }"},
        {"UnknownPropertyKeepsItsMessage", id::kDocCss, "p { colr: #ggg }", 5008, 1, 5},
        {"UpperCase", id::kDocCss, "P { COLOR: RED; Margin: 0 AUTO }"},
        {"Nesting", id::kDocCss, ".a { color: red; &:hover { color: blue } .b { margin: 0 } }"},
        {"FaultInNestedRule", id::kDocCss, ".a { color: red;\n  &:hover { color: bluee } }", kUnknownKeyword, 2, 20},
        {"NestedMedia", id::kDocCss, ".a { color: red; @media (width > 600px) { color: green; } }"},
        {"NestedSupports", id::kDocCss, ".a { display: block; @supports (display: grid) { display: grid } }"},
        {"NestedContainer", id::kDocCss, ".a { @container card (min-width: 30em) { padding: 2em; .b { margin: 0 } } }"},
        {"NestedLayer", id::kDocCss, ".a { @layer base { color: red } }"},
        {"NestedGroupInNestedGroup", id::kDocCss,
            ".a { @media print { @supports (display: grid) { display: grid; &:hover { color: red } } } }"},
        {"DeclarationAfterNestedRule", id::kDocCss, ".a { @media print { color: red } color: blue; &:hover { } margin: 0 }"},
        {"FaultInNestedMedia", id::kDocCss, ".a {\n  @media print { color: bluee } }", kUnknownKeyword, 2, 25},
        {"DeclarationInTopLevelMedia", id::kDocCss, "@media print { color: red; }", 5011, 1, 16},
        {"CustomPropertyBlock", id::kDocCss, ":root { --x: { a: b; c: d }; --y: [{ }]; color: red }"},
        // A custom property's value may hold {} blocks among its other tokens.
        {"CustomPropertyBlockAmongTokens", id::kDocCss,
            ":root { --n: foo {bar} baz; --m:a{b}c{ d: e; f }g; --k: 1 {} 2; color: red }"},
        {"CustomPropertyBlockBeforeNestedRule", id::kDocCss, ".a { --n: foo {bar} baz;\n  b:hover { color: bluee } }",
            kUnknownKeyword, 2, 20},
        {"CustomPropertyBlockInStyleAttribute", id::kDocHtml,
            kPage + "</head><body>\n<p style=\"--n: foo {bar} baz; color: #ggg\">x</p>\n</body></html>\n", kBadColour, 4,
            38},
        {"PropertyValueWithBlocks", id::kDocCss, "p {\n  width: 1px {a} 2px }", kTooMany, 2, 10},
        {"BaselineShiftInSvgStyle", id::kDocHtml,
            kPage + "</head><body>\n<svg><text style=\"baseline-shift:baseline\">x</text></svg>\n</body></html>\n"},
        {"ObsoleteValueInSvgStyle", id::kDocHtml,
            kPage + "</head><body>\n<svg><g style=\"display:compact\"></g></svg>\n</body></html>\n", kObsolete, 4,
            24},
        {"Layers", id::kDocCss, "@layer base, theme;\n@layer base { p { color: red } }"},
        {"Container", id::kDocCss, ".s { container: sidebar / inline-size }\n@container sidebar (min-width: 400px) { .c { display: grid } }"},
        {"MathFunctions", id::kDocCss, "p { width: clamp(10px, 50%, 60ch); height: min(100vh, 40rem); margin: max(1em, 2%) }"},
        {"FontFaceDescriptors", id::kDocCss, "@font-face { font-family: X; font-weight: 100 900; src: url(x.woff2) format(\"woff2\") }"},
        {"Keyframes", id::kDocCss, "@keyframes fade { from { opacity: 0 } 50% { opacity: .5 } to { opacity: 1 } }"},
        {"BrokenBracketsGiveOnlyTheSyntaxMessage", id::kDocCss, "p { width: calc(1px + 2px; }", 5006, 1, 16},
    };
    for (const PlaceCase &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Message> all = messagesOf(row.text, row.kind);
        std::vector<Message> css;
        for (const Message &m : all) {
            if (m.id > 5000 && m.id < 5100)
                css.push_back(m);
        }
        if (row.id == kValid) {
            EXPECT_TRUE(css.empty()) << dump(all);
            continue;
        }
        ASSERT_EQ(css.size(), 1u) << dump(all);
        EXPECT_EQ(css.front().id, row.id) << dump(all);
        EXPECT_EQ(css.front().line, row.line) << dump(all);
        EXPECT_EQ(css.front().character, row.character) << dump(all);
    }
}

struct FloodCase {
    const char *name;
    std::string sheet;
    int id;        // the one message of the sheet
    int character; // where it stands on line 1
    int kind = id::kMsgKindError;
};

std::string repeated(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A hostile value gives one message, never one per bracket; a value past the
// matcher's limits gets a note that it was not checked, unless it would not
// have been checked anyway.
TEST_F(CssValues, HostileValuesGiveOneMessage)
{
    const FloodCase rows[] = {
        {"UnclosedParentheses", "p { width: calc" + std::string(10000, '(') + "1px }", 5006, 16},
        {"UnclosedMixedBrackets", "p { width: " + repeated("([", 5000) + " }", 5006, 12},
        {"StrayParentheses", "p { width: 1px" + std::string(10000, ')') + " }", 5005, 15},
        {"TooLong", "p { font-family: " + repeated("a, ", 3000) + "serif }", kNotChecked, 18, id::kMsgKindMessage},
        {"TooDeep", "p { width: calc" + std::string(40, '(') + "1px" + std::string(40, ')') + " }", kNotChecked, 12,
            id::kMsgKindMessage},
        {"TooLongWithVar", "p { margin: " + repeated("1px ", 5000) + "var(--x) }", 0, 0},
        {"TooDeepAndUnclosed", "p { width: calc" + std::string(40, '(') + "1px" + std::string(39, ')') + " }", 5006, 16},
        {"BracketsAndBlocksInValue", "p { width: " + repeated("([{", 3333) + "1px" + repeated("}])", 3333) + " }",
            kNotChecked, 12, id::kMsgKindMessage},
        {"BracketsAndBlocksBeforeBlock", repeated("([{", 3333) + repeated("}])", 3333), 5011, 1},
        {"BlockInValue", "p { width: ({1px}) }", kInvalid, 12},
        {"BlockAsValue", "p { width: {1px} }", kInvalid, 12},
        {"UnclosedRules", repeated("a { ", 3333), 5004, 3},
        {"UnclosedBracketInValueBlock", "p { width: {(1px} }", 5006, 13},
        {"CustomPropertyOfBlocks", "p { --n: foo " + repeated("{bar} baz ", 5000) + "}", 0, 0},
        {"ValueOfBlocks", "p { width: " + repeated("{bar}", 5000) + " }", kNotChecked, 12, id::kMsgKindMessage},
        {"ValueOfBlocksAfterAToken", "p { width: foo " + repeated("{bar} baz ", 5000) + "}", kNotChecked, 12,
            id::kMsgKindMessage},
    };
    for (const FloodCase &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Message> all = messagesOf(row.sheet, id::kDocCss);
        if (row.id == 0) {
            EXPECT_TRUE(all.empty()) << dump(all);
            continue;
        }
        ASSERT_EQ(all.size(), 1u) << dump(all);
        EXPECT_EQ(all.front().id, row.id);
        EXPECT_EQ(all.front().kind, row.kind);
        EXPECT_EQ(all.front().line, 1);
        EXPECT_EQ(all.front().character, row.character);
    }
}

struct RepeatCase {
    const char *name;
    std::string sheet;
    std::vector<int> warned; // the lines of the repeats warned about
};

// A property set again right after itself in another form is a fallback
// for older browsers: a vendor's value or property, a plain value before
// var() or env(), a function or keyword the first lacks. The same form
// again, or a repeat with a declaration or rule between, is warned about.
TEST_F(CssValues, RepeatsInAnotherFormRightAfterAreFallbacks)
{
    const RepeatCase rows[] = {
        {"VendorValue", "p {\n  position: -webkit-sticky;\n  position: sticky }", {}},
        {"PlainBeforeVar", "p {\n  color: #fff;\n  color: var(--x) }", {}},
        {"PlainBeforeEnv", "p {\n  padding-top: 10px;\n  padding-top: env(safe-area-inset-top) }", {}},
        {"OlderSyntax", "abbr {\n  text-decoration: underline;\n  text-decoration: underline dotted }", {}},
        {"FunctionFallback", "p {\n  background: #e6f3ff;\n  background: rgba(114, 159, 207, 0.1) }", {}},
        {"VendorPropertyBetween",
            "abbr {\n  text-decoration: underline;\n  -webkit-text-decoration: underline dotted;\n"
            "  text-decoration: underline dotted }",
            {}},
        {"VendorPairs",
            "p {\n  -webkit-animation-delay: 1s;\n  animation-delay: 1s;\n  -webkit-animation-delay: var(--d);\n"
            "  animation-delay: var(--d) }",
            {}},
        {"ThreeForms", "p {\n  display: -webkit-box;\n  display: -ms-flexbox;\n  display: flex }", {}},
        {"SameValue", "p {\n  display: block;\n  display: block }", {3}},
        {"SameFormOtherNumbers", "p {\n  margin: 10px 0;\n  MARGIN: 20px 1px }", {3}},
        {"OnlyImportant", "p {\n  color: red;\n  color: RED !important }", {3}},
        {"DeclarationBetween", "p {\n  color: #fff;\n  margin: 0;\n  color: var(--x) }", {4}},
        {"RuleBetween", ".a {\n  color: #fff;\n  &:hover { margin: 0 }\n  color: var(--x) }", {4}},
        {"AtRuleBetween", ".a {\n  color: #fff;\n  @media print { margin: 0 }\n  color: var(--x) }", {4}},
        {"SameVendorValue", "p {\n  display: -webkit-box;\n  display: -webkit-box }", {3}},
    };
    for (const RepeatCase &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Message> all = messagesOf(row.sheet, id::kDocCss);
        std::vector<int> warned;
        for (const Message &m : all) {
            EXPECT_EQ(m.id, 5009) << dump(all);
            EXPECT_EQ(m.kind, id::kMsgKindWarning);
            warned.push_back(m.line);
        }
        EXPECT_EQ(warned, row.warned) << dump(all);
    }
}

// The style sheets Debian ships with the Python documentation are valid CSS.
TEST_F(CssValues, PythonDocStyleSheetsGetNoValueMessage)
{
    const QDir folder(QStringLiteral("/usr/share/doc/python3/html/_static"));
    const QStringList sheets = folder.entryList({QStringLiteral("*.css")}, QDir::Files);
    if (sheets.isEmpty())
        GTEST_SKIP() << "python3-doc is not installed";
    for (const QString &name : sheets) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const std::vector<Message> all = messagesOf(bytes.toStdString(), id::kDocCss);
        for (const Message &m : all)
            EXPECT_TRUE(m.id < kInvalid || m.id > kAreaNotRectangle) << name.toStdString() << "\n" << dump(all);
    }
}

} // namespace
} // namespace qxtest
