/*
 * The names the engine knows for the editor's lookups: CSS properties,
 * HTML elements (and whether they take an end tag), functions and other
 * names written before a colon. Matching ignores ASCII case. The CSS
 * properties are those of the value grammar (with the descriptors of
 * at-rules), so that every property whose value is checked is known.
 *
 * The editor's highlighter takes whole lists of the names (knownNames):
 * those of the tables the checks read, so that a name the checks know is
 * never drawn as unknown, and one added to a table reaches the editor too.
 */
#include "engine/check/checker.h"
#include "engine/check/css/cssvaluegrammar.h"
#include "engine/check/foreign/foreigncontent.h"
#include "engine/check/html/markupscanner.h"
#include "engine/check/tidy/tidyinternals.h"
#include "engine/check/values/attributesyntax.h"

#include "engine_ids.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx::engine {

namespace {

struct NamedRow {
    const char16_t *name;
    const char16_t *description;
};

struct ElementRow {
    const char16_t *name;
    bool endTag;
    const char16_t *description;
};

constexpr NamedRow kCssDescriptions[] = {
#include "engine/check/css/css_properties.inc"
};

constexpr ElementRow kHtmlElements[] = {
#include "engine/check/html_elements.inc"
};

constexpr NamedRow kFunctions[] = {
#include "engine/check/functions.inc"
};

// Names written before a colon that are not CSS properties: URL schemes and namespace prefixes.
constexpr const char16_t *kColonNames[] = {u"about", u"blob", u"callto", u"chrome", u"data", u"file", u"ftp", u"geo",
    u"gopher", u"http", u"https", u"im", u"irc", u"ircs", u"javascript", u"ldap", u"magnet", u"mailto", u"mms", u"news",
    u"nntp", u"sip", u"sips", u"skype", u"sms", u"ssh", u"tel", u"telnet", u"urn", u"webcal", u"ws", u"wss", u"xmpp",
    u"xml", u"xmlns", u"xlink", u"svg", u"math"};

// The tables of the checks, read here for their names only.
#define QX_ANCESTOR(element, ancestor)
#define QX_DESCENDANTS(element, category)
#define QX_ELEMENT(name, categories, content, parents, required, obsolete) std::string_view(name),
#define QX_ATTRIBUTE(element, name, syntax, values, obsolete)
constexpr std::string_view kHtml5Elements[] = {
#include "engine/check/rules/html5_table.inc"
};
#undef QX_ELEMENT
#undef QX_ATTRIBUTE
#define QX_ELEMENT(name, categories, content, parents, required, obsolete)
#define QX_ATTRIBUTE(element, name, syntax, values, obsolete) std::string_view(name),
constexpr std::string_view kHtml5Attributes[] = {
#include "engine/check/rules/html5_table.inc"
#include "engine/check/rules/microsyntax_table.inc"
#include "engine/check/rules/valuesyntax_table.inc"
};
#undef QX_ELEMENT
#undef QX_ATTRIBUTE
#undef QX_ANCESTOR
#undef QX_DESCENDANTS

// The elements and attribute sets the older document types declare.
#define QX_DOCTYPE(publicId, name, xml)
#define QX_ALIAS(alias, publicId)
#define QX_ATTRIBUTE_SET(index, names)
#define QX_DECLARED(element, set) std::string_view(element),
constexpr std::string_view kDeclaredElements[] = {
#include "engine/check/rules/doctype_table.inc"
};
#undef QX_ATTRIBUTE_SET
#undef QX_DECLARED
#define QX_ATTRIBUTE_SET(index, names) std::string_view(names),
#define QX_DECLARED(element, set)
constexpr std::string_view kDeclaredAttributeSets[] = {
#include "engine/check/rules/doctype_table.inc"
};
#undef QX_ATTRIBUTE_SET
#undef QX_DECLARED
#undef QX_DOCTYPE
#undef QX_ALIAS

#define QX_SVG_GROUP(id, attributes) std::string_view(attributes),
#define QX_SVG_ELEMENT(name, content, children, groups, attributes, required) std::string_view(attributes),
constexpr std::string_view kSvgAttributes[] = {
#include "engine/check/foreign/svg_table.inc"
};
#undef QX_SVG_GROUP
#undef QX_SVG_ELEMENT
#define QX_SVG_GROUP(id, attributes)
#define QX_SVG_ELEMENT(name, content, children, groups, attributes, required) std::string_view(name),
constexpr std::string_view kSvgElements[] = {
#include "engine/check/foreign/svg_table.inc"
};
#undef QX_SVG_GROUP
#undef QX_SVG_ELEMENT

#define QX_MATH_ELEMENT(name, attributes) std::string_view(name),
constexpr std::string_view kMathElements[] = {
#include "engine/check/foreign/mathml_table.inc"
};
#undef QX_MATH_ELEMENT
#define QX_MATH_ELEMENT(name, attributes) std::string_view(attributes),
constexpr std::string_view kMathAttributes[] = {
#include "engine/check/foreign/mathml_table.inc"
};
#undef QX_MATH_ELEMENT

// Custom data attributes take any name after "data-"; the CSS check lets
// every name that begins with "-" pass (vendor prefixes, custom properties).
constexpr std::string_view kDataAttributes = "data-*";
constexpr std::string_view kDashedCssNames = "-*";

/// Calls take with each word of lists, the words separated by spaces.
template <typename Lists, typename Take> void forEachWord(const Lists &lists, Take take)
{
    for (std::string_view list : lists)
        forEachToken(list, take);
}

using Names = std::vector<std::string_view>;

template <typename Lists> void addWords(Names &names, const Lists &lists)
{
    forEachWord(lists, [&names](std::string_view word) {
        if (word.starts_with('!'))
            word.remove_prefix(1); // a required attribute of a document type
        names.push_back(word);
    });
}

bool lessNoCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

std::u16string joined(Names names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::u16string out;
    for (const std::string_view name : names) {
        if (!out.empty())
            out += u' ';
        out.append(name.begin(), name.end()); // the tables' names are ASCII
    }
    return out;
}

std::u16string elementNames()
{
    std::vector<std::string> html; // kHtmlElements' names in 8 bits
    html.reserve(std::size(kHtmlElements));
    for (const ElementRow &row : kHtmlElements)
        html.emplace_back(row.name, row.name + std::char_traits<char16_t>::length(row.name)); // ASCII
    Names names(html.begin(), html.end());
    addWords(names, kHtml5Elements);
    addWords(names, kDeclaredElements);
    addWords(names, kSvgElements);
    addWords(names, kMathElements);
    return joined(std::move(names));
}

std::u16string attributeNames()
{
    Names names;
    addWords(names, kHtml5Attributes);
    addWords(names, kDeclaredAttributeSets);
    addWords(names, kSvgAttributes);
    addWords(names, kMathAttributes);
    addWords(names, std::initializer_list<std::string_view>{mathGlobalAttributes(), kDataAttributes});
    qxTidyStandardAttributes([](const char *name, void *context) { static_cast<Names *>(context)->push_back(name); },
        &names); // libtidy's names stay where they are for the process
    return joined(std::move(names));
}

std::u16string cssNames()
{
    Names names = CssGrammar::names();
    names.push_back(kDashedCssNames);
    return joined(std::move(names));
}

/// A lookup from lower-case name to a table row.
template <typename Row, size_t N> const std::unordered_map<std::u16string, const Row *> &indexOf(const Row (&rows)[N])
{
    static const std::unordered_map<std::u16string, const Row *> index = [&] {
        std::unordered_map<std::u16string, const Row *> map;
        map.reserve(N);
        for (const Row &row : rows)
            map.emplace(lowerAscii(row.name), &row);
        return map;
    }();
    return index;
}

template <typename Row, size_t N> const Row *find(const Row (&rows)[N], std::u16string_view name)
{
    const auto &index = indexOf(rows);
    const auto it = index.find(lowerAscii(name));
    return it == index.end() ? nullptr : it->second;
}

} // namespace

