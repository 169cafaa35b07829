// Scripts that hold data, run through the loaded library as the editor runs
// a page: an import map (one JSON object of "imports", "scopes" and
// "integrity", its specifier maps from non-empty keys to URLs) and JSON-LD.
// Rows are written from the HTML standard's import maps and JSON (RFC 8259)
// and held against the Nu HTML checker. A valid row gives no message at all;
// a faulty one exactly one error, where its fault stands in the script.
#include "engineapi.h"

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kValid = 0;
constexpr int kJson = 8811, kNotObject = 8812, kUnknownKey = 8813, kValueNotObject = 8814, kEmptyKey = 8815,
              kAddressNotString = 8816, kAddressNotUrl = 8817, kSlash = 8818, kKeyNotUrl = 8819,
              kIntegrity = 8820, kWithSrc = 8821;

struct ScriptCase {
    const char *name;
    std::string script;    ///< the whole element, from line 4 on
    int id = kValid;
    const char *at = "";   ///< the message stands where this text first stands in the page
    const char *says = ""; ///< a part of the message's text
};

void PrintTo(const ScriptCase &row, std::ostream *os)
{
    *os << row.name;
}

class DataScripts : public EngineTest, public ::testing::WithParamInterface<ScriptCase> {};

std::string importMap(const std::string &json)
{
    return "<script type=\"importmap\">" + json + "</script>";
}

std::string jsonLd(const std::string &json)
{
    return "<script type=\"application/ld+json\">" + json + "</script>";
}

TEST_P(DataScripts, GiveTheirOneErrorWhereTheFaultStands)
{
    const ScriptCase &row = GetParam();
    const std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>"
                             "</head>\n<body>\n" +
        row.script + "\n</body></html>\n";
    HandleGuard result(validate(u16(page.c_str())));
    ASSERT_GE(result.get(), 0);
    const std::vector<EngineMessage> all = resultMessages(result);
    if (row.id == kValid) {
        EXPECT_TRUE(all.empty()) << dumpMessages(all);
        return;
    }
    ASSERT_EQ(all.size(), 1u) << dumpMessages(all);
    const EngineMessage &m = all.front();
    EXPECT_EQ(m.id, row.id) << dumpMessages(all);
    EXPECT_EQ(m.kind, id::kMsgKindError);
    const size_t at = page.find(row.at);
    ASSERT_NE(at, std::string::npos) << row.at;
    const std::string before = page.substr(0, at);
    EXPECT_EQ(m.line, std::count(before.begin(), before.end(), '\n') + 1) << dumpMessages(all);
    EXPECT_EQ(m.character, static_cast<int>(u16(before.substr(before.rfind('\n') + 1).c_str()).size()) + 1)
        << dumpMessages(all);
    EXPECT_NE(m.text.find(row.says), std::string::npos) << m.text;
}

