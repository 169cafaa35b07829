/*
 * PointerArrayManagerT<T>: the program's one growable array of object
 * pointers. It either owns its items (every item it drops is deleted) or
 * holds borrowed pointers (clear ownsItems right after construction). Items
 * are kept densely at the front, or the array is used as a sparse table of
 * slots addressed by index (useAllocatedLength set). Sorted lists use
 * addPointer/findPointer with a compare function (binary search).
 *
 * Logical length L: `allocated` in sparse use, else `inarray`. Operations
 * that visit all items visit slots 0..L-1 and skip empty (null) slots.
 *
 * Failures: members that allocate, delete an item or run a compare function
 * wrap a caught JyxException into a new one whose message is their tag, the
 * caught class name, ": " and the caught message. A failed growth or shrink
 * leaves the array as it was (items, count and slots). Bad indexes are
 * reported by results, never by exceptions.
 *
 * PointerArrayManagerExT<T> adds an unchanged-since-saved flag and optional
 * counters for its owner.
 */
#pragma once

#include "support/intstorew.h"
#include "support/jyxexception.h"
#include "support/jyxmemory.h"
#include "support/jyxresults.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// How an owned item is deleted. Element types that need more than their
// destructor specialise this.
template <class T>
struct PointerArrayItemTraits {
    static void destroy(T *item) { delete item; }
};

namespace qx::support::pointerarray {
// Tags of the catch-and-wrap convention, one per member.
inline constexpr char16_t kTagClear[] = u"20120817121: ";
inline constexpr char16_t kTagRemoveFrom[] = u"20120817122: ";
inline constexpr char16_t kTagFindInsertIndex[] = u"20120817123: ";
inline constexpr char16_t kTagUpdateArrayLength[] = u"20120817124: ";
inline constexpr char16_t kTagCopyFrom[] = u"20120817126: ";
inline constexpr char16_t kTagRemovePointerAt[] = u"20120817127: ";
inline constexpr char16_t kTagFindPointer[] = u"20120817128: ";
inline constexpr char16_t kTagReplacePointer[] = u"20120817129: ";
inline constexpr char16_t kTagSetPointer[] = u"2012082000: ";
inline constexpr char16_t kTagDetachPointerAt[] = u"2012082200: ";

inline constexpr char16_t kGrowthFailed[] =
    u"PointerArrayManagerT<T>::updateArrayLength(): failed to allocate memory, expandto: ";
inline constexpr char16_t kShrinkBadState[] = u"PointerArrayManagerT<T>::shrinkArrayLength(): allocated<inarray";
inline constexpr char16_t kShrinkFailed[] = u"PointerArrayManagerT<T>::shrinkArrayLength()";

// The out-of-memory error of a growth to count slots that failed.
[[noreturn]] inline void throwGrowthFailed(uint64_t count)
{
    std::u16string message(kGrowthFailed);
    for (char c : std::to_string(count))
        message += char16_t(c);
    throw EOutOfMemoryError(std::u16string_view(message));
}

// Option bit 0 of replacePointer/setPointer: keep the array's mode (do not
// switch to sparse use).
inline constexpr uint32_t kKeepMode = 1;
// Option bit 0 of compactArray: return to dense use.
inline constexpr uint32_t kCompactToDense = 1;
} // namespace qx::support::pointerarray

template <class T>
class PointerArrayManagerT {
public:
    // Negative, 0 or positive when candidate sorts before, equal to or after
    // item.
    using CompareFunc = int (*)(const T *candidate, const T *item);
    // The standard sort routine's contract: pointers to two slots (T **).
    using SortCompareFunc = int (*)(const void *slotA, const void *slotB);
    // Returns a new copy of an item (owned by the receiving array).
    using CopyFunc = T *(*)(const T *item);

    PointerArrayManagerT() = default;
    ~PointerArrayManagerT() { releaseAll(); }
    PointerArrayManagerT(const PointerArrayManagerT &) = delete;
    PointerArrayManagerT &operator=(const PointerArrayManagerT &) = delete;

    T **items = nullptr;              // the slot array, null until the first growth
    uint32_t allocated = 0;           // slots in items
    bool useAllocatedLength = false;  // sparse use: the logical length is allocated
    bool ownsItems = true;            // dropped items are deleted
    uint32_t inarray = 0;             // items in use (dense: slots 0..inarray-1)

