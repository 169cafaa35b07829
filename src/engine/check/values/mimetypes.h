/*
 * MIME types as attribute values ("type" on link, script, source, embed...):
 * a type and a subtype of token characters, then parameters each after
 * ";", a name and "=" and a token or quoted string. And the list of file
 * kinds of an input's "accept". Each check takes the value as written
 * (UTF-8) and answers why it is wrong, empty when it is fine.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// A MIME type string, parameters allowed.
std::u16string mimeTypeFault(std::string_view value);

/// The value of "accept": file extensions (".pdf"), "audio/*", "video/*",
/// "image/*" and MIME types without parameters, separated by commas.
std::u16string acceptFault(std::string_view value);

/// The type and subtype of a MIME type as written, lower-cased ("text/css"), without parameters and spaces.
std::string mimeEssence(std::string_view value);

} // namespace qx::engine
