// Idle-time work and timers (the stages in order, the queue on idle, the
// five-minute save, the welcome dialog) and the recent lists with the
// reopening of the last session's documents.
#include "core/commandqueue.h"
#include "core/globalconfigclass.h"
#include "core/updatecheck.h"
#include "core/windows/jyxtaskdialogform.h"
#include "documents/editor/editdocument.h"
#include "documentsfixture.h"
#include "mainwindow/commands/commandids.h"
#include "modal_answer.h"
#include "support/jyxregistryexw.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace {

using qxtest::DocumentsTest;

// Exercises a built main form by calling its idle pass and timer handlers directly, so no test
// waits for a real interval. Idle passes advance a counted sequence of start-up stages and also
// run commands waiting in the shared queue. On a first run the third stage arms a short timer
// whose tick shows the welcome dialog, and tips hold back until that dialog is answered. The
// remaining tests cover the recent lists and the reopening of saved documents across a restart.
// Settings live in the global program objects, so flags that matter at start are set before the
// form is built.
const QByteArray kPage = "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n";

TEST_F(DocumentsTest, StagesRunInOrderAndTheTimersHaveTheirIntervals)
{
    // Set before build(), because the third idle stage acts on it: without a first run pending,
    // this test would have no welcome timer to look at.
    prg->vol->runFlags |= volatileclass::kFirstRun;
    ASSERT_TRUE(build());
    EXPECT_TRUE(prg->vol->mainWindowReady);
    EXPECT_EQ(form->Timer1->interval(), 2000);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->FiveMinuteTimer->interval(), 300000);
    EXPECT_TRUE(form->FiveMinuteTimer->isActive());
    // build() has already run one idle pass, so the two explicit passes below are the second and
    // third stages.
    EXPECT_EQ(form->idleCallCount, 1);
    EXPECT_FALSE(form->startupTimer);
    form->idlePass();
    // The second stage loaded the engine configuration.
    EXPECT_GE(prg->vol->engineConfigHandle, 0);
    EXPECT_FALSE(form->startupTimer);
    form->idlePass();
    // The third: the first run asks for the welcome dialog.
    ASSERT_TRUE(form->startupTimer);
    EXPECT_EQ(form->startupTimer->interval(), 100);
    EXPECT_TRUE(form->startupTimer->isActive());
    EXPECT_TRUE(prg->ifc->flags5 & 0x40000);
    // Three passes are behind us, so these would bring a plain counter to 63. It stops at 50
    // instead, which keeps a long session from running through the numbered stages again.
    for (int i = 0; i < 60; ++i)
        form->idlePass();
    EXPECT_EQ(form->idleCallCount, 50);
    // Once shown the dialog is not shown again: the timer stops.
    form->activateWindow();
    // The tick shows the dialog when the main window is active, so window and editor are brought
    // forward first.
    form->LMDEdit1->setFocus();
    boxes.script(JyxID::kFirstCustom, false, {}, false);
    form->startupTimerTick();
    // Whether activation succeeds depends on the window system running the test, so both outcomes
    // are accepted: the dialog appeared, or the tick postponed it.
    if (form->isActiveWindow()) {
        // The first start asks about update checks in the welcome box itself.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes()[0].title, u"Quillox: Welcome!"_qs);
        EXPECT_EQ(boxes.boxes()[0].verificationText, u"&Show this at startup"_qs);
        EXPECT_EQ(boxes.boxes()[0].secondCheckText, QString::fromUtf16(kUpdateChecksConsent));
        EXPECT_FALSE(boxes.boxes()[0].secondCheckChecked) << "nothing is allowed until the user ticks it";
        // Leaving the second check box clear counts as an answer: it is stored as refused rather
        // than left open.
        EXPECT_EQ(prg->ifc->updateChecksAnswer, interfaceclass::kUpdateChecksRefused);
        EXPECT_FALSE(form->startupTimer->isActive());
        EXPECT_FALSE(prg->ifc->flags5 & 0x40000);
    } else {
        // With the window inactive the dialog is put off, and the timer goes from 100 ms to a
        // slower 10-second retry.
        EXPECT_EQ(form->startupTimer->interval(), 10000);
    }
}

