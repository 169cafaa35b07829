/*
 * The anchors of a page: the ids of its elements and the names of its "a"
 * and "map" elements, which the fragment of a URL may name. One rule for a
 * page's own "#name" links and for the fragments of links to other pages.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/markupscanner.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

/// Calls found(value) for each anchor of the scanned markup, as written.
template <class Found>
void forEachAnchor(const MarkupScan &scan, Found &&found)
{
    using namespace std::literals;
    for (const ScannedTag &tag : scan.tags()) {
        if (tag.isEnd)
            continue;
        for (auto *a = scan.attributesBegin(tag), *end = scan.attributesEnd(tag); a != end; ++a) {
            const std::u16string_view name = scan.attributeName(*a);
            if (a->hasValue &&
                (equalsNoCase(name, u"id"sv) ||
                    (equalsNoCase(name, u"name"sv) &&
                        (equalsNoCase(scan.name(tag), u"a"sv) || equalsNoCase(scan.name(tag), u"map"sv)))))
                found(scan.attributeValue(*a));
        }
    }
}

/// Whether a decoded fragment names a place of a page whose anchors are
/// asked with has(text): the top (an empty fragment or "top") or an anchor.
template <class Has>
bool fragmentFound(std::u16string_view fragment, Has &&has)
{
    using namespace std::literals;
    return fragment.empty() || equalsNoCase(fragment, u"top"sv) || has(fragment);
}

/// The anchors of one page, kept small: a batch run holds those of every
/// page it checked while links to them may come.
class PageAnchors {
public:
    PageAnchors() = default;
    /// The anchors named (in any order, repeats allowed).
    explicit PageAnchors(std::vector<std::u16string_view> names);

    bool contains(std::u16string_view name) const;
    size_t size() const { return m_ends.size(); }

private:
    template <class Units>
    bool containsIn(const Units &all, std::u16string_view name) const;

    // The names sorted by their units and joined, as bytes while no unit of
    // any is above U+00FF (most ids), else as UTF-16; m_ends holds where
    // each ends.
    std::string m_narrow;
    std::u16string m_wide;
    std::vector<uint32_t> m_ends;
};

/// The anchors of a page's text.
PageAnchors pageAnchors(std::u16string_view text);

} // namespace qx::engine
