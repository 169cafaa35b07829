#include "platform/filereplace.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::platform {

namespace {

using Fill = std::function<bool(QFileDevice &)>;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A new file renamed over the path would stand in for a link, or part a
// file from its other names.
bool renameWouldNotKeepTheFile(const QByteArray &native)
{
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
}

bool isRegularFile(const QByteArray &native)
{
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool syncToDisk(QFile &file, QString &reason)
{
    if (::fsync(file.handle()) == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// false with `opened` false when the temporary file could not be made.
bool replaceByRename(const QString &path, const Fill &fill, QString *error, bool &opened)
{
    QSaveFile file(path);
    opened = file.open(QIODevice::WriteOnly);
    if (!opened) {
        setError(error, file.errorString());
        return false;
    }
    if (!fill(file)) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool writeInPlace(const QString &path, const Fill &fill, QString *error)
{
    // Unbuffered: nothing of a failed write is left over to reach the file
    // after the old bytes are back.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        setError(error, file.errorString());
        return false;
    }
    const QByteArray old = file.readAll();
    struct stat before {};
    if (file.error() != QFileDevice::NoError || ::fstat(file.handle(), &before) != 0) {
        setError(error, file.errorString());
        return false;
    }
    QString reason;
    if (file.seek(0) && fill(file) && file.resize(file.pos()) && syncToDisk(file, reason))
        return true;
    if (reason.isEmpty())
        reason = file.errorString();
    // The old bytes fit where they were.
    file.unsetError();
    QString ignored;
    // Its time too, so the editor does not take it for a change on disk.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    const bool restored = file.seek(0) && file.write(old) == old.size() && file.resize(old.size()) &&
                          ::futimens(file.handle(), times) == 0 && syncToDisk(file, ignored);
    setError(error, restored ? reason : reason + u" The file's earlier text could not be put back either."_qs);
    return false;
}

} // namespace

bool replaceFileContents(const QString &path, const Fill &fill, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    if (!renameWouldNotKeepTheFile(native)) {
        bool opened = false;
        const bool replaced = replaceByRename(path, fill, error, opened);
        // Only a file whose folder takes no new file goes on to be written
        // in place.
        if (replaced || opened || !isRegularFile(native))
            return replaced;
    }
    return writeInPlace(path, fill, error);
}

} // namespace qx::platform
