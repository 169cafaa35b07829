// The per-target sections of the batch report: message rows read from the
// scriptable test engine, source extracts, link tables with their options
// and hook, hostile texts escaped; then reports made from a small folder
// with the real engine, and every page checked by the engine itself (and by
// the Nu HTML checker when one is installed).
#include "reportfixture.h"
#include "buildpaths.h"

#include "batch/reports/targetreport.h"
#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "engine_ids.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <dlfcn.h>

namespace qxtest {
namespace {

namespace id = qx::engine::id;
using W = BatchWizClass;
using R = BatchReportClass;

// Function pointers into the scriptable engine, null until loadTestEngine looks them up. An answer
// is filed under the spelled-out call with its arguments, such as "PYXGetIntegerEZ(5,6000)", so a
// script must match the exact call the report code makes.
struct TestEngine {
    void (*reset)() = nullptr;
    void (*setAnswer)(const char *call, int64_t value) = nullptr;
    void (*setText)(const char *entryPoint, int32_t id, const char16_t *text) = nullptr;
    void (*setCallText)(const char *call, const char16_t *text) = nullptr;
    // Text naming the engine calls made, each with its arguments; a test searches it for a call
    // that leaves no trace in the report.
    const char *(*log)() = nullptr;
};

// Lets each test choose its engine: the scripted one, where every value is known beforehand, or
// the real one. One of the two has to be linked before any report code runs, since that code reads
// its values through the linked engine.
class TargetReportTest : public ReportTest {
protected:
    // Opens the library to reach its scripting functions, then has linkEngine link the same path
    // for the code under test. The tests rely on both ending up at one loaded copy, because
    // answers set through this handle must be seen there. The handle is never closed, so the
    // pointers stay valid.
    TestEngine loadTestEngine()
    {
        void *module = ::dlopen(QX_TEST_ENGINE_FULL, RTLD_NOW | RTLD_LOCAL);
        EXPECT_TRUE(module) << ::dlerror();
        TestEngine engine;
        // The casts must agree with the signatures the library exports; dlsym looks up by name
        // alone, and neither compiler nor loader would notice a difference.
        engine.reset = reinterpret_cast<void (*)()>(::dlsym(module, "QxTestEngineReset"));
        engine.setAnswer = reinterpret_cast<void (*)(const char *, int64_t)>(::dlsym(module, "QxTestEngineSetAnswer"));
        engine.setText = reinterpret_cast<void (*)(const char *, int32_t, const char16_t *)>(
            ::dlsym(module, "QxTestEngineSetText"));
        engine.setCallText =
            reinterpret_cast<void (*)(const char *, const char16_t *)>(::dlsym(module, "QxTestEngineSetCallText"));
        engine.log = reinterpret_cast<const char *(*)()>(::dlsym(module, "QxTestEngineLog"));
        // Clears what an earlier test in the same process may have scripted, before the one answer
        // that linking needs is set.
        engine.reset();
        engine.setAnswer("PYXGetInteger3EZ", 170400);
        linkEngine(QString::fromUtf8(QX_TEST_ENGINE_FULL));
        // The answer above serves only the linking. Dropping it afterwards means a test sees just
        // the answers it scripts itself.
        engine.reset();
        return engine;
    }
    bool loadRealEngine() { return linkEngine(QString::fromUtf8(QX_ENGINE_LIBRARY)); }


