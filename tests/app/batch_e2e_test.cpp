// End to end, as a user meets it: the built editor started with "-b" and a
// target list (a folder of pages and a URL served on 127.0.0.1) in a child
// process on the offscreen platform. The run writes its report; a second
// instance's "-Quit" waits for the run's end, and so does a "-Quit" after
// the list on the command line, which also makes the run's outcome the exit
// status (0 clean, 1 errors, 2 not run as asked), on a machine without a
// display too. A run stopped by SIGTERM ends the program in order: exit
// code 128 + 15, the list file as it was, no half-written report page.
#include "apptest.h"
#include "buildpaths.h"
#include "engine/engineapi.h"
#include "http_test_server.h"
#include "platform/registry.h"
#include "qx_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMap>
#include <QRegularExpression>

#include <map>

#include <csignal>

namespace {

constexpr const char16_t *kInterfaceKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
constexpr const char16_t *kWizardKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard";
// The shipped wizard options without opening the report at the end (no
// browser in a test) and without link checking.
constexpr uint32_t kWizardFlags = 0x2FFD801Fu & ~0x10000u & ~0x20u;
constexpr uint32_t kMultiplePages = 0x10u;
constexpr uint32_t kReportsOnlyWithProblems = 0x8u;
constexpr uint32_t kFlags5NoWelcome = 0x7FFFFF00u & ~0x40000u;

constexpr const char *kGoodPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Good</title></head>\n"
                                  "<body><p>Fine.</p></body></html>\n";
// Three errors: an element that does not exist, an obsolete one, an image
// without alt.
constexpr const char *kBadPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Bad</title></head>\n<body>\n"
                                 "<p>one\n<blink>two</blink>\n<img src=\"a.png\">\n</body></html>\n";

class BatchEndToEndTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        qxtest::keepUpdateChecksLocal();
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kInterfaceKey), true));
        reg.writeDword(u"Flags5"_qs, kFlags5NoWelcome);
        reg.writeDword(u"TipFlags"_qs, 0);
        ASSERT_TRUE(reg.closeKey());
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kWizardKey), true));
        reg.writeDword(u"Flags40"_qs, kWizardFlags);
        reg.writeDword(u"Tool"_qs, 1);
        ASSERT_TRUE(reg.closeKey());
        m_site = tempPath(u"site"_qs);
        QDir().mkpath(m_site);
        m_report = tempPath(u"out/report.html"_qs);
        QDir().mkpath(QFileInfo(m_report).path());
    }

    // Copies up to count pages of the Python documentation (python3-doc)
    // into the site folder; the number copied.
    int pythonPages(int count)
    {
        QStringList files;
        QDirIterator it(u"/usr/share/doc/python3/html/library"_qs, {u"*.html"_qs}, QDir::Files);
        while (it.hasNext())
            files << it.next();
        files.sort();
        int copied = 0;
        for (const QString &file : files.mid(0, count))
            copied += QFile::copy(file, m_site + u'/' + QFileInfo(file).fileName()) ? 1 : 0;
        return copied;
    }
    // A stand-in for the desktop's opener: it notes what it was asked to
    // open in a file of the test.
    QString fakeDesktopOpener()
    {
        const QString bin = tempPath(u"bin"_qs);
        QDir().mkpath(bin);
        m_opened = tempPath(u"opened.txt"_qs);
        for (const QString &name : {u"xdg-open"_qs, u"gio"_qs, u"kde-open"_qs, u"gnome-open"_qs, u"firefox"_qs,
                                    u"x-www-browser"_qs, u"sensible-browser"_qs}) {
            const QString path = writeFile(u"bin/"_qs + name, "#!/bin/sh\necho \"$0 $*\" >> '" + m_opened.toUtf8() + "'\n");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return bin;
    }
    void page(const QString &name, const char *text)
    {
        QFile file(m_site + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The list file: the report file, the site folder with its subfolders
    // and a URL target for each URL given.
    QString writeList(const QStringList &urls)
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pyxbatchwizardtargetlist version=\"8\">\n";
        xml += " <options htmlreportfilename=\"" + m_report.toUtf8() + "\" />\n";
        xml += " <target flags=\"1069547546\" target=\"" + m_site.toUtf8() + "\" />\n";
        for (const QString &url : urls)
            xml += " <target flags=\"1069547540\" target=\"" + url.toUtf8() + "\"><fiec url=\"" + url.toUtf8() +
                   "\" flags=\"0\" /></target>\n";
        xml += "</pyxbatchwizardtargetlist>\n";
        return writeFile(u"site.lst"_qs, xml);
    }
    static void setWizardFlags(uint32_t flags)
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kWizardKey), true));
        reg.writeDword(u"Flags40"_qs, flags);
        ASSERT_TRUE(reg.closeKey());
    }
    // Runs the list with "-b", a second instance's "-Quit" waiting for the
    // run's end; the editor's exit code.
    int runList(const QString &list)
    {
        QProcess editor;
        start(editor, {u"-debuglog"_qs, u"-b"_qs, list});
        if (!editor.waitForStarted() || !waitForLog(editor, u"Batch Wizard: GoProcess()"_qs))
            return -1;
        QProcess second;
        start(second, {u"-Quit"_qs});
        EXPECT_EQ(finish(second), 7);
        return finish(editor);
    }
    void start(QProcess &p, const QStringList &arguments, const QString &pathFirst = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        if (!pathFirst.isEmpty()) {
            env.insert(u"PATH"_qs, pathFirst + u':' + env.value(u"PATH"_qs));
            env.insert(u"BROWSER"_qs, pathFirst + u"/x-www-browser"_qs);
        }
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromUtf8(QX_QUILLOX), arguments);
    }
    static int finish(QProcess &p, int ms = 120000) { return qxtest::finishProcess(p, ms); }
    struct Ended {
        int status = -1;
        QString out;
        QString err;
    };
    // Runs "-b1 list -Quit" as a script on a machine without a display does.
    Ended runQuitting(const QString &list) { return runWithoutDisplay({u"-debuglog"_qs, u"-b1"_qs, list, u"-Quit"_qs}); }
    Ended runWithoutDisplay(const QStringList &arguments)
    {
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
            env.remove(name);
        editor.setProcessEnvironment(env);
        editor.start(QString::fromUtf8(QX_QUILLOX), arguments);
        Ended e;
        if (!editor.waitForStarted())
            return e;
        e.status = finish(editor, 240000);
        e.out = QString::fromUtf8(editor.readAllStandardOutput());
        e.err = QString::fromUtf8(editor.readAllStandardError());
        return e;
    }
    QString debugLog() const { return qxtest::debugLogBelow(tempDir()); }
    // Waits until the running editor's log holds text.
    bool waitForLog(QProcess &editor, const QString &text)
    {
        QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired() && editor.state() == QProcess::Running && !debugLog().contains(text))
            editor.waitForFinished(100);
        return debugLog().contains(text);
    }
    // The files of the report's folder but its style sheet.
    QStringList reportPages() const
    {
        QStringList pages;
        QDirIterator it(QFileInfo(m_report).path(), QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.endsWith(u".css"_qs))
                pages << file;
        }
        pages.sort();
        return pages;
    }
    // The engine's error count for a page read as HTML.
    static int engineErrors(const QByteArray &page)
    {
        using namespace qx::engine;
        const qxtest::EngineApi &api = qxtest::engine();
        const int32_t config = api.PYXGetNewHandle(id::kKindConfiguration);
        api.PYXSetStringW(config, id::kCfgCallerName, u"PYXEditor");
        api.PYXReadFromRegistry(config, 0);
        api.PYXHTMLConfiguration(0, config, id::kCfgLoad);
        const int32_t job = api.PYXGetNewHandle(id::kKindJob);
        api.PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        api.PYXSetInteger(job, id::kJobMode, 0);
        api.PYXSetInteger(job, id::kJobReset, 0);
        api.PYXSetStringW(job, id::kJobName, u"report.html");
        QString text = QString::fromUtf8(page);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        for (const QString &line : text.split(u'\n')) {
            QString bare = line;
            if (bare.endsWith(u'\r'))
                bare.chop(1);
            api.PYXSetStringW(job, id::kJobLine, reinterpret_cast<const char16_t *>(bare.utf16()));
        }
        const int32_t result = api.PYXRunJob(0, config, job, 0);
        const int errors = result >= 0 ? api.PYXGetIntegerEZ(result, id::kResErrors) : -1;
        api.PYXFreeHandle(0, id::kFreeAll);
        return errors;
    }

    // A report page's text without its markup, spaces folded.
    static QString pageText(const QString &path)
    {
        QString text = QString::fromUtf8(readFile(path));
        text.remove(QRegularExpression(u"<style.*</style>"_qs, QRegularExpression::DotMatchesEverythingOption));
        text.replace(QRegularExpression(u"<[^>]*>"_qs), u" "_qs);
        return text.simplified();
    }
    // "Total documents processed N" of the summary page; -1 when missing.
    int documentsProcessed() const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(u"Total documents processed (\\d+)"_qs).match(pageText(m_report));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // The target sections of a single-file report by target name: each
    // section's text after its heading, up to its links line.
    QMap<QString, QString> sectionsByTarget() const
    {
        QMap<QString, QString> sections;
        const QStringList parts = QString::fromUtf8(readFile(m_report)).split(u"<h3 class=\"target\">"_qs);
        static const QRegularExpression heading(u"^<a class=\"target\" id=\"[^\"]*\" href=\"[^\"]*\">([^<]*)</a></h3>"_qs);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QRegularExpressionMatch m = heading.match(parts[i]);
            if (!m.hasMatch())
                continue;
            QString body = parts[i].mid(m.capturedLength());
            const qsizetype end = body.indexOf(u"<p class=\"reportfooter\">"_qs);
            if (end >= 0)
                body.truncate(end);
            sections.insert(m.captured(1), body);
        }
        return sections;
    }

    QString m_site;
    QString m_report;
    QString m_opened;
};

