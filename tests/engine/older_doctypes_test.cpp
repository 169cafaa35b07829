// Pages that name an older document type, run through the loaded library:
// each is held against the W3C DTD its doctype names, so what that DTD does
// not declare (an element, an attribute of an element) and a #REQUIRED
// attribute left out are errors, and nothing the DTD allows is. vnu reads
// every page as HTML5 and is no judge of these; the rows are written from
// the DTDs of HTML 3.2, HTML 4.01 and XHTML 1.0. A valid row gives no
// error; a faulty one exactly one, on its line.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kValid = 0, kNotDeclared = 8801, kAttributeNotDeclared = 8802, kMissingAttribute = 8205,
              kObsoleteAttribute = 8206;

const std::string kStrict = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                            "\"http://www.w3.org/TR/html4/strict.dtd\">\n";
const std::string kTransitional = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                  "\"http://www.w3.org/TR/html4/loose.dtd\">\n";
const std::string kXhtmlStrict = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                 "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";
const std::string kXhtmlTransitional = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";

struct DoctypeCase {
    const char *name;
    std::string doctype; ///< line 1
    std::string body;    ///< from line 4 on
    int id = kValid;
    int line = 4;
    const char *says = "";
};

void PrintTo(const DoctypeCase &row, std::ostream *os)
{
    *os << row.name;
}

std::string pageOf(const DoctypeCase &row)
{
    const bool xml = row.doctype.find("XHTML") != std::string::npos;
    const bool withoutLang = row.doctype.find("HTML 3.2") != std::string::npos; // which has no "lang"
    const std::string root = xml ? "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">"
        : withoutLang            ? "<html>"
                                 : "<html lang=\"en\">";
    return row.doctype + root + "<head><title>T</title></head>\n<body>\n" + row.body + "\n</body></html>\n";
}

class OlderDoctypes : public EngineTest, public ::testing::WithParamInterface<DoctypeCase> {};
class OlderDoctypesExclusions : public EngineTest {};

TEST_P(OlderDoctypes, AreHeldAgainstTheirDtd)
{
    const DoctypeCase &row = GetParam();
    const std::string page = pageOf(row);
    HandleGuard result(validate(u16(page.c_str())));
    ASSERT_GE(result.get(), 0);
    std::vector<EngineMessage> errors = resultMessages(result);
    std::erase_if(errors, [](const EngineMessage &m) { return m.kind != id::kMsgKindError; });
    if (row.id == kValid) {
        EXPECT_TRUE(errors.empty()) << dumpMessages(errors);
        return;
    }
    ASSERT_EQ(errors.size(), 1u) << dumpMessages(errors);
    EXPECT_EQ(errors[0].id, row.id) << dumpMessages(errors);
    EXPECT_EQ(errors[0].line, row.line) << dumpMessages(errors);
    EXPECT_NE(errors[0].text.find(row.says), std::string::npos) << errors[0].text;
}

std::string nameOf(const ::testing::TestParamInfo<DoctypeCase> &info)
{
    return info.param.name;
}

/// A paragraph with each element nested in itself after text, as "<b>a<b>b</b></b>".
std::string nestedInThemselves(std::initializer_list<std::string> elements)
{
    std::string body = "<p>";
    for (const std::string &e : elements)
        body += "<" + e + ">a<" + e + ">b</" + e + "></" + e + "> ";
    return body + "</p>";
}

