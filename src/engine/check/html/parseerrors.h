/*
 * The parse errors of the HTML standard's tokenizer and tree construction,
 * as gumbo meets them, turned into the engine's messages at the place each
 * one stands. Doctype faults stay libtidy's (it reports them already); rules
 * the standard has since dropped (double hyphens in comments) and faults
 * vnu does not report are left out.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5parser.h"

#include <string_view>

namespace qx::engine {

/// Adds the messages of parser's errors; utf8 is the text it parsed. Ends
/// early once budget (may be null) is gone.
void collectParseErrors(
    const Html5Parser &parser, std::string_view utf8, Html5Messages &out, CheckBudget *budget = nullptr);

} // namespace qx::engine
