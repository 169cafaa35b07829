/*
 * The program's machine code is paged in as it first runs, a page at a
 * time, and on some machines (virtual ones above all) each first touch is
 * slow enough to show in the start-up. touchProgramImage() reads one byte of
 * every page of the executable's code segments, so that a worker thread
 * takes those first touches while the main thread goes on. Only speed
 * depends on it: the pages are the program's own read-only code. (Qt's
 * libraries were tried too: they cost more memory than they saved time.)
 */
#pragma once

#include <cstddef>

namespace qx::platform {

// Touches every page of the main executable's code segments; returns the
// number of pages touched (0 where the segments cannot be found).
size_t touchProgramImage();

} // namespace qx::platform
