// The integrated web browser on real widgets with the real Qt WebEngine:
// the view is made when the panel is first shown, previews the current
// document from a copy in the private temporary folder and refreshes it,
// browses pages from a local server with the address box, Go, Back and
// Forward, puts the bytes of each page into the "WB Source" document and
// refuses local files other than the preview copy, and shows its notice when
// the user shows the panel. Each load takes a
// renderer's round trip, so the cases are few and do much each.
#include "core/commandqueueport.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "event_wait.h"
#include "http_test_server.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/views/viewflags.h"
#include "platform/registry.h"
#include "tools/tjyxtipform.h"
#include "webmodule/webmodule.h"
#include "formfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <mutex>

using namespace viewflags;

namespace {

constexpr uint32_t kPreviewMode = 0x40000; // Flags2V45
constexpr uint32_t kAutoValidate = 0x100000;
constexpr uint32_t kPathMapping = 0x400; // Flags5
constexpr uint32_t kMapNavigatedOnly = 0x800;
constexpr int kLoadWaitMs = 60000;

class WebBrowserTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        prg->ifc->flags1 &= ~kWebBrowser;
        prg->ifc->flags2 &= ~kAutoValidate;
    }
    void build()
    {
        ASSERT_TRUE(buildForm());
        form->idlePass();
    }
    WebBrowserPanel &browser() { return form->webBrowserPanel(); }
    qx::web::WebView *view() { return browser().webBrowser(); }
    // Waits until the view shows url and has loaded it.
    bool waitForPage(const QUrl &url)
    {
        return qxtest::waitUntil([&] { return view() && view()->url() == url && !view()->isLoading(); }, kLoadWaitMs);
    }
    fileinfoclass *source() { return browser().findWebBrowserSourceDocument(nullptr, 0); }
    QByteArray sourceText()
    {
        fileinfoclass *doc = source();
        return doc && doc->document ? doc->document->utf8View() : QByteArray();
    }
    bool waitForSource(const QByteArray &part)
    {
        return qxtest::waitUntil([&] { return sourceText().contains(part); }, kLoadWaitMs);
    }
};

TEST_F(WebBrowserTest, PreviewMadeOnFirstShowAndRefreshed)
{
    build();
    fileinfoclass *doc = openText(u"site/page.html"_qs, "<!DOCTYPE html><html><head><title>One</title></head>"
                                                     "<body><p>first</p></body></html>\n");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(view(), nullptr) << "nothing of the browser before its panel is shown";
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(prg->ifc->flags1 & kWebBrowser);
    EXPECT_FALSE(browser().dock()->isHidden());
    EXPECT_EQ(form->commands().action(cmd::WBBackBtn)->text(), u"Preview Previous Document"_qs);
    EXPECT_EQ(form->commands().action(cmd::WBForwardBtn)->text(), u"Preview Next Document"_qs);

    // The copy lives in the private temporary folder, beside nothing of the
    // user's; it finds the document's neighbours through its base element.
    const QString copy = browser().previewCopyPath();
    EXPECT_TRUE(copy.startsWith(prg->vol->tempFolder.toQString() + u"/~pyx_wb"_qs)) << copy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath(u"site/~pyx_wb_page.html"_qs)));
    EXPECT_EQ(browser().previewedDocument(), doc);
    ASSERT_TRUE(waitForPage(QUrl::fromLocalFile(copy)));
    EXPECT_TRUE(qxtest::waitUntil([&] { return browser().dock()->windowTitle() == u"One - PYX Quillox Pro"_qs; },
                                kLoadWaitMs));
    // The source document holds the bytes the browser got, not a rebuilt DOM.
    ASSERT_TRUE(waitForSource("<p>first</p></body></html>"));
    EXPECT_TRUE(sourceText().contains("<base href=\"" + QUrl::fromLocalFile(doc->path.toQString()).toEncoded() + "\">"));
    EXPECT_EQ(form->getCurrentFileInfo(), doc) << "the source tab is not selected in preview mode";
    // Its place is the previewed document's, never the temporary copy.
    form->selectTab(nullptr, source(), 0);
    EXPECT_FALSE(form->windowTitle().contains(u"~pyx_"_qs)) << form->windowTitle().toStdString();
    EXPECT_TRUE(form->windowTitle().startsWith(doc->path.toQString())) << form->windowTitle().toStdString();
    form->selectTab(nullptr, doc, 0);

    // Edit and refresh: the same copy shows the new text.
    doc->document->setUtf8Text("<!DOCTYPE html><html><head><title>Two</title></head><body><p>second</p></body></html>\n");
    trigger(cmd::WBRefreshBtn);
    EXPECT_EQ(browser().previewCopyPath(), copy);
    EXPECT_TRUE(qxtest::waitUntil([&] { return browser().dock()->windowTitle() == u"Two - PYX Quillox Pro"_qs; },
                                kLoadWaitMs));
    EXPECT_TRUE(waitForSource("<p>second</p>"));

    // F8 again hides the panel; the view stays made.
    trigger(cmd::ViewWebBrowser);
    EXPECT_TRUE(browser().dock()->isHidden());
    EXPECT_FALSE(prg->ifc->flags1 & kWebBrowser);
    EXPECT_NE(view(), nullptr);
}

