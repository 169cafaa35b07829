/*
 * One strict UTF-8 decoder for every layer (the engine's checking core,
 * which links no Qt, included): the shortest form only, no surrogates,
 * nothing above U+10FFFF, as the Unicode standard defines well-formed UTF-8.
 */
#pragma once

#include <cstdint>

namespace qx::support {

// The length of the sequence a lead byte starts (1-4); 0 for a byte that
// cannot lead.
constexpr int utf8SequenceLength(uint8_t lead) noexcept
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The length of the well-formed sequence at `p` (before `end`), with its
// code point in `point`; 0 where none starts: a stray or cut byte, an
// overlong form, a surrogate or a point above U+10FFFF.
inline int decodeUtf8(const uint8_t *p, const uint8_t *end, char32_t &point) noexcept
{
    const int length = utf8SequenceLength(*p);
    if (length == 0 || end - p < length)
        return 0;
    if (length == 1) {
        point = *p;
        return 1;
    }
    char32_t value = *p & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[k] & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    point = value;
    return length;
}

} // namespace qx::support
