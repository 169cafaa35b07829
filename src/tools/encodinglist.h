/*
 * The encodings offered by the file encoding dialog: a description and the
 * Windows code page that the document load and save operations accept, in
 * the order shown, with separator rows between the groups.
 */
#pragma once

#include <cstdint>
#include <span>

struct EncodingListRow {
    const char16_t *description;
    int32_t codePage; // kSeparatorCodePage for a separator row
    bool unicode;     // may carry an encoding signature (byte-order mark)
};

inline constexpr int32_t kSeparatorCodePage = -2;
inline constexpr int32_t kAutodetectCodePage = -1;

std::span<const EncodingListRow> encodingList();
// Whether the code page is one of the list's Unicode encodings.
bool isUnicodeEncoding(int32_t codePage);
