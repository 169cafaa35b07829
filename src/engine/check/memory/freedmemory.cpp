/*
 * Reads jemalloc's decay time for dirty pages through mallctl, if the process has that symbol.
 */
#include "engine/check/memory/freedmemory.h"

#include <cstddef>

#include <dlfcn.h>
#include <sys/types.h>

namespace qx::engine {

bool allocatorKeepsNoFreedMemory()
{
    using Control = int (*)(const char *name, void *old, size_t *oldSize, void *value, size_t size);
    // Looked up once: absent under the C library's allocator.
    static const auto control = reinterpret_cast<Control>(::dlsym(RTLD_DEFAULT, "mallctl"));
    if (!control)
        return false;
    // Signed, as jemalloc takes -1 to mean never purging; only 0 counts as giving back at once.
    ssize_t decay = -1;
    size_t size = sizeof(decay);
    return control("arenas.dirty_decay_ms", &decay, &size, nullptr, 0) == 0 && decay == 0;
}

} // namespace qx::engine