INSTANTIATE_TEST_SUITE_P(Html401, OlderDoctypes,
    ::testing::Values(DoctypeCase{"StrictPage", kStrict,
                          "<h1>H</h1>\n<p class=\"c\" id=\"p\">a <em>b</em> <a href=\"/x\" title=\"t\">c</a></p>\n"
                          "<table summary=\"s\"><tr><td>1</td></tr></table>\n<p><img src=\"a.png\" alt=\"a\"></p>"},
        DoctypeCase{"CenterInStrict", kStrict, "<center>x</center>", kNotDeclared, 4,
            "\u201Ccenter\u201D is not declared in HTML 4.01 Strict"},
        DoctypeCase{"FontInStrict", kStrict, "<p>a\n<font color=\"red\">b</font></p>", kNotDeclared, 5},
        DoctypeCase{"AlignInStrict", kStrict, "<p align=\"center\">x</p>", kAttributeNotDeclared, 4,
            "\u201Calign\u201D is not declared for element \u201Cp\u201D"},
        DoctypeCase{"TargetInStrict", kStrict, "<p><a href=\"/x\" target=\"_top\">x</a></p>", kAttributeNotDeclared},
        DoctypeCase{"NamesWithoutCase", kStrict, "<P CLASS=\"c\">x</P>"},
        DoctypeCase{"CenterInTransitional", kTransitional, "<center>x</center>\n<p align=\"center\">y</p>"},
        // No document type requires a table's summary.
        DoctypeCase{"TableWithoutSummary", kTransitional, "<table border=\"1\"><tr><td>1</td></tr></table>"},
        DoctypeCase{"SectionIsNewer", kTransitional, "<section><p>x</p></section>", kNotDeclared, 4,
            "\u201Csection\u201D is not declared in HTML 4.01 Transitional"},
        DoctypeCase{"DataAttributeIsNewer", kTransitional, "<p data-x=\"1\">x</p>", kAttributeNotDeclared},
        DoctypeCase{"RequiredAttribute", kTransitional, "<p><img src=\"a.png\"></p>", kMissingAttribute, 4,
            "\u201Calt\u201D"},
        DoctypeCase{"Html32Font", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n",
            "<p><font size=\"2\">x</font></p>"},
        // The DTD lets the inline elements hold %inline, themselves among it:
        // texinfo writes an optional argument so.
        DoctypeCase{"TexinfoArgumentInArgument", kTransitional,
            "<p>Usage: <code>tar <var>[<var>a</var>, <var>b</var>]</var></code> and "
            "&lsquo;<samp>x &lsquo;<samp>y</samp>&rsquo;</samp>&rsquo;.</p>"},
        DoctypeCase{"InlineElementsInThemselves", kTransitional,
            nestedInThemselves({"tt", "i", "b", "u", "s", "strike", "big", "small", "em", "strong", "dfn", "code",
                "samp", "kbd", "var", "cite", "abbr", "acronym", "sub", "sup", "span", "q", "ins", "del"})},
        DoctypeCase{"PhrasesInThemselvesInStrict", kStrict, nestedInThemselves({"em", "code", "var", "cite"})}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Xhtml10, OlderDoctypes,
    ::testing::Values(DoctypeCase{"StrictPage", kXhtmlStrict, "<p>a <a href=\"/x\">b</a><br /></p>"},
        DoctypeCase{"TargetInStrict", kXhtmlStrict, "<p><a href=\"/x\" target=\"_top\">x</a></p>",
            kAttributeNotDeclared, 4, "XHTML 1.0 Strict"},
        DoctypeCase{"CenterInStrict", kXhtmlStrict, "<center>x</center>", kNotDeclared},
        DoctypeCase{"TargetInTransitional", kXhtmlTransitional, "<p><a href=\"/x\" target=\"_top\">x</a></p>"},
        // XML names keep their case: "P" is no element the DTD declares.
        DoctypeCase{"UpperCaseName", kXhtmlTransitional, "<P>x</P>", kNotDeclared, 4, "\u201CP\u201D"},
        DoctypeCase{"TableWithoutSummary", kXhtmlTransitional, "<table><tr><td>1</td></tr></table>"},
        DoctypeCase{"InlineElementsInThemselves", kXhtmlTransitional, nestedInThemselves({"b", "code", "var"})}),
    nameOf);

// What the DTD excludes from an element's own content (A -(A), LABEL
// -(LABEL), FORM -(FORM)) stays an error.
TEST_F(OlderDoctypesExclusions, StayErrors)
{
    struct Row {
        const char *name;
        std::string body; // line 4
        const char *element;
    };
    const Row rows[] = {
        {"LinkInLink", "<p><a href=\"/x\">a<a href=\"/y\">b</a></a></p>", "a"},
        {"LinkInLinkAfterSpace", "<p><a href=\"/x\">a <a href=\"/y\">b</a></a></p>", "a"},
        {"LabelInLabel", "<p><label>a<label>b</label></label></p>", "label"},
        {"FormInForm", "<form action=\"/x\"><div><form action=\"/y\"><p>b</p></form></div></form>", "form"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = pageOf({row.name, kTransitional, row.body});
        HandleGuard result(validate(u16(page.c_str())));
        ASSERT_GE(result.get(), 0);
        const std::vector<EngineMessage> all = resultMessages(result);
        const std::string quoted = std::string("\u201C") + row.element + "\u201D";
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const EngineMessage &m) {
            return m.kind == id::kMsgKindError && m.line == 4 && m.text.find(quoted) != std::string::npos;
        })) << dumpMessages(all);
    }
}

class HtmlStandardPages : public EngineTest {};

// A page of the HTML standard takes no DTD: an obsolete presentational
// attribute is said to be obsolete, its value is not checked besides.
TEST_F(HtmlStandardPages, AnObsoleteAttributeIsNotAlsoABadValue)
{
    for (const std::string &doctype : {std::string("<!DOCTYPE html>\n"), std::string()}) {
        const std::string page = doctype + "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n"
                                           "<body><table><tr><td width=\"22px\">1</td></tr></table>\n</body></html>\n";
        HandleGuard result(validate(u16(page.c_str())));
        ASSERT_GE(result.get(), 0);
        const std::vector<EngineMessage> all = resultMessages(result);
        const auto width = std::find_if(all.begin(), all.end(), [](const EngineMessage &m) {
            return m.text.find("\u201Cwidth\u201D") != std::string::npos;
        });
        ASSERT_NE(width, all.end()) << dumpMessages(all);
        EXPECT_EQ(width->id, kObsoleteAttribute) << dumpMessages(all);
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                      [](const EngineMessage &m) { return m.text.find("\u201Cwidth\u201D") != std::string::npos; }),
            1)
            << dumpMessages(all);
    }
}

} // namespace
} // namespace qxtest
