// Rules the HTML standard's parser passes over: where an element may stand
// by its context (document metadata in the body, children whose place
// depends on their parent's, elements inside another of a kind), and parse
// errors seen only in the tree (attributes on an end tag, text moved out of
// a table). Each row validates a small page through the loaded library and
// looks for the message on the row's line and character, or for its absence.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

// One page and one message to look for in it. The same body may appear in several rows, each
// asking about a different message.
struct PlacementCase {
    const char *name;
    const char *body;       ///< line 4 of the page
    const char16_t *text;   ///< the message expected there
    int character;          ///< where it starts; 0: the message must not appear at all
};

// GoogleTest finds this operator by argument-dependent lookup and prints the row's name for a
// failed case; without it, it would dump the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const PlacementCase &c)
{
    return os << c.name;
}

std::u16string page(const char *body)
{
    const QString text = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                        "<title>t</title><style>p { color: red }</style></head>\n<body>\n") +
        QString::fromUtf8(body) + QStringLiteral("\n</body></html>\n");
    return text.toStdU16String();
}

class EnginePlacement : public EngineTest, public ::testing::WithParamInterface<PlacementCase> {};

// Walks through all messages of the result and picks those whose text equals the row's. Other
// messages are ignored, so a row may use markup that has further errors.
TEST_P(EnginePlacement, MessageAtItsPlace)
{
    const PlacementCase &c = GetParam();
    HandleGuard result(validate(page(c.body)));
    ASSERT_GE(result.get(), 0) << c.name;
    const int32_t n = api().PYXGetIntegerEZ(result, id::kResMessageCount);
    std::string seen;
    int found = 0;
    // Messages are numbered from 1 to n, unlike the entries of the result arrays, which start at
    // 0.
    for (int32_t i = 1; i <= n; ++i) {
        const std::u16string text = copyText(api().PYXGetString2W(result, id::kMsgText, i));
        const int32_t line = api().PYXGetInteger2EZ(result, id::kMsgLine, i);
        const int32_t character = api().PYXGetInteger2EZ(result, id::kMsgCharacter, i);
        // Collects each message with its line before the comparison, so that a failure shows what
        // was reported instead.
        seen += "\n  " + std::to_string(line) + ':' + QString::fromStdU16String(text).toStdString();
        if (text != c.text)
            continue;
        ++found;
        EXPECT_EQ(line, 4) << c.name;
        EXPECT_EQ(character, c.character) << c.name;
        EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kMsgKind, i), id::kMsgKindError) << c.name;
    }
    // A row with a character wants its message exactly once, a duplicate being a failure too; a
    // row with 0 wants none.
    EXPECT_EQ(found, c.character ? 1 : 0) << c.name << seen;
}

// Names the selector "p", so a message about another rule in the same style element, such as "b"
// in SecondRuleToo, has a different text and is not counted.
constexpr const char16_t *kStyleP = u"Style rule \u201Cp\u201D not allowed outside an \u201C@scope\u201D rule in a "
                                    u"\u201Cstyle\u201D element in \u201Cbody\u201D.";
constexpr const char16_t *kLinkInBody =
    u"A \u201Clink\u201D element must not appear as a descendant of a \u201Cbody\u201D element unless the "
    u"\u201Clink\u201D element has an \u201Citemprop\u201D attribute or has a \u201Crel\u201D attribute whose value "
    u"contains \u201Cdns-prefetch\u201D, \u201Cmodulepreload\u201D, \u201Cpingback\u201D, \u201Cpreconnect\u201D, "
    u"\u201Cprefetch\u201D, \u201Cpreload\u201D, \u201Cprerender\u201D, or \u201Cstylesheet\u201D.";
constexpr const char16_t *kMetaInBody =
    u"Element \u201Cmeta\u201D is missing one or more of the following attributes: \u201Citemprop\u201D, "
    u"\u201Cproperty\u201D.";
// This text and the next name no element, so the character alone shows which tag or text is meant.
// EndTagWithAttribute expects 5, the "<" of the end tag after "<p>a", and not the attribute's own
// place.
constexpr const char16_t *kEndTagAttributes = u"End tag had attributes.";
constexpr const char16_t *kTableText = u"Misplaced non-space characters inside a table.";

