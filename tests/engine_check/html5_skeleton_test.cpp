// The skeleton the HTML standard's parser reads: clean runs of phrasing
// markup become placeholders only where the parser reads them as in a body,
// its offsets lead back to the text, and every document gets the messages
// the whole text gives, whether its placeholders hold or the check goes back
// to the whole text.
#include "check_test_util.h"

#include "engine/check/html/html5source.h"

using namespace checktest;

namespace {

// Ends just inside the body, so what a test appends is read in body context. Its head also stands
// in the skeletons searched below, which is why most expectations look for a fragment and not for
// the complete bytes.
const std::string kHead = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

// Passing c_str() ends the text at its first NUL, so a case that needs one has to build its UTF-16
// text itself, as the offsets test does.
std::string skeletonOf(const std::string &utf8)
{
    // The copy is taken while the temporary Html5Source still exists; a view of its bytes would
    // not outlive this statement.
    return std::string(Html5Source::skeleton(qxtest::u16(utf8.c_str())).bytes());
}

TEST(Html5Skeleton, CleanPhrasingRunsBecomePlaceholders)
{
    const std::u16string text = qxtest::u16(
        (kHead + "<p>See <a class=\"reference internal\" href=\"#os.pipe\"><code><span>pipe()</span></code></a> &amp; "
                 "<em>more</em>.</p>\n<ul><li>x <b>y</b></li></ul>\n")
            .c_str());
    const Html5Source source = Html5Source::skeleton(text);
    const std::string_view bytes = source.bytes();
    // The whole content of the paragraph, link, nested tags, reference and full stop included,
    // collapses into one <br>, and the content of the list item into a second. The p, ul and li
    // tags and the newline between the blocks stay as they are.
    EXPECT_NE(bytes.find("<p><br></p>\n<ul><li><br></li></ul>"), std::string_view::npos) << bytes;
    ASSERT_EQ(source.placeholders().size(), 2u);
    // Placeholders come in text order, so index 0 is the paragraph's run and index 1 the list
    // item's. What the run's markup would have told the parser survives only in these fields.
    const Html5Source::Placeholder &first = source.placeholders()[0];
    EXPECT_TRUE(first.hasLink);
    // Bits 0, 2 and 3 are set and bit 1 is clear. The span in the same run adds no bit. The
    // literal depends on the order of kFormattingElements, so reordering that list changes the
    // expected value.
    EXPECT_EQ(first.formatting, 0b1101) << "a, code and em: bits of kFormattingElements";
    EXPECT_FALSE(source.placeholders()[1].hasLink);
    // The placeholder's offset counts bytes of the skeleton, while unitOf gives an index into the
    // UTF-16 text; the two must meet at the run's first character.
    EXPECT_EQ(source.unitOf(first.offset), text.find(u"See"));
}

TEST(Html5Skeleton, RunsStayWhereTheParserReadsThemOtherwise)
{
    struct Row {
        std::string body;
        std::string bytes; // what the skeleton holds for it
    };
    // In these contexts the parser moves, drops or reads as raw text what a body would keep as
    // phrasing, so a <br> could not stand for the run. Each string must turn up in the skeleton
    // unchanged.
    const std::string asWritten[] = {
        "<table><tr><span>a long run in a table</span></tr></table>",
        "<select><option>a long option text</option></select>",
        "<svg><text>a long run of text in svg</text></svg>",
        "<template><span>a long run in a template</span></template>",
        "<script>var text = '<span>a long run</span>';</script>",
        "<textarea><span>a long run</span></textarea>",
        "<!-- <span>a long run in a comment</span> -->",
    };
    // Only the part that prevents a replacement stays, and the clean text beside it still becomes
    // a placeholder. With b inside b, the outer tag is kept and the inner one vanishes into the
    // run. The single "x" in the div stays as text, and a table cell allows placeholders again.
    const Row rows[] = {
        {"<p><span tabindex=\"1\">a value the table checks</span></p>", "<p><span tabindex=\"1\"><br></span></p>"},
        {"<p><span class=\"a\" class=\"b\">a duplicate attribute</span></p>",
            "<p><span class=\"a\" class=\"b\"><br></span></p>"},
        {"<p><b><b>formatting in its own kind</b></b></p>", "<p><b><br></b></p>"},
        {"<p>&hellip without its semicolon</p>", "<p>&hellip <br></p>"},
        {"<p><span>unclosed run of text<div>x</div></p>", "<p><span><br><div>x</div></p>"},
        {"<table><tr><td><span>a run in a cell</span></td></tr></table>", "<td><br></td>"},
    };
    for (const std::string &body : asWritten)
        EXPECT_NE(skeletonOf(kHead + body).find(body), std::string::npos) << body;
    for (const Row &row : rows)
        EXPECT_NE(skeletonOf(kHead + row.body).find(row.bytes), std::string::npos) << skeletonOf(kHead + row.body);
    // Written without kHead, whose body tag would come before the frameset, and compared as a
    // whole because nothing at all may be replaced.
    const std::string frameset = "<!DOCTYPE html><html><frameset><p>a long enough run</p></frameset></html>";
    EXPECT_EQ(skeletonOf(frameset), frameset) << "a frameset replaces the body: no skeleton";
}

// Three positions have to agree: a byte of the source at hand, a byte of the whole text's UTF-8,
// and a UTF-16 unit. The first run takes 13 units and 16 bytes, but only 4 bytes as <br>, so a
// mapping that ignores either difference goes wrong from there on.
TEST(Html5Skeleton, OffsetsLeadBackToTheText)
{
    // NUL and a lone surrogate (three bytes each as U+FFFD), two- and four-byte characters, in and around runs.
    std::u16string text = qxtest::u16((kHead + "<p>\xC3\xA9 run \xF0\x9F\x98\x80 text</p><b>").c_str());
    // Appended as a unit, since the C string above would have ended at a NUL.
    text += u'\0';
    text += u"</b><i>";
    text += u'\xD800';
    text += u"</i><p>\xE9\xE9 one more run</p>";
    const Html5Source whole = Html5Source::whole(text);
    const Html5Source skeleton = Html5Source::skeleton(text);
    // The two paragraphs give the placeholders; the NUL in b and the surrogate in i stay as
    // written.
    ASSERT_EQ(skeleton.placeholders().size(), 2u);
    for (const Html5Source *source : {&whole, &skeleton}) {
        const std::string_view bytes = source->bytes();
        size_t tags = 0;
        for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1), ++tags) {
            // A placeholder's <br> has no tag of its own in the text to compare with. The loop's
            // increment still counts it in tags.
            if (source->placeholderHolding(at))
                continue;
            const size_t unit = source->unitOf(at);
            ASSERT_LT(unit, text.size());
            EXPECT_EQ(text[unit], u'<') << at;
            EXPECT_EQ(whole.bytes()[source->wholeByteOf(at)], '<') << at;
            // Length from "<" through ">", 3 for "<p>". This holds because no attribute value in
            // this text contains ">".
            const size_t tag = bytes.find('>', at) + 1 - at;
            EXPECT_EQ(bytes.substr(at, tag), whole.bytes().substr(source->wholeByteOf(at), tag));
        }
        // Keeps the loop from passing with little compared; the whole text alone has 16 "<".
        EXPECT_GT(tags, 10u);
    }
    // Both runs begin with "é", so a "<" here would mean that the offset slipped onto a
    // neighbouring tag.
    for (const Html5Source::Placeholder &p : skeleton.placeholders())
        EXPECT_NE(text[skeleton.unitOf(p.offset)], u'<') << "a run starts at its first character";
}

