/*
 * Parse errors of the HTML standard that gumbo passes over without a word
 * but leaves visible in the tree it built: an end tag written with
 * attributes, and text that stood inside a table and that the tree builder
 * moved out in front of it (foster parenting). Elements moved that way are
 * gumbo's own parse errors already ("Start tag seen in table").
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5messages.h"

#include <gumbo.h>

#include <string_view>

namespace qx::engine {

/// Adds the messages of those errors below document, parsed from bytes.
/// Ends early once budget (may be null) is gone.
void collectTreeParseErrors(
    const GumboNode *document, std::string_view bytes, Html5Messages &out, CheckBudget *budget = nullptr);

} // namespace qx::engine
