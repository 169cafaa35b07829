// The drop window's run over dropped files (order of tool and validator,
// the pause between files, failures and cancelling) with stand-in engine
// steps, the drop window's refusals and popup, and the default-tool dialog.
#include "tools/droppedfilesrun.h"
#include "tools/tdragdropform.h"
#include "tools/tdragdroptoolform.h"

#include "core/prgclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "documents/jobs/documentjobs.h"
#include "modal_answer.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Gives each test a fresh program object, a recorder that answers message boxes, and a log of the
// steps a run has taken. The runs from makeRun write into that log through the fixture, so they
// must not outlive it.
class DragDropTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        program = std::make_unique<prgclass>(&prg);
        // This has to follow the construction above, which is what makes prg point to the new
        // object.
        prg->vol->mainWindowReady = true;
    }
    void TearDown() override
    {
        // The program goes first, while prg still points to it. prg is cleared next, so the base
        // class does not tear down with a dangling pointer.
        program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }
    // A run whose steps log "tool <name>" / "validate <name>" and fail on
    // the paths given.
    std::unique_ptr<DroppedFilesRun> makeRun(const QStringList &paths, uint32_t actions,
                                             const QStringList &toolFails = {}, bool pause = true)
    {
        auto run = std::make_unique<DroppedFilesRun>(nullptr, paths, actions, 1);
        run->setSteps(
            [this, toolFails](const QString &p) {
                steps << u"tool "_qs + p;
                // While the tool step runs, the path due for validation must already be the
                // current file.
                EXPECT_EQ(pathToValidate(), p);
                return toolFails.contains(p) ? -3 : 0;
            },
            [this](const QString &p) {
                steps << u"validate "_qs + p;
                return 0;
            });
        run->setPauseWanted([pause] { return pause; });
        // Even a pause of 0 ms goes through the timer, so pauses are still counted but cost no
        // time.
        run->setPauseMs(0);
        return run;
    }
    static void waitForEnd(DroppedFilesRun &run)
    {
        QSignalSpy done(&run, &DroppedFilesRun::finished);
        // A run can end inside start(), before the spy exists. Waiting for its signal then would
        // last the full 5 seconds and fail.
        if (run.isRunning()) {
            ASSERT_TRUE(done.wait(5000));
        }
    }

    std::unique_ptr<prgclass> program;
    qxtest::RecordingResponder boxes;
    QStringList steps;
};

TEST_F(DragDropTest, EachFileGoesThroughTheToolThenTheValidatorWithPausesBetween)
{
    auto run = makeRun({u"/a/one.html"_qs, u"/a/two.html"_qs, u"/a/three.html"_qs},
                       DroppedFilesRun::kTool | DroppedFilesRun::kValidate);
    QStringList statuses;
    // Connected before start(), because the first file is handled inside that call and its status
    // would be missed.
    QObject::connect(run.get(), &DroppedFilesRun::status, [&](const QString &s) { statuses << s; });
    run->start();
    // The first file is done at once; the pause is a timer, not a wait.
    EXPECT_EQ(steps, (QStringList{u"tool /a/one.html"_qs, u"validate /a/one.html"_qs}));
    EXPECT_TRUE(run->isPausing());
    EXPECT_EQ(run->pauseTimer().timerType(), Qt::PreciseTimer) << "a coarse timer may end the pause early";
    waitForEnd(*run);
    // Three files with two steps each make 6. Index 4 is the tool step of the third file, behind
    // the two pairs before it.
    EXPECT_EQ(steps.size(), 6);
    EXPECT_EQ(steps.at(4), u"tool /a/three.html"_qs);
    EXPECT_EQ(run->pausesTaken(), 2); // after the first and the second file only
    EXPECT_EQ(statuses, (QStringList{u"[1<>3] one.html"_qs, u"[2<>3] two.html"_qs, u"[3<>3] three.html"_qs}));
    EXPECT_EQ(boxes.count(), 0);
}

// The first pair wants pauses but has no validator, the second validates but is refused the pause.
// Each pair runs one step on two files, hence two log entries.
TEST_F(DragDropTest, NoPauseWithoutTheValidatorOrWhenTheEngineSaysSo)
{
    for (const auto &[actions, pause] : {std::pair{DroppedFilesRun::kTool, true},
                                         std::pair{DroppedFilesRun::kValidate, false}}) {
        steps.clear();
        auto run = makeRun({u"a"_qs, u"b"_qs}, actions, {}, pause);
        run->start();
        waitForEnd(*run);
        EXPECT_EQ(run->pausesTaken(), 0) << actions;
        EXPECT_EQ(steps.size(), 2) << actions;
    }
}

