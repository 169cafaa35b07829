// The site check's command line: what it asks for and why a bad one is
// refused; how a run's results are printed in each format; the progress
// line fitted to a terminal's width.
#include "batch/commandline/progressline.h"
#include "batch/commandline/runoutputformat.h"
#include "batch/commandline/sitecheckcommandline.h"
#include "engine_ids.h"
#include "buildpaths.h"
#include "qx_test.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using Request = SiteCheckCommandLine::Request;
namespace id = qx::engine::id;

// One argument with two leading dashes is enough, wherever it stands and even if no such option
// exists, as with "--bogus". Single-dash arguments such as "-b1" and an empty list do not choose
// this form.
TEST(SiteCheckCommandLineTest, ADoubleDashArgumentAnywhereChoosesThisForm)
{
    EXPECT_TRUE(isSiteCheckCommandLine({u"--check"_qs, u"a.html"_qs}));
    EXPECT_TRUE(isSiteCheckCommandLine({u"--bogus"_qs}));
    EXPECT_TRUE(isSiteCheckCommandLine({u"page.html"_qs, u"--check"_qs}));
    EXPECT_FALSE(isSiteCheckCommandLine({}));
    EXPECT_FALSE(isSiteCheckCommandLine({u"-b1"_qs, u"list.lst"_qs, u"-Quit"_qs}));
    EXPECT_FALSE(isSiteCheckCommandLine({u"page.html"_qs, u"-debuglog"_qs}));
}

TEST(SiteCheckCommandLineTest, OptionsInAnyOrderAreReadTheSameWay)
{
    // The same five words in three orders. "gnu" belongs to "--format" wherever the pair stands,
    // so it must not turn up among the targets, while "a.html" and "b/" keep their order relative
    // to each other.
    const QStringList orders[] = {
        {u"--check"_qs, u"a.html"_qs, u"--format"_qs, u"gnu"_qs, u"b/"_qs},
        {u"a.html"_qs, u"--check"_qs, u"b/"_qs, u"--format"_qs, u"gnu"_qs},
        {u"--format"_qs, u"gnu"_qs, u"a.html"_qs, u"b/"_qs, u"--check"_qs},
    };
    for (const QStringList &arguments : orders) {
        const SiteCheckCommandLine line = parseSiteCheckCommandLine(arguments);
        const std::string args = arguments.join(u' ').toStdString();
        // Ends the test at the first refused order and prints the parser's own error, since the
        // options of a refused line say nothing useful.
        ASSERT_EQ(line.request, Request::Check) << args << ": " << line.error.toStdString();
        EXPECT_EQ(line.options.targets, (QStringList{u"a.html"_qs, u"b/"_qs})) << args;
        EXPECT_EQ(line.options.output.format, RunOutputFormat::Gnu) << args;
    }
}

TEST(SiteCheckCommandLineTest, RequestsAndRefusals)
{
    struct Row {
        QStringList arguments;
        Request request;
        const char *errorPart;
    };
    // "--help" wins even after a valid "--check x". The timeout rows sit just outside both ends of
    // the range, 0 and 1001, and 2.5 shows that a fraction is refused, not rounded. An exclude
    // list of " ; " holds separators and blanks but no pattern, so it counts as missing. Options
    // that end the line without their value are refused with their own name in the error.
    const Row rows[] = {
        {{u"--help"_qs}, Request::Help, ""},
        {{u"--check"_qs, u"x"_qs, u"--help"_qs}, Request::Help, ""},
        {{u"--version"_qs}, Request::Version, ""},
        {{u"--check"_qs, u"a.html"_qs}, Request::Check, ""},
        {{u"--check"_qs}, Request::Invalid, "at least one target"},
        {{u"--report"_qs, u"r.html"_qs, u"a.html"_qs}, Request::Invalid, "needs --check"},
        {{u"--check"_qs, u"a"_qs, u"--colour"_qs}, Request::Invalid, "colour"},
        {{u"--check"_qs, u"a"_qs, u"--report"_qs}, Request::Invalid, "report"},
        {{u"--check"_qs, u"a"_qs, u"--format"_qs, u"xml"_qs}, Request::Invalid, "\"xml\""},
        {{u"--check"_qs, u"a"_qs, u"--max-targets"_qs, u"0"_qs}, Request::Invalid, "above 0"},
        {{u"--check"_qs, u"a"_qs, u"--max-targets"_qs, u"-5"_qs}, Request::Invalid, "above 0"},
        {{u"--check"_qs, u"a"_qs, u"--max-targets"_qs, u"ten"_qs}, Request::Invalid, "\"ten\""},
        {{u"--check"_qs, u"a"_qs, u"--check-links=some"_qs}, Request::Invalid, "site or all, not \"some\""},
        {{u"--check"_qs, u"a"_qs, u"--exclude-links"_qs}, Request::Invalid, "exclude-links"},
        {{u"--check"_qs, u"a"_qs, u"--exclude-links"_qs, u" ; "_qs}, Request::Invalid, "needs a pattern"},
        {{u"--check"_qs, u"a"_qs, u"--timeout"_qs, u"0"_qs}, Request::Invalid, "from 1 to 1000, not \"0\""},
        {{u"--check"_qs, u"a"_qs, u"--timeout"_qs, u"1001"_qs}, Request::Invalid, "not \"1001\""},
        {{u"--check"_qs, u"a"_qs, u"--timeout"_qs, u"2.5"_qs}, Request::Invalid, "not \"2.5\""},
    };
    for (const Row &row : rows) {
        const SiteCheckCommandLine line = parseSiteCheckCommandLine(row.arguments);
        const std::string args = row.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.request, row.request) << args;
        // An empty errorPart is contained in every string, so for the accepted rows this line
        // checks nothing; there the request alone decides.
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(row.errorPart))) << args << ": " << line.error.toStdString();
    }
}

