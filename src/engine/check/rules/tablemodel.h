/*
 * The HTML table model: a table's cells laid on its grid of slots as the
 * standard's table processing model lays them. Its errors are a cell that
 * covers a slot an earlier cell covers, a cell that spans rows past the end
 * of its row group, and a row or a column in which no cell begins. Rows of
 * another width than the table's first row earn a warning (tables whose
 * columns "col" elements give are measured by those).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"

#include <gumbo.h>

namespace qx::engine {

/// Checks the grid of an HTML "table" element.
void checkTableModel(const GumboNode &table, Html5Messages &out);

} // namespace qx::engine
