/*
 * FileStoreW, writing: every line followed by a separator, in ANSI, UTF-8,
 * UTF-16 LE/BE or any other code page, with or without a byte-order mark.
 * A whole file is encoded first and then put in place through a temporary
 * file and a rename (the old file stays whole when anything fails); an
 * append opens the file once and appends.
 */
#include "support/filestorew.h"

#include "platform/atomicfile.h"
#include "platform/uniquefd.h"
#include "support/codepages.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace qx::support;

namespace {

namespace msg {
constexpr char16_t lineIsNull[] = u"FileStoreW::writeFileEx(): line is NULL";
constexpr char16_t cannotOpen[] = u"cannot open \"";
constexpr char16_t withMode[] = u"\" for writing with mode \"";
constexpr char16_t permission[] = u"\"; is there a write permission problem?";
constexpr char16_t cantOpen[] = u"can't open \"";
constexpr char16_t forWriting[] = u"\" for writing; error ";
} // namespace msg

constexpr char16_t kDefaultSeparator[] = u"\r\n";
constexpr char kModeWrite[] = "wb";
constexpr char kModeAppend[] = "ab";

struct FileCloser {
    void operator()(std::FILE *f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

QByteArray nativePath(const char16_t *fileName) { return QString::fromUtf16(fileName ? fileName : u"").toUtf8(); }

// The process's file-creation mask, read without changing it.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

// Appends units of text in the code page. False for a code page that
// cannot be written.
bool appendEncoded(QByteArray &out, std::u16string_view text, int32_t codePage)
{
    if (text.empty())
        return true;
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        const int hi = codePage == kCodePageUtf16Be ? 0 : 1;
        const qsizetype at = out.size();
        out.resize(at + qsizetype(text.size() * 2));
        char *p = out.data() + at;
        for (size_t i = 0; i < text.size(); ++i) {
            p[2 * i + hi] = char(text[i] >> 8);
            p[2 * i + 1 - hi] = char(text[i] & 0xFF);
        }
        return true;
    }
    const size_t room = maxEncodedBytes(codePage, text.size());
    if (room == 0)
        return false;
    const qsizetype at = out.size();
    out.resize(at + qsizetype(room));
    const int64_t written = encodeCodePage(codePage, text.data(), text.size(), out.data() + at);
    out.resize(at + qsizetype(written < 0 ? 0 : written));
    return written >= 0;
}

constexpr mode_t kPrivateMode = 0600;

// Opens a file for appending, created with the mode of the options
// (kWritePrivate: 0600, an existing regular file narrowed to it). Null with
// errno set on failure.
FilePtr openForAppend(const QByteArray &path, uint32_t options)
{
    const bool privateFile = options & FileStoreW::kWritePrivate;
    qx::platform::UniqueFd fd(
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, privateFile ? kPrivateMode : 0666));
    if (!fd.isOpen())
        return nullptr;
    struct stat st {};
    if (privateFile && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != kPrivateMode
        && ::fchmod(fd.get(), kPrivateMode) != 0)
        return nullptr;
    return FilePtr(qx::platform::openStream(std::move(fd), kModeAppend));
}

// Produces the file's bytes into a sink; false when it could not.
using FileProducer = std::function<bool(const FileStoreW::PieceSink &put)>;

// Replaces the file's contents with the bytes produce gives, through a
// temporary file and a rename. An existing file keeps its mode
// (kWritePrivate: 0600 whatever it was) and is refused when it may not be
// written; a symbolic link is written through; anything that is not a
// regular file (a device, a FIFO) is written in place. Returns 0 or an
// error number.
int replaceFileContents(const QByteArray &path, const FileProducer &produce, uint32_t options)
{
    const bool privateFile = options & FileStoreW::kWritePrivate;
    struct stat st {};
    mode_t mode = 0666 & ~currentUmask();
    QString target = QString::fromUtf8(path);
    if (::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (::access(path.constData(), W_OK) != 0)
            return errno;
        if (!S_ISREG(st.st_mode)) {
            FilePtr file(std::fopen(path.constData(), "wbe"));
            if (!file)
                return errno;
            const bool written = produce([&file](const char *bytes, qsizetype size) {
                return std::fwrite(bytes, 1, size_t(size), file.get()) == size_t(size);
            });
            if (!written)
                return errno ? errno : EIO;
            return std::fclose(file.release()) == 0 ? 0 : errno;
        }
        mode = st.st_mode & 07777;
        target = QFileInfo(target).canonicalFilePath();
    } else if (errno != ENOENT) {
        return errno;
    }
    if (privateFile)
        mode = kPrivateMode;
    qx::platform::AtomicFileWriter writer(target, mode);
    const bool written =
        writer.isOpen() && produce([&writer](const char *bytes, qsizetype size) { return writer.write(bytes, size); })
        && writer.commit();
    if (!written)
        return writer.errorNumber() ? writer.errorNumber() : EIO;
    return 0;
}

// Writes bytes to an open stream; false when the stream reports an error.
bool putBytes(std::FILE *stream, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::ferror(stream) == 0;
    const size_t n = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    return n == size_t(bytes.size()) && std::fflush(stream) == 0;
}

} // namespace