// The help names a target list's run as the README does.
TEST(SiteCheckCommandLineTest, TheHelpNamesTheTargetListRunAsTheReadme)
{
    QFile readme(QString::fromUtf8(QX_SOURCE_DIR) + u"/README.md"_qs);
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // Collapses line breaks and runs of blanks, so the pattern below still matches where the
    // README wraps the command over two lines.
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    // Group 1 captures just the switch, "-b" with an optional digit, which the help is then
    // searched for.
    const QRegularExpressionMatch run = QRegularExpression(u"quillox (-b\\d?) \\S+\\.lst"_qs).match(text);
    ASSERT_TRUE(run.hasMatch());
    const QString help = siteCheckHelpText();
    EXPECT_TRUE(help.contains(u"quillox "_qs + run.captured(1) + u" LIST"_qs)) << help.toStdString();
    // The help must not show the run with another digit as well. If the README has "-b1", mid(2)
    // gives "1" and the pattern becomes "-b(?!1)\d? LIST": it finds "-b LIST" or "-b2 LIST" but
    // passes over "-b1 LIST".
    EXPECT_FALSE(help.contains(QRegularExpression(u"-b(?!"_qs + run.captured(1).mid(2) + u")\\d? LIST"_qs)))
        << help.toStdString();
}

TEST(SiteCheckCommandLineTest, OptionsOfACheckReachTheRun)
{
    // Targets stand both before and between the options, and the word after "--" is a target even
    // though it begins with two dashes. "--check-links" is followed by another option here, so it
    // has to work without a scope.
    const SiteCheckCommandLine line = parseSiteCheckCommandLine(
        {u"--check"_qs, u"site/"_qs, u"--report"_qs, u"out/r.html"_qs, u"--follow-links"_qs, u"--check-links"_qs,
         u"--max-targets"_qs, u"25"_qs, u"--format"_qs, u"json"_qs, u"--errors-only"_qs, u"--fail-on-warnings"_qs,
         u"https://example.org/"_qs, u"--"_qs, u"--odd name.html"_qs});
    ASSERT_EQ(line.request, Request::Check) << line.error.toStdString();
    const SiteCheckOptions &o = line.options;
    EXPECT_EQ(o.targets, (QStringList{u"site/"_qs, u"https://example.org/"_qs, u"--odd name.html"_qs}));
    EXPECT_EQ(o.report, u"out/r.html"_qs);
    EXPECT_TRUE(o.followLinks && o.checkLinks && o.failOnWarnings && o.output.errorsOnly);
    EXPECT_EQ(o.maxTargets, 25u);
    EXPECT_EQ(o.output.format, RunOutputFormat::Json);

    EXPECT_FALSE(o.checkOutsideLinks) << "--check-links alone keeps to the targets' sites";
    EXPECT_TRUE(o.excludeLinks.isEmpty());
    // Zero stands for "not given". It cannot be confused with a typed value, because "--timeout 0"
    // is refused.
    EXPECT_EQ(o.timeoutSeconds, 0);

    // A repeated "--exclude-links" adds to the list instead of replacing it, and one value may
    // hold several patterns: "*.pdf; mailto:*" is split at the semicolon and trimmed, which gives
    // three patterns in all. The last "--check-links" comes after "--", so it is a target and does
    // not set the scope back from "all".
    const SiteCheckCommandLine links = parseSiteCheckCommandLine(
        {u"--check"_qs, u"a.html"_qs, u"--check-links=all"_qs, u"--exclude-links"_qs, u"*://example.org/*"_qs,
         u"--exclude-links"_qs, u"*.pdf; mailto:*"_qs, u"--timeout"_qs, u"5"_qs, u"--"_qs, u"--check-links"_qs});
    ASSERT_EQ(links.request, Request::Check) << links.error.toStdString();
    EXPECT_TRUE(links.options.checkLinks && links.options.checkOutsideLinks);
    EXPECT_EQ(links.options.excludeLinks, (QStringList{u"*://example.org/*"_qs, u"*.pdf"_qs, u"mailto:*"_qs}));
    EXPECT_EQ(links.options.timeoutSeconds, 5);
    EXPECT_EQ(links.options.targets, (QStringList{u"a.html"_qs, u"--check-links"_qs})) << "a target after \"--\"";
    const SiteCheckOptions site =
        parseSiteCheckCommandLine({u"--check"_qs, u"a.html"_qs, u"--check-links=site"_qs}).options;
    EXPECT_TRUE(site.checkLinks && !site.checkOutsideLinks);

    // The defaults of a bare check. A limit of 0 means no limit, and a typed "--max-targets 0" is
    // refused, so the two never mix.
    const SiteCheckOptions plain = parseSiteCheckCommandLine({u"--check"_qs, u"a.html"_qs}).options;
    EXPECT_FALSE(plain.followLinks || plain.checkLinks || plain.failOnWarnings || plain.output.errorsOnly);
    EXPECT_EQ(plain.maxTargets, 0u) << "no limit";
    EXPECT_EQ(plain.output.format, RunOutputFormat::Text);
}

