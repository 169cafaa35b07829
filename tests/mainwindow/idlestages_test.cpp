// The idle stages' calls into the update check and the five-minute timer's
// conditions around it, on a built main form over the real engine.
#include "core/commandqueue.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/updatecheck.h"
#include "documents/web/topenfromwebform.h"
#include "documentsfixture.h"
#include "engine_ids.h"
#include "platform/registry.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

using qxtest::DocumentsTest;

int queuedChecks()
{
    QStringList queued;
    prg->vol->commandQueue.copyToStringArray(queued);
    return int(queued.count(u"-CheckForUpdates"_qs));
}

TEST_F(DocumentsTest, TheTenthIdlePassRunsTheQuickUpdateCheck)
{
    ASSERT_TRUE(build());
    // The engine's program state outlives one test.
    pyx.PYXSetInteger3(qx::engine::id::kQuickCheckDone, 0);
    prg->vol->runFlags &= ~volatileclass::kSuggestUpdateCheck;
    while (form->idleCallCount < 9)
        form->idlePass();
    EXPECT_EQ(pyx.PYXGetInteger3EZ(qx::engine::id::kQuickCheckDone), 0);
    EXPECT_FALSE(prg->vol->runFlags & volatileclass::kSuggestUpdateCheck);
    form->idlePass();
    EXPECT_EQ(form->idleCallCount, 10);
    EXPECT_EQ(pyx.PYXGetInteger3EZ(qx::engine::id::kQuickCheckDone), 1);
    // A fresh configuration never had a full check answered: one is due.
    EXPECT_TRUE(prg->vol->runFlags & volatileclass::kSuggestUpdateCheck);

    // Later passes do not ask again.
    pyx.PYXSetInteger3(qx::engine::id::kQuickCheckDone, 0);
    while (form->idleCallCount < 50)
        form->idlePass();
    form->idlePass();
    EXPECT_EQ(pyx.PYXGetInteger3EZ(qx::engine::id::kQuickCheckDone), 0);
}

TEST_F(DocumentsTest, TheSecondIdlePassGivesQtsThreadPoolBackItsThreads)
{
    ASSERT_TRUE(build());
    // The program's start-up holds the pool to one thread for the first paint.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    while (form->idleCallCount < 1)
        form->idlePass();
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
    form->idlePass();
    EXPECT_EQ(form->idleCallCount, 2);
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), QThread::idealThreadCount());
}

TEST_F(DocumentsTest, TheSecondIdlePassSaysLoadingOnlyWhileItLoads)
{
    ASSERT_TRUE(build());
    ASSERT_LT(prg->vol->engineConfigHandle, 0);
    while (form->idleCallCount < 2)
        form->idlePass();
    EXPECT_GE(prg->vol->engineConfigHandle, 0);
    EXPECT_NE(status(), u"Loading configuration..."_qs);
}

// The green start-up text holds the status bar for two seconds against
// plain texts and clears; the stage's own clear goes through that hold.
TEST_F(DocumentsTest, TheStartUpsLastTextGoesWithTheFirstIdlePass)
{
    setTickSourceForTests([] { return uint64_t(1'000'000); });
    ASSERT_TRUE(build());
    while (form->idleCallCount < 1)
        form->idlePass();
    EXPECT_EQ(status(), QString());
    form->idlePass();
    EXPECT_NE(status(), u"Loading configuration..."_qs);
}

// A settings file damaged before the start is moved aside while it is read;
// the user hears of it once the window is up: in a box, or in the status bar
// of a quiet run, where no box may wait for an answer.
TEST_F(DocumentsTest, ADamagedSettingsFileIsToldOnceTheWindowIsUp)
{
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "shown");
        boxes.clear();
        const QString path = qx::platform::Registry::storeFilePath();
        qx::platform::Registry::takeStoreReport();
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{\"Software\": [1, 2,");
        }
        ASSERT_TRUE(restart());
        if (quiet)
            prg->vol->runFlags |= volatileclass::kQuietRun;
        while (form->idleCallCount < 3)
            form->idlePass();
        ASSERT_EQ(titles().count(QString::fromUtf16(TPYXQEForm::kSettingsProblemTitle)), quiet ? 0 : 1);
        const QString told = quiet ? status() : boxes.boxes().last().content;
        EXPECT_TRUE(told.contains(u"damaged"_qs) && told.contains(u"moved to"_qs)) << told.toStdString();
        form->idlePass();
        EXPECT_EQ(titles().count(QString::fromUtf16(TPYXQEForm::kSettingsProblemTitle)), quiet ? 0 : 1) << "told once";
    }
}

TEST_F(DocumentsTest, TheTwelfthTickQueuesTheCheckOnlyWhenAllowed)
{
    struct Case {
        const char *name;
        bool due;
        bool automatic;
        bool quiet;
        bool webWindowOpen;
        int expected;
    };
    const Case cases[] = {
        {"due, automatic, interactive", true, true, false, false, 1},
        {"no full check due", false, true, false, false, 0},
        {"automatic checks off", true, false, false, false, 0},
        {"quiet run", true, true, true, false, 0},
        {"Open from the Web window showing", true, true, false, true, 0},
    };
    ASSERT_TRUE(build());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prg->vol->commandQueue.clear();
        form->fiveMinuteTicks = 11;
        auto set = [](uint32_t &word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); };
        set(prg->vol->runFlags, volatileclass::kSuggestUpdateCheck, c.due);
        set(prg->vol->runFlags, volatileclass::kQuietRun, c.quiet);
        set(prg->cfg->editorFlags, 0x8000000, c.automatic);
        std::unique_ptr<TOpenFromWebForm> web;
        if (c.webWindowOpen) {
            web = std::make_unique<TOpenFromWebForm>(form.get());
            web->show();
        }
        form->FiveMinuteTimerTimer();
        EXPECT_EQ(form->fiveMinuteTicks, 12);
        EXPECT_EQ(queuedChecks(), c.expected);
        // Never on a later tick.
        form->FiveMinuteTimerTimer();
        EXPECT_EQ(queuedChecks(), c.expected);
    }
    prg->vol->commandQueue.clear();
    prg->vol->runFlags &= ~volatileclass::kQuietRun;
}

} // namespace
