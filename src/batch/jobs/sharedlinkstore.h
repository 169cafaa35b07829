/*
 * The distinct links of a batch run. Equal links of all its documents share
 * one record (SharedLinkIndex), which the engine checks once; a record lives
 * while occurrences point to it. Once none do, a record whose verdict comes
 * from what makes it equal to others alone (no media type expected of it,
 * an address of its own, no user function's record on it) is retired: it is
 * still shared when met again, until more than kRetiredLimit are retired and
 * the oldest go. A link met after its record went gets a new one, which the
 * checker answers from its cache as it answered the first. So a run keeps
 * records for the documents whose links are yet to settle and for the links
 * it still has to write, not for every link it met.
 *
 * One thread at a time uses it: the engine work thread while it runs, the
 * job thread after.
 */
#pragma once

#include "batch/jobs/sharedlinkindex.h"
#include "documents/links/editorlinkstore.h"
#include "support/backgrounddeleter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class SharedLinkStore {
public:
    // Told of each record just before it goes while the run goes on.
    using BeforeFree = std::function<void(const EditorLinkStore_Main &link)>;

    // The pool record is made when missing.
    explicit SharedLinkStore(std::unique_ptr<EditorLinkStoreSupport> &pools, BeforeFree beforeFree = {});
    ~SharedLinkStore();
    SharedLinkStore(const SharedLinkStore &) = delete;
    SharedLinkStore &operator=(const SharedLinkStore &) = delete;

    // Points each occurrence of the table to the record equal to its link
    // (its own record becomes the shared one when there is none) and counts
    // it there. The records' texts must not change afterwards.
    void share(LinkOccurrenceArray &table);
    // Before that, on the thread that read the table: the occurrences of
    // equal links point to the first one's record, so that a page checked
    // ahead of its turn holds each of its links once; without following
    // its links the records let go of their local paths too, which only
    // following reads.
    static void shareWithinTable(LinkOccurrenceArray &table, bool followsLinks);
    // An occurrence that share() counted lets go of its record.
    void release(EditorLinkStore_Main *link);
    // From now on every record stays to the run's end (a user function
    // decides which links are checked, and may decide otherwise for the
    // record met again).
    void keepAll() { m_keepAll = true; }

    // The records the run holds, shared and retired.
    LinkArray &links() { return *m_links; }
    // The records are left to the process's end instead of being freed one
    // by one when the store goes.
    void leaveToProcessEnd() { m_leaveToProcessEnd = true; }

    // Retired records kept for links met again (about a megabyte). The
    // checker answers a link met after its record went from its cache, and
    // records held for that alone set a crawl's peak.
    static constexpr size_t kRetiredLimit = 2048;

private:
    struct Retired {
        EditorLinkStore_Main *link;
        uint32_t serial;
    };
    // Whether a record may go before the run's end once no occurrence
    // points to it: its verdict depends on nothing that differs between
    // equal records.
    static bool mayGoEarly(const EditorLinkStore_Main &link);
    void retire(EditorLinkStore_Main *link);
    void evictOldest();
    void free(EditorLinkStore_Main *link);

    std::unique_ptr<LinkArray> m_links; // owns the records
    SharedLinkIndex m_index;
    std::deque<Retired> m_retired; // oldest first; an entry is stale once its record was retired again or revived
    uint32_t m_retireSerial = 0;
    bool m_keepAll = false;
    bool m_leaveToProcessEnd = false;
    BeforeFree m_beforeFree;
    // Most records were made on the engine threads: freed off the thread
    // that shares them, which would otherwise wait on those threads'
    // allocator locks. Handed over a batch at a time.
    std::vector<std::unique_ptr<EditorLinkStore_Main>> m_toFree;
    qx::support::BackgroundDeleter<EditorLinkStore_Main> m_deleter;
};
