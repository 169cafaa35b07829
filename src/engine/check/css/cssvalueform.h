/*
 * The form of a CSS value, as style sheets write fallbacks: the same
 * property set twice in a row, first in a form older browsers read (a
 * vendor's keyword, a plain colour), then in the newer one (var(), a
 * keyword or function the first lacks). The form is the set of a value's
 * keywords, function names and units, and the kinds of its other tokens;
 * the numbers themselves are not part of it.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string_view>

namespace qx::engine {

/// Whether the values a and b (the text after the colon, "!important"
/// removed) have the same form: a second declaration of that form adds no
/// fallback. ASCII case is ignored.
bool sameCssValueForm(std::u16string_view a, std::u16string_view b);

} // namespace qx::engine