// A report's pages link to each other: a link of the preview to another
// page opens that page in the editor and previews it at the place named.
TEST_F(WebBrowserTest, ALinkOfThePreviewToAnotherPageOpensAndPreviewsIt)
{
    build();
    const QString second = writeFile(u"report/second.html"_qs,
                                     "<!DOCTYPE html><html><head><title>Second</title></head>"
                                     "<body><h2 id=\"part\">Part</h2></body></html>\n");
    fileinfoclass *first = openText(u"report/first.html"_qs,
                                    "<!DOCTYPE html><html><head><title>First</title></head>"
                                    "<body><a href=\"second.html#part\">on</a></body></html>\n");
    ASSERT_NE(first, nullptr);
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_TRUE(waitForPage(QUrl::fromLocalFile(browser().previewCopyPath())));

    QUrl link = QUrl::fromLocalFile(second);
    link.setFragment(u"part"_qs);
    view()->load(link);
    ASSERT_TRUE(qxtest::waitUntil(
        [&] { return form->getCurrentFileInfo() && form->getCurrentFileInfo()->path.toQString() == second; },
        kLoadWaitMs))
        << status().toStdString();
    QUrl shown = QUrl::fromLocalFile(browser().previewCopyPath());
    shown.setFragment(u"part"_qs);
    EXPECT_TRUE(waitForPage(shown)) << view()->url().toString().toStdString();
    EXPECT_FALSE(status().startsWith(QString::fromUtf16(WebBrowserPanel::kRefusedFile)));
}

// A link clicked on the page (the page's own click here, as a user's would
// come) leads the panel on: the page it names is opened and shown, not the
// page the link was on.
TEST_F(WebBrowserTest, AClickedLinkOfThePreviewShowsThePageItNames)
{
    build();
    writeFile(u"report/batchreport1.html"_qs, "<!DOCTYPE html><html><head><title>Page 1</title></head>"
                                              "<body><p>one</p></body></html>\n");
    fileinfoclass *summary =
        openText(u"report/batchreport.html"_qs,
                 "<!DOCTYPE html><html><head><title>Summary</title></head>"
                 "<body onload=\"setTimeout(function () { document.getElementById('next').click(); }, 0)\">"
                 "<a id=\"next\" href=\"batchreport1.html\">Next</a></body></html>\n");
    ASSERT_NE(summary, nullptr);
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(qxtest::waitUntil(
        [&] { return form->getCurrentFileInfo() && form->getCurrentFileInfo()->path.toQString().endsWith(u"batchreport1.html"_qs); },
        kLoadWaitMs))
        << status().toStdString();
    EXPECT_TRUE(waitForPage(QUrl::fromLocalFile(browser().previewCopyPath()))) << view()->url().toString().toStdString();
    EXPECT_TRUE(browser().previewCopyPath().endsWith(u"batchreport1.html"_qs)) << browser().previewCopyPath().toStdString();
    EXPECT_TRUE(qxtest::waitUntil([&] { return browser().dock()->windowTitle().startsWith(u"Page 1"_qs); }, kLoadWaitMs))
        << browser().dock()->windowTitle().toStdString();
}

