/*
 * UTF-8 decoding that keeps what it cannot read: every byte that is no part
 * of a valid sequence (a stray continuation byte, an overlong form, an
 * encoded surrogate, a sequence cut short, a byte never used) becomes the
 * lone surrogate U+DC00 + byte, which no valid text holds, so that a
 * checker of the text can still say which bytes stood where. Qt-free and
 * header-only: the engine's checking core uses it too.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qx::support {

/// The surrogate that stands for a byte a UTF-8 decoder could not read.
constexpr char16_t escapedByte(unsigned char byte)
{
    return static_cast<char16_t>(0xDC00 + byte);
}

/// The byte c stands for when it is one (U+DC80 to U+DCFF; ASCII bytes are always read).
constexpr bool isEscapedByteUnit(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

/// The length of the valid UTF-8 sequence at bytes[at], 0 when there is none.
inline size_t utf8SequenceLength(std::string_view bytes, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

/// Decodes UTF-8 bytes, each byte it cannot read as escapedByte(byte).
inline std::u16string decodeUtf8Escaped(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0'); // never more units than bytes
    char16_t *out = text.data();
    for (size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) { // nearly every byte of a page
            *out++ = lead;
            ++at;
            continue;
        }
        const size_t length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            *out++ = escapedByte(lead);
            ++at;
            continue;
        }
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        char32_t c = byte(0) & kLeadBits[length];
        for (size_t i = 1; i < length; ++i)
            c = (c << 6) | (byte(i) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(c);
        }
        at += length;
    }
    text.resize(static_cast<size_t>(out - text.data()));
    return text;
}

} // namespace qx::support
