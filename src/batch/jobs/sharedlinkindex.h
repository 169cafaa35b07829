/*
 * The run's distinct links, found by hash: equal links of all targets
 * (compareLinkCheckTargets) share one record, and a run of thousands of
 * pages meets the same links hundreds of thousands of times.
 */
#pragma once

#include "documents/links/editorlinkstore.h"

#include <cstddef>
#include <unordered_set>

class SharedLinkIndex {
public:
    // Hashes the array's records where they were made, on the checking
    // threads, so that sharing them in turn only looks them up. Their
    // texts must not change afterwards.
    static void prepare(const LinkOccurrenceArray &links);

    // The record equal to link; null when there is none.
    EditorLinkStore_Main *find(const EditorLinkStore_Main *link) const;
    // Adds a record (not owned), which must have no equal in the index.
    void add(EditorLinkStore_Main *link) { m_links.insert(link); }

private:
    struct Hash {
        size_t operator()(const EditorLinkStore_Main *link) const
        {
            return link->shareHash ? link->shareHash : hashOf(*link);
        }
    };
    static size_t hashOf(const EditorLinkStore_Main &link);
    struct Equal {
        bool operator()(const EditorLinkStore_Main *a, const EditorLinkStore_Main *b) const
        {
            return compareLinkCheckTargets(a, b) == 0;
        }
    };
    std::unordered_set<EditorLinkStore_Main *, Hash, Equal> m_links;
};
