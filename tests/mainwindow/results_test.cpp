// The results window and the validation commands on real widgets with the
// real engine: tabs and counts after validating, sorting by each column,
// selecting a message, next and previous message, the structure tab, the
// Open Documents list, Validate All with a failing run and the mode
// drop-down.
#include "core/updatecheck.h"
#include "core/globalconfigclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linklistmodel.h"
#include "documents/results/resultsort.h"
#include "documents/schemes/parserclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/validation/validationcommands.h"
#include "mainwindow/views/viewflags.h"
#include "formfixture.h"
#include "recording_responder.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

namespace {

// A page with errors and warnings on known lines.
constexpr const char *kPage = "<!DOCTYPE html>\n"
                              "<html lang=\"en\">\n"
                              "<head><title>t</title></head>\n"
                              "<body>\n"
                              "<p>one\n"
                              "<blink>two</blink>\n"
                              "<img src=\"a.png\">\n"
                              "<table><tr><td>x</td></tr></table>\n"
                              "<p align=\"center\">three</p>\n"
                              "</body>\n"
                              "</html>\n";

// Fails the engine run of every job whose number is in failingRuns.
PYXRunJobFn g_realRunJob = nullptr;
// Number of calls seen by countingRunJob since failRuns last reset it, so the first engine run
// after that is number 1.
int g_runs = 0;
// Run numbers, counted from 1, that are to fail. An empty list lets every run through to the
// engine.
std::vector<int> g_failingRuns;
// Takes the place of pyx.PYXRunJob once failRuns has installed it. The count goes up before the
// comparison, so with {2} the first call reaches the engine, the second returns -1 without
// reaching it, and the third is passed on again. g_realRunJob must be set by then, because the
// passed-on calls go through it.
int32_t countingRunJob(intptr_t window, int32_t configuration, int32_t job, int32_t options)
{
    ++g_runs;
    for (int n : g_failingRuns) {
        if (n == g_runs)
            return -1;
    }
    return g_realRunJob(window, configuration, job, options);
}

// Gives each test a built form with one idle pass behind it and a shortcut to its results window.
// Tests that need the engine to fail call failRuns, and TearDown puts the real function back, so
// the replacement does not reach the next test.
class ResultsWindowTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // therefore must not count on results or on the engine hook being set.
        ASSERT_TRUE(buildForm());
        // The idle pass opens the blank document, which a test's first open then replaces. That is
        // why tests can count exactly the documents they opened themselves.
        form->idlePass();
        // Borrowed from the form and valid only as long as the form lives.
        results = &form->resultsWindow();
        // Grouped, style and accessibility messages are listed on Main too.
        prg->ifc->flags2 |= 0x10 | 0x40 | 0x1000;
    }
    void TearDown() override
    {
        // Non-null only after failRuns. The real function is restored before the base class tears
        // down, so an engine call made from there cannot be counted or failed.
        if (g_realRunJob)
            pyx.PYXRunJob = g_realRunJob;
        g_realRunJob = nullptr;
        FormTest::TearDown();
    }
    // The untouched blank document of the first idle pass makes way.
    fileinfoclass *open(const QString &name, const QByteArray &text) { return openText(name, text); }
    // Looked up again at each call, so tests need not keep a view pointer across a change of the
    // window.
    QTreeView *mainList() const { return results->messageList(ResultsWindow::kMain); }
    // Goes from the page to its sheet and from there to the tab's index, so a test does not depend
    // on where the tab stands in the row.
    QString tabText(ResultsWindow::Page page) const
    {
        return form->ResultsPageControl->tabText(form->ResultsPageControl->indexOf(results->sheet(page)));
    }
    // Arms the failing runs and starts counting at zero, so runs made earlier in the test do not
    // matter. Call it at most once in a test: a second call would store countingRunJob itself as
    // the real function, and a passed-on run would then call itself without end.
    void failRuns(std::vector<int> runs)
    {
        g_realRunJob = pyx.PYXRunJob;
        g_runs = 0;
        g_failingRuns = std::move(runs);
        pyx.PYXRunJob = &countingRunJob;
    }

    ResultsWindow *results = nullptr;
};

} // namespace