TEST_F(BatchEndToEndTest, DashBRunsTheListAndWritesItsReport)
{
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, kBadPage);
    });
    ASSERT_TRUE(server.listening());
    page(u"good.html"_qs, kGoodPage);
    page(u"bad.html"_qs, kBadPage);
    const QString url = QStringLiteral("http://127.0.0.1:%1/remote.html").arg(server.port());
    const QString list = writeList({url});
    const QByteArray listBefore = readFile(list);

    QProcess editor;
    start(editor, {u"-debuglog"_qs, u"-b"_qs, list});
    ASSERT_TRUE(editor.waitForStarted());
    ASSERT_TRUE(waitForLog(editor, u"Batch Wizard: GoProcess()"_qs)) << debugLog().toStdString();
    // The quit of a second instance waits for the run's end.
    QProcess second;
    start(second, {u"-Quit"_qs});
    EXPECT_EQ(finish(second), 7);
    EXPECT_EQ(finish(editor), 0);

    const QStringList pages = reportPages();
    ASSERT_FALSE(pages.isEmpty()) << debugLog().toStdString();
    EXPECT_TRUE(pages.contains(m_report));
    for (const QString &p : pages) {
        const QByteArray bytes = readFile(p);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << p.toStdString();
        EXPECT_TRUE(bytes.trimmed().endsWith("</html>")) << p.toStdString() << " is whole";
        EXPECT_EQ(engineErrors(bytes), 0) << p.toStdString() << " is valid HTML";
    }
    // Grand totals: the two pages of the folder and the served page, which
    // has the bad page's three errors.
    const QString summary = pageText(m_report);
    EXPECT_TRUE(summary.contains(url + u" (3)"_qs)) << summary.toStdString();
    EXPECT_EQ(documentsProcessed(), 3) << summary.toStdString();
    EXPECT_TRUE(summary.contains(u"Errors 2 66.7% 6"_qs)) << summary.toStdString();
    EXPECT_TRUE(summary.contains(m_site + u"/bad.html (3)"_qs));
    EXPECT_TRUE(summary.contains(u"Documents with no errors or warnings (1 listed) "_qs + m_site + u"/good.html"_qs))
        << summary.toStdString();
    EXPECT_EQ(readFile(list), listBefore) << "a run leaves the list file as it was";
}

