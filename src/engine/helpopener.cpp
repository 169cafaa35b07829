/*
 * URL and help opener. Topic names are plain file names: anything with a path
 * separator or ".." is refused, so a caller cannot open files outside the help.
 */
#include "engine/helpopener.h"

#include "engine_ids.h"
#include "engine/textutil.h"
#include "platform/shellopen.h"

namespace qx::engine {

namespace {

constexpr const char *kFlagTopic = "message_flags.htm";

} // namespace

int32_t openUrlOrFile(std::u16string_view text)
{
    const QString s = toQString(trimAscii(text));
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
    return qx::platform::openUrl(url) ? 0 : id::kFail;
}

int32_t openHelpTopic(std::u16string_view topic)
{
    const QString t = toQString(trimAscii(topic));
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? t : t.left(hash);
    if (!qx::platform::isSafeHelpTopicName(file))
        return id::kBadArgument;
    // A missing topic opens the help's index, which says so; invalid only
    // when the help itself is missing (the name was checked).
    const QUrl url = qx::platform::helpTopicUrl(t);
    return url.isValid() && qx::platform::openUrl(url) ? 0 : id::kFail;
}

int32_t openFlagHelp(std::u16string_view flagNumber)
{
    const QString n = toQString(trimAscii(flagNumber));
    bool ok = false;
    const uint value = n.toUInt(&ok);
    if (!ok)
        return id::kBadArgument;
    return openHelpTopic(toU16String(QLatin1String(kFlagTopic) + QLatin1String("#flag") + QString::number(value)));
}

} // namespace qx::engine