// A previewed document may take its style sheet and images from a server
// (a CDN, or links mapped to the site): the preview loads them.
TEST_F(WebBrowserTest, ThePreviewLoadsStyleSheetsAndImagesFromAServer)
{
    std::atomic<int> fetched = 0;
    qxtest::HttpTestServer server([&](const qxtest::HttpRequest &request, qxtest::HttpConnection &c) {
        if (request.target == "/style.css" || request.target == "/logo.svg")
            ++fetched;
        const bool css = request.target == "/style.css";
        c.respond(200, "OK", {{"Content-Type", css ? "text/css" : "image/svg+xml"}},
                  css ? "h1 { color: green; }"
                      : "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>");
    });
    ASSERT_TRUE(server.listening());
    build();
    const std::string page = "<!DOCTYPE html><html><head><title>Remote</title><link rel=\"stylesheet\" href=\"" +
                             server.url("/style.css") + "\"></head><body><h1>remote</h1><img src=\"" +
                             server.url("/logo.svg") + "\" alt=\"\"></body></html>\n";
    ASSERT_NE(openText(u"remote.html"_qs, QByteArray::fromStdString(page)), nullptr);
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_TRUE(waitForPage(QUrl::fromLocalFile(browser().previewCopyPath())));
    EXPECT_TRUE(qxtest::waitUntil([&] { return fetched == 2; }, kLoadWaitMs)) << fetched << " of 2 fetched";
}

// "Map Internal Links": the preview copy lives in the private temporary
// folder, so its relative links are mapped from the document's own place.
// A page opened from the web previews as it is published: its copy takes
// the page's own address as its base, so its relative style sheet and
// image come from its server.
TEST_F(WebBrowserTest, APageFromTheWebPreviewsWithItsOwnStyleSheetAndImages)
{
    std::atomic<int> fetched = 0;
    const std::string page = "<!DOCTYPE html><html><head><title>Web</title><link rel=\"stylesheet\" "
                             "href=\"style.css\"></head><body><h1>web</h1><img src=\"../images/logo.svg\" "
                             "alt=\"\"></body></html>\n";
    qxtest::HttpTestServer server([&](const qxtest::HttpRequest &request, qxtest::HttpConnection &c) {
        if (request.target == "/tutorial/page.html") {
            c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, page);
            return;
        }
        if (request.target == "/tutorial/style.css" || request.target == "/images/logo.svg")
            ++fetched;
        const bool css = request.target == "/tutorial/style.css";
        c.respond(200, "OK", {{"Content-Type", css ? "text/css" : "image/svg+xml"}},
                  css ? "h1 { color: green; }"
                      : "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>");
    });
    ASSERT_TRUE(server.listening());
    build();
    const QString address = QString::fromStdString(server.url("/tutorial/page.html"));
    // As an address handed over from outside opens: fetched, then shown.
    form->openFileWithFlags(address, -1, CommandQueuePort::kOpenFromQueue);
    ASSERT_TRUE(qxtest::waitUntil(
        [&] {
            fileinfoclass *doc = form->getCurrentFileInfo();
            return doc && doc->isFromWeb() && doc->document && doc->document->text().contains(u"<h1>web</h1>");
        },
        kLoadWaitMs));
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_TRUE(waitForPage(QUrl::fromLocalFile(browser().previewCopyPath())));
    EXPECT_TRUE(waitForSource("<base href=\"" + address.toUtf8() + "\">"));
    EXPECT_TRUE(qxtest::waitUntil([&] { return fetched == 2; }, kLoadWaitMs)) << fetched << " of 2 fetched";
}

