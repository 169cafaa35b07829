// The distinct links of a batch run and how long each is kept.
#include "batch/jobs/sharedlinkstore.h"

#include "support/sanitizerbuild.h"

namespace {

// Records handed to the deleter at once.
constexpr size_t kFreeBatch = 1024;

} // namespace

SharedLinkStore::SharedLinkStore(std::unique_ptr<EditorLinkStoreSupport> &pools, BeforeFree beforeFree)
    : m_beforeFree(std::move(beforeFree))
{
    EditorLinkStore::createStores(m_links, pools);
}

SharedLinkStore::~SharedLinkStore()
{
    m_deleter.hand(std::move(m_toFree));
#if !defined(QX_ASAN) && !defined(QX_TSAN)
    // Tens of thousands of records with texts of their own took longer to
    // free than the rest of the run's end.
    if (m_leaveToProcessEnd)
        (void)m_links.release();
#endif
}

bool SharedLinkStore::mayGoEarly(const EditorLinkStore_Main &link)
{
    // What the page expects of the link, and a status or detail made from
    // the page rather than the checker, stay with the first record.
    constexpr uint32_t kFromThePage =
        EditorLinkStore_Main::kNoAbsolutePath | EditorLinkStore_Main::kPathErrorFinal | EditorLinkStore_Main::kKindBits;
    return !(link.flags & kFromThePage) && !link.expectedMediaType && !link.scriptValue();
}

void SharedLinkStore::share(LinkOccurrenceArray &table)
{
    // Freed once every occurrence is pointed elsewhere: an occurrence that
    // shares its page's first record is found by the record's texts.
    std::vector<std::unique_ptr<EditorLinkStore_Main>> dropped;
    for (uint32_t i = 0; i < table.inarray; ++i) {
        EditorLinkStore_Loc *loc = table.items[i];
        if (!loc || !loc->link)
            continue;
        EditorLinkStore_Main *shared = m_index.find(loc->link);
        if (!shared) {
            if (!loc->ownsLink)
                continue;
            // Its page followed its links already.
            loc->link->localPath.reset();
            loc->link->shareSlot = m_links->inarray;
            m_links->appendPointer(loc->link);
            m_index.add(loc->link);
            loc->ownsLink = false;
            loc->link->shareCount = 1;
            continue;
        }
        if (loc->ownsLink)
            dropped.emplace_back(loc->link);
        loc->link = shared;
        loc->ownsLink = false;
        ++shared->shareCount;
    }
    m_deleter.hand(std::move(dropped));
}

void SharedLinkStore::shareWithinTable(LinkOccurrenceArray &table, bool followsLinks)
{
    SharedLinkIndex firsts;
    for (uint32_t i = 0; i < table.inarray; ++i) {
        EditorLinkStore_Loc *loc = table.items[i];
        if (!loc || !loc->link || !loc->ownsLink)
            continue;
        EditorLinkStore_Main *first = firsts.find(loc->link);
        if (!first) {
            if (!followsLinks)
                loc->link->localPath.reset();
            firsts.add(loc->link);
            continue;
        }
        delete loc->link;
        loc->link = first;
        loc->ownsLink = false;
    }
}

void SharedLinkStore::release(EditorLinkStore_Main *link)
{
    if (!link || link->shareCount == 0 || --link->shareCount > 0)
        return;
    if (!m_keepAll && mayGoEarly(*link))
        retire(link);
}

void SharedLinkStore::retire(EditorLinkStore_Main *link)
{
    link->shareRetired = ++m_retireSerial;
    m_retired.push_back({link, link->shareRetired});
    while (m_retired.size() > kRetiredLimit)
        evictOldest();
}

void SharedLinkStore::evictOldest()
{
    const Retired oldest = m_retired.front();
    m_retired.pop_front();
    // A record retired again has a later entry; one shared again is in use.
    if (oldest.link->shareRetired != oldest.serial || oldest.link->shareCount > 0)
        return;
    free(oldest.link);
}

void SharedLinkStore::free(EditorLinkStore_Main *link)
{
    if (m_beforeFree)
        m_beforeFree(*link);
    m_index.remove(link);
    LinkArray &links = *m_links;
    const uint32_t slot = link->shareSlot;
    EditorLinkStore_Main *last = links.items[links.inarray - 1];
    links.items[slot] = last;
    last->shareSlot = slot;
    links.items[--links.inarray] = nullptr;
    m_toFree.emplace_back(link);
    if (m_toFree.size() >= kFreeBatch)
        m_deleter.hand(std::move(m_toFree));
}