// "--help" writes the scope as the option's value; scripts write it as the
// next word too. Only "site" and "all" are taken so; a target named so is
// written with its folder.
TEST(SiteCheckCommandLineTest, TheLinkCheckScopeMayBeTheNextWord)
{
    struct Row {
        QStringList arguments;
        bool outside;
        QStringList targets;
    };
    // The next word is taken as the scope on an exact match only: "./all", "all.html" and "b.html"
    // stay targets. In the fifth row "all" is used up as the scope and "all.html" is still
    // checked. After "--" neither word has a special meaning, so the last row ends with three
    // targets and no link scope.
    const Row rows[] = {
        {{u"--check"_qs, u"a.html"_qs, u"--check-links"_qs, u"all"_qs}, true, {u"a.html"_qs}},
        {{u"--check-links"_qs, u"site"_qs, u"--check"_qs, u"a.html"_qs}, false, {u"a.html"_qs}},
        {{u"--check"_qs, u"--check-links"_qs, u"b.html"_qs}, false, {u"b.html"_qs}},
        {{u"--check"_qs, u"--check-links"_qs, u"./all"_qs}, false, {u"./all"_qs}},
        {{u"--check"_qs, u"--check-links"_qs, u"all"_qs, u"all.html"_qs}, true, {u"all.html"_qs}},
        {{u"--check"_qs, u"x"_qs, u"--"_qs, u"--check-links"_qs, u"all"_qs}, false,
         {u"x"_qs, u"--check-links"_qs, u"all"_qs}},
    };
    for (const Row &row : rows) {
        const SiteCheckCommandLine line = parseSiteCheckCommandLine(row.arguments);
        const std::string args = row.arguments.join(u' ').toStdString();
        ASSERT_EQ(line.request, Request::Check) << args << ": " << line.error.toStdString();
        EXPECT_EQ(line.options.checkOutsideLinks, row.outside) << args;
        EXPECT_EQ(line.options.targets, row.targets) << args;
    }
    // Simplified so that a line wrap or column padding in the help cannot split the two spellings
    // looked for.
    const QString help = siteCheckHelpText().simplified();
    EXPECT_TRUE(help.contains(u"--check-links all"_qs) && help.contains(u"--check-links=all"_qs)) << help.toStdString();
}

