/*
 * What the process's allocator does with freed memory. A run that downloads
 * its documents tells jemalloc, at run time, to give freed memory back to the
 * system at once (platform/batchallocator.h): its pace is the network's, and
 * its peak should be what it holds. The engine's own caches of memory follow
 * that choice, which is read from the allocator itself: the engine learns it
 * from no other side.
 */
#pragma once

#include "engine/engineprivate.h"

namespace qx::engine {

/// Whether the allocator gives freed memory back at once: jemalloc's arenas
/// made from now on keep no dirty pages. False under any other allocator.
bool allocatorKeepsNoFreedMemory();

} // namespace qx::engine
