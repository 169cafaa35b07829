/*
 * "data:" URLs by their own grammar (RFC 2397): what the URL parser reads
 * as a valid URL may still have no media type a "data:" URL can hold, or
 * no "," before its data.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// Why content, all of a "data:" URL after its scheme and before its
/// fragment (as the URL parser serialises it), breaks the grammar, in
/// words that can follow "is not valid: "; empty when it keeps it.
std::u16string dataUrlFault(std::string_view content);

} // namespace qx::engine
