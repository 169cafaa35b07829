/*
 * The text-level tools: the template tool, which fills date and time
 * placeholders, and the line-break conversion of the Convert tool.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/tools/markuptools.h"

#include <optional>
#include <string>
#include <string_view>

namespace qx::engine::tools {

/// Placeholders of the template tool (ASCII case does not matter).
inline constexpr std::u16string_view kDatePlaceholder = u"<!--#date-->";
inline constexpr std::u16string_view kTimePlaceholder = u"<!--#time-->";

/// Replaces every placeholder with the current date or time written with the
/// given picture (none: the locale's form). count = placeholders filled.
ToolText fillTemplate(std::u16string_view text, const std::optional<std::u16string> &datePicture,
                      const std::optional<std::u16string> &timePicture);

/// Every line break (CR LF, LF or CR) written as lineBreak (kLineBreak* of
/// engine_ids.h). count = line breaks that changed.
ToolText convertLineBreaks(std::u16string_view text, int32_t lineBreak);

} // namespace qx::engine::tools
