/*
 * An XHTML document checked as the XML syntax of HTML: well-formed first
 * (the first fault is an error, and the document's tree is not checked
 * further), then, on the tree expat read, the same content models,
 * attribute rules and document rules as an HTML document, with names that
 * keep their case. The doctype is optional.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/foreign/foreigncontent.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5source.h"

#include <string_view>

namespace qx::engine {

/// Adds the messages of the XHTML document source (the whole text, made of
/// text) to out. byteOrderMark as for checkConformance(). foreign (may be
/// null) receives where SVG and MathML stand, as checkForeignContent() says.
void checkXhtml(const Html5Source &source, std::u16string_view text, std::u16string_view byteOrderMark,
    Html5Messages &out, CheckBudget *budget = nullptr, ForeignFindings *foreign = nullptr);

} // namespace qx::engine
