/*
 * Attribute values with a microsyntax of their own: language tags (lang,
 * hreflang, srclang), numbers, boolean values, an area's coordinates, ARIA
 * roles and the typed values of aria-* attributes (exact tokens, token
 * sets, numbers), and references by id or by map name. Each check takes
 * the value as written (UTF-8) and answers with the reason it is wrong,
 * empty when it is fine.
 */
#pragma once

#include "engine/engineprivate.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qx::engine {

/// A language tag that is not well formed: why. The empty value is left to the caller.
std::u16string languageTagFault(std::string_view value);

/// A floating-point number as the HTML standard writes it ("-1.5e3"): why not.
std::u16string floatFault(std::string_view value);

/// Whether value suits a boolean attribute named name: empty, or the name in any case.
bool isBooleanValue(std::string_view name, std::string_view value);

/// The shape of an image map's area, by its "shape" attribute: a rectangle
/// when it has none; Unknown for a keyword the attribute does not take.
enum class AreaShape { Rectangle, Circle, Polygon, Default, Unknown };

/// The shape that a "shape" value (as written) names.
AreaShape areaShapeOf(std::string_view value);

/// The coordinates of an area of a shape other than Default and Unknown:
/// integers separated by commas, as many as the shape takes, a circle's
/// radius not negative and a rectangle's edges in order: why not.
std::u16string coordinatesFault(AreaShape shape, std::string_view value);

/// The value of a "role" attribute: the tokens that are no ARIA role, quoted
/// and separated by commas (empty when every token is one); known is set
/// when at least one token is a role.
std::u16string unknownRoles(std::string_view value, bool &known);

/// The first token of a "role" value that is an ARIA role (the one browsers
/// use), empty when there is none.
std::string_view firstRole(std::string_view value);

/// The attribute an ARIA role needs on its element ("aria-level" for
/// "heading"), empty when it needs none.
std::string_view attributeRoleNeeds(std::string_view role);

/// Whether value is one of the "|"-separated tokens of list, case and spaces as written.
bool isExactToken(std::string_view list, std::string_view value);

/// Whether value is a set of tokens separated by spaces, each of the
/// "|"-separated list before "||" at most once, or alone one of those after it.
bool isTokenSet(std::string_view list, std::string_view value);

/// Why value cannot be an element's id: it is empty or holds a space.
std::u16string idFault(std::string_view value);

/// An id reference, a list of them, or a map reference ("#name"): why the value cannot be one.
std::u16string idReferenceFault(std::string_view value);
std::u16string idReferencesFault(std::string_view value);
std::u16string hashNameFault(std::string_view value);

/// RDFa prefix mappings ("foaf: http://xmlns.com/foaf/0.1/", pairs separated by spaces): why the value is none.
std::u16string prefixMappingFault(std::string_view value);

/// Calls each(token) for the tokens of value separated by ASCII spaces.
template <typename Each> void forEachToken(std::string_view value, Each each)
{
    constexpr std::string_view kSpaces = " \t\n\f\r";
    for (size_t at = value.find_first_not_of(kSpaces); at != std::string_view::npos;) {
        const size_t end = std::min(value.find_first_of(kSpaces, at), value.size());
        each(value.substr(at, end - at));
        at = value.find_first_not_of(kSpaces, end);
    }
}

} // namespace qx::engine
