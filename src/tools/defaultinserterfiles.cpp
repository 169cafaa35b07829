#include "tools/defaultinserterfiles.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString shippedInserterFolder() { return qx::platform::shareFolder() + u"/inserters"_qs; }

namespace {

// A link or anything else of that name counts as the user's own.
bool userFileExists(const QString &path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

} // namespace

QStringList installDefaultInserterFiles(const QString &folder, const QStringList &fileNames)
{
    QStringList copied;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return copied;
    const QDir shipped(shippedInserterFolder());
    for (const QString &name : fileNames) {
        const QString target = QDir(folder).filePath(name);
        if (userFileExists(target))
            continue;
        if (!QFile::copy(shipped.filePath(name), target))
            continue;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        copied.append(name);
    }
    return copied;
}

bool isDefaultInserterFile(const QString &configFile, const QString &folder, const QString &defaultName)
{
    if (configFile.isEmpty() || folder.isEmpty() || defaultName.isEmpty())
        return false;
    return QDir::cleanPath(configFile) == QDir::cleanPath(QDir(folder).filePath(defaultName));
}

QString inserterFileToRead(const QString &configFile, const QString &folder, const QString &defaultName)
{
    if (!isDefaultInserterFile(configFile, folder, defaultName) || userFileExists(configFile))
        return configFile;
    const QString shipped = QDir(shippedInserterFolder()).filePath(defaultName);
    return QFileInfo::exists(shipped) ? shipped : configFile;
}