TEST(SiteCheckCommandLineTest, TheTargetsOwnSitesAreTheirFilesAndTheOriginsOfTheirUrls)
{
    // A folder, a plain path and a file URL all lead to the same pattern, which is listed once.
    EXPECT_EQ(ownSiteLinkPatterns({u"site/"_qs, u"/tmp/page.html"_qs, u"file:///tmp/other.html"_qs}),
              QStringList{u"file:*"_qs});
    // A URL is reduced to its origin: the path goes, the host is lower-cased and a written port is
    // kept, so the two pages on port 8000 share one pattern. The https target has no port and gets
    // two patterns, with and without ":443", since a link may spell the same origin either way.
    // The comparison depends on the order of the list.
    EXPECT_EQ(ownSiteLinkPatterns({u"http://127.0.0.1:8000/docs/index.html"_qs, u"https://Example.org/a"_qs,
                                   u"http://127.0.0.1:8000/other.html"_qs, u"page.html"_qs}),
              (QStringList{u"http://127.0.0.1:8000/*"_qs, u"https://example.org/*"_qs,
                           u"https://example.org:443/*"_qs, u"file:*"_qs}));
}

// A run of three documents: one with messages of every kind (one spread
// over two lines of text, one without a place), one clean, one not fetched.
BatchRunOutcome sampleOutcome()
{
    // The totals are set by hand, not summed from the results below, so a change to one side needs
    // the other checked too. documents counts the two checked pages and leaves out the one in
    // notChecked. There are 3 bad links but 1 distinct, so a formatter that takes the wrong count
    // shows a different number.
    BatchRunOutcome out;
    out.documents = 2;
    out.notChecked = 1;
    out.errors = 2;
    out.warnings = 1;
    out.badLinks = 3;
    out.distinctBadLinks = 1;
    out.linkWarnings = 1;
    out.distinctLinkWarnings = 1;
    out.reportFile = u"/tmp/out/report.html"_qs;
    BatchDocumentResult bad;
    bad.name = u"/site/bad \"page\".html"_qs;
    bad.checked = true;
    bad.errors = 2;
    bad.warnings = 1;
    // The values are line, column, kind, message id and text. A column of 0 means that only the
    // line is known, and a line of 0 that there is no place at all. The two errors and one warning
    // agree with the counts above; the comment is in neither.
    bad.messages = {{4, 7, id::kMsgKindError, 118, u"The \"blink\" element is obsolete.\nRemove it."_qs},
                    {6, 0, id::kMsgKindWarning, 55, u"An image has no \"alt\" attribute."_qs},
                    {0, 0, id::kMsgKindError, -1, u"The document ends early."_qs},
                    {9, 2, id::kMsgKindComment, 7, u"A note."_qs}};
    bad.badLinks = {{u"http://127.0.0.1:1/gone.html"_qs, u"404 Not Found"_qs, 8, 3}};
    bad.linkWarnings = {{u"file:///site/py.svg"_qs, u"Check Media Type"_qs, 10, 5,
                         u"Expected media type \"image/png\", got \"image/svg+xml\""_qs}};
    BatchDocumentResult clean;
    clean.name = u"/site/good.html"_qs;
    clean.checked = true;
    // checked is not set here, and that default is what makes this the document that could not be
    // checked.
    BatchDocumentResult missing;
    missing.name = u"http://127.0.0.1:1/missing.html"_qs;
    out.results = {bad, clean, missing};
    return out;
}

QStringList lines(const QString &text)
{
    // Text ending with a line feed splits into one empty last piece, which is checked and dropped,
    // so the size of the result is the number of printed lines. A message that leaked its own line
    // break would show up as an extra entry.
    QStringList out = text.split(u'\n');
    EXPECT_TRUE(out.last().isEmpty()) << "every line ends with a line feed";
    out.removeLast();
    return out;
}

// A place is written as far as it is known: "4:7", then "6" without a column, then nothing. The
// line break inside the first message becomes a blank, because a reader of this format takes one
// line as one message. A comment is called "note" here, the clean page prints nothing, and the
// page not fetched counts as an error.
TEST(RunOutputFormatTest, GnuLinesNameFileLineColumnAndKind)
{
    const QStringList got = lines(formatRunDocuments(sampleOutcome(), {RunOutputFormat::Gnu, false}));
    const QStringList want = {
        u"/site/bad \"page\".html:4:7: error: The \"blink\" element is obsolete. Remove it."_qs,
        u"/site/bad \"page\".html:6: warning: An image has no \"alt\" attribute."_qs,
        u"/site/bad \"page\".html: error: The document ends early."_qs,
        u"/site/bad \"page\".html:9:2: note: A note."_qs,
        u"/site/bad \"page\".html:8:3: error: bad link http://127.0.0.1:1/gone.html (404 Not Found)"_qs,
        u"/site/bad \"page\".html:10:5: warning: link file:///site/py.svg (Check Media Type: Expected media type "
        u"\"image/png\", got \"image/svg+xml\")"_qs,
        u"http://127.0.0.1:1/missing.html: error: could not be checked"_qs,
    };
    EXPECT_EQ(got, want);
    const QStringList errorsOnly = lines(formatRunDocuments(sampleOutcome(), {RunOutputFormat::Gnu, true}));
    for (const QString &line : errorsOnly)
        EXPECT_TRUE(line.contains(u": error: "_qs)) << line.toStdString();
    // Of the seven lines above, the warning, the note and the link warning drop out. The two
    // errors, the bad link and the page that could not be checked remain.
    EXPECT_EQ(errorsOnly.size(), 4);
}

