// Parse errors of the HTML standard's tokenizer and tree construction: each
// at the place the algorithm meets it, with vnu's text and severity, and no
// second message from libtidy for the same fault.
#include "check_test_util.h"

#include "engine/check/html/html5messages.h"
#include "engine/check/textmap.h"

#include <algorithm>

using namespace checktest;

namespace {

const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

// A body with a parse error and the message it must draw. There is no field for the severity,
// since the test expects an error of every row.
struct ParseRow {
    const char *name;
    std::string body; // after kHead, from line 4
    OwnMessage id;
    const char *text;
    // Counted from 1, at the point where the parser notices the fault, which need not be where the
    // faulty markup begins.
    int line, character;
};

// Found by GoogleTest through the namespace of ParseRow, and prints a failing row by its name
// instead of its bytes.
void PrintTo(const ParseRow &row, std::ostream *os)
{
    *os << row.name;
}

class ParseErrors : public ::testing::TestWithParam<ParseRow> { };

// Parses a whole document around the row's body. Recovery from one error can lead to more errors
// further on, so messages elsewhere are allowed; only the exact place of the expected one must
// hold no second message.
TEST_P(ParseErrors, StandAtTheirPlaceWithTheStandardsText)
{
    const ParseRow &row = GetParam();
    const CheckResult result = check(kHead + row.body + "\n</body></html>\n");
    const CheckMessage *m = findId(result, static_cast<int>(row.id));
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(qxtest::u8(m->text), row.text);
    EXPECT_EQ(m->kind, MessageKind::Error);
    EXPECT_EQ(m->line, row.line) << dump(result);
    EXPECT_EQ(m->character, row.character) << dump(result);
    int onLine = 0; // one fault, one message
    // Adds one for each message at the same line and the same character, whatever its id. The
    // expected message is itself counted, so the right total is 1 and not 0.
    for (const CheckMessage &other : result.messages)
        onLine += other.line == row.line && other.character == row.character;
    EXPECT_EQ(onLine, 1) << dump(result);
}

INSTANTIATE_TEST_SUITE_P(TreeConstruction, ParseErrors,
    ::testing::Values(
        ParseRow{"ParagraphClosedByBlockThenEndTag", "<p>a\n<div>b</div>\n</p>", OwnMessage::ParseNoElementInScope,
            "No \u201Cp\u201D element in scope but a \u201Cp\u201D end tag seen.", 6, 1},
        ParseRow{"Misnesting", "<p><b><i>x</b>y</i></p>", OwnMessage::ParseEndTagViolatesNesting,
            "End tag \u201Cb\u201D violates nesting rules.", 4, 11},
        ParseRow{"StrayBlockEndTag", "<p>x</p></div>", OwnMessage::ParseStrayEndTag,
            "Stray end tag \u201Cdiv\u201D.", 4, 9},
        ParseRow{"EndTagOverOpenElements", "<div><span>x</div>", OwnMessage::ParseEndTagWithOpenElements,
            "End tag \u201Cdiv\u201D seen, but there were open elements.", 4, 13},
        ParseRow{"NestedLink", "<a href=\"#a\">x <a href=\"#b\">y</a></a>", OwnMessage::ParseSameTypeOpen,
            "Start tag \u201Ca\u201D seen but an element of the same type was already open.", 4, 16},
        ParseRow{"HeadInBody", "<p>x</p>\n<head>", OwnMessage::ParseStrayStartTag,
            "Stray start tag \u201Chead\u201D.", 5, 1},
        ParseRow{"CellInTable", "<table><td>x</td></table>", OwnMessage::ParseCellInTableBody,
            "\u201Ctd\u201D start tag in table body.", 4, 8},
        ParseRow{"SelfClosingDiv", "<div/>x</div>", OwnMessage::ParseSelfClosingNonVoid,
            "Self-closing syntax (\u201C/>\u201D) used on a non-void HTML element. Ignoring the slash and treating as "
            "a start tag.",
            4, 1}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Tokenizer, ParseErrors,
    ::testing::Values(ParseRow{"DuplicateAttribute", "<p class=\"a\" class=\"b\">y</p>",
                          OwnMessage::ParseDuplicateAttribute, "Duplicate attribute \u201Cclass\u201D.", 4, 14},
        ParseRow{"NoSpaceBetweenAttributes", "<p id=\"a\"class=\"b\">y</p>", OwnMessage::ParseNoSpaceBetweenAttributes,
            "No space between attributes.", 4, 10},
        ParseRow{"QuoteInUnquotedValue", "<p title=a\"b>q</p>", OwnMessage::ParseBadCharInUnquotedValue,
            "\u201C\"\u201D in an unquoted attribute value. Probable causes: Attributes running together or a URL "
            "query string in an unquoted attribute value.",
            4, 11},
        ParseRow{"SurrogateReference", "<p>&#xD800;</p>", OwnMessage::ParseRefSurrogate,
            "Character reference expands to a surrogate.", 4, 4},
        ParseRow{"ZeroReference", "<p>a &#0;</p>", OwnMessage::ParseRefZero, "Character reference expands to zero.", 4,
            6},
        ParseRow{"C1Reference", "<p>&#128;</p>", OwnMessage::ParseRefC1,
            "A numeric character reference expanded to the C1 controls range.", 4, 4},
        ParseRow{"ReferenceWithoutSemicolon", "<p>&#x41 b</p>", OwnMessage::ParseRefNoSemicolon,
            "Character reference was not terminated by a semicolon.", 4, 4},
        ParseRow{"ProcessingInstruction", "<p><?pi x?></p>", OwnMessage::ParseProcessingInstruction,
            "Saw \u201C<?\u201D. Probable cause: Attempt to use an XML processing instruction in HTML. (XML "
            "processing instructions are not supported in HTML.)",
            4, 5},
        ParseRow{"EmptyEndTag", "<p>x</></p>", OwnMessage::ParseEmptyEndTag,
            "Saw \u201C</>\u201D. Probable causes: Unescaped \u201C<\u201D (escape as \u201C&lt;\u201D) or mistyped "
            "end tag.",
            4, 7},
        ParseRow{"ControlCharacter", "<p>a\x01</p>", OwnMessage::ParseForbiddenCodePoint,
            "Forbidden code point U+0001.", 4, 5},
        ParseRow{"C1Control", "<p>a\xC2\x85</p>", OwnMessage::ParseForbiddenCodePoint,
            "Forbidden code point U+0085.", 4, 5},
        ParseRow{"Noncharacter", "<p>a\xEF\xB7\x90</p>", OwnMessage::ParseForbiddenCodePoint,
            "Forbidden code point U+FDD0.", 4, 5},
        ParseRow{"UnterminatedComment", "<p>x</p><!-- open", OwnMessage::ParseEofInComment,
            "End of file inside comment.", 6, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParseErrors, AStrayEndTagOfAnElementNeverOpenedIsReportedOnce)
{
    // gumbo passes over it; libtidy's message stands for it.
    const CheckResult result = check(kHead + "<p>x</em></p>\n</body></html>\n");
    // Looked up by its words because the message is libtidy's and has no OwnMessage id to search
    // for.
    const CheckMessage *m = findText(result, "Stray end tag \u201Cem\u201D");
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->line, 4);
    EXPECT_EQ(result.messages.size(), 1u) << dump(result);
}

// After the first, a doctype has no place anywhere: a second one before
// "html", in the head, the body, a table, a select, SVG pasted whole with
// its own, and after the end.
TEST(ParseErrors, EveryDoctypeButTheFirstIsStray)
{
    // Each doctype after the first stands on a line of its own number, so the list of places below
    // shows at once which one was missed or moved.
    const CheckResult result = check("<!DOCTYPE html>\n<!DOCTYPE html>\n<html lang=\"en\"><head><title>T</title>\n"
                                     "<!doctype html></head>\n<body>\n<p>x</p> <!DOCTYPE html>\n"
                                     "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                     "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                                     "<svg viewBox=\"0 0 1 1\"><!DOCTYPE svg><path d=\"M0 0\"/></svg>\n"
                                     "<table><!DOCTYPE html><tr><td>x</td></tr></table>\n"
                                     "<select><!DOCTYPE html><option>x</option></select>\n</body></html>\n"
                                     "<!DOCTYPE html>\n");
    std::vector<std::string> found;
    for (const CheckMessage &m : result.messages) {
        EXPECT_EQ(m.id, static_cast<int>(OwnMessage::ParseStrayDoctype)) << dump(result);
        EXPECT_EQ(m.kind, MessageKind::Error);
        // Written as line:character+length. For example "8:24+14" is the 14 characters of
        // "<!DOCTYPE svg>" behind the 23 characters of the svg start tag.
        found.push_back(std::to_string(m.line) + ":" + std::to_string(m.character) + "+" + std::to_string(m.span));
    }
    // Compares the order as well, so the messages must come in the order of the text, wherever in
    // the tree the parser met the doctype.
    EXPECT_EQ(found, (std::vector<std::string>{"2:1+15", "4:1+15", "6:10+15", "7:1+98", "8:24+14", "9:8+15",
                         "10:9+15", "12:1+15"}))
        << dump(result);
    ASSERT_FALSE(result.messages.empty());
    EXPECT_EQ(qxtest::u8(result.messages[0].text), "Stray doctype: a doctype may stand only at the start of the document.");
}

// The document's own doctype, after a comment or with a public identifier
// the HTML5 path reads (XHTML+RDFa), is never stray; a second one is.
TEST(ParseErrors, TheDocumentsOwnDoctypeIsNeverStray)
{
    for (const char *doctype : {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML+RDFa 1.0//EN\" "
                                "\"http://www.w3.org/MarkUp/DTD/xhtml-rdfa-1.dtd\">",
                                "\xEF\xBB\xBF <!-- made by hand -->\n<!doctype HTML SYSTEM \"about:legacy-compat\">"}) {
        const CheckResult result =
            check(std::string(doctype) + "\n<html lang=\"en\"><head><title>T</title></head><body><p>x</p>"
                                         "<!DOCTYPE html></body></html>\n");
        const auto stray = std::count_if(result.messages.begin(), result.messages.end(), [](const CheckMessage &m) {
            return m.id == static_cast<int>(OwnMessage::ParseStrayDoctype);
        });
        // The one expected is the doctype inside the body. A total of 2 would mean that the
        // document's own was reported too, and 0 that the stray one was missed.
        EXPECT_EQ(stray, 1) << doctype << "\n" << dump(result);
    }
}

// Guards against false errors: each end tag left out here is one that the standard lets the next
// tag or the parent's end imply, such as the first p closed by the second.
TEST(ParseErrors, ValidMarkupThatOlderParsersMisreadGivesNone)
{
    // Optional end tags, a "--" inside a comment, a block inside a list
    // item, "--!>" and tables written in full.
    const CheckResult result = check(kHead +
        "<p>one<p>two\n<ul><li>a<li>b<div>c</div></ul>\n<!-- a -- b -->\n"
        "<table><thead><tr><th>h<tbody><tr><td>d</table>\n<dl><dt>t<dd>d</dl>\n"
        "<select><option>a<option>b</select>\n<svg><path d=\"M0 0\"/></svg><br/>\n</body></html>\n");
    // The "--" is valid in HTML: only the warning that XML could not hold it stands.
    ASSERT_EQ(result.messages.size(), 1u) << dump(result);
    EXPECT_EQ(result.messages[0].id, static_cast<int>(OwnMessage::CommentNotXml)) << dump(result);
}

// Checks that places count characters of the source and not bytes of the parser's copy. The end
// tag follows "<p>", the NUL and "a", so it is at character 6; counting the three bytes of U+FFFD
// would give 8.
TEST(ParseErrors, StandAtTheirPlaceAfterANulCharacter)
{
    // The parser reads NUL as U+FFFD, three bytes for one character.
    std::u16string text = qxtest::u16((kHead + "<p>").c_str());
    // Appended on its own because the conversion above and the literal below both end at the first
    // NUL, so one written inside them would be lost.
    text += u'\0';
    text += u"a</div></p>\n</body></html>\n";
    const CheckResult result = checkDocument(text, CheckOptions{});
    const CheckMessage *m = findId(result, static_cast<int>(OwnMessage::ParseStrayEndTag));
    ASSERT_NE(m, nullptr) << dump(result);
    EXPECT_EQ(m->line, 4);
    EXPECT_EQ(m->character, 6);
}

// A hostile page can make millions of parse errors: only as many as the
// check keeps are held, the first in the text, and the line of one the
// options turn down still holds libtidy's report of that fault back.
TEST(ParseErrors, AFloodKeepsTheFirstInTheText)
{
    std::u16string text;
    for (int i = 0; i < 1000; ++i)
        text += u"line\n"; // five bytes a line
    const Html5Source source = Html5Source::whole(text);
    const TextMap map(text, false);
    CheckOptions options;
    // Turns down only the stray end tag added last, so that message can be missing from the output
    // while its line still has to appear in what flush returns.
    options.idEnabled = [](int id) { return id != static_cast<int>(OwnMessage::ParseStrayEndTag); };
    std::vector<CheckMessage> out;
    MessageSink sink(options, map, out);
    Html5Messages messages(&sink);
    std::vector<size_t> offsets;
    // The test comes before the decrement, so the unsigned counter reaches 0 in the body and the
    // loop ends without using a wrapped value.
    for (size_t i = 2 * kMaxMessages + 10; i-- > 0;) {
        offsets.push_back((i * 7919) % 4000); // every place many times, out of order
        messages.add(OwnMessage::ParseUnclosedElement, offsets.back(), 1, u"p");
    }
    messages.add(OwnMessage::ParseStrayEndTag, 4990, 1, u"p");
    const std::vector<int> lines = messages.flush(source, text, sink);

    // The one extra message is the closing note that there were too many. Stopping here on a wrong
    // size also keeps the indexing below in range.
    ASSERT_EQ(out.size(), kMaxMessages + 1);
    std::sort(offsets.begin(), offsets.end());
    // The sorted offsets give the lines the kept messages must have. A sample is enough here, and
    // the last kept message, where a wrong cut would show, is checked by itself below.
    for (size_t i = 0; i < kMaxMessages; i += 997)
        ASSERT_EQ(out[i].line, int(offsets[i] / 5) + 1) << i;
    EXPECT_EQ(out[kMaxMessages - 1].line, int(offsets[kMaxMessages - 1] / 5) + 1);
    EXPECT_EQ(out.back().id, static_cast<int>(OwnMessage::TooManyMessages));
    EXPECT_EQ(lines.back(), 999);
}

// Uses the same body as ParagraphClosedByBlockThenEndTag, which draws a parse error under the
// HTML5 doctype, so only the doctype makes the difference.
TEST(ParseErrors, OlderDocumentTypesAreNotParsedAsHtml5)
{
    const std::string html4 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                              "\"http://www.w3.org/TR/html4/strict.dtd\">\n<html><head><title>T</title></head><body>\n"
                              "<p>a\n<div>b</div>\n</p>\n</body></html>\n";
    const CheckResult result = check(html4);
    // Bars ids 8101 to 8199 and lets messages with other ids pass, since an older document is
    // still checked in other ways.
    for (const CheckMessage &m : result.messages)
        EXPECT_FALSE(m.id > 8100 && m.id < 8200) << dump(result);
}

} // namespace
