/*
 * Absolute URLs of links: a link text resolved against a base that is a URL,
 * a POSIX absolute path or a Windows drive path (local paths become file
 * URLs). Pure text functions.
 */
#pragma once

#include "engine/engineprivate.h"

#include <optional>
#include <string>
#include <string_view>

namespace qx::engine {

/// The base as an absolute URL text, or nullopt when it is not usable.
std::optional<std::u16string> baseUrl(std::u16string_view base);
/// Why a base is not usable; empty when it is.
std::u16string baseProblem(std::u16string_view base);
/// The absolute URL of link against base; nullopt when it cannot be computed
/// (a relative link without a usable base, or a malformed link).
std::optional<std::u16string> resolveLink(std::u16string_view base, std::u16string_view link);

} // namespace qx::engine
