// Spell checking on the real main form: the commands with their dialog and
// end message, live spelling marks, the engine's spelling options and the
// engine's callbacks through the real engine.
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "core/spelling/jyxspellchecker.h"
#include "core/spelling/spellwordscanner.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/positions.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/spelling/livespelling.h"
#include "mainwindow/spelling/spellcheckcommands.h"
#include "mainwindow/spelling/spelllinestates.h"
#include "mainwindow/spelling/tspellcheckdialog.h"
#include "mainwindow/views/viewflags.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <set>
#include <vector>

namespace id = qx::engine::id;

namespace qxtest {
namespace {

using Answer = TSpellCheckDialog::Answer;

// Answers the spelling dialogs of a check in order and records their words.
class DialogScript {
public:
    // The script has to be alive while the check runs. Two scripts alive at once would both answer
    // the same dialogs, so tests that need a second one end the first in a block of its own or
    // make it after the first check is done.
    explicit DialogScript(QList<Answer> answers, QString changeTo = {})
        : m_answers(std::move(answers)), m_changeTo(std::move(changeTo))
    {
        // The dialog is modal, so trigger() does not return while it is open. The timer fires
        // inside the dialog's own event loop and gives the answer from there.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answerOne(); });
        m_poll.start(5);
    }
    // The words in the order they were asked about. Tests compare the whole list, so a missing
    // dialog fails as well as one too many.
    QStringList words;

private:
    void answerOne()
    {
        // Another modal widget, or a dialog not yet visible, is left alone; the next tick, 5 ms
        // later, looks again.
        auto *dialog = dynamic_cast<TSpellCheckDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        words << dialog->findChild<QLabel *>(u"NotInDictionary"_qs)->text();
        // A word without an answer fails the test, but the dialog is still closed with Cancel
        // below. Left open, it would keep the modal loop running and hang the test.
        if (m_answers.isEmpty())
            ADD_FAILURE() << "an unexpected word: " << words.last().toStdString();
        // The same text goes into each dialog of the script, before the click that may use it;
        // answers such as Ignore make no use of it.
        if (!m_changeTo.isEmpty())
            dialog->findChild<QLineEdit *>(u"ChangeTo"_qs)->setText(m_changeTo);
        dialog->button(m_answers.isEmpty() ? Answer::Cancel : m_answers.takeFirst())->click();
    }
    QList<Answer> m_answers;
    QString m_changeTo;
    // Declared last and so destroyed first: the timer is gone before the answers and words that
    // its handler touches.
    QTimer m_poll;
};

// Fixture that builds the form in SetUp, so what a test changes in prg->ifc afterwards acts on a
// running form and may need a call that applies it.
class SpellingTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        useDefaultSchemes();
        ASSERT_TRUE(buildForm());
    }
    SpellCheckCommands &spelling() { return form->spellCheck(); }
    QString text() { return form->getCurrentFileInfo()->document->text(); }
    // Gives the value of the live spelling indicator at the first occurrence of the word, 1 when
    // marked and 0 when not. The word has to be in the text.
    int markAt(const QString &word)
    {
        EditDocument *doc = form->getCurrentFileInfo()->document;
        // Scintilla counts bytes of UTF-8 and QString counts UTF-16 units, so the offset is
        // converted; after one é the two differ by 1.
        const long position = doc->positionFromOffset(int(doc->text().indexOf(word)));
        return int(form->currentEditView()->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                                          LiveSpelling::kIndicator, position));
    }
};

TEST_F(SpellingTest, CheckOfTheCurrentDocumentChangesIgnoresAndEndsWithTheMessage)
{
    openText(u"a.html"_qs, "<p>Helo wrld and house, helo</p>\n");
    boxes.clear();
    // The first answer is for Helo, the other two for wrld and helo. The second helo differs in
    // case from the first, so Change All does not cover it and it is asked about by itself.
    DialogScript script({Answer::ChangeAll, Answer::Ignore, Answer::Ignore}, u"Hello"_qs);
    trigger(cmd::ToolsSpellCheck);
    EXPECT_EQ(script.words, (QStringList{u"Helo"_qs, u"wrld"_qs, u"helo"_qs})) << "Change All changes the same word only";
    EXPECT_EQ(text(), u"<p>Hello wrld and house, helo</p>\n"_qs) << text().toStdString();
    ASSERT_EQ(boxes.count(), 1) << boxes.boxes().first().title.toStdString() << ": "
                                << boxes.boxes().first().content.toStdString();
    EXPECT_EQ(boxes.last().content, u"The spell check is complete."_qs);
    // Helo, wrld, and, house, helo: repeated and correct words count, the names of the tags do
    // not.
    EXPECT_EQ(boxes.last().footer, u"Words checked: 5"_qs);
    EXPECT_EQ(spelling().checker().options() & JyxSpellChecker::kDualCapitals, JyxSpellChecker::kDualCapitals)
        << "the options are put back after the check";
}

