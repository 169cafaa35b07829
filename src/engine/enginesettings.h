/*
 * The engine's own stored settings (its options, the configuration file to
 * use, the day of the last update check), kept in the registry layer under
 * the engine's own key. Names are plain value names under that key.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qx::engine {

class EngineSettings {
public:
    virtual ~EngineSettings() = default;
    virtual std::optional<std::u16string> readText(const std::u16string &name) = 0;
    virtual std::optional<int64_t> readNumber(const std::u16string &name) = 0;
    /// Writes are kept until flush(); false when the value cannot be stored.
    virtual bool writeText(const std::u16string &name, const std::u16string &value) = 0;
    virtual bool writeNumber(const std::u16string &name, int64_t value) = 0;
    /// Stores pending writes; false when the store could not be written.
    virtual bool flush() = 0;

    /// The settings the engine uses (created on first use, thread-safe).
    static EngineSettings &instance();
};

} // namespace qx::engine
