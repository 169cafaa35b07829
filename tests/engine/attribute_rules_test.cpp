// Attribute values with a microsyntax (language tags, ARIA roles and
// aria-* values) and references by id that must name an element of the
// right kind, run through the loaded library as the editor runs a page:
// each faulty row gives its error at the attribute, each valid row none.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

const std::string kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

// Marks a row that must give no error. It works because 0 is none of the message ids below, and
// the test branches on it before it looks for a message.
constexpr int kValid = 0;
// The message ids the rows expect, compared with the id the engine reports. Two of them cover a
// bad value: the rows with kBadValue look for the attribute or the refused token in the text,
// while many with kBadValueWhy look for the reason, such as "must not end with a hyphen". A row
// with the wrong one of the two fails even when the fault is found at the right place.
constexpr int kBadValue = 8203, kBadValueWhy = 8204, kMissingAttribute = 8205, kRoleTokens = 8250, kXmlLang = 8251, kLabelFor = 8252,
              kList = 8253, kForm = 8254, kHeaders = 8255, kUsemap = 8256, kNoElement = 8257,
              kLabelledControl = 8258;

// One page body and the single fault expected in it. The struct is an aggregate, so a valid row
// stops after the id and takes the defaults for the rest, while a faulty row adds line, character
// and a part of the text, in that order. A body holds at most one fault on the expected line,
// since the test allows just one message there.
struct RuleCase {
    // Becomes the last part of the test's name through nameOf, so it must be made of letters and
    // digits and be unique within its INSTANTIATE_TEST_SUITE_P block. The same name may come back
    // in another block, which has its own prefix.
    const char *name;
    // Keep it to ASCII: messagesOf widens it byte by byte. Other characters are written as
    // references, as in the Ids row that uses &eacute;.
    std::string body;  // from line 4 on
    int id;            // kValid: no error at all
    // Both count from 1, and character is the column where the attribute's name starts, not its
    // value. In <p lang="en-"> the l of lang is the fourth character, so the row says 4, 4. Where
    // the fault lies with the element itself, as with a missing attribute, it is the column of the
    // tag's opening bracket. Valid rows leave both at 0 and they are not looked at.
    int line = 0, character = 0;
    const char *says = ""; // a part of the text
};

// GoogleTest finds this overload through the namespace of RuleCase, so it has to stay beside the
// struct. It makes a failing test show the row's name; without it the parameter would be printed
// as raw bytes.
void PrintTo(const RuleCase &row, std::ostream *os)
{
    *os << row.name;
}

using Message = EngineMessage;

// Every TEST_P written for this fixture runs once for each row of every block instantiated below,
// valid and faulty alike. A new test here must therefore cope with both kinds of row.
class AttributeRules : public EngineTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    // Wraps the body into a whole page, has the engine validate it and hands back what it
    // reported. The messages are read while the guard still holds the result handle, so the order
    // of the three steps matters.
    std::vector<Message> messagesOf(const std::string &body)
    {
        // The newline before the closing tags keeps them off the body's last line, so a message
        // about them cannot be counted as a second one on the row's line.
        const std::string page = kHead + body + "\n</body></html>\n";
        // Each char becomes one UTF-16 unit, with no decoding of UTF-8. That is right for ASCII,
        // where the byte 0x3C turns into the unit for "<", but a two-byte UTF-8 letter would turn
        // into two wrong units and move each column after it.
        HandleGuard result(validate(std::u16string(page.begin(), page.end())));
        // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions return without a
        // value and so do not compile in a function that returns one. After a refused validation
        // the function goes on, and the test fails by this check whatever the message list holds.
        EXPECT_GE(result.get(), 0);
        return resultMessages(result);
    }

    // Goes into the failure texts, so a row that fails shows all messages of its page and not only
    // the one that did not match.
    static std::string dump(const std::vector<Message> &all) { return dumpMessages(all); }
};

// A valid row passes when no message is an error. A faulty row must have a message with its id,
// which is then checked for kind, place and text, and that message must be the only one on its
// line.
TEST_P(AttributeRules, AreErrorsAtTheAttribute)
{
    const RuleCase &row = GetParam();
    const std::vector<Message> all = messagesOf(row.body);
    if (row.id == kValid) {
        // Only errors count against a valid row; messages of another kind, such as a warning, are
        // allowed. Each error fails on its own and prints the full list again, so two errors give
        // the same dump twice.
        for (const Message &m : all)
            EXPECT_NE(m.kind, id::kMsgKindError) << dump(all);
        // A valid row has no expected message, so it must leave before the search: no message is
        // looked for under the id 0.
        return;
    }
    // Takes the first message with the row's id, wherever it stands. If a page gave the same id
    // twice, the checks below would look at the first one only, so a row should hold one fault of
    // its kind.
    const auto found = std::find_if(all.begin(), all.end(), [&](const Message &m) { return m.id == row.id; });
    // Fatal on purpose of the lines that follow: they dereference found, which must not happen
    // when it is the end of the list.
    ASSERT_NE(found, all.end()) << dump(all);
    EXPECT_EQ(found->kind, id::kMsgKindError);
    // The place is checked apart from the id, so a rule that fires on the wrong element or
    // attribute fails here with the id still matching. These checks are not fatal, and one run
    // shows a wrong line, column and text together.
    EXPECT_EQ(found->line, row.line) << dump(all);
    EXPECT_EQ(found->character, row.character) << dump(all);
    EXPECT_NE(found->text.find(row.says), std::string::npos) << found->text;
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const Message &m) { return m.line == row.line; }), 1)
        << "one message for the fault\n" << dump(all);
}