TEST_F(SpellingTest, CancelAndAddToTheUsersWordList)
{
    openText(u"a.html"_qs, "<p>Quilloxx zzword</p>\n");
    // Add puts Quilloxx into the word list and goes on; Cancel at zzword then ends the check. The
    // added word has to reach the file although the check was canceled.
    DialogScript script({Answer::Add, Answer::Cancel});
    trigger(cmd::ToolsSpellCheck);
    EXPECT_EQ(script.words, (QStringList{u"Quilloxx"_qs, u"zzword"_qs}));
    EXPECT_EQ(boxes.last().content, u"The spell check was canceled."_qs);
    EXPECT_TRUE(readFile(JyxSpellChecker::userWordsPath()).contains("Quilloxx")) << "saved after the check";
}

TEST_F(SpellingTest, SelectionOnlyFromTheEditorPopup)
{
    openText(u"a.html"_qs, "<p>Helo wrld</p>\n");
    EditDocument *doc = form->getCurrentFileInfo()->document;
    const int at = int(text().indexOf(u"wrld"));
    // Selects the four letters of wrld, from at to at + 4, so a question about Helo would mean the
    // selection was not kept to.
    form->currentEditView()->SendScintilla(QsciScintillaBase::SCI_SETSEL, doc->positionFromOffset(at),
                                           doc->positionFromOffset(at + 4));
    {
        // The block ends this script, and with it its timer, before the second one is made.
        DialogScript script({Answer::Ignore});
        trigger(cmd::EditorPopupSpellCheck);
        EXPECT_EQ(script.words, QStringList{u"wrld"_qs});
        EXPECT_EQ(boxes.last().footer, u"Words checked: 1"_qs);
    }

    // A selection that begins inside a style sheet leaves the sheet out.
    openText(u"b.html"_qs, "<style>\n  svg { fill: currentColor }\n</style>\n<p>Helo</p>\n");
    EditDocument *page = form->getCurrentFileInfo()->document;
    // Offset 10 is just past "<style>" with its line end, 8 characters, and two blanks. The
    // selected text therefore holds no opening tag, and the check has to learn from the text
    // before the selection that it begins inside a style sheet.
    form->currentEditView()->SendScintilla(QsciScintillaBase::SCI_SETSEL, page->positionFromOffset(10),
                                           page->positionFromOffset(int(text().size())));
    DialogScript second({Answer::Ignore});
    trigger(cmd::EditorPopupSpellCheck);
    EXPECT_EQ(second.words, QStringList{u"Helo"_qs});
}

TEST_F(SpellingTest, TheFocusedScratchPadIsCheckedNotTheDocument)
{
    // Helo is there to give the document away: if the check went to it and not to the pad, the
    // word would turn up in script.words.
    openText(u"a.html"_qs, "<p>Helo document</p>\n");
    // The tab of the scratch pad is governed by this flag; the call below brings the tabs in line
    // with it before the page is made active.
    prg->ifc->flags3 |= viewflags::kTabScratch;
    ResultsWindow &results = form->resultsWindow();
    results.applyResultsTabVisibility();
    results.setActivePage(ResultsWindow::kScratch);
    auto *pad = qobject_cast<QsciScintilla *>(resultsTabView(*form, u"LMDScratchPad1Edit"));
    ASSERT_TRUE(pad);
    // The dialogs of a check take the activation: each check starts afresh.
    auto focusPad = [&] {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
        pad->setFocus();
        // The command decides by the focused widget what to check, so the pad must really hold the
        // focus when it is triggered.
        ASSERT_EQ(QApplication::focusWidget(), pad);
    };
    pad->setText(u"Scrach pad note"_qs);
    focusPad();
    boxes.clear();
    {
        DialogScript script({Answer::Change}, u"Scratch"_qs);
        trigger(cmd::ToolsSpellCheck);
        EXPECT_EQ(script.words, QStringList{u"Scrach"_qs});
    }
    EXPECT_EQ(pad->text(), u"Scratch pad note"_qs);
    EXPECT_EQ(text(), u"<p>Helo document</p>\n"_qs) << "the document is left alone";
    ASSERT_EQ(boxes.count(), 1);
    // The three words of the pad: Scrach, pad and note.
    EXPECT_EQ(boxes.last().footer, u"Words checked: 3"_qs);

    // A blank scratch pad is refused as an empty document.
    pad->setText(u"  \n"_qs);
    focusPad();
    boxes.clear();
    trigger(cmd::ToolsSpellCheck);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().instruction, u"Can't spell check an empty document."_qs);
}

