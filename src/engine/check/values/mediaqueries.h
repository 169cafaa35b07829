/*
 * Media queries as attribute values: the "media" of link, style, source and
 * meta (a media query list), and the media conditions of a source size list.
 * Media types, features with the kind of value each takes, "and", "not",
 * "only" and "or", ranges ("(400px <= width < 800px)"). Features no standard
 * names are let through, as browsers read them as never matching; deprecated
 * media types and device features are faults.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/values/valuetokens.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

/// A media query list: why it is wrong, empty when it is fine (the empty list is).
std::u16string mediaQueryListFault(std::string_view value);

/// The media condition tokens[begin, end) of value: why it is wrong.
std::u16string mediaConditionFault(std::string_view value, const std::vector<ValueToken> &tokens, size_t begin,
    size_t end);

} // namespace qx::engine
