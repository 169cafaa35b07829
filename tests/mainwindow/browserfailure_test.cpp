// A help page opened through the real engine's help entry point, with a
// desktop URL handler that fails as a browser refusing to run does: the
// status bar says that the browser did not start, naming the page.
#include "event_wait.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/help/helpcommands.h"
#include "platform/desktopopener.h"

#include <QAction>
#include <QScopeGuard>

namespace {

using qx::platform::DesktopOpener;

class BrowserFailureTest : public qxtest::FormTest {};

TEST_F(BrowserFailureTest, AHelpPageWhoseBrowserDoesNotStartIsReportedInTheStatusBar)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    DesktopOpener *opener = DesktopOpener::instance();
    // The handler ends as xdg-open does when no browser would run.
    opener->setHandlerForTests({u"/bin/sh"_qs, u"-c"_qs, u"exit 4"_qs, u"xdg-open"_qs});
    opener->takeOverWebSchemes();
    const auto restore = qScopeGuard([opener] {
        opener->giveBackWebSchemes();
        opener->setHandlerForTests({});
    });
    form->commands().action(cmd::HelpContents)->trigger();
    const QString start = QString::fromUtf16(HelpCommands::kBrowserFailedStart);
    EXPECT_TRUE(qxtest::waitUntil([&] { return status().startsWith(start); }, 10000)) << status().toStdString();
    EXPECT_TRUE(status().endsWith(u"/help/getting_started.htm\"."_qs)) << status().toStdString();
}

} // namespace
