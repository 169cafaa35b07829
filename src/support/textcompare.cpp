/*
 * Case-insensitive comparison and the text finders. Folding goes through the
 * one table of charclass.cpp.
 */
#include "support/textcompare.h"

#include "support/asciitext.h"

#include "support/charclass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qx::support {

namespace {

// Units searched for the terminator before each finder pass over a
// NUL-terminated text.
constexpr size_t kTerminatedChunk = 4096;

// The fold for exact searches. equalUnits knows it by its type and then compares with memcmp.
struct Identity {
    char16_t operator()(char16_t c) const noexcept { return c; }
};

// Keeps the table pointer, so a search fetches it once and not for each unit.
struct Folder {
    const char16_t *table = caseFoldTable();
    char16_t operator()(char16_t c) const noexcept { return table[c]; }
};

// Only text is folded here. key must be folded already, as the TextFinder constructor does.
template <class F>
bool equalUnits(const char16_t *text, const char16_t *key, size_t n, F fold) noexcept
{
    if constexpr (std::is_same_v<F, Identity>)
        return std::memcmp(text, key, n * sizeof(char16_t)) == 0;
    for (size_t j = 0; j < n; ++j)
        if (fold(text[j]) != key[j])
            return false;
    return true;
}

// Folds a pair of units as the table does. Two ASCII units fold as ASCII
// letters do; the table, built on its first use (a cost of its own at
// start), is fetched for the first pair with another unit.
class PairFolder {
public:
    void fold(char16_t a, char16_t b, int &ca, int &cb) noexcept
    {
        if (a < 0x80 && b < 0x80) {
            ca = ascii::lowerAscii(a);
            cb = ascii::lowerAscii(b);
            return;
        }
        if (!m_table)
            m_table = caseFoldTable();
        ca = m_table[a];
        cb = m_table[b];
    }

private:
    const char16_t *m_table = nullptr;
};

} // namespace

