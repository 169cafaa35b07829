/*
 * Checks a media query list, or a single media condition, and answers with the first fault as a
 * sentence for the user, or with empty text when nothing is wrong. The value is cut into tokens
 * once; a recursive-descent parser then walks index ranges of that list, from query to condition
 * to parentheses to feature to value. Each parsing step returns true, or records its reason
 * through fail() and returns false, so the first failure travels straight up. Static tables say
 * which features exist and what each takes. Unknown features pass unchecked, while unknown media
 * types are faults.
 */
#include "engine/check/values/mediaqueries.h"

#include "engine/check/values/valuetext.h"
#include "support/asciitext.h"

#include <algorithm>

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;
using support::ascii::startsWithNoCase;

// The kind of value picks the branch of MediaParser::value() that checks it. Integer and ZeroOrOne
// share a branch, the latter with an added upper bound of 1.
enum class Takes : unsigned char { Length, Ratio, Resolution, Integer, ZeroOrOne, Keywords };

// One row of the feature table. The keywords are read only when takes is Keywords, and range
// governs both the prefixes and the comparison signs, so a row cannot allow one without the other.
struct Feature {
    std::string_view name;
    Takes takes;
    bool range; ///< takes "min-" and "max-" and comparisons
    std::string_view keywords; ///< "|" between them
};

// The media features of the standards, sorted by name.
constexpr Feature kFeatures[] = {
    {"any-hover", Takes::Keywords, false, "none|hover"},
    {"any-pointer", Takes::Keywords, false, "none|coarse|fine"},
    {"aspect-ratio", Takes::Ratio, true, ""},
    {"color", Takes::Integer, true, ""},
    {"color-gamut", Takes::Keywords, false, "srgb|p3|rec2020"},
    {"color-index", Takes::Integer, true, ""},
    {"device-posture", Takes::Keywords, false, "continuous|folded"},
    {"display-mode", Takes::Keywords, false,
        "fullscreen|standalone|minimal-ui|browser|picture-in-picture|window-controls-overlay"},
    {"dynamic-range", Takes::Keywords, false, "standard|high"},
    {"environment-blending", Takes::Keywords, false, "opaque|additive|subtractive"},
    {"forced-colors", Takes::Keywords, false, "none|active"},
    {"grid", Takes::ZeroOrOne, false, ""},
    {"height", Takes::Length, true, ""},
    {"horizontal-viewport-segments", Takes::Integer, true, ""},
    {"hover", Takes::Keywords, false, "none|hover"},
    {"inverted-colors", Takes::Keywords, false, "none|inverted"},
    {"monochrome", Takes::Integer, true, ""},
    {"nav-controls", Takes::Keywords, false, "none|back"},
    {"orientation", Takes::Keywords, false, "portrait|landscape"},
    {"overflow-block", Takes::Keywords, false, "none|scroll|paged"},
    {"overflow-inline", Takes::Keywords, false, "none|scroll"},
    {"pointer", Takes::Keywords, false, "none|coarse|fine"},
    {"prefers-color-scheme", Takes::Keywords, false, "light|dark"},
    {"prefers-contrast", Takes::Keywords, false, "no-preference|more|less|custom"},
    {"prefers-reduced-data", Takes::Keywords, false, "no-preference|reduce"},
    {"prefers-reduced-motion", Takes::Keywords, false, "no-preference|reduce"},
    {"prefers-reduced-transparency", Takes::Keywords, false, "no-preference|reduce"},
    {"resolution", Takes::Resolution, true, ""},
    {"scan", Takes::Keywords, false, "interlace|progressive"},
    {"scripting", Takes::Keywords, false, "none|initial-only|enabled"},
    {"update", Takes::Keywords, false, "none|slow|fast"},
    {"vertical-viewport-segments", Takes::Integer, true, ""},
    {"video-color-gamut", Takes::Keywords, false, "srgb|p3|rec2020"},
    {"video-dynamic-range", Takes::Keywords, false, "standard|high"},
    {"width", Takes::Length, true, ""},
};

// Features of the device's whole screen, given up for those of the viewport.
constexpr std::string_view kDeprecatedFeatures[] = {"device-aspect-ratio", "device-height", "device-width"};
constexpr std::string_view kMediaTypes[] = {"all", "print", "screen"};
constexpr std::string_view kDeprecatedTypes[] = {
    "aural", "braille", "embossed", "handheld", "projection", "speech", "tty", "tv"};
