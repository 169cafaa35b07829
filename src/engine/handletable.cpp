/*
 * Handle table: one mutex guards the map only; object work happens under the
 * object's own lock after the lookup.
 */
#include "engine/handletable.h"

#include "engine_ids.h"

#include <limits>

namespace qx::engine {

HandleTable &HandleTable::instance()
{
    static HandleTable table;
    return table;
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
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
}

int32_t HandleTable::remove(int32_t handle)
{
    std::shared_ptr<EngineObject> doomed; // released after the table lock
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return id::kBadHandle;
    doomed = std::move(it->second);
    m_objects.erase(it);
    return 0;
}

void HandleTable::clear()
{
    std::unordered_map<int32_t, std::shared_ptr<EngineObject>> doomed;
    {
        std::lock_guard lock(m_mutex);
        doomed.swap(m_objects);
    }
}

int32_t HandleTable::count() const
{
    std::lock_guard lock(m_mutex);
    return int32_t(m_objects.size());
}

} // namespace qx::engine
