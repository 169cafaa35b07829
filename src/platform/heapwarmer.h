/*
 * The first write to a page fresh from the kernel costs a page fault, which
 * on some machines (virtual ones above all) is slow enough to show: building
 * the main window and its first paint take megabytes of new memory. A
 * HeapWarmer takes a block of the calling thread's heap and writes it once on
 * a worker thread while the caller goes on; release() gives the block back to
 * the heap, so what the calling thread allocates next (many small objects, or
 * one of about that size such as a backing store) gets pages that are already
 * there. Only speed depends on it: with another allocator the block is just
 * freed again.
 */
#pragma once

#include <cstddef>
#include <thread>

namespace qx::platform {

class HeapWarmer {
public:
    // Starts warming `bytes` of the calling thread's heap; nothing when the
    // memory cannot be had.
    explicit HeapWarmer(size_t bytes);
    // Releases the block.
    ~HeapWarmer();
    HeapWarmer(const HeapWarmer &) = delete;
    HeapWarmer &operator=(const HeapWarmer &) = delete;

    // Waits for the worker and frees the block; safe to call again.
    void release();
    // Whether a block is held (false once released or when none was had).
    bool holdsBlock() const { return m_block != nullptr; }

private:
    void *m_block = nullptr;
    std::thread m_worker;
};

} // namespace qx::platform