// Walks one document through its three states: opened but not validated, validated by a click on
// the placeholder, and cleared again. The captions must follow, from plain to counted and back to
// plain.
TEST_F(ResultsWindowTest, PlaceholderValidatesAndTheTabsShowTheCounts)
{
    fileinfoclass *doc = open(u"page.html"_qs, kPage);
    form->updateResultsWindow(doc, 0x2);
    EXPECT_FALSE(form->MessagesPanel->isHidden());
    EXPECT_EQ(form->MessagesPanel->text(),
              u"You must first validate the document (F6 or click here) to see the messages."_qs);
    EXPECT_EQ(tabText(ResultsWindow::kErrors), u"Errors"_qs);

    QTest::mouseClick(form->MessagesPanel, Qt::LeftButton);
    // A handle of 0 or more means the document has a result. The counters read below depend on it,
    // hence the fatal check.
    ASSERT_GE(doc->resultHandle, 0) << "a click on the placeholder validates";
    EXPECT_TRUE(form->MessagesPanel->isHidden());
    ResultListModel *model = results->listModel(mainList());
    // Counters 21 and 22 are the figures behind the Errors and Warnings captions. They are read
    // after the click because the click is what validates.
    const int32_t errors = doc->counter(21);
    const int32_t warnings = doc->counter(22);
    EXPECT_GT(errors + warnings, 0);
    // Main's row count is compared with the sum of counters 1 to 4 and not with errors plus
    // warnings, since Main lists other kinds of message too.
    EXPECT_EQ(model->rowCount(), doc->counter(1) + doc->counter(2) + doc->counter(3) + doc->counter(4));
    // The tag names the document the rows came from. Later tests use it to tell whose messages a
    // list holds.
    EXPECT_EQ(model->tag(), doc);
    EXPECT_EQ(tabText(ResultsWindow::kErrors), u"Errors ("_qs + QString::number(errors) + u")"_qs);
    EXPECT_EQ(tabText(ResultsWindow::kWarnings), u"Warnings ("_qs + QString::number(warnings) + u")"_qs);
    EXPECT_TRUE(form->StatusTextStatusBarLabel->text().contains(u" warning"_qs));

    results->setActivePage(ResultsWindow::kErrors);
    EXPECT_EQ(results->listModel(results->messageList(ResultsWindow::kErrors))->rowCount(), errors);
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->data(model->index(r, 2), Qt::DisplayRole).toString();
        // Column 2 holds the message text, and a row without one would show as a blank line.
        EXPECT_FALSE(text.isEmpty());
    }

    // Cleared results bring the placeholder and the plain captions back.
    trigger(cmd::ResultsListClear);
    form->updateResultsWindow(doc, 0x2);
    // The Errors tab has been active since the check of its row count, so Main must come to the
    // front again before its placeholder is looked at.
    results->setActivePage(ResultsWindow::kMain);
    EXPECT_EQ(tabText(ResultsWindow::kErrors), u"Errors"_qs);
    EXPECT_FALSE(form->MessagesPanel->isHidden());
}

// The message tabs but Main's get their view when first shown; shown after
// a check, each lists that check's messages with the look a view built at
// start had.
TEST_F(ResultsWindowTest, MessageTabsBuildTheirViewsWhenFirstShown)
{
    // The bits that show these tabs are spread over three flag words, and setting them has no
    // effect on the tabs until applyResultsTabVisibility runs. Errors needs no bit here.
    prg->ifc->flags5 |= viewflags::kTabWarnings;
    prg->ifc->flags4 |= viewflags::kTabLine;
    prg->ifc->flags3 |= viewflags::kTabGrouped | viewflags::kTabAccessibility | viewflags::kTabStyles;
    results->applyResultsTabVisibility();
    // The tree column parts the pages into two families: flat lists on a ResultListModel and trees
    // on a MessageTreeModel. They are reached through different accessors, so the loop below
    // branches on it.
    const struct {
        ResultsWindow::Page page;
        const char *name;
        bool tree;
    } rows[] = {
        {ResultsWindow::kErrors, "Errors", false},         {ResultsWindow::kWarnings, "Warnings", false},
        {ResultsWindow::kLine, "Line", false},             {ResultsWindow::kGrouped, "Grouped", true},
        {ResultsWindow::kAccessibility, "Accessibility", true}, {ResultsWindow::kStyles, "Styles", true},
    };
    // Must run before any of these tabs is shown, because showing one builds its view. findChild
    // searches the whole subtree, so null means there is no tree view anywhere under the sheet.
    for (const auto &row : rows)
        EXPECT_EQ(results->sheet(row.page)->findChild<QTreeView *>(), nullptr) << row.name << ": none at start";

    fileinfoclass *doc = open(u"page.html"_qs, kPage);
    // The check runs while none of the listed tabs has a view yet. Each view must therefore pick
    // up the finished result when it is built, not while the engine reports it.
    trigger(cmd::ToolsValidate);
    ASSERT_GE(doc->resultHandle, 0);
    for (const auto &row : rows) {
        // The tab is changed through the tab widget itself and not through setActivePage, so
        // building the view has to hang on the tab change.
        form->ResultsPageControl->setCurrentWidget(results->sheet(row.page));
        auto *view = results->sheet(row.page)->findChild<QTreeView *>();
        // Fatal because the view is dereferenced in the lines that follow.
        ASSERT_NE(view, nullptr) << row.name << ": built when shown";
        EXPECT_TRUE(view->isVisibleTo(results->sheet(row.page))) << row.name;
        EXPECT_FALSE(view->hasMouseTracking()) << row.name;
        EXPECT_EQ(view->contextMenuPolicy(), Qt::CustomContextMenu) << row.name << ": the results popup";
        if (row.tree) {
            EXPECT_EQ(view, results->tree(row.page)) << row.name;
            EXPECT_TRUE(view->isHeaderHidden()) << row.name;
            EXPECT_FALSE(view->expandsOnDoubleClick()) << row.name;
            MessageTreeModel *model = results->treeModel(row.page);
            EXPECT_EQ(view->model(), model) << row.name;
            EXPECT_EQ(model->tag(), doc) << row.name << ": filled by the check";
            // The rest of the loop body uses messageList and listModel, which belong to the flat
            // lists.
            continue;
        }
        EXPECT_EQ(view, results->messageList(row.page)) << row.name;
        ResultListModel *model = results->listModel(view);
        ASSERT_NE(model, nullptr) << row.name;
        EXPECT_EQ(model->tag(), doc) << row.name << ": filled by the check";
        // Errors and Warnings have a counter to compare with. What the Line tab lists depends on
        // where the caret is, so for it one row or more is enough.
        if (row.page == ResultsWindow::kErrors)
            EXPECT_EQ(model->rowCount(), doc->counter(21)) << row.name;
        else if (row.page == ResultsWindow::kWarnings)
            EXPECT_EQ(model->rowCount(), doc->counter(22)) << row.name;
        else
            EXPECT_GT(model->rowCount(), 0) << row.name << ": the caret line's messages or the note of none";
    }
}

