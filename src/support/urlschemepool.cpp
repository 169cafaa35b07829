/*
 * The URL scheme pool: a locked list of pooled names, with a small per-thread
 * cache in front so the common schemes are found without taking the lock.
 */
#include "support/urlschemepool.h"

#include "support/pointerarraymanager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

struct SchemePool {
    std::mutex lock;
    PointerArrayManagerT<StrStoreW> names;
};

SchemePool &pool()
{
    static SchemePool schemes;
    return schemes;
}

// Bumped when the pool is emptied, so per-thread caches forget their
// pointers.
std::atomic<uint32_t> poolGeneration{0};

struct SchemeCache {
    static constexpr int kSize = 8;
    const StrStoreW *entries[kSize] = {};
    int next = 0;
    uint32_t generation = 0;

    const StrStoreW *find(std::u16string_view name)
    {
        const uint32_t current = poolGeneration.load(std::memory_order_acquire);
        if (generation != current) {
            *this = SchemeCache();
            generation = current;
            return nullptr;
        }
        for (const StrStoreW *entry : entries) {
            if (entry && entry->view() == name)
                return entry;
        }
        return nullptr;
    }

    void add(const StrStoreW *entry)
    {
        entries[next] = entry;
        next = (next + 1) % kSize;
    }
};

thread_local SchemeCache cache;

} // namespace

const StrStoreW *internURLScheme(const char16_t *name)
{
    if (!name)
        return nullptr;
    const std::u16string_view text(name);
    if (const StrStoreW *hit = cache.find(text))
        return hit;

    SchemePool &schemes = pool();
    const StrStoreW *pooled = nullptr;
    {
        const std::lock_guard<std::mutex> guard(schemes.lock);
        for (uint32_t i = 0; i < schemes.names.inarray && !pooled; ++i) {
            if (schemes.names.items[i]->view() == text)
                pooled = schemes.names.items[i];
        }
        if (!pooled) {
            auto entry = std::make_unique<StrStoreW>(name, StrStoreW::kExact);
            schemes.names.appendPointer(entry.get());
            pooled = entry.release();
        }
    }
    if (pooled)
        cache.add(pooled);
    return pooled;
}

void clearURLSchemePool()
{
    SchemePool &schemes = pool();
    const std::lock_guard<std::mutex> guard(schemes.lock);
    schemes.names.clear();
    poolGeneration.fetch_add(1, std::memory_order_acq_rel);
}
