/*
 * ARIA beside the elements' own semantics (aria_table.inc): which role a
 * "role" attribute may give an element and which it repeats, the roles that
 * need a context role around them, the elements that may not be named by
 * "aria-label", and the "aria-*" attributes that say again, or otherwise,
 * what a native attribute says.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"

#include <gumbo.h>

#include <string_view>
#include <vector>

namespace qx::engine {

/// One open HTML element as the ARIA rules see it.
struct AriaElement {
    const GumboNode *node = nullptr;
    std::string_view name;     ///< lower case; empty for an element the rules do not know
    std::string_view role;     ///< the "role" attribute's first ARIA role, else the implicit role
    bool explicitRole = false; ///< role comes from a "role" attribute
    const void *row = nullptr; ///< the element's row of aria_table.inc, null when none
};

class AriaRules {
public:
    explicit AriaRules(Html5Messages &out)
        : out_(out)
    {
    }

    /// What the rules know of element (an HTML element named name) under
    /// the open elements (the document's root first).
    static AriaElement describe(const GumboNode *element, std::string_view name, const std::vector<AriaElement> &open);
    /// Checks the last of open, which describe() made, under the others.
    void check(const std::vector<AriaElement> &open);

private:
    void checkRole(const std::vector<AriaElement> &open);
    bool roleFitsPlace(const std::vector<AriaElement> &open);
    void checkContext(const std::vector<AriaElement> &open);
    void checkAttributes(const AriaElement &element);

    Html5Messages &out_;
};

} // namespace qx::engine
