/*
 * StrStoreW and 8-bit texts: ANSI (Windows-1252) conversion.
 */
#include "support/strstorew.h"

#include <cstring>
#include <string>

namespace {

// Windows-1252 bytes 0x80-0x9F; the five undefined ones map to C1 controls
// as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t fromCp1252(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : char16_t(byte);
}

// The text of n bytes (n < 0: to the NUL) in UTF-16, cut at its first NUL.
std::u16string ansiToUtf16(const char *text, int n)
{
    const size_t count = n < 0 ? std::strlen(text) : size_t(n);
    std::u16string out;
    out.reserve(count);
    for (size_t i = 0; i < count && text[i] != 0; ++i)
        out.push_back(fromCp1252(static_cast<unsigned char>(text[i])));
    return out;
}

} // namespace

StrStoreW &StrStoreW::setStringAndStringLength(const char *text, int n)
{
    if (!text || n == 0 || text[0] == 0)
        return setStringAndStringLength(u"", 0);
    const std::u16string wide = ansiToUtf16(text, n);
    return setStringAndStringLength(wide.c_str(), int(wide.size()));
}

StrStoreW &StrStoreW::appendA(const char *text, int n)
{
    if (!text)
        return *this;
    const std::u16string wide = ansiToUtf16(text, n);
    return append(wide.c_str(), int(wide.size()));
}
