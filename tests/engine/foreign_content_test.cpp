// Inline SVG and MathML, and SVG drawings of their own, run through the
// loaded library as the editor runs a page: they are checked by their own
// rules, not by HTML's or libtidy's, until an integration point starts HTML
// again. Each row was written from the SVG, MathML and HTML standards and
// held against the Nu HTML checker: a valid row gives no message at all; a
// faulty row gives exactly one error, where its tag or attribute stands.
#include "engineapi.h"

#include <algorithm>
#include <map>

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kValid = 0;
constexpr int kUnknownElement = 8701, kChildNotAllowed = 8702, kAttributeNotAllowed = 8703,
              kMissingAttribute = 8704, kHtmlNotAllowedAsChild = 8201, kBadValueWhy = 8204, kOptionEmpty = 8827,
              kCssUnknownProperty = 5008, kScriptSyntax = 6008, kDuplicateId = 8001, kLinkInBody = 8404,
              kImageWithoutAlt = 1053, kChildRepeated = 8705, kTextNotAllowed = 8706, kNotWellFormed = 8651,
              kSvgRootNotInNamespace = 8656;

struct ForeignCase {
    const char *name;
    std::string body;      ///< from line 4 on
    int id = kValid;       ///< kValid: no message at all
    const char *at = "";   ///< the message stands where this text first stands in the page
    const char *says = ""; ///< a part of the message's text
};

void PrintTo(const ForeignCase &row, std::ostream *os)
{
    *os << row.name;
}

class ForeignContent : public EngineTest, public ::testing::WithParamInterface<ForeignCase> {
protected:
    /// The messages of page, checked as a document named name.
    std::vector<EngineMessage> messagesOf(const std::string &page, const std::u16string &name)
    {
        HandleGuard job(newTextJob(u16(page.c_str())));
        api().PYXSetStringW(job, id::kJobName, name.c_str());
        HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
        EXPECT_GE(result.get(), 0);
        return resultMessages(result);
    }

    void expectRow(const ForeignCase &row, const std::string &page, const std::u16string &name)
    {
        const std::vector<EngineMessage> all = messagesOf(page, name);
        expectOneMessageOrNone(all, page, row.id, id::kMsgKindError, row.at, row.says);
    }
};

class HtmlPages : public ForeignContent {};

TEST_P(HtmlPages, GiveTheirOneMessageOrNone)
{
    const ForeignCase &row = GetParam();
    expectRow(row,
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n" +
            row.body + "\n</body></html>\n",
        u"test.html");
}

class XhtmlPages : public ForeignContent {};

TEST_P(XhtmlPages, GiveTheirOneMessageOrNone)
{
    const ForeignCase &row = GetParam();
    expectRow(row,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" "
        "xml:lang=\"en\"><head><title>T</title></head>\n<body>\n" +
            row.body + "\n</body></html>\n",
        u"test.xhtml");
}

// A drawing as graphviz and gnuplot write one, named as its file is.
class SvgDocuments : public ForeignContent {};

TEST_P(SvgDocuments, GiveTheirOneMessageOrNone)
{
    const ForeignCase &row = GetParam();
    expectRow(row,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG "
        "1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10pt\" height=\"10pt\" viewBox=\"0 0 10 10\">\n" +
            row.body + "\n</svg>\n",
        u"drawing.svg");
}

