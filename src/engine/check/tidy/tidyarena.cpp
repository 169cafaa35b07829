#include "engine/check/tidy/tidyarena.h"

#include "platform/freedmemory.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace qx::engine {

namespace {

constexpr size_t kSlabBytes = size_t(2) << 20; ///< mapped at a time, cut into chunks

/// Slabs of finished arenas, kept for the next ones (their pages already
/// faulted in); past kKept they go back to the system.
class SlabCache {
public:
    ~SlabCache()
    {
        for (char *slab : free_)
            munmap(slab, kSlabBytes);
    }

    char *take()
    {
        const std::lock_guard lock(mutex_);
        if (free_.empty())
            return nullptr;
        char *slab = free_.back();
        free_.pop_back();
        return slab;
    }

    void give(char *slab)
    {
        // Kept only while the process keeps freed memory too: a kept slab's
        // pages stay resident, filled by the largest page it served.
        if (!qx::platform::freedMemoryGoesBackAtOnce()) {
            const std::lock_guard lock(mutex_);
            if (free_.size() < kKept) {
                free_.push_back(slab); // reserved: cannot throw
                return;
            }
        }
        munmap(slab, kSlabBytes);
    }

private:
    static constexpr size_t kKept = 8; // what checking a usual page takes, a few at a time
    std::mutex mutex_;
    std::vector<char *> free_ = [] {
        std::vector<char *> v;
        v.reserve(kKept);
        return v;
    }();
};

SlabCache &slabCache()
{
    static SlabCache cache;
    return cache;
}

/// A fresh slab aligned to alignment, or null.
char *mapSlab(size_t alignment)
{
    // Mapped larger, then trimmed to an aligned slab.
    const size_t length = kSlabBytes + alignment;
    void *mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    char *const start = static_cast<char *>(mapping);
    char *const slab =
        reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + alignment - 1) & ~uintptr_t(alignment - 1));
    if (slab > start)
        munmap(start, static_cast<size_t>(slab - start));
    if (const size_t tail = length - static_cast<size_t>(slab - start) - kSlabBytes)
        munmap(slab + kSlabBytes, tail);
    return slab;
}

} // namespace

void TidyArena::ChunkIndex::add(uintptr_t chunk, size_t bytes)
{
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        m_shift = 64 - static_cast<unsigned>(std::countr_zero(m_slots.size()));
        for (const Slot &slot : old)
            if (slot.chunk != 0)
                place(slot.chunk, slot.bytes);
    }
    place(chunk, bytes);
    ++m_count;
}

void TidyArena::ChunkIndex::place(uintptr_t chunk, size_t bytes)
{
    size_t i = slotOf(chunk);
    while (m_slots[i].chunk != 0)
        i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = {chunk, bytes};
}

TidyArena::TidyArena()
{
    static const TidyAllocatorVtbl table = {&TidyArena::alloc, &TidyArena::resize, &TidyArena::release,
                                            &TidyArena::panic};
    m_base.vtbl = &table;
    m_ring.prev = m_ring.next = &m_ring;
}

TidyArena::~TidyArena()
{
    for (Header *h = m_ring.next; h != &m_ring;) {
        Header *next = h->next;
        std::free(h);
        h = next;
    }
    for (char *slab : m_slabs)
        slabCache().give(slab);
}

char *TidyArena::newChunk()
{
    if (m_slabNext == m_slabEnd) {
        char *slab = slabCache().take();
        if (!slab)
            slab = mapSlab(kChunkBytes);
        if (!slab)
            return nullptr;
        try {
            m_slabs.push_back(slab);
        } catch (...) {
            slabCache().give(slab);
            return nullptr;
        }
        m_slabNext = slab;
        m_slabEnd = slab + kSlabBytes;
    }
    char *chunk = m_slabNext;
    m_slabNext += kChunkBytes;
    return chunk;
}

// Inlined into alloc() and release(): libtidy and gumbo call them for every
// node, name and attribute, and the call cost as much as the work.
[[gnu::always_inline]] inline void *TidyArena::allocPooled(size_t bytes)
{
    const size_t index = bytes == 0 ? 0 : (bytes - 1) / kGrain;
    SizeClass &c = m_classes[index];
    if (FreeBlock *block = c.free) {
        c.free = block->next;
        return block;
    }
    const size_t blockBytes = (index + 1) * kGrain;
    if (c.next == c.end)
        return allocInNewChunk(c, blockBytes);
    void *block = c.next;
    c.next += blockBytes;
    return block;
}

// Apart from allocPooled(), which then needs no registers saved on its way through.
__attribute__((noinline)) void *TidyArena::allocInNewChunk(SizeClass &c, size_t blockBytes)
{
    if (!fits(kChunkBytes))
        return nullptr;
    char *chunk = newChunk();
    if (!chunk)
        return nullptr;
    try {
        m_chunks.add(reinterpret_cast<uintptr_t>(chunk), blockBytes);
    } catch (...) {
        return nullptr; // the chunk goes with its slab
    }
    m_used += kChunkBytes;
    c.next = chunk + blockBytes;
    c.end = chunk + kChunkBytes / blockBytes * blockBytes;
    return chunk;
}

[[gnu::always_inline]] inline size_t TidyArena::pooledBytes(const void *block) const
{
    if (m_chunks.empty())
        return 0;
    return m_chunks.find(reinterpret_cast<uintptr_t>(block) & ~(kChunkBytes - 1));
}

