/*
 * The values of SVG attributes with a grammar of their own: path data (a
 * path's "d"), and the presentation attributes ("fill", "font-weight"...),
 * which take their CSS property's values, a length there also as a bare
 * number of user units. An attribute whose property the CSS grammar does
 * not know, and "transform" with its own list syntax, are left alone.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/css/cssvaluematcher.h"

#include <string>
#include <string_view>

namespace qx::engine {

class SvgAttributeValues {
public:
    /// Why value (as the parser decoded it) does not fit attribute, a presentation attribute when
    /// presentation; empty when it fits or is not checked. steps adds the work done, for the check's budget.
    std::u16string fault(std::string_view attribute, std::string_view value, bool presentation, size_t &steps);

private:
    std::u16string propertyFault(std::string_view property, std::u16string value, size_t &steps);

    CssValueMatcher css_;
};

} // namespace qx::engine
