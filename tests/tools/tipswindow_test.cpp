// The tips window: the start-up tips list with its index and switch, and
// one-time notices with their bits, owners and replacement, and notices
// that closing marks as read.
#include "tools/tjyxtipform.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "modal_answer.h"
#include "qx_test.h"
#include "tools/startuptips.h"

#include <QCheckBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class TipsWindowTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        // The object is given the address of prg, through which the next line and the tests reach
        // its parts.
        program = std::make_unique<prgclass>(&prg);
        // Notices without kTipForce are not shown until this is set, so most tests would see no
        // window without it.
        prg->vol->mainWindowReady = true;
    }
    void TearDown() override
    {
        // A tips window stores its index and switch in the interface settings when it goes, so it
        // must be destroyed while the program object still exists.
        destroyTipWindow();
        // Runs pending deleteLater calls now instead of leaving them for an event loop that may
        // not run between tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        program.reset();
        // Keeps the global pointer from dangling into the next test.
        prg = nullptr;
        QxTest::TearDown();
    }
    interfaceclass &ifc() { return *prg->ifc; }

    std::unique_ptr<prgclass> program;
    QWidget mainWindow;
};

TEST_F(TipsWindowTest, TheListHoldsThirtyNineTips)
{
    EXPECT_EQ(startupTipCount(kStartupTips), 39);
    // The table is counted from 0, so this is the tip shown as #10.
    EXPECT_EQ(QString::fromUtf16(kStartupTips[9]),
              u"Press Ctrl+G to quickly go to a specific line and character location."_qs);
}

TEST_F(TipsWindowTest, EachOpeningShowsTheTipAfterTheLastOne)
{
    showTipsWindow(&mainWindow, kTipsEvenWhenOff | kTipsActivate);
    ASSERT_TRUE(JyxTipForm);
    EXPECT_EQ(JyxTipForm->windowTitle(), u"Tip #1 of 39"_qs);
    EXPECT_EQ(JyxTipForm->TipCheckBox->text(), u"&Show tips at startup"_qs);
    EXPECT_TRUE(JyxTipForm->TipCheckBox->isChecked());
    EXPECT_EQ(JyxTipForm->TipMemo->toPlainText(), u"\n"_qs + QString::fromUtf16(kStartupTips[0]))
        << "an empty first line";
    EXPECT_TRUE(JyxTipForm->NextTipButton->isVisible());
    // Going back from the first tip wraps to the last, and Next from there wraps to the first
    // again.
    JyxTipForm->PreviousTipButton->click();
    EXPECT_EQ(JyxTipForm->windowTitle(), u"Tip #39 of 39"_qs);
    JyxTipForm->NextTipButton->click();
    EXPECT_EQ(JyxTipForm->windowTitle(), u"Tip #1 of 39"_qs);
    JyxTipForm->OKBtn->click();
    // The stored index counts from 0: Tip #1 is kept as 0.
    EXPECT_EQ(ifc().tipCurrentIndex, 0);

    TJyxTipForm *kept = JyxTipForm;
    // The closed window still exists, so it is reused and does not advance to the next tip. An
    // advance needs a new window, as after the destroyTipWindow below, where the stored 0 becomes
    // index 1, Tip #2.
    showTipsWindow(&mainWindow, 0);
    EXPECT_EQ(JyxTipForm, kept) << "an open list is only shown again";
    destroyTipWindow();
    showTipsWindow(&mainWindow, 0);
    ASSERT_TRUE(JyxTipForm);
    EXPECT_EQ(JyxTipForm->windowTitle(), u"Tip #2 of 39"_qs);

    destroyTipWindow();
    // The last valid index is 38. A stored 50 is lowered to 38, and the step to the next tip then
    // wraps to 0.
    ifc().tipCurrentIndex = 50;
    showTipsWindow(&mainWindow, 0);
    EXPECT_EQ(JyxTipForm->windowTitle(), u"Tip #1 of 39"_qs) << "clamped to the last, then advanced";
}

