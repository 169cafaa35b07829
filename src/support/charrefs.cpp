/*
 * Lookups in the generated named-reference tables.
 */
#include "support/charrefs.h"

#include <algorithm>

using namespace charrefs_detail;

// Finds named character references by binary search and tests a text for a leading legacy name by
// linear scan; both only read constant tables.
const char16_t *lookupNamedCharacterReference(std::u16string_view name)
{
    const NamedCharacterReference *first = namedReferences;
    const NamedCharacterReference *last = namedReferences + namedReferenceCount;
    // The search relies on the table being sorted by UTF-16 unit. It stops at the first name not
    // less than the wanted one, hence the equality check afterwards.
    const auto *it = std::lower_bound(first, last, name, [](const NamedCharacterReference &e, std::u16string_view n) {
        return std::u16string_view(e.name) < n;
    });
    if (it == last || std::u16string_view(it->name) != name)
        return nullptr;
    return it->value;
}

const char16_t *lookupNamedCharacterReference(const char16_t *name)
{
    // A string_view must not be built from a null pointer.
    if (!name)
        return nullptr;
    return lookupNamedCharacterReference(std::u16string_view(name));
}

bool startsWithLegacyReferenceName(std::u16string_view text)
{
    // Only met at an '&' followed by letters; 106 short names scan quickly.
    const char16_t *const *first = legacyReferenceNames;
    const char16_t *const *last = legacyReferenceNames + legacyReferenceNameCount;
    return std::any_of(first, last, [text](const char16_t *name) {
        // substr clamps to the text's end, so am does not match a name amp, while ampx does.
        return text.substr(0, std::char_traits<char16_t>::length(name)) == name;
    });
}
