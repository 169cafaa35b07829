/*
 * Resolves references by id after they have been collected. The add methods only append to lists;
 * check() then sorts the elements by id, looks up each reference and reports those without a
 * fitting target. One table ties together a rule's word, the kind of target and the message. The
 * element lookups are binary searches, so they hold only once check() has sorted elements_.
 */
#include "engine/check/rules/idreferences.h"

#include "engine/check/textmap.h"

#include <algorithm>

namespace qx::engine {

namespace {

struct TargetRow {
    std::string_view word;
    IdTarget target;
    OwnMessage message; ///< its text takes the element, the id and the attribute
};

// The last row doubles as the fallback of rowOf(), so the "*" row has to stay at the end.
constexpr TargetRow kTargets[] = {
    {"labelable", LabelableElement, OwnMessage::LabelForNoControl},
    {"datalist", DatalistElement, OwnMessage::ListNoDatalist},
    {"form", FormElement, OwnMessage::FormNoForm},
    {"th", HeaderCellElement, OwnMessage::HeadersNoHeaderCell},
    {"map", MapElement, OwnMessage::UsemapNoMap},
    {"*", AnyElement, OwnMessage::IdReferenceNoElement},
};

const TargetRow &rowOf(IdTarget target)
{
    for (const TargetRow &row : kTargets)
        if (row.target == target)
            return row;
    return kTargets[std::size(kTargets) - 1];
}

bool byId(const auto &a, const auto &b)
{
    return a.id < b.id;
}

} // namespace

IdTarget idTargetOf(std::string_view word)
{
    for (const TargetRow &row : kTargets)
        if (row.word == word)
            return row.target;
    return AnyElement;
}

void IdReferences::addElement(std::string_view id, unsigned kinds, const void *table)
{
    elements_.push_back({id, kinds, table});
}

void IdReferences::addReference(IdTarget target, std::string_view id, const void *table, size_t byteOffset,
    size_t byteSpan, std::string_view attribute, std::string_view element)
{
    references_.push_back({id, table, byteOffset, byteSpan, attribute, element, target});
}

// Any element with the id will do: of two with one id, the duplicate is its own fault.
bool IdReferences::resolves(const Reference &reference) const
{
    // Map names are kept apart from ids and are never sorted, hence the linear search.
    if (reference.target == MapElement)
        return std::find(mapNames_.begin(), mapNames_.end(), reference.id) != mapNames_.end();
    // The probe needs only its id, as byId compares nothing else.
    const auto [first, last] = std::equal_range(elements_.begin(), elements_.end(), Element{reference.id, 0, nullptr},
        byId<Element, Element>);
    return std::any_of(first, last, [&](const Element &e) {
        if (reference.target == AnyElement)
            return true;
        // Kinds are bits: kinds 3 meets target 1 or 2, but not 4. AnyElement is 0 and would fail
        // this test, hence its own branch above.
        return (e.kinds & reference.target) && (reference.target != HeaderCellElement || e.table == reference.table);
    });
}

bool IdReferences::namesSomething(const Reference &reference) const
{
    return std::binary_search(elements_.begin(), elements_.end(), Element{reference.id, 0, nullptr},
        byId<Element, Element>);
}

bool IdReferences::check(Html5Messages &out, bool hiddenElements)
{
    if (references_.empty())
        return true;
    // Both lookups below rely on this order.
    std::sort(elements_.begin(), elements_.end(), byId<Element, Element>);
    // Placeholders stand for phrasing elements only, never a target of a
    // kind; an element of any kind could be among them.
    if (hiddenElements && std::any_of(references_.begin(), references_.end(), [&](const Reference &r) {
            return r.target == AnyElement && !namesSomething(r);
        }))
        return false;
    // Nothing has been added to out before this point, so a false return leaves it untouched.
    for (const Reference &reference : references_) {
        if (resolves(reference))
            continue;
        out.add(rowOf(reference.target).message, reference.byteOffset, reference.byteSpan,
            utf8ToUtf16(reference.element), utf8ToUtf16(reference.id), utf8ToUtf16(reference.attribute));
    }
    return true;
}

} // namespace qx::engine
