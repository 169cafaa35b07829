// Find and replace on the real main window: the Find Text and Replace Text
// dialogs (their real widgets filled by a hook), Find Again and its reverse,
// replacing in one and in all open documents with the reports, a bad
// regular expression, and the histories kept in the settings.
#include "documents/editor/editdocument.h"
#include "documentsfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/search/findreplacedialog.h"
#include "mainwindow/search/searchcommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <optional>

namespace {

using qxtest::DocumentsTest;

// What the hook types and presses in the next dialog.
struct DialogAnswer {
    // The tests fill this struct by position in braces, so the field order is part of its
    // contract: search, replace, case, words, regex, wrap, backward, from start, button. A field
    // inserted in the middle would shift the values of the rows below, often without a compile
    // error, since most are bool.
    QString search;
    // Unset leaves the dialog's replace field alone; a set but empty string types an empty text,
    // which means deleting the matches.
    std::optional<QString> replace;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool regex = false;
    bool wrap = true;
    bool backward = false;
    bool fromStart = false;
    FindReplaceDialog::Choice press = FindReplaceDialog::kFind;
};

// Find with the dialog's defaults.
DialogAnswer finding(const QString &text)
{
    // The search runs forward from the caret, ignores case and wraps, because those are the
    // defaults of the struct.
    DialogAnswer a;
    a.search = text;
    return a;
}

// Fixture that answers the modal dialogs from a queue. A test fills answers, triggers a command,
// and the hook takes one answer per dialog while recording its title, the running count and the
// document it came over. The message boxes are scripted separately through boxes.
class SearchTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the hook goes in. The hook captures this and uses
        // current(), so it must not outlive the fixture object.
        DocumentsTest::SetUp();
        FindReplaceDialog::setHookForTests([this](FindReplaceDialog &d) {
            ++dialogs;
            titles.append(d.windowTitle());
            dialogOver = current();
            // With no answer queued the dialog is cancelled, so an unexpected dialog ends at once
            // and still shows up in dialogs. A test that wants Cancel simply leaves the queue
            // empty.
            if (answers.isEmpty()) {
                d.cancelButton->click();
                return;
            }
            const DialogAnswer a = answers.takeFirst();
            d.searchCombo->setEditText(a.search);
            // Both conditions are needed: replaceCombo may be null, and an unset replace text must
            // not overwrite what the dialog shows.
            if (a.replace && d.replaceCombo)
                d.replaceCombo->setEditText(*a.replace);
            // Each box is set on or off explicitly, so options carried over from an earlier dialog
            // can't influence this one.
            d.caseBox->setChecked(a.caseSensitive);
            d.wordsBox->setChecked(a.wholeWords);
            d.regexBox->setChecked(a.regex);
            d.wrapBox->setChecked(a.wrap);
            (a.backward ? d.backwardButton : d.forwardButton)->setChecked(true);
            (a.fromStart ? d.fromStartButton : d.fromCursorButton)->setChecked(true);
            switch (a.press) {
            // Both choices press findButton; which of the two commands runs depends on the dialog
            // that was opened, not on this value.
            case FindReplaceDialog::kFind:
            case FindReplaceDialog::kReplace:
                d.findButton->click();
                break;
            case FindReplaceDialog::kReplaceAll:
                d.replaceAllButton->click();
                break;
            default:
                d.cancelButton->click();
            }
        });
    }
    void TearDown() override
    {
        // The hook is static and holds a pointer to this test, so it is emptied before the fixture
        // goes away.
        FindReplaceDialog::setHookForTests({});
        DocumentsTest::TearDown();
    }
    void trigger(const char *name)
    {
        QAction *a = form->commands().action(name);
        // QAction::trigger() does nothing on a disabled action, so the action is enabled first.
        // The tests therefore say nothing about when a command is enabled.
        a->setEnabled(true);
        a->trigger();
    }
    // Opens a file and puts the focus in the editor at its start.
    fileinfoclass *openText(const QString &name, const QByteArray &text)
    {
        // A nonzero result from open() becomes a null pointer, which callers check with
        // ASSERT_TRUE before using the document.
        if (open(writeFile(name, text)) != 0)
            return nullptr;
        // The focus decides where Find works: with the message view focused the same command opens
        // the search panel instead of the dialog, as the last test shows.
        view()->setFocus();
        view()->setCursorPosition(0, 0);
        return current();
    }
    QsciScintilla *view() const { return form->currentEditView(); }
    // The selection as (line, index).
    std::pair<int, int> selectionStart() const
    {
        // QScintilla sets all four values to -1 when nothing is selected, so a search that
        // selected nothing can't pass for a match at (0, 0).
        int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
        view()->getSelection(&l1, &i1, &l2, &i2);
        return {l1, i1};
    }
    SearchCommands &search() { return form->searchCommands(); }

    // Taken from the front, one per dialog.
    QList<DialogAnswer> answers;
    QStringList titles;
    // Counts cancelled dialogs too, so an unchanged value means that no dialog was opened at all.
    int dialogs = 0;
    fileinfoclass *dialogOver = nullptr; // the document in view when the last dialog came
};

