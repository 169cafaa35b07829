// The batch report's pages: names and page model, single-file and
// multiple-page reports, the navigation bar, the grand totals and summary,
// the master link report, important messages and duplicate titles and
// descriptions, and how page files are written.
#include "reportfixture.h"

#include "batch/reports/reportpagefile.h"
#include "batch/reports/targetreport.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/datetimetexts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qxtest {
namespace {

using W = BatchWizClass;
using R = BatchReportClass;

// The result is copied into a QString while the local store still exists, so a caller never holds
// the pointer that getReportPageName returns. The page argument is either a page number, with 0
// for the root page, or one of the R::kPage constants for a job-wide report.
QString name(BatchReportClass &report, int page, int withExtension, uint32_t flags)
{
    StrStoreW out;
    return report.getReportPageName(&out, page, withExtension, flags)->toQString();
}

// ---- names and pages ----

TEST_F(ReportTest, PageNamesFollowTheReportFileName)
{
    BatchReportClass &report = newReport(W::kMultiplePageReport, 0);
    // Set before the names are asked for, so that the empty master link name below cannot be
    // blamed on the kind of job. What is still lacking there is the option bit in optionFlags2.
    m_port.linkCheck = true;
    const QString base = tempPath(QStringLiteral("report"));
    // Page 0 is the root page and takes no number. Other pages put their number or suffix between
    // the stem and the extension, so page 3 of report.html is report3.html. Without flags the name
    // carries the full path; kNameLinkForm drops the folder, which lets pages in one folder link
    // to each other.
    EXPECT_EQ(name(report, 0, 1, 0), base + QStringLiteral(".html"));
    EXPECT_EQ(name(report, 3, 1, 0), base + QStringLiteral("3.html"));
    EXPECT_EQ(name(report, 3, 1, R::kNameLinkForm), QStringLiteral("report3.html"));
    EXPECT_EQ(name(report, R::kPageImportantMessages, 1, R::kNameLinkForm), QStringLiteral("report_imsgs.html"));
    EXPECT_EQ(name(report, R::kPageDuplicateTitles, 1, R::kNameLinkForm), QStringLiteral("report_DPT.html"));
    EXPECT_EQ(name(report, R::kPageDuplicateDescriptions, 1, R::kNameLinkForm), QStringLiteral("report_DMD.html"));
    // The star takes the place of the number or suffix, so one pattern matches the root page, the
    // numbered pages and the suffixed ones.
    EXPECT_EQ(name(report, 0, 1, R::kNameWildcard), base + QStringLiteral("*.html"));
    EXPECT_EQ(name(report, R::kPageMasterLinks, 1, R::kNameLinkForm), QString()) << "no master link report asked";
    // The bit is set on the report already in use. The name is worked out again on the next call,
    // so the same page that had an empty name now has one.
    report.run.optionFlags2 |= W::kMasterLinkReport;
    EXPECT_EQ(name(report, R::kPageMasterLinks, 1, R::kNameLinkForm), QStringLiteral("report_MLR.html"));
    // The published members describe the root page, although the page asked for last was the
    // master link report.
    EXPECT_EQ(m_port.members.value(QStringLiteral("report.filename")), base + QStringLiteral(".html"));
    EXPECT_EQ(m_port.members.value(QStringLiteral("report.filenameext")), QStringLiteral("html"));

    // newReport puts a fresh object in m_report, so the checks from here on go through m_report
    // and not the reference taken above. The name has no extension, so number and suffix simply
    // end it, with no dot added.
    newReport(W::kMultiplePageReport, 0, QStringLiteral("plain"));
    EXPECT_EQ(name(*m_report, 1, 1, R::kNameLinkForm), QStringLiteral("plain1"));
    EXPECT_EQ(name(*m_report, R::kPageImportantMessages, 1, R::kNameLinkForm), QStringLiteral("plain_imsgs"));

    newReport(0, 0);
    // Nothing is compiled in this test, so the single-file state is set by hand. All sections then
    // share one file, and with kNameAnchorInSingleFile the answer is a fragment instead of a file
    // name.
    m_report->reportPageNumber = R::kPageSingleFile;
    EXPECT_EQ(name(*m_report, R::kPageDuplicateTitles, 1, R::kNameLinkForm | R::kNameAnchorInSingleFile),
              QStringLiteral("#duppagetitlereport"));
}

TEST_F(ReportTest, TwentyFiveTargetsMakeThreeTargetPagesWrittenBeforeTheSummary)
{
    // With 10 targets to a page, 25 targets fill page 1 with items 0 to 9, page 2 with items 10 to
    // 19 and page 3 with items 20 to 24.
    prg->batch->reportsPerPage = 10;
    newReport(W::kMultiplePageReport, 0);
    // Where i is a multiple of 3 the target has no errors, yet it still takes a place on a page
    // because kReportsOnlyWithProblems is not set. Without those 8 targets, 17 would be left and
    // two pages would do.
    for (int i = 1; i <= 25; ++i)
        prepare(addTarget(QStringLiteral("/site/page%1.html").arg(i), i % 3, 0));
    m_report->compileReport();

    // The count includes the summary: three target pages and the root page make 4.
    EXPECT_EQ(m_report->reportPageCount, 4);
    // Items count from 0, so items 9 and 10 are the tenth and eleventh targets, on either side of
    // the first page break.
    EXPECT_EQ(m_targets.items[9]->reportPage, 1);
    EXPECT_EQ(m_targets.items[10]->reportPage, 2);
    EXPECT_EQ(m_targets.items[24]->reportPage, 3);
    // The exact list also shows that no temporary file stays behind. In name order the dot sorts
    // before the digits, which puts report.html first.
    QStringList files = QDir(tempDir()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"report.html", "report1.html", "report2.html", "report3.html"}));
    // Written in page order: each later page is newer.
    EXPECT_LE(QFileInfo(tempPath("report1.html")).lastModified(), QFileInfo(tempPath("report.html")).lastModified());

    const QString third = page(QStringLiteral("report3.html"));
    EXPECT_TRUE(third.contains(QStringLiteral("<title>Batch Wizard Report - PYX Quillox Pro</title>")));
    EXPECT_TRUE(third.contains(QStringLiteral("<a id=\"top\">[Page 3] Batch Wizard Report</a>")));
    EXPECT_TRUE(third.contains(QStringLiteral("/site/page25.html</a></h3>")));
    // Target 20 is the last one on page 2, so finding it here would mean the page break had moved.
    EXPECT_FALSE(third.contains(QStringLiteral("/site/page20.html")));
    // The bar counts target pages alone and says 3, whereas reportPageCount and the progress line
    // with [4<>4] count the summary as well.
    EXPECT_TRUE(third.contains(QStringLiteral("<p class=\"navbar\">3 page report: ")));
    EXPECT_EQ(third.count(QStringLiteral("<p class=\"navbar\">")), 2) << "at the top and at the bottom";
    EXPECT_TRUE(third.contains(QStringLiteral("[ <a href=\"report.html#top\">Summary</a> ] [ <a href=\"#top\">To the "
                                              "top</a> ]</p>")));
    const QString summary = page(QStringLiteral("report.html"));
    EXPECT_TRUE(summary.contains(QStringLiteral("Summary Report (Complete)")));
    EXPECT_TRUE(summary.contains(QStringLiteral("<li><a href=\"report3.html#")));
    EXPECT_TRUE(m_port.lines.contains(QStringLiteral("Report pages are 100.0% complete [4<>4]...")));
    EXPECT_EQ(m_port.opened, QStringList{tempPath("report.html")}) << "the root page is opened";
}

