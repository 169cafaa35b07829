// End to end, as a script or a CI job meets it: the built program started
// with "--check" (and "--help", "--version") in a child process on a machine
// without a display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM):
// a folder, a single file and a site served by python3's http.server on
// 127.0.0.1, its output read back in the gnu and json formats as each
// document is checked, its exit statuses, runs cut short by the target
// limit and by SIGTERM, runs that share a report, name lookups that never
// answer, folders with nothing to check or with symbolic links and special
// files, and the editor's form without a display.
#include "apptest.h"
#include "buildpaths.h"
#include "http_test_server.h"
#include "platform/registry.h"
#include "qx_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <map>
#include <sys/stat.h>

namespace {

// A page the tests take as free of messages: checked alone it has to end with status 0, an empty
// "messages" array and, in the default format, the line "no errors or warnings". A change that
// draws even one warning breaks those tests.
constexpr const char *kGoodPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Good</title></head>\n"
                                  "<body><p>Fine.</p></body></html>\n";
// Errors: an element that does not exist, an obsolete one, an image
// without alt.
constexpr const char *kBadPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Bad</title></head>\n<body>\n"
                                 "<p>one\n<blink>two</blink>\n<img src=\"a.png\">\n</body></html>\n";

// A server's answer of the good page, held back until release is set.
auto heldGoodPage(std::atomic<bool> &release)
{
    // release is captured by reference, so the atomic has to outlive the server that runs this
    // handler. The tests declare it before the server, and locals are destroyed in reverse order.
    return [&release](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        // Polls in steps of 20 ms. The loop also ends when sleepMs returns false, so a handler
        // does not depend on release alone to come to an end.
        while (!release && c.sleepMs(20)) {
        }
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, kGoodPage);
    };
}

// What one run of the program left behind. The status stays -1 when the program did not start, a
// value none of the tests expects, so the first status check fails and prints the rest.
struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// Tests that need just the result call run(), which blocks until the program has ended. Tests that
// act while the program works use start(), wait for a sign of progress such as a lock file or a
// first line, and then collect the status and both streams themselves.
class SiteCheckEndToEndTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        qxtest::keepUpdateChecksLocal();
        // The site is a folder of its own below the temporary folder. Reports go beside it, as in
        // tempPath("report.html"), so that a run over m_site does not meet its own report pages as
        // documents to check.
        m_site = tempPath(u"site"_qs);
        QDir().mkpath(m_site);
    }

    // The program's environment without a display or a chosen platform.
    static QProcessEnvironment headless()
    {
        // Starts from the environment of the test process and takes three names out, so that PATH
        // and the like still reach the program. The result is a copy, which a test can extend
        // before it hands it to run(), as the slow lookup test does with LD_PRELOAD.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
            env.remove(name);
        return env;
    }
    // Starts the program headless; false when it did not start.
    static bool start(QProcess &p, const QStringList &arguments)
    {
        // The environment has to be set before start(), since a QProcess passes it to the child at
        // that moment.
        p.setProcessEnvironment(headless());
        p.start(QString::fromUtf8(QX_QUILLOX), arguments);
        return p.waitForStarted();
    }
    // Waits while p runs until path exists; whether p still runs.
    static bool awaitFile(QProcess &p, const QString &path)
    {
        QDeadlineTimer deadline(120000);
        // waitForFinished(20) is both the pause and what lets the QProcess notice that its child
        // has ended. No event loop runs here, so with a plain sleep p.state() would stay at
        // Running after the program is gone.
        while (!QFileInfo::exists(path) && p.state() == QProcess::Running && !deadline.hasExpired())
            p.waitForFinished(20);
        return p.state() == QProcess::Running;
    }
    // Runs the program to its end and gathers the result. The status is fetched first and the
    // streams afterwards, so that the reads take in what was written up to the end. stderr goes
    // through withoutProgress(), which lets callers compare it with an exact text.
    Finished run(const QStringList &arguments, int ms = 120000, const QProcessEnvironment &env = headless())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromUtf8(QX_QUILLOX), arguments);
        Finished r;
        // Returns the untouched result, with status -1 and empty streams, when the program could
        // not be started.
        if (!p.waitForStarted())
            return r;
        r.status = qxtest::finishProcess(p, ms);
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = withoutProgress(QString::fromUtf8(p.readAllStandardError()));
        return r;
    }
    // A run slow enough (a loaded machine) prints the log's progress line;
    // the tests of stderr look past it.
    static QString withoutProgress(QString err)
    {
        // MultilineOption lets ^ match at the start of any line, so a progress line is found
        // wherever it stands, and its newline goes with it so that no blank line stays. "quillox:
        // 1 document done, 0 links checked, 1 link queued" is removed, while "quillox: waiting for
        // another run ..." is kept because no number follows the prefix.
        static const QRegularExpression progress(u"^quillox: \\d+ documents? done\\b[^\\n]*\\n"_qs,
                                                 QRegularExpression::MultilineOption);
        return err.remove(progress);
    }
    // Writes a page below m_site and returns its full path. The name may hold folders, as in
    // "sub/other.html", which are made first. An existing page is overwritten, which the tests
    // that loop over rows rely on when they write links.html again.
    QString page(const QString &name, const char *text)
    {
        const QString path = m_site + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The text is a C string, so writing stops at its first zero byte. The file is closed and
        // flushed when it goes out of scope, before the caller can start a run over it.
        file.write(text);
        return path;
    }
    static QStringList outLines(const Finished &r)
    {
        // The output ends with a newline, so split() leaves an empty string at the end: "a\nb\n"
        // gives "a", "b" and "". Dropping that one makes last() the summary line. Empty output
        // gives an empty list, on which last() must not be called.
        QStringList lines = r.out.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Every line of a json run as an object; a line that is none fails.
    static std::vector<QJsonObject> jsonLines(const Finished &r)
    {
        std::vector<QJsonObject> out;
        for (const QString &line : outLines(r)) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
            EXPECT_TRUE(doc.isObject()) << error.errorString().toStdString() << ": " << line.toStdString();
            // A line that does not parse has failed the test by now, but still adds an empty
            // object, so that the indexes of the result keep matching the lines of the output.
            out.push_back(doc.object());
        }
        return out;
    }
    static std::string describe(const Finished &r)
    {
        return "status " + std::to_string(r.status) + "\nstdout:\n" + r.out.toStdString() + "stderr:\n" +
               r.err.toStdString();
    }

    QString m_site;
};

