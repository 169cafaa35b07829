/*
 * Media-type tests the editor asks by id (25009 ... 25020): does a delivered
 * or declared media type belong to a kind (script, style sheet, image, ...).
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qx::engine {

/// The answer for a media-type test id (1 belongs, 0 not), or nullopt when
/// the id is not a media-type test. Parameters after ";" and case are ignored.
std::optional<int32_t> testMediaType(int32_t id, std::u16string_view mediaType);

} // namespace qx::engine
