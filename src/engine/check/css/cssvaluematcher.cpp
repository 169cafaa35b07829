/*
 * Checks one CSS value against the grammar of its property or descriptor, and says what is wrong
 * and where when it does not fit. check() and checkDescriptor() choose a grammar root, match()
 * cuts the value into tokens, diagnose() runs the grammar over them, and a value that fits goes on
 * to checkValueRules(). Matching works on sets: ends() gives the token indices where a grammar
 * node may stop when it starts at a given token, and each kind of node builds its set from those
 * of its children. The sets lie in pool_ and are remembered in memo_; match() resets them, the
 * step count and the furthest token tried before each run. Math functions are judged by
 * MathReader, which works out a type and no number.
 */
#include "engine/check/css/cssvaluematcher.h"

#include "engine/check/css/csschars.h"

#include "engine/check/css/cssvaluerules.h"

#include "support/asciitext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace qx::engine {

using qx::support::ascii::equalsNoCase;
using qx::support::ascii::lowerAscii;
using Kind = CssValueToken::Kind;

namespace {

// The work one value may take; a value that needs more is left unchecked.
constexpr size_t kMaxSteps = 200000;
// Longer values and deeper brackets are left unchecked.
constexpr size_t kMaxTokens = 4000;
constexpr size_t kMaxDepth = 32;
// Returned by urlEnd(), unicodeRangeEnd() and numericEnd() where nothing matches; single() turns
// it into an empty span.
constexpr uint32_t kNoEnd = UINT32_MAX;

// What a node tried at a token wanted (CssValueMatcher::wants_).
constexpr uint32_t kWantKeyword = 1;
// The wants are separate bits because several nodes may fail at the same token; attempt() joins
// them and diagnose() picks the fault from the union.
constexpr uint32_t kWantUnit = 2;   // a dimension that needs a unit
constexpr uint32_t kWantColour = 4; // a hex colour
constexpr uint32_t kOutOfRange = 8; // the right type, outside the node's range
constexpr uint32_t kReserved = 16;  // a word that may not be a name there
constexpr uint32_t kWantTag = 32;   // an OpenType tag
constexpr uint32_t kWantUnicodeRange = 64;

// The numeric types of values and of math expressions.
enum class NumType : uint8_t {
    None, // not a number, or a math expression that is wrong
    Any,  // a math expression whose type is not followed (products of dimensions)
    Number,
    Percentage,
    Length,
    Angle,
    Time,
    Frequency,
    Resolution,
    Flex,
    // The types paired with a percentage come only from sums in math expressions; a single token
    // has one of the plain types above.
    LengthPercentage,
    AnglePercentage,
    TimePercentage,
    FrequencyPercentage,
};

// A unit as findUnit() looks it up. Lengths all keep the factor 1, so a range on a length is
// compared with the number as written, whatever its unit.
struct Unit {
    std::u16string_view name;
    NumType type;
    double canonical = 1; ///< the unit in its type's canonical unit (deg, s, Hz, dppx), for ranges
};

constexpr double kDegreesPerRadian = 57.29577951308232;

// Searched from the front, so the order affects only the speed. The factors follow from the
// canonical unit: 400grad make 360deg, which gives 0.9, and one dppx is 96 dots to the inch of
// 2.54cm, which gives 1/96 for dpi and 2.54/96 for dpcm.
constexpr std::array kUnits{
    Unit{u"px", NumType::Length}, Unit{u"em", NumType::Length}, Unit{u"rem", NumType::Length},
    Unit{u"%", NumType::Percentage}, Unit{u"vh", NumType::Length}, Unit{u"vw", NumType::Length},
    Unit{u"pt", NumType::Length}, Unit{u"ex", NumType::Length}, Unit{u"ch", NumType::Length},
    Unit{u"cm", NumType::Length}, Unit{u"mm", NumType::Length}, Unit{u"in", NumType::Length},
    Unit{u"pc", NumType::Length}, Unit{u"q", NumType::Length}, Unit{u"vmin", NumType::Length},
    Unit{u"vmax", NumType::Length}, Unit{u"vi", NumType::Length}, Unit{u"vb", NumType::Length},
    Unit{u"rex", NumType::Length}, Unit{u"cap", NumType::Length}, Unit{u"rcap", NumType::Length},
    Unit{u"rch", NumType::Length}, Unit{u"ic", NumType::Length}, Unit{u"ric", NumType::Length},
    Unit{u"lh", NumType::Length}, Unit{u"rlh", NumType::Length}, Unit{u"svw", NumType::Length},
    Unit{u"svh", NumType::Length}, Unit{u"svi", NumType::Length}, Unit{u"svb", NumType::Length},
    Unit{u"svmin", NumType::Length}, Unit{u"svmax", NumType::Length}, Unit{u"lvw", NumType::Length},
    Unit{u"lvh", NumType::Length}, Unit{u"lvi", NumType::Length}, Unit{u"lvb", NumType::Length},
    Unit{u"lvmin", NumType::Length}, Unit{u"lvmax", NumType::Length}, Unit{u"dvw", NumType::Length},
    Unit{u"dvh", NumType::Length}, Unit{u"dvi", NumType::Length}, Unit{u"dvb", NumType::Length},
    Unit{u"dvmin", NumType::Length}, Unit{u"dvmax", NumType::Length}, Unit{u"cqw", NumType::Length},
    Unit{u"cqh", NumType::Length}, Unit{u"cqi", NumType::Length}, Unit{u"cqb", NumType::Length},
    Unit{u"cqmin", NumType::Length}, Unit{u"cqmax", NumType::Length}, Unit{u"deg", NumType::Angle},
    Unit{u"grad", NumType::Angle, 0.9}, Unit{u"rad", NumType::Angle, kDegreesPerRadian},
    Unit{u"turn", NumType::Angle, 360}, Unit{u"s", NumType::Time}, Unit{u"ms", NumType::Time, 0.001},
    Unit{u"hz", NumType::Frequency}, Unit{u"khz", NumType::Frequency, 1000},
    Unit{u"dpi", NumType::Resolution, 1.0 / 96}, Unit{u"dpcm", NumType::Resolution, 2.54 / 96},
    Unit{u"dppx", NumType::Resolution}, Unit{u"x", NumType::Resolution}, Unit{u"fr", NumType::Flex},
};

// The result points into the static table and is null for an unknown unit, so a caller must know
// the unit exists before it reads through it.
const Unit *findUnit(std::u16string_view unit)
{
    for (const Unit &u : kUnits) {
        if (equalsNoCase(u.name, unit))
            return &u;
    }
    return nullptr;
}

// An unknown unit has the type None, which makes a math expression wrong and makes numericEnd()
// refuse the token.
NumType unitType(std::u16string_view unit)
{
    const Unit *u = findUnit(unit);
    return u ? u->type : NumType::None;
}

// A type that does not mix with percentages comes back unchanged; sumType() relies on this to tell
// that such a sum is wrong.
NumType withPercentage(NumType t)
{
    switch (t) {
    case NumType::Length:
        return NumType::LengthPercentage;
    case NumType::Angle:
        return NumType::AnglePercentage;
    case NumType::Time:
        return NumType::TimePercentage;
    case NumType::Frequency:
        return NumType::FrequencyPercentage;
    default:
        return t;
    }
}

// Undoes withPercentage(), so that a length and a length-percentage can be compared by the type
// they share.
NumType withoutPercentage(NumType t)
{
    switch (t) {
    case NumType::LengthPercentage:
        return NumType::Length;
    case NumType::AnglePercentage:
        return NumType::Angle;
    case NumType::TimePercentage:
        return NumType::Time;
    case NumType::FrequencyPercentage:
        return NumType::Frequency;
    default:
        return t;
    }
}

// The type of a + b (also of the arguments of min(), max(), clamp()...).
NumType sumType(NumType a, NumType b)
{
    // None is tested before Any, so an error in one operand is not hidden by an operand of
    // unfollowed type.
    if (a == NumType::None || b == NumType::None)
        return NumType::None;
    if (a == NumType::Any || b == NumType::Any)
        return NumType::Any;
    if (a == b)
        return a;
    // With a lone percentage moved to b, only one side has to be tested for it. Both cannot be
    // percentages here, as equal types have returned already.
    if (a == NumType::Percentage)
        std::swap(a, b);
    // For 10px + 5% the base is Length and the sum a LengthPercentage, and adding 1em to that
    // keeps the type. For 1 + 5% the base is Number, which has no percentage form, so the sum is
    // None; so is 1px + 1deg, whose bases differ.
    const NumType base = withoutPercentage(a);
    if (b == NumType::Percentage || withoutPercentage(b) == base) {
        if (base != NumType::Number && withPercentage(base) != base)
            return withPercentage(base);
    }
    return NumType::None;
}

// The builtin types each numeric type may stand for.
bool numericFits(CssBuiltin want, NumType t)
{
    // A type that was not followed gets the benefit of the doubt, so an expression such as
    // calc(1px * 1px / 1px) is not reported on a guess.
    if (t == NumType::Any)
        return true;
    switch (want) {
    case CssBuiltin::Number:
    case CssBuiltin::Integer:
        return t == NumType::Number;
    case CssBuiltin::Percentage:
        return t == NumType::Percentage;
    case CssBuiltin::Length:
        return t == NumType::Length;
    case CssBuiltin::LengthPercentage:
        return t == NumType::Length || t == NumType::Percentage || t == NumType::LengthPercentage;
    case CssBuiltin::Angle:
        return t == NumType::Angle;
    case CssBuiltin::AnglePercentage:
        return t == NumType::Angle || t == NumType::Percentage || t == NumType::AnglePercentage;
    case CssBuiltin::Time:
        return t == NumType::Time;
    case CssBuiltin::TimePercentage:
        return t == NumType::Time || t == NumType::Percentage || t == NumType::TimePercentage;
    case CssBuiltin::Frequency:
        return t == NumType::Frequency;
    case CssBuiltin::FrequencyPercentage:
        return t == NumType::Frequency || t == NumType::Percentage || t == NumType::FrequencyPercentage;
    case CssBuiltin::Resolution:
        return t == NumType::Resolution;
    case CssBuiltin::Flex:
        return t == NumType::Flex;
    case CssBuiltin::Dimension:
        return t != NumType::Number && t != NumType::Percentage;
    default:
        return false;
    }
}

// Builtins whose numbers need a unit: a bare number there is a missing unit.
bool wantsUnit(CssBuiltin want)
{
    switch (want) {
    case CssBuiltin::Length:
    case CssBuiltin::LengthPercentage:
    case CssBuiltin::Angle:
    case CssBuiltin::AnglePercentage:
    case CssBuiltin::Time:
    case CssBuiltin::TimePercentage:
    case CssBuiltin::Frequency:
    case CssBuiltin::FrequencyPercentage:
    case CssBuiltin::Resolution:
    case CssBuiltin::Flex:
    case CssBuiltin::Dimension:
        return true;
    default:
        return false;
    }
}

// "default" must stay last: isWideKeyword() leaves it out by stopping one entry early.
constexpr std::array<std::u16string_view, 6> kWideKeywords{
    u"inherit", u"initial", u"unset", u"revert", u"revert-layer", u"default"};

// A whole value is tested without "default", which then goes through the grammar like other words;
// a custom identifier is tested with it, as that word is reserved there too.
bool isWideKeyword(std::u16string_view word, bool withDefault)
{
    for (size_t i = 0; i < kWideKeywords.size() - (withDefault ? 0 : 1); ++i) {
        if (equalsNoCase(word, kWideKeywords[i]))
            return true;
    }
    return false;
}

// Functions whose result no checker can know: the value is left alone.
constexpr std::array<std::u16string_view, 5> kSubstitutions{u"var", u"env", u"attr", u"if", u"inherit"};

constexpr std::array<std::u16string_view, 11> kColourFunctions{
    u"rgb", u"rgba", u"hsl", u"hsla", u"hwb", u"lab", u"lch", u"oklab", u"oklch", u"color", u"color-mix"};

// The channel keywords each colour function takes in its relative form
// (after "from <color>"), where they stand for numbers.
struct ColourChannels {
    std::u16string_view function;
    std::string_view keywords;
};
// The lookup is by the whole function name, so aliases such as rgb and rgba each need an entry.
// The keywords are separated by single spaces, the form isExcepted() reads.
constexpr std::array kColourChannels{
    ColourChannels{u"rgb", "r g b alpha"},
    ColourChannels{u"rgba", "r g b alpha"},
    ColourChannels{u"hsl", "h s l alpha"},
    ColourChannels{u"hsla", "h s l alpha"},
    ColourChannels{u"hwb", "h w b alpha"},
    ColourChannels{u"lab", "l a b alpha"},
    ColourChannels{u"oklab", "l a b alpha"},
    ColourChannels{u"lch", "l c h alpha"},
    ColourChannels{u"oklch", "l c h alpha"},
    ColourChannels{u"color", "r g b x y z alpha"},
};

bool oneOf(std::u16string_view word, const auto &list)
{
    return std::any_of(list.begin(), list.end(), [&](std::u16string_view w) { return equalsNoCase(word, w); });
}

// A function of the author's own ("--name(...)", defined by @function)
// stands in for its result as var() does.
bool isSubstitution(std::u16string_view function)
{
    // More than two characters are asked for, so a bare "--" before the bracket does not count as
    // the name of a function.
    return oneOf(function, kSubstitutions) || (function.size() > 2 && function.substr(0, 2) == u"--");
}

// A word of the value against a keyword of the grammar (ASCII), ignoring ASCII case.
bool sameWord(std::u16string_view word, std::string_view keyword)
{
    // The sizes are compared first because std::equal() takes its length from word alone and would
    // read past a shorter keyword. The cast through uint8_t keeps a negative char from being
    // widened to a large char16_t.
    return word.size() == keyword.size() &&
        std::equal(word.begin(), word.end(), keyword.begin(),
            [](char16_t a, char b) { return lowerAscii(a) == char16_t(uint8_t(lowerAscii(b))); });
}

// Whether word is one of the words, separated by spaces, of list (ASCII), ignoring ASCII case.
bool isExcepted(std::u16string_view word, std::string_view list)
{
    // Each round tests the words before the next space and then drops them. On the last word
    // find() gives npos, which makes substr() take the rest and the list become empty. An empty
    // list excepts nothing.
    while (!list.empty()) {
        const size_t space = list.find(' ');
        if (sameWord(word, list.substr(0, space)))
            return true;
        list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
    }
    return false;
}

using css::isDigit;
using css::isNameChar;
using css::isNameStart;
using css::isSpace;

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (lowerAscii(c) >= u'a' && lowerAscii(c) <= u'f');
}
constexpr std::u16string_view kHexDigits = u"0123456789abcdefABCDEF";