TEST_F(ReportTest, WithoutSectionsOnlyTheSummaryPageIsWritten)
{
    // With kReportsOnlyWithProblems a target without errors or warnings gets no section and so no
    // page. The page count then falls to 1 for the summary, and the bar speaks of 0 pages.
    newReport(W::kMultiplePageReport | W::kReportsOnlyWithProblems, 0);
    addTarget(QStringLiteral("/site/clean.html"));
    m_report->compileReport();
    EXPECT_EQ(m_report->reportPageCount, 1);
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files), QStringList{"report.html"});
    EXPECT_TRUE(page(QStringLiteral("report.html")).contains(QStringLiteral("0 page report (summary page only)")));
}

TEST_F(ReportTest, SingleFileReportWithoutSectionsHoldsHeadJobWideReportsAndPageEnd)
{
    // The second argument carries the optionFlags2 bits. No target is added, so what the page
    // holds must come from the frame and from the job-wide reports.
    newReport(W::kGrandTotalsReport, W::kImportantMessagesReport | W::kDuplicateTitlesReport);
    // The members map works both ways: the report publishes names in it, as with report.filename,
    // and reads texts back from it. This entry must be there before compileReport, which places it
    // as raw HTML just before the closing body tag.
    m_port.members[QStringLiteral("report.footer2")] = QStringLiteral("<p>second footer</p>");
    m_report->compileReport();
    const QString text = page(QStringLiteral("report.html"));
    // The start of the page matters beyond its looks. A later run recognizes an earlier report by
    // the signature at its beginning, so a change to this opening has to be matched in
    // ReportPageFile::kPageSignature or old reports can no longer be replaced.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>\n\n<!-- Created by PYX Quillox Professional")));
    EXPECT_TRUE(text.contains(QStringLiteral("Grand Totals Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("<a id=\"duppagetitlereport\">Duplicate Page Titles</a>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<a id=\"importantmsgs\">Important Messages/Errors From Job Run</a>")));
    // The page end shows the start time of the run, unlike the "Report created" row of the grand
    // totals, which shows when the report was made.
    EXPECT_TRUE(text.contains(QStringLiteral("Created 2026-12-15 at 02:00:00.</p>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<p>second footer</p>\n\n</body>\n</html>\n")));
    EXPECT_TRUE(m_port.lines.contains(QStringLiteral("No targets were processed.")));
}

TEST_F(ReportTest, OpeningFollowsTheOptionAndTheHook)
{
    // The option sits in the flags of the batch, not of the report. It therefore stays on for the
    // second report below and has to be cleared by hand before the third.
    prg->batch->flags |= W::kAutoOpenReport;
    newReport(0, 0);
    m_report->compileReport();
    EXPECT_EQ(m_port.opened, QStringList{tempPath("report.html")});
    EXPECT_EQ(prg->batch->lastReportFile.toQString(), tempPath("report.html"));
    // The window reads it on its own thread.
    EXPECT_EQ(m_port.lastReportSetOnUiThread, QStringList{tempPath("report.html")});

    m_port.opened.clear();
    // An answer of 0 from the hook beats the option, which is still set. The files are written all
    // the same; they are just not opened, and the message says so.
    m_port.openAnswer = 0;
    newReport(0, 0);
    m_report->compileReport();
    EXPECT_EQ(m_port.openAsked, 1);
    EXPECT_TRUE(m_port.opened.isEmpty());
    EXPECT_TRUE(m_port.lines.contains(QStringLiteral(
        "Report file(s) successfully written. The option to automatically open the report is not enabled.")));

    m_port.openAnswer = -1; // the hook deleted obro_open
    prg->batch->flags &= ~W::kAutoOpenReport;
    newReport(0, 0);
    m_report->compileReport();
    // The single entry belongs to this third run, since the list was cleared before the second run
    // and that one opened nothing. The report opens here although the option is off.
    EXPECT_EQ(m_port.opened.size(), 1);
}

