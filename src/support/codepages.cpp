/*
 * Code-page conversion through ICU converters, cached per thread (a
 * UConverter is not thread-safe), and the character-set name table.
 */
#include "support/codepages.h"

#include "support/textcompare.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

// Maps character-set names to code-page numbers and converts between UTF-16 and the bytes of those
// code pages. A conversion looks up its row in kCodePageRows, then either handles UTF-16 bytes
// directly or uses this thread's cached ICU converter. Callers must size the output with
// maxDecodedUnits or maxEncodedBytes first, because the conversions receive no buffer size and
// write up to those bounds. Conversions report an unknown code page or an ICU failure as -1.
const CharsetNameEntry kCharsetNames[] = {
    {u"utf-8", 65001},
    {u"utf-16", 1201},
    {u"utf-16be", 1201},
    {u"utf-16le", 1200},
    {u"iso-8859-1", 28591},
    {u"us-ascii", 20127},
    {u"iso-8859-2", 28592},
    {u"iso-8859-3", 28593},
    {u"iso-8859-4", 28594},
    {u"iso-8859-5", 28595},
    {u"iso-8859-6", 28596},
    {u"iso-8859-7", 28597},
    {u"iso-8859-8", 28598},
    {u"iso-8859-9", 28599},
    {u"iso-8859-15", 28605},
    {u"shift-jis", 932},
    {u"shift_jis", 932},
    {u"utf-32", 12001},
    {u"utf-32be", 12001},
    {u"utf-32le", 12000},
    {u"utf-7", 65000},
    {u"windows-874", 874},
    {u"windows-1250", 1250},
    {u"windows-1251", 1251},
    {u"windows-1252", 1252},
    {u"windows-1253", 1253},
    {u"windows-1254", 1254},
    {u"windows-1255", 1255},
    {u"windows-1256", 1256},
    {u"windows-1257", 1257},
    {u"windows-1258", 1258},
    {nullptr, -1},
};

int32_t getCodePageFromCharsetName(const char16_t *name)
{
    if (!name)
        return -1;
    // The closing row's -1 ends the loop before its null name could be compared, so new rows
    // belong above it.
    for (const CharsetNameEntry *row = kCharsetNames; row->codePage != -1; ++row)
        if (qx::support::compareNoCase(row->name, name) == 0)
            return row->codePage;
    return -1;
}

const char16_t *getCharsetNameFromCodePage(int32_t codePage)
{
    // The first row with the number wins, so row order decides the name: 1201 gives utf-16 rather
    // than utf-16be, and 932 gives shift-jis.
    for (const CharsetNameEntry *row = kCharsetNames; row->codePage != -1; ++row)
        if (row->codePage == codePage)
            return row->name;
    return nullptr;
}

char16_t *swapByteOrder(char16_t *units, size_t count)
{
    // The shift happens in int and the cast drops the excess: 0x1234 becomes 0x123412, then
    // 0x3412. The result is the end of the swapped range.
    for (size_t i = 0; i < count; ++i)
        units[i] = char16_t((units[i] << 8) | (units[i] >> 8));
    return units + count;
}