// python3's http.server serving a folder on 127.0.0.1 at a free port.
class PythonServer {
public:
    // Returns once the port is known, the server has ended or a minute has passed. In the last two
    // cases, or when python3 cannot be started, port() stays 0, so a test has to check it before
    // it uses url().
    explicit PythonServer(const QString &folder)
    {
        // With both channels merged the start message is read whichever stream it is written to.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free one, so that tests running side by side do not
        // collide. Without "-u" Python would buffer its output to a pipe, and the message that
        // names the port could stay unseen while the server runs.
        m_process.start(u"python3"_qs, {u"-u"_qs, u"-m"_qs, u"http.server"_qs, u"0"_qs, u"--bind"_qs,
                                        u"127.0.0.1"_qs, u"--directory"_qs, folder});
        if (!m_process.waitForStarted())
            return;
        static const QRegularExpression served(u"port (\\d+)"_qs);
        QByteArray said;
        QDeadlineTimer deadline(60000);
        while (m_port == 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            // A read may bring a part of the message, so the pieces are collected and the whole
            // text is searched again after each read.
            said += m_process.readAll();
            const QRegularExpressionMatch m = served.match(QString::fromUtf8(said));
            if (m.hasMatch())
                m_port = m.captured(1).toInt();
        }
    }
    ~PythonServer()
    {
        // The server has no end of its own, so it is killed. The wait that follows collects the
        // child before m_process is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    int port() const { return m_port; }
    // The port is filled in before the path is appended, so a percent sign in the path is not
    // taken for a place marker.
    QString url(const QString &path) const { return u"http://127.0.0.1:%1/"_qs.arg(m_port) + path; }

private:
    QProcess m_process;
    int m_port = 0;
};

TEST_F(SiteCheckEndToEndTest, HelpAndVersionEndAtOnceWithoutStartingTheEditor)
{
    // Half a minute instead of the usual two: nothing is checked here, so a run that takes longer
    // has started more than it should.
    const Finished help = run({u"--help"_qs}, 30000);
    EXPECT_EQ(help.status, 0) << describe(help);
    for (const char *part : {"--check", "--report", "--follow-links", "--check-links", "--check-links=all",
                             "--exclude-links", "--timeout", "--max-targets", "--format", "--errors-only",
                             "Exit status"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(part))) << part << "\n" << describe(help);
    const Finished version = run({u"--version"_qs}, 30000);
    EXPECT_EQ(version.status, 0) << describe(version);
    // The newline belongs to the expected text, so the first line has to end right after the
    // version. What follows it is left open.
    EXPECT_TRUE(version.out.startsWith(u"quillox 17.0400\n"_qs)) << describe(version);
}

TEST_F(SiteCheckEndToEndTest, WhatCannotRunAsAskedEndsWithTwoAndALineSayingWhy)
{
    // Gives m_site something to check, so that the rows that name it fail for their option or
    // report path and not for want of a document.
    page(u"good.html"_qs, kGoodPage);
    // A report below a file: its folder can never be made.
    const QString blocker = writeFile(u"blocker"_qs, "a file\n");
    struct Row {
        QStringList arguments;
        const char *why;
    };
    // Each row has one thing wrong, and the second field is a piece of the message that has to
    // name it.
    const Row rows[] = {
        {{u"--bogus"_qs}, "bogus"},
        {{u"--check"_qs}, "at least one target"},
        {{u"--check"_qs, m_site + u"/missing.html"_qs}, "no such file or folder"},
        {{u"--check"_qs, m_site, u"--format"_qs, u"xml"_qs}, "--format"},
        {{u"--check"_qs, u"ftp://127.0.0.1/a.html"_qs}, "not a file, a folder or an http(s) URL"},
        {{u"--check"_qs, m_site, u"--report"_qs, blocker + u"/out/report.html"_qs}, "cannot write the report file"},
    };
    for (const Row &row : rows) {
        const Finished r = run(row.arguments);
        const std::string args = row.arguments.join(u' ').toStdString();
        // Status 2 stands for a run that could not be done as asked. It has to stay apart from 1,
        // which the other tests get for errors found and for runs cut short by the target limit.
        EXPECT_EQ(r.status, 2) << args << "\n" << describe(r);
        EXPECT_TRUE(r.err.contains(u"quillox: "_qs) && r.err.contains(QString::fromUtf8(row.why)))
            << args << "\n" << describe(r);
    }
}

TEST_F(SiteCheckEndToEndTest, AFolderInGnuFormatGivesOneLinePerMessageAndEndsWithOne)
{
    // Three pages, of which one has faults. The clean ones print no line in this format but still
    // count in the summary, which therefore speaks of 3 documents.
    page(u"good.html"_qs, kGoodPage);
    page(u"bad.html"_qs, kBadPage);
    page(u"sub/other.html"_qs, kGoodPage);
    // The report's folder does not exist yet.
    const QString report = tempPath(u"out/new/report.html"_qs);

    const Finished r = run({u"--check"_qs, m_site, u"--report"_qs, report, u"--format"_qs, u"gnu"_qs});

    EXPECT_EQ(r.status, 1) << describe(r);
    const QStringList lines = outLines(r);
    ASSERT_FALSE(lines.isEmpty()) << describe(r);
    // The first group is greedy, so a path that holds colons is still taken whole. For
    // "/x/bad.html:5:1: error: text" the groups are the path, 5, 1, "error" and "text"; the loop
    // below uses the first, second and fourth.
    static const QRegularExpression gnu(u"^(.+):(\\d+):(\\d+): (error|warning|note): (.+)$"_qs);
    int errors = 0;
    // The last line is the summary and does not have the form of a message, so the loop leaves it
    // out.
    for (const QString &line : lines.mid(0, lines.size() - 1)) {
        const QRegularExpressionMatch m = gnu.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1), m_site + u"/bad.html"_qs) << "only the bad page has messages";
        EXPECT_GT(m.captured(2).toInt(), 0);
        errors += m.captured(4) == u"error"_qs ? 1 : 0;
    }
    // A lower bound rather than an exact count, so that the test does not depend on how many
    // messages the checker gives for one fault.
    EXPECT_GE(errors, 2) << describe(r);
    const QString summary = lines.last();
    EXPECT_TRUE(summary.startsWith(u"Summary: 3 documents, "_qs)) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(u"; report: "_qs + report)) << summary.toStdString();
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_TRUE(readFile(report).contains("Summary Report (Complete)"));
}

TEST_F(SiteCheckEndToEndTest, ASingleCleanFileInJsonFormatEndsWithZero)
{
    const QString file = page(u"good.html"_qs, kGoodPage);
    // Lies beside the target but is not named on the command line. Were the whole folder checked,
    // there would be more than two lines and the status would be 1.
    page(u"bad.html"_qs, kBadPage);

    const Finished r = run({u"--check"_qs, file, u"--report"_qs, tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs});

    EXPECT_EQ(r.status, 0) << describe(r);
    const std::vector<QJsonObject> objects = jsonLines(r);
    // One line for the document and one for the summary, in that order.
    ASSERT_EQ(objects.size(), 2u) << describe(r);
    EXPECT_EQ(objects[0][u"document"_qs].toString(), file);
    EXPECT_TRUE(objects[0][u"checked"_qs].toBool());
    EXPECT_EQ(objects[0][u"errors"_qs].toInt(), 0);
    EXPECT_TRUE(objects[0][u"messages"_qs].toArray().isEmpty());
    const QJsonObject summary = objects[1][u"summary"_qs].toObject();
    EXPECT_EQ(summary[u"documents"_qs].toInt(), 1);
    EXPECT_EQ(summary[u"errors"_qs].toInt(), 0);
    EXPECT_TRUE(summary[u"complete"_qs].toBool());
    EXPECT_EQ(summary[u"report"_qs].toString(), tempPath(u"report.html"_qs));
}