TEST_F(SearchTest, FindHonoursTheOptions)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"f.html"_qs, "Cat cat catalog\n<p class=\"cat\">cat</p>\n"));
    struct Row {
        const char *name;
        std::pair<int, int> caret;
        DialogAnswer answer;
        std::pair<int, int> at; // (-1, -1): not found
    };
    const Row rows[] = {
        {"any case from the caret", {0, 0}, finding(u"cat"_qs), {0, 0}},
        {"case", {0, 0}, {u"cat"_qs, {}, true}, {0, 4}},
        {"whole words skip catalog", {0, 5}, {u"cat"_qs, {}, true, true}, {1, 10}},
        {"regular expression", {0, 0}, {u"cl\\w+="_qs, {}, false, false, true}, {1, 3}},
        {"backward from the end", {0, 0}, {u"cat"_qs, {}, true, false, false, true, true, true}, {1, 15}},
        {"wraps past the end", {1, 18}, finding(u"catalog"_qs), {0, 8}},
        {"no wrap: not found", {1, 18}, {u"catalog"_qs, {}, false, false, false, false}, {-1, -1}},
        {"not found", {0, 0}, finding(u"dog"_qs), {-1, -1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the caret where the row wants it and drops the selection left by the row before,
        // since most rows search from the caret.
        view()->setCursorPosition(row.caret.first, row.caret.second);
        boxes.clear();
        answers = {row.answer};
        trigger(cmd::SearchFind);
        // A negative line marks a row that must end in the message box; the other rows must select
        // their match without any box.
        if (row.at.first < 0) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().title, u"PYX Quillox: Not Found"_qs);
            EXPECT_EQ(boxes.last().content, u"Search string '"_qs + row.answer.search + u"' not found"_qs);
            EXPECT_EQ(boxes.last().instruction, u"Search string not found."_qs);
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(selectionStart(), row.at);
        }
    }
    EXPECT_EQ(titles.first(), u"Find Text"_qs);
}

TEST_F(SearchTest, FindAgainContinuesAndReverseStartsAfresh)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"g.html"_qs, "x a\nx b\nx c\n"));
    // The single answer serves the first Find. Were a later command to open a dialog, the hook
    // would cancel it and the selection would not move as expected.
    answers = {{u"x"_qs, {}, true}};
    view()->setCursorPosition(1, 1);
    trigger(cmd::SearchFind);
    EXPECT_EQ(selectionStart(), std::make_pair(2, 0));
    trigger(cmd::SearchFindAgain); // wraps to the first
    EXPECT_EQ(selectionStart(), std::make_pair(0, 0));
    trigger(cmd::SearchFindAgain);
    EXPECT_EQ(selectionStart(), std::make_pair(1, 0));
    trigger(cmd::SearchFindReverse);
    EXPECT_EQ(status(), u"Reversing direction; now going backwards."_qs);
    EXPECT_EQ(selectionStart(), std::make_pair(0, 0));
    trigger(cmd::SearchFindReverse);
    EXPECT_EQ(status(), u"Reversing direction; now going forwards."_qs);
    EXPECT_EQ(selectionStart(), std::make_pair(1, 0));
    // The other split view was given the search.
    QsciScintilla *other = view() == form->LMDEdit1 ? form->LMDEdit2 : form->LMDEdit1;
    EXPECT_EQ(ViewSearch::of(other).args.searchText, u"x"_qs);
}

