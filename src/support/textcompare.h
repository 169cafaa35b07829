/*
 * Comparing and finding UTF-16 texts, with or without regard to case. Every
 * case-insensitive operation of the program ends up here and compares units
 * folded by qx::support::foldCase, so "equal without regard to case" means
 * the same thing everywhere.
 *
 * The finders over views know the text's length: they test eight positions
 * at a time on the pattern's first and last unit (SSE2) or, where folding
 * leaves ASCII, use a Horspool skip search. The finders over NUL-terminated
 * texts measure nothing beyond what they search, so repeated "find from
 * here" calls stay linear.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::support {

inline constexpr size_t kNoMatch = size_t(-1);

// _wcsicmp: compares two NUL-terminated texts unit by unit after folding;
// <0, 0 or >0. Null is not allowed.
int compareNoCase(const char16_t *a, const char16_t *b) noexcept;
// _wcsnicmp: the same for at most n units.
int compareNoCaseN(const char16_t *a, const char16_t *b, size_t n) noexcept;
// Whether two views are equal after folding (lengths must match).
bool equalsNoCase(std::u16string_view a, std::u16string_view b) noexcept;
// Whether n units at a and b are equal after folding.
bool equalUnitsNoCase(const char16_t *a, const char16_t *b, size_t n) noexcept;

// Whether text begins / ends with affix, case-sensitively or not.
bool startsWith(std::u16string_view text, std::u16string_view affix, bool noCase) noexcept;
bool endsWith(std::u16string_view text, std::u16string_view affix, bool noCase) noexcept;

// First occurrence of pattern in text at or after from; kNoMatch when none.
// An empty pattern is found at from (when from <= text.size()).
size_t findText(std::u16string_view text, std::u16string_view pattern, size_t from, bool noCase) noexcept;
// Last occurrence of pattern in text; kNoMatch when none or when the pattern
// is empty.
size_t findLastText(std::u16string_view text, std::u16string_view pattern, bool noCase) noexcept;

// First occurrence of pattern in the NUL-terminated text, starting at text;
// the offset from text, or kNoMatch. Reads the text only up to its NUL.
size_t findInTerminated(const char16_t *text, std::u16string_view pattern, bool noCase) noexcept;

// Precomputed search of one pattern, reused for many searches (replace-all,
// counting). Holds a view of the pattern: keep it alive while searching.
class TextFinder {
public:
    TextFinder(std::u16string_view pattern, bool noCase);
    // First occurrence in text at or after from, or kNoMatch.
    size_t findIn(std::u16string_view text, size_t from) const noexcept;
    size_t patternLength() const noexcept { return m_pattern.size(); }

private:
    template <bool NoCase>
    size_t skipSearch(std::u16string_view text, size_t from) const noexcept;
    template <bool NoCase>
    size_t filterSearch(std::u16string_view text, size_t from) const noexcept;

    std::u16string_view m_pattern;
    std::u16string m_folded;     // the folded pattern (noCase only)
    const char16_t *m_key;       // what text units are compared with
    bool m_noCase;
    // Vector filter on the first and last unit (case-insensitive: ASCII only,
    // compared with bit 0x20 set); otherwise a Horspool skip search.
    bool m_useFilter = false;
    char16_t m_first = 0, m_last = 0;
    uint8_t m_shift[256];        // Horspool shift by the low byte of a unit, capped at 255
};

} // namespace qx::support
