/*
 * An allocator for one libtidy document that knows every block it handed
 * out. libtidy can loop for ever on some broken markup, reporting the same
 * problem again and again; a run cut short from a message callback leaves
 * the document half-built, so it cannot be released the normal way. The
 * arena frees whatever libtidy still holds when it goes.
 *
 * libtidy makes several small blocks per element (node, name, attribute), so
 * small blocks come from pooled chunks without a header of their own: a
 * header per block once took more memory than the blocks themselves. The
 * chunks are cut from slabs mapped for arenas alone: freed to the heap, a
 * large tree's pages stayed with the process and the rest of the check piled
 * its memory on top of them. A few slabs are kept for the next arena, so a
 * small page's check does not fault in fresh pages; none are when the
 * process's allocator gives freed memory back at once (platform/freedmemory.h).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"

#include <tidy/tidy.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::engine {

/// libtidy can report the same problem for ever on some broken markup. A
/// finite document stays well under two reports per byte, so a run that
/// passes this many reports is stopped (each report costs libtidy several
/// formatted buffers: the slack is kept small).
constexpr size_t tidyReportLimit(size_t utf8Bytes) { return 1000 + 2 * utf8Bytes; }

/// Stops a libtidy run that passes its report limit, runs out of memory or
/// out of its check budget. The run's calls stand after setjmp(stop) in a
/// frame that holds no object with a destructor and sets armed while they
/// run; count() is called from the message callback and panic() from the
/// allocator, so only libtidy's C frames lie between the two.
struct TidyReportGuard {
    std::jmp_buf stop;
    bool armed = false;       ///< stop is live
    bool outOfMemory = false; ///< the run was stopped by a failed allocation
    bool endless = false;     ///< the run was stopped past the report limit
    size_t seen = 0;
    size_t limit = 0;
    CheckBudget *budget = nullptr; ///< may be null

    void count()
    {
        if (++seen > limit) {
            endless = true;
            jump();
        }
        if ((seen & 0xFF) == 0 && budget && budget->exhausted())
            jump();
    }
    /// Called every so often while libtidy reads its input.
    void poll()
    {
        if (budget && budget->exhausted())
            jump();
    }
    void jump()
    {
        if (!armed)
            return;
        armed = false;
        std::longjmp(stop, 1);
    }
};

class TidyArena {
public:
    TidyArena();
    /// Frees every block still out.
    ~TidyArena();
    TidyArena(const TidyArena &) = delete;
    TidyArena &operator=(const TidyArena &) = delete;

    /// For tidyCreateWithAllocator; lives as long as the arena.
    TidyAllocator *allocator() { return &m_base; }
    /// The allocator's calls for another parser, without their indirection.
    void *allocateBlock(size_t bytes) { return alloc(&m_base, bytes); }
    void releaseBlock(void *block) { release(&m_base, block); }
    /// The same for a parser that hands its data pointer, the arena, back.
    static void *allocateFor(void *arena, size_t bytes);
    static void releaseFor(void *arena, void *block);
    /// Where a failed allocation jumps to (while the guard is armed); without
    /// an armed guard it ends the process, as libtidy's own allocator does.
    void setGuard(TidyReportGuard *guard) { m_guard = guard; }
    /// Most bytes libtidy may hold at once (0: no limit); past it an
    /// allocation fails as if the machine had no more memory.
    void setLimit(size_t bytes) { m_limit = bytes; }
    /// Blocks taken from the heap so far (the large ones).
    size_t heapBlocks() const { return m_heapBlocks; }

private:
    struct alignas(std::max_align_t) Header {
        Header *prev;
        Header *next;
        size_t bytes;
    };
    /// Blocks up to kMaxPooled bytes, rounded up to kGrain, come from chunks
    /// of kChunkBytes (aligned to their size) that hold blocks of one class.
    /// libtidy's blocks hold nothing aligned wider than a pointer; a finer
    /// grain than malloc's saves 8 bytes on each of its nodes and names.
    static constexpr size_t kGrain = alignof(void *);
    static constexpr size_t kMaxPooled = 256;
    static constexpr size_t kClasses = kMaxPooled / kGrain;
    static constexpr size_t kChunkBytes = size_t(64) << 10;
    /// Large blocks up to kMaxRecycled bytes, rounded up to kRecycleGrain,
    /// are kept when released and handed out again: libtidy makes and frees
    /// several 2 KB buffers for every report, and a page that makes it report
    /// without end spent most of its check taking them from the heap.
    static constexpr size_t kRecycleGrain = 256;
    static constexpr size_t kMaxRecycled = size_t(4) << 10;
    struct FreeBlock {
        FreeBlock *next;
    };
    struct SizeClass {
        FreeBlock *free = nullptr;
        char *next = nullptr; ///< unused room in the newest chunk
        char *end = nullptr;
    };
    /// Chunk address -> its class's block bytes, by open addressing: every
    /// release and resize asks it, and a node-based map's look-up cost more
    /// than the rest of the release.
    class ChunkIndex {
    public:
        bool empty() const { return m_count == 0; }
        /// The block bytes of the chunk at chunk, 0 when it is not one.
        size_t find(uintptr_t chunk) const
        {
            if (m_slots.empty())
                return 0;
            for (size_t i = slotOf(chunk);; i = (i + 1) & (m_slots.size() - 1)) {
                if (m_slots[i].chunk == chunk)
                    return m_slots[i].bytes;
                if (m_slots[i].chunk == 0)
                    return 0;
            }
        }
        /// Adds a chunk not yet in the index; may throw std::bad_alloc.
        void add(uintptr_t chunk, size_t bytes);

    private:
        struct Slot {
            uintptr_t chunk = 0;
            size_t bytes = 0;
        };
        size_t slotOf(uintptr_t chunk) const
        {
            // Chunks are kChunkBytes apart: a multiplicative hash spreads their numbers.
            return static_cast<size_t>(((chunk / kChunkBytes) * 0x9E3779B97F4A7C15ull) >> m_shift);
        }
        void place(uintptr_t chunk, size_t bytes);

        std::vector<Slot> m_slots; ///< a power of two, at most half full
        size_t m_count = 0;
        unsigned m_shift = 64;
    };

    static void *TIDY_CALL alloc(TidyAllocator *self, size_t bytes);
    /// alloc() past its free lists: chunks, large blocks, the budget's look.
    __attribute__((noinline)) static void *allocSlow(TidyAllocator *self, size_t bytes);
    static void *TIDY_CALL resize(TidyAllocator *self, void *block, size_t bytes);
    static void TIDY_CALL release(TidyAllocator *self, void *block);
    static void TIDY_CALL panic(TidyAllocator *self, ctmbstr message);

    void *allocPooled(size_t bytes);
    /// allocPooled() when the class's chunk is used up.
    void *allocInNewChunk(SizeClass &c, size_t blockBytes);
    /// A fresh chunk from the current slab (mapping a new one when it is used up), or null.
    char *newChunk();
    void *allocLarge(size_t bytes);
    /// A large block's size as allocated: rounded up where it may be recycled.
    static size_t largeBytes(size_t bytes)
    {
        return bytes <= kMaxRecycled ? (bytes + kRecycleGrain - 1) / kRecycleGrain * kRecycleGrain : bytes;
    }
    void releaseLarge(void *block);
    /// Bytes of the pool's class holding block, or 0 when block is not pooled.
    size_t pooledBytes(const void *block) const;
    void releasePooled(void *block, size_t bytes);
    void link(Header *h, size_t bytes);
    void unlink(Header *h);
    bool fits(size_t bytes) const { return m_limit == 0 || (bytes <= m_limit && m_used <= m_limit - bytes); }

    TidyAllocator m_base; // first member: libtidy hands it back as self
    Header m_ring{};      // sentinel of the list of large blocks out
    SizeClass m_classes[kClasses];
    FreeBlock *m_recycled[kMaxRecycled / kRecycleGrain] = {}; ///< released large blocks by size, still linked
    ChunkIndex m_chunks;
    std::vector<char *> m_slabs;                    ///< in use by this arena
    char *m_slabNext = nullptr;                     ///< unused room in the newest slab
    char *m_slabEnd = nullptr;
    TidyReportGuard *m_guard = nullptr;
    // libtidy's cleaning and diagnostics read no input: while they run, its
    // allocations are where the run looks at the check budget.
    static constexpr uint32_t kPollAllocations = 4096;
    uint32_t m_untilPoll = kPollAllocations;
    size_t m_limit = 0;
    size_t m_used = 0;
    size_t m_heapBlocks = 0;
};

} // namespace qx::engine
