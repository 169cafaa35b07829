/*
 * Read access to the validator engine's configuration for the support
 * library. The engine binding sits above this library, so it installs a
 * reader here once the engine is bound; until then (and in tests that install
 * a fake) nothing is read.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class JyxEngineConfigReader {
public:
    virtual ~JyxEngineConfigReader() = default;
    // The integer `id` of configuration `handle`; false when the engine has
    // none (a negative answer counts as none).
    virtual bool getInteger(int32_t handle, int32_t id, int32_t &value) const = 0;
    // The string `id` of configuration `handle`; false when the engine has
    // none (value is then empty).
    virtual bool getString(int32_t handle, int32_t id, StrStoreW &value) const = 0;
};

// The installed reader, null when none. The reader is not owned.
const JyxEngineConfigReader *engineConfigReader() noexcept;
// Installs (or with null removes) the reader; the caller keeps it alive
// while it is installed.
void setEngineConfigReader(const JyxEngineConfigReader *reader) noexcept;
