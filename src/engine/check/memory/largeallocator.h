/*
 * An allocator for arrays that may take hundreds of megabytes for one
 * document (the markup scan's tags and attributes). Large blocks are mapped
 * on their own and asked for huge pages: faulting in a fresh array a 4 KB
 * page at a time took longer than filling it, and more so the larger the
 * document. Small blocks come from the heap as usual.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstddef>
#include <new>

namespace qx::engine {

/// Maps bytes (rounded up) for a large array; throws std::bad_alloc.
void *mapLargeBlock(size_t bytes);
void unmapLargeBlock(void *block, size_t bytes);
/// Arrays from this size on are mapped.
inline constexpr size_t kLargeBlockBytes = size_t(4) << 20;

template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) {}

    T *allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes)
            return static_cast<T *>(::operator new(bytes));
        return static_cast<T *>(mapLargeBlock(bytes));
    }
    void deallocate(T *block, size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < kLargeBlockBytes)
            ::operator delete(block);
        else
            unmapLargeBlock(block, bytes);
    }
    template <typename U> bool operator==(const LargeAllocator<U> &) const { return true; }
};

} // namespace qx::engine
