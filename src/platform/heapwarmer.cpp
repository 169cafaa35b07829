#include "platform/heapwarmer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace qx::platform {

namespace {

constexpr uintptr_t kPage = 4096;

void warm(void *block, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // One call maps the whole block; faulting it in page by page costs more.
    const uintptr_t first = (uintptr_t(block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(kPage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE); // a hint: failing is harmless
#endif
    std::memset(block, 0, bytes);
}

} // namespace

HeapWarmer::HeapWarmer(size_t bytes)
{
    if (bytes == 0)
        return;
#ifdef __GLIBC__
    // glibc serves a large block from a mapping of its own, which freeing
    // unmaps; freeing one first raises its threshold above this size, so the
    // block below comes from the heap and stays there once freed.
    // (volatile: a compiler may drop a malloc that is only freed.)
    void *volatile probe = std::malloc(bytes);
    std::free(probe);
#endif
    m_block = std::malloc(bytes);
    if (!m_block)
        return;
    try {
        m_worker = std::thread(warm, m_block, bytes);
    } catch (...) {
        // No thread to spare: the block is simply given back.
        release();
    }
}

HeapWarmer::~HeapWarmer() { release(); }

void HeapWarmer::release()
{
    if (m_worker.joinable())
        m_worker.join();
    std::free(m_block);
    m_block = nullptr;
}

} // namespace qx::platform