TEST_F(TipsWindowTest, TheStartupSwitchAndQuietRuns)
{
    showTipsWindow(&mainWindow, kTipsActivate);
    ASSERT_TRUE(JyxTipForm);
    JyxTipForm->TipCheckBox->setChecked(false);
    JyxTipForm->OKBtn->click();
    // Unticking the box clears the bit when the window closes.
    EXPECT_FALSE(ifc().tipFlags & TJyxTipForm::kStartupTipsBit);
    destroyTipWindow();

    showTipsWindow(&mainWindow, 0);
    EXPECT_FALSE(JyxTipForm) << "the start-up command shows nothing while tips are off";
    showTipsWindow(&mainWindow, kTipsEvenWhenOff | kTipsActivate);
    ASSERT_TRUE(JyxTipForm) << "Help > Startup Tips still shows them";
    EXPECT_FALSE(JyxTipForm->TipCheckBox->isChecked());
    destroyTipWindow();

    // The switch is turned on again so that the quiet run alone can be what keeps the window away.
    ifc().tipFlags |= TJyxTipForm::kStartupTipsBit;
    prg->vol->runFlags |= volatileclass::kQuietRun;
    showTipsWindow(&mainWindow, 0);
    EXPECT_FALSE(JyxTipForm);
}

// The options dialog's OK may change a switch while a tips window that shows
// it is open (or closed and kept): closing or replacing that window later
// writes back only what the user changed in it.
TEST_F(TipsWindowTest, ASwitchChangedElsewhereIsNotUndoneByTheWindow)
{
    showTipsWindow(&mainWindow, kTipsActivate);
    ASSERT_TRUE(JyxTipForm);
    ifc().tipFlags &= ~TJyxTipForm::kStartupTipsBit; // unticked and saved by OK
    JyxTipForm->OKBtn->click();
    EXPECT_FALSE(ifc().tipFlags & TJyxTipForm::kStartupTipsBit) << "closed with its box untouched";
    // Destroying the window stores its state a second time. The box was not touched, so the bit
    // cleared meanwhile must stay clear.
    destroyTipWindow();
    EXPECT_FALSE(ifc().tipFlags & TJyxTipForm::kStartupTipsBit) << "stored again when it goes";
    EXPECT_EQ(ifc().tipCurrentIndex, 0) << "the shown tip is still kept";

    ifc().tipFlags |= TJyxTipForm::kStartupTipsBit;
    showTipsWindow(&mainWindow, kTipsActivate);
    ASSERT_TRUE(JyxTipForm);
    JyxTipForm->TipCheckBox->setChecked(false);
    JyxTipForm->OKBtn->click();
    // The unticked box was already stored by the OK above. If destroying the window wrote it
    // again, this newer setting would be lost.
    ifc().tipFlags |= TJyxTipForm::kStartupTipsBit; // ticked again by OK
    destroyTipWindow();
    EXPECT_TRUE(ifc().tipFlags & TJyxTipForm::kStartupTipsBit) << "the box was stored when it closed";

    uint32_t word = 0x40;
    showTip(nullptr, u"notice"_qs, &word, 0x40, 0);
    ASSERT_TRUE(JyxTipForm);
    // The word is cleared behind the window's back. With the box untouched, neither closing nor
    // destroying the window may set the bit again.
    word = 0; // turned off elsewhere while it is shown
    JyxTipForm->OKBtn->click();
    destroyTipWindow();
    EXPECT_EQ(word, 0u);
}

// The start-up tips window stays after its OK until another tip replaces it,
// such as the notice a first Batch Wizard run shows: the switch turned off by
// the options dialog meanwhile stays off through that replacement.
TEST_F(TipsWindowTest, ANoticeReplacingTheClosedTipsWindowKeepsASwitchChangedElsewhere)
{
    showTipsWindow(&mainWindow, kTipsActivate);
    ASSERT_TRUE(JyxTipForm);
    JyxTipForm->OKBtn->click();
    ifc().tipFlags &= ~TJyxTipForm::kStartupTipsBit; // unticked and saved by OK
    uint32_t word = 0x40;
    // The closed list window still exists, so showing the notice destroys it and makes it store
    // its state, after the bit was cleared.
    showTip(nullptr, u"notice"_qs, &word, 0x40, kTipForce);
    ASSERT_TRUE(JyxTipForm);
    // A window without a tip list is a notice, which shows that the list window was replaced and
    // not merely shown again.
    EXPECT_EQ(JyxTipForm->tips, nullptr) << "the notice took the window's place";
    EXPECT_FALSE(ifc().tipFlags & TJyxTipForm::kStartupTipsBit);
}