// The callers pass at most six digits, all of them hexadecimal, so the result stays below 2^24. No
// digits at all give 0, which is what a range made only of wildcards needs.
uint32_t hexNumber(std::u16string_view digits)
{
    uint32_t number = 0;
    for (const char16_t c : digits)
        number = number * 16 + uint32_t(isDigit(c) ? c - u'0' : lowerAscii(c) - u'a' + 10);
    return number;
}

// The text of a unicode-range: "U+" and one to six hex digits, the last of
// them "?" wildcards or else followed by "-" and the range's last code point,
// which is no less than the first; none above U+10FFFF.
bool isUnicodeRange(std::u16string_view text)
{
    // Three characters are the least a range can have: "U+" and one digit or wildcard.
    if (text.size() < 3 || lowerAscii(text[0]) != u'u' || text[1] != u'+')
        return false;
    const std::u16string_view range = text.substr(2);
    // find_first_not_of() gives npos when the digits or wildcards run to the end; std::min() turns
    // that into the length, so both counts stay usable in sums.
    const size_t digits = std::min(range.find_first_not_of(kHexDigits), range.size());
    const size_t wild = std::min(range.find_first_not_of(u'?', digits), range.size()) - digits;
    if (digits + wild == 0 || digits + wild > 6)
        return false;
    const uint32_t first = hexNumber(range.substr(0, digits));
    if (wild > 0)
        return digits + wild == range.size() && ((first + 1) << (4 * wild)) - 1 <= 0x10FFFF;
    if (digits == range.size())
        return first <= 0x10FFFF;
    // There are no wildcards from here on and range has at least one more character, so substr()
    // starts within it or at its end. Whether that character is the "-" is tested next.
    const std::u16string_view tail = range.substr(digits + 1);
    if (range[digits] != u'-' || tail.empty() || tail.size() > 6 ||
        tail.find_first_not_of(kHexDigits) != std::u16string_view::npos)
        return false;
    const uint32_t last = hexNumber(tail);
    return first <= last && last <= 0x10FFFF;
}

// Whether the arguments of var() begin with a custom property's name ("--x"),
// as they must; an escape is not read.
bool namesCustomProperty(std::u16string_view arguments)
{
    size_t i = 0;
    while (i < arguments.size() && isSpace(arguments[i]))
        ++i;
    return arguments.substr(i, 2) == u"--" || arguments.substr(i, 1) == u"\\";
}

// A vendor's keyword or function: "-", the vendor's name, "-" and the rest
// ("-webkit-box"). A name of the author's may begin with one "-" too ("-a0").
bool isVendorWord(std::u16string_view word)
{
    // A second "-" marks a name of the author's, such as "--x", and not a vendor's.
    if (word.size() < 3 || word[0] != u'-' || word[1] == u'-')
        return false;
    // The search starts at the third character so that the vendor's name has at least one letter,
    // and something must follow the second dash: "-a-b" is a vendor's word, "-a-" is not.
    const size_t dash = word.find(u'-', 2);
    return dash != std::u16string_view::npos && dash + 1 < word.size();
}

// The kinds of the brackets that open and close a block in a value; Delim
// for any other character.
Kind openerKind(char16_t c)
{
    return c == u'(' ? Kind::OpenParen : c == u'[' ? Kind::OpenBracket : c == u'{' ? Kind::OpenBrace : Kind::Delim;
}
Kind closerKind(char16_t c)
{
    return c == u')' ? Kind::CloseParen : c == u']' ? Kind::CloseBracket : c == u'}' ? Kind::CloseBrace : Kind::Delim;
}
// A Function token holds its opening parenthesis, so it falls to the last case with OpenParen and
// is closed by ")".
Kind closerOf(Kind opener)
{
    return opener == Kind::OpenBracket ? Kind::CloseBracket
        : opener == Kind::OpenBrace    ? Kind::CloseBrace
                                       : Kind::CloseParen;
}