// From a script: "-b1 list -Quit" checks the folder, writes the report
// and ends by itself with the run's exit status, without handing the report
// to the desktop's browser (the option to open it is on).
TEST_F(BatchEndToEndTest, DashBWithQuitEndsByItselfAfterTheReport)
{
    const int pages = pythonPages(12);
    if (pages == 0)
        GTEST_SKIP() << "python3-doc is not installed";
    qx::platform::Registry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf16(kWizardKey), true));
    reg.writeDword(u"Flags40"_qs, kWizardFlags | 0x10000u);
    ASSERT_TRUE(reg.closeKey());
    const QString list = writeList({});
    const QString bin = fakeDesktopOpener();

    QProcess editor;
    start(editor, {u"-debuglog"_qs, u"-b1"_qs, list, u"-Quit"_qs}, bin);
    ASSERT_TRUE(editor.waitForStarted());
    QDeadlineTimer deadline(240000);
    while (!QFileInfo::exists(m_report) && editor.state() == QProcess::Running && !deadline.hasExpired())
        editor.waitForFinished(100);
    ASSERT_TRUE(QFileInfo::exists(m_report)) << debugLog().toStdString();
    const int status = finish(editor, 30000);
    EXPECT_NE(status, -1) << "ends within 30 s of the report\n" << debugLog().toStdString();

    EXPECT_EQ(documentsProcessed(), pages) << pageText(m_report).toStdString();
    // The pages have errors: the exit status says so.
    static const QRegularExpression errorsRow(u"Errors (\\d+) "_qs);
    const QRegularExpressionMatch row = errorsRow.match(pageText(m_report));
    ASSERT_TRUE(row.hasMatch()) << pageText(m_report).toStdString();
    EXPECT_EQ(status, row.captured(1).toInt() > 0 ? 1 : 0);
    EXPECT_FALSE(QFileInfo::exists(m_opened)) << readFile(m_opened).toStdString();
}

