/*
 * The links of a document's result as the document object holds them: one
 * occurrence record per link in the document, and the text pools the
 * records share. Reading the links from the engine and checking them in
 * the background fill these records through the hooks below, installed by
 * the link layer; without it a document reads no links.
 */
#pragma once

#include "support/pointerarraymanager.h"

#include <cstdint>

class fileinfoclass;

// One occurrence of a link in the document.
class EditorLinkStore_Loc {
public:
    // Bit of flags: queued with the engine's background link checker.
    static constexpr uint32_t kQueued = 0x1;

    virtual ~EditorLinkStore_Loc() = default;
    bool isLocal = false;
    uint32_t flags = 0;
};

// The text pools the links of one result share.
class EditorLinkStoreSupport {
public:
    virtual ~EditorLinkStoreSupport() = default;
};

struct DocumentLinkHooks {
    // Reads the links of the document's result into its link array (made
    // when missing); the reading's result.
    int (*readLinks)(fileinfoclass &doc) = nullptr;
    // Refreshes the link array from what the checker found (options).
    void (*updateLinkArray)(fileinfoclass &doc, uint32_t options) = nullptr;
    // Queues the links of the array with the background checker.
    void (*startBackgroundLinkChecks)(fileinfoclass &doc) = nullptr;
};

// The installed hooks (all null until the link layer installs them).
DocumentLinkHooks &documentLinkHooks();
