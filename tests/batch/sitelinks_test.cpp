// Link checks of whole runs with the real engine, over a small site laid out
// as Sphinx lays out a documentation site (a "_static" folder of scripts,
// a search description and an icon): the media types its pages declare,
// links from the site's root, one missing page linked from every page,
// fragments that name an anchor and one that names none, from disk and
// served on 127.0.0.1; and a page with NUL bytes, served and from disk.
#include "batchfixture.h"
#include "buildpaths.h"

#include "batch/run/batchheadlessrun.h"
#include "batch/targets/targetlist.h"
#include "core/batchwizclass.h"
#include "core/engine/engineloader.h"
#include "core/volatileclass.h"
#include "http_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;
using W = BatchWizClass;

constexpr int kRunWaitMs = 120000;

QByteArray pageWith(const QByteArray &title, const QByteArray &body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><title>" + title + "</title>\n" +
           "<script src=\"/_static/menu.js\" type=\"text/javascript\"></script>\n"
           "<link rel=\"search\" type=\"application/opensearchdescription+xml\" title=\"Search\" "
           "href=\"/_static/opensearch.xml\">\n"
           "<link rel=\"icon\" type=\"image/png\" href=\"/_static/py.svg\">\n"
           "</head>\n<body>\n" +
           body + "<p><a href=\"/whatsnew/changelog.html\">Changelog</a></p>\n</body></html>\n";
}

// The site: every page links the missing changelog; the fragments of
// index.html's links name an id, an anchor name and nothing.
const std::map<QString, QByteArray> &site()
{
    static const std::map<QString, QByteArray> files = {
        {QStringLiteral("index.html"),
         pageWith("Home", "<p><a href=\"/license.html\">License</a> <a href=\"library/os.html#os.path\">os.path</a>\n"
                          "<a href=\"library/os.html#legacy\">legacy</a> <a href=\"library/os.html#nope\">nope</a>\n"
                          "<a href=\"library/os.html\">os</a> <a href=\"#top\">top</a></p>\n")},
        {QStringLiteral("license.html"), pageWith("License", "<p><a href=\"/index.html\">Home</a></p>\n")},
        {QStringLiteral("library/os.html"),
         pageWith("os", "<h2 id=\"os.path\">os.path</h2>\n<p><a name=\"legacy\">Legacy</a> "
                        "<a href=\"../license.html#nope\">License</a> <a href=\"/index.html\">Home</a></p>\n")},
        {QStringLiteral("_static/menu.js"), "var menu = 1;\n"},
        {QStringLiteral("_static/opensearch.xml"),
         "<?xml version=\"1.0\"?>\n<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\"/>\n"},
        {QStringLiteral("_static/py.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"},
    };
    return files;
}

// The media types a server gives the site's files.
std::string servedType(const QString &path)
{
    if (path.endsWith(QStringLiteral(".js")))
        return "application/javascript";
    if (path.endsWith(QStringLiteral(".xml")))
        return "application/xml";
    if (path.endsWith(QStringLiteral(".svg")))
        return "image/svg+xml";
    return "text/html; charset=utf-8";
}

class SiteLinksTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        W &wizard = *prg->batch;
        wizard.toolType = BatchWizardJobClass::kJobValidate;
        wizard.flags &= ~(W::kAutoDeselect | W::kVerbose);
        wizard.flags |= W::kLinkChecking;
        wizard.flags2 &= ~(W::kMinimumVerbosity | W::kAutoDeleteReportFiles);
        wizard.defaultReportFile.setQString(tempPath(QStringLiteral("report/report.html")));
        ASSERT_TRUE(linkEngine(QString::fromUtf8(QX_ENGINE_LIBRARY)));
        m_site = tempPath(QStringLiteral("site"));
    }
    void TearDown() override
    {
        m_run.reset();
        BatchTest::TearDown();
    }

    void writeSite()
    {
        for (const auto &[name, bytes] : site())
            write(m_site + u'/' + name, bytes);
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    void serveSite()
    {
        m_server = std::make_unique<HttpTestServer>([](const HttpRequest &request, HttpConnection &c) {
            const QString path = QString::fromStdString(request.target).mid(1);
            const auto file = site().find(path);
            if (file == site().end())
                return c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "<p>Not found</p>");
            c.respond(200, "OK", {{"Content-Type", servedType(path)}}, file->second.toStdString());
        });
        m_prefix.setQString(QString::fromStdString(m_server->url("/")));
    }
    T *add(const QString &text, uint32_t kind)
    {
        const StrStoreW t(text);
        AddTargetResult added = addTarget(nullptr, &list(), &t, kind | kAddNoRow);
        EXPECT_TRUE(added.target);
        return added.target;
    }
    BatchRunOutcome run()
    {
        m_run = std::make_unique<BatchHeadlessRun>();
        m_run->collectResults = true;
        EXPECT_TRUE(m_run->start());
        EXPECT_TRUE(m_run->serveUntilEnd(kRunWaitMs)) << "the run did not end";
        EXPECT_TRUE(m_run->exceptions.isEmpty()) << m_run->exceptions.join(u'\n').toStdString();
        return m_run->outcome().value_or(BatchRunOutcome());
    }
    std::string lines() const { return m_run->lines().join(u'\n').toStdString(); }
    // Every bad link of the run as "document name -> URL (status)", the
    // document's name after the site's root.
    static QStringList badLinks(const BatchRunOutcome &outcome, const QString &root)
    {
        QStringList out;
        for (const BatchDocumentResult &d : outcome.results) {
            for (const BatchBadLink &link : d.badLinks)
                out << d.name.section(root, 1) + u" -> "_qs + link.url.section(root, 1) + u" ("_qs + link.status + u')';
        }
        out.sort();
        return out;
    }

    QString m_site;
    std::unique_ptr<HttpTestServer> m_server;
    StrStoreW m_prefix;
    std::unique_ptr<BatchHeadlessRun> m_run;
};

