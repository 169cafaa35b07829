/*
 * Character classes and per-unit case operations shared by every text
 * routine of the support library. One definition each, so that trimming,
 * searching and the text tests agree on what white space, a digit, a letter
 * or "the same letter in another case" is.
 *
 * Everything works on single UTF-16 code units and ignores the process
 * locale: surrogate units are neither letters nor white space and keep their
 * case. Case-insensitive comparison everywhere folds each unit with Unicode
 * simple case folding (foldCase).
 */
#pragma once

#include "platform/asciichars.h"

#include <cstdint>

namespace qx::support {

// The white space of HTML: tab, line feed, form feed, carriage return, space.
constexpr bool isAsciiWhiteSpace(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// The C library's wide white space (iswspace of a UTF-8 locale): the ASCII
// set plus vertical tab and the Unicode spaces that are not no-break spaces.
constexpr bool isCWhiteSpace(char16_t c) noexcept
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x1680)
        return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028
        || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// A decimal digit '0'-'9' (the platform layer's, shared with it).
using platform::isDecimalDigit;

// A letter 'A'-'Z' or 'a'-'z'.
constexpr bool isAsciiLetter(char16_t c) noexcept { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }

// The 65536-entry table behind foldCase, built once (thread-safe).
const char16_t *caseFoldTable() noexcept;

// Unicode simple case folding of one unit: the key that every
// case-insensitive comparison compares. In loops, fetch caseFoldTable() once.
inline char16_t foldCase(char16_t c) noexcept { return caseFoldTable()[c]; }

// A letter of any script (the platform's IsCharAlphaW).
bool isLetter(char16_t c) noexcept;
// An upper-case letter (IsCharUpperW) / a lower-case letter (IsCharLowerW).
bool isUpperCase(char16_t c) noexcept;
bool isLowerCase(char16_t c) noexcept;
// Simple upper/lower-case mapping of one unit (CharUpperW/CharLowerW); units
// without a mapping inside the basic plane are returned unchanged.
char16_t toUpperCase(char16_t c) noexcept;
char16_t toLowerCase(char16_t c) noexcept;

// Printable (iswprint): everything but the C0/C1 controls, the line and
// paragraph separators and the two noncharacters U+FFFE/U+FFFF. Surrogate
// units count as printable so that a pair survives a filter.
constexpr bool isPrintable(char16_t c) noexcept
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;
    return c != 0x2028 && c != 0x2029 && c != 0xFFFE && c != 0xFFFF;
}

} // namespace qx::support
