/*
 * Link resolution through QUrl (RFC 3986 reference resolution).
 */
#include "engine/linkresolver.h"

#include "engine/textutil.h"

#include "support/asciitext.h"

#include <QUrl>

namespace qx::engine {

namespace {

bool isDrivePath(const QString &s) { return qx::support::isDrivePath(u16View(s)); }

bool hasScheme(const QString &s)
{
    if (s.isEmpty() || !s[0].isLetter() || s[0].unicode() >= 128 || isDrivePath(s))
        return false;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char(':'))
            return i > 1; // a single letter before ":" is a drive, not a scheme
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
                                    || c == QLatin1Char('.'))))
            return false;
    }
    return false;
}

QUrl toBaseUrl(const QString &base)
{
    if (base.startsWith(QLatin1Char('/')) && !base.startsWith(QLatin1String("//")))
        return QUrl::fromLocalFile(base);
    if (isDrivePath(base)) {
        QString p = base;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        url.setPath(QLatin1Char('/') + p);
        return url;
    }
    if (!hasScheme(base))
        return {};
    const QUrl url(base, QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

} // namespace

std::optional<std::u16string> baseUrl(std::u16string_view base)
{
    const QUrl url = toBaseUrl(toQString(trimAscii(base)));
    if (url.isEmpty())
        return std::nullopt;
    return toU16String(url.toString(QUrl::FullyEncoded));
}

std::u16string baseProblem(std::u16string_view base)
{
    const std::u16string_view b = trimAscii(base);
    if (b.empty())
        return u"No base URL or path is known, so relative links cannot be resolved.";
    if (toBaseUrl(toQString(b)).isEmpty())
        return u"The base \"" + std::u16string(b) + u"\" is neither an absolute URL nor an absolute path.";
    return {};
}

std::optional<std::u16string> resolveLink(std::u16string_view base, std::u16string_view link)
{
    const QString l = toQString(trimAscii(link));
    if (hasScheme(l)) {
        const QUrl url(l, QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        return toU16String(url.toString(QUrl::FullyEncoded));
    }
    if (isDrivePath(l))
        return baseUrl(toU16String(l));
    const QUrl b = toBaseUrl(toQString(trimAscii(base)));
    if (b.isEmpty())
        return std::nullopt;
    if (l.isEmpty()) {
        QUrl self = b; // an empty reference is the document itself
        self.setFragment(QString());
        return toU16String(self.toString(QUrl::FullyEncoded));
    }
    QString ref = l;
    if (b.isLocalFile() || b.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        ref.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QUrl r(ref, QUrl::TolerantMode);
    if (!r.isValid())
        return std::nullopt;
    const QUrl resolved = b.resolved(r);
    if (!resolved.isValid())
        return std::nullopt;
    return toU16String(resolved.toString(QUrl::FullyEncoded));
}

} // namespace qx::engine
