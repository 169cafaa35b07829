#include "documents/web/webfetch.h"

#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/windows/windowcontrol.h"
#include "documents/documentsport.h"
#include "documents/web/fetchownership.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/tupdatecheckform.h"
#include "documents/web/webpools.h"
#include "documents/web/webport.h"
#include "engine_ids.h"
#include "platform/httpclient.h"
#include "support/jyxexception.h"
#include "support/jyxregistryexw.h"
#include "support/linkpaths.h"
#include "support/proxysettings.h"

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <map>
#include <set>

using qx::platform::HttpClient;

namespace {

namespace text {
constexpr const char16_t *kFailedTitle = u"PYX Quillox: Open From The Web Failed";
constexpr const char16_t *kHttpsTitle = u"Quillox: Open From The Web Failed";
constexpr const char16_t *kHttpsContent =
    u"HTTPS is supported with the required encryption libraries but the libraries do not appear to be available.";
constexpr const char16_t *kHttpsInstruction = u"Can't open HTTPS links.";
constexpr const char16_t *kHttpsFooter = u"Reinstalling this application may restore the needed libraries.";
constexpr const char16_t *kNoReason = u"[no reason given]";
constexpr const char16_t *kNetworkAdvice = u"You may want to check your network connection and proxy settings.";
constexpr const char16_t *kAdvice404 =
    u"Check the URL to make sure it is correct. An HTTP 404 response code means that the client (in this case PYX "
    u"Quillox) was able to make a request to the server but the server was not able to find what was requested or "
    u"was configured to not fulfill the request and could not reveal the reason why.";
constexpr const char16_t *kAdvice410 =
    u"An HTTP 410 response code means that the client (in this case PYX Quillox) was able to make a request to the "
    u"server but the requested resource was taken away and is not coming back (it's permanently gone).";
constexpr const char16_t *kBinaryTitle = u"PYX Quillox: Open From The Web";
constexpr const char16_t *kBinaryFooter = u"This appears to be a media type that contains binary content. Such media "
                                          u"types should not be edited or viewed in a text editor.";
constexpr const char16_t *kCookieNotStored = u"Note> Cookie not stored because cookies are not enabled.";
constexpr const char16_t *kHidden = u"[hidden]";
} // namespace text

constexpr int kProgressWindowDelayMs = 400;
constexpr uint32_t kErrorBox = JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground; // 0x10010

// Records the fetch owns (state 1 or 2 after a successful start), and the
// event loops of callers that wait.
std::set<const fileinfoextraclass *> g_owned;
struct Wait {
    QEventLoop *loop = nullptr;
    bool recordGone = false;
};
std::map<const fileinfoextraclass *, Wait *> g_waiting;

void log(fileinfoextraclass *record, const QString &line)
{
    if (record && record->progressWindow)
        record->progressWindow->appendLogLine(line);
}

// An error box over the progress window while it is shown, else the main
// window's box (which also puts the instruction into the status bar in red).
void showErrorBox(fileinfoextraclass *record, const QString &title, const QString &instruction, const QString &footer)
{
    JyxTDInfo info;
    if (!footer.isEmpty())
        info.setFooterInformation(wtext(footer), 0);
    QWidget *owner = webMessageOwner(record);
    if (!owner || owner != record->progressWindow.data())
        documentsPort().setStatusBarText(instruction, DocumentsPort::kStatusRed);
    JyxTaskDialogMBW(owner, nullptr, wtext(title), kErrorBox, wtext(instruction), &info);
}

// What a request that got no answer at all ran into, in words; empty when
// an answer came (its status then says what went wrong). A proxy in use is
// the server the connection went to.
QString noAnswerText(const HttpClient &client)
{
    using NoAnswer = HttpClient::NoAnswer;
    if (client.noAnswer() == NoAnswer::None)
        return {}; // every request that got an answer: no address to read
    const QUrl url(client.currentUrl());
    const bool proxy = !client.proxyHost().isEmpty();
    const int defaultPort = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
    const QString server = (proxy ? QStringLiteral("the proxy server ") : QString()) +
                           QStringLiteral("%1 on port %2")
                               .arg(proxy ? client.proxyHost() : url.host())
                               .arg(proxy ? client.proxyPort() : url.port(defaultPort));
    switch (client.noAnswer()) {
    case NoAnswer::None:
        break;
    case NoAnswer::HostNotFound:
        return QStringLiteral("Can't find the server \"%1\": its name does not resolve.").arg(url.host());
    case NoAnswer::ProxyNotFound:
        return QStringLiteral("Can't find the proxy server \"%1\": its name does not resolve.").arg(client.proxyHost());
    case NoAnswer::Refused:
        return QStringLiteral("Can't connect to %1: the connection was refused.").arg(server);
    case NoAnswer::CannotConnect:
        return QStringLiteral("Can't connect to %1").arg(server) +
               (client.connectError().isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + client.connectError() + u'.');
    case NoAnswer::TimedOut:
        return QStringLiteral("No answer from %1: the request timed out.").arg(server);
    case NoAnswer::NoReply:
        return QStringLiteral("No answer from %1: the server closed the connection without a reply.").arg(server);
    case NoAnswer::NotHttp:
        return QStringLiteral("Can't read the reply of %1: it is not HTTP.").arg(server);
    }
    return {};
}



int32_t engineConfigurationForProxy()
{
    if (!prg || !prg->vol)
        return -1;
    volatileclass &vol = *prg->vol;
    if (vol.engineConfigHandle >= 0 || !vol.engineLibrary.isLoaded())
        return vol.engineConfigHandle;
    try {
        return vol.loadDLLConfig();
    } catch (const JyxException &) {
        return -1; // no engine configuration: no proxy from it
    }
}

void attachEvents(fileinfoextraclass *record, HttpClient &client)
{
    client.onCommand = [record](HttpClient &c, const QString &line) { onHttpCommand(record, &c, line); };
    client.onHeaderData = [record](HttpClient &c, const QString &line) { onHttpHeaderData(record, &c, line); };
    client.onCookie = [record](HttpClient &c, const QString &cookie) { onHttpCookie(record, &c, cookie); };
    client.onLocationChange = [record](HttpClient &c) { onHttpLocationChange(record, &c); };
    client.onSslHandshakeDone = [record](HttpClient &c, int code) { onHttpSslHandshakeDone(record, &c, code); };
    client.onRequestDone = [record](HttpClient &c, int code) { onHttpRequestDone(record, &c, code); };
}

// A request that could not be started: the window stays open with the
// failure, and the main window says why.
int failToStart(fileinfoextraclass *record, const QString &reason)
{
    record->result = fileinfoextraclass::kResultFailed;
    record->releaseClient();
    if (record->progressWindow)
        record->progressWindow->requestFinished();
    const QString content = QStringLiteral("Failed: ") + (reason.isEmpty() ? QString::fromUtf16(text::kNoReason) : reason);
    documentsPort().showMessageBox(content, QString::fromUtf16(text::kFailedTitle), DocumentsPort::kBoxError,
                                   QStringLiteral("Failed."));
    return record->result;
}

// False when the record was freed while the caller waited.
bool waitForEnd(fileinfoextraclass *record)
{
    webPort().enableMainWindows(false);
    QEventLoop loop;
    Wait wait{&loop, false};
    QTimer tick; // a safety net: the request's end also quits the loop at once
    QObject::connect(&tick, &QTimer::timeout, &loop, [&loop, &wait, record] {
        if (wait.recordGone || (record->state & fileinfoextraclass::kStateDone))
            loop.quit();
    });
    tick.start(100);
    g_waiting[record] = &wait;
    if (!(record->state & fileinfoextraclass::kStateDone))
        loop.exec();
    if (!wait.recordGone)
        g_waiting.erase(record);
    webPort().enableMainWindows(true);
    return !wait.recordGone;
}

QString cutAtSemicolon(const QString &contentType)
{
    return contentType.left(contentType.indexOf(u';') < 0 ? contentType.size() : contentType.indexOf(u';')).trimmed();
}

} // namespace

