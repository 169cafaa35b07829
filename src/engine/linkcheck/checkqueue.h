/* The link checker's book-keeping: queued links by index, the cache of
 * results by URL, and the per-host lists of links waiting for a connection.
 * Not locked itself: LinkChecker guards it with its mutex. */
#pragma once

#include "engine/engineprivate.h"

#include "engine/linkcheck/linkresult.h"
#include "engine/linkcheck/linktarget.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qx::linkcheck {

// Negative answers of CheckQueue::add: the link is not queued.
enum QueueSkip : int {
    SkipNotCheckable = -1, // not a link the checker checks (mailto:, relative, "(NA)")
    SkipQueued = -2,       // the same URL waits or runs already
    SkipCached = -3,       // the URL was checked; its result is kept
};

// Per-index text settings.
enum class LinkField { User, Password, UserAgent, AcceptLanguage, LinkType };

// One link handed to a worker.
struct CheckWork {
    int index = -1;
    LinkRequest request;
    LinkTarget target;
};

class CheckQueue {
public:
    // Queues a link; returns its index or a QueueSkip. A link without
    // FlagHold is ready at once.
    int add(const LinkRequest &request);
    // Settings of a queued link; false for an unknown index or a link whose
    // check has started.
    bool setField(int index, LinkField field, const QString &value);
    bool setFlags(int index, uint32_t mask, bool on);
    // The flag word of a queued link; 0 for an unknown index.
    uint32_t flags(int index) const;

    // The next ready link whose host has room (canStart(hostKey)); file
    // links have no host. Marks it started.
    std::optional<CheckWork> takeNext(const std::function<bool(const QString &)> &canStart);
    // True while ready links wait.
    bool hasReady() const { return m_readyCount > 0; }
    int readyCount() const { return m_readyCount; }
    // Stores the result of a started link.
    void finish(int index, const LinkResult &result);
    // Forgets finished links (their results stay cached); indices start at 0
    // again once nothing is left.
    void dropFinished();
    // Forgets cached results and finished links; waiting and running ones stay.
    void resetCache();
    // Drops every link that has not finished, with its result slot, so that
    // its URL may be queued again (after an abort).
    void dropUnfinished();

    // Counters: ready or started or finished links, and finished ones.
    int total() const { return m_total; }
    int finished() const { return m_finished; }

    // The result recorded for a URL as queued (fragments share); none when unknown.
    std::optional<LinkResult> result(const QString &url) const;

private:
    enum class State { Held, Ready, Started, Finished };
    struct Slot {
        LinkResult result;
        bool done = false;
        bool wholeText = false; // a malformed URL's: its fragments are no fragments of a page
    };
    struct Entry {
        LinkRequest request;
        LinkTarget target;
        std::shared_ptr<Slot> slot;
        State state = State::Held;
    };

    Entry *find(int index);
    const Entry *find(int index) const;
    // The slot of a URL as queued: under its own text, or a page's, which
    // every fragment of that page shares; null when unknown.
    const std::shared_ptr<Slot> *findByUrl(const QString &url) const;
    void makeReady(int index, Entry &entry);
    void forgetUnfinishedSlots();
    void removeEntry(std::map<int, Entry>::iterator it);

    std::map<int, Entry> m_entries;
    int m_nextIndex = 0;
    // Every URL queued: a web or file URL without its fragment (a site's
    // pages are linked with thousands of them), any other text as queued.
    QHash<QString, std::shared_ptr<Slot>> m_byUrl;
    QHash<QString, std::shared_ptr<Slot>> m_byKey; // one slot per check
    std::map<QString, std::deque<int>> m_readyByHost; // "" holds file links
    int m_readyCount = 0;
    int m_total = 0;
    int m_finished = 0;
};

} // namespace qx::linkcheck
