/*
 * The value grammar of CSS properties, read from the value definition
 * syntax texts of css_values.inc (generated from the MDN data) into one
 * graph of nodes, built once on first use and shared read-only after that.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qx::engine {

/// One row of css_values.inc.
struct CssGrammarRow {
    enum Kind : uint8_t { Property, Type };
    Kind kind;
    std::string_view name;
    std::string_view syntax;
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
    MathSum, ///< a math expression of any type (the inside of calc())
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
    double lo = -1e300, hi = 1e300; ///< Builtin: the range of a number
    std::string_view text;
};

inline constexpr uint16_t kCssUnbounded = 0xFFFF;

class CssGrammar {
public:
    /// The grammar of css_values.inc, built on first use (thread-safe).
    static const CssGrammar &instance();

    /// The root node of a property's value, or -1 when the data does not
    /// know the property. name in lower case.
    int64_t property(std::u16string_view name) const;

    const CssGrammarNode &node(uint32_t index) const { return nodes_[index]; }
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
    };

    std::vector<CssGrammarNode> nodes_;
    std::vector<uint32_t> children_;
    std::vector<Named> properties_; ///< sorted by name
    std::vector<Named> types_;      ///< sorted by name
    std::vector<std::string_view> unread_;
};

} // namespace qx::engine
