// The engine's own CSS and script checks: faults found with the right id,
// line and character, valid input left alone, embedded style and script.
#include "check_test_util.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace checktest;

namespace {

// One row of the table that drives OwnChecks. The rows are filled by position in braces, so moving
// or inserting a field here means changing every row below.
struct FaultCase {
    // Becomes the last part of the test's name, as in Css/OwnChecks.FindTheFaultAtItsPlace/Valid.
    // It must be unique within its suite and hold only letters, digits and underscores, or
    // GoogleTest refuses it. "Valid" can stand in both suites because their prefixes differ.
    const char *name;
    int kind; // kKindCss or kKindJavaScript
    // UTF-8 bytes; check() turns them into UTF-16 before the engine sees them.
    std::string text;
    OwnMessage expected; // OwnMessage::TooManyMessages: no message at all
    // Line and character both count from 1. Rows that expect no message put 0 in both, and the
    // test returns before it would read them.
    int line;
    int character;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. It makes a failing row print its name instead of a byte dump of the struct.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// Carries no state of its own; it only ties the row type to the test body. The Css and JavaScript
// suites below both run that one body, so a change to it affects both languages.
class OwnChecks : public ::testing::TestWithParam<FaultCase> { };

// Runs a single row through check() and demands the complete answer: either no message, or exactly
// one with the expected id, place and group. A second message that merely follows from the first
// fault therefore fails the row, which keeps the checks from reporting one mistake twice.
TEST_P(OwnChecks, FindTheFaultAtItsPlace)
{
    const FaultCase &c = GetParam();
    const CheckResult result = check(c.text, c.kind);
    // Comes before the look at the messages, because a check that failed and so reported nothing
    // would otherwise pass as a valid row.
    ASSERT_FALSE(result.failed);
    // The id serves as a marker for "nothing expected" here, so no row can use this table to
    // expect that message itself.
    if (c.expected == OwnMessage::TooManyMessages) {
        EXPECT_TRUE(result.messages.empty()) << dump(result);
        return;
    }
    // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here
    // when nothing was reported. The dump shows what came instead.
    ASSERT_EQ(result.messages.size(), 1u) << dump(result);
    const CheckMessage &m = result.messages.front();
    // Messages carry a plain int id while the rows hold the enum, hence the cast. From here on
    // EXPECT is enough, and a row that is wrong in several ways shows all of them in one run.
    EXPECT_EQ(m.id, static_cast<int>(c.expected)) << dump(result);
    EXPECT_EQ(m.line, c.line) << dump(result);
    EXPECT_EQ(m.character, c.character) << dump(result);
    // Compares the whole mask and not a single bit: a CSS message belongs to the styles group and
    // nothing else, and a script message has no group bit set.
    EXPECT_EQ(m.groupBits, c.kind == kKindCss ? kGroupStyles : 0u);
}

// Short name for the marker that the test body compares against. Both must keep the same value, or
// rows with valid text would be taken for rows that expect a message.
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
        FaultCase{"Duplicate", kKindCss, "p { color: red;\n\tcolor: red }", OwnMessage::CssDuplicateProperty, 2, 2},
        FaultCase{"DuplicateInOtherCase", kKindCss, "p { Color: red;\n\tcOLOR: Red }", OwnMessage::CssDuplicateProperty,
            2, 2},
        FaultCase{"DuplicateVendor", kKindCss, "p { -moz-x: 1; -moz-y: 1;\n\t-MOZ-X: 2 }", OwnMessage::CssDuplicateProperty,
            2, 2},
        FaultCase{"SameNameInOtherBlocks", kKindCss, "p { color: red }\na { color: red }", kNone, 0, 0},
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
        // css-tree knows neither @custom-media nor @function, which Media Queries 5
        // and CSS Functions define, and agrees on the rest.
        FaultCase{"KnownAtRules", kKindCss,
            "@layer a, b;\n@container x (min-width: 1px) { }\n@scope (.a) { }\n@starting-style { }\n"
            "@namespace svg url(x);\n@page { @top-left { content: 'x' } }\n@custom-media --m (width > 1px);\n"
            "@position-try --p { top: 0 }\n@VIEW-TRANSITION { navigation: auto }\n@function --f() { result: 1 }\n"
            "@-moz-document url-prefix() { a { color: red } }\n@-ms-viewport { width: device-width }",
            kNone, 0, 0},
        FaultCase{"UnknownAtRule", kKindCss, "a { color: red }\n@mediaa screen { a { color: red } }",
            OwnMessage::CssUnknownAtRule, 2, 1},
        FaultCase{"UnknownStatementAtRule", kKindCss, "@improt url(a.css);\na { color: red }",
            OwnMessage::CssUnknownAtRule, 1, 1},
        FaultCase{"UnknownAtRuleAtTheEnd", kKindCss, "a { color: red }\n@tailwind utilities", OwnMessage::CssUnknownAtRule,
            2, 1},
        FaultCase{"UnknownNestedAtRule", kKindCss, ".a {\n  @medai print { color: red } }", OwnMessage::CssUnknownAtRule,
            2, 3},
        // css-tree does not look at where an @import stands.
        FaultCase{"ImportsFirst", kKindCss,
            "@charset \"utf-8\";\n@layer base;\n@import url(a.css) layer(base);\n@import 'b.css' screen;\n"
            "@namespace svg url(x);\na { color: red }",
            kNone, 0, 0},
        FaultCase{"ImportAfterRule", kKindCss, "a { color: red }\n@IMPORT url(b.css);", OwnMessage::CssImportNotFirst, 2,
            1},
        FaultCase{"ImportAfterLayerBlock", kKindCss, "@layer base { a { color: red } }\n@import 'b.css';",
            OwnMessage::CssImportNotFirst, 2, 1},
        FaultCase{"ImportAfterNamespace", kKindCss, "@namespace svg url(x);\n@import 'b.css';",
            OwnMessage::CssImportNotFirst, 2, 1},
        FaultCase{"ImportInMedia", kKindCss, "@media print {\n  @import 'a.css'; }", OwnMessage::CssImportNotFirst, 2, 3},
        // The queries of @media, @container and @import. css-tree finds only the
        // broken grammar ("and and", "and or"); a length without its unit, a
        // keyword a feature does not take and the deprecated device features it
        // takes, which Media Queries make the query "not all" or forbid.
        FaultCase{"ModernQueries", kKindCss,
            "@import url(a.css) layer(x) supports(display: grid) screen and (min-width: 600px);\n"
            "@media (400px <= width < 800px) and (orientation: landscape), print {}\n"
            "@media only screen and (-webkit-min-device-pixel-ratio: 2), (min-resolution: 2dppx) {}\n"
            "@media not all and (monochrome), (--narrow) {}\n"
            "@container card (width > 400px) and style(--x: 1) {}\n@container not (width < 20rem) {}\n"
            ".a { @media (prefers-reduced-motion: reduce) { color: red } }",
            kNone, 0, 0},
        FaultCase{"MediaLengthWithoutUnit", kKindCss, "@media (min-width: 600) { a { color: red } }",
            OwnMessage::CssBadMediaQuery, 1, 8},
        FaultCase{"MediaAndAnd", kKindCss, "@media screen and and (min-width: 1px) {}", OwnMessage::CssBadMediaQuery, 1,
            8},
        FaultCase{"MediaUnknownKeyword", kKindCss, "a { color: red }\n@media (prefers-color-scheme: darkk) {}",
            OwnMessage::CssBadMediaQuery, 2, 8},
        FaultCase{"MediaDeviceWidth", kKindCss, "@media (max-device-width: 480px) {}", OwnMessage::CssBadMediaQuery, 1,
            8},
        FaultCase{"NestedMedia", kKindCss, ".a {\n  @media (width >= 600) { color: red } }",
            OwnMessage::CssBadMediaQuery, 2, 10},
        FaultCase{"ContainerLengthWithoutUnit", kKindCss, "@container card (min-width: 400) {}",
            OwnMessage::CssBadMediaQuery, 1, 12},
        FaultCase{"ImportMedia", kKindCss, "@import url(a.css) layer(x) supports(display: grid) screen and or (x);",
            OwnMessage::CssBadMediaQuery, 1, 53},
        // The preludes of @layer, @property, @keyframes and of keyframes.
        // css-tree agrees on "a b", "a,", "a. b", "x" and "0%,", but takes a
        // list of layers before a block, a CSS-wide keyword as a layer name,
        // a @keyframes without a name or named "none", and any keyframe
        // selector the parser reads.
        FaultCase{"GoodPreludes", kKindCss,
            "@layer reset, base, components.buttons;\n@layer { a { color: red } }\n@layer base.inner { }\n"
            "@property --x { syntax: '*'; inherits: false; }\n"
            "@keyframes fade { from { opacity: 0 } 50%, 75% { opacity: .5 } TO { opacity: 1 } }\n"
            "@keyframes \"my anim\" { entry 0% { opacity: 0 } exit 100% { opacity: 1 } }\n"
            "@-webkit-keyframes k { 0% { top: 0 } }\n@media print { @keyframes k2 { from { top: 0 } } }",
            kNone, 0, 0},
        FaultCase{"LayerWithoutComma", kKindCss, "@layer a b;", OwnMessage::CssBadPrelude, 1, 8},
        FaultCase{"LayerListWithBlock", kKindCss, "@layer a, b { a { color: red } }", OwnMessage::CssBadPrelude, 1, 8},
        FaultCase{"LayerTrailingComma", kKindCss, "@layer a,;", OwnMessage::CssBadPrelude, 1, 8},
        FaultCase{"LayerSpaceAtDot", kKindCss, "@layer a. b;", OwnMessage::CssBadPrelude, 1, 8},
        FaultCase{"LayerCssWideKeyword", kKindCss, "@layer initial;", OwnMessage::CssBadPrelude, 1, 8},
        FaultCase{"PropertyWithoutDashes", kKindCss, "@property x { syntax: '*'; inherits: false; }",
            OwnMessage::CssBadPrelude, 1, 11},
        FaultCase{"KeyframesWithoutName", kKindCss, "@keyframes { from { opacity: 0 } }", OwnMessage::CssBadPrelude, 1,
            1},
        FaultCase{"KeyframesNamedNone", kKindCss, "@keyframes none { from { opacity: 0 } }",
            OwnMessage::CssBadPrelude, 1, 12},
        FaultCase{"KeyframeMisspelt", kKindCss, "@keyframes k {\n  form { opacity: 0 } }", OwnMessage::CssBadPrelude, 2,
            3},
        FaultCase{"KeyframePastHundred", kKindCss, "@keyframes k { 0% { opacity: 0 } 150% { opacity: 1 } }",
            OwnMessage::CssBadPrelude, 1, 34},
        FaultCase{"KeyframeWithoutPercent", kKindCss, "@keyframes k { 50 { opacity: 0 } }",
            OwnMessage::CssBadPrelude, 1, 16},
        FaultCase{"KeyframeTrailingComma", kKindCss, "@keyframes k { 0%, { opacity: 0 } }",
            OwnMessage::CssBadPrelude, 1, 16},
        // A registration needs syntax and inherits, and an initial value but
        // for the universal syntax; css-tree does not look.
        FaultCase{"WholeRegistrations", kKindCss,
            "@property --a { syntax: '<angle>'; inherits: false; initial-value: 0deg; }\n"
            "@property --b { syntax: '*'; inherits: true }\n@property --c { SYNTAX: \"*\"; inherits: false; }",
            kNone, 0, 0},
        FaultCase{"RegistrationWithoutInherits", kKindCss,
            "a { color: red }\n@property --c { syntax: '<length>'; initial-value: 0px; }",
            OwnMessage::CssMissingDescriptor, 2, 1},
        FaultCase{"RegistrationWithoutSyntax", kKindCss, "@property --d { inherits: false; initial-value: 0px; }",
            OwnMessage::CssMissingDescriptor, 1, 1},
        FaultCase{"RegistrationWithoutInitialValue", kKindCss, "@property --e { syntax: '<color>'; inherits: false }",
            OwnMessage::CssMissingDescriptor, 1, 1},
        // Selectors: css-tree's parser takes any pseudo name and lone
        // combinators, and finds only the empty selectors of a list; Selectors
        // make a selector with an unknown pseudo-class invalid.
        FaultCase{"GoodSelectors", kKindCss,
            ".a:has(> img, + .x), .card:is(:hover, :focus-visible) { color: red }\n"
            ".card { > p { margin: 0 } + .x { color: red } & .t, .dark & { color: red } }\n"
            ".sm\\:flex:hover, .w-1\\/2, a:before, p:first-line, a:Hover, b::BEFORE { color: red }\n"
            "::-webkit-scrollbar-thumb:vertical:hover, ::-moz-selection, :-ms-input-placeholder { color: red }\n"
            "[data-x=\"a:b\"], a[href^='http:'], svg|rect, *|* { color: red }\n"
            "li:nth-child(2n + 1 of .v), :lang(en, fr), :dir(rtl), :host(.x), ::slotted(span),\n"
            "::part(l) { color: red }\n"
            "::view-transition-old(root), ::highlight(s), :state(on), :popover-open, :open, ::backdrop { color: red }\n"
            "@media print { .x:not(:focus):not(:active), :where(ul, ol)[role=list] { color: red } }",
            kNone, 0, 0},
        FaultCase{"UnknownPseudoClass", kKindCss, "a { color: red }\n.a:hovr { color: red }",
            OwnMessage::CssUnknownPseudo, 2, 3},
        FaultCase{"UnknownPseudoElement", kKindCss, ".a::befor { color: red }", OwnMessage::CssUnknownPseudo, 1, 3},
        FaultCase{"PseudoClassAsElement", kKindCss, ".a::hover { color: red }", OwnMessage::CssUnknownPseudo, 1, 3},
        FaultCase{"UnknownPseudoInIs", kKindCss, ".a:is(.b, :focs) { color: red }", OwnMessage::CssUnknownPseudo, 1,
            11},
        FaultCase{"UnknownPseudoNested", kKindCss, ".a {\n  &:hovr { color: red } }", OwnMessage::CssUnknownPseudo, 2,
            4},
        FaultCase{"NewElementWithOneColon", kKindCss, "a:selection { color: red }", OwnMessage::CssBadSelector, 1, 2},
        FaultCase{"TwoCombinators", kKindCss, ".a > > .b { color: red }", OwnMessage::CssBadSelector, 1, 6},
        FaultCase{"TrailingComma", kKindCss, ".a, { color: red }", OwnMessage::CssBadSelector, 1, 4},
        FaultCase{"DoubleComma", kKindCss, ".a,, .b { color: red }", OwnMessage::CssBadSelector, 1, 4},
        FaultCase{"TopLevelRelative", kKindCss, "> .a { color: red }", OwnMessage::CssBadSelector, 1, 1},
        FaultCase{"TrailingCombinator", kKindCss, ".a + { color: red }", OwnMessage::CssBadSelector, 1, 5},
        // The An+B of :nth-*(): css-tree agrees but that it takes "of" in
        // :nth-of-type(), which Selectors give only the child ones.
        FaultCase{"GoodNth", kKindCss,
            "li:nth-child(2n + 1), li:nth-child(-n+3), li:NTH-CHILD(Odd), li:nth-of-type(even), li:nth-child(+5),\n"
            "li:nth-child(n), li:nth-child(-2n-1), li:nth-last-child( 3n - 2 ), li:nth-child(n-1), li:nth-child(N),\n"
            "li:nth-child(2n + 1 of .v, .w) { color: red }",
            kNone, 0, 0},
        FaultCase{"NthSignWithoutNumber", kKindCss, "li:nth-child(2n+) { color: red }", OwnMessage::CssBadSelector, 1,
            14},
        FaultCase{"NthSpaceAfterSign", kKindCss, "li:nth-child(+ 2n) { color: red }", OwnMessage::CssBadSelector, 1,
            14},
        FaultCase{"NthWord", kKindCss, "li:nth-child(first) { color: red }", OwnMessage::CssBadSelector, 1, 14},
        FaultCase{"NthTwoOffsets", kKindCss, "li:nth-child(2n+1+1) { color: red }", OwnMessage::CssBadSelector, 1, 18},
        FaultCase{"NthOfTypeWithOf", kKindCss, "li:nth-of-type(2n of .x) { color: red }", OwnMessage::CssBadSelector, 1,
            19},
        FaultCase{"UnknownPseudoAfterOf", kKindCss, "li:nth-child(2n+1 of :hovr) { color: red }",
            OwnMessage::CssUnknownPseudo, 1, 22},
        // A descriptor is no property: css-tree agrees, but that it takes no
        // property (margin) in @page.
        FaultCase{"DescriptorsInTheirRules", kKindCss,
            "@page { size: A4; margin: 1cm }\n"
            "@font-face { font-family: X; src: url(x.woff2); unicode-range: U+0-7F }",
            kNone, 0, 0},
        FaultCase{"DescriptorInStyleRule", kKindCss, ".a {\n  unicode-range: U+0-7F; }", OwnMessage::CssUnknownProperty,
            2, 3},
        FaultCase{"DescriptorInNestedRule", kKindCss, ".a { .b {\n  src: url(x.woff2) } }",
            OwnMessage::CssUnknownProperty, 2, 3},
        FaultCase{"UnclosedMediaSaidOnce", kKindCss, "@media (width >= 600px { a { color: red } }",
            OwnMessage::CssMissingClose, 1, 8},
        FaultCase{"SemicolonsInIf", kKindCss,
            "a { color: if(style(--dark: 1): white; else: black); width: 1px }\nb { color: IF(media(print): red;) }",
            kNone, 0, 0},
        FaultCase{"UnclosedIf", kKindCss, "a { color: if(style(--x: 1): red; else: blue; }\nb { color: red }",
            OwnMessage::CssMissingClose, 1, 14},
        FaultCase{"SemicolonInOtherFunction", kKindCss, "a { width: gif(1px; color: red }", OwnMessage::CssMissingClose,
            1, 15},
        FaultCase{"OwnFeatureValueNames", kKindCss,
            "@font-feature-values Font One {\n  font-display: swap;\n  @styleset { nice-style: 12; }\n"
            "  @swash { fancy: 1 } @character-variant { alt-g: 3 2 }\n}",
            kNone, 0, 0},
        FaultCase{"FeatureValuesTakeNoOtherNames", kKindCss, "@font-feature-values X {\n  fancy: 1; }",
            OwnMessage::CssNotADescriptor, 2, 3},
        FaultCase{"NotAFontFaceDescriptor", kKindCss,
            "@font-face {\n  font-family: X;\n  text-rendering: optimizeLegibility;\n}", OwnMessage::CssNotADescriptor,
            3, 3},
        FaultCase{"TypoInFontFace", kKindCss, "@font-face { font-dispay: swap }", OwnMessage::CssNotADescriptor, 1, 14},
        FaultCase{"NotAPropertyDescriptor", kKindCss,
            "@property --x {\n  syntax: '<length>'; inherits: false; initial-value: 0px;\n  color: red }",
            OwnMessage::CssNotADescriptor, 3, 3},
        FaultCase{"FontFaceInMedia", kKindCss, "@media print {\n  @font-face {\n    font-kerning: normal } }",
            OwnMessage::CssNotADescriptor, 3, 5},
        // CSS Fonts 3 gave @font-face a font-variant descriptor; CSS Fonts 4 took it out.
        FaultCase{"ObsoleteFontFaceDescriptor", kKindCss,
            "@font-face {\n  font-family: X;\n  font-variant: small-caps oldstyle-nums;\n}",
            OwnMessage::CssObsoleteDescriptor, 3, 3},
        FaultCase{"ObsoleteFontFaceDescriptorInMedia", kKindCss,
            "@media print {\n  @font-face {\n    font-variant: normal } }", OwnMessage::CssObsoleteDescriptor, 3, 5},
        // Its value is held against the older grammar, which had no emoji.
        FaultCase{"ObsoleteFontFaceDescriptorBadValue", kKindCss, "@font-face {\n  font-variant: emoji }",
            OwnMessage::CssValueUnknownKeyword, 2, 17},
        FaultCase{"FontVariantIsStillAProperty", kKindCss, "p {\n  font-variant: small-caps emoji }", kNone, 0, 0},
        FaultCase{"FontFaceValueInMedia", kKindCss, "@media print {\n  @font-face {\n    font-display: swapp } }",
            OwnMessage::CssValueUnknownKeyword, 3, 19},
        FaultCase{"FontFaceTakesVendorsAndLegacyNames", kKindCss,
            "@font-face { font-family: X; font-stretch: 75% 125%; -webkit-font-smoothing: antialiased }", kNone, 0, 0},
        FaultCase{"PageTakesProperties", kKindCss, "@page :first { margin: 1in; size: A4 landscape; color: red }", kNone,
            0, 0},
        FaultCase{"NonAsciiBeforeFault", kKindCss, "/* \xF0\x9F\x98\x80 */ p { colr: red }",
            OwnMessage::CssUnknownProperty, 1, 14}),
    [](const auto &info) { return std::string(info.param.name); });