TEST_F(DocumentsTest, StartupTipsWaitForTheWelcomeDialogsAnswer)
{
    prg->vol->runFlags |= volatileclass::kFirstRun;
    prg->vol->runFlags &= ~volatileclass::kQuietRun;
    prg->ifc->tipFlags |= TJyxTipForm::kStartupTipsBit;
    // The pointer is tested first because no tip window may exist. The last member separates the
    // start-up tips from a one-time tip, which uses the same window with that value false.
    auto tipsShown = [] { return JyxTipForm && JyxTipForm->isVisible() && JyxTipForm->tips; };
    ASSERT_TRUE(build()); // the first pass runs the queued start-up tips command
    // The count stands at 1 after build(), so two more passes reach the third stage, where the
    // timer is created.
    while (form->idleCallCount < 3)
        form->idlePass();
    ASSERT_TRUE(form->startupTimer);
    EXPECT_FALSE(tipsShown()) << "no tip before the welcome dialog";

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    form->LMDEdit1->setFocus();
    // Starts as true so that the check below fails if the responder is never called; a false start
    // would pass without any dialog having appeared.
    bool tipsUnderTheDialog = true;
    QStringList titles;
    setBoxResponderForTests([&](const BoxDescription &box) {
        titles << box.title;
        tipsUnderTheDialog = tipsShown();
        BoxAnswer answer;
        answer.button = JyxID::kFirstCustom;
        // The counterpart of the first test: a ticked box must be stored as allowed, where a clear
        // one is stored as refused.
        answer.secondCheckChecked = true;
        return answer;
    });
    form->startupTimerTick();
    // The responder holds references to locals of this test, so it is removed before they go out
    // of scope.
    setBoxResponderForTests({});
    EXPECT_EQ(titles, QStringList({u"Quillox: Welcome!"_qs})) << "no other box before the editor";
    EXPECT_EQ(prg->ifc->updateChecksAnswer, interfaceclass::kUpdateChecksAllowed);
    EXPECT_FALSE(tipsUnderTheDialog) << "the tip never stands over the modal dialogs";
    ASSERT_TRUE(tipsShown()) << "the tip follows the answer";
    EXPECT_TRUE(QTest::qWaitForWindowActive(JyxTipForm.data(), 20000)) << "the tip takes the keys meant for it";
    // The tip window is reached through a global pointer and does not belong to the form, so it is
    // destroyed here to keep it out of the next test.
    destroyTipWindow();
}

// Escape on the welcome box, shown as a window, does what Continue does: the
// box closes, the answer about update checks is kept and the tip follows.
TEST_F(DocumentsTest, EscapeOnTheWelcomeBoxContinues)
{
    prg->vol->runFlags |= volatileclass::kFirstRun;
    prg->vol->runFlags &= ~volatileclass::kQuietRun;
    prg->ifc->tipFlags |= TJyxTipForm::kStartupTipsBit;
    ASSERT_TRUE(build());
    while (form->idleCallCount < 3)
        form->idlePass();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    form->LMDEdit1->setFocus();
    // Checked before the dialog as well as after it, so that the later false result can be put
    // down to the Escape key.
    ASSERT_TRUE(updateChecksQuestionDue());
    // An empty responder stops the scripted answers, so the box opens as a real window that can
    // receive a key press.
    setBoxResponderForTests({});
    QString title;
    qxtest::ModalAnswer<JyxTaskDialogForm> escape([&](JyxTaskDialogForm *box) {
        title = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(box->isVisible()) << "Escape closes the box";
        // If Escape had no effect, the modal loop would go on and the test would hang. Clicking
        // the button ends it, and the failed expectation above still reports the problem.
        if (box->isVisible())
            box->button(JyxID::kFirstCustom)->click();
    });
    form->startupTimerTick();
    ASSERT_TRUE(escape.answered());
    EXPECT_EQ(title, u"Quillox: Welcome!"_qs);
    EXPECT_FALSE(updateChecksQuestionDue()) << "the update question was answered, as Continue answers it";
    EXPECT_FALSE(form->startupTimer->isActive());
    EXPECT_TRUE(JyxTipForm && JyxTipForm->isVisible() && JyxTipForm->tips) << "the tip follows";
    destroyTipWindow();
}

