/*
 * Reading a document the engine is given by path: the bytes are decoded by
 * their byte-order mark, else by the code page or charset the job names, else
 * by detection (valid UTF-8, a charset declared in the first bytes, else
 * Windows-1252). Windows code page numbers map to ICU converters.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::engine {

struct DecodedDocument {
    std::u16string text;
    int32_t codePage = -1; ///< code page the text was decoded from
    uint32_t mark = 0;     ///< engine_ids.h kMark* of the byte-order mark found
    size_t markLength = 0; ///< bytes of the byte-order mark before the text
    std::u16string refusedCharset; ///< an encoding named for the text that web pages may not use (not used)
    bool bytesEscaped = false;     ///< UTF-8 read with support/utf8escape.h: bad bytes are kept as lone surrogates
};

/// ICU converter name of a Windows code page number; null when unknown.
const char *converterOfCodePage(int32_t codePage);
/// Code page of a charset name (IANA or common alias); -1 when unknown.
int32_t codePageOfCharset(std::u16string_view charset);

/// Decodes bytes. codePage < 0 and an empty charset mean "detect".
DecodedDocument decodeDocument(std::string_view bytes, int32_t codePage, std::u16string_view charset);

/// Reads and decodes a file; nullopt with error text when it cannot be read.
/// rawBytes, when given, receives the file's bytes.
std::optional<DecodedDocument> readDocument(const QString &path, int32_t codePage, std::u16string_view charset,
                                            std::u16string &error, QByteArray *rawBytes = nullptr);

} // namespace qx::engine
