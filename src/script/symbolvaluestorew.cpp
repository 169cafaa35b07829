// The symbol table of an interpreter.
#include "script/symbolvaluestorew.h"

#include "support/jyxmemory.h"
#include "support/lookup3hash.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

constexpr std::u16string_view kTagFindValue = u"2012051604: ";
constexpr std::u16string_view kTagFindOrAdd = u"2011041209: ";
constexpr std::u16string_view kTagRemove = u"2011041218: ";
constexpr std::u16string_view kTagFindIndex = u"2011041205: ";
// Thrown by findOrAddValue as a message of its own, unlike the tags above, which are passed to
// jyxWrapExceptions.
constexpr char16_t kErrorNullName[] = u"2012051808";

// The name must not be null, so the callers test that first. Length 0 means "measure up to the
// terminator", so an empty name needs a pointer to a terminator and cannot be an empty slice of a
// longer text.
std::u16string_view nameView(const char16_t *name, uint32_t length)
{
    if (length == 0)
        length = uint32_t(std::char_traits<char16_t>::length(name));
    return {name, length};
}

} // namespace

SymbolValueStoreW::SymbolValueStoreW() = default;
SymbolValueStoreW::~SymbolValueStoreW() = default;

// "Total" and "total" both go to bucket 19, "_x" to 25. The length is tested first because an
// empty name may have no character to read.
int SymbolValueStoreW::bucketOf(const char16_t *name, uint32_t length) noexcept
{
    if (length == 0)
        return kBucketCount - 1;
    const char16_t c = name[0];
    if (c >= u'a' && c <= u'z')
        return c - u'a';
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    return kBucketCount - 1;
}

// The mask keeps the low 11 bits of the hash, which works only while kCacheSlots is a power of
// two. The hash takes bytes, two for each character.
uint32_t SymbolValueStoreW::cacheSlotOf(const char16_t *name, uint32_t length) noexcept
{
    return lookup3Hash(name, size_t(length) * sizeof(char16_t), 0) & (kCacheSlots - 1);
}

// Searches the half-open range from low to high, comparing by code unit, so capitals sort before
// small letters. For "an" among "Ab", "a", "at", mid is 1 and then 2, and the result is 2 with
// found false: the place where an insert keeps the order.
int SymbolValueStoreW::search(const PointerArrayManagerT<VariableStoreWithName> &bucket, std::u16string_view name,
                              bool &found)
{
    return jyxWrapExceptions(qx::support::pointerarray::kTagFindInsertIndex, [&] {
        int low = 0;
        int high = int(bucket.inarray);
        while (low < high) {
            const int mid = low + (high - low) / 2;
            const int order = name.compare(bucket.items[mid]->name.view());
            if (order == 0) {
                found = true;
                return mid;
            }
            if (order < 0)
                high = mid;
            else
                low = mid + 1;
        }
        found = false;
        return low;
    });
}

void SymbolValueStoreW::growForInsert(PointerArrayManagerT<VariableStoreWithName> &bucket)
{
    if (bucket.inarray < bucket.allocated)
        return;
    // Grown here rather than by the array itself, whose failed growth would
    // drop every variable of the bucket.
    const uint64_t wanted = uint64_t((double(bucket.inarray) + 11) * 1.5);
    // A bucket without slots gets 16 (11 * 1.5, cut), a full one of 16 gets 40. The result is held
    // in block so that bucket.items is not lost when the call fails.
    void *block = wanted <= UINT32_MAX ? qx::support::jyxRealloc(bucket.items, size_t(wanted) * sizeof(void *))
                                       : nullptr;
    // The lines below rely on this branch leaving by an exception.
    if (!block) {
        jyxWrapExceptions(qx::support::pointerarray::kTagUpdateArrayLength,
                          [&] { qx::support::pointerarray::throwGrowthFailed(wanted); });
    }
    bucket.items = static_cast<VariableStoreWithName **>(block);
    // Clears just the added slots, 24 when growing from 16 to 40, so allocated must still hold the
    // old number here.
    std::memset(static_cast<void *>(bucket.items + bucket.allocated), 0,
                size_t(wanted - bucket.allocated) * sizeof(void *));
    bucket.allocated = uint32_t(wanted);
}

