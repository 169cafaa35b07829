#include "engine/check/tidyarena.h"

#include <cstdlib>

namespace qx::engine {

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
}

void TidyArena::link(Header *h)
{
    h->prev = &m_ring;
    h->next = m_ring.next;
    m_ring.next->prev = h;
    m_ring.next = h;
}

void TidyArena::unlink(Header *h)
{
    h->prev->next = h->next;
    h->next->prev = h->prev;
}

void *TIDY_CALL TidyArena::alloc(TidyAllocator *self, size_t bytes)
{
    auto *arena = reinterpret_cast<TidyArena *>(self);
    auto *h = static_cast<Header *>(std::malloc(sizeof(Header) + bytes));
    if (!h)
        panic(self, "out of memory");
    arena->link(h);
    return h + 1;
}

void *TIDY_CALL TidyArena::resize(TidyAllocator *self, void *block, size_t bytes)
{
    if (!block)
        return alloc(self, bytes);
    auto *arena = reinterpret_cast<TidyArena *>(self);
    Header *old = static_cast<Header *>(block) - 1;
    arena->unlink(old);
    auto *h = static_cast<Header *>(std::realloc(old, sizeof(Header) + bytes));
    if (!h) {
        arena->link(old);
        panic(self, "out of memory");
    }
    arena->link(h);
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

void TIDY_CALL TidyArena::panic(TidyAllocator *, ctmbstr)
{
    // What libtidy's own allocator does: it cannot go on without memory.
    std::abort();
}

} // namespace qx::engine
