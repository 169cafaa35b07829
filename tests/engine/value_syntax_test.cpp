// Attribute values with a grammar of their own, run through the loaded
// library as the editor runs a page: responsive images (srcset, sizes,
// picture and its sources), media queries, MIME types, dates and times,
// input values by type, autocomplete, sandbox, allow, accesskey, custom data
// names, popover, a link's disabled, an area's coordinates and the pragmas
// with their content. A valid row gives no message at all; a faulty row
// gives exactly one, of its kind, where its attribute (or tag) stands.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kValid = 0;
constexpr int kBadValue = 8203, kBadValueWhy = 8204, kMissingAttribute = 8205, kNotAllowedAsChild = 8201,
              kLikelyMistaken = 8270, kNotHere = 8271, kNeedsAnother = 8272, kNoImage = 8273, kPictureNoImg = 8274,
              kPictureText = 8275, kSourceNoCondition = 8276, kDataName = 8277, kCharsetNotUtf8 = 8304;

struct SyntaxCase {
    const char *name;
    std::string body;      ///< from line 4 on
    int id = kValid;       ///< kValid: no message at all
    const char *at = "";   ///< the message stands where this text first stands in the page
    const char *says = ""; ///< a part of the message's text
    std::string head = {}; ///< more of the head, on line 2
    bool charsetMeta = true; ///< false: the head declares no encoding before "head"
};

void PrintTo(const SyntaxCase &row, std::ostream *os)
{
    *os << row.name;
}

using Message = EngineMessage;

class ValueSyntax : public EngineTest, public ::testing::WithParamInterface<SyntaxCase> {
protected:
    std::vector<Message> messagesOf(const std::string &page)
    {
        HandleGuard result(validate(u16(page.c_str())));
        EXPECT_GE(result.get(), 0);
        return resultMessages(result);
    }
};

TEST_P(ValueSyntax, GivesItsOneMessageOrNone)
{
    const SyntaxCase &row = GetParam();
    const std::string page = std::string("<!DOCTYPE html>\n<html lang=\"en\"><head>") +
        (row.charsetMeta ? "<meta charset=\"utf-8\">" : "") + "<title>T</title>" + row.head + "</head>\n<body>\n" +
        row.body + "\n</body></html>\n";
    expectOneMessageOrNone(messagesOf(page), page, row.id,
        row.id == kLikelyMistaken ? id::kMsgKindWarning : id::kMsgKindError, row.at, row.says);
}

std::string nameOf(const ::testing::TestParamInfo<SyntaxCase> &info)
{
    return info.param.name;
}

std::string img(const std::string &attributes)
{
    return "<img src=\"a.png\" alt=\"\" " + attributes + ">";
}

