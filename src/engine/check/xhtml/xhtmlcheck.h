/*
 * An XHTML document checked as the XML syntax of HTML: well-formed first
 * (the first fault is an error, and the document's tree is not checked
 * further), then, on the tree expat read, the same content models,
 * attribute rules and document rules as an HTML document, with names that
 * keep their case. The doctype is optional. An SVG document is read the
 * same way; its root must be SVG's "svg", and below it SVG's rules hold
 * until foreignObject (or desc, title) lets HTML in, as in inline SVG.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/foreign/foreigncontent.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5source.h"

#include <string_view>

namespace qx::engine {

/// The root element an XML document must have.
enum class XmlRoot {
    Html, ///< XHTML's "html"
    Svg,  ///< SVG's "svg": the document is a drawing
};

/// Adds the messages of the XML document source (the whole text, made of
/// text) whose root must be root to out. byteOrderMark as for
/// checkConformance(). foreign (may be null) receives where SVG and MathML
/// stand, as checkForeignContent() says.
void checkXhtml(const Html5Source &source, std::u16string_view text, std::u16string_view byteOrderMark, XmlRoot root,
    Html5Messages &out, CheckBudget *budget = nullptr, ForeignFindings *foreign = nullptr);

} // namespace qx::engine
