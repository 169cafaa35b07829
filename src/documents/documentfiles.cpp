#include "documents/documentfiles.h"

#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/singlebytetable.h"
#include "documents/web/fileinfoextraclass.h"
#include "platform/filereplace.h"
#include "support/codepages.h"
#include "support/filestorew.h"
#include "support/jyxexception.h"
#include "support/jyxunicode.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <sys/stat.h>

namespace {

struct ViewPosition {
    QsciScintilla *view = nullptr;
    int topLine = 0;
    int line = 0;
    int index = 0;
};

// Bytes of a mark at the start of the data for the code page (0 none).
int markLength(const QByteArray &bytes, int32_t codePage)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (codePage == 65001 && n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return 3;
    if (codePage == 1200 && n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return 2;
    if (codePage == 1201 && n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return 2;
    return 0;
}

// A replacement character in text decoded from an 8-bit or multi-byte code
// page stands for bytes the code page has no character for: none of them
// maps a byte to U+FFFD. Empty when there is none.
QString badBytesProblem(const QString &text, int32_t codePage)
{
    if (codePage == 12000 || codePage == 12001 || codePage == 65000)
        return {};
    const qsizetype at = text.indexOf(QChar::ReplacementCharacter);
    if (at < 0)
        return {};
    const char16_t *name = getCharsetNameFromCodePage(codePage == 0 ? 1252 : codePage);
    return QStringLiteral("%1 encoding problem found. Line %2 holds bytes that are not characters of this encoding.")
        .arg(name ? QString::fromUtf16(name) : QStringLiteral("Code page %1").arg(codePage),
             QString::number(QStringView(text).left(at).count(u'\n') + 1));
}

// Decodes bytes of the code page into the editor document. False when they
// could not be converted; `problem` then names bytes the code page has no
// character for (the document is left alone).
bool fillDocument(EditDocument *doc, const QByteArray &bytes, int32_t codePage, QString &problem)
{
    const int mark = markLength(bytes, codePage);
    const char *data = bytes.constData() + mark;
    const qsizetype size = bytes.size() - mark;
    if (codePage == 65001) {
        // QScintilla holds UTF-8: the bytes go in as they are.
        doc->setUtf8Text(QByteArray::fromRawData(data, size));
    } else if (codePage == 1200 || codePage == 1201) {
        QString text(size / 2, Qt::Uninitialized);
        std::memcpy(text.data(), data, size_t(size / 2) * 2);
        if (codePage == 1201)
            swapByteOrder(reinterpret_cast<char16_t *>(text.data()), size_t(text.size()));
        doc->setUtf8Text(text.toUtf8());
    } else {
        QString text(qsizetype(qx::support::maxDecodedUnits(size_t(size))), Qt::Uninitialized);
        const int64_t units = qx::support::decodeCodePage(codePage, data, size_t(size),
                                                          reinterpret_cast<char16_t *>(text.data()));
        if (units < 0)
            return false;
        text.truncate(qsizetype(units));
        problem = badBytesProblem(text, codePage);
        if (!problem.isEmpty())
            return false;
        doc->setUtf8Text(text.toUtf8());
    }
    doc->setCodePage(codePage);
    doc->setUseSignature(mark > 0);
    return true;
}

// The whole file; false with the reason when it cannot be read, so an
// unreadable file never loads as an empty text.
bool readWholeFile(const QString &fileName, QByteArray &bytes, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Can't read \"%1\": %2.").arg(fileName, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Can't read \"%1\": %2.").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

uint32_t unitAt(const unsigned char *p, int width, bool bigEndian)
{
    uint32_t unit = 0;
    for (int i = 0; i < width; ++i)
        unit |= uint32_t(p[bigEndian ? width - 1 - i : i]) << (8 * i);
    return unit;
}

// Why UTF-16 or UTF-32 bytes are not whole, valid characters (empty when
// they are). The editor holds UTF-8, so such bytes would come back from a
// save changed: a last odd byte dropped, an unpaired surrogate or a unit
// beyond U+10FFFF written as another character.
QString unicodeProblem(const QByteArray &bytes, int32_t codePage)
{
    const bool utf16 = codePage == 1200 || codePage == 1201;
    if (!utf16 && codePage != 12000 && codePage != 12001)
        return {};
    const int width = utf16 ? 2 : 4;
    const bool bigEndian = codePage == 1201 || codePage == 12001;
    const QString prefix = utf16 ? QStringLiteral("UTF-16 encoding problem found. ")
                                 : QStringLiteral("UTF-32 encoding problem found. ");
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype whole = bytes.size() - bytes.size() % width;
    for (qsizetype at = markLength(bytes, codePage); at < whole; at += width) {
        const uint32_t unit = unitAt(b + at, width, bigEndian);
        bool bad = unit > 0x10FFFF || (!utf16 && unit >= 0xD800 && unit <= 0xDFFF);
        if (utf16 && unit >= 0xD800 && unit <= 0xDBFF) {
            const bool paired = at + 2 < whole && (unitAt(b + at + 2, 2, bigEndian) & 0xFC00) == 0xDC00;
            bad = !paired;
            at += paired ? 2 : 0;
        } else if (utf16 && unit >= 0xDC00 && unit <= 0xDFFF) {
            bad = true;
        }
        if (bad)
            return prefix + QStringLiteral("Found bad byte(s) at position %1. %2")
                                .arg(at)
                                .arg(utf16 ? QStringLiteral("An unpaired surrogate.")
                                           : QStringLiteral("Not a Unicode character."));
    }
    if (whole != bytes.size())
        return prefix + QStringLiteral("Found bad byte(s) at position %1. The text ends inside a character.").arg(whole);
    return {};
}

// A UTF-16 or UTF-32 charset found in a declaration that was read as 8-bit
// text without a mark: the declaration itself shows the bytes are not in
// it (browsers read such pages as 8-bit too).
bool declaresWideCharsetInNarrowText(const QByteArray &bytes, int32_t detected)
{
    if (detected == 12000 || detected == 12001)
        return true;
    return (detected == 1200 || detected == 1201) && markLength(bytes, detected) == 0;
}

// UTF-16 without a mark, as Save with Encoding writes it when the signature
// is off: every NUL byte on the same side of its unit, no NUL unit, no
// control character but tab, line breaks and form feed, and at least three
// units in four ASCII, as markup and line breaks make text. 1200 or 1201;
// -1 for anything else (binary data, or too little to tell).
int32_t unmarkedUtf16(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() % 2 != 0)
        return -1;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype zeroFirst = 0;
    qsizetype zeroSecond = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        zeroFirst += b[i] == 0;
        zeroSecond += b[i + 1] == 0;
    }
    if ((zeroFirst > 0) == (zeroSecond > 0))
        return -1;
    const bool bigEndian = zeroFirst > 0;
    const qsizetype units = bytes.size() / 2;
    qsizetype ascii = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const unsigned unit = bigEndian ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]);
        if (unit == 0 || (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r' && unit != u'\f'))
            return -1;
        ascii += unit < 0x80;
    }
    if (ascii * 4 < units * 3)
        return -1;
    return bigEndian ? 1201 : 1200;
}

