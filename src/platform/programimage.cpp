#include "platform/programimage.h"

#include <link.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace qx::platform {

namespace {

struct Range {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// The program's code segments, found under the loader's lock and touched
// after it: the lock held that long would stall a library being loaded.
struct Search {
    std::array<Range, 8> code{};
    size_t count = 0;
};

// The first object listed is the executable itself.
int findProgram(dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<Search *>(data);
    for (int i = 0; i < info->dlpi_phnum && search->count < search->code.size(); ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X))
            search->code[search->count++] = {info->dlpi_addr + segment.p_vaddr,
                                             info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
    }
    return 1;
}

// The reads land between objects by design, which AddressSanitizer would
// take for overflows.
__attribute__((no_sanitize("address"))) size_t touchRange(const Range &range)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    size_t pages = 0;
    for (uintptr_t at = range.begin & ~(page - 1); at < range.end; at += page) {
        (void)*reinterpret_cast<const volatile char *>(at);
        ++pages;
    }
    return pages;
}

} // namespace

size_t touchProgramImage()
{
    Search search;
    dl_iterate_phdr(findProgram, &search);
    size_t pages = 0;
    for (size_t i = 0; i < search.count; ++i)
        pages += touchRange(search.code[i]);
    return pages;
}

} // namespace qx::platform
