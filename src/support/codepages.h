/*
 * Windows code pages and character-set names. Bytes of any listed code page
 * become UTF-16 and back through ICU; the table maps each Windows code page
 * number to the ICU converter that reproduces it (Windows-1252 keeps its five
 * undefined bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D as U+0081 ... so ANSI text
 * round-trips byte for byte). Code page 0, "ANSI", is Windows-1252 for file
 * contents. UTF-16 (1200, 1201) is copied, never converted, so even unpaired
 * surrogates survive.
 *
 * The character-set name table gives the names documents and HTTP headers
 * write, in the order the lookups search it.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// One row of the character-set table; the table ends with a row whose code
// page is -1 (and name null).
struct CharsetNameEntry {
    const char16_t *name;
    int32_t codePage;
};

// The character-set table, searched in order; several names share a code
// page, the first row of a code page gives its name.
extern const CharsetNameEntry kCharsetNames[];

// The code page of the first row whose name equals name without regard to
// case; -1 when none (or name is null).
int32_t getCodePageFromCharsetName(const char16_t *name);

// The name of the first row with that code page; null when none (1201 gives
// "utf-16", 932 "shift-jis"). The text is static.
const char16_t *getCharsetNameFromCodePage(int32_t codePage);

// Swaps the two bytes of count UTF-16 units in place; returns the pointer
// behind the last unit.
char16_t *swapByteOrder(char16_t *units, size_t count);

namespace qx::support {

inline constexpr int32_t kCodePageAnsi = 0;        // CP_ACP: Windows-1252 here
inline constexpr int32_t kCodePageWindows1252 = 1252;
inline constexpr int32_t kCodePageUtf16Le = 1200;
inline constexpr int32_t kCodePageUtf16Be = 1201;
inline constexpr int32_t kCodePageUtf32Le = 12000;
inline constexpr int32_t kCodePageUtf32Be = 12001;
inline constexpr int32_t kCodePageUtf7 = 65000;
inline constexpr int32_t kCodePageUtf8 = 65001;

// Whether bytes of the code page can be converted (0 = ANSI included).
bool isSupportedCodePage(int32_t codePage) noexcept;

// Room in UTF-16 units that decodeCodePage needs for byteCount bytes.
size_t maxDecodedUnits(size_t byteCount) noexcept;

// Converts byteCount bytes of the code page into out (room for at least
// maxDecodedUnits(byteCount) units). Bytes that are not valid in the code
// page become U+FFFD; NUL bytes become NUL units. Returns the units written,
// or -1 for an unsupported code page or a failed conversion. Nothing is
// terminated.
int64_t decodeCodePage(int32_t codePage, const char *bytes, size_t byteCount, char16_t *out);

// Room in bytes that encodeCodePage needs for unitCount units (0 for an
// unsupported code page).
size_t maxEncodedBytes(int32_t codePage, size_t unitCount) noexcept;

// Converts unitCount UTF-16 units into the code page into out (room for at
// least maxEncodedBytes(codePage, unitCount) bytes). Characters the code page
// lacks become '?' (U+FFFD in the Unicode encodings). Returns the bytes
// written, or -1 for an unsupported code page or a failed conversion.
int64_t encodeCodePage(int32_t codePage, const char16_t *units, size_t unitCount, char *out);

} // namespace qx::support