TEST_F(SiteCheckEndToEndTest, AServedSiteIsFollowedAndItsBadLinkNamedInJson)
{
    // The page links to one page that exists and one that does not. Each link has a line of its
    // own, so that the line number reported for the bad one can be told from the other.
    page(u"index.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Home</title></head>\n<body>\n"
                           "<p><a href=\"a.html\">a</a></p>\n<p><a href=\"gone.html\">gone</a></p>\n</body></html>\n");
    page(u"a.html"_qs, kBadPage);
    PythonServer server(m_site);
    ASSERT_GT(server.port(), 0) << "python3 -m http.server did not start";

    const Finished r = run({u"--check"_qs, server.url(u"index.html"_qs), u"--follow-links"_qs, u"--check-links"_qs,
                       u"--report"_qs, tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs});

    EXPECT_EQ(r.status, 1) << describe(r);
    std::vector<QJsonObject> objects = jsonLines(r);
    ASSERT_GE(objects.size(), 3u) << describe(r);
    // The summary comes last. It is taken off before the documents are indexed, since it has no
    // "document" member and would otherwise be filed under an empty name.
    const QJsonObject summary = objects.back()[u"summary"_qs].toObject();
    objects.pop_back();
    QMap<QString, QJsonObject> byName;
    for (const QJsonObject &o : objects)
        byName.insert(o[u"document"_qs].toString(), o);
    // value() gives an empty object for an address that was not printed, which the check below
    // turns into a clear failure.
    const QJsonObject index = byName.value(server.url(u"index.html"_qs));
    ASSERT_FALSE(index.isEmpty()) << describe(r);
    EXPECT_TRUE(index[u"checked"_qs].toBool());
    const QJsonArray links = index[u"badLinks"_qs].toArray();
    ASSERT_EQ(links.size(), 1) << describe(r);
    EXPECT_EQ(links[0].toObject()[u"url"_qs].toString(), server.url(u"gone.html"_qs));
    EXPECT_EQ(links[0].toObject()[u"line"_qs].toInt(), 5);
    const QJsonObject followed = byName.value(server.url(u"a.html"_qs));
    ASSERT_FALSE(followed.isEmpty()) << "the linked page was followed\n" << describe(r);
    EXPECT_GT(followed[u"errors"_qs].toInt(), 0);
    bool anError = false;
    // Warnings and notes may stand among the messages. All of them need a line and a text, but a
    // single one of kind "error" is enough.
    for (const QJsonValue &m : followed[u"messages"_qs].toArray()) {
        const QJsonObject message = m.toObject();
        EXPECT_GT(message[u"line"_qs].toInt(), 0);
        EXPECT_FALSE(message[u"text"_qs].toString().isEmpty());
        anError = anError || message[u"kind"_qs].toString() == u"error"_qs;
    }
    EXPECT_TRUE(anError);
    EXPECT_GE(summary[u"badLinks"_qs].toInt(), 1);
    EXPECT_GE(summary[u"documents"_qs].toInt(), 2);
    // The missing page is said once, as the bad link.
    EXPECT_FALSE(byName.contains(server.url(u"gone.html"_qs))) << describe(r);
    EXPECT_EQ(summary[u"notChecked"_qs].toInt(), 0) << describe(r);

    // Without link checks it is a document that could not be fetched.
    const Finished plain = run({u"--check"_qs, server.url(u"index.html"_qs), u"--follow-links"_qs, u"--report"_qs,
                                tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs});
    // The faults of a.html, which is followed here too, are enough for this status. The missing
    // page is looked at separately below.
    EXPECT_EQ(plain.status, 1) << describe(plain);
    int gone = 0;
    // Counts the lines for the missing page: it has to appear exactly once, as a document with
    // "checked" false. With link checks, above, the same address must not appear as a document.
    for (const QJsonObject &o : jsonLines(plain)) {
        if (o[u"document"_qs].toString() != server.url(u"gone.html"_qs))
            continue;
        ++gone;
        EXPECT_FALSE(o[u"checked"_qs].toBool());
    }
    EXPECT_EQ(gone, 1) << describe(plain);
}

// As LinkChecker does, a script's link check keeps to the sites it was given
// unless it asks for every link (a link whose address cannot be made too);
// patterns leave links out. A link is printed as the page means it.
TEST_F(SiteCheckEndToEndTest, LinksOutsideTheTargetsSitesAreCheckedOnlyWhenAsked)
{
    page(u"index.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Home</title></head>\n<body>\n"
                           "<p><a href=\"gone.html\">gone</a> <a href=\"http://127.0.0.1:1/away.html\">away</a>\n"
                           "<a href=\"http://127.0.0.1:1/skipped.html\">skipped</a>\n"
                           "<a href=\"http://&lt;servername&gt;/repo.git\">repo</a></p>\n</body></html>\n");
    PythonServer server(m_site);
    ASSERT_GT(server.port(), 0) << "python3 -m http.server did not start";
    // The order matters: the JSON run at the end of the test cuts the last four arguments off this
    // list. New options have to go in front of "--format".
    const QStringList common{u"--check"_qs, server.url(u"index.html"_qs), u"--report"_qs, tempPath(u"report.html"_qs),
                             u"--format"_qs, u"gnu"_qs, u"--timeout"_qs, u"30"_qs};
    const auto badLinks = [](const Finished &r) {
        QStringList out;
        static const QRegularExpression bad(u": error: bad link (\\S+)"_qs);
        for (const QString &line : outLines(r)) {
            const QRegularExpressionMatch m = bad.match(line);
            if (m.hasMatch())
                out << m.captured(1).section(u'/', -1);
        }
        out.sort();
        return out;
    };

    const Finished site = run(common + QStringList{u"--check-links"_qs});
    const Finished all = run(common + QStringList{u"--check-links=all"_qs});
    const Finished excluded =
        run(common + QStringList{u"--check-links=all"_qs, u"--exclude-links"_qs, u"*/skipped.html"_qs});

    EXPECT_EQ(site.status, 1) << describe(site);
    EXPECT_EQ(badLinks(site), QStringList{u"gone.html"_qs}) << describe(site);
    EXPECT_EQ(badLinks(all), (QStringList{u"away.html"_qs, u"gone.html"_qs, u"repo.git"_qs, u"skipped.html"_qs}))
        << describe(all);
    EXPECT_EQ(badLinks(excluded), (QStringList{u"away.html"_qs, u"gone.html"_qs, u"repo.git"_qs})) << describe(excluded);
    EXPECT_TRUE(outLines(all).last().contains(u", 4 bad links"_qs)) << describe(all);
    // The page writes the host with &lt; and &gt;. The message has to show the decoded characters,
    // and the next check makes sure that the escaped form turns up nowhere in the output.
    EXPECT_TRUE(all.out.contains(u": error: bad link http://<servername>/repo.git ("_qs)) << describe(all);
    EXPECT_FALSE(all.out.contains(u"&lt;"_qs)) << describe(all);

    // Of the eight common arguments the first four stay: "--check", the address, "--report" and
    // its path. The format is then given as json, and "all" follows "--check-links" as an argument
    // of its own instead of after an equals sign. The pattern has no wildcard and still leaves out
    // both links to port 1.
    const Finished json = run(common.mid(0, common.size() - 4) +
                              QStringList{u"--format"_qs, u"json"_qs, u"--check-links"_qs, u"all"_qs,
                                          u"--exclude-links"_qs, u"127.0.0.1:1"_qs});
    QStringList urls;
    for (const QJsonObject &o : jsonLines(json)) {
        for (const QJsonValue &link : o[u"badLinks"_qs].toArray())
            urls << link.toObject()[u"url"_qs].toString();
    }
    urls.sort();
    EXPECT_EQ(urls, (QStringList{server.url(u"gone.html"_qs), u"http://<servername>/repo.git"_qs})) << describe(json);
}

