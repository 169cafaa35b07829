// Rule families run through the loaded library as the editor runs a page:
// description-list groups and what else a content model forbids, ARIA roles
// and states beside the elements' own semantics, what an element needs
// (one of some attributes, its text, an annotation), pictures and their
// sources, meter and progress ranges, RDFa, the table model, the warnings a
// valid page may still earn, XHTML documents read as XML, and bytes that
// are not valid in the page's encoding. Each row was written from the HTML
// standard, HTML+RDFa and ARIA in HTML and held against the Nu HTML
// checker: a faulty row gives its message at the row's place, with the
// checker's severity; a valid row gives no error, and not the row's
// message. Where the checker and the standard part, the row says so.
#include "engineapi.h"

#include <QDir>

using namespace qx::engine;

namespace qxtest {
namespace {

const std::string kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title></head>\n<body>\n";

// No message has the kind 0, so kNone cannot be mistaken for an expected kind; expectRow branches
// on it.
constexpr int kError = id::kMsgKindError, kWarning = id::kMsgKindWarning, kNone = 0;

// The values are the engine's message ids, compared with the ids in the results. The enum is
// unscoped so that a name converts to int inside a FamilyCase. A changed number makes a faulty row
// fail, but a kNone row would go on passing while looking for an id that no longer occurs.
enum Id {
    NotAllowedAsChild = 8201,
    MissingAttribute = 8205,
    ObsoleteAttribute = 8206,
    ObsoleteElement = 8207,
    ForbiddenDescendant = 8406,
    // Also expected for an image with a client-side map inside a link or a button, since such an
    // image is itself interactive.
    InteractiveDescendant = 8202,
    CaptionInside = 8210,
    SecondCaption = 8211,
    IframeNotEmpty = 8212,
    // One id for several parents that lack a needed part: a heading in hgroup, an rt or rp in a
    // ruby pair, the summary of a details.
    MissingChild = 8213,
    // Stray text in lists and menus, and in an hgroup as well; text in a dl has its own id,
    // ListText.
    ListItemText = 8214,
    RubyTextAfterRt = 8830,
    NoElementOfHtml = 1078,
    // The nextid row expects this id, while blink gives NoElementOfHtml; both are names outside
    // HTML.
    RemovedElement = 1079,
    ListText = 8601,
    // Reported where the group ends, as only there is it known that no description follows.
    TermWithoutDescription = 8602,
    DescriptionWithoutTerm = 8603,
    EmptyGroup = 8604,
    StyleNotFirst = 8605,
    StyleScoped = 8606,
    // Terms are compared by their text with the outer spaces removed, so "a" and " a " are the
    // same term.
    DuplicateTerm = 8607,
    RoleNotAllowed = 8611,
    RoleUnnecessary = 8612,
    RoleNeedsContext = 8613,
    AriaChecked = 8614,
    DecorativeImage = 8615,
    ImageWithoutName = 8616,
    NamingProhibited = 8617,
    // An aria attribute that says something else than the HTML attribute is an error; one that
    // says the same is Repeats, a warning.
    Contradicts = 8618,
    Repeats = 8619,
    Discouraged = 8620,
    AttributeDeprecated = 8621,
    RoleDeprecated = 8622,
    RoleNotAllowedHere = 8623,
    AriaOnLabelOfControl = 8624,
    // An error even though its rows stand among the warnings.
    HeadingSkipped = 8003,
    NoFirstLevel = 8632,
    EmptyHeading = 8633,
    SectionWithoutHeading = 8634,
    NoLang = 8635,
    ScriptType = 8636,
    StyleType = 8637,
    NotNfc = 8638,
    BadBytes = 8641,
    NulCharacters = 8642,
    NotWellFormed = 8651,
    RootNamespace = 8652,
    // Raised in XHTML for a name in the wrong case too, since XML compares names exactly.
    UnknownElement = 8653,
    AttributeCase = 8654,
    Noscript = 8655,
    NotAllowed = 1077,
    IdNameMismatch = 1032,
    // Shared by many attributes whose value itself is wrong, such as an empty name or a progress
    // max of 0; values that only clash with another attribute give AboveLimit.
    BadValueWhy = 8204,
    XmlLangWithoutLang = 8251,
    // Used for attributes that depend on the surroundings, such as ismap without a link around the
    // image, or role on a picture.
    NotAllowedHere = 8271,
    NeedsAnother = 8272,
    LinkInBody = 8404,
    MetaInBody = 8405,
    SourceMediaAll = 8823,
    OneOfAttributes = 8824,
    RubyWithoutRt = 8825,
    TitleEmpty = 8826,
    OptionEmpty = 8827,
    ObsoleteNotConforming = 8828,
    // The message stands at the attribute that is too large. For a meter below its minimum that is
    // min, not value.
    AboveLimit = 8829,
    CellsOverlap = 8831,
    PastRowGroup = 8832,
    RowEmpty = 8833,
    // A column counts as empty when no cell begins in it, even if a cell spans across it.
    ColumnEmpty = 8834,
    RowNarrower = 8835,
    RowWider = 8836,
    HeadingOneNested = 8851,
    ViewportNoZoom = 8852,
    PrivateUse = 8853,
    CommentNotXml = 8854,
    CombiningFirst = 8855,
};

// One row of a table. It is an aggregate, so the order of the fields is the order in the rows, and
// the last two may be left out when the message stands at the very start of the body.
struct FamilyCase {
    const char *name;
    std::string body; ///< from line 4 on, or the whole page when it starts with "<?" or "<!" or "<html"
    // For a kNone row this is the message that must be missing, which should be the one a too
    // strict rule would give.
    int id;
    int kind;          ///< kError, kWarning; kNone: no error at all, and not this message
    // The defaults fit a body wrapped by kHead. Rows that bring a whole page count from its first
    // line and have to give their own place.
    int line = 4, character = 1;
};

// GoogleTest finds this by the type of its argument and prints the row's name; without it a
// failing row would be shown as raw bytes.
void PrintTo(const FamilyCase &row, std::ostream *os)
{
    *os << row.name;
}

using Message = EngineMessage;

// Writes one line for each message for use in failure texts, such as "4:35 k1 [8602]" followed by
// the text. A wrong expectation can thus be corrected from the test log.
std::string dump(const std::vector<Message> &all)
{
    std::string out;
    for (const Message &m : all)
        out += std::to_string(m.line) + ":" + std::to_string(m.character) + " k" + std::to_string(m.kind) + " [" +
            std::to_string(m.id) + "] " + m.text + "\n";
    return out;
}

class RuleFamilies : public EngineTest, public ::testing::WithParamInterface<FamilyCase> {
protected:
    /// Runs a job on the page's text under a document name, or on the file at path.
    std::vector<Message> run(const std::u16string &text, const std::u16string &name, const QString &path = {})
    {
        // The guard closes the job on leaving the function, on whichever of the two input paths
        // was taken.
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        api().PYXSetInteger(job, id::kJobMode, 0);
        // A text job is handed over in order: reset, name, then the lines. A file job gets an
        // input kind and a path instead, and the other two arguments are ignored.
        if (path.isEmpty()) {
            api().PYXSetInteger(job, id::kJobReset, 0);
            api().PYXSetStringW(job, id::kJobName, name.c_str());
            // The lines go in one by one without their line feeds. As the loop also runs when at
            // equals the size, a page ending in a line feed hands over one more, empty line:
            // "a\nb\n" gives "a", "b" and "".
            for (size_t at = 0; at <= text.size();) {
                // The last line has no line feed after it, so npos is cut down to the size of the
                // text.
                const size_t end = std::min(text.find(u'\n', at), text.size());
                // The temporary string lives until the call returns, which is as long as its
                // pointer is needed here.
                api().PYXSetStringW(job, id::kJobLine, text.substr(at, end - at).c_str());
                at = end + 1;
            }
        } else {
            // Here the engine reads and decodes the bytes itself. The text path cannot show bad
            // bytes, because its lines are already UTF-16.
            api().PYXSetInteger(job, id::kJobInputKind, id::kInputFile);
            api().PYXSetStringW(job, id::kJobName, path.toStdU16String().c_str());
        }
        HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
        // This function returns a value, so it can only note the failure and not stop; the caller
        // then judges whatever messages there are.
        EXPECT_GE(result.get(), 0);
        // The list is built before the guards run their destructors, so the result handle is still
        // open while it is read.
        return resultMessages(result);
    }

