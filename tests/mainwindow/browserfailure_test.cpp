// A help page opened through the real engine's help entry point, with a
// desktop URL handler that fails as a browser refusing to run does: the
// status bar says that the browser did not start, naming the page, and a
// report shows in the program's own browser panel instead.
#include "core/engine/engineentrypoints.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "event_wait.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/help/helpcommands.h"
#include "platform/desktopopener.h"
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

TEST_F(BrowserFailureTest, AHelpPageWhoseBrowserDoesNotStartIsReportedInTheStatusBar)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    failingBrowser();
    form->commands().action(cmd::HelpContents)->trigger();
    const QString start = QString::fromUtf16(HelpCommands::kBrowserFailedStart);
    EXPECT_TRUE(qxtest::waitUntil([&] { return status().startsWith(start); }, 10000)) << status().toStdString();
    EXPECT_TRUE(status().endsWith(u"/help/getting_started.htm\"."_qs)) << status().toStdString();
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
    EXPECT_TRUE(status().startsWith(QString::fromUtf16(HelpCommands::kBrowserFailedStart))) << status().toStdString();
}

} // namespace