// The compiler stops at the first syntax error; it stands where the compiler found it.
INSTANTIATE_TEST_SUITE_P(JavaScript, OwnChecks,
    ::testing::Values(FaultCase{"Valid", kKindJavaScript,
                          "#!/usr/bin/env node\nconst re = /[/}]+\\//g; let d = a / b / c;\n"
                          "const t = `x ${ {a: `inner ${1}`}.a } y`;\nfunction g() { if (x) { return /re/.test(s); } }\n"
                          "// } unbalanced in a comment\n/* ( */ s = 'it\\'s'; o = {\"k\": [1, 2]};\n"
                          "x = a++ / 2; y = (1) / 2; z = [1] / 2;\n<!-- old hiding\n--> too\n"
                          "class A { #p = 1; static { } m() { return this.#p ?? a?.b; } }\n",
                          kNone, 0, 0},
        FaultCase{"ModuleFile", kKindJavaScript, "import x from './a.js';\nexport const y = await x;\n", kNone, 0, 0},
        FaultCase{"MissingExpression", kKindJavaScript, "var a = 1;\nvar qx = ;", OwnMessage::JsSyntaxError, 2, 10},
        FaultCase{"UnclosedBrace", kKindJavaScript, "function f() {\n  if (x) {\n  }\n", OwnMessage::JsSyntaxError, 4, 1},
        FaultCase{"InInnerFunction", kKindJavaScript, "function f() {\n  return function () { return 1 +; };\n}\n",
            OwnMessage::JsSyntaxError, 2, 34},
        FaultCase{"StrayParen", kKindJavaScript, "f(1));", OwnMessage::JsSyntaxError, 1, 5},
        FaultCase{"Mismatch", kKindJavaScript, "a = [1, 2);", OwnMessage::JsSyntaxError, 1, 10},
        FaultCase{"UnclosedString", kKindJavaScript, "s = \"abc;\nt = 1;", OwnMessage::JsSyntaxError, 1, 10},
        FaultCase{"UnclosedTemplate", kKindJavaScript, "s = `abc\n def", OwnMessage::JsSyntaxError, 2, 5},
        FaultCase{"UnclosedRegex", kKindJavaScript, "r = /abc\n", OwnMessage::JsSyntaxError, 1, 9},
        FaultCase{"UnclosedComment", kKindJavaScript, "x = 1; /* open", OwnMessage::JsSyntaxError, 1, 15},
        FaultCase{"ModuleSyntaxError", kKindJavaScript, "import x from './a.js';\nexport const = 1;",
            OwnMessage::JsSyntaxError, 2, 14},
        FaultCase{"CrLfAndLineSeparator", kKindJavaScript, "a = 1;\r\nb = 2;\xE2\x80\xA8" "c = ;",
            OwnMessage::JsSyntaxError, 2, 12},
        FaultCase{
            "AfterTabAndEmoji", kKindJavaScript, "\t'\xF0\x9F\x98\x80'; f(]", OwnMessage::JsSyntaxError, 1, 10}),
    [](const auto &info) { return std::string(info.param.name); });

