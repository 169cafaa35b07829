#include "script/hugemapping.h"

#include <sys/mman.h>

#include <cstdint>

namespace hugemapping {

void *map(std::size_t bytes) noexcept
{
    // Map one huge page more than asked and cut off what lies outside the
    // aligned range.
    void *mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const uintptr_t tail = start + bytes + kHugePage - (aligned + bytes))
        munmap(reinterpret_cast<void *>(aligned + bytes), tail);
    void *mapping = reinterpret_cast<void *>(aligned);
    // Only a hint: a kernel without huge pages refuses it harmlessly.
    madvise(mapping, bytes, MADV_HUGEPAGE);
    return mapping;
}

void *grow(void *mapping, std::size_t oldBytes, std::size_t bytes) noexcept
{
    // The advice travels with the mapping, moved or not.
    void *grown = mremap(mapping, oldBytes, bytes, MREMAP_MAYMOVE);
    return grown == MAP_FAILED ? nullptr : grown;
}

void unmap(void *mapping, std::size_t bytes) noexcept
{
    munmap(mapping, bytes);
}

} // namespace hugemapping
