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

constexpr int kValid = 0;
constexpr int kBadValue = 8203, kBadValueWhy = 8204, kMissingAttribute = 8205, kRoleTokens = 8250, kXmlLang = 8251, kLabelFor = 8252,
              kList = 8253, kForm = 8254, kHeaders = 8255, kUsemap = 8256, kNoElement = 8257,
              kLabelledControl = 8258;

struct RuleCase {
    const char *name;
    std::string body;  // from line 4 on
    int id;            // kValid: no error at all
    int line = 0, character = 0;
    const char *says = ""; // a part of the text
};

void PrintTo(const RuleCase &row, std::ostream *os)
{
    *os << row.name;
}

using Message = EngineMessage;

class AttributeRules : public EngineTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    std::vector<Message> messagesOf(const std::string &body)
    {
        const std::string page = kHead + body + "\n</body></html>\n";
        HandleGuard result(validate(std::u16string(page.begin(), page.end())));
        EXPECT_GE(result.get(), 0);
        return resultMessages(result);
    }

    static std::string dump(const std::vector<Message> &all) { return dumpMessages(all); }
};

TEST_P(AttributeRules, AreErrorsAtTheAttribute)
{
    const RuleCase &row = GetParam();
    const std::vector<Message> all = messagesOf(row.body);
    if (row.id == kValid) {
        for (const Message &m : all)
            EXPECT_NE(m.kind, id::kMsgKindError) << dump(all);
        return;
    }
    const auto found = std::find_if(all.begin(), all.end(), [&](const Message &m) { return m.id == row.id; });
    ASSERT_NE(found, all.end()) << dump(all);
    EXPECT_EQ(found->kind, id::kMsgKindError);
    EXPECT_EQ(found->line, row.line) << dump(all);
    EXPECT_EQ(found->character, row.character) << dump(all);
    EXPECT_NE(found->text.find(row.says), std::string::npos) << found->text;
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const Message &m) { return m.line == row.line; }), 1)
        << "one message for the fault\n" << dump(all);
}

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

} // namespace
} // namespace qxtest
