/*
 * ScriptRegex: the regular expressions of the script built-ins, through
 * PCRE2 with limits on backtracking, recursion depth and memory. Patterns
 * and texts come from user functions and checked documents: a pattern that
 * would backtrack without end gives up (no match) instead of hanging the
 * run.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ScriptRegex {
public:
    // Option bits of the built-ins.
    static constexpr uint32_t kIgnoreCase = 0x1;
    static constexpr uint32_t kMultiLine = 0x2;   // '^' and '$' match at line ends
    static constexpr uint32_t kSingleLine = 0x4;  // '.' also matches a line end

    ScriptRegex(std::u16string_view pattern, uint32_t options);
    ~ScriptRegex();
    ScriptRegex(const ScriptRegex &) = delete;
    ScriptRegex &operator=(const ScriptRegex &) = delete;

    bool isValid() const noexcept;
    // PCRE2's message for a pattern that does not compile.
    const std::u16string &errorMessage() const noexcept { return m_error; }
    // Whether the pattern matches anywhere; false when invalid or when a
    // limit was reached.
    bool findsMatch(std::u16string_view subject) const;
    enum class Replaced { Done, Failed, TooLong };
    // Every non-overlapping match replaced; the replacement may name groups
    // as $1, ${1}, \1 and the whole match as $& or $0 ("$$" and "\\" are
    // one character). Failed (out unchanged) when invalid or a matching
    // limit was reached; TooLong (out unchanged) as soon as the result
    // passes maxLength.
    Replaced replaceAll(std::u16string_view subject, std::u16string_view replacement, std::u16string &out,
                        size_t maxLength = std::u16string::npos) const;

private:
    struct Code;
    std::unique_ptr<Code> m_code;
    std::u16string m_error;
};