// Reads math expressions (the inside of calc() and its kin) and gives their type.
class MathReader {
public:
    MathReader(std::u16string_view value, const std::vector<CssValueToken> &tokens)
        : value_(value)
        , t_(tokens)
    {
    }

    // The type of the math function at token pos (NumType::None: not one, or wrong).
    NumType function(uint32_t pos) const
    {
        // Reads the arguments one by one, each as a sum, and leaves it to combine() to judge their
        // number and types. The token must be a Function whose close the tokenizer has filled in,
        // since that index bounds the reading.
        const CssValueToken &f = t_[pos];
        const std::u16string_view name = value_.substr(f.begin, f.nameEnd - f.begin);
        std::vector<NumType> args;
        uint32_t i = pos + 1;
        while (i < f.close) {
            // round()'s rounding strategy comes first, as a keyword.
            if (args.empty() && equalsNoCase(name, u"round") && t_[i].kind == Kind::Ident &&
                !isConstant(t_[i]) && i + 1 < f.close && t_[i + 1].kind == Kind::Comma) {
                // The keyword and its comma are skipped without becoming an argument, so round(up,
                // 10px, 3px) has two. Constants are kept out of this, or round(pi, 2) would lose
                // its first number.
                i += 2;
                continue;
            }
            NumType type = NumType::None;
            if (equalsNoCase(name, u"clamp") && t_[i].kind == Kind::Ident && equalsNoCase(text(t_[i]), u"none")) {
                // "none" leaves a bound of clamp() open; as Any it counts towards the three
                // arguments without deciding the type of the result.
                type = NumType::Any;
                ++i;
            } else {
                type = sum(i, f.close);
            }
            if (type == NumType::None)
                return NumType::None;
            args.push_back(type);
            if (i == f.close)
                break;
            // sum() stops at the first token it cannot use. If that is neither the close nor a
            // comma, something was left over in the argument, as in calc(1px 2px).
            if (t_[i].kind != Kind::Comma)
                return NumType::None;
            ++i;
        }
        return combine(name, args);
    }

    // A name added here needs a case in combine() too, which gives None for the names it does not
    // know.
    static bool isMath(std::u16string_view name)
    {
        static constexpr std::array<std::u16string_view, 21> kMath{u"calc", u"min", u"max", u"clamp", u"round",
            u"mod", u"rem", u"sin", u"cos", u"tan", u"asin", u"acos", u"atan", u"atan2", u"pow", u"sqrt", u"hypot",
            u"log", u"exp", u"abs", u"sign"};
        return oneOf(name, kMath);
    }

private:
    std::u16string_view text(const CssValueToken &t) const { return value_.substr(t.begin, t.end - t.begin); }

    // "-infinity" can be listed as one word because the tokenizer reads a "-" before a letter as
    // part of the identifier.
    bool isConstant(const CssValueToken &t) const
    {
        static constexpr std::array<std::u16string_view, 5> kConstants{u"e", u"pi", u"infinity", u"-infinity", u"nan"};
        return t.kind == Kind::Ident && oneOf(text(t), kConstants);
    }

    static NumType combine(std::u16string_view name, const std::vector<NumType> &args)
    {
        const auto count = args.size();
        const auto argsAre = [&](size_t lo, size_t hi) { return count >= lo && count <= hi; };
        // Here Any gives way to the type of the other arguments, while in sumType() it wins. So
        // clamp(none, 10px, 50%) goes from Any to Length to LengthPercentage. A None met on the
        // way stays None to the end.
        NumType same = count ? args.front() : NumType::None;
        for (size_t i = 1; i < count; ++i)
            same = same == NumType::Any ? args[i] : args[i] == NumType::Any ? same : sumType(same, args[i]);
        if (equalsNoCase(name, u"calc") || equalsNoCase(name, u"abs"))
            return argsAre(1, 1) ? same : NumType::None;
        if (equalsNoCase(name, u"min") || equalsNoCase(name, u"max") || equalsNoCase(name, u"hypot"))
            return argsAre(1, 1000) ? same : NumType::None;
        if (equalsNoCase(name, u"clamp"))
            return argsAre(3, 3) ? same : NumType::None;
        if (equalsNoCase(name, u"round"))
            return argsAre(1, 2) ? same : NumType::None;
        if (equalsNoCase(name, u"mod") || equalsNoCase(name, u"rem"))
            return argsAre(2, 2) ? same : NumType::None;
        // The sign of a quantity is a plain number, whatever its type; the argument only has to be
        // a right expression.
        if (equalsNoCase(name, u"sign"))
            return argsAre(1, 1) && same != NumType::None ? NumType::Number : NumType::None;
        if (equalsNoCase(name, u"sin") || equalsNoCase(name, u"cos") || equalsNoCase(name, u"tan"))
            return argsAre(1, 1) && (same == NumType::Number || same == NumType::Angle || same == NumType::Any)
                ? NumType::Number
                : NumType::None;
        if (equalsNoCase(name, u"asin") || equalsNoCase(name, u"acos") || equalsNoCase(name, u"atan"))
            return argsAre(1, 1) && (same == NumType::Number || same == NumType::Any) ? NumType::Angle : NumType::None;
        // The two arguments may have any type as long as they can be added, since only their ratio
        // counts; the result is an angle.
        if (equalsNoCase(name, u"atan2"))
            return argsAre(2, 2) && same != NumType::None ? NumType::Angle : NumType::None;
        if (equalsNoCase(name, u"pow"))
            return argsAre(2, 2) && (same == NumType::Number || same == NumType::Any) ? NumType::Number : NumType::None;
        if (equalsNoCase(name, u"sqrt") || equalsNoCase(name, u"exp"))
            return argsAre(1, 1) && (same == NumType::Number || same == NumType::Any) ? NumType::Number : NumType::None;
        if (equalsNoCase(name, u"log"))
            return argsAre(1, 2) && (same == NumType::Number || same == NumType::Any) ? NumType::Number : NumType::None;
        return NumType::None;
    }

    // sum := product (("+" | "-") product)*; i moves past what was read.
    NumType sum(uint32_t &i, uint32_t stop) const
    {
        NumType type = product(i, stop);
        // Only a free-standing sign is an operator here. In "1px +2px" the tokenizer makes "+2px"
        // one dimension, so the loop ends after "1px" and the caller refuses the token left over.
        while (type != NumType::None && i < stop && t_[i].kind == Kind::Delim &&
            (value_[t_[i].begin] == u'+' || value_[t_[i].begin] == u'-')) {
            // The operator needs white space on both sides.
            if (t_[i].begin == 0 || !isSpace(value_[t_[i].begin - 1]) || t_[i].end >= value_.size() ||
                !isSpace(value_[t_[i].end]))
                return NumType::None;
            ++i;
            type = sumType(type, product(i, stop));
        }
        return type;
    }

    NumType product(uint32_t &i, uint32_t stop) const
    {
        // Works from left to right on types alone. For 2 * 10px / 5px the type goes from Number to
        // Length, and then, as a length is divided by a length, back to Number.
        NumType type = operand(i, stop);
        while (type != NumType::None && i < stop && t_[i].kind == Kind::Delim &&
            (value_[t_[i].begin] == u'*' || value_[t_[i].begin] == u'/')) {
            const bool divide = value_[t_[i].begin] == u'/';
            ++i;
            const NumType right = operand(i, stop);
            if (right == NumType::None)
                return NumType::None;
            // Multiplying or dividing by a plain number leaves the type as it is.
            if (right == NumType::Number)
                continue;
            // Equal types cancel out in a division. Other quotients, and products of two types
            // that are not numbers, have no type in NumType and become Any.
            if (divide)
                type = right == type ? NumType::Number : NumType::Any;
            else
                type = type == NumType::Number ? right : NumType::Any;
        }
        return type;
    }

    NumType operand(uint32_t &i, uint32_t stop) const
    {
        // Reached when an operator is the last thing before the close, as in "1 +" followed by
        // white space; the missing operand makes the expression wrong.
        if (i >= stop)
            return NumType::None;
        const CssValueToken &t = t_[i];
        switch (t.kind) {
        case Kind::Number:
            ++i;
            return NumType::Number;
        case Kind::Percentage:
            ++i;
            return NumType::Percentage;
        case Kind::Dimension:
            ++i;
            return unitType(value_.substr(t.nameEnd, t.end - t.nameEnd));
        case Kind::Ident:
            ++i;
            // The only words that stand for numbers in math are the constants and the colour
            // channels that markChannels() has found, so it must have run before.
            return isConstant(t) || t.channel ? NumType::Number : NumType::None;
        // The inner sum must stop right at the closing bracket, or part of the bracket was not
        // understood. The index moves past the close in either case.
        case Kind::OpenParen: {
            uint32_t inner = i + 1;
            const NumType type = sum(inner, t.close);
            i = t.close + 1;
            return inner == t.close ? type : NumType::None;
        }
        case Kind::Function: {
            // A function that is not math makes the whole expression wrong. The recursion goes no
            // deeper than the brackets do, which the tokenizer limits by kMaxDepth.
            const NumType type = isMath(value_.substr(t.begin, t.nameEnd - t.begin)) ? function(i) : NumType::None;
            i = t.close + 1;
            return type;
        }
        default:
            return NumType::None;
        }
    }