// ---- writing ----

TEST_F(ReportTest, APageNeverReplacesAFileThatIsNotAReportPage)
{
    // These bytes are HTML but do not start with the report's signature, which is what marks a
    // file as the user's own.
    const QByteArray mine = "<html><body>my own page</body></html>\n";
    writeFile(QStringLiteral("report.html"), mine);
    newReport(0, 0);
    prepare(addTarget(QStringLiteral("/site/a.html"), 1));
    m_report->compileReport();
    // The file is compared byte for byte, so a partly written or truncated page would be noticed
    // too.
    EXPECT_EQ(readFile(tempPath("report.html")), mine);
    EXPECT_TRUE(m_port.lines.contains(QStringLiteral("*** Error writing report file \"%1\". ***").arg(tempPath("report.html"))));
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files), QStringList{"report.html"}) << "no temporary file is left";

    // An empty file (made by the access check) and an earlier report are replaced.
    writeFile(QStringLiteral("report.html"), QByteArray());
    // The first run left an error line with asterisks in the list. It has to go, because the last
    // check of this test looks for "***" in all lines gathered since.
    m_port.lines.clear();
    newReport(0, 0);
    prepare(addTarget(QStringLiteral("/site/b.html"), 1));
    m_report->compileReport();
    EXPECT_TRUE(page(QStringLiteral("report.html")).contains(QStringLiteral("/site/b.html")));
    // The file on disk is now a full page from the run before, no longer an empty one, so this
    // round covers the replacement of a real earlier report.
    newReport(0, 0);
    prepare(addTarget(QStringLiteral("/site/c.html"), 1));
    m_report->compileReport();
    const QString text = page(QStringLiteral("report.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("/site/c.html")));
    EXPECT_FALSE(m_port.lines.join('\n').contains(QStringLiteral("***")));
}

TEST_F(ReportTest, AnEarlierPageIsKnownWithAndWithoutAByteOrderMark)
{
    // The signature is copied by pointer and length, so it needs no terminating zero.
    const QByteArray signature(ReportPageFile::kPageSignature.data(), qsizetype(ReportPageFile::kPageSignature.size()));
    const QByteArray page = signature + "Professional v17.04 -->\r\n<html></html>\r\n";
    // The start of the file decides. The signature alone is the shortest text accepted as a report
    // page. An empty file may be replaced because it holds nothing to lose, whereas the short file
    // has content but ends before a signature could be complete, so it counts as the user's.
    const struct {
        const char *name;
        QByteArray bytes;
        bool replaced;
    } cases[] = {
        {"with the mark", "\xEF\xBB\xBF" + page, true},
        {"without the mark", page, true},
        {"the signature alone", signature, true},
        {"empty", QByteArray(), true},
        {"a page of the user", "<!DOCTYPE html>\r\n<html><body>mine</body></html>\r\n", false},
        {"a short file", "<!DOCTYPE", false},
    };
    // Each case overwrites the same old.html, so mayReplace judges the bytes on the disk and
    // cannot go by the name.
    for (const auto &c : cases) {
        const QString path = writeFile(QStringLiteral("old.html"), c.bytes);
        EXPECT_EQ(ReportPageFile::mayReplace(path), c.replaced) << c.name;
    }
    // A missing file must count as replaceable, or a first report could never be written.
    EXPECT_TRUE(ReportPageFile::mayReplace(tempPath(QStringLiteral("missing.html"))));
}

TEST_F(ReportTest, PagesGoOnlyToTargetsWithASectionSoEveryLinkedPageIsWritten)
{
    prg->batch->reportsPerPage = 1;
    newReport(W::kMultiplePageReport | W::kGrandTotalsReport | W::kReportsOnlyWithProblems, 0);
    // Given a page while the run went on, but with nothing to report.
    prepare(addTarget(QStringLiteral("/site/clean.html")));
    // This target is second in the list but the first with something to report, so it must end up
    // on page 1. If the clean target kept the page it was given, report1.html would be linked and
    // never written.
    prepare(addTarget(QStringLiteral("/site/b.html"), 2));
    prepare(addTarget(QStringLiteral("/site/c.html"), 1));
    m_report->compileReport();

    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files, QDir::Name),
              (QStringList{"report.html", "report1.html", "report2.html"}));
    EXPECT_TRUE(page(QStringLiteral("report1.html")).contains(QStringLiteral("/site/b.html</a></h3>")));
    EXPECT_TRUE(page(QStringLiteral("report2.html")).contains(QStringLiteral("/site/c.html</a></h3>")));
    // The capture stops at a quote or a number sign, so report1.html#top yields the bare file name
    // that can be looked up on the disk. Links within a page and links to other sites do not start
    // with "report" and are passed over.
    const QRegularExpression href(QStringLiteral("href=\"(report[^\"#]*)"));
    for (const QString &file : QDir(tempDir()).entryList(QDir::Files)) {
        const QString text = page(file);
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(tempPath(target))) << file.toStdString() << " links to " << target.toStdString();
        }
    }
}

