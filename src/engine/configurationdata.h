/*
 * What a configuration holds, as plain data: the validation modes (kept in the
 * configuration file) and the message-ID settings (kept in their own file).
 * configurationfile.h reads and writes both; EngineConfiguration owns them.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qx::engine {

/// One validation mode: its name and the message kinds it reports
/// (bit 1 << kind, kind as in engine_ids.h kMsgKind*).
struct ValidationMode {
    std::u16string name;
    uint32_t reportKinds = 0;

    bool operator==(const ValidationMode &) const = default;
};

/// Contents of a configuration file.
struct ConfigurationData {
    std::u16string versionText;
    std::vector<ValidationMode> modes;

    /// The built-in configuration: "Full", "Errors only", "Errors and warnings only".
    static ConfigurationData defaults();
};

/// Message-ID settings: type overrides, disabled ids, disabled exact texts.
struct MessageIdData {
    std::map<int32_t, int32_t> types;    ///< id -> kType* (never kTypeDefault)
    std::set<int32_t> disabled;          ///< ids whose messages are not reported
    std::set<std::u16string> disabledTexts; ///< ASCII-lower-cased exact texts

    bool operator==(const MessageIdData &) const = default;
};

/// Report bits of a message kind.
constexpr uint32_t reportBit(int32_t kind) { return 1u << uint32_t(kind); }

} // namespace qx::engine
