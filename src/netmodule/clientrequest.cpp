/*
 * Translates the client's settings into Qt's proxy and request objects, without sending anything
 * or keeping state.
 */
#include "netmodule/clientrequest.h"

#include <QUrl>

QNetworkProxy toNetworkProxy(const JyxHttpClientProps &client)
{
    const int port = parseProxyPortText(client.proxyPort.view());
    // A negative port marks unusable text, so the cast to quint16 below sees only accepted ports.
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
    // A content type named without a stream to send is left out.
    if (client.sendStream && !client.contentTypePost.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, client.contentTypePost.toQString());
    return request;
}