// The browser's notice, asked for while the welcome dialog is due, waits for
// its answer too.
TEST_F(DocumentsTest, AOneTimeTipWaitsForTheWelcomeDialogsAnswer)
{
    prg->vol->runFlags |= volatileclass::kFirstRun;
    prg->vol->runFlags &= ~volatileclass::kQuietRun;
    // Start-up tips are switched off so that a visible tip can come from nothing but the showTip()
    // call below. The 0x100 bit belongs to that one tip and is passed to the call along with the
    // word holding it.
    prg->ifc->tipFlags &= ~TJyxTipForm::kStartupTipsBit;
    prg->ifc->tipFlags |= 0x100;
    auto tipShown = [] { return JyxTipForm && JyxTipForm->isVisible() && !JyxTipForm->tips; };
    ASSERT_TRUE(build());
    while (form->idleCallCount < 3)
        form->idlePass();
    form->showTip(u"About the browser."_qs, &prg->ifc->tipFlags, 0x100);
    EXPECT_FALSE(tipShown()) << "no tip before the welcome dialog";

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    form->LMDEdit1->setFocus();
    // This local counter hides the fixture's member of the same name for the rest of the test.
    int boxes = 0;
    bool tipUnderTheDialog = false;
    setBoxResponderForTests([&](const BoxDescription &box) {
        ++boxes;
        // Accumulated with "or", so a later box without a tip cannot wipe out an earlier sighting.
        tipUnderTheDialog = tipUnderTheDialog || tipShown();
        BoxAnswer answer;
        answer.button = JyxID::kFirstCustom;
        return answer;
    });
    form->startupTimerTick();
    setBoxResponderForTests({});
    EXPECT_EQ(boxes, 1) << "the welcome box alone, which asks about update checks too";
    EXPECT_FALSE(tipUnderTheDialog);
    ASSERT_TRUE(tipShown()) << "the tip follows the answer";
    EXPECT_TRUE(JyxTipForm->TipMemo->toPlainText().contains(u"About the browser."_qs));
    EXPECT_TRUE(QTest::qWaitForWindowActive(JyxTipForm.data(), 20000));
    destroyTipWindow();
}

TEST_F(DocumentsTest, QueueRunsOnIdleAndCommandsFollowTheDocument)
{
    ASSERT_TRUE(build());
    const QString a = writeFile(u"a.html"_qs, kPage);
    // Queuing does not open anything by itself; the following idle pass takes the entry and opens
    // the file.
    queueDocumentsToOpen({a});
    form->idlePass();
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_EQ(current()->path.toQString(), a);
    form->activateWindow();
    form->LMDEdit1->setFocus();
    // Command states are brought up to date by an idle pass, so each change to the document is
    // followed by one before the actions are checked.
    form->idlePass();
    EXPECT_TRUE(form->commands().action(cmd::FileReload)->isEnabled());
    EXPECT_FALSE(form->commands().action(cmd::FileSaveAll)->isEnabled());
    EXPECT_TRUE(form->commands().action(cmd::ToolsValidate)->isEnabled());
    // Replacing the text does two things at once: the document becomes modified, which enables
    // Save All, and it holds nothing but white space, which disables Validate.
    current()->document->setText(u"  \n"_qs);
    form->idlePass();
    EXPECT_TRUE(form->commands().action(cmd::FileSaveAll)->isEnabled());
    // Blank text: nothing to validate.
    EXPECT_FALSE(form->commands().action(cmd::ToolsValidate)->isEnabled());
}

TEST_F(DocumentsTest, ANestedIdlePassTakesOnlyWhatIsStillQueued)
{
    ASSERT_TRUE(build());
    const QString odd = writeFile(u"notes.xyz"_qs, "plain\n");
    const QString page = writeFile(u"page.html"_qs, kPage);
    // Two separate calls make two queue entries. The unfamiliar extension of the first file brings
    // up the question that the nested pass runs inside.
    queueDocumentsToOpen({odd});
    queueDocumentsToOpen({page});
    // The question about the first file runs a nested idle pass, as a modal
    // dialog's own loop would.
    int nested = 0;
    setBoxResponderForTests([&](const BoxDescription &) {
        ++nested;
        form->idlePass();
        BoxAnswer answer;
        answer.button = JyxID::kYes;
        return answer;
    });
    form->idlePass();
    setBoxResponderForTests({});
    // An entry has to leave the queue before it runs. If it were still there, the nested pass
    // would open the same file again and ask a second time.
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(tabs().size(), 2);
    // The page was queued second but gets the first tab: the nested pass opened it while the other
    // file was still waiting for its answer.
    EXPECT_EQ(tabs()[0]->path.toQString(), page);
    EXPECT_EQ(tabs()[1]->path.toQString(), odd);
    EXPECT_EQ(prg->vol->commandQueue.count(), 0);
}