// A page whose name is taken by a folder or a file of the user's is not
// written, and no other page links to it.
TEST_F(ReportTest, AFailingPageIsReportedAndTheOthersAreWritten)
{
    const QByteArray mine = "<html><body>my own page</body></html>\n";
    prg->batch->reportsPerPage = 1;
    // The two rounds fail in different ways. A folder called report1.html cannot be written as a
    // file at all, while a file with foreign content could be but must not be.
    for (const QString kind : {u"folder"_qs, u"file"_qs}) {
        m_port.lines.clear();
        // The targets of the round before would otherwise take pages 1 and 2 and push the new ones
        // to later pages.
        m_targets.clear();
        QDir().mkpath(tempPath(kind));
        newReport(W::kMultiplePageReport, W::kImportantMessagesReport, kind + u"/report.html"_qs);
        prepare(addTarget(QStringLiteral("/site/a.html"), 1));
        prepare(addTarget(QStringLiteral("/site/b.html"), 1));
        // With one target to a page, a.html belongs on page 1, whose name is taken just before
        // compileReport runs, and b.html goes to page 2, which must still appear.
        const QString taken = tempPath(kind + u"/report1.html"_qs);
        if (kind == u"folder"_qs)
            QDir().mkpath(taken);
        else
            writeFile(kind + u"/report1.html"_qs, mine);
        m_report->compileReport();
        const std::string k = kind.toStdString();
        EXPECT_TRUE(m_port.lines.join('\n').contains(QStringLiteral("*** Error writing report file \"%1\". ***").arg(taken)))
            << k;
        // The failure stays recorded in the report even though the pages after it were written
        // successfully.
        EXPECT_FALSE(m_report->writeFailure.isEmpty()) << k;
        EXPECT_TRUE(page(kind + u"/report2.html"_qs).contains(QStringLiteral("/site/b.html"))) << k;
        EXPECT_TRUE(page(kind + u"/report.html"_qs).contains(QStringLiteral("Summary Report"))) << k;
        if (kind == u"file"_qs)
            EXPECT_EQ(readFile(taken), mine);
        const QRegularExpression href(QStringLiteral("href=\"(report[^\"#]*)"));
        // These are the pages that did get written. Their navigation bars, and the document list
        // of the summary, are where a link to the failed page could turn up.
        for (const QString &file : {u"report.html"_qs, u"report2.html"_qs, u"report_imsgs.html"_qs}) {
            const QString text = page(kind + u'/' + file);
            for (auto it = href.globalMatch(text); it.hasNext();)
                EXPECT_NE(it.next().captured(1), u"report1.html"_qs) << k << " " << file.toStdString();
        }
    }
}

// ---- navigation bar ----

struct NavCase {
    const char *name;
    // The page the bar is built for; 0 is the summary.
    int page;
    // Goes into navSpread before the bar is built: how many page numbers show on either side of
    // the current one.
    int spread;
    std::vector<QString> present;
    // Mostly numbers just outside the window, which pin down where it ends.
    std::vector<QString> absent;
};

TEST_F(ReportTest, NavigationBarWindows)
{
    prg->batch->reportsPerPage = 1;
    BatchReportClass &report = newReport(W::kMultiplePageReport, 0);
    // No targets are compiled here. The bar is built from this count, which is why setting it by
    // hand is enough.
    report.reportCount = 20; // 20 target pages, N = 21
    // QString::arg replaces all occurrences of the same marker, so one number fills both the
    // address and the label.
    const QString link = QStringLiteral("<a href=\"report%1.html\"><span class=\"navbarlink\">%1</span></a>");
    const QString here = QStringLiteral("<span class=\"navbarnolink\">%1</span>");
    // With spread 3 the window at page 10 runs from 7 to 13, and 3 and 17 are single jumps beyond
    // it. At page 1 there is no room on the left, so the window runs from 1 to 7, with a jump to
    // 14. The last page mirrors this with 14 to 20 and a jump to 7.
    const std::vector<NavCase> cases = {
        {"page 10 of 20",
         10,
         3,
         {link.arg(3), link.arg(7), here.arg(10), link.arg(13), link.arg(17),
          QStringLiteral("<span class=\"navbarlink\">Last&nbsp;(20)</span>"),
          QStringLiteral("<a href=\"report11.html\"><span class=\"navbarlink\">Next&nbsp;&raquo;</span></a></p>")},
         {link.arg(6), link.arg(14)}},
        {"page 1",
         1,
         3,
         {QStringLiteral("<a href=\"report.html\"><span class=\"navbarlink\">&laquo;&nbsp;Prev</span></a>"),
          QStringLiteral("<span class=\"navbarnolink\">First</span>"), link.arg(7), link.arg(14)},
         {link.arg(8)}},
        {"last page",
         20,
         3,
         {link.arg(7), link.arg(14), QStringLiteral("<span class=\"navbarnolink\">Last&nbsp;(20)</span>"),
          QStringLiteral("<span class=\"navbarnolink\">Next&nbsp;&raquo;</span></p>")},
         {link.arg(13)}},
        {"spread 0 on the summary",
         0,
         0,
         {link.arg(1).replace(QStringLiteral("navbarlink\">1"), QStringLiteral("navbarlink\">1")),
          QStringLiteral("<span class=\"navbarnolink\">Summary</span>")},
         {link.arg(2)}},
    };
    for (const NavCase &c : cases) {
        // The spread is read from the batch while the bar is being built, so one report object
        // serves all the cases.
        prg->batch->navSpread = c.spread;
        StrStoreW out;
        report.reports_BuildNavBar(&out, c.page);
        const QString bar = out.toQString();
        EXPECT_TRUE(bar.startsWith(QStringLiteral("<p class=\"navbar\">20 page report: "))) << c.name;
        for (const QString &text : c.present)
            EXPECT_TRUE(bar.contains(text)) << c.name << ": " << text.toStdString() << "\n" << bar.toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(bar.contains(text)) << c.name << ": " << text.toStdString();
        // An item carries one span whether it is a link or plain text, so counting spans counts
        // items.
        EXPECT_EQ(bar.count(QStringLiteral("&#x2009;&bull;&#x2009;")), bar.count(QStringLiteral("<span")) - 1)
            << c.name << ": every item but Next is followed by the separator";
    }
}

