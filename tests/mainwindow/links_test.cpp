// The Links tab on real widgets with the real engine: Check Links against a
// server on 127.0.0.1 with progress arriving over the command window's
// channel, stop in the middle, the list's filter, sort and columns, copying
// links, finding a link in the document, the exports compared byte for
// byte with fixtures, and the tab's layout and height before a validation.
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "core/windows/tpyxeditormessagewindow.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linklistmodel.h"
#include "documents/schemes/parserclass.h"
#include "documents/tabinfoclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "http_test_server.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/filechoosers.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewsettings.h"
#include "formfixture.h"
#include "recording_responder.h"
#include "support/filestorew.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>
#include "tools/tjyxtipform.h"

#include <algorithm>

namespace id = qx::engine::id;

namespace {

// Chooses the answer from the request target alone. "/ok" and "/fail" are exact matches, while
// "/missing" has no branch of its own and falls through to the 404 at the end, as would a mistyped
// target.
void siteAnswer(const qxtest::HttpRequest &req, qxtest::HttpConnection &c)
{
    const std::string &t = req.target;
    if (t == "/ok")
        return c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>ok</p>");
    if (t == "/fail")
        return c.respond(500, "Internal Server Error", {{"Content-Type", "text/plain"}}, "boom");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test:
    // "/silent0" to "/silent7" all land here. The connection is held for 120 seconds with nothing
    // sent, longer than the 60 seconds StopInTheMiddle waits, so a check that completes there was
    // not ended by the server.
    if (t.rfind("/silent", 0) == 0) {
        c.sleepMs(120000);
        return c.close();
    }
    c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "none");
}

// Builds a whole form per test and keeps shortcuts into it. The engine (pyx) and the settings
// (prg) are globals shared with it, so SetUp and TearDown put back the link counters and flags the
// tests change.
class LinksTabTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        ASSERT_TRUE(buildForm());
        // The fixture owns this window because it has no parent. It exists before the first idle
        // pass and outlives the form, so progress can be received for as long as a form is there
        // to show it.
        channel = std::make_unique<TPYXEditorMessageWindow>(nullptr);
        form->idlePass();
        results = &form->resultsWindow();
        links = &form->linksTab();
        // With the bit cleared, a long list brings up no tips window.
        // OnlyBadLinksAbove500SortAndColumns sets it again for itself.
        prg->ifc->tipFlags &= ~LinksTab::kTipManyLinks;
        pyx.PYXSetInteger3(id::kLinksToCheck, 0);
    }
    void TearDown() override
    {
        // The order matters: ask for the abort, wait until no check is running, and only then
        // clear the mark and the queue count and destroy the widgets. StopInTheMiddle ends with a
        // check just started, so this wait has real work to do.
        pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1);
        // An EXPECT, not an ASSERT: after a timeout the cleanup below must still run. qWaitFor
        // processes events while it polls, so the running checks can report their end.
        EXPECT_TRUE(QTest::qWaitFor([] { return pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) <= 0; }, 30000));
        pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted, 0);
        pyx.PYXSetInteger3(id::kLinksToCheck, 0);
        // From here on, results and links dangle, since both point into the form. The form goes
        // before the channel and before the base class cleans up.
        form.reset();
        channel.reset();
        FormTest::TearDown();
    }
    fileinfoclass *open(const QString &name, const QByteArray &text) { return openText(name, text); }
    // The page is made active first, then the results window is updated for the current document,
    // so tests must bring the right document to the front before calling this.
    void showLinks()
    {
        results->setActivePage(ResultsWindow::kLinks);
        form->updateResultsWindow(form->getCurrentFileInfo(), 0x2);
    }
    // Runs idle passes until the status bar says the check completed.
    bool waitForCompletion(int ms)
    {
        // Each poll runs an idle pass itself, since the test has no normal event loop to do so.
        // Only the status text is compared, so a text left from an earlier check would end the
        // wait at once; a test that waits again must see another status in between.
        return QTest::qWaitFor(
            [this] {
                form->idlePass();
                return status() == u"Checking links... completed."_qs;
            },
            ms);
    }
    // Finds a row by its absolute address because the sorting moves rows about. With repeated
    // links it gives the first one in the current order, and -1 when there is none.
    int rowOf(const QString &absolute) const
    {
        for (int r = 0; r < links->model()->rowCount(); ++r)
            if (links->model()->row(r).texts[linklist::kAbsolute] == absolute)
                return r;
        return -1;
    }
    // Looks the tab up through its sheet, so the result does not depend on the order of the tabs.
    QIcon linksTabIcon() const
    {
        return form->ResultsPageControl->tabIcon(form->ResultsPageControl->indexOf(results->sheet(ResultsWindow::kLinks)));
    }

    std::unique_ptr<TPYXEditorMessageWindow> channel;
    // Both pointers are borrowed from the form and are valid only between SetUp and the form's
    // reset in TearDown.
    ResultsWindow *results = nullptr;
    LinksTab *links = nullptr;
};

