/*
 * The selectors of a style rule, read as far as authors get them wrong:
 * pseudo-classes and pseudo-elements no standard names (":hovr",
 * "::befor", ":selection" with one colon), combinators with nothing between
 * them, empty selectors in a list, and :nth-*() arguments that are not
 * An+B ("2n+"). A rule with such a selector is
 * dropped by the browser; inside :is() and :where() only that selector is.
 * Vendors' own pseudo names ("::-webkit-scrollbar") are let through, and
 * so is what an escape makes part of a name (".sm\:flex").
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

struct SelectorFault {
    enum Kind { None, UnknownPseudo, Structure };
    Kind kind = None;
    size_t at = 0;     ///< in the selector text
    size_t length = 0; ///< of the pseudo name with its colons, or of what is quoted
    std::u16string why; ///< Structure: what is wrong
};

/// The first fault of the selector list selector. relative: a nested rule's
/// selectors, which may begin with a combinator.
SelectorFault selectorFault(std::u16string_view selector, bool relative);

} // namespace qx::engine
