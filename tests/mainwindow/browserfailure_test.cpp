// Pages opened through the real engine's help entry point, with a desktop
// URL handler that fails as a browser refusing to run does: a help page
// shows in the program's own browser panel as it is, a report previewed,
// and the status bar says so; a page the panel cannot show is reported as
// not opened.
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "event_wait.h"
#include "formfixture.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/help/helpcommands.h"
#include "mainwindow/statusbarmessages.h"
#include "platform/desktopopener.h"
#include "platform/shellopen.h"
#include "webmodule/webmodule.h"

#include <QAction>

namespace {

using qx::platform::DesktopOpener;

class BrowserFailureTest : public qxtest::FormTest {
protected:
    // The desktop's handler ends as xdg-open does when no browser would run.
    void failingBrowser()
    {
        DesktopOpener *opener = DesktopOpener::instance();
        opener->setHandlerForTests({u"/bin/sh"_qs, u"-c"_qs, u"exit 4"_qs, u"xdg-open"_qs});
        opener->takeOverWebSchemes();
    }
    void TearDown() override
    {
        DesktopOpener *opener = DesktopOpener::instance();
        opener->giveBackWebSchemes();
        opener->setHandlerForTests({});
        FormTest::TearDown();
    }
};

// Help shows rendered in the browser panel, from its place: no document
// of its source opens, and the status bar says where it is, not in red.
TEST_F(BrowserFailureTest, AHelpPageNoBrowserOpensShowsInTheBrowserPanelWithoutItsSource)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    failingBrowser();
    form->commands().action(cmd::HelpContents)->trigger();
    const QUrl help = qx::platform::helpTopicUrl(u"getting_started.htm"_qs);
    ASSERT_TRUE(help.isLocalFile());
    WebBrowserPanel &browser = form->webBrowserPanel();
    EXPECT_TRUE(qxtest::waitUntil(
        [&] {
            qx::web::WebView *view = browser.webBrowser();
            return view && !view->isLoading() && view->url() == help;
        },
        30000))
        << status().toStdString();
    EXPECT_EQ(status(), HelpCommands::shownInPanelText(help));
    EXPECT_FALSE(form->statusMessages()->lastFlags() & StatusBarMessages::kColours) << "in the plain colour";
    const auto &documents = prg->vol->openDocuments;
    for (uint32_t i = 0; i < documents.logicalLength(); ++i) {
        const fileinfoclass *doc = documents.items[i];
        ASSERT_TRUE(doc);
        EXPECT_NE(doc->path.toQString(), help.toLocalFile());
        EXPECT_FALSE(doc->document && doc->document->text().contains(u"Getting started"_qs))
            << "no document holds the help's source";
    }
}

// A local page the panel cannot show either is reported in red.
TEST_F(BrowserFailureTest, APageNeitherTheBrowserNorThePanelShowsIsReportedInRed)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    const QString notes = writeFile(u"notes.qxnotes"_qs, "not a page\n");
    failingBrowser();
    ASSERT_TRUE(qx::platform::openUrl(QUrl::fromLocalFile(notes)));
    const QString start = QString::fromUtf16(HelpCommands::kBrowserFailedStart);
    EXPECT_TRUE(qxtest::waitUntil([&] { return status().startsWith(start); }, 10000)) << status().toStdString();
    EXPECT_EQ(status(), HelpCommands::browserFailedText(QUrl::fromLocalFile(notes)));
    EXPECT_TRUE(form->statusMessages()->lastFlags() & StatusBarMessages::kRed);
}

// Ctrl+R of the Batch Wizard opens the report through the engine as here:
// no browser starting, the report is opened and previewed in the panel.
TEST_F(BrowserFailureTest, AReportNoBrowserOpensShowsInTheBrowserPanel)
{
    useDefaultSchemes();
    ASSERT_TRUE(buildForm());
    form->idlePass();
    const QString report = writeFile(u"report/batchreport.html"_qs,
                                     "<!DOCTYPE html><html><head><title>Summary</title></head>"
                                     "<body><p>3 documents</p></body></html>\n");
    failingBrowser();
    const std::u16string path = report.toStdU16String();
    ASSERT_GE(pyx.PYXDisplayHelpW(form->mainWindowHandle(), qx::engine::id::kHelpOpenUrl, path.c_str(), 0), 0);
    WebBrowserPanel &browser = form->webBrowserPanel();
    EXPECT_TRUE(qxtest::waitUntil(
        [&] {
            fileinfoclass *doc = form->getCurrentFileInfo();
            qx::web::WebView *view = browser.webBrowser();
            return doc && doc->path.toQString() == report && view && !view->isLoading() &&
                   view->url() == QUrl::fromLocalFile(browser.previewCopyPath());
        },
        30000))
        << status().toStdString();
    EXPECT_EQ(browser.previewedDocument(), form->getCurrentFileInfo());
    EXPECT_TRUE(qxtest::waitUntil([&] { return status() == HelpCommands::shownInPanelText(QUrl::fromLocalFile(report)); },
                                  10000))
        << status().toStdString();
    EXPECT_FALSE(form->statusMessages()->lastFlags() & StatusBarMessages::kColours) << "in the plain colour";
}

} // namespace
