// The run's distinct links by hash.
#include "batch/jobs/sharedlinkindex.h"

#include <algorithm>
#include <functional>
#include <string_view>

EditorLinkStore_Main *SharedLinkIndex::find(const EditorLinkStore_Main *link) const
{
    if (!link || m_slots.empty())
        return nullptr;
    const uint32_t hash = hashFor(*link);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (!slot.link)
            return nullptr;
        if (slot.hash == hash && compareLinkCheckTargets(slot.link, link) == 0)
            return slot.link;
    }
}

void SharedLinkIndex::add(EditorLinkStore_Main *link)
{
    if (!link)
        return;
    if ((m_count + 1) * 2 > m_slots.size())
        grow();
    place(hashFor(*link), link);
    ++m_count;
}

void SharedLinkIndex::remove(const EditorLinkStore_Main *link)
{
    if (!link || m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    size_t hole = hashFor(*link) & mask;
    for (; m_slots[hole].link != link; hole = (hole + 1) & mask) {
        if (!m_slots[hole].link)
            return;
    }
    // The records after it in its run move up where their lookups would
    // otherwise meet the gap before them.
    for (size_t i = (hole + 1) & mask; m_slots[i].link; i = (i + 1) & mask) {
        const size_t home = m_slots[i].hash & mask;
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{};
    --m_count;
}

void SharedLinkIndex::place(uint32_t hash, EditorLinkStore_Main *link)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].link)
        i = (i + 1) & mask;
    m_slots[i] = Slot{hash, link};
}

void SharedLinkIndex::grow()
{
    std::vector<Slot> old(std::max<size_t>(1024, m_slots.size() * 2));
    old.swap(m_slots);
    for (const Slot &slot : old) {
        if (slot.link)
            place(slot.hash, slot.link);
    }
}

uint32_t SharedLinkIndex::hashOf(const EditorLinkStore_Main &link)
{
    // The fields that tell most links apart; Equal compares the rest.
    const std::hash<std::u16string_view> hash;
    const size_t url = hash(link.absoluteURL.view());
    // No text and an empty one compare equal, so they hash alike.
    const size_t text = hash(link.linkText());
    const uint64_t both = url ^ (text + 0x9e3779b97f4a7c15ull + (url << 6) + (url >> 2));
    // Folded: 32 bits tell apart far more records than a run holds.
    return uint32_t(both ^ (both >> 32));
}

void SharedLinkIndex::prepare(const LinkOccurrenceArray &links)
{
    for (uint32_t i = 0; i < links.inarray; ++i) {
        const EditorLinkStore_Loc *loc = links.items[i];
        if (loc && loc->link && loc->ownsLink)
            loc->link->shareHash = hashOf(*loc->link);
    }
}