    // The target's section as text.
    static QString section(const BatchWizTargetClass &target)
    {
        // A target without a section gives an empty string, so a search for text in it simply
        // finds nothing. Where the absence itself matters, the tests look at reportSection
        // directly.
        StrStoreW all;
        if (target.reportSection)
            target.reportSection->getAllText(all, 0);
        return all.toQString();
    }
};

TEST(SourceExtract, SpreadAroundTheMarkedText)
{
    // One call of appendSourceExtract: c is the column counted from 1, m the number of characters
    // to mark, w the number to keep on either side. With 5, 1, 3 on "abcdefghij" the mark falls on
    // e, with bcd before it, fgh after it and dots at both cut ends.
    struct Case {
        const char *name;
        const char16_t *line;
        int c, m, w;
        const char *expected; // [..] stands for the highlight span
    };
    // The edges worth knowing: a spread of 0 means no cutting, so the whole line appears. Column
    // 11 of a ten-character line marks nothing and keeps the last three characters. Marking 5 from
    // column 8 stops at the end of the line, with no dots after it. A rest exactly as long as the
    // spread still gets dots, although nothing was cut.
    const Case cases[] = {
        {"at the start", u"abcdefghij", 1, 2, 3, "[ab]cde..."},
        {"in the middle", u"abcdefghij", 5, 1, 3, "...bcd[e]fgh..."},
        {"past the end, cut to the spread", u"abcdefghij", 11, 1, 3, "...hij"},
        {"no position, no spread", u"abcdefghij", 0, 1, 0, "abcdefghij"},
        {"marked text clipped at the end", u"abcdefghij", 8, 5, 3, "...efg[hij]"},
        {"a rest of exactly the spread", u"abcdefghij", 1, 1, 9, "[a]bcdefghij..."},
        {"negative length marks one", u"abcdefghij", 2, -4, 0, "a[b]cdefghij"},
        {"escaped, quotes too", u"<a&\"b>", 2, 1, 0, "&lt;[a]&amp;&quot;b&gt;"},
        {"control characters cleaned", u"a\x01z", 1, 1, 0, "[a]?z"},
    };
    for (const Case &c : cases) {
        StrStoreW out;
        appendSourceExtract(out, c.line, c.c, c.m, c.w);
        QString text = out.toQString();
        // The spans become brackets so that the expected texts stay readable. This cannot hide a
        // fault in escaping: a tag coming from the source line would have to appear as &lt; and
        // would not match here.
        text.replace(QStringLiteral("<span class=\"docsourcehighlight htmlsourcehighlight\">"), QStringLiteral("["));
        text.replace(QStringLiteral("</span>"), QStringLiteral("]"));
        EXPECT_EQ(text.toStdString(), c.expected) << c.name;
    }
}

// Scripts a result (handle 5) and its job (handle 6) with four messages, one of each kind, and
// checks the rows they become. The same script then serves a target whose lines were kept early,
// followed by a clean target and one without handles.
TEST_F(TargetReportTest, MessageRowsFromTheEngineResults)
{
    TestEngine engine = loadTestEngine();
    // Extracts are asked for errors, warnings and messages.
    prg->batch->flags |= W::kSourceLinesErrors | W::kSourceLinesWarnings | W::kSourceLinesMessages;
    prg->batch->flags2 |= W::kAppendMessageIds;
    BatchReportClass &report = newReport(0, W::kDuplicateTitlesReport);
    report.run.sourceSpread = 3;
    // The name holds a tag and a ready-made entity. Both must come out as literal text, so "&amp;"
    // turns into "&amp;amp;", and the href also percent-encodes the angle brackets.
    BatchWizTargetClass &target = addTarget(QStringLiteral("/site/<b>&amp;.html"));
    target.resultHandle = 5;
    target.jobHandle = 6;
    const std::vector<std::pair<const char *, int64_t>> answers = {
        {"PYXGetIntegerEZ(5,6000)", 2}, {"PYXGetIntegerEZ(5,6001)", 1}, {"PYXGetIntegerEZ(5,6003)", 4},
        {"PYXGetInteger4EZW(5,23000,\"documenttitletext\")", 9}, {"PYXGetInteger4EZW(5,23000,\"metadesctext\")", -1},
        {"PYXGetInteger2EZ(5,15000,1)", 1}, {"PYXGetInteger2EZ(5,15001,1)", 2}, {"PYXGetInteger2EZ(5,15002,1)", 5},
        {"PYXGetInteger2EZ(5,15003,1)", 3}, {"PYXGetInteger2EZ(5,15018,1)", 2}, {"PYXGetInteger2EZ(5,15015,1)", 77},
        {"PYXGetInteger2EZ(5,15000,2)", 2}, {"PYXGetInteger2EZ(5,15013,2)", 0x40}, {"PYXGetInteger2EZ(5,15015,2)", -1},
        {"PYXGetInteger2EZ(5,15000,3)", 3}, {"PYXGetInteger2EZ(5,15013,3)", 8}, {"PYXGetInteger2EZ(5,15001,3)", 1},
        {"PYXGetInteger2EZ(5,15000,4)", 4}, {"PYXGetInteger2EZ(5,15013,4)", 16},
    };
    for (const auto &[call, value] : answers)
        engine.setAnswer(call, value);
    engine.setCallText("PYXGetString4W(5,20000,9,0)", u"  My \t Title  ");
    engine.setCallText("PYXGetString2W(5,12001,1)", u"Bad <b> & \"x\" see https://example.com/a");
    engine.setCallText("PYXGetString2W(5,12004,1)", u"<cat>");
    engine.setCallText("PYXGetString2W(5,12001,2)", u"Second");
    engine.setCallText("PYXGetStringW(5,9005)", u"NOTE TEXT");
    engine.setCallText("PYXGetString2W(6,10000,1)", u"0123<tag>abcdef");
    engine.setCallText("PYXGetString2W(6,10000,0)", u"first line");
    engine.setCallText("PYXGetString6W(27003,8)", u"Access");
    engine.setCallText("PYXGetString6W(27003,16)", u"Mobiles");
    // Names the kinds Kind1 to Kind4, so a row shows which kind it was made from. Adding the
    // number to the character '0' works only for single digits.
    for (int kind = 1; kind <= 4; ++kind) {
        const std::u16string name = u"Kind" + std::u16string(1, char16_t(u'0' + kind));
        engine.setCallText(("PYXGetString6W(27000," + std::to_string(kind) + ")").c_str(), name.c_str());
    }

    processValResults(report, target);
    const QString text = section(target);
    EXPECT_TRUE(text.startsWith(QStringLiteral("  <h3 class=\"target\"><a class=\"target\" id=\"%1\" "
                                               "href=\"file:///site/%3Cb%3E&amp;amp;.html\">/site/&lt;b&gt;&amp;amp;.html</a></h3>")
                                    .arg(target.getAnchorId().toQString())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "    <tr class=\"error\"><td class=\"locationcell\">2:5</td><td class=\"msgtypecell\"><span class=\"msgtype "
        "errormsgtype\">Kind1&nbsp;(x3)</span> (&lt;cat&gt;)</td><td class=\"msgdesccell\"><span "
        "class=\"msgdescription\">Bad &lt;b&gt; &amp; &quot;x&quot; see <a")))
        << text.toStdString();
    // Column 5 of "0123<tag>abcdef" is the opening bracket. Three marked characters give "<ta",
    // and the spread of 3 leaves "123" before and "g>a" after. Counting is done on the raw text
    // and escaping comes later, or an entity would be cut in half.
    EXPECT_TRUE(text.contains(QStringLiteral(" [MSGID:77]</span><p class=\"docsource htmlsource\">...123<span "
                                             "class=\"docsourcehighlight htmlsourcehighlight\">&lt;ta</span>g&gt;a..."
                                             "<br>&nbsp;</p></td></tr>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<tr class=\"warning\"><td class=\"locationcell\">&nbsp;</td>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second [MSGID:NONE]</span>\nNOTE TEXT</td></tr>")))
        << "the note follows a message of group 0x40, and a message without a line has no extract";
    EXPECT_TRUE(text.contains(QStringLiteral("messagemsgtype\">Access&nbsp;Kind3</span>")));
    // Without a column nothing is highlighted, and the spread of 3 keeps the end of "first line".
    EXPECT_TRUE(text.contains(QStringLiteral("<p class=\"docsource htmlsource\">...ine<br>")));
    EXPECT_TRUE(text.contains(QStringLiteral("commentmsgtype\">Mobiles Kind4</span>")));
    EXPECT_EQ(text.count(QStringLiteral("docsource htmlsource")), 2) << "comments never get an extract";
    // Two errors although only one row is an error: the count is the one scripted for the result,
    // not a tally of the rows.
    EXPECT_EQ(target.errors, 2);
    // processValResults takes over both handles and marks them as gone, so the caller must not use
    // or free them afterwards.
    EXPECT_EQ(target.resultHandle, -1);
    EXPECT_EQ(target.jobHandle, -1);
    ASSERT_EQ(report.pageVariables.size(), 1u);
    // Leading and trailing blanks are dropped and the run of blanks and tab inside becomes one
    // space.
    EXPECT_EQ(report.pageVariables[0]->title->toQString(), QStringLiteral("My Title"));
    EXPECT_FALSE(report.pageVariables[0]->description);
    EXPECT_TRUE(m_port.lines.contains(QStringLiteral("2 errors, 1 warning. Generating validation report...")));

