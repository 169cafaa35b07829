/*
 * Server code inside a page: PHP ("<?php ... ?>", "<?= ... ?>", short
 * "<? ... ?>") and ASP/JSP ("<% ... %>") blocks. The HTML standard's parser
 * reads them as bogus comments and stray "<", so a server page is checked
 * with its blocks blanked out: every unit of a block becomes a space, line
 * breaks stay, and every message keeps its place.
 */
#pragma once

#include "engine/engineprivate.h"

#include <optional>
#include <string>
#include <string_view>

namespace qx::engine {

/// The text with its server blocks blanked; nullopt when it has none. An
/// unclosed "<?php" block runs to the end of the text; any other opening
/// without its end is not a block. "<?xml" is not server code.
std::optional<std::u16string> blankServerBlocks(std::u16string_view text);

} // namespace qx::engine
