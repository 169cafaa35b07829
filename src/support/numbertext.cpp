/*
 * Number parsing and formatting independent of the process locale: integers
 * by hand, floating point through std::from_chars and a printf run under a
 * thread-local "C" locale.
 */
#include "support/numbertext.h"

#include "support/charclass.h"

#include <cstdlib>
#include <clocale>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <string_view>

using qx::support::isAsciiWhiteSpace;
using qx::support::isCWhiteSpace;
using qx::support::isDecimalDigit;

namespace {

// Accumulates decimal digits from p, saturating at limit; p ends behind them.
uint64_t readDigits(const char16_t *&p, uint64_t limit)
{
    uint64_t value = 0;
    for (; isDecimalDigit(*p); ++p)
        value = std::min<uint64_t>(value * 10 + uint64_t(*p - u'0'), limit);
    return value;
}

} // namespace

int32_t parseInteger(const char16_t *text, const char16_t **end)
{
    if (end)
        *end = text;
    if (!text)
        return 0;
    const char16_t *p = text;
    while (isCWhiteSpace(*p))
        ++p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    if (!isDecimalDigit(*p))
        return 0;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int32_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int32_t>::max());
    const uint64_t magnitude = readDigits(p, limit);
    if (end)
        *end = p;
    return negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
}

bool parseUnsignedDecimal(uint32_t *result, const char16_t *text, uint32_t *flags, const char16_t **end)
{
    if (!text)
        return false;
    const char16_t *p = text;
    while (isAsciiWhiteSpace(*p))
        ++p;
    if (*p == 0)
        return false;
    const bool plus = flags && *p == u'+';
    if (plus)
        ++p;
    if (!isDecimalDigit(*p))
        return false;
    const uint64_t value = readDigits(p, std::numeric_limits<uint32_t>::max());
    if (result)
        *result = uint32_t(value);
    if (end)
        *end = p;
    if (flags) {
        *flags = (plus ? 1u : 0u) | (*p != 0 ? 2u : 0u);
        return true;
    }
    return end != nullptr || *p == 0;
}

namespace qx::support {

namespace {

// Longest width or precision a format may ask for.
constexpr int kMaxFormatDigits = 3;

// The "C" locale, made once, for printf runs on any thread.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Makes the "C" locale current on this thread for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_previous;
};

// Reads at most kMaxFormatDigits digits; false when there are more.
bool skipFormatDigits(std::u16string_view f, size_t &i)
{
    const size_t start = i;
    while (i < f.size() && isDecimalDigit(f[i]))
        ++i;
    return i - start <= size_t(kMaxFormatDigits);
}

// Parses the conversion that starts at f[i] == '%' (not "%%"); i ends behind
// it. False when it is not a floating-point conversion we accept.
bool parseConversion(std::u16string_view f, size_t &i)
{
    ++i;
    while (i < f.size() && std::u16string_view(u"-+ #0").find(f[i]) != std::u16string_view::npos)
        ++i;
    if (!skipFormatDigits(f, i))
        return false;
    if (i < f.size() && f[i] == u'.') {
        ++i;
        if (!skipFormatDigits(f, i))
            return false;
    }
    if (i < f.size() && f[i] == u'l')
        ++i;
    if (i >= f.size() || std::u16string_view(u"fFeEgGaA").find(f[i]) == std::u16string_view::npos)
        return false;
    ++i;
    return true;
}

} // namespace

bool formatDouble(double value, const char16_t *format, std::u16string &out)
{
    if (!format)
        return false;
    const std::u16string_view f(format);
    std::u16string text;
    std::string conversion;
    bool converted = false;
    for (size_t i = 0; i < f.size();) {
        if (f[i] != u'%') {
            text.push_back(f[i++]);
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == u'%') {
            text.push_back(u'%');
            i += 2;
            continue;
        }
        const size_t start = i;
        if (converted || !parseConversion(f, i))
            return false;
        converted = true;
        conversion.assign(f.begin() + ptrdiff_t(start), f.begin() + ptrdiff_t(i));  // ASCII only
        std::string formatted;
        {
            const CLocaleScope cLocale;
            const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
            if (n < 0)
                return false;
            formatted.resize(size_t(n) + 1);
            std::snprintf(formatted.data(), formatted.size(), conversion.c_str(), value);
            formatted.pop_back();
        }
        text.append(formatted.begin(), formatted.end());
    }
    if (!converted)
        return false;
    out = std::move(text);
    return true;
}

double parseDouble(const char16_t *text, size_t length, size_t *used)
{
    // A number is ASCII: read the leading ASCII run as bytes.
    std::string ascii;
    for (size_t i = 0; i < length && text[i] > u' ' && text[i] < 0x80; ++i)
        ascii.push_back(char(text[i]));
    char *end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, cLocale());
    if (used)
        *used = size_t(end - ascii.c_str());
    return value;
}

} // namespace qx::support
