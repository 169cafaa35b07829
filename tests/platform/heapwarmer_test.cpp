#include "platform/heapwarmer.h"
#include "qx_test.h"

using qx::platform::HeapWarmer;

// The worker may still be writing the block when its owner lets it go: the
// block must outlive the writes (the sanitizer builds see a free too early).
TEST(HeapWarmerTest, ReleaseWaitsForTheWorkerBeforeFreeing)
{
    HeapWarmer warmer(32u << 20);
    EXPECT_TRUE(warmer.holdsBlock());
    warmer.release();
    EXPECT_FALSE(warmer.holdsBlock());
    warmer.release(); // a second release has nothing left to do

    // Destroyed at once, while the worker has barely started.
    for (int i = 0; i < 3; ++i)
        HeapWarmer{8u << 20};
}

TEST(HeapWarmerTest, NothingToWarmHoldsNothing)
{
    HeapWarmer none(0);
    EXPECT_FALSE(none.holdsBlock());
    none.release();
}
