/* Queue, cache and host lists of the link checker. */
#include "engine/linkcheck/checkqueue.h"

namespace qx::linkcheck {

namespace {

// A URL without its fragment, for the URLs whose "#" begins one; null
// when the text has no fragment to take off.
QString withoutFragment(const QString &url)
{
    const bool web = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                     url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    const qsizetype hash = web ? url.indexOf(QLatin1Char('#')) : -1;
    return hash < 0 ? QString() : url.left(hash);
}

} // namespace

// The pointer returned points into m_byUrl, so it is good only until that hash is next changed.
const std::shared_ptr<CheckQueue::Slot> *CheckQueue::findByUrl(const QString &url) const
{
    if (const auto known = m_byUrl.constFind(url); known != m_byUrl.constEnd())
        return &*known;
    const QString page = withoutFragment(url);
    if (page.isNull())
        return nullptr;
    const auto known = m_byUrl.constFind(page);
    return known == m_byUrl.constEnd() || (*known)->wholeText ? nullptr : &*known;
}

// Two lookups keep a target from being checked twice: by text before parsing, then by cacheKey(),
// which catches other spellings of the same target. Only a link that passes both gets an index, an
// entry and a slot.
int CheckQueue::add(const LinkRequest &request)
{
    const QString url = request.url.trimmed();
    // Most links a run queues are known: found before their URL is parsed.
    if (const std::shared_ptr<Slot> *known = findByUrl(url))
        return (*known)->done ? SkipCached : SkipQueued;
    const LinkTarget target = classifyLink(url);
    if (target.kind == LinkTarget::Unsupported)
        return SkipNotCheckable;
    const bool malformed = target.kind == LinkTarget::Malformed;
    // A malformed link is still queued; its whole trimmed text serves as the key in both maps.
    const QString key = malformed ? url : target.cacheKey();
    const QString page = malformed ? QString() : withoutFragment(url);
    const QString &byUrl = page.isNull() ? url : page;
    if (const auto shared = m_byKey.constFind(key); shared != m_byKey.constEnd()) {
        // Records this spelling as another name of the existing slot, so the next request with it
        // is answered by findByUrl without parsing.
        m_byUrl.insert(byUrl, *shared);
        return (*shared)->done ? SkipCached : SkipQueued;
    }
    const int index = m_nextIndex++;
    Entry &entry = m_entries[index];
    entry.request = request;
    entry.request.url = url;
    entry.target = target;
    entry.slot = std::make_shared<Slot>();
    entry.slot->wholeText = malformed;
    // The entry and both maps share one slot, so what finish() writes there is seen under each key
    // and outlives the entry.
    m_byUrl.insert(byUrl, entry.slot);
    m_byKey.insert(key, entry.slot);
    if (!(request.flags & FlagHold))
        makeReady(index, entry);
    return index;
}

CheckQueue::Entry *CheckQueue::find(int index)
{
    const auto it = m_entries.find(index);
    return it == m_entries.end() ? nullptr : &it->second;
}

const CheckQueue::Entry *CheckQueue::find(int index) const
{
    const auto it = m_entries.find(index);
    return it == m_entries.end() ? nullptr : &it->second;
}

// Settings freeze once a link has started, because takeNext hands the worker a copy of the request
// that later changes would not reach.
bool CheckQueue::setField(int index, LinkField field, const QString &value)
{
    Entry *entry = find(index);
    if (!entry || entry->state == State::Started || entry->state == State::Finished)
        return false;
    LinkRequest &r = entry->request;
    switch (field) {
    case LinkField::User: r.user = value; break;
    case LinkField::Password: r.password = value; break;
    case LinkField::UserAgent: r.userAgent = value; break;
    case LinkField::AcceptLanguage: r.acceptLanguage = value; break;
    case LinkField::LinkType: r.linkType = value; break;
    }
    return true;
}

// Works in any state. Clearing FlagHold on a held link releases it; setting FlagHold on a link
// that is already ready changes only the flag word, and takeNext still hands it out.
bool CheckQueue::setFlags(int index, uint32_t mask, bool on)
{
    Entry *entry = find(index);
    if (!entry)
        return false;
    entry->request.flags = on ? (entry->request.flags | mask) : (entry->request.flags & ~mask);
    if (entry->state == State::Held && !(entry->request.flags & FlagHold))
        makeReady(index, *entry);
    return true;
}

uint32_t CheckQueue::flags(int index) const
{
    const Entry *entry = find(index);
    return entry ? entry->request.flags : 0;
}

// Must run once per entry, or the index is listed and counted twice. Held links stay out of
// m_total until they come here: three links queued, one of them with FlagHold, give a total of 2.
void CheckQueue::makeReady(int index, Entry &entry)
{
    entry.state = State::Ready;
    m_readyByHost[entry.target.hostKey].push_back(index);
    ++m_readyCount;
    ++m_total;
}

std::optional<CheckWork> CheckQueue::takeNext(const std::function<bool(const QString &)> &canStart)
{
    // Hosts are visited in key order, so the "" list of file links comes first; within a host the
    // oldest link goes first. A host without room is stepped over, so it does not block the
    // others.
    for (auto host = m_readyByHost.begin(); host != m_readyByHost.end();) {
        if (host->second.empty()) {
            host = m_readyByHost.erase(host);
            continue;
        }
        if (!host->first.isEmpty() && !canStart(host->first)) {
            ++host;
            continue;
        }
        const int index = host->second.front();
        host->second.pop_front();
        --m_readyCount;
        Entry *entry = find(index);
        // The host iterator stays put here, so the next round tries the same host's next index or
        // erases its emptied list.
        if (!entry || entry->state != State::Ready)
            continue; // dropped meanwhile
        entry->state = State::Started;
        return CheckWork{index, entry->request, entry->target};
    }
    return std::nullopt;
}

// A result for a link that is not in the Started state, such as one removed by dropUnfinished
// while its check ran, is ignored.
void CheckQueue::finish(int index, const LinkResult &result)
{
    Entry *entry = find(index);
    if (!entry || entry->state != State::Started)
        return;
    entry->slot->result = result;
    entry->slot->done = true;
    entry->state = State::Finished;
    ++m_finished;
    // Only its state and flags count from now on: a run keeps thousands.
    const uint32_t flags = entry->request.flags;
    entry->request = LinkRequest();
    entry->request.flags = flags;
    entry->target = LinkTarget();
}

// Undoes the counting of makeReady and finish. The erase invalidates the iterator, so callers
// fetch the next one first. m_readyCount is left alone; dropUnfinished resets it itself.
void CheckQueue::removeEntry(std::map<int, Entry>::iterator it)
{
    if (it->second.state != State::Held)
        --m_total;
    if (it->second.state == State::Finished)
        --m_finished;
    m_entries.erase(it);
}

// Both maps must lose these slots, or add() would go on answering SkipQueued for a URL that no
// entry stands for.
void CheckQueue::forgetUnfinishedSlots()
{
    // Every slot that is not done belongs to a link that has not finished.
    for (auto it = m_byUrl.begin(); it != m_byUrl.end();)
        it = it.value()->done ? std::next(it) : m_byUrl.erase(it);
    for (auto it = m_byKey.begin(); it != m_byKey.end();)
        it = it.value()->done ? std::next(it) : m_byKey.erase(it);
}

void CheckQueue::dropFinished()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (it->second.state == State::Finished)
            removeEntry(it);
        it = next;
    }
    // Indices restart only when no entry is left, since a reused number could otherwise hit a link
    // still in the map.
    if (m_entries.empty())
        m_nextIndex = 0;
}

// Slots that are not done stay, so add() still answers SkipQueued for links in progress and
// finish() can still make their results findable.
void CheckQueue::resetCache()
{
    dropFinished();
    for (auto it = m_byUrl.begin(); it != m_byUrl.end();)
        it = it.value()->done ? m_byUrl.erase(it) : std::next(it);
    for (auto it = m_byKey.begin(); it != m_byKey.end();)
        it = it.value()->done ? m_byKey.erase(it) : std::next(it);
}

// Held links go too, not just ready and started ones. The ready lists are cleared as a whole
// because their indices now name no entry.
void CheckQueue::dropUnfinished()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (it->second.state != State::Finished)
            removeEntry(it);
        it = next;
    }
    forgetUnfinishedSlots();
    m_readyByHost.clear();
    m_readyCount = 0;
    if (m_entries.empty())
        m_nextIndex = 0;
}

std::optional<LinkResult> CheckQueue::result(const QString &url) const
{
    const std::shared_ptr<Slot> *slot = findByUrl(url.trimmed());
    if (!slot)
        return std::nullopt;
    return (*slot)->result; // status stays negative until done
}

} // namespace qx::linkcheck
