/*
 * What an HTTP request's client is set to before the request is sent: the
 * URL, the proxy, the user agent and the POST body with its content type.
 * The proxy and request helpers fill it; the network module hands it to Qt
 * Network (netmodule/clientrequest.h).
 */
#pragma once

#include "support/strstorew.h"

#include <QByteArray>

#include <memory>

class JyxHttpClientProps {
public:
    // The request URL as the URL parser serialised it.
    StrStoreW url;
    // Proxy host (empty: no proxy), port in decimal, user name and password.
    StrStoreW proxy;
    StrStoreW proxyPort;
    StrStoreW proxyUsername;
    StrStoreW proxyPassword;
    // User-Agent text; empty: the header is not set.
    StrStoreW agent;
    // Content type of a POST body.
    StrStoreW contentTypePost;
    // The POST body; null when the request sends none.
    std::unique_ptr<QByteArray> sendStream;
};

// The port text as a TCP port (1 to 65535), or -1 when it is not one.
int parseProxyPortText(std::u16string_view text) noexcept;
