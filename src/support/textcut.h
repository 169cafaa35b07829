/*
 * Cutting plain NUL-terminated texts in place (StrStoreW has the same
 * operations as members). Paths are text here: separators stay as written.
 */
#pragma once

#include <cstdint>

// Option of truncateTextAtLastBackslash: cut before the backslash.
inline constexpr uint32_t kTruncateDropBackslash = 1;

// Writes the terminator behind the text's last '\\' (kTruncateDropBackslash:
// over it). Returns false, text unchanged, when there is no backslash or the
// text is null.
bool truncateTextAtLastBackslash(char16_t *text, uint32_t options = 0);
