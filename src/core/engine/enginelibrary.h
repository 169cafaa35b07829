/*
 * The run-time state's hold on the validator engine library: the loaded
 * module. Releasing it (or destroying it) frees every engine handle,
 * clears the binding table and lets go of the module.
 */
#pragma once

#include "platform/modulelibrary.h"

#include <cstdint>

class EngineLibrary {
public:
    EngineLibrary() = default;
    ~EngineLibrary() { release(); }
    EngineLibrary(const EngineLibrary &) = delete;
    EngineLibrary &operator=(const EngineLibrary &) = delete;

    bool isLoaded() const { return module.isLoaded(); }
    // When a library is loaded: PYXFreeHandle(0, 1), the binding table
    // cleared, the module released. Nothing otherwise.
    void release();

    qx::platform::ModuleLibrary module;
};