    // A target checked ahead of its turn keeps the lines its messages show
    // and its job lets go of its text: its rows are the same.
    BatchWizTargetClass &ahead = addTarget(QStringLiteral("/site/ahead.html"));
    ahead.resultHandle = 5;
    ahead.jobHandle = 6;
    // Has to run while the job still has its text, since the lines are copied to the target here
    // and the job is told to drop them straight after.
    keepSourceLines(report, ahead, 5);
    EXPECT_TRUE(QString::fromUtf8(engine.log()).contains(QStringLiteral("PYXSetInteger(6,5003,0)")));
    // From now on the engine would answer with different lines. If processValResults asked it
    // again instead of using the kept ones, "let go" would show up in the rows and the comparison
    // below would fail.
    engine.setCallText("PYXGetString2W(6,10000,1)", u"let go");
    engine.setCallText("PYXGetString2W(6,10000,0)", u"let go");
    processValResults(report, ahead);
    // The heading carries the target's own path and anchor, which differ between the two targets,
    // so only what follows it is compared.
    const auto rows = [](const QString &section) { return section.mid(section.indexOf(QStringLiteral("</h3>"))); };
    EXPECT_EQ(rows(section(ahead)), rows(text));
    EXPECT_FALSE(ahead.sourceLines) << "let go with the handles";

