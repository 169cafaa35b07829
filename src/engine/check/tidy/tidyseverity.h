/*
 * What the engine makes of each libtidy report: libtidy grades its reports by
 * what it repaired, the engine by the HTML standard's conformance rules. A
 * conformance error is an error, what is valid but questionable a warning,
 * and a note about a repair or a clean-up that describes no fault is not
 * reported. HTML 4.01 and XHTML 1.x documents follow their own document
 * type's rules where these differ. The texts say what is wrong, not what
 * libtidy did about it.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>

namespace qx::engine {

/// Parser: an error that the HTML standard's parser reports in HTML5
/// documents (libtidy's own parse places it wrongly or reports what is no
/// fault there); an error from libtidy where that parser does not run.
enum class TidySeverity : uint8_t { Error, Warning, Dropped, Parser };

struct TidyReportRule {
    const char *key;
    TidySeverity html5;  ///< for HTML5 documents (and documents without a doctype)
    TidySeverity legacy; ///< for HTML 4.01, XHTML 1.x and older documents
    /// Own text with %1, %2, %3 for libtidy's text arguments (element names
    /// without "<", "/" and ">"); null keeps libtidy's text.
    const char16_t *text;
};

/// The rule of a libtidy report key, or null for a key the table does not know.
const TidyReportRule *tidyReportRule(const char *key);

/// Every rule, for tests.
const TidyReportRule *tidyReportRulesBegin();
const TidyReportRule *tidyReportRulesEnd();

} // namespace qx::engine