TEST(RunOutputFormatTest, JsonIsOneParsableObjectPerDocumentThenTheSummary)
{
    const BatchRunOutcome outcome = sampleOutcome();
    // Errors only drops messages but no documents: the clean page still gets its object. Three
    // documents and the summary make the four entries, and objects[0] to objects[3] below rely on
    // that order.
    QStringList all = lines(formatRunDocuments(outcome, {RunOutputFormat::Json, true}));
    all << formatRunSummary(outcome, RunOutputFormat::Json);
    ASSERT_EQ(all.size(), 4);
    std::vector<QJsonObject> objects;
    for (const QString &line : all) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        // Each line is parsed by itself, which fails if a line break inside a message were written
        // raw instead of escaped.
        ASSERT_TRUE(doc.isObject()) << error.errorString().toStdString() << ": " << line.toStdString();
        objects.push_back(doc.object());
    }
    const QJsonObject &bad = objects[0];
    EXPECT_EQ(bad[u"document"_qs].toString(), u"/site/bad \"page\".html"_qs);
    EXPECT_EQ(bad[u"errors"_qs].toInt(), 2);
    EXPECT_EQ(bad[u"warnings"_qs].toInt(), 1);
    const QJsonArray messages = bad[u"messages"_qs].toArray();
    // Two of the four messages are errors; the warning and the comment are left out.
    ASSERT_EQ(messages.size(), 2) << "errors only";
    const QJsonObject first = messages[0].toObject();
    EXPECT_EQ(first[u"line"_qs].toInt(), 4);
    EXPECT_EQ(first[u"column"_qs].toInt(), 7);
    EXPECT_EQ(first[u"kind"_qs].toString(), u"error"_qs);
    EXPECT_EQ(first[u"id"_qs].toInt(), 118);
    // Unlike the line formats, JSON keeps the line feed of the message.
    EXPECT_EQ(first[u"text"_qs].toString(), u"The \"blink\" element is obsolete.\nRemove it."_qs);
    // An id of -1 is passed on as it is, not dropped.
    EXPECT_EQ(messages[1].toObject()[u"id"_qs].toInt(), -1);
    const QJsonArray links = bad[u"badLinks"_qs].toArray();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].toObject()[u"url"_qs].toString(), u"http://127.0.0.1:1/gone.html"_qs);
    EXPECT_EQ(links[0].toObject()[u"status"_qs].toString(), u"404 Not Found"_qs);
    // The key is absent, not an empty array. The same outcome is formatted again without errors
    // only, to see the link warning with its detail.
    EXPECT_FALSE(bad.contains(u"linkWarnings"_qs)) << "errors only";
    const QJsonObject all0 = QJsonDocument::fromJson(
        lines(formatRunDocuments(outcome, {RunOutputFormat::Json, false})).first().toUtf8()).object();
    const QJsonArray warned = all0[u"linkWarnings"_qs].toArray();
    ASSERT_EQ(warned.size(), 1);
    EXPECT_EQ(warned[0].toObject()[u"url"_qs].toString(), u"file:///site/py.svg"_qs);
    EXPECT_EQ(warned[0].toObject()[u"detail"_qs].toString(), u"Expected media type \"image/png\", got \"image/svg+xml\""_qs);
    EXPECT_TRUE(objects[1][u"checked"_qs].toBool());
    EXPECT_FALSE(objects[2][u"checked"_qs].toBool());
    const QJsonObject summary = objects[3][u"summary"_qs].toObject();
    EXPECT_EQ(summary[u"documents"_qs].toInt(), 2);
    EXPECT_EQ(summary[u"notChecked"_qs].toInt(), 1);
    // In the summary badLinks is a number, the distinct links, while in a document it is an array.
    // The 3 occurrences have a key of their own.
    EXPECT_EQ(summary[u"badLinks"_qs].toInt(), 1) << "distinct";
    EXPECT_EQ(summary[u"badLinkOccurrences"_qs].toInt(), 3);
    EXPECT_EQ(summary[u"linkWarnings"_qs].toInt(), 1);
    EXPECT_EQ(summary[u"linkWarningOccurrences"_qs].toInt(), 1);
    EXPECT_TRUE(summary[u"complete"_qs].toBool());
    EXPECT_FALSE(summary.contains(u"incomplete"_qs));
    EXPECT_EQ(summary[u"report"_qs].toString(), u"/tmp/out/report.html"_qs);
}