// A page of the report whose name a file of the user's holds: the file
// stays, the run ends with 2, its summary says it is not complete, and no
// page of the report links to that file.
TEST_F(SiteCheckEndToEndTest, AReportPageThatCannotBeWrittenEndsWithTwoAndIsNotLinked)
{
    // Two pages with faults in different folders, so that the report has pages to write besides
    // report.html and comes upon the name that is taken.
    page(u"bad.html"_qs, kBadPage);
    page(u"sub/bad.html"_qs, kBadPage);
    const QString out = tempPath(u"out"_qs);
    QDir().mkpath(out);
    const QByteArray mine = "<html><body>my own page</body></html>\n";
    const QString taken = writeFile(u"out/report1.html"_qs, mine);

    const Finished r = run({u"--check"_qs, m_site, u"--report"_qs, out + u"/report.html"_qs, u"--format"_qs, u"json"_qs});

    // Both pages have errors, which alone would give 1. The report page that could not be written
    // outweighs them.
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_TRUE(r.err.contains(u"quillox: cannot write the report file \""_qs + taken + u'"')) << describe(r);
    const std::vector<QJsonObject> objects = jsonLines(r);
    ASSERT_FALSE(objects.empty()) << describe(r);
    const QJsonObject summary = objects.back()[u"summary"_qs].toObject();
    EXPECT_FALSE(summary[u"complete"_qs].toBool()) << describe(r);
    EXPECT_TRUE(summary[u"incomplete"_qs].toString().contains(taken)) << describe(r);
    EXPECT_EQ(readFile(taken), mine);
    // The group stops at a quote or a #, so a link to a place inside the page, such as
    // "report1.html#top", is caught as "report1.html" too.
    const QRegularExpression href(u"href=\"([^\"#]*)"_qs);
    const QStringList pages = QDir(out).entryList({u"*.html"_qs}, QDir::Files);
    // The user's own file is one of the pages found. At least one more has to be there, or the
    // loop would have no report page to look at.
    EXPECT_GE(pages.size(), 2) << pages.join(u' ').toStdString();
    for (const QString &file : pages) {
        if (file == u"report1.html"_qs)
            continue;
        const QString text = QString::fromUtf8(readFile(out + u'/' + file));
        for (auto it = href.globalMatch(text); it.hasNext();)
            EXPECT_NE(it.next().captured(1), u"report1.html"_qs) << file.toStdString();
    }
}

// Two runs that write the same report at once: the second ends at once
// with 2 and says the report is in use; the first writes it.
TEST_F(SiteCheckEndToEndTest, ASecondRunOfTheSameReportEndsWithTwoWhileTheFirstWritesIt)
{
    // Holds the first run in the middle of its work: its single page is not answered until this is
    // set, so it keeps its lock for as long as the test needs.
    std::atomic<bool> release{false};
    qxtest::HttpTestServer server(heldGoodPage(release));
    ASSERT_TRUE(server.listening());
    const QString report = tempPath(u"out/report.html"_qs);
    QProcess first;
    ASSERT_TRUE(
        start(first, {u"--check"_qs, QString::fromStdString(server.url("/held.html")), u"--report"_qs, report}));
    // The second run may start only when the lock is there. Started earlier, it could take the
    // report first and the roles would be swapped.
    ASSERT_TRUE(awaitFile(first, report + u".lock"_qs)) << first.readAllStandardError().toStdString();

    // This call blocks until the second run has ended, and release is set after it. A second run
    // that waited for the first would therefore not finish by itself, but use up the two minutes
    // of run().
    const Finished second = run({u"--check"_qs, page(u"good.html"_qs, kGoodPage), u"--report"_qs, report});
    release = true;
    Finished r;
    r.status = qxtest::finishProcess(first, 120000);
    r.out = QString::fromUtf8(first.readAllStandardOutput());
    r.err = QString::fromUtf8(first.readAllStandardError());

    EXPECT_EQ(second.status, 2) << describe(second);
    EXPECT_TRUE(second.err.contains(u"quillox: cannot write the report file \""_qs + report +
                                    u"\": The report is in use by another run"_qs))
        << describe(second);
    // A run that did not write the report must not name it in its summary as if it had.
    EXPECT_FALSE(second.out.contains(u"report: "_qs)) << describe(second);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_TRUE(r.out.contains(u"; report: "_qs + report)) << describe(r);
    EXPECT_TRUE(readFile(report).contains("held.html"));
    EXPECT_FALSE(QFileInfo::exists(report + u".lock"_qs)) << "the lock goes with the run";
}

