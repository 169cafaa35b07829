/*
 * Looks up a text in one of two program-wide pools and adds it when absent, so equal texts share
 * one pointer.
 */
#include "documents/web/webpools.h"

#include "support/proxysettings.h"

namespace {

GlobalStringPool g_userAgents;
GlobalStringPool g_mediaTypes;

const StrStoreW *intern(StringArrayStoreExW &pool, const char16_t *text)
{
    if (!text)
        return nullptr;
    // Held across both search and insertion; otherwise two threads could each miss the same text
    // and add it twice.
    JyxStuff_ThreadSafe::JyxAcquireLock lock(pool.criticalSection());
    if (StringArrayStoreObject *found = pool.findText(text))
        return found;
    int index = -1;
    pool.addStringEx2(text, &index, StringArrayStoreW::kAtEnd | StringArrayStoreW::kAcceptEmpty |
                                        StringArrayStoreW::kNoMaximum);
    return pool.item(index);
}

} // namespace

StringArrayStoreExW &userAgentPool()
{
    return g_userAgents;
}

StringArrayStoreExW &mediaTypePool()
{
    return g_mediaTypes;
}

const StrStoreW *internUserAgent(const char16_t *text)
{
    return intern(g_userAgents, text);
}

const StrStoreW *internMediaType(const char16_t *text)
{
    return intern(g_mediaTypes, text);
}

const StrStoreW *defaultUserAgent()
{
    // Only the pooled pointer leaves this function, because agent is destroyed on return.
    StrStoreW agent;
    getUserAgentString(agent, kUserAgentOwn);
    return internUserAgent(agent.getString());
}