// Here each document gets a heading with its counts, and its messages are indented below without
// repeating the name. The wording differs from the GNU form in two places: a comment keeps the
// word "comment", and a bad link has no "error:" before it. The clean page has a line of its own
// unless only errors are asked for.
TEST(RunOutputFormatTest, TextGivesEachDocumentItsCountsAndMessages)
{
    const QString text = formatRunDocuments(sampleOutcome(), {RunOutputFormat::Text, false});
    EXPECT_EQ(text, u"/site/bad \"page\".html: 2 errors, 1 warning, 1 bad link, 1 link warning\n"
                    u"  4:7: error: The \"blink\" element is obsolete. Remove it.\n"
                    u"  6: warning: An image has no \"alt\" attribute.\n"
                    u"  error: The document ends early.\n"
                    u"  9:2: comment: A note.\n"
                    u"  8:3: bad link http://127.0.0.1:1/gone.html (404 Not Found)\n"
                    u"  10:5: warning: link file:///site/py.svg (Check Media Type: Expected media type \"image/png\", "
                    u"got \"image/svg+xml\")\n"
                    u"/site/good.html: no errors or warnings\n"
                    u"http://127.0.0.1:1/missing.html: could not be checked\n"_qs);
    const QString errorsOnly = formatRunDocuments(sampleOutcome(), {RunOutputFormat::Text, true});
    EXPECT_FALSE(errorsOnly.contains(u"good.html"_qs)) << "a clean document has nothing to show";
    // The colon matters: it looks for a message line, not for a count such as "1 warning" in a
    // heading.
    EXPECT_FALSE(errorsOnly.contains(u"warning:"_qs));
}

TEST(RunOutputFormatTest, TheSummarySaysWhenTheRunEndedEarly)
{
    BatchRunOutcome outcome = sampleOutcome();
    // Occurrences are added in brackets where they differ from the distinct count: 3 against 1 for
    // the bad link, but 1 against 1 for the link warning, which has none.
    EXPECT_EQ(formatRunSummary(outcome, RunOutputFormat::Text),
              u"Summary: 2 documents, 2 errors, 1 warning, 1 bad link (3 occurrences), 1 link warning, 1 not checked; "
              u"report: /tmp/out/report.html"_qs);
    // The limit is quoted from maxTargets, so both fields must be set to get the reason with
    // "(50)". Without a report file the sentence ends with "no report written".
    outcome.end = BatchRunEnd::TargetLimit;
    outcome.maxTargets = 50;
    outcome.reportFile.clear();
    EXPECT_EQ(formatRunSummary(outcome, RunOutputFormat::Gnu),
              u"Summary (incomplete: the maximum number of targets (50) was reached): 2 documents, 2 errors, "
              u"1 warning, 1 bad link (3 occurrences), 1 link warning, 1 not checked; no report written"_qs);
    const QJsonObject summary =
        QJsonDocument::fromJson(formatRunSummary(outcome, RunOutputFormat::Json).toUtf8()).object()[u"summary"_qs].toObject();
    EXPECT_FALSE(summary[u"complete"_qs].toBool());
    EXPECT_EQ(summary[u"incomplete"_qs].toString(), u"the maximum number of targets (50) was reached"_qs);
    // maxTargets is still 50 in this loop, so the reasons must follow from end alone.
    for (const auto &[end, text] : {std::pair{BatchRunEnd::Stopped, "stopped by the user"},
                                    std::pair{BatchRunEnd::Signalled, "stopped by a termination signal"},
                                    std::pair{BatchRunEnd::LowMemory, "memory ran low"}}) {
        outcome.end = end;
        EXPECT_EQ(outcome.cutShortText(), QString::fromUtf8(text));
    }
}

