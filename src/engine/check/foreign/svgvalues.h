/*
 * The values of SVG attributes with a grammar of their own: path data (a
 * path's "d"), and the presentation attributes ("fill", "font-weight"...),
 * which take their CSS property's values, a length there also as a bare
 * number of user units, and a value of SVG 1.1 that today's CSS dropped
 * (display="compact") is obsolete. An attribute whose property the CSS
 * grammar does not know, and "transform" with its own list syntax, are
 * left alone.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/css/cssvaluematcher.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// What is wrong with an attribute's value.
struct SvgValueFault {
    std::u16string why;    ///< empty when the value fits or is not checked
    bool obsolete = false; ///< the value only older standards (SVG 1.1) define: a warning, not an error
};

class SvgAttributeValues {
public:
    /// What is wrong with value (as the parser decoded it) for attribute, a presentation attribute when
    /// presentation. steps adds the work done, for the check's budget.
    SvgValueFault fault(std::string_view attribute, std::string_view value, bool presentation, size_t &steps);

private:
    SvgValueFault propertyFault(std::string_view property, std::u16string value, size_t &steps);

    CssValueMatcher css_;
};

} // namespace qx::engine