TEST_F(SearchTest, ReplaceReportsTheCount)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"r.html"_qs, "one two one\n"));
    // One replacement: an information box in the singular.
    answers = {{u"two"_qs, u"2"_qs, false, false, false, true, false, false, FindReplaceDialog::kReplace}};
    trigger(cmd::SearchReplace);
    EXPECT_EQ(titles.last(), u"Replace Text"_qs);
    EXPECT_EQ(current()->document->text(), u"one 2 one\n"_qs);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Replace Results"_qs);
    EXPECT_EQ(boxes.last().content, u"1 replacement made."_qs);
    // None: the status bar only, in the plural.
    boxes.clear();
    answers = {{u"zzz"_qs, u"y"_qs, false, false, false, true, false, true, FindReplaceDialog::kReplaceAll}};
    // No match means no box at all; the count is read from the status bar.
    trigger(cmd::SearchReplace);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(status(), u"0 replacements made."_qs);
    // Replace All with groups; one undo step.
    answers = {{u"(o)ne"_qs, u"[$1]"_qs, false, false, true, true, false, true, FindReplaceDialog::kReplaceAll}};
    trigger(cmd::SearchReplace);
    EXPECT_EQ(current()->document->text(), u"[o] 2 [o]\n"_qs);
    EXPECT_EQ(boxes.last().content, u"2 replacements made."_qs);
    // One undo must bring back both matches yet keep the "2" of the first replacement, so the undo
    // step covers exactly this Replace All.
    view()->undo();
    EXPECT_EQ(current()->document->text(), u"one 2 one\n"_qs);
    // Cancelled.
    trigger(cmd::SearchReplace);
    // The queue was empty for this last command, so the hook pressed Cancel.
    EXPECT_EQ(status(), u"Replace canceled."_qs);
}

TEST_F(SearchTest, ReplaceRefusesReadOnlyAndABadPatternIsReported)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"ro.html"_qs, "abc\n"));
    // The opening parenthesis is never closed, and the regex option is on, so the pattern can't
    // compile. Only the start of the message is compared, because the rest is the detail of the
    // error.
    answers = {{u"a(b"_qs, u"x"_qs, false, false, true, true, false, true, FindReplaceDialog::kReplaceAll}};
    trigger(cmd::SearchReplace);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Invalid Regular Expression"_qs);
    EXPECT_TRUE(boxes.last().content.startsWith(u"The regular expression \"a(b\" is not valid: "_qs));
    EXPECT_EQ(current()->document->text(), u"abc\n"_qs);

    current()->document->setReadOnly(true);
    const int before = dialogs;
    trigger(cmd::SearchReplace);
    // The refusal comes before the dialog: the counter stays put and only the status bar changes.
    EXPECT_EQ(dialogs, before);
    EXPECT_EQ(status(), u"Cannot do this with a read-only document or view."_qs);
}

