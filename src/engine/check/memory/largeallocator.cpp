/*
 * Maps and unmaps big blocks in whole multiples of 2 MB.
 */
#include "engine/check/memory/largeallocator.h"

#include <sys/mman.h>

namespace qx::engine {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedBytes(size_t bytes)
{
    // Rounds up: 5 MB becomes 6 MB, while 4 MB stays as it is.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void *mapLargeBlock(size_t bytes)
{
    const size_t length = mappedBytes(bytes);
    void *block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    madvise(block, length, MADV_HUGEPAGE); // a hint: without huge pages the array still works
    return block;
}

void unmapLargeBlock(void *block, size_t bytes)
{
    // bytes must be the size given to mapLargeBlock(), since the mapped length is worked out from
    // it again.
    munmap(block, mappedBytes(bytes));
}

} // namespace qx::engine
