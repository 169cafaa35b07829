/*
 * The locked string pools and the list of the program's global pools.
 */
#include "support/stringarraystoreexw.h"

#include <algorithm>
#include <vector>

using JyxStuff_ThreadSafe::JyxAcquireLock;

const StrStoreW *StringArrayStoreExW::internText(const char16_t *text)
{
    if (!text)
        return nullptr;
    JyxAcquireLock lock(criticalSection());
    if (StringArrayStoreObject *found = findText(text))
        return found;
    int index = -1;
    addStringEx2(text, &index, kAtEnd | kAcceptEmpty);
    return item(index);
}

namespace {

// The global pools, in the order they were constructed. Built on first use,
// so pools of any unit can register during static initialisation.
struct PoolList {
    std::mutex mutex;
    std::vector<GlobalStringPool *> pools;
};

PoolList &poolList()
{
    static PoolList list;
    return list;
}

} // namespace

GlobalStringPool::GlobalStringPool()
{
    PoolList &list = poolList();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.pools.push_back(this);
}

GlobalStringPool::~GlobalStringPool()
{
    PoolList &list = poolList();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.pools.erase(std::remove(list.pools.begin(), list.pools.end(), this), list.pools.end());
}

void emptyGlobalStringPools()
{
    PoolList &list = poolList();
    std::lock_guard<std::mutex> guard(list.mutex);
    for (GlobalStringPool *pool : list.pools) {
        JyxAcquireLock lock(pool->criticalSection());
        pool->clear();
        pool->shrinkArrayLength();
    }
}
