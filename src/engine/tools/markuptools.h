/*
 * The quick markup tools: tag case, attribute quoting and tag removal. Each
 * takes the whole document text and returns the new text; the case and
 * quoting tools change only what they are about, so every other character
 * (and, for the case tools, every position) stays as it was.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qx::engine::tools {

struct ToolText {
    std::u16string text;
    int32_t count = 0; ///< names changed, or attribute values quoted or changed
};

/// Gets a start-tag attribute that has a value (its name, its value without
/// quotes, and the quote: '"', '\'' or 0) and returns the new value, or
/// nothing to keep it.
using AttributeRewrite = std::function<std::optional<std::u16string>(std::u16string_view name,
                                                                      std::u16string_view value, char16_t quote)>;

/// A copy of text in which the values that rewrite replaces are replaced
/// (the quotes around them kept); count is the number replaced.
ToolText rewriteAttributeValues(std::u16string_view text, const AttributeRewrite &rewrite);

/// Tag names (start and end tags) in upper or lower case; only ASCII letters
/// change. Names inside svg and math elements keep their case.
ToolText changeTagCase(std::u16string_view text, bool upper);

/// Unquoted attribute values get quotes: double ones, single ones when the
/// value holds a double quote, double ones with &quot; when it holds both.
/// Values holding server code ("<?", "<%") and empty values are left alone.
ToolText quoteAttributeValues(std::u16string_view text);

/// The text without tags, comments, declarations, server blocks and the
/// contents of script and style elements.
ToolText removeTags(std::u16string_view text);

} // namespace qx::engine::tools
