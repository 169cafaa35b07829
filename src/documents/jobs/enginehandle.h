/*
 * EngineHandle: owns one engine handle (a job or a result) and frees it
 * through the checked call when it goes, on every exit path. Move-only;
 * release() hands the handle on without freeing it.
 */
#pragma once

#include "core/engine/enginecalls.h"

#include <cstdint>
#include <utility>

class EngineHandle {
public:
    EngineHandle() = default;
    explicit EngineHandle(int32_t handle) : m_handle(handle) {}
    ~EngineHandle() { reset(); }
    EngineHandle(const EngineHandle &) = delete;
    EngineHandle &operator=(const EngineHandle &) = delete;
    EngineHandle(EngineHandle &&other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
    EngineHandle &operator=(EngineHandle &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, -1);
        }
        return *this;
    }

    int32_t get() const { return m_handle; }
    bool valid() const { return m_handle >= 0; }
    // Gives up ownership: the caller frees the handle now.
    int32_t release() { return std::exchange(m_handle, -1); }
    // Frees the handle held (if any) and holds `handle` instead.
    void reset(int32_t handle = -1)
    {
        if (m_handle >= 0)
            checkedFreeHandle(m_handle, 0);
        m_handle = handle;
    }

private:
    int32_t m_handle = -1;
};
