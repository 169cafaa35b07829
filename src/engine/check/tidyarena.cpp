/*
 * Serves libtidy's allocations from the heap, each block behind a Header that links it into a
 * ring, so the destructor can free whatever is still out. A request past the limit or refused by
 * the heap ends in panic(), which jumps out of a guarded run or aborts.
 */
#include "engine/check/tidyarena.h"

#include <cstdlib>

namespace qx::engine {

TidyArena::TidyArena()
{
    static const TidyAllocatorVtbl table = {&TidyArena::alloc, &TidyArena::resize, &TidyArena::release,
                                            &TidyArena::panic};
    m_base.vtbl = &table;
    // An empty ring points at itself, so link() and unlink() need no null checks.
    m_ring.prev = m_ring.next = &m_ring;
}

TidyArena::~TidyArena()
{
    for (Header *h = m_ring.next; h != &m_ring;) {
        Header *next = h->next;
        std::free(h);
        h = next;
    }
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
    auto *arena = reinterpret_cast<TidyArena *>(self);
    auto *h = arena->fits(bytes) ? static_cast<Header *>(std::malloc(sizeof(Header) + bytes)) : nullptr;
    if (!h)
        panic(self, "out of memory");
    arena->link(h, bytes);
    return h + 1;
}

void *TIDY_CALL TidyArena::resize(TidyAllocator *self, void *block, size_t bytes)
{
    if (!block)
        return alloc(self, bytes);
    auto *arena = reinterpret_cast<TidyArena *>(self);
    Header *old = static_cast<Header *>(block) - 1;
    const size_t oldBytes = old->bytes;
    // Unlinked first because realloc may move the header its neighbours point to. This also takes
    // the old size off m_used: with a limit of 100 and 80 in use, growing a block from 50 to 60
    // fits, as 30 + 60 is 90.
    arena->unlink(old);
    auto *h = arena->fits(bytes) ? static_cast<Header *>(std::realloc(old, sizeof(Header) + bytes)) : nullptr;
    if (!h) {
        // The old block is still allocated after a failure; back in the ring, it is freed with the
        // arena.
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
    Header *h = static_cast<Header *>(block) - 1;
    reinterpret_cast<TidyArena *>(self)->unlink(h);
    std::free(h);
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