// ---- grand totals and summary ----

TEST_F(ReportTest, GrandTotalsCountDocumentsAndPercentages)
{
    BatchReportClass &report = newReport(W::kGrandTotalsReport, 0);
    StrStoreW out;
    report.reports_CompileGrandTotals(&out, R::kPageSingleFile);
    QString text = out.toQString();
    // With no documents validated there is no total to divide by, so the four cells show a dash
    // instead of a percentage.
    EXPECT_EQ(text.count(QStringLiteral("<td class=\"grandtotaldata1\">-</td>")), 4) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("colspan=\"3\">0 documents in ")));

    report.totals.validatedCount = 1;
    report.totals.documentsWithErrors = 1;
    // One document holds both errors, so the row must read 1 document, 100.0% of the 1 validated,
    // and 2 errors. Documents and errors are separate counts.
    report.totals.errorTotal = 2;
    report.reports_CompileGrandTotals(&out, R::kPageSummary);
    text = out.toQString();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<tr><td><a href=\"#docswitherrors\">Errors</a></td><td class=\"grandtotaldata1\">1</td><td "
        "class=\"grandtotaldata1\">100.0%</td><td class=\"grandtotaldata1\">2</td></tr>")));
    EXPECT_TRUE(text.contains(QStringLiteral("colspan=\"3\">1 document in ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bad links")));
    // When the report was made, not when the run began.
    char16_t date[128];
    // The date alone is compared, because the time of day moves on between building the report and
    // this line.
    getCurrentDateText(nullptr, date, 128);
    EXPECT_TRUE(text.contains(QStringLiteral("<tr><td>Report created</td><td class=\"grandtotaldata2\" colspan=\"3\">")
                              + QString::fromUtf16(date) + QStringLiteral(" at ")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("02:00:00"))) << "the run's start time";
    // The store still holds the text of the call before. Finding it empty afterwards shows that
    // the method clears its output for other pages and does not merely return early.
    report.reports_CompileGrandTotals(&out, 2);
    EXPECT_TRUE(out.isEmpty()) << "only on the summary page";

    // A link-check job shows the validation rows only when they count something.
    BatchReportClass &links = newReport(W::kGrandTotalsReport, 0, QStringLiteral("r.html"), R::kJobLinkCheck);
    m_port.linkCheck = true;
    links.totals.validatedCount = 2;
    // Both documents are clean, and even the row for documents without errors or warnings stays
    // out. Clean results alone do not bring the validation rows into a link-check job.
    links.totals.documentsClean = 2;
    links.reports_CompileGrandTotals(&out, R::kPageSummary);
    text = out.toQString();
    EXPECT_FALSE(text.contains(QStringLiteral(">Errors<")));
    EXPECT_FALSE(text.contains(QStringLiteral("No errors or warnings")));
    EXPECT_TRUE(text.contains(QStringLiteral(">Bad links<")));
}

TEST_F(ReportTest, SummaryListsDocumentsByResult)
{
    newReport(W::kReportsOnlyWithProblems, W::kImportantMessagesReport);
    // One message is enough to make the count in the link to the messages section read (1).
    m_port.important.addStringEx2(u"one", nullptr, StringArrayStoreW::kAtEnd);
    prepare(addTarget(QStringLiteral("/site/e.html"), 2, 1));
    prepare(addTarget(QStringLiteral("/site/one.html"), 1, 0));
    prepare(addTarget(QStringLiteral("/site/w.html"), 0, 3));
    for (int i = 0; i < 3; ++i)
        addTarget(QStringLiteral("/site/clean%1.html").arg(i));
    // The summary is built here without compileReport, so its surroundings are set up by hand. The
    // page number makes the links plain fragments, and prepareForJob must come before the buffer
    // is fetched. The batch owns that buffer; currentPage merely points to it.
    m_report->reportPageNumber = R::kPageSingleFile;
    prg->batch->prepareForJob(W::kPrepareReportBuffer);
    m_report->currentPage.reportBuffer = prg->batch->reportBuffer.get();
    m_report->reports_CompileSummary();
    StrStoreW all;
    m_report->currentPage.reportBuffer->getAllText(all, 0);
    const QString text = all.toQString();
    const QString anchor = m_targets.items[0]->getAnchorId().toQString();
    // A document with errors is listed under its error count, with the warnings in brackets, even
    // if there are 0 of them. A document with warnings alone shows just their number, as
    // /site/w.html does with (3).
    EXPECT_TRUE(text.contains(QStringLiteral("<li><a href=\"#%1\">/site/e.html</a> (2), [and 1 warning]</li>").arg(anchor)));
    EXPECT_TRUE(text.contains(QStringLiteral("/site/one.html</a> (1), [and 0 warnings]</li>")));
    EXPECT_TRUE(text.contains(QStringLiteral("/site/w.html</a> (3)</li>")));
    // The heading counts the documents listed, not those found. The three clean ones appear in the
    // line that says why they are left out.
    EXPECT_TRUE(text.contains(QStringLiteral("3. Documents with no errors or warnings (0 listed)")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<li>3 documents not listed here because the reporting option to do so was not enabled.</li>")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<li><a href=\"#importantmsgs\">Important Messages/Errors From Job Run (1)</a></li>")));
    EXPECT_FALSE(text.contains(QStringLiteral("clean0")));
}

