/*
 * ScriptStack: a large stack of its own that a script run switches to, so
 * that a recursive user function reaches the same depth on every thread (a
 * worker thread's stack may be far smaller than the main thread's) and
 * under the sanitizers, whose frames are several times larger. One per
 * thread, made on first use and kept; its pages are given back lazily
 * after a deep run.
 *
 * The run stays on the calling thread (thread-local state and the host
 * see no difference); it only continues on other memory, and comes back
 * when the work returns or throws.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx::script {

// The lowest and the highest address of the stack the caller runs on, as
// far as known (low 0: unknown).
struct StackRange {
    uintptr_t low = 0;
    uintptr_t high = 0;
};

// The stack the calling code runs on: the thread's own (measured once per
// thread) or, inside runOnScriptStack, the script stack.
StackRange currentStackRange();

// Runs work(context) on the calling thread's script stack; an exception
// it throws is thrown again here. False, without running it, when no
// script stack could be made or the caller already runs on it.
bool runOnScriptStack(void (*work)(void *), void *context);

// The size of a script stack (bytes).
size_t scriptStackSize();

} // namespace qx::script
