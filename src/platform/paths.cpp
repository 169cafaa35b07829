/*
 * Works out folder paths from environment variables, with fixed fallbacks, and creates the folders
 * that are to be written to. The public functions build a path and pass it to ensureFolder(),
 * which also checks owner and mode for private folders. The shipped data folder is searched for
 * instead, starting from the program folder, and the answer is remembered.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <sys/stat.h>
#include <unistd.h>

namespace qx::platform {

namespace {

QString envFolder(const char *name, const QString &fallbackBelowHome)
{
    const QString v = qEnvironmentVariable(name);
    // A relative value counts as unset, since it would change meaning with the current folder.
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackBelowHome);
}

// mkdir -p, then the last component with the given mode.
QString ensureFolder(const QString &path, bool privateMode)
{
    QDir().mkpath(path);
    if (privateMode) {
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // lstat() does not follow a link in the last component, so a link fails the folder test; a
        // failed mkpath() shows up here too, as nothing is found. The owner is checked before the
        // mode is changed.
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            return {};
        if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
            return {};
    }
    return path;
}

} // namespace

QString tempFolderPath()
{
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    // TMPDIR "/var/tmp/" and user id 1000 give "/var/tmp/quillox-1000".
    return QDir::cleanPath(base) + QStringLiteral("/quillox-") + QString::number(::getuid());
}

QString tempFolder()
{
    return ensureFolder(tempFolderPath(), true);
}

QString privateFolder(const QString &path)
{
    return ensureFolder(QDir::cleanPath(path), true);
}

QString appDataFolder()
{
    return ensureFolder(envFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/quillox"), false);
}

QString configFolderPath()
{
    return envFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/quillox");
}

QString configFolder()
{
    return ensureFolder(configFolderPath(), false);
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

namespace {

QString findShareFolder(const QString &prog)
{
    // The first existing folder wins, so the order is the precedence: for "/usr/bin" the second
    // candidate is "/usr/share/quillox". The compiled-in folder comes last.
    for (const QString &candidate : {prog + QStringLiteral("/share"),
                                     prog + QStringLiteral("/../share/quillox"),
                                     prog + QStringLiteral("/../../share"),
                                     prog + QStringLiteral("/../../../share"),
                                     QStringLiteral(QX_SOURCE_SHARE_DIR)}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return QDir::cleanPath(QStringLiteral(QX_SOURCE_SHARE_DIR));
}

} // namespace

QString shareFolder()
{
    // Asked for by every shipped file the start-up reads (a parser scheme
    // each, the inserters, the templates...): the folders are looked at
    // once for a program folder.
    static QMutex mutex;
    static QString foundFor;
    static QString found;
    const QString prog = programFolder();
    const QMutexLocker lock(&mutex);
    // programFolder() can change its answer once the application object exists, so the result is
    // kept together with the folder it was found for.
    if (found.isEmpty() || foundFor != prog) {
        found = findShareFolder(prog);
        foundFor = prog;
    }
    return found;
}

} // namespace qx::platform
