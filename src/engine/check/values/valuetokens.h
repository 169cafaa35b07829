/*
 * The CSS tokens of an attribute value that holds CSS syntax (a media
 * query list, a source size list): identifiers, functions, numbers with
 * and without units, and the punctuation between them. White space and
 * comments are dropped; what they separated stays apart.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string_view>
#include <vector>

namespace qx::engine {

struct ValueToken {
    enum Kind : unsigned char {
        Ident,      ///< text: the name
        Function,   ///< text: the name, without "("
        Number,     ///< number, integer
        Percentage, ///< number
        Dimension,  ///< number, text: the unit
        Open,       ///< "("
        Close,      ///< ")"
        Comma,
        Colon,
        Delim,      ///< any other single character: text
        String,
        Bad,        ///< an unclosed string or a stray "\"
    };
    Kind kind;
    size_t begin, end; ///< bytes of the value
    std::string_view text;
    double number = 0;
    bool integer = false;
};

/// The tokens of value.
std::vector<ValueToken> valueTokens(std::string_view value);

/// The index after the block that tokens[at] (an Open or a Function) opens,
/// its Close included; tokens.size() when it is not closed.
size_t blockEnd(const std::vector<ValueToken> &tokens, size_t at);

/// Whether unit is a unit of CSS length (ASCII case ignored), percentages aside.
bool isLengthUnit(std::string_view unit);

} // namespace qx::engine