// A block of thousands of distinct names still finds the one repeat, and
// only that one.
TEST(CssDuplicates, FoundAmongManyDistinctNames)
{
    std::string css = "p {\n";
    // The names begin with a hyphen and a vendor-like prefix, so they draw no message about
    // unknown properties. Plain invented names would give thousands of those and bury the one
    // message wanted here.
    for (int i = 0; i < 5000; ++i)
        css += "-x-name" + std::to_string(i) + ": 1;\n";
    // The same name as number 4711 in other letters, so the lookup has to ignore case at this size
    // too. The other 4999 names must not be mistaken for it, although many share long beginnings.
    css += "-X-NAME4711: 2 }";
    const CheckResult result = check(css, kKindCss);
    // Stops the test unless there is exactly one message, since the lines below read front().
    ASSERT_EQ(result.messages.size(), 1u) << dump(result);
    EXPECT_EQ(result.messages.front().id, static_cast<int>(OwnMessage::CssDuplicateProperty));
    EXPECT_EQ(result.messages.front().line, 5002);
}

// Pins the whole wording, from the engine's own lead-in to the compiler's reason and the closing
// full stop. The table above looks only at ids and places, so a changed text would go unnoticed
// there.
TEST(ScriptSyntax, MessageSaysWhatIsWrong)
{
    const CheckResult result = check("var qx = ;", kKindJavaScript);
    const CheckMessage *m = findId(result, static_cast<int>(OwnMessage::JsSyntaxError));
    // Ends the test before the pointer is used, and shows what was reported instead.
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->kind, MessageKind::Error);
    EXPECT_EQ(qxtest::u8(m->text), "Syntax error in the script: expected expression, got ';'.");
}