TEST_F(ReportTest, SpellCheckSummaryShowsRepeatedWordsOnlyWhenCounted)
{
    BatchReportClass &report =
        newReport(W::kMultiplePageReport | W::kSummaryListsCleanDocuments, 0, QStringLiteral("r.html"), R::kJobSpellCheck);
    report.run.configHandle = 0;
    // addTarget returns a reference to the target in the list, so counts set after adding it still
    // reach the report.
    BatchWizTargetClass &counted = addTarget(QStringLiteral("/s/a.html"));
    counted.misspellings = 1;
    counted.repeatedWords = 2;
    BatchWizTargetClass &uncounted = addTarget(QStringLiteral("/s/b.html"));
    uncounted.misspellings = 2;
    // The value -1 means that repeated words were not counted, so the phrase about them is left
    // out. That differs from 0, which is a real result.
    uncounted.repeatedWords = -1;
    BatchWizTargetClass &clean = addTarget(QStringLiteral("/s/c.html"));
    // A clean document needs both counts at 0, which puts it in the second list.
    clean.misspellings = 0;
    clean.repeatedWords = 0;
    m_report->compileReport();
    const QString text = page(QStringLiteral("r.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("/s/a.html</a> (1 unique misspelling, 2 repeated words)</li>")));
    EXPECT_TRUE(text.contains(QStringLiteral("/s/b.html</a> (2 unique misspellings)</li>")));
    EXPECT_TRUE(text.contains(QStringLiteral("2. Documents with no found possible misspellings</a></h3>\n<ul>\n<li><a "
                                             "href=\"r.html#%1\">/s/c.html</a></li>").arg(clean.getAnchorId().toQString())));
}

TEST_F(ReportTest, SummaryOnATargetPageIsPartial)
{
    prg->batch->reportsPerPage = 1;
    // This flag puts a summary on the target pages too, in addition to the one on the root page.
    prg->batch->flags |= W::kSummaryReport;
    newReport(W::kMultiplePageReport, W::kImportantMessagesReport);
    prepare(addTarget(QStringLiteral("/site/a.html"), 1));
    prepare(addTarget(QStringLiteral("/site/b.html"), 1));
    prepare(addTarget(QStringLiteral("/site/c.html"), 1));
    m_report->compileReport();
    const QString second = page(QStringLiteral("report2.html"));
    EXPECT_TRUE(second.contains(QStringLiteral("Summary Report (Partial)")));
    // Links to job-wide reports stay on the root page, even though this run has an important
    // messages report to link to.
    EXPECT_FALSE(second.contains(QStringLiteral("Other Reports")));
    EXPECT_TRUE(second.contains(
        QStringLiteral("<li><a href=\"#%1\">/site/b.html</a>").arg(m_targets.items[1]->getAnchorId().toQString())));
    // The opening bracket after the link belongs to a summary entry with its count, so the check
    // targets the summary list and not other mentions of the file.
    EXPECT_FALSE(second.contains(QStringLiteral("/site/a.html</a> (")));
}

// Targets of one text (the same file twice, an address with and without
// POST data) and one without a section of its own each have an anchor of
// their own, the same in every run of the list.
TEST_F(ReportTest, EveryTargetHasAnAnchorOfItsOwnKeptFromRunToRun)
{
    using T = BatchWizTargetClass;
    prg->batch->flags |= W::kSummaryReport;
    // Returns the anchors in list order together with the page text, both as copies, because the
    // next call deletes the targets they came from.
    const auto run = [this] {
        // Report and targets are both thrown away so that a second run starts from nothing. Equal
        // anchors then have to be derived again and cannot simply have been remembered.
        m_report.reset();
        m_targets.clear();
        newReport(W::kSummaryListsCleanDocuments, 0);
        BatchWizTargetClass &first = addTarget(QStringLiteral("/site/same.html"), 1);
        BatchWizTargetClass &second = addTarget(QStringLiteral("/site/same.html"), 2);
        BatchWizTargetClass &get = addTarget(QStringLiteral("http://example.com/form"), 1);
        BatchWizTargetClass &post = addTarget(QStringLiteral("http://example.com/form"), 1);
        // The request object has to exist before the POST data can be stored in it. Both targets
        // get one, so the data is the one thing that tells the two addresses apart.
        for (BatchWizTargetClass *url : {&get, &post}) {
            url->flags = T::kKindUrl | T::kProcessed;
            url->webRequest = std::make_unique<fileinfoextraclass>();
        }
        post.webRequest->setPostData(u"q=1");
        addTarget(QStringLiteral("/site/same.html")); // clean: no section, listed in the summary
        for (BatchWizTargetClass *target : {&first, &second, &get, &post})
            prepare(*target);
        m_report->compileReport();
        QStringList anchors;
        for (uint32_t i = 0; i < m_targets.inarray; ++i)
            anchors << m_targets.items[i]->getAnchorId().toQString();
        return std::make_pair(anchors, page(QStringLiteral("report.html")));
    };
    const auto [anchors, text] = run();
    // An assertion that stops the test, since the lines below index the list up to 4.
    ASSERT_EQ(anchors.size(), 5);
    EXPECT_EQ(QSet<QString>(anchors.begin(), anchors.end()).size(), 5) << anchors.join(u' ').toStdString();
    // The first four targets have sections, so their ids must occur exactly once. Twice would make
    // a link ambiguous, and not at all would leave it dead.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text.count(QStringLiteral("id=\"%1\"").arg(anchors[i])), 1) << anchors[i].toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("href=\"#%1\"").arg(anchors[i]))) << anchors[i].toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("<li><a href=\"#%1\">/site/same.html</a></li>").arg(anchors[4])));
    EXPECT_EQ(run().first, anchors) << "another run of the same list";
}

// ---- master link report ----

TEST_F(ReportTest, MasterLinkReportListsEveryBadLinkOncePerDocumentSorted)
{
    m_port.linkCheck = true;
    newReport(W::kMultiplePageReport | W::kLinkReportErrors | W::kLinkEachLink, W::kMasterLinkReport);
    BatchWizTargetClass &a = addTarget(QStringLiteral("C:\\My Site\\a.html"));
    EditorLinkStore_Main &zeta = addLink(a, QStringLiteral("http://example.com/zeta?a=1&b=<2>"), linkstatus::kBad);
    // Three more places in the document use the same link, which gives zeta 4 occurrences with the
    // one from addLink. The extra entries have ownsLink off because they merely share the link
    // object.
    for (int i = 0; i < 3; ++i) {
        a.linkTable->appendPointer(new EditorLinkStore_Loc);
        a.linkTable->items[a.linkTable->inarray - 1]->link = &zeta;
        a.linkTable->items[a.linkTable->inarray - 1]->ownsLink = false;
    }
    addLink(a, QStringLiteral("http://example.com/Alpha"), linkstatus::kBad);
    addLink(a, QStringLiteral("javascript:alert(1)"), linkstatus::kBad);
    m_report->compileReport();

    ASSERT_TRUE(m_report->masterLinkData);
    // 4 occurrences of zeta, 1 of Alpha and 1 of the script address make 6, although there are
    // just three different addresses.
    EXPECT_EQ(m_report->masterLinkData->badLinkCount, 6u) << "occurrences count";
    const QString text = page(QStringLiteral("report_MLR.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("Bad Links (6)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Warning Links (0)")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ul><li>No warning links to report.</li></ul>")));
    // indexOf gives -1 for a missing text, so the comparison below also fails if either address is
    // absent.
    const qsizetype alpha = text.indexOf(QStringLiteral("example.com/Alpha"));
    const qsizetype zetaAt = text.indexOf(QStringLiteral("example.com/zeta"));
    EXPECT_TRUE(alpha > 0 && zetaAt > alpha) << "sorted without regard to case";
    // The two places need different escaping. In the address the angle brackets become %3C and %3E
    // and the ampersand becomes &amp;, while the visible text uses entities for all three.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<a href=\"http://example.com/zeta?a=1&amp;b=%3C2%3E\">http://example.com/zeta?a=1&amp;b=&lt;2&gt;</a>")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "(linked from <a href=\"file:///C:/My%20Site/a.html\">C:\\My Site\\a.html</a>) (4)</span></li>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<span class=\"mlr_status\">404 Not Found</span>, javascript:alert(1)")))
        << "a script address is never a link";
    EXPECT_FALSE(text.contains(QStringLiteral("href=\"javascript")));
}

TEST_F(ReportTest, MasterLinkListSkipsBrokenLinesAndWritesInChunks)
{
    m_port.linkCheck = true;
    BatchReportClass &report = newReport(0, W::kMasterLinkReport);
    // No target supplies links here, so the data object is created up front and filled by hand.
    // compileReport then has to use what is already in it.
    BatchReportClass::MLRDataClass &data = report.ensureMasterLinkData();
    // A line has four parts separated by line breaks: status, address, document and number of
    // occurrences. Padding to three digits gives 450 different addresses, from 000 to 449.
    for (int i = 0; i < 450; ++i)
        data.addLine(data.warningLines, StrStoreW(QStringLiteral("301 Moved\r\nhttp://x/%1\r\n/doc.html\r\n1").arg(i, 3, 10, QChar('0'))));
    data.addLine(data.warningLines, StrStoreW(QStringLiteral("301 Moved\r\nhttp://x/000\r\n/doc.html\r\n1")));
    data.addLine(data.warningLines, StrStoreW(QStringLiteral("broken\r\nline")));
    // 450 lines, no second 000, and the broken line, which is stored although it has two parts
    // instead of four. It is left out when the list is written, so the page shows 450 entries.
    EXPECT_EQ(data.warningLines.lines().inarray, 451u) << "an equal line is kept once";
    m_report->compileReport();
    const QString text = page(QStringLiteral("report.html"));
    EXPECT_EQ(text.count(QStringLiteral("<li><span class=\"mlr_status\">301 Moved</span>")), 450);
    EXPECT_FALSE(text.contains(QStringLiteral("broken")));
    EXPECT_TRUE(text.contains(QStringLiteral("<a id=\"masterlinkreport\">Master Link Report</a>")));
    EXPECT_TRUE(text.contains(QStringLiteral("[ <a href=\"#masterlinkreport\">Master Link Report</a> ]")));
}

// ---- important messages and duplicates ----

TEST_F(ReportTest, ImportantMessagesAreEscapedAndLinked)
{
    newReport(W::kMultiplePageReport, W::kImportantMessagesReport);
    m_report->compileReport();
    QString text = page(QStringLiteral("report_imsgs.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("Important Messages/Errors From Job Run (0)</h2>\n\n<p>No important "
                                             "messages/errors to report.</p>")));
    // This page goes without the footer paragraph.
    EXPECT_FALSE(text.contains(QStringLiteral("<p class=\"reportfooter\">")));

    // The address ends at the space. Its ampersand has to survive inside the link, and the angle
    // brackets after it must not turn into a tag.
    m_port.important.addStringEx2(u"Cannot fetch https://example.com/a?b=1&c=2 <now>", nullptr,
                                  StringArrayStoreW::kAtEnd);
    newReport(W::kMultiplePageReport, W::kImportantMessagesReport);
    m_report->compileReport();
    text = page(QStringLiteral("report_imsgs.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("<ol class=\"importantmessages\">\n<li>Cannot fetch <a "
                                             "href=\"https://example.com/a?b=1&amp;c=2\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;now&gt;</li>")));
}