QString engineCookiesFor(const QString &url)
{
    if (!pyx.PYXGetCookies)
        return {};
    PYXCookieObject *cookies = pyx.PYXGetCookies(wtext(url));
    if (!cookies)
        return {};
    const QString header = cookies->cookieText ? QString::fromUtf16(cookies->cookieText) : QString();
    if (pyx.PYXFreeObject)
        pyx.PYXFreeObject(cookies);
    return header;
}

void applyWebProxy(HttpClient::Request &request, const StrStoreW &url, int32_t configHandle)
{
    JyxHttpClientProps props;
    props.url = url;
    applyProxySettings(props, configHandle >= 0 ? configHandle : engineConfigurationForProxy());
    const int port = parseProxyPortText(props.proxyPort.view());
    request.proxyHost = port > 0 ? props.proxy.toQString() : QString(); // no usable port: no proxy
    request.proxyPort = port;
    request.proxyUserName = props.proxyUsername.toQString();
    request.proxyPassword = props.proxyPassword.toQString();
}

WebFetchSettings &webFetchSettings()
{
    static WebFetchSettings settings;
    return settings;
}

bool loadWebFetchSettings()
{
    if (!prg || !prg->global.registry)
        return false;
    JyxRegistryExW &reg = *prg->global.registry;
    if (!reg.openKeyReadOnly(u"Software\\Brembly\\PYX Quillox v4\\Editor\\Web"))
        return false;
    WebFetchSettings &settings = webFetchSettings();
    const auto positive = [&reg](const char16_t *name, int32_t fallback) {
        int32_t value = fallback;
        reg.readInteger(QStringView(name), value, 0);
        return value > 0 ? value : fallback;
    };
    settings.maxBodyBytes = int64_t(positive(u"MaxBodyMB", int32_t(settings.maxBodyBytes >> 20))) << 20;
    settings.timeoutSeconds = positive(u"TimeoutSeconds", settings.timeoutSeconds);
    settings.connectTimeoutSeconds = positive(u"ConnectTimeoutSeconds", settings.connectTimeoutSeconds);
    StrStoreW file;
    file.setQString(settings.extraTrustedCertificates);
    reg.readString(u"TrustedCertificatesFile", file, 0);
    settings.extraTrustedCertificates = file.toQString();
    reg.closeKey();
    return true;
}