    // A clean target with the problems-only option gets no section at all.
    BatchWizTargetClass &clean = addTarget(QStringLiteral("/site/clean.html"));
    // Nothing is scripted for handles 7 and 8, so the target reads as having no errors and no
    // warnings.
    clean.resultHandle = 7;
    clean.jobHandle = 8;
    newReport(W::kReportsOnlyWithProblems, 0);
    processValResults(*m_report, clean);
    EXPECT_FALSE(clean.reportSection);
    EXPECT_TRUE(m_port.lines.contains(QStringLiteral(
        "0 errors, 0 warnings. Not generating validation report because there are no errors or warnings.")));

    // Bad handles fail the target.
    BatchWizTargetClass &bad = addTarget(QStringLiteral("/site/bad.html"));
    // This target was never given handles. The failure is both thrown and recorded on the target,
    // so the state can still be read after the exception is caught.
    EXPECT_THROW(processValResults(*m_report, bad), JyxException);
    EXPECT_TRUE(bad.stateFlags & BatchWizTargetClass::kStateFailed);
    EXPECT_TRUE(m_port.lines.last().contains(QStringLiteral("bad valresults or jobhandle")));
}

// Five links meet every way of being left out: one is removed by the hook, one excluded by its
// flags and one filtered out as a warning. The bad and the good link remain, hence "2 in this link
// report" beside "5 links extracted".
TEST_F(TargetReportTest, LinkTableColumnsFilterHookAndSummary)
{
    TestEngine engine = loadTestEngine();
    // Response time limits held by configuration handle 3, which the report is given below. The
    // expected classes lie on either side of them: 50 is fast, 1500 is slow.
    engine.setAnswer("PYXGetIntegerEZ(3,4017)", 100);
    engine.setAnswer("PYXGetIntegerEZ(3,4018)", 1000);
    m_port.linkCheck = true;
    prg->batch->flags2 |= W::kLinkColumnOrder | W::kLinkColumnLineChar | W::kLinkColumnBytes
                          | W::kLinkColumnResponseTime | W::kLinkColumnContentType;
    BatchReportClass &report = newReport(W::kLinkReportErrors | W::kLinkReportOk | W::kLinkEachLink, 0);
    report.run.configHandle = 3;
    BatchWizTargetClass &target = addTarget(QStringLiteral("/site/a.html"), 1);
    EditorLinkStore_Main &bad = addLink(target, QStringLiteral("javascript:alert('x')"), linkstatus::kBad,
                                        QStringLiteral("<script>alert(1)</script>"));
    bad.responseTime = 1500;
    static const StrStoreW type(u"text/html\"<x>"); // pooled texts outlive the records
    bad.contentType = &type;
    // The record takes ownership of both texts. They share one cell, with the detail first and the
    // comment after a semicolon: "own; engine <says>", escaped.
    bad.setComment(std::make_unique<StrStoreW>(u"engine <says>"));
    bad.setDetail(std::make_unique<StrStoreW>(u"own"));
    EditorLinkStore_Main &good = addLink(target, QStringLiteral("http://example.com/ok"), linkstatus::kGood, "200 OK");
    good.responseTime = 50;
    good.bytes = 1234;
    addLink(target, QStringLiteral("http://example.com/removed"), linkstatus::kGood, "200 OK");
    // With its flags cleared the link counts as excluded: it gets no row, but still appears in the
    // summary's numbers.
    addLink(target, QStringLiteral("http://example.com/excluded"), linkstatus::kGood, "200 OK").flags = 0;
    addLink(target, QStringLiteral("http://example.com/warning"), linkstatus::kWarning, "301");
    (*target.linkTable->counters)[linkcounter::kGood] = 3;
    // The hook has the last word on a link the options would list: 0 drops it, 1 keeps it.
    m_port.linkHook = [](const EditorLinkStore_Main &link) { return link.absoluteURL.view().ends_with(u"removed") ? 0 : 1; };
    prepare(target);
    ProcessLinkReport(report, target);
    const QString text = section(target);
    // The apostrophe may be written as an entity or as itself, since both are valid in HTML text.
    // What matters is that the address stands in the cell without a link around it.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<tr><td class=\"linkordercell\">1</td><td class=\"linkloc\">3:7</td><td>javascript:alert(&#39;x&#39;)</td>"))
        || text.contains(QStringLiteral("<td>javascript:alert('x')</td>")))
        << "a script address is shown, never linked:\n"
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("href=\"javascript")));
    EXPECT_FALSE(text.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(text.contains(QStringLiteral("badlinkstatus\">&lt;script&gt;alert(1)&lt;/script&gt;</span>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<td class=\"rtime\"><span class=\"rtime rtime_slow\">1500</span></td>"
                                             "<td>text/html&quot;&lt;x&gt;</td><td>own; engine &lt;says&gt;</td></tr>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<a href=\"http://example.com/ok\">http://example.com/ok</a>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<td class=\"bytes\">1234</td><td class=\"rtime\"><span class=\"rtime "
                                             "rtime_fast\">50</span>")));
    EXPECT_FALSE(text.contains(QStringLiteral("removed")));
    EXPECT_FALSE(text.contains(QStringLiteral("excluded</a>")));
    EXPECT_FALSE(text.contains(QStringLiteral("warning</a>"))) << "warnings are not asked for";
    // The totals are not counted from the rows or the items: good is 3 because the counter was set
    // to 3, and warning is 0 although the table holds a warning link.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<td class=\"linksummary\" colspan=\"9\">5 links extracted; 1 bad, 0 warning, 3 good, 0 not checked, 1 "
        "excluded, 2 in this link report</td></tr>")))
        << text.toStdString();

    // Nothing listed: nothing written, unless every link report is wanted.
    BatchWizTargetClass &quiet = addTarget(QStringLiteral("/site/b.html"));
    addLink(quiet, QStringLiteral("http://example.com/w"), linkstatus::kWarning, "301");
    // The target counts a bad link, but its table holds only a warning, which this report does not
    // list. So there are no rows, and without kAlwaysLinkReport no table either.
    quiet.badLinks = 1;
    prepare(quiet);
    ProcessLinkReport(report, quiet);
    EXPECT_FALSE(section(quiet).contains(QStringLiteral("linkcheck")));
    // The option is read anew on each call, so the same target now gets a table with only its
    // summary, showing 0 links.
    report.run.optionFlags1 |= W::kAlwaysLinkReport;
    ProcessLinkReport(report, quiet);
    EXPECT_TRUE(section(quiet).contains(QStringLiteral(" excluded, 0 in this link report</td></tr>")));
}

