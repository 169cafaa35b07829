/*
 * The four program-wide pools of the link-following texts of targets:
 * limit-to prefixes, follow extensions, no-follow extensions and media
 * types. A target keeps a pointer into a pool instead of a copy; pooled
 * texts never change and stay until the shutdown sequence empties the pools,
 * so clones share them and readers need no lock.
 *
 * A list of 100,000 targets may bring as many distinct texts, so each pool
 * keeps a hash index beside its strings; lookups and insertions hold the
 * pool's own lock.
 */
#pragma once

#include "support/stringarraystoreexw.h"

#include <string_view>
#include <unordered_map>

class TargetTextPool {
public:
    TargetTextPool() = default;
    TargetTextPool(const TargetTextPool &) = delete;
    TargetTextPool &operator=(const TargetTextPool &) = delete;

    // The pooled string equal to text (case-sensitive; empty texts too),
    // added when missing. Null for a null text or when the pool cannot grow.
    const StrStoreW *intern(const char16_t *text);
    const StrStoreW *intern(std::u16string_view text);

private:
    // Rebuilds the index when the pool was emptied behind its back.
    void syncIndex();

    GlobalStringPool m_pool;
    std::unordered_map<std::u16string_view, const StrStoreW *> m_index;
};

TargetTextPool &limitToPool();
TargetTextPool &followExtensionsPool();
TargetTextPool &noFollowExtensionsPool();
TargetTextPool &mimeTypesPool();
