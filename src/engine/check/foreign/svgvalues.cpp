#include "engine/check/foreign/svgvalues.h"

#include "engine/check/textmap.h"
#include "engine/check/values/pathdata.h"
#include "engine/check/values/valuetext.h"

#include <algorithm>
#include <vector>

namespace qx::engine {

namespace {

// More lengths without a unit than this in one value, and the rest of it is not checked.
constexpr size_t kMostBareLengths = 32;

// Presentation attributes whose value is not their property's CSS: a transform list of SVG's own, and SVG
// 1.1's glyph orientations, whose angles the attributes write as bare numbers.
constexpr std::string_view kOwnSyntax[] = {"transform", "glyph-orientation-horizontal", "glyph-orientation-vertical"};

std::u16string reason(CssValueFault fault, std::u16string_view property, std::u16string_view token)
{
    switch (fault) {
    case CssValueFault::UnknownKeyword:
        return u"The CSS property " + quotedText(property) + u" takes no keyword " + quotedText(token) + u".";
    case CssValueFault::TooMany:
        return u"A value of the CSS property " + quotedText(property) + u" ends before " + quotedText(token) + u".";
    case CssValueFault::BadColour:
        return quotedText(token) + u" is not a valid colour.";
    case CssValueFault::OutOfRange:
        return quotedText(token) + u" is out of the range the CSS property " + quotedText(property) + u" allows.";
    case CssValueFault::MissingUnit:
        return u"The number " + quotedText(token) + u" needs a unit here.";
    case CssValueFault::Obsolete:
        return u"Older standards gave the CSS property " + quotedText(property) + u" this value; today's CSS does not.";
    default:
        return u"It is no value of the CSS property " + quotedText(property) + u", whose grammar the attribute follows.";
    }
}

} // namespace

SvgValueFault SvgAttributeValues::fault(std::string_view attribute, std::string_view value, bool presentation,
    size_t &steps)
{
    if (attribute == "d")
        return {checkPathData(utf8ToUtf16(value)).why};
    if (!presentation || std::find(std::begin(kOwnSyntax), std::end(kOwnSyntax), attribute) != std::end(kOwnSyntax))
        return {};
    const std::u16string text = utf8ToUtf16(value);
    return propertyFault(attribute, std::u16string(support::ascii::trimAscii(text)), steps);
}

SvgValueFault SvgAttributeValues::propertyFault(std::string_view property, std::u16string value, size_t &steps)
{
    const std::u16string name = utf8ToUtf16(property);
    // A bare number where a length goes is a length in user units: read as pixels, and the value checked again.
    const std::u16string written = value;
    std::vector<size_t> units; // where "px" went in, in the value as it then was
    CssValueVerdict verdict;
    for (;;) {
        verdict = css_.check(name, value);
        steps += verdict.steps;
        if (verdict.fault != CssValueFault::MissingUnit || units.size() == kMostBareLengths)
            break;
        units.push_back(verdict.at + verdict.length);
        value.insert(units.back(), u"px");
    }
    if (verdict.fault == CssValueFault::None || verdict.fault == CssValueFault::NotChecked)
        return {};
    size_t at = verdict.at, length = verdict.length;
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        if (*it <= at)
            at -= 2;
        else if (*it < at + length)
            length -= 2;
    }
    return {reason(verdict.fault, name, std::u16string_view(written).substr(std::min(at, written.size()), length)),
        verdict.fault == CssValueFault::Obsolete};
}

} // namespace qx::engine
