/*
 * A batch run (a site check, an unattended "-b LIST -Quit") makes and frees
 * millions of small link and message records on many threads at once, and
 * the C library's allocator spends a fifth of such a run in its arenas'
 * locks and consolidation; first touches of fresh pages cost much of the
 * rest. The editor's start, on the other hand, is fastest and smallest with
 * the C library's allocator (and its heap is warmed for it, heapwarmer.h).
 * So a batch run restarts the program once, at its very beginning, with
 * jemalloc preloaded, an arena per core and its memory in huge pages where
 * the system gives them on request; nothing else changes.
 */
#pragma once

#include <string>

namespace qx::platform {

// Replaces the process with the same program and arguments, jemalloc
// preloaded. Returns (doing nothing) when the build names no such
// allocator, it is not installed, the environment preloads libraries of
// its own, this process is such a restart already, or exec fails.
void restartWithBatchAllocator(char **argv);

// In a process restarted so: takes the preload and the allocator's
// settings the restart added off the environment, so that the programs it
// starts do not inherit them. Nothing otherwise.
void forgetBatchAllocatorRestart();

// The allocator's settings for a machine of that many cores.
std::string batchAllocatorSettings(unsigned cores);

} // namespace qx::platform
