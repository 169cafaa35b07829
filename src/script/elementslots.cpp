#include "script/elementslots.h"

#include "script/hugemapping.h"
#include "script/variablestore.h"
#include "support/jyxexception.h"
#include "support/jyxmemory.h"
#include "support/pointerarraymanager.h"

#include <cstring>

using qx::support::pointerarray::throwGrowthFailed;

namespace {

// Slot arrays of at least this many bytes get a mapping of their own.
constexpr std::size_t kMappedFrom = 1024 * 1024;

} // namespace

ElementSlots::~ElementSlots()
{
    if (!items)
        return;
    for (uint32_t i = 0; i < inarray; ++i)
        delete items[i];
    if (m_mapped)
        hugemapping::unmap(items, m_mappedBytes);
    else
        qx::support::jyxFree(items);
}

void ElementSlots::updateArrayLength(uint32_t n)
{
    if (allocated >= n)
        return;
    jyxWrapExceptions(qx::support::pointerarray::kTagUpdateArrayLength,
                      [&] { resize(uint64_t((double(n) + 10) * 1.5)); });
}

void ElementSlots::reserveSlots(uint32_t n)
{
    if (allocated >= n)
        return;
    jyxWrapExceptions(qx::support::pointerarray::kTagUpdateArrayLength, [&] { resize(n); });
}

void ElementSlots::resize(uint64_t count)
{
    if (count > UINT32_MAX)
        throwGrowthFailed(count);
    if (m_mapped || count * sizeof(VariableStore *) >= kMappedFrom)
        resizeMapped(count);
    else
        resizeOnHeap(count);
}

void ElementSlots::resizeOnHeap(uint64_t count)
{
    void *block = qx::support::jyxRealloc(items, std::size_t(count) * sizeof(VariableStore *));
    if (!block)
        throwGrowthFailed(count); // the old block is still whole
    items = static_cast<VariableStore **>(block);
    std::memset(static_cast<void *>(items + allocated), 0, std::size_t(count - allocated) * sizeof(VariableStore *));
    allocated = uint32_t(count);
}

void ElementSlots::resizeMapped(uint64_t count)
{
    // Whole huge pages; the slots they hold beyond count are slack for free.
    const uint64_t bytes = (count * sizeof(VariableStore *) + hugemapping::kHugePage - 1) & ~uint64_t(hugemapping::kHugePage - 1);
    uint64_t slotCount = bytes / sizeof(VariableStore *);
    if (slotCount > UINT32_MAX)
        slotCount = UINT32_MAX;
    void *block = m_mapped ? hugemapping::grow(items, m_mappedBytes, std::size_t(bytes))
                           : hugemapping::map(std::size_t(bytes));
    if (!block)
        throwGrowthFailed(count); // the old slots are still whole
    if (!m_mapped && items) {
        std::memcpy(block, items, std::size_t(allocated) * sizeof(VariableStore *));
        qx::support::jyxFree(items);
    }
    // A fresh or grown mapping is zero-filled: every new slot is null.
    items = static_cast<VariableStore **>(block);
    allocated = uint32_t(slotCount);
    m_mapped = true;
    m_mappedBytes = std::size_t(bytes);
}