TEST_F(DocumentsTest, FiveMinuteTicksSaveTheListsAndQueueOneUpdateCheck)
{
    ASSERT_TRUE(build());
    // The check is queued when one is due, automatic checks are on and the run is not quiet, so
    // all three conditions are put in place here.
    prg->vol->runFlags |= volatileclass::kSuggestUpdateCheck;
    prg->cfg->editorFlags |= 0x8000000;
    prg->vol->runFlags &= ~volatileclass::kQuietRun;
    form->addToRecentLists(StrStoreW(tempPath(u"r.html"_qs)), -1);
    auto checks = [] {
        QStringList queued;
        prg->vol->commandQueue.copyToStringArray(queued);
        return queued.count(u"-CheckForUpdates"_qs);
    };
    // Eleven ticks are 55 minutes and queue nothing; the twelfth completes the hour and queues the
    // check. Ticks 13 to 30 must not add another, even though the first is still waiting in the
    // queue.
    for (int tick = 1; tick <= 11; ++tick)
        form->FiveMinuteTimerTimer();
    EXPECT_EQ(checks(), 0);
    form->FiveMinuteTimerTimer();
    EXPECT_EQ(checks(), 1);
    for (int tick = 13; tick <= 30; ++tick)
        form->FiveMinuteTimerTimer();
    EXPECT_EQ(checks(), 1);
    // Read back into a separate array, so this proves what the ticks wrote to the registry and not
    // what the form holds in memory.
    StringArrayStoreW stored;
    stored.maxCount = 15;
    stored.loadFromRegistry(prg->global.registry.get(), HKEY_CURRENT_USER,
                            u"Software\\Brembly\\PYX Quillox v4\\Editor\\Reopen", 15, 1);
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.item(0)->toQString(), tempPath(u"r.html"_qs));
}

TEST_F(DocumentsTest, RecentFilesKeepFifteenCaseSensitiveEntries)
{
    ASSERT_TRUE(build());
    // A path of blanks is ignored, leaving both the list and its menu empty.
    form->addToRecentLists(StrStoreW(u"   "_qs), -1);
    EXPECT_EQ(prg->ifc->recentFiles.count(), 0);
    EXPECT_TRUE(form->commands().menu(cmd::FileOpenRecentFile)->actions().isEmpty());
    form->addToRecentLists(StrStoreW(u"/d/a.html"_qs), 1252);
    form->addToRecentLists(StrStoreW(u"/d/b.html"_qs), -1);
    form->addToRecentLists(StrStoreW(u"/d/A.HTML"_qs), -1);
    // Adding a known path moves it to the front instead of repeating it. The list goes from
    // A.HTML, b.html, a.html to a.html, A.HTML, b.html; the two spellings differ in case and so
    // remain separate entries.
    form->addToRecentLists(StrStoreW(u"/d/a.html"_qs), -1);
    QStringList list;
    prg->ifc->recentFiles.copyToStringArray(list);
    EXPECT_EQ(list, (QStringList{u"/d/a.html"_qs, u"/d/A.HTML"_qs, u"/d/b.html"_qs}));
    for (int i = 0; i < 16; ++i)
        form->addToRecentLists(StrStoreW(u"/e/"_qs + QString::number(i) + u".html"_qs), -1);
    EXPECT_EQ(prg->ifc->recentFiles.count(), 15);
    EXPECT_EQ(prg->ifc->recentFiles.item(0)->toQString(), u"/e/15.html"_qs);
    const QList<QAction *> items = form->commands().menu(cmd::FileOpenRecentFile)->actions();
    // Fifteen files, a separator at index 15 and the clear command at index 16.
    ASSERT_EQ(items.size(), 17);
    EXPECT_TRUE(items[15]->isSeparator());
    EXPECT_EQ(items[16]->text(), u"Clear Recent Files List"_qs);
    EXPECT_EQ(items[0]->statusTip(), u"Open \"/e/15.html\"."_qs);

    // Folders: sorted in the menu, most recent first in the list.
    form->addToRecentLists(StrStoreW(u"/z/x.html"_qs), -1);
    form->addToRecentLists(StrStoreW(u"/B/x.html"_qs), -1);
    form->rebuildOpenFromRecentFolderMenu();
    const QList<QAction *> folders = form->commands().menu(cmd::FileOpenFromRecentFolder)->actions();
    ASSERT_GE(folders.size(), 3);
    EXPECT_EQ(folders[0]->text(), u"/B"_qs);
    // The second list entry shows the difference from the menu: /z was used just before /B,
    // whereas sorting by name would put /d ahead of it.
    EXPECT_EQ(prg->ifc->recentFolders.item(0)->toQString(), u"/B"_qs);
    EXPECT_EQ(prg->ifc->recentFolders.item(1)->toQString(), u"/z"_qs);

    boxes.script(JyxID::kNo);
    form->clearRecentFilesListClick();
    EXPECT_EQ(status(), u"Clear canceled."_qs);
    EXPECT_EQ(prg->ifc->recentFiles.count(), 15);
    boxes.script(JyxID::kYes);
    form->clearRecentFilesListClick();
    EXPECT_EQ(prg->ifc->recentFiles.count(), 0);
    EXPECT_EQ(status(), u"Recent files list cleared."_qs);
    EXPECT_TRUE(form->commands().menu(cmd::FileOpenRecentFile)->actions().isEmpty());
}

