/*
 * C allocator with a failure switch for tests.
 */
#include "support/jyxmemory.h"

#include <atomic>
#include <cstdlib>

namespace qx::support {

namespace {
// -1: off; otherwise the number of allocations still allowed to succeed.
std::atomic<int> g_allowedAllocations{-1};

bool failureInjected() noexcept
{
    int allowed = g_allowedAllocations.load(std::memory_order_relaxed);
    while (allowed >= 0) {
        if (allowed == 0)
            return true;
        if (g_allowedAllocations.compare_exchange_weak(allowed, allowed - 1))
            return false;
    }
    return false;
}
} // namespace

void *jyxRealloc(void *block, size_t bytes) noexcept
{
    if (failureInjected())
        return nullptr;
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void jyxFree(void *block) noexcept
{
    std::free(block);
}

ScopedAllocationFailure::ScopedAllocationFailure(int successes)
{
    g_allowedAllocations.store(successes < 0 ? 0 : successes);
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    g_allowedAllocations.store(-1);
}

} // namespace qx::support
