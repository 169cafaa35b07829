/* Classifying queued links. */
#include "engine/linkcheck/linktarget.h"

#include "support/asciitext.h"
#include "support/qtext.h"

#include <QUrl>

namespace qx::linkcheck {

namespace {

bool startsWithScheme(const QString &url, QLatin1String scheme)
{
    return url.startsWith(scheme, Qt::CaseInsensitive);
}

bool isDrivePath(const QString &text) { return qx::support::isDrivePath(qx::support::u16View(text)); }

bool isLocalPath(const QString &text)
{
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("\\\\")) || isDrivePath(text);
}

LinkTarget httpTarget(const QString &text)
{
    LinkTarget t;
    const QUrl url(text, QUrl::TolerantMode);
    // Tolerant parsing lets much through, so a bare scheme without a host has to be caught here.
    if (!url.isValid() || url.host().isEmpty()) {
        t.kind = LinkTarget::Malformed;
        return t;
    }
    t.kind = LinkTarget::Http;
    // Dropping the fragment lets page#a and page#b share one cacheKey().
    t.fetchUrl = url.toEncoded(QUrl::RemoveFragment);
    t.hostKey = hostKeyOf(t.fetchUrl);
    return t;
}

LinkTarget fileTarget(const QString &text)
{
    LinkTarget t;
    t.kind = LinkTarget::File;
    // A plain path is taken as it stands; parsed as a URL, a # or % in a file name would be
    // misread.
    if (isLocalPath(text)) {
        t.path = text;
        return t;
    }
    const QUrl url(text, QUrl::TolerantMode);
    t.path = url.isValid() ? url.toLocalFile() : QString();
    if (t.path.isEmpty())
        t.kind = LinkTarget::Malformed;
    return t;
}

} // namespace

QString LinkTarget::cacheKey() const
{
    switch (kind) {
    case Http:
        return QString::fromLatin1(fetchUrl);
    case File:
        return QStringLiteral("file:") + path;
    default:
        return {};
    }
}

QString hostKeyOf(const QByteArray &encodedUrl)
{
    const QUrl url = QUrl::fromEncoded(encodedUrl);
    if (url.host().isEmpty())
        return {};
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.scheme().toLower() + QLatin1String("://") + url.host(QUrl::FullyEncoded).toLower()
        + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

LinkTarget classifyLink(const QString &link)
{
    // Trimmed first, as a leading space would defeat the prefix tests below. What matches none of
    // them, such as a mailto: link, comes back as a default LinkTarget.
    const QString text = link.trimmed();
    if (startsWithScheme(text, QLatin1String("http://")) || startsWithScheme(text, QLatin1String("https://")))
        return httpTarget(text);
    if (startsWithScheme(text, QLatin1String("file:")) || isLocalPath(text))
        return fileTarget(text);
    return {};
}

} // namespace qx::linkcheck
