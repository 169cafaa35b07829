/* Local link checks by existence. */
#include "engine/linkcheck/filecheck.h"

#include "engine/linkcheck/statustexts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>

namespace qx::linkcheck {

// Looks only at the file system entry and never opens the file. A symbolic link whose target is
// missing counts as not found, because QFileInfo::exists() follows links. Folders leave size and
// media type unset.
LinkResult checkLocalFile(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    LinkResult r;
    r.finalUrl = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        r.status = StatusBad;
        r.statusText = failureText(Failure::FileNotFound);
        r.detail = path;
    } else if (info.isDir()) {
        r.status = StatusGood;
        r.statusText = QString::fromLatin1(kFolderFound);
    } else {
        r.status = StatusGood;
        r.statusText = QString::fromLatin1(kFileFound);
        r.bytes = info.size();
        // MatchExtension goes by the name alone, so large or unreadable files cost no read.
        r.contentType = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    }
    r.responseMs = int(timer.elapsed());
    return r;
}

} // namespace qx::linkcheck