// Each thread has a compiler of its own, whose built-in code comes from the
// first: threads starting at once get the answers one thread gets.
TEST(ScriptSyntax, ThreadsStartingTogetherAnswerAsOneThread)
{
    // Valid and faulty scripts are mixed, classic and module, so a thread that mixes up its state
    // can go wrong in either direction. The second entry must stay the one with the missing
    // expression, because expected[1] is examined by its position further down.
    const std::vector<std::string> scripts = {
        "var a = [1, 2].map(x => x * 2); class B { static #c = 1; }", "var qx = ;", "f(1));",
        "import x from './a.js';\nexport const = 1;", "async function f() { for await (const x of y) {} }"};
    constexpr int kThreads = 8;
    // One list per thread, created before the threads start. Each thread appends only to its own
    // element and the outer vector never changes size, so no lock is needed. Growing the outer
    // vector inside the loop would move elements that other threads are writing to.
    std::vector<std::vector<std::string>> answers(kThreads);
    // A starting gate. It begins at the number of threads, and each thread takes one off and then
    // waits for zero, so none begins checking before the last has arrived. The count must equal
    // the number of threads started: with one too few, the others would wait for ever.
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference, which holds because the threads are joined before these
        // variables go out of scope.
        threads.emplace_back([&, t] {
            // The decrement sits in the loop's first clause, so it happens once per thread; the
            // condition then only reads the counter.
            for (--waiting; waiting > 0;)
                std::this_thread::yield();
            // The first round falls in the crowded start; the later ones show that the answers
            // stay the same when a thread checks again after both valid and faulty scripts.
            for (int round = 0; round < 3; ++round)
                for (const std::string &script : scripts)
                    answers[t].push_back(dump(check(script, kKindJavaScript)));
        });
    }
    // Joining comes before any reading of answers. It is what makes the threads' writes visible
    // here and keeps the reads below from racing with them.
    for (std::thread &thread : threads)
        thread.join();
    // The reference answers are worked out only after the threads are done. Run earlier, they
    // would let this test's main thread set up its compiler first, and the simultaneous start
    // would no longer be put to the test.
    std::vector<std::string> expected;
    for (const std::string &script : scripts)
        expected.push_back(dump(check(script, kKindJavaScript)));
    // Guards against an empty agreement: if no script gave any message at all, the dumps would all
    // be empty and every comparison below would still pass.
    EXPECT_NE(expected[1].find("expected expression"), std::string::npos) << expected[1];
    for (int t = 0; t < kThreads; ++t) {
        // Three rounds of five scripts make 15 answers per thread. An ASSERT, because a thread
        // that fell short would otherwise be compared on fewer answers without anyone noticing.
        ASSERT_EQ(answers[t].size(), 3 * scripts.size());
        // Answers lie round after round in script order, so the remainder picks the script. With
        // five scripts, i = 7 is the third script of the second round and is held against
        // expected[2]. The dumps include place, kind and id, so more than the text has to agree.
        for (size_t i = 0; i < answers[t].size(); ++i)
            EXPECT_EQ(answers[t][i], expected[i % scripts.size()]) << "thread " << t << ", script " << i;
    }
}