TEST_F(SpellingTest, EmptyAndReadOnlyDocumentsAreRefused)
{
    struct Case {
        QString name;
        QByteArray text;
        QString instruction;
    } cases[] = {
        {u"blank.html"_qs, " \n\t\n", u"Can't spell check an empty document."_qs},
        {u"words.html"_qs, "<p>words</p>", u"Can't spell check a read only document."_qs},
    };
    for (const Case &c : cases) {
        // Both documents are made read only, yet the blank one has to be refused as empty. The
        // test for an empty text therefore comes before the one for read only.
        openText(c.name, c.text)->document->setReadOnly(true);
        boxes.clear();
        // Called directly and not through the command, so that the result of a refused check, 0,
        // can be seen.
        EXPECT_EQ(spelling().JyxSpellCheckInForm(nullptr, SpellCheckCommands::kModeCheck), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, u"PYX Quillox: Cannot Spell Check"_qs);
        EXPECT_EQ(boxes.last().instruction, c.instruction) << boxes.last().instruction.toStdString();
    }
}

// Without a dictionary every word would be "not in dictionary": the check
// says what is missing and where it was looked for instead, once for a
// check of all documents.
TEST_F(SpellingTest, ACheckWithoutAnyDictionarySaysSoInsteadOfFlaggingEveryWord)
{
    openText(u"a.html"_qs, "<p>house and garden</p>\n");
    openText(u"b.html"_qs, "<p>tree and river</p>\n");
    // named is the part the message has to contain: the missing dictionary where one is listed, or
    // the place to add one where the list is empty.
    struct Case {
        QStringList names;
        QString named;
    } cases[] = {
        {{u"xx_MISSING"_qs}, u"xx_MISSING"_qs},
        {{}, u"Spelling Options"_qs},
    };
    JyxSpellChecker &checker = spelling().checker();
    for (const Case &c : cases) {
        checker.clearDictionaries();
        for (const QString &name : c.names)
            checker.addDictionary(name);
        // Two documents are open, so a single box after the command for all documents shows that
        // the check does not repeat the message for the second one.
        for (const char *command : {cmd::ToolsSpellCheck, cmd::ToolsSpellCheckAll}) {
            boxes.clear();
            // A script without answers: a spelling dialog would fail the test at once and be
            // canceled.
            DialogScript script({});
            trigger(command);
            EXPECT_TRUE(script.words.isEmpty()) << command;
            ASSERT_EQ(boxes.count(), 1) << command;
            EXPECT_EQ(boxes.last().title, QString::fromUtf16(SpellCheckCommands::kCannotTitle));
            EXPECT_EQ(boxes.last().instruction, QString::fromUtf16(SpellCheckCommands::kNoDictionary));
            EXPECT_TRUE(boxes.last().content.contains(c.named)) << boxes.last().content.toStdString();
        }
    }
    // One dictionary found among missing ones is enough.
    checker.addDictionary(u"en_US"_qs);
    boxes.clear();
    DialogScript script({});
    trigger(cmd::ToolsSpellCheck);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().content, u"The spell check is complete."_qs);
}

