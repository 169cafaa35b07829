#include "tools/defaultinserterfiles.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString shippedInserterFolder() { return qx::platform::shareFolder() + u"/inserters"_qs; }

QStringList installDefaultInserterFiles(const QString &folder, const QStringList &fileNames)
{
    QStringList copied;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return copied;
    const QDir shipped(shippedInserterFolder());
    for (const QString &name : fileNames) {
        const QString target = QDir(folder).filePath(name);
        // A link or anything else of that name counts as the user's own.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        if (!QFile::copy(shipped.filePath(name), target))
            continue;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        copied.append(name);
    }
    return copied;
}