    // Judges the first message with the row's id. Further messages with that id or with others do
    // not fail a faulty row, so a row may hold a second fault without harm. A kNone row is
    // stricter: besides the missing id it allows no error at all, though warnings may remain.
    static void expectRow(const FamilyCase &row, const std::vector<Message> &all)
    {
        const auto found = std::find_if(all.begin(), all.end(), [&](const Message &m) { return m.id == row.id; });
        if (row.kind == kNone) {
            EXPECT_EQ(found, all.end()) << dump(all);
            // An error of another id would mean that the page is not valid after all, and the row
            // would then prove less than it claims.
            for (const Message &m : all)
                EXPECT_NE(m.kind, kError) << dump(all);
            return;
        }
        // Stops here when nothing was found, since the next lines read through the iterator.
        ASSERT_NE(found, all.end()) << dump(all);
        EXPECT_EQ(found->kind, row.kind) << dump(all);
        EXPECT_EQ(found->line, row.line) << dump(all);
        EXPECT_EQ(found->character, row.character) << dump(all);
    }
};

// Wraps a fragment in kHead and the closing tags, or takes a whole page as it is. The text is read
// as UTF-8 and becomes UTF-16, so escapes such as \xC3\xA9 in a row arrive as one character.
std::u16string pageOf(const std::string &body)
{
    // A body that begins with a comment also starts with "<!" and would be taken for a whole page,
    // without head or closing tags. The comment rows therefore put a paragraph in front.
    const bool whole = body.starts_with("<?") || body.starts_with("<!") || body.starts_with("<html");
    const std::string page = whole ? body : kHead + body + "\n</body></html>\n";
    return QString::fromStdString(page).toStdU16String();
}

// A separate class for each parser is needed because an instantiation runs all parameterized tests
// of its class. With one shared class, every row would run as HTML and as XHTML too.
class HtmlFamilies : public RuleFamilies {};

TEST_P(HtmlFamilies, GiveTheirMessageAtItsPlace)
{
    // The name ends in .html, so the page is parsed as HTML, with tags implied and reopened as
    // browsers do.
    expectRow(GetParam(), run(pageOf(GetParam().body), u"test.html"));
}

std::string nameOf(const ::testing::TestParamInfo<FamilyCase> &info)
{
    // GoogleTest accepts only letters, digits and underscores here, and a name may occur only once
    // within one instantiation. Different tables may use the same name.
    return info.param.name;
}

// Faults of a group are placed by when they are known. In TermLast the dl takes 4 characters and
// each of the three items 10, so the end tag stands at 35, and only there is it certain that the
// last term has no description. A description without a term is wrong at once, so DescriptionFirst
// points at the dd, character 5. A list must be wholly wrapped in divs or wholly bare, with one
// group to a div: BareAfterWrapped fails at the bare dt, and TwoGroupsInADiv at the second dt.
INSTANTIATE_TEST_SUITE_P(DescriptionLists, HtmlFamilies,
    ::testing::Values(FamilyCase{"Groups", "<dl><dt>a</dt><dt>b</dt><dd>c</dd><dd>d</dd><dt>e</dt><dd>f</dd></dl>",
                          TermWithoutDescription, kNone},
        FamilyCase{"WrappedGroups", "<dl><div><dt>a</dt><dd>b</dd></div><div><dt>c</dt><dd>d</dd></div></dl>",
            NotAllowedAsChild, kNone},
        FamilyCase{"ScriptBetweenGroups", "<dl><dt>a</dt><script></script><dd>b</dd></dl>", NotAllowedAsChild, kNone},
        FamilyCase{"EmptyList", "<dl></dl>", TermWithoutDescription, kNone},
        FamilyCase{"TermLast", "<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>", TermWithoutDescription, kError, 4, 35},
        FamilyCase{"DescriptionFirst", "<dl><dd>b</dd></dl>", DescriptionWithoutTerm, kError, 4, 5},
        FamilyCase{"TextInList", "<dl> text <dt>a</dt><dd>b</dd></dl>", ListText, kError, 4, 6},
        FamilyCase{"TextInGroup", "<dl><div>x<dt>a</dt><dd>b</dd></div></dl>", ListText, kError, 4, 10},
        FamilyCase{"RunInGroup", "<dl><div><span>x</span><dt>a</dt><dd>b</dd></div></dl>", NotAllowedAsChild,
            kError, 4, 10},
        FamilyCase{"GroupWithoutDescription", "<dl><div><dt>a</dt></div></dl>", TermWithoutDescription, kError, 4,
            20},
        FamilyCase{"GroupWithoutTerm", "<dl><div><dd>b</dd></div></dl>", DescriptionWithoutTerm, kError, 4, 10},
        FamilyCase{"EmptyGroup", "<dl><div><dt>a</dt><dd>b</dd></div><div></div></dl>", EmptyGroup, kError, 4, 41},
        FamilyCase{"TwoGroupsInADiv", "<dl><div><dt>a</dt><dd>b</dd><dt>c</dt><dd>d</dd></div></dl>",
            NotAllowedAsChild, kError, 4, 30},
        FamilyCase{"TermGivenTwice", "<dl><dt>a</dt><dd>x</dd><dt> a </dt><dd>y</dd></dl>", DuplicateTerm, kWarning,
            4, 25},
        FamilyCase{"TermsDiffer", "<dl><dt>a</dt><dd>x</dd><dt><b>a</b> b</dt><dd>y</dd></dl>", DuplicateTerm, kNone},
        FamilyCase{"BareAfterWrapped", "<dl><div><dt>a</dt><dd>b</dd></div><dt>c</dt><dd>d</dd></dl>",
            NotAllowedAsChild, kError, 4, 36}),
    nameOf);

// Shows what a parent refuses directly and what it refuses at any depth. HeadingInTerm points at
// the h3 inside the div, character 14, as a term bars headings all the way down.
// DivInHeadingInSummary shows that an allowed child keeps its own rules: the summary takes the h2,
// but the h2 does not take the div at 24. Something missing is told at the end tag, so
// HgroupWithoutHeading stands at 17. Both blink rows use the same page because it earns two
// messages and a row checks one id. Attribute faults point at the attribute, as with lowsrc at 26.
INSTANTIATE_TEST_SUITE_P(ContentModels, HtmlFamilies,
    ::testing::Values(FamilyCase{"PhrasingInTerm", "<dl><dt><b>a</b></dt><dd>b</dd></dl>", ForbiddenDescendant, kNone},
        FamilyCase{"HeadingInTerm", "<dl><dt><div><h3>a</h3></div></dt><dd>b</dd></dl>", ForbiddenDescendant, kError,
            4, 14},
        FamilyCase{"SectionInTerm", "<dl><dt><section>a</section></dt><dd>b</dd></dl>", ForbiddenDescendant, kError,
            4, 9},
        FamilyCase{"FooterInTerm", "<dl><dt><footer>a</footer></dt><dd>b</dd></dl>", ForbiddenDescendant, kError, 4,
            9},
        FamilyCase{"HeadingInDescription", "<dl><dt>a</dt><dd><h2>b</h2></dd></dl>", ForbiddenDescendant, kNone},
        // A summary and a legend hold phrasing content and headings.
        FamilyCase{"HeadingInSummary", "<details><summary><h2>s</h2> more</summary>x</details>", NotAllowedAsChild,
            kNone},
        FamilyCase{"HgroupInLegend", "<fieldset><legend><hgroup><h2>a</h2><p>b</p></hgroup></legend>x</fieldset>",
            NotAllowedAsChild, kNone},
        FamilyCase{"PhrasingInSummary", "<details><summary><span>a</span> <code>b</code></summary>x</details>",
            NotAllowedAsChild, kNone},
        FamilyCase{"SectionInSummary", "<details><summary><section>s</section></summary>x</details>",
            NotAllowedAsChild, kError, 4, 19},
        FamilyCase{"DivInLegend", "<fieldset><legend><div>a</div></legend>x</fieldset>", NotAllowedAsChild, kError, 4,
            19},
        FamilyCase{"DivInHeadingInSummary", "<details><summary><h2>a<div>b</div></h2></summary>x</details>",
            NotAllowedAsChild, kError, 4, 24},
        // A heading group holds one heading and paragraphs; an rp holds text alone.
        FamilyCase{"HgroupOfHeadingAndParagraphs", "<hgroup><p>a</p><h1>b</h1><p>c</p><script></script></hgroup>",
            NotAllowedAsChild, kNone},
        FamilyCase{"PictureInHgroup", "<hgroup><h1>a</h1><picture><img src=\"a.png\" alt=\"a\"></picture></hgroup>",
            NotAllowedAsChild, kError, 4, 19},
        FamilyCase{"HgroupOfTwoHeadings", "<hgroup><h1>a</h1><h2>b</h2></hgroup>", NotAllowedAsChild, kError, 4, 19},
        FamilyCase{"HgroupHeadingAfterTheHeading", "<hgroup><p>a</p><h1>b</h1><p>c</p><h2>d</h2></hgroup>",
            NotAllowedAsChild, kError, 4, 35},
        FamilyCase{"HgroupWithoutHeading", "<hgroup><p>a</p></hgroup>", MissingChild, kError, 4, 17},
        FamilyCase{"HgroupEmpty", "<hgroup></hgroup>", MissingChild, kError, 4, 9},
        FamilyCase{"HgroupHeadingBesideSpacesAndTemplate", "<hgroup> <h1>a</h1> <template></template></hgroup>",
            MissingChild, kNone},
        FamilyCase{"TextInHgroup", "<hgroup>text<h1>a</h1></hgroup>", ListItemText, kError, 4, 9},
        FamilyCase{"PictureInRp",
            "<p><ruby>a<rp><picture><img src=\"a.png\" alt=\"(\"></picture></rp><rt>b</rt><rp>)</rp></ruby></p>",
            NotAllowedAsChild, kError, 4, 15},
        FamilyCase{"ItemsAndScripts",
            "<ul> <li>a</li> <!-- c --> </ul><ol><li>b</li><script></script></ol><menu><li>c</li></menu>", ListItemText,
            kNone},
        FamilyCase{"TextInMenu", "<menu>text<li>x</li></menu>", ListItemText, kError, 4, 7},
        FamilyCase{"TextAfterTheItems", "<ol><li>x</li>\n  y</ol>", ListItemText, kError, 5, 3},
        FamilyCase{"LabelInLabel", "<label>a <span><label>b</label></span></label>", ForbiddenDescendant, kError, 4,
            16},
        FamilyCase{"StyleFirstInDiv", "<div><!-- c --> <style>@scope { p { color: red } }</style><p>x</p></div>",
            StyleNotFirst, kNone},
        FamilyCase{"StyleAfterText", "<div>text<style>@scope { p { color: red } }</style></div>", StyleNotFirst,
            kError, 4, 10},
        FamilyCase{"StyleAfterElement", "<p>x</p><style>@scope { p { color: red } }</style>", StyleNotFirst, kError, 4,
            9},
        FamilyCase{"ScopedStyle", "<div><style scoped>@scope { p { color: red } }</style></div>", StyleScoped, kError,
            4, 13},
        FamilyCase{"Keygen", "<form action=\"x\"><keygen name=\"k\"></form>", ObsoleteElement, kError, 4, 18},
        FamilyCase{"Noembed", "<noembed>x</noembed>", ObsoleteElement, kError, 4, 1},
        // Obsolete names that HTML never defined are unknown elements as well.
        FamilyCase{"BlinkIsObsolete", "<p><blink>x</blink></p>", ObsoleteElement, kError, 4, 4},
        FamilyCase{"BlinkIsNoElementOfHtml", "<p><blink>x</blink></p>", NoElementOfHtml, kError, 4, 4},
        FamilyCase{"NextidIsNoElementOfHtml", "<p>x</p><nextid n=\"z\">", RemovedElement, kError, 4, 9},
        FamilyCase{"ObsoleteAttributeWarns", "<img src=\"x.png\" alt=\"a\" lowsrc=\"y.png\">", ObsoleteAttribute,
            kWarning, 4, 26}),
    nameOf);

// A figure's one caption comes first or last; an iframe holds nothing; a
// ruby's text comes before the "rt" that annotates it; a server-side image
// map needs a link around it, and a client-side one no link or button.
// vnu places the figure's fault at the content after the caption and the
// ruby's at its end tag; here each stands where the misplaced part does.
INSTANTIATE_TEST_SUITE_P(ChildrenInPlace, HtmlFamilies,
    ::testing::Values(
        FamilyCase{"CaptionFirst", "<figure><figcaption>c</figcaption><img src=\"a.png\" alt=\"a\"></figure>",
            CaptionInside, kNone},
        FamilyCase{"CaptionLastAmidComments",
            "<figure> <!-- c --> <img src=\"a.png\" alt=\"a\"> <figcaption>c</figcaption> <!-- x --> </figure>",
            CaptionInside, kNone},
        FamilyCase{"CaptionBeforeText", "<figure><figcaption>c</figcaption>text</figure>", CaptionInside, kNone},
        FamilyCase{"CaptionAmidElements",
            "<figure><img src=\"a.png\" alt=\"a\"><figcaption>c</figcaption><p>x</p></figure>", CaptionInside,
            kError, 4, 34},
        FamilyCase{"CaptionAmidText", "<figure>text<figcaption>a</figcaption>more</figure>", CaptionInside, kError,
            4, 13},
        FamilyCase{"TwoCaptions", "<figure><figcaption>c</figcaption><p>x</p><figcaption>d</figcaption></figure>",
            SecondCaption, kError, 4, 43},
        FamilyCase{"EmptyFrames", "<iframe src=\"a.html\"></iframe><iframe src=\"a.html\">\n </iframe>",
            IframeNotEmpty, kNone},
        FamilyCase{"FrameWithFallback", "<iframe src=\"a.html\">fallback</iframe>", IframeNotEmpty, kError, 4, 22},
        // Its contents are text to the parser, a comment too.
        FamilyCase{"FrameWithComment", "<iframe src=\"a.html\"> <!-- c --></iframe>", IframeNotEmpty, kError, 4,
            22},
        FamilyCase{"RubyPairs",
            "<p><ruby>\u6F22<rt>kan</rt>\u5B57<rt>ji</rt></ruby> <ruby> <rt>x</rt></ruby> "
            "<ruby>\u6F22<rp>(</rp><rt>kan</rt><rp>)</rp> <!-- c --></ruby></p>",
            RubyTextAfterRt, kNone},
        FamilyCase{"RubyAnnotationFirst", "<p><ruby><rt>kan</rt>\u6F22</ruby></p>", RubyTextAfterRt, kError, 4, 22},
        FamilyCase{"RubyTextAfterTheLastRt", "<p><ruby>\u6F22<rt>kan</rt><span>\u5B57</span></ruby></p>",
            RubyTextAfterRt, kError, 4, 23},
        // An rp opens a pair: an rt follows it, and an rp follows each rt of the pair.
        FamilyCase{"RubyPairsInTurn",
            "<p><ruby>a<rp>(</rp><rt>b</rt><rp>)</rp><rt>c</rt></ruby> "
            "<ruby>a<rt>b</rt><rp>(</rp><rt>c</rt><rp>)</rp><rp>(</rp><rt>d</rt><rp>)</rp></ruby></p>",
            MissingChild, kNone},
        FamilyCase{"RubyPairWithoutRt", "<p><ruby>a<rt></rt><rp></rp><rp></rp></ruby></p>", MissingChild, kError, 4,
            29},
        FamilyCase{"RubyPairOpenAtTheEnd", "<p><ruby>a<rt>b</rt><rp>(</rp></ruby></p>", MissingChild, kError, 4, 31},
        FamilyCase{"RubyPairNotClosed", "<p><ruby>a<rp>(</rp><rt>b</rt></ruby></p>", MissingChild, kError, 4, 31},
        FamilyCase{"RubyTwoRtInAPair", "<p><ruby>a<rp>(</rp><rt>b</rt><rt>c</rt><rp>)</rp></ruby></p>", MissingChild,
            kError, 4, 31},
        // A details opens with its one summary.
        FamilyCase{"DetailsSummaryFirst", "<details> <!-- c --> <summary>s</summary><p>x</p>y</details>", MissingChild,
            kNone},
        FamilyCase{"DetailsWithoutSummary", "<details><p>x</p></details>", MissingChild, kError, 4, 10},
        FamilyCase{"DetailsEmpty", "<details></details>", MissingChild, kError, 4, 10},
        FamilyCase{"DetailsTextFirst", "<details>text<summary>s</summary></details>", MissingChild, kError, 4, 10},
        FamilyCase{"DetailsSummaryLate", "<details><p>x</p><summary>s</summary></details>", NotAllowedAsChild,
            kError, 4, 18},
        FamilyCase{"DetailsTwoSummaries", "<details><summary>s</summary><summary>t</summary></details>",
            NotAllowedAsChild, kError, 4, 30},
        FamilyCase{"ServerMapInALink", "<p><a href=\"x\"><span><img src=\"a.png\" alt=\"a\" ismap></span></a></p>",
            NotAllowedHere, kNone},
        FamilyCase{"ServerMapOutsideALink", "<p><img src=\"a.png\" alt=\"a\" ismap></p>", NotAllowedHere, kError, 4,
            29},
        FamilyCase{"ServerMapInAPlaceholder", "<p><a><img src=\"a.png\" alt=\"a\" ismap></a></p>", NotAllowedHere,
            kError, 4, 32},
        FamilyCase{"ClientMapInALink", "<p><a href=\"x\"><img src=\"a.png\" alt=\"a\" usemap=\"#m\"></a></p>"
                                       "<map name=\"m\"></map>",
            InteractiveDescendant, kError, 4, 16},
        FamilyCase{"ClientMapInAButton", "<p><button type=\"button\"><img src=\"a.png\" alt=\"a\" usemap=\"#m\">"
                                         "</button></p><map name=\"m\"></map>",
            InteractiveDescendant, kError, 4, 26}),
    nameOf);

// Faults of a role mostly stand at the element's start tag, so many rows keep the default place;
// GenericRole is judged as a bad value and points at the attribute, character 6. The needed
// context may lie further up, as TabInTablist has a div in between, and may come from the element
// alone, as a ul does for listitem. A role on the parent can lift a rule: a td takes role button
// once its table is a presentation table. For labels it matters whether a labelable control
// belongs to them, by for or by nesting; a hidden input does not count.
INSTANTIATE_TEST_SUITE_P(Aria, HtmlFamilies,
    ::testing::Values(FamilyCase{"AllowedRole", "<div role=\"tablist\"><a href=\"x\" role=\"tab\">x</a></div>", RoleNotAllowed,
            kNone},
        FamilyCase{"AnyRoleOnDiv", "<div role=\"navigation\">x</div>", RoleNotAllowed, kNone},
        FamilyCase{"RoleNotAllowed", "<input type=\"text\" role=\"button\">", RoleNotAllowed, kError},
        FamilyCase{"RoleOnHeadingLink", "<h2>a</h2><a href=\"x\" role=\"heading\" aria-level=\"2\">x</a>",
            RoleNotAllowed, kError, 4, 11},
        FamilyCase{"NoRoleOnMain", "<main role=\"region\">x</main>", RoleNotAllowed, kError},
        FamilyCase{"ImplicitRole", "<nav role=\"navigation\">x</nav>", RoleUnnecessary, kWarning},
        FamilyCase{"ImplicitInputRole", "<input type=\"number\" role=\"spinbutton\">", RoleUnnecessary, kWarning},
        FamilyCase{"HeaderAsButton", "<header role=\"button\">x</header>", RoleNotAllowed, kError},
        FamilyCase{"DeprecatedRole", "<div role=\"directory\">x</div>", RoleDeprecated, kWarning},
        FamilyCase{"GenericRole", "<div role=\"generic\">x</div>", 8203, kError, 4, 6},
        FamilyCase{"CheckedOnCheckbox", "<input type=\"checkbox\" checked aria-checked=\"true\">", AriaChecked, kError},
        FamilyCase{"CheckedOnSwitchDiv", "<div role=\"switch\" tabindex=\"0\" aria-checked=\"true\">x</div>",
            AriaChecked, kNone},
        FamilyCase{"RoleOnDecorativeImage", "<img src=\"x.png\" alt=\"\" role=\"presentation\">", DecorativeImage,
            kError},
        FamilyCase{"RoleOnUnnamedImage", "<img src=\"x.png\" role=\"img\">", ImageWithoutName, kError},
        FamilyCase{"RoleOnNamedImage", "<img src=\"x.png\" alt=\"Logo\" role=\"link\">", ImageWithoutName, kNone},
        FamilyCase{"TabOutsideTablist", "<div role=\"tab\">x</div>", RoleNeedsContext, kError},
        FamilyCase{"TabInTablist", "<div role=\"tablist\"><div><span role=\"tab\">x</span></div></div>",
            RoleNeedsContext, kNone},
        FamilyCase{"ImplicitListContext", "<ul><li><div role=\"listitem\">x</div></li></ul>", RoleNeedsContext, kNone},
        FamilyCase{"RowOutsideTable", "<div role=\"row\">x</div>", RoleNeedsContext, kError},
        FamilyCase{"ItemRoleInList", "<ol><li role=\"presentation\">x</li></ol>", RoleNotAllowedHere, kError, 4, 5},
        FamilyCase{"ItemRoleInMenuList", "<ul role=\"menu\"><li role=\"menuitem\">x</li></ul>", RoleNotAllowedHere,
            kNone},
        FamilyCase{"GroupOfAList", "<dl><div role=\"listitem\"><dt>a</dt><dd>b</dd></div></dl>", RoleNotAllowedHere,
            kError, 4, 5},
        FamilyCase{"CellOfATable", "<table><tr><td role=\"button\">x</td></tr></table>", RoleNotAllowedHere, kError,
            4, 12},
        FamilyCase{"CellOfAPresentationTable", "<table role=\"presentation\"><tr><td role=\"button\">x</td></tr></table>",
            RoleNotAllowedHere, kNone},
        FamilyCase{"SummaryOfDetails", "<details><summary role=\"link\">s</summary>x</details>", RoleNotAllowedHere,
            kError, 4, 10},
        FamilyCase{"NamedSpan", "<span aria-label=\"x\">y</span>", NamingProhibited, kError},
        FamilyCase{"NamedDivWithRole", "<div role=\"region\" aria-label=\"x\">y</div>", NamingProhibited, kNone},
        FamilyCase{"NamedLink", "<a href=\"x\" aria-label=\"x\">y</a>", NamingProhibited, kNone},
        FamilyCase{"BrailleNamedSpan", "<span aria-braillelabel=\"x\">y</span>", NamingProhibited, kError},
        FamilyCase{"BrailleNamedButton", "<button aria-braillelabel=\"x\">y</button>", NamingProhibited, kNone},
        FamilyCase{"NamedLabelOfControl", "<label for=\"i\" aria-label=\"x\">t</label><input id=\"i\">",
            AriaOnLabelOfControl, kError},
        FamilyCase{"LabelOfLaterControlNamedBy", "<label aria-labelledby=\"z\" for=\"t\">t</label>\n<p id=\"z\">z</p>"
            "<textarea id=\"t\"></textarea>",
            AriaOnLabelOfControl, kError},
        FamilyCase{"LabelAroundControlWithRole",
            "<label role=\"button\">t <span><meter value=\"1\">1</meter></span></label>", AriaOnLabelOfControl,
            kError},
        FamilyCase{"NamedLabelOfNothing", "<label aria-label=\"x\">t</label>", AriaOnLabelOfControl, kNone},
        FamilyCase{"NamedLabelAroundHiddenInput", "<label aria-label=\"x\">t <input type=\"hidden\"></label>",
            AriaOnLabelOfControl, kNone},
        // vnu bars every aria-* attribute from such a label; ARIA in HTML keeps the global ones.
        FamilyCase{"LabelOfControlControls", "<label for=\"i\" aria-controls=\"s\">t</label><input id=\"i\">"
            "<div id=\"s\">s</div>",
            AriaOnLabelOfControl, kNone},
        FamilyCase{"BrailleNamedRegion", "<div role=\"region\" aria-braillelabel=\"x\" aria-label=\"Area\">y</div>",
            NamingProhibited, kNone},
        FamilyCase{"DisabledFalse", "<button disabled aria-disabled=\"false\">b</button>", Contradicts, kError},
        FamilyCase{"DisabledTrue", "<button disabled aria-disabled=\"true\">b</button>", Repeats, kWarning},
        FamilyCase{"PlaceholderTwice", "<input placeholder=\"a\" aria-placeholder=\"b\">", Contradicts, kError},
        FamilyCase{"ColspanDiffers", "<table><tr><td colspan=\"1\" aria-colspan=\"2\">x</td></tr></table>",
            Contradicts, kError, 4, 12},
        FamilyCase{"HiddenFalse", "<div hidden aria-hidden=\"false\">x</div>", Contradicts, kError},
        FamilyCase{"ValueMaxOnRange", "<input type=\"range\" aria-valuemax=\"9\">", Discouraged, kWarning},
        FamilyCase{"DeprecatedAttribute", "<div aria-grabbed=\"true\">x</div>", AttributeDeprecated, kWarning},
        FamilyCase{"CheckboxButton", "<input type=\"checkbox\" role=\"button\">", MissingAttribute, kError}),
    nameOf);

// Rows for pages that are usable but leave something out, plus skipped heading levels, which are
// errors. Only going down may not skip: h1 to h3 fails, while h3 back to h2 is fine. A heading's
// content may be the alt text of an image. A section needs a heading of its own, so in
// OuterSectionWithoutHeading the inner h2 does not serve the outer section at character 11,
// whereas a heading in the article's own header does, and so does an aria-label. An empty lang
// counts as given, so only a missing one warns.
INSTANTIATE_TEST_SUITE_P(Warnings, HtmlFamilies,
    ::testing::Values(FamilyCase{"HeadingSkipsALevel", "<h1>a</h1>\n<h3>b</h3>", HeadingSkipped, kError, 5, 1},
        FamilyCase{"HeadingsInOrder", "<h1>a</h1><h2>b</h2><h3>c</h3><h2>d</h2>", HeadingSkipped, kNone},
        FamilyCase{"NoFirstLevel", "<h2>a</h2>", NoFirstLevel, kWarning},
        FamilyCase{"EmptyHeading", "<h1><span></span></h1>", EmptyHeading, kWarning},
        FamilyCase{"HeadingWithImageText", "<h1><img src=\"x.png\" alt=\"Logo\"></h1>", EmptyHeading, kNone},
        FamilyCase{"HeadingWithARun", "<h1><span>a</span> <code>b</code></h1>", EmptyHeading, kNone},
        FamilyCase{"SectionWithoutHeading", "<h1>a</h1><section><p>x</p></section>", SectionWithoutHeading,
            kWarning, 4, 11},
        FamilyCase{"OuterSectionWithoutHeading", "<h1>a</h1><section><section><h2>x</h2></section></section>",
            SectionWithoutHeading, kWarning, 4, 11},
        FamilyCase{"ArticleWithHeadingInHeader", "<h1>a</h1><article><header><h2>x</h2></header></article>",
            SectionWithoutHeading, kNone},
        FamilyCase{"SectionNamedByLabel", "<h1>a</h1><section aria-label=\"x\"><p>y</p></section>",
            SectionWithoutHeading, kNone},
        FamilyCase{"JavaScriptType", "<script type=\"text/javascript\">var a;</script>", ScriptType, kWarning},
        FamilyCase{"ModuleType", "<script type=\"module\">var a;</script>", ScriptType, kNone},
        FamilyCase{"DataType", "<script type=\"application/json\">{}</script>", ScriptType, kNone},
        FamilyCase{"StyleType",
            "<!DOCTYPE html>\n<html lang=\"en\"><head><title>T</title>\n<style type=\"text/css\">p{}</style></head>"
            "<body><p>x</p></body></html>\n",
            StyleType, kWarning, 3, 1},
        FamilyCase{"NoLang", "<!DOCTYPE html>\n<html><head><title>T</title></head><body><p>x</p></body></html>\n",
            NoLang, kWarning, 2, 1},
        FamilyCase{"EmptyLang",
            "<!DOCTYPE html>\n<html lang=\"\"><head><title>T</title></head><body><p>x</p></body></html>\n", NoLang,
            kNone}),
    nameOf);

std::string inHead(const std::string &elements)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>" + elements +
        "</head>\n<body><p>x</p></body></html>\n";
}

// A missing attribute is told at the element, since there is no better place, and a wrong or
// surplus one at the attribute. The area rows show both: before the area stand 54 characters, so a
// link without alt points at the area, 55, while an alt without href points at that alt, 36
// characters further on, at 91. Text counts only if it is more than spaces, as TitleOfSpaces
// shows. An option needs text or a label, but one inside a datalist may do with its value, and an
// empty label is a bad value even when text is there.
INSTANTIATE_TEST_SUITE_P(ElementNeeds, HtmlFamilies,
    ::testing::Values(FamilyCase{"BaseWithTarget", inHead("<base target=\"_blank\">"), OneOfAttributes, kNone},
        FamilyCase{"BaseWithNeither", inHead("<base>"), OneOfAttributes, kError, 2, 61},
        FamilyCase{"MetaNameWithoutContent", inHead("<meta name=\"description\">"), MissingAttribute, kError, 2, 61},
        FamilyCase{"MetaWithContentOnly", inHead("<meta content=\"x\">"), OneOfAttributes, kError, 2, 61},
        FamilyCase{"LinkWithoutRel", inHead("<link href=\"a.css\">"), MissingAttribute, kError, 2, 61},
        // The standard wants data; a type alone, which older versions took, is not enough.
        FamilyCase{"ObjectWithData", "<p><object data=\"a.svg\" type=\"image/svg+xml\"></object></p>",
            MissingAttribute, kNone},
        FamilyCase{"ObjectWithTypeOnly", "<p><object type=\"image/png\"></object></p>", MissingAttribute, kError, 4,
            4},
        FamilyCase{"RubyAnnotated", "<p><ruby>\u6F22<rp>(</rp><rt>kan</rt><rp>)</rp></ruby></p>", RubyWithoutRt,
            kNone},
        FamilyCase{"RubyWithoutRt", "<p><ruby>\u6F22<rp>(</rp></ruby></p>", RubyWithoutRt, kError, 4, 4},
        FamilyCase{"TitleEmpty",
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title></title></head>\n"
            "<body><p>x</p></body></html>\n",
            TitleEmpty, kError, 2, 45},
        FamilyCase{"TitleOfSpaces",
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title> </title></head>\n"
            "<body><p>x</p></body></html>\n",
            TitleEmpty, kError, 2, 45},
        FamilyCase{"OptionWithLabel", "<select name=\"s\"><option label=\"a\" value=\"1\"></option></select>",
            OptionEmpty, kNone},
        FamilyCase{"OptionOfADatalist", "<input list=\"d\" name=\"i\"><datalist id=\"d\"><option value=\"a\"></option>"
                                        "</datalist>",
            OptionEmpty, kNone},
        FamilyCase{"OptionEmpty", "<select name=\"s\"><option value=\"1\"></option></select>", OptionEmpty, kError, 4,
            18},
        FamilyCase{"OptionLabelEmpty", "<select name=\"s\"><option label=\"\" value=\"1\">x</option></select>",
            BadValueWhy, kError, 4, 26},
        // vnu gives its "missing href" to every "a name"; the standard wants the name not empty.
        FamilyCase{"AnchorNameEmpty", "<p><a name=\"\">x</a></p>", BadValueWhy, kError, 4, 7},
        FamilyCase{"AreaWithoutHrefNeedsNoAlt",
            "<p><img src=\"a.png\" alt=\"m\" usemap=\"#m\"><map name=\"m\"><area shape=\"rect\" coords=\"0,0,1,1\">"
            "</map></p>",
            MissingAttribute, kNone},
        FamilyCase{"AreaAltWithoutHref",
            "<p><img src=\"a.png\" alt=\"m\" usemap=\"#m\"><map name=\"m\"><area shape=\"rect\" coords=\"0,0,1,1\" "
            "alt=\"x\"></map></p>",
            NeedsAnother, kError, 4, 91},
        FamilyCase{"AreaLinkWithoutAlt",
            "<p><img src=\"a.png\" alt=\"m\" usemap=\"#m\"><map name=\"m\"><area shape=\"rect\" coords=\"0,0,1,1\" "
            "href=\"/a\"></map></p>",
            MissingAttribute, kError, 4, 55},
        FamilyCase{"EmbedTakesAnyAttribute",
            "<p><embed src=\"a.swf\" srcset=\"b\" sizes=\"x\" data-x=\"1\" quality=\"high\"></p>", NotAllowed, kNone}),
    nameOf);

// The standard lets no page use these two; the checker only warns of them.
INSTANTIATE_TEST_SUITE_P(ObsoleteAttributes, HtmlFamilies,
    ::testing::Values(FamilyCase{"ScriptLanguage", "<script language=\"javascript\">var a;</script>",
                          ObsoleteNotConforming, kError, 4, 9},
        FamilyCase{"HeadProfile",
            "<!DOCTYPE html>\n<html lang=\"en\"><head profile=\"http://x.example/\"><meta charset=\"utf-8\">"
            "<title>T</title></head>\n<body><p>x</p></body></html>\n",
            ObsoleteNotConforming, kError, 2, 23},
        FamilyCase{"ScriptCharsetWarns", "<script src=\"a.js\" charset=\"utf-8\"></script>", ObsoleteAttribute,
            kWarning, 4, 20},
        // RDFa gives "rev" back to every element.
        FamilyCase{"RevIsRdfa", "<p><a href=\"/a\" rev=\"made\">x</a></p>", ObsoleteAttribute, kNone},
        // The presentational attributes of tables and lists, as gtk-doc and Doxygen write them.
        FamilyCase{"ColWidth", "<table><col width=\"50%\"><tr><td>x</td></tr></table>", ObsoleteAttribute, kWarning,
            4, 13},
        FamilyCase{"ColAlign", "<table><col align=\"left\"><tr><td>x</td></tr></table>", ObsoleteAttribute, kWarning,
            4, 13},
        FamilyCase{"ColAlignIsNoError", "<table><col align=\"left\"><tr><td>x</td></tr></table>", NotAllowed, kNone},
        FamilyCase{"ColgroupValign", "<table><colgroup valign=\"top\"></colgroup><tr><td>x</td></tr></table>",
            ObsoleteAttribute, kWarning, 4, 18},
        FamilyCase{"TbodyHeight", "<table><tbody height=\"5\"><tr><td>x</td></tr></tbody></table>", ObsoleteAttribute,
            kWarning, 4, 15},
        FamilyCase{"RowBackground", "<table><tr background=\"a.png\"><td>x</td></tr></table>", ObsoleteAttribute,
            kWarning, 4, 12},
        FamilyCase{"HeaderCellAxis", "<table><tr><th axis=\"a\">x</th></tr></table>", ObsoleteAttribute, kWarning, 4,
            16},
        FamilyCase{"DlCompact", "<dl compact><dt>a</dt><dd>b</dd></dl>", ObsoleteAttribute, kWarning, 4, 5},
        FamilyCase{"ObjectClassid", "<p><object data=\"a.swf\" classid=\"x\"></object></p>", ObsoleteAttribute,
            kWarning, 4, 25},
        FamilyCase{"EmbedHspace", "<p><embed src=\"a.swf\" hspace=\"2\"></p>", ObsoleteAttribute, kWarning, 4, 23},
        FamilyCase{"ScriptEvent", "<script event=\"onload\" for=\"window\" src=\"a.js\"></script>",
            ObsoleteAttribute, kWarning, 4, 9},
        // An "a" may name itself otherwise than its id (only not as another element's id).
        FamilyCase{"AnchorNameBesideOtherId", "<p><a id=\"a1\" name=\"b1\" href=\"#a1\">x</a></p>", IdNameMismatch,
            kNone},
        // No page needs a table's summary, though libtidy asks for one where an XHTML namespace stands.
        FamilyCase{"TableWithoutSummaryInXhtmlNamespace",
            "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><head><meta "
            "charset=\"utf-8\"><title>T</title></head>\n<body>\n<table><tr><td>x</td></tr></table>\n</body></html>\n",
            MissingAttribute, kNone}),
    nameOf);

// A source without a real condition hides whatever the browser could choose after it. Media "all"
// and media of spaces both count as no condition, and the fault stands at the media attribute: 9
// characters for picture and 8 for "<source " put it at 18. It matters only if something follows
// that could be chosen, namely another source or an img with srcset. SourceForAllLast passes
// because its img has only a src. The two NotAllowedHere errors point at the attribute on the
// picture, character 10.
INSTANTIATE_TEST_SUITE_P(Pictures, HtmlFamilies,
    ::testing::Values(FamilyCase{"PictureRole", "<picture role=\"img\"><img src=\"a.png\" alt=\"a\"></picture>",
                          NotAllowedHere, kError, 4, 10},
        FamilyCase{"PictureSrcset", "<picture srcset=\"a.png\"><img src=\"a.png\" alt=\"a\"></picture>", NotAllowedHere,
            kError, 4, 10},
        FamilyCase{"PictureInAList", "<ul><li>a</li><picture><img src=\"a.png\" alt=\"a\"></picture></ul>",
            NotAllowedAsChild, kError, 4, 15},
        FamilyCase{"PictureInAParagraph", "<p><picture><img src=\"a.png\" alt=\"a\"></picture></p>", NotAllowedAsChild,
            kNone},
        FamilyCase{"SourceForAllFollowed",
            "<picture><source media=\"all\" srcset=\"a.png\"><source srcset=\"b.png\" type=\"image/webp\">"
            "<img src=\"a.png\" alt=\"a\"></picture>",
            SourceMediaAll, kError, 4, 18},
        FamilyCase{"SourceForNoMediaFollowed",
            "<picture><source media=\" \" srcset=\"a.png\"><img srcset=\"b.png\" src=\"b.png\" alt=\"a\"></picture>",
            SourceMediaAll, kError, 4, 18},
        FamilyCase{"SourceForAllLast",
            "<picture><source srcset=\"b.png\" type=\"image/webp\"><source media=\"all\" srcset=\"a.png\">"
            "<img src=\"a.png\" alt=\"a\"></picture>",
            SourceMediaAll, kNone},
        // A type is condition enough, though vnu wants the media all the same.
        FamilyCase{"SourceForAllWithAType",
            "<picture><source media=\"all\" srcset=\"a.png\" type=\"image/webp\"><source srcset=\"b.png\" "
            "type=\"image/avif\"><img src=\"a.png\" alt=\"a\"></picture>",
            SourceMediaAll, kNone},
        // A video's sources choose by media again.
        FamilyCase{"SourceMediaInVideo",
            "<video controls><source src=\"a.mp4\" media=\"(min-width: 10px)\" type=\"video/mp4\"></video>",
            NotAllowedHere, kNone}),
    nameOf);

// Where max is not given, the limit is 1, so a meter of 2 and a progress of 1.5 are too large
// while a meter of 0 fits. For two values out of order the message points at the larger one's
// attribute: in MeterBelowMin that is min at 22, because 0 lies above the value -1, and in
// MeterLowAboveHigh it is low at 38. A progress has no min attribute, so a negative value is a bad
// value in itself, and so is a max of 0.
INSTANTIATE_TEST_SUITE_P(MeterAndProgress, HtmlFamilies,
    ::testing::Values(FamilyCase{"MeterInRange",
                          "<p><meter value=\"5\" min=\"0\" max=\"10\" low=\"2\" high=\"8\" optimum=\"5\">x</meter> "
                          "<meter value=\"0\">z</meter></p>",
                          AboveLimit, kNone},
        FamilyCase{"MeterAboveDefaultMax", "<p><meter value=\"2\">h</meter></p>", AboveLimit, kError, 4, 11},
        FamilyCase{"MeterBelowMin", "<p><meter value=\"-1\" min=\"0\" max=\"10\">h</meter></p>", AboveLimit, kError, 4,
            22},
        FamilyCase{"MeterLowAboveHigh", "<p><meter value=\"5\" min=\"0\" max=\"10\" low=\"8\" high=\"2\">h</meter></p>",
            AboveLimit, kError, 4, 38},
        FamilyCase{"MeterOptimumAboveMax", "<p><meter value=\"5\" min=\"0\" max=\"10\" optimum=\"11\">h</meter></p>",
            AboveLimit, kError, 4, 38},
        FamilyCase{"ProgressInRange",
            "<p><progress value=\"0\">h</progress> <progress value=\"10\" max=\"10\">x</progress> "
            "<progress>y</progress></p>",
            AboveLimit, kNone},
        FamilyCase{"ProgressAboveMax", "<p><progress value=\"11\" max=\"10\">h</progress></p>", AboveLimit, kError, 4,
            14},
        FamilyCase{"ProgressAboveDefaultMax", "<p><progress value=\"1.5\">h</progress></p>", AboveLimit, kError, 4,
            14},
        FamilyCase{"ProgressBelowZero", "<p><progress value=\"-1\">h</progress></p>", BadValueWhy, kError, 4, 14},
        FamilyCase{"ProgressMaxZero", "<p><progress value=\"0\" max=\"0\">h</progress></p>", BadValueWhy, kError, 4,
            24}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Rdfa, HtmlFamilies,
    ::testing::Values(FamilyCase{"LinkPropertyInBody", "<p>x</p>\n<link property=\"schema:url\" href=\"http://a.example/\">",
                          LinkInBody, kNone},
        FamilyCase{"MetaPropertyInPhrasing", "<p>x <meta property=\"og:title\" content=\"Hello\"> y</p>", MetaInBody,
            kNone},
        FamilyCase{"LinkPropertyNeedsNoRel", inHead("<link property=\"schema:url\" href=\"http://a.example/\">"),
            MissingAttribute, kNone},
        FamilyCase{"LinkPropertyWithResource", "<p>x</p>\n<link property=\"schema:url\" resource=\"#a\">",
            MissingAttribute, kNone},
        FamilyCase{"LinkPropertyWithoutTarget", "<p>x</p>\n<link property=\"schema:url\">", MissingAttribute, kError,
            5, 1},
        FamilyCase{"AttributesOnAnyElement",
            "<div vocab=\"http://schema.org/\" typeof=\"Person\" about=\"#me\" resource=\"#r\" prefix=\"foaf: "
            "http://xmlns.com/foaf/0.1/\"><span property=\"name\" datatype=\"xsd:string\" inlist>J</span></div>",
            NotAllowed, kNone}),
    nameOf);

// Cells are placed in a grid, row by row, with the slots taken by earlier rowspans left out. In
// CellsOverlap the second cell of row 1 reaches down into column 2 of row 2, where the colspan of
// 2 also lands, so the later cell is at fault. A rowspan may not leave its thead or tbody: 3 is
// too much for a group of two rows, while 0 means up to the group's end. ColumnOnlySpanned has two
// columns but no cell that begins in the second, and points at the cell that made it, character
// 12.
INSTANTIATE_TEST_SUITE_P(TableModel, HtmlFamilies,
    ::testing::Values(FamilyCase{"SpansThatFit",
                          "<table><caption>c</caption><colgroup><col><col span=\"2\"></colgroup><thead><tr><th>a</th>"
                          "<th colspan=\"2\">b</th></tr></thead><tbody><tr><td rowspan=\"2\">1</td><td>2</td>"
                          "<td>3</td></tr><tr><td>4</td><td>5</td></tr></tbody></table>",
                          CellsOverlap, kNone},
        FamilyCase{"RowspanToTheGroupsEnd",
            "<table><tr><td rowspan=\"0\">1</td><td>2</td></tr><tr><td>3</td></tr></table>", PastRowGroup, kNone},
        FamilyCase{"CellsOverlap",
            "<table><tr><td>1</td><td rowspan=\"2\">2</td></tr>\n<tr><td colspan=\"2\">3</td></tr></table>",
            CellsOverlap, kError, 5, 5},
        FamilyCase{"RowspanPastItsGroup",
            "<table><tbody><tr><td rowspan=\"3\">1</td></tr><tr><td>2</td></tr></tbody></table>", PastRowGroup, kError,
            4, 19},
        FamilyCase{"RowspanPastTheHead",
            "<table><thead><tr><th rowspan=\"2\">h</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>",
            PastRowGroup, kError, 4, 19},
        FamilyCase{"EmptyRow", "<table><tr><td>1</td></tr>\n<tr></tr>\n<tr><td>2</td></tr></table>", RowEmpty, kError,
            5, 1},
        FamilyCase{"ColumnWithoutCells", "<table><colgroup><col><col></colgroup><tr><td>1</td></tr></table>",
            ColumnEmpty, kError, 4, 23},
        FamilyCase{"ColumnOnlySpanned",
            "<table><tr><td colspan=\"2\">1</td></tr><tr><td colspan=\"2\">2</td></tr></table>", ColumnEmpty, kError, 4,
            12},
        // Said where the row ends: at its end tag, or at the tag that ends it.
        FamilyCase{"RowNarrowerThanTheFirst", "<table><tr><td>1</td><td>2</td></tr>\n<tr><td>3</td></tr></table>",
            RowNarrower, kWarning, 5, 15},
        FamilyCase{"RowWiderThanTheFirst", "<table><tr><td>1</td></tr>\n<tr><td>2</td><td>3</td></tr></table>",
            RowWider, kWarning, 5, 25},
        FamilyCase{"RowEndedByTheNextRow", "<table><tr><td>1<td>2\n<tr><td>3\n<tr><td>4<td>5</table>", RowNarrower,
            kWarning, 6, 1},
        FamilyCase{"RowEndedByTheTable", "<table><tr><td>1<td>2\n<tr><td>3\n</table>", RowNarrower, kWarning, 6, 1}),
    nameOf);

// An HTML element may name its own namespace, the one it is in anyway, and no other.
INSTANTIATE_TEST_SUITE_P(NamespaceAttribute, HtmlFamilies,
    ::testing::Values(FamilyCase{"OwnNamespace",
                          "<div xmlns=\"http://www.w3.org/1999/xhtml\"><p xmlns=\"http://www.w3.org/1999/xhtml\">x</p></div>",
                          NotAllowed, kNone},
        FamilyCase{"OwnNamespaceWhereSvgLetsHtmlIn",
            "<svg><foreignObject width=\"1\" height=\"1\"><div xmlns=\"http://www.w3.org/1999/xhtml\">x</div>"
            "</foreignObject></svg>",
            NotAllowed, kNone},
        FamilyCase{"OwnNamespaceInMathText",
            "<math><mtext><span xmlns=\"http://www.w3.org/1999/xhtml\">x</span></mtext></math>", NotAllowed, kNone},
        FamilyCase{"OtherNamespace", "<div xmlns=\"http://example.com/\">x</div>", BadValueWhy, kError, 4, 6},
        FamilyCase{"EmptyNamespace", "<p>x <span xmlns=\"\">y</span></p>", BadValueWhy, kError, 4, 12},
        FamilyCase{"NamespaceInOtherCase", "<div xmlns=\"HTTP://WWW.W3.ORG/1999/XHTML\">x</div>", BadValueWhy, kError,
            4, 6},
        FamilyCase{"SvgNamespaceOnTheRoot",
            "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/2000/svg\" lang=\"en\"><head><meta charset=\"utf-8\">"
            "<title>T</title></head>\n<body><p>x</p></body></html>\n",
            BadValueWhy, kError, 2, 7},
        FamilyCase{"OtherNamespaceWhereSvgLetsHtmlIn",
            "<svg><foreignObject width=\"1\" height=\"1\"><div xmlns=\"http://example.com/\">x</div>"
            "</foreignObject></svg>",
            BadValueWhy, kError, 4, 47}),
    nameOf);

// A heading h1 is fine in each section until there is one at the top or the sections are nested.
// The viewport rows count from inHead: the meta stands at 61 and its content attribute 22
// characters later, at 83. The private use character is written once as a reference and once as
// its UTF-8 bytes and stands at 6 both times, so places count characters, not bytes. In
// CombiningAfterATag the literal is split after \x81 because the letter a is a hex digit and would
// otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(MoreWarnings, HtmlFamilies,
    ::testing::Values(FamilyCase{"HeadingOneInEachSection",
                          "<section><h1>a</h1><p>x</p></section><section><h1>b</h1><p>y</p></section>",
                          HeadingOneNested, kNone},
        FamilyCase{"HeadingOneBesideTheTopOne", "<h1>a</h1>\n<section><h1>b</h1><p>x</p></section>", HeadingOneNested,
            kWarning, 5, 10},
        FamilyCase{"HeadingOneInANestedSection", "<section><section><h1>b</h1><p>x</p></section></section>",
            HeadingOneNested, kWarning, 4, 19},
        // vnu warns of the literal "user-scalable=no" and "maximum-scale=1.0" only.
        FamilyCase{"ViewportWithoutZoom", inHead("<meta name=\"viewport\" content=\"width=device-width, user-scalable=no\">"),
            ViewportNoZoom, kWarning, 2, 83},
        FamilyCase{"ViewportAtMostItsSize", inHead("<meta name=\"viewport\" content=\"maximum-scale=1\">"),
            ViewportNoZoom, kWarning, 2, 83},
        FamilyCase{"ViewportThatZooms", inHead("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            ViewportNoZoom, kNone},
        FamilyCase{"PrivateUseReference", "<p>a &#xE000; b</p>", PrivateUse, kWarning, 4, 6},
        FamilyCase{"PrivateUseCharacter", "<p>a \xEE\x80\x80 b</p>", PrivateUse, kWarning, 4, 6},
        FamilyCase{"CommentWithTwoHyphens", "<p>x</p><!-- a -- b -->", CommentNotXml, kWarning, 4, 9},
        FamilyCase{"CommentEndingInAHyphen", "<p>x</p><!-- a --->", CommentNotXml, kWarning, 4, 9},
        FamilyCase{"CommentStartingWithAHyphen", "<p>x</p><!--- a -->", CommentNotXml, kNone},
        FamilyCase{"CombiningAfterATag", "<p><b>x</b>\xCC\x81" "a</p>", CombiningFirst, kWarning, 4, 12},
        FamilyCase{"CombiningInAWord", "<p>e\xCC\x81t\xC3\xA9</p>", CombiningFirst, kNone}),
    nameOf);

// A U+FFFD the page holds is a character like any other.
INSTANTIATE_TEST_SUITE_P(Characters, HtmlFamilies,
    ::testing::Values(FamilyCase{"ReplacementCharacterWritten", "<p>a\xEF\xBF\xBD b</p>", BadBytes, kNone},
        FamilyCase{"ComposedText", "<p>\xC3\xA9t\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D</p>", NotNfc, kNone},
        FamilyCase{"DecomposedText", "<p>e\xCC\x81</p>", NotNfc, kWarning, 4, 4},
        FamilyCase{"KelvinSign", "<p>4 \xE2\x84\xAA</p>", NotNfc, kWarning, 4, 6}),
    nameOf);

// XHTML pages are named ".xhtml", as an XHTML file on disk is.
class XhtmlFamilies : public RuleFamilies {};

TEST_P(XhtmlFamilies, GiveTheirMessageAtItsPlace)
{
    // Only the document name differs from the HTML test; it makes the engine read the page as XML,
    // where nothing is implied or repaired.
    expectRow(GetParam(), run(pageOf(GetParam().body), u"page.xhtml"));
}

const std::string kXhtmlHead = "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head><title>T</title>"
                               "</head>\n<body>\n";

std::string xhtml(const std::string &body)
{
    // The result starts with "<html", so pageOf passes it on whole and does not wrap it a second
    // time. A row that puts an XML declaration in front moves the body down by a line.
    return kXhtmlHead + body + "\n</body></html>\n";
}

// XML faults stand where reading breaks off: in Unclosed the br stays open, so the p end tag at 10
// does not match, and in BadDeclaration the version number itself is at 16. Markup the HTML parser
// would rearrange stays as written, so a div in a p, a col straight in a table or a td outside a
// row is seen and reported. Empty elements need their slash, which moves what follows: the caption
// after the img stands at 35 here and at 34 in HTML. An iframe holds real markup, so a comment in
// it is a comment and not text.
INSTANTIATE_TEST_SUITE_P(Xhtml, XhtmlFamilies,
    ::testing::Values(FamilyCase{"WellFormed", xhtml("<p>a<br/>b</p><div/><p>x &amp; &#160;y</p>"), NotWellFormed,
                          kNone},
        FamilyCase{"DeclarationAndNoDoctype",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xhtml("<p>x</p>"), NotWellFormed, kNone},
        FamilyCase{"ForeignContent",
            xhtml("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"2\" "
                  "height=\"2\"/></svg>"),
            UnknownElement, kNone},
        FamilyCase{"Unclosed", xhtml("<p>a<br>b</p>"), NotWellFormed, kError, 4, 10},
        FamilyCase{"Mismatched", xhtml("<p><b>x</p></b>"), NotWellFormed, kError, 4, 8},
        FamilyCase{"UnquotedValue", xhtml("<p class=x>y</p>"), NotWellFormed, kError, 4, 10},
        FamilyCase{"UndeclaredEntity", xhtml("<p>a&nbsp;b</p>"), NotWellFormed, kError, 4, 5},
        FamilyCase{"BadDeclaration", "<?xml version=\"2.0\"?>\n" + xhtml("<p>x</p>"), NotWellFormed, kError, 1, 16},
        FamilyCase{"UpperCaseElement", xhtml("<P>x</P>"), UnknownElement, kError},
        FamilyCase{"UpperCaseAttribute", xhtml("<p CLASS=\"a\">x</p>"), AttributeCase, kError, 4, 4},
        FamilyCase{"ContentModel", xhtml("<p><div>x</div></p>"), NotAllowedAsChild, kError, 4, 4},
        FamilyCase{"AriaRule", xhtml("<input type=\"checkbox\" aria-checked=\"true\"/>"), AriaChecked, kError},
        FamilyCase{"Noscript", xhtml("<noscript><p>x</p></noscript>"), Noscript, kError},
        FamilyCase{"NoNamespace", "<html lang=\"en\"><head><title>T</title></head><body><p>x</p></body></html>",
            RootNamespace, kError, 1, 1},
        // Elements the HTML parser has no tag for are HTML's all the same.
        FamilyCase{"PictureIsHtml", xhtml("<picture><img src=\"a.png\" alt=\"a\"/></picture>"), UnknownElement, kNone},
        FamilyCase{"PictureRole", xhtml("<picture role=\"img\"><img src=\"a.png\" alt=\"a\"/></picture>"),
            NotAllowedHere, kError, 4, 10},
        // Rows stand in the table itself: XML implies no "tbody".
        FamilyCase{"TableCellsOverlap",
            xhtml("<table><tr><td>1</td><td rowspan=\"2\">2</td></tr>\n<tr><td colspan=\"2\">3</td></tr></table>"),
            CellsOverlap, kError, 5, 5},
        FamilyCase{"RubyWithoutRt", xhtml("<p><ruby>\u6F22</ruby></p>"), RubyWithoutRt, kError, 4, 4},
        FamilyCase{"RubyPairWithoutRt", xhtml("<p><ruby>a<rt></rt><rp></rp><rp></rp></ruby></p>"), MissingChild,
            kError, 4, 29},
        FamilyCase{"DetailsWithoutSummary", xhtml("<details><p>x</p></details>"), MissingChild, kError, 4, 10},
        FamilyCase{"TextInMenu", xhtml("<menu>text<li>x</li></menu>"), ListItemText, kError, 4, 7},
        FamilyCase{"PictureInHgroup",
            xhtml("<hgroup><h1>a</h1><picture><img src=\"a.png\" alt=\"a\"/></picture></hgroup>"),
            NotAllowedAsChild, kError, 4, 19},
        FamilyCase{"StyleSheetDisabled",
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head><title>T</title><link "
            "rel=\"stylesheet\" href=\"a.css\" disabled=\"disabled\"/></head>\n<body>\n<p>x</p>\n</body></html>\n",
            NotAllowed, kNone},
        // The HTML parser puts a "col" in a "colgroup" of its own; XML leaves it where it stands.
        FamilyCase{"ColumnInATable", xhtml("<table><col/><tr><td>x</td></tr></table>"), NotAllowedAsChild, kError, 4,
            8},
        FamilyCase{"ColumnInAGroup", xhtml("<table><colgroup><col/></colgroup><tr><td>x</td></tr></table>"),
            NotAllowedAsChild, kNone},
        FamilyCase{"FrameHoldingMarkup", xhtml("<iframe src=\"a.html\"><p>x</p></iframe>"), IframeNotEmpty, kError, 4,
            22},
        FamilyCase{"FrameHoldingAComment", xhtml("<iframe src=\"a.html\"><!-- c --> </iframe>"), IframeNotEmpty,
            kNone},
        FamilyCase{"CaptionAmidContent",
            xhtml("<figure><img src=\"a.png\" alt=\"a\"/><figcaption>c</figcaption><p>x</p></figure>"),
            CaptionInside, kError, 4, 35},
        FamilyCase{"RubyAnnotationFirst", xhtml("<p><ruby><rt>kan</rt>\u6F22</ruby></p>"), RubyTextAfterRt, kError, 4,
            22},
        FamilyCase{"ServerMapOutsideALink", xhtml("<p><img src=\"a.png\" alt=\"a\" ismap=\"ismap\"/></p>"),
            NotAllowedHere, kError, 4, 29},
        FamilyCase{"ClientMapInALink",
            xhtml("<p><a href=\"x\"><img src=\"a.png\" alt=\"a\" usemap=\"#m\"/></a></p><map name=\"m\"></map>"),
            InteractiveDescendant, kError, 4, 16},
        FamilyCase{"MeterAboveMax", xhtml("<p><meter value=\"2\">h</meter></p>"), AboveLimit, kError, 4, 11},
        FamilyCase{"ScriptLanguage", xhtml("<script language=\"javascript\">var a;</script>"), ObsoleteNotConforming,
            kError, 4, 9},
        // The HTML parser never lets these stand outside a table; XML does.
        FamilyCase{"CaptionOutsideATable", xhtml("<caption>x</caption>"), NotAllowedAsChild, kError, 4, 1},
        FamilyCase{"CellOutsideARow", xhtml("<td>x</td>"), NotAllowedAsChild, kError, 4, 1},
        // XHTML's xml:lang is in the XML namespace: a language tag, the same as a "lang" beside it.
        FamilyCase{"XmlLangAlone", xhtml("<p xml:lang=\"fr\">x</p>"), XmlLangWithoutLang, kNone},
        FamilyCase{"XmlLangDiffers", xhtml("<p xml:lang=\"en\" lang=\"fr\">x</p>"), XmlLangWithoutLang, kError, 4,
            4},
        FamilyCase{"XmlLangNoTag", xhtml("<p xml:lang=\"x_y\">x</p>"), BadValueWhy, kError, 4, 4}),
    nameOf);

// What the page writes once is said once, at its place: an element the
// parser opens again after a block, two of libtidy's reports of one fault,
// or a ruby's text that two of its rules speak of, give no second message
// there.
TEST_F(RuleFamilies, OneFaultIsSaidOnce)
{
    // The place is checked besides the text, because the one message that remains must be the one
    // at the markup as written, not at a copy the parser made.
    struct Row {
        const char *name;
        const char *body;
        const char *text; ///< the start of the message said once (empty: the page's one message)
        int line, character;
    };
    const Row rows[] = {
        {"ReopenedLinkName", "<div><a name=\"n1\"/>one</div>\n<p>two</p>", "The \u201Cname\u201D attribute", 4, 9},
        {"ReopenedBoldValue", "<p><b dir=\"up\">one\n<p>two</b>", "Bad value \u201Cup\u201D", 4, 7},
        {"AttributeOfOtherElements", "<p><b align=\"left\">x</b></p>", "Attribute \u201Calign\u201D", 4, 4},
        {"RubyTextInAPair", "<p><ruby>a<rp>(</rp><rt>b</rt>c<rp>)</rp></ruby></p>", "", 4, 31},
        {"RubyPairOfTextAndTags", "<p><ruby>a<rp>(</rp>b <i>c</i> d<rt>e</rt><rp>)</rp></ruby></p>", "", 4, 21},
    };
    for (const Row &row : rows) {
        const std::vector<Message> all = run(pageOf(row.body), u"test.html");
        std::vector<Message> said;
        // An empty start matches each message, so for those rows the copy holds the whole list,
        // and a size of 1 then means that the page gave nothing else.
        std::copy_if(all.begin(), all.end(), std::back_inserter(said),
            [&](const Message &m) { return m.text.starts_with(row.text); });
        // This has to stop the test, as the lines below read the first entry. It also means that
        // rows after a failing one are not run; the row's name in the output tells where it ended.
        ASSERT_EQ(said.size(), 1u) << row.name << "\n" << dump(all);
        EXPECT_EQ(said[0].line, row.line) << row.name;
        EXPECT_EQ(said[0].character, row.character) << row.name;
    }
}

// A page read from disk: each run of bytes that UTF-8 cannot read, and
// each run of NUL characters, has one error where it stands.
TEST_F(RuleFamilies, BadBytesOnDiskAreErrorsAtTheirPlace)
{
    // The faulty runs are a lead byte without its follower, an overlong form, a surrogate and a
    // four-byte character cut short. The complete character after the last of them must not be
    // reported. Being an array, the page keeps its two NUL characters, where a string built from
    // the literal would end at the first.
    static const char kPage[] = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>T</title>"
                                "</head>\n<body>\n<p>a\xC3(b</p>\n<p>\xE0\x80\xAF over\xED\xA0\x80 surrogate</p>\n"
                                "<p>cut \xF0\x9F\x98</p><p>\xF0\x9F\x98\x80 fine</p>\n<p>x\0\0y</p>\n</body></html>\n";
    // The length is given outright because of the NULs inside; one is taken off for the terminator
    // that the compiler adds.
    const QByteArray page(kPage, sizeof kPage - 1);
    // Text and name are left empty, as run takes the file path when there is one. The page has to
    // go through a file so that the engine sees the raw bytes.
    const std::vector<Message> all = run({}, {}, writeFile(QStringLiteral("bad.html"), page));
    // The expected bytes are the end of the message text: two hex digits for each byte with spaces
    // between, then a full stop.
    struct Run {
        int line, character;
        const char *bytes;
    };
    const Run expected[] = {{4, 5, "C3."}, {5, 4, "E0 80 AF."}, {5, 12, "ED A0 80."}, {6, 8, "F0 9F 98."}};
    std::vector<Message> bad;
    std::copy_if(all.begin(), all.end(), std::back_inserter(bad), [](const Message &m) { return m.id == BadBytes; });
    // The sizes must agree before the loop, which uses one index for both lists. An extra message,
    // such as one for the complete character, fails here.
    ASSERT_EQ(bad.size(), std::size(expected)) << dump(all);
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(bad[i].kind, kError);
        EXPECT_EQ(bad[i].line, expected[i].line) << dump(all);
        EXPECT_EQ(bad[i].character, expected[i].character) << dump(all);
        EXPECT_TRUE(bad[i].text.ends_with(expected[i].bytes)) << bad[i].text;
    }
    const auto nul = std::find_if(all.begin(), all.end(), [](const Message &m) { return m.id == NulCharacters; });
    // Stops before the iterator is read if the NUL characters gave no message.
    ASSERT_NE(nul, all.end()) << dump(all);
    EXPECT_EQ(nul->line, 7);
    // The paragraph tag and the x take four characters, so the first NUL stands at 5.
    EXPECT_EQ(nul->character, 5);
    // The two NULs are neighbours and form one run, so a second message would mean that they are
    // counted singly.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Message &m) { return m.id == NulCharacters; }), 1);
    // The rest of the page is checked as ever.
    EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const Message &m) { return m.line == 6 && m.id != BadBytes; }))
        << dump(all);
}

} // namespace
} // namespace qxtest