QByteArray pageOf(const std::vector<std::string> &hrefs)
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n<p id=\"here\">\n";
    for (const std::string &h : hrefs)
        page += "<a href=\"" + h + "\">x</a>\n";
    page += "</body></html>\n";
    return QByteArray::fromStdString(page);
}

} // namespace

TEST_F(LinksTabTest, CheckLinksUpdatesTheTabFromTheEnginesProgress)
{
    qxtest::HttpTestServer server(siteAnswer);
    ASSERT_TRUE(server.listening());
    // The same port asked for over https. The table below expects this link to end as a bad one,
    // like the 404 and the 500.
    const std::string tls = "https://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    open(u"site.html"_qs, pageOf({server.url("/ok"), server.url("/missing"), server.url("/fail"), tls, "#here"}));
    trigger(cmd::ToolsValidate);
    showLinks();
    ASSERT_EQ(links->model()->rowCount(), 5);
    EXPECT_EQ(links->linkLabel()->text(), QString()) << "no link is selected yet";
    const QString ok = QString::fromStdString(server.url("/ok"));
    // Validation only lists web links; until Check Links runs, their status and size are
    // placeholders.
    EXPECT_EQ(links->model()->row(rowOf(ok)).texts[linklist::kStatus], u"[not checked]"_qs);
    EXPECT_EQ(links->model()->row(rowOf(ok)).texts[linklist::kBytes], u"-"_qs);
    EXPECT_TRUE(form->commands().action(cmd::LinksPlayBtn)->isEnabled());

    trigger(cmd::LinksPlayBtn);
    ASSERT_TRUE(waitForCompletion(90000)) << status().toStdString();
    EXPECT_FALSE(form->commands().action(cmd::LinksStopBtn)->isEnabled());
    EXPECT_TRUE(form->commands().action(cmd::LinksPlayBtn)->isEnabled());
    struct Row {
        std::string url;
        const char *statusPrefix;
        int image;
    };
    // The image number tells good from bad: 3 for the link that answered 200, 0 for the others.
    // For the https link the status wording is left open; what counts is that it is no longer
    // "[not checked]" and has the bad image.
    const Row rows[] = {{server.url("/ok"), "200", 3}, {server.url("/missing"), "404", 0}, {server.url("/fail"), "500", 0},
                        {tls, "", 0}};
    for (const Row &row : rows) {
        const int r = rowOf(QString::fromStdString(row.url));
        // The row is asserted before it is used, since rowOf may return -1.
        ASSERT_GE(r, 0) << row.url;
        const linklist::Row &shown = links->model()->row(r);
        EXPECT_TRUE(shown.texts[linklist::kStatus].startsWith(QString::fromUtf8(row.statusPrefix))) << row.url << " "
                                                                                            << shown.texts[3].toStdString();
        EXPECT_NE(shown.texts[linklist::kStatus], u"[not checked]"_qs) << row.url;
        EXPECT_EQ(shown.image, row.image) << row.url;
    }
    EXPECT_EQ(links->model()->row(0).image, 0) << "bad links first (Status, ascending)";
    // QIcon has no comparison operator; equal cache keys mean that both share the same icon data.
    EXPECT_EQ(linksTabIcon().cacheKey(), results->images().value(0).cacheKey()) << "the bad-link image";

    // Selecting a link shows it in the panel and the summary.
    links->list()->setCurrentIndex(links->model()->index(rowOf(ok), 0));
    EXPECT_EQ(links->linkLabel()->text(), ok);
    // The bad ones are "/missing", "/fail" and the https link, the good ones "/ok" and "#here",
    // which needs no server: 3 + 2 = 5.
    EXPECT_EQ(status(), u"3 bad links, 0 warning links, 2 good links, 0 links not checked, 5 total links."_qs);

    // A second Check Links while nothing is left to check starts nothing.
    trigger(cmd::LinksPlayBtn);
    // Read straight after the command, without a wait: all five links have a result by now, so no
    // job may have been started.
    EXPECT_EQ(pyx.PYXGetInteger3EZ(id::kLinkChecksRunning), 0);
}