TEST_F(SpellingTest, CheckAllShowsOneEndMessageAndCancellingCanStopTheRest)
{
    openText(u"a.html"_qs, "<p>teh</p>");
    openText(u"b.html"_qs, "<p>wrod</p>");
    openText(u"c.html"_qs, "<p>misspeled</p>");
    ASSERT_EQ(form->getCurrentTabControl()->count(), 3);
    {
        DialogScript script({Answer::Ignore, Answer::Ignore, Answer::Ignore});
        trigger(cmd::ToolsSpellCheckAll);
        EXPECT_EQ(script.words, (QStringList{u"teh"_qs, u"wrod"_qs, u"misspeled"_qs}));
        ASSERT_EQ(boxes.count(), 1) << "the end message after the last document only";
        EXPECT_EQ(boxes.last().content, u"The spell check is complete."_qs);
    }
    boxes.clear();
    // Queues the answer for the next message box, so it has to be set before the check that asks.
    boxes.script(6); // Yes: cancel the rest
    // The third answer is left over on purpose. Cancel at wrod brings up the question about the
    // remaining documents, and Yes leaves c.html out. That question is then the one box seen; no
    // end message follows it.
    DialogScript script({Answer::Ignore, Answer::Cancel, Answer::Ignore});
    trigger(cmd::ToolsSpellCheckAll);
    EXPECT_EQ(script.words, (QStringList{u"teh"_qs, u"wrod"_qs})) << "the third is left unchecked";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Cancel Remaining Spell Checks?"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Cancel spell checks?"_qs);
}

TEST_F(SpellingTest, LiveSpellingMarksVisibleAndTypedWordsInSpeltDocumentsOnly)
{
    // The test starts from live spelling being on, since the command further down toggles it.
    ASSERT_TRUE(prg->ifc->flags3 & SpellCheckCommands::kFlags3LiveSpelling);
    LiveSpelling &live = spelling().liveSpelling();
    openText(u"a.html"_qs, "<p class=\"klass\">Helo house</p>\n");
    // Live spelling works in pieces from a queue; flush() does what is pending at once, so the
    // marks can be read right after it.
    live.flush();
    EXPECT_EQ(markAt(u"Helo"_qs), 1);
    EXPECT_EQ(markAt(u"house"_qs), 0);
    EXPECT_EQ(markAt(u"klass"_qs), 0) << "markup is not prose";

    QsciScintilla *view = form->currentEditView();
    // The document ends in a line end, so the caret goes to the empty line after the paragraph and
    // the new word stands there alone.
    view->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    view->insert(u"wrold "_qs);
    // Typing queues work and does not check on the spot, so the mark can be expected only after
    // the flush.
    EXPECT_TRUE(live.hasPendingWork());
    live.flush();
    EXPECT_EQ(markAt(u"wrold"_qs), 1);

    trigger(cmd::OptionsLiveSpell);
    EXPECT_FALSE(prg->ifc->flags3 & SpellCheckCommands::kFlags3LiveSpelling);
    EXPECT_EQ(markAt(u"Helo"_qs), 0) << "switching off removes the marks";
    EXPECT_FALSE(spelling().checker().options() & JyxSpellChecker::kLiveSpelling);
    // Switched on again, so that the missing mark in the style sheet below comes from the kind of
    // document and not from the option.
    trigger(cmd::OptionsLiveSpell);

    openText(u"s.css"_qs, "p { colr: red } /* Helo */\n");
    live.flush();
    EXPECT_EQ(markAt(u"Helo"_qs), 0) << "style sheets are not spelt live";
}

// With no dictionary found every word is unknown; live spelling then marks
// nothing rather than every word, and marks again once one is found.
TEST_F(SpellingTest, LiveSpellingWithoutAnyDictionaryMarksNothing)
{
    LiveSpelling &live = spelling().liveSpelling();
    JyxSpellChecker &checker = spelling().checker();
    // Kept so that the working dictionaries can be put back further down.
    const QStringList listed = checker.dictionaries();
    checker.clearDictionaries();
    checker.addDictionary(u"xx_MISSING"_qs);
    openText(u"a.html"_qs, "<p>Helo house</p>\n");
    live.flush();
    EXPECT_EQ(markAt(u"Helo"_qs), 0);
    EXPECT_EQ(markAt(u"house"_qs), 0);

    for (const QString &name : listed)
        checker.addDictionary(name);
    // The text has not changed, so no edit has queued the lines; they have to be asked for again
    // once a dictionary is there.
    live.recheckVisible();
    live.flush();
    EXPECT_EQ(markAt(u"Helo"_qs), 1);
    EXPECT_EQ(markAt(u"house"_qs), 0);
}

