/*
 * Checks the helpers that wait: entering a lock within a time limit, serving queued events, and
 * waiting for a web browser control, along with a small search for zero bytes. Where a time limit
 * has to run out quickly, a test replaces the clock by one that moves on with each reading, and
 * the fixture puts the real clock back afterwards. The other waits use real time, with timers and
 * threads that change the state during the wait. Whether events run while waiting is part of what
 * is checked: the lock wait must not serve them, the browser wait has to.
 */
#include "core/timedlock.h"
#include "core/messagepump.h"
#include "core/windows/webbrowserwait.h"
#include "core/nulbytes.h"
#include "qx_test.h"
#include "support/jyxexception.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Shared by both stepping clocks, so a test sets it to 0 before use. fetch_add returns the old
// value: the first reading is 0, and the step shows from the second on.
std::atomic<uint64_t> g_tick{0};
// Each reading of the clock advances it by 50 ms.
uint64_t steppingTick() { return g_tick.fetch_add(50); }
// Half the browser wait per reading.
uint64_t bigStepTick() { return g_tick.fetch_add(2500); }

class WaitTest : public qxtest::QxTest {
protected:
    void TearDown() override
    {
        // A stepping clock left in place would shorten the waits of later tests that rely on real
        // timers.
        setTickSourceForTests(nullptr);
        qxtest::QxTest::TearDown();
    }
};

// Refuses the first "failures" tries and then lets the caller in: with 2, the tries give false,
// false, true. It has try_lock() and nothing else, so the timed wait can't ask more of a lock type
// than that.
struct CountingLock {
    bool try_lock()
    {
        ++attempts;
        return attempts > failures;
    }
    int failures = 0;
    int attempts = 0;
};

TEST_F(WaitTest, TryEnterRetriesUntilTheTimeIsUp)
{
    setTickSourceForTests(&steppingTick);
    // At 50 ms per reading, a wait of 200 ms allows 200 / 50 = 4 tries, and one of 51 ms allows 2.
    // A wait of 0 still tries once, which is enough for a free lock.
    struct Case {
        int failures;
        uint32_t ms;
        bool entered;
        int attempts;
    } cases[] = {
        {0, 0, true, 1}, {1, 0, false, 1}, {100, 200, false, 4}, {2, 200, true, 3}, {100, 51, false, 2},
    };
    for (const Case &c : cases) {
        g_tick = 0;
        CountingLock lock{c.failures};
        EXPECT_EQ(tryEnterWithTimeout(lock, c.ms), c.entered) << c.failures << "/" << c.ms;
        EXPECT_EQ(lock.attempts, c.attempts) << c.failures << "/" << c.ms;
    }
}

TEST_F(WaitTest, TryEnterOnAHeldSectionProcessesNoEvents)
{
    // The section is recursive, so a second entry from the same thread would succeed. Another
    // thread has to hold it for the tries below to fail.
    std::recursive_mutex section;
    // 1 means held, 2 asks for the release, 3 means released. The steps keep the tries from
    // running before the lock is really taken.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        section.lock();
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        section.unlock();
        stage = 3;
    });
    while (stage.load() != 1)
        std::this_thread::yield();

    bool eventRan = false;
    // A timer of 0 ms fires as soon as events are served, so the flag still being false after both
    // waits shows that none were.
    QTimer::singleShot(0, [&] { eventRan = true; });
    EXPECT_FALSE(tryEnterWithTimeout(section, 0));
    EXPECT_FALSE(tryEnterWithTimeout(section, 120));
    EXPECT_FALSE(eventRan);

    stage = 2;
    // The holder lets go at some moment during this wait. The 10 seconds are an upper limit for a
    // slow machine, not the time spent.
    EXPECT_TRUE(tryEnterWithTimeout(section, 10000));
    section.unlock();
    holder.join();
    // Proves that the timer had been waiting all along, and runs its function while the flag it
    // refers to still exists.
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventRan);
}

