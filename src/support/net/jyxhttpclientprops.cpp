/*
 * The client settings handed to Qt Network.
 */
#include "support/net/jyxhttpclientprops.h"

#include <QUrl>

int parseProxyPortText(std::u16string_view text) noexcept
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 5)
        return -1;
    int port = 0;
    for (char16_t ch : text) {
        if (ch < u'0' || ch > u'9')
            return -1;
        port = port * 10 + (ch - u'0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}

QNetworkProxy toNetworkProxy(const JyxHttpClientProps &client)
{
    const int port = parseProxyPortText(client.proxyPort.view());
    if (client.proxy.isEmpty() || port < 0)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, client.proxy.toQString(), quint16(port),
                         client.proxyUsername.toQString(), client.proxyPassword.toQString());
}

QNetworkRequest toNetworkRequest(const JyxHttpClientProps &client)
{
    // The parser's output is ASCII (everything else percent-encoded).
    QNetworkRequest request(QUrl::fromEncoded(client.url.toQString().toUtf8()));
    if (!client.agent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, client.agent.toQString());
    if (client.sendStream && !client.contentTypePost.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, client.contentTypePost.toQString());
    return request;
}