// The marked runs of the current view's document, as its text.
QStringList marksOf(QsciScintilla *view)
{
    // Walks the document run by run, marked or not. A marked run becomes its byte position and its
    // text: for "<p>Helo</p>" that is "3:Helo". With the position included, marks shifted by a
    // byte do not compare equal.
    QStringList marks;
    const long length = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long at = 0; at < length;) {
        const long end = view->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, LiveSpelling::kIndicator, at);
        if (view->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, LiveSpelling::kIndicator, at))
            marks << QString::number(at) + u':' + view->text(int(at), int(end));
        // An end that does not move on would keep the loop at the same place for ever.
        if (end <= at)
            break;
        at = end;
    }
    return marks;
}

TEST_F(SpellingTest, ALongLineCheckedInSmallStepsGetsTheMarksOfOneWholeCheck)
{
    prg->ifc->tipFlags = 0; // no long-line tip in the way
    LiveSpelling &live = spelling().liveSpelling();
    QByteArray longLine = "title=\"x\">";
    // One run mixes what a step may stop next to: tags, an entity, an address, unknown words and
    // two letters of two bytes each. Those letters put byte positions 2 further ahead of the
    // character offsets in each run, 80 by the end of the line, so a mix-up of the two shifts the
    // marks.
    for (int i = 0; i < 40; ++i)
        longLine += "<b>house</b> Helo caf\xc3\xa9 wrold &amp;tree na\xc3\xafvve a@b.org zzq and ";
    openText(u"long.html"_qs, "<p>first</p>\n" + longLine + "\n<p>last</p>\n");
    QsciScintilla *view = form->currentEditView();
    // The reference result: switching off drops the marks, switching on starts the document
    // afresh, and flush() does the work in one go.
    const auto wholeCheck = [&] {
        live.setEnabled(false);
        live.setEnabled(true);
        live.flush();
        return marksOf(view);
    };
    // Does the same work slice by slice and calls editMidway after the 20th one. Since more than
    // 40 slices are expected, the edit falls while part of the text is checked and part is still
    // to come.
    const auto steppedCheck = [&](const std::function<void()> &editMidway) {
        live.setEnabled(false);
        live.setEnabled(true);
        int slices = 0;
        while (live.hasPendingWork()) {
            // A slice that could not run is not counted, so the edit still comes after 20 slices
            // that did some work.
            if (!live.runSlice(0)) { // the checker is held by another thread (its loader): try again
                QThread::msleep(1);
                continue;
            }
            if (++slices == 20)
                editMidway();
        }
        EXPECT_GT(slices, 40) << "a few words a slice";
        return marksOf(view);
    };
    const QStringList whole = wholeCheck();
    // Helo, wrold, zzq and the word(s) of the non-ASCII one, in each of the 40 runs.
    ASSERT_GE(whole.size(), 40 * 4) << whole.join(u' ').toStdString();
    // The 40 runs are alike, so the number of marks has to divide by 40. A remainder would mean
    // that a word was marked in some runs and not in others.
    ASSERT_EQ(whole.size() % 40, 0) << whole.join(u' ').toStdString();
    EXPECT_TRUE(whole.last().endsWith(u":zzq"_qs)) << whole.last().toStdString();
    // First without an edit, to show that stopping between words does not change the marks by
    // itself.
    EXPECT_EQ(steppedCheck([] {}), whole);

    // Taken once, while the edits stay in the text from round to round. The first one puts 12
    // bytes above the long line, so the position longLineStart + 300 then lies 288 bytes into it,
    // still well inside.
    const long longLineStart = view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1);
    struct Edit {
        const char *what;
        long position;
        QByteArray text;
    } edits[] = {
        {"a line added above", 0, "<p>Zzkw</p>\n"},
        {"a word typed into the line", longLineStart + 300, " Zzkw "},
        {"a line end typed into the line", longLineStart + 600, "\n"},
    };
    for (const Edit &edit : edits) {
        const QStringList stepped = steppedCheck([&] {
            // Inserted while work is pending: marks already set have to move with the text, and
            // the place where the next slice goes on has to move too.
            view->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, edit.position, edit.text.constData());
        });
        // wholeCheck() runs after the edit, so both lists are about the same text.
        EXPECT_EQ(stepped, wholeCheck()) << edit.what;
        EXPECT_TRUE(stepped.join(u' ').contains(u"Zzkw"_qs) || edit.text == "\n") << edit.what;
    }
}

