/*
 * A batch run (a site check, an unattended "-b LIST -Quit") makes and frees
 * millions of small link and message records on many threads at once, and
 * the C library's allocator spends a fifth of such a run in its arenas'
 * locks and consolidation. The editor's start, on the other hand, is
 * fastest and smallest with the C library's allocator (and its heap is
 * warmed for it, heapwarmer.h). So a batch run restarts the program once,
 * at its very beginning, with tcmalloc preloaded; nothing else changes.
 */
#pragma once

namespace qx::platform {

// Replaces the process with the same program and arguments, tcmalloc
// preloaded. Returns (doing nothing) when the build names no such
// allocator, it is not installed, the environment preloads libraries of
// its own, this process is such a restart already, or exec fails.
void restartWithBatchAllocator(char **argv);

// In a process restarted so: takes the preload off the environment, so that
// the programs it starts do not inherit it. Nothing otherwise.
void forgetBatchAllocatorRestart();

} // namespace qx::platform