constexpr std::string_view kMathFunctions[] = {"calc", "min", "max", "clamp", "round", "mod", "rem", "abs", "sign",
    "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "pow", "sqrt", "hypot", "log", "exp"};

// Scans the table from the start and ignores case, so the lookup does not depend on the sort
// order. The result points into the static table and stays valid; null means the name is unknown,
// which callers treat as "do not check" rather than as a fault.
const Feature *featureNamed(std::string_view name)
{
    for (const Feature &feature : kFeatures)
        if (equalsNoCase(feature.name, name))
            return &feature;
    return nullptr;
}

bool isKeyword(std::string_view list, std::string_view word)
{
    // The loop runs while at <= size and a missing "|" is clamped to the size, so the last word is
    // handled like the others. For "none|hover" the words are [0,4) and [5,10); at then becomes
    // 11, past the size of 10, and the loop ends.
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find('|', at), list.size());
        if (equalsNoCase(list.substr(at, end - at), word))
            return true;
        at = end + 1;
    }
    return false;
}

/// "“a”, “b” or “c”" of a "|"-separated list.
std::u16string keywordList(std::string_view list)
{
    std::u16string out;
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find('|', at), list.size());
        // Only the last word ends at the end of the list, so it alone gets " or " before it, and a
        // list of one word gets no separator.
        if (!out.empty())
            out += end == list.size() ? u" or " : u", ";
        out += quotedText(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A parser over one token list, which can be used for several queries in turn. Positions are
// indexes into that list and every end is exclusive. The reason in why_ means something only after
// a step has returned false.
class MediaParser {
public:
    MediaParser(std::string_view value, const std::vector<ValueToken> &tokens)
        : v_(value)
        , t_(tokens)
    {
    }

    const std::u16string &why() const { return why_; }

    bool query(size_t at, size_t end)
    {
        if (at == end)
            return fail(u"A media query before or after a comma is empty.");
        // Decides whether the query starts with a condition or a media type. "not" directly before
        // "(" negates a condition, as in "not (hover)", while in "not screen" it belongs to the
        // type. "not(" is a function token and no identifier, so it also goes this way and ends in
        // the message about the missing space.
        if (!isIdent(at) || (isWord(at, "not") && at + 1 < end && t_[at + 1].kind == ValueToken::Open))
            return conditionToEnd(at, end, true);
        if (isWord(at, "not") || isWord(at, "only"))
            ++at;
        // Reached with at == end when the query is just "not" or "only"; expected() then says that
        // the query ends too early.
        if (at == end || !isIdent(at))
            return expected(at, end, u"a media type");
        if (!mediaType(at))
            return false;
        if (++at == end)
            return true;
        // joinerExpected() rather than expected(), because "screen and(hover)" has a function
        // token here and deserves the hint about the space.
        if (!isWord(at, "and"))
            return joinerExpected(at, end, u"\u201Cand\u201D, a comma or the end");
        if (++at == end)
            return fail(u"The media query ends after \u201Cand\u201D, where a condition in parentheses should follow.");
        // After a media type "or" is refused at this level, though it may still appear inside
        // parentheses: "screen and ((hover) or (grid))" passes.
        return conditionToEnd(at, end, false);
    }

    bool conditionToEnd(size_t at, size_t end, bool allowOr)
    {
        // condition() moves at to the first token it does not take. Without the check that
        // follows, trailing tokens would go unnoticed, as the second group in "(hover) (grid)".
        if (!condition(at, end, allowOr))
            return false;
        return at == end || joinerExpected(at, end, u"\u201Cand\u201D, a comma or the end");
    }

private:
    // Returns false in every case, so that a caller can record the reason and give up in one
    // return statement.
    bool fail(std::u16string why)
    {
        why_ = std::move(why);
        return false;
    }

    // Cuts the token out of the original value by its offsets, because text may hold just a part
    // of it: for a dimension it is the unit alone.
    std::u16string tokenText(size_t at) const { return quotedText(v_.substr(t_[at].begin, t_[at].end - t_[at].begin)); }

    // Tells a range that ran out from a wrong token, and reads the token only in the second case,
    // so at may equal end.
    bool expected(size_t at, size_t end, std::u16string_view what)
    {
        if (at >= end)
            return fail(u"The media query ends where " + std::u16string(what) + u" should follow.");
        return fail(u"Found " + tokenText(at) + u" where " + std::u16string(what) + u" should be.");
    }

    /// "and(": a keyword written against its "(" reads as a function.
    bool isJoinerFunction(size_t at) const
    {
        return t_[at].kind == ValueToken::Function &&
            (equalsNoCase(t_[at].text, "and") || equalsNoCase(t_[at].text, "or") || equalsNoCase(t_[at].text, "not"));
    }

    // Needs a real token at the position, since isJoinerFunction() indexes the list without a
    // check. Callers come here only after ruling out at == end.
    bool joinerExpected(size_t at, size_t end, std::u16string_view what)
    {
        if (isJoinerFunction(at))
            return fail(quotedText(t_[at].text) + u" must be followed by a space before \u201C(\u201D.");
        return expected(at, end, what);
    }

    // The bound is the whole list, not the end of the current range. Within a list of queries this
    // does no harm at end itself, since the token there is a comma or a ")", neither of them an
    // identifier.
    bool isIdent(size_t at) const { return at < t_.size() && t_[at].kind == ValueToken::Ident; }
    bool isWord(size_t at, std::string_view word) const { return isIdent(at) && equalsNoCase(t_[at].text, word); }

    bool mediaType(size_t at)
    {
        const std::string_view name = t_[at].text;
        if (isOneOf(kMediaTypes, name))
            return true;
        // Deprecated types and reserved words are picked out before the general message so that
        // each gets a more fitting one. For "only and", the word "and" is reported as standing
        // where a media type should be.
        if (isOneOf(kDeprecatedTypes, name))
            return fail(u"The media type " + quotedText(name) +
                u" is deprecated and matches no device: use \u201Cscreen\u201D or \u201Cprint\u201D with media "
                u"features instead.");
        for (const std::string_view reserved : {"and", "or", "not", "only", "layer"})
            if (equalsNoCase(name, reserved))
                return expected(at, t_.size(), u"a media type");
        return fail(quotedText(name) + u" is not a media type: the media types are \u201Call\u201D, \u201Cscreen\u201D "
                                       u"and \u201Cprint\u201D.");
    }

    // Parses "not" with one group, or groups joined by "and" or "or", and leaves at on the first
    // token not taken. The caller must check what is left over.
    bool condition(size_t &at, size_t end, bool allowOr)
    {
        if (isWord(at, "not")) {
            ++at;
            // "not" covers exactly one group. In "not (hover) and (grid)" the "and" is left for
            // the caller, which rejects it.
            return inParens(at, end);
        }
        if (!inParens(at, end))
            return false;
        // The first joiner fixes the one for the whole level. In "(hover) and (grid) or (color)"
        // joiner is "and" when "or" arrives, so the condition fails; inner parentheses start a
        // level with a joiner of their own.
        std::string_view joiner;
        while (at < end && (isWord(at, "and") || isWord(at, "or"))) {
            const std::string_view word = t_[at].text;
            if (equalsNoCase(word, "or") && !allowOr)
                return fail(u"\u201Cor\u201D cannot join the conditions after a media type: put them in parentheses.");
            if (!joiner.empty() && !equalsNoCase(joiner, word))
                return fail(u"\u201Cand\u201D and \u201Cor\u201D cannot be mixed at one level: group the conditions "
                            u"with parentheses.");
            joiner = word;
            if (++at == end)
                return fail(u"The media query ends after " + quotedText(word) +
                    u", where a condition in parentheses should follow.");
            if (!inParens(at, end))
                return false;
        }
        return true;
    }

    // Takes one operand of a condition: a function, a nested condition or a feature test. On
    // success at stands just past its closing parenthesis.
    bool inParens(size_t &at, size_t end)
    {
        if (at < end && t_[at].kind == ValueToken::Function) {
            // The function is already known to be a joiner, so joinerExpected() answers with the
            // hint about the space and the empty text is not used.
            if (isJoinerFunction(at))
                return joinerExpected(at, end, u"");
            // blockEnd() gives the index after the block, so its last token is at close - 1. A
            // block must end within the current range and on a ")"; the first test matters for
            // nested blocks, which may not reach past the group that holds them.
            const size_t close = blockEnd(t_, at);
            if (close > end || t_[close - 1].kind != ValueToken::Close)
                return fail(u"The \u201C(\u201D of " + quotedText(t_[at].text) + u" is not closed with \u201C)\u201D.");
            at = close; // a function of its own: browsers read it as never matching
            return true;
        }
        if (at >= end || t_[at].kind != ValueToken::Open)
            return expected(at, end, u"a condition in parentheses");
        const size_t close = blockEnd(t_, at);
        if (close > end || t_[close - 1].kind != ValueToken::Close)
            return fail(u"A \u201C(\u201D is not closed with \u201C)\u201D.");
        const size_t inner = at + 1, innerEnd = close - 1;
        if (inner == innerEnd)
            return fail(u"Empty parentheses hold no condition.");
        at = close;
        // A group that opens with another group, a function or "not" plus something more is a
        // nested condition; anything else is a feature test. The nested level allows "or" again,
        // whatever the outer level allows.
        if (t_[inner].kind == ValueToken::Open || t_[inner].kind == ValueToken::Function ||
            (isWord(inner, "not") && inner + 1 < innerEnd)) {
            size_t i = inner;
            return condition(i, innerEnd, true) && (i == innerEnd || expected(i, innerEnd, u"\u201Cand\u201D, \u201Cor\u201D or \u201C)\u201D"));
        }
        return feature(inner, innerEnd);
    }

    /// The comparison at tokens[at] ("<", "<=", ">", ">=", "="): its length in tokens, 0 when there is none.
    size_t comparison(size_t at, size_t end, char &kind) const
    {
        if (at >= end || t_[at].kind != ValueToken::Delim || t_[at].text.size() != 1)
            return 0;
        kind = t_[at].text[0];
        if (kind != '<' && kind != '>' && kind != '=')
            return 0;
        // The "=" must touch the sign before it. In "width < = 600px" the length is 1, and the
        // lone "=" then counts as a second comparison with nothing before it, which feature()
        // rejects. For "<=" kind stays '<'.
        const bool orEqual = kind != '=' && at + 1 < end && t_[at + 1].kind == ValueToken::Delim &&
            t_[at + 1].text == "=" && t_[at + 1].begin == t_[at].end;
        return orEqual ? 2 : 1;
    }

    /// The feature named name: null for one the checks let through (unknown, or with a vendor prefix).
    bool named(std::string_view name, bool prefixAllowed, const Feature *&feature, bool &prefixed)
    {
        feature = nullptr;
        prefixed = startsWithNoCase(name, "min-") || startsWithNoCase(name, "max-");
        const std::string_view base = prefixed ? name.substr(4) : name;
        // Comes before the table lookup because these names are not in the table and would pass as
        // unknown. substr(7) drops "device-", so "min-device-width" yields the advice "min-width".
        if (isOneOf(kDeprecatedFeatures, base))
            return fail(u"The media feature " + quotedText(name) + u" is deprecated: use " +
                quotedText(std::string(prefixed ? name.substr(0, 4) : "") + std::string(base.substr(7))) +
                u", of the viewport, instead.");
        if (name.empty() || name[0] == '-')
            return true;
        // The full name is tried first, and a hit clears prefixed, so a feature whose own name
        // began with "min-" would not be taken for a prefixed one. "min-width" misses here and is
        // found below as "width" with prefixed still true.
        feature = featureNamed(name);
        if (feature) {
            prefixed = false;
            return true;
        }
        // An unknown base such as "min-foo" also passes, with feature null and prefixed true, so
        // callers must test feature before they rely on prefixed.
        if (!prefixed || !(feature = featureNamed(base)))
            return true;
        if (!feature->range)
            return fail(u"The media feature " + quotedText(base) + u" takes no \u201Cmin-\u201D or \u201Cmax-\u201D prefix.");
        if (!prefixAllowed)
            return fail(u"The \u201Cmin-\u201D and \u201Cmax-\u201D prefixes do not go with \u201C<\u201D, "
                        u"\u201C>\u201D or \u201C=\u201D: write " + quotedText(base) + u" alone.");
        return true;
    }

    bool feature(size_t at, size_t end)
    {
        const Feature *feature = nullptr;
        bool prefixed = false;
        char kind = 0;
        // Handles a name alone or a name with a colon; everything else is read as a comparison.
        if (isIdent(at) && (at + 1 == end || t_[at + 1].kind == ValueToken::Colon)) {
            if (!named(t_[at].text, true, feature, prefixed))
                return false;
            // "(color)" may stand alone, but "(min-width)" asks for a value. An unknown name
            // passes either way.
            if (at + 1 == end)
                return !prefixed || !feature || fail(u"The media feature " + quotedText(t_[at].text) +
                        u" needs a value after \u201C:\u201D: only a feature without \u201Cmin-\u201D or "
                        u"\u201Cmax-\u201D may stand alone.");
            if (at + 2 == end)
                return fail(u"The media feature " + quotedText(t_[at].text) + u" has no value after \u201C:\u201D.");
            return !feature || value(*feature, t_[at].text, at + 2, end, true);
        }
        // A range: operands separated by comparisons.
        size_t operands[3][2];
        char kinds[2] = {};
        size_t count = 0;
        // The loop includes i == end so that the last operand is closed too; the step of 1 there
        // ends it. In "400px <= width < 700px", with tokens 0 to 5, the first sign takes tokens 1
        // and 2 and the second takes 4, giving the operands [0,1), [3,4) and [5,6).
        for (size_t i = at, from = at; i <= end;) {
            const size_t length = i < end ? comparison(i, end, kind) : 0;
            if (i < end && length == 0) {
                ++i;
                continue;
            }
            if (count == 3 || from == i)
                return expected(i, end, count == 0 ? u"a media feature name" : u"a value");
            operands[count][0] = from;
            operands[count][1] = i;
            if (i < end)
                kinds[count] = kind;
            ++count;
            i += length == 0 ? 1 : length;
            from = i;
        }
        // No comparison was found. In "(width 600px)" the name is fine and the token after it is
        // blamed; a lone name was dealt with above, so that token exists.
        if (count == 1)
            return isIdent(at) ? expected(at + 1, end, u"\u201C:\u201D, a comparison or \u201C)\u201D")
                               : expected(at, end, u"a media feature name");
        // With two operands the name may be on either side. The left one is taken if it is a
        // single identifier, unless the right one is a known feature: in "(infinite = resolution)"
        // both are identifiers, and the name is the right one.
        const bool nameFirst = count == 2 && operands[0][1] - operands[0][0] == 1 && isIdent(operands[0][0]) &&
            !(operands[1][1] - operands[1][0] == 1 && isIdent(operands[1][0]) && featureNamed(t_[operands[1][0]].text));
        const size_t nameAt = count == 3 ? 1 : nameFirst ? 0 : 1;
        if (operands[nameAt][1] - operands[nameAt][0] != 1 || !isIdent(operands[nameAt][0]))
            return expected(operands[nameAt][0], end, u"a media feature name");
        // "<=" was stored as '<', so "400px <= width < 700px" passes, whereas "400px < width >
        // 700px" and anything with "=" on either side fail.
        if (count == 3 && (kinds[0] == '=' || kinds[1] == '=' || kinds[0] != kinds[1]))
            return fail(u"A range between two values needs two \u201C<\u201D or two \u201C>\u201D comparisons, one "
                        u"way round.");
        const std::string_view name = t_[operands[nameAt][0]].text;
        if (!named(name, false, feature, prefixed))
            return false;
        if (!feature)
            return true;
        // named() tests range only for prefixed names, so a bare one such as "grid" in "(grid =
        // 1)" has to be caught here.
        if (!feature->range)
            return fail(u"The media feature " + quotedText(name) + u" cannot be compared with \u201C<\u201D, "
                        u"\u201C>\u201D or \u201C=\u201D: write it with \u201C:\u201D.");
        for (size_t i = 0; i < count; ++i)
            if (i != nameAt && !value(*feature, name, operands[i][0], operands[i][1], false))
                return false;
        return true;
    }

    // Checks the tokens from at to end as one value of the feature. The range must not be empty,
    // as the first token is read at once; feature() sees to that for both forms. The name is used
    // only in messages and keeps its prefix; plain only changes the wording about leftover tokens.
    bool value(const Feature &feature, std::string_view name, size_t at, size_t end, bool plain)
    {
        const ValueToken &t = t_[at];
        size_t next = at + 1;
        const std::u16string feat = quotedText(name);
        switch (feature.takes) {
        case Takes::Length:
            if (t.kind == ValueToken::Function && isOneOf(kMathFunctions, t.text)) {
                // A math function is accepted whole and its arguments are not checked. Only
                // lengths allow one.
                next = blockEnd(t_, at);
                break;
            }
            // The specific mistakes are tested before the general one so that each gets its own
            // message. A plain 0 gets through them all, while 600 is told that it lacks a unit.
            if (t.kind == ValueToken::Percentage)
                return fail(u"The media feature " + feat + u" takes a length, not a percentage.");
            if (t.kind == ValueToken::Number && t.number != 0)
                return fail(u"The media feature " + feat + u" needs a length with a unit, such as \u201C600px\u201D; "
                                                      u"only 0 may go without one.");
            if (t.kind == ValueToken::Dimension && !isLengthUnit(t.text))
                return fail(quotedText(t.text) + u" is not a unit of length.");
            if (t.kind != ValueToken::Number && t.kind != ValueToken::Dimension)
                return expected(at, end, u"a length");
            break;
        case Takes::Ratio:
            if (t.kind != ValueToken::Number || t.number < 0)
                return fail(u"The media feature " + feat + u" takes a ratio of two positive numbers, such as "
                                                      u"\u201C16/9\u201D.");
            // The second number is optional. For "16/9" next moves from the "/" to just after the
            // 9; for a single number it stays at at + 1.
            if (next < end && t_[next].kind == ValueToken::Delim && t_[next].text == "/") {
                if (next + 1 >= end || t_[next + 1].kind != ValueToken::Number || t_[next + 1].number < 0)
                    return expected(next + 1, end, u"a positive number after \u201C/\u201D");
                next += 2;
            }
            break;
        case Takes::Resolution:
            if (t.kind == ValueToken::Ident && equalsNoCase(t.text, "infinite"))
                break;
            if (t.kind != ValueToken::Dimension || t.number < 0 ||
                !(equalsNoCase(t.text, "dpi") || equalsNoCase(t.text, "dpcm") || equalsNoCase(t.text, "dppx") ||
                    equalsNoCase(t.text, "x")))
                return fail(u"The media feature " + feat + u" takes a resolution, such as \u201C2dppx\u201D or "
                                                      u"\u201C192dpi\u201D.");
            break;
        case Takes::Integer:
        case Takes::ZeroOrOne:
            if (t.kind != ValueToken::Number || !t.integer || t.number < 0)
                return fail(u"The media feature " + feat + u" takes a whole number.");
            if (feature.takes == Takes::ZeroOrOne && t.number > 1)
                return fail(u"The media feature " + feat + u" takes only 0 or 1.");
            break;
        case Takes::Keywords:
            if (t.kind != ValueToken::Ident || !isKeyword(feature.keywords, t.text))
                return fail(tokenText(at) + u" is not a value of " + feat + u": it takes " +
                    keywordList(feature.keywords) + u".");
            break;
        }
        // Each branch leaves next just past what it accepted, so this one test catches extra
        // tokens for all kinds, such as the second length in "(width: 600px 700px)".
        if (next < end)
            return expected(next, end, plain ? u"\u201C)\u201D" : u"a comparison or \u201C)\u201D");
        return true;
    }

    std::string_view v_;
    // Held by reference, and the value as a view, so both must outlive the parser.
    const std::vector<ValueToken> &t_;
    std::u16string why_;
};

} // namespace