TEST_F(LinksTabTest, LinkCheckOnlyModeChecksTheLinksOnTheLinksTab)
{
    qxtest::HttpTestServer server(siteAnswer);
    ASSERT_TRUE(server.listening());
    open(u"only.html"_qs, pageOf({server.url("/ok"), server.url("/missing")}));
    // Begins on another page, so that the switch to the Links page seen below must come from the
    // command.
    results->setActivePage(ResultsWindow::kMain);
    QMenu *menu = form->commands().menu(cmd::ValidateMenu);
    // Emitting the signal runs what opening the menu would run, without putting it on screen. The
    // actions are read only afterwards.
    emit menu->aboutToShow();
    QAction *only = nullptr;
    for (QAction *a : menu->actions()) {
        // The mode is recognised by the number stored with the action, so the test does not depend
        // on the menu's wording.
        if (a->property("validationMode").isValid() && a->property("validationMode").toInt() == -2)
            only = a;
    }
    ASSERT_TRUE(only) << "the engine offers the mode";
    // Neither Validate nor Check Links was triggered before this. The one command has to list the
    // links, bring their page forward and check them.
    only->trigger();
    EXPECT_EQ(results->activePage(), ResultsWindow::kLinks);
    ASSERT_TRUE(waitForCompletion(90000)) << status().toStdString();
    const int r = rowOf(QString::fromStdString(server.url("/ok")));
    ASSERT_GE(r, 0);
    EXPECT_TRUE(links->model()->row(r).texts[linklist::kStatus].startsWith(u"200"_qs))
        << links->model()->row(r).texts[linklist::kStatus].toStdString();
}

TEST_F(LinksTabTest, OpenLinkInEditorFetchesWebLinksAndOpensLocalFiles)
{
    qxtest::HttpTestServer server(siteAnswer);
    ASSERT_TRUE(server.listening());
    // On disk the name has a blank, while the page below links to "a+b.html"; no file of that
    // second name is written.
    const QString local = writeFile(u"a b.html"_qs, "<p>local</p>\n");
    fileinfoclass *page = open(u"open.html"_qs, pageOf({server.url("/ok"), "a+b.html"}));
    trigger(cmd::ToolsValidate);
    showLinks();
    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself goes on. It also
    // requires the lambda to return void.
    const auto openRow = [&](int r) {
        ASSERT_GE(r, 0);
        links->list()->setCurrentIndex(links->model()->index(r, 0));
        trigger(cmd::ResultsPopupOpenLinkInEditor);
    };
    const QString web = QString::fromStdString(server.url("/ok"));
    openRow(rowOf(web));
    // The fetch finishes later, so wait until another document is in front and carries its web
    // request. Both parts are needed: page stays current until then, and webRequest is
    // dereferenced below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->getCurrentFileInfo() != page && form->getCurrentFileInfo()->webRequest; }, 30000));
    fileinfoclass *fetched = form->getCurrentFileInfo();
    EXPECT_EQ(fetched->document->text(), u"<p>ok</p>"_qs);
    EXPECT_EQ(fetched->webRequest->url.toQString(), web);

    // A "+" in a local link is a blank when such a file exists.
    form->LMDTabControl1->setCurrentIndex(getTabIndexOfFileInfo(form->LMDTabControl1, page));
    showLinks();
    int r = -1;
    // Searches by the link as written, because the absolute form of a local link depends on the
    // temporary folder.
    for (int i = 0; i < links->model()->rowCount(); ++i)
        if (links->model()->row(i).texts[linklist::kLink] == u"a+b.html"_qs)
            r = i;
    openRow(r);
    // No wait here, unlike the web link: a local file must be open as soon as the command returns.
    EXPECT_EQ(form->getCurrentFileInfo()->path.toQString(), local);
}

TEST_F(LinksTabTest, LinkCommandsCarryTheirHints)
{
    const struct {
        const char *command;
        const char *hint;
    } rows[] = {
        {cmd::LinksPlayBtn, "Check document links (must first validate document for links to be extracted)."},
        {cmd::LinksStopBtn, "Stop checking links (abort any link checking in progress)."},
        {cmd::LinksNetworkOptionsBtn, "Specify link checking options and link filters."},
        {cmd::LinksHelpBtn, "Link checker help"},
        {cmd::ResultsPopupResetLinkCache, "Causes all links to be rechecked at the next link check."},
    };
    // Each text is expected twice, in the status bar tip and in the tooltip.
    for (const auto &row : rows) {
        QAction *action = form->commands().action(row.command);
        EXPECT_EQ(action->statusTip().toStdString(), row.hint) << row.command;
        EXPECT_EQ(action->toolTip().toStdString(), row.hint) << row.command;
    }
}