// Sends two clicks to each of the three columns and checks the order after each of the six. The
// state kept in the document is then expected to survive a refill of the list.
TEST_F(ResultsWindowTest, HeaderClicksSortEachColumnBothWays)
{
    fileinfoclass *doc = open(u"page.html"_qs, kPage);
    trigger(cmd::ToolsValidate);
    ResultListModel *model = results->listModel(mainList());
    // With too few rows the comparison of neighbours would pass without showing that anything was
    // sorted.
    ASSERT_GT(model->rowCount(), 2);
    QHeaderView *header = mainList()->header();
    for (int column = 0; column < 3; ++column) {
        for (int click = 0; click < 2; ++click) {
            // Emitting the signal replaces a mouse click, so the header need not be visible or
            // laid out.
            emit header->sectionClicked(column);
            const int32_t state = doc->resultsSortState;
            EXPECT_TRUE(state & resultsort::kSortingOn);
            // The first click on a column sorts upwards and the second turns it round. Column 1's
            // first click comes after column 0 was left descending and must still give ascending,
            // so the direction is not simply toggled from click to click.
            EXPECT_EQ(bool(state & resultsort::kAscending), click == 0) << "column " << column;
            // Checks neighbours with the program's own comparison. The state is the only thing
            // telling it the column and the direction, so the same loop serves all six passes. A
            // result of 0 is allowed because messages can tie, for example on the same line.
            for (int r = 1; r < model->rowCount(); ++r)
                EXPECT_LE(resultsort::compareMessageRows(model->row(r - 1), model->row(r), state), 0)
                    << "column " << column << " click " << click << " row " << r;
        }
    }
    // A new fill of the same document keeps the chosen order.
    const int32_t state = doc->resultsSortState;
    // Fills the list anew from the same document, which would bring back the unsorted order if the
    // stored state were not applied.
    form->updateResultsWindow(doc, 0x2);
    EXPECT_EQ(doc->resultsSortState, state);
    for (int r = 1; r < model->rowCount(); ++r)
        EXPECT_LE(resultsort::compareMessageRows(model->row(r - 1), model->row(r), state), 0);
}

