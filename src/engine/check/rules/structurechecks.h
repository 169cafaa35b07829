/*
 * The engine's own checks of a page's markup where libtidy is wrong or
 * silent: ids compared exactly (any characters, case-sensitive), a second
 * "title" at its own place, and heading levels that skip.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/markupscanner.h"
#include "engine/check/messagesink.h"

namespace qx::engine {

/// Ends early once budget (may be null) is gone.
void checkStructure(const MarkupScan &scan, MessageSink &sink, CheckBudget *budget = nullptr);

} // namespace qx::engine