TEST_F(LinksTabTest, StopInTheMiddle)
{
    qxtest::HttpTestServer server(siteAnswer);
    ASSERT_TRUE(server.listening());
    std::vector<std::string> hrefs;
    // Eight different addresses, none of which gets an answer, so the job is still busy when the
    // stop arrives.
    for (int i = 0; i < 8; ++i)
        hrefs.push_back(server.url("/silent" + std::to_string(i)));
    fileinfoclass *doc = open(u"slow.html"_qs, pageOf(hrefs));
    trigger(cmd::ToolsValidate);
    showLinks();
    trigger(cmd::LinksPlayBtn);
    // Checks start some time after the command. Stopping before one is running would not test a
    // stop in the middle.
    ASSERT_TRUE(QTest::qWaitFor([] { return pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) > 0; }, 30000));
    // The wait above runs no idle pass, so the buttons are refreshed by hand before they are
    // looked at.
    links->updateLinkCheckButtons();
    EXPECT_TRUE(form->commands().action(cmd::LinksStopBtn)->isEnabled());
    EXPECT_FALSE(form->commands().action(cmd::LinksPlayBtn)->isEnabled()) << "no second job while one runs";

    trigger(cmd::LinksStopBtn);
    // Read at once, before events are processed, because the completion text replaces this one. It
    // also ensures that the wait below cannot succeed on an old text.
    EXPECT_EQ(status(), u"Stopping link check... please wait..."_qs);
    EXPECT_TRUE(doc->linkCheckSuppressed) << "an automatic check will not start by itself";
    ASSERT_TRUE(waitForCompletion(60000)) << status().toStdString();
    // The result 2 stands for an automatic start that was turned down. The mark holds back only
    // automatic checks; the button further down still starts one.
    EXPECT_EQ(links->startLinkCheck(LinksTab::kAutomatic), 2) << "the document is marked";
    for (int r = 0; r < links->model()->rowCount(); ++r)
        EXPECT_NE(links->model()->row(r).texts[linklist::kStatus], u"Timed Out"_qs) << "stopped before any timed out";

    // Check Links after a stop queues the links again.
    ASSERT_GT(pyx.PYXGetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted), 0);
    // Two flags are involved: the request to abort, which the test withdraws here, and the mark
    // that a check was aborted, which Check Links has to clear itself, as the next check shows.
    pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 0);
    trigger(cmd::LinksPlayBtn);
    EXPECT_EQ(pyx.PYXGetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted), 0);
    // The test ends with links queued and a new job under way; TearDown stops it.
    EXPECT_TRUE(doc->links->items[0]->link->flags & EditorLinkStore_Main::kQueued);
}

