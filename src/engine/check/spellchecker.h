/*
 * The spelling check: the words of a text (of a page's text content when
 * it is markup) go to the editor's spelling callback, each distinct word
 * once; the words it does not accept become messages.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checker.h"

namespace qx::engine {

/// Checks the spelling of text; result.failed when there is no callback.
void checkSpelling(std::u16string_view text, const CheckOptions &options, CheckResult &result);

} // namespace qx::engine
