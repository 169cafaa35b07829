/*
 * Checks that parallelFor runs each index exactly once, keeps small counts on the calling thread,
 * and passes on an exception only after its other calls have ended.
 */
#include "support/parallelfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using qx::support::parallelFor;

TEST(ParallelFor, EachIndexRunsOnceWhateverTheCount)
{
    for (const size_t count : {size_t(0), size_t(1), size_t(999), size_t(2001), size_t(8199), size_t(50000)}) {
        std::vector<std::atomic<int>> runs(count);
        parallelFor(count, 1000, [&](size_t i) { ++runs[i]; });
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(runs[i], 1) << "index " << i << " of " << count;
    }
}

TEST(ParallelFor, AFewIndexesStayOnTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    // 1999 is one short of two full blocks of 1000, so no second thread is expected.
    parallelFor(1999, 1000, [&](size_t) { elsewhere = elsewhere || std::this_thread::get_id() != caller; });
    EXPECT_FALSE(elsewhere);
}

TEST(ParallelFor, TheFirstFailureIsThrownOnceAllThreadsEnded)
{
    std::atomic<int> running{0};
    std::atomic<int> after{0};
    EXPECT_THROW(parallelFor(100000, 100,
                             [&](size_t i) {
                                 ++running;
                                 // The throw skips the decrement, so this call stays counted for
                                 // good.
                                 if (i == 500)
                                     throw std::runtime_error("index 500");
                                 --running;
                             }),
                 std::runtime_error);
    // Read right after the throw arrives: a call still running then would raise the count above 1.
    after = running.load();
    EXPECT_EQ(after, 1) << "only the failed call is left counted: every other call ended before the throw";
}

} // namespace