    std::u16string_view value_;
    // Only a reference: the tokens must outlive the reader and stay unchanged, which holds for the
    // reader numericEnd() makes for a single call.
    const std::vector<CssValueToken> &t_;
};

} // namespace

// Past the limits the rest is still read, without keeping its tokens, to
// tell a value that is too long or deep from one that is left alone anyway.
CssValueMatcher::Tokens CssValueMatcher::tokenize(std::u16string_view value)
{
    tokens_.clear();
    relative_ = false;
    std::vector<uint32_t> open;
    size_t openPast = 0; // brackets opened once past the limits
    bool past = false;
    const size_t n = value.size();
    size_t i = 0;
    // Once a limit is passed the tokens are dropped here, while the reading goes on and may still
    // find a reason to leave the value alone.
    const auto keep = [&](const CssValueToken &t) {
        if (!past)
            tokens_.push_back(t);
    };
    // nameEnd is set to the end of the token; a function corrects it afterwards, since its token
    // also holds the "(".
    const auto push = [&](Kind kind, size_t begin, size_t end) {
        CssValueToken t;
        t.kind = kind;
        t.begin = uint32_t(begin);
        t.end = t.nameEnd = uint32_t(end);
        keep(t);
    };
    // Must follow the push() of the opening token directly, as it notes the index of the last
    // token kept. Past the limits no such token exists, so the bracket is only counted.
    const auto opened = [&] {
        if (past)
            ++openPast;
        else
            open.push_back(uint32_t(tokens_.size() - 1));
    };
    const auto readName = [&](size_t at) {
        while (at < n && isNameChar(value[at]))
            ++at;
        return at;
    };
    while (i < n) {
        // Once set, past stays set. The test comes before a token is read, so one token more than
        // kMaxTokens may be kept; the return at the end looks at the size again for the case where
        // that token was the last.
        past = past || tokens_.size() > kMaxTokens || open.size() > kMaxDepth;
        const char16_t c = value[i];
        // Beyond the end the characters looked ahead at are 0, which none of the tests below takes
        // for part of a token.
        const char16_t next = i + 1 < n ? value[i + 1] : 0;
        const char16_t after = i + 2 < n ? value[i + 2] : 0;
        if (isSpace(c)) {
            ++i;
        } else if (c == u'/' && next == u'*') {
            const size_t close = value.find(u"*/", i + 2);
            if (close == std::u16string_view::npos)
                return Tokens::LeftAlone;
            i = close + 2;
        } else if (c == u'\\' || c == u'&') {
            return Tokens::LeftAlone; // escapes and character references: not read here
        } else if (c == u'"' || c == u'\'') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string. That step may carry j past the end, hence the test for at least n below.
            size_t j = i + 1;
            while (j < n && value[j] != c)
                j += value[j] == u'\\' ? 2 : 1;
            if (j >= n)
                return Tokens::LeftAlone;
            push(Kind::String, i, j + 1);
            i = j + 1;
        } else if (isDigit(c) || (c == u'.' && isDigit(next)) ||
            ((c == u'+' || c == u'-') && (isDigit(next) || (next == u'.' && isDigit(after))))) {
            // A sign belongs to the number when a digit, or a point and a digit, follows it. "1px
            // -2px" is thus two dimensions and no subtraction.
            size_t j = i + ((c == u'+' || c == u'-') ? 1 : 0);
            bool integer = true;
            while (j < n && isDigit(value[j]))
                ++j;
            // A point needs a digit after it to belong to the number: "1.5" is one number, while
            // "1." is the number 1 and a point.
            if (j + 1 < n && value[j] == u'.' && isDigit(value[j + 1])) {
                integer = false;
                j += 1;
                while (j < n && isDigit(value[j]))
                    ++j;
            }
            // An "e" starts an exponent only if a digit follows, after a sign or not. In "2em" it
            // does not, so j stays before the "e" and the unit is read as "em"; "2e3" is the
            // number 2000 and no longer an integer.
            if (j < n && (value[j] == u'e' || value[j] == u'E')) {
                size_t k = j + 1;
                if (k < n && (value[k] == u'+' || value[k] == u'-'))
                    ++k;
                if (k < n && isDigit(value[k])) {
                    integer = false;
                    while (k < n && isDigit(value[k]))
                        ++k;
                    j = k;
                }
            }
            // strtod() needs a terminated narrow string. Only digits, signs, points and the letter
            // e were let through above, so narrowing the characters loses nothing.
            std::string digits;
            for (size_t k = i; k < j; ++k)
                digits += char(value[k]);
            CssValueToken t;
            t.begin = uint32_t(i);
            // The end of the number, where a unit begins: "12px" at the start of a value has
            // nameEnd 2 and end 4. Code that looks up a unit takes the text between the two.
            t.nameEnd = uint32_t(j);
            t.integer = integer;
            t.number = std::strtod(digits.c_str(), nullptr);
            if (j < n && value[j] == u'%') {
                t.kind = Kind::Percentage;
                ++j;
            } else if (j < n && (isNameStart(value[j]) || (value[j] == u'-' && j + 1 < n && isNameStart(value[j + 1])))) {
                t.kind = Kind::Dimension;
                j = readName(j);
            } else {
                t.kind = Kind::Number;
            }
            t.end = uint32_t(j);
            keep(t);
            i = j;
        } else if (isNameStart(c) || (c == u'-' && (isNameStart(next) || next == u'-'))) {
            const size_t end = readName(i);
            const std::u16string_view word = value.substr(i, end - i);
            if (isVendorWord(word))
                return Tokens::LeftAlone; // a vendor's keyword or function
            if (end < n && value[end] == u':' && equalsNoCase(word, u"progid"))
                return Tokens::LeftAlone; // an old browser's own filter
            if (end < n && value[end] == u'(') {
                // Tested before isSubstitution(), which would leave any var() alone, even one that
                // names no custom property. badAt_ tells match() where the fault begins.
                if (equalsNoCase(word, u"var") && !namesCustomProperty(value.substr(end + 1))) {
                    badAt_ = i;
                    return Tokens::BadVar;
                }
                if (isSubstitution(word))
                    return Tokens::LeftAlone;
                size_t j = end + 1;
                while (j < n && isSpace(value[j]))
                    ++j;
                // An address without quotes may hold colons, slashes and other characters that
                // would fall apart into tokens, so it is taken whole up to the ")". With quotes,
                // url() becomes a Function with a String inside, the other form urlEnd() knows.
                if (equalsNoCase(word, u"url") && j < n && value[j] != u'"' && value[j] != u'\'') {
                    const size_t close = value.find(u')', j);
                    if (close == std::u16string_view::npos)
                        return Tokens::LeftAlone;
                    push(Kind::Url, i, close + 1);
                    i = close + 1;
                    continue;
                }
                push(Kind::Function, i, end + 1);
                // Cuts the "(" off the name. Past the limits push() has kept nothing, and the last
                // token would be a different one.
                if (!past)
                    tokens_.back().nameEnd = uint32_t(end);
                opened();
                i = end + 1;
            } else {
                push(Kind::Ident, i, end);
                // Only a hint, set by the word "from" anywhere in the value, that spares most
                // values the walk of markChannels().
                relative_ = relative_ || equalsNoCase(word, u"from");
                i = end;
            }
        } else if (c == u'#' && i + 1 < n && isNameChar(next)) {
            const size_t end = readName(i + 1);
            push(Kind::Hash, i, end);
            i = end;
        } else if (const Kind opens = openerKind(c); opens != Kind::Delim) {
            push(opens, i, i + 1);
            opened();
            ++i;
        } else if (const Kind closes = closerKind(c); closes != Kind::Delim) {
            if (openPast > 0) {
                --openPast; // brackets past the limits are only counted
            } else {
                // A closing bracket that was never opened, or one of the wrong kind, means the
                // value cannot be cut up reliably, so no verdict is given on it.
                if (open.empty())
                    return Tokens::LeftAlone;
                CssValueToken &opener = tokens_[open.back()];
                if (closerOf(opener.kind) != closes)
                    return Tokens::LeftAlone;
                // The closing token is pushed below, so its index will be the present size. It is
                // stored before that push, which may move the tokens and leave opener dangling.
                opener.close = uint32_t(tokens_.size());
                open.pop_back();
            }
            push(closes, i, i + 1);
            ++i;
        } else {
            push(c == u',' ? Kind::Comma : Kind::Delim, i, i + 1);
            ++i;
        }
    }
    // An unclosed bracket has no close to jump to, and a value of nothing but spaces and comments
    // has no first token; the matching relies on both.
    if (!open.empty() || openPast > 0 || tokens_.empty())
        return Tokens::LeftAlone;
    return past || tokens_.size() > kMaxTokens ? Tokens::TooMany : Tokens::Read;
}