int32_t FileStoreW::resolveWriteCodePage(int32_t codePage) const noexcept
{
    if (codePage < 0 && m_codePage >= 0)
        codePage = m_codePage;
    return codePage < 0 ? kCodePageAnsi : codePage;
}

bool FileStoreW::resolveWriteMark(int mark, uint32_t options) noexcept
{
    if (mark != -1)
        m_byteOrderMark = mark != 0;
    return m_byteOrderMark && !(options & kWriteAppend);
}

bool FileStoreW::encodeLines(QByteArray &out, int32_t codePage, bool mark, const char16_t *separator) const
{
    return encodeLinesInPieces(codePage, mark, separator, [&out](const char *bytes, qsizetype size) {
        out.append(bytes, size);
        return true;
    });
}

bool FileStoreW::encodeLinesInPieces(int32_t codePage, bool mark, const char16_t *separator,
                                     const PieceSink &put) const
{
    if (!isSupportedCodePage(codePage))
        return false;
    // Pieces of about this size go to the sink: the file is never held whole.
    constexpr qsizetype kPieceBytes = 64 * 1024;
    QByteArray piece;
    piece.reserve(kPieceBytes + 1024);
    if (mark && codePage == kCodePageUtf16Le)
        piece.append("\xFF\xFE", 2);
    else if (mark && codePage == kCodePageUtf16Be)
        piece.append("\xFE\xFF", 2);
    else if (mark && codePage == kCodePageUtf8)
        piece.append("\xEF\xBB\xBF", 3);
    const std::u16string_view sep(separator ? separator : kDefaultSeparator);
    QByteArray encodedSeparator;
    appendEncoded(encodedSeparator, sep, codePage);
    const auto flush = [&] {
        const bool taken = piece.isEmpty() || put(piece.constData(), piece.size());
        piece.resize(0);
        return taken;
    };
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        if (!hasLine(i)) {
            // What came before the hole is handed over, as a line-by-line
            // writer would have written it.
            flush();
            throw JyxException(std::u16string_view(msg::lineIsNull));
        }
        appendEncoded(piece, lineAt(i), codePage);
        piece.append(encodedSeparator);
        if (piece.size() >= kPieceBytes && !flush())
            return false;
    }
    return flush();
}

int FileStoreW::writeFileEx(std::FILE *stream, int32_t codePage, int mark, const char16_t *separator,
                            uint32_t options)
{
    if (!stream)
        return -1;
    codePage = resolveWriteCodePage(codePage);
    const bool withMark = resolveWriteMark(mark, options);
    QByteArray bytes;
    bool encoded = false;
    try {
        encoded = encodeLines(bytes, codePage, withMark, separator);
    } catch (const JyxException &) {
        // What came before the hole is written, as a line-by-line writer would.
        putBytes(stream, bytes);
        throw;
    }
    if (!encoded)
        return -1;
    const bool written = putBytes(stream, bytes);
    if (options & kWriteDeleteLines)
        clearLines();
    return written ? 0 : -1;
}