// Gives the tests readable names instead of an index, for example
// LanguageTags/AttributeRules.AreErrorsAtTheAttribute/Region, which can be used in a test filter.
// GoogleTest refuses a name that is empty, repeated within the block or made of other than
// letters, digits and underscores.
std::string nameOf(const ::testing::TestParamInfo<RuleCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(LanguageTags, AttributeRules,
    ::testing::Values(RuleCase{"Region", "<p lang=\"en-GB\">x</p>", kValid},
        RuleCase{"ScriptAndRegion", "<p lang=\"zh-Hant-TW\">x</p>", kValid},
        RuleCase{"NumericRegion", "<p lang=\"es-419\">x</p>", kValid},
        RuleCase{"ExtendedLanguage", "<p lang=\"zh-yue-HK\">x</p>", kValid},
        RuleCase{"Variants", "<p lang=\"sl-rozaj-biske\">x</p>", kValid},
        RuleCase{"ExtensionAndPrivateUse", "<p lang=\"en-a-bbb-x-my-own\">x</p>", kValid},
        RuleCase{"PrivateUseOnly", "<p lang=\"x-klingon\">x</p>", kValid},
        RuleCase{"Grandfathered", "<p lang=\"i-klingon\">x</p>", kValid},
        RuleCase{"CaseIgnored", "<p lang=\"EN-gb\">x</p>", kValid},
        RuleCase{"EmptyLang", "<p lang=\"\">x</p>", kValid},
        RuleCase{"EmptyHreflang", "<a href=\"x\" hreflang=\"\">x</a>", kValid},
        RuleCase{"XmlLangSameValue", "<p lang=\"en\" xml:lang=\"EN\">x</p>", kValid},
        RuleCase{"TrailingHyphen", "<p lang=\"en-\">x</p>", kBadValueWhy, 4, 4, "must not end with a hyphen"},
        RuleCase{"LeadingHyphen", "<p lang=\"-en\">x</p>", kBadValueWhy, 4, 4, "must not start with a hyphen"},
        RuleCase{"Underscore", "<p\n lang=\"en_US\">x</p>", kBadValueWhy, 5, 2, "only ASCII letters and digits"},
        RuleCase{"EmptySubtag", "<p lang=\"en--us\">x</p>", kBadValueWhy, 4, 4, "empty subtag"},
        RuleCase{"TooLong", "<p lang=\"abcdefghi\">x</p>", kBadValueWhy, 4, 4, "longer than 8"},
        RuleCase{"DigitsAsLanguage", "<p lang=\"123\">x</p>", kBadValueWhy, 4, 4, "2 to 8 letters"},
        RuleCase{"ScriptAfterRegion", "<p lang=\"en-US-Latn\">x</p>", kBadValueWhy, 4, 4, "\u201CLatn\u201D cannot stand"},
        RuleCase{"LoneSingleton", "<p lang=\"en-a\">x</p>", kBadValueWhy, 4, 4, "extension \u201Ca\u201D"},
        RuleCase{"EmptyPrivateUse", "<p lang=\"en-x\">x</p>", kBadValueWhy, 4, 4, "private-use"},
        RuleCase{"SpaceInLang", "<p lang=\" en\">x</p>", kBadValueWhy, 4, 4, "letters and digits"},
        RuleCase{"Hreflang", "<a href=\"x\" hreflang=\"e\">x</a>", kBadValueWhy, 4, 13, "\u201Chreflang\u201D"},
        RuleCase{"Srclang", "<video src=\"v.mp4\"><track src=\"t.vtt\" srclang=\"e_n\"></video>", kBadValueWhy, 4,
            39, "\u201Csrclang\u201D"},
        // An extended language subtag is one of the registry's, after its own language, and one at most.
        RuleCase{"RegisteredExtendedLanguages", "<p lang=\"sgn-ase\">x</p><p lang=\"ar-AAO\">x</p>", kValid},
        RuleCase{"UnregisteredExtendedLanguage", "<p lang=\"bat-smg\">x</p>", kBadValueWhy, 4, 4,
            "\u201Csmg\u201D stands where an extended language subtag goes"},
        RuleCase{"ThreeLettersAfterALanguage", "<p lang=\"en-abc\">x</p>", kBadValueWhy, 4, 4, "\u201Cabc\u201D"},
        RuleCase{"ExtendedLanguageOfAnother", "<p lang=\"ar-yue\">x</p>", kBadValueWhy, 4, 4,
            "follows the language \u201Czh\u201D, not \u201Car\u201D"},
        RuleCase{"TwoExtendedLanguages", "<p lang=\"zh-yue-cmn\">x</p>", kBadValueWhy, 4, 4,
            "\u201Ccmn\u201D is a second"},
        RuleCase{"ExtendedLanguageInHreflang", "<a href=\"x\" hreflang=\"bat-smg\">x</a>", kBadValueWhy, 4, 13,
            "\u201Csmg\u201D"},
        RuleCase{"XmlLangAlone", "<p xml:lang=\"en\">x</p>", kXmlLang, 4, 4, "\u201Cxml:lang\u201D"},
        RuleCase{"XmlLangDiffers", "<p lang=\"en\" xml:lang=\"de\">x</p>", kXmlLang, 4, 14, "same value"}),
    nameOf);

// Several rows hold only beside their neighbours. A lone unknown role is kBadValue, but unknown
// tokens next to a known role give one kRoleTokens message that lists them all. With "slider
// heading" the first role decides, so aria-valuenow is missed and not aria-level, and the error
// stands at the tag, 4, 1. A native checkbox needs no aria-checked for role switch. The numbers
// ".5" and "-1.5e3" pass while "5." and "+5" do not. Ids in aria-controls and aria-describedby may
// name nothing, but the id in aria-activedescendant must exist.
INSTANTIATE_TEST_SUITE_P(Aria, AttributeRules,
    ::testing::Values(RuleCase{"Role", "<div role=\"navigation\">x</div>", kValid},
        RuleCase{"PublishingRole", "<p><a role=\"doc-backlink\" href=\"#x\">1</a></p>", kValid},
        RuleCase{"FallbackRoles", "<div role=\"switch checkbox\" aria-checked=\"true\" tabindex=\"0\">x</div>", kValid},
        RuleCase{"States", "<button aria-pressed=\"mixed\" aria-expanded=\"false\" aria-haspopup=\"menu\">b</button>",
            kValid},
        RuleCase{"Numbers", "<div role=\"slider\" tabindex=\"0\" aria-valuenow=\"-1.5e3\" aria-valuemin=\".5\" "
                            "aria-valuemax=\"10\">x</div>",
            kValid},
        RuleCase{"Relevant", "<div aria-live=\"polite\" aria-relevant=\"additions text\">x</div>", kValid},
        RuleCase{"IdListsAreNotLookedUp", "<input aria-label=\"Menu\" aria-controls=\"nowhere\" "
                                          "aria-describedby=\"nowhere\">",
            kValid},
        RuleCase{"RoleWithItsState", "<p role=\"heading\" aria-level=\"2\">x</p>", kValid},
        RuleCase{"GlobalAttributesOnAGenericElement",
            "<div aria-keyshortcuts=\"Alt+K\" aria-roledescription=\"slide\" aria-description=\"More\">x</div>",
            kValid},
        RuleCase{"GlobalAttributesOnControls",
            "<p><button type=\"button\" aria-keyshortcuts=\"/ s\" aria-description=\"Find\">b</button>"
            "<a href=\"x\" aria-keyshortcuts=\"Left\" aria-brailleroledescription=\"lnk\" "
            "aria-braillelabel=\"prev\">y</a></p>",
            kValid},
        RuleCase{"NativeCheckedState", "<input type=\"checkbox\" role=\"switch\">", kValid},
        RuleCase{"RoleWithoutItsState", "<p class=\"caption\" role=\"heading\">x</p>", kMissingAttribute, 4, 1,
            "\u201Caria-level\u201D"},
        RuleCase{"FirstRoleDecides", "<div role=\"slider heading\" tabindex=\"0\">x</div>", kMissingAttribute, 4,
            1, "\u201Caria-valuenow\u201D"},
        RuleCase{"UnknownRole", "<div role=\"foo\">x</div>", kBadValue, 4, 6, "\u201Cfoo\u201D"},
        RuleCase{"AbstractRole", "<div role=\"widget\">x</div>", kBadValue, 4, 6, "\u201Cwidget\u201D"},
        RuleCase{"RoleCase", "<div role=\"Button\">x</div>", kBadValue, 4, 6, "\u201CButton\u201D"},
        RuleCase{"EmptyRole", "<div role=\"\">x</div>", kBadValue, 4, 6, "\u201Crole\u201D"},
        RuleCase{"UnknownBesideARole", "<div role=\"foo button bar\" tabindex=\"0\">x</div>", kRoleTokens, 4, 6,
            "\u201Cfoo\u201D, \u201Cbar\u201D"},
        RuleCase{"TrueFalse", "<div aria-hidden=\"yes\">x</div>", kBadValue, 4, 6, "\u201Caria-hidden\u201D"},
        RuleCase{"TokenCase", "<div aria-busy=\"TRUE\">x</div>", kBadValue, 4, 6, "\u201CTRUE\u201D"},
        RuleCase{"Token", "<a href=\"x\" aria-current=\"yes\">x</a>", kBadValue, 4, 13, "\u201Caria-current\u201D"},
        RuleCase{"TokenSet", "<div aria-live=\"polite\" aria-relevant=\"all text\">x</div>", kBadValue, 4, 25,
            "\u201Caria-relevant\u201D"},
        RuleCase{"PositiveInteger", "<div role=\"heading\" aria-level=\"0\">x</div>", kBadValueWhy, 4, 21,
            "\u201Caria-level\u201D"},
        RuleCase{"Float", "<div role=\"slider\" tabindex=\"0\" aria-valuenow=\"5.\">x</div>", kBadValueWhy, 4, 33,
            "decimal point"},
        RuleCase{"FloatSign", "<div role=\"slider\" tabindex=\"0\" aria-valuenow=\"+5\">x</div>", kBadValueWhy, 4,
            33, "\u201C+\u201D"},
        RuleCase{"EmptyIdList", "<input aria-labelledby=\" \">", kBadValueWhy, 4, 8, "at least one id"},
        RuleCase{"ActiveDescendantNamesNothing",
            "<div role=\"listbox\" tabindex=\"0\" aria-activedescendant=\"gone\">x</div>", kNoElement, 4, 34,
            "\u201Cgone\u201D"}),
    nameOf);

// An id is neither empty nor holds a space, also inside a run of phrasing markup.
INSTANTIATE_TEST_SUITE_P(Ids, AttributeRules,
    ::testing::Values(RuleCase{"Ids",
                          "<p id=\"p1\">a <span id='s.1'>x</span> <b id=b&#x31;>y</b> <i id=\"&eacute;\">z</i></p>",
                          kValid},
        RuleCase{"Empty", "<p id=\"\">x</p>", kBadValueWhy, 4, 4, "must not be empty"},
        RuleCase{"WithoutValue", "<h1 id>x</h1>", kBadValueWhy, 4, 5, "must not be empty"},
        RuleCase{"EmptyInARun", "<p>a <span id=\"\">x</span> b</p>", kBadValueWhy, 4, 12, "must not be empty"},
        RuleCase{"Space", "<p id=\"a b\">x</p>", kBadValueWhy, 4, 4, "must not hold spaces"},
        RuleCase{"SpaceByReference", "<p>a <span id=\"a&#x20;b\">x</span></p>", kBadValueWhy, 4, 12,
            "must not hold spaces"}),
    nameOf);

// References are judged against the whole page, so a label may stand before its control. Ids and
// map names match by exact case, and an element inside a template does not count as a target. Two
// ids share the label rules: kLabelFor stands at the for attribute when its target is missing or
// of the wrong kind, and kLabelledControl at a control inside the label that is not the one for
// names. In LabelAroundAnotherControl the label's tag, "L " and the span take 23 characters, so
// the select is reported at 24.
INSTANTIATE_TEST_SUITE_P(IdReferences, AttributeRules,
    ::testing::Values(RuleCase{"LabelForInput", "<input id=\"i\"><label for=\"i\">L</label>", kValid},
        RuleCase{"LabelForLaterOutput", "<label for=\"o\">L</label><output id=\"o\">1</output>", kValid},
        RuleCase{"LabelForCustomElement", "<my-field id=\"c\"></my-field><label for=\"c\">L</label>", kValid},
        RuleCase{"ListDatalist", "<input list=\"d\"><datalist id=\"d\"></datalist>", kValid},
        RuleCase{"FormOwner", "<form id=\"f\" action=\"x\"></form><select form=\"f\"><option>o</option></select>",
            kValid},
        RuleCase{"HeadersHeaderCells",
            "<table><tr><th id=\"a\">a</th><th id=\"b\" headers=\"a\">b</th></tr><tr><td headers=\"a b\">x</td>"
            "<td>y</td></tr></table>",
            kValid},
        RuleCase{"UsemapMap", "<img src=\"a.png\" alt=\"\" usemap=\"#m\"><map name=\"m\"></map>", kValid},
        RuleCase{"ActiveDescendantInARun",
            "<div role=\"listbox\" tabindex=\"0\" aria-activedescendant=\"o1\">a <span id=\"o1\">x</span> "
            "b</div>",
            kValid},
        RuleCase{"LabelAroundItsControl", "<label for=\"a\">L <input id=\"a\"></label>", kValid},
        RuleCase{"LabelAroundAHiddenInput", "<label for=\"a\">L <input type=\"hidden\"></label><input id=\"a\">",
            kValid},
        RuleCase{"ItemrefNamesAnElement", "<div itemscope itemref=\"more\">x</div><p id=\"more\">y</p>", kValid},
        RuleCase{"LabelForNothing", "<label for=\"nope\">L</label>", kLabelFor, 4, 8, "\u201Cnope\u201D"},
        RuleCase{"LabelForDiv", "<div id=\"d\">x</div>\n<label for=\"d\">L</label>", kLabelFor, 5, 8, "not hidden"},
        RuleCase{"LabelForHiddenInput", "<input type=\"hidden\" id=\"h\"><label for=\"h\">L</label>", kLabelFor, 4,
            36, "\u201Ch\u201D"},
        RuleCase{"LabelForTemplateContent", "<template><input id=\"t\"></template><label for=\"t\">L</label>",
            kLabelFor, 4, 43, "\u201Ct\u201D"},
        RuleCase{"LabelForCaseDiffers", "<input id=\"Ab\"><label for=\"ab\">L</label>", kLabelFor, 4, 23,
            "\u201Cab\u201D"},
        RuleCase{"LabelAroundAnotherControl",
            "<label for=\"a\">L <span><select id=\"b\"><option>o</option></select></span></label><input id=\"a\">",
            kLabelledControl, 4, 24, "\u201Cselect\u201D"},
        RuleCase{"LabelAroundAControlWithoutId", "<label for=\"a\">L\n<input></label><input id=\"a\">",
            kLabelledControl, 5, 1, "\u201Ca\u201D"},
        RuleCase{"LabelForWithSpace", "<label for=\"a b\">L</label>", kBadValueWhy, 4, 8, "spaces"},
        RuleCase{"ItemrefNamesNothing", "<div itemscope itemref=\"more gone\">x</div><p id=\"more\">y</p>",
            kNoElement, 4, 16, "\u201Cgone\u201D"},
        RuleCase{"LabelForEmpty", "<label for=\"\">L</label>", kBadValueWhy, 4, 8, "must not be empty"},
        RuleCase{"ListNotADatalist", "<div id=\"dl\">x</div><input list=\"dl\">", kList, 4, 28, "\u201Cdatalist\u201D"},
        RuleCase{"FormNotAForm", "<div id=\"f\">x</div><input form=\"f\">", kForm, 4, 27, "\u201Cinput\u201D"},
        RuleCase{"FieldsetFormNothing", "<fieldset form=\"nope\"></fieldset>", kForm, 4, 11, "\u201Cfieldset\u201D"},
        RuleCase{"HeadersNamesACell",
            "<table><tr><td id=\"h\">h</td></tr><tr><td headers=\"h\">x</td></tr></table>", kHeaders, 4, 42,
            "\u201Ch\u201D"},
        RuleCase{"HeadersOfAnotherTable",
            "<table><tr><th id=\"n\">a</th></tr><tr><td><table><tr><td headers=\"n\">x</td></tr></table></td></tr>"
            "</table>",
            kHeaders, 4, 57, "same table"},
        RuleCase{"UsemapNoMap", "<img src=\"a.png\" alt=\"\" usemap=\"#nope\">", kUsemap, 4, 25, "\u201Cnope\u201D"},
        RuleCase{"UsemapNameCaseDiffers", "<img src=\"a.png\" alt=\"\" usemap=\"#MM\"><map name=\"mm\"></map>",
            kUsemap, 4, 25, "\u201CMM\u201D"},
        RuleCase{"UsemapWithoutHash", "<img src=\"a.png\" alt=\"\" usemap=\"m\">", kBadValueWhy, 4, 25,
            "\u201C#\u201D"}),
    nameOf);

// Elements whose content and place the rules leave to the parser (link,
// script, option, the parts of a table) have their attributes' values
// checked all the same, as vnu checks them.
INSTANTIATE_TEST_SUITE_P(ElementsOutsideTheContentRules, AttributeRules,
    ::testing::Values(RuleCase{"LinkCrossorigin", "<link rel=\"stylesheet\" href=\"a.css\" crossorigin=\"bogus\">",
                          kBadValue, 4, 37, "\u201Cbogus\u201D"},
        RuleCase{"LinkTabindex", "<link rel=\"stylesheet\" href=\"a.css\" tabindex=\"x\">", kBadValueWhy, 4, 37,
            "\u201Ctabindex\u201D"},
        RuleCase{"ScriptCrossorigin", "<script src=\"a.js\" crossorigin=\"bogus\"></script>", kBadValue, 4, 20,
            "\u201Ccrossorigin\u201D"},
        RuleCase{"ScriptAsyncValue", "<script src=\"a.js\" async=\"x\"></script>", kBadValue, 4, 20, "\u201Casync\u201D"},
        RuleCase{"OptionSelectedValue", "<select name=\"s\"><option value=\"1\" selected=\"x\">a</option></select>",
            kBadValue, 4, 36, "\u201Cselected\u201D"},
        RuleCase{"OptgroupDisabledValue",
            "<select name=\"s\"><optgroup label=\"g\" disabled=\"x\"><option>b</option></optgroup></select>", kBadValue,
            4, 38, "\u201Cdisabled\u201D"},
        RuleCase{"RowDir", "<table><tr dir=\"bogus\"><td>x</td></tr></table>", kBadValue, 4, 12, "\u201Cdir\u201D"},
        RuleCase{"ColgroupSpanZero", "<table><colgroup span=\"0\"></colgroup><tr><td>x</td></tr></table>", kBadValueWhy,
            4, 18, "Zero"},
        RuleCase{"ValidValues",
            "<link rel=\"stylesheet\" href=\"a.css\" crossorigin=\"\" referrerpolicy=\"origin\"><script src=\"a.js\" "
            "async=\"async\" crossorigin=\"use-credentials\"></script><select name=\"s\"><option value=\"1\" "
            "selected=\"\">a</option></select>",
            kValid}),
    nameOf);

// Every attribute the HTML standard's index gives an element, and the global
// ones on elements of each kind, with valid values: no error at all, above
// all no "not allowed". vnu takes each page but for the area's
// referrerpolicy, which the standard gives it; the standard's onabort, which
// vnu and libtidy refuse alike, is left out.
struct IndexCase {
    // Used as the test's name, so it is unique within its block; Button, Meter and others appear
    // in both blocks below, which the block's prefix keeps apart. The other fields are markup
    // pasted into the page as they are, and bodyAttributes may be left out.
    const char *name;
    std::string head; // after the title
    std::string body;
    std::string bodyAttributes = "";
};

// The same service as the overload for RuleCase; each parameter type needs its own, or its rows
// are printed as bytes.
void PrintTo(const IndexCase &row, std::ostream *os)
{
    *os << row.name;
}

// Kept apart from AttributeRules because its rows carry another type and have no expected message:
// each page here must be free of errors.
class AttributeIndex : public EngineTest, public ::testing::WithParamInterface<IndexCase> {};

// Builds a page from the row's three pieces of markup and fails on every error in it, whichever
// element it belongs to. A row's helper elements must therefore be valid too, not just the element
// it is named after.
TEST_P(AttributeIndex, TakesEveryAttributeOfTheElement)
{
    const IndexCase &row = GetParam();
    // The parentheses around the choice are needed, since + binds tighter than ?: and the page
    // built so far would otherwise become the condition. The space is added only with attributes:
    // an empty string gives <body>, and onunload="f()" gives <body onunload="f()">.
    const std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>" +
        row.head + "</head>\n<body" + (row.bodyAttributes.empty() ? "" : " " + row.bodyAttributes) + ">\n" +
        row.body + "\n</body></html>\n";
    // Widened unit by unit as in messagesOf, so the rows' markup must stay ASCII here as well.
    HandleGuard result(validate(std::u16string(page.begin(), page.end())));
    // Fatal here, unlike in messagesOf, because a test body returns nothing. A refused page stops
    // the test instead of passing with an empty message list.
    ASSERT_GE(result.get(), 0);
    const std::vector<EngineMessage> all = resultMessages(result);
    // Lines and columns are not checked, so rows can be rearranged freely. Messages that are not
    // errors are allowed, and the dump with each failure names the attribute or element at fault.
    for (const EngineMessage &m : all)
        EXPECT_NE(m.kind, id::kMsgKindError) << dumpMessages(all);
}

// Does for IndexCase what nameOf does for RuleCase: the generator's argument type is bound to the
// row type, so one plain function cannot serve both.
std::string indexName(const ::testing::TestParamInfo<IndexCase> &info)
{
    return info.param.name;
}

// The global attributes and the event handlers the standard gives every element.
const std::string kGlobals =
    "accesskey=\"k\" autocapitalize=\"words\" autocorrect=\"on\" class=\"c\" contenteditable=\"true\" "
    "dir=\"ltr\" draggable=\"true\" enterkeyhint=\"go\" headingoffset=\"1\" headingreset hidden inert "
    "inputmode=\"text\" itemscope itemtype=\"https://schema.org/Thing\" itemid=\"https://x.example/i\" "
    "lang=\"en\" nonce=\"abc\" popover=\"auto\" slot=\"s\" spellcheck=\"true\" style=\"color: red\" "
    "tabindex=\"0\" title=\"t\" translate=\"yes\" writingsuggestions=\"false\" onauxclick=\"f()\" "
    "onbeforeinput=\"f()\" onbeforematch=\"f()\" onbeforetoggle=\"f()\" onblur=\"f()\" oncancel=\"f()\" "
    "oncanplay=\"f()\" oncanplaythrough=\"f()\" onchange=\"f()\" onclick=\"f()\" onclose=\"f()\" "
    "oncommand=\"f()\" oncontextlost=\"f()\" oncontextmenu=\"f()\" oncontextrestored=\"f()\" "
    "oncopy=\"f()\" oncuechange=\"f()\" oncut=\"f()\" ondblclick=\"f()\" ondrag=\"f()\" ondragend=\"f()\" "
    "ondragenter=\"f()\" ondragleave=\"f()\" ondragover=\"f()\" ondragstart=\"f()\" ondrop=\"f()\" "
    "ondurationchange=\"f()\" onemptied=\"f()\" onended=\"f()\" onerror=\"f()\" onfocus=\"f()\" "
    "onformdata=\"f()\" oninput=\"f()\" oninvalid=\"f()\" onkeydown=\"f()\" onkeypress=\"f()\" "
    "onkeyup=\"f()\" onload=\"f()\" onloadeddata=\"f()\" onloadedmetadata=\"f()\" onloadstart=\"f()\" "
    "onmousedown=\"f()\" onmouseenter=\"f()\" onmouseleave=\"f()\" onmousemove=\"f()\" onmouseout=\"f()\" "
    "onmouseover=\"f()\" onmouseup=\"f()\" onpaste=\"f()\" onpause=\"f()\" onplay=\"f()\" "
    "onplaying=\"f()\" onprogress=\"f()\" onratechange=\"f()\" onreset=\"f()\" onresize=\"f()\" "
    "onscroll=\"f()\" onscrollend=\"f()\" onsecuritypolicyviolation=\"f()\" onseeked=\"f()\" "
    "onseeking=\"f()\" onselect=\"f()\" onslotchange=\"f()\" onstalled=\"f()\" onsubmit=\"f()\" "
    "onsuspend=\"f()\" ontimeupdate=\"f()\" ontoggle=\"f()\" onvolumechange=\"f()\" onwaiting=\"f()\" "
    "onwheel=\"f()\" onpointerdown=\"f()\" onpointerup=\"f()\" onpointermove=\"f()\" "
    "onpointerover=\"f()\" onpointerout=\"f()\" onpointerenter=\"f()\" onpointerleave=\"f()\" "
    "onpointercancel=\"f()\" ongotpointercapture=\"f()\" onlostpointercapture=\"f()\" "
    "onpointerrawupdate=\"f()\"";

/// markup with the global attributes wherever it says "@".
std::string withGlobals(std::string markup)
{
    // The search goes on behind the inserted text and not at its start, so the attributes just put
    // in are not searched again and the loop would end even if they held an "@". For "<p @>x</p>"
    // the mark is found at offset 3, replaced, and the next search starts at the ">" after the
    // attributes. Every "@" is taken as a mark, so the markup cannot use the character for
    // anything else, such as a style rule.
    for (size_t at = markup.find('@'); at != std::string::npos; at = markup.find('@', at + kGlobals.size()))
        markup.replace(at, 1, kGlobals);
    // The parameter is taken by value, so this is an edited copy; markup without a mark comes back
    // unchanged.
    return markup;
}

// Attributes that cannot stand together are spread over several elements or rows: input is split
// by type into InputText and InputOthers, and Img uses four images for srcset, ismap, usemap and
// sizes. Each reference needs its target on the same page, which is why rows carry a form with the
// id named by form, a map for usemap, a datalist for list or a popover for popovertarget. Without
// it the reference itself would be an error. Elements that belong in the head go into the second
// field, and the body's own event handlers into the last.
INSTANTIATE_TEST_SUITE_P(ElementAttributes, AttributeIndex,
    ::testing::Values(
        IndexCase{"Anchor", "", "<p><a href=\"/a\" target=\"_blank\" download=\"a\" ping=\"https://x.example/p\" rel=\"nofollow\" hreflang=\"en\" type=\"text/html\" referrerpolicy=\"no-referrer\">a</a></p>", ""},
        IndexCase{"Area", "", "<p><img src=\"a.png\" alt=\"m\" usemap=\"#m\"><map name=\"m\"><area alt=\"a\" coords=\"0,0,1,1\" shape=\"rect\" href=\"/a\" target=\"_self\" download=\"a\" ping=\"https://x.example/p\" rel=\"nofollow\" referrerpolicy=\"origin\"></map></p>", ""},
        IndexCase{"Audio", "", "<audio src=\"a.ogg\" crossorigin=\"anonymous\" preload=\"auto\" autoplay loop muted controls></audio>", ""},
        IndexCase{"BlockquoteAndQ", "", "<blockquote cite=\"https://x.example/\"><p>q <q cite=\"/c\">q</q></p></blockquote>", ""},
        IndexCase{"Body", "", "<p>x</p>", "onafterprint=\"f()\" onbeforeprint=\"f()\" onbeforeunload=\"f()\" onhashchange=\"f()\" onlanguagechange=\"f()\" onmessage=\"f()\" onmessageerror=\"f()\" onoffline=\"f()\" ononline=\"f()\" onpagehide=\"f()\" onpageshow=\"f()\" onpopstate=\"f()\" onrejectionhandled=\"f()\" onstorage=\"f()\" onunhandledrejection=\"f()\" onunload=\"f()\" onpagereveal=\"f()\" onpageswap=\"f()\""},
        IndexCase{"Button", "", "<form id=\"f\" action=\"/x\"><button form=\"f\" formaction=\"/y\" formenctype=\"text/plain\" formmethod=\"post\" formnovalidate formtarget=\"_self\" name=\"b\" type=\"submit\" value=\"v\">b</button><button type=\"button\" popovertarget=\"pop\" popovertargetaction=\"show\">p</button><button disabled>d</button></form><div id=\"pop\" popover>x</div>", ""},
        IndexCase{"Canvas", "", "<canvas width=\"10\" height=\"10\"></canvas>", ""},
        IndexCase{"Columns", "", "<table><colgroup span=\"1\"></colgroup><colgroup><col span=\"2\"></colgroup><tr><td>a</td><td>b</td><td>c</td></tr></table>", ""},
        IndexCase{"Data", "", "<p><data value=\"1\">one</data></p>", ""},
        IndexCase{"Search", "", "<search><p>x</p></search>", ""},
        IndexCase{"Edits", "", "<p><ins cite=\"/c\" datetime=\"2020-01-01\">a</ins><del cite=\"/c\" datetime=\"2020-01-01T10:00Z\">b</del></p>", ""},
        IndexCase{"Details", "", "<details open name=\"g\"><summary>s</summary>x</details>", ""},
        IndexCase{"Dialog", "", "<dialog open>x</dialog>", ""},
        IndexCase{"Embed", "", "<p><embed src=\"a.swf\" type=\"application/x-shockwave-flash\" width=\"10\" height=\"10\"></p>", ""},
        IndexCase{"Fieldset", "", "<form id=\"f2\" action=\"/x\"></form><fieldset disabled form=\"f2\" name=\"fs\"><legend>l</legend>x</fieldset>", ""},
        IndexCase{"Form", "", "<form accept-charset=\"utf-8\" action=\"/x\" autocomplete=\"off\" enctype=\"multipart/form-data\" method=\"post\" name=\"f\" novalidate target=\"_blank\" rel=\"noopener\"><p>x</p></form>", ""},
        IndexCase{"Iframe", "", "<iframe src=\"/f\" name=\"fr\" sandbox=\"allow-scripts\" allow=\"fullscreen\" allowfullscreen width=\"10\" height=\"10\" referrerpolicy=\"no-referrer\" loading=\"lazy\"></iframe><iframe srcdoc=\"&lt;p&gt;x\"></iframe>", ""},
        IndexCase{"Img", "", "<p><img alt=\"a\" src=\"a.png\" srcset=\"a.png 1x, b.png 2x\" crossorigin=\"anonymous\" width=\"10\" height=\"10\" referrerpolicy=\"no-referrer\" decoding=\"async\" loading=\"lazy\" fetchpriority=\"high\"><a href=\"/m\"><img src=\"a.png\" alt=\"m\" ismap></a><img src=\"a.png\" alt=\"m\" usemap=\"#m2\"><map name=\"m2\"></map><img src=\"a.png\" srcset=\"a.png 100w\" sizes=\"100vw\" alt=\"s\"></p>", ""},
        IndexCase{"InputText", "", "<form id=\"f3\" action=\"/x\"><input type=\"text\" autocomplete=\"name\" dirname=\"t.dir\" disabled form=\"f3\" list=\"dl\" maxlength=\"9\" minlength=\"1\" name=\"t\" pattern=\"[a-z]+\" placeholder=\"p\" readonly required size=\"9\" value=\"v\"><datalist id=\"dl\"><option value=\"a\"></option></datalist></form>", ""},
        IndexCase{"InputOthers", "", "<form action=\"/x\"><input type=\"checkbox\" name=\"c\" checked><input type=\"file\" name=\"f\" accept=\"image/*\" multiple><input type=\"number\" name=\"n\" min=\"0\" max=\"9\" step=\"1\"><input type=\"image\" src=\"a.png\" alt=\"go\" width=\"10\" height=\"10\" formaction=\"/y\" formenctype=\"text/plain\" formmethod=\"get\" formnovalidate formtarget=\"_self\"><input type=\"button\" value=\"b\" popovertarget=\"pop2\" popovertargetaction=\"toggle\"><div id=\"pop2\" popover>x</div></form>", ""},
        IndexCase{"Label", "", "<form action=\"/x\"><label for=\"i\">l</label><input id=\"i\" name=\"i\"></form>", ""},
        IndexCase{"Li", "", "<ol reversed start=\"3\" type=\"a\"><li value=\"2\">x</li></ol>", ""},
        IndexCase{"Meter", "", "<p><meter value=\"0.5\" min=\"0\" max=\"1\" low=\"0.2\" high=\"0.8\" optimum=\"0.5\">x</meter><progress value=\"1\" max=\"2\">p</progress></p>", ""},
        IndexCase{"Object", "", "<form id=\"f4\" action=\"/x\"></form><p><object data=\"a.swf\" type=\"application/x-shockwave-flash\" name=\"o\" form=\"f4\" width=\"10\" height=\"10\"></object></p>", ""},
        IndexCase{"Select", "", "<form id=\"f5\" action=\"/x\"></form><select autocomplete=\"off\" disabled form=\"f5\" multiple name=\"s\" required size=\"2\"><optgroup disabled label=\"g\"><option disabled label=\"o\" selected value=\"1\">o</option></optgroup></select>", ""},
        IndexCase{"Output", "", "<form id=\"f6\" action=\"/x\"><input id=\"a1\" name=\"a1\"></form><p><output for=\"a1\" form=\"f6\" name=\"o\">o</output></p>", ""},
        IndexCase{"Picture", "", "<picture><source type=\"image/webp\" media=\"(min-width: 10px)\" srcset=\"a.webp 100w\" sizes=\"100vw\" width=\"10\" height=\"10\"><img src=\"a.png\" alt=\"a\"></picture>", ""},
        IndexCase{"Video", "", "<video src=\"a.webm\" crossorigin=\"use-credentials\" poster=\"p.png\" preload=\"none\" autoplay playsinline loop muted controls width=\"10\" height=\"10\"><track default kind=\"captions\" label=\"en\" src=\"a.vtt\" srclang=\"en\"></video><video controls><source src=\"a.webm\" type=\"video/webm\"></video>", ""},
        IndexCase{"Slot", "", "<template shadowrootmode=\"open\" shadowrootdelegatesfocus shadowrootclonable shadowrootserializable><slot name=\"s\"></slot></template>", ""},
        IndexCase{"Cells", "", "<table><tr><th id=\"h\" colspan=\"1\" rowspan=\"1\" scope=\"col\" abbr=\"a\">h</th></tr><tr><td colspan=\"1\" rowspan=\"1\" headers=\"h\">d</td></tr></table>", ""},
        IndexCase{"Textarea", "", "<form id=\"f7\" action=\"/x\"><textarea autocomplete=\"off\" cols=\"9\" dirname=\"t.dir\" disabled form=\"f7\" maxlength=\"9\" minlength=\"1\" name=\"t\" placeholder=\"p\" readonly required rows=\"2\" wrap=\"hard\"></textarea></form>", ""},
        IndexCase{"Time", "", "<p><time datetime=\"2020-01-01\">x</time></p>", ""},
        IndexCase{"Script", "<script src=\"a.js\" type=\"module\" async crossorigin=\"anonymous\" integrity=\"sha256-abc\" referrerpolicy=\"no-referrer\" blocking=\"render\" fetchpriority=\"low\"></script><script src=\"b.js\" nomodule defer></script>", "<p>x</p>", ""},
        IndexCase{"Link", "<link href=\"a.css\" crossorigin=\"anonymous\" rel=\"stylesheet\" media=\"all\" hreflang=\"en\" type=\"text/css\" referrerpolicy=\"no-referrer\" integrity=\"sha256-abc\" blocking=\"render\" fetchpriority=\"high\"><link rel=\"icon\" href=\"i.png\" sizes=\"16x16\"><link rel=\"preload\" as=\"image\" href=\"a.png\" imagesrcset=\"a.png 100w\" imagesizes=\"100vw\"><link rel=\"mask-icon\" href=\"m.svg\" color=\"#fff\">", "<p>x</p>", ""},
        IndexCase{"Meta", "<meta name=\"description\" content=\"d\"><meta http-equiv=\"refresh\" content=\"5\"><meta name=\"theme-color\" content=\"#fff\" media=\"(prefers-color-scheme: dark)\">", "<p>x</p>", ""},
        IndexCase{"BaseAndStyle", "<base href=\"/\" target=\"_self\"><style media=\"all\" blocking=\"render\">p{}</style>", "<p>x</p>", ""}),
    indexName);

// Puts the whole of kGlobals on one element of each kind. The markup beside an "@" must not repeat
// an attribute from that list, such as title or tabindex, or the element would carry it twice. The
// Table row inserts the list three times on one page, which works because it holds no id that
// would then be repeated. Link and Script stand in the head field with a plain paragraph as body,
// and the Body row passes kGlobals directly as the body's attributes, without a mark to replace.
INSTANTIATE_TEST_SUITE_P(GlobalAttributes, AttributeIndex,
    ::testing::Values(IndexCase{"P", "", withGlobals("<p @>x</p>")},
        IndexCase{"Span", "", withGlobals("<p><span @>x</span></p>")},
        IndexCase{"Div", "", withGlobals("<div @>x</div>")},
        IndexCase{"Section", "", withGlobals("<section @><h2>x</h2></section>")},
        IndexCase{"Heading", "", withGlobals("<h1 @>x</h1>")},
        IndexCase{"A", "", withGlobals("<p><a href=\"/a\" @>a</a></p>")},
        IndexCase{"Img", "", withGlobals("<p><img src=\"a.png\" alt=\"a\" @></p>")},
        IndexCase{"Input", "", withGlobals("<form action=\"/x\"><input name=\"i\" @></form>")},
        IndexCase{"Button", "", withGlobals("<button type=\"button\" @>b</button>")},
        IndexCase{"Option", "", withGlobals("<select name=\"s\"><option value=\"1\" @>o</option></select>")},
        IndexCase{"Meter", "", withGlobals("<p><meter value=\"1\" @>m</meter></p>")},
        IndexCase{"List", "", withGlobals("<ul><li @>x</li></ul>")},
        IndexCase{"Table", "", withGlobals("<table @><tr @><td @>x</td></tr></table>")},
        IndexCase{"Link", withGlobals("<link rel=\"stylesheet\" href=\"a.css\" @>"), "<p>x</p>"},
        IndexCase{"Script", withGlobals("<script src=\"a.js\" @></script>"), "<p>x</p>"},
        IndexCase{"Body", "", "<p>x</p>", kGlobals}),
    indexName);

} // namespace
} // namespace qxtest
