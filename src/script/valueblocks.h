/*
 * Blocks for heap-held script values. An array of a million numbers makes a
 * million values; taking them one after another from a shared chunk instead
 * of one heap block each saves most of the allocator's time and memory.
 * Chunks come from large mappings (regions) that the kernel may back with
 * huge pages. A chunk is given back when its last value is and it is not
 * being filled; a freed block is never handed out again before that, so the
 * address sanitizer (which sees each freed block poisoned) still finds a use
 * after free.
 */
#pragma once

#include <cstddef>

namespace valueblocks {

// A block of `size` bytes (at most kMaxBlock, a multiple of 8); thread-safe.
void *allocate(std::size_t size);
// Gives back a block from allocate, from any thread.
void release(void *block, std::size_t size) noexcept;

inline constexpr std::size_t kMaxBlock = 128;

} // namespace valueblocks