std::string nameOf(const ::testing::TestParamInfo<ForeignCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(ValidSvg, HtmlPages,
    ::testing::Values(
        ForeignCase{"AccessibleIcon",
            "<button type=\"button\" aria-label=\"Menu\"><svg viewBox=\"0 0 24 24\"><title id=\"t1\">Menu</title>"
            "<path d=\"M3 6h18\"/></svg></button>"},
        ForeignCase{"XlinkLink", "<svg><a xlink:href=\"/y\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></a></svg>"},
        ForeignCase{"Gradient",
            "<svg width=\"10\" height=\"10\"><defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
            "<stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient>"
            "</defs>\n<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/></svg>"},
        ForeignCase{"UseOfSymbol",
            "<svg><defs><symbol id=\"s\" viewBox=\"0 0 1 1\"><circle r=\"1\"/></symbol></defs>"
            "<use href=\"#s\"/><use xlink:href=\"#s\" x=\"2\"/></svg>"},
        ForeignCase{"ForeignObjectHoldsHtml",
            "<svg><foreignObject width=\"10\" height=\"10\"><div><p>Hello <b>x</b></p></div></foreignObject></svg>"},
        ForeignCase{"NestedSvg",
            "<svg viewBox=\"0 0 10 10\"><svg x=\"1\" y=\"2\" width=\"3\" height=\"4\" viewBox=\"0 0 1 1\">"
            "<rect width=\"1\" height=\"1\"/></svg></svg>"},
        ForeignCase{"StyleSheetWithReference", "<svg><style>g &gt; rect { fill: red }</style><g><rect/></g></svg>"},
        ForeignCase{"StyleSheetInCdata", "<svg><style><![CDATA[ g > rect { fill: red } ]]></style></svg>"},
        ForeignCase{"ScriptWithReference", "<svg><script>if (1 &lt; 2) { document.title = 'x'; }</script></svg>"},
        ForeignCase{"PresentationAttributes",
            "<svg><rect width=\"1\" height=\"1\" fill=\"red\" stroke=\"blue\" stroke-width=\"2\" opacity=\"0.5\" "
            "transform=\"rotate(3)\"/></svg>"},
        ForeignCase{"AriaDataAndHandlers",
            "<svg role=\"img\" aria-label=\"x\" aria-description=\"y\" focusable=\"false\" data-x=\"1\"><g onclick=\"void 0\" class=\"a\" style=\"fill: red\" "
            "tabindex=\"0\" xml:space=\"preserve\"/></svg>"},
        ForeignCase{"NamespaceDeclarations",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\">"
            "</svg>"},
        ForeignCase{"Svg11Font",
            "<svg><defs><font horiz-adv-x=\"1\"><font-face font-family=\"x\"/><missing-glyph d=\"M0 0\"/>"
            "<glyph unicode=\"a\" d=\"M0 0\"/><hkern u1=\"a\" u2=\"b\" k=\"1\"/></font></defs>"
            "<text font-family=\"x\">a</text></svg>"},
        // SVG 2 lets the transfer functions stand in any order (vnu wants SVG 1.1's R, G, B, A).
        ForeignCase{"Filters",
            "<svg><filter id=\"f\"><feGaussianBlur in=\"SourceGraphic\" stdDeviation=\"1\" result=\"b\"/>"
            "<feBlend in=\"SourceGraphic\" in2=\"b\" mode=\"multiply\"/><feComponentTransfer>"
            "<feFuncA type=\"identity\"/><feFuncR type=\"identity\"/><feFuncB type=\"identity\"/>"
            "<feFuncG type=\"identity\"/></feComponentTransfer></filter></svg>"},
        ForeignCase{"Animation",
            "<svg><path id=\"p\" d=\"M0 0\"/><circle r=\"1\"><animate attributeName=\"r\" to=\"2\" dur=\"1s\"/>"
            "<animateMotion dur=\"1s\"><mpath xlink:href=\"#p\"/></animateMotion><set attributeName=\"fill\" "
            "to=\"red\"/></circle></svg>"},
        ForeignCase{"TextAndLinkInText",
            "<svg><text x=\"1\" y=\"1\">a<tspan dy=\"1\">b</tspan><a href=\"/x\">c</a></text></svg>"},
        // HTML's own rules for title, links and data scripts do not hold for SVG's elements of those names.
        ForeignCase{"EmptyTitle", "<svg viewBox=\"0 0 1 1\"><title></title><rect width=\"1\" height=\"1\"/></svg>"},
        ForeignCase{"LinkWithTargetAndDataUrl",
            "<svg><a href=\"/x\" target=\"_blank\"><text>t</text></a><image href=\"data:/example.com/\" "
            "width=\"1\" height=\"1\"/></svg>"},
        ForeignCase{"ScriptsOfOtherTypes",
            "<svg><script type=\"importmap\">{\"bogus\": 1}</script><script type=\"application/ld+json\">{bad"
            "</script></svg>"},
        // Text stands in text content elements, in "a", in the descriptive
        // elements (which take any content), in style sheets and scripts, and
        // in the HTML of foreignObject.
        ForeignCase{"TextWhereSvgTakesIt",
            "<svg><path id=\"p\" d=\"M0 0\"/><text x=\"1\" y=\"1\">a<tspan>b</tspan><textPath href=\"#p\">c"
            "</textPath></text><a href=\"/x\">d</a><title>e</title><desc>f</desc><metadata>g</metadata>"
            "<style>rect { fill: red }</style><script>var h;</script><foreignObject width=\"1\" height=\"1\">i"
            "</foreignObject></svg>"},
        ForeignCase{"WhiteSpaceInGroups",
            "<svg>\n <g>\n  <rect width=\"1\" height=\"1\"/> &#32; <![CDATA[ \n]]>\n </g>\n</svg>"},
        // SVG 2 lets metadata hold any element (vnu's schema still takes only other namespaces' there).
        ForeignCase{"MetadataHoldsAnyElement", "<svg><metadata><title>m</title><rect/></metadata></svg>"},
        ForeignCase{"NamesInAnyCase",
            "<SVG VIEWBOX=\"0 0 1 1\"><LINEARGRADIENT ID=\"g\" GRADIENTUNITS=\"userSpaceOnUse\"/>"
            "<RECT WIDTH=\"1\" HEIGHT=\"1\"/></SVG>"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(ValidMathMl, HtmlPages,
    ::testing::Values(
        ForeignCase{"Formula",
            "<p>So <math display=\"block\" alttext=\"x squared\"><msup><mi>x</mi><mn>2</mn></msup><mo>=</mo>"
            "<mfrac><mn>1</mn><msqrt><mi mathvariant=\"bold\">y</mi></msqrt></mfrac></math>.</p>"},
        ForeignCase{"Table",
            "<math><mtable columnalign=\"left\"><mtr><mtd><mi>x</mi></mtd></mtr></mtable></math>"},
        ForeignCase{"Semantics",
            "<math><semantics><mi>x</mi><annotation encoding=\"application/x-tex\">x</annotation>"
            "<annotation-xml encoding=\"text/html\"><span>x</span></annotation-xml></semantics></math>"},
        ForeignCase{"MathMl3Layout",
            "<math><mstyle scriptminsize=\"8pt\"><menclose notation=\"box\"><mfenced open=\"[\" close=\"]\">"
            "<mi>x</mi></mfenced></menclose></mstyle><mspace width=\"1em\"/><munderover><mo>&#x2211;</mo>"
            "<mi>i</mi><mi>n</mi></munderover></math>"},
        ForeignCase{"HtmlInText", "<math><mtext><b>x</b></mtext></math>"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(FaultySvg, HtmlPages,
    ::testing::Values(
        ForeignCase{"UnknownElement", "<svg><blah/></svg>", kUnknownElement, "<blah", "\u201Cblah\u201D"},
        ForeignCase{"UnknownFilterPrimitive", "<svg><filter id=\"f\"><feFoo/></filter></svg>", kUnknownElement,
            "<feFoo", "\u201Cfefoo\u201D"},
        ForeignCase{"ShapeInShape", "<svg>\n<circle r=\"1\"><rect/></circle></svg>", kChildNotAllowed, "<rect",
            "\u201Ccircle\u201D"},
        ForeignCase{"StopOutsideGradient", "<svg><stop offset=\"0\"/></svg>", kChildNotAllowed, "<stop",
            "\u201Cstop\u201D"},
        // What stands inside a misplaced element has nothing more said of it.
        ForeignCase{"NothingBelowAMisplacedElement", "<svg><stop><blah/></stop></svg>", kChildNotAllowed, "<stop",
            "\u201Csvg\u201D"},
        ForeignCase{"UnknownAttribute", "<svg>\n<g>\n<rect width=\"1\" bogus=\"1\"/>\n</g>\n</svg>",
            kAttributeNotAllowed, "bogus", "\u201Cbogus\u201D"},
        ForeignCase{"LinkOnAShape", "<svg><circle r=\"1\" xlink:href=\"#a\"/></svg>", kAttributeNotAllowed,
            "xlink:href", "\u201Cxlink:href\u201D"},
        ForeignCase{"UnknownEventHandler", "<svg><rect onfoo=\"f()\"/></svg>", kAttributeNotAllowed, "onfoo",
            "\u201Confoo\u201D"},
        // The parser restores the case of the names it knows; this one it lowers.
        ForeignCase{"NameTheParserLowers", "<svg externalResourcesRequired=\"true\"></svg>", kAttributeNotAllowed,
            "externalResourcesRequired", "\u201Cexternalresourcesrequired\u201D"},
        ForeignCase{"AnimationWithoutTarget", "<svg><rect><animate to=\"2\" dur=\"1s\"/></rect></svg>",
            kMissingAttribute, "<animate", "\u201CattributeName\u201D"},
        // Each channel has one transfer function: of two, one would do nothing.
        ForeignCase{"TransferFunctionTwice",
            "<svg><filter id=\"f\"><feComponentTransfer><feFuncR type=\"identity\"/><feFuncG type=\"identity\"/>"
            "<feFuncR type=\"gamma\"/></feComponentTransfer></filter></svg>",
            kChildRepeated, "<feFuncR type=\"gamma", "one \u201CfeFuncR\u201D at most"},
        ForeignCase{"BlendWithoutSecondInput", "<svg><filter id=\"f\"><feBlend in=\"SourceGraphic\"/></filter></svg>",
            kMissingAttribute, "<feBlend", "\u201Cin2\u201D"},
        // Containers, shapes, paint servers and the rest hold elements only.
        ForeignCase{"TextInGroup", "<svg><g>label<rect width=\"1\" height=\"1\"/></g></svg>", kTextNotAllowed,
            "label", "\u201Cg\u201D"},
        ForeignCase{"TextInRoot", "<svg viewBox=\"0 0 1 1\">Chart</svg>", kTextNotAllowed, "Chart",
            "\u201Csvg\u201D"},
        ForeignCase{"TextInShape", "<svg><rect width=\"1\" height=\"1\">r</rect></svg>", kTextNotAllowed, "r</rect",
            "\u201Crect\u201D"},
        ForeignCase{"TextInSwitch", "<svg><switch><g/>fallback text</switch></svg>", kTextNotAllowed, "fallback",
            "\u201Cswitch\u201D"},
        ForeignCase{"TextInCdataSection", "<svg><clipPath id=\"c\"><![CDATA[x]]></clipPath></svg>", kTextNotAllowed,
            "<![CDATA[", "\u201CclipPath\u201D"},
        ForeignCase{"NoTextFaultBelowAMisplacedElement", "<svg><stop>s</stop></svg>", kChildNotAllowed, "<stop",
            "\u201Csvg\u201D"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(FaultyMathMl, HtmlPages,
    ::testing::Values(
        ForeignCase{"UnknownElement", "<math><mi>x</mi><mfoo>y</mfoo></math>", kUnknownElement, "<mfoo",
            "MathML"},
        ForeignCase{"ContentMarkup", "<math>\n<apply><plus/><ci>a</ci></apply></math>", kUnknownElement, "<apply",
            "\u201Capply\u201D"},
        ForeignCase{"UnknownAttribute", "<math><mi foo=\"1\">x</mi></math>", kAttributeNotAllowed, "foo",
            "\u201Cfoo\u201D"},
        ForeignCase{"ContentAttributeOnMath", "<math definitionURL=\"a\"><mi>x</mi></math>", kAttributeNotAllowed,
            "definitionURL", "\u201CdefinitionURL\u201D"}),
    nameOf);

// Where HTML starts again, HTML's rules do; the CSS and script of SVG are
// read as the parser decoded them, with their faults placed in the page
// (the checker does not read SVG's style sheets and scripts: these rows are
// this program's own).
INSTANTIATE_TEST_SUITE_P(WhereOtherRulesApply, HtmlPages,
    ::testing::Values(
        ForeignCase{"HtmlInForeignObject",
            "<svg><foreignObject width=\"1\" height=\"1\"><ul><p>x</p></ul></foreignObject></svg>",
            kHtmlNotAllowedAsChild, "<p>", "\u201Cul\u201D"},
        ForeignCase{"EmptyOptionInForeignObject",
            "<svg><foreignObject width=\"1\" height=\"1\"><select><option></option></select></foreignObject></svg>",
            kOptionEmpty, "<option", "label"},
        ForeignCase{"OtherNamespaceInForeignObject",
            "<svg><foreignObject width=\"1\" height=\"1\"><div xmlns=\"http://example.com/\">x</div>"
            "</foreignObject></svg>",
            kBadValueWhy, "xmlns", "Only \u201Chttp://www.w3.org/1999/xhtml\u201D"},
        ForeignCase{"StyleFaultAfterReferences",
            "<svg><style>g &gt; rect, a &amp; b { fill: red } rect { colr: blue }</style></svg>",
            kCssUnknownProperty, "colr", "\"colr\""},
        ForeignCase{"StyleFaultInCdata", "<svg><style><![CDATA[\ng > rect { colr: blue }\n]]></style></svg>",
            kCssUnknownProperty, "colr", "\"colr\""},
        ForeignCase{"ScriptFaultAfterReference", "<svg><script>\nif (1 &lt; 2) { var x = ; }</script></svg>",
            kScriptSyntax, "; }", "expression"}),
    nameOf);

// The HTML that desc, title, foreignObject and MathML's text let in is HTML's
// to judge, by its own rules (libtidy reads it as SVG and takes each of its
// attributes for unknown).
INSTANTIATE_TEST_SUITE_P(HtmlWhereForeignContentLetsItIn, HtmlPages,
    ::testing::Values(
        ForeignCase{"StyleSheetLinksInDescAndTitle",
            "<svg><desc><link rel=\"stylesheet\" href=\"a.css\"></desc><title><link rel=\"stylesheet\" "
            "href=\"b.css\"></title></svg>"},
        ForeignCase{"HtmlAttributesInTitle",
            "<svg><title><a href=\"x\" title=\"t\" rel=\"next\" class=\"c\">x</a> <img src=\"a.png\" alt=\"a\" "
            "width=\"1\"> <span lang=\"en\" dir=\"ltr\" style=\"color: red\">y</span></title></svg>"},
        ForeignCase{"OtherLinkInTitle", "<svg><title><link rel=\"next\" href=\"a.html\"></title></svg>", kLinkInBody,
            "<link", "\u201Cstylesheet\u201D"},
        ForeignCase{"OtherLinkInMathText", "<math><mtext><link rel=\"next\" href=\"a.html\"></mtext></math>",
            kLinkInBody, "<link", "\u201Citemprop\u201D"},
        // desc takes any element, the head's among them; SVG's title takes
        // HTML's phrasing content only.
        ForeignCase{"HeadElementsInDesc",
            "<svg><desc><title>Chart</title><meta name=\"author\" content=\"x\"></desc></svg>"},
        ForeignCase{"HtmlTitleInTitle", "<svg><title><title>x</title></title></svg>", kHtmlNotAllowedAsChild,
            "<title>x", "\u201Ctitle\u201D"},
        ForeignCase{"ImageWithoutAltInForeignObject",
            "<svg><foreignObject width=\"1\" height=\"1\"><img src=\"a.png\"></foreignObject></svg>",
            kImageWithoutAlt, "<img", "\u201Calt\u201D"}),
    nameOf);

// The ids of svg and math elements are ids of the page like any other.
INSTANTIATE_TEST_SUITE_P(Ids, HtmlPages,
    ::testing::Values(ForeignCase{"DistinctIds",
                          "<svg id=\"a\" viewBox=\"0 0 1 1\"><svg id=\"b\"></svg></svg><math id=\"c\"><mi>x</mi></math>"},
        ForeignCase{"TwoIconsWithOneId", "<svg id=\"i\" viewBox=\"0 0 1 1\"></svg>\n<svg class=\"b\" id=\"i\"></svg>",
            kDuplicateId, "id=\"i\"></svg>", "\u201Ci\u201D (first at line 4)"},
        ForeignCase{"NestedSvgIds", "<svg><svg id=\"n\" width=\"1\"></svg></svg><svg><svg id=\"n\"></svg></svg>",
            kDuplicateId, "id=\"n\"></svg>", "\u201Cn\u201D"},
        ForeignCase{"MathIdThenParagraphId", "<math id=\"m\"><mi>x</mi></math>\n<p id=\"m\">x</p>", kDuplicateId,
            "id=\"m\">x", "\u201Cm\u201D (first at line 4)"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(SvgAndMathMl, XhtmlPages,
    ::testing::Values(ForeignCase{"Valid",
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><linearGradient id=\"g\"/>"
                          "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/></svg>"
                          "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math>"},
        ForeignCase{"EmptyTitleBesideHtml",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><foreignObject width=\"1\" height=\"1\">"
            "<div xmlns=\"http://www.w3.org/1999/xhtml\">x</div></foreignObject><title></title></svg>"},
        ForeignCase{"UnknownAttribute",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect bogus=\"1\"/></svg>", kAttributeNotAllowed, "bogus",
            "\u201Cbogus\u201D"},
        ForeignCase{"PathDataAndPresentation",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L1\" fill=\"currentColor\" stroke-width=\"2\"/>"
            "</svg>",
            kBadValueWhy, "d=", "the y coordinate of the \u201CL\u201D command"},
        ForeignCase{"TextInGroup", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g>label</g></svg>", kTextNotAllowed,
            "label", "\u201Cg\u201D"},
        ForeignCase{"SvgElementsInDesc",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc><title>t</title><rect/>d</desc></svg>"},
        // An attribute of another vocabulary is not SVG's to judge (vnu gives a word of warning on Inkscape's).
        ForeignCase{"EditorsAttribute",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">"
            "<g inkscape:label=\"Layer 1\"/></svg>"},
        // XML keeps the case of names: SVG has no "lineargradient".
        ForeignCase{"NameInWrongCase", "<svg xmlns=\"http://www.w3.org/2000/svg\"><lineargradient/></svg>",
            kUnknownElement, "<lineargradient", "\u201Clineargradient\u201D"}),
    nameOf);

// A drawing is SVG's to judge, and libtidy's only in the HTML it lets in.
// SVG 2 lets presentation attributes stand on any SVG element and metadata
// hold anything, and SVG lets other vocabularies' attributes stand on its
// elements: vnu's SVG 1.1 schema takes neither "fill" on "image" nor RDF in
// "metadata", and gives a word of warning on RDF and Inkscape's attributes.
INSTANTIATE_TEST_SUITE_P(Drawings, SvgDocuments,
    ::testing::Values(
        ForeignCase{"GraphvizNode",
            "<g id=\"graph0\" class=\"graph\" transform=\"scale(1 1) rotate(0) translate(4 40)\"><title>G</title>\n"
            "<polygon fill=\"white\" stroke=\"transparent\" points=\"-4,4 -4,-40 58,-40 58,4 -4,4\"/>\n"
            "<g id=\"node1\" class=\"node\"><title>a</title><g id=\"a_node1\"><a xlink:href=\"a.html\" "
            "xlink:title=\"a\"><ellipse fill=\"none\" stroke=\"black\" cx=\"27\" cy=\"-18\" rx=\"27\" ry=\"18\"/>"
            "<text text-anchor=\"middle\" x=\"27\" y=\"-14.3\" font-family=\"Times,serif\" font-size=\"14.00\">a"
            "</text></a></g></g></g>"},
        ForeignCase{"GnuplotScriptAndHandlers",
            "<script type=\"text/javascript\" xlink:href=\"gnuplot_svg.js\"/>\n<script type=\"text/javascript\">"
            "<![CDATA[ var x = 1 < 2; ]]></script>\n<g id=\"plot_1\" onclick=\"gnuplot_svg.toggle(evt)\">"
            "<path stroke=\"rgb(148, 0, 211)\" d=\"M63.2,176.9 L64.9,167.4\"/></g>"},
        ForeignCase{"MatplotlibStyle",
            "<defs><style type=\"text/css\">*{stroke-linejoin: round; stroke-linecap: butt}</style></defs>\n"
            "<g id=\"patch_1\"><path d=\"M 0 345.6 L 460.8 345.6 L 0 0 z\" style=\"fill: #ffffff\"/></g>"},
        ForeignCase{"RdfInMetadata",
            "<metadata><rdf:RDF xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:cc=\"http://creativecommons.org/ns#\" "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><cc:Work><dc:type "
            "rdf:resource=\"http://purl.org/dc/dcmitype/StillImage\"/><dc:title>t</dc:title></cc:Work></rdf:RDF>"
            "</metadata>"},
        ForeignCase{"PresentationAttributesOnImage",
            "<image xlink:href=\"a.png\" width=\"1\" height=\"1\" fill=\"red\" stroke=\"blue\"/>"},
        ForeignCase{"EditorsAttributes",
            "<g xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" inkscape:label=\"Layer 1\" "
            "inkscape:groupmode=\"layer\" id=\"layer1\"><rect width=\"1\" height=\"1\"/></g>"},
        ForeignCase{"HtmlInForeignObject",
            "<foreignObject width=\"10\" height=\"10\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Hello "
            "<b>x</b></p></div></foreignObject>"},
        ForeignCase{"DuplicateIds",
            "<g id=\"plot_1_keyentry\"><rect width=\"1\" height=\"1\"/></g>\n<g id=\"plot_1_keyentry\"/>",
            kDuplicateId, "id=\"plot_1_keyentry\"/>", "\u201Cplot_1_keyentry\u201D (first at line 4)"},
        ForeignCase{"UnknownElement", "<blah/>", kUnknownElement, "<blah", "\u201Cblah\u201D"},
        ForeignCase{"NameInWrongCase", "<lineargradient/>", kUnknownElement, "<lineargradient",
            "\u201Clineargradient\u201D"},
        ForeignCase{"ShapeInShape", "<circle r=\"1\"><rect/></circle>", kChildNotAllowed, "<rect",
            "\u201Ccircle\u201D"},
        ForeignCase{"UnknownAttribute", "<rect width=\"1\" bogus=\"1\"/>", kAttributeNotAllowed, "bogus",
            "\u201Cbogus\u201D"},
        ForeignCase{"BadPathData", "<path d=\"M0 0 L1\"/>", kBadValueWhy, "d=",
            "the y coordinate of the \u201CL\u201D command"},
        ForeignCase{"TextInGroup", "<g>label</g>", kTextNotAllowed, "label", "\u201Cg\u201D"},
        ForeignCase{"NotWellFormed", "<g><rect width=\"1\" height=\"1\"></g>", kNotWellFormed, "</g>",
            "\u201Crect\u201D"},
        ForeignCase{"HtmlFaultInForeignObject",
            "<foreignObject width=\"1\" height=\"1\"><ul xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</p></ul>"
            "</foreignObject>",
            kHtmlNotAllowedAsChild, "<p>", "\u201Cul\u201D"},
        ForeignCase{"ImageWithoutAltInForeignObject",
            "<foreignObject width=\"1\" height=\"1\"><img xmlns=\"http://www.w3.org/1999/xhtml\" src=\"a.png\"/>"
            "</foreignObject>",
            kImageWithoutAlt, "<img", "\u201Calt\u201D"},
        // The style sheet's check is this program's own.
        ForeignCase{"StyleSheetFault", "<style>rect { colr: blue }</style>", kCssUnknownProperty, "colr",
            "\"colr\""}),
    nameOf);

// A drawing is told by its name, or by its first element: in a document
// read as XML, or declaring SVG's namespace where no document type but
// SVG's stands before it. Its root must be SVG's "svg"; what stands below
// another root is not judged further.
TEST_F(ForeignContent, DrawingsAreToldByNameOrRoot)
{
    struct Row {
        const char *name;
        std::u16string documentName;
        std::string page;
        int id = kValid;
        const char *at = "";
        const char *says = "";
    };
    const std::string drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><g>label</g></svg>\n";
    const std::string declaration = "<?xml version=\"1.0\"?>\n";
    const Row rows[] = {
        {"NamedWithoutDeclaration", u"drawing.svg", drawing, kTextNotAllowed, "label", "\u201Cg\u201D"},
        {"NamedInCapitalsWithQuery", u"http://example.com/A.SVG?v=1#top", drawing, kTextNotAllowed, "label"},
        {"DeclarationWithoutName", u"", declaration + drawing, kTextNotAllowed, "label"},
        {"XhtmlName", u"page.xhtml", drawing, kTextNotAllowed, "label"},
        {"NamespaceWithoutName", u"icon", "<!-- icon -->\n" + drawing, kTextNotAllowed, "label"},
        {"SvgDocumentType", u"icon",
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" "
            "[\n<!ENTITY ns \"x>y\">\n]>\n" + drawing,
            kTextNotAllowed, "label"},
        {"PrefixedRoot", u"icon",
            declaration + "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:g>label</s:g></s:svg>",
            kTextNotAllowed, "label"},
        {"RootOfNoNamespace", u"drawing.svg", "<svg viewBox=\"0 0 1 1\"><g>label</g></svg>", kSvgRootNotInNamespace,
            "<svg", "\u201Csvg\u201D of an SVG document"},
        {"XhtmlRoot", u"drawing.svg",
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p>x</p></body>"
            "</html>",
            kSvgRootNotInNamespace, "<html", "\u201Chtml\u201D"},
        {"NoNamespaceWithoutName", u"", declaration + "<svg><g>label</g></svg>", kSvgRootNotInNamespace, "<svg"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectOneMessageOrNone(messagesOf(row.page, row.documentName), row.page, row.id, id::kMsgKindError, row.at,
            row.says);
    }
}

// HTML pages stay HTML: an svg after HTML's document type, or without the
// SVG namespace, is inline SVG, whose names the HTML parser gives their case.
TEST_F(ForeignContent, PagesStartingWithSvgStayHtml)
{
    const std::string pages[] = {
        "<!DOCTYPE html>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><lineargradient/></svg>\n",
        "<svg viewBox=\"0 0 1 1\"><lineargradient/></svg>\n",
    };
    for (const std::string &page : pages) {
        const std::vector<EngineMessage> all = messagesOf(page, u"icon.html");
        EXPECT_TRUE(std::none_of(all.begin(), all.end(),
            [](const EngineMessage &m) {
                return m.id == kUnknownElement || m.id == kSvgRootNotInNamespace || m.id == kNotWellFormed;
            }))
            << page << dumpMessages(all);
    }
}

// A drawing's outline and element counts are its own: the html, head,
// body and title that libtidy implies around it are not the drawing's.
TEST_F(ForeignContent, DrawingsHaveNoHtmlAroundThem)
{
    const std::string page = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">"
                             "<title>Chart</title>\n<g><rect width=\"1\" height=\"1\"/></g><foreignObject width=\"1\" "
                             "height=\"1\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><h1>H</h1></div></foreignObject>"
                             "</svg>\n";
    HandleGuard job(newTextJob(u16(page.c_str())));
    api().PYXSetStringW(job, id::kJobName, u"chart.svg");
    HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
    ASSERT_GE(result.get(), 0);
    std::vector<std::u16string> outline;
    for (int32_t i = 0; i < api().PYXGetIntegerEZ(result, id::kResStructureCount); ++i)
        outline.push_back(copyText(api().PYXGetString2W(result, id::kStructText, i)));
    EXPECT_EQ(outline, (std::vector<std::u16string>{u"<title> Chart", u"<div>", u"  <h1> H"}));
    ASSERT_EQ(api().PYXSetInteger(result, id::kResPrepareElements, 1), 0);
    std::map<std::u16string, int32_t> used;
    for (int32_t i = 0; i < api().PYXGetIntegerEZ(result, id::kResElementCount); ++i)
        used[copyText(api().PYXGetString2W(result, id::kElemName, i))] = api().PYXGetInteger2EZ(result, id::kElemUsed, i);
    EXPECT_EQ(used, (std::map<std::u16string, int32_t>{{u"svg", 1}, {u"title", 1}, {u"g", 1}, {u"rect", 1},
                        {u"foreignobject", 1}, {u"div", 1}, {u"h1", 1}}));
}

} // namespace
} // namespace qxtest
