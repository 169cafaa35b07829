/*
 * The run-time state keeps the open documents, whose class belongs to the
 * documents layer above the core. The core deletes them through the deleter
 * that layer installs before it makes its first document.
 */
#pragma once

#include "support/pointerarraymanager.h"

class fileinfoclass;

template <>
struct PointerArrayItemTraits<fileinfoclass> {
    // Set by the documents layer; null only while no document was ever made.
    static inline void (*destroyHook)(fileinfoclass *item) = nullptr;
    static void destroy(fileinfoclass *item)
    {
        if (destroyHook)
            destroyHook(item);
    }
};
