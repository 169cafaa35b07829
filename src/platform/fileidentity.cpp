/*
 * Reads a file's identity from stat, which follows symbolic links, so a link yields its target's
 * values; a failed stat leaves the defaults.
 */
#include "platform/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace qx::platform {

FileIdentity fileIdentityOf(const QString &path)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    return id;
}

} // namespace qx::platform