// A run lets go of the links its report does not list once they settle
// (BatchWizardJobClass::settleTargetLinks): the table still counts every
// link extracted and numbers each listed one by its place in the page.
TEST_F(TargetReportTest, ATableOfSettledLinksKeepsTheirPlacesAndCount)
{
    TestEngine engine = loadTestEngine();
    m_port.linkCheck = true;
    prg->batch->flags2 |= W::kLinkColumnOrder;
    BatchReportClass &report = newReport(W::kLinkReportErrors | W::kLinkReportWarnings, 0);
    BatchWizTargetClass &target = addTarget(QStringLiteral("/site/a.html"), 1);
    addLink(target, QStringLiteral("http://example.com/gone"), linkstatus::kBad);
    addLink(target, QStringLiteral("http://example.com/moved"), linkstatus::kWarning, QStringLiteral("Check Media Type"));
    // Two of twelve links are left in the table. Their rows must show the stored places 4 and 9;
    // numbering by position in the table would give 1 and 2.
    target.linkTable->items[0]->place = 4;
    target.linkTable->items[1]->place = 9;
    // The summary must take its total from here, not from the two items left. The numbers agree: 1
    // bad, 1 warning and 10 good make 12.
    target.linksExtracted = 12;
    (*target.linkTable->counters)[linkcounter::kGood] = 10;
    target.badLinks = 1;
    target.warningLinks = 1;
    prepare(target);
    ProcessLinkReport(report, target);
    const QString text = section(target);
    EXPECT_TRUE(text.contains(QStringLiteral("<td class=\"linkordercell\">4</td>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<td class=\"linkordercell\">9</td>")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "12 links extracted; 1 bad, 1 warning, 10 good, 0 not checked, 0 excluded, 2 in this link report</td></tr>")))
        << text.toStdString();
}