TEST_F(WebBrowserTest, MapInternalLinksPointsTheLinksOfThePreviewAtTheMappedServer)
{
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(u"\\Software\\Brembly\\PYX Validator Engine v17"_qs, true));
        ASSERT_TRUE(reg.writeString(u"PathMappings"_qs, tempPath(u"site"_qs) + u"\thttp://www.example.test/\n"_qs));
        ASSERT_TRUE(reg.closeKey());
    }
    build();
    fileinfoclass *doc = openText(u"site/docs/page.html"_qs,
                                  "<!DOCTYPE html><html><head><title>Mapped</title>"
                                  "<link rel=\"stylesheet\" href=\"../style.css\"></head>"
                                  "<body><a href=\"other.html#part\">other</a></body></html>\n");
    ASSERT_NE(doc, nullptr);
    prg->ifc->flags2 |= kPreviewMode;
    prg->ifc->flags5 |= kPathMapping;
    prg->ifc->flags5 &= ~kMapNavigatedOnly;
    trigger(cmd::ViewWebBrowser);
    ASSERT_EQ(browser().previewedDocument(), doc);
    QFile copy(browser().previewCopyPath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << browser().previewCopyPath().toStdString();
    const QByteArray text = copy.readAll();
    EXPECT_TRUE(text.contains("href=\"http://www.example.test/docs/other.html#part\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("href=\"http://www.example.test/style.css\"")) << text.toStdString();
    EXPECT_EQ(doc->document->utf8View().indexOf("example.test"), -1) << "the document itself is left alone";
}

TEST_F(WebBrowserTest, BrowsesWithTheAddressBoxBackAndForward)
{
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &request, qxtest::HttpConnection &c) {
        const std::string name = request.target == "/two.html" ? "Two" : "One";
        const std::string title = request.target == "/untitled.html" ? ""
                                  : request.target == "/report.html" ? "Report - PYX Quillox Pro"
                                                                      : name;
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                  "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body>" + name +
                      " &amp; bytes</body></html>\n");
    });
    ASSERT_TRUE(server.listening());
    build();
    prg->ifc->flags2 &= ~kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(form->commands().action(cmd::WBBackBtn)->text(), u"Back"_qs);
    EXPECT_EQ(browser().addressBox()->itemText(0), u"about:blank"_qs) << "an empty history asks nothing of the network";

    const QString one = QString::fromStdString(server.url("/one.html"));
    const QString two = QString::fromStdString(server.url("/two.html"));
    for (const QString &address : {one, two}) {
        browser().addressBox()->setEditText(address);
        trigger(cmd::WBGoButton);
        EXPECT_EQ(status(), u"Navigating to: "_qs + address);
        ASSERT_TRUE(waitForPage(QUrl(address))) << address.toStdString();
    }
    // The history keeps the newest first; the source holds the body as sent.
    EXPECT_EQ(prg->ifc->webBrowserAddresses.item(0)->toQString(), two);
    EXPECT_EQ(browser().addressBox()->itemText(1), one);
    EXPECT_TRUE(waitForSource("<body>Two &amp; bytes</body>"));

    // A user edit in the source document is kept: the next page goes into a
    // new "WB Source" document.
    fileinfoclass *edited = source();
    ASSERT_NE(edited, nullptr);
    edited->document->setUtf8Text("my own notes\n");
    edited->document->setModified(true);
    ASSERT_TRUE(qxtest::waitUntil([&] { return form->commands().action(cmd::WBBackBtn)->isEnabled(); }, kLoadWaitMs));
    trigger(cmd::WBBackBtn);
    ASSERT_TRUE(waitForPage(QUrl(one)));
    EXPECT_EQ(browser().addressBox()->currentText(), one);
    ASSERT_TRUE(waitForSource("<body>One &amp; bytes</body>"));
    EXPECT_NE(source(), edited);
    EXPECT_FALSE(edited->flags & fileinfoclass::kBrowserSource);
    EXPECT_EQ(edited->document->utf8View(), QByteArray("my own notes\n"));

    ASSERT_TRUE(qxtest::waitUntil([&] { return form->commands().action(cmd::WBForwardBtn)->isEnabled(); }, kLoadWaitMs));
    trigger(cmd::WBForwardBtn);
    ASSERT_TRUE(waitForPage(QUrl(two)));

    // Local files other than the preview copy are refused.
    const QString secret = writeFile(u"secret.html"_qs, "<html><body>secret</body></html>\n");
    browser().addressBox()->setEditText(secret);
    trigger(cmd::WBGoButton);
    ASSERT_TRUE(qxtest::waitUntil([&] { return status().startsWith(QString::fromUtf16(WebBrowserPanel::kRefusedFile)); },
                                kLoadWaitMs));
    EXPECT_TRUE(status().endsWith(secret));
    EXPECT_EQ(view()->url(), QUrl(two));
    EXPECT_FALSE(sourceText().contains("secret"));

    // A page with an empty title: the panel's own caption, not the address.
    ASSERT_TRUE(qxtest::waitUntil([&] { return browser().dock()->windowTitle() == u"Two - PYX Quillox Pro"_qs; },
                                  kLoadWaitMs));
    const QString untitled = QString::fromStdString(server.url("/untitled.html"));
    browser().addressBox()->setEditText(untitled);
    trigger(cmd::WBGoButton);
    ASSERT_TRUE(waitForPage(QUrl(untitled)));
    EXPECT_TRUE(qxtest::waitUntil([&] { return browser().dock()->windowTitle() == u"Web Browser Window"_qs; },
                                  kLoadWaitMs))
        << browser().dock()->windowTitle().toStdString();
    // A page that names the program already (a report) is not named twice.
    const QString report = QString::fromStdString(server.url("/report.html"));
    browser().addressBox()->setEditText(report);
    trigger(cmd::WBGoButton);
    ASSERT_TRUE(waitForPage(QUrl(report)));
    EXPECT_TRUE(qxtest::waitUntil(
        [&] { return browser().dock()->windowTitle() == u"Report - PYX Quillox Pro"_qs; }, kLoadWaitMs))
        << browser().dock()->windowTitle().toStdString();
}