// Marks the channel keywords of relative colours, in the colour function
// itself and in the math inside it, but not in a colour nested in it,
// which has channels of its own or none.
void CssValueMatcher::markChannels()
{
    // The stretch of tokens up to close in which the given keywords are channels; no keywords
    // means that none are.
    struct Scope {
        uint32_t close;
        std::string_view keywords;
    };
    std::vector<Scope> scopes;
    for (uint32_t i = 0; i < tokens_.size(); ++i) {
        // A scope ends after its closing token. More than one may end at once, as in "))", so the
        // loop drops all that lie behind.
        while (!scopes.empty() && scopes.back().close < i)
            scopes.pop_back();
        CssValueToken &t = tokens_[i];
        const std::string_view inherited = scopes.empty() ? std::string_view() : scopes.back().keywords;
        if (t.kind == Kind::Function) {
            std::string_view keywords = inherited;
            const auto colour = std::find_if(kColourChannels.begin(), kColourChannels.end(),
                [&](const ColourChannels &c) { return equalsNoCase(name(t), c.function); });
            if (colour != kColourChannels.end()) {
                // Only "from" as the first word inside makes the colour relative. In rgb(from red
                // r g calc(b * 2)) the calc() takes over the keywords of rgb(), so its b is marked
                // and read as a number. A nested colour without "from" gets an empty list, which
                // hides the outer one.
                const bool relative = i + 1 < t.close && tokens_[i + 1].kind == Kind::Ident &&
                    equalsNoCase(text(tokens_[i + 1]), u"from");
                keywords = relative ? colour->keywords : std::string_view();
            }
            scopes.push_back({t.close, keywords});
        } else if (t.kind == Kind::Ident && !inherited.empty()) {
            t.channel = isExcepted(text(t), inherited);
        }
    }
}

// Keeps the furthest token at which a node was tried and what was wanted there. A token further on
// drops the earlier wants, as the value was right up to there; at the same token the wants add up.
// diagnose() builds the fault from the two.
void CssValueMatcher::attempt(uint32_t pos, uint32_t wants)
{
    if (pos > furthest_) {
        furthest_ = pos;
        wants_ = wants;
    } else if (pos == furthest_) {
        wants_ |= wants;
    }
}

// Spans hold an index and a count and no pointers, because pool_ moves as it grows. It is only
// added to while a value is matched, so the spans kept in memo_ stay valid until match() clears
// it.
CssValueMatcher::Span CssValueMatcher::store(const std::vector<uint32_t> &positions)
{
    Span span{uint32_t(pool_.size()), uint32_t(positions.size())};
    pool_.insert(pool_.end(), positions.begin(), positions.end());
    return span;
}

// For nodes that can stop in one place only. An empty span says that the node does not match,
// which differs from a span that holds the start, a match of nothing.
CssValueMatcher::Span CssValueMatcher::single(uint32_t end)
{
    if (end == kNoEnd)
        return {};
    pool_.push_back(end);
    return {uint32_t(pool_.size() - 1), 1};
}

// Finds the entry of key, or the free one where it belongs, by stepping on from its hash. An entry
// is free if its stamp is not that of the present run, so old entries need no clearing. The caller
// must fill in a free entry itself.
CssValueMatcher::Entry &CssValueMatcher::slot(uint64_t key)
{
    // The node is in the upper half of the key and the token in the lower; the mixing lets the low
    // bits, which choose the slot, depend on both.
    uint64_t h = key ^ (key >> 29);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    // The mask works as a remainder only while the table's size is a power of two, which 256 and
    // its doublings keep.
    size_t i = size_t(h) & (memo_.size() - 1);
    // The loop ends because ends() keeps at least half of the table free.
    while (memo_[i].stamp == stamp_ && memo_[i].key != key)
        i = (i + 1) & (memo_.size() - 1);
    return memo_[i];
}

// Doubles the table. The entries have to be placed anew, since the mask has changed, and
// references from slot() are void afterwards.
void CssValueMatcher::grow()
{
    std::vector<Entry> old(memo_.size() * 2);
    old.swap(memo_);
    for (const Entry &e : old) {
        // Entries of earlier runs are dropped here. Busy ones are carried over, as their nodes are
        // still being worked on.
        if (e.stamp == stamp_)
            slot(e.key) = e;
    }
}

// All matching passes through here. It gives the sorted token indices at which node may stop when
// it starts at pos, and remembers them, so a node reached again at the same token by another way
// costs one look-up. Without that, grammars with many alternatives would repeat the same work over
// and over.
CssValueMatcher::Span CssValueMatcher::ends(uint32_t node, uint32_t pos)
{
    // Once the steps are used up, each further call returns at once and the recursion unwinds
    // quickly. The empty spans then mean nothing, which is why match() and diagnose() look at
    // gaveUp_.
    if (++steps_ > kMaxSteps)
        gaveUp_ = true;
    if (gaveUp_)
        return {};
    // A node that cannot begin with this token is passed over, with the
    // attempt its first nodes would have made.
    const CssFirst &first = grammar_->first(node);
    if (!first.open && !first.empty && !mayBegin(first, pos)) {
        attempt(pos, first.keyword ? kWantKeyword : 0);
        return {};
    }
    const CssGrammarNode::Kind kind = grammar_->node(node).kind;
    if (kind == CssGrammarNode::Kind::Keyword || kind == CssGrammarNode::Kind::Delim)
        return compute(node, pos); // cheaper than a look in the table
    const uint64_t key = (uint64_t(node) << 32) | pos;
    if (const Entry &known = slot(key); known.stamp == stamp_)
        return known.busy ? Span{} : known.ends; // a rule met again at the same token: no way on
    // Keeps the table at most half full: with 256 entries the 129th makes it grow.
    if ((used_ + 1) * 2 > memo_.size())
        grow();
    // Entered as busy before compute() runs, so that a rule leading back to itself without taking
    // a token finds this mark and does not recurse for ever.
    slot(key) = {key, stamp_, true, {}};
    ++used_;
    const Span result = compute(node, pos);
    Entry &done = slot(key); // compute() may have grown the table
    done.busy = false;
    done.ends = result;
    return result;
}

// Tells from the token's kind alone whether a node could start here. Behind the last token nothing
// can; ends() has already let through the nodes that may match nothing.
bool CssValueMatcher::mayBegin(const CssFirst &first, uint32_t pos) const
{
    if (pos >= tokens_.size())
        return false;
    const CssValueToken &t = tokens_[pos];
    switch (t.kind) {
    case Kind::Ident:
        return first.kinds & CssFirst::kIdent;
    case Kind::Function:
        // The bit only sorts out functions that cannot fit; function() still compares the name
        // itself.
        return (first.kinds & CssFirst::kFunction) && (first.functions & CssFirst::functionBit(name(t)));
    case Kind::Comma:
        return first.kinds & CssFirst::kComma;
    case Kind::OpenParen:
        return first.kinds & CssFirst::kOpenParen;
    case Kind::CloseParen:
        return first.kinds & CssFirst::kCloseParen;
    case Kind::OpenBracket:
        return first.kinds & CssFirst::kOpenBracket;
    case Kind::CloseBracket:
        return first.kinds & CssFirst::kCloseBracket;
    case Kind::Delim:
        return first.kinds & CssFirst::kDelim;
    default:
        return false; // numbers, strings, hashes and URLs begin builtins only
    }
}

// Does the work for one node without looking at the table. Children are matched through ends(),
// directly or in the methods called here, so their results are remembered and their steps counted.
CssValueMatcher::Span CssValueMatcher::compute(uint32_t node, uint32_t pos)
{
    const CssGrammarNode &n = grammar_->node(node);
    const uint32_t count = uint32_t(tokens_.size());
    switch (n.kind) {
    case CssGrammarNode::Kind::Keyword:
        attempt(pos, kWantKeyword);
        if (pos < count && tokens_[pos].kind == Kind::Ident) {
            if (sameWord(text(tokens_[pos]), n.text))
                return single(pos + 1);
        }
        return {};
    case CssGrammarNode::Kind::Delim: {
        attempt(pos, 0);
        if (pos >= count || n.text.size() != 1)
            return {};
        const CssValueToken &t = tokens_[pos];
        const char c = n.text.front();
        // Commas and brackets have token kinds of their own and are compared by kind; the other
        // characters share the kind Delim and are told apart by the text.
        const bool fits = c == ',' ? t.kind == Kind::Comma
            : c == '('             ? t.kind == Kind::OpenParen
            : c == ')'             ? t.kind == Kind::CloseParen
            : c == '['             ? t.kind == Kind::OpenBracket
            : c == ']'             ? t.kind == Kind::CloseBracket
                                   : t.kind == Kind::Delim && value_[t.begin] == char16_t(c);
        return fits ? single(pos + 1) : Span{};
    }
    case CssGrammarNode::Kind::Function:
        return function(n, pos);
    case CssGrammarNode::Kind::Builtin:
        return builtin(n, pos);
    case CssGrammarNode::Kind::Rule:
        return ends(n.child, pos);
    case CssGrammarNode::Kind::Sequence:
        return sequence(n, pos);
    case CssGrammarNode::Kind::OneOf: {
        // Collects the ends of all alternatives and does not stop at the first that matches, since
        // what follows may only fit after a shorter or longer one.
        std::vector<uint32_t> all;
        const bool ident = pos < count && tokens_[pos].kind == Kind::Ident;
        bool keywords = false;
        for (uint32_t i = 0; i < n.count; ++i) {
            const uint32_t child = grammar_->childAt(n, i);
            const CssGrammarNode &c = grammar_->node(child);
            // Long lists of keywords (the named colours) are looked at here.
            if (c.kind == CssGrammarNode::Kind::Keyword) {
                // Comparing the words in place spares a call and a step for each keyword. The one
                // attempt after the loop stands for those they would have made.
                keywords = true;
                if (ident && sameWord(text(tokens_[pos]), c.text))
                    all.push_back(pos + 1);
                continue;
            }
            const Span s = ends(child, pos);
            if (s.count)
                all.insert(all.end(), pool_.begin() + s.first, pool_.begin() + s.first + s.count);
        }
        if (keywords)
            attempt(pos, kWantKeyword);
        // Two alternatives may stop at the same token. Sorting and dropping the doubles keeps the
        // next term from being tried twice there; sequences, groups and repeats do the same.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return store(all);
    }
    case CssGrammarNode::Kind::All:
    case CssGrammarNode::Kind::Any:
        return permutations(n, pos);
    case CssGrammarNode::Kind::Repeat:
        return repeat(n, pos);
    }
    return {};
}

