/*
 * IntStoreW: growable array of signed 32-bit integers (number lists of
 * string-array items, counters of link lists, token data, bracket stacks).
 * Growth is exact plus 3 spare entries, not proportional: the lists are
 * short.
 */
#pragma once

#include <cstdint>

class IntStoreW {
public:
    // Empty; when count > 0 it holds count entries of fill.
    explicit IntStoreW(int count = 0, int32_t fill = 0);
    // Exact copy with capacity equal to the count. Raises EOutOfMemoryError
    // "IntStoreW::IntStoreW(const IntStoreW &)" when it cannot allocate.
    IntStoreW(const IntStoreW &other);
    // Takes the other's entries; the other is left empty.
    IntStoreW(IntStoreW &&other) noexcept;
    ~IntStoreW();

    // Copies count and entries (growing to the source's capacity when this
    // one is smaller). Self-assignment does nothing.
    IntStoreW &operator=(const IntStoreW &other);

    // The entry at index; raises JyxException
    // "int &IntStoreW::operator[]: bad index" unless 0 <= index < count.
    int32_t &operator[](int index);
    const int32_t &operator[](int index) const;

    // Grows to count entries, the new ones set to fill (a smaller count never
    // shortens the list); reallocates to exactly count + 3 when needed.
    // Returns the index after the last entry written (the old count when
    // nothing was written).
    int setLength(int count, int32_t fill);
    // Drops the last n entries (all of them when n >= count; n <= 0 does
    // nothing); keeps the capacity. Returns the new count.
    uint32_t removeLast(int n = 1);
    // Same count and the same entries.
    bool equals(const IntStoreW &other) const noexcept;
    // At least one entry and all entries equal.
    bool allEqual() const noexcept;
    // Reallocates the buffer to exactly n entries (the count is cut to n).
    // Raises JyxException "IntStoreW::jyxrealloc_exact_aux(): can't allocate
    // memory" and keeps the list on failure.
    void jyxrealloc_exact_aux(uint32_t n);

    uint32_t getCount() const noexcept { return count; }
    uint32_t getCapacity() const noexcept { return capacity; }
    // The entries (null while the capacity is 0).
    const int32_t *getValues() const noexcept { return values; }

private:
    int32_t *values = nullptr;  // owned; null while capacity is 0
    uint32_t count = 0;         // entries in use
    uint32_t capacity = 0;      // entries allocated
};
