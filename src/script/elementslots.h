/*
 * ElementSlots: the owning slot array behind a script array, one pointer
 * per element (null for a hole). Small arrays keep their slots on the heap;
 * from a megabyte of slots on, they get a mapping of their own that the
 * kernel may back with huge pages and that grows without copying, so
 * building a big array does not pay a page fault for every 4 KiB of slots.
 *
 * A failed growth raises the pointer array's growth error and leaves the
 * slots as they were.
 */
#pragma once

#include <cstddef>
#include <cstdint>

class VariableStore;

class ElementSlots {
public:
    ElementSlots() noexcept = default;
    ~ElementSlots();
    ElementSlots(const ElementSlots &) = delete;
    ElementSlots &operator=(const ElementSlots &) = delete;

    VariableStore **items = nullptr;  // null until the first growth
    uint32_t allocated = 0;           // slots in items; new ones are null
    uint32_t inarray = 0;             // slots 0..inarray-1 may hold elements

    // Makes room for at least n slots, with slack for more to come.
    void updateArrayLength(uint32_t n);
    // Makes room for at least n slots, without slack.
    void reserveSlots(uint32_t n);

private:
    void resize(uint64_t count);
    void resizeOnHeap(uint64_t count);
    void resizeMapped(uint64_t count);

    bool m_mapped = false;         // items is a mapping of its own
    std::size_t m_mappedBytes = 0;
};