// The marked words of the current view, in order.
QStringList markedWords(QsciScintilla *view)
{
    QStringList words;
    // Takes the position off again, "3:Helo" becoming "Helo". The section runs to the end of the
    // string, so a colon within the marked text would be kept.
    for (const QString &mark : marksOf(view))
        words << mark.section(u':', 1);
    return words;
}

// The states a fresh read gives each line of the text.
std::vector<SpellScanState> freshStates(const QStringList &lines, uint32_t options)
{
    // Entry i is the state in which line i begins. The first line begins in the default state, and
    // each further one in what stateAfter gives for the line before it. The end of the last line
    // is not kept, so there is one state per line.
    std::vector<SpellScanState> states{SpellScanState{}};
    for (int i = 0; i + 1 < lines.size(); ++i)
        states.push_back(SpellWordScanner::stateAfter(lines[i], options, states.back()));
    return states;
}

// Edits replace lines of a page; the states kept across them, read a line
// a slice, are those a fresh read gives, and the lines past an edit whose
// state it changed are the ones reported.
TEST(SpellLineStates, StatesKeptAcrossEditsAreThoseOfAFreshRead)
{
    const uint32_t options = JyxSpellChecker::kIgnoreHtml;
    QStringList page{u"<p>one</p>"_qs,  u"<p>two</p>"_qs, u"<p class=\"a\""_qs, u"  title=\"b\">three</p>"_qs,
                     u"<code>"_qs,      u"four"_qs,       u"</code>"_qs,        u"<p>five</p>"_qs,
                     u"<p>six</p>"_qs};
    SpellLineStates states;
    states.reset(1, options);
    // Reads to the last line of the page. The callback that returns true makes read() stop after a
    // line, so the loop calls it again until it reports the end; this tries going on from a
    // half-read page at each line.
    const auto readAll = [&](std::set<int> *changed) {
        // value() gives an empty string for a line outside the page, where an index would be out
        // of range.
        const auto text = [&](int line) { return page.value(line); };
        while (!states.read(int(page.size()) - 1, int(page.size()), text, [] { return true; },
                            [&](int line) { changed->insert(line); })) {
        }
    };
    // The first reading only fills the states; its reported lines are not looked at.
    std::set<int> none;
    readAll(&none);
    struct Edit {
        const char *what;
        int line;
        int count; // lines replaced
        QStringList with;
    } edits[] = {
        {"a style sheet opened", 1, 1, {u"<style>"_qs}},
        {"closed further down", 7, 1, {u"</style><p>five</p>"_qs}},
        {"lines added", 0, 1, {u"<p>one"_qs, u"</p><!--"_qs, u"-->"_qs}},
        {"lines removed", 2, 3, {u"<pre>"_qs}},
        {"a letter typed", 0, 1, {u"<p>onee"_qs}},
        {"a quote opened in a tag", 4, 1, {u"<p class=\"a"_qs}},
        {"everything after the first line removed", 0, int(page.size()), {u"<p>one"_qs}},
    };
    for (const Edit &edit : edits) {
        // Taken before the page is changed, to tell afterwards which lines begin in another state
        // than they did.
        const std::vector<SpellScanState> before = freshStates(page, options);
        // The change in the number of lines: one line replaced by three gives 2, three replaced by
        // one give -2, and an edit within a line gives 0.
        const int added = int(edit.with.size()) - edit.count;
        page = page.mid(0, edit.line) + edit.with + page.mid(edit.line + edit.count);
        states.edited(edit.line, added);
        std::set<int> changed;
        readAll(&changed);
        const std::vector<SpellScanState> after = freshStates(page, options);
        std::set<int> expected;
        for (int line = 0; line < int(after.size()); ++line) {
            ASSERT_TRUE(states.at(line)) << edit.what << ", line " << line;
            EXPECT_EQ(*states.at(line), after[size_t(line)]) << edit.what << ", line " << line;
            const int old = line - added;
            if (line > edit.line + std::max(added, 0) && old < int(before.size()) && before[size_t(old)] != after[size_t(line)])
                expected.insert(line);
        }
        EXPECT_FALSE(states.at(int(after.size()))) << edit.what << ": no state past the last line";
        EXPECT_EQ(changed, expected) << edit.what;
        EXPECT_TRUE(states.settled()) << edit.what;
    }
}

