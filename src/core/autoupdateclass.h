/*
 * AutoUpdateClass: the pending automatic update that the update-check state
 * holds, from the full check's announcement through the download into the
 * private update folder to the start of its installer, and the free
 * functions of that road (offer, download events, trust, deletion,
 * installation, the start-up record).
 *
 * An installer is started only after its detached signature ("<file>.sig",
 * fetched from the installer's address + ".sig") verifies against the public
 * key of the update settings, and only when it is newer than this program.
 * The signature covers the update's statement (its version and the SHA-256
 * digest of the installer), so a signed installer can be neither changed nor
 * passed off as another version. A download that fails the check is deleted
 * with its registry values whenever its trust is asked for.
 */
#pragma once

#include "support/strstorew.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QFile;
namespace qx::net {
class Reply;
}
class QTimer;
class UpdateCheckState;

class AutoUpdateClass {
public:
    static constexpr uint32_t kDownloading = 0x1;
    static constexpr uint32_t kDownloaded = 0x2;

    AutoUpdateClass();
    ~AutoUpdateClass();
    AutoUpdateClass(const AutoUpdateClass &) = delete;
    AutoUpdateClass &operator=(const AutoUpdateClass &) = delete;

    // Address of the installer: "https://..." or empty.
    StrStoreW downloadURL;
    // Full path of the downloaded installer.
    StrStoreW installerFileName;
    StrStoreW description;
    // In units of 1/10000 (170500 is 17.05).
    int32_t version = 0;
    uint32_t stateBits = 0;
    // The running download (installer or signature), or null.
    QPointer<qx::net::Reply> downloadClient;
    std::unique_ptr<QTimer> progressTimer;
    // The file being written while a download runs.
    std::unique_ptr<QFile> receivedFile;
    // Bytes of the installer received so far.
    qint64 receivedBytes = 0;

    // Sets the installer file name: the private update folder + the last
    // path segment of the address (decoded; refused when empty, "." or "..",
    // or holding a separator or a control character); sets the downloading
    // bit. False when there is no usable name or no private folder.
    bool prepareDownload();
    // (Re)starts the one-second progress display.
    void startProgressTimer();
    // False unless downloaded; then verifies the signature and that the
    // version is newer than this program's, and on failure deletes the files
    // and registry values and empties the record.
    bool checkDownloadTrusted();
    // Downloading with a live client.
    bool downloading() const;
    // Clears texts, bits and version; frees the timer, the client and the
    // file being written.
    void empty();
    // Does nothing (the application's idle handler calls it).
    void onIdle() {}
};

// Options of installDownloadedUpdate.
inline constexpr uint32_t kInstallAfterDownload = 1;
inline constexpr uint32_t kInstallAtStartup = 2;
inline constexpr uint32_t kInstallFromUpdateCheck = 4;

// The private folder downloads go to ($TMPDIR/quillox-<uid>/updates, 0700);
// empty when it cannot be made.
QString updateDownloadFolder();
// True for a file directly inside the update folder; only such files are
// ever run or deleted by the update code.
bool isInUpdateFolder(const QString &path);

// The full check's answer offers the announced update (see the module
// comment); starts its download on Yes.
void offerAnnouncedUpdate(UpdateCheckState &state);
// What an update's signature covers: the version it installs and the
// SHA-256 digest of its installer, as lines of text.
QByteArray updateStatement(int32_t version, const QByteArray &sha256);
// Detached-signature check of the installer's statement (with this version)
// against the update key.
bool verifyUpdateSignature(const QString &fileName, int32_t version);
// Deletes the installer and its signature (inside the update folder only)
// and both registry values.
void deleteDownloadedUpdate(const QString &fileName);
// Asks and starts the installer; true when it was started.
bool installDownloadedUpdate(uint32_t options);
// Replaces the record by one for an already downloaded installer.
void createDownloadedUpdateRecord(UpdateCheckState &state, const QString &fileName, int32_t version);
// Start-up: records the stored update and offers it; true when the installer
// was started.
bool installPendingUpdateAtStartup(const QString &fileName, int32_t version);

// Whether an update download runs; cancels it (the shutdown sequence).
bool updateDownloadInProgress();
void cancelUpdateDownload();

namespace qx::core::update {
inline constexpr const char16_t *kInstallerArguments[] = {u"/SILENT", u"/SUPPRESSMSGBOXES", u"/LAUNCH=\"TRUE\""};
inline constexpr int32_t kOldestCountedVersion = 169900;
} // namespace qx::core::update
