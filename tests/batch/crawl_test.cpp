// Whole runs over a small site served on 127.0.0.1, with the real engine:
// one URL target whose links are followed within the depth limit and the
// limit-to prefix, every page fetched once however its links are written,
// failures reported on their targets without ending the run, and the page
// as downloaded checked, bytes it holds that are not valid included.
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
#include <mutex>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;
using W = BatchWizClass;

// Upper bound of one run in milliseconds, so a run that hangs fails in runList() instead of
// blocking the test program.
constexpr int kRunWaitMs = 60000;

std::string pageWith(const std::string &title, const std::string &links)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><title>" + title + "</title></head>\n<body>\n" + links +
           "</body></html>\n";
}

// A test starts a server, sets m_prefix, adds the root and then runs the list, in that order,
// since addRoot() takes its address from the server. Results are read from two sides: the run's
// message lines and the server's own request counts.
class CrawlTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        W &wizard = *prg->batch;
        wizard.toolType = BatchWizardJobClass::kJobValidate;
        wizard.flags &= ~(W::kLinkChecking | W::kAutoDeselect | W::kVerbose);
        wizard.flags2 &= ~(W::kMinimumVerbosity | W::kAutoDeleteReportFiles);
        wizard.defaultReportFile.setQString(tempPath(QStringLiteral("report.html")));
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on
        // without the engine.
        ASSERT_TRUE(linkEngine(QString::fromUtf8(QX_ENGINE_LIBRARY)));
    }
    void TearDown() override
    {
        // As a plain member the run would live until the fixture is destroyed, past the base
        // class's clean-up.
        m_run.reset();
        BatchTest::TearDown();
    }

    // The site: index -> a, b (twice, with fragments), sub/c, an image, a
    // page elsewhere; a -> index, b; b -> deep; deep -> deeper.
    void serve()
    {
        m_server = std::make_unique<HttpTestServer>([this](const HttpRequest &request, HttpConnection &c) {
            {
                // The inner block drops the lock before the answer is sent. Requests that end in a
                // 404 are counted too.
                const std::lock_guard<std::mutex> hold(m_lock);
                ++m_fetched[request.target];
            }
            // Lookup is by exact case: the link in sub/c.html leads to /A.HTML, which has no
            // entry, so a request for it would get the 404.
            static const std::map<std::string, std::string> pages = {
                {"/index.html",
                 pageWith("Index", "<p><a href=\"a.html\">a</a> <a href=\"b.html#one\">b</a> "
                                   "<a href=\"./b.html#two\">b again</a> <a href=\"sub/c.html\">c</a>\n"
                                   "<img src=\"logo.png\" alt=\"logo\"> <a href=\"http://192.0.2.1/x.html\">x</a> "
                                   "<a href=\"missing.html\">gone</a></p>\n")},
                {"/a.html", pageWith("A", "<p><a href=\"index.html\">home</a> <a href=\"b.html\">b</a></p>\n")},
                {"/b.html", pageWith("B", "<p><a href=\"deep/deep.html\">deep</a></p>\n")},
                {"/sub/c.html", pageWith("C", "<p><a href=\"../A.HTML\">case</a></p>\n")},
                {"/deep/deep.html", pageWith("Deep", "<p><a href=\"deeper.html\">deeper</a></p>\n")},
                {"/deep/deeper.html", pageWith("Deeper", "<p>End.</p>\n")},
            };
            const auto page = pages.find(request.target);
            if (page == pages.end())
                return c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "<p>Not found</p>");
            c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, page->second);
        });
        m_prefix.setQString(QString::fromStdString(m_server->url("/")));
    }
    // limitTo keeps the address of m_prefix, not a copy, so the field has to outlive the run.
    // Depth counts link steps from the root: with 2, b.html (1) and deep/deep.html (2) are reached
    // and deep/deeper.html (3) is not; -1 sets no limit.
    T &addRoot(int depth)
    {
        const StrStoreW url(QString::fromStdString(m_server->url("/index.html")));
        AddTargetResult added = addTarget(nullptr, &list(), &url, T::kMakeUrl | kAddNoRow);
        EXPECT_TRUE(added.target);
        added.target->flags |= T::kFollowLinks;
        added.target->depthLimit = depth;
        added.target->limitTo = &m_prefix;
        return *added.target;
    }
    BatchHeadlessRun &runList()
    {
        m_run = std::make_unique<BatchHeadlessRun>();
        EXPECT_TRUE(m_run->start());
        EXPECT_TRUE(m_run->serveUntilEnd(kRunWaitMs)) << "the run did not end";
        return *m_run;
    }
    // The site's paths the run validated, sorted.
    QStringList validated() const
    {
        // The lead ends with the prefix, and section() cuts at the closing quote, which leaves for
        // example deep/deep.html. Duplicates stay in, so a page validated twice breaks the
        // comparison with the expected list.
        QStringList out;
        const QString lead = QStringLiteral("Validating: \"") + m_prefix.toQString();
        for (const QString &line : m_run->lines()) {
            if (line.startsWith(lead))
                out << line.mid(lead.size()).section(u'"', 0, 0);
        }
        out.sort();
        return out;
    }
    bool hasLine(const QString &part) const
    {
        for (const QString &line : m_run->lines()) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
    // operator[] adds a zero entry for a path never requested, so it reads as 0; this is why the
    // method is not const.
    int fetched(const std::string &path)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_fetched[path];
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::mutex m_lock;
    std::map<std::string, int> m_fetched;
    StrStoreW m_prefix;
    std::unique_ptr<BatchHeadlessRun> m_run;
};