TEST_F(SearchTest, ReplaceInAllOpenDocumentsUsesTheTypedTextsAndReports)
{
    ASSERT_TRUE(build());
    prg->ifc->flags3 &= ~0x8000u; // no continue messages here
    fileinfoclass *a = openText(u"a.html"_qs, "tmp x tmp\n");
    fileinfoclass *b = openText(u"b.html"_qs, "no match\n");
    fileinfoclass *c = openText(u"c.html"_qs, "tmp\n");
    fileinfoclass *wb = openText(u"wb.html"_qs, "tmp\n");
    ASSERT_TRUE(a && b && c && wb);
    wb->flags |= fileinfoclass::kBrowserSource;
    prg->ifc->flags4 |= 0x100; // exclude the browser-source document
    fileinfoclass *start = b;
    // The run starts from b, which is neither the first tab opened nor a document with a match, so
    // the checks on dialogOver and on the final tab can tell it from the others.
    form->selectTab(nullptr, start, 0);
    // The replace text is empty: every document must lose "tmp", even though
    // an empty text never enters the replace history.
    answers = {{u"tmp"_qs, u""_qs, true, false, false, true, false, true, FindReplaceDialog::kReplaceAll}};
    trigger(cmd::SearchReplaceAllOpen);
    // One dialog serves the whole run; its texts and options apply to each document visited.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialogOver, start) << "the dialog comes over the document in view, not the first tab";
    EXPECT_EQ(a->document->text(), u" x \n"_qs);
    EXPECT_EQ(c->document->text(), u"\n"_qs);
    EXPECT_EQ(wb->document->text(), u"tmp\n"_qs);
    ASSERT_GE(boxes.count(), 1);
    // The count is read from the tab control rather than assumed. With four tabs the summary says
    // 4 open, 3 visited since wb is excluded, 2 with replacements, 1 without in the singular, and
    // 3 in total: two in a and one in c.
    const int n = form->LMDTabControl1->count();
    // Those with and without replacements make up the visited ones.
    const int without = n - 3;
    const QString summary = QString::number(n) + u" open documents\n"_qs + QString::number(n - 1) +
                            u" visited documents\n2 documents with replacements\n"_qs + QString::number(without) +
                            (without == 1 ? u" document"_qs : u" documents"_qs) +
                            u" with no replacements\n3 total replacements"_qs;
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Replace Results"_qs);
    EXPECT_EQ(boxes.last().instruction, u"The replace results are..."_qs);
    EXPECT_EQ(boxes.last().content, summary) << boxes.last().content.toStdString();
    EXPECT_EQ(current(), start) << "the first document is selected again";
    // One undo step per document.
    form->selectTab(nullptr, a, 0);
    // view() follows the selected tab, so a had to be selected first. A single undo restores both
    // of its matches.
    view()->undo();
    EXPECT_EQ(a->document->text(), u"tmp x tmp\n"_qs);

    boxes.clear();
    // The last summary is kept after the run and shown again word for word, only under a different
    // instruction.
    trigger(cmd::ViewLastReplaceAllOpenResults);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().content, summary);
    EXPECT_EQ(boxes.last().instruction, u"Replace results."_qs);
}

TEST_F(SearchTest, ContinueMessagesStopWhenUnchecked)
{
    ASSERT_TRUE(build());
    prg->ifc->flags3 |= 0x8000u;
    ASSERT_TRUE(openText(u"a.html"_qs, "k\n"));
    ASSERT_TRUE(openText(u"b.html"_qs, "k\n"));
    ASSERT_TRUE(openText(u"c.html"_qs, "k\n"));
    // Before any run there is no summary to show, so the command answers with its own box.
    trigger(cmd::ViewLastReplaceAllOpenResults);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Not Available"_qs);
    boxes.clear();
    answers = {{u"k"_qs, u"m"_qs, true, false, false, true, false, true, FindReplaceDialog::kReplaceAll}};
    // The first continue question is answered Yes with the box unchecked:
    // no more questions, the summary still comes.
    boxes.script(JyxID::kYes, false);
    trigger(cmd::SearchReplaceAllOpen);
    QStringList seen;
    for (const BoxDescription &box : boxes.boxes())
        seen.append(box.title);
    // Exactly two boxes for three documents with a match: the question after the first, then the
    // summary.
    EXPECT_EQ(seen, (QStringList{u"PYX Quillox: Continue to Next Document?"_qs, u"PYX Quillox: Replace Results"_qs}));
    EXPECT_TRUE(boxes.boxes()[0].content.endsWith(u"\n\nContinue to next document?"_qs));
    EXPECT_EQ(boxes.boxes()[0].verificationText, u"Show these continue/result messages"_qs);
    // Unticking the box clears the same bit that the test set at the start, so the choice outlasts
    // this run.
    EXPECT_FALSE(prg->ifc->flags3 & 0x8000u);
    // The options popup shows the switches.
    form->commands().menu(cmd::SearchReplaceIInAllOptions)->aboutToShow();
    EXPECT_FALSE(form->commands().action(cmd::SearchDisplayContinueMessage)->isChecked());
}