    // `allocated` in sparse use, else `inarray`.
    uint32_t logicalLength() const noexcept { return useAllocatedLength ? allocated : inarray; }

    // Makes room for at least n slots: (n + 10) * 1.5 slots, new ones null.
    void updateArrayLength(uint32_t n)
    {
        jyxWrapExceptions(qx::support::pointerarray::kTagUpdateArrayLength, [&] { grow(n); });
    }

    // Makes room for exactly n slots when fewer are allocated: a caller that
    // knows how many items will come avoids the growth rule's slack.
    void reserveSlots(uint32_t n)
    {
        jyxWrapExceptions(qx::support::pointerarray::kTagUpdateArrayLength, [&] {
            if (allocated < n)
                reallocSlots(n);
        });
    }

    // Shrinks the slot array to inarray slots. False in sparse use or when
    // nothing changes.
    bool shrinkArrayLength()
    {
        using namespace qx::support::pointerarray;
        if (useAllocatedLength)
            return false;
        if (allocated < inarray)
            throw JyxException(std::u16string_view(kShrinkBadState));
        if (allocated == inarray)
            return false;
        if (inarray == 0) {
            qx::support::jyxFree(items);
            items = nullptr;
            allocated = 0;
            return true;
        }
        void *block = qx::support::jyxRealloc(items, size_t(inarray) * sizeof(T *));
        if (!block)
            throw EOutOfMemoryError(std::u16string_view(kShrinkFailed)); // the old block is still whole

        items = static_cast<T **>(block);
        allocated = inarray;
        return true;
    }

    // Appends at the end (slot inarray); returns its index.
    int appendPointer(T *item)
    {
        if (inarray == allocated)
            updateArrayLength(inarray + 10);
        items[inarray] = item;
        return int(inarray++);
    }

    // Without compare: appendPointer. With one: inserts at the sorted
    // position (in front of an equal item the search meets); -1 for a null
    // item.
    int addPointer(T *item, CompareFunc compare = nullptr)
    {
        if (!compare)
            return appendPointer(item);
        if (inarray == allocated)
            updateArrayLength(inarray + 10);
        const int index = findInsertIndex(item, compare);
        if (index < 0)
            return -1;
        return insertPointerAt(item, index);
    }

    // Dense use: appendPointer. Sparse use: stores in the first empty slot
    // (or at index allocated, growing) and returns that slot.
    int addPointerEx(T *item)
    {
        if (!useAllocatedLength)
            return appendPointer(item);
        int slot = findEmptySlot(1);
        if (slot < 0)
            slot = int(allocated);
        replacePointer(item, slot, true, 0);
        return slot;
    }

    // Inserts at index, moving later items up; returns index. Index must lie
    // in 0..inarray; anything else changes nothing and gives -1.
    int insertPointerAt(T *item, int index)
    {
        if (index < 0 || uint32_t(index) > inarray)
            return -1;
        updateArrayLength(inarray + 1);
        std::memmove(items + index + 1, items + index, (inarray - uint32_t(index)) * sizeof(T *));
        items[index] = item;
        ++inarray;
        return index;
    }