void FileStoreW::chooseStreamEncoding(uint32_t options, int32_t *codePage, int *mark) const noexcept
{
    int32_t cp = m_codePage < 0 ? kCodePageAnsi : m_codePage;
    bool withMark = m_byteOrderMark && !(options & kWriteNoMark);
    if (options & kWriteUtf16Le)
        cp = kCodePageUtf16Le;
    else if (options & kWriteAnsi)
        cp = kCodePageAnsi;
    else if (options & kWriteUtf8)
        cp = kCodePageUtf8;
    else if (options & kWriteUtf16Be)
        cp = kCodePageUtf16Be;
    if (cp == kCodePageAnsi && !(options & kWriteAnsi)) {
        if (options & (kWriteAnsiAsUtf8 | kWriteAnsiAsUtf8NoMark)) {
            cp = kCodePageUtf8;
            if (options & kWriteAnsiAsUtf8NoMark)
                withMark = false;
        } else if (options & kWriteAnsiAsUtf16Le) {
            cp = kCodePageUtf16Le;
        }
    }
    *codePage = cp;
    *mark = withMark ? 1 : 0;
}

int FileStoreW::writeToStream(std::FILE *stream, const char16_t *separator, uint32_t options)
{
    int32_t codePage = 0;
    int mark = 0;
    chooseStreamEncoding(options, &codePage, &mark);
    return writeFileEx(stream, codePage, mark, separator, options);
}

int FileStoreW::writeToFile(const char16_t *fileName, int32_t codePage, int mark, const char16_t *separator,
                            uint32_t options)
{
    const QByteArray path = nativePath(fileName);
    const bool append = options & kWriteAppend;
    auto openFailed = [&] {
        StrStoreW text(msg::cannotOpen);
        text.append(fileName ? fileName : u"");
        text.append(msg::withMode);
        text.appendA(append ? kModeAppend : kModeWrite);
        text.append(msg::permission);
        addError(kErrorWriteOpenRetried, text.getString());
        return -1;
    };
    if (append) {
        // Appends try once.
        FilePtr file = openForAppend(path, options);
        if (!file)
            return openFailed();
        int result = writeFileEx(file.get(), codePage, mark, separator, options);
        if (std::fclose(file.release()) != 0)
            result = -1;
        return result;
    }
    codePage = resolveWriteCodePage(codePage);
    const bool withMark = resolveWriteMark(mark, options);
    if (!isSupportedCodePage(codePage))
        return -1;
    const FileProducer produce = [&](const PieceSink &put) {
        return encodeLinesInPieces(codePage, withMark, separator, put);
    };
    int error = 0;
    for (int attempt = 1; attempt <= kOpenTries; ++attempt) {
        error = replaceFileContents(path, produce, options);
        if (error == 0)
            break;
        if (attempt < kOpenTries)
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    }
    if (error != 0)
        return openFailed();
    if (options & kWriteDeleteLines)
        clearLines();
    return 0;
}

int FileStoreW::writeFile(const char16_t *fileName, const char16_t *separator, uint32_t options)
{
    const QByteArray path = nativePath(fileName);
    auto openFailed = [&](int error) {
        StrStoreW text(msg::cantOpen);
        text.append(fileName ? fileName : u"");
        text.append(msg::forWriting);
        text.append(StrStoreW(int32_t(error)));
        text.append(u": ");
        text.append(StrStoreW(QString::fromStdString(std::generic_category().message(error))));
        addError(kErrorWriteOpen, text.getString());
        return -1;
    };
    int result = 0;
    if (options & kWriteAppend) {
        FilePtr file = openForAppend(path, options);
        if (!file)
            return openFailed(errno);
        result = writeToStream(file.get(), separator, options);
        if (std::fclose(file.release()) != 0)
            result = -1;
        return result < 0 ? -2 : 0;
    }
    int32_t codePage = 0;
    int mark = 0;
    chooseStreamEncoding(options, &codePage, &mark);
    codePage = resolveWriteCodePage(codePage);
    const bool withMark = resolveWriteMark(mark, options);
    if (!isSupportedCodePage(codePage))
        return -2;
    const FileProducer produce = [&](const PieceSink &put) {
        return encodeLinesInPieces(codePage, withMark, separator, put);
    };
    if (const int error = replaceFileContents(path, produce, options))
        return openFailed(error);
    if (options & kWriteDeleteLines)
        clearLines();
    return 0;
}

void FileStoreW::codePageToFileEncoding(int32_t codePage, int32_t *kind)
{
    if (!kind)
        return;
    switch (codePage) {
    case kCodePageUtf16Le: *kind = kMarkUtf16Le; break;
    case kCodePageUtf16Be: *kind = kMarkUtf16Be; break;
    case kCodePageUtf8: *kind = kMarkUtf8; break;
    default: *kind = kMarkNone; break;
    }
}
