/*
 * Holds the fixed table of encodings and answers both queries from it, so the list shown and the
 * Unicode test cannot disagree. A new encoding needs only a row here.
 */
#include "tools/encodinglist.h"

namespace {

// Row order is display order. Separator rows carry kSeparatorCodePage and a false Unicode flag, so
// code that uses the rows must test for that code page first.
constexpr EncodingListRow kRows[] = {
    {u"Unicode (UTF-8)", 65001, true},
    {u"Unicode (UTF-16 little endian)", 1200, true},
    {u"Unicode (UTF-16 big endian)", 1201, true},
    {u"", kSeparatorCodePage, false},
    {u"Western European (Windows-1252)", 1252, false},
    {u"Western European (ISO-8859-1)", 28591, false},
    {u"Latin 9 (ISO-8859-15)", 28605, false},
    {u"Central European (Windows-1250)", 1250, false},
    {u"Central European (ISO-8859-2)", 28592, false},
    {u"Latin 3 (ISO-8859-3)", 28593, false},
    {u"Baltic (Windows-1257)", 1257, false},
    {u"Baltic (ISO-8859-4)", 28594, false},
    {u"Cyrillic (Windows-1251)", 1251, false},
    {u"Cyrillic (ISO-8859-5)", 28595, false},
    {u"Greek (Windows-1253)", 1253, false},
    {u"Greek (ISO-8859-7)", 28597, false},
    {u"Turkish (Windows-1254)", 1254, false},
    {u"Turkish (ISO-8859-9)", 28599, false},
    {u"Hebrew (Windows-1255)", 1255, false},
    {u"Hebrew (ISO-8859-8)", 28598, false},
    {u"Arabic (Windows-1256)", 1256, false},
    {u"Arabic (ISO-8859-6)", 28596, false},
    {u"Vietnamese (Windows-1258)", 1258, false},
    {u"Thai (Windows-874)", 874, false},
    {u"", kSeparatorCodePage, false},
    {u"Japanese (Shift-JIS)", 932, false},
    {u"US-ASCII", 20127, false},
};

} // namespace

std::span<const EncodingListRow> encodingList() { return kRows; }

// The first row with the code page decides: 1200 gives true, 1252 false. Pages outside the table,
// kAutodetectCodePage among them, give false.
bool isUnicodeEncoding(int32_t codePage)
{
    for (const EncodingListRow &row : kRows)
        if (row.codePage == codePage)
            return row.unicode;
    return false;
}