[[gnu::always_inline]] inline void TidyArena::releasePooled(void *block, size_t bytes)
{
    auto *free = static_cast<FreeBlock *>(block);
    SizeClass &c = m_classes[bytes / kGrain - 1];
    free->next = c.free;
    c.free = free;
}

void *TidyArena::allocLarge(size_t bytes)
{
    bytes = largeBytes(bytes);
    if (bytes <= kMaxRecycled) {
        FreeBlock *&recycled = m_recycled[bytes / kRecycleGrain - 1];
        if (FreeBlock *block = recycled) {
            recycled = block->next;
            return block;
        }
    }
    auto *h = fits(bytes) ? static_cast<Header *>(std::malloc(sizeof(Header) + bytes)) : nullptr;
    if (!h)
        return nullptr;
    ++m_heapBlocks;
    link(h, bytes);
    return h + 1;
}

void TidyArena::releaseLarge(void *block)
{
    Header *h = static_cast<Header *>(block) - 1;
    if (h->bytes <= kMaxRecycled) {
        // Stays linked and counted: the arena frees it at its end.
        auto *free = static_cast<FreeBlock *>(block);
        FreeBlock *&recycled = m_recycled[h->bytes / kRecycleGrain - 1];
        free->next = recycled;
        recycled = free;
        return;
    }
    unlink(h);
    std::free(h);
}

void TidyArena::link(Header *h, size_t bytes)
{
    h->bytes = bytes;
    m_used += bytes;
    h->prev = &m_ring;
    h->next = m_ring.next;
    m_ring.next->prev = h;
    m_ring.next = h;
}

void TidyArena::unlink(Header *h)
{
    m_used -= h->bytes;
    h->prev->next = h->next;
    h->next->prev = h->prev;
}

void *TIDY_CALL TidyArena::alloc(TidyAllocator *self, size_t bytes)
{
    // A pooled block at hand, with no look at the budget due, is taken
    // without a call: with the rest inline every call saved and restored registers.
    auto *arena = reinterpret_cast<TidyArena *>(self);
    if (arena->m_untilPoll > 1 && bytes <= kMaxPooled) {
        const size_t index = bytes == 0 ? 0 : (bytes - 1) / kGrain;
        SizeClass &c = arena->m_classes[index];
        if (FreeBlock *block = c.free) {
            --arena->m_untilPoll;
            c.free = block->next;
            return block;
        }
        if (c.next != c.end) {
            --arena->m_untilPoll;
            void *block = c.next;
            c.next += (index + 1) * kGrain;
            return block;
        }
    }
    return allocSlow(self, bytes);
}

void *TidyArena::allocSlow(TidyAllocator *self, size_t bytes)
{
    auto *arena = reinterpret_cast<TidyArena *>(self);
    if (--arena->m_untilPoll == 0) {
        arena->m_untilPoll = kPollAllocations;
        if (arena->m_guard)
            arena->m_guard->poll(); // may jump out of libtidy, as panic() does
    }
    // Near the limit a whole chunk may not fit where the block alone still does.
    void *block = bytes <= kMaxPooled ? arena->allocPooled(bytes) : nullptr;
    if (!block)
        block = arena->allocLarge(bytes);
    if (!block)
        panic(self, "out of memory");
    return block;
}

// Beside alloc() and release(), whose common cases they take inline: gumbo
// allocates and frees for every token.
void *TidyArena::allocateFor(void *arena, size_t bytes)
{
    return alloc(&static_cast<TidyArena *>(arena)->m_base, bytes);
}

void TidyArena::releaseFor(void *arena, void *block)
{
    release(&static_cast<TidyArena *>(arena)->m_base, block);
}

void *TIDY_CALL TidyArena::resize(TidyAllocator *self, void *block, size_t bytes)
{
    if (!block)
        return alloc(self, bytes);
    auto *arena = reinterpret_cast<TidyArena *>(self);
    if (const size_t pooled = arena->pooledBytes(block)) {
        if (bytes <= pooled)
            return block;
        void *moved = alloc(self, bytes);
        std::memcpy(moved, block, pooled);
        arena->releasePooled(block, pooled);
        return moved;
    }
    Header *old = static_cast<Header *>(block) - 1;
    const size_t oldBytes = old->bytes;
    if (bytes <= oldBytes)
        return block;
    bytes = largeBytes(bytes);
    arena->unlink(old);
    auto *h = arena->fits(bytes) ? static_cast<Header *>(std::realloc(old, sizeof(Header) + bytes)) : nullptr;
    if (!h) {
        arena->link(old, oldBytes);
        panic(self, "out of memory");
    }
    arena->link(h, bytes);
    return h + 1;
}

void TIDY_CALL TidyArena::release(TidyAllocator *self, void *block)
{
    if (!block)
        return;
    auto *arena = reinterpret_cast<TidyArena *>(self);
    if (const size_t pooled = arena->pooledBytes(block)) {
        arena->releasePooled(block, pooled);
        return;
    }
    arena->releaseLarge(block);
}

void TIDY_CALL TidyArena::panic(TidyAllocator *self, ctmbstr)
{
    if (TidyReportGuard *guard = reinterpret_cast<TidyArena *>(self)->m_guard; guard && guard->armed) {
        guard->outOfMemory = true;
        guard->jump(); // the arena frees what the half-built document holds
    }
    // Outside a guarded run libtidy cannot go on without memory.
    std::abort();
}

} // namespace qx::engine