// Characters are counted by hand from the body: in StyleInDiv, "<div>" takes 5 and "<style>" 7, so
// the rule starts at 13. Misplaced table text starts with its leading space, hence 22 and not 23
// in TextAfterCell. Names ending in Stand or Stands mark markup that must not draw the message.
// kStyleP, kLinkInBody, kEndTagAttributes and kTableText each serve rows of both kinds, so a
// change in the engine's wording shows up in the rows that expect them.
const PlacementCase kPlacementCases[] = {
    {"StyleInDiv", "<div><style>p{}</style></div>", kStyleP, 13},
    {"StyleRuleInMedia", "<style>@media print { p{} }</style>", kStyleP, 23},
    {"SecondRuleToo", "<style>b{} p{}</style>", kStyleP, 12},
    {"StyleImport", "<style>@import url(x.css);</style>",
        u"Rule \u201C@import\u201D not allowed in a \u201Cstyle\u201D element in \u201Cbody\u201D.", 8},
    {"StyleScopeStart", "<style>@scope (.x) { p{} }</style>",
        u"Rule \u201C@scope\u201D with a scope start (\u201C(.x)\u201D) not allowed outside another \u201C@scope\u201D "
        u"rule in a \u201Cstyle\u201D element in \u201Cbody\u201D.",
        15},
    {"ScopedRulesStand", "<style>@scope (.x) { p{} }</style>", kStyleP, 0},
    {"FontFaceStands", "<style>@font-face { font-family: x }</style>",
        u"Style rule \u201C@font-face\u201D not allowed outside an \u201C@scope\u201D rule in a \u201Cstyle\u201D "
        u"element in \u201Cbody\u201D.",
        0},
    {"StyleInTemplateStands", "<template><style>p{}</style></template>", kStyleP, 0},
    {"StyleInHeadStands", "<p>x</p>", kStyleP, 0},
    {"CanonicalLinkInBody", "<link rel=\"canonical\" href=\"x.html\">", kLinkInBody, 1},
    {"StyleSheetLinkStands", "<link rel=\"stylesheet\" href=\"x.css\">", kLinkInBody, 0},
    {"MetaNameInBody", "<meta name=\"x\" content=\"y\">", kMetaInBody, 1},
    {"TitleInParagraph", "<p>x<title>y</title></p>",
        u"Element \u201Ctitle\u201D not allowed as child of element \u201Cp\u201D in this context. (Suppressing "
        u"further errors from this subtree.)",
        5},
    {"BaseInDiv", "<div><base href=\"x/\"></div>",
        u"Element \u201Cbase\u201D not allowed as child of element \u201Cdiv\u201D in this context. (Suppressing "
        u"further errors from this subtree.)",
        6},
    {"DdInDivOutsideList", "<div><dd>x</dd></div>",
        u"Element \u201Cdd\u201D not allowed as child of element \u201Cdiv\u201D in this context. (Suppressing "
        u"further errors from this subtree.)",
        6},
    {"GroupInListStands", "<dl><div><dt>a</dt><dd>b</dd></div></dl>",
        u"Element \u201Cdt\u201D not allowed as child of element \u201Cdiv\u201D in this context. (Suppressing "
        u"further errors from this subtree.)",
        0},
    {"OptgroupInBody", "<optgroup label=\"x\"></optgroup>",
        u"Element \u201Coptgroup\u201D not allowed as child of element \u201Cbody\u201D in this context. "
        u"(Suppressing further errors from this subtree.)",
        1},
    {"HeaderInFooter", "<footer><header>x</header></footer>",
        u"The element \u201Cheader\u201D must not appear as a descendant of the \u201Cfooter\u201D element.", 9},
    {"MainInArticle", "<article><main>x</main></article>",
        u"The \u201Cmain\u201D element must not appear as a descendant of the \u201Carticle\u201D element.", 10},
    {"AddressInAddress", "<address><address>x</address></address>",
        u"The element \u201Caddress\u201D must not appear as a descendant of the \u201Caddress\u201D element.", 10},
    {"ProgressInProgress", "<progress><progress>x</progress></progress>",
        u"The element \u201Cprogress\u201D must not appear as a descendant of the \u201Cprogress\u201D element.", 11},
    {"MeterStandsInBody", "<p><meter value=\"0.5\">m</meter></p>",
        u"The element \u201Cmeter\u201D must not appear as a descendant of the \u201Chtml\u201D element.", 0},
    {"EndTagWithAttribute", "<p>a</p class=\"x\">", kEndTagAttributes, 5},
    {"EndTagWithBareAttribute", "<div>a</div id=x>", kEndTagAttributes, 7},
    {"EndTagWithSpaceStands", "<p>a</p >", kEndTagAttributes, 0},
    {"TextInRow", "<table><tr>abc<td>x</td></tr></table>", kTableText, 12},
    {"TextInTable", "<table>abc<tr><td>x</td></tr></table>", kTableText, 8},
    {"TextAfterCell", "<table><tr><td>x</td> yz</tr></table>", kTableText, 22},
    {"SpacesInTableStand", "<table> <tr> <td>x</td> </tr> </table>", kTableText, 0},
};

// The row's name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, EnginePlacement, ::testing::ValuesIn(kPlacementCases),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace qxtest
