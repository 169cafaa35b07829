/*
 * Runs a piece of work on a helper thread with a large stack and waits for
 * it. libtidy parses and walks documents recursively, so deeply nested
 * markup needs far more stack than a caller's thread may have.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstddef>
#include <functional>

namespace qx::engine {

/// Runs work on a new thread with stackBytes of stack and waits for it; an
/// exception thrown by work is rethrown here. False (work not run) when the
/// thread could not be made.
bool runWithLargeStack(size_t stackBytes, const std::function<void()> &work);

/// Runs work on the caller's thread when its stack has roomBytes free, and
/// otherwise as runWithLargeStack() does: a thread per run costs more than
/// a small page's check on a busy machine.
bool runWithStackRoom(size_t roomBytes, size_t stackBytes, const std::function<void()> &work);

} // namespace qx::engine
