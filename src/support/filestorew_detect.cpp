/*
 * FileStoreW, charset detection: byte-order marks, the UTF-16 test for text
 * without a mark, and charsets declared at the start of 8-bit text (XML
 * declaration, "@charset" of a style sheet, <meta> charset of HTML).
 */
#include "support/filestorew.h"

#include "support/asciitext.h"
#include "support/codepages.h"
#include "support/jyxunicode.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr size_t kUtf16SampleUnits = 256;
constexpr size_t kMetaCharsetMaxChars = 32;

using qx::support::ascii::startsWithNoCase;

bool isAsciiBlank(char c) noexcept { return qx::support::isAsciiWhiteSpace(char16_t(uint8_t(c))); }

// Index of pattern (lower case) in text at or after from, ASCII letters
// compared without regard to case; npos when none.
size_t findNoCase(std::string_view text, std::string_view pattern, size_t from) noexcept
{
    for (size_t i = from; i + pattern.size() <= text.size(); ++i) {
        if (startsWithNoCase(text.substr(i), pattern))
            return i;
    }
    return std::string_view::npos;
}

// The code page of a charset name given as ASCII bytes; -1 when unknown.
int32_t codePageOfName(std::string_view name)
{
    if (name.empty())
        return -1;
    std::u16string wide(name.begin(), name.end());
    for (char16_t &c : wide)
        c = char16_t(uint8_t(c));
    return getCodePageFromCharsetName(wide.c_str());
}

// The name between the first pair of double quotes in text.
int32_t quotedCharset(std::string_view text)
{
    const size_t open = text.find('"');
    if (open == std::string_view::npos)
        return -1;
    const size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos)
        return -1;
    return codePageOfName(text.substr(open + 1, close - open - 1));
}

// data begins "<?xml": the declaration must end with "?>" on its line; its
// "encoding" value in double quotes names the charset.
int32_t xmlDeclarationCharset(std::string_view data)
{
    size_t i = 5;
    for (; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n')
            return -1;
        const bool closes = i + 1 < data.size() && data[i + 1] == '>';
        if (c == '?' || closes) {
            if (!(c == '?' && closes))
                return -1;
            break;
        }
    }
    if (i >= data.size())
        return -1;
    const std::string_view declaration = data.substr(5, i - 5);
    const size_t encoding = findNoCase(declaration, "encoding", 0);
    if (encoding == std::string_view::npos)
        return -1;
    return quotedCharset(declaration.substr(encoding + 8));
}

// "@charset" at the start; the quoted name on that line.
int32_t styleSheetCharset(std::string_view data)
{
    constexpr std::string_view kAtCharset = "@charset";
    if (data.substr(0, kAtCharset.size()) != kAtCharset)
        return -1;
    std::string_view line = data.substr(kAtCharset.size());
    line = line.substr(0, std::min(line.find('\r'), line.find('\n')));
    return quotedCharset(line);
}

// "charset=" after a "<meta" that is not at the very start.
int32_t metaCharset(std::string_view data)
{
    const size_t meta = findNoCase(data, "<meta", 1);
    if (meta == std::string_view::npos)
        return -1;
    constexpr std::string_view kCharsetIs = "charset=";
    const size_t at = findNoCase(data, kCharsetIs, meta);
    if (at == std::string_view::npos)
        return -1;
    const std::string_view rest = data.substr(at + kCharsetIs.size(), kMetaCharsetMaxChars);
    size_t i = 0;
    while (i < rest.size() && isAsciiBlank(rest[i]))
        ++i;
    if (i < rest.size() && (rest[i] == '"' || rest[i] == '\''))
        ++i;
    const size_t start = i;
    while (i < rest.size()) {
        const char c = rest[i];
        const bool nameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                              || c == '_';
        if (!nameChar)
            break;
        ++i;
    }
    return codePageOfName(rest.substr(start, i - start));
}

