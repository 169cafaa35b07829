/*
 * SymbolValueStoreW: the variables of one interpreter, found by name. Every
 * variable reference of a running script comes through here, so lookups are
 * cheap: a 2048-slot cache keyed by a hash of the name answers repeated
 * lookups with one comparison, and the rest is a binary search in one of 26
 * buckets sorted by name (bucket by first letter, case-insensitively; any
 * other first character shares the last bucket with 'z').
 *
 * Names are case-sensitive and stored without their "$". Callers receive the
 * stored variable itself; it stays valid until the name is removed.
 */
#pragma once

#include "script/variablestore.h"
#include "support/pointerarraymanager.h"

#include <array>
#include <cstdint>

class SymbolValueStoreW {
public:
    static constexpr int kBucketCount = 26;
    static constexpr uint32_t kCacheSlots = 2048;

    SymbolValueStoreW();
    ~SymbolValueStoreW();
    SymbolValueStoreW(const SymbolValueStoreW &) = delete;
    SymbolValueStoreW &operator=(const SymbolValueStoreW &) = delete;

    // The variable of that name (length 0: measured), or null.
    VariableStoreWithName *findValue(const char16_t *name, uint32_t length = 0);
    VariableStoreWithName *findValue(const StrStoreW &name);
    // The variable, created undefined when missing. A null name raises
    // "2012051808" (wrapped).
    VariableStoreWithName *findOrAddValue(const char16_t *name, uint32_t length = 0);
    VariableStoreWithName *findOrAddValue(const StrStoreW &name);
    // Deletes the variable; a missing name is no error.
    void removeValue(const char16_t *name, uint32_t length = 0);
    // Bucket number and index in it; a negative index when absent.
    struct Position {
        int bucket;
        int index;
    };
    Position findIndex(const char16_t *name, uint32_t length = 0);

    // The bucket of a name and its cache slot.
    static int bucketOf(const char16_t *name, uint32_t length) noexcept;
    static uint32_t cacheSlotOf(const char16_t *name, uint32_t length) noexcept;
    // Changes whenever a variable is removed, and no two tables ever have
    // the same one (never 0): a pointer to a variable kept from an earlier
    // lookup with this generation is valid while it stays the same.
    uint64_t generation() const noexcept { return m_generation; }
    // Read access for tests and listing.
    const PointerArrayManagerT<VariableStoreWithName> &bucket(int index) const { return m_buckets[size_t(index)]; }

private:
    // Index of the name in its bucket, or of the place it belongs (found
    // tells which).
    static int search(const PointerArrayManagerT<VariableStoreWithName> &bucket, std::u16string_view name,
                      bool &found);
    VariableStoreWithName *lookup(std::u16string_view name, bool create);
    // Makes room for one more entry; on failure the bucket keeps its slots.
    static void growForInsert(PointerArrayManagerT<VariableStoreWithName> &bucket);

    std::array<PointerArrayManagerT<VariableStoreWithName>, kBucketCount> m_buckets;
    static uint64_t newGeneration() noexcept;

    std::array<VariableStoreWithName *, kCacheSlots> m_cache{};
    uint64_t m_generation = newGeneration();
};