    // Sorted position of item among slots 0..inarray-1: the index of an equal
    // item the binary search meets, else where it keeps the order. -1 for a
    // null item, 0 for an empty array.
    int findInsertIndex(const T *item, CompareFunc compare) const
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagFindInsertIndex,
                                 [&] { return searchInsertIndex(item, compare); });
    }

    // Index of an item comparing equal to item, else kJyxNotFound.
    int findPointer(const T *item, CompareFunc compare) const
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagFindPointer, [&] {
            const int index = findInsertIndex(item, compare);
            if (index < 0 || uint32_t(index) >= inarray || compare(item, items[index]) != 0)
                return kJyxNotFound;
            return index;
        });
    }

    // First slot in the logical length holding exactly this pointer, else -1.
    int indexOfPointer(const T *item) const noexcept
    {
        const uint32_t length = logicalLength();
        for (uint32_t i = 0; i < length; ++i) {
            if (items[i] == item)
                return int(i);
        }
        return -1;
    }

    // Mode 0: 1 when one of slots 0..inarray-1 is empty, else 0. Mode 1: the
    // first empty slot in the logical length, else -1.
    int findEmptySlot(int mode) const noexcept
    {
        const uint32_t length = mode == 0 ? inarray : logicalLength();
        for (uint32_t i = 0; i < length; ++i) {
            if (!items[i])
                return mode == 0 ? 1 : int(i);
        }
        return mode == 0 ? 0 : -1;
    }

    // Stores item (may be null) at index, deleting the owned item there.
    // Unless option bit 0 is set the array switches to sparse use first.
    // An index at or past allocated grows the array when mayGrow, else gives
    // false. inarray does not change.
    bool replacePointer(T *item, int index, bool mayGrow, uint32_t options)
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagReplacePointer,
                                 [&] { return storeAt(item, index, mayGrow, options, true); });
    }

    // As replacePointer, but the previous item is left alive.
    bool setPointer(T *item, int index, bool mayGrow, uint32_t options)
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagSetPointer,
                                 [&] { return storeAt(item, index, mayGrow, options, false); });
    }

    // Removes and deletes an item found by compare (else by identity). An
    // item that is not there counts as removed (true).
    bool removePointer(const T *item, CompareFunc compare = nullptr)
    {
        const int index = locate(item, compare);
        if (index < 0)
            return true;
        return removePointerAt(index);
    }

    // Removes and deletes the item at index (below inarray), moving later
    // items down; false for a bad index.
    bool removePointerAt(int index)
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagRemovePointerAt,
                                 [&] { return takeAt(index, true); });
    }

    // As removePointer, without deleting the item.
    bool detachPointer(const T *item, CompareFunc compare = nullptr)
    {
        const int index = locate(item, compare);
        if (index < 0)
            return true;
        return detachPointerAt(index);
    }

    // As removePointerAt, without deleting the item.
    bool detachPointerAt(int index)
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagDetachPointerAt,
                                 [&] { return takeAt(index, false); });
    }

    // Removes every item from n to the end of the logical length, last
    // first. Returns the number removed, 0 when n is at or past the length
    // (or negative), -1 when a removal fails.
    int removeFrom(int n)
    {
        return jyxWrapExceptions(qx::support::pointerarray::kTagRemoveFrom, [&] {
            const uint32_t length = logicalLength();
            if (n < 0 || uint32_t(n) >= length)
                return 0;
            for (uint32_t i = length; i-- > uint32_t(n);) {
                if (!removePointerAt(int(i)))
                    return -1;
            }
            return int(length - uint32_t(n));
        });
    }

    // Deletes owned items, empties the array and returns it to dense use;
    // keeps the slot array.
    void clear()
    {
        jyxWrapExceptions(qx::support::pointerarray::kTagClear, [&] {
            if (items) {
                const uint32_t length = logicalLength();
                for (uint32_t i = 0; i < length; ++i)
                    dropSlot(i);
            }
            useAllocatedLength = false;
            inarray = 0;
        });
    }

    // Moves the non-empty slots of all allocated slots to the front in their
    // order. With option bit 0 the array returns to dense use with inarray
    // the number of items. Returns the number of items.
    int compactArray(uint32_t options)
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < allocated; ++i) {
            if (items[i])
                items[count++] = items[i];
        }
        for (uint32_t i = count; i < allocated; ++i)
            items[i] = nullptr;
        if (options & qx::support::pointerarray::kCompactToDense) {
            useAllocatedLength = false;
            inarray = count;
        }
        return int(count);
    }

    // Sorts slots 0..L-1 with the standard quicksort routine (not stable).
    void sortArray(SortCompareFunc compare)
    {
        const uint32_t length = logicalLength();
        if (items && length > 1)
            std::qsort(items, length, sizeof(T *), compare);
    }

    // Replaces the contents by the source's items: copies made by copyItem,
    // or the source's own pointers without one (then only one of the two
    // arrays may own them). Takes the source's ownsItems and mode; maximum
    // (0 = none) limits the number of slots taken.
    void copyFrom(const PointerArrayManagerT &source, CopyFunc copyItem, uint32_t maximum)
    {
        if (&source == this)
            return;
        jyxWrapExceptions(qx::support::pointerarray::kTagCopyFrom, [&] {
            clear();
            ownsItems = source.ownsItems;
            useAllocatedLength = source.useAllocatedLength;
            uint32_t n = source.logicalLength();
            if (maximum != 0 && maximum < n)
                n = maximum;
            inarray = source.inarray < n ? source.inarray : n;
            updateArrayLength(n);
            for (uint32_t j = 0; j < allocated; ++j) {
                T *from = j < n ? source.items[j] : nullptr;
                items[j] = (from && copyItem) ? copyItem(from) : from;
            }
        });
    }

