// The allocator of one libtidy document: blocks libtidy releases are handed
// out again instead of being taken from the heap once more.
#include "engine/check/tidy/tidyarena.h"

#include "platform/freedmemory.h"

#include "freedmemorychild.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using qx::engine::TidyArena;

void *resize(TidyArena &arena, void *block, size_t bytes)
{
    return arena.allocator()->vtbl->realloc(arena.allocator(), block, bytes);
}

// libtidy makes and frees eight 2 KB buffers for every report it makes: a page
// that makes it report without end took them from the heap tens of
// thousands of times.
TEST(TidyArena, ReleasedLargeBlocksAreHandedOutAgain)
{
    TidyArena arena;
    for (int report = 0; report < 1000; ++report) {
        void *buffers[8];
        for (void *&buffer : buffers) {
            buffer = arena.allocateBlock(2048);
            std::memset(buffer, 'x', 2048);
        }
        for (void *buffer : buffers)
            arena.releaseBlock(buffer);
    }
    EXPECT_EQ(arena.heapBlocks(), 8u);
}

TEST(TidyArena, ABlockOfAnySizeGrowsWithItsContent)
{
    struct Row {
        const char *name;
        size_t from, to;
    };
    const Row rows[] = {
        {"LargeToLarger", 300, 1000},
        {"LargeToBeyondRecycled", 3000, 20000},
        {"HugeToHuger", 20000, 50000},
        {"SmallToLarge", 16, 2048},
        {"LargeToSmaller", 2048, 600},
    };
    TidyArena arena;
    for (const Row &row : rows) {
        auto *block = static_cast<char *>(arena.allocateBlock(row.from));
        for (size_t i = 0; i < row.from; ++i)
            block[i] = static_cast<char>(i % 251);
        block = static_cast<char *>(resize(arena, block, row.to));
        ASSERT_NE(block, nullptr) << row.name;
        const size_t kept = std::min(row.from, row.to);
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(block[i], static_cast<char>(i % 251)) << row.name << " at " << i;
        std::memset(block, 'y', row.to);
        arena.releaseBlock(block);
    }
}

// A run that downloads its documents tells the allocator to give freed memory
// back at once; the slabs a large tree filled went on holding 16 MB.
TEST(TidyArena, SlabsGoBackWhenTheAllocatorGivesFreedMemoryBack)
{
    qxtest::expectPassesUnderBatchAllocator(
        QStringLiteral("TidyArena.DISABLED_SlabsOfALargeTreeInAProcessThatKeepsNoFreedMemory"));
}

// Run by the test above under the batch allocator.
TEST(TidyArena, DISABLED_SlabsOfALargeTreeInAProcessThatKeepsNoFreedMemory)
{
    EXPECT_FALSE(qx::platform::freedMemoryGoesBackAtOnce());
    ASSERT_TRUE(qx::platform::giveFreedMemoryBackAtOnce()) << "the allocator was not preloaded";
    ASSERT_TRUE(qx::platform::freedMemoryGoesBackAtOnce());

    constexpr size_t kTreeBytes = size_t(24) << 20; // twelve slabs
    const long before = qxtest::residentKiB();
    {
        TidyArena arena;
        for (size_t made = 0; made < kTreeBytes; made += 64)
            std::memset(arena.allocateBlock(64), 'x', 64);
        EXPECT_GT(qxtest::residentKiB() - before, long(kTreeBytes >> 10) / 2);
    }
    EXPECT_LT(qxtest::residentKiB() - before, 2048);
}

} // namespace
