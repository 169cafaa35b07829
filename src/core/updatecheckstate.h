/*
 * UpdateCheckState: what the full update check keeps between runs: the
 * engine configuration's version text, the request flags of the current
 * check and the pending automatic update. The program object owns one.
 */
#pragma once

#include "core/autoupdateclass.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>

class UpdateCheckState {
public:
    // Request flag bits, sent to the update server as one number.
    static constexpr uint32_t kRequestForced = 0x1;             // "-CheckForUpdates3"; also "&force=1"
    static constexpr uint32_t kRequestCheckForUpdates3 = 0x2;   // "-CheckForUpdates3"
    static constexpr uint32_t kRequestFromCheckVersion = 0x4;   // the Help menu's check-version item
    static constexpr uint32_t kRequestFromAbout = 0x8;          // the Help menu's About item
    static constexpr uint32_t kRequestCheckForUpdates = 0x20;   // "-CheckForUpdates"
    static constexpr uint32_t kRequestFromCommand = 0x40;       // any of the three commands
    static constexpr uint32_t kRequestAlways = 0x80 | 0x200 | 0x800;
    static constexpr uint32_t kRequestSilent = 0x8000;          // follow-up of the quick check: no status texts
    static constexpr uint32_t kRequestAcceptsAutoUpdate = 0x10000; // the reply may fill the pending update

    UpdateCheckState() = default;
    UpdateCheckState(const UpdateCheckState &) = delete;
    UpdateCheckState &operator=(const UpdateCheckState &) = delete;

    // Version text (7001) of the engine configuration, kept when it loads.
    StrStoreW configurationVersion;
    // Rebuilt for each check.
    uint32_t requestFlags = 0;
    // The pending automatic update (owned); null while there is none.
    std::unique_ptr<AutoUpdateClass> pendingUpdate;
};
