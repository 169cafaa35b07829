/*
 * Rules over the tree the HTML standard's parser built that need more than
 * an element and its parent: the groups of a description list, the ARIA
 * roles and states beside the elements' own semantics (ariarules.h), what
 * a label of a form control may not carry, and the warnings a valid page
 * may still earn (headings, sections without one, the document's language,
 * "type" attributes that are not needed).
 * Elements inside a template or foreign content are left alone.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5source.h"

#include <gumbo.h>

#include <string_view>

namespace qx::engine {

/// Adds the messages of these rules below document, parsed from source,
/// which was made of text. False when a placeholder of source stood where
/// its run could change what the rules say (the messages are then
/// incomplete). Ends early once budget (may be null) is gone.
bool checkDocumentRules(const GumboNode *document, const Html5Source &source, std::u16string_view text,
    Html5Messages &out, CheckBudget *budget = nullptr);

} // namespace qx::engine