void forgetFetchRecord(const fileinfoextraclass *record)
{
    g_owned.erase(record);
    const auto it = g_waiting.find(record);
    if (it == g_waiting.end())
        return;
    it->second->recordGone = true;
    it->second->loop->quit();
    g_waiting.erase(it);
}

QString hideSecretHeaderValue(const QString &line)
{
    static const char16_t *const secretHeaders[] = {u"authorization", u"proxy-authorization", u"cookie",
                                                    u"set-cookie"};
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0)
        return line;
    const QString name = line.left(colon).trimmed().toLower();
    for (const char16_t *secret : secretHeaders) {
        if (name == QStringView(secret))
            return line.left(colon + 1) + u' ' + QString::fromUtf16(text::kHidden);
    }
    return line;
}

QString hideUrlPassword(const QString &url)
{
    // scheme://user:password@host/...
    const qsizetype start = url.indexOf(QStringLiteral("://"));
    if (start < 0)
        return url;
    const qsizetype authorityEnd = [&] {
        for (qsizetype i = start + 3; i < url.size(); ++i) {
            if (url[i] == u'/' || url[i] == u'?' || url[i] == u'#')
                return i;
        }
        return url.size();
    }();
    const qsizetype at = url.lastIndexOf(u'@', authorityEnd - 1);
    if (at < start + 3)
        return url;
    const qsizetype colon = url.indexOf(u':', start + 3);
    if (colon < 0 || colon > at)
        return url;
    return url.left(colon + 1) + QString::fromUtf16(text::kHidden) + url.mid(at);
}

int checkHttpsAvailable(fileinfoextraclass *record)
{
    const bool https = record->url.toQStringView().startsWith(u"https:", Qt::CaseInsensitive);
    record->flags = https ? (record->flags | fileinfoextraclass::kHttps) : (record->flags & ~fileinfoextraclass::kHttps);
    if (!https || webPort().httpsAvailable())
        return 0;
    JyxTDInfo info;
    info.setFooterInformation(text::kHttpsFooter, 0);
    documentsPort().setStatusBarText(QString::fromUtf16(text::kHttpsContent), DocumentsPort::kStatusRed);
    JyxTaskDialogMBW(webPort().mainForm(), text::kHttpsContent, text::kHttpsTitle, kErrorBox, text::kHttpsInstruction,
                     &info);
    return fileinfoextraclass::kResultHttpsUnavailable;
}

