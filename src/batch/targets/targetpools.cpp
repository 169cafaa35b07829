// The target text pools: strings in a global pool, found through a hash
// index of views into them.
#include "batch/targets/targetpools.h"

using JyxStuff_ThreadSafe::JyxAcquireLock;

const StrStoreW *TargetTextPool::intern(const char16_t *text)
{
    if (!text)
        return nullptr;
    return intern(std::u16string_view(text));
}

const StrStoreW *TargetTextPool::intern(std::u16string_view text)
{
    // One lock spans lookup and insertion, so two threads bringing the same new text cannot both
    // add it.
    JyxAcquireLock lock(m_pool.criticalSection());
    syncIndex();
    if (const auto found = m_index.find(text); found != m_index.end())
        return found->second;
    StrStoreW copy;
    copy.setStringAndStringLength(text.data(), int(text.size()));
    int index = -1;
    try {
        m_pool.addStringEx2(&copy, &index, StringArrayStoreW::kAtEnd | StringArrayStoreW::kAcceptEmpty
                                               | StringArrayStoreW::kNoMaximum);
    } catch (const EOutOfMemoryError &) {
        return nullptr;
    }
    // The index key must view the pooled string: a view of the caller's text would dangle once
    // that text is gone.
    const StrStoreW *pooled = m_pool.item(index);
    if (pooled)
        m_index.emplace(pooled->view(), pooled);
    return pooled;
}

void TargetTextPool::syncIndex()
{
    // intern adds one string and one entry together, so equal counts mean the index still fits.
    // After the pool is emptied the counts differ, and the old views, which point at strings no
    // longer there, are dropped before the next lookup.
    if (size_t(m_pool.count()) == m_index.size())
        return;
    m_index.clear();
    for (int i = 0; i < m_pool.count(); ++i) {
        if (const StrStoreW *s = m_pool.item(i))
            m_index.emplace(s->view(), s);
    }
}

TargetTextPool &limitToPool()
{
    static TargetTextPool pool;
    return pool;
}

TargetTextPool &followExtensionsPool()
{
    static TargetTextPool pool;
    return pool;
}

TargetTextPool &noFollowExtensionsPool()
{
    static TargetTextPool pool;
    return pool;
}

TargetTextPool &mimeTypesPool()
{
    static TargetTextPool pool;
    return pool;
}
