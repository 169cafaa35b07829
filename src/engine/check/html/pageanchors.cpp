/*
 * Packs a page's anchor names into one sorted, joined buffer with a list of end offsets, and
 * answers lookups by binary search over it. The constructor sorts, drops repeats and picks one
 * buffer for all names: bytes if no unit is above 0xFF, else UTF-16. contains() reads that choice
 * back from whether the wide buffer is empty, and containsIn() has to compare in the same unit
 * order as the sort.
 */
#include "engine/check/html/pageanchors.h"

#include <algorithm>

namespace qx::engine {

PageAnchors::PageAnchors(std::vector<std::u16string_view> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    size_t units = 0;
    bool narrow = true;
    for (std::u16string_view name : names) {
        units += name.size();
        narrow = narrow && std::all_of(name.begin(), name.end(), [](char16_t c) { return c <= 0xFF; });
    }
    m_ends.reserve(names.size());
    if (narrow)
        m_narrow.reserve(units);
    else
        m_wide.reserve(units);
    for (std::u16string_view name : names) {
        if (narrow) {
            for (char16_t c : name)
                m_narrow += char(uint8_t(c));
        } else {
            m_wide += name;
        }
        // The names "a" and "bcd" give the ends 1 and 4, so the second spans 1 to 4.
        m_ends.push_back(uint32_t(narrow ? m_narrow.size() : m_wide.size()));
    }
}

template <class Units>
bool PageAnchors::containsIn(const Units &all, std::u16string_view name) const
{
    // The unit order of the sort: a byte read as the unit it stands for.
    const auto unitAt = [&](size_t i) { return char16_t(std::make_unsigned_t<typename Units::value_type>(all[i])); };
    const auto compare = [&](size_t begin, size_t end) {
        const size_t n = std::min(end - begin, name.size());
        for (size_t i = 0; i < n; ++i) {
            if (unitAt(begin + i) != name[i])
                return unitAt(begin + i) < name[i] ? -1 : 1;
        }
        return end - begin < name.size() ? -1 : end - begin > name.size() ? 1 : 0;
    };
    size_t low = 0;
    size_t high = m_ends.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        // A name begins where the one before it ends; the first begins at 0.
        const int c = compare(middle == 0 ? 0 : m_ends[middle - 1], m_ends[middle]);
        if (c == 0)
            return true;
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

bool PageAnchors::contains(std::u16string_view name) const
{
    // The wide buffer is chosen only for a unit above 0xFF, so it is never empty then.
    if (!m_wide.empty())
        return containsIn(m_wide, name);
    return containsIn(m_narrow, name);
}

PageAnchors pageAnchors(std::u16string_view text)
{
    const MarkupScan scan(text);
    std::vector<std::u16string_view> names;
    forEachAnchor(scan, [&](std::u16string_view value) { names.push_back(value); });
    return PageAnchors(std::move(names));
}

} // namespace qx::engine