// Runs the real engine on a file the way the batch run does; the result
// handle (the job handle in *job).
int32_t validateFile(const QString &path, int32_t *job)
{
    *job = checkedGetNewHandle(id::kKindJob);
    checkedSetInteger(*job, id::kJobKind, id::kDocHtml);
    checkedSetFlag(*job, id::kJobFlags, id::kJobValidate4000, true);
    checkedSetFlag(*job, id::kJobFlags, id::kJobValidate8000, true);
    const std::u16string name = path.toStdU16String();
    checkedSetString(*job, id::kJobName, name.c_str());
    checkedSetFlag(*job, id::kJobFlags, id::kJobByPath16, true);
    checkedSetFlag(*job, id::kJobFlags, id::kJobByPath2048, true);
    checkedSetFlag(*job, id::kJobFlags, id::kJobByPath2, true);
    // The job must be fully set up before this call. The caller ends up with two handles to
    // dispose of: engineErrors frees both itself, while the folder test hands them to
    // processValResults.
    return checkedRunJob(0, currentEngineConfiguration(), *job, 0);
}

// The engine's errors on a report page, with their texts.
QStringList engineErrors(const QString &path)
{
    int32_t job = -1;
    const int32_t result = validateFile(path, &job);
    QStringList errors;
    // A failed run is reported as an entry in the list. An empty list would read as a page without
    // errors, and the page would pass unchecked.
    if (result < 0)
        return {QStringLiteral("the engine did not run")};
    const int32_t n = pyx.PYXGetIntegerEZ(result, id::kResMessageCount);
    // The engine numbers messages from 1, so the loop includes n.
    for (int32_t i = 1; i <= n; ++i) {
        if (pyx.PYXGetInteger2EZ(result, id::kMsgKind, i) != id::kMsgKindError)
            continue;
        // The line number is filled in first and the message text last, so a percent sign with a
        // digit in the text is not taken for a placeholder. The text is copied into the QString
        // and outlives the handles freed below.
        errors << QStringLiteral("%1: %2").arg(pyx.PYXGetInteger2EZ(result, id::kMsgLine, i))
                      .arg(QString::fromUtf16(pyx.PYXGetString2W(result, id::kMsgText, i)));
    }
    checkedFreeHandle(result, 0);
    checkedFreeHandle(job, 0);
    return errors;
}

// The Nu HTML checker's jar when one is installed (it is never fetched here).
QString vnuJar()
{
    // The environment variable is tried first. Unset, it yields an empty string, which the loop
    // skips.
    const QStringList candidates = {qEnvironmentVariable("QX_VNU_JAR"),
                                    QStringLiteral("/tmp/quillox-vnu/node_modules/vnu-jar/build/dist/vnu.jar")};
    for (const QString &jar : candidates) {
        if (!jar.isEmpty() && QFile::exists(jar))
            return jar;
    }
    return {};
}