// Escape on the continue question answers Cancel: the run stops there, as
// with No, and the documents after it keep their text.
TEST_F(SearchTest, EscapeOnTheContinueQuestionStops)
{
    ASSERT_TRUE(build());
    prg->ifc->flags3 |= 0x8000u;
    fileinfoclass *a = openText(u"a.html"_qs, "k\n");
    fileinfoclass *b = openText(u"b.html"_qs, "k\n");
    fileinfoclass *c = openText(u"c.html"_qs, "k\n");
    ASSERT_TRUE(a && b && c);
    // Starting at a makes the order known: a is replaced, the question comes, and b and c are
    // still ahead.
    form->selectTab(nullptr, a, 0);
    answers = {{u"k"_qs, u"m"_qs, true, false, false, true, false, true, FindReplaceDialog::kReplaceAll}};
    boxes.script(qxtest::RecordingResponder::kEscape);
    trigger(cmd::SearchReplaceAllOpen);
    int questions = 0;
    for (const BoxDescription &box : boxes.boxes())
        questions += box.title == u"PYX Quillox: Continue to Next Document?"_qs;
    // A second question would mean that the run had gone on after Escape.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(a->document->text(), u"m\n"_qs);
    EXPECT_EQ(b->document->text(), u"k\n"_qs);
    EXPECT_EQ(c->document->text(), u"k\n"_qs);
}

// Each document's report names it by its file name: the documents are
// modified by then, and their tab captions carry the modified mark.
TEST_F(SearchTest, ReplaceInAllOpenDocumentsNamesEachDocumentByItsName)
{
    ASSERT_TRUE(build());
    prg->ifc->flags3 |= 0x8000u;
    fileinfoclass *a = openText(u"first.html"_qs, "k k\n");
    ASSERT_TRUE(a && openText(u"second.html"_qs, "k\n"));
    form->selectTab(nullptr, a, 0);
    const int n = form->LMDTabControl1->count();
    answers = {{u"k"_qs, u"m"_qs, true, false, false, true, false, true, FindReplaceDialog::kReplaceAll}};
    // Starts at 1, so n documents get n - 1 scripted answers. The box stays ticked in each, since
    // unticking it would end the reports early.
    for (int i = 1; i < n; ++i)
        boxes.script(JyxID::kYes, true);
    trigger(cmd::SearchReplaceAllOpen);
    QStringList reports;
    // The final summary is left out, and each remaining box is cut at the first blank line, which
    // drops the question that follows the count.
    for (const BoxDescription &box : boxes.boxes())
        if (box.title != u"PYX Quillox: Replace Results"_qs)
            reports.append(box.content.section(u"\n\n"_qs, 0, 0));
    ASSERT_EQ(reports.size(), n) << "one report per document";
    EXPECT_TRUE(reports.contains(u"2 replacements made in \"first.html\"."_qs)) << reports.join(u'|').toStdString();
    EXPECT_TRUE(reports.contains(u"1 replacement made in \"second.html\"."_qs)) << reports.join(u'|').toStdString();
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Replace Results"_qs);
}