TEST_F(WebBrowserTest, ABlankPageInBrowseModeIsNotValidated)
{
    build();
    prg->ifc->flags2 &= ~kPreviewMode;
    prg->ifc->flags2 |= kAutoValidate;
    trigger(cmd::ViewWebBrowser);
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(waitForPage(QUrl(u"about:blank"_qs)));
    ASSERT_TRUE(qxtest::waitUntil([&] { return source() != nullptr; }, kLoadWaitMs));
    QTest::qWait(0);
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.last().instruction.toStdString() : std::string());
}

// The Preview and Browser pages switch an idle browser on: the page shows
// the current document or the address at once, not an empty view that
// Refresh cannot fill.
TEST_F(WebBrowserTest, ThePreviewAndBrowserPagesShowTheirPageWhenTheBrowserWasOff)
{
    build();
    QTabWidget *pages = form->MainPageControl;
    // The Browser page, first: browse mode goes to the address in the box.
    prg->ifc->flags2 |= kPreviewMode;
    pages->setCurrentIndex(2);
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(prg->ifc->flags2 & kPreviewMode);
    EXPECT_EQ(browser().pageOfPanel(), 2);
    EXPECT_TRUE(browser().webBrowserUsed());
    EXPECT_TRUE(waitForPage(QUrl(u"about:blank"_qs)));

    // Off again, the Preview page: the current document shows.
    pages->setCurrentIndex(0);
    browser().toggleWebBrowser(1);
    ASSERT_FALSE(prg->ifc->flags1 & kWebBrowser);
    fileinfoclass *doc = openText(u"page.html"_qs, "<!DOCTYPE html><html><head><title>Paged</title></head>"
                                                   "<body><p>paged</p></body></html>\n");
    ASSERT_NE(doc, nullptr);
    pages->setCurrentIndex(1);
    EXPECT_TRUE(prg->ifc->flags1 & kWebBrowser);
    EXPECT_TRUE(prg->ifc->flags2 & kPreviewMode);
    EXPECT_EQ(browser().pageOfPanel(), 1);
    EXPECT_EQ(browser().previewedDocument(), doc);
    ASSERT_FALSE(browser().previewCopyPath().isEmpty());
    EXPECT_TRUE(waitForPage(QUrl::fromLocalFile(browser().previewCopyPath())));
    EXPECT_TRUE(qxtest::waitUntil([&] { return browser().dock()->windowTitle() == u"Paged - PYX Quillox Pro"_qs; },
                                  kLoadWaitMs));
}