// The code page of text that names none: UTF-8 when its bytes beyond ASCII
// are well-formed UTF-8 (8-bit text almost never is), UTF-16 when it looks
// like UTF-16 written without a mark, else ANSI. Read as ANSI, a UTF-8 file
// showed stray characters and what was typed into it was saved in another
// encoding than the rest of the file; a UTF-16 one was refused for its NUL
// bytes although this program wrote it.
int32_t undeclaredCodePage(const QByteArray &bytes)
{
    // Other NUL bytes keep ANSI, whose check refuses them as binary data.
    if (bytes.contains('\0'))
        return std::max(unmarkedUtf16(bytes), 0);
    // Plain ASCII is UTF-8 too, and what is typed into it stays UTF-8.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        return 65001;
    const char *message = nullptr;
    validateUtf8(bytes.constData(), size_t(bytes.size()), &message, nullptr);
    return message ? 0 : 65001;
}

QByteArray markBytes(int32_t codePage)
{
    switch (codePage) {
    case 65001:
        return QByteArray("\xEF\xBB\xBF", 3);
    case 1200:
        return QByteArray("\xFF\xFE", 2);
    case 1201:
        return QByteArray("\xFE\xFF", 2);
    default:
        return {};
    }
}

// Whether UTF-8 text already has only the wanted line breaks.
bool lineBreaksAre(const char *data, qsizetype size, EditDocument::LineBreak kind)
{
    if (kind == EditDocument::kLf)
        return !std::memchr(data, '\r', size_t(size));
    if (kind == EditDocument::kCr)
        return !std::memchr(data, '\n', size_t(size));
    for (const char *p = data, *end = data + size; (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))));
         ++p) {
        if (p == data || p[-1] != '\r')
            return false;
    }
    for (const char *p = data, *end = data + size; (p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p))));
         ++p) {
        if (p + 1 == end || p[1] != '\n')
            return false;
    }
    return true;
}

