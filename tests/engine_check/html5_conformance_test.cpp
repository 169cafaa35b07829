// Conformance beyond parsing, from the table of elements and attributes:
// each rule on a small document with vnu's text, place and severity, and
// valid documents of every family give no message.
#include "check_test_util.h"

using namespace checktest;

namespace {

const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

// One broken rule and the message it must draw. The body has to be free of any other fault,
// warnings included, because the test counts the messages of the whole document and expects a
// single one.
struct RuleRow {
    const char *name;
    std::string body; // after kHead, from line 4
    OwnMessage id;
    MessageKind kind;
    // Compared whole with the message text converted to UTF-8, so a change of wording or of the
    // curly quotes fails the row.
    const char *text;
    // Both count from 1. In "<b><p>x</p></b>" the p tag stands at character 4, behind the three
    // characters of the b tag. A fault of an element is placed at the "<" of its start tag, a
    // fault of an attribute at the first letter of the attribute's name.
    int line, character;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleRow. Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const RuleRow &row, std::ostream *os)
{
    *os << row.name;
}

// Carries no state of its own: each row gets a fresh fixture and a fresh check, so rows can be
// added, dropped or reordered freely.
class ConformanceRules : public ::testing::TestWithParam<RuleRow> { };

// Looks the message up by id first and then compares its text, kind and place, so a failure tells
// a rule that did not fire from one that fired with the wrong words or at the wrong spot.
TEST_P(ConformanceRules, AreReportedOnceAtTheirPlace)
{
    const RuleRow &row = GetParam();
    const CheckResult result = check(kHead + row.body + "\n</body></html>\n");
    const CheckMessage *m = findId(result, static_cast<int>(row.id));
    // An ASSERT, not an EXPECT, because it leaves the test here and the lines below read through
    // the pointer.
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(qxtest::u8(m->text), row.text);
    EXPECT_EQ(m->kind, row.kind);
    EXPECT_EQ(m->line, row.line) << dump(result);
    EXPECT_EQ(m->character, row.character) << dump(result);
    // The count covers both our own messages and libtidy's, so a second report of the fault fails
    // the row even when the expected message is right.
    EXPECT_EQ(result.messages.size(), 1u) << "libtidy's report of the same fault is left out\n" << dump(result);
}

// Short names that keep the rows of the two tables below readable.
constexpr MessageKind kError = MessageKind::Error;
constexpr MessageKind kWarning = MessageKind::Warning;

INSTANTIATE_TEST_SUITE_P(ContentModels, ConformanceRules,
    ::testing::Values(
        RuleRow{"FlowInPhrasing", "<span>\n<div>x</div></span>", OwnMessage::ElementNotAllowedAsChild, kError,
            "Element \u201Cdiv\u201D not allowed as child of element \u201Cspan\u201D in this context. (Suppressing "
            "further errors from this subtree.)",
            5, 1},
        RuleRow{"ParagraphInBold", "<b><p>x</p></b>", OwnMessage::ElementNotAllowedAsChild, kError,
            "Element \u201Cp\u201D not allowed as child of element \u201Cb\u201D in this context. (Suppressing further "
            "errors from this subtree.)",
            4, 4},
        RuleRow{"InteractiveInInteractive", "<a href=\"#\">x <button>b</button></a>", OwnMessage::InteractiveDescendant,
            kError, "The element \u201Cbutton\u201D must not appear as a descendant of the \u201Ca\u201D element.", 4,
            15},
        RuleRow{"ListItemOutsideAList", "<div>\n<p>x</p>\n\n<li>stray</li></div>", OwnMessage::ElementNotAllowedAsChild,
            kError,
            "Element \u201Cli\u201D not allowed as child of element \u201Cdiv\u201D in this context. (Suppressing "
            "further errors from this subtree.)",
            7, 1},
        RuleRow{"ListHoldsOnlyItems", "<ul><li>a</li><div>x</div></ul>", OwnMessage::ElementNotAllowedAsChild, kError,
            "Element \u201Cdiv\u201D not allowed as child of element \u201Cul\u201D in this context. (Suppressing "
            "further errors from this subtree.)",
            4, 15},
        RuleRow{"AreaOutsideAMap", "<p>\n<area href=\"#\" alt=\"a\"></p>", OwnMessage::MissingAncestor, kError,
            "The \u201Carea\u201D element must have a \u201Cmap\u201D ancestor.", 5, 1},
        RuleRow{"TwoControlsInALabel", "<label>a <input> <select><option>o</option></select></label>",
            OwnMessage::TooManyDescendants, kError,
            "The \u201Clabel\u201D element may contain at most one \u201Cbutton\u201D, \u201Cinput\u201D, "
            "\u201Cmeter\u201D, \u201Coutput\u201D, \u201Cprogress\u201D, \u201Cselect\u201D, or "
            "\u201Ctextarea\u201D descendant.",
            4, 18},
        RuleRow{"CaptionOutsideFigure", "<figcaption>f</figcaption>", OwnMessage::ElementNotAllowedAsChild, kError,
            "Element \u201Cfigcaption\u201D not allowed as child of element \u201Cbody\u201D in this context. "
            "(Suppressing further errors from this subtree.)",
            4, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Rows on attribute values, required attributes and obsolete markup. BadAttributeValueWhy goes
// with values whose syntax can be explained, and its text ends in the reason; BadAttributeValue
// goes with the enumerated and boolean rows, which only name the bad value. In Date both month 13
// and day 45 are out of range, and the month is the one reported. DayOutOfRange needs a year that
// is not a leap year: 2021-02-29 fails here, while 2024-02-29 is among the valid values below. A
// missing attribute has no place of its own, so Required points at the start tag.
INSTANTIATE_TEST_SUITE_P(Attributes, ConformanceRules,
    ::testing::Values(
        RuleRow{"Integer", "<p tabindex=\"1.5\">t</p>", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201C1.5\u201D for attribute \u201Ctabindex\u201D on element \u201Cp\u201D: Expected a digit "
            "but saw \u201C.\u201D instead.",
            4, 4},
        RuleRow{"SignedInteger", "<ol start=\"x\"><li>1</li></ol>", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201Cx\u201D for attribute \u201Cstart\u201D on element \u201Col\u201D: Expected a minus sign "
            "or a digit but saw \u201Cx\u201D instead.",
            4, 5},
        RuleRow{"NonNegativeInteger", "<input maxlength=\"-1\">", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201C-1\u201D for attribute \u201Cmaxlength\u201D on element \u201Cinput\u201D: Expected a "
            "digit but saw \u201C-\u201D instead.",
            4, 8},
        RuleRow{"PositiveInteger", "<textarea rows=\"0\">x</textarea>", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201C0\u201D for attribute \u201Crows\u201D on element \u201Ctextarea\u201D: Zero is not a "
            "positive integer.",
            4, 11},
        RuleRow{"Dimension", "<img src=\"a.png\" alt=\"\" width=\"10px\">", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201C10px\u201D for attribute \u201Cwidth\u201D on element \u201Cimg\u201D: Expected a digit "
            "but saw \u201Cp\u201D instead.",
            4, 25},
        RuleRow{"EmptyUrl", "<img src=\"\" alt=\"\">", OwnMessage::UrlEmpty, kError,
            "Attribute \u201Csrc\u201D of element \u201Cimg\u201D must hold a URL, and it is empty.", 4, 6},
        RuleRow{"Date", "<time datetime=\"2020-13-45\">t</time>", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201C2020-13-45\u201D for attribute \u201Cdatetime\u201D on element \u201Ctime\u201D: The "
            "month must be from 01 to 12, not \u201C13\u201D.",
            4, 7},
        RuleRow{"DayOutOfRange", "<ins datetime=\"2021-02-29\">x</ins>", OwnMessage::BadAttributeValueWhy, kError,
            "Bad value \u201C2021-02-29\u201D for attribute \u201Cdatetime\u201D on element \u201Cins\u201D: That "
            "month has no day 29.",
            4, 6},
        RuleRow{"Enumerated", "<button type=\"foo\">b</button>", OwnMessage::BadAttributeValue, kError,
            "Bad value \u201Cfoo\u201D for attribute \u201Ctype\u201D on element \u201Cbutton\u201D.", 4, 9},
        RuleRow{"Boolean", "<input disabled=\"yes\">", OwnMessage::BadAttributeValue, kError,
            "Bad value \u201Cyes\u201D for attribute \u201Cdisabled\u201D on element \u201Cinput\u201D.", 4, 8},
        RuleRow{"Required", "<bdo>x</bdo>", OwnMessage::MissingRequiredAttribute, kError,
            "Element \u201Cbdo\u201D is missing required attribute \u201Cdir\u201D.", 4, 1},
        RuleRow{"ObsoleteAttribute", "<p align=\"center\">x</p>", OwnMessage::ObsoleteAttribute, kWarning,
            "The \u201Calign\u201D attribute on the \u201Cp\u201D element is obsolete. Use CSS instead.", 4, 4},
        RuleRow{"ObsoleteElement", "<center>c</center>", OwnMessage::ObsoleteElement, kError,
            "The \u201Ccenter\u201D element is obsolete. Use CSS instead.", 4, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// The counterpart to the rule rows: it catches a rule that is too strict. A new rule that fires on
// any of this markup fails here, even if it only warns.
TEST(ConformanceRules, ValidDocumentsOfEveryFamilyGiveNoMessage)
{
    // Many fragments sit right beside a rule tested above. A hidden input counts neither as a
    // label's second control nor as interactive content in a link; height "0" is a valid dimension
    // although rows "0" is not; disabled="disabled" and required="" are both valid forms of a
    // boolean attribute, where "yes" is not. "LAZY", "Number" and "POST" show that keywords match
    // in any case, and " a.png " that spaces around a URL are accepted. In the table, a cell with
    // colspan 2 and a header cell fill the three columns set by the first row.
    const std::string bodies[] = {
        // Content models, transparent elements and permitted parents.
        "<p><a href=\"#x\"><span>a</span> <img src=\"a.png\" alt=\"a\"></a> <b><i>t</i></b> <br> <wbr></p>\n"
        "<div><a href=\"#\"><div>block link</div></a></div>\n<ul><li><p>x</p><ul><li>y</li></ul></li></ul>\n"
        "<ol><li>1</li><template><li>t</li></template></ol><menu><li>m</li></menu>\n"
        "<dl><dt>t</dt><dd>d</dd></dl><dl><div><dt>u</dt><dd>e</dd></div></dl>\n"
        "<figure><img src=\"f.png\" alt=\"f\"><figcaption>c</figcaption></figure>\n"
        "<details><summary>s</summary><p>d</p></details><fieldset><legend>l</legend><input></fieldset>\n"
        "<video controls><source src=\"a.mp4\"><track src=\"c.vtt\" kind=\"captions\"></video>\n"
        "<button type=\"button\"><span>b</span></button><label>l <input type=\"checkbox\"></label>\n"
        "<label>l <input type=\"hidden\" name=\"h\"> <input></label><map name=\"m\"><area href=\"#\" alt=\"a\"></map>\n"
        "<a href=\"#\"><input type=\"hidden\" name=\"h\">hidden inputs are not interactive</a>\n"
        "<svg><text>svg</text></svg><my-element><div>custom</div></my-element>",
        // Attribute values of every syntax.
        "<p tabindex=\"-1\" dir=\"rtl\" translate=\"no\" spellcheck=\"\" hidden contenteditable=\"true\">x</p>\n"
        "<ol start=\"-3\" reversed><li value=\"7\">x</li></ol>\n"
        "<img src=\" a.png \" alt=\"\" width=\"10\" height=\"0\" loading=\"LAZY\" decoding=\"async\">\n"
        "<input type=\"Number\" maxlength=\"0\" size=\"3\" disabled=\"disabled\" required=\"\">\n"
        "<textarea rows=\"2\" cols=\" 40 \" wrap=\"hard\">t</textarea><select size=\"1\"><option selected>o</option></select>\n"
        "<form method=\"POST\" action=\"x.cgi\" enctype=\"multipart/form-data\" novalidate></form>\n"
        "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td colspan=\"2\" rowspan=\"0\">c</td><th scope=\"col\">h</th></tr></table>\n"
        "<time datetime=\"2024-02-29\">d</time><time datetime=\"2024-02-29T23:59:59.5+01:00\">t</time>\n"
        "<time datetime=\"2024-02\">m</time><time datetime=\"2024\">y</time><time datetime=\"12:30\">h</time>\n"
        "<time datetime=\"PT4H18M3S\">d</time><time datetime=\"4h 18m\">d</time><time datetime=\"2024-W05\">w</time>\n"
        "<ins datetime=\"2020-01-01T10:00Z\">i</ins><del datetime=\"2020-01-01\">d</del>\n"
        "<bdo dir=\"ltr\">b</bdo><meter value=\"0.5\">m</meter><iframe src=\"f.html\" width=\"300\"></iframe>\n"
        "<script src=\"s.js\" async defer></script><link rel=\"stylesheet\" href=\"s.css\">",
    };
    for (const std::string &body : bodies) {
        const CheckResult result = check(kHead + body + "\n</body></html>\n");
        // The body is printed along with the messages because both documents run in this one test,
        // and the dump alone would not tell which one failed.
        EXPECT_TRUE(result.messages.empty()) << body << "\n" << dump(result);
    }
}

} // namespace

namespace {

struct EncodingRow {
    const char *name;
    std::string page;
    // The name of the encoding that the mark stands for, such as "UTF-8", not the bytes of the
    // mark. It reaches the check through the options and is not part of the page.
    std::u16string byteOrderMark;
    OwnMessage id;
    const char *text;
    int line, character;
};

// Has to stay beside EncodingRow for the same lookup as the PrintTo of RuleRow.
void PrintTo(const EncodingRow &row, std::ostream *os)
{
    *os << row.name;
}

class EncodingDeclaration : public ::testing::TestWithParam<EncodingRow> { };

// Looks only for the row's own message and does not count the others, so a page may draw further
// messages without failing its row.
TEST_P(EncodingDeclaration, FaultsAreErrorsAtTheDeclaration)
{
    const EncodingRow &row = GetParam();
    CheckOptions options;
    // The mark has to be in the options before the check runs, since the check compares it with
    // the declaration it finds.
    options.byteOrderMark = row.byteOrderMark;
    const CheckResult result = check(row.page, kKindHtml, options);
    const CheckMessage *m = findId(result, static_cast<int>(row.id));
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(qxtest::u8(m->text), row.text);
    EXPECT_EQ(m->kind, MessageKind::Error);
    EXPECT_EQ(m->line, row.line);
    EXPECT_EQ(m->character, row.character);
}

// Ends the head and adds a minimal body, so a row can stop right after its meta element. The first
// 23 characters are the title and the closing head tag without the line break; InBody cuts there
// to write its own body.
const std::string kTail = "<title>T</title></head>\n<body><p>x</p></body></html>\n";

INSTANTIATE_TEST_SUITE_P(Rules, EncodingDeclaration,
    ::testing::Values(
        EncodingRow{"InBody", "<!DOCTYPE html>\n<html lang=\"en\"><head>" + kTail.substr(0, 23) +
                "\n<body><meta charset=\"utf-8\"><p>x</p></body></html>\n",
            u"", OwnMessage::MetaCharsetNotInHead,
            "Attribute \u201Ccharset\u201D not allowed on element \u201Cmeta\u201D at this point.", 3, 7},
        EncodingRow{"AfterTheFirst1024Bytes",
            "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<!--" + std::string(1100, 'x') + "-->\n<meta charset=\"utf-8\">" +
                kTail,
            u"", OwnMessage::MetaCharsetAfter1024Bytes,
            "A \u201Ccharset\u201D attribute on a \u201Cmeta\u201D element found after the first 1024 bytes.", 4, 1},
        EncodingRow{"NotUtf8", "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<meta charset=\"iso-8859-1\">" + kTail, u"",
            OwnMessage::CharsetNotUtf8,
            "Bad value \u201Ciso-8859-1\u201D for attribute \u201Ccharset\u201D on element \u201Cmeta\u201D: "
            "\u201Cutf-8\u201D is the only allowed value.",
            3, 7},
        EncodingRow{"PragmaNotUtf8",
            "<!DOCTYPE html>\n<html lang=\"en\"><head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">" +
                kTail,
            u"", OwnMessage::CharsetNotUtf8,
            "Bad value \u201Cwindows-1252\u201D for attribute \u201Ccontent\u201D on element \u201Cmeta\u201D: "
            "\u201Cutf-8\u201D is the only allowed value.",
            3, 33},
        EncodingRow{"TwoDeclarations",
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">" +
                kTail,
            u"", OwnMessage::SecondCharsetDeclaration,
            "A document must not include more than one character encoding declaration.", 3, 1},
        EncodingRow{"ByteOrderMarkDisagrees", "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<meta charset=\"latin1\">" + kTail,
            u"UTF-8", OwnMessage::BomDisagreesWithDeclaration,
            "Internal encoding declaration \u201Clatin1\u201D disagrees with the actual encoding of the document "
            "(\u201Cutf-8\u201D).",
            3, 7}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain test can share the name of the fixture because GoogleTest registers the rows as
// "Rules/EncodingDeclaration". A filter on "EncodingDeclaration.*" therefore runs the plain tests
// but not the rows.
TEST(EncodingDeclaration, AUtf8DeclarationAtTheTopGivesNone)
{
    for (const std::u16string mark : {u"", u"UTF-8"}) {
        CheckOptions options;
        options.byteOrderMark = mark;
        // The label is in capitals on purpose: "UTF-8" must pass as the allowed value "utf-8",
        // with the mark and without it.
        const CheckResult result = check(
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"UTF-8\">" + kTail, kKindHtml, options);
        EXPECT_TRUE(result.messages.empty()) << dump(result);
    }
}

// "utf8" names the encoding the mark gives, but only "utf-8" may be written: one error, no disagreement.
TEST(EncodingDeclaration, AnotherUtf8LabelIsOneErrorBesideItsMark)
{
    for (const std::u16string mark : {u"", u"UTF-8"}) {
        CheckOptions options;
        options.byteOrderMark = mark;
        const CheckResult result =
            check("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf8\">" + kTail, kKindHtml, options);
        // Has to stop the test on a wrong count, since the next line reads the first element.
        ASSERT_EQ(result.messages.size(), 1u) << dump(result);
        EXPECT_EQ(result.messages[0].id, static_cast<int>(OwnMessage::CharsetNotUtf8)) << dump(result);
    }
}

} // namespace
