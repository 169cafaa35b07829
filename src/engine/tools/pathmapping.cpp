/*
 * Path mapping. Local POSIX paths compare case-sensitively; Windows paths
 * from stored lists (a drive letter or backslashes) compare without ASCII
 * case and with either separator, as they did where they were made.
 */
#include "engine/tools/pathmapping.h"

#include "engine/tools/tagtokenizer.h"
#include "support/qtext.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace qx::engine::tools {

namespace {

/// Attributes whose values are links to other files.
constexpr std::array<std::u16string_view, 9> kLinkAttributes{
    u"href", u"src", u"action", u"background", u"cite", u"longdesc", u"poster", u"data", u"formaction"};

std::u16string u(const QString &s) { return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())); }

// The colon test asks for a letter before it, so "C:/web" and "c:\web" count as Windows paths
// while "/srv/a:b" does not. The size check comes first because p[0] and p[1] are read right after
// it.
bool isWindowsPath(const QString &p)
{
    return p.contains(QLatin1Char('\\')) || (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter());
}

// A "file:" URL goes through QUrl, which also undoes its percent encoding; any other text is taken
// as a path just as it is, so a "%20" in a plain path stays three characters.
QString localPathOf(std::u16string_view pathOrUrl)
{
    const QString text = qx::support::toQString(pathOrUrl);
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(text).toLocalFile();
    return text;
}