// A script's list that cannot be read: the box that says so is still open
// when the "-Quit" after the list comes due. The quit ends that box and the
// program in order, with exit code 2 and a line on stderr, and writes no
// report.
TEST_F(BatchEndToEndTest, DashBWithQuitOnAListThatCannotBeReadEndsInOrder)
{
    const QString missing = tempPath(u"missing.lst"_qs);
    const QString notAList = writeFile(u"notalist.lst"_qs, "just some words\n");
    for (const QString &list : {missing, notAList}) {
        const Ended e = runQuitting(list);
        EXPECT_EQ(e.status, 2) << list.toStdString() << "\n" << debugLog().toStdString();
        EXPECT_TRUE(e.err.contains(u"quillox: cannot read the target list \""_qs + list + u'"')) << e.err.toStdString();
        EXPECT_TRUE(debugLog().contains(u"Can't open the target list."_qs)) << debugLog().toStdString();
        EXPECT_TRUE(reportPages().isEmpty());
    }
}

TEST_F(BatchEndToEndTest, DashBWithQuitEndsWithTheStatusOfTheRunWithoutADisplay)
{
    page(u"good.html"_qs, kGoodPage);
    const Ended clean = runQuitting(writeList({}));
    EXPECT_EQ(clean.status, 0) << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains(u"Summary: 1 document, 0 errors, 0 warnings, 0 bad links; report: "_qs + m_report))
        << clean.out.toStdString();

    page(u"bad.html"_qs, kBadPage);
    const Ended errors = runQuitting(writeList({}));
    EXPECT_EQ(errors.status, 1) << errors.err.toStdString();
    EXPECT_TRUE(errors.out.contains(u"Summary: 2 documents, "_qs)) << errors.out.toStdString();

    const Ended noList = runWithoutDisplay({u"-b1"_qs, u"-Quit"_qs});
    EXPECT_EQ(noList.status, 2);
    EXPECT_TRUE(noList.err.contains(u"quillox: no target list follows \"-b1\""_qs)) << noList.err.toStdString();

    // A report below a file: its folder can never be made.
    m_report = writeFile(u"blocker"_qs, "a file\n") + u"/report.html"_qs;
    const Ended unwritable = runQuitting(writeList({}));
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_TRUE(unwritable.err.contains(u"quillox: cannot write the report file \""_qs + m_report + u'"'))
        << unwritable.err.toStdString();
}

TEST_F(BatchEndToEndTest, DashBWithQuitPassesOnlyARunThatCheckedAllItWasAskedTo)
{
    const QString list = writeList({});
    for (int i = 0; i < 3; ++i)
        page(QStringLiteral("p%1.html").arg(i), kGoodPage);
    struct Row {
        const char *name;
        uint32_t limit;
        bool withPages;
        int status;
        QString err;
    };
    const Row rows[] = {
        {"all checked", 1000, true, 0, QString()},
        // The folder target counts as one of the targets.
        {"cut by the limit", 2, true, 1,
         u"quillox: the run is incomplete: the maximum number of targets (2) was reached\n"_qs},
        {"nothing to check", 1000, false, 2, u"quillox: found no document to check\n"_qs},
    };
    for (const Row &row : rows) {
        if (!row.withPages) {
            ASSERT_TRUE(QDir(m_site).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(m_site));
        }
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kWizardKey), true));
        reg.writeDword(u"TargetListLimit"_qs, row.limit);
        ASSERT_TRUE(reg.closeKey());

        const Ended e = runWithoutDisplay({u"-b1"_qs, list, u"-Quit"_qs});

        EXPECT_EQ(e.status, row.status) << row.name << "\n" << e.err.toStdString();
        // Nothing but the program's own lines: none of the offscreen
        // platform's notes.
        EXPECT_EQ(e.err, row.err) << row.name;
        EXPECT_TRUE(e.out.startsWith(u"Summary"_qs)) << row.name << "\n" << e.out.toStdString();
    }
}

