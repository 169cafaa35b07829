/*
 * References by id that must name an element of the right kind: a label's
 * "for" a form control, an input's "list" a datalist, a control's "form" a
 * form, a cell's "headers" a header cell of its own table, an image's
 * "usemap" a map by its name, "aria-activedescendant" any element. The walk
 * notes the elements with an id and the references as it meets them (views
 * into the parser's tree, which outlives the check); check() resolves them
 * once the whole tree is seen, as a reference may point forward.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/html5messages.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qx::engine {

/// What a reference must name; the element kinds as bits.
enum IdTarget : uint8_t {
    AnyElement = 0,
    LabelableElement = 1,
    DatalistElement = 2,
    FormElement = 4,
    HeaderCellElement = 8,
    MapElement = 16,
};

/// The target a rule's word names ("labelable", "datalist", "form", "th",
/// "map"); any other word: any element.
IdTarget idTargetOf(std::string_view word);

class IdReferences {
public:
    /// An element with an id: its kinds, and for a header cell its table.
    void addElement(std::string_view id, unsigned kinds, const void *table);
    /// A "map" element's name.
    void addMapName(std::string_view name) { mapNames_.push_back(name); }
    /// One id (or map name) that an attribute of an element names.
    void addReference(IdTarget target, std::string_view id, const void *table, size_t byteOffset, size_t byteSpan,
        std::string_view attribute, std::string_view element);

    /// Reports the references that name no element of their kind. False,
    /// reporting nothing, when one names no element at all and elements
    /// whose ids the parse did not see (placeholders) could hold it.
    bool check(Html5Messages &out, bool hiddenElements);

private:
    struct Element {
        std::string_view id;
        unsigned kinds;
        const void *table;
    };
    struct Reference {
        std::string_view id;
        const void *table;
        size_t byteOffset, byteSpan;
        std::string_view attribute, element;
        IdTarget target;
    };
    bool resolves(const Reference &reference) const;
    bool namesSomething(const Reference &reference) const;

    std::vector<Element> elements_;
    std::vector<std::string_view> mapNames_;
    std::vector<Reference> references_;
};

} // namespace qx::engine
