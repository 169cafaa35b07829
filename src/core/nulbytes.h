/*
 * Whether a block of bytes holds a NUL (text that is really binary).
 */
#pragma once

#include <cstdint>
#include <cstring>

// Whether one of the first count bytes is 0 (false for null).
inline bool containsNulByte(const void *bytes, int64_t count)
{
    return bytes && count > 0 && std::memchr(bytes, 0, size_t(count)) != nullptr;
}
