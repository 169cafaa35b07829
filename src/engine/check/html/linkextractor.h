/*
 * Finds the links of a document in its scanned markup: one CheckLink per
 * URL-valued attribute (a href, img src, link href, script src, ...), with
 * the value as written, the place of the value, the kind flags the link
 * check tests, the declared media type, and for "#name" links whether the
 * target exists in the document. Also reads base href, title and meta
 * description.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checker.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/textmap.h"

namespace qx::engine {

/// Appends the links of scan to result.links and fills baseHref, title and
/// metaDescription; ends early once budget (may be null) is gone.
void extractLinks(const MarkupScan &scan, const TextMap &map, CheckResult &result, CheckBudget *budget = nullptr);

} // namespace qx::engine