TEST_F(LinksTabTest, OnlyBadLinksAbove500SortAndColumns)
{
    // Local links carry their status from the validation: "#here" good,
    // "#nowhere" bad. Above 500 links the tips window explains the choice.
    prg->ifc->tipFlags |= LinksTab::kTipManyLinks;
    // The limit is exclusive: with 500 links all stay listed, with 501 only the single bad one is
    // left. The smaller page must come first, because the tips window is not reset in between and
    // must still be absent after it.
    for (const int total : {500, 501}) {
        // total - 1 good links plus one bad link inserted at index 3 make exactly total. The order
        // column counts from 1, so the bad link is "4".
        std::vector<std::string> hrefs(size_t(total - 1), "#here");
        hrefs.insert(hrefs.begin() + 3, "#nowhere");
        open(QStringLiteral("many%1.html").arg(total), pageOf(hrefs));
        trigger(cmd::ToolsValidate);
        prg->ifc->flags4 |= LinksTab::kOnlyBadOver500;
        showLinks();
        EXPECT_EQ(links->model()->rowCount(), total == 501 ? 1 : 500) << total;
        EXPECT_EQ(bool(JyxTipForm), total == 501) << total;
        // The filter is applied when the list is shown, not when the page is validated: clearing
        // the flag and showing again brings all links back without a new validation.
        prg->ifc->flags4 &= ~LinksTab::kOnlyBadOver500;
        showLinks();
        EXPECT_EQ(links->model()->rowCount(), total) << total;
    }
    ASSERT_TRUE(JyxTipForm);
    EXPECT_TRUE(JyxTipForm->text.contains(u"more than 500 links"_qs));
    EXPECT_TRUE(JyxTipForm->isVisible() && !JyxTipForm->isModal());

    // Status ascending (the initial state) shows the bad link first; one
    // click shows the good ones first; two bad links would keep their order.
    EXPECT_EQ(links->model()->row(0).texts[linklist::kOrder], u"4"_qs);
    // From here on, the document in front is the one with 501 links, unfiltered.
    QHeaderView *header = links->list()->header();
    // Emitting the signal stands in for a click on the column's header.
    emit header->sectionClicked(linklist::kStatus);
    EXPECT_EQ(links->model()->row(0).texts[linklist::kOrder], u"1"_qs);
    // Descending is not the ascending list reversed: that would put link 501 on top. Links of
    // equal status keep their document order, so the rows run 1, 2, 3, 5 to 501, and then 4.
    EXPECT_EQ(links->model()->row(links->model()->rowCount() - 1).texts[linklist::kOrder], u"4"_qs);
    emit header->sectionClicked(linklist::kStatus);
    EXPECT_EQ(links->model()->row(0).texts[linklist::kOrder], u"4"_qs);

    // Columns: the user's width 0 unchecks a column; Default hides
    // Content-Type, All shows it.
    EXPECT_EQ(links->list()->columnWidth(linklist::kComment), 0) << "no link has a comment";
    // A column's width is what says whether it is shown, and the menu takes its check marks from
    // the widths each time it opens.
    links->list()->setColumnWidth(linklist::kType, 0);
    emit form->commands().menu(cmd::ResultsPopupLinksColumns)->aboutToShow();
    EXPECT_FALSE(form->commands().action(cmd::LinksColumnsType)->isChecked());
    // Default also brings back the Type column that was just set to width 0.
    trigger(cmd::LinksColumnsDefault);
    EXPECT_GT(links->list()->columnWidth(linklist::kType), 0);
    EXPECT_EQ(links->list()->columnWidth(linklist::kContentType), 0);
    trigger(cmd::LinksColumnsAll);
    EXPECT_GT(links->list()->columnWidth(linklist::kContentType), 0);
    // A single column's command is a toggle. All has just made Bytes visible, so triggering it
    // once hides it.
    trigger(cmd::LinksColumnsBytes);
    EXPECT_EQ(links->list()->columnWidth(linklist::kBytes), 0);
}

// Choosing a tab keeps the results window's height, before a validation
// and after; before one, the Links tab keeps its layout: the link panel on
// top, the buttons right below it, the placeholder beside them where the
// list goes.
TEST_F(LinksTabTest, TabsKeepTheResultsHeightAndTheEmptyLinksTabItsLayout)
{
    // Forty rows want more height than the minimum set below, so a page that made the panel fit
    // its contents would be noticed.
    open(u"links.html"_qs, pageOf(std::vector<std::string>(40, "#here")));
    form->resize(1240, 600);
    form->show();
    // Sizes and positions can be relied on only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    ViewSettings &views = form->views();
    // Close the results window, store the wanted height, then open it again: the height is taken
    // up on opening, as the ASSERT below confirms.
    views.showResultsWindow(0, false);
    prg->ifc->resultsPanelHeight = ViewSettings::kMinResultsHeight;
    views.showResultsWindow(1, false);
    QApplication::processEvents();
    const int height = form->ResultsPanel->height();
    ASSERT_EQ(height, ViewSettings::kMinResultsHeight);

    // Does what showLinks does, for any page, and then lets the layout settle so that the heights
    // can be compared.
    const auto choose = [&](ResultsWindow::Page page) {
        results->setActivePage(page);
        form->updateResultsWindow(form->getCurrentFileInfo(), 0x2);
        // Twice: what the first pass queued runs in the second.
        QApplication::processEvents();
        QApplication::processEvents();
    };
    choose(ResultsWindow::kLinks);
    EXPECT_EQ(form->ResultsPanel->height(), height) << "the Links tab before a validation";

    QWidget *sheet = results->sheet(ResultsWindow::kLinks);
    // findChild goes by object name and gives null when there is none, hence the ASSERT below
    // before the pointers are used.
    auto *panel = sheet->findChild<QWidget *>(u"LinksPanel"_qs);
    auto *bar = sheet->findChild<QToolBar *>(u"ResultsLinksToolbar"_qs);
    auto *list = sheet->findChild<QTreeView *>(u"LinksListView"_qs);
    QLabel *placeholder = form->MessagesPanel;
    ASSERT_TRUE(panel && bar && list);
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(placeholder->isVisible());
    // More than a check of the layout: mapTo in inSheet needs the sheet to be an ancestor of the
    // widget it is given.
    ASSERT_EQ(placeholder->parentWidget(), sheet);
    // Brings all the rectangles into the sheet's coordinates; widgets with different parents could
    // not be compared otherwise.
    const auto inSheet = [&](QWidget *w) { return QRect(w->mapTo(sheet, QPoint(0, 0)), w->size()); };
    // The few pixels allowed here and in the next check leave room for margins and spacing.
    EXPECT_LE(inSheet(panel).top(), 4) << "the link panel stands on top";
    EXPECT_LE(inSheet(bar).top(), inSheet(panel).bottom() + 8) << "the buttons come right below it";
    EXPECT_EQ(inSheet(placeholder).top(), inSheet(bar).top()) << "the placeholder takes the list's place";
    EXPECT_GE(inSheet(placeholder).left(), inSheet(bar).right()) << "beside the buttons";

    choose(ResultsWindow::kMain);
    EXPECT_EQ(form->ResultsPanel->height(), height);
    trigger(cmd::ToolsValidate);
    // Goes to Links twice, once from the main page and once from Errors, and ends there, so that
    // the visibility checks below look at the page in front.
    for (ResultsWindow::Page page : {ResultsWindow::kLinks, ResultsWindow::kErrors, ResultsWindow::kLinks}) {
        choose(page);
        EXPECT_EQ(form->ResultsPanel->height(), height) << "page " << int(page) << " after the validation";
    }
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(prg->ifc->resultsPanelHeight, height) << "kept for the next start";
}