TEST_F(DocumentsTest, LastSessionsDocumentsReopenInTheirTabsWithTheirCarets)
{
    // Both reopening tests set this bit before each start, since the choice to reopen is made
    // while the form is being built.
    prg->cfg->editorFlags |= 0x400000;
    ASSERT_TRUE(build());
    const QString a = writeFile(u"a.html"_qs, kPage);
    const QString b = writeFile(u"b.html"_qs, kPage);
    const QString gone = writeFile(u"gone.html"_qs, kPage);
    ASSERT_EQ(open(a), 0);
    ASSERT_EQ(open(gone), 0);
    ASSERT_EQ(open(b), 0);
    // An untitled document is open when the list is saved. It has no file to reopen, and the two
    // tabs expected after the restart show that it is left out.
    form->commands().action(cmd::FileNew)->trigger();
    form->selectTabWithIndex(nullptr, 0, kNoState, 0);
    form->LMDEdit1->setCursorPosition(1, 4);
    form->selectTabWithIndex(nullptr, 2, kNoState, 0);
    form->LMDEdit1->setCursorPosition(0, 2);
    form->saveOpenDocumentsList(0);
    // Removed after the list was saved, so the list still names the file and the restart has to
    // cope with it.
    QFile::remove(gone);

    prg->cfg->editorFlags |= 0x400000;
    ASSERT_TRUE(restart());
    EXPECT_EQ(status(), u"Done reopening documents. 1 document no longer exists and was skipped."_qs);
    ASSERT_EQ(tabs().size(), 2) << status().toStdString();
    EXPECT_EQ(tabs()[0]->path.toQString(), a);
    EXPECT_EQ(tabs()[1]->path.toQString(), b);
    // The first tab is current after the restart, although b.html was the selected one when the
    // list was saved.
    EXPECT_EQ(current(), tabs()[0]);
    int line = -1;
    int index = -1;
    form->LMDEdit1->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, 4);
    // With the missing file skipped, b.html has moved from index 2 to index 1, and its caret must
    // have moved with it.
    form->selectTabWithIndex(nullptr, 1, kNoState, 0);
    form->LMDEdit1->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 2);
    // The missing file is reported in the status bar alone; a box would hold up the start.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DocumentsTest, ReopeningEndsWithItsDoneTextInTheStatusBar)
{
    prg->cfg->editorFlags |= 0x400000;
    ASSERT_TRUE(build());
    ASSERT_EQ(open(writeFile(u"a.html"_qs, kPage)), 0);
    ASSERT_EQ(open(writeFile(u"b.html"_qs, kPage)), 0);
    form->saveOpenDocumentsList(0);

    prg->cfg->editorFlags |= 0x400000;
    // A fast start: the reopening ends within the two seconds its green
    // progress text holds the item.
    setTickSourceForTests([] { return uint64_t(1000); });
    // With the clock frozen at 1000 the hold cannot run out during the restart, so the final text
    // has to get past it by itself.
    ASSERT_TRUE(restart());
    ASSERT_EQ(tabs().size(), 2);
    EXPECT_EQ(status(), u"Done reopening documents."_qs) << "not the progress text of the reopening";
}

} // namespace
