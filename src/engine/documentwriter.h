/*
 * Writing a document back to the file it was read from, after a tool changed
 * it: in the file's own encoding, with its own byte-order mark, through a
 * temporary file and a rename, with the file's permissions. A file whose
 * bytes would not come back unchanged (undecodable bytes, characters the
 * encoding cannot hold) is refused rather than damaged.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/documentreader.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace qx::engine {

/// text in codePage; nullopt when a character has no form in it.
std::optional<QByteArray> encodeText(std::u16string_view text, int32_t codePage);

/// Writes newText to path in place of original (the bytes doc was decoded
/// from). False with error when nothing was written.
bool writeDocumentBack(const QString &path, const QByteArray &original, const DecodedDocument &doc,
                       std::u16string_view newText, std::u16string &error);

} // namespace qx::engine
