// The run's distinct links by hash.
#include "batch/jobs/sharedlinkindex.h"

#include <functional>
#include <string_view>

EditorLinkStore_Main *SharedLinkIndex::find(const EditorLinkStore_Main *link) const
{
    const auto it = m_links.find(const_cast<EditorLinkStore_Main *>(link));
    return it == m_links.end() ? nullptr : *it;
}

size_t SharedLinkIndex::hashOf(const EditorLinkStore_Main &link)
{
    // The fields that tell most links apart; Equal compares the rest.
    const std::hash<std::u16string_view> hash;
    const size_t url = hash(link.absoluteURL.view());
    // No text and an empty one compare equal, so they hash alike.
    const size_t text = hash(link.linkText ? link.linkText->view() : std::u16string_view());
    return url ^ (text + 0x9e3779b97f4a7c15ull + (url << 6) + (url >> 2));
}

void SharedLinkIndex::prepare(const LinkOccurrenceArray &links)
{
    for (uint32_t i = 0; i < links.inarray; ++i) {
        const EditorLinkStore_Loc *loc = links.items[i];
        if (loc && loc->link && loc->ownsLink)
            loc->link->shareHash = hashOf(*loc->link);
    }
}
