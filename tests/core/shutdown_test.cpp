/*
 * Runs the exit of the program, closeProgram and the runExitSequence behind it, against a scripted
 * host, a test engine and a fake clock, and checks which steps happen, in which order, and what a
 * refused exit leaves behind. The host turns window steps into texts in one list, while the engine
 * keeps its own list of calls, which the fixture filters. Time moves only when the host is asked
 * to wait, so a wait of minutes takes no real time. Run flags, the shutting-down mark and the
 * clock outlive a single exit, so tests that loop over rows set them again for each row where they
 * matter.
 */
#include "core/globalconfigclass.h"
#include "core/shutdown.h"
#include "enginefixture.h"

namespace {

using namespace qx::core::shutdown;

// Records the window steps in order and answers as scripted.
class RecordingExitHost : public ExitSequenceHost {
public:
    bool dynamicHelpTimerEnabled() const override { return timerOn; }
    void setDynamicHelpTimerEnabled(bool on) override { timerOn = on; }
    void setStatusText(const QString &text, uint32_t flags) override
    {
        // Text and flags go into one string, so one comparison covers both: "status:Exiting...:4"
        // is the text "Exiting..." with flags 4.
        steps.append(u"status:"_qs + text + u':' + QString::number(flags));
    }
    void clearStatusText(const QString &text) override { steps.append(u"clear:"_qs + text); }
    bool batchWizardBusy() const override { return batchBusy; }
    bool holdsUnsavedWork() const override { return unsaved; }
    void showBatchWizard() override { steps.append(u"showBatchWizard"_qs); }
    bool updateDownloadInProgress() const override { return downloading; }
    void cancelUpdateDownload() override { steps.append(u"cancelDownload"_qs); }
    int closeAllDocuments(uint32_t options) override
    {
        // The options are written in hexadecimal, unlike the status flags: "closeAll:18" stands
        // for 0x18, which is 24.
        steps.append(u"closeAll:"_qs + QString::number(options, 16));
        return closeAllAnswer;
    }
    void saveOpenDocumentsList() override { steps.append(u"saveOpenList"_qs); }
    void saveSearchAndToolbarState() override { steps.append(u"saveSearch"_qs); }
    void enterExitingState() override { steps.append(u"exiting"_qs); }
    void waitForEvents(uint32_t ms) override
    {
        ++waits;
        // The clock jumps by the full time asked for. Without this a loop that waits for a time
        // limit would never end, because fakeTicks reads this value.
        now += ms;
        // The counter was raised before the call, so the hook sees 1 on the first wait.
        if (onWait)
            onWait(waits);
    }
    void storeWindowPlaces() override { steps.append(u"places"_qs); }

    // Starts switched on so that both outcomes show: off after a completed exit, on after a
    // refused one.
    bool timerOn = true;
    bool batchBusy = false;
    bool downloading = false;
    bool unsaved = false;
    // Zero lets the exit go on; the tests use 1 and kCancelled for a user who cancels.
    int closeAllAnswer = 0;
    int waits = 0;
    QStringList steps;
    std::function<void(int)> onWait;
    // Static because the tick source is a plain function, which has no host object to read from.
    // All hosts therefore share one clock, and it has to be set back to zero by hand.
    static inline uint64_t now = 0;
};

uint64_t fakeTicks() { return RecordingExitHost::now; }

class ShutdownTest : public qxtest::EngineBindingTest {
protected:
    void SetUp() override
    {
        EngineBindingTest::SetUp();
        engine = loadTestEngine();
        RecordingExitHost::now = 0;
        // Installed before any test code runs; with the real clock the long waits would take
        // minutes and the limits could not be checked exactly.
        setTickSourceForTests(&fakeTicks);
    }
    void TearDown() override
    {
        // The tick source is global as well, so it is removed here lest later tests run on a clock
        // that stands still.
        setTickSourceForTests(nullptr);
        EngineBindingTest::TearDown();
    }
    // The engine calls of the exit, without the handle bookkeeping.
    QStringList engineCalls() const
    {
        QStringList out;
        for (const QString &c : engine.calls()) {
            // Matching is by the start of the call. For PYXGetInteger3EZ the first argument is
            // part of the pattern, so only the queries for 16002 and 16010 pass and other queries
            // through the same function stay out of the comparison.
            if (c.startsWith(u"PYXSetFlag2"_qs) || c.startsWith(u"PYXHTMLConfiguration"_qs) ||
                c.startsWith(u"PYXWriteToRegistry"_qs) || c.startsWith(u"PYXGetInteger3EZ(16002"_qs) ||
                c.startsWith(u"PYXGetInteger3EZ(16010"_qs))
                out.append(c);
        }
        return out;
    }

