/*
 * Where an element may stand, beyond what the tree builder enforces: the
 * document metadata written inside the body (a "style" sheet whose rules
 * are not scoped, a "link" the body does not take, a "meta" that is no
 * microdata, "title" and "base"), elements whose place depends on their
 * parent's own place ("dt" and "dd" in a "div" outside a "dl", "option"
 * and "optgroup" outside a list of options), and elements that must not
 * stand inside another of a kind ("header" inside "footer", "main" inside
 * "article"...). Elements inside a template, and SVG's and MathML's own,
 * are left alone; the HTML they let in is not.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5messages.h"

#include <gumbo.h>

#include <string_view>

namespace qx::engine {

/// Adds the messages of misplaced elements below document, parsed from
/// bytes. Ends early once budget (may be null) is gone.
void checkPlacement(
    const GumboNode *document, std::string_view bytes, Html5Messages &out, CheckBudget *budget = nullptr);

} // namespace qx::engine
