/*
 * Checks an HTML, XHTML or SVG document: libtidy parses it once (UTF-8,
 * tab size 1) and its reports become messages; the parsed tree gives the
 * structure outline and element counts; the scanned markup gives the
 * links, element statistics and the embedded style sheets and scripts,
 * which the engine's own CSS and script checks look at.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/checker.h"

namespace qx::engine {

/// Checks text as HTML (kKindHtml) or extracts its links only (kKindLinksOnly).
/// Stops early, keeping what it found, once budget is exhausted.
void checkHtml(std::u16string_view text, const CheckOptions &options, CheckResult &result, CheckBudget &budget);

} // namespace qx::engine
