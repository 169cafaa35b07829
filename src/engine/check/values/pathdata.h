/*
 * SVG path data: the "d" attribute of a path (and of SVG 1.1's glyphs), and
 * the string of CSS's path(). Read by SVG 2's grammar, each production as
 * far as it goes ("M 100-200" is two coordinates): a moveto first, then
 * commands with their parameters, numbers without a trailing decimal
 * point, arc radii without a sign and flags of one digit. The fault tells
 * where the data went wrong and what was wanted there.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

struct PathDataVerdict {
    bool valid = true;
    size_t at = 0;   ///< where the data goes wrong: the unit that breaks the grammar, or the data's size at its end
    std::u16string why; ///< a sentence for the message
};

/// Reads data (the value as the parser decoded it) as path data.
PathDataVerdict checkPathData(std::u16string_view data);

} // namespace qx::engine
