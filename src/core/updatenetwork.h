/*
 * What the update checks and the update download share: the server's base
 * address and the signing key (settings), requests through the network
 * module with the engine configuration's proxy, the rules every reply must keep
 * (https only, redirects checked hop by hop, a size limit), the status-bar
 * line with its flag bits and the test seams.
 *
 * Nothing a server sends chooses a program, a command or a folder: replies
 * only fill texts, numbers and an https address, and a download goes into
 * the private update folder under a checked plain file name.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace qx::net {
class Reply;
}

namespace qx::core::update {

inline constexpr const char16_t *kSettingsKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Options";
inline constexpr const char16_t *kServerValue = u"UpdateServer";
inline constexpr const char16_t *kPublicKeyValue = u"UpdatePublicKey";
inline constexpr const char16_t *kDefaultServer = u"https://quillox.example";
// The shipped public key (PEM) below share/.
inline constexpr const char16_t *kShippedKeyFile = u"update/quillox-update-key.pem";

inline constexpr const char16_t *kCheckAgent = u"PYX Quillox Update Check";
inline constexpr const char16_t *kDownloadAgent = u"PYX Quillox Auto Updater";

inline constexpr int kMaxRedirects = 5;
// Largest reply of the full check; a longer one is abandoned unread.
inline constexpr qint64 kMaxCheckReplyBytes = 256 * 1024;
// Largest installer, and largest detached signature.
inline constexpr qint64 kMaxInstallerBytes = 1024LL * 1024 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 4096;

// Status-bar flag bits (as the main form's status bar takes them).
inline constexpr uint32_t kStatusRed = 0x2;
inline constexpr uint32_t kStatusGreen = 0x4;
inline constexpr uint32_t kStatusNavy = 0x8;
inline constexpr uint32_t kStatusBeep = 0x10;
inline constexpr uint32_t kStatusRemoveTags = 0x20;
inline constexpr uint32_t kStatusNotice = 0x40;
inline constexpr uint32_t kStatusNoticeBox = 0x80;

// The update server's base address: the setting when it is an allowed
// address, else the default. Never ends with '/'.
QString serverBase();
// An address the update code may fetch: https with a host; for tests also
// http on 127.0.0.1 when allowed by the seam below.
bool isAllowedUrl(const QUrl &url);
// Texts of the reply that name an address to fetch: "https://..." (or a
// loopback http address in tests).
bool isAllowedUrlText(const QString &text);

// The public key (PEM) that update signatures are checked against: the
// setting, else the shipped key file; empty when neither exists.
QByteArray publicKeyPem();

// Starts a GET for url with the user agent, the engine configuration's proxy
// and TLS peers verified; it follows a redirect only to an allowed address
// and at most kMaxRedirects times, and is aborted once it announces or sends
// more than maxBytes. Null when the network module cannot be loaded.
qx::net::Reply *startGet(const QUrl &url, const char16_t *agent, qint64 maxBytes);
// The reply's HTTP status code (0 when there was none).
int statusCode(const qx::net::Reply *reply);
// Ends every open update connection and frees its reply.
void releaseConnections();

// Shows text in the main form's status bar with the flag bits above.
void setStatus(const QString &text, uint32_t flags);
// The main form (owner of the update boxes), or null.
QWidget *mainForm();
// The engine configuration handle for update requests, without loading the
// engine: -1 while it is not bound.
int32_t configurationForUpdates();

// ---- test seams; the program never installs them ----
// Lets plain http to 127.0.0.1 pass as an allowed address.
void setLoopbackHttpAllowedForTests(bool allowed);
// Trusts these certificate authorities (PEM) besides the system's (empty:
// only the system's).
void setTrustedCertificatesForTests(const QList<QByteArray> &authorities);
// Replaces the full check's 20 s time-out (0 restores it).
void setCheckTimeoutForTests(int milliseconds);
int checkTimeoutMs();
// Replaces the installer size limit (0 restores it).
void setInstallerLimitForTests(qint64 bytes);
qint64 installerLimit();
// Receives every status line instead of the main form.
void setStatusRecorderForTests(std::function<void(const QString &, uint32_t)> recorder);
// Replaces today's date for the day numbers (invalid restores it).
void setTodayForTests(int year, int month, int day);
// Today's (year, month, day).
void today(int &year, int &month, int &day);

} // namespace qx::core::update
