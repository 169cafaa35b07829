/*
 * Holds a tokenised CSS value to the rules of its property. checkValueRules() is the way in and
 * picks one route: the grid properties get their string rows checked, font-language-override its
 * tag, and any other property is searched for path data and then for steps(). The helpers keep no
 * state between calls; each reads the value text together with its tokens, so the two must belong
 * to each other. A verdict carries one fault with an offset and length in that same value, and a
 * default verdict means no fault.
 */
#include "engine/check/css/cssvaluerules.h"

#include "engine/check/values/pathdata.h"
#include "support/asciitext.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace qx::engine {

using qx::support::ascii::equalsNoCase;
using Kind = CssValueToken::Kind;

namespace {

CssValueVerdict faultAt(CssValueFault fault, size_t at, size_t length)
{
    CssValueVerdict verdict;
    verdict.fault = fault;
    verdict.at = at;
    verdict.length = length;
    return verdict;
}

// Covers the whole token, so for a string the marked stretch takes in the quotes.
CssValueVerdict faultAt(CssValueFault fault, const CssValueToken &t)
{
    return faultAt(fault, t.begin, t.end - t.begin);
}

// Every code unit from 0x80 up counts, surrogate halves included, so a name outside ASCII stays in
// one piece.
bool isAreaNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
        c == u'_' || c >= 0x80;
}

// The cells of one row of grid areas: names, and "." runs for no area
// (name empty). False when the row holds anything else.
struct AreaCell {
    std::u16string_view name;
    size_t at; ///< offset in the row
};

// Clears cells first, so the caller can reuse one vector for all rows. An empty or blank row gives
// no cell and is refused like a bad character. Blanks are not needed between dots and names: "a a
// ..b" gives a at 0, a at 2, an unnamed cell at 4 and b at 6.
bool readAreaRow(std::u16string_view row, std::vector<AreaCell> &cells)
{
    cells.clear();
    size_t i = 0;
    while (i < row.size()) {
        const char16_t c = row[i];
        if (c == u' ' || c == u'\t') {
            ++i;
            continue;
        }
        const size_t start = i;
        if (c == u'.') {
            while (i < row.size() && row[i] == u'.')
                ++i;
            cells.push_back({{}, start});
        } else if (isAreaNameChar(c)) {
            while (i < row.size() && isAreaNameChar(row[i]))
                ++i;
            cells.push_back({row.substr(start, i - start), start});
        } else {
            return false;
        }
    }
    return !cells.empty();
}

// Every row as many cells as the first, every named area one filled
// rectangle.
CssValueVerdict checkGridAreas(std::u16string_view value, const std::vector<CssValueToken> &tokens)
{
    // The bounding box of one name, with both edges inclusive, the number of cells that carry the
    // name, and the offset in value of its first cell.
    struct Area {
        size_t top, bottom, left, right, cells, at;
    };
    std::unordered_map<std::u16string_view, Area> areas;
    std::vector<AreaCell> cells;
    size_t columns = 0, row = 0;
    for (const CssValueToken &t : tokens) {
        // Tokens other than strings, such as track sizes in the shorthands, are passed over and do
        // not advance row. A value without strings therefore ends with no areas and no fault.
        if (t.kind != Kind::String)
            continue;
        if (!readAreaRow(cssStringContents(value, t), cells))
            return faultAt(CssValueFault::BadAreaRow, t);
        // The first string sets the width that each later row must match.
        if (row == 0)
            columns = cells.size();
        else if (cells.size() != columns)
            return faultAt(CssValueFault::UnevenAreaRows, t);
        for (size_t column = 0; column < cells.size(); ++column) {
            if (cells[column].name.empty())
                continue;
            // try_emplace leaves an existing entry alone, so at stays on the name's first cell.
            // The 1 steps over the opening quote. The cell count starts at 0 because the increment
            // below also runs for a new entry.
            const auto [it, added] =
                areas.try_emplace(cells[column].name, Area{row, row, column, column, 0, t.begin + 1 + cells[column].at});
            Area &area = it->second;
            area.top = std::min(area.top, row);
            area.bottom = std::max(area.bottom, row);
            area.left = std::min(area.left, column);
            area.right = std::max(area.right, column);
            ++area.cells;
        }
        ++row;
    }
    // A name's cells fill their bounding box when they are as many as its cells.
    const Area *broken = nullptr;
    // The map has no useful order, so the broken area with the lowest offset is picked to make the
    // report the same on each run.
    for (const auto &[name, area] : areas) {
        // The rows "a a" and "a b" give a box of 2 by 2 for a but only 3 cells, so a is broken.
        // The single row "a b a" fails as well, with 2 cells in a box of 3.
        const bool filled = area.cells == (area.bottom - area.top + 1) * (area.right - area.left + 1);
        if (!filled && (!broken || area.at < broken->at))
            broken = &area;
    }
    if (!broken)
        return {};
    // Area keeps no length, so the end of the name is read again from value.
    size_t end = broken->at;
    while (end < value.size() && isAreaNameChar(value[end]))
        ++end;
    return faultAt(CssValueFault::AreaNotRectangle, broken->at, end - broken->at);
}

