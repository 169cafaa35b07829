/*
 * The names the engine knows for the editor's lookups: CSS properties,
 * HTML elements (and whether they take an end tag), functions and other
 * names written before a colon. Matching ignores ASCII case. The CSS
 * properties are those of the value grammar (with the descriptors of
 * at-rules), so that every property whose value is checked is known.
 */
#include "engine/check/checker.h"
#include "engine/check/css/cssvaluegrammar.h"
#include "engine/check/html/markupscanner.h"

#include <unordered_map>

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
