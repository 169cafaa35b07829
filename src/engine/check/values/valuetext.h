/*
 * The pieces of text the value checks put in their reasons: a part of the
 * value in quotation marks, and what was found where something else should
 * have stood.
 */
#pragma once

#include "engine/engineprivate.h"

#include "support/asciitext.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qx::engine {

/// A value (UTF-8) as a message shows it: cut short, with an ellipsis, past 120 units (a "data:" URL or path
/// data can be as long as a page).
std::u16string shownValue(std::string_view value);

/// text (UTF-8) in quotation marks.
std::u16string quotedText(std::string_view text);
std::u16string quotedText(std::u16string_view text);

/// The code point that starts at byte at of text, in quotation marks.
std::u16string quotedCodePoint(std::string_view text, size_t at);

/// "Found “x” where <expected> should be.", or, at the end of text, "The
/// value ends where <expected> should follow."
std::u16string foundInstead(std::string_view text, size_t at, std::u16string_view expected);

/// Whether name is one of names, ASCII case ignored.
template <size_t N> bool isOneOf(const std::string_view (&names)[N], std::string_view name)
{
    return std::any_of(std::begin(names), std::end(names),
        [&](std::string_view n) { return support::ascii::equalsNoCase(n, name); });
}

} // namespace qx::engine