// The kind of the text's line breaks, told by its first LF (a stray CR in
// a line is no break of a Unix file), or CR for text with CRs alone; false
// when it has no break.
bool lineBreakKindOf(const char *data, qsizetype size, EditDocument::LineBreak &kind)
{
    if (const char *lf = static_cast<const char *>(std::memchr(data, '\n', size_t(size)))) {
        kind = lf > data && lf[-1] == '\r' ? EditDocument::kCrLf : EditDocument::kLf;
        return true;
    }
    if (!std::memchr(data, '\r', size_t(size)))
        return false;
    kind = EditDocument::kCr;
    return true;
}

// A file keeps the line breaks it was read with: new lines get their kind
// (a text without any keeps the document's), and breaks of more than one
// kind are written back as they stand.
void takeLineBreaksOfText(EditDocument *doc)
{
    const QByteArray utf8 = doc->utf8View();
    EditDocument::LineBreak kind = doc->lineBreak();
    const bool found = lineBreakKindOf(utf8.constData(), utf8.size(), kind);
    doc->setLineBreak(kind);
    doc->setKeepsMixedLineBreaks(found && !lineBreaksAre(utf8.constData(), utf8.size(), kind));
}

// Hands `take` the text's runs between line breaks and, in their place,
// breaks of `kind` (CRLF, a lone CR or a lone LF each count as one break).
template <typename Take>
void forEachRunWithLineBreaks(const char *data, qsizetype size, EditDocument::LineBreak kind, Take take)
{
    const char *breakText = kind == EditDocument::kLf ? "\n" : kind == EditDocument::kCr ? "\r" : "\r\n";
    const qsizetype breakLength = kind == EditDocument::kCrLf ? 2 : 1;
    const char *end = data + size;
    const char *nextCr = static_cast<const char *>(std::memchr(data, '\r', size_t(size)));
    const char *nextLf = static_cast<const char *>(std::memchr(data, '\n', size_t(size)));
    for (const char *p = data; p < end;) {
        if (nextCr && nextCr < p)
            nextCr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        if (nextLf && nextLf < p)
            nextLf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *at = !nextCr ? nextLf : !nextLf ? nextCr : std::min(nextCr, nextLf);
        if (!at) {
            take(p, end - p);
            return;
        }
        take(p, at - p);
        take(breakText, breakLength);
        p = at + ((*at == '\r' && at + 1 < end && at[1] == '\n') ? 2 : 1);
    }
}

QByteArray withLineBreaks(const char *data, qsizetype size, EditDocument::LineBreak kind)
{
    // Room for every byte a break: pages never written are never touched.
    QByteArray out(size * (kind == EditDocument::kCrLf ? 2 : 1), Qt::Uninitialized);
    char *to = out.data();
    forEachRunWithLineBreaks(data, size, kind, [&to](const char *run, qsizetype length) {
        std::memcpy(to, run, size_t(length));
        to += length;
    });
    out.truncate(to - out.constData());
    return out;
}

// `fill` writes the body after the mark; when anything fails the file on
// disk keeps its old text.
template <typename Fill>
bool writeWith(const QString &path, const QByteArray &mark, Fill fill, QString *error)
{
    return qx::platform::replaceFileContents(
        path,
        [&](QFileDevice &file) { return (mark.isEmpty() || file.write(mark) == mark.size()) && fill(file); }, error);
}

