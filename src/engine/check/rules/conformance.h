/*
 * Conformance beyond parsing, on the tree the HTML standard's parser built:
 * content models (flow content inside phrasing content, interactive content
 * inside interactive content, the children a list may hold), permitted
 * parents, attribute value syntaxes (with language tags and ARIA values,
 * microsyntax_table.inc), references by id, required attributes and obsolete
 * elements and attributes, and the character encoding declaration (where a
 * "meta charset" may stand, what it may say, a byte-order mark that
 * disagrees with it). The rules are data (html5_table.inc). Elements
 * the table does not know (custom elements, SVG, MathML) are left alone.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5source.h"

#include <gumbo.h>

#include <string_view>

namespace qx::engine {

/// Checks the elements below document, parsed from source. byteOrderMark
/// names the encoding of the byte-order mark the document was read with
/// ("UTF-8", "UTF-16LE", "UTF-16BE"), empty without one. False when a
/// placeholder of source stood where its run could have had a message
/// (the messages are then incomplete). The walk ends early once budget
/// (may be null) is gone.
bool checkConformance(const GumboNode *document, const Html5Source &source, std::u16string_view byteOrderMark,
    Html5Messages &out, CheckBudget *budget = nullptr);

/// True when the table has a rule for the attribute on the element (lower-case names).
bool attributeHasRule(std::string_view element, std::string_view attribute);

/// True when the table's checks report the fault a libtidy report key names
/// for this element and attribute, so that libtidy's report is left out.
bool conformanceReports(std::string_view tidyKey, std::string_view element, std::string_view attribute);

} // namespace qx::engine
