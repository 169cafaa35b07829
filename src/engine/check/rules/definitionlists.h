/*
 * The groups of a description list: a "dl" holds either groups written
 * straight in it or groups each wrapped in a "div" (never both), and a
 * group is one or more "dt" followed by one or more "dd". Text and other
 * elements may not stand between them. A term should not be given twice.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5source.h"

#include <gumbo.h>

namespace qx::engine {

/// Checks the children of the "dl" element dl (and of its "div" groups),
/// and that no term is given twice; source was made of text. False when a
/// placeholder of source stands among them: its run is text or an element
/// the groups' rules speak of, and only the whole text tells.
bool checkDefinitionList(const GumboNode *dl, const Html5Source &source, std::u16string_view text, Html5Messages &out);

} // namespace qx::engine