bool isKnownCssProperty(std::u16string_view name)
{
    return CssGrammar::instance().knowsName(lowerAscii(name));
}

bool isKnownHtmlElement(std::u16string_view name)
{
    return find(kHtmlElements, name) != nullptr;
}

bool elementTakesEndTag(std::u16string_view name)
{
    const ElementRow *row = find(kHtmlElements, name);
    return row ? row->endTag : !name.empty(); // unknown (custom) elements need an end tag
}

bool isKnownFunction(std::u16string_view name)
{
    return find(kFunctions, name) != nullptr;
}

bool isKnownColonName(std::u16string_view name)
{
    for (const char16_t *known : kColonNames)
        if (equalsNoCase(known, name))
            return true;
    return false;
}

std::optional<std::u16string> knownNames(int32_t kind)
{
    switch (kind) {
    case id::kKnownElements: {
        static const std::u16string names = elementNames();
        return names;
    }
    case id::kKnownAttributes: {
        static const std::u16string names = attributeNames();
        return names;
    }
    case id::kKnownCssProperties: {
        static const std::u16string names = cssNames();
        return names;
    }
    default:
        return std::nullopt;
    }
}

std::string_view foreignMixedCase(std::string_view name)
{
    // Sorted by the names lowered, so that a lookup compares without a copy.
    static const std::vector<std::string_view> mixed = [] {
        std::vector<std::string_view> names;
        const auto add = [&names](std::string_view word) {
            if (std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
                names.push_back(word);
        };
        forEachWord(kSvgElements, add);
        forEachWord(kSvgAttributes, add);
        forEachWord(kMathAttributes, add);
        std::sort(names.begin(), names.end(), lessNoCase);
        names.erase(std::unique(names.begin(), names.end(),
            [](std::string_view a, std::string_view b) { return equalsNoCase(a, b); }), names.end());
        return names;
    }();
    const auto it = std::lower_bound(mixed.begin(), mixed.end(), name, lessNoCase);
    return it != mixed.end() && equalsNoCase(*it, name) ? *it : std::string_view();
}

std::u16string describeCssProperty(std::u16string_view name)
{
    const NamedRow *row = find(kCssDescriptions, name);
    return row ? row->description : u"";
}

std::u16string describeHtmlElement(std::u16string_view name)
{
    const ElementRow *row = find(kHtmlElements, name);
    return row ? row->description : u"";
}

std::u16string describeFunction(std::u16string_view name)
{
    const NamedRow *row = find(kFunctions, name);
    return row ? row->description : u"";
}

} // namespace qx::engine