// Two runs that share the default report (no --report) take turns: the
// second says once that it waits, and writes the report after the first;
// a signal ends the wait in order.
TEST_F(SiteCheckEndToEndTest, WithoutANamedReportASecondRunWaitsForTheFirst)
{
    std::atomic<bool> release{false};
    qxtest::HttpTestServer server(heldGoodPage(release));
    ASSERT_TRUE(server.listening());
    const QString report = tempPath(u"shared/report.html"_qs);
    const QString lock = report + u".lock"_qs;
    // The program takes its default report from this setting. It points into the test's temporary
    // folder, and the key is closed before the first child starts.
    qx::platform::Registry reg;
    ASSERT_TRUE(reg.openKey(u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard"_qs, true));
    reg.writeString(u"DefaultReportFileV170"_qs, report);
    ASSERT_TRUE(reg.closeKey());
    // The complete line with its newline, since the whole of the second run's stderr is compared
    // with it further down.
    const QString waiting = u"quillox: waiting for another run to finish writing the report \""_qs + report +
                            u"\" (it holds the lock \""_qs + lock + u"\")\n"_qs;
    // Reads p's stderr until it holds what, while p runs.
    const auto awaitErr = [](QProcess &p, QByteArray &err, const QString &what) {
        // A read takes the text out of the process, so it is added to err, which the caller passes
        // on to finish() later. The result is true when the text came and the process still runs,
        // which is what tells waiting from having given up.
        QDeadlineTimer deadline(120000);
        while (!err.contains(what.toUtf8()) && p.state() == QProcess::Running && !deadline.hasExpired()) {
            p.waitForReadyRead(100);
            err += p.readAllStandardError();
        }
        return err.contains(what.toUtf8()) && p.state() == QProcess::Running;
    };
    const auto finish = [](QProcess &p, const QByteArray &err) {
        Finished r;
        r.status = qxtest::finishProcess(p, 120000);
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        // Puts what was read while waiting in front of the rest, so that the result holds the
        // whole of stderr, and then drops progress lines.
        r.err = withoutProgress(QString::fromUtf8(err + p.readAllStandardError()));
        return r;
    };

    QProcess first;
    ASSERT_TRUE(start(first, {u"--check"_qs, QString::fromStdString(server.url("/held.html"))}));
    ASSERT_TRUE(awaitFile(first, lock)) << first.readAllStandardError().toStdString();
    const QString good = page(u"good.html"_qs, kGoodPage);
    QProcess second;
    ASSERT_TRUE(start(second, {u"--check"_qs, good}));
    QByteArray secondErr;
    // Kept in a variable instead of asserted on the spot: a failed ASSERT would leave the test
    // with the first run still held. The checks come after all three runs have been collected.
    const bool secondWaits = awaitErr(second, secondErr, waiting);
    // A third waits too, until a signal stops it.
    QProcess third;
    ASSERT_TRUE(start(third, {u"--check"_qs, good, u"--format"_qs, u"json"_qs}));
    QByteArray thirdErr;
    const bool thirdWaits = awaitErr(third, thirdErr, waiting);
    // Asked first because processId() is 0 for a process that has ended, and kill() with 0 would
    // send the signal to the whole process group of the test.
    if (thirdWaits)
        ::kill(pid_t(third.processId()), SIGTERM);
    const Finished stopped = finish(third, thirdErr);
    // Both halves are needed. waitForFinished(0) does not block but lets the QProcess notice an
    // end that has already happened, and it also returns false for a process that is not running,
    // which the state rules out.
    const bool secondWaitedThrough = second.state() == QProcess::Running && !second.waitForFinished(0);
    // Set after the third run has ended and the second has been seen waiting. Earlier, the first
    // run could finish and free the lock before either was observed.
    release = true;
    const Finished one = finish(first, {});
    const Finished two = finish(second, secondErr);

    EXPECT_TRUE(secondWaits) << describe(two);
    EXPECT_TRUE(secondWaitedThrough) << "the second run waits as long as the first runs\n" << describe(two);
    EXPECT_EQ(one.status, 0) << describe(one);
    EXPECT_EQ(two.status, 0) << describe(two);
    // Equality, not contains(): a second waiting line or any other message on stderr fails here.
    EXPECT_EQ(two.err, waiting) << "one line says it waits";
    EXPECT_TRUE(two.out.contains(u"; report: "_qs + report)) << describe(two);
    EXPECT_TRUE(readFile(report).contains("good.html")) << "the second run wrote the report last";
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock goes with the last run";

    EXPECT_TRUE(thirdWaits) << describe(stopped);
    // The form in which a shell reports death by a signal, 143 for SIGTERM as 15. The program
    // returns it by itself after its summary, which is read below.
    EXPECT_EQ(stopped.status, 128 + SIGTERM) << describe(stopped);
    const std::vector<QJsonObject> objects = jsonLines(stopped);
    ASSERT_FALSE(objects.empty()) << describe(stopped);
    const QJsonObject summary = objects.back()[u"summary"_qs].toObject();
    EXPECT_EQ(summary[u"incomplete"_qs].toString(), u"stopped by a termination signal"_qs) << describe(stopped);
    EXPECT_FALSE(stopped.err.contains(u"in use"_qs)) << describe(stopped);
}

// Without a network every outside host fails: the run says so once on
// stderr and in its summary. Names under ".invalid" never resolve; a
// closed port on 127.0.0.1 refuses. One host that answers is a network.
TEST_F(SiteCheckEndToEndTest, ARunThatReachesNoOutsideHostAsksWhetherThereIsANetwork)
{
    qxtest::HttpTestServer server(
        [](const qxtest::HttpRequest &, qxtest::HttpConnection &c) { c.respond(404, "Not Found"); });
    ASSERT_TRUE(server.listening());
    QByteArray dead;
    // Twelve rounds with two links each, all with different addresses: i % 3 spreads one half over
    // host0, host1 and host2, the other half goes to the closed port. That makes the 24 bad links
    // expected of the first row.
    for (int i = 0; i < 12; ++i)
        dead += "<a href=\"http://host" + QByteArray::number(i % 3) + ".invalid/p" + QByteArray::number(i) +
                ".html\">x</a>\n<a href=\"http://127.0.0.1:1/q" + QByteArray::number(i) + ".html\">y</a>\n";
    const QByteArray head = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Links</title></head>\n<body><p>\n";
    const QByteArray tail = "</p></body></html>\n";
    const QString note = u"no outside host could be reached: is there a network?"_qs;
    struct Row {
        const char *name;
        QByteArray links;
        bool noNetwork;
    };
    // In the second row one more link goes to a server that answers 404. The link is bad, which
    // makes 25, but its host was reached, and so the question about the network must not be asked.
    const Row rows[] = {
        {"none answers", dead, true},
        {"one answers", dead + "<a href=\"" + QByteArray::fromStdString(server.url("/gone.html")) + "\">z</a>\n", false},
    };
    for (const Row &row : rows) {
        const QString file = page(u"links.html"_qs, (head + row.links + tail).constData());
        const Finished r = run({u"--check"_qs, file, u"--check-links"_qs, u"all"_qs, u"--report"_qs,
                                tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs});
        EXPECT_EQ(r.status, 1) << row.name << "\n" << describe(r);
        // Counts the text in the whole of stderr, so a note repeated for each host or link fails
        // as well as a missing one.
        EXPECT_EQ(r.err.count(note), row.noNetwork ? 1 : 0) << row.name << "\n" << describe(r);
        if (row.noNetwork)
            EXPECT_TRUE(r.err.contains(u"quillox: "_qs + note + u'\n')) << describe(r);
        const std::vector<QJsonObject> objects = jsonLines(r);
        ASSERT_FALSE(objects.empty()) << describe(r);
        const QJsonObject summary = objects.back()[u"summary"_qs].toObject();
        EXPECT_EQ(summary[u"note"_qs].toString(), row.noNetwork ? note : QString()) << row.name;
        EXPECT_EQ(summary[u"badLinks"_qs].toInt(), row.noNetwork ? 24 : 25) << row.name;
    }
}

// Without a network a name lookup may time out rather than fail: such a
// host is tried once in a run too, its other links failing at once with the
// same status, and the run asks whether there is a network unless a host
// answered. The preloaded helper leaves the lookups of names under
// "slow-lookup.test" unanswered.
TEST_F(SiteCheckEndToEndTest, AHostWhoseNameLookupTimesOutIsTriedOnceInARun)
{
    qxtest::HttpTestServer server(
        [](const qxtest::HttpRequest &, qxtest::HttpConnection &c) { c.respond(404, "Not Found"); });
    ASSERT_TRUE(server.listening());
    constexpr int kHosts = 2;
    constexpr int kLinksPerHost = 20;
    QByteArray slow;
    // The hosts take turns, p0 of host0, p0 of host1, p1 of host0 and so on, which makes 40 links.
    // A failure of one host has to be remembered while links to the other lie in between.
    for (int i = 0; i < kLinksPerHost; ++i) {
        for (int host = 0; host < kHosts; ++host)
            slow += "<a href=\"http://host" + QByteArray::number(host) + ".slow-lookup.test/p" + QByteArray::number(i) +
                    ".html\">x</a>\n";
    }
    const QByteArray head = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Links</title></head>\n<body><p>\n";
    const QByteArray tail = "</p></body></html>\n";
    const QString note = u"no outside host could be reached: is there a network?"_qs;
    QProcessEnvironment env = headless();
    // Set in the environment of the child, so the lookups of the test process itself are not
    // touched.
    env.insert(u"LD_PRELOAD"_qs, QString::fromUtf8(QX_SLOW_LOOKUP_PRELOAD));
    struct Row {
        const char *name;
        QByteArray links;
        bool noNetwork;
    };
    const Row rows[] = {
        {"no lookup answers", slow, true},
        {"a host answers", slow + "<a href=\"" + QByteArray::fromStdString(server.url("/gone.html")) + "\">z</a>\n",
         false},
    };
    for (const Row &row : rows) {
        const QString file = page(u"links.html"_qs, (head + row.links + tail).constData());
        // The short timeout ends an unanswered lookup soon. Without the rule that a host is tried
        // once, the 20 links of a host could each wait for it.
        const Finished r = run({u"--check"_qs, file, u"--check-links"_qs, u"all"_qs, u"--timeout"_qs, u"2"_qs,
                                u"--report"_qs, tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs},
                               120000, env);
        EXPECT_EQ(r.status, 1) << row.name << "\n" << describe(r);
        EXPECT_EQ(r.err.count(note), row.noNetwork ? 1 : 0) << row.name << "\n" << describe(r);
        const std::vector<QJsonObject> objects = jsonLines(r);
        ASSERT_EQ(objects.size(), 2u) << row.name << "\n" << describe(r);
        // The links of each host are sorted into those that were tried and those given up because
        // of an earlier failure. Both have the same status, so the start of the detail text tells
        // them apart.
        std::map<QString, int> tried;
        std::map<QString, int> notTried;
        for (const QJsonValue &value : objects[0][u"badLinks"_qs].toArray()) {
            const QJsonObject link = value.toObject();
            const QString host = QUrl(link[u"url"_qs].toString()).host();
            // Leaves out the link to the answering server in the second row, whose status is a
            // different one.
            if (!host.endsWith(u".slow-lookup.test"_qs))
                continue;
            EXPECT_EQ(link[u"status"_qs].toString(), u"Timed Out"_qs) << row.name;
            if (link[u"detail"_qs].toString().startsWith(u"Not tried: an earlier link to the host failed so"_qs))
                ++notTried[host];
            else
                ++tried[host];
        }
        // The two counts have to add up to 20 for each host, so that no link is lost or named
        // twice, and at least 10 of them must have been given up untried. A host missing from a
        // map counts as 0.
        for (int host = 0; host < kHosts; ++host) {
            const QString name = u"host%1.slow-lookup.test"_qs.arg(host);
            EXPECT_EQ(tried[name] + notTried[name], kLinksPerHost) << row.name << " " << name.toStdString();
            // Only the links that went out together, before the first
            // failure came back, were tried.
            EXPECT_GE(notTried[name], kLinksPerHost / 2) << row.name << " " << name.toStdString() << "\n" << describe(r);
        }
        const QJsonObject summary = objects[1][u"summary"_qs].toObject();
        EXPECT_EQ(summary[u"note"_qs].toString(), row.noNetwork ? note : QString()) << row.name;
    }
}

TEST_F(SiteCheckEndToEndTest, ARunCutByTheTargetLimitSaysSoOnStdoutAndInItsReport)
{
    // Four pages and three in a subfolder make seven documents. The limit of 5 leaves two of them
    // out, and the limit of 7 further down fits exactly.
    for (int i = 0; i < 4; ++i)
        page(u"p%1.html"_qs.arg(i), kGoodPage);
    for (int i = 0; i < 3; ++i)
        page(u"sub/q%1.html"_qs.arg(i), kGoodPage);
    const QString report = tempPath(u"report.html"_qs);

    // The limit counts documents: the folders do not count.
    const Finished r = run({u"--check"_qs, m_site, u"--max-targets"_qs, u"5"_qs, u"--report"_qs, report});

    EXPECT_EQ(r.status, 1) << "what was left unchecked may hold errors\n" << describe(r);
    // The reason has to appear in the same words in three places: on stderr, in the summary line
    // and in the title of the report.
    EXPECT_TRUE(r.err.contains(u"quillox: the run is incomplete: the maximum number of targets (5) was reached\n"_qs))
        << describe(r);
    const QStringList lines = outLines(r);
    ASSERT_FALSE(lines.isEmpty()) << describe(r);
    EXPECT_TRUE(lines.last().startsWith(
        u"Summary (incomplete: the maximum number of targets (5) was reached): 5 documents, 0 errors"_qs))
        << describe(r);
    const QByteArray page = readFile(report);
    EXPECT_TRUE(page.contains("Summary Report (Incomplete: the maximum number of targets (5) was reached)"))
        << page.toStdString();
    EXPECT_FALSE(page.contains("(Complete)"));

    // As many documents as the limit: nothing is left out.
    const Finished exact = run({u"--check"_qs, m_site, u"--max-targets"_qs, u"7"_qs, u"--report"_qs, report});
    // Reaching the limit is not the same as being cut by it: with nothing left over the run is
    // complete and ends with 0.
    EXPECT_EQ(exact.status, 0) << describe(exact);
    // value() gives an empty string for an index outside the list, so empty output fails the
    // comparison instead of stopping the program at last().
    EXPECT_TRUE(outLines(exact).value(outLines(exact).size() - 1).startsWith(u"Summary: 7 documents, "_qs))
        << describe(exact);
}

TEST_F(SiteCheckEndToEndTest, TheWizardsTargetLimitDoesNotBindACheck)
{
    for (int i = 0; i < 6; ++i)
        page(u"p%1.html"_qs.arg(i), kGoodPage);
    qx::platform::Registry reg;
    ASSERT_TRUE(reg.openKey(u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard"_qs, true));
    // Three is below the six pages written above. A check that followed this setting would stop
    // early and could neither end with 0 nor count 6 documents.
    reg.writeDword(u"TargetListLimit"_qs, 3);
    ASSERT_TRUE(reg.closeKey());

    const Finished r = run({u"--check"_qs, m_site, u"--report"_qs, tempPath(u"report.html"_qs)});

    EXPECT_EQ(r.status, 0) << describe(r);
    ASSERT_FALSE(outLines(r).isEmpty()) << describe(r);
    EXPECT_TRUE(outLines(r).last().startsWith(u"Summary: 6 documents, "_qs)) << describe(r);
    ASSERT_TRUE(reg.openKey(u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard"_qs, false));
    EXPECT_EQ(reg.readDword(u"TargetListLimit"_qs), std::optional<uint32_t>(3)) << "the user's setting stays";
    ASSERT_TRUE(reg.closeKey());
}

TEST_F(SiteCheckEndToEndTest, AFolderWithNothingToCheckEndsWithTwoAndNamesWhatWasLeftOut)
{
    const QString outside = tempPath(u"outside"_qs);
    QDir().mkpath(outside);
    for (const char *name : {"a.html", "b.html"}) {
        QFile file(outside + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kGoodPage);
    }
    const QString empty = tempPath(u"empty"_qs);
    QDir().mkpath(empty);
    // Symbolic links to pages out of the folder: the walk keeps to the folder.
    const QString links = tempPath(u"links"_qs);
    QDir().mkpath(links);
    // One link is absolute and one relative, the latter read from the folder that holds the link.
    // Both lead out of the folder and have to be recognised.
    ASSERT_TRUE(QFile::link(outside + u"/a.html"_qs, links + u"/a.html"_qs));
    ASSERT_TRUE(QFile::link(u"../outside/b.html"_qs, links + u"/b.html"_qs));
    const QString special = tempPath(u"special"_qs);
    QDir().mkpath(special);
    // Opening a pipe for reading blocks until something opens it for writing, and nothing does
    // here. A run that took it for a page would hang instead of leaving it out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(special + u"/pipe.html"_qs).constData(), 0600), 0);
    // Symbolic links that lead nowhere: to a missing file, round a loop,
    // to themselves.
    const QString broken = tempPath(u"broken"_qs);
    QDir().mkpath(broken);
    // These links are made in an order other than that of their names, while the expected lines
    // are sorted: a, b, gone, self. a.html and b.html lead to each other and self.css to itself.
    ASSERT_TRUE(QFile::link(u"missing.html"_qs, broken + u"/gone.html"_qs));
    ASSERT_TRUE(QFile::link(u"b.html"_qs, broken + u"/a.html"_qs));
    ASSERT_TRUE(QFile::link(u"a.html"_qs, broken + u"/b.html"_qs));
    ASSERT_TRUE(QFile::link(u"self.css"_qs, broken + u"/self.css"_qs));
    struct Row {
        QString folder;
        QStringList leftOut;
    };
    // Each folder with the lines that have to appear for it on stderr, in order. The empty one has
    // none, since nothing was there to leave out.
    const Row rows[] = {
        {empty, {}},
        {links,
         {u"Excluding file target \""_qs + links + u"/a.html\" because it is a link out of the folder."_qs,
          u"Excluding file target \""_qs + links + u"/b.html\" because it is a link out of the folder."_qs}},
        {special, {u"Excluding file target \""_qs + special + u"/pipe.html\" because it is not a regular file."_qs}},
        {broken,
         {u"Excluding target \""_qs + broken + u"/a.html\" because it is a loop of symbolic links."_qs,
          u"Excluding target \""_qs + broken + u"/b.html\" because it is a loop of symbolic links."_qs,
          u"Excluding target \""_qs + broken +
              u"/gone.html\" because it is a symbolic link to \"missing.html\", which does not exist."_qs,
          u"Excluding target \""_qs + broken + u"/self.css\" because it is a loop of symbolic links."_qs}},
    };
    for (const Row &row : rows) {
        const Finished r =
            run({u"--check"_qs, row.folder, u"--report"_qs, tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs});
        const std::string folder = row.folder.toStdString();
        EXPECT_EQ(r.status, 2) << folder << "\n" << describe(r);
        // The whole of stderr is compared: the left-out lines, then the final one, each with its
        // newline. For the empty folder just "quillox: found no document to check" remains.
        EXPECT_EQ(r.err, (row.leftOut + QStringList{u"quillox: found no document to check"_qs}).join(u'\n') + u'\n')
            << folder;
        // The summary says what the exit status says.
        const std::vector<QJsonObject> objects = jsonLines(r);
        ASSERT_EQ(objects.size(), 1u) << folder << "\n" << describe(r);
        const QJsonObject summary = objects[0][u"summary"_qs].toObject();
        // The defaults here and in the next check are the opposite of what is expected, -1 for 0
        // and true for false, so a missing member fails instead of passing by chance.
        EXPECT_EQ(summary[u"documents"_qs].toInt(-1), 0) << folder;
        EXPECT_FALSE(summary[u"complete"_qs].toBool(true)) << folder << "\n" << describe(r);
        EXPECT_EQ(summary[u"incomplete"_qs].toString(), u"found no document to check"_qs) << folder;
    }

    // Beside a page, a left-out file is named and the run goes on.
    page(u"good.html"_qs, kGoodPage);
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_site + u"/pipe.html"_qs).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"missing.html"_qs, m_site + u"/zgone.html"_qs));
    const Finished r = run({u"--check"_qs, m_site, u"--report"_qs, tempPath(u"report.html"_qs)});
    // The same kinds of left-out files as above, but with one page checked the run counts as
    // complete. Leaving something out does not by itself change the exit status.
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, u"Excluding file target \""_qs + m_site + u"/pipe.html\" because it is not a regular file.\n"_qs +
                         u"Excluding target \""_qs + m_site +
                         u"/zgone.html\" because it is a symbolic link to \"missing.html\", which does not exist.\n"_qs);
    EXPECT_TRUE(r.out.contains(u"Summary: 1 document, "_qs)) << describe(r);
}

// A link that stays in the folder leads to a file or folder checked once,
// under its own name; the link's name is left out with a line.
TEST_F(SiteCheckEndToEndTest, SymbolicLinksThatStayInTheFolderLeadToEachFileOnce)
{
    page(u"pages/x.html"_qs, kGoodPage);
    // Relative links, so they lead to the same places whether the folder is reached as m_site or
    // through the alias made below.
    ASSERT_TRUE(QFile::link(u"pages/x.html"_qs, m_site + u"/y.html"_qs));
    // Sorted before the folder it leads to.
    ASSERT_TRUE(QFile::link(u"pages"_qs, m_site + u"/docs"_qs));
    // The target itself may be a link to the folder.
    const QString alias = tempPath(u"alias"_qs);
    ASSERT_TRUE(QFile::link(m_site, alias));

    const Finished r = run({u"--check"_qs, alias, u"--report"_qs, tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs});

    EXPECT_EQ(r.status, 0) << describe(r);
    QStringList documents;
    for (const QJsonObject &o : jsonLines(r)) {
        // The summary has no "document" member and is passed over.
        if (o.contains(u"document"_qs))
            documents << o[u"document"_qs].toString();
    }
    // The name starts with the alias as it was given on the command line, not with the folder it
    // leads to. The lines on stderr use the same form.
    EXPECT_EQ(documents, QStringList{alias + u"/pages/x.html"_qs}) << describe(r);
    EXPECT_EQ(r.err, u"Excluding folder target \""_qs + alias + u"/docs\" because it is a link to the folder \""_qs +
                         alias + u"/pages\", checked under that name.\n"_qs + u"Excluding file target \""_qs + alias +
                         u"/y.html\" because it is a link to the file \""_qs + alias +
                         u"/pages/x.html\", checked under that name.\n"_qs)
        << describe(r);
}

TEST_F(SiteCheckEndToEndTest, EachDocumentIsPrintedWhileTheRunGoesOn)
{
    // The page the first one links to is answered only once the first
    // page's line has come.
    std::atomic<bool> release{false};
    qxtest::HttpTestServer server([&release](const qxtest::HttpRequest &request, qxtest::HttpConnection &c) {
        // The first page is answered at once, so that its result can be printed while any other
        // request, here for held.html, still waits.
        if (request.target == "/index.html") {
            c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                      "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Home</title></head>\n"
                      "<body><p><a href=\"held.html\">held</a></p></body></html>\n");
            return;
        }
        while (!release && c.sleepMs(20)) {
        }
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, kGoodPage);
    });
    ASSERT_TRUE(server.listening());
    const QString index = QString::fromStdString(server.url("/index.html"));
    QProcess p;
    ASSERT_TRUE(start(p, {u"--check"_qs, index, u"--follow-links"_qs, u"--report"_qs, tempPath(u"report.html"_qs),
                          u"--format"_qs, u"json"_qs}));
    QByteArray out;
    QDeadlineTimer deadline(120000);
    // Reads until the first full line has come. A program that kept its output back until the end
    // would never send one, since the page it waits for is released after this loop, and the
    // deadline would end it.
    while (!out.contains('\n') && p.state() == QProcess::Running && !deadline.hasExpired()) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    // Taken before release is set. Afterwards the program may end at any moment and its state
    // would prove nothing.
    const bool lineWhileRunning = out.contains('\n') && p.state() == QProcess::Running;
    release = true;
    Finished r;
    r.status = qxtest::finishProcess(p, 120000);
    r.out = QString::fromUtf8(out + p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());

    EXPECT_TRUE(lineWhileRunning) << "the first page's line came while the run went on\n" << describe(r);
    EXPECT_EQ(r.status, 0) << describe(r);
    const std::vector<QJsonObject> objects = jsonLines(r);
    ASSERT_EQ(objects.size(), 3u) << describe(r);
    EXPECT_EQ(objects[0][u"document"_qs].toString(), index) << "the first line is the first page's";
    EXPECT_EQ(objects[1][u"document"_qs].toString(), QString::fromStdString(server.url("/held.html")));
    EXPECT_EQ(objects[2][u"summary"_qs].toObject()[u"documents"_qs].toInt(), 2);
}