// Generators' search indexes and data files are one large JSON value given
// to a call or a name. Whatever their size, their verdict and message are the
// compiler's on the same script made small.
TEST(ScriptSyntax, LargeDataScriptsAnswerAsSmallOnes)
{
    // A script in two halves. The generated array goes between head and tail, so the same script
    // can be built in a small and a large size.
    struct Row {
        const char *name;
        std::string head, tail;
        // Whether a syntax error is due, at either size.
        bool fault;
    };
    const Row rows[] = {
        {"Call", "Search.setIndex({\"docnames\": ", "});\n", false},
        {"Variable", "var searchData =\n", ";", false},
        {"ConstWithoutSemicolon", "const index = {\"a\": ", "}\n", false},
        {"Property", "window.data = ", ";", false},
        {"NotJsonButScript", "var x = [,", ", 'quoted', /* c */ 1];", false},
        {"ProtoTwice", "var x = {\"__proto__\": 1, \"\\u005f_proto__\": 2, \"k\": ", "};", true},
        {"ProtoOnceEachInTwoObjects", "var x = [{\"__proto__\": 1}, {\"__proto__\": ", "}];", false},
        {"ReservedName", "var if = ", ";", true},
        {"ReservedCallee", "class(", ");", true},
        {"Unclosed", "Search.setIndex({\"a\": ", ";", true},
        {"NoJsonInside", "f({\"a\": 1 2, \"b\": ", "});", true},
        {"MoreAfter", "var a = ", "; b(", true},
    };
    // Builds an array of rising numbers: payload(3) gives "[0,1,2]". payload(30000) comes to
    // 168891 characters, made of 138890 digits, 29999 commas and the two brackets. The first item
    // is written before the loop, so no comma has to be taken off at the end.
    const auto payload = [](int count) {
        std::string items = "[0";
        for (int i = 1; i < count; ++i)
            items += "," + std::to_string(i);
        return items + "]";
    };
    for (const Row &row : rows) {
        // Adds the row's name to any failure inside the loop, since the assertions themselves do
        // not say which script they were checking.
        SCOPED_TRACE(row.name);
        // Both sizes share head and tail, so the length of the array is the only difference
        // between them. Any disagreement then comes from how size is handled and not from the
        // script's grammar.
        const CheckResult small = check(row.head + payload(3) + row.tail, kKindJavaScript);
        const CheckResult large = check(row.head + payload(30000) + row.tail, kKindJavaScript);
        const CheckMessage *smallFault = findId(small, static_cast<int>(OwnMessage::JsSyntaxError));
        const CheckMessage *largeFault = findId(large, static_cast<int>(OwnMessage::JsSyntaxError));
        // Compares two truth values, so a message on a good row fails just as a missing one on a
        // faulty row does. Only syntax errors are looked up; other messages would not matter here.
        EXPECT_EQ(smallFault != nullptr, row.fault) << dump(small);
        ASSERT_EQ(largeFault != nullptr, row.fault) << dump(large);
        // Only the wording is compared. The places differ by design: a fault after the array sits
        // much further along in the large script than in the small one.
        if (row.fault)
            EXPECT_EQ(qxtest::u8(largeFault->text), qxtest::u8(smallFault->text));
    }
}

