/*
 * URL and help opener. Topic names are plain file names: anything with a path
 * separator or ".." is refused, so a caller cannot open files outside the help.
 */
#include "engine/helpopener.h"

#include "engine/engine_ids.h"
#include "engine/textutil.h"
#include "platform/paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <mutex>

namespace qx::engine {

namespace {

constexpr const char *kHelpFolder = "/help/";
constexpr const char *kFlagTopic = "message_flags.htm";

std::mutex g_openerMutex;
UrlOpener g_opener;

bool defaultOpen(const QUrl &url)
{
    // QDesktopServices needs a GUI application; without one there is no viewer.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

bool open(const QUrl &url)
{
    UrlOpener opener;
    {
        std::lock_guard lock(g_openerMutex);
        opener = g_opener;
    }
    return opener ? opener(url) : defaultOpen(url);
}

bool isSafeTopicName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

} // namespace

void setUrlOpener(UrlOpener opener)
{
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

int32_t openUrlOrFile(std::u16string_view text)
{
    const QString s = toQ(trimAscii(text));
    if (s.isEmpty())
        return id::kBadArgument;
    // A local absolute path (POSIX or with a drive letter) becomes a file URL.
    QUrl url;
    if (s.startsWith(QLatin1Char('/')))
        url = QUrl::fromLocalFile(s);
    else
        url = QUrl(s, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return id::kBadArgument;
    return open(url) ? 0 : id::kFail;
}

int32_t openHelpTopic(std::u16string_view topic)
{
    const QString t = toQ(trimAscii(topic));
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? t : t.left(hash);
    if (!isSafeTopicName(file))
        return id::kBadArgument;
    const QString path = qx::platform::shareFolder() + QLatin1String(kHelpFolder) + file;
    if (!QFileInfo(path).isFile())
        return id::kFail;
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0)
        url.setFragment(t.mid(hash + 1));
    return open(url) ? 0 : id::kFail;
}

int32_t openFlagHelp(std::u16string_view flagNumber)
{
    const QString n = toQ(trimAscii(flagNumber));
    bool ok = false;
    const uint value = n.toUInt(&ok);
    if (!ok)
        return id::kBadArgument;
    return openHelpTopic(fromQ(QLatin1String(kFlagTopic) + QLatin1String("#flag") + QString::number(value)));
}

} // namespace qx::engine