// With link checks a document is printed once its own links are checked,
// while the run goes on; a log (stderr not a terminal) gets a plain
// progress line now and then meanwhile.
TEST_F(SiteCheckEndToEndTest, WithLinkChecksEachDocumentIsPrintedOnceItsLinksAreChecked)
{
    std::atomic<bool> release{false};
    // Holds back the answer to any request and then gives 404, so the link of a.html is undecided
    // at first and bad in the end.
    qxtest::HttpTestServer server([&release](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        while (!release && c.sleepMs(20)) {
        }
        c.respond(404, "Not Found");
    });
    ASSERT_TRUE(server.listening());
    const QString held = QString::fromStdString(server.url("/held.html"));
    // The joined string is a temporary that lives until the end of the statement. That is long
    // enough, because page() has written the text by the time it returns.
    const QString a = page(u"a.html"_qs, ("<!DOCTYPE html>\n<html lang=\"en\"><head><title>A</title></head>\n<body><p><a "
                                          "href=\"" + held.toStdString() + "\">held</a></p></body></html>\n").c_str());
    const QString b = page(u"b.html"_qs, kGoodPage);
    QProcess p;
    // The high timeout keeps the held link from being given up before the test lets go of it; it
    // would then be bad for the wrong reason.
    ASSERT_TRUE(start(p, {u"--check"_qs, m_site, u"--check-links"_qs, u"all"_qs, u"--timeout"_qs, u"600"_qs,
                          u"--report"_qs, tempPath(u"report.html"_qs), u"--format"_qs, u"json"_qs}));
    QByteArray out;
    QByteArray err;
    // The exact state while the link is held: b.html is done, a.html is not counted because its
    // link is open, and that one link is queued and not yet checked.
    const QByteArray progress = "quillox: 1 document done, 0 links checked, 1 link queued\n";
    QDeadlineTimer deadline(120000);
    while (!err.contains(progress) && p.state() == QProcess::Running && !deadline.hasExpired()) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
    }
    // A copy of what was printed before the release. The checks on order in time use it, as out is
    // joined with the later output below.
    const QByteArray outWhileHeld = out;
    const bool progressWhileHeld = err.contains(progress) && p.state() == QProcess::Running;
    release = true;
    Finished r;
    r.status = qxtest::finishProcess(p, 120000);
    r.out = QString::fromUtf8(out + p.readAllStandardOutput());
    r.err = QString::fromUtf8(err + p.readAllStandardError());

    EXPECT_TRUE(progressWhileHeld) << describe(r);
    EXPECT_TRUE(outWhileHeld.contains(b.toUtf8())) << "b.html has no link to wait for\n" << describe(r);
    EXPECT_FALSE(outWhileHeld.contains(a.toUtf8())) << "a.html waits for its link\n" << describe(r);
    EXPECT_EQ(r.status, 1) << describe(r);
    const std::vector<QJsonObject> objects = jsonLines(r);
    ASSERT_EQ(objects.size(), 3u) << describe(r);
    // b.html comes first although it sorts after a.html: lines follow the order in which documents
    // are finished, not the order of their names.
    EXPECT_EQ(objects[0][u"document"_qs].toString(), b);
    EXPECT_EQ(objects[1][u"document"_qs].toString(), a);
    const QJsonArray links = objects[1][u"badLinks"_qs].toArray();
    ASSERT_EQ(links.size(), 1) << describe(r);
    EXPECT_EQ(links[0].toObject()[u"url"_qs].toString(), held);
    EXPECT_EQ(objects[2][u"summary"_qs].toObject()[u"badLinks"_qs].toInt(), 1);
}

