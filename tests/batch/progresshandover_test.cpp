// The progress hand-over between threads: the job thread and the engine
// work thread add lines while the window's timer takes them, and a
// headless receiver takes them on the adding thread. Nothing is lost but
// ordinary lines beyond the buffer's bound, and those are counted. Built a
// second time under ThreadSanitizer (batch.progresshandover_tsan), so this
// file uses nothing but the buffer, its receiver and GoogleTest.
#include "batch/jobs/batchjobheadlessoutput.h"
#include "batch/jobs/batchjobprogressbuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using B = BatchJobProgressBuffer;

constexpr uint32_t kOrdinary = 0x1;

struct Producer {
    int id;
    int lines;
};

// Adds lines as BatchWizardJobClass::addMessage does: under the status lock.
void produce(B &buffer, const Producer &p)
{
    std::u16string text;
    for (int i = 0; i < p.lines; ++i) {
        text = u"thread ";
        text += char16_t(u'0' + p.id);
        text += u" line ";
        for (char c : std::to_string(i))
            text += char16_t(c);
        const uint32_t flags = (i % 100 == 0) ? B::kError : kOrdinary;
        const std::lock_guard<std::recursive_mutex> lock(buffer.statusLock());
        buffer.addLocked(1, text, flags);
    }
}

struct Tally {
    int lines = 0;
    int errors = 0;
    int dropped = 0;
    void add(const BatchJobOutput &out)
    {
        dropped += int(out.droppedLines);
        for (uint32_t i = 0; i < out.count; ++i) {
            ++lines;
            if (out.lines.items[i]->flags & B::kError)
                ++errors;
        }
    }
};

// A window that does not take the lines when told, only on its timer.
class TimerWindow : public BatchJobOutputReceiver {
public:
    void outputWaiting(BatchJobProgressBuffer &) override { told.fetch_add(1); }
    void jobDetached(BatchJobProgressBuffer &, BatchJobOutput &rest) override { tally.add(rest); }
    std::atomic<int> told{0};
    Tally tally;
};

TEST(ProgressHandOver, TwoThreadsAndATimerLoseNoImportantLine)
{
    std::recursive_mutex statusLock;
    BatchJobImportantMessages important;
    TimerWindow window;
    constexpr int kLines = 20000;
    {
        B buffer(statusLock, important);
        buffer.attachReceiver(&window);
        std::atomic<int> running{2};
        std::thread job([&] {
            produce(buffer, {1, kLines});
            running.fetch_sub(1);
        });
        std::thread engine([&] {
            produce(buffer, {2, kLines});
            running.fetch_sub(1);
        });
        BatchJobOutput out;
        while (running.load() > 0) {
            if (buffer.takeOutput(out, 200))
                window.tally.add(out);
            std::this_thread::yield();
        }
        job.join();
        engine.join();
        ASSERT_TRUE(buffer.takeOutput(out, 200));
        window.tally.add(out);
        buffer.flush(true);
    }
    EXPECT_GT(window.told.load(), 0);
    EXPECT_EQ(window.tally.errors, 2 * kLines / 100);
    EXPECT_EQ(window.tally.lines + window.tally.dropped, 2 * kLines);
}

TEST(ProgressHandOver, HeadlessReceiverTakesLinesOnTheAddingThreads)
{
    std::recursive_mutex statusLock;
    BatchJobImportantMessages important;
    std::atomic<int> shown{0};
    BatchJobHeadlessOutput output([&](const StrStoreW &, uint32_t, bool) { shown.fetch_add(1); });
    constexpr int kLines = 5000;
    {
        B buffer(statusLock, important);
        buffer.attachReceiver(&output);
        std::thread job([&] { produce(buffer, {1, kLines}); });
        std::thread engine([&] { produce(buffer, {2, kLines}); });
        // A third thread asks for the percentage meanwhile, never waiting.
        std::thread requests([&] {
            for (int i = 0; i < 1000; ++i)
                buffer.requestPercentage(4, i % 100, false);
        });
        job.join();
        engine.join();
        requests.join();
    }
    EXPECT_EQ(shown.load(), 2 * kLines);
    EXPECT_EQ(output.droppedLines(), 0u);
    EXPECT_EQ(important.getCount(), 2 * kLines / 100);
    EXPECT_EQ(important.getErrorCount(), 2 * kLines / 100);
}

} // namespace
