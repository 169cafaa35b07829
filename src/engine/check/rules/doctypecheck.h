/*
 * A page that declares an older document type (HTML 2.0 to 4.01, XHTML 1.0
 * and 1.1) by its public identifier is held against that type's DTD, as a
 * validating parser would hold it: an element the DTD does not declare, an
 * attribute it does not declare for the element, and a #REQUIRED attribute
 * left out are errors. The declarations come from the W3C's DTDs
 * (doctype_table.inc, made by gen_doctype_table.py); content models are
 * libtidy's to check.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/messagesink.h"

#include <string_view>

namespace qx::engine {

struct DeclaredDoctype;

/// The document type the page's doctype names by a public identifier the
/// table knows, or null (no doctype, HTML5's, or one the table lacks).
const DeclaredDoctype *declaredDoctype(std::u16string_view text);

/// Adds the faults of each start tag of scan against doctype. Stops once budget (may be null) is gone.
void checkDeclarations(const MarkupScan &scan, const DeclaredDoctype &doctype, MessageSink &sink,
    CheckBudget *budget = nullptr);

/// Whether doctype declares the element, and the attribute on it when attribute is not empty
/// (names as libtidy gives them).
bool doctypeDeclares(const DeclaredDoctype &doctype, std::string_view element, std::string_view attribute = {});

} // namespace qx::engine
