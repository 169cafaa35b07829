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

bool failWith(QString *error, int *errorNumber, const QString &what, int err)
{
    if (errorNumber)
        *errorNumber = err;
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    return false;
}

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

bool writeFileAtomically(const QString &path, const QByteArray &bytes, mode_t mode, QString *error, int *errorNumber)
{
    static std::atomic<unsigned> counter{0};
    const QString temp = atomicTempPrefix(path) + QString::number(::getpid()) + QLatin1Char('-')
                         + QString::number(counter++);
    const QByteArray tempName = QFile::encodeName(temp);
    UniqueFd fd(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0) {
        const int err = errno;
        return failWith(error, errorNumber, QStringLiteral("cannot create \"") + temp + QLatin1Char('"'), err);
    }
    auto discard = [&](const QString &what) {
        const int err = errno;
        fd.reset();
        ::unlink(tempName.constData());
        return failWith(error, errorNumber, what, err);
    };
    if (::fchmod(fd.get(), mode) != 0)
        return discard(QStringLiteral("cannot set the mode of \"") + temp + QLatin1Char('"'));
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return discard(QStringLiteral("cannot write \"") + temp + QLatin1Char('"'));
    if (::fsync(fd.get()) != 0)
        return discard(QStringLiteral("cannot flush \"") + temp + QLatin1Char('"'));
    if (::close(fd.release()) != 0)
        return discard(QStringLiteral("cannot close \"") + temp + QLatin1Char('"'));
    if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        return discard(QStringLiteral("cannot replace \"") + path + QLatin1Char('"'));
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

} // namespace qx::platform
