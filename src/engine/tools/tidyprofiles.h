/*
 * HTML Tidy profiles and the tidy tool. A profiles file holds several
 * profiles: "[Name]" starts one, "hint: text" describes it, and every other
 * "option: value" line is an HTML Tidy configuration option of that profile,
 * written as in a tidy configuration file. Lines starting with "#" or "//"
 * are comments.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::engine::tools {

struct TidyProfile {
    std::u16string name;
    std::u16string hint;
    std::vector<std::pair<std::string, std::string>> options; ///< tidy option name and value, UTF-8
};

/// Profiles of a profiles file's text; nullopt with error for a malformed file.
std::optional<std::vector<TidyProfile>> parseTidyProfiles(std::u16string_view text, std::u16string &error);

/// The profiles a new profiles file starts with.
const char *defaultTidyProfilesText();

/// Reads a profiles file; a missing file is made from the defaults when
/// createMissing is set. nullopt with error when it cannot be read or parsed.
std::optional<std::vector<TidyProfile>> loadTidyProfiles(const QString &path, bool createMissing,
                                                         std::u16string &error);

/// The profile named name (exact), the first for an empty name; null when none.
const TidyProfile *findTidyProfile(const std::vector<TidyProfile> &profiles, std::u16string_view name);

struct TidyOutput {
    bool ok = false;
    std::u16string text;  ///< the tidied document
    std::u16string error; ///< why there is no output
};

/// Cleans and repairs text with libtidy under profile and prints it. The
/// text's own line break is the default newline; encodings are always UTF-8
/// inside (the caller encodes the result).
TidyOutput tidyWithProfile(std::u16string_view text, const TidyProfile &profile);

} // namespace qx::engine::tools