// Takes three files through the real engine, the per-target sections and compileReport, then
// validates every page written. The inputs are chosen to need escaping in file names, messages,
// extracts and addresses.
TEST_F(TargetReportTest, ReportOfARealFolderIsValidHtml)
{
    ASSERT_TRUE(loadRealEngine());
    const QString folder = tempPath(QStringLiteral("site"));
    QDir().mkpath(folder);
    const QByteArray good = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Home</title></head>\n<body><p>Fine "
                            "<a href=\"missing.html\">link</a></p></body></html>\n";
    // Badly nested tags, a bare ampersand, a script address and an outdated element give the
    // engine something to report, so the pages contain message rows and source extracts.
    const QByteArray broken = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>home</title></head>\n<body>\n<p>Unclosed "
                              "<b>bold & <i>x</b></i>\n<img src=\"javascript:alert(1)\">\n<blink>old</blink>\n</body></html>\n";
    // The third file gets the same bytes as the second, so the duplicate titles report has
    // something to list.
    const QStringList files = {folder + "/good.html", folder + "/broken & <odd>.html", folder + "/third.html"};
    QFile::remove(files[0]);
    for (const auto &[file, bytes] : {std::pair{files[0], good}, std::pair{files[1], broken}, std::pair{files[2], broken}}) {
        // The file object ends with each pass of the loop, which flushes and closes it before the
        // engine reads the file.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Three targets at two per page need two pages, report1.html and report2.html, besides
    // report.html.
    prg->batch->reportsPerPage = 2;
    prg->batch->flags |= W::kSourceLinesErrors | W::kSourceLinesWarnings | W::kSummaryReport;
    m_port.linkCheck = true;
    m_port.important.addStringEx2(u"Could not fetch <http://example.com/x?a=1&b=2>", nullptr, StringArrayStoreW::kAtEnd);
    BatchReportClass &report =
        newReport(W::kMultiplePageReport | W::kGrandTotalsReport | W::kLinkReportErrors | W::kLinkEachLink
                      | W::kSummaryListsCleanDocuments,
                  W::kMasterLinkReport | W::kImportantMessagesReport | W::kDuplicateTitlesReport
                      | W::kDuplicateDescriptionsReport);
    for (const QString &file : files) {
        BatchWizTargetClass &target = addTarget(file);
        target.resultHandle = validateFile(file, &target.jobHandle);
        ASSERT_GE(target.resultHandle, 0) << file.toStdString();
        // Builds the section at once and uses up the handles. Only the sections and collected page
        // data are left for compileReport, which therefore has to come after the loop.
        processValResults(report, target);
        // No batch run is going on here, so the test raises the count itself.
        ++report.totals.validatedCount;
        addLink(target, QStringLiteral("file://%1/missing.html").arg(folder), linkstatus::kBad);
    }
    m_report->compileReport();

    ASSERT_EQ(report.pageVariables.size(), 3u);
    const QStringList pages = QDir(tempDir()).entryList({QStringLiteral("report*.html")}, QDir::Files, QDir::Name);
    // The whole list is compared, so a missing page fails and so does an unexpected one. Names
    // sort by character code: the dot before digits, digits before the underscore, capitals before
    // small letters.
    EXPECT_EQ(pages, (QStringList{"report.html", "report1.html", "report2.html", "report_DMD.html", "report_DPT.html",
                                  "report_MLR.html", "report_imsgs.html"}));
    const QString second = page(QStringLiteral("report1.html"));
    EXPECT_TRUE(second.contains(QStringLiteral("broken &amp; &lt;odd&gt;.html</a></h3>")));
    EXPECT_TRUE(second.contains(QStringLiteral("<table class=\"validatormsgs\">")));
    const QString titles = page(QStringLiteral("report_DPT.html"));
    // The titles are "Home" once and "home" twice; either spelling is accepted as the one shown.
    EXPECT_TRUE(titles.contains(QStringLiteral("Title: \"Home\"")) || titles.contains(QStringLiteral("Title: \"home\"")))
        << titles.toStdString();
    QStringList paths;
    for (const QString &name : pages) {
        paths << tempPath(name);
        // Comparing with an empty list rather than a count makes a failure print the engine's
        // messages and their lines.
        EXPECT_EQ(engineErrors(tempPath(name)), QStringList()) << name.toStdString();
    }
    const QString jar = vnuJar();
    // The second checker is optional: without it the test ends here, having passed the engine's
    // own check.
    if (jar.isEmpty())
        return;
    QProcess vnu;
    vnu.start(QStringLiteral("java"), QStringList{"-jar", jar, "--errors-only", "--stdout"} + paths);
    // Also false when java cannot be started, so a jar without a working java fails the test
    // instead of skipping the check. All pages go through one process, which gets two minutes.
    ASSERT_TRUE(vnu.waitForFinished(120000));
    EXPECT_EQ(vnu.exitCode(), 0) << vnu.readAllStandardOutput().toStdString() << vnu.readAllStandardError().toStdString();
}

} // namespace
} // namespace qxtest
