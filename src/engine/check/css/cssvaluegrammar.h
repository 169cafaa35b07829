/*
 * The value grammar of CSS properties, read from the value definition
 * syntax texts of css_values.inc (generated from the CSS specifications'
 * extracts, with the MDN data for legacy properties) into one graph of
 * nodes, built once on first use and shared read-only after that. The same
 * table names the at-rules and their descriptors, so that it is the one
 * list of the names a style sheet may use, and gives the syntax of the descriptors
 * whose values are checked (those of @font-face, @page and their kin).
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qx::engine {

/// One row of css_values.inc.
struct CssGrammarRow {
    enum Kind : uint8_t {
        Property,
        Type,
        Descriptor, ///< a name set in at-rules such as @font-face; a syntax when atRule is given
        AtRule,     ///< the name of an at-rule ("@media"), without a syntax
        Obsolete,   ///< values of a property, or with atRule a descriptor, that only older standards define
    };
    Kind kind;
    std::string_view name;
    std::string_view syntax;
    std::string_view atRule = {}; ///< Descriptor: the at-rule ("@page") whose values are checked; Obsolete: its at-rule
};

/// The basic types the matcher knows without the data.
enum class CssBuiltin : uint8_t {
    Anything, ///< any balanced run of one or more tokens (types no checker can know)
    Length,
    Percentage,
    LengthPercentage,
    Number,
    Integer,
    Angle,
    AnglePercentage,
    Time,
    TimePercentage,
    Frequency,
    FrequencyPercentage,
    Resolution,
    Flex,
    Dimension,
    Zero,
    String,
    Url,
    Ident,
    CustomIdent,
    DashedIdent,
    HexColor,
    Hash,
    MathSum,     ///< a math expression of any type (the inside of calc())
    OpenTypeTag, ///< a string of four printable ASCII characters
    UnicodeRange, ///< "U+0-7F", "u+4??": a run of tokens with nothing between them
};

struct CssGrammarNode {
    enum class Kind : uint8_t {
        Keyword,  ///< text: the keyword in lower case
        Delim,    ///< text: one character such as "," "/" "(" "["
        Function, ///< text: the name in lower case; child: the arguments
        Builtin,  ///< builtin, with lo..hi for numbers
        Rule,     ///< child: the root of a named type or property
        Sequence, ///< children in order
        All,      ///< "&&": every child, in any order
        Any,      ///< "||": one or more children, in any order
        OneOf,    ///< "|": exactly one child
        Repeat,   ///< child min..max times, with commas between when comma
    };
    Kind kind = Kind::Sequence;
    CssBuiltin builtin = CssBuiltin::Anything;
    bool comma = false;    ///< Repeat: "#"
    bool nonEmpty = false; ///< Sequence: "!", at least one token
    uint16_t min = 1, max = 1;
    uint32_t child = 0;             ///< Function, Rule, Repeat
    uint32_t first = 0, count = 0;  ///< Sequence, All, Any, OneOf: range in CssGrammar::children
    double lo = -1e300, hi = 1e300; ///< Builtin: the range of a number, in the canonical unit (deg, s, Hz)
    std::string_view text;
    std::string_view except; ///< CustomIdent: the words, separated by spaces, it may not be
};

inline constexpr uint16_t kCssUnbounded = 0xFFFF;

/// What a match of a node may begin with, so that the matcher passes over
/// the many alternatives (colour functions, keyword lists) that cannot match
/// at a token without walking them.
struct CssFirst {
    enum : uint16_t {
        kIdent = 1,
        kFunction = 2,
        kComma = 4,
        kOpenParen = 8,
        kCloseParen = 16,
        kOpenBracket = 32,
        kCloseBracket = 64,
        kDelim = 128,
    };
    uint16_t kinds = 0;       ///< the kinds of token a match may begin with
    bool open = false;        ///< a match may begin with any token: never passed over
    bool empty = false;       ///< a match may take no token: never passed over
    bool keyword = false;     ///< a keyword is tried first (a word there is an unknown keyword)
    uint64_t functions = 0;   ///< functionBit() of the names of the functions a match may begin with

    /// One bit for a function name, ignoring ASCII case.
    template <typename Char> static uint64_t functionBit(std::basic_string_view<Char> name)
    {
        uint64_t h = 14695981039346656037ull;
        for (const Char c : name)
            h = (h ^ uint64_t(c >= 'A' && c <= 'Z' ? c + 32 : c)) * 1099511628211ull;
        return uint64_t(1) << ((h ^ (h >> 32)) & 63);
    }
};

class CssGrammar {
public:
    /// The grammar of css_values.inc, built on first use (thread-safe).
    static const CssGrammar &instance();

    /// The root node of a property's value, or -1 when the data does not
    /// know the property. name in lower case.
    int64_t property(std::u16string_view name) const;

    /// The root node of the descriptor name of atRule ("@page"), or -1 when
    /// its value is not checked. Both in lower case.
    int64_t descriptor(std::u16string_view atRule, std::u16string_view name) const;

    /// The root node of the values older standards gave the property name
    /// (atRule empty) or the descriptor name of atRule and today's CSS
    /// dropped, or -1 when there are none. Both in lower case.
    int64_t obsolete(std::u16string_view atRule, std::u16string_view name) const;

    /// Whether the descriptors of atRule ("@font-face", lower case) are
    /// checked, so that descriptor() knows each of them.
    bool checksAtRule(std::u16string_view atRule) const;

    /// Whether atRule ("@media", lower case) is an at-rule of the standards.
    bool knowsAtRule(std::u16string_view atRule) const;

    /// Whether a declaration may set name (lower case): a property or an
    /// at-rule's descriptor.
    bool knowsName(std::u16string_view name) const;
    /// Every name instance().knowsName() takes, in lower case: the
    /// properties and the descriptors (a name may stand in both), read from
    /// the rows without building the grammar.
    static std::vector<std::string_view> names();

    const CssGrammarNode &node(uint32_t index) const { return nodes_[index]; }
    const CssFirst &first(uint32_t index) const { return firsts_[index]; }
    size_t nodeCount() const { return nodes_.size(); }
    uint32_t childAt(const CssGrammarNode &n, uint32_t i) const { return children_[n.first + i]; }

    /// Builds a grammar from rows; a syntax the reader cannot read becomes
    /// Anything, so it never reports.
    explicit CssGrammar(const std::vector<CssGrammarRow> &rows);

    /// The names of the rows whose syntax could not be read.
    const std::vector<std::string_view> &unreadRows() const { return unread_; }

private:
    friend class CssSyntaxReader;
    struct Named {
        std::string_view name;
        uint32_t root;
        std::string_view atRule = {}; ///< descriptors only
    };

    void computeFirsts();

    std::vector<CssGrammarNode> nodes_;
    std::vector<CssFirst> firsts_; ///< beside nodes_
    std::vector<uint32_t> children_;
    std::vector<Named> properties_; ///< sorted by name
    std::vector<Named> types_;      ///< sorted by name
    std::vector<Named> checkedDescriptors_; ///< sorted by at-rule and name
    std::vector<Named> obsolete_;           ///< sorted by at-rule and name; properties have none
    std::vector<std::string_view> descriptors_; ///< sorted
    std::vector<std::string_view> atRules_;     ///< sorted
    std::vector<std::string_view> unread_;
};

} // namespace qx::engine