std::u16string mediaQueryListFault(std::string_view value)
{
    const std::vector<ValueToken> tokens = valueTokens(value);
    // An empty list is valid. Without this return the loop would pass an empty range to query(),
    // which reports it as a fault.
    if (tokens.empty())
        return {};
    MediaParser parser(value, tokens);
    // Splits at top-level commas and runs once more at the end for the last query. Blocks are
    // skipped whole, so the commas in "(width > clamp(1px, 2px, 3px))" do not split. For "screen,"
    // the last range is [2,2), which query() rejects as empty.
    for (size_t at = 0, from = 0; at <= tokens.size();) {
        if (at < tokens.size() && tokens[at].kind != ValueToken::Comma) {
            const bool block = tokens[at].kind == ValueToken::Open || tokens[at].kind == ValueToken::Function;
            at = block ? blockEnd(tokens, at) : at + 1;
            continue;
        }
        if (!parser.query(from, at))
            return parser.why();
        from = ++at;
    }
    return {};
}

// Checks one condition within a token list the caller already has. The value must be the text the
// tokens were cut from, since messages quote it by token offsets. A media type is not accepted
// here, and "or" is allowed at the top level.
std::u16string mediaConditionFault(std::string_view value, const std::vector<ValueToken> &tokens, size_t begin,
    size_t end)
{
    MediaParser parser(value, tokens);
    return parser.conditionToEnd(begin, end, true) ? std::u16string() : parser.why();
}

} // namespace qx::engine
