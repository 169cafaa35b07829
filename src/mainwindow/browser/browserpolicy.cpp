/*
 * Decides from text and URLs alone what the browser panel may show, with no state between calls.
 * Two questions are answered: whether an address may be asked for, which for local files depends
 * on an extension list given by the caller, and whether a navigation may go ahead, which for local
 * files depends on the path of the one preview copy.
 */
#include "mainwindow/browser/browserpolicy.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace browserpolicy {

namespace {

// "en", "de", "de-at", "zh-tw": what follows a page name in content
// negotiation ("index.html.en").
bool isLanguageCode(QStringView ext)
{
    static const QRegularExpression code(u"^[a-z]{2}(-[a-z]{2})?$"_qs);
    return code.match(ext).hasMatch();
}

// The last path segment of a file name or address, without query or fragment.
QString lastSegment(const QString &name)
{
    QString text = name;
    if (!isLocalFileText(text) || text.startsWith(u"file:"_qs, Qt::CaseInsensitive)) {
        const qsizetype cut = text.indexOf(QRegularExpression(u"[?#]"_qs));
        if (cut >= 0)
            text.truncate(cut);
    }
    const qsizetype slash = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    return slash < 0 ? text : text.mid(slash + 1);
}

} // namespace

QString previewExtension(const QString &name)
{
    const QStringList parts = lastSegment(name).toLower().split(u'.');
    if (parts.size() < 2)
        return QString();
    // "index.html.en" has three parts and a language code last, so "html" is returned; "notes.en"
    // has only two, so "en" itself is the extension.
    if (parts.size() > 2 && isLanguageCode(parts.last()))
        return parts.at(parts.size() - 2);
    return parts.last();
}

bool extensionListed(const QString &extension, const QString &list)
{
    // An empty extension is refused before the search, as it would otherwise match an empty entry
    // such as the one in "htm,,html".
    if (extension.isEmpty())
        return false;
    const QStringList entries = list.split(u',');
    for (const QString &entry : entries) {
        if (entry.trimmed().compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isLocalFileText(const QString &text)
{
    if (text.startsWith(u'/') || text.startsWith(u"\\\\"_qs))
        return true;
    if (text.size() >= 3 && text.at(0).isLetter() && text.at(1) == u':' && (text.at(2) == u'\\' || text.at(2) == u'/'))
        return true;
    return text.startsWith(u"file:"_qs, Qt::CaseInsensitive);
}

bool canPreviewAddress(const QString &text, const QString &previewExtensions)
{
    return !isLocalFileText(text) || extensionListed(previewExtension(text), previewExtensions);
}

bool navigationAllowed(const QUrl &url, const QString &previewCopyPath)
{
    if (!url.isLocalFile() && url.scheme().compare(u"file"_qs, Qt::CaseInsensitive) != 0)
        return true;
    // With no preview copy written yet, every local file is refused.
    if (previewCopyPath.isEmpty())
        return false;
    // Only the paths are compared, so a fragment in the URL does not matter and places inside the
    // copy can be reached.
    return QFileInfo(url.toLocalFile()).absoluteFilePath() == QFileInfo(previewCopyPath).absoluteFilePath();
}

QUrl addressToUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'/'))
        return QUrl::fromLocalFile(trimmed);
    return QUrl::fromUserInput(trimmed);
}

} // namespace browserpolicy