// Live spelling marks the words the spell check command stops at, however a
// page's style sheet, script, code, comments and tags run over its lines,
// and after each edit that changes where the lines after it begin.
TEST_F(SpellingTest, LiveSpellingMarksTheWordsTheSpellCheckStopsAt)
{
    LiveSpelling &live = spelling().liveSpelling();
    // Live spelling marks the lines in view, while the command goes through the whole document.
    // The window is made large and waited for so that the page is in view and the two can be
    // compared.
    form->resize(1000, 900);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    // The parts that are not prose hold odd words too: wrold in the script, Tiptext in an
    // attribute, aiLmsux in the code, patern in the pre block and cmment in the comment. A part
    // read in the wrong state would add its word to a list.
    openText(u"page.html"_qs, "<!DOCTYPE html>\n<html><head><title>Helo</title>\n"
                              "<style>\n  svg { fill: currentColor;\n    stroke: none }\n</style>\n"
                              "<script>\n  let wrold = 1;\n</script></head>\n"
                              "<body><p class=\"intro\"\n   title=\"Tiptext\">Teh text</p>\n"
                              "<p>Flags <code>(?aiLmsux)</code> and\n<pre>\nre.compile(patern)\n</pre>\n"
                              "<!-- a\n cmment -->\n<p>Last wrd</p></body></html>\n");
    QsciScintilla *view = form->currentEditView();
    // Gives the words the command stops at. Ignore leaves the text as it is, so the command can be
    // run again after each edit. Thirty answers are meant as a surplus; with too few the script
    // would report an unexpected word.
    const auto spellCheckWords = [&] {
        DialogScript script(QList<Answer>(30, Answer::Ignore));
        trigger(cmd::ToolsSpellCheck);
        return script.words;
    };
    live.flush();
    // The command's own words are checked first, since the comparisons below would also pass if
    // both lists were wrong in the same way.
    ASSERT_EQ(spellCheckWords(), (QStringList{u"Helo"_qs, u"Teh"_qs, u"wrd"_qs}));
    EXPECT_EQ(markedWords(view), (QStringList{u"Helo"_qs, u"Teh"_qs, u"wrd"_qs}));

    // Read once, as each edit is undone before the next one and the places to insert at stay
    // valid.
    const QString text = view->text();
    struct Edit {
        const char *what;
        QString before; // inserted before the first occurrence of this
        QByteArray text;
    } edits[] = {
        {"a style sheet opened above the body", u"<body>"_qs, "<style>\n"},
        {"a script opened at a line's end", u"<body>"_qs, "<script>"},
        {"code opened before the last paragraph", u"<p>Last"_qs, "<code>"},
        {"a word typed into code", u")</code>"_qs, " zzkq"},
        {"a comment opened", u"<p>Flags"_qs, "<!--\n"},
        {"a tag broken over a new line", u"title="_qs, "\nalt=\"Wrods\" "},
        {"the style sheet closed early", u"  svg"_qs, "</style>\n"},
    };
    for (const Edit &edit : edits) {
        const long at = qsci::positionFromOffset(view, int(text.indexOf(edit.before)));
        view->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, edit.text.constData());
        live.flush();
        EXPECT_EQ(markedWords(view).join(u' ').toStdString(), spellCheckWords().join(u' ').toStdString()) << edit.what;
        // Undoing is an edit too: the lines after it change their state back, and their marks have
        // to follow.
        view->SendScintilla(QsciScintillaBase::SCI_UNDO);
        live.flush();
        EXPECT_EQ(markedWords(view).join(u' ').toStdString(), "Helo Teh wrd") << edit.what << ", undone";
    }
}