TEST_F(ResultsWindowTest, SelectingAMessageMovesTheCaretAndKeysWalkTheList)
{
    open(u"page.html"_qs, kPage);
    // With this flag off, validating leaves no message selected, so the first Next Message lands
    // on row 0. If a row were already selected, the same command would go on to the one after it.
    prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
    trigger(cmd::ToolsValidate);
    ResultListModel *model = results->listModel(mainList());
    ASSERT_GT(model->rowCount(), 1);

    trigger(cmd::ViewNextMessage);
    // value(0) on an empty selection yields an invalid index whose row is -1, so a missing
    // selection shows up as a failed comparison and not as a crash.
    ASSERT_EQ(mainList()->selectionModel()->selectedRows().value(0).row(), 0);
    const msginfoclass *first = model->messageAt(0);
    ASSERT_TRUE(first);
    if (first->line > 0) {
        int line = -1, index = -1;
        form->LMDEdit1->getCursorPosition(&line, &index);
        EXPECT_EQ(line, first->line - 1);
        if (first->character > 0) {
            EXPECT_EQ(index, first->character - 1);
        }
    }
    trigger(cmd::ViewNextMessage);
    EXPECT_EQ(mainList()->selectionModel()->selectedRows().value(0).row(), 1);
    trigger(cmd::ViewPreviousMessage);
    // The first Previous goes from row 1 to row 0, the second wraps. In a list of 5 rows it ends
    // on row 4.
    trigger(cmd::ViewPreviousMessage);
    EXPECT_EQ(mainList()->selectionModel()->selectedRows().value(0).row(), model->rowCount() - 1)
        << "previous from the first row wraps to the last";
    trigger(cmd::ViewNextMessage);
    EXPECT_EQ(mainList()->selectionModel()->selectedRows().value(0).row(), 0) << "next from the last row wraps";

    // Errors and warnings only: past the last one nothing changes.
    msginfoclass comment;
    comment.kind = msginfoclass::kComment;
    ResultListModel::Row extra;
    extra.texts = {u"Comment"_qs, u"1"_qs, u"c"_qs};
    extra.data = &comment;
    // Puts a comment behind the last real message, giving the filtered walk below something it
    // must not stop at.
    model->appendRow(extra);
    // The row count now includes the added comment. With 5 messages it is 6, so the last message
    // is row 4 and the comment row 5.
    const int last = model->rowCount() - 2;
    mainList()->selectionModel()->setCurrentIndex(model->index(last, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // With 0x2 the walk looks for errors and warnings only and does not wrap. Only the comment
    // follows, so the selection must stay where it is.
    results->goToNextMessage(0x2);
    EXPECT_EQ(mainList()->selectionModel()->selectedRows().value(0).row(), last);

    // The Line tab switches to Main for Next Message.
    prg->ifc->flags4 |= viewflags::kTabLine;
    // The Line tab has to be made visible before it can become the active page.
    results->applyResultsTabVisibility();
    results->setActivePage(ResultsWindow::kLine);
    trigger(cmd::ViewNextMessage);
    EXPECT_EQ(results->activePage(), ResultsWindow::kMain);
}

// Checks the element counts against a page whose tags can be counted by hand, and the return
// values by which fillTagCountList says why it did nothing.
TEST_F(ResultsWindowTest, StructureTabCountsElements)
{
    fileinfoclass *doc = open(u"page.html"_qs, kPage);
    prg->ifc->flags3 |= viewflags::kTabStructure;
    results->applyResultsTabVisibility();
    // The Structure page is active before the validation, so the validation itself fills the list
    // and the test makes no filling call of its own in between.
    results->setActivePage(ResultsWindow::kStructure);
    EXPECT_EQ(results->fillTagCountList(doc, 0x2), 1) << "no result yet";
    trigger(cmd::ToolsValidate);
    ResultListModel *tags = results->tagCountModel();
    ASSERT_GT(tags->rowCount(), 0);
    EXPECT_EQ(tags->tag(), doc);
    bool sawParagraph = false;
    // Rows are searched by element name because their order is not part of what is tested. kPage
    // opens one paragraph at "<p>one" that has no end tag and one at "<p align" that has, which
    // gives 2 start tags and 1 end tag.
    for (int r = 0; r < tags->rowCount(); ++r) {
        const ResultListModel::Row &row = tags->row(r);
        if (row.texts[0] != u"p"_qs)
            continue;
        // Without this the loop would pass silently if the list had no row for p at all.
        sawParagraph = true;
        EXPECT_EQ(row.texts[2], u"2"_qs) << "two p start tags";
        EXPECT_EQ(row.texts[3], u"1"_qs) << "one p end tag";
        EXPECT_EQ(row.texts[4], u"50.00"_qs);
    }
    EXPECT_TRUE(sawParagraph);
    // Returns 2 because the list already carries this document's tag and the call does not force a
    // refill. Before the validation the return was 1.
    EXPECT_EQ(results->fillTagCountList(doc, 0), 2) << "the same document is not filled twice";
    emit results->tagCountList()->header()->sectionClicked(1);
    // The tag list keeps its sort state in the document too, in a field apart from
    // resultsSortState.
    EXPECT_EQ(doc->tagCountSortState, 32);
}

TEST_F(ResultsWindowTest, OpenDocumentsListFollowsTheDocuments)
{
    // The variable names run against the file names: a is b.html and b is a.html. Sorting by name
    // therefore puts the document opened last into row 0, which the order of opening would not.
    fileinfoclass *a = open(u"b.html"_qs, kPage);
    fileinfoclass *b = open(u"a.html"_qs, "<p>x\n");
    ResultListModel *list = results->openedModel();
    ASSERT_EQ(list->rowCount(), 2) << "one row per opened document";
    EXPECT_EQ(list->documentAt(0), b) << "sorted by name as they open";
    results->refreshOpenedDocumentsList(1);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->documentAt(0), b) << "sorted by name";
    EXPECT_EQ(list->row(0).texts[3], b->getString(0xA).toQString());

    // Validates only this document, by pointer and not by which tab is in front. The other one
    // stays without a result, which the sort further down relies on.
    form->ValidateIt(nullptr, a, -1, ValidationCommands::kGiven | ValidationCommands::kBackground);
    form->updateOpenedDocumentsList(a, 4);
    // The row is found through the document because sorting moves rows about.
    EXPECT_TRUE(list->row(list->rowsOfDocument(a).value(0)).texts[2].contains(u"e,"_qs));
    // Column 2 shows the result. Under the name order the document without a result stood in row
    // 0, so finding it in row 1 proves that the click sorted the list.
    emit results->openedList()->header()->sectionClicked(2);
    EXPECT_EQ(prg->ifc->openedFilesSortBy, 16);
    EXPECT_EQ(list->documentAt(1), b) << "documents without a result come last";

    // With 2 the document's row is taken out. With 4 above, the existing row was refreshed, and
    // with 4 | 8 below, the row is put back because it is missing.
    form->updateOpenedDocumentsList(a, 2);
    EXPECT_EQ(list->rowCount(), 1);
    form->updateOpenedDocumentsList(a, 4 | 8);
    EXPECT_EQ(list->rowCount(), 2) << "a refresh adds a missing row";
}

// Three documents are open: two HTML pages that can be validated and a text file that cannot. One
// of the two pages has its engine run failed, so the summary must read 1 validated and 2 not: the
// failed page and the text file.
TEST_F(ResultsWindowTest, ValidateAllNeverCountsAFailedRun)
{
    fileinfoclass *one = open(u"one.html"_qs, kPage);
    open(u"two.html"_qs, kPage);
    ASSERT_TRUE(one->isValidatable()) << one->type << " " << one->getString(0xA).toQString().toStdString();
    fileinfoclass *text = open(u"three.txt"_qs, "plain\n");
    ASSERT_FALSE(text->isValidatable());
    // Remembered because Validate All goes through the documents and must end with the same one in
    // front.
    fileinfoclass *current = form->getCurrentFileInfo();
    prg->ifc->flags4 |= viewflags::kValidateAllSummary;
    // Armed only after the documents are open, so the numbering starts with the runs of Validate
    // All. The second of them returns -1.
    failRuns({2});
    boxes.script(JyxID::kOk); // the failed engine call's box
    // Answers are used in the order they are queued: the engine's box comes first, the summary
    // second. The false leaves the summary's check box unchecked, which must clear
    // kValidateAllSummary.
    boxes.script(JyxID::kOk, false);
    trigger(cmd::ToolsValidateAll);
    const BoxDescription box = boxes.last();
    EXPECT_EQ(box.title, u"PYX Quillox: Validate All Results"_qs);
    EXPECT_TRUE(box.content.startsWith(u"1 document validated\n2 documents can't be validated\n"_qs))
        << box.content.toStdString();
    EXPECT_TRUE(box.verificationChecked || !box.verificationText.isEmpty());
    EXPECT_FALSE(prg->ifc->flags4 & viewflags::kValidateAllSummary) << "unchecking the box turns the summary off";
    EXPECT_EQ(form->getCurrentFileInfo(), current);
}

TEST_F(ResultsWindowTest, ModeDropDownValidatesWithTheChosenMode)
{
    fileinfoclass *doc = open(u"page.html"_qs, kPage);
    QMenu *menu = form->commands().menu(cmd::ValidateMenu);
    // The menu gets its current entries and check marks when it is about to show. Emitting the
    // signal does that without opening a popup, which would wait for input.
    emit menu->aboutToShow();
    QStringList captions;
    // Separators have no caption worth comparing, so they are written as "-" to keep the positions
    // in the list true.
    for (QAction *a : menu->actions())
        captions.append(a->isSeparator() ? u"-"_qs : a->text());
    ASSERT_GE(captions.size(), 4);
    EXPECT_EQ(captions[0], u"Use &Default Validation Mode"_qs);
    EXPECT_EQ(captions[1], u"Full"_qs);
    EXPECT_TRUE(captions.contains(u"Validate &Current Document"_qs));
    EXPECT_TRUE(menu->actions()[0]->isChecked());

    QAction *mode = nullptr;
    for (QAction *a : menu->actions()) {
        // An action without the property gives an invalid QVariant, which toInt turns into 0.
        // Looking for 1 therefore cannot pick one of the plain commands by mistake.
        if (a->property("validationMode").toInt() == 1)
            mode = a;
    }
    ASSERT_TRUE(mode) << "the engine names further modes";
    // Choosing a mode does two things at once: it stores the mode in the document and validates
    // with it.
    mode->trigger();
    EXPECT_EQ(doc->getValidationMode(), 1);
    EXPECT_GE(doc->resultHandle, 0);
    emit menu->aboutToShow();
    for (QAction *a : menu->actions()) {
        // Only the entries that carry a mode are compared. The fixed commands have no such
        // property and no check mark to follow the mode.
        if (a->property("validationMode").isValid()) {
            EXPECT_EQ(a->isChecked(), a->property("validationMode").toInt() == 1) << a->text().toStdString();
        }
    }
    EXPECT_EQ(captions.count(u"Validate &Current Document"_qs), 1) << "fixed commands are added once";
}

// F6 in a mode that leaves kinds of messages out says so beside its counts:
// its "0 warnings" is not the document's, which a site check in Full counts.
TEST_F(ResultsWindowTest, TheCountsSayWhenTheModeLeavesKindsOut)
{
    // The page uses id "x" twice and has a type attribute on its script and a role on its nav
    // element. The expected figures for it are one error and two warnings.
    open(u"modes.html"_qs, "<!DOCTYPE html>\n<html lang=\"en\">\n<head><title>t</title>\n"
                           "<script type=\"text/javascript\" src=\"a.js\"></script></head>\n"
                           "<body>\n<nav role=\"navigation\"><a href=\"b.html\">b</a></nav>\n"
                           "<p id=\"x\">one</p><p id=\"x\">two</p>\n</body>\n</html>\n");
    // The row with no mode name stands between the two limited modes on purpose: the note must
    // vanish after the first and return for the last. "Errors and warnings only" gives the same
    // four counts as that middle row, so only the note tells them apart.
    const struct {
        const char16_t *mode;
        const char16_t *status;
    } rows[] = {
        {u"Errors only", u"1 error, 0 warnings, 0 messages, 0 comments. Validation mode \"Errors only\": what it "
                         u"leaves out is not counted."},
        {u"", u"1 error, 2 warnings, 0 messages, 0 comments."},
        {u"Errors and warnings only", u"1 error, 2 warnings, 0 messages, 0 comments. Validation mode \"Errors and "
                                      u"warnings only\": what it leaves out is not counted."},
    };
    for (const auto &row : rows) {
        // Changes the default mode, not the document's own. The same document is validated three
        // times, so each run must take the new default.
        prg->ifc->defaultValidationMode.setString(row.mode);
        trigger(cmd::ToolsValidate);
        EXPECT_EQ(status(), QString::fromUtf16(row.status));
    }
}

// A tab switch shows the counts of the document switched to, or nothing when
// it has none: never the other document's, however fresh they are.
TEST_F(ResultsWindowTest, ASwitchedToDocumentNeverShowsAnotherDocumentsCounts)
{
    fileinfoclass *first = open(u"first.html"_qs, kPage);
    // Opened last, so it is the document in front and the one that gets validated. The first one
    // stays without a result.
    fileinfoclass *second = open(u"second.html"_qs, kPage);
    ASSERT_NE(first, second);
    trigger(cmd::ToolsValidate);
    const QString counts = status();
    ASSERT_TRUE(counts.contains(u" error"_qs));
    // The counts were just written: their colour holds the item for a while,
    // however slow the machine.
    static uint64_t frozen = 0;
    // Static, so that the tick source below can read it without a capture.
    frozen = tickCount64();
    // From here the program's tick count stands still, so the time for which fresh counts hold the
    // status item cannot run out during the test.
    setTickSourceForTests([] { return frozen; });
    // Used as a scope guard. The pointer is only there to be non-null so that the deleter runs,
    // and the deleter brings the real clock back even when an ASSERT leaves the test early.
    const std::unique_ptr<void, void (*)(void *)> thawed(&frozen, [](void *) { setTickSourceForTests(nullptr); });
    form->selectTab(nullptr, first, 0u);
    ASSERT_EQ(form->getCurrentFileInfo(), first);
    // The first document has no counts of its own, so the item must go blank although the other
    // document's counts are still within their holding time.
    EXPECT_EQ(status(), QString());
    form->selectTab(nullptr, second, 0u);
    EXPECT_EQ(status(), counts);
}

// A document of nothing but spaces and line breaks counts as empty. ValidateIt asks whether to
// open a document instead, and with No as the answer it returns 1.
TEST_F(ResultsWindowTest, EmptyDocumentIsRefused)
{
    open(u"empty.html"_qs, "  \n\n");
    boxes.script(JyxID::kNo);
    EXPECT_EQ(form->ValidateIt(nullptr, nullptr, -1, ValidationCommands::kCurrent), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Open Document Now?"_qs);
}

// Clicks the rows with the mouse, unlike the tests that use commands, so the list's own selection
// handling is covered as well.
TEST_F(ResultsWindowTest, ClickingAMessageRowPutsTheCaretOnItsPlace)
{
    open(u"page.html"_qs, kPage);
    prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
    trigger(cmd::ToolsValidate);
    ResultListModel *model = results->listModel(mainList());
    // Every row with a place: selecting it moves the caret there.
    int checked = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const msginfoclass *m = model->messageAt(r);
        if (!m || m->line <= 1 || m->character < 1)
            continue;
        form->LMDEdit1->setCursorPosition(0, 3);
        // visualRect of a row scrolled out of sight lies outside the viewport and the click would
        // miss it, so the row is scrolled into view first.
        mainList()->scrollTo(model->index(r, 2));
        QTest::mouseClick(mainList()->viewport(), Qt::LeftButton, {}, mainList()->visualRect(model->index(r, 2)).center());
        ASSERT_EQ(mainList()->selectionModel()->selectedRows().value(0).row(), r);
        int line = -1, index = -1;
        form->LMDEdit1->getCursorPosition(&line, &index);
        EXPECT_EQ(line, m->line - 1) << "row " << r;
        EXPECT_EQ(index, m->character - 1) << "row " << r;
        ++checked;
    }
    // Guards against a loop that skipped each row and so checked nothing.
    EXPECT_GT(checked, 0) << "the page has messages with a line and a character";
}

TEST_F(ResultsWindowTest, AltArrowsWalkTheMessagesFromTheKeyboard)
{
    open(u"page.html"_qs, kPage);
    prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
    trigger(cmd::ToolsValidate);
    ResultListModel *model = results->listModel(mainList());
    ASSERT_GT(model->rowCount(), 2);
    form->show();
    form->activateWindow();
    // Keyboard focus needs an active window. Without this wait focusWidget could still be null, or
    // the keys could arrive before the window is ready.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    form->LMDEdit1->setFocus();
    // Gives -1 when no row is selected.
    auto selected = [this] { return mainList()->selectionModel()->selectedRows().value(0).row(); };
    QTest::keyClick(form->LMDEdit1, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(selected(), 0);
    // From the second key on, the keys go to whichever widget has the focus, as a user's would. If
    // the first step had moved the focus elsewhere, the walk would show it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(selected(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(selected(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(selected(), model->rowCount() - 1) << "previous from the first wraps to the last";
    EXPECT_EQ(QApplication::focusWidget(), form->LMDEdit1) << "the editor keeps the focus";

    // Next error or warning only: comments are passed over.
    const int firstErrorOrWarning = [&] {
        for (int r = 0; r < model->rowCount(); ++r) {
            const msginfoclass *m = model->messageAt(r);
            if (m && (m->kind == msginfoclass::kError || m->kind == msginfoclass::kWarning))
                return r;
        }
        return -1;
    }();
    ASSERT_GE(firstErrorOrWarning, 0);
    // Without a selection the search starts from the top, so it must end on the first error or
    // warning.
    mainList()->selectionModel()->clearSelection();
    results->goToNextMessage(0x2);
    EXPECT_EQ(selected(), firstErrorOrWarning);
}

TEST_F(ResultsWindowTest, NextMessageWithTheFocusFlagLeavesTheFocusInTheResults)
{
    open(u"page.html"_qs, kPage);
    prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
    trigger(cmd::ToolsValidate);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    // Each page is paired with the flag that makes goToNextMessage work on it: 0x4 for Main and
    // 0x8 for Grouped. 0x40 is the flag under test, which leaves the focus in the view.
    const struct {
        ResultsWindow::Page page;
        uint32_t preferred;
    } rows[] = {{ResultsWindow::kMain, 0x4}, {ResultsWindow::kGrouped, 0x8}};
    for (const auto &row : rows) {
        results->setActivePage(row.page);
        QWidget *view = row.page == ResultsWindow::kMain ? static_cast<QWidget *>(mainList())
                                                        : results->tree(row.page);
        ASSERT_NE(view, nullptr) << row.page;
        view->setFocus();
        results->goToNextMessage(0x40 | row.preferred);
        EXPECT_EQ(QApplication::focusWidget(), view) << row.page;
        // The view still has the focus from the step before, so finding it in the editor shows
        // that this call moved it.
        results->goToNextMessage(row.preferred);
        EXPECT_EQ(QApplication::focusWidget(), form->LMDEdit1) << row.page << ": without the flag the editor";
    }
}

TEST_F(ResultsWindowTest, ClickInTheStructureTextMovesTheEditorCaret)
{
    fileinfoclass *doc = open(u"page.html"_qs, kPage);
    prg->ifc->flags3 |= viewflags::kTabStructure;
    results->applyResultsTabVisibility();
    results->setActivePage(ResultsWindow::kStructure);
    trigger(cmd::ToolsValidate);
    auto *structure = qobject_cast<QsciScintilla *>(resultsTabView(*form, u"LMDStructureEdit"));
    ASSERT_TRUE(structure);
    ASSERT_GT(structure->lines(), 1) << "the structure text is shown";
    int structureLine = -1;
    for (int l = 0; l < structure->lines() && structureLine < 0; ++l) {
        // For a line of the structure text, integer 1 is the document line it stands for, counted
        // from 1. Only a value above 1 will do, because the caret starts on the first line and has
        // to be seen moving.
        if (doc->getMessageInteger(l, 1) > 1)
            structureLine = l;
    }
    ASSERT_GE(structureLine, 0) << "a structure line with a document place";
    form->LMDEdit1->setCursorPosition(0, 0);
    structure->setCursorPosition(structureLine, 0);
    // The structure text's caret was set by hand above, as a click would have set it, and the
    // handler reads the line from there.
    results->structureClicked(Qt::NoModifier);
    int line = -1, index = -1;
    form->LMDEdit1->getCursorPosition(&line, &index);
    EXPECT_EQ(line, doc->getMessageInteger(structureLine, 1) - 1);
}

// Closes the results window by its corner button and brings it back by the menu command, then
// checks the titles used for printing.
TEST_F(ResultsWindowTest, HidingTheResultsWindowAndThePrintTitles)
{
    open(u"page.html"_qs, kPage);
    auto *close = form->ResultsPageControl->cornerWidget(Qt::TopRightCorner);
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(form->ResultsPanel->isHidden());
    EXPECT_FALSE(prg->ifc->flags1 & viewflags::kResultsShown);
    trigger(cmd::ViewWindowsResults);
    EXPECT_FALSE(form->ResultsPanel->isHidden());

    const QString name = form->getCurrentFileInfo()->getString(10).toQString();
    // With 1 the title is the bare name, with 0 the program's name is added to it. Without a view
    // only the program's name is left.
    EXPECT_EQ(results->getPrintTitle(form->LMDEdit1, 1), name);
    EXPECT_EQ(results->getPrintTitle(form->ResultsMessageEdit, 0), u"Message(s) from "_qs + name + u" - PYX Quillox Pro"_qs);
    EXPECT_EQ(results->getPrintTitle(resultsTabView(*form, u"LMDScratchPad2Edit"), 1), u"Scratch Pad 2"_qs);
    EXPECT_EQ(results->getPrintTitle(nullptr, 0), u"PYX Quillox Pro"_qs);
}

TEST_F(ResultsWindowTest, ScratchPadsLoadAtTheFirstVisitOfTheirTab)
{
    prg->cfg->editorFlags |= 0x800000;
    prg->cfg->scratchPad1File.setQString(writeFile(u"pad1.txt"_qs, "first pad\n"));
    // Only the path is set, no file is written. The second pad starts empty and its file must come
    // into being when the pads are saved.
    prg->cfg->scratchPad2File.setQString(tempPath(u"pad2.txt"_qs));
    prg->ifc->flags3 |= viewflags::kTabScratch;
    results->applyResultsTabVisibility();
    // The paths and flags have to be in place before this visit, because the visit is what loads
    // the pads.
    results->setActivePage(ResultsWindow::kScratch);
    auto *pad1 = qobject_cast<QsciScintilla *>(resultsTabView(*form, u"LMDScratchPad1Edit"));
    auto *pad2 = qobject_cast<QsciScintilla *>(resultsTabView(*form, u"LMDScratchPad2Edit"));
    ASSERT_TRUE(pad1 && pad2);
    EXPECT_TRUE(pad1->text().startsWith(u"first pad"_qs));
    EXPECT_FALSE(pad1->isReadOnly());
    pad2->insert(u"second pad"_qs);
    // Saves the pads while their tab is still in front, so saving does not depend on leaving the
    // tab.
    form->saveViewStateBeforeExit();
    EXPECT_EQ(readFile(tempPath(u"pad2.txt"_qs)), QByteArray("second pad"));
}

TEST_F(ResultsWindowTest, ScratchPadsNeverShownKeepTheirFilesThroughExit)
{
    prg->cfg->editorFlags |= 0x800000;
    const QString file = writeFile(u"pad1.txt"_qs, "kept text\n");
    prg->cfg->scratchPad1File.setQString(file);
    prg->ifc->flags3 |= viewflags::kTabScratch;
    results->applyResultsTabVisibility();
    form->idlePass();
    // Saving on exit must pass over a pad that was not loaded. Writing its empty view would wipe
    // the text kept in the file.
    form->saveViewStateBeforeExit();
    // IfBuilt only looks and does not build. The plain lookup would create the view and so spoil
    // this check.
    EXPECT_FALSE(resultsTabView(*form, u"LMDScratchPad1Edit", TabViewLookup::IfBuilt)) << "never needed, never built";
    EXPECT_EQ(readFile(file), QByteArray("kept text\n"));

    // Needed later (printing asks for it): built, loaded on the tab's visit,
    // and saved unchanged.
    EXPECT_EQ(results->getPrintTitle(resultsTabView(*form, u"LMDScratchPad1Edit"), 1), u"Scratch Pad 1"_qs);
    results->setActivePage(ResultsWindow::kScratch);
    auto *pad1 = qobject_cast<QsciScintilla *>(resultsTabView(*form, u"LMDScratchPad1Edit", TabViewLookup::IfBuilt));
    ASSERT_TRUE(pad1);
    EXPECT_EQ(pad1->text(), u"kept text\n"_qs);
    form->saveViewStateBeforeExit();
    EXPECT_EQ(readFile(file), QByteArray("kept text\n"));
}

TEST_F(ResultsWindowTest, AFailedValidationLeavesNoOtherDocumentsResultsShown)
{
    // The first document's messages and links fill the panes.
    QByteArray page(kPage);
    // kPage has no link of its own, so one is added to give the Links pane something that could be
    // left behind.
    page.replace("<p>one", "<p>one <a href=\"http://www.example.com/first\">first</a>");
    fileinfoclass *first = open(u"first.html"_qs, page);
    prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
    trigger(cmd::ToolsValidate);
    // Selecting a message is what fills the message window, so there is text in it that must
    // disappear later.
    trigger(cmd::ViewNextMessage);
    const msginfoclass *shown = results->listModel(mainList())->messageAt(0);
    ASSERT_TRUE(shown);
    // Copied now, because the list is filled anew for the second document and the message pointer
    // belongs to the first one's rows.
    const QString firstMessage = shown->text.toQString();
    ASSERT_TRUE(form->ResultsMessageEdit->text().contains(firstMessage));
    results->setActivePage(ResultsWindow::kLinks);
    ASSERT_GT(form->linksTab().model()->rowCount(), 0);
    results->setActivePage(ResultsWindow::kMain);

    // A second document whose validation fails shows its own state (none).
    fileinfoclass *second = open(u"second.html"_qs, "<!DOCTYPE html>\n<p>second\n");
    ASSERT_NE(second, first);
    // Armed after the first document's validation, so run 1 is the second document's.
    failRuns({1});
    boxes.script(JyxID::kOk); // the failed engine call's box
    trigger(cmd::ToolsValidate);
    EXPECT_LT(second->resultHandle, 0);
    EXPECT_EQ(form->MessagesPanel->text(), u"A problem occurred."_qs);
    EXPECT_FALSE(form->ResultsMessageEdit->text().contains(firstMessage)) << form->ResultsMessageEdit->text().toStdString();
    // Only the first document is ruled out as the owner of the rows. The list may carry the second
    // document's tag or none.
    EXPECT_NE(results->listModel(mainList())->tag(), first);
    results->setActivePage(ResultsWindow::kLinks);
    EXPECT_EQ(form->linksTab().model()->rowCount(), 0);
}

TEST_F(ResultsWindowTest, MessageWindowLeavesTheMessageOfTheDocumentLeft)
{
    prg->ifc->flags2 &= ~viewflags::kJumpToFirst;
    // Validated but left without a selected message, because the jump to the first message is off.
    // Coming back to it must therefore show no message text.
    fileinfoclass *second = open(u"second.html"_qs, "<!DOCTYPE html>\n<p>second\n");
    trigger(cmd::ToolsValidate);
    ASSERT_GE(second->resultHandle, 0);
    ASSERT_TRUE(open(u"first.html"_qs, kPage));
    trigger(cmd::ToolsValidate);
    trigger(cmd::ViewNextMessage);
    const msginfoclass *shown = results->listModel(mainList())->messageAt(0);
    ASSERT_TRUE(shown);
    const QString firstMessage = shown->text.toQString();
    ASSERT_TRUE(form->ResultsMessageEdit->text().contains(firstMessage));

    // The other validated document, with no message selected: nothing of
    // the first one's stays.
    form->selectTab(nullptr, second, 0);
    EXPECT_FALSE(form->ResultsMessageEdit->text().contains(firstMessage))
        << form->ResultsMessageEdit->text().toStdString();
}