// Scripts inside a page are compiled apart from it, but their faults must be given in the page's
// own lines and characters. The rows cover script elements, classic and module, and event handler
// attributes, whose text may hold character references and a return outside any function.
TEST(ScriptSyntax, ScriptsInPagesAtTheirDocumentPlaces)
{
    struct Row {
        const char *name;
        std::string page;
        // A negative line asks for a message but leaves its place open.
        int line, character; // 0: no script message
    };
    // In HandlerWithReferences the compiler sees: if (a && b) f("x") +; where the last semicolon
    // is character 21. The attribute's text starts after 17 characters, which would give 38. The
    // two "&amp;" add 4 each and the two "&quot;" add 5 each, so in the page it stands at 56.
    // ModuleSyntaxInClassic has the same kind of import that the module row accepts, and is blamed
    // right after the 8 characters of the script tag.
    const Row rows[] = {
        {"Classic", "<!DOCTYPE html><title>T</title>\n<script>\nvar a = 1;\n  var qx = ;\n</script>", 4, 12},
        {"Module", "<!DOCTYPE html><title>T</title>\n<script type=\"module\">import a from './a.js';\nexport let = 1;</script>",
            3, 12},
        {"ModuleSyntaxInClassic", "<!DOCTYPE html><title>T</title>\n<script>import a from './a.js';</script>", 2, 9},
        {"ValidModule", "<!DOCTYPE html><title>T</title><script type=module>export const a = await 1;</script>", 0, 0},
        {"Handler", "<!DOCTYPE html><title>T</title>\n<p>x <button onclick=\"go(1);\n return x +;\">b</button>", 3,
            12},
        {"HandlerWithReferences",
            "<!DOCTYPE html><title>T</title>\n<button onclick=\"if (a &amp;&amp; b) f(&quot;x&quot;) +;\">b</button>", 2,
            56},
        {"ValidHandler", "<!DOCTYPE html><title>T</title><body onload='init(event); return false'>", 0, 0},
        {"DeepNesting", "<!DOCTYPE html><title>T</title><script>" + std::string(100000, '(') + "</script>", -1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            const CheckResult result = check(row.page);
            const CheckMessage *m = findId(result, static_cast<int>(OwnMessage::JsSyntaxError));
            // Looks for script messages only, so anything else said about these short pages does
            // not fail the row.
            if (row.line == 0) {
                EXPECT_EQ(m, nullptr) << row.name << "\n" << dump(result);
                return;
            }
            ASSERT_NE(m, nullptr) << row.name << "\n" << dump(result);
            // Used by DeepNesting, whose 100000 open parentheses exhaust the compiler at a depth
            // the test does not fix. What counts is that a message comes at all.
            if (row.line < 0)
                return; // found, wherever the compiler gave up
            EXPECT_EQ(m->line, row.line) << row.name << "\n" << dump(result);
            EXPECT_EQ(m->character, row.character) << row.name << "\n" << dump(result);
        }();
    }
}