bool writeWhole(const QString &path, const QByteArray &mark, const QByteArray &body, QString *error)
{
    return writeWith(
        path, mark,
        [&body](QFileDevice &file) {
            // In slices: a 50 MB body measured clearly faster than in one
            // write, in time and in CPU.
            constexpr qsizetype kSlice = 1 << 20;
            for (qsizetype at = 0; at < body.size(); at += kSlice) {
                const qsizetype count = std::min(kSlice, body.size() - at);
                if (file.write(body.constData() + at, count) != count)
                    return false;
            }
            return true;
        },
        error);
}

// Writes UTF-8 text with its line breaks made `kind` through one small
// buffer, so a large save never builds a second copy of the text.
bool writeWithLineBreaks(QFileDevice &file, const char *data, qsizetype size, EditDocument::LineBreak kind)
{
    constexpr qsizetype kBufferSize = 1 << 20;
    std::vector<char> buffer(static_cast<size_t>(kBufferSize));
    qsizetype used = 0;
    bool ok = true;
    const auto flush = [&] {
        ok = ok && file.write(buffer.data(), used) == used;
        used = 0;
    };
    forEachRunWithLineBreaks(data, size, kind, [&](const char *run, qsizetype length) {
        if (used + length > kBufferSize)
            flush();
        if (length >= kBufferSize) {
            ok = ok && file.write(run, length) == length;
            return;
        }
        std::memcpy(buffer.data() + used, run, size_t(length));
        used += length;
    });
    flush();
    return ok;
}

// The first character the code page cannot hold (its line from 1), so a
// save never writes a replacement character in its place. False when every
// character converts back unchanged.
bool findUnencodable(const QString &text, int32_t codePage, int &line, char32_t &character)
{
    QByteArray bytes(qsizetype(qx::support::maxEncodedBytes(codePage, size_t(text.size()))), Qt::Uninitialized);
    const int64_t n = qx::support::encodeCodePage(codePage, reinterpret_cast<const char16_t *>(text.utf16()),
                                                  size_t(text.size()), bytes.data());
    if (n < 0)
        return false;
    QString back(qsizetype(qx::support::maxDecodedUnits(size_t(n))), Qt::Uninitialized);
    const int64_t units = qx::support::decodeCodePage(codePage, bytes.constData(), size_t(n),
                                                      reinterpret_cast<char16_t *>(back.data()));
    if (units < 0)
        return false;
    back.truncate(qsizetype(units));
    if (back == text)
        return false;
    qsizetype at = 0;
    while (at < text.size() && at < back.size() && text[at] == back[at])
        ++at;
    at = std::min(at, text.size() - 1);
    line = int(text.left(at).count(u'\n')) + 1;
    character = text[at].isHighSurrogate() && at + 1 < text.size()
                    ? QChar::surrogateToUcs4(text[at], text[at + 1])
                    : char32_t(text[at].unicode());
    return true;
}

bool isUnicodeCodePage(int32_t codePage)
{
    return codePage == 65001 || codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001 ||
           codePage == 65000;
}

} // namespace

QByteArray withBaseElement(const QByteArray &utf8, const QString &baseHref)
{
    static const QRegularExpression base(u"<base[\\s>/]"_qs, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags[] = {
        QRegularExpression(u"<head(\\s[^>]*)?>"_qs, QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<html(\\s[^>]*)?>"_qs, QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<!doctype[^>]*>"_qs, QRegularExpression::CaseInsensitiveOption),
    };
    const QString text = QString::fromUtf8(utf8);
    if (base.match(text).hasMatch())
        return utf8;
    const QByteArray element = "<base href=\"" + baseHref.toHtmlEscaped().toUtf8() + "\">";
    for (const QRegularExpression &tag : tags) {
        const QRegularExpressionMatch m = tag.match(text);
        if (!m.hasMatch())
            continue;
        const qsizetype at = QStringView(text).left(m.capturedEnd()).toUtf8().size();
        return utf8.left(at) + element + utf8.mid(at);
    }
    return element + utf8;
}

bool fileStamp(const QString &path, int64_t &time, uint64_t &size)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    size = uint64_t(st.st_size);
    return true;
}

