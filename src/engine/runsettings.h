/*
 * What one run of a job takes from its configuration, copied under the
 * configuration's lock so the check itself runs without holding it.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/configurationdata.h"
#include "engine/tools/toolsettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::engine {

struct RunSettings {
    std::vector<ValidationMode> modes;
    MessageIdData messageIds;
    bool cssChecking = true;
    bool accessibility = false;
    bool logging = false;
    std::u16string logPath;
    uint32_t messageFlags = 0xFFu; ///< word 1007: a message with a cleared known bit is not reported
    int32_t checkSeconds = 60;     ///< 4031: seconds one check may take, 0 no limit
    tools::ToolSettings tools;

    /// Report bits of a mode number; every kind for a number out of range.
    uint32_t reportKindsOf(int32_t mode) const;
};

} // namespace qx::engine
