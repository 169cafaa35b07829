/*
 * Absolute URLs of links: a link text resolved against a base that is a URL,
 * a POSIX absolute path or a Windows drive path (local paths become file
 * URLs). Pure text functions.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QUrl>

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

/// A base read once, for the many links of one document.
class LinkBase {
public:
    explicit LinkBase(std::u16string_view base);
    /// resolveLink(base, link).
    std::optional<std::u16string> resolve(std::u16string_view link) const;

private:
    /// A plain relative reference resolved on the base's text (RFC 3986 5.2), as QUrl would.
    std::optional<std::u16string> resolveByText(std::u16string_view ref) const;

    QUrl m_url;   ///< empty when the base is not usable
    bool m_file;  ///< a file URL: backslashes in links are path separators
    bool m_byText = false;  ///< the base has a path from "/": plain references resolve by text
    std::u16string m_prefix; ///< scheme and authority, as QUrl writes them ("file://")
    std::u16string m_path;   ///< from its "/"
    std::u16string m_query;  ///< with its "?", empty for none
};

} // namespace qx::engine
