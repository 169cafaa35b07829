// The main form's tips: the start-up tips it queues, Help > Startup Tips and
// the one-time notices the command queue asks it for.
#include "core/prgclass.h"
#include "core/updatecheck.h"
#include "core/volatileclass.h"
#include "formfixture.h"
#include "mainwindow/commands/commandids.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace {

class FormTipsTest : public qxtest::FormTest {
protected:
    void TearDown() override
    {
        destroyTipWindow();
        FormTest::TearDown();
    }
};

TEST_F(FormTipsTest, StartupTipsShowAtTheFirstIdlePassWhileSwitchedOn)
{
    // Built as the fixture does, but with the start-up tips left on.
    prg->ifc->flags4 &= ~qx::core::update::kFlags4QuickChecks;
    ASSERT_TRUE(prg->ifc->tipFlags & TJyxTipForm::kStartupTipsBit);
    // A later start: no welcome dialog for the tips to wait for.
    prg->vol->runFlags &= ~volatileclass::kFirstRun;
    prg->ifc->flags5 &= ~0x40000u;
    form = std::make_unique<TPYXQEForm>();
    ASSERT_TRUE(form->construct());
    form->idlePass();
    ASSERT_TRUE(JyxTipForm) << "queued by the constructor, shown by the queue";
    EXPECT_TRUE(JyxTipForm->tips);
    EXPECT_EQ(JyxTipForm->parentWidget(), form.get());
    EXPECT_EQ(JyxTipForm->windowTitle(), u"Tip #1 of 39"_qs);
}

TEST_F(FormTipsTest, HelpStartupTipsShowsTheListEvenWhenSwitchedOff)
{
    ASSERT_TRUE(buildForm());
    form->idlePass();
    EXPECT_FALSE(JyxTipForm);
    trigger(cmd::HelpStartupTips);
    ASSERT_TRUE(JyxTipForm);
    EXPECT_FALSE(JyxTipForm->TipCheckBox->isChecked());
    JyxTipForm->NextTipButton->click();
    JyxTipForm->OKBtn->click();
    EXPECT_EQ(prg->ifc->tipCurrentIndex, 1);
}

TEST_F(FormTipsTest, QueuedNoticesShowOnceTheWindowIsReady)
{
    ASSERT_TRUE(buildForm());
    prg->vol->queueCommand(u"-IFACETIPFLAGRESULTSMESSAGETAB"_qs);
    form->idlePass();
    ASSERT_TRUE(JyxTipForm);
    EXPECT_FALSE(JyxTipForm->tips);
    EXPECT_FALSE(JyxTipForm->text.isEmpty());
    EXPECT_TRUE(JyxTipForm->isVisible());
    JyxTipForm->TipCheckBox->setChecked(true);
    JyxTipForm->OKBtn->click();
    EXPECT_FALSE(prg->ifc->tipFlags & 0x4);
}

} // namespace
