#include "platform/shellopen.h"

#include "platform/desktopopener.h"
#include "platform/paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>

#include <mutex>

namespace qx::platform {

namespace {

constexpr const char *kHelpFolder = "/help/";
constexpr const char *kHelpIndex = "index.htm";

std::mutex g_mutex;
UrlOpener g_opener;
ProgramStarter g_starter;

bool defaultOpen(const QUrl &url)
{
    // Without a GUI application there is no desktop to hand the URL to.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Straight to the program's watching opener, whose start can fail here
    // (through the desktop services a handler always "succeeds").
    const bool web = url.isLocalFile() || url.scheme() == u"http"_qs || url.scheme() == u"https"_qs;
    if (DesktopOpener *opener = DesktopOpener::webSchemesHolder(); opener && web)
        return opener->open(url);
    return QDesktopServices::openUrl(url);
}

bool defaultStart(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

// "C:" is a drive, not a scheme.
bool hasScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

} // namespace

void setUrlOpenerForTests(UrlOpener opener)
{
    std::lock_guard lock(g_mutex);
    g_opener = std::move(opener);
}

void setProgramStarterForTests(ProgramStarter starter)
{
    std::lock_guard lock(g_mutex);
    g_starter = std::move(starter);
}

bool openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    UrlOpener opener;
    {
        std::lock_guard lock(g_mutex);
        opener = g_opener;
    }
    return opener ? opener(url) : defaultOpen(url);
}

QUrl documentUrl(const QString &document)
{
    if (document.isEmpty())
        return {};
    if (hasScheme(document))
        return QUrl(document, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(document).absoluteFilePath());
}

bool openDocument(const QString &document)
{
    return openUrl(documentUrl(document));
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    ProgramStarter starter;
    {
        std::lock_guard lock(g_mutex);
        starter = g_starter;
    }
    return starter ? starter(program, arguments) : defaultStart(program, arguments);
}

bool isSafeHelpTopicName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QLatin1String(".."));
}

QUrl helpTopicUrl(const QString &topic)
{
    const qsizetype hash = topic.indexOf(u'#');
    const QString name = hash < 0 ? topic : topic.left(hash);
    if (!isSafeHelpTopicName(name))
        return {};
    const QString folder = shareFolder() + QLatin1String(kHelpFolder);
    if (QFileInfo(folder + name).isFile()) {
        QUrl url = QUrl::fromLocalFile(folder + name);
        if (hash >= 0)
            url.setFragment(topic.mid(hash + 1));
        return url;
    }
    // A topic this help does not have: its index names the topic and lists
    // those it has, rather than nothing opening at all.
    const QString index = folder + QLatin1String(kHelpIndex);
    if (!QFileInfo(index).isFile())
        return {};
    QUrl url = QUrl::fromLocalFile(index);
    QUrlQuery query;
    query.addQueryItem(u"missing"_qs, name);
    url.setQuery(query);
    return url;
}

bool openHelpTopic(const QString &topic)
{
    return openUrl(helpTopicUrl(topic));
}

bool isHelpPage(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo page(url.toLocalFile());
    const QFileInfo folder(shareFolder() + QLatin1String(kHelpFolder));
    // Compared resolved, so that ".." or a link cannot lead out of the folder.
    return page.isFile() && folder.isDir() && page.canonicalPath() == folder.canonicalFilePath();
}

} // namespace qx::platform