// Lines out of view whose beginning an edit changed lose their marks; they
// are marked again when they come into view.
TEST_F(SpellingTest, LinesOutOfViewThatAnEditChangesAreMarkedAgainInView)
{
    LiveSpelling &live = spelling().liveSpelling();
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    QByteArray page = "<p>first</p>\n";
    // 300 correct lines keep the last one, with the misspelled word, far out of view while the top
    // is shown.
    for (int i = 0; i < 300; ++i)
        page += "<p>A line of text</p>\n";
    page += "<p>Wrods at the end</p>\n";
    openText(u"long.html"_qs, page);
    QsciScintilla *view = form->currentEditView();
    // The view tells what it shows once it has been drawn.
    const auto marksOnceShown = [&](const QStringList &marks) {
        return QTest::qWaitFor([&] {
            // Flushed at each try, because the lines in view become work only once the view has
            // reported them.
            live.flush();
            return markedWords(view) == marks;
        }, 10000);
    };
    view->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    ASSERT_TRUE(marksOnceShown({u"Wrods"_qs}));
    view->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
    // Waits for the top to be shown with nothing pending, so the insertion below meets a last line
    // that is out of view and still carries its mark.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) == 0 && !live.hasPendingWork();
    }, 10000));

    // The opened script turns the rest of the page into script, so the mark on the far last line
    // has to go as well. The position is written 0UL because SendScintilla has several overloads
    // and a plain 0 could also stand for a null pointer.
    view->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "<script>\n");
    live.flush();
    EXPECT_EQ(markedWords(view), QStringList()) << "a script to the end";
    view->SendScintilla(QsciScintillaBase::SCI_UNDO);
    live.flush();
    EXPECT_EQ(markedWords(view), QStringList()) << "marked again when shown";
    view->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    EXPECT_TRUE(marksOnceShown({u"Wrods"_qs}));
}

TEST_F(SpellingTest, SpellingOptionsGoThroughTheEngineDialogAndTheCallbacks)
{
    openText(u"a.html"_qs, "<p>x</p>");
    QTimer poll;
    bool answered = false;
    // This dialog is modal as well, so it is answered from a timer while trigger() is waiting. The
    // flag keeps the handler to one answer, as a later tick could still find the dialog open.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Goes by the title, so another modal dialog is not filled in by mistake.
        if (answered || !dialog || dialog->windowTitle() != u"Spelling Options"_qs)
            return;
        answered = true;
        auto *list = dialog->findChild<QListWidget *>(u"dictionaries"_qs);
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), u"en_US"_qs);
        dialog->findChild<QLineEdit *>(u"dictionaryName"_qs)->setText(u"en_GB"_qs);
        dialog->findChild<QPushButton *>(u"add"_qs)->click();
        dialog->accept();
    });
    poll.start(5);
    trigger(cmd::OptionsSpellChecker);
    // Without this check the test could pass the steps in the handler by never running them.
    EXPECT_TRUE(answered);
    EXPECT_EQ(spelling().checker().dictionaries(), (QStringList{u"en_US"_qs, u"en_GB"_qs}));
    // A second checker that loads the configuration from scratch: en_GB can reach it only through
    // what was saved, not through the checker of the form.
    JyxSpellChecker stored;
    stored.loadConfiguration();
    EXPECT_EQ(stored.dictionaries(), (QStringList{u"en_US"_qs, u"en_GB"_qs})) << "request 2 saved the configuration";
    EXPECT_TRUE(prg->ifc->flags3 & SpellCheckCommands::kFlags3LiveSpelling);
}

TEST_F(SpellingTest, TheEnginesSpellingCheckAsksTheLentChecker)
{
    const int32_t job = pyx.PYXGetNewHandle(id::kKindJob);
    // Handles are numbers, and a negative one means that none was given; the result of the run is
    // tested the same way.
    ASSERT_GE(job, 0);
    // The job is described in full before it is run: its kind, its mode, a name and one line of
    // text. No document needs to be open in the form.
    pyx.PYXSetInteger(job, id::kJobKind, id::kDocSpelling);
    pyx.PYXSetInteger(job, id::kJobMode, 0);
    pyx.PYXSetStringW(job, id::kJobName, u"test.html");
    pyx.PYXSetStringW(job, id::kJobLine, u"<p>Some wrongg words in a house</p>");
    const int32_t result = pyx.PYXRunJob(0, currentEngineConfiguration(), job, 0);
    // The job is freed as soon as the run is over. The result has a handle of its own, which stays
    // valid for the reads below and is freed last.
    pyx.PYXFreeHandle(job, id::kFreeOne);
    ASSERT_GE(result, 0);
    // Only wrongg counts; the other words are in the dictionary and the p tags are not taken as
    // words.
    EXPECT_EQ(pyx.PYXGetIntegerEZ(result, id::kResMisspellings), 1);
    // fromUtf16 copies the characters, so the message no longer depends on the result that is
    // freed below.
    const QString message = QString::fromUtf16(pyx.PYXGetString2W(result, id::kMsgText, 1));
    EXPECT_TRUE(message.contains(u"wrongg"_qs)) << message.toStdString();
    pyx.PYXFreeHandle(result, id::kFreeOne);
}

} // namespace
} // namespace qxtest
