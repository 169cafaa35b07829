/*
 * Document write-back with ICU. Encoding stops at the first character the
 * code page cannot hold, so no "?" is ever written in its place.
 */
#include "engine/documentwriter.h"

#include "engine/textutil.h"
#include "platform/atomicfile.h"

#include <QFile>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <sys/stat.h>

#include <memory>

namespace qx::engine {

namespace {

// Encodes UTF-16 text in a document's code page and replaces the document on disk with the result.
// writeDocumentBack first re-encodes the text as it was decoded and compares it with the original
// bytes after the byte-order mark. Only an exact match lets the new text be encoded and passed to
// the atomic writer. Each failure returns false with a message for the user.
constexpr mode_t kNewFileMode = 0644;

mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return kNewFileMode;
    // The mask drops the file-type bits and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644.
    return st.st_mode & 07777;
}

} // namespace

std::optional<QByteArray> encodeText(std::u16string_view text, int32_t codePage)
{
    const char *name = converterOfCodePage(codePage);
    if (!name)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(name, &status), &ucnv_close);
    if (U_FAILURE(status) || !conv)
        return std::nullopt;
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray out;
    // Worst-case size, so the conversion cannot run out of room: 10 code units at 3 bytes each
    // give (10 + 10) * 3 + 16 = 76 bytes. The real length is set afterwards.
    out.resize(qsizetype(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(conv.get()))) + 16);
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv.get(), out.data(), int32_t(out.size()), text.data(), int32_t(text.size()),
                                      &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(n);
    return out;
}

bool writeDocumentBack(const QString &path, const QByteArray &original, const DecodedDocument &doc,
                       std::u16string_view newText, std::u16string &error)
{
    // The mark is copied from the original bytes, since doc.text starts after it.
    const QByteArray mark = original.left(qsizetype(doc.markLength));
    const auto oldBytes = encodeText(doc.text, doc.codePage);
    if (!oldBytes || *oldBytes != original.mid(qsizetype(doc.markLength))) {
        error = toU16String(QStringLiteral("\"%1\" holds bytes that are not valid in its encoding; it was not changed.")
                          .arg(path));
        return false;
    }
    const auto newBytes = encodeText(newText, doc.codePage);
    if (!newBytes) {
        error = toU16String(QStringLiteral("The new text of \"%1\" cannot be written in the file's encoding; it was not "
                                     "changed.")
                          .arg(path));
        return false;
    }
    QString why;
    if (!qx::platform::writeFileAtomically(path, mark + *newBytes, modeOf(path), &why)) {
        error = toU16String(QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
        return false;
    }
    return true;
}

} // namespace qx::engine