/// A path in the form folders are compared in, ending with "/" for folders.
QString comparable(QString path, bool folder)
{
    // This has to be asked before the separators are replaced: a path such as "\\host\share" is
    // known as a Windows path only by its backslashes.
    const bool windows = isWindowsPath(path);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (windows)
        path = path.toLower();
    if (folder && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

struct Match {
    const PathMapping *mapping = nullptr;
    QString rest; ///< the path below the mapping's folder, "/"-separated
};

// Finds the mapping whose folder is the longest one holding the path; of two equally long folders
// the earlier one wins. The result points into mappings, so it must not outlive that vector or a
// change to it.
Match findMapping(const std::vector<PathMapping> &mappings, std::u16string_view pathOrUrl)
{
    const QString path = localPathOf(pathOrUrl);
    const QString key = comparable(path, false);
    Match best;
    qsizetype bestLength = -1;
    for (const PathMapping &m : mappings) {
        const QString folder = comparable(qx::support::toQString(m.folder), true);
        // The folder ends with "/", so "/srv/www/" does not take in "/srv/wwwroot/a.html". The
        // second test lets the folder itself match when it is given without its final slash.
        const bool inside = key.startsWith(folder) || key + QLatin1Char('/') == folder;
        if (inside && folder.size() > bestLength) {
            bestLength = folder.size();
            best.mapping = &m;
            // The rest is cut from the path as given, not from the lowered key, so the URL keeps
            // the case of the file names. With folder "/srv/www" and path "/srv/www/a/B.html" the
            // compared folder is 9 long and the rest is "a/B.html".
            best.rest = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).mid(std::min(folder.size(), path.size()));
        }
    }
    return best;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // A file directly under the root, "/a.html", gives an empty string, and mapLink() adds the "/"
    // back before the link's path. A path without any separator gives the same empty result.
    return slash < 0 ? QString() : path.left(slash);
}

/// Whether a link names its own scheme (a drive letter is not one) or a host.
bool isExternal(const QString &link)
{
    if (link.startsWith(QLatin1String("//")))
        return true;
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    // Covers three cases: no colon (-1), a colon in front, and a single letter before it, which is
    // a drive.
    if (colon < 2)
        return false;
    // What stands before the colon must look like a scheme. "mailto:x" passes, whereas
    // "page?at=10:30" fails at the "?" and stays an internal link.
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = link[i];
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

/// The mapped URL of one link value, nullopt when it stays.
std::optional<QString> mapLink(const QString &value, const QString &documentPath,
                               const std::vector<PathMapping> &mappings)
{
    const QString link = value.trimmed();
    if (link.isEmpty() || link.startsWith(QLatin1Char('#')) || isExternal(link))
        return std::nullopt;
    // The query and fragment are cut off before decoding, or an encoded "#" in a file name would
    // be taken for a fragment. "a%23b.html#top" splits into the path "a#b.html" and the suffix
    // "#top"; mappedUrl() encodes the name again and the suffix is put back untouched.
    const qsizetype cut = link.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    const QString suffix = cut < 0 ? QString() : link.mid(cut);
    const QString path = QUrl::fromPercentEncoding((cut < 0 ? link : link.left(cut)).toUtf8());
    QString target;
    if (path.startsWith(QLatin1Char('/'))) {
        // A root-relative link depends on which mapping holds the document: under "/srv/www",
        // "/img/a.png" becomes "/srv/www/img/a.png". A document outside all mappings has no root,
        // so the link stays.
        const auto root = rootFolder(mappings, u(documentPath));
        if (!root)
            return std::nullopt;
        target = qx::support::toQString(*root) + path;
    } else {
        if (documentPath.isEmpty())
            return std::nullopt;
        target = folderOf(localPathOf(u(documentPath))) + QLatin1Char('/') + path;
    }
    // Resolves "." and ".." before the lookup, because findMapping() compares plain prefixes. The
    // target is then looked up afresh, so it may fall under another mapping than the document
    // does.
    target = QDir::cleanPath(QString(target).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const auto url = mappedUrl(mappings, u(target));
    if (!url)
        return std::nullopt;
    return qx::support::toQString(*url) + suffix;
}

} // namespace

std::vector<PathMapping> parsePathMappings(std::u16string_view text)
{
    std::vector<PathMapping> out;
    for (const QString &line : qx::support::toQString(text).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Skips lines without a tab and lines that start with one. Only the first tab separates;
        // trimming the parts also drops the CR of a CR LF line end.
        if (tab <= 0)
            continue;
        const QString folder = line.left(tab).trimmed();
        const QString url = line.mid(tab + 1).trimmed();
        if (!folder.isEmpty() && !url.isEmpty())
            out.push_back({u(folder), u(url)});
    }
    return out;
}

std::u16string pathMappingsText(const std::vector<PathMapping> &mappings)
{
    std::u16string text;
    // Every line ends with a line feed, so reading the text back yields one empty last line, which
    // parsePathMappings() skips.
    for (const PathMapping &m : mappings)
        text += m.folder + u'\t' + m.url + u'\n';
    return text;
}

bool fitsPathMappingsText(std::u16string_view part)
{
    return part.find_first_of(u"\t\n\r") == std::u16string_view::npos;
}

std::optional<std::u16string> mappedUrl(const std::vector<PathMapping> &mappings, std::u16string_view path)
{
    const Match match = findMapping(mappings, path);
    if (!match.mapping)
        return std::nullopt;
    QString url = qx::support::toQString(match.mapping->url);
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    QStringList segments;
    // Each segment is encoded on its own so that the slashes between them survive: "a b/c.html"
    // becomes "a%20b/c.html". Empty segments are dropped, which folds doubled slashes into one.
    for (const QString &s : match.rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(s));
    url += segments.join(QLatin1Char('/'));
    // The split loses a final slash, so it is restored here. With no segments the URL already ends
    // with the slash added above.
    if (match.rest.endsWith(QLatin1Char('/')) && !segments.isEmpty())
        url += QLatin1Char('/');
    return u(url);
}

std::optional<std::u16string> rootFolder(const std::vector<PathMapping> &mappings, std::u16string_view path)
{
    const Match match = findMapping(mappings, path);
    if (!match.mapping)
        return std::nullopt;
    return match.mapping->folder;
}

ToolText mapInternalLinks(std::u16string_view text, std::u16string_view documentPath,
                          const std::vector<PathMapping> &mappings)
{
    const QString document = qx::support::toQString(documentPath);
    return rewriteAttributeValues(text, [&](std::u16string_view name, std::u16string_view value,
                                            char16_t) -> std::optional<std::u16string> {
        bool isLink = false;
        // The attribute name alone decides, in any ASCII case and whatever the tag is.
        for (std::u16string_view l : kLinkAttributes)
            isLink = isLink || sameNameNoCase(name, l);
        if (!isLink)
            return std::nullopt;
        const auto mapped = mapLink(qx::support::toQString(value), document, mappings);
        if (!mapped)
            return std::nullopt;
        return u(*mapped);
    });
}

} // namespace qx::engine::tools
