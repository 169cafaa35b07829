// The browser panel's rules that need no browser (nothing here loads Qt
// WebEngine): which documents and addresses can be previewed, which
// navigations are refused, and the commands that work before the browser is
// made.
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/browser/browserpolicy.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/browser/webmoduleloader.h"
#include "mainwindow/commands/commandids.h"
#include "formfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QTimer>

#include <unistd.h>

namespace {

using namespace browserpolicy;

// A language ending is skipped only if another extension stands before it: "index.html.en" gives
// "html", but "notes.en" keeps "en". The query and fragment of an address are cut off first, and a
// dot in a folder name does not count.
TEST(BrowserPolicy, PreviewExtensions)
{
    const struct {
        const char16_t *name;
        const char16_t *extension;
    } rows[] = {
        {u"/site/index.html", u"html"},
        {u"/site/INDEX.HTM", u"htm"},
        {u"/site/index.html.en", u"html"},
        {u"/site/index.php.de-at", u"php"},
        {u"/site/notes.en", u"en"},
        {u"C:\\site\\page.shtml", u"shtml"},
        {u"http://example.com/a/page.php?x=1.txt#y.z", u"php"},
        {u"/site/folder.d/README", u""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(previewExtension(QString::fromUtf16(row.name)), QString::fromUtf16(row.extension))
            << QString::fromUtf16(row.name).toStdString();
    // Case and the blanks around list entries are ignored.
    EXPECT_TRUE(extensionListed(u"HTML"_qs, u"htm, html ,php"_qs));
    EXPECT_FALSE(extensionListed(u"txt"_qs, u"htm,html"_qs));
    // An empty entry between two commas must not match a file without an extension.
    EXPECT_FALSE(extensionListed(QString(), u"htm,,html"_qs));
}

TEST(BrowserPolicy, AddressesAndNavigations)
{
    const QString list = u"htm,html"_qs;
    EXPECT_TRUE(canPreviewAddress(u"https://example.com/setup.exe"_qs, list)) << "web addresses always";
    EXPECT_TRUE(canPreviewAddress(u"/site/a.html"_qs, list));
    EXPECT_FALSE(canPreviewAddress(u"/site/a.txt"_qs, list));
    // A file address is judged by its extension like a plain path; only web addresses skip the
    // list.
    EXPECT_FALSE(canPreviewAddress(u"file:///site/a.pdf"_qs, list));
    EXPECT_FALSE(canPreviewAddress(u"C:\\site\\a.doc"_qs, list));

    // The one local file the panel may go to while a preview is shown.
    const QString copy = u"/tmp/q/~pyx_wb_page.html"_qs;
    EXPECT_TRUE(navigationAllowed(QUrl(u"https://example.com/"_qs), copy));
    EXPECT_TRUE(navigationAllowed(QUrl(u"about:blank"_qs), copy));
    EXPECT_TRUE(navigationAllowed(QUrl::fromLocalFile(copy), copy));
    QUrl place = QUrl::fromLocalFile(copy);
    place.setFragment(u"part"_qs);
    EXPECT_TRUE(navigationAllowed(place, copy)) << "a place inside the copy";
    EXPECT_FALSE(navigationAllowed(QUrl::fromLocalFile(u"/etc/passwd"_qs), copy));
    // The path leads to another file in the folder of the copy, so being in the same folder is not
    // enough.
    EXPECT_FALSE(navigationAllowed(QUrl::fromLocalFile(u"/tmp/q/../q/other.html"_qs), copy));
    // QUrl lowers the case of the scheme, so this counts as a local file. Its name is the copy's
    // without the final "l", which shows that the whole path has to match.
    EXPECT_FALSE(navigationAllowed(QUrl(u"FILE:///tmp/q/~pyx_wb_page.htm"_qs), copy));
    EXPECT_FALSE(navigationAllowed(QUrl::fromLocalFile(copy), QString())) << "no preview: no local file at all";

    EXPECT_EQ(addressToUrl(u"/site/a b.html"_qs), QUrl::fromLocalFile(u"/site/a b.html"_qs));
    // Blanks around the address are trimmed, and an address without a scheme gets http.
    EXPECT_EQ(addressToUrl(u" example.com/x "_qs), QUrl(u"http://example.com/x"_qs));
}

// Each test starts with a fresh form whose browser has not been made, as nothing here shows the
// panel.
class BrowserPanelTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        prg->ifc->flags1 &= ~0x100000u;
        ASSERT_TRUE(buildForm());
        form->idlePass();
    }
    WebBrowserPanel &browser() { return form->webBrowserPanel(); }
};

TEST_F(BrowserPanelTest, WhichDocumentsCanBePreviewed)
{
    prg->cfg->browserPreviewExtensions.setQString(u"htm,html"_qs);
    fileinfoclass *text = openText(u"notes.txt"_qs, "plain\n");
    const uint32_t flags = WebBrowserPanel::kByExtension | WebBrowserPanel::kNeedsLines;
    EXPECT_FALSE(browser().canPreviewDocument(text, flags));
    // The list is read at each call, so the same open document passes without being reopened.
    prg->cfg->browserPreviewExtensions.setQString(u"htm,html,txt"_qs);
    EXPECT_TRUE(browser().canPreviewDocument(text, flags));
    fileinfoclass *page = openText(u"page.HTML"_qs, "<p>x</p>\n");
    EXPECT_TRUE(browser().canPreviewDocument(page, flags));

    // A new document has no path and so no extension, yet the extension rule lets it through.
    trigger(cmd::FileNew);
    fileinfoclass *untitled = form->getCurrentFileInfo();
    ASSERT_NE(untitled, nullptr);
    ASSERT_FALSE(untitled->hasDiskFile);
    EXPECT_TRUE(browser().canPreviewDocument(untitled, WebBrowserPanel::kByExtension)) << "no file: always";
}

TEST_F(BrowserPanelTest, NothingOfTheBrowserBeforeItsPanelIsShown)
{
    EXPECT_EQ(browser().webBrowser(), nullptr);
    EXPECT_TRUE(browser().dock()->isHidden());
    EXPECT_EQ(browser().refreshTimer(), nullptr);
    // Refresh, Stop and a preview before the browser exists do nothing.
    trigger(cmd::WBRefreshBtn);
    // False reports that there was nothing to refresh. The next line makes sure that asking did
    // not create the browser.
    EXPECT_FALSE(browser().autoRefreshPreview(1));
    EXPECT_EQ(browser().webBrowser(), nullptr);
    EXPECT_TRUE(form->commands().isBound(cmd::ResultsPopupOpenLinkInBrowser));
    // The options menu reads its check marks from the settings.
    prg->ifc->flags2 |= 0x40000 | 0x80000;
    // Settings are changed directly, with the form already built, so the check marks can be right
    // only if the menu reads them as it opens.
    prg->ifc->flags5 &= ~0x800u;
    emit form->commands().menu(cmd::WBOptionsPopup)->aboutToShow();
    EXPECT_TRUE(form->commands().action(cmd::WBOptionsPreview)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::WBOptionsBrowse)->isChecked());
    EXPECT_TRUE(form->commands().action(cmd::WBOptionsAutoRefresh)->isChecked());
    EXPECT_TRUE(form->commands().action(cmd::WBOptionsPathMappingInternalLinks)->isChecked());
    EXPECT_FALSE(form->commands().action(cmd::WBOptionsPathMappingNavUrl)->isChecked());
    // The command flips the setting itself: bit 0x80000, set above, is clear afterwards.
    trigger(cmd::WBOptionsAutoRefresh);
    EXPECT_FALSE(prg->ifc->flags2 & 0x80000);
}

