/*
 * The client settings of an HTTP request handed to Qt Network: the one place
 * where the URL text becomes a QUrl.
 */
#pragma once

#include "support/net/jyxhttpclientprops.h"

#include <QNetworkProxy>
#include <QNetworkRequest>

// An HTTP proxy for the client's proxy settings; QNetworkProxy::NoProxy when
// the host is empty or the port is not a number from 1 to 65535.
QNetworkProxy toNetworkProxy(const JyxHttpClientProps &client);

// A request for the client's URL with its user agent and, when there is a
// POST body, its content type.
QNetworkRequest toNetworkRequest(const JyxHttpClientProps &client);