// Tries the cache, then the bucket, and adds a variable only if create is set. It can return null
// even then, when the insert fails.
VariableStoreWithName *SymbolValueStoreW::lookup(std::u16string_view name, bool create)
{
    const uint32_t slot = cacheSlotOf(name.data(), uint32_t(name.size()));
    VariableStoreWithName *cached = m_cache[slot];
    // Different names can share a slot, so the name is compared too. A slot may be dereferenced
    // because removeValue clears it before the variable goes.
    if (cached && cached->name.view() == name)
        return cached;
    auto &bucket = m_buckets[size_t(bucketOf(name.data(), uint32_t(name.size())))];
    bool found = false;
    const int index = search(bucket, name, found);
    if (found) {
        m_cache[slot] = bucket.items[index];
        return bucket.items[index];
    }
    if (!create)
        return nullptr;
    // Growing moves the pointers but not their order, so index still holds.
    growForInsert(bucket);
    auto variable = std::make_unique<VariableStoreWithName>(name.data(), uint32_t(name.size()));
    // The unique_ptr frees the variable if the insert fails. Only after success does the bucket
    // own it and the cache point to it.
    if (bucket.insertPointerAt(variable.get(), index) < 0)
        return nullptr;
    m_cache[slot] = variable.get();
    return variable.release();
}

VariableStoreWithName *SymbolValueStoreW::findValue(const char16_t *name, uint32_t length)
{
    if (!name)
        return nullptr;
    return jyxWrapExceptions(kTagFindValue, [&] { return lookup(nameView(name, length), false); });
}

// The store brings its own length, so an empty name is looked up as empty and not measured.
VariableStoreWithName *SymbolValueStoreW::findValue(const StrStoreW &name)
{
    return jyxWrapExceptions(kTagFindOrAdd, [&] { return lookup(name.view(), false); });
}

VariableStoreWithName *SymbolValueStoreW::findOrAddValue(const char16_t *name, uint32_t length)
{
    return jyxWrapExceptions(kTagFindOrAdd, [&] {
        // Tested inside the wrapped body so that this exception gets the tag as well.
        if (!name)
            throw JyxException(std::u16string_view(kErrorNullName));
        return lookup(nameView(name, length), true);
    });
}

VariableStoreWithName *SymbolValueStoreW::findOrAddValue(const StrStoreW &name)
{
    return jyxWrapExceptions(kTagFindOrAdd, [&] { return lookup(name.view(), true); });
}

void SymbolValueStoreW::removeValue(const char16_t *name, uint32_t length)
{
    if (!name)
        return;
    jyxWrapExceptions(kTagRemove, [&] {
        const std::u16string_view view = nameView(name, length);
        auto &bucket = m_buckets[size_t(bucketOf(view.data(), uint32_t(view.size())))];
        bool found = false;
        const int index = search(bucket, view, found);
        if (!found)
            return;
        // The slot may belong to another name by now and is cleared only if it holds this
        // variable. This must happen while bucket.items[index] still points to it.
        const uint32_t slot = cacheSlotOf(view.data(), uint32_t(view.size()));
        if (m_cache[slot] == bucket.items[index])
            m_cache[slot] = nullptr;
        // Tells holders of kept pointers to look up again. Adding needs no new number, since
        // growth moves the pointer array and not the variables.
        m_generation = newGeneration();
        bucket.removePointerAt(index);
    });
}

uint64_t SymbolValueStoreW::newGeneration() noexcept
{
    // Tables of interpreters on other threads draw from the same count.
    static std::atomic<uint64_t> last{0};
    // The first number handed out is 1, which leaves 0 free for "no table".
    return ++last;
}

// Goes past the cache, which knows the variable but not its index. For an absent name the bucket
// number is still the right one, and the insert place found by search is dropped.
SymbolValueStoreW::Position SymbolValueStoreW::findIndex(const char16_t *name, uint32_t length)
{
    if (!name)
        return {kBucketCount - 1, -1};
    return jyxWrapExceptions(kTagFindIndex, [&] {
        const std::u16string_view view = nameView(name, length);
        const int b = bucketOf(view.data(), uint32_t(view.size()));
        bool found = false;
        const int index = search(m_buckets[size_t(b)], view, found);
        return Position{b, found ? index : -1};
    });
}