// Marks, then (option 1) UTF-16 without a mark, then declarations. Returns
// the code page or -1; *markKind gets the mark's kind.
int32_t detectCharset(const char *bytes, size_t length, int32_t sniffingMode, int32_t *markKind, uint32_t options)
{
    const auto *u = reinterpret_cast<const uint8_t *>(bytes);
    *markKind = FileStoreW::kMarkAbsent;
    if (length > 2 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        *markKind = FileStoreW::kMarkUtf8;
        return qx::support::kCodePageUtf8;
    }
    if (length > 1 && u[0] == 0xFF && u[1] == 0xFE) {
        *markKind = FileStoreW::kMarkUtf16Le;
        return qx::support::kCodePageUtf16Le;
    }
    if (length > 1 && u[0] == 0xFE && u[1] == 0xFF) {
        *markKind = FileStoreW::kMarkUtf16Be;
        return qx::support::kCodePageUtf16Be;
    }
    if ((options & 1) && length > 0) {
        const size_t units = std::min<size_t>(length / 2, FileStoreW::kSniffBytes);
        std::u16string sample(units, u'\0');
        for (size_t i = 0; i < units; ++i)
            sample[i] = char16_t(u[2 * i] | (u[2 * i + 1] << 8));
        size_t position = 0;
        return findFirstSpace(sample.data(), sample.size(), &position) ? qx::support::kCodePageUtf16Le
                                                                        : qx::support::kCodePageUtf16Be;
    }
    return FileStoreW::declaredCharset(bytes, length, sniffingMode);
}

} // namespace

int32_t FileStoreW::declaredCharset(const char *bytes, size_t size, int32_t sniffingMode)
{
    if (!bytes)
        return -1;
    // The whole buffer: only the file prescan (detectFileCharset) stops at
    // kSniffBytes.
    std::string_view data(bytes, size);
    size_t start = 0;
    while (start < data.size() && isAsciiBlank(data[start]))
        ++start;
    data.remove_prefix(start);
    if (data.substr(0, 5) == "<?xml") {
        const int32_t declared = xmlDeclarationCharset(data);
        if (declared >= 0)
            return declared;
    }
    const bool htmlStart =
        startsWithNoCase(data, "<!DOCTYPE ") || startsWithNoCase(data, "<html") || startsWithNoCase(data, "<?php");
    if (sniffingMode != 1 && !htmlStart)
        return styleSheetCharset(data);
    return metaCharset(data);
}

bool FileStoreW::looksLikeUtf16(const char *bytes, size_t size, bool *signature)
{
    if (signature)
        *signature = false;
    if (!bytes || size < 2 || size % 2 != 0)
        return false;
    const auto *u = reinterpret_cast<const uint8_t *>(bytes);
    if (u[0] == 0xFF && u[1] == 0xFE) {
        if (signature)
            *signature = true;
        return true;
    }
    // Units that look like zero-extended ASCII read little-endian, against
    // units that look so only read big-endian; NUL units count for neither.
    const size_t units = std::min(size / 2, kUtf16SampleUnits);
    size_t littleEndian = 0;
    size_t bigEndian = 0;
    for (size_t i = 0; i < units; ++i) {
        const uint8_t low = u[2 * i];
        const uint8_t high = u[2 * i + 1];
        littleEndian += low != 0 && high == 0;
        bigEndian += low == 0 && high != 0;
    }
    return littleEndian * 2 >= units && littleEndian > bigEndian;
}

int32_t FileStoreW::detectFileCharset(const char16_t *fileName, int32_t sniffingMode, int32_t *markKind,
                                      uint32_t options)
{
    int32_t kind = kMarkAbsent;
    if (markKind)
        *markKind = kind;
    if (!fileName)
        return -1;
    // Text mode, as the sniffer has always opened files (no difference here).
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(openForReading(fileName, "r"), std::fclose);
    if (!file)
        return -1;
    char buffer[kSniffBytes];
    const size_t length = std::fread(buffer, 1, sizeof buffer, file.get());
    const int32_t codePage = detectCharset(buffer, length, sniffingMode, &kind, options);
    if (markKind)
        *markKind = kind;
    return codePage;
}

int32_t FileStoreW::detectCharsetInBuffer(const char *bytes, int64_t length, int32_t sniffingMode, int32_t *markKind,
                                          uint32_t options)
{
    int32_t kind = kMarkAbsent;
    if (markKind)
        *markKind = kind;
    if (!bytes || length <= 0)
        return -1;
    const int32_t codePage = detectCharset(bytes, size_t(length), sniffingMode, &kind, options);
    if (markKind)
        *markKind = kind;
    return codePage;
}
