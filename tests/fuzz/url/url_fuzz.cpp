// libFuzzer target of the URL parser. The input is read twice: as UTF-8 and
// as raw UTF-16 units (so lone surrogates and odd units reach the parser).
// A first line, when there is one, is parsed as the base of the rest. Each
// URL is also serialised and parsed again, and the text run through the
// file URL conversion and the web-address linker.
#include "support/fileurls.h"
#include "support/jyxurl.h"
#include "support/urllinker.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void exercise(const std::u16string &text)
{
    const size_t newline = text.find(u'\n');
    const std::u16string baseText = newline == std::u16string::npos ? std::u16string() : text.substr(0, newline);
    const std::u16string input = newline == std::u16string::npos ? text : text.substr(newline + 1);

    JyxURL base;
    base.parse(baseText.c_str(), nullptr);
    JyxURL url;
    url.parse(input.c_str(), newline == std::u16string::npos ? nullptr : &base);
    StrStoreW out;
    url.serialize(out, 0);
    url.serialize(out, JyxURL::kWriteHost | JyxURL::kWithoutQuery);

    JyxURL again;
    again.parse(out, nullptr);
    again.serialize(out, 0);

    StrStoreW path(input.c_str());
    pathFromFileURL(path);
    StrStoreW linked(input.c_str());
    convertURLsToLinks(linked, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    exercise(utf8.toStdU16String());
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    exercise(units);
    return 0;
}