TEST_F(TipsWindowTest, ANoticeShowsUntilItIsTurnedOff)
{
    // A set bit means that the notice may still be shown; ticking the box clears it. The word
    // belongs to the caller and is written through the pointer when the window closes, so it must
    // outlive the window.
    uint32_t word = 0x10;
    showTip(nullptr, u"First line\nsecond"_qs, &word, 0x10, 0);
    ASSERT_TRUE(JyxTipForm);
    QPointer<TJyxTipForm> tip = JyxTipForm; // null once deleted: a new window may take the freed address
    EXPECT_TRUE(tip->isVisible()) << "modeless without an owner";
    EXPECT_FALSE(tip->isModal());
    EXPECT_EQ(tip->windowTitle(), u"Tip"_qs);
    EXPECT_EQ(tip->TipCheckBox->text(), u"&Do not show this again"_qs);
    EXPECT_FALSE(tip->PreviousTipButton->isVisible());
    // The memo starts with an empty line that showTip's text did not contain; a text that begins
    // with a line feed does not get another.
    EXPECT_EQ(tip->TipMemo->toPlainText(), u"\nFirst line\nsecond"_qs);
    tip->OKBtn->click();
    EXPECT_EQ(word, 0x10u) << "closed without the box: shown again next time";
    EXPECT_EQ(JyxTipForm, tip) << "kept, hidden";
    EXPECT_FALSE(tip->isVisible());

    showTip(nullptr, u"\nagain"_qs, &word, 0x10, 0);
    ASSERT_TRUE(JyxTipForm);
    EXPECT_TRUE(tip.isNull()) << "replaced: the hidden one is gone";
    EXPECT_EQ(JyxTipForm->TipMemo->toPlainText(), u"\nagain"_qs) << "no extra line before a leading line feed";
    // The box means "do not show again" here, the reverse of the list window's box: ticking it
    // clears the bit.
    JyxTipForm->TipCheckBox->setChecked(true);
    JyxTipForm->OKBtn->click();
    EXPECT_EQ(word, 0u);

    destroyTipWindow();
    showTip(nullptr, u"off"_qs, &word, 0x10, 0);
    EXPECT_FALSE(JyxTipForm) << "its bit is clear";
    // kTipForce shows the notice although its bit is clear.
    showTip(nullptr, u"forced"_qs, &word, 0x10, kTipForce);
    EXPECT_TRUE(JyxTipForm);
    // Without a word nothing is shown, not even with kTipForce, and the notice that is already
    // open stays.
    showTip(nullptr, u"no word"_qs, nullptr, 0x10, kTipForce);
    EXPECT_EQ(JyxTipForm->text, u"forced"_qs);
}

