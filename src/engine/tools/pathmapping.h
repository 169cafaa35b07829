/*
 * Path mapping: local folders that a web server serves under a URL, so that
 * a local document can be shown and linked as the server would deliver it.
 * A mapping's folder is also the root folder ("/") of the documents in it.
 * Pure text functions; the mappings are stored by the engine's settings.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/tools/markuptools.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine::tools {

struct PathMapping {
    std::u16string folder; ///< local folder (POSIX, or a Windows path from a stored list)
    std::u16string url;    ///< the URL it is served under

    bool operator==(const PathMapping &) const = default;
};

/// Stored form: one mapping per line, folder and URL separated by a tab.
/// Lines without both parts are skipped.
std::vector<PathMapping> parsePathMappings(std::u16string_view text);
std::u16string pathMappingsText(const std::vector<PathMapping> &mappings);
/// Whether a folder or URL survives the stored form: it holds no tab or line break.
bool fitsPathMappingsText(std::u16string_view part);

/// The URL of a local path (or "file:" URL) under the mapping with the longest
/// matching folder; nullopt when no mapping holds it.
std::optional<std::u16string> mappedUrl(const std::vector<PathMapping> &mappings, std::u16string_view path);
/// The root folder of a local path: the folder of the mapping that holds it.
std::optional<std::u16string> rootFolder(const std::vector<PathMapping> &mappings, std::u16string_view path);

/// Rewrites the internal links of a document (relative and root-relative
/// links of link attributes) to the mapped URLs of their targets. Links the
/// mappings do not cover stay as they are. count = links rewritten.
ToolText mapInternalLinks(std::u16string_view text, std::u16string_view documentPath,
                          const std::vector<PathMapping> &mappings);

} // namespace qx::engine::tools