TEST_F(ReportTest, DuplicateTitlesGroupWithoutRegardToCase)
{
    BatchReportClass &report = newReport(W::kMultiplePageReport, W::kDuplicateTitlesReport);
    // The empty title and the null pointer are two different cases: a page whose title is empty,
    // and a page for which no title was recorded.
    const std::vector<std::pair<QString, const char16_t *>> pages = {
        {"/s/1.html", u"Home"}, {"/s/2.html", u"home"}, {"/s/3.html", u"About"}, {"/s/4.html", u""}, {"/s/5.html", nullptr}};
    for (const auto &[file, title] : pages) {
        BatchWizTargetClass &target = addTarget(file);
        prepare(target);
        // Calling pageVariablesOf is enough to create the entry, so the fifth page has variables
        // without a title.
        if (title)
            report.pageVariablesOf(&target)->title = std::make_unique<StrStoreW>(title);
        else
            report.pageVariablesOf(&target);
    }
    m_report->compileReport();
    // Home and home make the one group. About stands alone, and so does the empty title, because
    // the page without a recorded title is not counted as having an empty one. Were the two
    // treated alike, the result would be 2.
    EXPECT_EQ(report.duplicateTitleGroups, 1);
    const QString text = page(QStringLiteral("report_DPT.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("Duplicate Page Titles (1)</h2>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ul class=\"dpt_targets\">\n<li><a href=\"file:///s/1.html\">/s/1.html</a></li>\n"
                                             "<li><a href=\"file:///s/2.html\">/s/2.html</a></li>\n</ul>")));
    EXPECT_TRUE(text.contains(QStringLiteral("WCAG 2.0 Level A")));
    EXPECT_TRUE(page(QStringLiteral("report.html")).contains(QStringLiteral("Duplicate Page Titles Report (1)</a>")));

    // Two empty titles form a group; one title alone forms none.
    m_targets.clear();
    BatchReportClass &second = newReport(0, W::kDuplicateTitlesReport | W::kDuplicateDescriptionsReport);
    for (const char *file : {"/s/a.html", "/s/b.html"})
        second.pageVariablesOf(&addTarget(QString::fromLatin1(file)))->title = std::make_unique<StrStoreW>(u"");
    // One description among two documents cannot have a duplicate. The total in the message counts
    // descriptions found, hence 1 and not 2.
    second.pageVariablesOf(m_targets.items[0])->description = std::make_unique<StrStoreW>(u"Only one");
    m_report->compileReport();
    const QString single = page(QStringLiteral("report.html"));
    EXPECT_TRUE(single.contains(QStringLiteral("<li><span class=\"dpt_title\">Title: \"\" (empty/missing)</span>")));
    EXPECT_TRUE(single.contains(QStringLiteral(
        "<li>No duplicate meta descriptions to report (out of 1 description extracted)</li>")));
}