// One page with a fault in a style element, a script element and a style attribute, so three
// separately checked pieces of text have to be mapped back to the same document.
TEST(EmbeddedChecks, StyleAndScriptFaultsHaveDocumentPositions)
{
    const std::string page = "<!DOCTYPE html>\n<html><head><title>T</title>\n"
                             "<style>\np { colr: red }\n</style>\n"
                             "<script>\nif (x) {\n</script>\n"
                             "</head><body><p style=\"margin: 0; colr: blue\">x</p></body></html>\n";
    const CheckResult result = check(page);
    // findId gives the first match, so this relies on the style element's fault coming before the
    // one in the attribute, as the list compared at the end also requires.
    const CheckMessage *css = findId(result, static_cast<int>(OwnMessage::CssUnknownProperty));
    ASSERT_NE(css, nullptr) << dump(result);
    EXPECT_EQ(css->line, 4);
    EXPECT_EQ(css->character, 5);
    EXPECT_EQ(css->groupBits, kGroupStyles);
    const CheckMessage *js = findId(result, static_cast<int>(OwnMessage::JsSyntaxError));
    ASSERT_NE(js, nullptr) << dump(result);
    EXPECT_EQ(js->line, 8);
    EXPECT_EQ(js->character, 1);
    // Gathers every unknown property in result order, so the comparison below catches a missing,
    // repeated or extra message as well as a wrong place.
    std::vector<std::string> unknown;
    for (const auto &m : result.messages) {
        if (m.id == static_cast<int>(OwnMessage::CssUnknownProperty))
            unknown.push_back(std::to_string(m.line) + ":" + std::to_string(m.character));
    }
    EXPECT_EQ(unknown, (std::vector<std::string>{"4:5", "9:35"})) << dump(result);
}

