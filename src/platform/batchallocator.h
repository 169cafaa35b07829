/*
 * A check of documents in bulk (a site check, an unattended "-b LIST -Quit")
 * makes and frees millions of small link and message records on many threads
 * at once, and the C library's allocator spends a fifth of such a run in its
 * arenas' locks and consolidation; first touches of fresh pages cost much of
 * the rest. The editor's start, on the other hand, is fastest and smallest
 * with the C library's allocator (and its heap is warmed for it,
 * heapwarmer.h). So the launcher (src/app/launcher.cpp) starts the program
 * for such a run with jemalloc preloaded, an arena per core and its memory in
 * huge pages where the system gives them on request, from the moment the run
 * knows it checks documents on disk (the start and a downloading run keep
 * small pages, whose freed room goes back); nothing else changes.
 * It decides before the program's libraries are loaded, which a restart of
 * the program itself would load twice.
 */
#pragma once

#include <string>
#include <vector>

namespace qx::platform {

// Whether the arguments (the program's name left out) ask for a batch run
// that ends the program by itself: a batch word ("-b", "-b0" to "-b9") and
// a word that starts with "-Quit", in any case.
bool asksForUnattendedBatchRun(const std::vector<std::string> &arguments);

// Whether they ask for a check of documents in bulk: the site check's
// command line ("--check...") or an unattended batch run.
bool asksForBulkCheck(const std::vector<std::string> &arguments);

// Sets the environment the program is then started in: jemalloc preloaded,
// with the allocator's settings unless the user gave some. False (nothing
// set) when the build names no such allocator, it is not installed, or the
// environment preloads libraries of its own.
bool preloadBatchAllocator();

// In a process started so: takes the preload and the allocator's settings
// the launcher added off the environment, so that the programs it starts do
// not inherit them, and notes whether it held huge pages back. Nothing
// otherwise.
void forgetBatchAllocatorPreload();

// For a run that checks documents on disk, whose pace is the machine's: the
// huge pages the launcher held back through the start are taken from now on
// (they spare such a run most of its page faults). Nothing when none were
// held back.
void takeHeldBackHugePages();

// The allocator's settings for a machine of that many cores.
std::string batchAllocatorSettings(unsigned cores);

// For a run that downloads its documents, whose pace is the network's: from
// now on the batch allocator gives freed memory back to the system at once
// and takes no more huge pages, trading page faults (which such a run does
// not feel) for a peak that is what the run holds. Nothing under any other
// allocator.
void returnFreedMemoryAtOnce();

} // namespace qx::platform