TEST_F(LinksTabTest, CopyAndFindLinks)
{
    // The first and third links are the same, with "c.html" between them. "&amp;" is how the
    // source writes a plain "&".
    fileinfoclass *doc = open(u"copy.html"_qs, pageOf({"a%20b.html?x=1&amp;y=2", "c.html", "a%20b.html?x=1&amp;y=2"}));
    // The base is pinned and set before validating, so relative links resolve against this address
    // and not against the place of the temporary file.
    doc->flags |= fileinfoclass::kBaseLocationPinned;
    doc->baseLocation.setString(u"http://www.example.com/d/");
    trigger(cmd::ToolsValidate);
    showLinks();
    ASSERT_EQ(links->model()->rowCount(), 3);
    QGuiApplication::clipboard()->setText(u"before"_qs);
    // With nothing selected the command must only report it, leaving the clipboard as it was.
    links->list()->clearSelection();
    trigger(cmd::ResultsPopupCopyLinkToClipboard);
    EXPECT_EQ(status(), u"Couldn't copy any links."_qs);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_qs);
    links->list()->selectAll();
    trigger(cmd::ResultsPopupCopyLinkToClipboard);
    const QStringList copied = QGuiApplication::clipboard()->text().split(u"\r\n"_qs);
    // Exactly three parts: repeated links are not merged, and there is no CR LF after the last
    // one, which would add an empty fourth part.
    ASSERT_EQ(copied.size(), 3);
    // The copied form is resolved and readable: "a%20b.html?x=1&amp;y=2" gets the base in front,
    // "%20" becomes a blank and "&amp;" becomes "&".
    EXPECT_TRUE(copied.contains(u"http://www.example.com/d/a b.html?x=1&y=2"_qs)) << copied.join(u'|').toStdString();

    // Double-click finds the link as written, then its next occurrence.
    form->LMDEdit1->setFocus();
    // Picks one of the two equal links however the list is sorted: "c.html" occurs only once, so
    // if it is in row 0, row 1 must hold one of them.
    const int r = links->model()->row(0).texts[linklist::kLink] == u"c.html"_qs ? 1 : 0;
    links->list()->setCurrentIndex(links->model()->index(r, 0));
    int line = -1, index = -1;
    links->findSelectedLinkInDocument();
    form->LMDEdit1->getCursorPosition(&line, &index);
    const int first = line;
    // The second call continues from where the first left the cursor, so it has to reach the other
    // occurrence.
    links->findSelectedLinkInDocument();
    form->LMDEdit1->getCursorPosition(&line, &index);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(line, 5);
}