INSTANTIATE_TEST_SUITE_P(Srcset, ValueSyntax,
    ::testing::Values(SyntaxCase{"Densities", img("srcset=\"a.png 1x, b.png 2x\"")},
        SyntaxCase{"WidthsWithSizes", img("srcset=\"a.png 100w, b.png 200w\" sizes=\"100vw\"")},
        SyntaxCase{"NoDescriptorIsOneX", img("srcset=\"a.png 2x,b.png\"")},
        SyntaxCase{"SpacesAround", img("srcset=\" a.png 2x , b.png 3x \"")},
        SyntaxCase{"DensityForms", img("srcset=\"a.png 1e1x, b.png .5x, c.png 01x\"")},
        SyntaxCase{"CommaInsideAUrl", img("srcset=\"a.png,b.png 2x\"")},
        SyntaxCase{"DataUrl", img("srcset=\"data:image/png;base64,AAAA 2x\"")},
        SyntaxCase{"SameUrlTwice", img("srcset=\"a.png 2x, a.png 3x\"")},
        // The standard wants a src beside a srcset; vnu takes a srcset alone.
        SyntaxCase{"SrcsetWithoutSrc", "<img alt=\"\" srcset=\"a.png 2x\">", kMissingAttribute, "<img", "\u201Csrc\u201D"},
        SyntaxCase{"WidthsWithoutSizes", img("\nsrcset=\"a.png 100w, b.png 200w\""), kNeedsAnother, "srcset=",
            "\u201Csizes\u201D"},
        SyntaxCase{"DensitiesWithSizes", img("srcset=\"a.png 1x\" sizes=\"100vw\""), kBadValueWhy, "srcset=",
            "needs a width"},
        SyntaxCase{"SameWidth", img("srcset=\"a.png 100w, b.png 100w\" sizes=\"100vw\""), kBadValueWhy, "srcset=",
            "same width"},
        SyntaxCase{"SameDensity", img("srcset=\"a.png 2x, b.png 2.0x\""), kBadValueWhy, "srcset=",
            "same pixel density"},
        SyntaxCase{"ImplicitOneXTwice", img("srcset=\"a.png, b.png 1x\""), kBadValueWhy, "srcset=",
            "same pixel density"},
        SyntaxCase{"WidthsAndDensitiesMixed", img("srcset=\"a.png 100w, b.png 2x\" sizes=\"100vw\""), kBadValueWhy,
            "srcset=", "\u201Cb.png 2x\u201D gives no width"},
        SyntaxCase{"ZeroDensity", img("srcset=\"a.png 0x\""), kBadValueWhy, "srcset=", "greater than zero"},
        SyntaxCase{"ZeroWidth", img("srcset=\"a.png 0w\" sizes=\"10px\""), kBadValueWhy, "srcset=",
            "greater than zero"},
        SyntaxCase{"NegativeDensity", img("srcset=\"a.png -1x\""), kBadValueWhy, "srcset=", "greater than zero"},
        SyntaxCase{"FractionalWidth", img("srcset=\"a.png 1.5w\" sizes=\"10px\""), kBadValueWhy, "srcset=",
            "whole number"},
        SyntaxCase{"TwoDescriptors", img("srcset=\"a.png 1x 2x\""), kBadValueWhy, "srcset=", "one too many"},
        SyntaxCase{"HeightDescriptor", img("srcset=\"a.png 10h\""), kBadValueWhy, "srcset=", "\u201C10h\u201D"},
        SyntaxCase{"UpperCaseDescriptor", img("srcset=\"a.png 1X\""), kBadValueWhy, "srcset=", "\u201C1X\u201D"},
        SyntaxCase{"DensityEndsInAPoint", img("srcset=\"a.png 5.x\""), kBadValueWhy, "srcset=", "decimal point"},
        SyntaxCase{"DensityWithPlus", img("srcset=\"a.png +1x\""), kBadValueWhy, "srcset=", "\u201C+\u201D"},
        SyntaxCase{"Empty", img("srcset=\"\""), kBadValueWhy, "srcset=", "at least one"},
        SyntaxCase{"TrailingComma", img("srcset=\"a.png 1x,\""), kBadValueWhy, "srcset=", "ends with a comma"},
        SyntaxCase{"LeadingComma", img("srcset=\",a.png 2x\""), kBadValueWhy, "srcset=", "starts with a comma"},
        SyntaxCase{"TwoCommas", img("srcset=\"a.png 1x,,b.png 2x\""), kBadValueWhy, "srcset=", "Two commas"},
        SyntaxCase{"SpaceInAUrl", img("srcset=\"a b.png 2x\""), kBadValueWhy, "srcset=", "\u201Cb.png\u201D"},
        SyntaxCase{"BackslashInAUrl", img("srcset=\"a.png 1x, b\\c.png 2x\""), kBadValueWhy, "srcset=",
            "\u201Cb\\c.png\u201D of a candidate is not valid"},
        SyntaxCase{"BadPercentInAUrl", img("srcset=\"a%zz.png 2x\""), kBadValueWhy, "srcset=",
            "\u201Ca%zz.png\u201D of a candidate is not valid"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Sizes, ValueSyntax,
    ::testing::Values(SyntaxCase{"Conditions", img("srcset=\"a.png 100w\" sizes=\"(max-width: 600px) 50vw, "
                                                   "(min-width: 601px) and (orientation: landscape) 30em, 100px\"")},
        SyntaxCase{"Math", img("srcset=\"a.png 100w\" sizes=\"calc(100vw - 2em)\"")},
        SyntaxCase{"UnitlessZero", img("srcset=\"a.png 100w\" sizes=\"0\"")},
        SyntaxCase{"LastWithACondition", img("srcset=\"a.png 100w\" sizes=\"(max-width: 600px) 50vw\"")},
        SyntaxCase{"NotAndRange", img("srcset=\"a.png 100w\" sizes=\"not (max-width: 10px) 1px, (width > 6px) 2px, "
                                      "3px\"")},
        SyntaxCase{"NoSpacesAndAComment", img("srcset=\"a.png 100w\" sizes=\"(max-width:600px) 50vw,100vw/**/\"")},
        SyntaxCase{"NestedParentheses", img("srcset=\"a.png 100w\" sizes=\"((min-width: 10px)) 5px, 1.5e2px\"")},
        SyntaxCase{"AutoWhenLazy", img("srcset=\"a.png 100w\" sizes=\"AUTO\" loading=\"lazy\"")},
        SyntaxCase{"AutoThenSizes", img("srcset=\"a.png 100w\" sizes=\"auto, 100vw\" loading=\"lazy\"")},
        SyntaxCase{"Percentage", img("srcset=\"a.png 100w\" sizes=\"50%\""), kBadValueWhy, "sizes=", "percentage"},
        SyntaxCase{"Negative", img("srcset=\"a.png 100w\" sizes=\"-10px\""), kBadValueWhy, "sizes=", "negative"},
        SyntaxCase{"NoUnit", img("srcset=\"a.png 100w\" sizes=\"10\""), kBadValueWhy, "sizes=", "needs a unit"},
        SyntaxCase{"UnknownUnit", img("srcset=\"a.png 100w\" sizes=\"10qu\""), kBadValueWhy, "sizes=",
            "\u201Cqu\u201D"},
        SyntaxCase{"TwoWithoutConditions", img("srcset=\"a.png 100w\" sizes=\"100vw, 50vw\""), kBadValueWhy,
            "sizes=", "Only the last size"},
        SyntaxCase{"MediaTypeInACondition", img("srcset=\"a.png 100w\" sizes=\"screen 100vw\""), kBadValueWhy,
            "sizes=", "\u201Cscreen\u201D"},
        SyntaxCase{"ConditionWithoutSize", img("srcset=\"a.png 100w\" sizes=\"(max-width: 600px)\""), kBadValueWhy,
            "sizes=", "must be followed by the width"},
        SyntaxCase{"TrailingComma", img("srcset=\"a.png 100w\" sizes=\"(max-width: 600px) 50vw,\""), kBadValueWhy,
            "sizes=", "empty"},
        SyntaxCase{"EmptySizes", img("srcset=\"a.png 100w\" sizes=\"\""), kBadValueWhy, "sizes=", "empty"},
        SyntaxCase{"AutoNotFirst", img("srcset=\"a.png 100w\" sizes=\"100vw, auto\" loading=\"lazy\""),
            kBadValueWhy, "sizes=", "Only the last size"},
        SyntaxCase{"AutoWithACondition",
            img("srcset=\"a.png 100w\" sizes=\"(min-width: 10px) auto, 50vw\" loading=\"lazy\""), kBadValueWhy,
            "sizes=", "first size"},
        SyntaxCase{"AutoWithoutLazy", img("srcset=\"a.png 100w\" sizes=\"auto\""), kNeedsAnother, "sizes=",
            "\u201Cloading\u201D"},
        SyntaxCase{"SizesWithoutSrcset", img("\n\nsizes=\"100vw\""), kNeedsAnother, "sizes=", "\u201Csrcset\u201D"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Picture, ValueSyntax,
    ::testing::Values(
        SyntaxCase{"SourcesThenImg", "<picture><source srcset=\"a.webp\" type=\"image/webp\"><source srcset=\"b.png "
                                     "100w\" sizes=\"50vw\" media=\"(min-width: 600px)\" width=\"10\" height=\"10\">"
                                     "<img src=\"a.png\" alt=\"\"></picture>"},
        SyntaxCase{"ImgAlone", "<picture><img src=\"a.png\" alt=\"\"></picture>"},
        SyntaxCase{"SpacesCommentsAndScripts", "<picture> <!-- c --> <script></script><source srcset=\"a.webp\"> "
                                               "<img src=\"a.png\" alt=\"\"> <template></template></picture>"},
        SyntaxCase{"AutoSizesWithALazyImg", "<picture><source srcset=\"a.webp 100w\" sizes=\"auto\" type=\"image/webp\"><img "
                                            "src=\"a.png\" alt=\"\" srcset=\"a.png 100w\" sizes=\"auto\" "
                                            "loading=\"lazy\"></picture>"},
        SyntaxCase{"VideoSourceWithMedia", "<video controls><source src=\"a.mp4\" media=\"(min-width: 10px)\" "
                                           "type=\"video/mp4\"></video>"},
        SyntaxCase{"NoImg", "<picture><source srcset=\"a.webp\"></picture>", kPictureNoImg, "<picture",
            "\u201Cimg\u201D"},
        SyntaxCase{"Text", "<picture>text<img src=\"a.png\" alt=\"\"></picture>", kPictureText, "text<img",
            "text"},
        SyntaxCase{"SourceAfterImg", "<picture><img src=\"a.png\" alt=\"\"><source srcset=\"a.webp\"></picture>",
            kNotAllowedAsChild, "<source", "\u201Csource\u201D"},
        SyntaxCase{"TwoImgs", "<picture><img src=\"a.png\" alt=\"\"><img src=\"b.png\" alt=\"\"></picture>",
            kNotAllowedAsChild, "<img src=\"b", "\u201Cimg\u201D"},
        SyntaxCase{"OtherElement", "<picture><span>x</span><img src=\"a.png\" alt=\"\"></picture>",
            kNotAllowedAsChild, "<span", "\u201Cspan\u201D"},
        // Its sources choose by media; the picture has none of its own (vnu agrees).
        SyntaxCase{"MediaOnThePicture", "<picture media=\"(min-width: 600px)\"><img src=\"a.png\" alt=\"\"></picture>",
            kNotHere, "media=", "\u201Cmedia\u201D"},
        SyntaxCase{"TypeOnThePicture", "<picture type=\"image/webp\"><img src=\"a.png\" alt=\"\"></picture>", kNotHere,
            "type=", "\u201Ctype\u201D"},
        SyntaxCase{"SrcInPicture", "<picture><source srcset=\"a.webp\" src=\"a.webp\"><img src=\"a.png\" "
                                   "alt=\"\"></picture>",
            kNotHere, "src=\"a.webp", "srcset"},
        SyntaxCase{"NoSrcsetInPicture", "<picture><source type=\"image/webp\"><img src=\"a.png\" alt=\"\"></picture>",
            kMissingAttribute, "<source", "\u201Csrcset\u201D"},
        SyntaxCase{"WidthsWithoutSizesInPicture", "<picture><source srcset=\"a.webp 100w\"><img src=\"a.png\" "
                                                  "alt=\"\"></picture>",
            kNeedsAnother, "srcset=", "\u201Csizes\u201D"},
        SyntaxCase{"AutoSizesWithAnEagerImg", "<picture><source srcset=\"a.webp 100w\" sizes=\"auto\"><img "
                                              "src=\"a.png\" alt=\"\"></picture>",
            kNeedsAnother, "sizes=", "\u201Cauto\u201D"},
        SyntaxCase{"SourceHidesTheNext", "<picture><source srcset=\"a.webp\"><source srcset=\"b.webp\" "
                                         "media=\"print\"><img src=\"a.png\" alt=\"\"></picture>",
            kSourceNoCondition, "<source", "never"},
        SyntaxCase{"SrcsetInVideo", "<video controls><source src=\"a.mp4\" srcset=\"a.mp4\"></video>", kNotHere,
            "srcset=", "picture"},
        SyntaxCase{"SizesInVideo", "<video controls><source src=\"a.mp4\" sizes=\"10px\"></video>", kNotHere,
            "sizes=", "picture"},
        SyntaxCase{"WidthInAudio", "<audio controls><source src=\"a.mp3\" width=\"10\"></audio>", kNotHere,
            "width=", "picture"},
        SyntaxCase{"NoSrcInVideo", "<video controls><source type=\"video/mp4\"></video>", kMissingAttribute,
            "<source", "\u201Csrc\u201D"},
        SyntaxCase{"ImgWithoutAnImage", "<p>\n<img alt=\"\"></p>", kNoImage, "<img", "\u201Csrcset\u201D"}),
    nameOf);

std::string media(const std::string &query)
{
    return "<link rel=\"stylesheet\" href=\"a.css\" media=\"" + query + "\">";
}

INSTANTIATE_TEST_SUITE_P(MediaQueries, ValueSyntax,
    ::testing::Values(SyntaxCase{"Types", media("screen") + media("SCREEN, print") + media("all") + media("")},
        SyntaxCase{"TypeAndFeatures", media("only screen and (max-width: 600px), not print and (color)")},
        SyntaxCase{"Conditions", media("(min-width: 600px) or (max-width: 300px)") +
                media("screen and not (color)") + media("((color) and (hover: hover)), (pointer: fine)")},
        SyntaxCase{"Ranges", media("(width >= 600px)") + media("(400px <= width <= 700px)") +
                media("(600px < width)") + media("(700px >= width > 400px)")},
        SyntaxCase{"Values", media("(min-resolution: 2dppx) and (aspect-ratio: 16 / 9) and (min-color: 2)") +
                media("(prefers-color-scheme: dark) and (orientation) and (resolution: infinite)") +
                media("(min-width: calc(100px + 2em)) and (min-width:0) and (grid: 1)")},
        SyntaxCase{"UnknownAndVendorFeatures", media("(foo: 1px), screen and (-webkit-min-device-pixel-ratio: 2)")},
        SyntaxCase{"StyleAndThemeColor", "<p>x</p>", kValid, "",  "",
            "<style media=\"print\">p{}</style><meta name=\"theme-color\" content=\"#fff\" "
            "media=\"(prefers-color-scheme: dark)\">"},
        SyntaxCase{"AndWithoutCondition", media("screen and"), kBadValueWhy, "media=", "after \u201Cand\u201D"},
        SyntaxCase{"UnknownType", media("foo"), kBadValueWhy, "media=", "not a media type"},
        SyntaxCase{"DeprecatedType", media("handheld"), kBadValueWhy, "media=", "deprecated"},
        SyntaxCase{"LengthWithoutUnit", media("(min-width: 600)"), kBadValueWhy, "media=", "unit"},
        SyntaxCase{"PercentageLength", media("(width: 100%)"), kBadValueWhy, "media=", "percentage"},
        SyntaxCase{"UnknownKeyword", media("(orientation: sideways)"), kBadValueWhy, "media=",
            "\u201Cportrait\u201D or \u201Clandscape\u201D"},
        SyntaxCase{"TrailingComma", media("screen, "), kBadValueWhy, "media=", "empty"},
        SyntaxCase{"AndOrMixed", media("(min-width: 1px) and (max-width: 2px) or (color)"), kBadValueWhy, "media=",
            "mixed"},
        SyntaxCase{"DeprecatedFeature", media("(max-device-width: 480px)"), kBadValueWhy, "media=",
            "\u201Cmax-width\u201D"},
        SyntaxCase{"AndWithoutSpace", media("screen and(min-width: 600px)"), kBadValueWhy, "media=", "space"},
        SyntaxCase{"FractionalColor", media("(color: 2.5)"), kBadValueWhy, "media=", "whole number"},
        SyntaxCase{"Grid", media("(grid: 2)"), kBadValueWhy, "media=", "0 or 1"},
        SyntaxCase{"ResolutionWithoutUnit", media("(resolution: 2)"), kBadValueWhy, "media=", "2dppx"},
        SyntaxCase{"Unclosed", media("(min-width: 10em"), kBadValueWhy, "media=", "not closed"},
        SyntaxCase{"TwoTypes", media("screen print"), kBadValueWhy, "media=", "\u201Cprint\u201D"},
        SyntaxCase{"OnlyWithoutType", media("only (color)"), kBadValueWhy, "media=", "media type"},
        SyntaxCase{"NotAlone", media("not"), kBadValueWhy, "media=", "media type"},
        SyntaxCase{"PrefixWithoutValue", media("(min-width)"), kBadValueWhy, "media=", "needs a value"},
        SyntaxCase{"RangeBothWays", media("(400px < width > 700px)"), kBadValueWhy, "media=", "one way"},
        SyntaxCase{"PrefixInARange", media("(min-width < 600px)"), kBadValueWhy, "media=", "prefixes"},
        SyntaxCase{"MissingColon", media("(min-width 600px)"), kBadValueWhy, "media=", "\u201C:\u201D"},
        SyntaxCase{"SourceMedia", "<video controls><source src=\"a.mp4\" media=\"screen and\"></video>",
            kBadValueWhy, "media=", "\u201Csource\u201D"},
        SyntaxCase{"StyleMedia", "<p>x</p>", kBadValueWhy, "media=", "\u201Cstyle\u201D",
            "<style media=\"tv\">p{}</style>"}),
    nameOf);

std::string refresh(const std::string &content, const char *pragma = "refresh")
{
    return std::string("<meta http-equiv=\"") + pragma + "\" content=\"" + content + "\">";
}

// The seconds alone, or the seconds, ";", spaces and "URL=" with the address.
INSTANTIATE_TEST_SUITE_P(Refresh, ValueSyntax,
    ::testing::Values(SyntaxCase{"Seconds", "<p>x</p>", kValid, "", "", refresh("5")},
        SyntaxCase{"SecondsAndAddress", "<p>x</p>", kValid, "", "", refresh("0; URL=x.html")},
        SyntaxCase{"AnyCaseAndSpaces", "<p>x</p>", kValid, "", "",
            refresh("05;\tuRl=https://example.com/a?b=c&amp;d=e#f", "Refresh")},
        // The standard lets the address be empty, as any URL may; vnu wants one.
        SyntaxCase{"EmptyAddress", "<p>x</p>", kValid, "", "", refresh("0; URL=")},
        SyntaxCase{"NoSpace", "<p>x</p>", kBadValueWhy, "content=", "needs a space", refresh("0;URL=x.html")},
        SyntaxCase{"NoSpaceAnyCase", "<p>x</p>", kBadValueWhy, "content=", "needs a space",
            refresh("0;url=x.html", "REFRESH")},
        SyntaxCase{"SemicolonAlone", "<p>x</p>", kBadValueWhy, "content=", "needs a space", refresh("0;")},
        SyntaxCase{"AddressWithoutUrl", "<p>x</p>", kBadValueWhy, "content=", "\u201CURL=\u201D",
            refresh("0; x.html")},
        SyntaxCase{"SpacesAroundEquals", "<p>x</p>", kBadValueWhy, "content=", "\u201CURL=\u201D",
            refresh("0;  URL = x.html")},
        SyntaxCase{"Comma", "<p>x</p>", kBadValueWhy, "content=", "comes \u201C;\u201D", refresh("0, URL=x.html")},
        SyntaxCase{"SpaceBeforeSemicolon", "<p>x</p>", kBadValueWhy, "content=", "comes \u201C;\u201D",
            refresh("0 ; URL=x.html")},
        SyntaxCase{"Fraction", "<p>x</p>", kBadValueWhy, "content=", "comes \u201C;\u201D", refresh("5.5")},
        SyntaxCase{"LeadingSpace", "<p>x</p>", kBadValueWhy, "content=", "in digits", refresh(" 5")},
        SyntaxCase{"NoSeconds", "<p>x</p>", kBadValueWhy, "content=", "in digits", refresh("abc")},
        SyntaxCase{"Blank", "<p>x</p>", kBadValueWhy, "content=", "in digits", refresh(" ")},
        SyntaxCase{"QuotedAddress", "<p>x</p>", kBadValueWhy, "content=", "quotation marks",
            refresh("0; URL='x.html'")},
        SyntaxCase{"TrailingSpace", "<p>x</p>", kBadValueWhy, "content=", "no spaces", refresh("0; URL=x.html ")},
        SyntaxCase{"SpaceInPath", "<p>x</p>", kBadValueWhy, "content=", "not a valid URL",
            refresh("0; URL=x y.html")},
        SyntaxCase{"SpaceInHost", "<p>x</p>", kBadValueWhy, "content=", "not a valid URL",
            refresh("0; URL=http://exa mple.com/")}),
    nameOf);

// Only the pragmas the standard defines, each with the content it takes;
// content-type's encoding is checked with the other declarations.
INSTANTIATE_TEST_SUITE_P(Pragmas, ValueSyntax,
    ::testing::Values(SyntaxCase{"Known", "<p>x</p>", kValid, "", "",
                          refresh("Main", "default-style") + refresh("ie=EDGE", "X-UA-Compatible") +
                              refresh("default-src 'self'", "Content-Security-Policy")},
        SyntaxCase{"Unknown", "<p>x</p>", kBadValueWhy, "http-equiv=", "one of", refresh("0", "Expires")},
        SyntaxCase{"SpaceBeforeTheName", "<p>x</p>", kBadValueWhy, "http-equiv=", "one of", refresh("5", " refresh")},
        SyntaxCase{"ContentLanguage", "<p>x</p>", kBadValueWhy, "http-equiv=", "\u201Clang\u201D",
            refresh("en", "content-language")},
        SyntaxCase{"SetCookie", "<p>x</p>", kBadValueWhy, "http-equiv=", "HTTP headers", refresh("a=b", "Set-Cookie")},
        SyntaxCase{"OlderInternetExplorer", "<p>x</p>", kBadValueWhy, "content=", "\u201CIE=edge\u201D",
            refresh("IE=11", "X-UA-Compatible")},
        SyntaxCase{"ChromeFrame", "<p>x</p>", kBadValueWhy, "content=", "\u201CIE=edge\u201D",
            refresh("IE=edge,chrome=1", "x-ua-compatible")},
        SyntaxCase{"ContentType", "<p>x</p>", kValid, "", "", refresh("text/html; charset=utf-8", "Content-Type"),
            false},
        SyntaxCase{"ContentTypeAnyCase", "<p>x</p>", kValid, "", "", refresh("TEXT/HTML;charset=UTF-8", "content-type"),
            false},
        // Doxygen's pages.
        SyntaxCase{"ContentTypeXhtml", "<p>x</p>", kBadValueWhy, "content=", "\u201Ctext/html;\u201D",
            refresh("text/xhtml;charset=UTF-8", "Content-Type"), false},
        // The one message: no other about the encoding it does not name.
        SyntaxCase{"ContentTypeWithoutCharset", "<p>x</p>", kBadValueWhy, "content=", "\u201Ctext/html;\u201D",
            refresh("text/html", "Content-Type"), false},
        SyntaxCase{"ContentTypeSpaceBeforeSemicolon", "<p>x</p>", kBadValueWhy, "content=", "\u201Ctext/html;\u201D",
            refresh("text/html ; charset=utf-8", "Content-Type"), false}),
    nameOf);

// A page declares its encoding by the name "utf-8" alone, in any case.
INSTANTIATE_TEST_SUITE_P(EncodingNames, ValueSyntax,
    ::testing::Values(SyntaxCase{"AnyCase", "<p>x</p>", kValid, "", "", "<meta charset=\"UTF-8\">", false},
        SyntaxCase{"OtherLabel", "<p>x</p>", kCharsetNotUtf8, "charset=", "\u201Cutf-8\u201D",
            "<meta charset=\"utf8\">", false},
        SyntaxCase{"SpaceAround", "<p>x</p>", kCharsetNotUtf8, "charset=", "\u201Cutf-8\u201D",
            "<meta charset=\" utf-8\">", false},
        SyntaxCase{"OtherLabelInAPragma", "<p>x</p>", kCharsetNotUtf8, "content=", "\u201Cutf-8\u201D",
            refresh("text/html; charset=UTF8", "Content-Type"), false}),
    nameOf);

std::string typed(const std::string &type)
{
    return "<link rel=\"stylesheet\" href=\"a.css\" type=\"" + type + "\">";
}

INSTANTIATE_TEST_SUITE_P(MimeTypes, ValueSyntax,
    ::testing::Values(SyntaxCase{"Plain", typed("text/css") + typed("TEXT/CSS") + typed("application/vnd.api+json")},
        SyntaxCase{"Parameters", typed("text/css; charset=utf-8") + typed("text/css;charset=&quot;utf-8&quot;") +
                typed("text/css ;charset=utf-8") + typed("text/css;\tcharset=utf-8; a=&quot;b\\&quot;c&quot;")},
        SyntaxCase{"Codecs", "<video controls><source src=\"a.mp4\" type=\"video/mp4; codecs=&quot;avc1.42E01E, "
                             "mp4a.40.2&quot;\"></video>"},
        SyntaxCase{"OtherElements", "<embed src=\"a.swf\" type=\"application/x-shockwave-flash\"><object "
                                    "data=\"a.swf\" type=\"application/x-shockwave-flash\"></object><a href=\"a.pdf\" "
                                    "type=\"application/pdf\">x</a>"},
        SyntaxCase{"ScriptKinds", "<script type=\"module\" src=\"a.js\"></script><script "
                                  "type=\"text/plain\">x</script><script type=\"importmap\">{}</script>"},
        SyntaxCase{"Accept", "<input type=\"file\" accept=\"image/*,.pdf, application/pdf,.PDF\"><input "
                             "type=\"file\" accept=\" image/png \"><input type=\"file\" accept=\"foo/*\">"},
        SyntaxCase{"NoSubtype", typed("text"), kBadValueWhy, "type=", "subtype"},
        SyntaxCase{"EmptySubtype", typed("text/"), kBadValueWhy, "type=", "subtype"},
        SyntaxCase{"NoType", typed("/css"), kBadValueWhy, "type=", "type before"},
        SyntaxCase{"SemicolonAlone", typed("text/css;"), kBadValueWhy, "type=", "parameter"},
        SyntaxCase{"ParameterWithoutValue", typed("text/css; charset"), kBadValueWhy, "type=", "\u201C=\u201D"},
        SyntaxCase{"ParameterEmptyValue", typed("text/css; charset="), kBadValueWhy, "type=", "no value"},
        SyntaxCase{"SpaceInSubtype", typed("text/c ss"), kBadValueWhy, "type=", "\u201Cs\u201D"},
        SyntaxCase{"BadTypeCharacter", typed("te(x)t/css"), kBadValueWhy, "type=", "\u201C(\u201D"},
        SyntaxCase{"LeadingSpace", typed(" text/css"), kBadValueWhy, "type=", "start with white space"},
        SyntaxCase{"TrailingSpace", typed("text/css "), kBadValueWhy, "type=", "end with white space"},
        SyntaxCase{"Empty", typed(""), kBadValueWhy, "type=", "empty"},
        SyntaxCase{"UnclosedQuote", typed("text/css; charset=&quot;utf-8"), kBadValueWhy, "type=", "not closed"},
        SyntaxCase{"SecondSlash", typed("text/css/x"), kBadValueWhy, "type=", "\u201C/\u201D"},
        SyntaxCase{"NonAscii", typed("text/c\u00DFs"), kBadValueWhy, "type=", "\u201C\u00DF\u201D"},
        SyntaxCase{"TwoSemicolons", typed("text/css;;charset=utf-8"), kBadValueWhy, "type=", "\u201C;\u201D"},
        SyntaxCase{"SpaceInParameterValue", typed("text/css; a=b c"), kBadValueWhy, "type=", "\u201Cc\u201D"},
        SyntaxCase{"Script", "<script type=\"foo bar\">x</script>", kBadValueWhy, "type=", "\u201Cscript\u201D"},
        SyntaxCase{"Source", "<video controls><source src=\"a.mp4\" type=\"video\"></video>", kBadValueWhy,
            "type=", "\u201Csource\u201D"},
        SyntaxCase{"Embed", "<embed src=\"a.swf\" type=\"flash\">", kBadValueWhy, "type=", "\u201Cembed\u201D"},
        SyntaxCase{"Object", "<object data=\"a.swf\" type=\"application\"></object>", kBadValueWhy, "type=",
            "\u201Cobject\u201D"},
        SyntaxCase{"Link", "<p><a href=\"a.pdf\" type=\"pdf\">x</a></p>", kBadValueWhy, "type=", "\u201Ca\u201D"},
        SyntaxCase{"Area", "<map name=\"m\"><area href=\"a.pdf\" alt=\"a\" type=\"pdf\"></map>", kBadValueWhy,
            "type=", "\u201Carea\u201D"},
        SyntaxCase{"StyleNotCss", "<p>x</p>", kBadValueWhy, "type=", "text/css", "<style type=\"text/plain\">p{}</style>"},
        SyntaxCase{"AcceptNoSubtype", "<input type=\"file\" accept=\"image\">", kBadValueWhy, "accept=", "subtype"},
        SyntaxCase{"AcceptParameters", "<input type=\"file\" accept=\"text/plain;charset=utf-8\">", kBadValueWhy,
            "accept=", "no parameters"},
        SyntaxCase{"AcceptEmpty", "<input type=\"file\" accept=\"\">", kBadValueWhy, "accept=", "empty"},
        SyntaxCase{"AcceptTrailingComma", "<input type=\"file\" accept=\"image/*,\">", kBadValueWhy, "accept=",
            "empty"},
        SyntaxCase{"AcceptLonePoint", "<input type=\"file\" accept=\".\">", kBadValueWhy, "accept=", "extension"},
        SyntaxCase{"AcceptOnText", "<input type=\"text\" accept=\"image/png\">", kNotHere, "accept=",
            "\u201Cfile\u201D"}),
    nameOf);

std::string timed(const std::string &value)
{
    return "<time datetime=\"" + value + "\">x</time>";
}

INSTANTIATE_TEST_SUITE_P(DatesAndTimes, ValueSyntax,
    ::testing::Values(SyntaxCase{"ZoneWithoutColon", timed("2011-11-12T14:54:39+0000")},
        SyntaxCase{"GlobalForms", timed("2011-11-12T14:54:39+00:00") + timed("2011-11-12 14:54Z") +
                timed("2011-11-12T14:54:39.5-05:30")},
        SyntaxCase{"LocalForms", timed("2011-11-12 14:54") + timed("2011-11-12T14:54:39.123")},
        SyntaxCase{"DatesAndParts", timed("2012-02-29") + timed("2011") + timed("2011-11") + timed("11-12") +
                timed("--02-29") + timed("2015-W53") + timed("2011-W52")},
        SyntaxCase{"TimesAndZones", timed("14:54") + timed("14:54:39.1") + timed("Z") + timed("+05:30") +
                timed("+0530") + timed("-08:00")},
        SyntaxCase{"Durations", timed("PT4H18M3S") + timed("P2D") + timed("P2DT3H") + timed("PT1.5S") +
                timed("PT4M") + timed("P0D") + timed("P1DT1.5S")},
        SyntaxCase{"DurationComponents", timed("4h 18m 3s") + timed("4h18m") + timed(" 4h") + timed("4 h") +
                timed("2w 3d") + timed("1.5s") + timed("4H\t3M") + timed("0s")},
        SyntaxCase{"InsAndDel", "<ins datetime=\"2011-11-12\">x</ins><ins datetime=\"2011-11-12T14:54Z\">x</ins>"
                                "<del datetime=\"2011-11-12 14:54+0100\">x</del><del "
                                "datetime=\"2011-11-12T14:54:39+0000\">x</del>"},
        SyntaxCase{"ZoneHourTooLarge", timed("2011-11-12T14:54:39+24:00"), kBadValueWhy, "datetime=",
            "from 00 to 23"},
        SyntaxCase{"ZoneMinuteTooLarge", timed("2011-11-12T14:54+23:60"), kBadValueWhy, "datetime=",
            "from 00 to 59"},
        SyntaxCase{"NegativeZero", timed("2011-11-12T14:54-00:00"), kBadValueWhy, "datetime=", "\u201C+\u201D"},
        SyntaxCase{"LowerCaseT", timed("2011-11-12t14:54"), kBadValueWhy, "datetime=", "\u201Ct\u201D"},
        SyntaxCase{"LowerCaseZ", timed("2011-11-12T14:54z"), kBadValueWhy, "datetime=", "\u201Cz\u201D"},
        SyntaxCase{"LeadingSpace", timed(" 2011-11-12"), kBadValueWhy, "datetime=", "white space"},
        SyntaxCase{"TrailingSpace", timed("2011-11-12 "), kBadValueWhy, "datetime=", "white space"},
        SyntaxCase{"YearZero", timed("0000-11-12"), kBadValueWhy, "datetime=", "no year 0"},
        SyntaxCase{"ThreeDigitYear", timed("999-11-12"), kBadValueWhy, "datetime=", "four digits"},
        SyntaxCase{"MonthThirteen", timed("2011-13"), kBadValueWhy, "datetime=", "from 01 to 12"},
        SyntaxCase{"OneDigitMonth", timed("2011-1-12"), kBadValueWhy, "datetime=", "two digits"},
        SyntaxCase{"NoFebruary29", timed("2011-02-29"), kBadValueWhy, "datetime=", "no day 29"},
        SyntaxCase{"YearlessFebruary30", timed("--02-30"), kBadValueWhy, "datetime=", "no day 30"},
        SyntaxCase{"LowerCaseW", timed("2011-w52"), kBadValueWhy, "datetime=", "capital"},
        SyntaxCase{"WeekZero", timed("2011-W00"), kBadValueWhy, "datetime=", "from 01 to 53"},
        SyntaxCase{"Week53InAShortYear", timed("2011-W53"), kBadValueWhy, "datetime=", "52 weeks"},
        SyntaxCase{"LongFraction", timed("14:54:39.1234"), kBadValueWhy, "datetime=", "one to three digits"},
        SyntaxCase{"Hour24", timed("24:00"), kBadValueWhy, "datetime=", "from 00 to 23"},
        SyntaxCase{"Second60", timed("14:54:60"), kBadValueWhy, "datetime=", "from 00 to 59"},
        SyntaxCase{"TimeWithZone", timed("14:54Z"), kBadValueWhy, "datetime=", "\u201CZ\u201D"},
        SyntaxCase{"ZoneOutOfRange", timed("-24:00"), kBadValueWhy, "datetime=", "from 00 to 23"},
        SyntaxCase{"TimeDesignatorAlone", timed("PT"), kBadValueWhy, "datetime=", "after \u201CT\u201D"},
        SyntaxCase{"DurationLetterAlone", timed("P"), kBadValueWhy, "datetime=", "days"},
        SyntaxCase{"DurationInWeeks", timed("P1W"), kBadValueWhy, "datetime=", "\u201CW\u201D"},
        SyntaxCase{"DurationLowerCase", timed("pt4h"), kBadValueWhy, "datetime=", "\u201Cp\u201D"},
        SyntaxCase{"DurationOrder", timed("PT1S1H"), kBadValueWhy, "datetime=", "\u201C1\u201D"},
        SyntaxCase{"FractionOfMinutes", timed("1.5m"), kBadValueWhy, "datetime=", "Only seconds"},
        SyntaxCase{"UnitTwice", timed("4h 4h"), kBadValueWhy, "datetime=", "only once"},
        SyntaxCase{"EmptyDatetime", timed(""), kBadValueWhy, "datetime=", "empty"},
        SyntaxCase{"ZoneWithoutMinutes", timed("2011-11-12T14:54+05"), kBadValueWhy, "datetime=", "minute"},
        SyntaxCase{"SpaceBeforeZone", timed("2011-11-12T14:54 +05:00"), kBadValueWhy, "datetime=", "\u201C \u201D"},
        SyntaxCase{"InsWithoutZone", "<ins datetime=\"2011-11-12T14:54\">x</ins>", kBadValueWhy, "datetime=",
            "time zone"},
        SyntaxCase{"DelMonth", "<del datetime=\"2011-11\">x</del>", kBadValueWhy, "datetime=", "\u201C-\u201D"},
        SyntaxCase{"DelTime", "<del datetime=\"14:54\">x</del>", kBadValueWhy, "datetime=", "four digits"},
        SyntaxCase{"EarlyYear", timed("0999-11-12"), kLikelyMistaken, "datetime=", "mistyped"},
        SyntaxCase{"LongYear", timed("10000-11-12"), kLikelyMistaken, "datetime=", "mistyped"},
        SyntaxCase{"EarlyYearAlone", timed("0999"), kLikelyMistaken, "datetime=", "mistyped"},
        SyntaxCase{"EarlyYearOnDel", "<del datetime=\"0999-11-12\">x</del>", kLikelyMistaken, "datetime=",
            "mistyped"},
        SyntaxCase{"FarZone", timed("+23:59"), kLikelyMistaken, "datetime=", "-12:00 to +14:00"}),
    nameOf);

std::string input(const std::string &attributes)
{
    return "<input name=\"a\" " + attributes + ">";
}

INSTANTIATE_TEST_SUITE_P(InputValues, ValueSyntax,
    ::testing::Values(SyntaxCase{"Dates", input("type=\"date\" value=\"2011-11-12\" min=\"2000-01-01\" "
                                                "max=\"2030-12-31\" step=\"7\"") +
                input("type=\"date\" value=\"\"") + input("type=\"DATE\" value=\"2012-02-29\"")},
        SyntaxCase{"Times", input("type=\"time\" value=\"10:00\" min=\"08:00:00\" max=\"18:00:00.5\" step=\"60\"") +
                input("type=\"datetime-local\" value=\"2011-11-12T10:00\" min=\"2011-11-12 10:00:00.000\"") +
                input("type=\"month\" value=\"2011-11\"") + input("type=\"week\" value=\"2015-W53\" step=\"any\"")},
        SyntaxCase{"Numbers", input("type=\"number\" value=\"1.5\" min=\"-10\" max=\"1e3\" step=\"0.5\"") +
                input("type=\"number\" value=\".5\" step=\"ANY\"") +
                input("type=\"range\" value=\"50\" min=\"0\" max=\"100\" step=\"1e-3\"")},
        SyntaxCase{"Colours", input("type=\"color\" value=\"#ff0000\"") + input("type=\"color\" value=\"#FF00aa\"")},
        SyntaxCase{"OtherTypesTakeAnyValue", input("value=\"2011-13-01\"") +
                input("type=\"hidden\" value=\"2011-13-01\"") + input("type=\"checkbox\" value=\"x\"")},
        SyntaxCase{"DateWithTime", input("type=\"date\" value=\"2011-11-12T10:00\""), kBadValueWhy, "value=",
            "\u201CT\u201D"},
        SyntaxCase{"DateMin", input("type=\"date\"\nmin=\"2011-13-01\""), kBadValueWhy, "min=", "from 01 to 12"},
        SyntaxCase{"DateWithSpace", input("type=\"date\" value=\" 2011-11-12\""), kBadValueWhy, "value=",
            "white space"},
        SyntaxCase{"TimeWithZone", input("type=\"time\" value=\"10:00Z\""), kBadValueWhy, "value=",
            "\u201CZ\u201D"},
        SyntaxCase{"Hour25", input("type=\"time\" value=\"25:00\""), kBadValueWhy, "value=", "from 00 to 23"},
        SyntaxCase{"LocalWithZone", input("type=\"datetime-local\" value=\"2011-11-12T10:00Z\""), kBadValueWhy,
            "value=", "\u201CZ\u201D"},
        SyntaxCase{"LocalWithoutTime", input("type=\"datetime-local\" min=\"2011-11-12\""), kBadValueWhy, "min=",
            "\u201CT\u201D or a space"},
        SyntaxCase{"MonthMax", input("type=\"month\" max=\"2011-13\""), kBadValueWhy, "max=", "from 01 to 12"},
        SyntaxCase{"MonthWithDay", input("type=\"month\" value=\"2011-11-12\""), kBadValueWhy, "value=", "end"},
        SyntaxCase{"WeekOutOfRange", input("type=\"week\" min=\"2011-W60\""), kBadValueWhy, "min=",
            "from 01 to 53"},
        SyntaxCase{"Week53", input("type=\"week\" value=\"2011-W53\""), kBadValueWhy, "value=", "52 weeks"},
        SyntaxCase{"NumberWithComma", input("type=\"number\" value=\"1,5\""), kBadValueWhy, "value=",
            "\u201C,\u201D"},
        SyntaxCase{"NumberMin", input("type=\"number\" min=\"abc\""), kBadValueWhy, "min=", "\u201Ca\u201D"},
        SyntaxCase{"NumberEmptyMin", input("type=\"number\" min=\"\""), kBadValueWhy, "min=", "digit"},
        SyntaxCase{"NumberWithPlus", input("type=\"number\" value=\"+1\""), kBadValueWhy, "value=", "\u201C+\u201D"},
        SyntaxCase{"StepZero", input("type=\"number\" step=\"0\""), kBadValueWhy, "step=", "greater than zero"},
        SyntaxCase{"StepNegative", input("type=\"range\" step=\"-1\""), kBadValueWhy, "step=", "greater than zero"},
        SyntaxCase{"StepWord", input("type=\"date\" step=\"all\""), kBadValueWhy, "step=", "\u201Cany\u201D"},
        SyntaxCase{"RangeWord", input("type=\"range\" value=\"fifty\""), kBadValueWhy, "value=", "\u201Cf\u201D"},
        SyntaxCase{"ColourName", input("type=\"color\" value=\"red\""), kBadValueWhy, "value=", "six hexadecimal"},
        SyntaxCase{"ShortColour", input("type=\"color\" value=\"#fff\""), kBadValueWhy, "value=", "six hexadecimal"},
        SyntaxCase{"MinOnText", input("type=\"text\" min=\"5\""), kNotHere, "min=", "\u201Ctext\u201D"},
        SyntaxCase{"StepOnCheckbox", input("type=\"checkbox\" step=\"1\""), kNotHere, "step=", "\u201Ccheckbox\u201D"},
        SyntaxCase{"EarlyYearValue", input("type=\"date\" value=\"0999-01-01\""), kLikelyMistaken, "value=",
            "mistyped"},
        SyntaxCase{"LongYearMax", input("type=\"date\" max=\"10000-01-01\""), kLikelyMistaken, "max=", "mistyped"}),
    nameOf);

std::string autocomplete(const std::string &control, const std::string &value)
{
    if (control == "textarea" || control == "select")
        return "<" + control + " name=\"a\" autocomplete=\"" + value + "\">" +
            (control == "select" ? "<option>o</option>" : "") + "</" + control + ">";
    return "<input name=\"a\" type=\"" + control + "\" autocomplete=\"" + value + "\">";
}

INSTANTIATE_TEST_SUITE_P(Autocomplete, ValueSyntax,
    ::testing::Values(
        SyntaxCase{"OnOff", autocomplete("text", "on") + autocomplete("text", "off") + autocomplete("email", "on") +
                "<form autocomplete=\"off\"></form>"},
        SyntaxCase{"SectionsAndParts", autocomplete("textarea", "section-blue shipping street-address") +
                autocomplete("text", "shipping work tel") + autocomplete("tel", "billing mobile tel") +
                autocomplete("text", "section- name") + autocomplete("text", "SECTION-x BILLING Name") +
                autocomplete("text", " name ")},
        SyntaxCase{"FieldsByControl", autocomplete("email", "email") + autocomplete("email", "username") +
                autocomplete("password", "current-password") + autocomplete("number", "cc-exp-month") +
                autocomplete("month", "cc-exp") + autocomplete("date", "bday") + autocomplete("url", "home impp") +
                autocomplete("select", "street-address") + autocomplete("hidden", "street-address") +
                autocomplete("text", "transaction-amount") + autocomplete("text", "one-time-code")},
        SyntaxCase{"Webauthn", autocomplete("text", "username webauthn") + autocomplete("email", "email webauthn")},
        SyntaxCase{"ContactKinds", autocomplete("tel", "fax tel") + autocomplete("email", "pager email")},
        SyntaxCase{"MultilineOnText", autocomplete("text", "section-blue shipping street-address"), kBadValueWhy,
            "autocomplete=", "\u201Cstreet-address\u201D"},
        SyntaxCase{"NameOnEmail", autocomplete("email", "name"), kBadValueWhy, "autocomplete=", "\u201Cemail\u201D"},
        SyntaxCase{"UsernameOnPassword", autocomplete("password", "username"), kBadValueWhy, "autocomplete=",
            "\u201Cpassword\u201D"},
        SyntaxCase{"MonthFieldOnDate", autocomplete("date", "cc-exp"), kBadValueWhy, "autocomplete=",
            "\u201Ccc-exp\u201D"},
        SyntaxCase{"TextFieldOnTel", autocomplete("tel", "tel-national"), kBadValueWhy, "autocomplete=",
            "\u201Ctel-national\u201D"},
        SyntaxCase{"Unknown", autocomplete("text", "foo"), kBadValueWhy, "autocomplete=", "not an autofill field"},
        SyntaxCase{"ShippingLast", autocomplete("text", "name shipping"), kBadValueWhy, "autocomplete=",
            "first token"},
        SyntaxCase{"OnWithAField", autocomplete("text", "on name"), kBadValueWhy, "autocomplete=", "only alone"},
        SyntaxCase{"EmptyAutocomplete", autocomplete("text", ""), kBadValueWhy, "autocomplete=", "empty"},
        SyntaxCase{"ContactKindOnName", autocomplete("text", "work name"), kBadValueWhy, "autocomplete=",
            "\u201Cwork\u201D"},
        SyntaxCase{"WebauthnAlone", autocomplete("text", "webauthn"), kBadValueWhy, "autocomplete=",
            "follow a field"},
        SyntaxCase{"TwoFields", autocomplete("text", "name name"), kBadValueWhy, "autocomplete=",
            "more than one field"},
        SyntaxCase{"TwoSections", autocomplete("text", "section-a section-b name"), kBadValueWhy, "autocomplete=",
            "first token"},
        SyntaxCase{"SectionAlone", autocomplete("text", "section-x"), kBadValueWhy, "autocomplete=", "no autofill"},
        SyntaxCase{"WebauthnTwice", autocomplete("text", "username webauthn webauthn"), kBadValueWhy,
            "autocomplete=", "last token"},
        SyntaxCase{"OffOnHidden", autocomplete("hidden", "off"), kBadValueWhy, "autocomplete=", "hidden"},
        SyntaxCase{"OnCheckbox", autocomplete("checkbox", "off"), kNotHere, "autocomplete=",
            "\u201Ccheckbox\u201D"},
        SyntaxCase{"FieldOnForm", "<form autocomplete=\"name\"></form>", kBadValue, "autocomplete=",
            "\u201Cform\u201D"}),
    nameOf);

std::string frame(const std::string &attributes)
{
    return "<iframe src=\"a.html\" " + attributes + "></iframe>";
}

INSTANTIATE_TEST_SUITE_P(Keywords, ValueSyntax,
    ::testing::Values(SyntaxCase{"Sandbox", frame("sandbox") + frame("sandbox=\"allow-forms allow-scripts\"") +
                                                frame("sandbox=\"ALLOW-FORMS allow-popups-to-escape-sandbox "
                                                      "allow-top-navigation-to-custom-protocols\"")},
        SyntaxCase{"SandboxTwice", frame("sandbox=\"allow-forms allow-forms\""), kBadValueWhy, "sandbox=",
            "more than once"},
        SyntaxCase{"SandboxUnknown", frame("sandbox=\"allow-foo\""), kBadValueWhy, "sandbox=",
            "\u201Callow-foo\u201D"},
        SyntaxCase{"SandboxTopNavigationTwice",
            frame("sandbox=\"allow-top-navigation allow-top-navigation-by-user-activation\""), kBadValueWhy,
            "sandbox=", "exclude each other"},
        SyntaxCase{"SandboxLifted", frame("sandbox=\"allow-scripts allow-same-origin\""), kLikelyMistaken,
            "sandbox=", "lift"},
        SyntaxCase{"Allow", frame("allow=\"fullscreen\"") + frame("allow=\"camera 'none'; microphone 'self'\"") +
                frame("allow=\"geolocation https://example.com 'src'\"") + frame("allow=\"camera *; fullscreen;\"") +
                frame("allow=\"\"")},
        SyntaxCase{"AllowBadKeyword", frame("allow=\"camera 'bogus'\""), kBadValueWhy, "allow=", "'bogus'"},
        SyntaxCase{"AllowHostWithoutScheme", frame("allow=\"camera example.com\""), kBadValueWhy, "allow=",
            "\u201Cexample.com\u201D"},
        SyntaxCase{"AllowNoFeature", frame("allow=\"'self'\""), kBadValueWhy, "allow=", "feature name"},
        SyntaxCase{"Accesskeys", "<p accesskey=\"a\">x</p><p accesskey=\"a b\">x</p><p accesskey=\"\u00E9 1\">x</p>"
                                 "<p accesskey=\" \U0001F600 \">x</p><p accesskey=\"\">x</p>"},
        SyntaxCase{"AccesskeyTwoCharacters", "<p accesskey=\"ab\">x</p>", kBadValueWhy, "accesskey=",
            "one character"},
        SyntaxCase{"AccesskeyTwice", "<p accesskey=\"a a\">x</p>", kBadValueWhy, "accesskey=", "more than once"},
        SyntaxCase{"AccesskeyInARun", "<p>a <span\naccesskey=\"xy\">b</span> c</p>", kBadValueWhy, "accesskey=",
            "\u201Cxy\u201D"},
        SyntaxCase{"DataNames", "<p data-foo=\"1\" data-foo-bar=\"1\" data-1=\"1\" data-\u00E9=\"1\" data-a.b=\"1\" "
                                "data-a\u00B7b=\"1\">x</p>"},
        SyntaxCase{"DataPrefixAlone", "<p data-=\"x\">d</p>", kNotHere, "data-=", "after \u201Cdata-\u201D"},
        SyntaxCase{"DataPrefixAloneInARun", "<p>a <span data-=\"1\">b</span> c</p>", kNotHere, "data-=",
            "after \u201Cdata-\u201D"},
        SyntaxCase{"DataNameWithDollar", "<p data-a$b=\"1\">x</p>", kDataName, "data-a$b", "\u201C$\u201D"},
        SyntaxCase{"DataNameWithColonInARun", "<p>a <span data-a:b=\"1\">b</span> c</p>", kDataName, "data-a:b",
            "\u201C:\u201D"},
        SyntaxCase{"Popover", "<div popover>x</div><div popover=\"auto\">x</div><div popover=\"manual\">x</div>"
                              "<div popover=\"hint\">x</div><div popover=\"MANUAL\">x</div><p>a <span "
                              "popover=\"\">b</span></p><button popovertarget=\"p1\" "
                              "popovertargetaction=\"toggle\">b</button><div id=\"p1\" popover>x</div>"},
        SyntaxCase{"PopoverUnknown", "<div popover=\"foo\">x</div>", kBadValue, "popover=", "\u201Cfoo\u201D"},
        SyntaxCase{"PopoverTargetAction",
            "<button popovertarget=\"p2\" popovertargetaction=\"bogus\">b</button><div id=\"p2\" popover>x</div>",
            kBadValue, "popovertargetaction=", "\u201Cbogus\u201D"}),
    nameOf);

std::string area(const std::string &attributes)
{
    return "<img src=\"a.png\" alt=\"\" usemap=\"#m\"><map name=\"m\"><area shape=\"rect\" coords=\"0,0,1,1\" " +
        attributes + "></map>";
}

// An "a" or "area" without "href" is a placeholder for a link: what describes
// the link needs the "href". Links take no "media" at all (vnu agrees); the
// referrer policy is a keyword in any case (vnu takes lower case only, and
// no referrerpolicy on an "area", which the standard gives one).
INSTANTIATE_TEST_SUITE_P(Links, ValueSyntax,
    ::testing::Values(
        SyntaxCase{"LinkWithEverything",
            "<p><a href=\"x\" rel=\"next\" download hreflang=\"en\" type=\"text/html\" ping=\"https://example.com/\" "
            "referrerpolicy=\"no-referrer\" target=\"_blank\">ok</a> <a>placeholder</a> <a id=\"q\" title=\"t\">q</a>"
            "</p>" +
                area("href=\"b.html\" alt=\"b\" download=\"b.txt\" ping=\"https://example.com/\" rel=\"next\" "
                     "referrerpolicy=\"same-origin\" target=\"_top\"")},
        SyntaxCase{"ReferrerPolicies",
            "<img src=\"a.png\" alt=\"\" referrerpolicy=\"\"><iframe src=\"a.html\" referrerpolicy=\"UNSAFE-URL\">"
            "</iframe><script src=\"a.js\" referrerpolicy=\"origin\"></script>",
            kValid, "", "", "<link rel=\"stylesheet\" href=\"a.css\" referrerpolicy=\"strict-origin\">"},
        SyntaxCase{"ReferrerPolicyUnknown", "<img src=\"a.png\" alt=\"\" referrerpolicy=\"nope\">", kBadValue,
            "referrerpolicy=", "\u201Cnope\u201D"},
        SyntaxCase{"RelWithoutHref", "<p><a rel=\"next\">n</a></p>", kNeedsAnother, "rel=", "\u201Chref\u201D"},
        SyntaxCase{"DownloadWithoutHref", "<p>a <a download>d</a></p>", kNeedsAnother, "download", "\u201Chref\u201D"},
        SyntaxCase{"HreflangWithoutHref", "<a hreflang=\"en\">h</a>", kNeedsAnother, "hreflang=", "placeholder"},
        SyntaxCase{"TypeWithoutHref", "<p><a type=\"text/html\">t</a></p>", kNeedsAnother, "type=", "\u201Chref\u201D"},
        SyntaxCase{"PingWithoutHref", "<p><a ping=\"https://example.com/\">p</a></p>", kNeedsAnother, "ping=",
            "\u201Chref\u201D"},
        SyntaxCase{"ReferrerPolicyWithoutHref", "<p><a referrerpolicy=\"origin\">r</a></p>", kNeedsAnother,
            "referrerpolicy=", "\u201Chref\u201D"},
        SyntaxCase{"TargetWithoutHref", "<p><a target=\"_top\">x</a></p>", kNeedsAnother, "target=", "\u201Chref\u201D"},
        SyntaxCase{"AreaRelWithoutHref", area("rel=\"next\""), kNeedsAnother, "rel=", "\u201Chref\u201D"},
        SyntaxCase{"AreaDownloadWithoutHref", area("download"), kNeedsAnother, "download>", "\u201Chref\u201D"},
        SyntaxCase{"AreaReferrerPolicyWithoutHref", area("referrerpolicy=\"origin\""), kNeedsAnother,
            "referrerpolicy=", "\u201Chref\u201D"},
        SyntaxCase{"AreaTargetWithoutHref", area("target=\"_top\""), kNeedsAnother, "target=", "\u201Chref\u201D"},
        SyntaxCase{"MediaOnALink", "<p><a href=\"x\" media=\"print\">m</a></p>", kNotHere, "media=",
            "\u201Cmedia\u201D"},
        SyntaxCase{"MediaOnAPlaceholder", "<p><a media=\"print\">m</a></p>", kNotHere, "media=", "\u201Cmedia\u201D"},
        SyntaxCase{"MediaOnAnArea", area("href=\"b.html\" alt=\"b\" media=\"print\""), kNotHere, "media=",
            "\u201Cmedia\u201D"}),
    nameOf);

// A link's disabled turns off the style sheet it links to: a boolean
// attribute, on a link whose "rel" names a style sheet (vnu agrees).
INSTANTIATE_TEST_SUITE_P(DisabledStyleSheets, ValueSyntax,
    ::testing::Values(SyntaxCase{"StyleSheetsDisabled", "<p>x</p>", kValid, "", "",
                          "<link rel=\"stylesheet\" href=\"dark.css\" disabled><link rel=\"Alternate StyleSheet\" "
                          "href=\"b.css\" title=\"B\" disabled=\"DISABLED\"><link rel=\"stylesheet\" href=\"c.css\" "
                          "disabled=\"\">"},
        SyntaxCase{"IconDisabled", "<p>x</p>", kNotHere, "disabled", "\u201Cstylesheet\u201D",
            "<link rel=\"icon\" href=\"i.png\" disabled>"},
        SyntaxCase{"DisabledWithoutRel", "<p>x</p>", kNotHere, "disabled", "\u201Cstylesheet\u201D",
            "<link itemprop=\"url\" href=\"a.css\" disabled>"},
        SyntaxCase{"DisabledNo", "<p>x</p>", kBadValue, "disabled=", "\u201Cno\u201D",
            "<link rel=\"stylesheet\" href=\"a.css\" disabled=\"no\">"}),
    nameOf);

std::string mapOf(const std::string &areas)
{
    return "<img src=\"a.png\" alt=\"\" usemap=\"#m\"><map name=\"m\">" + areas + "</map>";
}

// An area's shape takes the coordinates that draw it (integers, as vnu
// reads them too); without a shape the area is a rectangle, and an area
// without "href" is a dead part of the image, which may have both.
INSTANTIATE_TEST_SUITE_P(AreaShapes, ValueSyntax,
    ::testing::Values(SyntaxCase{"ShapesAndTheirCoordinates",
                          mapOf("<area shape=\"rect\" coords=\"0,0,10,10\" href=\"a\" alt=\"a\"><area shape=\"CIRCLE\" "
                                "coords=\"5,5,0\"><area shape=\"poly\" coords=\"0,0,10,0,5,-5\"><area "
                                "shape=\"default\" href=\"d\" alt=\"d\"><area coords=\"-1,-1,0,0\"><area>")},
        SyntaxCase{"ShapeWithoutCoordinates", mapOf("<area shape=\"circle\">"), kMissingAttribute, "<area",
            "\u201Ccoords\u201D"},
        SyntaxCase{"LinkShapeWithoutCoordinates", mapOf("<area shape=\"rect\" href=\"a\" alt=\"a\">"),
            kMissingAttribute, "<area", "\u201Ccoords\u201D"},
        SyntaxCase{"DefaultShapeWithCoordinates", mapOf("<area shape=\"default\" coords=\"0,0,1,1\">"), kNotHere,
            "coords=", "default"},
        SyntaxCase{"CircleOfFour", mapOf("<area shape=\"circle\" coords=\"1,2,3,4\">"), kBadValueWhy, "coords=",
            "three integers"},
        SyntaxCase{"NegativeRadius", mapOf("<area shape=\"circle\" coords=\"1,2,-3\">"), kBadValueWhy, "coords=",
            "radius"},
        SyntaxCase{"RectangleTurnedOver", mapOf("<area shape=\"rect\" coords=\"4,0,1,1\">"), kBadValueWhy,
            "coords=", "left edge"},
        SyntaxCase{"RectangleUpsideDown", mapOf("<area shape=\"rect\" coords=\"0,4,1,4\">"), kBadValueWhy,
            "coords=", "top edge"},
        SyntaxCase{"PolygonOfTwoCorners", mapOf("<area shape=\"poly\" coords=\"1,2,3,4\">"), kBadValueWhy,
            "coords=", "at least six"},
        SyntaxCase{"PolygonOddCount", mapOf("<area shape=\"poly\" coords=\"1,2,3,4,5,6,7\">"), kBadValueWhy,
            "coords=", "even number"},
        SyntaxCase{"CoordinatesWithSpaces", mapOf("<area shape=\"rect\" coords=\"0, 0, 1, 1\">"), kBadValueWhy,
            "coords=", "Found \u201C \u201D"},
        SyntaxCase{"FractionalCoordinates", mapOf("<area shape=\"rect\" coords=\"0.5,0,1,1\">"), kBadValueWhy,
            "coords=", "Found \u201C.\u201D"},
        SyntaxCase{"EmptyCoordinates", mapOf("<area shape=\"rect\" coords=\"\">"), kBadValueWhy, "coords=",
            "four integers"},
        SyntaxCase{"CoordinatesWithoutShape", mapOf("<area coords=\"1,2,3\">"), kBadValueWhy, "coords=",
            "Without a \u201Cshape\u201D"},
        // An unknown shape, the short "circ" of old pages and the empty value
        // among them, has its message; its coordinates draw nothing to check.
        SyntaxCase{"UnknownShape", mapOf("<area shape=\"oval\" coords=\"1,2,3\">"), kBadValue, "shape=",
            "\u201Coval\u201D"},
        SyntaxCase{"ShortCircle", mapOf("<area shape=\"circ\" coords=\"1,2,3\">"), kBadValue, "shape=",
            "\u201Ccirc\u201D"},
        SyntaxCase{"EmptyShape", mapOf("<area shape=\"\" coords=\"1,2,3\">"), kBadValue, "shape=",
            "\u201C\u201D"}),
    nameOf);

// RDFa's prefix: "name:" and an IRI, pairs separated by spaces.
INSTANTIATE_TEST_SUITE_P(RdfaPrefixes, ValueSyntax,
    ::testing::Values(SyntaxCase{"Prefixes", "<div prefix=\"foaf: http://xmlns.com/foaf/0.1/\n  dc: "
                                             "http://purl.org/dc/terms/ og_1.x-y: http://ogp.me/ns#\">x</div>"
                                             "<p prefix=\"\">y</p>"},
        SyntaxCase{"NoColon", "<div prefix=\"foaf http://xmlns.com/foaf/0.1/\">x</div>", kBadValueWhy, "prefix=",
            "\u201Cfoaf\u201D is not a prefix and a colon"},
        SyntaxCase{"NoSpaceAfterTheColon", "<div prefix=\"foaf:http://xmlns.com/foaf/0.1/\">x</div>", kBadValueWhy,
            "prefix=", "followed by a space"},
        SyntaxCase{"NoIri", "<div prefix=\"foaf:\">x</div>", kBadValueWhy, "prefix=", "has no IRI"},
        SyntaxCase{"NameStartsWithADigit", "<div prefix=\"1foaf: http://xmlns.com/foaf/0.1/\">x</div>", kBadValueWhy,
            "prefix=", "\u201C1foaf\u201D is not a prefix name"},
        SyntaxCase{"InARun", "<p>a <span prefix=\"x:\">b</span> c</p>", kBadValueWhy, "prefix=", "has no IRI"}),
    nameOf);

} // namespace
} // namespace qxtest