    qxtest::TestEngine engine;
    RecordingExitHost host;
};

TEST_F(ShutdownTest, NormalExitAsksInOrderAndSavesLast)
{
    // An arbitrary handle that can be recognised: it returns as the 5 in the configuration and
    // registry calls below, just as 77 shows which window was passed.
    vol().engineConfigHandle = 5;
    m_host.windows[EngineHost::kMainForm] = 77; // the engine's questions and saves belong to the main window
    EXPECT_TRUE(closeProgram(host));
    // Pins the order. The documents are asked about first, the list of open ones is saved before
    // the second closing call, and the window places come last, after the exiting state was
    // entered.
    EXPECT_EQ(host.steps, (QStringList{u"closeAll:18"_qs, u"saveOpenList"_qs, u"closeAll:b"_qs, u"saveSearch"_qs,
                                       u"status:Exiting...:4"_qs, u"exiting"_qs, u"places"_qs}));
    // The configuration question precedes the registry write, so a cancel there can still stop the
    // exit before the engine's settings are stored.
    EXPECT_EQ(engineCalls(), (QStringList{u"PYXSetFlag2(26000,1,1)"_qs, u"PYXHTMLConfiguration(77,5,256)"_qs,
                                          u"PYXGetInteger3EZ(16002)"_qs, u"PYXWriteToRegistry(77,5,0)"_qs,
                                          u"PYXGetInteger3EZ(16010)"_qs}));
    EXPECT_TRUE(vol().shuttingDown);
    EXPECT_FALSE(host.timerOn);
    EXPECT_EQ(vol().inserters.inarray, 0u);
}

TEST_F(ShutdownTest, QuitSkipsTheQuestions)
{
    vol().engineConfigHandle = 5;
    vol().runFlags |= volatileclass::kQuitRequested;
    EXPECT_TRUE(closeProgram(host));
    EXPECT_EQ(host.steps.first(), u"status:"_qs + QString::fromUtf16(kQuitExitingStatus) + u":2"_qs);
    // 0x1a is the 0x18 of a normal exit plus the bit 0x2. This one bit marks the closing call of a
    // quit that does not ask.
    EXPECT_TRUE(host.steps.contains(u"closeAll:1a"_qs));
    EXPECT_FALSE(host.steps.contains(u"saveOpenList"_qs));
    EXPECT_FALSE(engineCalls().join(u' ').contains(u"PYXHTMLConfiguration"_qs));
}

TEST_F(ShutdownTest, AQuitFromAnotherInstanceAsksBeforeUnsavedWorkIsLost)
{
    // Both bits together mark a quit sent by another instance. The last row sets only the first
    // bit, as a quit from the program's own command line does.
    constexpr uint32_t kOutside = volatileclass::kQuitRequested | volatileclass::kQuitFromOutside;
    // The first closing call shows which way was taken: "closeAll:18" asks, "closeAll:1a" does
    // not. Only an outside quit with unsaved work asks. If the user then cancels, flagsAfter is 0:
    // both bits are dropped, so the quit does not come back by itself.
    struct Row {
        const char *name;
        uint32_t runFlags;
        bool unsaved;
        int closeAllAnswer;
        bool closes;
        const char *firstClose;
        uint32_t flagsAfter;
    } rows[] = {
        {"OutsideWithUnsavedWorkAsks", kOutside, true, 0, true, "closeAll:18", kOutside},
        {"OutsideCancelledCallsTheQuitOff", kOutside, true, kCancelled, false, "closeAll:18", 0},
        {"OutsideWithNothingUnsavedQuits", kOutside, false, 0, true, "closeAll:1a", kOutside},
        {"OwnCommandLineQuits", volatileclass::kQuitRequested, true, 0, true, "closeAll:1a",
         volatileclass::kQuitRequested},
    };
    for (const Row &r : rows) {
        RecordingExitHost h;
        h.unsaved = r.unsaved;
        h.closeAllAnswer = r.closeAllAnswer;
        vol().runFlags = r.runFlags;
        // A row that closes leaves this mark set, and the next row must begin as a running
        // program.
        vol().shuttingDown = false;
        EXPECT_EQ(closeProgram(h), r.closes) << r.name;
        const QStringList closes = h.steps.filter(u"closeAll:"_qs);
        // Guards the call to first() below, which needs a list that is not empty.
        ASSERT_FALSE(closes.isEmpty()) << r.name;
        EXPECT_EQ(closes.first(), QString::fromUtf8(r.firstClose)) << r.name;
        const bool saidLost = h.steps.contains(u"status:"_qs + QString::fromUtf16(kQuitExitingStatus) + u":2"_qs);
        // The quit's own status text must appear exactly in the rows that close without asking.
        EXPECT_EQ(saidLost, QString::fromUtf8(r.firstClose) == u"closeAll:1a"_qs) << r.name;
        EXPECT_EQ(vol().runFlags, r.flagsAfter) << r.name;
        // A quit called off takes its texts off the status bar.
        const QStringList cleared = h.steps.filter(u"clear:"_qs);
        // The comparison works both ways: the text is cleared when the quit was called off and
        // must not be cleared when the program closes.
        EXPECT_EQ(cleared.contains(u"clear:"_qs + QString::fromUtf16(volatileclass::kQuitStatusText)), !r.closes)
            << r.name;
        EXPECT_EQ(cleared.contains(u"clear:"_qs + QString::fromUtf16(kWaitingForBatchStatus)), !r.closes) << r.name;
    }
}

TEST_F(ShutdownTest, AQuitWaitingForTheBatchWizardSaysSoOnce)
{
    host.batchBusy = true;
    vol().runFlags |= volatileclass::kQuitRequested;
    // A waiting quit is tried again and again. Five refused tries must leave a single status step,
    // so the text is not set anew each time.
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE(closeProgram(host));
    EXPECT_EQ(host.steps, (QStringList{u"status:"_qs + QString::fromUtf16(kWaitingForBatchStatus) + u":8"_qs}));
    host.batchBusy = false;
    // The quit flag is still set after the refusals, so the same call succeeds once the wizard is
    // done.
    EXPECT_TRUE(closeProgram(host));
}

// Each row stops the exit at a different point: busy wizard, download, configuration or documents.
// Wherever it stops, the timer must be on, the search state unsaved and the shutting-down mark
// clear.
TEST_F(ShutdownTest, RefusalsSaveNothingAndRestoreTheTimer)
{
    struct Row {
        const char *name;
        bool quit;
        bool batchBusy;
        bool downloading;
        int32_t downloadAnswer;
        int configurationAnswer;
        int closeAllAnswer;
        // Zero boxes has two meanings: a quit with a busy wizard speaks through the status bar
        // only, and the last two rows are refused by answers of the engine and the host, which
        // show no box here.
        int boxes;
    } rows[] = {
        {"BatchBusyWithQuitOnlySaysSo", true, true, false, 0, 0, 0, 0},
        {"BatchBusyAsks", false, true, false, 0, 0, 0, 1},
        {"DownloadNotLeft", false, false, true, JyxID::kNo, 0, 0, 1},
        {"ConfigurationCancelled", false, false, false, 0, 1, 0, 0},
        {"DocumentsCancelled", false, false, false, 0, 0, 1, 0},
    };
    for (const Row &r : rows) {
        m_boxes.clear();
        RecordingExitHost h;
        h.batchBusy = r.batchBusy;
        h.downloading = r.downloading;
        h.closeAllAnswer = r.closeAllAnswer;
        // Scripted only where the download question is expected, so no unused answer is left
        // waiting in the other rows.
        if (r.downloading)
            m_boxes.script(r.downloadAnswer);
        vol().runFlags = r.quit ? volatileclass::kQuitRequested : 0;
        vol().engineConfigHandle = 5;
        engine.setAnswer("PYXHTMLConfiguration", r.configurationAnswer);
        EXPECT_FALSE(closeProgram(h)) << r.name;
        EXPECT_TRUE(h.timerOn) << r.name;
        EXPECT_FALSE(h.steps.contains(u"saveSearch"_qs)) << r.name;
        EXPECT_FALSE(vol().shuttingDown) << r.name;
        EXPECT_EQ(m_boxes.count(), r.boxes) << r.name;
    }
}

// A quit skips the questions about documents and configuration but not this one. Only after the
// Yes is the download cancelled and the program closed.
TEST_F(ShutdownTest, DownloadQuestionIsAskedOnAQuitToo)
{
    host.downloading = true;
    vol().runFlags |= volatileclass::kQuitRequested;
    m_boxes.script(JyxID::kYes);
    EXPECT_TRUE(closeProgram(host));
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().instruction, QString::fromUtf16(kUpdateDownloadInstruction));
    EXPECT_TRUE(host.steps.contains(u"cancelDownload"_qs));
}

