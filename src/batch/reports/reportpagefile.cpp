/*
 * Writes a page into a temporary file and renames it over the real one at the end, and converts
 * UTF-16 text to the UTF-8 such a page holds. The order is begin, any number of append calls, then
 * finish or discard. An open m_fd means bytes are accepted; a non-empty m_tempName means a
 * temporary file exists that must be renamed or removed.
 */
#include "batch/reports/reportpagefile.h"

#include "platform/atomicfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";

QString systemError(const QString &what, int err)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

ReportPageFile::~ReportPageFile()
{
    discard();
}

bool ReportPageFile::mayReplace(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    // A file that exists but cannot be read is kept, as its content cannot be checked.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Three bytes more than the signature, so all of it is still there once a byte-order mark is
    // cut off.
    QByteArray head = file.read(qint64(kPageSignature.size() + 3));
    // No bytes can mean an empty file or a failed read; only a size of 0 allows replacing.
    if (head.isEmpty())
        return file.size() == 0;
    if (head.startsWith(kMark))
        head.remove(0, 3);
    return std::string_view(head.constData(), size_t(head.size())).starts_with(kPageSignature);
}

bool ReportPageFile::begin(const QString &path, bool mark, QString *error)
{
    static std::atomic<unsigned> counter{0};
    discard();
    m_path = path;
    if (!mayReplace(path)) {
        if (error)
            *error = QString::fromUtf16(kNotReplaced);
        return false;
    }
    // Process id and counter keep names of parallel writers apart, and O_EXCL makes open fail
    // rather than reuse an existing file.
    m_tempName = QFile::encodeName(qx::platform::atomicTempPrefix(path) + QString::number(::getpid())
                                   + QLatin1Char('-') + QString::number(counter++));
    m_fd = qx::platform::UniqueFd(::open(m_tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!m_fd.isOpen()) {
        if (error)
            *error = systemError(QStringLiteral("cannot create a file beside it"), errno);
        // The file was not made here, so its name is forgotten and discard() will not delete it.
        m_tempName.clear();
        return false;
    }
    if (mark && !append(std::string_view(kMark, 3))) {
        // The message is made before discard(), whose system calls may change errno.
        if (error)
            *error = systemError(QStringLiteral("cannot write"), errno);
        discard();
        return false;
    }
    return true;
}

bool ReportPageFile::append(std::string_view bytes)
{
    if (!m_fd.isOpen())
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part: of 10 bytes with 4 written, the next round sends the other 6.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool ReportPageFile::finish(QString *error)
{
    // Also true after a failed begin, so callers must check that result themselves. A failed
    // append is not remembered either; such a page needs discard().
    if (!m_fd.isOpen())
        return true;
    // A failed close skips the rename, so the old page stays. release() gives up the descriptor so
    // that it is not closed twice.
    if (::close(m_fd.release()) != 0 || std::rename(m_tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        if (error)
            *error = systemError(QStringLiteral("cannot put the page in place"), errno);
        ::unlink(m_tempName.constData());
        m_tempName.clear();
        return false;
    }
    m_tempName.clear();
    return true;
}

void ReportPageFile::discard() noexcept
{
    if (m_tempName.isEmpty())
        return;
    m_fd.reset();
    ::unlink(m_tempName.constData());
    m_tempName.clear();
}

void appendUtf8(std::string &out, std::u16string_view text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Runs of ASCII go in one piece.
        size_t j = i;
        while (j < n && text[j] < 0x80)
            ++j;
        if (j > i) {
            const size_t at = out.size();
            out.resize(at + (j - i));
            char *p = out.data() + at;
            for (size_t k = i; k < j; ++k)
                *p++ = char(text[k]);
            i = j;
            continue;
        }
        uint32_t c = text[i++];
        // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. Both
        // halves must come in the same call, or each turns into U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}