TEST_F(ReportTest, ADocumentReachedTwiceCountsOnce)
{
    BatchReportClass &report = newReport(0, W::kDuplicateTitlesReport);
    // The variables are kept per document, not per target. Both rounds reach the same entry, and
    // the second simply sets its title again. With an entry for each target, T would be reported
    // as a duplicate of itself.
    for (int i = 0; i < 2; ++i)
        report.pageVariablesOf(&addTarget(QStringLiteral("/s/same.html")))->title = std::make_unique<StrStoreW>(u"T");
    report.pageVariablesOf(&addTarget(QStringLiteral("/s/other.html")))->title = std::make_unique<StrStoreW>(u"U");
    m_report->compileReport();
    EXPECT_EQ(report.pageVariables.size(), 2u);
    EXPECT_TRUE(page(QStringLiteral("report.html"))
                    .contains(QStringLiteral("<li>No duplicate page titles to report (out of 2 titles extracted)</li>")));
}

// ---- the frame ----

TEST_F(ReportTest, FrameEscapesTheListNameAndWritesScriptsAndStyleSheet)
{
    BatchReportClass &report = newReport(0, 0);
    // The name and the scripts are set after the report is created but before it is compiled,
    // which is when they are read.
    report.run.targetListName.setString(u"a&b<c>.lst");
    // The list is split at semicolons. The blank item and the empty one after the last semicolon
    // yield no script tag, so two are written, and the ampersand is escaped in the attribute.
    options().reportScripts.setString(u"a.js; ;b&c.js;");
    m_report->compileReport();
    const QString text = page(QStringLiteral("report.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("<title>Batch Wizard Report for a&amp;b&lt;c&gt;.lst - PYX Quillox Pro</title>")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n<script src=\"a.js\"></script>\n<script src=\"b&amp;c.js\"></script>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<style type=\"text/css\">\nbody { ")));
    EXPECT_TRUE(text.contains(QStringLiteral("span.rtime_slow { color: white; background-color: maroon; border: 1px "
                                             "solid black; }\n  </style>")));

    // An external style sheet is linked; a footer emptied by user functions writes no default footer.
    BatchReportClass &linked = newReport(0, 0);
    linked.run.externalStyleSheet = true;
    linked.run.cssPath.setString(u"report.css");
    // An entry that exists but is empty is not the same as a missing one: it means the footer was
    // deliberately removed, so nothing is put in its place.
    m_port.members[QStringLiteral("report.footer")] = QString();
    m_report->compileReport();
    const QString second = page(QStringLiteral("report.html"));
    EXPECT_TRUE(second.contains(QStringLiteral("<link rel=\"stylesheet\" href=\"report.css\" type=\"text/css\">")));
    // The link replaces the built-in rules altogether; the page must not carry both.
    EXPECT_FALSE(second.contains(QStringLiteral("<style")));
    EXPECT_FALSE(second.contains(QStringLiteral("default footer")));
}

} // namespace
} // namespace qxtest