// With jump-none a step function needs two steps or more: one step has no
// interval to jump between.
CssValueVerdict checkSteps(std::u16string_view value, const std::vector<CssValueToken> &tokens)
{
    // Adding 3 to i rather than taking 3 from the size keeps a list of fewer than four tokens from
    // wrapping round.
    for (size_t i = 0; i + 3 < tokens.size(); ++i) {
        const CssValueToken &f = tokens[i];
        if (f.kind != Kind::Function || !equalsNoCase(value.substr(f.begin, f.nameEnd - f.begin), u"steps"))
            continue;
        const CssValueToken &count = tokens[i + 1], &comma = tokens[i + 2], &position = tokens[i + 3];
        // The four tokens must follow one another directly, and a count that is not a plain number
        // is left alone. steps(1, jump-none) is reported at the 1, while steps(2, jump-none)
        // passes.
        if (count.kind == Kind::Number && count.number < 2 && comma.kind == Kind::Comma &&
            position.kind == Kind::Ident && equalsNoCase(value.substr(position.begin, position.end - position.begin),
                                                u"jump-none"))
            return faultAt(CssValueFault::OutOfRange, count);
    }
    return {};
}

// The string of path() (and the string the d property takes) is SVG path data.
CssValueVerdict checkPathStrings(
    std::u16string_view property, std::u16string_view value, const std::vector<CssValueToken> &tokens)
{
    const auto check = [&](const CssValueToken &t) {
        const std::u16string_view data = cssStringContents(value, t);
        const PathDataVerdict path = checkPathData(data);
        // The marked stretch runs from the start of the data through the offending character. When
        // the data ends too early there is no such character, so min() caps the length: at 5 in
        // data of 5 gives 5, not 6.
        return path.valid ? CssValueVerdict{}
                          : faultAt(CssValueFault::BadPathData, t.begin + 1, std::min(path.at + 1, data.size()));
    };
    // Only a lone string is taken here. A d value written with path() goes through the loop below
    // like any other property.
    if (property == u"d" && tokens.size() == 1 && tokens.front().kind == Kind::String)
        return check(tokens.front());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CssValueToken &f = tokens[i];
        if (f.kind != Kind::Function || !equalsNoCase(value.substr(f.begin, f.nameEnd - f.begin), u"path"))
            continue;
        // f.close is the token index where the function ends, so strings after it are not taken
        // for path data. The second bound holds the loop inside the list whatever f.close says.
        for (size_t j = i + 1; j < f.close && j < tokens.size(); ++j)
            if (tokens[j].kind == Kind::String)
                if (CssValueVerdict verdict = check(tokens[j]); verdict.fault != CssValueFault::None)
                    return verdict;
    }
    return {};
}

} // namespace

bool isOpenTypeTag(std::u16string_view contents, size_t min, size_t max)
{
    // An escape makes the written length differ from the meant one: \41 is three characters that
    // stand for one letter. Such contents pass without a length check.
    if (contents.find(u'\\') != std::u16string_view::npos)
        return true; // escapes are not read here
    return contents.size() >= min && contents.size() <= max &&
        std::all_of(contents.begin(), contents.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7E; });
}

CssValueVerdict checkValueRules(
    std::u16string_view property, std::u16string_view value, const std::vector<CssValueToken> &tokens)
{
    // Strings with escapes are not read here.
    for (const CssValueToken &t : tokens) {
        // One such string lets the whole value pass, any steps() in it included. The checks below
        // can then take string text and offsets just as written.
        if (t.kind == Kind::String && cssStringContents(value, t).find(u'\\') != std::u16string_view::npos)
            return {};
    }
    if (property == u"grid-template-areas" || property == u"grid-template" || property == u"grid")
        return checkGridAreas(value, tokens);
    if (property == u"font-language-override") {
        // front() needs at least one token, so an empty list must not come here with this
        // property. A keyword is no string and passes.
        const CssValueToken &t = tokens.front();
        if (t.kind == Kind::String && !isOpenTypeTag(cssStringContents(value, t), 1, 4))
            return faultAt(CssValueFault::BadLanguageTag, t);
        return {};
    }
    // Path data goes first, so a value with both faults is reported for its path only.
    if (CssValueVerdict verdict = checkPathStrings(property, value, tokens); verdict.fault != CssValueFault::None)
        return verdict;
    return checkSteps(value, tokens);
}

} // namespace qx::engine
