/*
 * Turns paths and URLs into small icon indexes by way of MIME type names. The two free functions
 * find a type and register its name with the shared list, and icon() later goes back from index to
 * name to theme icon. Names are only ever appended, which keeps earlier indexes valid.
 */
#include "batch/targets/targeticons.h"

#include "support/strstorew.h"
#include "support/textwords.h"

#include <QFileInfo>
#include <QMimeDatabase>

TargetIconList &TargetIconList::instance()
{
    static TargetIconList list;
    return list;
}

int TargetIconList::indexOf(const QString &mimeType)
{
    // The lock covers search and append together, so two threads cannot add the same type twice.
    std::lock_guard<std::mutex> lock(m_mutex);
    const int index = int(m_types.indexOf(mimeType));
    if (index >= 0)
        return index;
    m_types.append(mimeType);
    return int(m_types.size()) - 1;
}

QString TargetIconList::mimeType(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index >= 0 && index < m_types.size() ? m_types.at(index) : QString();
}

QIcon TargetIconList::icon(int index) const
{
    // mimeType takes and releases the lock itself, so the theme lookup runs without it.
    const QString name = mimeType(index);
    if (name.isEmpty())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    if (!type.isValid())
        return {};
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

int iconIndexForPath(const StrStoreW &path)
{
    const QString name = path.toQString();
    const QFileInfo info(name);
    if (name.isEmpty() || !info.exists())
        return -1;
    if (info.isDir())
        return TargetIconList::instance().indexOf(QStringLiteral("inode/directory"));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return TargetIconList::instance().indexOf(type.name());
}

int iconIndexForUrl(const StrStoreW &url)
{
    StrStoreW extension;
    getFileExtension(extension, url, kExtensionAfterSeparator | kExtensionOfUrl);
    // Only the extension matters, so a made-up name does: "php" becomes "x.php".
    const QString name = extension.isEmpty() ? QStringLiteral("x.html") : QStringLiteral("x.") + extension.toQString();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return TargetIconList::instance().indexOf(type.name());
}
