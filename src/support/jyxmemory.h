/*
 * The heap behind the support library's own containers (strings, pointer
 * arrays, integer lists). They grow and shrink their blocks in place by
 * reallocation, so they use the C allocator; a failure is a null result that
 * the caller turns into EOutOfMemoryError. Tests can make the next
 * allocations fail to check what callers see after a failure.
 */
#pragma once

#include <cstddef>

namespace qx::support {

// Reallocates block (null: allocates) to bytes; null on failure, block kept.
// A request of 0 bytes is served as 1 byte so that a block is always
// returned on success.
void *jyxRealloc(void *block, size_t bytes) noexcept;

// Allocates bytes; null on failure.
inline void *jyxMalloc(size_t bytes) noexcept { return jyxRealloc(nullptr, bytes); }

// Frees a block from jyxRealloc/jyxMalloc; null is allowed.
void jyxFree(void *block) noexcept;

// Test aid: while alive, lets `successes` allocations through and makes every
// later one fail. Not for concurrent use.
class ScopedAllocationFailure {
public:
    explicit ScopedAllocationFailure(int successes = 0);
    ~ScopedAllocationFailure();
    ScopedAllocationFailure(const ScopedAllocationFailure &) = delete;
    ScopedAllocationFailure &operator=(const ScopedAllocationFailure &) = delete;
};

} // namespace qx::support
