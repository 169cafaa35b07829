/*
 * The run's distinct links, found by hash: equal links of all targets
 * (compareLinkCheckTargets) share one record, and a run of thousands of
 * pages meets the same links hundreds of thousands of times.
 */
#pragma once

#include "documents/links/editorlinkstore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SharedLinkIndex {
public:
    // Hashes the array's records where they were made, on the checking
    // threads, so that sharing them in turn only looks them up. Their
    // texts must not change afterwards.
    static void prepare(const LinkOccurrenceArray &links);

    // The record equal to link; null when there is none.
    EditorLinkStore_Main *find(const EditorLinkStore_Main *link) const;
    // Adds a record (not owned), which must have no equal in the index.
    void add(EditorLinkStore_Main *link);
    // Takes the record (this very one) out; nothing when it is not in.
    void remove(const EditorLinkStore_Main *link);
    size_t count() const { return m_count; }

private:
    // Open addressing over one array: a lookup compares kept hashes before
    // it reads any record, and the index goes with one free, not one per
    // link.
    struct Slot {
        uint32_t hash = 0;
        EditorLinkStore_Main *link = nullptr; // null: free
    };
    static uint32_t hashOf(const EditorLinkStore_Main &link);
    static uint32_t hashFor(const EditorLinkStore_Main &link) { return link.shareHash ? link.shareHash : hashOf(link); }
    void place(uint32_t hash, EditorLinkStore_Main *link);
    void grow();

    std::vector<Slot> m_slots; // a power of two long, at most half full
    size_t m_count = 0;
};