TEST_F(ShutdownTest, WithoutTheEngineClosesAtOnce)
{
    // Without a loaded engine closeProgram returns true before any step, so even the shutting-down
    // mark stays clear.
    vol().engineLibrary.release();
    EXPECT_TRUE(closeProgram(host));
    EXPECT_TRUE(host.steps.isEmpty());
    EXPECT_FALSE(vol().shuttingDown);
}

TEST_F(ShutdownTest, LinkCheckWaitAsksAfterFiveAndSixtySeconds)
{
    struct Row {
        const char *name;
        // At 500 ms a wait, 6 waits are 3 seconds, short of the first question at 5 seconds. 141
        // waits are 70.5 seconds, past the second one at 60. 100000 waits would be almost 14
        // hours, so in the last row only the time limit can end the loop.
        int stopAfterWaits; // link checks end after this many 500 ms waits
        QList<int32_t> answers;
        int questions;
        bool forced;
    } rows[] = {
        {"EndsAfterThreeSeconds", 6, {}, 0, false},
        {"TwoQuestionsWithoutYes", 141, {JyxID::kNo, JyxID::kNo}, 2, false},
        {"YesForces", 1000, {JyxID::kYes}, 1, true},
        {"GivesUpAfterTenMinutes", 100000, {JyxID::kNo, JyxID::kNo}, 2, false},
    };
    for (const Row &r : rows) {
        m_boxes.clear();
        // Each row must be judged by its own engine calls; the forcing call of the third row would
        // otherwise count for the fourth. The answer is set after the reset for the same reason.
        engine.reset();
        engine.setAnswer("PYXGetInteger3EZ", 1);
        RecordingExitHost h;
        RecordingExitHost::now = 0;
        h.onWait = [&](int waits) {
            // The engine's answer drops to 0 from the given wait on, which the exit reads as no
            // link check left running.
            if (waits >= r.stopAfterWaits)
                engine.setAnswer("PYXGetInteger3EZ", 0);
        };
        for (int32_t a : r.answers)
            m_boxes.script(a);
        vol().shuttingDown = false;
        // The exit completes in every row, whether the checks ended, were forced to stop or ran
        // into the limit.
        EXPECT_TRUE(runExitSequence(h)) << r.name;
        EXPECT_EQ(m_boxes.count(), r.questions) << r.name;
        EXPECT_EQ(engine.calls().contains(u"PYXSetFlag2(26000,64,1)"_qs), r.forced) << r.name;
        if (r.questions > 0) {
            EXPECT_EQ(m_boxes.last().title, QString::fromUtf16(kForceShutdownTitle)) << r.name;
        }
        // The limit can only be noticed after a wait has ended, so the clock may pass it by one
        // step but not by more.
        EXPECT_LE(RecordingExitHost::now, kGiveUpMs + kLinkWaitStepMs) << r.name;
    }
}

} // namespace
