/*
 * Fetching a document from the web: fetchFromWeb sends the request a
 * fileinfoextraclass record describes, shows a progress window with a log of
 * the conversation, writes the body to the record's body file and, when the
 * request is done, reports the outcome and hands the body to the main
 * window. Runs on the UI thread; the client reports through the event loop.
 *
 * Ownership: a record fetched with state 1 or 2 belongs to the fetch once
 * fetchFromWeb returns 0; the main window's port takes it over with the
 * document it opens, and otherwise the fetch frees it after the request's
 * end. With state 4 the caller keeps it and waits. On a negative return the
 * caller still owns it (and frees it).
 *
 * Secrets never reach the log or the status bar: Authorization, Cookie and
 * Set-Cookie values and passwords inside URLs are shown as "[hidden]".
 */
#pragma once

#include "platform/httpclient.h"

#include <QString>

#include <cstdint>

class StrStoreW;

class fileinfoextraclass;

namespace qx::platform {
class HttpClient;
}

// Limits of every fetch; a program-wide setting, read from the registry key
// "Software\Brembly\PYX Quillox v4\Editor\Web" ("MaxBodyMB",
// "TimeoutSeconds", "ConnectTimeoutSeconds", "TrustedCertificatesFile").
struct WebFetchSettings {
    int64_t maxBodyBytes = 100LL * 1024 * 1024;
    int timeoutSeconds = 300;
    int connectTimeoutSeconds = 30;
    // PEM file of certificates trusted instead of the system's; empty: the
    // system's. Meant for tests and private certificate authorities.
    QString extraTrustedCertificates;
};
WebFetchSettings &webFetchSettings();
// Reads the settings (missing or unusable values keep the defaults); true
// when the key could be read.
bool loadWebFetchSettings();

// Sets the proxy of the engine configuration configHandle (-1: the
// program's) for url on a request; no usable port means no proxy.
void applyWebProxy(qx::platform::HttpClient::Request &request, const StrStoreW &url, int32_t configHandle);
// The engine's Cookie header for url; empty when it has none (or no engine).
QString engineCookiesFor(const QString &url);

// Starts the request: 0 started (for state 4: done), -1 failed to start,
// -3 HTTPS unavailable, -4 this record's request still runs, -5 no progress
// window.
int fetchFromWeb(fileinfoextraclass *record);
// Fetches a record into the temporary folder's fileName and opens the body
// in a new tab when done (state 1). Flag 2 fetches a copy of the record.
// The fetched record is freed here when the fetch cannot start; returns the
// fetch's result.
int openFromWeb(fileinfoextraclass *record, const QString &fileName, uint32_t flags);
inline constexpr const char16_t *kOpenFromWebFileName = u"PYXOpenFromWeb.txt";

// Sets or clears flag 0x20 by the URL; -3 (with a box) when it is an https
// URL and HTTPS cannot be used, else 0.
int checkHttpsAvailable(fileinfoextraclass *record);
// The record's cancelRequest for callers that hold a pointer only.
void cancelRequest(fileinfoextraclass *record);

// The events of a client working for a record.
void onHttpCommand(fileinfoextraclass *record, qx::platform::HttpClient *client, const QString &line);
void onHttpHeaderData(fileinfoextraclass *record, qx::platform::HttpClient *client, const QString &line);
void onHttpCookie(fileinfoextraclass *record, qx::platform::HttpClient *client, const QString &cookie);
void onHttpLocationChange(fileinfoextraclass *record, qx::platform::HttpClient *client);
void onHttpSslHandshakeDone(fileinfoextraclass *record, qx::platform::HttpClient *client, int errorCode);
void onHttpRequestDone(fileinfoextraclass *record, qx::platform::HttpClient *client, int errorCode);

// A Qt string's text as the program's UTF-16 text (valid while s lives).
inline const char16_t *wtext(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// Log text helpers: a header line with its secret value hidden, and a URL
// without the password it may carry.
QString hideSecretHeaderValue(const QString &line);
QString hideUrlPassword(const QString &url);
