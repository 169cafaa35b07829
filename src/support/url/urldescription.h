/*
 * What each validation error of the URL parser means, in words a message
 * can show after "The URL ... is not valid: ". Qt-free, for the engine's
 * checks and the support library's JyxURL alike.
 */
#pragma once

#include "support/url/urlrecord.h"

#include <string>
#include <string_view>

namespace qx::support::url {

// The words for issue of a URL whose scheme is scheme ("" when it has none
// yet): what in the URL is wrong, as "the path holds a space, which must
// be written “%20”".
std::u16string describe(const Issue &issue, std::string_view scheme);

} // namespace qx::support::url
