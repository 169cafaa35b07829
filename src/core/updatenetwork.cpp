/*
 * Reads the update settings, decides which addresses may be fetched, starts requests through the
 * network module and shows status lines. A server setting has to pass isAllowedUrlText, which ends
 * in isAllowedUrl; startGet hands the same rule to the network module for redirect targets. The
 * variables at the top are shared by these functions and changed only through the ForTests
 * setters, so a setter affects the calls that follow it.
 */
#include "core/updatenetwork.h"

#include "core/commandqueueport.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/mainwindowport.h"
#include "core/netmoduleloader.h"
#include "core/prgclass.h"
#include "core/shutdown.h"
#include "platform/paths.h"
#include "support/jyxregistryexw.h"
#include "support/proxysettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <atomic>

namespace qx::core::update {

namespace {

constexpr int kDefaultCheckTimeoutMs = 20000;

bool g_loopbackHttp = false;
int g_checkTimeoutMs = 0;
qint64 g_installerLimit = 0;
std::function<void(const QString &, uint32_t)> g_statusRecorder;
QList<QByteArray> g_testAuthorities;
QDate g_today;

// Callers test the result for emptiness, so a missing key, a missing value and an empty value all
// lead to their default.
QString readSetting(const char16_t *name)
{
    JyxRegistryExW reg;
    StrStoreW value;
    if (reg.openKeyReadOnly(QStringView(kSettingsKey)) && reg.valueExists(QStringView(name)))
        reg.readString(QStringView(name), value, 0);
    reg.closeKey();
    return value.toQString();
}

// The first matching bit wins: 0x6 holds red and green and gives red. Without a colour bit the
// result is an invalid QColor.
QColor colourOf(uint32_t flags)
{
    if (flags & kStatusRed)
        return QColor(Qt::red);
    if (flags & kStatusGreen)
        return QColor(Qt::darkGreen);
    if (flags & kStatusNavy)
        return QColor(Qt::darkBlue);
    return QColor();
}

} // namespace

bool isAllowedUrl(const QUrl &url)
{
    // User info is refused because text before an "@" can look like the host while the request
    // goes to the host after it.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return g_loopbackHttp && url.scheme() == u"http" && url.host() == u"127.0.0.1";
}

bool isAllowedUrlText(const QString &text)
{
    const bool https = text.startsWith(u"https://");
    const bool loopback = g_loopbackHttp && text.startsWith(u"http://127.0.0.1");
    return (https || loopback) && isAllowedUrl(QUrl(text, QUrl::StrictMode));
}

QString serverBase()
{
    QString base = readSetting(kServerValue);
    // The request paths begin with '/', so a slash kept here would be doubled. A setting of
    // slashes alone ends up empty and takes the default.
    while (base.endsWith(u'/'))
        base.chop(1);
    // A path appended after a query or fragment would become part of it, so such a base is
    // replaced too.
    if (base.isEmpty() || !isAllowedUrlText(base) || QUrl(base).hasQuery() || QUrl(base).hasFragment())
        base = QString::fromUtf16(kDefaultServer);
    return base;
}

QByteArray publicKeyPem()
{
    const QString setting = readSetting(kPublicKeyValue);
    if (!setting.isEmpty())
        return setting.toUtf8();
    QFile shipped(qx::platform::shareFolder() + u'/' + QString::fromUtf16(kShippedKeyFile));
    // A file above 16384 bytes is treated like a missing one: the key comes back empty.
    if (!shipped.open(QIODevice::ReadOnly) || shipped.size() > 16384)
        return {};
    return shipped.readAll();
}

qx::net::Reply *startGet(const QUrl &url, const char16_t *agent, qint64 maxBytes)
{
    qx::net::NetModule *module = netModule();
    if (!module)
        return nullptr;
    JyxHttpClientProps client;
    // toEncoded gives plain ASCII with percent escapes, so the Latin-1 conversion loses nothing.
    client.url.setQString(QString::fromLatin1(url.toEncoded()));
    client.agent.setQString(QString::fromUtf16(agent));
    applyProxySettings(client, configurationForUpdates());
    qx::net::GetLimits limits;
    limits.maxBytes = maxBytes;
    limits.maxRedirects = kMaxRedirects;
    limits.redirectAllowed = [](const QUrl &target) { return isAllowedUrl(target); };
    limits.extraAuthorities = g_testAuthorities;
    return module->get(client, limits);
}

int statusCode(const qx::net::Reply *reply)
{
    return reply ? reply->statusCode() : 0;
}

void releaseConnections()
{
    if (qx::net::NetModule *module = netModule())
        module->releaseConnections();
}

void setStatus(const QString &text, uint32_t flags)
{
    if (g_statusRecorder) {
        g_statusRecorder(text, flags);
        return;
    }
    // Before the program object, its run-time state or a port exists, the text is dropped.
    MainWindowPort *port = prg && prg->vol ? prg->vol->mainWindowPort() : nullptr;
    // The main form's status bar takes the flag bits; a plain port only a colour.
    if (auto *host = dynamic_cast<ExitSequenceHost *>(port))
        host->setStatusText(text, flags);
    else if (port)
        port->setStatusText(text, colourOf(flags));
}

QWidget *mainForm()
{
    CommandQueuePort *port = commandQueuePort();
    return port ? port->messageBoxOwner() : nullptr;
}

int32_t configurationForUpdates()
{
    // A null PYXGetStringW is taken as the sign that the engine is not bound.
    if (!prg || !prg->vol || !pyx.PYXGetStringW)
        return -1;
    return currentEngineConfiguration();
}

void setLoopbackHttpAllowedForTests(bool allowed) { g_loopbackHttp = allowed; }
void setTrustedCertificatesForTests(const QList<QByteArray> &authorities) { g_testAuthorities = authorities; }
void setCheckTimeoutForTests(int milliseconds) { g_checkTimeoutMs = milliseconds; }
int checkTimeoutMs() { return g_checkTimeoutMs > 0 ? g_checkTimeoutMs : kDefaultCheckTimeoutMs; }
void setInstallerLimitForTests(qint64 bytes) { g_installerLimit = bytes; }
qint64 installerLimit() { return g_installerLimit > 0 ? g_installerLimit : kMaxInstallerBytes; }

void setStatusRecorderForTests(std::function<void(const QString &, uint32_t)> recorder)
{
    g_statusRecorder = std::move(recorder);
}

void setTodayForTests(int year, int month, int day) { g_today = QDate(year, month, day); }

void today(int &year, int &month, int &day)
{
    // The date is read once, so year, month and day belong together even when midnight passes
    // between the assignments.
    const QDate d = g_today.isValid() ? g_today : QDate::currentDate();
    year = d.year();
    month = d.month();
    day = d.day();
}

} // namespace qx::core::update