TEST_F(BrowserPanelTest, ClearingTheHistory)
{
    // The history is held twice, in the settings and in the address box. Both are filled here so
    // that the command has to empty both.
    prg->ifc->webBrowserAddresses.addStringEx2(u"https://example.com/", nullptr, 0);
    browser().addressBox()->addItem(u"https://example.com/"_qs);
    trigger(cmd::WBOptionsClearHistory);
    EXPECT_EQ(prg->ifc->webBrowserAddresses.count(), 0);
    EXPECT_EQ(browser().addressBox()->count(), 0);
    EXPECT_EQ(status(), u"Cleared integrated web browser history."_qs);
}

TEST(WebSandbox, OnUnlessTheMachineOrTheEnvironmentSaysOtherwise)
{
    // The environment belongs to the whole process, so both variables are remembered here and put
    // back at the end for later tests.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const bool disabled = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    if (::geteuid() == 0) {
        EXPECT_FALSE(webmodule::sandboxAvailable()) << "Chromium's sandbox refuses root";
    }
    // Starts from an unset variable, so that finding it set later can only be the work of
    // configureSandbox().
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // With --no-sandbox already given, the function leaves the variable alone and returns false.
    EXPECT_FALSE(webmodule::configureSandbox()) << "the environment says what to do";
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // The outcome depends on the machine, so it is compared with what sandboxAvailable() says.
    // With a sandbox, the call returns false and the variable stays unset; without one, it returns
    // true and the variable is set.
    const bool available = webmodule::sandboxAvailable();
    EXPECT_EQ(webmodule::configureSandbox(), !available);
    EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), !available);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (disabled)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

TEST(RefreshTimerHold, StopsTheTimerAndRestoresItsState)
{
    QTimer running;
    // The interval is far longer than the test, so the timer cannot fire in between.
    running.start(10000);
    QTimer stopped;
    {
        const RefreshTimerHold a(&running);
        const RefreshTimerHold b(&stopped);
        // A null timer is accepted, as the panel has none before its browser exists.
        const RefreshTimerHold none(nullptr);
        EXPECT_FALSE(running.isActive());
    }
    // The holds end with the block above. Only a timer that was running is started again; the
    // stopped one stays stopped.
    EXPECT_TRUE(running.isActive());
    EXPECT_FALSE(stopped.isActive());
}

} // namespace
