/*
 * Splits an attribute value into CSS tokens in one pass from left to right, and answers two
 * questions about the outcome. Tokenizer keeps a single cursor, at_: run() moves it over white
 * space and comments, and token() moves it past one token at a time. The tests for what starts
 * here look ahead through next() and leave the cursor alone. A token's text is a view into the
 * value, so the value's bytes must outlive the tokens. blockEnd() walks the finished list, and
 * isLengthUnit() takes the name of a unit.
 */
#include "engine/check/values/valuetokens.h"

#include "support/asciitext.h"

#include <charconv>
#include <string>

namespace qx::engine {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameStart(char c)
{
    // Bytes from 0x80 up count as letters, so a character of several UTF-8 bytes stays inside one
    // name. The cast matters because char may be signed.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view value)
        : v_(value)
    {
    }

    std::vector<ValueToken> run()
    {
        std::vector<ValueToken> out;
        while (at_ < v_.size()) {
            const char c = v_[at_];
            if (isSpace(c)) {
                ++at_;
            } else if (c == '/' && next(1) == '*') {
                // The search starts behind the opening mark, so its own star cannot close the
                // comment. A comment without an end swallows the rest of the value.
                const size_t end = v_.find("*/", at_ + 2);
                at_ = end == std::string_view::npos ? v_.size() : end + 2;
            } else {
                out.push_back(token());
            }
        }
        return out;
    }

private:
    // Past the end this gives '\0', which passes none of the tests below, so callers look ahead
    // without a bounds check.
    char next(size_t ahead) const { return at_ + ahead < v_.size() ? v_[at_ + ahead] : '\0'; }

    bool startsNumber() const
    {
        const char c = next(0);
        if (isDigit(c) || (c == '.' && isDigit(next(1))))
            return true;
        // "+.5" and "-3" start a number; a sign or a dot with no digit behind it does not, and
        // becomes a Delim.
        return (c == '+' || c == '-') && (isDigit(next(1)) || (next(1) == '.' && isDigit(next(2))));
    }

    bool startsName() const
    {
        const char c = next(0);
        return isNameStart(c) || (c == '-' && (isNameStart(next(1)) || next(1) == '-'));
    }

    std::string_view name()
    {
        const size_t from = at_;
        while (at_ < v_.size() && isNameChar(v_[at_]))
            ++at_;
        return v_.substr(from, at_ - from);
    }

    ValueToken token()
    {
        const size_t from = at_;
        const char c = v_[at_];
        if (startsNumber())
            return number(from);
        if (startsName()) {
            const std::string_view text = name();
            // The "(" must follow the name at once: "a(" is one Function token, "a (" an Ident and
            // an Open. Both forms open a block for blockEnd().
            if (next(0) == '(') {
                ++at_;
                return {ValueToken::Function, from, at_, text};
            }
            return {ValueToken::Ident, from, at_, text};
        }
        ++at_;
        switch (c) {
        case '(':
            return {ValueToken::Open, from, at_, {}};
        case ')':
            return {ValueToken::Close, from, at_, {}};
        case ',':
            return {ValueToken::Comma, from, at_, {}};
        case ':':
            return {ValueToken::Colon, from, at_, {}};
        case '"':
        case '\'':
            return string(from, c);
        case '\\':
            return {ValueToken::Bad, from, at_, v_.substr(from, 1)};
        default:
            while (at_ < v_.size() && (static_cast<unsigned char>(v_[at_]) & 0xC0) == 0x80)
                ++at_;
            return {ValueToken::Delim, from, at_, v_.substr(from, at_ - from)};
        }
    }

    ValueToken string(size_t from, char quote)
    {
        for (; at_ < v_.size(); ++at_) {
            // The byte after a backslash is passed over unread, so an escaped quote does not end
            // the string, nor does an escaped line end break it off.
            if (v_[at_] == '\\') {
                ++at_;
            } else if (v_[at_] == quote) {
                ++at_;
                return {ValueToken::String, from, at_, v_.substr(from, at_ - from)};
            } else if (v_[at_] == '\n') {
                // The line end is not taken into the Bad token; run() drops it as white space.
                break;
            }
        }
        return {ValueToken::Bad, from, at_, v_.substr(from, at_ - from)};
    }

    ValueToken number(size_t from)
    {
        bool integer = true;
        if (v_[at_] == '+' || v_[at_] == '-')
            ++at_;
        while (isDigit(next(0)))
            ++at_;
        if (next(0) == '.' && isDigit(next(1))) {
            integer = false;
            for (++at_; isDigit(next(0));)
                ++at_;
        }
        // An "e" is an exponent only with a digit behind it, or a sign and a digit: "1e3" is the
        // Number 1000 and no integer, while "1em" is the Dimension 1 with the unit "em".
        if ((next(0) == 'e' || next(0) == 'E') &&
            (isDigit(next(1)) || ((next(1) == '+' || next(1) == '-') && isDigit(next(2))))) {
            integer = false;
            at_ += 2;
            while (isDigit(next(0)))
                ++at_;
        }
        // from_chars reads no "+" sign.
        const size_t digits = v_[from] == '+' ? from + 1 : from;
        double value = 0;
        std::from_chars(v_.data() + digits, v_.data() + at_, value);
        ValueToken out{ValueToken::Number, from, at_, {}, value, integer};
        if (next(0) == '%') {
            ++at_;
            out.kind = ValueToken::Percentage;
        } else if (startsName()) {
            // The unit must follow without a gap. "5-3" has none, since "-3" starts no name, and
            // so gives the Numbers 5 and -3.
            out.kind = ValueToken::Dimension;
            out.text = name();
        }
        out.end = at_;
        return out;
    }

    std::string_view v_;
    size_t at_ = 0;
};

// Units of length: font-relative, viewport-relative (small, large, dynamic) and absolute.
constexpr std::string_view kLengthUnits[] = {"em", "rem", "ex", "rex", "cap", "rcap", "ch", "rch", "ic", "ric", "lh",
    "rlh", "vw", "svw", "lvw", "dvw", "vh", "svh", "lvh", "dvh", "vi", "svi", "lvi", "dvi", "vb", "svb", "lvb", "dvb",
    "vmin", "svmin", "lvmin", "dvmin", "vmax", "svmax", "lvmax", "dvmax", "cm", "mm", "q", "in", "pc", "pt", "px"};

} // namespace

std::vector<ValueToken> valueTokens(std::string_view value)
{
    return Tokenizer(value).run();
}

size_t blockEnd(const std::vector<ValueToken> &tokens, size_t at)
{
    // The token at at raises depth to 1, and the Close that brings it back to 0 is its own. In
    // "(a(b)c)" the inner block starts at index 1 and ends at 4, the outer one starts at 0 and
    // ends at 6.
    int depth = 0;
    for (size_t i = at; i < tokens.size(); ++i) {
        if (tokens[i].kind == ValueToken::Open || tokens[i].kind == ValueToken::Function)
            ++depth;
        else if (tokens[i].kind == ValueToken::Close && --depth == 0)
            return i + 1;
    }
    return tokens.size();
}

bool isLengthUnit(std::string_view unit)
{
    for (const std::string_view known : kLengthUnits)
        if (support::ascii::equalsNoCase(known, unit))
            return true;
    return false;
}

} // namespace qx::engine
