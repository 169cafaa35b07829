/*
 * Regular-expression tests through PCRE2 (16-bit code units, so the
 * program's UTF-16 texts are matched without conversion). Patterns are
 * compiled for each test; callers that test many texts against one pattern
 * may keep a RegexMatcher.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qx::support {

// A compiled pattern. Invalid patterns compile to an object that matches
// nothing.
class RegexMatcher {
public:
    struct Options {
        bool ignoreCase = false;
        bool multiLine = false;   // '^' and '$' match at line ends
        bool singleLine = false;  // '.' also matches a line end
    };
    RegexMatcher(std::u16string_view pattern, Options options);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher &) = delete;
    RegexMatcher &operator=(const RegexMatcher &) = delete;

    bool isValid() const noexcept { return m_code != nullptr; }
    // Whether the pattern matches anywhere in subject; false when invalid or
    // when the match exceeds PCRE2's limits.
    bool findsMatch(std::u16string_view subject) const;

private:
    struct Code;
    std::unique_ptr<Code> m_code;
};

} // namespace qx::support