TEST_F(SiteLinksTest, AFolderFromDiskHasOnlyItsRealBadLinksCountedOncePerLink)
{
    writeSite();
    add(m_site, T::kMakeFolder | T::kMakeWithSubfolders);

    const BatchRunOutcome outcome = run();

    ASSERT_EQ(outcome.documents, 3) << lines();
    // Links from "/" lead into the folder; the script, the search
    // description and the icon work; two fragments name nothing.
    EXPECT_EQ(badLinks(outcome, m_site + u'/'), (QStringList{
                                                    u"index.html -> library/os.html#nope (Anchor not found)"_qs,
                                                    u"index.html -> whatsnew/changelog.html (File Not Found)"_qs,
                                                    u"library/os.html -> license.html#nope (Anchor not found)"_qs,
                                                    u"library/os.html -> whatsnew/changelog.html (File Not Found)"_qs,
                                                    u"license.html -> whatsnew/changelog.html (File Not Found)"_qs,
                                                }))
        << lines();
    EXPECT_EQ(outcome.distinctBadLinks, 3) << lines();
    EXPECT_EQ(outcome.badLinks, 5) << "the changelog from three pages, two fragments";
    EXPECT_EQ(outcome.distinctLinkWarnings, 1) << "the icon declared a PNG image is an SVG one";
    EXPECT_EQ(outcome.linkWarnings, 3);
    for (const BatchDocumentResult &d : outcome.results) {
        for (const BatchBadLink &link : d.linkWarnings) {
            EXPECT_TRUE(link.url.endsWith(u"/_static/py.svg"_qs)) << link.url.toStdString();
            EXPECT_EQ(link.status, u"Check Media Type"_qs);
            EXPECT_EQ(link.detail, u"Expected media type \"image/png\", got \"image/svg+xml\""_qs);
        }
    }
    EXPECT_TRUE(m_run->lines().join(u'\n').contains(u"Links that begin with \"/\" in the documents of the folder \""_qs +
                                                    m_site + u"\" are checked against that folder"_qs))
        << lines();
}

