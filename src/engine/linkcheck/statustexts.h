/* The texts a link check reports: HTTP reason phrases for servers that send
 * none, and the status texts of checks that ended without an HTTP answer. */
#pragma once

#include "engine/engineprivate.h"

#include <QString>

namespace qx::linkcheck {

// Why a check ended without a usable HTTP answer.
enum class Failure {
    TimedOut,
    CantConnect,
    HostNotFound,
    ProxyError,
    CertificateNotTrusted,
    TlsFailed,
    ConnectionClosed,
    BadResponse,
    TooManyRedirects,
    RedirectLoop,
    BadRedirect,
    BadUrl,
    FileNotFound,
    CheckFailed,
};

// Texts of files found on disk.
inline constexpr const char *kFileFound = "File Found";
inline constexpr const char *kFolderFound = "Folder Found";

// The standard reason phrase of an HTTP status code; empty when unknown.
QString reasonPhrase(int code);

// "200 OK": the code and the server's phrase, or the standard one when the
// server sent none.
QString httpStatusText(int code, const QString &serverPhrase);

// The status text of a failure, e.g. "Timed Out".
QString failureText(Failure failure);

} // namespace qx::linkcheck
