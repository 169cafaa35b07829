/*
 * Case folding and letter classes through ICU, per UTF-16 unit.
 */
#include "support/charclass.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace qx::support {

namespace {

// A mapping that would leave the basic plane keeps the unit as it is.
char16_t keepInPlane(char16_t c, UChar32 mapped) noexcept
{
    // Casting a larger mapping would keep only its low 16 bits and yield an unrelated unit.
    return mapped >= 0 && mapped <= 0xFFFF ? char16_t(mapped) : c;
}

std::unique_ptr<char16_t[]> buildFoldTable()
{
    // One entry for each possible unit, which lets foldCase index the table without a bounds
    // check.
    auto table = std::make_unique<char16_t[]>(0x10000);
    // The counter must be wider than 16 bits: a char16_t would wrap to 0 after 0xFFFF and the loop
    // would never end.
    for (UChar32 c = 0; c < 0x10000; ++c) {
        const char16_t unit = char16_t(c);
        table[c] = U16_IS_SURROGATE(unit) ? unit : keepInPlane(unit, u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    return table;
}

} // namespace

const char16_t *caseFoldTable() noexcept
{
    // Built on the first call; later calls return the same pointer, so loops can hold on to it.
    static const std::unique_ptr<char16_t[]> table = buildFoldTable();
    return table.get();
}

bool isLetter(char16_t c) noexcept { return !U16_IS_SURROGATE(c) && u_isalpha(c); }

bool isUpperCase(char16_t c) noexcept { return !U16_IS_SURROGATE(c) && u_isupper(c); }

bool isLowerCase(char16_t c) noexcept { return !U16_IS_SURROGATE(c) && u_islower(c); }

char16_t toUpperCase(char16_t c) noexcept
{
    // ASCII is answered without calling ICU: 'a' (0x61) minus 0x20 is 'A' (0x41).
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
    return U16_IS_SURROGATE(c) ? c : keepInPlane(c, u_toupper(c));
}

char16_t toLowerCase(char16_t c) noexcept
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
    return U16_IS_SURROGATE(c) ? c : keepInPlane(c, u_tolower(c));
}

} // namespace qx::support
