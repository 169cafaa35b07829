#include "script/valueblocks.h"

#include "script/hugemapping.h"
#include "support/sanitizerbuild.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#ifdef QX_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace valueblocks {
namespace {

// Chunks are aligned to their size, so a block finds its chunk's header, and
// regions to theirs, so a chunk finds its region. A region is one mapping
// the kernel may back with huge pages: building a big array then costs a
// few faults instead of one per 4 KiB page.
constexpr std::size_t kChunkSize = 16 * 1024;
constexpr std::size_t kRegionSize = hugemapping::kHugePage;
constexpr uint32_t kChunksPerRegion = uint32_t(kRegionSize / kChunkSize);

// While a thread fills a chunk, live holds kFilling minus the blocks
// released so far, so handing a block out needs no atomic operation; when
// the filler lets go it takes off kFilling less the blocks it handed out,
// leaving the blocks still held.
constexpr uint32_t kFilling = 1u << 20;  // more than a chunk's blocks

struct Chunk {
    std::atomic<uint32_t> live{kFilling};
    uint32_t used = 0;    // bytes handed out after the header
    uint32_t handed = 0;  // blocks handed out; only the filler counts them
};
constexpr std::size_t kHeader = (sizeof(Chunk) + 15) & ~std::size_t(15);

// Lives in a region's first chunk; the other chunks are handed out. Guarded
// by the pool's lock.
struct Region {
    Region *prev = nullptr;  // in the pool's list of regions with room
    Region *next = nullptr;
    bool listed = false;
    uint32_t inUse = 0;       // chunks handed out and not given back
    uint32_t nextFresh = 1;   // chunks below this were handed out at least once
    uint32_t freeCount = 0;   // given-back chunks in freeChunks
    uint16_t freeChunks[kChunksPerRegion];

    bool hasRoom() const noexcept { return freeCount > 0 || nextFresh < kChunksPerRegion; }
};
static_assert(sizeof(Region) <= kChunkSize);

// One pool for every thread: a chunk is taken once per few hundred values,
// so one lock costs little. An empty region is kept for the next chunk, so a
// loop that fills and frees a chunk at a region's edge does not map and
// unmap each time; more empty regions go back to the system.
struct Pool {
    std::mutex lock;
    Region *withRoom = nullptr;
    Region *spare = nullptr;  // the empty region kept, if any
};
Pool g_pool;

void poison(void *at, std::size_t size)
{
#ifdef QX_ASAN
    ASAN_POISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

void unpoison(void *at, std::size_t size)
{
#ifdef QX_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

Region *regionOf(const void *chunk) noexcept
{
    return reinterpret_cast<Region *>(reinterpret_cast<uintptr_t>(chunk) & ~uintptr_t(kRegionSize - 1));
}

char *chunkAt(Region *region, uint32_t index) noexcept
{
    return reinterpret_cast<char *>(region) + std::size_t(index) * kChunkSize;
}

void link(Pool &pool, Region *region) noexcept
{
    region->prev = nullptr;
    region->next = pool.withRoom;
    if (pool.withRoom)
        pool.withRoom->prev = region;
    pool.withRoom = region;
    region->listed = true;
}

void unlink(Pool &pool, Region *region) noexcept
{
    if (region->prev)
        region->prev->next = region->next;
    else
        pool.withRoom = region->next;
    if (region->next)
        region->next->prev = region->prev;
    region->prev = region->next = nullptr;
    region->listed = false;
}

Region *mapRegion()
{
    void *region = hugemapping::map(kRegionSize);
    if (!region)
        throw std::bad_alloc();
    return new (region) Region();
}

void unmapRegion(Region *region) noexcept
{
    // The sanitizer's shadow outlives the mapping: leave it clean for
    // whatever is mapped here next.
    unpoison(region, kRegionSize);
    region->~Region();
    hugemapping::unmap(region, kRegionSize);
}

char *takeChunk()
{
    Pool &pool = g_pool;
    std::lock_guard<std::mutex> guard(pool.lock);
    Region *region = pool.withRoom;
    if (!region) {
        region = mapRegion();
        link(pool, region);
    }
    if (region == pool.spare)
        pool.spare = nullptr;
    const uint32_t index = region->freeCount > 0 ? region->freeChunks[--region->freeCount] : region->nextFresh++;
    ++region->inUse;
    if (!region->hasRoom())
        unlink(pool, region);
    return chunkAt(region, index);
}

void giveBackChunk(char *chunk) noexcept
{
    Pool &pool = g_pool;
    std::lock_guard<std::mutex> guard(pool.lock);
    Region *region = regionOf(chunk);
    region->freeChunks[region->freeCount++] = uint16_t((chunk - reinterpret_cast<char *>(region)) / kChunkSize);
    --region->inUse;
    if (!region->listed)
        link(pool, region);
    if (region->inUse > 0)
        return;
    if (!pool.spare) {
        pool.spare = region;
        return;
    }
    unlink(pool, region);
    unmapRegion(region);
}

// Takes count off the chunk's live count and gives the chunk back when
// nothing is left.
void dropReference(Chunk *chunk, uint32_t count) noexcept
{
    if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    chunk->~Chunk();
    // A given-back chunk stays poisoned until it is handed out again.
    poison(chunk, kChunkSize);
    giveBackChunk(reinterpret_cast<char *>(chunk));
}

void stopFilling(Chunk *chunk) noexcept
{
    dropReference(chunk, kFilling - chunk->handed);
}

// The chunk this thread fills; its reference is dropped when the thread ends.
struct Filling {
    Chunk *chunk = nullptr;
    ~Filling()
    {
        if (chunk)
            stopFilling(chunk);
        chunk = nullptr;
    }
};
thread_local Filling t_filling;

Chunk *newChunk()
{
    char *memory = takeChunk();
    poison(memory + kHeader, kChunkSize - kHeader);
    unpoison(memory, kHeader);
    return new (memory) Chunk();
}

} // namespace

void *allocate(std::size_t size)
{
    if (size > kMaxBlock || (size & 7) != 0)
        return ::operator new(size);
    Chunk *chunk = t_filling.chunk;
    if (!chunk || kHeader + chunk->used + size > kChunkSize) {
        Chunk *fresh = newChunk();
        if (chunk)
            stopFilling(chunk);
        t_filling.chunk = chunk = fresh;
    }
    char *block = reinterpret_cast<char *>(chunk) + kHeader + chunk->used;
    chunk->used += uint32_t(size);
    ++chunk->handed;
    unpoison(block, size);
    return block;
}

void release(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size > kMaxBlock || (size & 7) != 0) {
        ::operator delete(block);
        return;
    }
#ifdef QX_ASAN
    // A released block stays poisoned until its chunk is handed out again,
    // so a second release is seen here, where a plain heap block would be a
    // double free.
    if (__asan_address_is_poisoned(block)) {
        std::fprintf(stderr, "valueblocks: block %p released twice\n", block);
        std::abort();
    }
#endif
    poison(block, size);
    auto *chunk = reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
    dropReference(chunk, 1);
}

} // namespace valueblocks
