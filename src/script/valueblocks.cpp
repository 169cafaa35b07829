#include "script/valueblocks.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_VALUEBLOCKS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QX_VALUEBLOCKS_ASAN 1
#endif
#ifdef QX_VALUEBLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace valueblocks {
namespace {

// Chunks are aligned to their size, so a block finds its chunk's header.
constexpr std::size_t kChunkSize = 16 * 1024;

struct Chunk {
    // Blocks handed out and not released, plus one while a thread fills it.
    std::atomic<uint32_t> live{1};
    uint32_t used = 0;  // bytes handed out after the header
};
constexpr std::size_t kHeader = (sizeof(Chunk) + 15) & ~std::size_t(15);

void poison(void *at, std::size_t size)
{
#ifdef QX_VALUEBLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

void unpoison(void *at, std::size_t size)
{
#ifdef QX_VALUEBLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

void dropReference(Chunk *chunk) noexcept
{
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    unpoison(chunk, kChunkSize);
    chunk->~Chunk();
    std::free(chunk);
}

// The chunk this thread fills; its reference is dropped when the thread ends.
struct Filling {
    Chunk *chunk = nullptr;
    ~Filling()
    {
        if (chunk)
            dropReference(chunk);
        chunk = nullptr;
    }
};
thread_local Filling t_filling;

Chunk *newChunk()
{
    void *memory = std::aligned_alloc(kChunkSize, kChunkSize);
    if (!memory)
        throw std::bad_alloc();
    Chunk *chunk = new (memory) Chunk();
    poison(static_cast<char *>(memory) + kHeader, kChunkSize - kHeader);
    return chunk;
}

} // namespace

void *allocate(std::size_t size)
{
    if (size > kMaxBlock || (size & 7) != 0)
        return ::operator new(size);
    Chunk *chunk = t_filling.chunk;
    if (!chunk || kHeader + chunk->used + size > kChunkSize) {
        Chunk *fresh = newChunk();
        if (chunk)
            dropReference(chunk);
        t_filling.chunk = chunk = fresh;
    }
    char *block = reinterpret_cast<char *>(chunk) + kHeader + chunk->used;
    chunk->used += uint32_t(size);
    chunk->live.fetch_add(1, std::memory_order_relaxed);
    unpoison(block, size);
    return block;
}

void release(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size > kMaxBlock || (size & 7) != 0) {
        ::operator delete(block);
        return;
    }
#ifdef QX_VALUEBLOCKS_ASAN
    // A released block stays poisoned until its chunk goes, so a second
    // release is seen here, where a plain heap block would be a double free.
    if (__asan_address_is_poisoned(block)) {
        std::fprintf(stderr, "valueblocks: block %p released twice\n", block);
        std::abort();
    }
#endif
    poison(block, size);
    auto *chunk = reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
    dropReference(chunk);
}

} // namespace valueblocks