TEST_F(SiteCheckEndToEndTest, ATargetBeforeCheckIsReadTheSameWayAndTheEditorNeedsADisplay)
{
    const QString file = page(u"good.html"_qs, kGoodPage);

    const Finished check = run({file, u"--check"_qs, u"--report"_qs, tempPath(u"report.html"_qs)});
    EXPECT_EQ(check.status, 0) << describe(check);
    EXPECT_EQ(outLines(check).value(0), file + u": no errors or warnings"_qs) << describe(check);

    // The same file without "--check" asks for the editor, which cannot open headless. The program
    // has to say so and end with 2 rather than crash or wait.
    const Finished editor = run({file}, 60000);
    EXPECT_EQ(editor.status, 2) << describe(editor);
    EXPECT_EQ(editor.err, u"quillox: the editor needs a display (DISPLAY or WAYLAND_DISPLAY is not set); "
                          u"\"quillox --check TARGET...\" checks without one\n"_qs)
        << describe(editor);
    EXPECT_TRUE(editor.out.isEmpty()) << describe(editor);
}

TEST_F(SiteCheckEndToEndTest, SigtermStopsTheRunInOrderAndTheSummarySaysSo)
{
    // So many pages that the run should still be busy when the signal reaches it. The numbers are
    // padded to four digits, so 7 gives "p0007.html", and every other page has faults.
    for (int i = 0; i < 3000; ++i)
        page(u"p%1.html"_qs.arg(i, 4, 10, QChar(u'0')), i % 2 ? kBadPage : kGoodPage);
    const QString report = tempPath(u"report.html"_qs);
    QProcess p;
    // The limit lies above the 3000 pages, so that the signal and not the target limit is what
    // cuts the run short.
    ASSERT_TRUE(start(p, {u"--check"_qs, m_site, u"--max-targets"_qs, u"5000"_qs, u"--report"_qs, report,
                          u"--format"_qs, u"json"_qs}));
    // The report's style sheet is written as the run starts.
    QDeadlineTimer deadline(120000);
    while (!QFileInfo::exists(tempPath(u"report.css"_qs)) && p.state() == QProcess::Running && !deadline.hasExpired())
        p.waitForFinished(20);
    // The signal needs a live process: for one that has ended processId() is 0, which kill() takes
    // as the test's own process group.
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    Finished r;
    r.status = qxtest::finishProcess(p, 120000);
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());

    // An exit status of the program's own, which shows that it caught the signal and ended in
    // order. The summary read below would be missing if the signal had simply killed it.
    EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
    const std::vector<QJsonObject> objects = jsonLines(r);
    ASSERT_FALSE(objects.empty()) << describe(r);
    const QJsonObject summary = objects.back()[u"summary"_qs].toObject();
    EXPECT_FALSE(summary[u"complete"_qs].toBool()) << describe(r);
    EXPECT_EQ(summary[u"incomplete"_qs].toString(), u"stopped by a termination signal"_qs);
    EXPECT_LT(summary[u"documents"_qs].toInt(), 3000);
    // How far the run gets before the signal varies, so the report need not exist. If it does, it
    // has to be a complete page that names the reason, not one broken off in the middle.
    if (QFileInfo::exists(report)) {
        const QByteArray page = readFile(report);
        EXPECT_TRUE(page.trimmed().endsWith("</html>")) << "whole";
        EXPECT_TRUE(page.contains("Summary Report (Incomplete: stopped by a termination signal)"));
    }
}

} // namespace
