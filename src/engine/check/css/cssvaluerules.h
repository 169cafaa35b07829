/*
 * The rules of CSS values that no value definition syntax can say, checked
 * once a value matched its property's grammar: strings that must have a
 * form (OpenType tags, the rows of grid areas) and the step count that
 * steps() needs with jump-none.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/css/cssvaluematcher.h"

#include <string_view>
#include <vector>

namespace qx::engine {

/// Whether contents (a string's text between its quotes) is an OpenType tag
/// of min to max printable ASCII characters.
bool isOpenTypeTag(std::u16string_view contents, size_t min, size_t max);

/// The fault of value (cut into tokens) by the rules of property (lower
/// case), or no fault.
CssValueVerdict checkValueRules(
    std::u16string_view property, std::u16string_view value, const std::vector<CssValueToken> &tokens);

} // namespace qx::engine
