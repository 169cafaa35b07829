/* Status text tables of the link checker. */
#include "engine/linkcheck/statustexts.h"

#include <array>
#include <utility>

namespace qx::linkcheck {

namespace {

// Supplies the status texts of link checks from two constant tables, one keyed by HTTP code and
// one by Failure. Lookups scan a table from the front and take the first match, so the rows need
// no sorting. httpStatusText() prefers the server's own phrase and turns to reasonPhrase() when
// there is none, while failureText() serves checks without an HTTP answer.
const std::array<std::pair<int, const char *>, 41> kReasonPhrases = {{
    {100, "Continue"}, {101, "Switching Protocols"},
    {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
    {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
    {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
    {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
    {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
    {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"},
    {413, "Content Too Large"}, {414, "URI Too Long"}, {415, "Unsupported Media Type"},
    {429, "Too Many Requests"}, {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
    {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
    {511, "Network Authentication Required"},
}};

// The size must equal the number of rows: a surplus row does not compile, while a missing one
// leaves a zero entry with a null text at the end.
const std::array<std::pair<Failure, const char *>, 14> kFailureTexts = {{
    {Failure::TimedOut, "Timed Out"},
    {Failure::CantConnect, "Can't Connect"},
    {Failure::HostNotFound, "Host Not Found"},
    {Failure::ProxyError, "Proxy Error"},
    {Failure::CertificateNotTrusted, "Certificate Not Trusted"},
    {Failure::TlsFailed, "TLS Failed"},
    {Failure::ConnectionClosed, "Connection Closed"},
    {Failure::BadResponse, "Bad Response"},
    {Failure::TooManyRedirects, "Too Many Redirects"},
    {Failure::RedirectLoop, "Redirect Loop"},
    {Failure::BadRedirect, "Bad Redirect"},
    {Failure::BadUrl, "Bad URL"},
    {Failure::FileNotFound, "File Not Found"},
    {Failure::CheckFailed, "Check Failed"},
}};

} // namespace

QString reasonPhrase(int code)
{
    for (const auto &[c, text] : kReasonPhrases)
        if (c == code)
            return QString::fromLatin1(text);
    return {};
}

QString httpStatusText(int code, const QString &serverPhrase)
{
    // A phrase of blanks alone counts as none, so 404 with " " still gives "404 Not Found".
    const QString phrase = serverPhrase.trimmed().isEmpty() ? reasonPhrase(code) : serverPhrase.trimmed();
    const QString number = QString::number(code);
    // A code outside the table without a server phrase stands alone, with no trailing space: 299
    // gives "299".
    return phrase.isEmpty() ? number : number + QLatin1Char(' ') + phrase;
}

QString failureText(Failure failure)
{
    for (const auto &[f, text] : kFailureTexts)
        if (f == failure)
            return QString::fromLatin1(text);
    // Reached by a Failure value that has no row, so the result is not empty.
    return QString::fromLatin1("Check Failed");
}

} // namespace qx::linkcheck