int loadDocumentFile(LoadRequest &request)
{
    EditDocument *doc = request.editorDocument;
    if (!doc)
        return -2;
    const QString fileName = request.fileName.toQString();
    if (!fileName.isEmpty() && !QFileInfo(fileName).isFile())
        return -3;
    ViewPosition kept;
    kept.view = documentsPort().currentEditView();
    if (EditDocument::ofView(kept.view) != doc) {
        kept.view = nullptr;
    } else {
        kept.topLine = kept.view->firstVisibleLine();
        kept.view->getCursorPosition(&kept.line, &kept.index);
        kept.view->setUpdatesEnabled(false);
    }
    documentsPort().removeFlashLinesOfDocument(doc);
    int result = 0;
    try {
        fileinfoclass *info = request.fileInfo;
        int32_t codePage = request.codePage;
        const bool webUtf16 = (codePage == 1200 || codePage == 1201) && info &&
                              !(info->flags & fileinfoclass::kEncodingChecked) && info->webRequest &&
                              info->webRequest->charset.equalsNoCase(u"utf-16");
        QByteArray fileBytes;
        QString readError;
        if (!request.stream && !fileName.isEmpty() && !readWholeFile(fileName, fileBytes, readError))
            throw JyxException(readError.toStdU16String());
        int32_t markKind = FileStoreW::kMarkAbsent;
        int32_t detected = -1;
        if (!fileName.isEmpty() && !request.stream) {
            // The file's own start, as read above.
            const qsizetype head = std::min<qsizetype>(fileBytes.size(), FileStoreW::kSniffBytes);
            detected = FileStoreW::detectCharsetInBuffer(fileBytes.constData(), head, 0, &markKind, webUtf16 ? 1 : 0);
        } else if (!fileName.isEmpty()) {
            detected = FileStoreW::detectFileCharset(request.fileName.getString(), 0, &markKind, webUtf16 ? 1 : 0);
        } else if (request.stream) {
            detected = FileStoreW::detectCharsetInBuffer(request.stream->constData(), request.stream->size(), 0);
        }
        const QByteArray &raw = request.stream ? *request.stream : fileBytes;
        if (!webUtf16 && declaresWideCharsetInNarrowText(raw, detected))
            detected = -1;
        if (info)
            info->signatureKind = uint32_t(markKind);
        // A page from the web may carry a byte-order mark that its server's
        // charset contradicts (a server-wide default, often): the mark tells
        // what the bytes are, as a browser reads them.
        const bool webMark = info && info->webRequest && !info->hasDiskFile && detected >= 0 &&
                             (markKind == FileStoreW::kMarkUtf8 || markKind == FileStoreW::kMarkUtf16Be ||
                              markKind == FileStoreW::kMarkUtf16Le);
        if (webMark || (webUtf16 && (detected == 1200 || detected == 1201)))
            codePage = detected;
        else
            codePage = codePage >= 0 ? codePage : (detected >= 0 ? detected : undeclaredCodePage(raw));
        JyxUnicode::CheckEncodingArgsClass args;
        args.callerStream = request.stream ? request.stream : &fileBytes;
        args.codePage = codePage;
        const QByteArray bytes = args.data();
        const uint32_t checkedBefore = info ? info->flags & fileinfoclass::kEncodingChecked : 0;
        if (info) {
            info->flags &= ~fileinfoclass::kEncodingProblem;
            if (JyxUnicode::checkDocumentEncoding(args) == 0) {
                info->flags |= fileinfoclass::kEncodingProblem;
                if (const StrStoreW *message = args.errors.getMessage())
                    info->loadErrors.appendCommaSeparated(*message);
                result = -4;
            } else {
                info->flags |= fileinfoclass::kEncodingChecked;
            }
        }
        // Bytes the editor cannot hold as they are fail like the check.
        const auto encodingProblem = [&](const QString &problem) {
            if (info) {
                info->flags = (info->flags & ~fileinfoclass::kEncodingChecked) | checkedBefore |
                              fileinfoclass::kEncodingProblem;
                info->loadErrors.appendCommaSeparated(StrStoreW(problem));
            }
            result = -4;
        };
        if (const QString problem = unicodeProblem(bytes, codePage); result == 0 && !problem.isEmpty())
            encodingProblem(problem);
        if (result == 0) {
            QString problem;
            if (!fillDocument(doc, bytes, codePage, problem)) {
                if (problem.isEmpty())
                    throw JyxException(std::u16string_view(u"The text could not be converted from its code page."));
                encodingProblem(problem);
            } else {
                takeLineBreaksOfText(doc);
            }
        }
    } catch (const JyxException &e) {
        if (request.errorText)
            request.errorText->setString(e.message().c_str());
        result = -1;
    } catch (const std::exception &e) {
        if (request.errorText)
            request.errorText->setQString(QString::fromLocal8Bit(e.what()));
        result = -1;
    }
    if (kept.view) {
        kept.view->setFirstVisibleLine(kept.topLine);
        kept.view->setCursorPosition(kept.line, kept.index);
        kept.view->setUpdatesEnabled(true);
    }
    return result;
}

