/*
 * Searches over NUL-terminated UTF-16 texts, for buffers the program does not
 * hold in a StrStoreW. Positions are indices in UTF-16 units from 0; -1 means
 * "not found"; a null text or pattern finds nothing. Case-insensitive
 * searches compare units folded as in charclass.h. A character search never
 * finds the terminating NUL.
 *
 * Start indices must not lie beyond the text's NUL: the searches read from
 * text + start without measuring what lies before it.
 */
#pragma once

#include <cstdint>
#include <string_view>

class StrStoreW;

// Options of findTextEx and StrStoreW::findEx.
inline constexpr uint32_t kFindTextAsSuffix = 2;  // only where the text ends with the pattern
inline constexpr uint32_t kFindTextNoCase = 4;    // without regard to case
// Option of findLastText.
inline constexpr uint32_t kFindLastCaseSensitive = 2;

// The first occurrence of ch, or null.
const char16_t *findChar(const char16_t *text, char16_t ch);
char16_t *findChar(char16_t *text, char16_t ch);
// Index of the first occurrence of ch at or after start, or -1.
int findCharFrom(const char16_t *text, char16_t ch, int start);
// The last occurrence of ch, or null.
const char16_t *findLastChar(const char16_t *text, char16_t ch);
char16_t *findLastChar(char16_t *text, char16_t ch);
// Whether ch occurs before the NUL.
bool isCharInText(const char16_t *text, char16_t ch);
// Number of occurrences of ch (null text: 0).
int countChar(const char16_t *text, char16_t ch);

// The first occurrence of pattern anywhere, or with kFindTextAsSuffix the
// index where the text's final part equal to the pattern begins; with
// kFindTextNoCase without regard to case. -1 when none or pattern is null.
int findTextEx(const char16_t *text, const char16_t *pattern, uint32_t options);
// First case-sensitive occurrence at or after start of the first n units of
// pattern (n <= 0: the whole pattern).
int findTextFrom(const char16_t *text, const char16_t *pattern, int start, int n);
// First occurrence without regard to case.
int findTextNoCase(const char16_t *text, const char16_t *pattern);
// First occurrence of pattern's text without regard to case at or after start.
int findStringNoCaseFrom(const char16_t *text, const StrStoreW &pattern, int start);
// As findTextFrom, without regard to case.
int findTextNoCaseFrom(const char16_t *text, const char16_t *pattern, int start, int n);
// First occurrence in an 8-bit text, ASCII letters compared without regard
// to case; the byte offset or -1.
int findTextNoCaseA(const char *text, const char *pattern);
// Last occurrence, searched from the end: case-sensitive with
// kFindLastCaseSensitive, otherwise without regard to case. -1 for a null or
// empty text or pattern.
int findLastText(const char16_t *text, const char16_t *pattern, uint32_t options);

// Whether text ends with suffix without regard to case; false when either is
// null or the suffix is longer.
bool textEndsWithNoCase(const char16_t *text, const char16_t *suffix);
// Whether word occurs (without regard to case) as a word of its own: at the
// start or after C white space and before white space or the end, or else
// between double quotes. False when either is null or word is empty.
bool containsWordNoCase(const char16_t *text, const char16_t *word);
// Index of the first occurrence of word (without regard to case) that has the
// delimiter or the start of the text before it and the delimiter or the end
// after it; -1 when none.
int findDelimitedWordNoCase(const char16_t *text, const char16_t *word, char16_t delimiter);

namespace qx::support {

// findTextEx over a text of known length; -1 when none.
int findTextExIn(std::u16string_view text, std::u16string_view pattern, uint32_t options);

} // namespace qx::support