// What a page's scripts write to their console, and their errors, go to
// the debug log, never through Qt's messages to the standard error.
TEST_F(WebBrowserTest, PageScriptMessagesGoToTheDebugLog)
{
    static std::mutex messagesLock;
    static QStringList messages;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        const std::lock_guard lock(messagesLock);
        messages << m;
    });
    prg->global.debugFlags |= GlobalConfigClass::kDebugLogOn;
    build();
    ASSERT_NE(openText(u"script.html"_qs, "<!DOCTYPE html><html><head><title>Script</title></head><body>\n"
                                          "<script>console.log('hello from the page'); missingFunction();</script>\n"
                                          "</body></html>\n"),
              nullptr);
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_TRUE(waitForPage(QUrl::fromLocalFile(browser().previewCopyPath())));
    const QString logPath = prg->global.getTempDebugLogPath().toQString();
    const auto logged = [&](const QString &part) { return QString::fromUtf8(readFile(logPath)).contains(part); };
    EXPECT_TRUE(qxtest::waitUntil([&] { return logged(u"Page script message: hello from the page ("_qs); },
                                  kLoadWaitMs));
    EXPECT_TRUE(qxtest::waitUntil(
        [&] { return logged(u"Page script error: Uncaught ReferenceError: missingFunction is not defined ("_qs); },
        kLoadWaitMs));
    qInstallMessageHandler(previous);
    const std::lock_guard lock(messagesLock);
    for (const QString &m : messages)
        EXPECT_FALSE(m.contains(u"hello from the page"_qs) || m.contains(u"missingFunction"_qs)) << m.toStdString();
}

TEST_F(WebBrowserTest, ThePanelOpensAtAUsableHeight)
{
    build();
    prg->ifc->flags2 |= kPreviewMode;
    trigger(cmd::ViewWebBrowser);
    ASSERT_NE(view(), nullptr);
    QApplication::processEvents();
    EXPECT_GE(browser().dock()->height(), form->height() / 4) << "more than its title and toolbar";
    EXPECT_GT(view()->height(), 0);
}


// The browser's notice comes when the user shows the panel, once a run, and
// not with a start that shows the panel again; once closed it stays away.
TEST_F(WebBrowserTest, TheNoticeComesWhenTheUserShowsThePanelNotWithAStartThatRestoresIt)
{
    constexpr uint32_t kNotices = 0x40 | 0x100;
    const auto idle = [this] {
        for (int i = 0; i < 5; ++i)
            form->idlePass();
    };
    const auto notice = [] { return JyxTipForm && JyxTipForm->isVisible() && !JyxTipForm->tips; };
    prg->ifc->flags1 |= kWebBrowser;
    ASSERT_TRUE(prg->ifc->tipFlags & kNotices);
    build();
    ASSERT_FALSE(browser().dock()->isHidden()) << "shown again by the start";
    idle();
    EXPECT_FALSE(notice());

    trigger(cmd::ViewWebBrowser);
    trigger(cmd::ViewWebBrowser);
    ASSERT_FALSE(browser().dock()->isHidden());
    idle();
    ASSERT_TRUE(notice()) << "shown by the user";
    JyxTipForm->OKBtn->click();
    EXPECT_NE(prg->ifc->tipFlags & kNotices, kNotices) << "read, its box unticked";

    trigger(cmd::ViewWebBrowser);
    trigger(cmd::ViewWebBrowser);
    idle();
    EXPECT_FALSE(notice()) << "once a run";
    destroyTipWindow();
}

} // namespace