bool CssValueMatcher::isComma(uint32_t node) const
{
    const CssGrammarNode &n = grammar_->node(node);
    return n.kind == CssGrammarNode::Kind::Delim && n.text == ",";
}

CssValueMatcher::Span CssValueMatcher::sequence(const CssGrammarNode &n, uint32_t pos)
{
    bool commas = false;
    for (uint32_t i = 0; i < n.count && !commas; ++i)
        commas = isComma(grammar_->childAt(n, i));
    if (commas)
        return sequenceWithCommas(n, pos);
    // Carries the set of tokens reached so far through the terms, one after the other. For "a? b"
    // the set after the first term is the start and, if "a" is there, the token behind it; "b" is
    // then tried at both.
    std::vector<uint32_t> current{pos}, next;
    for (uint32_t i = 0; i < n.count && !current.empty(); ++i) {
        next.clear();
        for (const uint32_t at : current) {
            const Span s = ends(grammar_->childAt(n, i), at);
            next.insert(next.end(), pool_.begin() + s.first, pool_.begin() + s.first + s.count);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        current.swap(next);
    }
    // This group must match something, so an end at its own start, where all terms were left out,
    // does not count.
    if (n.nonEmpty)
        current.erase(std::remove(current.begin(), current.end(), pos), current.end());
    return store(current);
}

// A comma of the grammar is left out where the terms of this group before
// it, or after it, or between it and the comma before, were all left out.
CssValueMatcher::Span CssValueMatcher::sequenceWithCommas(const CssGrammarNode &n, uint32_t pos)
{
    enum Mode : uint8_t {
        Start,        // nothing matched yet
        Item,         // the last thing matched was a term
        AfterComma,   // a comma matched, nothing after it yet
        CommaOmitted, // a comma matched, and the terms after it left out
    };
    // One way of having matched the terms so far. Ways that agree in all three fields have the
    // same future, so the doubles can be dropped after each term.
    struct State {
        uint32_t at;
        Mode mode;
        bool restEmpty; // a comma was left out because all after it is
        bool operator==(const State &) const = default;
        bool operator<(const State &o) const
        {
            return at != o.at ? at < o.at : mode != o.mode ? mode < o.mode : restEmpty < o.restEmpty;
        }
    };
    std::vector<State> current{{pos, Start, false}}, next;
    for (uint32_t i = 0; i < n.count && !current.empty(); ++i) {
        const uint32_t child = grammar_->childAt(n, i);
        const bool last = i + 1 == n.count;
        next.clear();
        for (const State &state : current) {
            if (isComma(child)) {
                // The comma falls away without a trace. With nothing matched before it the mode
                // stays Start; with the terms since the last comma left out, that comma serves for
                // this one. For "a? , b? , c" and the value "a, c", the second comma is passed
                // over and c may follow the first. A comma that opens the group has no terms
                // before it and must be there.
                if ((state.mode == Start && i > 0) || state.mode == CommaOmitted) {
                    next.push_back({state.at, state.mode == Start ? Start : AfterComma, state.restEmpty});
                    continue;
                }
                attempt(state.at, 0);
                // A way that has left out a comma because nothing follows may not take one later.
                if (!state.restEmpty && state.at < tokens_.size() && tokens_[state.at].kind == Kind::Comma)
                    next.push_back({state.at + 1, AfterComma, false});
                // The other way on after a term: the comma is left out on the promise that all
                // after it is empty. This lets "a , b?" match a lone "a". A comma that ends the
                // group cannot be left out like this.
                if (state.mode == Item && !last)
                    next.push_back({state.at, Item, true});
                continue;
            }
            const Span s = ends(child, state.at);
            for (uint32_t e = 0; e < s.count; ++e) {
                const uint32_t end = pool_[s.first + e];
                // The term matched nothing. Right after a comma this is noted, since the comma
                // then still waits for something to follow; otherwise the mode stays as it was.
                if (end == state.at)
                    next.push_back({state.at, state.mode == AfterComma ? CommaOmitted : state.mode, state.restEmpty});
                else if (!state.restEmpty)
                    next.push_back({end, Item, false});
            }
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        current.swap(next);
    }
    std::vector<uint32_t> out;
    for (const State &state : current) {
        // A comma that was matched while the terms after it were all left out has nothing to
        // separate, so "a," does not fit "a , b?".
        if (state.mode != CommaOmitted && !(n.nonEmpty && state.at == pos))
            out.push_back(state.at);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return store(out);
}

// "&&" and "||": the children in any order, each once; states are a token
// and the set of children used.
CssValueMatcher::Span CssValueMatcher::permutations(const CssGrammarNode &n, uint32_t pos)
{
    // The children used are bits of a uint32_t, and the number of sets may double with each child,
    // so a larger group is not tried and matches nothing.
    if (n.count > 20)
        return {};
    // One bit for each child: three children give 7.
    const uint32_t full = (1u << n.count) - 1;
    // Layer k holds the states that used k children.
    std::vector<std::pair<uint32_t, uint32_t>> layer{{pos, 0}}, next;
    std::vector<uint32_t> out;
    for (uint32_t k = 0; !layer.empty() && !gaveUp_; ++k) {
        next.clear();
        for (const auto &[at, used] : layer) {
            // "&&" needs all children, so ends come only from the last layer; "||" is content with
            // one, so each layer after the first gives some.
            if (n.kind == CssGrammarNode::Kind::All ? used == full : used != 0)
                out.push_back(at);
            for (uint32_t i = 0; i < n.count; ++i) {
                if (used & (1u << i))
                    continue;
                const Span s = ends(grammar_->childAt(n, i), at);
                for (uint32_t e = 0; e < s.count; ++e)
                    next.emplace_back(pool_[s.first + e], used | (1u << i));
            }
        }
        // Taking a and then b, or b and then a, may lead to the same token with the same set.
        // Merging such states keeps the work to the number of sets and not of orders. Each layer
        // uses one child more, so the loop ends after the full set.
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        layer.swap(next);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return store(out);
}

// Works in rounds, one for each repetition: current holds the tokens reached after k - 1 items,
// and out gathers those reached after at least min of them.
CssValueMatcher::Span CssValueMatcher::repeat(const CssGrammarNode &n, uint32_t pos)
{
    std::vector<uint32_t> out, current{pos}, next, merged;
    // No repetition at all is a match that stops where it starts.
    if (n.min == 0)
        out.push_back(pos);
    for (uint32_t k = 1; k <= n.max && !current.empty() && !gaveUp_; ++k) {
        next.clear();
        for (const uint32_t at : current) {
            uint32_t start = at;
            if (k > 1 && n.comma) {
                // From the second item on a comma must come first. The attempt tells diagnose()
                // that the value could have gone on here.
                attempt(at, 0);
                if (at >= tokens_.size() || tokens_[at].kind != Kind::Comma)
                    continue;
                start = at + 1;
            }
            const Span s = ends(n.child, start);
            for (uint32_t e = 0; e < s.count; ++e) {
                const uint32_t end = pool_[s.first + e];
                // An item that takes no token may help to fill the minimum, but past it would only
                // bring the same place round again.
                if (end > at || k <= n.min)
                    next.push_back(end);
            }
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        // For "1px 2px" and one to four lengths, out becomes {1} and then {1, 2}; the third round
        // finds no token and the loop ends. Merging keeps out sorted, as binary_search() needs.
        if (k >= n.min) {
            // Past the minimum a token reached before adds nothing new (out is sorted).
            next.erase(std::remove_if(next.begin(), next.end(),
                           [&](uint32_t e) { return std::binary_search(out.begin(), out.end(), e); }),
                next.end());
            merged.clear();
            std::merge(out.begin(), out.end(), next.begin(), next.end(), std::back_inserter(merged));
            out.swap(merged);
        }
        current.swap(next);
    }
    return store(out);
}

// Matches the name and then the arguments as a child node that starts behind the opening bracket.
CssValueMatcher::Span CssValueMatcher::function(const CssGrammarNode &n, uint32_t pos)
{
    attempt(pos, 0);
    if (pos >= tokens_.size() || tokens_[pos].kind != Kind::Function)
        return {};
    const CssValueToken &t = tokens_[pos];
    if (!sameWord(name(t), n.text))
        return {};
    const uint32_t close = t.close;
    const Span s = ends(n.child, pos + 1);
    for (uint32_t e = 0; e < s.count; ++e) {
        // The arguments must stop exactly at the closing bracket; an earlier end means that
        // something inside is left over.
        if (pool_[s.first + e] == close)
            return single(close + 1);
    }
    // Moves the furthest token at least to the first one inside, so that diagnose() finds the
    // fault within the function and not before it.
    attempt(pos + 1, 0);
    return {};
}

// Any balanced run of one or more tokens, up to the close of the enclosing brackets.
CssValueMatcher::Span CssValueMatcher::anything(uint32_t pos)
{
    // Gives an end after each token or whole block, so the caller may go on at any of them. In "a
    // (b c) d" the ends are 1, 5 and 6.
    std::vector<uint32_t> out;
    uint32_t i = pos;
    while (i < tokens_.size()) {
        const CssValueToken &t = tokens_[i];
        if (t.kind == Kind::CloseParen || t.kind == Kind::CloseBracket || t.kind == Kind::CloseBrace)
            break;
        i = (t.kind == Kind::Function || t.kind == Kind::OpenParen || t.kind == Kind::OpenBracket ||
                t.kind == Kind::OpenBrace)
            ? t.close + 1
            : i + 1;
        out.push_back(i);
    }
    return store(out);
}

// pos must be the index of a token, which builtin() has tested. Both forms of an address are
// taken: the single Url token, and url() or src() around a string.
uint32_t CssValueMatcher::urlEnd(uint32_t pos) const
{
    const CssValueToken &t = tokens_[pos];
    if (t.kind == Kind::Url)
        return pos + 1;
    if (t.kind != Kind::Function || !(equalsNoCase(name(t), u"url") || equalsNoCase(name(t), u"src")))
        return kNoEnd;
    // Empty brackets and a first token other than a string are no address.
    if (pos + 1 >= t.close || tokens_[pos + 1].kind != Kind::String)
        return kNoEnd;
    return t.close + 1; // modifiers after the string are not checked
}

// The tokenizer cuts a unicode-range into pieces ("u", "+0", "-7f"): the
// run of tokens with nothing between them is read back as one text.
uint32_t CssValueMatcher::unicodeRangeEnd(uint32_t pos) const
{
    if (tokens_[pos].kind != Kind::Ident)
        return kNoEnd;
    uint32_t end = pos + 1;
    const auto joins = [&](const CssValueToken &t) {
        return t.kind == Kind::Number || t.kind == Kind::Dimension || t.kind == Kind::Ident ||
            (t.kind == Kind::Delim && (value_[t.begin] == u'+' || value_[t.begin] == u'-' || value_[t.begin] == u'?'));
    };
    // Adds tokens as long as each begins where the one before it ends; white space, a comment or a
    // token of another kind stops the run.
    while (end < tokens_.size() && tokens_[end].begin == tokens_[end - 1].end && joins(tokens_[end]))
        ++end;
    const uint32_t begin = tokens_[pos].begin;
    // The run is taken whole or not at all: "U+0-7F" is cut into "U", "+0" and "-7F", and its text
    // from the first to the last is tested as one.
    return isUnicodeRange(value_.substr(begin, tokens_[end - 1].end - begin)) ? end : kNoEnd;
}

// Gives the token after a number, percentage, dimension, math function or colour channel if its
// type and range suit the builtin, or kNoEnd. pos must be the index of a token.
uint32_t CssValueMatcher::numericEnd(const CssGrammarNode &n, uint32_t pos)
{
    const CssValueToken &t = tokens_[pos];
    const CssBuiltin want = n.builtin;
    NumType type = NumType::None;
    if (t.kind == Kind::Function) {
        if (!MathReader::isMath(name(t)))
            return kNoEnd;
        // Only the type of the expression is worked out, not its result, so neither the range of
        // the node nor a whole result is asked for.
        type = MathReader(value_, tokens_).function(pos);
        return numericFits(want, type) ? t.close + 1 : kNoEnd;
    }
    // A channel stands for a number that may have a fraction, so it does not serve as an integer.
    if (t.kind == Kind::Ident && t.channel)
        return numericFits(want, NumType::Number) && want != CssBuiltin::Integer ? pos + 1 : kNoEnd;
    if (t.kind == Kind::Number)
        type = NumType::Number;
    else if (t.kind == Kind::Percentage)
        type = NumType::Percentage;
    else if (t.kind == Kind::Dimension)
        type = unitType(value_.substr(t.nameEnd, t.end - t.nameEnd));
    if (type == NumType::None)
        return kNoEnd;
    // A bare zero is a length (and a length-percentage).
    const bool zeroLength = t.kind == Kind::Number && t.number == 0 &&
        (want == CssBuiltin::Length || want == CssBuiltin::LengthPercentage);
    if (!zeroLength && !numericFits(want, type)) {
        if (t.kind == Kind::Number && wantsUnit(want))
            attempt(pos, kWantUnit);
        return kNoEnd;
    }
    // The flag tells how the number was written: "1.0" and "1e0" are no integers, although their
    // value is whole.
    if (want == CssBuiltin::Integer && !t.integer)
        return kNoEnd;
    double number = t.number;
    // findUnit() cannot give null here, as a unit it does not know has the type None and has
    // returned above. The range is in canonical units, so "0.5turn" is compared as 180.
    if (t.kind == Kind::Dimension)
        number *= findUnit(value_.substr(t.nameEnd, t.end - t.nameEnd))->canonical;
    // The attempt remembers that the type was right, so that the fault becomes a number out of
    // range and not merely a token that does not fit.
    if (number < n.lo || number > n.hi) {
        attempt(pos, kOutOfRange);
        return kNoEnd;
    }
    return pos + 1;
}

// Matches a basic type against the token at pos. The attempt with no wants comes first, so the
// token counts as reached even if the case below adds no reason of its own.
CssValueMatcher::Span CssValueMatcher::builtin(const CssGrammarNode &n, uint32_t pos)
{
    attempt(pos, 0);
    // Handled before the test for the end of the value, as anything() has its own bounds. The
    // inside of a math function named by the grammar is not judged here.
    if (n.builtin == CssBuiltin::Anything || n.builtin == CssBuiltin::MathSum)
        return anything(pos);
    if (pos >= tokens_.size())
        return {};
    const CssValueToken &t = tokens_[pos];
    switch (n.builtin) {
    case CssBuiltin::Zero:
        return t.kind == Kind::Number && t.number == 0 ? single(pos + 1) : Span{};
    case CssBuiltin::String:
        return t.kind == Kind::String ? single(pos + 1) : Span{};
    case CssBuiltin::Url:
        return single(urlEnd(pos));
    case CssBuiltin::Ident:
        return t.kind == Kind::Ident ? single(pos + 1) : Span{};
    case CssBuiltin::CustomIdent:
        attempt(pos, kWantKeyword);
        if (t.kind != Kind::Ident)
            return {};
        // Such a word would be read as a keyword and not as a name. The kReserved bit lets
        // diagnose() say so.
        if (isWideKeyword(text(t), true) || isExcepted(text(t), n.except)) {
            attempt(pos, kReserved);
            return {};
        }
        return single(pos + 1);
    case CssBuiltin::OpenTypeTag:
        if (t.kind != Kind::String)
            return {};
        if (!isOpenTypeTag(stringContents(t), 4, 4)) {
            attempt(pos, kWantTag);
            return {};
        }
        return single(pos + 1);
    case CssBuiltin::DashedIdent:
        return t.kind == Kind::Ident && text(t).substr(0, 2) == u"--" ? single(pos + 1) : Span{};
    case CssBuiltin::Hash:
        return t.kind == Kind::Hash ? single(pos + 1) : Span{};
    case CssBuiltin::HexColor: {
        attempt(pos, kWantColour);
        // Taken before the kind is known, which works for any token because each has at least one
        // character. For a hash it drops the "#".
        const std::u16string_view digits = text(t).substr(1);
        const bool hex = t.kind == Kind::Hash && std::all_of(digits.begin(), digits.end(), isHexDigit) &&
            (digits.size() == 3 || digits.size() == 4 || digits.size() == 6 || digits.size() == 8);
        return hex ? single(pos + 1) : Span{};
    }
    case CssBuiltin::UnicodeRange: {
        const uint32_t end = unicodeRangeEnd(pos);
        if (end == kNoEnd)
            attempt(pos, kWantUnicodeRange);
        return single(end);
    }
    default:
        // The builtins not named above are numeric ones, told apart by numericFits().
        return single(numericEnd(n, pos));
    }
}

// Whether word is a keyword, or may stand for a name of the author's
// (custom-ident), anywhere in the grammar below root.
bool CssValueMatcher::takesKeyword(uint32_t root, std::u16string_view word) const
{
    // Rules may refer to themselves or share parts, so the nodes seen are marked; otherwise the
    // walk might not end.
    std::vector<bool> seen(grammar_->nodeCount(), false);
    std::vector<uint32_t> todo{root};
    while (!todo.empty()) {
        const uint32_t at = todo.back();
        todo.pop_back();
        if (seen[at])
            continue;
        seen[at] = true;
        const CssGrammarNode &n = grammar_->node(at);
        switch (n.kind) {
        case CssGrammarNode::Kind::Keyword:
            if (sameWord(word, n.text))
                return true;
            break;
        case CssGrammarNode::Kind::Builtin:
            if (n.builtin == CssBuiltin::CustomIdent || n.builtin == CssBuiltin::Ident ||
                n.builtin == CssBuiltin::Anything)
                return true;
            break;
        case CssGrammarNode::Kind::Function:
        case CssGrammarNode::Kind::Rule:
        case CssGrammarNode::Kind::Repeat:
            todo.push_back(n.child);
            break;
        case CssGrammarNode::Kind::Delim:
            break;
        default:
            // The kinds left are the sequence, the choice and the two groups of any order, which
            // hold their children in a list.
            for (uint32_t i = 0; i < n.count; ++i)
                todo.push_back(grammar_->childAt(n, i));
        }
    }
    return false;
}

// Runs the match and, if no way through the grammar takes all tokens, turns the furthest token and
// the wants into a fault with its place.
CssValueVerdict CssValueMatcher::diagnose(uint32_t rootNode)
{
    CssValueVerdict verdict;
    const uint32_t count = uint32_t(tokens_.size());
    const Span rootEnds = ends(rootNode, 0);
    uint32_t longest = 0;
    bool some = false;
    for (uint32_t e = 0; e < rootEnds.count; ++e) {
        const uint32_t end = pool_[rootEnds.first + e];
        // One way that reaches the end is enough; the others, and the wants they left behind, do
        // not matter then.
        if (end == count)
            return verdict;
        if (end > 0) {
            longest = std::max(longest, end);
            some = true;
        }
    }
    // An unfinished search proves no fault, so nothing is blamed; match() replaces the verdict.
    if (gaveUp_)
        return verdict;
    verdict.fault = CssValueFault::Invalid;
    // Unless a token can be blamed below, the fault is laid on the whole value.
    verdict.length = value_.size();
    // Narrows the fault to one token. A function is marked with its arguments, up to and including
    // the closing bracket.
    const auto blame = [&](uint32_t token, CssValueFault fault) {
        verdict.fault = fault;
        verdict.at = tokens_[token].begin;
        verdict.length = tokens_[token].end - tokens_[token].begin;
        if (tokens_[token].kind == Kind::Function)
            verdict.length = tokens_[tokens_[token].close].end - tokens_[token].begin;
    };
    // A number out of range where the value stops is that, not one too many.
    const bool rangeAtEnd = some && longest == furthest_ && (wants_ & kOutOfRange);
    // Part of the value is a complete match and no node was tried beyond it, so the token right
    // after it is the one too many. That token exists, since an end at the last token has returned
    // above.
    if (some && longest >= furthest_ && !rangeAtEnd) {
        // A word the property knows nowhere is an unknown keyword rather than one too many.
        const bool unknown = tokens_[longest].kind == Kind::Ident && !takesKeyword(rootNode, text(tokens_[longest]));
        blame(longest, unknown ? CssValueFault::UnknownKeyword : CssValueFault::TooMany);
        return verdict;
    }
    // The grammar was still waiting for something when the value ended, so there is no token to
    // blame.
    if (furthest_ >= count)
        return verdict;
    const CssValueToken &t = tokens_[furthest_];
    // A fault inside a colour function is a bad colour.
    for (uint32_t i = furthest_ + 1; i-- > 0;) {
        // The walk goes backwards from the furthest token and stops at the nearest function around
        // it. In "rgb(1, foo, 3)" it leads from foo to rgb, and the whole function is blamed. If
        // the nearest one is no colour function, the cases below decide.
        const CssValueToken &outer = tokens_[i];
        if (outer.kind == Kind::Function && outer.close >= furthest_ && i < furthest_) {
            if (oneOf(name(outer), kColourFunctions)) {
                blame(i, CssValueFault::BadColour);
                return verdict;
            }
            break;
        }
    }
    // Several wants may be set at once, so the order decides: reasons tied to what the token
    // nearly was come before the general unknown keyword. A token that fits none of them leaves
    // the whole value invalid.
    if (t.kind == Kind::Hash && (wants_ & kWantColour))
        blame(furthest_, CssValueFault::BadColour);
    else if (wants_ & kOutOfRange)
        blame(furthest_, CssValueFault::OutOfRange);
    else if (t.kind == Kind::Number && (wants_ & kWantUnit))
        blame(furthest_, CssValueFault::MissingUnit);
    else if (t.kind == Kind::String && (wants_ & kWantTag))
        blame(furthest_, CssValueFault::BadFeatureTag);
    else if (wants_ & kWantUnicodeRange)
        return verdict; // its pieces are no keywords: the value is invalid
    else if (t.kind == Kind::Ident && (wants_ & kReserved))
        blame(furthest_, CssValueFault::ReservedWord);
    else if (t.kind == Kind::Ident)
        blame(furthest_, CssValueFault::UnknownKeyword);
    return verdict;
}

CssValueVerdict CssValueMatcher::check(std::u16string_view property, std::u16string_view value)
{
    if (!grammar_)
        grammar_ = &CssGrammar::instance();
    const CssValueVerdict verdict = match(grammar_->property(property), property, value);
    if (verdict.fault == CssValueFault::None || verdict.fault == CssValueFault::NotChecked)
        return verdict;
    // The obsolete grammar is asked only after the current one has refused the value, so a value
    // that fits both is not called obsolete.
    const int64_t older = grammar_->obsolete({}, property);
    if (older < 0)
        return verdict;
    CssValueVerdict obsolete = matchObsolete(older, property, value);
    // Both runs cost work, and each match() counts from zero, so the steps are added up for the
    // caller.
    obsolete.steps += verdict.steps;
    if (obsolete.fault == CssValueFault::Obsolete)
        return obsolete;
    // The value fits neither grammar. The fault found with the current one is reported, as that is
    // the syntax to write; only the steps are taken from the sum.
    CssValueVerdict fault = verdict;
    fault.steps = obsolete.steps;
    return fault;
}

CssValueVerdict CssValueMatcher::checkDescriptor(
    std::u16string_view atRule, std::u16string_view name, std::u16string_view value)
{
    if (!grammar_)
        grammar_ = &CssGrammar::instance();
    // A descriptor with a grammar of its own is judged by that alone. Only without one is the
    // obsolete grammar tried, and after that the property of the same name.
    if (const int64_t root = grammar_->descriptor(atRule, name); root >= 0)
        return match(root, name, value);
    if (const int64_t older = grammar_->obsolete(atRule, name); older >= 0)
        return matchObsolete(older, name, value);
    return check(name, value);
}

// A fit is itself the finding here: no fault becomes Obsolete, laid on the whole value. Other
// verdicts are handed on as they are.
CssValueVerdict CssValueMatcher::matchObsolete(int64_t root, std::u16string_view name, std::u16string_view value)
{
    CssValueVerdict verdict = match(root, name, value);
    if (verdict.fault != CssValueFault::None)
        return verdict;
    verdict.fault = CssValueFault::Obsolete;
    verdict.at = 0;
    verdict.length = value.size();
    return verdict;
}

CssValueVerdict CssValueMatcher::match(int64_t root, std::u16string_view name, std::u16string_view value)
{
    // A negative root means that the grammar does not know the name, so there is nothing to hold
    // the value against.
    if (root < 0)
        return {};
    // A view, not a copy: the tokens hold only offsets into it, so the text must stay in place
    // until the call is over.
    value_ = value;
    const Tokens read = tokenize(value);
    if (read == Tokens::LeftAlone)
        return {};
    if (read == Tokens::BadVar) {
        CssValueVerdict bad;
        bad.fault = CssValueFault::Invalid;
        // The fault reaches from the var() to the end of the value, as the tokenizer stopped there
        // and knows no closing bracket.
        bad.at = badAt_;
        bad.length = value.size() - badAt_;
        return bad;
    }
    CssValueVerdict notChecked;
    notChecked.fault = CssValueFault::NotChecked;
    notChecked.length = value.size();
    if (read == Tokens::TooMany)
        return notChecked;
    // Has to come before the matching, since numericEnd() and MathReader read the marks.
    if (relative_)
        markChannels();
    // These keywords fit any property, but only as the whole value, so they are accepted before
    // the grammar is asked; beside other tokens they go through the grammar.
    if (tokens_.size() == 1 && tokens_[0].kind == Kind::Ident && isWideKeyword(text(tokens_[0]), false))
        return {};
    // A table that grew large for one value is not kept for the next.
    if (memo_.empty() || memo_.size() > 65536)
        memo_.assign(256, Entry{});
    // The new stamp frees all entries of earlier runs at once. It must change whenever pool_ is
    // cleared, as the remembered spans point into the pool.
    ++stamp_;
    used_ = 0;
    steps_ = 0;
    gaveUp_ = false;
    pool_.clear();
    furthest_ = 0;
    wants_ = 0;
    CssValueVerdict verdict = diagnose(uint32_t(root));
    // Tested first, because the verdict of a search that was cut short cannot be relied on. The
    // further rules in checkValueRules() are for values that fit the grammar, so a fault found
    // already is kept.
    if (gaveUp_)
        verdict = notChecked;
    else if (verdict.fault == CssValueFault::None)
        verdict = checkValueRules(name, value, tokens_);
    verdict.steps = steps_;
    return verdict;
}

} // namespace qx::engine
