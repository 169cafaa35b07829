/*
 * Anonymous mappings aligned to the huge-page size and advised for huge
 * pages, for memory that is filled in bulk (value chunks, big slot arrays):
 * the kernel may then fault 2 MiB at a time instead of 4 KiB. Without huge
 * pages they work as plain mappings.
 */
#pragma once

#include <cstddef>

namespace hugemapping {

inline constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// A zero-filled mapping of bytes (a multiple of kHugePage), aligned to
// kHugePage; null when the system refuses.
void *map(std::size_t bytes) noexcept;
// Grows a mapping from map (or from an earlier grow) to bytes, keeping its
// contents (possibly at a new address); null when the system refuses, the
// old mapping then stays.
void *grow(void *mapping, std::size_t oldBytes, std::size_t bytes) noexcept;
void unmap(void *mapping, std::size_t bytes) noexcept;

} // namespace hugemapping
