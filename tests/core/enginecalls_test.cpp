/*
 * Checks the checked engine wrappers, the engine dialogs and parts of the run-time state, with a
 * scriptable test library in place of the real engine. A typical test loads that library, scripts
 * an entry point's answer, calls the wrapper, then compares the return value with the engine's
 * call log and with the boxes or main-form errors the fixture recorded. Scripting has to follow
 * loadTestEngine(), because that function ends with a reset. The last tests load no engine and
 * work on the queue holder and the open-document list directly.
 */
#include "enginefixture.h"

#include "core/documentlist.h"
#include "core/engine/enginecalls.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtdinfo.h"
#include "engine_ids.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>

namespace {

using qxtest::EngineBindingTest;
using qxtest::TestEngine;

struct WrapperCase {
    const char *name;
    const char *entryPoint; // null: the wrapper must not call the engine
    // Given to the engine when entryPoint is set. In a row with a null entryPoint it is never
    // used, so the expected value comes from the wrapper alone.
    int64_t answer;
    std::function<int32_t()> call;
    // Not always the scripted answer: PYXGetNewHandle answering -3 has to come back as -1.
    int32_t expected;
    const char *title; // null: no box
    const char *text;
};

TEST_F(EngineBindingTest, WrappersReportNegativeAnswersOnce)
{
    TestEngine engine = loadTestEngine();
    // Captured by reference in the "free and reset" row, so its final value can be checked after
    // the loop.
    int32_t variable = 12;
    // Rows for the same wrapper mark the border between an answer and a failure. PYXRunJob may
    // return -10 or -20 without a box, while -11 shows one. The second -11 row passes job -1, so
    // there is no job to ask for a failure text and the box keeps just its first sentence.
    const WrapperCase cases[] = {
        {"free none", nullptr, -5, [] { return checkedFreeHandle(-1, 0); }, 0, nullptr, nullptr},
        {"free ok", "PYXFreeHandle", 0, [] { return checkedFreeHandle(3, 0); }, 0, nullptr, nullptr},
        {"free fails", "PYXFreeHandle", -2, [] { return checkedFreeHandle(3, 0); }, -2,
         "Quillox: PYXFreeHandle() Failed", "PYXFreeHandle() failed."},
        {"free and reset", "PYXFreeHandle", -2, [&] { return checkedFreeHandleAndReset(variable, 0); }, -2,
         "Quillox: PYXFreeHandle() Failed", "PYXFreeHandle() failed."},
        {"get flag set", "PYXGetFlag", 1, [] { return checkedGetFlag(3, 2000, 4); }, 1, nullptr, nullptr},
        {"get flag fails", "PYXGetFlag", -2, [] { return checkedGetFlag(3, 2000, 4); }, -2,
         "Quillox: PYXGetFlag() Failed", "PYXGetFlag() failed."},
        {"new job", "PYXGetNewHandle", 8, [] { return checkedGetNewHandle(2); }, 8, nullptr, nullptr},
        {"new job fails", "PYXGetNewHandle", -3, [] { return checkedGetNewHandle(2); }, -1,
         "Quillox: PYXGetNewHandle() Failed", "PYXGetNewHandle() or GetNewHandle() failed."},
        {"run ok", "PYXRunJob", 21, [] { return checkedRunJob(0, 1, 8, 0); }, 21, nullptr, nullptr},
        {"run busy", "PYXRunJob", -10, [] { return checkedRunJob(0, 1, 8, 0); }, -10, nullptr, nullptr},
        {"run nothing", "PYXRunJob", -20, [] { return checkedRunJob(0, 1, 8, 0); }, -20, nullptr, nullptr},
        {"run fails", "PYXRunJob", -11, [] { return checkedRunJob(0, 1, 8, 0); }, -11, "Quillox: PYXRunJob() Failed",
         "PYXRunJob() failed.\n\nThe document could not be read."},
        {"run fails, no job", "PYXRunJob", -11, [] { return checkedRunJob(0, 1, -1, 0); }, -11,
         "Quillox: PYXRunJob() Failed", "PYXRunJob() failed."},
        {"code page, no job", nullptr, -4, [] { return setJobCodePage(-1, 1252); }, 0, nullptr, nullptr},
        {"code page fails silently", "PYXSetInteger", -4, [] { return setJobCodePage(8, 1252); }, -4, nullptr,
         nullptr},
        {"set integer fails", "PYXSetInteger", -3, [] { return checkedSetInteger(8, 5001, 6); }, -3,
         "Quillox: PYXSetInteger() Failed", "PYXSetInteger() failed."},
        {"set string fails", "PYXSetStringW", -1, [] { return checkedSetString(8, 8000, u"a.html"); }, -1,
         "Quillox: PYXSetStringW() Failed", "PYXSetStringW() failed."},
        {"set string3 fails", "PYXSetString3W", -1, [] { return checkedSetString3(17006, u"x"); }, -1,
         "Quillox: PYXSetString3() Failed", "PYXSetString3() failed."},
        {"set flag ok", "PYXSetFlag", 0, [] { return checkedSetFlag(8, 2000, 16, true); }, 0, nullptr, nullptr},
        {"set flag fails", "PYXSetFlag", -2, [] { return checkedSetFlag(8, 2000, 16, true); }, -2,
         "Quillox: PYXSetFlag() Failed", "PYXSetFlag() failed."},
    };
    for (const WrapperCase &c : cases) {
        SCOPED_TRACE(c.name);
        [&] { // a failed ASSERT ends this row only
            // Empties the call log as well as the script; otherwise a row that expects no engine
            // call would still see the calls of the row before it.
            engine.reset();
            // Available in every row, so the "run fails, no job" row shows that the text is left
            // out on purpose and not because the engine had none.
            engine.setText("PYXGetStringW", qx::engine::id::kJobFailureText, u"The document could not be read.");
            m_boxes.clear();
            if (c.entryPoint)
                engine.setAnswer(c.entryPoint, c.answer);
            EXPECT_EQ(c.call(), c.expected);
            if (!c.entryPoint) {
                EXPECT_TRUE(engine.calls().isEmpty());
            }
            if (!c.title) {
                EXPECT_EQ(m_boxes.count(), 0);
                return;
            }
            // Two boxes for one failure are as wrong as none. The ASSERT also protects the
            // boxes()[0] accesses below when nothing was shown.
            ASSERT_EQ(m_boxes.count(), 1);
            EXPECT_EQ(m_boxes.boxes()[0].title, QString::fromUtf8(c.title));
            EXPECT_EQ(m_boxes.boxes()[0].instruction, u"Function failure."_qs);
            EXPECT_EQ(m_boxes.boxes()[0].content, QString::fromUtf8(c.text));
        }();
    }
    // The engine answered -2 to that free, yet the variable went from 12 to -1: the reset does not
    // depend on the free succeeding.
    EXPECT_EQ(variable, -1);
}

TEST_F(EngineBindingTest, WrappersPassArgumentsThrough)
{
    TestEngine engine = loadTestEngine();
    // The 0x100 bit must not reach the engine: 2 | 0x100 is 258, but the log is expected to show
    // 2.
    checkedGetNewHandle(2 | 0x100);
    // Code page -7 is logged as -1, while 65001 in the next call arrives unchanged.
    setJobCodePage(8, -7);
    setJobCodePage(8, 65001);
    checkedSetFlag(8, 2000, 0x40000, false);
    checkedRunJob(5, 1, 8, 0);
    EXPECT_EQ(engine.calls(), (QStringList{u"PYXGetNewHandle(2)"_qs, u"PYXSetInteger(8,5008,-1)"_qs,
                                           u"PYXSetInteger(8,5008,65001)"_qs, u"PYXSetFlag(8,2000,262144,0)"_qs,
                                           u"PYXRunJob(5,1,8,0)"_qs}));
}

TEST_F(EngineBindingTest, ReportChoosesHighestBitAndMainFormWhenActive)
{
    // Neither an empty mask nor 0x400 may lead to a box.
    reportEngineFailure(0, -1);
    reportEngineFailure(0x400, -1);
    EXPECT_EQ(m_boxes.count(), 0);

    // Two failure bits in one mask still give one box, and it names PYXSetFlag rather than
    // PYXSetInteger.
    reportEngineFailure(kEngineFailSetInteger | kEngineFailSetFlag, -1);
    ASSERT_EQ(m_boxes.count(), 1);
    const BoxDescription box = m_boxes.last();
    EXPECT_EQ(box.title, u"Quillox: PYXSetFlag() Failed"_qs);
    EXPECT_EQ(box.instruction, u"Function failure."_qs);
    EXPECT_EQ(box.content, u"PYXSetFlag() failed."_qs);
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.footer, u"Please <a href=\"https://quillox.example/contactus.php?s=Bug/Need+Assistance\">contact "
                          u"Brembly LLC</a> if you believe that you've found a bug or need assistance."_qs);
    EXPECT_EQ(box.footerIcon, JyxTDInfo::kFooterInformation);
    EXPECT_TRUE(box.hyperlinks);

