/*
 * The run-time state's hold on the validator engine library: the loaded
 * module, the engine's version and the version text of the loaded
 * configuration. Releasing it (or destroying it) frees every engine handle,
 * clears the binding table and lets go of the module.
 */
#pragma once

#include "platform/modulelibrary.h"
#include "support/strstorew.h"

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
    // Version text (7001) of the configuration last loaded by loadDLLConfig,
    // for the update check.
    StrStoreW configurationVersion;
};
