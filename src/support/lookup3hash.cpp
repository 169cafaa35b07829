/*
 * lookup3 hashlittle. The published code reads aligned words, half-words or
 * single bytes depending on the pointer; all three give the same result on a
 * little-endian machine, so this reads the bytes as little-endian words with
 * memcpy-free shifts and needs no alignment.
 */
#include "support/lookup3hash.h"

namespace {

constexpr uint32_t rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

inline void mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    a -= c; a ^= rot(c, 4);  c += b;
    b -= a; b ^= rot(a, 6);  a += c;
    c -= b; c ^= rot(b, 8);  b += a;
    a -= c; a ^= rot(c, 16); c += b;
    b -= a; b ^= rot(a, 19); a += c;
    c -= b; c ^= rot(b, 4);  b += a;
}

inline void finalMix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    c ^= b; c -= rot(b, 14);
    a ^= c; a -= rot(c, 11);
    b ^= a; b -= rot(a, 25);
    c ^= b; c -= rot(b, 16);
    a ^= c; a -= rot(c, 4);
    b ^= a; b -= rot(a, 14);
    c ^= b; c -= rot(b, 24);
}

// Little-endian word of up to 4 bytes (missing high bytes are 0).
inline uint32_t readWord(const uint8_t *p, size_t n)
{
    uint32_t w = 0;
    for (size_t i = 0; i < n && i < 4; ++i)
        w |= uint32_t(p[i]) << (8 * i);
    return w;
}

} // namespace

uint32_t lookup3Hash(const void *data, size_t count, uint32_t seed)
{
    const auto *k = static_cast<const uint8_t *>(data);
    uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + uint32_t(count) + seed;

    while (count > 12) {
        a += readWord(k, 4);
        b += readWord(k + 4, 4);
        c += readWord(k + 8, 4);
        mix(a, b, c);
        count -= 12;
        k += 12;
    }
    if (count == 0)
        return c;
    a += readWord(k, count);
    if (count > 4)
        b += readWord(k + 4, count - 4);
    if (count > 8)
        c += readWord(k + 8, count - 8);
    finalMix(a, b, c);
    return c;
}