// A notice read once (the browser panel's) is not shown again however it
// was closed, the box ticked or not; other bits of the word stay.
TEST_F(TipsWindowTest, ANoticeReadOnCloseDoesNotComeBackHoweverItIsClosed)
{
    // Pairs a way of closing with its name, so that the same checks run for the button, both keys
    // and the window's own close.
    struct Way {
        const char *name;
        std::function<void(TJyxTipForm *)> close;
    } ways[] = {
        {"OK", [](TJyxTipForm *tip) { tip->OKBtn->click(); }},
        {"Return", [](TJyxTipForm *tip) { QTest::keyClick(tip, Qt::Key_Return); }},
        {"Escape", [](TJyxTipForm *tip) { QTest::keyClick(tip, Qt::Key_Escape); }},
        {"its close button", [](TJyxTipForm *tip) { tip->close(); }},
    };
    for (const Way &way : ways) {
        // A fresh word for each way. The second bit, 0x100, belongs to something else and must
        // survive: 0x140 becomes 0x100.
        uint32_t word = 0x40 | 0x100;
        showTip(nullptr, u"notice"_qs, &word, 0x40, kTipReadOnClose);
        ASSERT_TRUE(JyxTipForm) << way.name;
        EXPECT_EQ(word, 0x40u | 0x100u) << way.name << ": not read while shown";
        way.close(JyxTipForm);
        // Closing hides the window without deleting it, so it can still be asked here, and its
        // word is stored again when it is destroyed.
        EXPECT_FALSE(JyxTipForm->isVisible()) << way.name;
        EXPECT_EQ(word, 0x100u) << way.name;
        destroyTipWindow();
        EXPECT_EQ(word, 0x100u) << way.name << ": stored again when it goes";
        // The bit is clear by now and there is no kTipForce, so no new window may appear.
        showTip(nullptr, u"notice"_qs, &word, 0x40, kTipReadOnClose);
        EXPECT_FALSE(JyxTipForm) << way.name;
    }
}

TEST_F(TipsWindowTest, NoNoticeBeforeTheFirstIdleStage)
{
    // Takes back what SetUp set, to test the time before the main window is ready.
    prg->vol->mainWindowReady = false;
    uint32_t word = 0x8;
    showTip(nullptr, u"early"_qs, &word, 0x8, 0);
    EXPECT_FALSE(JyxTipForm);
    // Forcing overrides the wait for the main window as well as a cleared bit.
    showTip(nullptr, u"early but forced"_qs, &word, 0x8, kTipForce);
    EXPECT_TRUE(JyxTipForm);
}

TEST_F(TipsWindowTest, AnOwnedNoticeIsModalAndFreedWhenClosed)
{
    // The main window needs a real size and must be shown, because the notice is centred over its
    // frame.
    mainWindow.resize(900, 700);
    mainWindow.show();
    // All bits are set, so the check at the end proves that 0x4000000 is cleared and no other bit
    // changes.
    uint32_t word = ~0u;
    QPoint centreOffset;
    bool modal = false;
    // With an owner showTip returns after the notice has been closed, so the answer is set up
    // first. Modality and position are read inside it, because the window is deleted by the time
    // the call returns.
    qxtest::ModalAnswer<TJyxTipForm> answer([&](TJyxTipForm *tip) {
        modal = tip->isModal();
        centreOffset = tip->frameGeometry().center() - mainWindow.frameGeometry().center();
        tip->TipCheckBox->setChecked(true);
        tip->OKBtn->click();
    });
    showTip(&mainWindow, u"owned"_qs, &word, 0x4000000, 0);
    ASSERT_TRUE(answer.answered());
    EXPECT_TRUE(modal);
    // Half the size difference, rounded toward zero: off by at most one.
    EXPECT_LE(std::abs(centreOffset.x()), 1) << "centred";
    EXPECT_LE(std::abs(centreOffset.y()), 1) << "centred";
    EXPECT_EQ(word, ~0u & ~0x4000000u);
    EXPECT_FALSE(JyxTipForm) << "freed after closing";
    // The owner must not keep a hidden notice among its children either.
    EXPECT_TRUE(mainWindow.findChildren<TJyxTipForm *>().isEmpty());
}

TEST_F(TipsWindowTest, ANoticeReplacesTheOpenList)
{
    showTipsWindow(&mainWindow, kTipsEvenWhenOff);
    // A QPointer, so that it turns null when the list is deleted; a plain pointer could not show
    // that.
    QPointer<TJyxTipForm> list = JyxTipForm.data();
    // Moves from Tip #1 to Tip #2, index 1. OK is not pressed, so that index can be stored only by
    // the replacement below.
    list->NextTipButton->click();
    uint32_t word = 1;
    showTip(nullptr, u"notice"_qs, &word, 1, 0);
    EXPECT_FALSE(list) << "the list window is gone";
    EXPECT_EQ(ifc().tipCurrentIndex, 1) << "its state was stored first";
    ASSERT_TRUE(JyxTipForm);
    EXPECT_FALSE(JyxTipForm->tips);
}

} // namespace