TEST_F(LinksTabTest, ExportsMatchTheFixturesByteForByte)
{
    // Double quotes occur as "%22" in a query, bare in a single-quoted href, and in the comment
    // added below; these are the hard cases for the CSV export.
    fileinfoclass *doc = open(u"export.html"_qs,
                              "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
                              "<base href=\"http://www.example.com/\"></head><body>\n"
                              "<p id=\"here\"><a href=\"#here\">1</a> <a href=\"#nowhere\">2</a>\n"
                              "<a href=\"http://www.example.com/q?a=%22x%22\">3</a>\n"
                              "<a href=\"#gone\">4</a> <a href=\"javascript:void(0)\">5</a> <a href='x\"y.html'>6</a>\n"
                              "<img src=\"http://www.example.com/i.png\">\n</body></html>\n");
    trigger(cmd::ToolsValidate);
    // Fills doc->links without showing the Links page, so that its items can be changed by hand. A
    // negative result means failure.
    ASSERT_GE(doc->loadResultsFromEngine(1), 0);
    // A comment with a double quote and a size, as a check would leave them.
    EditorLinkStore_Main *quoted = doc->links->items[3]->link;
    quoted->setComment(std::make_unique<StrStoreW>(u"say \"hi\""));
    quoted->bytes = 1234;
    // The content type is interned in this document's own table, not kept as a separate string for
    // the link.
    quoted->contentType = EditorLinkStoreSupport::intern(doc->linkSupport->contentTypes, u"text/html");
    // The exports name the document, and the temporary path differs between runs, so a fixed path
    // replaces it. This comes after validating, as no file exists under that name.
    doc->path.setString(u"/fixtures/export.html");

    struct Row {
        const char *command;
        const char *fixture;
    };
    const Row rows[] = {{cmd::ResultsPopupExportLinksAll, "links_all.txt"},
                        {cmd::ResultsPopupExportLinksBad, "links_bad.txt"},
                        {cmd::ResultsPopupExportLinksCSVAll, "links_all.csv"}};
    for (const Row &row : rows) {
        // Each export brings its own new tab to the front, so the source document has to be chosen
        // again before the next command.
        form->LMDTabControl1->setCurrentIndex(getTabIndexOfFileInfo(form->LMDTabControl1, doc));
        const int before = int(prg->vol->openDocuments.inarray);
        trigger(row.command);
        ASSERT_EQ(int(prg->vol->openDocuments.inarray), before + 1) << row.fixture;
        // New documents are appended, so the old count is the index of the new one.
        fileinfoclass *target = prg->vol->openDocuments.items[before];
        const QByteArray expected = readFile(qxtest::fixturePath(QString::fromUtf8(row.fixture)));
        EXPECT_EQ(target->document->text().toUtf8().toStdString(), expected.toStdString()) << row.fixture;
        // Setting this variable prints each export to stderr between markers, to compare with its
        // fixture; the checks stay the same.
        if (qEnvironmentVariableIsSet("QX_SHOW_EXPORTS"))
            std::fprintf(stderr, "=== %s\n%s=== end\n", row.fixture, target->document->text().toUtf8().constData());
        // The exported text is the tab's starting state, so Undo must not be able to empty it.
        EXPECT_FALSE(target->document->canUndo()) << row.fixture;
    }

    // Messages as text on the clipboard: CR LF between entries.
    form->LMDTabControl1->setCurrentIndex(getTabIndexOfFileInfo(form->LMDTabControl1, doc));
    ASSERT_EQ(form->getCurrentFileInfo(), doc);
    trigger(cmd::ResultsPopupCopyToClipboard);
    const QString clip = QGuiApplication::clipboard()->text();
    // The line ends are mixed: the header entry ends in two bare LFs of its own, and the CR LF
    // after them is the separator before entry 1.
    EXPECT_TRUE(clip.startsWith(u"Validator message export for \"/fixtures/export.html\":\r\nGenerated by PYX Quillox "
                                u"Professional v17.04 (https://quillox.example/)\n\n\r\n1. "_qs))
        << clip.toStdString();
    // XML into a new tab named for saving, the engine's lines as they came;
    // Save As offers the proposed name, and a cancel leaves the tab open.
    QStringList offered;
    // Replaces the save dialog, notes what it was offered, and returns an empty choice, which
    // counts as a cancel.
    setSaveChooserForTests([&](QWidget *, const FileChooserRequest &request) {
        offered << request.title + u'|' + request.fileName;
        return FileChoice{};
    });
    // The hook holds a reference to the local list, so it must be removed however the test ends,
    // including by a failed ASSERT. Being declared after the list, the guard runs before the list
    // is destroyed.
    const auto chooser = qScopeGuard([] { setSaveChooserForTests({}); });
    form->LMDTabControl1->setCurrentIndex(getTabIndexOfFileInfo(form->LMDTabControl1, doc));
    const int before = int(prg->vol->openDocuments.inarray);
    trigger(cmd::ResultsPopupSaveToFileAsXML);
    EXPECT_EQ(offered, QStringList{u"Save As|messageexport.xml"_qs});
    ASSERT_EQ(int(prg->vol->openDocuments.inarray), before + 1);
    fileinfoclass *xml = prg->vol->openDocuments.items[before];
    EXPECT_EQ(xml->path.toQString(), u"messageexport.xml"_qs);
    EXPECT_FALSE(xml->hasDiskFile) << "untitled until saved";
    // Asks the engine again for the export of the same result and compares its first line with the
    // tab's.
    FileStoreW engineLines;
    ASSERT_GE(doc->copyEngineExportLines(&engineLines, doc->resultHandle, 1), 0);
    ASSERT_GT(engineLines.lines().inarray, 0u);
    EXPECT_EQ(xml->document->lineText(0), engineLines.lines().items[0]->toQString());
}