TEST_F(WaitTest, PumpMessagesDispatchesAllWaitingEvents)
{
    int ran = 0;
    // A queued call goes to the thread its receiver belongs to. This object puts the calls on the
    // test's own thread, the one made in the worker on that thread.
    QObject context;
    for (int k = 0; k < 3; ++k)
        QMetaObject::invokeMethod(&context, [&] { ++ran; }, Qt::QueuedConnection);
    EXPECT_FALSE(pumpMessages());
    EXPECT_EQ(ran, 3);

    // A worker thread with its own event queue serves its own events.
    std::atomic<int> workerRan{0};
    std::thread worker([&] {
        QObject local;
        QMetaObject::invokeMethod(&local, [&] { ++workerRan; }, Qt::QueuedConnection);
        pumpMessages();
    });
    worker.join();
    EXPECT_EQ(workerRan.load(), 1);
}

TEST_F(WaitTest, PumpMessagesWrapsTheProgramsException)
{
    QObject context;
    // The exception is thrown when the call is delivered, inside pumpMessages(), not here where it
    // is queued. It must come out as the same type, with a number put before its message.
    QMetaObject::invokeMethod(&context, [] { throw JyxException(u"bad reply"); }, Qt::QueuedConnection);
    try {
        pumpMessages();
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(e.qMessage(), u"2012113001: bad reply"_qs);
    }
}

// A browser whose state the tests set by hand. It starts in state 1, which the wait does not take
// as ready; 4 is the state that ends the wait with success.
class FakeBrowser : public WebBrowserControl {
public:
    bool isBusy() const override { return busy; }
    void stop() override
    {
        ++stops;
        busy = false;
    }
    int32_t readyState() const override { return state; }
    bool busy = false;
    int stops = 0;
    int32_t state = 1;
};

TEST_F(WaitTest, WaitForBrowserReadyGoneOrTimedOut)
{
    // -1 is neither of the two results, so the 0 below must have been written by the call.
    int32_t ready = -1;
    waitForWebBrowserReady(nullptr, ready);
    EXPECT_EQ(ready, 0);

    FakeBrowser done;
    done.state = 4;
    waitForWebBrowserReady(&done, ready);
    EXPECT_EQ(ready, 1);

    FakeBrowser loading;
    // The timer can only fire if the wait serves events, so this also shows that loading goes on
    // during the wait.
    QTimer::singleShot(30, [&] { loading.state = 4; });
    waitForWebBrowserReady(&loading, ready);
    EXPECT_EQ(ready, 1);

    // The control is deleted in the middle of the wait. The wait has to notice that and report 0
    // instead of asking the deleted object for its state.
    auto *leaving = new FakeBrowser;
    QTimer::singleShot(30, [&] { delete leaving; });
    waitForWebBrowserReady(leaving, ready);
    EXPECT_EQ(ready, 0);

    // State 1 never changes here, so the time limit has to end the wait. The clock that jumps by
    // 2500 ms gets there after a few readings.
    setTickSourceForTests(&bigStepTick);
    g_tick = 0;
    FakeBrowser stuck;
    waitForWebBrowserReady(&stuck, ready);
    EXPECT_EQ(ready, 0);
}

TEST_F(WaitTest, PumpWebBrowserStopsABusyBrowser)
{
    // Bit 1 stops a busy browser, and either bit lets waiting events run. With 0 the call does
    // neither.
    struct Case {
        uint32_t options;
        int stops;
        bool eventRan;
    } cases[] = {{0, 0, false}, {1, 1, true}, {2, 0, true}, {3, 1, true}};
    for (const Case &c : cases) {
        FakeBrowser browser;
        browser.busy = true;
        browser.state = 4;
        bool ran = false;
        QMetaObject::invokeMethod(&browser, [&] { ran = true; }, Qt::QueuedConnection);
        pumpWebBrowser(&browser, c.options);
        EXPECT_EQ(browser.stops, c.stops) << c.options;
        EXPECT_EQ(ran, c.eventRan) << c.options;
        // With options 0 the queued call is still waiting; it is served here, before the next row.
        QCoreApplication::processEvents();
    }
    pumpWebBrowser(nullptr, 3);
}

TEST_F(WaitTest, ContainsNulByte)
{
    // The zero is at index 2, so a length of 3 includes it and a length of 2 ends just before it.
    // A null pointer counts as holding no zero byte, whatever the length.
    const char bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_TRUE(containsNulByte(bytes, 4));
    EXPECT_TRUE(containsNulByte(bytes, 3));
    EXPECT_FALSE(containsNulByte(bytes, 2));
    EXPECT_FALSE(containsNulByte(bytes, 0));
    EXPECT_FALSE(containsNulByte(nullptr, 4));
}

} // namespace