// The misspelt property is one that is reported with the default options, as the test above shows
// for a style attribute. Its absence here is therefore the work of the option.
TEST(EmbeddedChecks, CssCheckingOffSkipsStyles)
{
    // documentKind need not be set here; check() fills it in from its second argument.
    CheckOptions options;
    options.cssChecking = false;
    const CheckResult result = check("<!DOCTYPE html><title>T</title><p style=\"colr: red\">x</p>", kKindHtml, options);
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::CssUnknownProperty)), nullptr) << dump(result);
}

// Both bodies would be syntax errors if compiled as script: one breaks off after "if" and the
// other leaves its brackets open. No message therefore means that neither reached the compiler,
// also not the one whose content is JSON.
TEST(EmbeddedChecks, NonScriptTypesAreNotCheckedAsScript)
{
    const CheckResult result = check("<!DOCTYPE html><title>T</title>"
                                     "<script type=\"text/template\">{{ if</script>"
                                     "<script type=\"application/ld+json\">{\"a\": [</script><p>x</p>");
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::JsSyntaxError)), nullptr) << dump(result);
}

// Neither "<![CDATA[" nor "]]>" is script, so compiling the element's text with its wrapper would
// give a syntax error. The lines between them are valid, and the test expects silence from the
// script check.
TEST(EmbeddedChecks, CdataWrappedScriptIsChecked)
{
    const CheckResult result = check("<!DOCTYPE html><title>T</title>"
                                     "<script>\n<![CDATA[\nvar a = [1, 2];\n]]>\n</script><p>x</p>");
    // Masks out the styles bit instead of comparing the whole value, because messages of other
    // groups may occur. None may come from the CSS check, as the page holds no styles.
    for (const auto &m : result.messages)
        EXPECT_EQ(m.groupBits & kGroupStyles, 0u);
    EXPECT_EQ(findId(result, static_cast<int>(OwnMessage::JsSyntaxError)), nullptr) << dump(result);
}

} // namespace

namespace {

// The counterpart to DeepNesting above: there only the presence of a message counted, here its
// wording does.
TEST(ScriptSyntax, BracketsTooDeepForTheCompilerAreSaidToBeNestedTooDeeply)
{
    // The brackets are balanced, so the grammar has nothing to object to and depth is the only
    // reason for the message. With unclosed ones, a message about a missing bracket would also be
    // a right answer.
    const std::string script = "var x = " + std::string(100000, '[') + std::string(100000, ']') + ";\n";
    const CheckResult result = check(script, kKindJavaScript);
    const CheckMessage *m = findId(result, static_cast<int>(OwnMessage::JsSyntaxError));
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(qxtest::u8(m->text), "Syntax error in the script: brackets are nested too deeply.");
    // The compiler's own way of putting it must not show through in any message, not only in the
    // one found by id. The search is case-sensitive and runs over all texts of the result.
    EXPECT_EQ(findText(result, "recursion"), nullptr) << dump(result);
}

} // namespace