TEST_F(LinksTabTest, PagesThatRepeatALinkValidateWithoutABox)
{
    // The checker's queue meets the same address again: twice as written, a
    // relative and an absolute form, two fragments of one page, links it
    // does not check, and (after a check) links it checked already. Each
    // validation shows the links of the document validated, and no box.
    qxtest::HttpTestServer server(siteAnswer);
    ASSERT_TRUE(server.listening());
    const std::string base = server.url("/");
    std::vector<std::pair<QString, QByteArray>> pages = {
        {u"repeated.html"_qs, pageOf({base + "ok", base + "ok", base + "missing", base + "missing"})},
        {u"forms.html"_qs, pageOf({base + "ok", "http://127.0.0.1:" + std::to_string(server.port()) + "/./ok",
                                   base + "ok#a", base + "ok#b", "#here", "#here", "mailto:a@example.org",
                                   "mailto:a@example.org", "javascript:void(0)"})},
    };
    // With the base added, six links lead to one page: "ok" and "./ok" in absolute form, the same
    // two in relative form, and "ok" with the fragments "a" and "b".
    pages[1].second.replace("<head>", "<head><base href=\"" + QByteArray::fromStdString(base) + "\">");
    pages[1].second.replace("</body>", "<a href=\"ok\">r</a> <a href=\"./ok\">r</a></body>");

    auto validateAndShow = [&](fileinfoclass *doc, const std::string &name) {
        boxes.clear(); // opening may have reported the syntax schemes the tests do not load
        trigger(cmd::ToolsValidate);
        showLinks();
        // The message is evaluated only when the check fails, so boxes.last() is reached only when
        // there is a box.
        EXPECT_EQ(boxes.count(), 0) << name << ": " << boxes.last().content.toStdString();
        ASSERT_TRUE(doc->links) << name;
        ASSERT_GT(doc->links->inarray, 0u) << name;
        EXPECT_EQ(links->model()->rowCount(), int(doc->links->inarray)) << name;
        for (int r = 0; r < links->model()->rowCount(); ++r) {
            // Compares pointers, not texts: an equal address left in the list from the document
            // shown before would still be caught.
            const EditorLinkStore_Loc *shown = links->model()->row(r).occurrence;
            const auto *begin = doc->links->items, *end = begin + doc->links->inarray;
            EXPECT_NE(std::find(begin, end, shown), end) << name << ": row " << r << " is another document's link";
        }
    };
    // The last page opened stays in front, so Check Links and the repeated validation below work
    // on "forms.html".
    for (const auto &[name, text] : pages)
        validateAndShow(open(name, text), name.toStdString());

    // Checked links come back as cached on the next validation.
    trigger(cmd::LinksPlayBtn);
    ASSERT_TRUE(waitForCompletion(90000)) << status().toStdString();
    validateAndShow(form->getCurrentFileInfo(), "forms.html again");

    // Real pages repeat their links many times.
    for (const char *page : {"index.html", "tutorial/controlflow.html"}) {
        const QString path = u"/usr/share/doc/python3-doc/html/"_qs + QString::fromUtf8(page);
        // GTEST_SKIP returns and marks the whole test as skipped, although the parts above have
        // already run.
        if (!QFileInfo::exists(path))
            GTEST_SKIP() << "python3-doc is not installed";
        // Opened without validation, so the first one is the one in validateAndShow, after the
        // boxes were cleared.
        form->openFileWithFlags(path, -1, openflags::kNoValidation);
        form->idlePass();
        fileinfoclass *doc = form->getCurrentFileInfo();
        ASSERT_EQ(doc->path.toQString(), path);
        validateAndShow(doc, page);
    }
}