std::string nameOf(const ::testing::TestParamInfo<ScriptCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(ImportMaps, DataScripts,
    ::testing::Values(ScriptCase{"Full", importMap("{\"imports\": {\"a\": \"/a.js\", \"b/\": \"./b/\", \"c\": "
                                                   "\"https://c.example/c.js\"}, \"scopes\": {\"/x/\": {\"a\": "
                                                   "\"../a2.js\"}}, \"integrity\": {\"/a.js\": \"sha384-abc\"}}")},
        ScriptCase{"Empty", importMap("{}")},
        ScriptCase{"SpacesAround", importMap("\n  {\"imports\": {}}\n")},
        ScriptCase{"NotJson", importMap("{\"imports\": {\"a\": \"/a.js\",}}"), kJson, "}}<", "no comma after"},
        ScriptCase{"Nothing", "<script type=\"importmap\"></script>", kJson, "</script>", "holds no value"},
        ScriptCase{"AnArray", importMap("[1, 2]"), kNotObject, "[1"},
        ScriptCase{"UnknownKey", importMap("{\"imports\": {}, \"other\": 1}"), kUnknownKey, "\"other\"",
            "\u201Cother\u201D"},
        ScriptCase{"ImportsNotAnObject", importMap("{\"imports\": []}"), kValueNotObject, "[]", "\u201Cimports\u201D"},
        ScriptCase{"EmptySpecifier", importMap("{\"imports\": {\"\": \"/a.js\"}}"), kEmptyKey, "\"\":"},
        ScriptCase{"AddressANumber", importMap("{\"imports\": {\"a\": 1}}"), kAddressNotString, "1}}"},
        ScriptCase{"AddressNull", importMap("{\"imports\": {\"a\": null}}"), kAddressNotString, "null"},
        ScriptCase{"AddressBare", importMap("{\"imports\": {\"a\": \"a.js\"}}"), kAddressNotUrl, "\"a.js\"",
            "no scheme"},
        ScriptCase{"AddressNotAUrl", importMap("{\"imports\": {\"a\": \"https://exa mple.com/a.js\"}}"),
            kAddressNotUrl, "\"https", "U+0020"},
        ScriptCase{"PackageWithoutSlash", importMap("{\"imports\": {\"lodash/\": \"/lodash.js\"}}"), kSlash,
            "\"/lodash.js\"", "\u201Clodash/\u201D"},
        ScriptCase{"ScopeNotAUrl", importMap("{\"scopes\": {\"http://[x\": {}}}"), kKeyNotUrl, "\"http://[x\"",
            "\u201Cscopes\u201D"},
        ScriptCase{"ScopeNotAnObject", importMap("{\"scopes\": {\"/x/\": \"a\"}}"), kValueNotObject, "\"a\"",
            "the scope \u201C/x/\u201D"},
        ScriptCase{"ScopedAddressBare", importMap("{\"scopes\": {\"/x/\": {\"a\": \"a.js\"}}}"), kAddressNotUrl,
            "\"a.js\""},
        // vnu reads no integrity; the standard maps URLs to strings there.
        ScriptCase{"IntegrityNotAString", importMap("{\"integrity\": {\"/a.js\": 5}}"), kIntegrity, "5}}"},
        ScriptCase{"WithSrc", "<script type=\"importmap\" src=\"m.json\">{}</script>", kWithSrc, "src="},
        // Each fault stands on its own line, not at the script's end as vnu has it.
        ScriptCase{"FaultOnItsLine", importMap("\n{\n  \"imports\": {\"a\": \"/a.js\"},\n  \"bogus\": true\n}\n"),
            kUnknownKey, "\"bogus\""}),
    nameOf);

// JSON-LD is JSON: vnu does not read it, the standard wants its format kept.
INSTANTIATE_TEST_SUITE_P(JsonLd, DataScripts,
    ::testing::Values(ScriptCase{"Person", jsonLd("{\"@context\": \"https://schema.org\", \"@type\": \"Person\", "
                                                  "\"name\": \"J\"}")},
        ScriptCase{"EveryKindOfValue",
            jsonLd("[{\"a\": \"\\u00e9\\n\\\"\\/\", \"b\": [1.5e3, -0, 0.25E-2, true, false, null], \"c\": {}}]")},
        ScriptCase{"SingleQuotes", jsonLd("{\"name\": 'J'}"), kJson, "'J'", "double quotes"},
        ScriptCase{"TrailingComma", jsonLd("{\n\"name\": \"J\",\n}"), kJson, "}</script>", "no comma after"},
        ScriptCase{"BadEscape", jsonLd("{\"a\": \"\\x\"}"), kJson, "\\x", "\u201C\\x\u201D"},
        ScriptCase{"LeadingZero", jsonLd("{\"a\": 01}"), kJson, "1}", "\u201C0\u201D"},
        ScriptCase{"TwoValues", jsonLd("{} {}"), kJson, "{}<", "more text follows"},
        ScriptCase{"Comment", jsonLd("/* c */ {}"), kJson, "/*", "no comments"},
        ScriptCase{"UnclosedString", jsonLd("{\"a\": \"b}"), kJson, "</script>", "not closed"},
        ScriptCase{"Empty", jsonLd(""), kJson, "</script>", "holds no value"},
        ScriptCase{"NestedTooDeeply", jsonLd(std::string(256, '[') + "[1]" + std::string(256, ']')), kJson, "[1]",
            "nest too deeply"}),
    nameOf);

} // namespace
} // namespace qxtest
