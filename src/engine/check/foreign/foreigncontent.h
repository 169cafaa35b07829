/*
 * Inline SVG and MathML, checked by their own rules on the tree the HTML
 * standard's parser (or the XHTML reader) built. Inside an svg or math
 * element no HTML rule applies until an integration point (foreignObject,
 * desc and title, annotation-xml with an HTML encoding, a MathML token
 * element) starts HTML again, where the parser puts elements back in the
 * HTML namespace. SVG elements are checked by the SVG definitions
 * (svg_table.inc): an unknown element, a child its parent does not take
 * (and a second transfer function for one channel), an attribute the
 * element does not take (in XML, one of another namespace is not SVG's
 * to judge), a required attribute left out, text in an
 * element that takes none, a value its grammar does not take
 * (svgvalues.h). MathML elements by
 * mathml_table.inc: an unknown element or attribute. The walk also says
 * where foreign content stands in the text, so that libtidy's reports on
 * it are left out, and hands on the contents of SVG style and script
 * elements as the parser decoded them.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checkbudget.h"
#include "engine/check/html/html5messages.h"
#include "engine/check/html/html5source.h"

#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::engine {

/// The contents of an SVG style or script element, decoded as the parser
/// reads foreign content (character references, CDATA sections).
struct ForeignText {
    bool script = false;
    std::u16string type;           ///< the "type" attribute, as written
    std::u16string text;           ///< decoded
    std::vector<uint32_t> sources; ///< per unit of text, its offset in the document's text
};

/// What the walk found beside its messages.
struct ForeignFindings {
    /// Stretches [first, second) of the document's text that foreign content
    /// holds, without the HTML inside it; sorted.
    std::vector<std::pair<size_t, size_t>> ranges;
    /// Stretches of the outermost svg and math elements, the HTML inside
    /// them included (libtidy reads all of it as foreign); sorted.
    std::vector<std::pair<size_t, size_t>> roots;
    std::vector<ForeignText> texts;

    /// True when the text's offset stands in foreign content.
    bool holds(size_t offset) const { return within(ranges, offset); }
    /// True when the text's offset stands inside an svg or math element.
    bool inRoot(size_t offset) const { return within(roots, offset); }

private:
    static bool within(const std::vector<std::pair<size_t, size_t>> &stretches, size_t offset);
};

/// The attributes every MathML element takes beside those of its row in
/// mathml_table.inc, separated by spaces.
std::string_view mathGlobalAttributes();

/// Checks the SVG and MathML elements below document, parsed from source
/// (xml: read as XML, where names keep their case), and fills found. The
/// walk ends early once budget (may be null) is gone.
void checkForeignContent(const GumboNode *document, const Html5Source &source, bool xml, Html5Messages &out,
    ForeignFindings &found, CheckBudget *budget = nullptr);

} // namespace qx::engine