// Returns the difference of the first folded units that differ, so the sign gives the order. Where
// the shorter text ends, its NUL differs from the other's unit, so neither text is read past its
// end.
int compareNoCase(const char16_t *a, const char16_t *b) noexcept
{
    PairFolder folder;
    for (;; ++a, ++b) {
        int ca = 0;
        int cb = 0;
        folder.fold(*a, *b, ca, cb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Stops after n units, or earlier at a NUL in both texts; an n of 0 gives 0.
int compareNoCaseN(const char16_t *a, const char16_t *b, size_t n) noexcept
{
    PairFolder folder;
    for (size_t i = 0; i < n; ++i) {
        int ca = 0;
        int cb = 0;
        folder.fold(a[i], b[i], ca, cb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

// Unlike compareNoCaseN it goes on past a NUL, because a view may hold one.
bool equalUnitsNoCase(const char16_t *a, const char16_t *b, size_t n) noexcept
{
    PairFolder folder;
    for (size_t i = 0; i < n; ++i) {
        // Equal units need no folding, so an exact match never fetches the table.
        if (a[i] == b[i])
            continue;
        int ca = 0;
        int cb = 0;
        folder.fold(a[i], b[i], ca, cb);
        if (ca != cb)
            return false;
    }
    return true;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) noexcept
{
    return a.size() == b.size() && equalUnitsNoCase(a.data(), b.data(), a.size());
}

bool startsWith(std::u16string_view text, std::u16string_view affix, bool noCase) noexcept
{
    if (affix.size() > text.size())
        return false;
    return noCase ? equalUnitsNoCase(text.data(), affix.data(), affix.size()) : text.starts_with(affix);
}

bool endsWith(std::u16string_view text, std::u16string_view affix, bool noCase) noexcept
{
    if (affix.size() > text.size())
        return false;
    const char16_t *tail = text.data() + text.size() - affix.size();
    return noCase ? equalUnitsNoCase(tail, affix.data(), affix.size()) : text.ends_with(affix);
}

namespace {

// ASCII units that some non-ASCII unit folds to (the Kelvin sign to 'k', the
// long s to 's'): the ASCII vector filter would miss those.
const std::array<bool, 0x80> &asciiFoldTargets()
{
    // Built once, on the first call, by a pass over the 65408 units from 0x80 up.
    static const std::array<bool, 0x80> targets = [] {
        std::array<bool, 0x80> t{};
        const char16_t *table = caseFoldTable();
        for (uint32_t u = 0x80; u <= 0xFFFF; ++u)
            if (table[u] < 0x80)
                t[table[u]] = true;
        return t;
    }();
    return targets;
}

bool asciiFilterable(char16_t folded) { return folded < 0x80 && !asciiFoldTargets()[folded]; }

} // namespace

// Prepares a pattern for repeated searches. Without noCase m_key points straight into the caller's
// text, which must then outlive the finder.
TextFinder::TextFinder(std::u16string_view pattern, bool noCase)
    : m_pattern(pattern), m_key(pattern.data()), m_noCase(noCase)
{
    const size_t m = pattern.size();
    if (noCase) {
        const char16_t *table = caseFoldTable();
        m_folded.resize(m);
        std::transform(pattern.begin(), pattern.end(), m_folded.begin(), [table](char16_t c) { return table[c]; });
        m_key = m_folded.data();
    }
    // The code below reads the first and last unit of the key, so an empty pattern must leave
    // here; findIn answers it without a table.
    if (m == 0)
        return;
#ifdef __SSE2__
    // With noCase the filter needs a first and last unit to which only ASCII units fold. Other
    // patterns go on to the shift table.
    m_useFilter = !noCase || (asciiFilterable(m_key[0]) && asciiFilterable(m_key[m - 1]));
    // Setting bit 0x20 joins the two cases: 'A' 0x41 becomes 0x61. It also joins pairs such as '['
    // and '{', which the full comparison in filterSearch tells apart.
    const char16_t bit = noCase ? 0x20 : 0;
    m_first = char16_t(m_key[0] | bit);
    m_last = char16_t(m_key[m - 1] | bit);
    if (m_useFilter)
        return;
#endif
    std::memset(m_shift, int(std::min<size_t>(m, 255)), sizeof m_shift);
    // Units that share a low byte share a slot: the smallest shift wins, which
    // only ever shifts less than the exact table would.
    for (size_t j = 0; j + 1 < m; ++j) {
        // The loop leaves out the last unit, whose shift of 0 would stall the search. For "abcd"
        // the units a, b and c shift by 3, 2 and 1, and other slots by 4.
        const size_t shift = m - 1 - j;
        uint8_t &slot = m_shift[m_key[j] & 0xFF];
        // A slot holds one byte. Capping a longer shift at 255 only makes the search slower; no
        // match is skipped.
        slot = uint8_t(std::min<size_t>(shift, 255));
    }
}

// Looks at the text unit under the pattern's end and moves on by its shift. For "abcd" in "xxabcd"
// that unit is b, the shift is 2 and the next window matches.
template <bool NoCase>
size_t TextFinder::skipSearch(std::u16string_view text, size_t from) const noexcept
{
    using Fold = std::conditional_t<NoCase, Folder, Identity>;
    const Fold fold{};
    const size_t m = m_pattern.size();
    const size_t n = text.size();
    const char16_t *t = text.data();
    if (m == 1) {
        for (size_t i = from; i < n; ++i)
            if (fold(t[i]) == m_key[0])
                return i;
        return kNoMatch;
    }
    const char16_t last = m_key[m - 1];
    for (size_t i = from; i + m <= n;) {
        const char16_t c = fold(t[i + m - 1]);
        if (c == last && equalUnits(t + i, m_key, m - 1, fold))
            return i;
        i += m_shift[c & 0xFF];
    }
    return kNoMatch;
}

template <bool NoCase>
size_t TextFinder::filterSearch(std::u16string_view text, size_t from) const noexcept
{
    using Fold = std::conditional_t<NoCase, Folder, Identity>;
    const Fold fold{};
    const size_t m = m_pattern.size();
    const size_t n = text.size();
    const char16_t *t = text.data();
    // The filter only narrows the positions; each candidate is compared whole.
    auto verify = [&](size_t at) { return equalUnits(t + at, m_key, m, fold); };
    size_t i = from;
#ifdef __SSE2__
    const __m128i bit = _mm_set1_epi16(NoCase ? 0x20 : 0);
    const __m128i first = _mm_set1_epi16(short(m_first));
    const __m128i last = _mm_set1_epi16(short(m_last));
    // Both loads read 8 units, the second from m - 1 further on, so this bound keeps them inside
    // the text. The plain loop below takes the positions left over.
    for (; i + (m - 1) + 8 <= n; i += 8) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i)), bit);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + m - 1)), bit);
        // Two mask bits per unit.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            // A hit at the fourth of the 8 positions sets bits 6 and 7, and 6 / 2 gives 3. Both
            // bits are cleared below to reach the next hit.
            const size_t at = i + size_t(__builtin_ctz(mask)) / 2;
            if (verify(at))
                return at;
            mask &= mask - 1;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (verify(i))
            return i;
    return kNoMatch;
}

