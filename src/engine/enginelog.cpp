/*
 * Engine log: append-only, one line per call.
 */
#include "engine/enginelog.h"

#include "engine/textutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace qx::engine {

void appendToEngineLog(const std::u16string &path, const QString &line)
{
    if (path.empty())
        return;
    static std::mutex mutex; // lines of two threads never interleave
    std::lock_guard lock(mutex);
    QFile log(toQString(path));
    // The log's folder (by default the application-data folder) may not be
    // there yet on a first run.
    QDir().mkpath(QFileInfo(log).absolutePath());
    const bool existed = log.exists();
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    if (!existed)
        log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\t') + line;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    log.write(text.toUtf8() + '\n');
}

} // namespace qx::engine