namespace qx::support {

namespace {

// How the bytes of a code page are produced.
enum class Method : uint8_t { Icu, Utf16Le, Utf16Be };

struct CodePageRow {
    int32_t codePage;
    // Null for the two UTF-16 rows, which are converted here and must not reach converterFor.
    const char *icuName;        // canonical ICU name (aliases such as "windows-1252" are ambiguous)
    uint8_t maxBytesPerUnit;    // worst case of one UTF-16 unit in this code page
    bool questionMarkSubst;     // unmappable characters become '?' as Windows writes them
    Method method;
};

// Windows code pages and the ICU converters with the same mappings.
constexpr CodePageRow kCodePageRows[] = {
    {1252, "ibm-5348_P100-1997", 1, true, Method::Icu},
    {65001, "UTF-8", 3, false, Method::Icu},
    {1200, nullptr, 2, false, Method::Utf16Le},
    {1201, nullptr, 2, false, Method::Utf16Be},
    {12000, "UTF-32LE", 4, false, Method::Icu},
    {12001, "UTF-32BE", 4, false, Method::Icu},
    {65000, "UTF-7", 5, false, Method::Icu},
    {20127, "US-ASCII", 1, true, Method::Icu},
    {28591, "ISO-8859-1", 1, true, Method::Icu},
    {28592, "ibm-912_P100-1995", 1, true, Method::Icu},
    {28593, "ibm-913_P100-2000", 1, true, Method::Icu},
    {28594, "ibm-914_P100-1995", 1, true, Method::Icu},
    {28595, "ibm-915_P100-1995", 1, true, Method::Icu},
    {28596, "ibm-1089_P100-1995", 1, true, Method::Icu},
    {28597, "ibm-9005_X110-2007", 1, true, Method::Icu},
    {28598, "ibm-5012_P100-1999", 1, true, Method::Icu},
    {28599, "ibm-920_P100-1995", 1, true, Method::Icu},
    {28605, "ibm-923_P100-1998", 1, true, Method::Icu},
    {932, "ibm-943_P15A-2003", 2, true, Method::Icu},
    {874, "windows-874-2000", 1, true, Method::Icu},
    {1250, "ibm-5346_P100-1998", 1, true, Method::Icu},
    {1251, "ibm-5347_P100-1998", 1, true, Method::Icu},
    {1253, "ibm-5349_P100-1998", 1, true, Method::Icu},
    {1254, "ibm-5350_P100-1998", 1, true, Method::Icu},
    {1255, "ibm-9447_P100-2002", 1, true, Method::Icu},
    {1256, "ibm-9448_X100-2005", 1, true, Method::Icu},
    {1257, "ibm-9449_P100-2002", 1, true, Method::Icu},
    {1258, "ibm-5354_P100-1998", 1, true, Method::Icu},
};
// Also sizes the converter cache, so that a row and its cached converter share one index.
constexpr size_t kRowCount = std::size(kCodePageRows);

// Bytes the UTF-7 encoder may add around one run of encoded units.
constexpr size_t kEncodeSlack = 8;

const CodePageRow *findRow(int32_t codePage) noexcept
{
    // The ANSI code page is not a row of its own; it is always treated as Windows-1252, whatever
    // the system's setting.
    if (codePage == kCodePageAnsi)
        codePage = kCodePageWindows1252;
    for (const CodePageRow &row : kCodePageRows)
        if (row.codePage == codePage)
            return &row;
    return nullptr;
}

// Lets unique_ptr close the cached converters when their thread ends.
struct ConverterCloser {
    void operator()(UConverter *c) const noexcept { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// This thread's converter for a row, opened on first use and reset for each
// conversion; null when ICU cannot open it.
UConverter *converterFor(const CodePageRow &row) noexcept
{
    thread_local std::array<ConverterPtr, kRowCount> cache;
    // The index comes from the row's address, so the argument must be an element of kCodePageRows
    // itself, not a copy.
    ConverterPtr &slot = cache[size_t(&row - kCodePageRows)];
    if (!slot) {
        UErrorCode err = U_ZERO_ERROR;
        // Owned before the error checks, so the converter is also closed when setting the
        // substitute fails. The slot then stays empty and the next call tries again.
        ConverterPtr conv(ucnv_open(row.icuName, &err));
        if (U_FAILURE(err))
            return nullptr;
        if (row.questionMarkSubst)
            ucnv_setSubstChars(conv.get(), "?", 1, &err);
        if (U_FAILURE(err))
            return nullptr;
        slot = std::move(conv);
    }
    // Drops state left by the previous conversion, such as a UTF-7 shift or an error in
    // mid-sequence.
    ucnv_reset(slot.get());
    return slot.get();
}

// UTF-16 bytes in the given order; an odd last byte becomes U+FFFD.
int64_t decodeUtf16(const char *bytes, size_t byteCount, bool bigEndian, char16_t *out) noexcept
{
    const size_t units = byteCount / 2;
    // memcpy because the bytes need not be aligned for char16_t. The copy keeps host order, so
    // swapping only for big-endian input presumes a little-endian host.
    std::memcpy(out, bytes, units * 2);
    if (bigEndian)
        swapByteOrder(out, units);
    if (byteCount % 2 == 0)
        return int64_t(units);
    // Five bytes give two units plus this one, three in all, within the six that maxDecodedUnits
    // allows.
    out[units] = 0xFFFD;
    return int64_t(units + 1);
}

} // namespace

// Checks the table only; no converter is opened, so a conversion can still return -1.
bool isSupportedCodePage(int32_t codePage) noexcept { return findRow(codePage) != nullptr; }

size_t maxDecodedUnits(size_t byteCount) noexcept
{
    // No listed code page yields more than one unit per byte; one more covers
    // a substitution at the very end.
    return byteCount + 1;
}

int64_t decodeCodePage(int32_t codePage, const char *bytes, size_t byteCount, char16_t *out)
{
    const CodePageRow *row = findRow(codePage);
    if (!row)
        return -1;
    if (row->method != Method::Icu)
        return decodeUtf16(bytes, byteCount, row->method == Method::Utf16Be, out);
    UConverter *conv = converterFor(*row);
    if (!conv)
        return -1;
    UErrorCode err = U_ZERO_ERROR;
    UChar *target = reinterpret_cast<UChar *>(out);
    const char *source = bytes;
    // The flush argument is true because each call gets the whole input, so a sequence cut off at
    // the end is dealt with now instead of being held for a next call.
    ucnv_toUnicode(conv, &target, target + maxDecodedUnits(byteCount), &source, bytes + byteCount, nullptr,
                   true, &err);
    if (U_FAILURE(err))
        return -1;
    return target - reinterpret_cast<UChar *>(out);
}

size_t maxEncodedBytes(int32_t codePage, size_t unitCount) noexcept
{
    const CodePageRow *row = findRow(codePage);
    // Ten units in UTF-8 need at most 10 * 3 + 8 = 38 bytes. An unsupported code page gives 0.
    return row ? unitCount * row->maxBytesPerUnit + kEncodeSlack : 0;
}

int64_t encodeCodePage(int32_t codePage, const char16_t *units, size_t unitCount, char *out)
{
    const CodePageRow *row = findRow(codePage);
    if (!row)
        return -1;
    if (row->method != Method::Icu) {
        const bool bigEndian = row->method == Method::Utf16Be;
        // Shifts pick the bytes, so the result does not depend on host order: U+20AC is written as
        // AC 20 in little-endian and 20 AC in big-endian.
        for (size_t i = 0; i < unitCount; ++i) {
            out[2 * i + (bigEndian ? 1 : 0)] = char(units[i] & 0xFF);
            out[2 * i + (bigEndian ? 0 : 1)] = char(units[i] >> 8);
        }
        return int64_t(unitCount * 2);
    }
    UConverter *conv = converterFor(*row);
    if (!conv)
        return -1;
    UErrorCode err = U_ZERO_ERROR;
    char *target = out;
    const UChar *source = reinterpret_cast<const UChar *>(units);
    // The limit is computed from the same bound the caller uses to size out; a smaller buffer
    // would be overrun.
    ucnv_fromUnicode(conv, &target, out + maxEncodedBytes(codePage, unitCount), &source, source + unitCount,
                     nullptr, true, &err);
    if (U_FAILURE(err))
        return -1;
    return target - out;
}

} // namespace qx::support
