/*
 * What the batch allocator (jemalloc, preloaded for bulk checks:
 * batchallocator.h) does with freed memory, through its run-time control. A
 * run that downloads its documents has it give freed memory back at once;
 * the engine's own caches of memory read that choice and follow it.
 * Header-only and Qt-free, as the engine's checking core uses it too; under
 * any other allocator there is no control and nothing changes.
 */
#pragma once

#include <cstddef>
#include <string>

#include <dlfcn.h>
#include <sys/types.h>

namespace qx::platform {

using MallocControl = int (*)(const char *name, void *old, size_t *oldSize, void *value, size_t size);

// jemalloc's control entry, looked up once; null under any other allocator.
inline MallocControl mallocControl()
{
    static const auto control = reinterpret_cast<MallocControl>(::dlsym(RTLD_DEFAULT, "mallctl"));
    return control;
}

// From now on every arena, and every arena made later, gives freed memory
// back to the system at once; false (nothing done) without the control.
inline bool giveFreedMemoryBackAtOnce()
{
    const MallocControl control = mallocControl();
    if (!control)
        return false;
    const auto setNone = [control](const std::string &prefix) {
        ssize_t none = 0;
        for (const char *kind : {"dirty_decay_ms", "muzzy_decay_ms"})
            control((prefix + kind).c_str(), nullptr, nullptr, &none, sizeof(none));
    };
    setNone("arenas."); // arenas made from now on
    unsigned arenas = 0;
    size_t size = sizeof(arenas);
    if (control("arenas.narenas", &arenas, &size, nullptr, 0) == 0) {
        for (unsigned i = 0; i < arenas; ++i)
            setNone("arena." + std::to_string(i) + ".");
    }
    return true;
}

// Whether freed memory goes back at once: arenas made from now on keep no
// dirty pages.
inline bool freedMemoryGoesBackAtOnce()
{
    const MallocControl control = mallocControl();
    ssize_t decay = -1;
    size_t size = sizeof(decay);
    return control && control("arenas.dirty_decay_ms", &decay, &size, nullptr, 0) == 0 && decay == 0;
}

} // namespace qx::platform
