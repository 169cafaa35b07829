/*
 * The table of live engine handles. Handles are positive 32-bit numbers that
 * are never reused within a run, so a stale handle is refused rather than
 * naming someone else's object. Lookups hand out shared ownership: freeing a
 * handle while another thread still works on its object is safe, the object
 * goes when that call ends. A thread's calls mostly name the handle of its
 * previous call: the thread remembers that lookup until a handle is freed.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/engineobject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qx::engine {

class HandleTable {
public:
    static HandleTable &instance();

    /// Stores the object under a new handle; returns the handle (> 0), or
    /// kFail when the number space is used up.
    int32_t add(std::shared_ptr<EngineObject> object);
    /// The object of a handle, or null when the handle is not live.
    std::shared_ptr<EngineObject> find(int32_t handle) const;
    /// Frees one handle; kBadHandle when it is not live.
    int32_t remove(int32_t handle);
    /// Frees every handle (before the library is unloaded).
    void clear();
    int32_t count() const;

private:
    HandleTable();
    mutable std::mutex m_mutex;
    std::unordered_map<int32_t, std::shared_ptr<EngineObject>> m_objects;
    int32_t m_next = 1;
    /// How many times handles were freed; a remembered lookup holds while it stays.
    std::atomic<uint64_t> m_frees{0};
};

} // namespace qx::engine
