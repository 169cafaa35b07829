/*
 * Handle table: one mutex guards the map only; object work happens under the
 * object's own lock after the lookup. A thread's last lookup is remembered
 * without ownership (a freed object goes at once) and is trusted only while
 * no handle has been freed since it was made.
 */
#include "engine/handletable.h"

#include "engine_ids.h"
#include "engine/sparetextbuffers.h"

#include <limits>

namespace qx::engine {

namespace {

struct LastLookup {
    int32_t handle = 0;
    uint64_t frees = 0;
    std::weak_ptr<EngineObject> object;
};

// Initial-exec, as exports.cpp's text buffer: static TLS that leak checkers walk.
thread_local LastLookup t_last __attribute__((tls_model("initial-exec")));

} // namespace

HandleTable &HandleTable::instance()
{
    static HandleTable table;
    return table;
}

HandleTable::HandleTable()
{
    // Jobs the table frees at unload give their texts' room back: the spare
    // buffers are made before the table, so that they go after it.
    SpareTextBuffers::instance();
}

int32_t HandleTable::add(std::shared_ptr<EngineObject> object)
{
    if (!object)
        return id::kFail;
    std::lock_guard lock(m_mutex);
    if (m_next == std::numeric_limits<int32_t>::max())
        return id::kFail;
    const int32_t handle = m_next++;
    m_objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<EngineObject> HandleTable::find(int32_t handle) const
{
    LastLookup &last = t_last;
    if (handle > 0 && last.handle == handle && last.frees == m_frees.load(std::memory_order_acquire))
        if (std::shared_ptr<EngineObject> object = last.object.lock())
            return object;
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return nullptr;
    last = {handle, m_frees.load(std::memory_order_relaxed), it->second};
    return it->second;
}

int32_t HandleTable::remove(int32_t handle)
{
    std::shared_ptr<EngineObject> doomed; // released after the table lock
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return id::kBadHandle;
    m_frees.fetch_add(1, std::memory_order_release);
    doomed = std::move(it->second);
    m_objects.erase(it);
    return 0;
}

void HandleTable::clear()
{
    std::unordered_map<int32_t, std::shared_ptr<EngineObject>> doomed;
    {
        std::lock_guard lock(m_mutex);
        m_frees.fetch_add(1, std::memory_order_release);
        doomed.swap(m_objects);
    }
}

int32_t HandleTable::count() const
{
    std::lock_guard lock(m_mutex);
    return int32_t(m_objects.size());
}

} // namespace qx::engine
