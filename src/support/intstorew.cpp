/*
 * IntStoreW: exact growth, bounds-checked access, copies.
 */
#include "support/intstorew.h"

#include "support/jyxexception.h"
#include "support/jyxmemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

using qx::support::jyxFree;
using qx::support::jyxRealloc;

namespace {
// Keeps a list of 32-bit integers in one heap block that the object owns, with the entries in use
// at the front and spare room behind them. Growth in setLength and in assignment goes through
// jyxrealloc_exact_aux, which resizes the block and never leaves the count above the capacity.
// Shortening with removeLast only lowers the count, so later growth can reuse the room.
constexpr char16_t kBadIndex[] = u"int &IntStoreW::operator[]: bad index";
constexpr char16_t kReallocFailed[] = u"IntStoreW::jyxrealloc_exact_aux(): can't allocate memory";
constexpr char16_t kCopyFailed[] = u"IntStoreW::IntStoreW(const IntStoreW &)";
constexpr uint32_t kSpareEntries = 3;
} // namespace

IntStoreW::IntStoreW(int count, int32_t fill)
{
    if (count > 0)
        setLength(count, fill);
}

IntStoreW::IntStoreW(const IntStoreW &other)
{
    if (other.count == 0)
        return;
    // Sized by the source's count, so its spare room is not carried over.
    values = static_cast<int32_t *>(jyxRealloc(nullptr, other.count * sizeof(int32_t)));
    if (!values)
        throw EOutOfMemoryError(std::u16string_view(kCopyFailed));
    std::memcpy(values, other.values, other.count * sizeof(int32_t));
    count = capacity = other.count;
}

IntStoreW::IntStoreW(IntStoreW &&other) noexcept
    : values(std::exchange(other.values, nullptr)),
      count(std::exchange(other.count, 0)),
      capacity(std::exchange(other.capacity, 0))
{
}

IntStoreW::~IntStoreW()
{
    jyxFree(values);
}

IntStoreW &IntStoreW::operator=(const IntStoreW &other)
{
    if (&other == this)
        return *this;
    // Growth follows the source's capacity: for 2 entries in room for 5, a target with room for 3
    // is reallocated to 5.
    if (capacity < other.capacity || capacity < other.count)
        jyxrealloc_exact_aux(std::max(other.capacity, other.count));
    if (other.count)
        std::memcpy(values, other.values, other.count * sizeof(int32_t));
    count = other.count;
    return *this;
}

int32_t &IntStoreW::operator[](int index)
{
    if (index < 0 || uint32_t(index) >= count)
        throw JyxException(std::u16string_view(kBadIndex));
    return values[index];
}

const int32_t &IntStoreW::operator[](int index) const
{
    return const_cast<IntStoreW *>(this)->operator[](index);
}

int IntStoreW::setLength(int newCount, int32_t fill)
{
    if (newCount <= 0 || uint32_t(newCount) <= count)
        return int(count);
    // On an empty list, setLength(2, 7) allocates 5 entries and writes two; growing to 5
    // afterwards needs no reallocation.
    if (capacity < uint32_t(newCount))
        jyxrealloc_exact_aux(uint32_t(newCount) + kSpareEntries);
    std::fill(values + count, values + newCount, fill);
    count = uint32_t(newCount);
    return newCount;
}

uint32_t IntStoreW::removeLast(int n)
{
    // Comparing first keeps the unsigned subtraction from wrapping: dropping 5 of 2 entries gives
    // 0.
    if (n > 0)
        count = uint32_t(n) >= count ? 0 : count - uint32_t(n);
    return count;
}

bool IntStoreW::equals(const IntStoreW &other) const noexcept
{
    return count == other.count && (count == 0 || std::equal(values, values + count, other.values));
}

bool IntStoreW::allEqual() const noexcept
{
    if (count == 0)
        return false;
    // A single entry leaves an empty range here, which counts as all equal.
    return std::all_of(values + 1, values + count, [this](int32_t v) { return v == values[0]; });
}

void IntStoreW::jyxrealloc_exact_aux(uint32_t n)
{
    if (n == 0) {
        jyxFree(values);
        values = nullptr;
        count = capacity = 0;
        return;
    }
    if (uint64_t(n) * sizeof(int32_t) > SIZE_MAX)
        throw JyxException(std::u16string_view(kReallocFailed));
    void *block = jyxRealloc(values, size_t(n) * sizeof(int32_t));
    // The members change only after this check, so the old pointer is not lost when the call
    // fails.
    if (!block)
        throw JyxException(std::u16string_view(kReallocFailed));
    values = static_cast<int32_t *>(block);
    capacity = n;
    count = std::min(count, n);
}