namespace {

// The document's text as UTF-8 with its own line breaks: the editor's bytes
// themselves when they have those breaks already.
QByteArray utf8WithDocumentBreaks(EditDocument *doc)
{
    const QByteArray utf8 = doc->utf8View();
    if (doc->keepsMixedLineBreaks() || lineBreaksAre(utf8.constData(), utf8.size(), doc->lineBreak()))
        return utf8;
    return withLineBreaks(utf8.constData(), utf8.size(), doc->lineBreak());
}

// UTF-16 text in a code page other than the Unicode ones. False when the
// conversion failed.
bool encodeText(const QString &text, int32_t codePage, QByteArray &bytes)
{
    bytes = QByteArray(qsizetype(qx::support::maxEncodedBytes(codePage, size_t(text.size()))), Qt::Uninitialized);
    const int64_t n = qx::support::encodeCodePage(codePage, reinterpret_cast<const char16_t *>(text.utf16()),
                                                  size_t(text.size()), bytes.data());
    if (n < 0)
        return false;
    bytes.truncate(qsizetype(n));
    return true;
}

// Whether the bytes read back in the code page give the text again (true
// when they cannot be read back: nothing is known to be lost).
bool readsBackAs(const QByteArray &bytes, int32_t codePage, const QString &text)
{
    QString back(qsizetype(qx::support::maxDecodedUnits(size_t(bytes.size()))), Qt::Uninitialized);
    const int64_t units = qx::support::decodeCodePage(codePage, bytes.constData(), size_t(bytes.size()),
                                                      reinterpret_cast<char16_t *>(back.data()));
    if (units < 0)
        return true;
    back.truncate(qsizetype(units));
    return back == text;
}

// The text in the code page with its mark apart, so a save writes both
// without copying one onto the other. False when the conversion failed.
bool encodeDocument(EditDocument *doc, int32_t codePage, bool signature, QByteArray &mark, QByteArray &body)
{
    if (codePage < 0) {
        codePage = doc->codePage() == 0 ? 1252 : doc->codePage();
        signature = doc->useSignature();
    }
    mark = signature ? markBytes(codePage) : QByteArray();
    const QByteArray utf8 = utf8WithDocumentBreaks(doc);
    if (codePage == 65001) {
        body = utf8;
        return true;
    }
    QString text = QString::fromUtf8(utf8);
    if (codePage == 1200 || codePage == 1201) {
        if (codePage == 1201)
            swapByteOrder(reinterpret_cast<char16_t *>(text.data()), size_t(text.size()));
        body = QByteArray(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
        return true;
    }
    return encodeText(text, codePage, body);
}

} // namespace

QByteArray encodeDocumentText(EditDocument *doc, int32_t codePage, bool signature)
{
    QByteArray mark, body;
    if (!encodeDocument(doc, codePage, signature, mark, body))
        return {};
    return mark + body;
}

namespace {

QString conversionFailedText(int32_t codePage)
{
    return QStringLiteral("The text could not be converted to the code page %1.").arg(codePage);
}

// UTF-8 is written straight from the editor's buffer, its line breaks
// changed on the way when they are not the document's.
bool saveUtf8(EditDocument *doc, const QString &fileName, bool signature, QString *error)
{
    const QByteArray mark = signature ? markBytes(65001) : QByteArray();
    const QByteArray utf8 = doc->utf8View();
    const EditDocument::LineBreak kind = doc->lineBreak();
    if (doc->keepsMixedLineBreaks() || lineBreaksAre(utf8.constData(), utf8.size(), kind))
        return writeWhole(fileName, mark, utf8, error);
    return writeWith(
        fileName, mark, [&](QFileDevice &file) { return writeWithLineBreaks(file, utf8.constData(), utf8.size(), kind); },
        error);
}

// A code page other than the Unicode ones: one conversion serves both the
// check that every character survives it and the bytes written.
bool saveInCodePage(EditDocument *doc, const QString &fileName, int32_t codePage, bool signature, QString *error)
{
    const QByteArray mark = signature ? markBytes(codePage) : QByteArray();
    const QByteArray utf8 = utf8WithDocumentBreaks(doc);
    // Text whose every character the code page holds as one byte is written
    // as it is converted, without a UTF-16 copy and a check by reading it
    // back. Any other text leaves that file unwritten and goes the long way.
    if (const SingleByteTable *table = SingleByteTable::forCodePage(codePage)) {
        SingleByteTable::Outcome outcome = SingleByteTable::Outcome::Done;
        QString writeError;
        const bool written = writeWith(
            fileName, mark,
            [&](QFileDevice &file) {
                outcome = table->encodeUtf8(
                    utf8, [&file](const char *bytes, qsizetype count) { return file.write(bytes, count) == count; });
                return outcome == SingleByteTable::Outcome::Done;
            },
            &writeError);
        if (outcome != SingleByteTable::Outcome::NotInTable) {
            if (!written && error)
                *error = writeError;
            return written;
        }
    }
    const QString text = QString::fromUtf8(utf8);
    QByteArray body;
    if (!encodeText(text, codePage, body)) {
        if (error)
            *error = conversionFailedText(codePage);
        return false;
    }
    int line = 0;
    char32_t character = 0;
    // The place is looked for in the text as it stands, only when needed.
    if (!readsBackAs(body, codePage, text) &&
        findUnencodable(QString::fromUtf8(doc->utf8View()), codePage, line, character)) {
        if (error) {
            const char16_t *name = getCharsetNameFromCodePage(codePage);
            *error = QStringLiteral("The encoding %1 cannot hold the character U+%2 on line %3; nothing was "
                                    "written. Save with an encoding such as UTF-8 instead.")
                         .arg(name ? QString::fromUtf16(name) : QString::number(codePage),
                              QString::number(uint(character), 16).toUpper().rightJustified(4, u'0'),
                              QString::number(line));
        }
        return false;
    }
    return writeWhole(fileName, mark, body, error);
}

} // namespace

bool JyxSaveToFile(EditDocument *doc, const QString &fileName, int32_t codePage, bool usePreamble, int32_t *markKind,
                   QString *error)
{
    if (!doc)
        throw JyxException(std::u16string_view(u"JyxSaveToFile(): source is NULL"));
    if (markKind) {
        *markKind = 0;
        if (usePreamble && codePage >= 0)
            FileStoreW::codePageToFileEncoding(codePage, markKind);
    }
    const int32_t effective = codePage < 0 ? (doc->codePage() == 0 ? 1252 : doc->codePage()) : codePage;
    const bool signature = codePage < 0 ? doc->useSignature() : usePreamble;
    if (effective == 65001)
        return saveUtf8(doc, fileName, signature, error);
    if (!qx::support::isSupportedCodePage(effective) && effective != 1200 && effective != 1201) {
        if (error)
            *error = QStringLiteral("The code page %1 cannot be written.").arg(effective);
        return false;
    }
    if (!isUnicodeCodePage(effective))
        return saveInCodePage(doc, fileName, effective, signature, error);
    QByteArray mark, body;
    if (!encodeDocument(doc, effective, signature, mark, body)) {
        if (error)
            *error = conversionFailedText(effective);
        return false;
    }
    return writeWhole(fileName, mark, body, error);
}