int fetchFromWeb(fileinfoextraclass *record)
{
    if (!record)
        return fileinfoextraclass::kResultFailed;
    static const bool settingsRead = loadWebFetchSettings();
    (void)settingsRead;
    if (record->requestRunning()) {
        record->result = fileinfoextraclass::kResultBusy;
        return record->result;
    }
    if (checkHttpsAvailable(record) < 0) {
        record->result = fileinfoextraclass::kResultHttpsUnavailable;
        return record->result;
    }
    WindowControl waitCursor(WindowControl::kControlCursor, webPort().mainForm());
    record->result = fileinfoextraclass::kResultOk;
    record->clearResponse();
    setWithoutFragment(record->requestUrl, record->url);
    const QString shownUrl = hideUrlPassword(record->requestUrl.toQString());
    const QString opening = QStringLiteral("Opening \"") + shownUrl + QStringLiteral("\"...");
    documentsPort().setStatusBarText(opening, DocumentsPort::kStatusGreen);

    if (record->progressWindow)
        record->progressWindow->forgetRecord(record);
    auto *window = new TUpdateCheckForm(webPort().mainForm()); // frees itself when closed
    window->setRecord(record);
    record->progressWindow = window;
    window->setLabelText(opening);
    window->setWindowTitle(QStringLiteral("Quillox: Open Progress - ") + shownUrl);
    // Shown once the request takes a moment: a page that arrives at once (a
    // reload, a closing window) would only flash it. An end that leaves it
    // open shows it at once.
    QTimer::singleShot(kProgressWindowDelayMs, window, [window] {
        if (!window->isDone())
            window->show();
    });

    record->releaseClient();
    record->httpClient = std::make_unique<HttpClient>();
    HttpClient &client = *record->httpClient;
    client.tag = record;
    HttpClient::Request request;
    request.url = record->requestUrl.toQString();
    applyWebProxy(request, record->requestUrl, -1);
    request.agent = record->agentText().toQString();
    request.acceptLanguage = record->acceptLanguage.toQString();
    request.http10 = (record->flags & fileinfoextraclass::kHttp10) != 0;
    attachEvents(record, client);
    if (!(record->flags & fileinfoextraclass::kNoCookies))
        request.cookie = engineCookiesFor(request.url);
    if (record->flags & fileinfoextraclass::kSendCredentials) {
        request.userName = record->userName().toQString();
        request.password = record->password().toQString();
    }
    log(record, request.proxyHost.isEmpty() ? QStringLiteral("Proxy> No proxy being used")
                                            : QStringLiteral("Proxy> Using proxy '%1:%2'")
                                                  .arg(request.proxyHost)
                                                  .arg(request.proxyPort));
    record->responseHeaders.clear();

    auto body = std::make_unique<QFile>(record->bodyFilePath.toQString());
    if (record->bodyFilePath.isEmpty() || !body->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return failToStart(record, QStringLiteral("Cannot create \"%1\": %2")
                                       .arg(record->bodyFilePath.toQString(), body->errorString()));
    client.setReceiveStream(std::move(body));
    if (record->postData) {
        JyxHttpClientProps props;
        setHttpPostData(props, record->postData->getString(), 0);
        request.post = true;
        request.postData = props.sendStream ? *props.sendStream : QByteArray();
        request.postContentType = props.contentTypePost.toQString().toUtf8();
    }
    const WebFetchSettings &limits = webFetchSettings();
    request.maxBodyBytes = limits.maxBodyBytes;
    request.timeoutMs = limits.timeoutSeconds * 1000;
    request.connectTimeoutMs = limits.connectTimeoutSeconds * 1000;
    request.caFile = limits.extraTrustedCertificates;
    if (!client.start(request))
        return failToStart(record, client.reasonPhrase());

    if (record->state & (fileinfoextraclass::kStateOpenInNewTab | fileinfoextraclass::kStatePendingOpen))
        g_owned.insert(record);
    if ((record->state & fileinfoextraclass::kStateWait) && !waitForEnd(record))
        return fileinfoextraclass::kResultFailed;
    return record->result;
}

int openFromWeb(fileinfoextraclass *record, const QString &fileName, uint32_t flags)
{
    if (!record)
        return fileinfoextraclass::kResultFailed;
    fileinfoextraclass *fetched = (flags & 2) ? new fileinfoextraclass(*record) : record;
    const QString folder = (prg && prg->vol) ? prg->vol->tempFolder.toQString() : QString();
    fetched->bodyFilePath.setQString(folder + u'/' + fileName);
    fetched->state = fileinfoextraclass::kStateOpenInNewTab;
    const int result = fetchFromWeb(fetched);
    if (result < 0)
        delete fetched;
    return result;
}

void cancelRequest(fileinfoextraclass *record)
{
    if (record)
        record->cancelRequest();
}

void fileinfoextraclass::cancelRequest()
{
    if (!httpClient)
        return;
    state |= kStateCancelled;
    httpClient->abort();
}

namespace {

// An event counts only when it comes from the record's own client.
bool fromOwnClient(const fileinfoextraclass *record, const HttpClient *client)
{
    return record && client && record->httpClient.get() == client;
}

} // namespace

void onHttpCommand(fileinfoextraclass *record, HttpClient *client, const QString &line)
{
    if (!fromOwnClient(record, client))
        return;
    log(record, QStringLiteral("Request> ") + hideSecretHeaderValue(line));
}

void onHttpHeaderData(fileinfoextraclass *record, HttpClient *client, const QString &line)
{
    if (!fromOwnClient(record, client))
        return;
    log(record, QStringLiteral("Response> ") + hideSecretHeaderValue(line));
    record->responseHeaders.addStringAsLines(std::u16string_view(wtext(line), size_t(line.size())), 0);
}

void onHttpCookie(fileinfoextraclass *record, HttpClient *client, const QString &cookie)
{
    if (!fromOwnClient(record, client))
        return;
    // The cookie's name stays visible; its value does not.
    const qsizetype eq = cookie.indexOf(u'=');
    const qsizetype end = cookie.indexOf(u';');
    const QString shown = eq < 0 ? cookie
                                 : cookie.left(eq + 1) + QString::fromUtf16(text::kHidden) +
                                       (end < 0 ? QString() : cookie.mid(end));
    log(record, QStringLiteral("Cookie> ") + shown);
    if (record->flags & fileinfoextraclass::kNoCookies) {
        log(record, QString::fromUtf16(text::kCookieNotStored));
        return;
    }
    if (pyx.PYXSetCookie)
        pyx.PYXSetCookie(wtext(cookie), wtext(client->currentUrl()));
}

void onHttpLocationChange(fileinfoextraclass *record, HttpClient *client)
{
    if (!fromOwnClient(record, client))
        return;
    record->takeRelocation(client);
    log(record, QStringLiteral("Location> Changing to: ") + hideUrlPassword(record->finalUrl.toQString()));
    // "No cookies" holds on every hop, not only the first.
    client->setCookie((record->flags & fileinfoextraclass::kNoCookies) ? QString() : engineCookiesFor(client->location()));
}

void onHttpSslHandshakeDone(fileinfoextraclass *record, HttpClient *client, int errorCode)
{
    if (!fromOwnClient(record, client))
        return;
    record->sslHandshakeText.setQString(client->sslHandshakeRespMsg());
    log(record, QStringLiteral("SslHandshakeErrCode> %1 (0 if no error)").arg(errorCode));
    log(record, QStringLiteral("SslHandshakeRespMsg> ") + client->sslHandshakeRespMsg());
}

void fileinfoextraclass::refuseBinaryMediaType(HttpClient *client)
{
    if (!client || (state & kStateBinaryRefused))
        return;
    const QString media = cutAtSemicolon(client->contentType());
    setMediaType(wtext(media));
    if (!pyx.PYXGetInteger5EZW || pyx.PYXGetInteger5EZW(qx::engine::id::kIsBinaryType, wtext(media)) == 0)
        return;
    state |= kStateBinaryRefused;
    showErrorBox(this, QString::fromUtf16(text::kBinaryTitle),
                 QStringLiteral("Sorry, can't open \"") + media + QStringLiteral("\" documents in the editor."),
                 QString::fromUtf16(text::kBinaryFooter));
}

int fileinfoextraclass::finishRequest()
{
    HttpClient *client = httpClient.get();
    const int status = client ? client->statusCode() : 0;
    const QString reason = client ? client->reasonPhrase() : QString();
    if (client) {
        contentType.setQString(client->contentType());
        setMediaType(wtext(cutAtSemicolon(client->contentType())));
        charset.setCharsetFromText(contentType.getString());
        client->freeReceiveStream();
    }
    // Without an answer there is no status to show: what went wrong is.
    const QString noAnswer = client ? noAnswerText(*client) : QString();
    QString status_text = QStringLiteral("Status: %1").arg(status);
    if (!reason.isEmpty())
        status_text += QStringLiteral(", Reason: ") + reason;
    if (!charset.isEmpty())
        status_text += QStringLiteral(", Charset: ") + charset.toQString();
    const bool bad = (status >= 400 && status < 600) || (status == 0 && result < 0);
    documentsPort().setStatusBarText(noAnswer.isEmpty() ? status_text : noAnswer,
                                     bad ? DocumentsPort::kStatusRed : DocumentsPort::kStatusGreen);
    if (!(state & kStateWait) && webPort().openDownloadedDocument(this))
        g_owned.erase(this); // a document keeps the record now
    state |= kStateDone;
    return result;
}

void onHttpRequestDone(fileinfoextraclass *record, HttpClient *client, int errorCode)
{
    if (!fromOwnClient(record, client))
        return;
    log(record, QString());
    log(record, QStringLiteral("-- Request Done --"));
    const bool cancelled = (record->state & fileinfoextraclass::kStateCancelled) != 0;
    const int status = cancelled ? -1 : client->statusCode();
    const QString reason = client->reasonPhrase();
    if (status >= 0)
        log(record, QStringLiteral("StatusCode   = %1").arg(status));
    log(record, QStringLiteral("ReasonPhrase = ") + reason);

    const bool success = errorCode == 0 && status >= 0 && status < 400 && status != 301;
    record->state &= ~fileinfoextraclass::kStateBinaryRefused;
    if (success) {
        record->refuseBinaryMediaType(client);
    } else {
        record->result = fileinfoextraclass::kResultFailed;
        if (record->progressWindow)
            record->progressWindow->markDone();
        const QString shownReason = reason.isEmpty() ? QString::fromUtf16(text::kNoReason) : reason;
        const QString noAnswer = noAnswerText(*client);
        QString instruction;
        QString footer;
        if (status == -1) {
            instruction = shownReason;
        } else if (!noAnswer.isEmpty()) {
            // No status came: "Failed: 0" and libcurl's text would say less.
            instruction = noAnswer;
            footer = QString::fromUtf16(text::kNetworkAdvice);
        } else if (status == 0) {
            instruction = QStringLiteral("Failed: ") + shownReason + QStringLiteral("; ") +
                          QString::fromUtf16(text::kNetworkAdvice);
        } else {
            instruction = QStringLiteral("Failed: %1 ").arg(status) + shownReason;
            if (status != 401 && status != 403 && status != 404 && status != 410)
                instruction += QStringLiteral("; ") + QString::fromUtf16(text::kNetworkAdvice);
        }
        if (status == 404 || status == 410) {
            if (reason.compare(QString::fromUtf16(HttpClient::kReasonTlsFailed), Qt::CaseInsensitive) == 0)
                footer = QStringLiteral("More info: ") + record->sslHandshakeText.toQString();
            else
                footer = QString::fromUtf16(status == 404 ? text::kAdvice404 : text::kAdvice410);
        }
        // A cancel was the user's own doing: the window only says DONE.
        if (record->progressWindow && status != -1)
            record->progressWindow->showFailure(instruction);
        showErrorBox(record, QString::fromUtf16(text::kFailedTitle), instruction, footer);
    }
    if (record->progressWindow)
        record->progressWindow->markDone();
    record->finishRequest();
    if (record->progressWindow)
        record->progressWindow->requestFinished();
    if (const auto wait = g_waiting.find(record); wait != g_waiting.end())
        wait->second->loop->quit();
    if (g_owned.erase(record))
        delete record; // nobody took it over; the client goes later by itself
}