size_t TextFinder::findIn(std::u16string_view text, size_t from) const noexcept
{
    // The first test keeps the subtraction from wrapping, while a sum of from and the pattern size
    // could overflow.
    if (from > text.size() || m_pattern.size() > text.size() - from)
        return kNoMatch;
    if (m_pattern.empty())
        return from;
    if (m_useFilter)
        return m_noCase ? filterSearch<true>(text, from) : filterSearch<false>(text, from);
    return m_noCase ? skipSearch<true>(text, from) : skipSearch<false>(text, from);
}

size_t findText(std::u16string_view text, std::u16string_view pattern, size_t from, bool noCase) noexcept
{
    // Repeats the tests of findIn so that a search with a plain answer does not pay for building a
    // finder.
    if (from > text.size() || pattern.size() > text.size() - from)
        return kNoMatch;
    if (pattern.empty())
        return from;
    return TextFinder(pattern, noCase).findIn(text, from);
}

// Tries the start positions from the end down. An empty pattern is not found here, unlike in
// findText.
size_t findLastText(std::u16string_view text, std::u16string_view pattern, bool noCase) noexcept
{
    const size_t m = pattern.size();
    if (m == 0 || m > text.size())
        return kNoMatch;
    // Tests before it subtracts, so the unsigned index runs from size - m down to 0 without
    // wrapping.
    for (size_t i = text.size() - m + 1; i-- > 0;) {
        const bool same = noCase ? equalUnitsNoCase(text.data() + i, pattern.data(), m)
                                 : std::memcmp(text.data() + i, pattern.data(), m * sizeof(char16_t)) == 0;
        if (same)
            return i;
    }
    return kNoMatch;
}

// Returns an index from the start of text. The length is not measured in advance, so an early hit
// leaves the rest unread.
size_t findInTerminated(const char16_t *text, std::u16string_view pattern, bool noCase) noexcept
{
    const size_t m = pattern.size();
    if (m == 0)
        return 0;
    const TextFinder finder(pattern, noCase);
    // Search the text in chunks known to lie before its NUL; consecutive
    // chunks overlap by m - 1 units so no occurrence is missed.
    const size_t chunk = std::max(kTerminatedChunk, 4 * m);
    size_t known = 0;
    size_t from = 0;
    for (;;) {
        const size_t limit = known + chunk;
        while (known < limit && text[known] != 0)
            ++known;
        const size_t found = finder.findIn(std::u16string_view(text, known), from);
        if (found != kNoMatch)
            return found;
        // known stopped at the NUL before the limit, so this was the last chunk.
        if (known < limit)
            return kNoMatch;
        // With m = 3 and 4096 units known the next pass starts at 4094, the first place where an
        // occurrence would have run past the known part.
        from = known >= m ? known - m + 1 : 0;
    }
}

} // namespace qx::support