// The failing b.htm has a file after it, so the box is a question, and Yes leads on to its
// validation. The failing c.htm is the last, so there is nothing to continue and a plain error box
// appears.
TEST_F(DragDropTest, AToolFailureAsksToGoOnExceptOnTheLastFile)
{
    boxes.script(6); // Yes: go on
    auto run = makeRun({u"C:\\x\\a.htm"_qs, u"b.htm"_qs, u"c.htm"_qs},
                       DroppedFilesRun::kTool | DroppedFilesRun::kValidate, {u"b.htm"_qs, u"c.htm"_qs});
    run->start();
    waitForEnd(*run);
    ASSERT_EQ(boxes.count(), 2);
    const BoxDescription question = boxes.boxes().at(0);
    EXPECT_EQ(question.title, u"PYX Quillox: Error Using Tool On Dropped File"_qs);
    EXPECT_EQ(question.instruction, u"Continue processing?"_qs);
    EXPECT_EQ(question.content, u"An error occurred attempting to use the tool on the document \"b.htm\".\n\n"
                                u"Do you want to continue processing the rest of the dropped files?"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Error using tool."_qs);
    EXPECT_EQ(boxes.last().content, u"An error occurred attempting to use the tool on the document \"c.htm\"."_qs);
    // Yes still validated the second file; the failed last file was not validated.
    EXPECT_TRUE(steps.contains(u"validate b.htm"_qs));
    EXPECT_FALSE(steps.contains(u"validate c.htm"_qs));
    // The count starts at 1, and the folder is cut off at a backslash too, not just at a slash.
    EXPECT_EQ(DroppedFilesRun::statusText(1, 3, u"C:\\x\\a.htm"_qs), u"[1<>3] a.htm"_qs);
}

TEST_F(DragDropTest, NoEndsTheRunAndCancelStopsBeforeTheNextFile)
{
    boxes.script(7); // No
    auto run = makeRun({u"a"_qs, u"b"_qs}, DroppedFilesRun::kTool | DroppedFilesRun::kValidate, {u"a"_qs});
    run->start();
    waitForEnd(*run);
    // No ends the run at once: a is not validated and b is not touched.
    EXPECT_EQ(steps, QStringList{u"tool a"_qs});

    steps.clear();
    auto second = makeRun({u"a"_qs, u"b"_qs, u"c"_qs}, DroppedFilesRun::kValidate);
    // A minute is far longer than the test takes, so the run is certainly still pausing when
    // cancel() comes.
    second->setPauseMs(60000);
    QSignalSpy done(second.get(), &DroppedFilesRun::finished);
    second->start();
    EXPECT_TRUE(second->isPausing());
    second->cancel();
    // No event loop runs between cancel() and this check, so finished must be emitted inside the
    // call, and just once.
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(steps, QStringList{u"validate a"_qs});
}

// Logs one entry for each call, in order, so a test can check both which requests reach the host
// and that none do.
class RecordingHost : public DragDropHost {
public:
    void hideDragDropWindow() override { calls << u"hide"_qs; }
    void toggleDroppedFilesTool() override { calls << u"tool"_qs; }
    void toggleDroppedFilesValidator() override { calls << u"validator"_qs; }
    void revalidateLastDocument() override { calls << u"revalidate"_qs; }
    void openBatchWizard() override { calls << u"wizard"_qs; }
    void showDropStatus(const QString &text) override { calls << u"status "_qs + text; }
    void dropFinished() override { calls << u"finished"_qs; }
    QStringList calls;
};

TEST_F(DragDropTest, TheDropWindowRefusesADropWithoutAnAction)
{
    RecordingHost host;
    TDragDropForm window(nullptr, &host);
    EXPECT_EQ(window.windowTitle(), u"PYX Quillox Drag and Drop Window"_qs);
    EXPECT_EQ(window.size(), QSize(88, 31));
    // The two low bits choose the tool and the validator. With both clear, a drop has nothing to
    // do and must be refused with a box.
    prg->cfg->editorFlags &= ~3u;
    EXPECT_FALSE(window.processDrop({u"/tmp/a.html"_qs}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox: Drag And Drop Action Not Specified"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Need to specify drag and drop action."_qs);
    EXPECT_TRUE(host.calls.isEmpty());

    // The tool dialog that comes up on a drop, cancelled: nothing is processed.
    prg->cfg->editorFlags |= DroppedFilesRun::kTool;
    prg->tools->toolFlags |= TDragDropToolForm::kAskOnDrop;
    // The answer has to be in place before processDrop, which does not return until the dialog is
    // closed.
    qxtest::ModalAnswer<TDragDropToolForm> cancel([](TDragDropToolForm *f) { f->reject(); });
    EXPECT_FALSE(window.processDrop({u"/tmp/a.html"_qs}));
    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(window.currentRun(), nullptr);
}

TEST_F(DragDropTest, DroppedFilesAndUrlsBecomePaths)
{
    QMimeData data;
    // A local file becomes a plain path with its blank intact, while a web address is kept whole.
    data.setUrls({QUrl::fromLocalFile(u"/tmp/a b.html"_qs), QUrl(u"https://example.com/x.html"_qs)});
    EXPECT_EQ(TDragDropForm::droppedPaths(&data), (QStringList{u"/tmp/a b.html"_qs, u"https://example.com/x.html"_qs}));
    QMimeData text;
    text.setText(u"plain"_qs);
    EXPECT_TRUE(TDragDropForm::droppedPaths(&text).isEmpty());
}

TEST_F(DragDropTest, ThePopupFollowsTheSettingsAndCallsTheHost)
{
    RecordingHost host;
    TDragDropForm window(nullptr, &host);
    // Clears both action bits before setting one, so the two check marks do not depend on the
    // default settings.
    prg->cfg->editorFlags = (prg->cfg->editorFlags & ~3u) | DroppedFilesRun::kValidate;
    prg->tools->lastValidateToolFile.clear();
    window.DragPopupMenuPopup();
    auto item = [&](const char *name) { return window.popupMenu()->findChild<QAction *>(QString::fromLatin1(name)); };
    EXPECT_FALSE(item("RevalidateLastDocumentPopup")->isEnabled());
    EXPECT_TRUE(item("DragDropUseValidatorPopup")->isChecked());
    EXPECT_FALSE(item("DragDropUseToolPopup")->isChecked());
    EXPECT_FALSE(item("DragDropStopPopup")->isVisible());
    prg->tools->lastValidateToolFile = u"/tmp/a.html";
    // The items are brought up to date when the popup is prepared, so the changed file name shows
    // after a second call.
    window.DragPopupMenuPopup();
    EXPECT_TRUE(item("RevalidateLastDocumentPopup")->isEnabled());
    item("RevalidateLastDocumentPopup")->trigger();
    item("HideDragDropWindowPopup")->trigger();
    item("DragDropUseToolPopup")->trigger();
    EXPECT_EQ(host.calls, (QStringList{u"revalidate"_qs, u"hide"_qs, u"tool"_qs}));
}

TEST_F(DragDropTest, TheToolDialogWritesTheRecordOnlyOnOk)
{
    toolsclass &tools = *prg->tools;
    // Tool types and button ids are separate numbers: type 11 is button 2, and button 7 stores
    // type 13.
    tools.dragAndDropTool = 11;
    // The lowest bit is the check box. The high bits belong to other settings and must survive OK,
    // which turns 0x3FFF0001 into 0x3FFF0000.
    tools.toolFlags = 0x3FFF0001;
    qxtest::ModalAnswer<TDragDropToolForm> ok([](TDragDropToolForm *f) {
        EXPECT_EQ(f->windowTitle(), u"Drag and Drop Default Tool Select"_qs);
        EXPECT_EQ(f->ToolGroup->checkedId(), 2); // Quick Quote
        EXPECT_TRUE(f->ShowDragDropToolDialogCheckBox->isChecked());
        f->ToolGroup->button(7)->click();      // HTML Tidy (no dialog)
        f->ShowDragDropToolDialogCheckBox->click();
        f->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(showDragDropToolDialog(nullptr), 1);
    EXPECT_EQ(tools.dragAndDropTool, 13);
    EXPECT_EQ(tools.toolFlags, 0x3FFF0000u);

    qxtest::ModalAnswer<TDragDropToolForm> cancel([](TDragDropToolForm *f) {
        // A choice is made before the dialog is rejected, so the test shows that it is discarded:
        // the tool stays 13 and the result is 2 instead of 1.
        f->ToolGroup->button(0)->click();
        f->reject();
    });
    EXPECT_EQ(showDragDropToolDialog(nullptr), 2);
    EXPECT_EQ(tools.dragAndDropTool, 13);

    // A stored type no item stands for selects none; OK then stores -1.
    tools.dragAndDropTool = 99;
    qxtest::ModalAnswer<TDragDropToolForm> none([](TDragDropToolForm *f) {
        EXPECT_EQ(f->ToolGroup->checkedId(), -1);
        f->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(showDragDropToolDialog(nullptr), 1);
    EXPECT_EQ(tools.dragAndDropTool, -1);
}

} // namespace
