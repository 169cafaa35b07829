// Message places do not depend on how lines end: a page with CR (old Mac
// files), LF or CRLF line ends gives every message the same line and
// character, and no character past the end of its line.
#include "check_test_util.h"

using namespace checktest;

namespace {

struct LineEndPage {
    const char *name;
    int kind;
    std::vector<std::string> lines;
};

void PrintTo(const LineEndPage &c, std::ostream *os)
{
    *os << c.name;
}

std::string joined(const std::vector<std::string> &lines, const char *lineEnd)
{
    std::string out;
    for (const std::string &line : lines)
        out += line + lineEnd;
    return out;
}

std::string places(const CheckResult &result)
{
    std::string out;
    for (const auto &m : result.messages)
        out += std::to_string(m.line) + ":" + std::to_string(m.character) + " #" + std::to_string(m.id) + "\n";
    return out;
}

class LineEnds : public ::testing::TestWithParam<LineEndPage> { };

TEST_P(LineEnds, MessagesStandAtTheSamePlaceWithinTheirLine)
{
    const LineEndPage &c = GetParam();
    const CheckResult lf = check(joined(c.lines, "\n"), c.kind);
    ASSERT_FALSE(lf.failed);
    ASSERT_FALSE(lf.messages.empty());
    for (const char *end : {"\r", "\r\n"}) {
        const std::string name = end[1] ? "CRLF" : "CR";
        const CheckResult other = check(joined(c.lines, end), c.kind);
        ASSERT_FALSE(other.failed) << name;
        EXPECT_EQ(places(other), places(lf)) << name << "\n" << dump(other);
        for (const auto &m : other.messages) {
            if (m.line < 1 || m.character < 1)
                continue;
            ASSERT_LE(size_t(m.line), c.lines.size() + 1) << name << "\n" << dump(other);
            const size_t length = size_t(m.line) <= c.lines.size() ? qxtest::u16(c.lines[m.line - 1].c_str()).size() : 0;
            EXPECT_LE(size_t(m.character), length + 1) << name << " line " << m.line << "\n" << dump(other);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LineEnds,
    ::testing::Values(
        LineEndPage{"Html5", kKindHtml,
            {"<!DOCTYPE html>", "<html><head><title>T</title></head>", "<body>", "<p>a</b> <img src=\"x.png\">",
                "  <blargh>x</blargh>  <p id=\"a\">", "<p id=\"a\">dup</p> &nosuch; <table><td>x</table>",
                "<script>var x = ;</script>", "<div style=\"color: nocolor\">x</div>", "</body></html>"}},
        // A C1 control sends the page to libtidy as UTF-8 rather than UTF-16.
        LineEndPage{"Html5ReadAsUtf8", kKindHtml,
            {"<!DOCTYPE html>", "<html><head><title>T</title></head>", "<body>", "<p>\xC2\x85</b> <img src=\"x.png\">",
                "  <p>a</b>", "</body></html>"}},
        // U+0D0A and U+0D0D hold the byte of CR in UTF-16: not line ends.
        LineEndPage{"Html5Malayalam", kKindHtml,
            {"<!DOCTYPE html>", "<html><head><title>T</title></head>", "<body>",
                "<p>\xE0\xB4\x8A\xE0\xB4\x8D</b> <img src=\"x.png\">", "  <p>a</b>", "</body></html>"}},
        LineEndPage{"Html4", kKindHtml,
            {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
                "<html><head><title>T</title></head>", "<body>", "<p>a</b> <img src=\"x.png\">",
                "  <font color=red>x</font> <center>c</center>", "<p align=\"x\">dup <blargh>", "</body></html>"}},
        LineEndPage{"Xhtml", kKindHtml,
            {"<?xml version=\"1.0\"?>",
                "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head>", "<body>",
                "<p>a</b> <IMG src=\"x.png\">", "  <br> <p>unclosed", "</body></html>"}},
        LineEndPage{"Css", kKindCss, {"p { color: nocolor; }", "  div {", "    margin: 1zz;", "    nosuch: 1px }", "a {"}},
        LineEndPage{"Script", kKindJavaScript, {"var a = 1;", "  function f() {", "    return a +;", "  }"}}),
    [](const auto &info) { return std::string(info.param.name); });

// In UTF-16 the byte of CR also stands in characters such as U+0D0A,
// U+0D0D and U+0A0D: only a whole CR unit is a line end.
TEST(LineEnds, CharactersHoldingTheByteOfCrKeepTheirText)
{
    const std::string title = "\xE0\xB4\x8A\xE0\xB4\x8D\xE0\xA8\x8D";
    const CheckResult result =
        check("<!DOCTYPE html>\r<html><head><title>" + title + "</title></head>\r<body><p>x</p></body></html>\r");
    ASSERT_FALSE(result.failed);
    std::vector<std::string> lines;
    for (const auto &s : result.structure)
        lines.push_back(qxtest::u8(s.text));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<title> " + title), lines.end()) << ::testing::PrintToString(lines);
}

// A usual page goes to libtidy as bytes made at once, a very large one as
// they are read: both give libtidy the same characters at the same places.
TEST(LineEnds, ALargePageReadsAsASmallOneDoes)
{
    // A page of HTML 4, whose messages come from libtidy.
    std::u16string page = qxtest::u16("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r<html><head><title>\xC3\xA9\xF0\x9F\x98\x80</title></head>\r\n"
                                      "<body>\r<p>\xE2\x82\xAC a");
    page += u'\0';
    page += u"b";
    page += u'\xD800';
    page += u"c\u0085d <b><i>x</b></i> <font>y</font>\r<p>\U0001F600 <b><i>x</b></i>\n</body></html>\r";
    const std::u16string large = page + u"<!--" + std::u16string(600000, u'z') + u"-->";
    CheckOptions options;
    options.documentKind = kKindHtml;
    const CheckResult small = checkDocument(page, options);
    const CheckResult big = checkDocument(large, options);
    ASSERT_FALSE(small.failed);
    ASSERT_FALSE(big.failed);
    std::string fromSmall, fromBig;
    for (const auto &m : small.messages)
        fromSmall += std::to_string(m.line) + ":" + std::to_string(m.character) + " #" + std::to_string(m.id) + "\n";
    for (const auto &m : big.messages)
        if (m.line <= 6)
            fromBig += std::to_string(m.line) + ":" + std::to_string(m.character) + " #" + std::to_string(m.id) + "\n";
    EXPECT_NE(fromSmall.find('\n'), std::string::npos) << "the page has faults to place";
    EXPECT_EQ(fromBig, fromSmall) << dump(small);
}

} // namespace
