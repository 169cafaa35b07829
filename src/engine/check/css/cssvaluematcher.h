/*
 * Checks the value of one CSS declaration against the property's grammar
 * (CssGrammar): the value is cut into tokens, and the grammar's nodes are
 * matched against them, each node at each token once (the answers are
 * kept), within a bounded number of steps. When nothing matches, the token
 * the match got furthest to says what is wrong.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/css/cssvaluegrammar.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qx::engine {

/// What is wrong with a value.
enum class CssValueFault : uint8_t {
    None,           ///< valid, or not checked
    Invalid,        ///< no more can be told
    UnknownKeyword, ///< a keyword the property does not take
    MissingUnit,    ///< a number without the unit its place needs
    TooMany,        ///< the value goes on after a complete one
    BadColour,      ///< a colour that is not one
    OutOfRange,     ///< a number outside the range its place allows
    NotChecked,     ///< longer, deeper or costlier than the matcher follows
    ReservedWord,   ///< a word that may not stand for a name of the author's
    BadFeatureTag,  ///< a string that is not four printable ASCII characters
    BadLanguageTag, ///< a string that is not one to four printable ASCII characters
    BadAreaRow,     ///< a row of grid areas without cells, or with other characters
    UnevenAreaRows, ///< rows of grid areas with different numbers of cells
    AreaNotRectangle, ///< a named grid area that is not one rectangle
    BadPathData,      ///< path data (path()'s string) that breaks SVG's path grammar: the token is the data up to where
    Obsolete,         ///< a value, or a descriptor, that only older standards define (a warning): the whole value
};

struct CssValueVerdict {
    CssValueFault fault = CssValueFault::None;
    size_t at = 0, length = 0; ///< the token the fault is found at, in the value (Invalid: the whole value)
    size_t steps = 0;          ///< work done, for the check's budget
};

/// One token of a value; offsets into the value's text.
struct CssValueToken {
    enum class Kind : uint8_t {
        Ident,
        Function, ///< name and "("
        Number,
        Percentage,
        Dimension,
        Hash,
        String,
        Url, ///< url(...) without quotes
        Delim,
        Comma,
        OpenParen,
        CloseParen,
        OpenBracket,
        CloseBracket,
        OpenBrace, ///< a {} block, which no property's grammar takes
        CloseBrace,
    };
    Kind kind;
    bool integer = false; ///< Number, Dimension: written without a fraction or exponent
    bool channel = false; ///< Ident: a channel keyword of a relative colour ("r" in rgb(from red r g b))
    uint32_t begin = 0, end = 0;
    uint32_t nameEnd = 0; ///< Ident, Function: end of the name; Dimension: start of the unit
    uint32_t close = 0;   ///< Function, OpenParen, OpenBracket, OpenBrace: index of the matching close
    double number = 0;
};

/// The text of a String token between its quotes.
inline std::u16string_view cssStringContents(std::u16string_view value, const CssValueToken &t)
{
    return value.substr(t.begin + 1, t.end - t.begin - 2);
}

class CssValueMatcher {
public:
    /// Checks value (the text after the colon, "!important" and white space
    /// removed) against the grammar of property (lower case), then against
    /// the rules the grammar cannot say (CssValueRules). Values with var()
    /// and the like, vendor prefixes, escapes or broken brackets, and
    /// properties the grammar does not know, are left alone; a value past
    /// the matcher's limits is NotChecked. A value the grammar does not take
    /// but older standards gave the property is Obsolete.
    CssValueVerdict check(std::u16string_view property, std::u16string_view value);

    /// The same for the descriptor name (lower case) in atRule ("@page",
    /// lower case): by the descriptor's own grammar where its values are
    /// checked, else as a property of that name. A descriptor only older
    /// standards define is Obsolete when its value fits their grammar.
    CssValueVerdict checkDescriptor(std::u16string_view atRule, std::u16string_view name, std::u16string_view value);

private:
    struct Span {
        uint32_t first = 0, count = 0;
    };
    struct Entry {
        uint64_t key = 0;
        uint32_t stamp = 0;
        bool busy = false;
        Span ends;
    };

    enum class Tokens : uint8_t { Read, LeftAlone, TooMany, BadVar /* var() of no custom property, at badAt_ */ };
    CssValueVerdict match(int64_t root, std::u16string_view name, std::u16string_view value);
    /// match() by the older grammar at root, Obsolete where the value fits it.
    CssValueVerdict matchObsolete(int64_t root, std::u16string_view name, std::u16string_view value);
    Tokens tokenize(std::u16string_view value);
    void markChannels();
    Entry &slot(uint64_t key);
    void grow();
    Span ends(uint32_t node, uint32_t pos);
    Span compute(uint32_t node, uint32_t pos);
    bool mayBegin(const CssFirst &first, uint32_t pos) const;
    Span store(const std::vector<uint32_t> &positions);
    Span single(uint32_t end);
    bool isComma(uint32_t node) const;
    Span sequence(const CssGrammarNode &n, uint32_t pos);
    Span sequenceWithCommas(const CssGrammarNode &n, uint32_t pos);
    Span permutations(const CssGrammarNode &n, uint32_t pos);
    Span repeat(const CssGrammarNode &n, uint32_t pos);
    Span function(const CssGrammarNode &n, uint32_t pos);
    Span builtin(const CssGrammarNode &n, uint32_t pos);
    Span anything(uint32_t pos);
    uint32_t numericEnd(const CssGrammarNode &n, uint32_t pos);
    uint32_t urlEnd(uint32_t pos) const;
    uint32_t unicodeRangeEnd(uint32_t pos) const;
    void attempt(uint32_t pos, uint32_t wants);
    bool takesKeyword(uint32_t root, std::u16string_view word) const;
    CssValueVerdict diagnose(uint32_t rootNode);

    std::u16string_view text(const CssValueToken &t) const { return value_.substr(t.begin, t.end - t.begin); }
    std::u16string_view name(const CssValueToken &t) const { return value_.substr(t.begin, t.nameEnd - t.begin); }
    std::u16string_view stringContents(const CssValueToken &t) const { return cssStringContents(value_, t); }

    const CssGrammar *grammar_ = nullptr;
    std::u16string_view value_;
    std::vector<CssValueToken> tokens_;
    bool relative_ = false; ///< a "from" among the tokens: a relative colour may have channels
    std::vector<uint32_t> pool_;
    std::vector<Entry> memo_;
    uint32_t stamp_ = 0;
    size_t used_ = 0; ///< entries of this value in memo_
    size_t steps_ = 0;
    bool gaveUp_ = false;
    uint32_t furthest_ = 0; ///< the furthest token a node was tried at
    size_t badAt_ = 0;      ///< where tokenize() found a var() of no custom property
    uint32_t wants_ = 0;    ///< what was wanted there (kWant* bits)
};

} // namespace qx::engine
