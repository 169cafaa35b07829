#include "platform/programimage.h"

#include <link.h>
#include <unistd.h>

#include <cstdint>

namespace qx::platform {

namespace {

struct Touched {
    size_t pages = 0;
};

// The reads land between objects by design, which AddressSanitizer would
// take for overflows.
__attribute__((no_sanitize("address"))) int touchFirstObject(dl_phdr_info *info, size_t, void *data)
{
    auto *touched = static_cast<Touched *>(data);
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
            continue;
        const uintptr_t begin = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
        for (uintptr_t at = begin; at < end; at += page) {
            (void)*reinterpret_cast<const volatile char *>(at);
            ++touched->pages;
        }
    }
    return 1; // the first object listed is the executable itself
}

} // namespace

size_t touchProgramImage()
{
    Touched touched;
    dl_iterate_phdr(touchFirstObject, &touched);
    return touched.pages;
}

} // namespace qx::platform