// Each document's messages with the skeleton and with the whole text.
class SkeletonMessages : public ::testing::TestWithParam<const char *> { };

// The first check relies on the skeleton being on by default; otherwise both sides would take the
// same route and prove nothing. Only the messages are compared, so a row does not show whether its
// placeholders held.
TEST_P(SkeletonMessages, AreTheWholeTextsMessages)
{
    const std::string page = kHead + GetParam() + "\n</body></html>\n";
    CheckOptions whole;
    whole.html5Skeleton = false;
    EXPECT_EQ(dump(check(page)), dump(check(page, kKindHtml, whole))) << GetParam();
}

// Without a name generator the cases are numbered by position, so inserting a row renumbers those
// after it. Some rows work as pairs: aria-activedescendant="s" names an id inside a run, while "t"
// names none, so an id lost with its run would show.
INSTANTIATE_TEST_SUITE_P(Contexts, SkeletonMessages,
    ::testing::Values(
        // Placeholders that hold.
        "<p>plain <a href=\"#a\"><code>code</code></a> and <em>emphasis</em> text</p>",
        "<table><tr><td><span>a run in a cell</span></td><th>more <b>text</b> here</th></tr></table>",
        "<dl><dt><span>term run</span></dt><dd>a definition <i>run</i></dd></dl>",
        "<pre>\n<span class=\"k\">def</span> <span class=\"nf\">f</span>():\n    pass</pre>",
        "<p>a \xF0\x9F\x98\x80 run with &#8212; and &#x1F600; and &nbsp; references</p>",
        "<p>a run\r\nover lines\r\n<span>with CRLF</span></p>",
        "<button>a button <span>with phrasing</span> in it</button>",
        "<p>a run <span title=\"t\">with a value</span></p><img src\n alt=\"x\"><input value=\"v\" min>",
        // Placeholders that do not hold: the whole text decides.
        "<table>text standing in a table<tr><td>x</td></tr></table>",
        "<table><span>a span in a table</span><tr><td>x</td></tr></table>",
        "<ul><span>a span in a list</span><li>x</li></ul>",
        "<a href=\"#a\">a link <span>holding <a href=\"#b\">another link</a></span></a>",
        "<b><b><b><span>more <b>bold</b> than the parser keeps</span></b></b></b>",
        "<select><option>an option <span>with markup</span></option></select>",
        "<svg><desc>foreign <span>content</span></desc></svg><math><mi>x <b>y</b></mi></math>",
        "<template><p>in a template <span>run</span></p></template>",
        "<p>a run</p></body>\ntext after the body <span>and markup</span>",
        "<p>a run &hellip without its semicolon &amp; a <span>span</span></p>",
        "<p>a run with a < sign and a <3 heart and <<span>two</span></p>",
        "<p>a run with a \x01 control and a \xEF\xB7\x90 noncharacter in it</p>",
        "<p>a run <span title=\"unclosed>quote</span> and more</p>",
        "<p>a run <span/>self-closed</span> and a <br/> line</p>",
        "<p>a run <span class=a class=b>with a duplicate</span> attribute</p>",
        "<p>a run <span a=1b=2>attributes running together</span></p>",
        "<p>unclosed <span>runs <em>at the end",
        "<noscript><p>a run <span>in noscript</span></p></noscript>",
        "<p><label>a label <span>run</span><input><input></label></p>",
        "<p>a run</p><frameset><p>another <span>run</span></p>",
        // References to ids that runs may hold, and values the runs' attributes must fit.
        "<div role=\"listbox\" tabindex=\"0\" aria-activedescendant=\"s\">a run <span id=\"s\">holding</span> it</div>",
        "<div role=\"listbox\" tabindex=\"0\" aria-activedescendant=\"t\">a run <span id=\"s\">not</span> it</div>",
        "<p>a run <span id=\"x\">with the id</span> a label names</p><label for=\"x\">L</label>",
        "<p>a run <span lang=\"en_US\" role=\"foo\" aria-hidden=\"no\">with values to check</span></p>",
        // Where a placeholder, a void element of the standard's own, could read otherwise than its run.
        "<hgroup><h1>a heading</h1><p>a run <span>in a group</span></p></hgroup>",
        "<picture>a run <span>in a picture</span><img src=\"a.png\" alt=\"a\"></picture>",
        "<h2>a heading <span>run</span></h2><address>an <span>address</span> run</address>",
        "<object data=\"a.svg\">a fallback <span>run</span></object><video src=\"a\">a <b>video</b> run</video>",
        "<ruby>a <span>base</span> run<rt>a <span>ruby</span> run</rt></ruby>",
        "<ruby>a<rt>b</rt>a run <span>after</span> the last annotation</ruby>",
        "<ruby>a<rp>(</rp>a run <span>where</span> an rt was wanted<rt>b</rt><rp>)</rp></ruby>",
        "<ruby>a<rp>a run <span>in</span> parentheses</rp><rt>b</rt><rp>)</rp></ruby>",
        "<details>a run <span>before</span> its summary<summary>s</summary>more <b>text</b></details>",
        "<hgroup><h1>a heading</h1>a run <span>in the group</span></hgroup>",
        "<p>a run</p><title>a title <span>in the body</span></title><br><br/></br>",
        "<menu><li>a <span>menu</span> run</li>a run <span>in the menu</span></menu>"));

} // namespace