TEST_F(BatchEndToEndTest, SigtermStopsTheRunAndEndsTheProgramInOrder)
{
    for (int i = 0; i < 1500; ++i)
        page(QStringLiteral("p%1.html").arg(i, 4, 10, QChar(u'0')), i % 2 ? kBadPage : kGoodPage);
    const QString list = writeList({});
    const QByteArray listBefore = readFile(list);

    QProcess editor;
    start(editor, {u"-debuglog"_qs, u"-b"_qs, list});
    ASSERT_TRUE(editor.waitForStarted());
    ASSERT_TRUE(waitForLog(editor, u"Batch Wizard: GoProcess()"_qs)) << debugLog().toStdString();
    ::kill(pid_t(editor.processId()), SIGTERM);
    EXPECT_EQ(finish(editor), 128 + SIGTERM);

    EXPECT_EQ(readFile(list), listBefore);
    if (QFileInfo::exists(m_report))
        EXPECT_LT(documentsProcessed(), 1500) << "the run was stopped";
    for (const QString &p : reportPages()) {
        EXPECT_FALSE(QFileInfo(p).fileName().startsWith(u'.')) << "no temporary file left: " << p.toStdString();
        EXPECT_TRUE(readFile(p).trimmed().endsWith("</html>")) << p.toStdString() << " is whole";
    }
}

TEST_F(BatchEndToEndTest, ABrokenStyleSheetInAFolderGetsStyleSheetMessages)
{
    page(u"good.html"_qs, kGoodPage);
    page(u"broken.css"_qs, "p { colr: red; }\nh1 { color: blue; }\n");
    setWizardFlags(kWizardFlags & ~kMultiplePages);

    EXPECT_EQ(runList(writeList({})), 0);

    const QMap<QString, QString> sections = sectionsByTarget();
    const QString css = sections.value(m_site + u"/broken.css"_qs);
    EXPECT_TRUE(css.contains(u"&quot;colr&quot; is not a known CSS property."_qs))
        << "checked as a style sheet:\n" << css.toStdString() << debugLog().toStdString();
    EXPECT_FALSE(css.contains(u"DOCTYPE"_qs, Qt::CaseInsensitive)) << "not as HTML:\n" << css.toStdString();
}

TEST_F(BatchEndToEndTest, AServedPageWithoutACharsetGivesTheMessagesOfThePageFromDisk)
{
    const QString docs = u"/usr/share/doc/python3/html"_qs;
    if (!QFileInfo::exists(docs + u"/about.html"_qs))
        GTEST_SKIP() << "python3-doc is not installed";
    // Pages that declare UTF-8 only in their <meta> and hold non-ASCII text.
    const QStringList pages = {u"about.html"_qs, u"bugs.html"_qs, u"copyright.html"_qs, u"library/unicodedata.html"_qs,
                               u"howto/unicode.html"_qs};
    std::map<std::string, std::string> served;
    QStringList names;
    for (const QString &path : pages) {
        const QByteArray bytes = readFile(docs + u'/' + path);
        ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
        const QString name = QFileInfo(path).fileName();
        page(name, bytes.constData());
        served[u"/"_qs.append(name).toStdString()] = bytes.toStdString();
        names << name;
    }
    qxtest::HttpTestServer server([&served](const qxtest::HttpRequest &request, qxtest::HttpConnection &c) {
        const auto it = served.find(request.target);
        if (it == served.end())
            c.respond(404, "Not Found");
        else
            c.respond(200, "OK", {{"Content-Type", "text/html"}}, it->second);
    });
    ASSERT_TRUE(server.listening());
    QStringList urls;
    for (const QString &name : names)
        urls << QString::fromStdString(server.url("/" + name.toStdString()));
    // One page, and a section for every target, clean or not.
    setWizardFlags(kWizardFlags & ~kMultiplePages & ~kReportsOnlyWithProblems);

    EXPECT_EQ(runList(writeList(urls)), 0);

    const QMap<QString, QString> sections = sectionsByTarget();
    bool anyMessage = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString fromDisk = m_site + u'/' + names[i];
        ASSERT_TRUE(sections.contains(fromDisk)) << fromDisk.toStdString() << debugLog().toStdString();
        ASSERT_TRUE(sections.contains(urls[i])) << urls[i].toStdString() << debugLog().toStdString();
        EXPECT_EQ(sections.value(urls[i]).toStdString(), sections.value(fromDisk).toStdString()) << names[i].toStdString();
        anyMessage = anyMessage || sections.value(fromDisk).contains(u"msgdescription"_qs);
    }
    EXPECT_TRUE(anyMessage) << "the pages give messages to compare";
}

} // namespace
