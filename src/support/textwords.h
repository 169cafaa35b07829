/*
 * Small parsers over wide texts used on command lines and queue commands, on
 * the tag the clipboard watch looks for, and on file names: word counts,
 * words or quoted values, tag attributes, extensions (language-code
 * extensions such as index.html.fr skipped on request) and default
 * extensions. The StrStoreW members of the same group (takeFirstWord and the
 * command-line options) are declared in strstorew.h; all are implemented in
 * strstorew_words.cpp.
 */
#pragma once

#include <cstdint>

class StrStoreW;

// Results of readWordOrQuoted.
inline constexpr int kWordAtEnd = -1;
inline constexpr int kWordPlain = 0;
inline constexpr int kWordQuotedClosed = 1;
inline constexpr int kWordQuotedUnclosed = 2;

// Flag bit of parseTagAttribute: the tag's '>' was reached.
inline constexpr uint32_t kTagEnded = 1;

// Options of getFileExtension.
inline constexpr uint32_t kExtensionAfterBackslash = 1;  // search back only to the last '\'
inline constexpr uint32_t kExtensionAfterSeparator = 2;  // only to the last '.', '/' or '\'
inline constexpr uint32_t kExtensionOfUrl = 4;           // first reduce a URL to its last path segment
inline constexpr uint32_t kExtensionSkipLanguage = 8;    // index.html.fr gives html
// Option of addDefaultExtension: only when no file of the name exists.
inline constexpr uint32_t kDefaultExtensionIfNoFile = 1;

// Number of words separated by C white space; 0 for null.
int countWords(const char16_t *text);

// Skips C white space at cursor (cursor moves). kWordAtEnd at the end of the
// text. A value opened by '"' or '\'' runs to the matching quote
// (kWordQuotedClosed) or the end of the text (kWordQuotedUnclosed); any other
// value runs to white space or the end (kWordPlain). start points at the
// value's first unit, end at its last (start - 1 when empty), next behind
// the value and its closing quote.
int readWordOrQuoted(const char16_t *&cursor, const char16_t *&start, const char16_t *&end, const char16_t *&next);

// Reads one attribute of a tag at cursor (ASCII white space skipped). At '>'
// the cursor moves behind it, kTagEnded is set and the result is false; false
// at the end of the text. An attribute without '=' gives true when its name
// is not empty (cursor on the next character); after '=' the value must be
// quoted with '"' or '\'' (value receives what lies between, cursor moves
// behind the closing quote, true); unquoted or unclosed: false.
bool parseTagAttribute(const char16_t *&cursor, StrStoreW &name, StrStoreW &value, uint32_t &flags);

// target receives the text after the last '.' of path (rules chosen by the
// kExtension* options); empty when there is none.
void getFileExtension(StrStoreW &target, const StrStoreW &path, uint32_t options);

// The file name, and when it has no extension and defaultExtension is not
// empty: without a trailing '.', then "." and the extension. The name's
// extension is searched back to its last separator ('\' or '/').
StrStoreW addDefaultExtension(const StrStoreW &fileName, const StrStoreW &defaultExtension, uint32_t options);