TEST_F(SearchTest, HistoriesRoundTripThroughTheSettings)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(openText(u"h.html"_qs, "abc\n"));
    // None of these texts occurs in the document, yet each must enter the history. With the "abc"
    // of the replace below, 106 texts go in and 100 stay.
    for (int i = 0; i < 105; ++i) {
        answers = {finding(u"s"_qs + QString::number(i))};
        trigger(cmd::SearchFind);
    }
    answers = {{u"abc"_qs, u"r1"_qs, false, false, false, true, false, true, FindReplaceDialog::kReplaceAll}};
    trigger(cmd::SearchReplace);
    EXPECT_EQ(search().options().searchHistory.count(), 100);
    // The two flags are combined to write both lists before the restart reads them back.
    search().saveSearchHistory(SearchCommands::kSaveSearch | SearchCommands::kSaveReplace);
    ASSERT_TRUE(restart());
    const FindReplaceOptions &loaded = search().options();
    ASSERT_EQ(loaded.searchHistory.count(), 100);
    // The newest text comes first: "abc" was typed in the Replace dialog, which feeds the search
    // history too, and "s104" was the last plain search.
    EXPECT_EQ(loaded.searchHistory.item(0)->toQString(), u"abc"_qs);
    EXPECT_EQ(loaded.searchHistory.item(1)->toQString(), u"s104"_qs);
    ASSERT_EQ(loaded.replaceHistory.count(), 1);
    EXPECT_EQ(loaded.replaceHistory.item(0)->toQString(), u"r1"_qs);

    // Clearing asks twice and saves at once.
    boxes.script(JyxID::kYes);
    boxes.script(JyxID::kNo);
    trigger(cmd::ClearFindReplaceHistory);
    EXPECT_EQ(status(), u"Cleared find history."_qs);
    // Nothing is saved by hand before this restart, so the empty list must come from what the
    // command itself wrote.
    ASSERT_TRUE(restart());
    // The first question, answered Yes, concerned the find history; the second, answered No, left
    // the replace history with its one entry.
    EXPECT_EQ(search().options().searchHistory.count(), 0);
    EXPECT_EQ(search().options().replaceHistory.count(), 1);
    boxes.script(JyxID::kNo);
    boxes.script(JyxID::kNo);
    trigger(cmd::ClearFindReplaceHistory);
    EXPECT_EQ(status(), u"Nothing cleared."_qs);
}

TEST_F(SearchTest, FindInTheMessageViewOpensTheSearchPanel)
{
    ASSERT_TRUE(build());
    form->show();
    form->activateWindow();
    // Activation is asynchronous, and the checks below depend on it being done: isVisible() is
    // true only for a child of a shown window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    form->ResultsMessageEdit->setReadOnly(false);
    form->ResultsMessageEdit->setText(u"first line\nsecond line"_qs);
    // The view is read-only again when the search starts; unlike Replace, finding needs no write
    // access.
    form->ResultsMessageEdit->setReadOnly(true);
    form->ResultsMessageEdit->setFocus();
    ASSERT_EQ(form->focusWidget(), form->ResultsMessageEdit);
    trigger(cmd::SearchFind);
    auto *panel = form->findChild<QWidget *>(u"SearchPanelMain"_qs);
    auto *combo = form->findChild<QComboBox *>(u"SearchTextComboBox"_qs);
    EXPECT_TRUE(panel->isVisible());
    // The panel takes the place of the dialog, so the hook must not have run.
    EXPECT_EQ(dialogs, 0);
    combo->setEditText(u"line"_qs);
    form->findChild<QToolButton *>(u"SearchNextSpeedButton"_qs)->click();
    // Both lines contain "line", so this checks that the panel searched the message view, not
    // which match it took.
    EXPECT_EQ(form->ResultsMessageEdit->selectedText(), u"line"_qs);
    form->findChild<QToolButton *>(u"SearchPanelCloseSpeedButton"_qs)->click();
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
