/*
 * StringArrayStoreExW: a StringArrayStoreW with a lock, used as an interned
 * string pool shared by the UI thread and the batch threads (URL scheme
 * names, user agents, media types, link texts). A record that needs a pooled
 * text keeps a pointer to the pooled string instead of a copy; pooled strings
 * are never changed or removed while the program runs, so such pointers stay
 * valid until shutdown and may be read without the lock.
 *
 * JyxStuff_ThreadSafe::JyxAcquireLock is the scoped guard of the program's
 * critical sections (recursive mutexes: the thread that holds one may enter
 * it again).
 *
 * GlobalStringPool is a pool defined by a unit of the program as a global
 * object; the shutdown sequence empties every such pool after the program
 * object is gone (emptyGlobalStringPools).
 */
#pragma once

#include "support/stringarraystorew.h"

#include <mutex>

namespace JyxStuff_ThreadSafe {

// Enters the critical section on construction and leaves it on destruction.
class JyxAcquireLock {
public:
    explicit JyxAcquireLock(std::recursive_mutex *criticalSection) : m_cs(criticalSection) { m_cs->lock(); }
    ~JyxAcquireLock() { m_cs->unlock(); }
    JyxAcquireLock(const JyxAcquireLock &) = delete;
    JyxAcquireLock &operator=(const JyxAcquireLock &) = delete;

private:
    std::recursive_mutex *m_cs;
};

} // namespace JyxStuff_ThreadSafe

class StringArrayStoreExW : public StringArrayStoreW {
public:
    StringArrayStoreExW() = default;

    // The list's lock; take it with JyxStuff_ThreadSafe::JyxAcquireLock
    // around every lookup-and-add.
    std::recursive_mutex *criticalSection() noexcept { return &m_criticalSection; }

    // The pooled string equal to text (case-sensitive), added (empty texts
    // too) when missing; null for a null text. Done under the lock, so two
    // threads interning the same text get the same string. The pool keeps
    // ownership; the string stays valid and unchanged until the pool is
    // emptied at shutdown.
    const StrStoreW *internText(const char16_t *text);

private:
    std::recursive_mutex m_criticalSection;
};

// A pool that a unit of the program defines as a global object. Every such
// pool is listed so that the shutdown sequence can empty them all.
class GlobalStringPool : public StringArrayStoreExW {
public:
    GlobalStringPool();
    ~GlobalStringPool();
    GlobalStringPool(const GlobalStringPool &) = delete;
    GlobalStringPool &operator=(const GlobalStringPool &) = delete;
};

// Empties every global pool and frees its slot array (each under its lock).
// Called by the shutdown sequence after the program object is destroyed,
// when no record holds a pooled pointer any more.
void emptyGlobalStringPools();
