/*
 * Creates a uniquely named temporary file beside the target, fills it, and puts it in the target's
 * place with a rename. While m_fd is open the writer is live and owns the temporary file; each
 * failure after creation closes it and removes the file, so later write() and commit() calls
 * return false at once. writeFileAtomically() runs the whole sequence on a local writer and copies
 * out its error.
 */
#include "platform/atomicfile.h"

#include "platform/uniquefd.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::platform {

namespace {

// write() may take fewer bytes than asked or be interrupted by a signal, so this loops until
// nothing is left; a size of 0 succeeds without a call.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A rename is an entry in the folder, so the folder needs its own fsync to survive a crash.
// Failures are ignored here: the new file is already in place.
void syncFolder(const QString &folder)
{
    UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

QString atomicTempPrefix(const QString &path)
{
    return path + QStringLiteral(".tmp-");
}

AtomicFileWriter::AtomicFileWriter(const QString &path, mode_t mode) : m_path(path)
{
    // The process id separates processes and the counter separates writers within one, across
    // threads too.
    static std::atomic<unsigned> counter{0};
    m_temp = atomicTempPrefix(path) + QString::number(::getpid()) + QLatin1Char('-') + QString::number(counter++);
    const QByteArray tempName = QFile::encodeName(m_temp);
    m_fd = UniqueFd(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!m_fd.isOpen()) {
        m_errorNumber = errno;
        m_error = QStringLiteral("cannot create \"") + m_temp + QLatin1Char('"') + QStringLiteral(": ")
                  + QString::fromLocal8Bit(std::strerror(m_errorNumber));
        return;
    }
    // open() masks the mode with the umask; fchmod() sets it exactly.
    if (::fchmod(m_fd.get(), mode) != 0)
        fail(QStringLiteral("cannot set the mode of \"") + m_temp + QLatin1Char('"'));
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::fail(const QString &what)
{
    // Saved first because the close and unlink in discard() can overwrite errno.
    const int err = errno;
    discard();
    m_errorNumber = err;
    m_error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    return false;
}

void AtomicFileWriter::discard()
{
    if (!m_fd.isOpen())
        return;
    m_fd.reset();
    ::unlink(QFile::encodeName(m_temp).constData());
}

bool AtomicFileWriter::write(const char *data, qsizetype size)
{
    if (!m_fd.isOpen())
        return false;
    if (!writeAll(m_fd.get(), data, size))
        return fail(QStringLiteral("cannot write \"") + m_temp + QLatin1Char('"'));
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!m_fd.isOpen())
        return false;
    if (::fsync(m_fd.get()) != 0)
        return fail(QStringLiteral("cannot flush \"") + m_temp + QLatin1Char('"'));
    // release() gives up ownership, so the descriptor is not closed twice. From here fail() could
    // no longer remove the file, since discard() does nothing once m_fd is empty; the error paths
    // below unlink it themselves.
    if (::close(m_fd.release()) != 0) {
        const int err = errno;
        ::unlink(QFile::encodeName(m_temp).constData());
        m_errorNumber = err;
        m_error = QStringLiteral("cannot close \"") + m_temp + QStringLiteral("\": ")
                  + QString::fromLocal8Bit(std::strerror(err));
        return false;
    }
    const QByteArray tempName = QFile::encodeName(m_temp);
    if (::rename(tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        m_errorNumber = err;
        m_error = QStringLiteral("cannot replace \"") + m_path + QStringLiteral("\": ")
                  + QString::fromLocal8Bit(std::strerror(err));
        return false;
    }
    syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, mode_t mode, QString *error, int *errorNumber)
{
    AtomicFileWriter writer(path, mode);
    if (writer.write(bytes.constData(), bytes.size()) && writer.commit())
        return true;
    if (error)
        *error = writer.errorText();
    if (errorNumber)
        *errorNumber = writer.errorNumber();
    return false;
}

} // namespace qx::platform