private:
    void grow(uint32_t n)
    {
        if (allocated >= n)
            return;
        reallocSlots(uint64_t((double(n) + 10) * 1.5));
    }

    // Reallocates to count slots (more than allocated), the new ones null.
    void reallocSlots(uint64_t count)
    {
        void *block = count <= SIZE_MAX / sizeof(T *) && count <= UINT32_MAX
                          ? qx::support::jyxRealloc(items, size_t(count) * sizeof(T *))
                          : nullptr;
        if (!block) {
            // The old block is still whole: nothing is lost.
            qx::support::pointerarray::throwGrowthFailed(count);
        }
        items = static_cast<T **>(block);
        std::memset(static_cast<void *>(items + allocated), 0, size_t(count - allocated) * sizeof(T *));
        allocated = uint32_t(count);
    }

    int searchInsertIndex(const T *item, CompareFunc compare) const
    {
        if (!item)
            return -1;
        if (inarray == 0)
            return 0;
        int low = 0;
        int high = int(inarray);
        int probe = (low + high) / 2;
        for (;;) {
            const int order = compare(item, items[probe]);
            if (order == 0)
                return probe;
            if (order < 0) {
                if (probe == 0)
                    return 0;
                high = probe - 1;
                const int next = (low + high) / 2;
                if (next == probe)
                    return probe;
                probe = next;
            } else {
                if (probe == int(inarray) - 1)
                    return int(inarray);
                low = probe + 1;
                const int next = (low + high) / 2;
                if (next == probe)
                    return probe + 1;
                probe = next;
            }
        }
    }

    // Index for removePointer/detachPointer; negative when absent.
    int locate(const T *item, CompareFunc compare) const
    {
        const int index = compare ? findPointer(item, compare) : indexOfPointer(item);
        return index == kJyxNotFound ? -1 : index;
    }

    bool storeAt(T *item, int index, bool mayGrow, uint32_t options, bool deleteOld)
    {
        if (!(options & qx::support::pointerarray::kKeepMode))
            useAllocatedLength = true;
        if (index < 0)
            return false;
        if (uint32_t(index) >= allocated) {
            if (!mayGrow)
                return false;
            updateArrayLength(uint32_t(index) + 1);
        }
        T *old = items[index];
        items[index] = item;
        // Storing the pointer a slot already holds must not delete it.
        if (deleteOld && ownsItems && old && old != item)
            PointerArrayItemTraits<T>::destroy(old);
        return true;
    }

    bool takeAt(int index, bool deleteItem)
    {
        if (index < 0 || uint32_t(index) >= inarray)
            return false;
        T *item = items[index];
        std::memmove(items + index, items + index + 1, (inarray - uint32_t(index) - 1) * sizeof(T *));
        --inarray;
        items[inarray] = nullptr;
        if (deleteItem && ownsItems && item)
            PointerArrayItemTraits<T>::destroy(item);
        return true;
    }

    // Empties slot i, deleting its item when owned.
    void dropSlot(uint32_t i)
    {
        T *item = items[i];
        items[i] = nullptr;
        if (ownsItems && item)
            PointerArrayItemTraits<T>::destroy(item);
    }

    // Deletes owned items and frees the slot array: the array is empty.
    void releaseAll() noexcept
    {
        if (items) {
            const uint32_t length = logicalLength();
            for (uint32_t i = 0; i < length; ++i)
                dropSlot(i);
            qx::support::jyxFree(items);
        }
        items = nullptr;
        allocated = 0;
        inarray = 0;
    }
};

// The same array with two fields for its owner.
template <class T>
class PointerArrayManagerExT : public PointerArrayManagerT<T> {
public:
    // Set at construction; the owner clears it when it changes the list and
    // sets it when it has saved the list.
    bool isUnchanged = true;
    // Counts the owner keeps about the items; null until the owner creates
    // it.
    std::unique_ptr<IntStoreW> counters;
};