    // With the main form active the error goes to the host instead of a box, so the box count
    // stays at the 1 left from the report above.
    m_host.mainActive = true;
    reportEngineFailure(kEngineFailFreeHandle, -1);
    EXPECT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_host.mainFormErrors,
              (QList<QStringList>{{u"Quillox: PYXFreeHandle() Failed"_qs, u"PYXFreeHandle() failed."_qs}}));
}

TEST_F(EngineBindingTest, UnboundEngineCountsAsFailure)
{
    // SetUp() loads no engine, so the wrapper has nothing to call; it must still return -1 and
    // report the failure like a refused call.
    EXPECT_EQ(checkedSetInteger(1, 5001, 6), -1);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.boxes()[0].title, u"Quillox: PYXSetInteger() Failed"_qs);
}

TEST_F(EngineBindingTest, WorkerThreadFailureShownOnUiThread)
{
    TestEngine engine = loadTestEngine();
    engine.setAnswer("PYXSetInteger", -3);
    m_host.mainActive = true;
    std::atomic<bool> done{false};
    int32_t answer = 0;
    std::thread worker([&] {
        answer = checkedSetInteger(8, 5001, 6);
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The report has to arrive on this thread although the failure happens on the worker, so
    // events are handled here until the worker is done, for at most about 20 ms a round.
    while (!done && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // answer is a plain integer; reading it after the join guarantees that the worker's write is
    // visible.
    worker.join();
    EXPECT_EQ(answer, -3);
    EXPECT_EQ(m_host.errorThreads, QList<QThread *>{qApp->thread()});
}

TEST_F(EngineBindingTest, ConfigurationEditorOwners)
{
    TestEngine engine = loadTestEngine();
    // With a handle already present no configuration has to be built, which would add its own
    // calls to the log.
    vol().engineConfigHandle = 5;
    m_host.windows[EngineHost::kMainForm] = 100;
    m_host.windows[EngineHost::kDropWindow] = 300;
    // The logged arguments are owner window, configuration handle and argument. Selector 7 must
    // fall back to the main form's 100; handed to the host unchanged, it would index past the
    // three entries of RecordingHost::windows.
    struct Case {
        int selector;
        int32_t argument;
        const char *call;
    } cases[] = {
        {0, 0, "PYXOpenConfigurationEditor(100,5,0)"},
        {1, 4, "PYXOpenConfigurationEditor(0,5,4)"}, // the batch wizard is closed
        {2, 4, "PYXOpenConfigurationEditor(300,5,4)"},
        {7, 0, "PYXOpenConfigurationEditor(100,5,0)"},
    };
    for (const Case &c : cases) {
        engine.reset();
        EXPECT_EQ(openConfigurationEditor(c.argument, c.selector), 0);
        EXPECT_EQ(engine.calls(), QStringList{QString::fromUtf8(c.call)});
    }
    EXPECT_EQ(m_boxes.count(), 0);

    // A negative answer is both returned and shown, with a text of its own instead of the generic
    // wrapper message.
    engine.setAnswer("PYXOpenConfigurationEditor", -1);
    EXPECT_EQ(openConfigurationEditor(0, 0), -1);
    EXPECT_EQ(boxTexts(), QStringList{u"Quillox: Error Opening Configuration Editor|Function failure.|The "
                                      u"Configuration Editor could not be opened."_qs});
}

TEST_F(EngineBindingTest, ValidatorOptionsCountedWhileOpen)
{
    TestEngine engine = loadTestEngine();
    vol().engineConfigHandle = 5;
    engine.setAnswer("PYXOpenValidatorOptions", 1);
    EXPECT_TRUE(openValidatorOptions(0, 1));
    engine.setAnswer("PYXOpenValidatorOptions", 0);
    EXPECT_FALSE(openValidatorOptions(42, 0x20));
    EXPECT_EQ(engine.calls(), (QStringList{u"PYXOpenValidatorOptions(0,5,1)"_qs, u"PYXOpenValidatorOptions(42,5,32)"_qs}));
    // Each opening adds one and takes it back afterwards, also when the engine answers 0; a
    // missing -1 would leave the host counting a dialog that has closed.
    EXPECT_EQ(m_host.dialogChanges, (QList<int>{1, -1, 1, -1}));
}

// Separates being registered from holding the queue: the test flips holding by hand, and
// registration alone must not count.
class FakeHolder : public CommandQueueHolder {
public:
    bool holdsQueue() const override { return holding; }
    StringArrayStoreW &heldCommands() override { return held; }
    bool holding = false;
    StringArrayStoreW held;
};

TEST_F(EngineBindingTest, BatchWizardHoldsQueueOnlyWhileItSaysSo)
{
    EXPECT_FALSE(vol().batchWizardHoldsQueue());
    FakeHolder holder;
    vol().setQueueHolder(&holder);
    EXPECT_FALSE(vol().batchWizardHoldsQueue());
    holder.holding = true;
    EXPECT_TRUE(vol().batchWizardHoldsQueue());
    // holder is a local that dies with this test body, while the run-time state lives until
    // TearDown(), so the pointer is withdrawn first.
    vol().setQueueHolder(nullptr);
}

} // namespace

// Stands in for the documents layer's class: only its deletion matters here.
class fileinfoclass {
public:
    explicit fileinfoclass(int &deleted) : m_deleted(deleted) {}
    ~fileinfoclass() { ++m_deleted; }

private:
    // Refers to a counter in the test, so the destructor's increment can still be read once the
    // object is gone.
    int &m_deleted;
};

namespace {

TEST_F(EngineBindingTest, FreeOpenDocumentsDeletesThemAndTheSlots)
{
    PointerArrayItemTraits<fileinfoclass>::destroyHook = [](fileinfoclass *item) { delete item; };
    int deleted = 0;
    vol().openDocuments.appendPointer(new fileinfoclass(deleted));
    vol().openDocuments.appendPointer(new fileinfoclass(deleted));
    vol().freeOpenDocuments();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(vol().openDocuments.inarray, 0u);
    // The slot array is released too, not just emptied, so the pointer has to be null and not
    // merely the count zero.
    EXPECT_EQ(vol().openDocuments.items, nullptr);
    // The hook is static and would otherwise stay set for later tests in the same process.
    PointerArrayItemTraits<fileinfoclass>::destroyHook = nullptr;
}

} // namespace
