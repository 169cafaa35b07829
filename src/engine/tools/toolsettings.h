/*
 * What the engine's tools take from a configuration, copied for one run:
 * the template tool's pictures, the HTML Tidy profiles with the current one,
 * and the line breaks the Convert tool writes.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/tools/tidyprofiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::engine::tools {

struct ToolSettings {
    std::optional<std::u16string> datePicture; ///< none: the locale's long date
    std::optional<std::u16string> timePicture; ///< none: the locale's time form
    std::vector<TidyProfile> tidyProfiles;
    std::u16string tidyProfilesError;          ///< why the profiles could not be read
    std::u16string tidyProfile;                ///< current profile; empty: the first
    int32_t convertLineBreak = 2;              ///< engine_ids.h kLineBreak*
};

} // namespace qx::engine::tools