// b.html is linked twice from index.html with different fragments and once more from a.html, yet
// one fetch is expected. a.html links back to index.html, so the run has to end in spite of a
// cycle.
TEST_F(CrawlTest, LinksAreFollowedToTheDepthLimitAndEachPageIsFetchedOnce)
{
    serve();
    addRoot(2);

    runList();

    EXPECT_EQ(validated(), (QStringList{"a.html", "b.html", "deep/deep.html", "index.html", "sub/c.html"}))
        << m_run->lines().join('\n').toStdString();
    for (const char *path : {"/index.html", "/a.html", "/b.html", "/sub/c.html", "/deep/deep.html"})
        EXPECT_EQ(fetched(path), 1) << path;
    EXPECT_EQ(fetched("/deep/deeper.html"), 0); // beyond the limit
    EXPECT_EQ(fetched("/logo.png"), 0);         // images are never followed
    // The missing page is a message on its target; the run goes on.
    EXPECT_TRUE(hasLine(QStringLiteral("Status: 404, Reason: Not Found. This target will not be processed")));
    EXPECT_TRUE(hasLine(QStringLiteral("Processing complete.")));
}

TEST_F(CrawlTest, TheDownloadedDocumentIsTheOneValidated)
{
    m_server = std::make_unique<HttpTestServer>([](const HttpRequest &, HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                  "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Bad</title></head>\n<body>\n"
                  "<p>Unclosed <b>bold <i>x</b></i>\n<blink>old</blink>\n</body></html>\n");
    });
    m_prefix.setQString(QString::fromStdString(m_server->url("/")));
    T &root = addRoot(0);

    runList();

    EXPECT_EQ(validated(), QStringList{"index.html"});
    // How many errors the crossed b and i and the old blink element give is left open; none would
    // mean the downloaded text never reached the check.
    EXPECT_GT(root.errors, 0) << m_run->lines().join('\n').toStdString();
}

// Bytes that are not UTF-8 in a page served as UTF-8: the page is checked,
// and each run of them is one error of its own.
TEST_F(CrawlTest, BadBytesOfADownloadedPageAreErrorsAndThePageIsChecked)
{
    // 0xC3 opens a two-byte sequence that "(" cannot continue, and ED A0 80 would be a surrogate,
    // which UTF-8 forbids. The valid characters between them keep the two runs apart, hence the 2
    // errors below.
    m_server = std::make_unique<HttpTestServer>([](const HttpRequest &, HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                  "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Bytes</title></head>\n<body>\n"
                  "<p>a\xC3(b \xED\xA0\x80</p>\n</body></html>\n");
    });
    m_prefix.setQString(QString::fromStdString(m_server->url("/")));
    T &root = addRoot(0);

    runList();

    EXPECT_EQ(validated(), QStringList{"index.html"}) << m_run->lines().join('\n').toStdString();
    EXPECT_EQ(root.errors, 2) << m_run->lines().join('\n').toStdString();
}

TEST_F(CrawlTest, WithoutADepthLimitTheWholeSiteInsideThePrefixIsReached)
{
    serve();
    // With no depth limit, the prefix and the fetched-once rule are what end the run. missing.html
    // is inside the prefix too, but its 404 keeps it out of the validated pages.
    addRoot(-1);

    runList();

    EXPECT_EQ(validated(), (QStringList{"a.html", "b.html", "deep/deep.html", "deep/deeper.html", "index.html",
                                        "sub/c.html"}))
        << m_run->lines().join('\n').toStdString();
    EXPECT_EQ(fetched("/deep/deeper.html"), 1);
}

} // namespace
} // namespace qxtest