// The question is a hint next to the results, not a reason to call the run cut short: the text has
// no "incomplete" and the JSON puts it under "note" with complete still true.
TEST(RunOutputFormatTest, TheSummaryAsksWhetherThereIsANetworkWhenNoOutsideHostWasReached)
{
    BatchRunOutcome outcome = sampleOutcome();
    outcome.outsideHostsUnreachable = true;
    EXPECT_EQ(formatRunSummary(outcome, RunOutputFormat::Text),
              u"Summary: 2 documents, 2 errors, 1 warning, 1 bad link (3 occurrences), 1 link warning, 1 not checked; "
              u"no outside host could be reached: is there a network?; report: /tmp/out/report.html"_qs);
    const QJsonObject summary =
        QJsonDocument::fromJson(formatRunSummary(outcome, RunOutputFormat::Json).toUtf8()).object()[u"summary"_qs].toObject();
    EXPECT_EQ(summary[u"note"_qs].toString(), u"no outside host could be reached: is there a network?"_qs);
    EXPECT_TRUE(summary[u"complete"_qs].toBool());
}

// The argument says whether warnings count as problems, and link warnings follow the same rule as
// ordinary ones. Errors, bad links and documents not checked are problems even when it is false.
TEST(RunOutputFormatTest, ProblemsAreErrorsBadLinksAndDocumentsNotChecked)
{
    BatchRunOutcome outcome;
    outcome.warnings = 3;
    EXPECT_FALSE(outcome.foundProblems(false)) << "warnings alone";
    EXPECT_TRUE(outcome.foundProblems(true)) << "when warnings count";
    BatchRunOutcome linkWarning;
    linkWarning.linkWarnings = 1;
    EXPECT_FALSE(linkWarning.foundProblems(false)) << "a link that works with another media type";
    EXPECT_TRUE(linkWarning.foundProblems(true));
    // A fresh outcome for each member keeps the other counts at zero, so each of the three has to
    // be enough by itself. For badLinks that means the occurrences decide, as distinctBadLinks
    // stays 0.
    for (int BatchRunOutcome::*count : {&BatchRunOutcome::errors, &BatchRunOutcome::badLinks,
                                        &BatchRunOutcome::notChecked}) {
        BatchRunOutcome one;
        one.*count = 1;
        EXPECT_TRUE(one.foundProblems(false));
    }
}

// Status 0 is a pass, 1 means problems found or a run cut short, and 2 means nothing could be
// checked at all.
TEST(RunOutputFormatTest, ARunPassesOnlyWhenItCheckedAllItWasAskedToAndFoundNoProblem)
{
    struct Row {
        const char *name;
        BatchRunEnd end;
        int documents;
        int notChecked;
        int errors;
        int warnings;
        QString cannotRun;
        bool warningsCount;
        int status;
        const char *why;
    };
    // The rows near a border matter most. A run with no documents gives 2 when it was complete,
    // but 1 when a page could not be fetched or the limit came first. A run stopped after finding
    // 3 errors gives the early end as its reason, not the errors. Where complete runs end with 1
    // the reason is empty, as the results themselves explain the status.
    const Row rows[] = {
        {"clean", BatchRunEnd::Complete, 3, 0, 0, 2, {}, false, 0, ""},
        {"warnings that count", BatchRunEnd::Complete, 3, 0, 0, 2, {}, true, 1, ""},
        {"errors", BatchRunEnd::Complete, 3, 0, 4, 0, {}, false, 1, ""},
        {"a page not fetched", BatchRunEnd::Complete, 0, 1, 0, 0, {}, false, 1, ""},
        {"cut by the limit", BatchRunEnd::TargetLimit, 2, 0, 0, 0, {}, false, 1,
         "the run is incomplete: the maximum number of targets (50) was reached"},
        {"cut before any document", BatchRunEnd::TargetLimit, 0, 0, 0, 0, {}, false, 1,
         "the run is incomplete: the maximum number of targets (50) was reached"},
        {"stopped", BatchRunEnd::Stopped, 1, 0, 3, 0, {}, false, 1, "the run is incomplete: stopped by the user"},
        {"low memory", BatchRunEnd::LowMemory, 9, 0, 0, 0, {}, false, 1, "the run is incomplete: memory ran low"},
        {"nothing found", BatchRunEnd::Complete, 0, 0, 0, 0, {}, false, 2, "found no document to check"},
        {"cannot run", BatchRunEnd::Failed, 0, 0, 0, 0, u"cannot write the report file"_qs, false, 2,
         "cannot write the report file"},
    };
    for (const Row &row : rows) {
        BatchRunOutcome outcome;
        outcome.end = row.end;
        // Set for every row, though only the rows that end at the limit may mention it.
        outcome.maxTargets = 50;
        outcome.documents = row.documents;
        outcome.notChecked = row.notChecked;
        outcome.errors = row.errors;
        outcome.warnings = row.warnings;
        outcome.cannotRun = row.cannotRun;
        EXPECT_EQ(outcome.exitStatus(row.warningsCount), row.status) << row.name;
        EXPECT_EQ(outcome.exitReason(), QString::fromUtf8(row.why)) << row.name;
        // A JSON summary is complete only when the status says the run did
        // all it was asked.
        const QJsonObject summary = QJsonDocument::fromJson(formatRunSummary(outcome, RunOutputFormat::Json).toUtf8())
                                        .object()[u"summary"_qs]
                                        .toObject();
        // Status 1 has two meanings, so end has to tell them apart: "errors" ended Complete and
        // did all, "stopped" did not. Status 2 is never complete, not even for "nothing found",
        // whose end is Complete.
        const bool didAll = row.status == 0 || (row.status == 1 && row.end == BatchRunEnd::Complete);
        EXPECT_EQ(summary[u"complete"_qs].toBool(), didAll) << row.name;
        EXPECT_EQ(summary.contains(u"incomplete"_qs), !didAll) << row.name;
    }
}