// Once a page's links are checked the run lets go of those its report and
// lines do not name, in a run that prints each document and in one of the
// Batch Wizard alike: each page's link table still counts every link and
// numbers its bad links and link warnings by their places in the page.
TEST_F(SiteLinksTest, TheLinkTablesCountEveryLinkOfTheirPageAfterTheGoodOnesWent)
{
    writeSite();
    prg->batch->flags2 |= W::kLinkColumnOrder;
    for (const bool collect : {true, false}) {
        QDir(tempPath(QStringLiteral("report"))).removeRecursively();
        add(m_site, T::kMakeFolder | T::kMakeWithSubfolders);
        m_run = std::make_unique<BatchHeadlessRun>();
        m_run->collectResults = collect;
        ASSERT_TRUE(m_run->start());
        ASSERT_TRUE(m_run->serveUntilEnd(kRunWaitMs)) << "the run did not end";
        QString report;
        for (const QFileInfo &page : QDir(tempPath(QStringLiteral("report"))).entryInfoList({u"*.html"_qs})) {
            QFile file(page.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            report += QString::fromUtf8(file.readAll());
        }
        // index.html: the script, the search description, the icon, the
        // license, four links to os.html, its own top, the changelog.
        EXPECT_TRUE(report.contains(u"10 links extracted; 2 bad, 1 warning, 7 good, 0 not checked, 0 excluded, 3 in "
                                    u"this link report"_qs))
            << (collect ? "collecting" : "the wizard's run") << "\n" << lines();
        for (const char *place : {">3</td>", ">7</td>", ">10</td>"})
            EXPECT_TRUE(report.contains(u"<td class=\"linkordercell\""_qs + QString::fromUtf8(place))) << place;
        list().clear();
    }
}

TEST_F(SiteLinksTest, ASectionOfTheSiteFindsThePagesFromTheRootThatTheSiteAboveItHolds)
{
    writeSite();
    add(m_site + u"/library"_qs, T::kMakeFolder | T::kMakeWithSubfolders);

    const BatchRunOutcome outcome = run();

    ASSERT_EQ(outcome.documents, 1) << lines();
    // "/index.html" and the scripts are the whole site's, found in the folder
    // above; the changelog is missing there too and stays a bad link of the
    // section's own root.
    EXPECT_EQ(badLinks(outcome, m_site + u'/'), (QStringList{
                                                    u"library/os.html -> library/whatsnew/changelog.html (File Not Found)"_qs,
                                                    u"library/os.html -> license.html#nope (Anchor not found)"_qs,
                                                }))
        << lines();
    EXPECT_EQ(outcome.linkWarnings, 1) << "the icon, found in the site above";
}

TEST_F(SiteLinksTest, AFileCheckedOnItsOwnLeavesItsLinksFromTheRootUnchecked)
{
    writeSite();
    add(m_site + u"/index.html"_qs, T::kMakeFile);

    const BatchRunOutcome outcome = run();

    ASSERT_EQ(outcome.documents, 1) << lines();
    // "/whatsnew/changelog.html" would be the file system's, not the site's.
    EXPECT_EQ(badLinks(outcome, m_site + u'/'),
              QStringList{u"index.html -> library/os.html#nope (Anchor not found)"_qs})
        << lines();
    EXPECT_EQ(outcome.linkWarnings, 0) << "the icon's link is not checked either";
}

TEST_F(SiteLinksTest, AServedSiteHasTheSameBadLinksFragmentsJudgedByThePagesTheRunFetched)
{
    serveSite();
    T *root = add(QString::fromStdString(m_server->url("/index.html")), T::kMakeUrl);
    root->flags |= T::kFollowLinks;
    root->limitTo = &m_prefix;

    const BatchRunOutcome outcome = run();

    const QString prefix = m_prefix.toQString();
    EXPECT_EQ(badLinks(outcome, prefix), (QStringList{
                                             u"index.html -> library/os.html#nope (Anchor not found)"_qs,
                                             u"index.html -> whatsnew/changelog.html (404 Not Found)"_qs,
                                             u"library/os.html -> license.html#nope (Anchor not found)"_qs,
                                             u"library/os.html -> whatsnew/changelog.html (404 Not Found)"_qs,
                                             u"license.html -> whatsnew/changelog.html (404 Not Found)"_qs,
                                         }))
        << lines();
    EXPECT_EQ(outcome.distinctBadLinks, 3) << lines();
    EXPECT_EQ(outcome.badLinks, 5);
    EXPECT_EQ(outcome.distinctLinkWarnings, 1) << lines();
    EXPECT_EQ(outcome.linkWarnings, 3);
}

// The engine takes a page's lines as NUL-terminated texts: a NUL byte must
// not cut its line short when the page is served.
TEST_F(SiteLinksTest, APageWithNulBytesHasTheSameMessagesServedAndFromDisk)
{
    prg->batch->flags &= ~W::kLinkChecking;
    const QByteArray bytes("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Nul</title></head>\n<body>\n"
                           "<p>a\0b <blink>c</blink></p>\n<p title=\"x\0y\">d\0<img src=\"e.png\"></p>\n"
                           "</body></html>\n",
                           175);
    ASSERT_EQ(bytes.count('\0'), 3);
    m_server = std::make_unique<HttpTestServer>([&bytes](const HttpRequest &, HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, bytes.toStdString());
    });
    const QString file = m_site + u"/nul.html"_qs;
    write(file, bytes);
    T *served = add(QString::fromStdString(m_server->url("/nul.html")), T::kMakeUrl);
    const BatchRunOutcome fromServer = run();
    served->flags &= ~T::kProcess;
    add(file, T::kMakeFile);
    const BatchRunOutcome fromDisk = run();

    const auto messages = [](const BatchRunOutcome &outcome) {
        QStringList out;
        for (const BatchDocumentResult &d : outcome.results) {
            for (const BatchDocumentMessage &m : d.messages)
                out << QString::number(m.line) + u':' + QString::number(m.column) + u' ' + m.text;
        }
        return out;
    };
    ASSERT_EQ(fromDisk.documents, 1) << lines();
    EXPECT_GE(fromDisk.errors, 3) << "a NUL is an error where it stands";
    EXPECT_EQ(fromServer.errors, fromDisk.errors);
    EXPECT_EQ(messages(fromServer), messages(fromDisk));
}

} // namespace
} // namespace qxtest