TEST(TerminalProgressLineTest, TheLineFitsTheTerminal)
{
    const QString target = u"/home/user/site/docs/library/some-long-page-name.html"_qs;
    EXPECT_EQ(TerminalProgressLine::compose(3, 530, target, 120), u"3/530 "_qs + target);
    // A width of 40 leaves 39 characters. "3/530 " and the three dots take 9, so the last 30 of
    // the target remain, enough for the 24 of the file name. The cut is made at the front because
    // the end of a path tells pages apart.
    const QString cut = TerminalProgressLine::compose(3, 530, target, 40);
    EXPECT_EQ(cut.size(), 39) << "the last column stays free";
    EXPECT_TRUE(cut.startsWith(u"3/530 ..."_qs)) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(u"some-long-page-name.html"_qs)) << cut.toStdString();
    // Of 8 columns 7 are usable and "12/40" takes 5, so the target is dropped whole and the counts
    // stay uncut.
    EXPECT_EQ(TerminalProgressLine::compose(12, 40, target, 8), u"12/40"_qs) << "no room for the target";
    EXPECT_EQ(TerminalProgressLine::compose(0, 1, QString(), 80), u"0/1"_qs);
}

TEST(TerminalProgressLineTest, NothingGoesToAStreamThatIsNotATerminal)
{
    std::FILE *file = std::tmpfile();
    ASSERT_TRUE(file);
    {
        // The inner block ends the object's life before the position is read, so output from its
        // destructor would be noticed too. The stream is still the test's to close.
        TerminalProgressLine progress(file);
        EXPECT_FALSE(progress.active());
        progress.show(1, 2, u"a.html"_qs);
    }
    EXPECT_EQ(std::ftell(file), 0L);
    std::fclose(file);
}

// In a log, a plain line at most every ten seconds from the first offer.
TEST(LogProgressLineTest, ALogGetsALineAtMostEveryTenSeconds)
{
    std::FILE *file = std::tmpfile();
    ASSERT_TRUE(file);
    LogProgressLine log(file);
    ASSERT_TRUE(log.active());
    // The first offer starts the clock at 5000 ms and prints nothing. At 14999 only 9999 ms have
    // passed; 15000 makes the full ten seconds and prints. The clock then runs from that line, so
    // 24000 is too early and 25000 prints again. That last offer passes false for the link check,
    // which leaves the link counts out.
    log.offer(5000, 0, true, 0, 0);
    log.offer(14999, 1, true, 10, 90);
    log.offer(15000, 2, true, 20, 80);
    log.offer(24000, 3, true, 30, 70);
    log.offer(25000, 1, false, 0, 0);
    // A stream opened for update needs a repositioning between writing and reading; this also
    // flushes what was written and goes back to the start.
    std::rewind(file);
    char text[512] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // The numbers come from the offer that printed; those of the skipped offers are lost, not
    // added up.
    EXPECT_EQ(QString::fromUtf8(text, qsizetype(n)),
              u"quillox: 2 documents done, 20 links checked, 80 links queued\n"
              u"quillox: 1 document done\n"_qs);
    // One takes the singular and zero the plural. compose gives the text without the line feed
    // seen in the file.
    EXPECT_EQ(LogProgressLine::compose(1, true, 1, 0), u"quillox: 1 document done, 1 link checked, 0 links queued"_qs);
}

} // namespace
