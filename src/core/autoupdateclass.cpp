/*
 * Downloads an announced update, checks its Ed25519 signature and starts it as an installer. One
 * record, prg->updateCheck->pendingUpdate, carries the state: an accepted offer fetches the
 * installer, then its ".sig" file, then marks the record downloaded and asks whether to install. A
 * later start can rebuild the record from a stored file name and version and join the flow at that
 * question. Network callbacks look the record up again each time and stop when it no longer holds
 * their reply. The installer starts only after checkDownloadTrusted has passed both before and
 * after the question.
 */
#include "core/autoupdateclass.h"

#include "core/interfaceclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/productinfo.h"
#include "core/shellintegration.h"
#include "core/updatecheckstate.h"
#include "core/updatenetwork.h"
#include "netmodule/netmodule.h"
#include "platform/cryptoapi.h"
#include "platform/paths.h"
#include "platform/shellopen.h"
#include "support/jyxregistryexw.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>


#include <fcntl.h>
#include <unistd.h>

using namespace qx::core::update;

namespace {

constexpr const char16_t *kUpdateFileValue = u"AutoUpdateFilename";
constexpr const char16_t *kUpdateVersionValue = u"AutoUpdateVersion";
constexpr const char16_t *kSignatureSuffix = u".sig";
constexpr qsizetype kEd25519SignatureBytes = 64;
constexpr int kProgressIntervalMs = 1000;

constexpr const char16_t *kAvailableStatus = u"A free update is available. Download it now?";
constexpr const char16_t *kAvailableTitle = u"Update Available";
constexpr const char16_t *kAvailableFooter = u"You can continue to use PYX Quillox while the update is downloaded.";
constexpr const char16_t *kDisableAutomaticUpdates = u"Disable automatic updates";
constexpr const char16_t *kDownloadingStatus = u"Downloading software update now.";
constexpr const char16_t *kDownloadedStatus = u"Software update downloaded.";
constexpr const char16_t *kUntrustedStatus =
    u"The downloaded update was deleted because its signature could not be verified.";
constexpr const char16_t *kNotNewerStatus =
    u"The downloaded update was deleted because it is not newer than this version.";
constexpr const char16_t *kImportantFooter =
    u"IMPORTANT: Updating will require you to manually exit PYX Quillox so the update can install.";
constexpr const char16_t *kExitFooter = u"Updating will require the program to exit so the update can be installed.";
constexpr const char16_t *kWaitingInstruction =
    u"A previously downloaded update is waiting to be installed. Install it now?";
constexpr const char16_t *kDownloadedInstruction = u"The update has been downloaded. Update now?";
constexpr const char16_t *kUpdateNowTitle = u"Update Now?";
constexpr const char16_t *kDownloadCompleteTitle = u"Download Complete";
constexpr const char16_t *kDeleteUpdateButton = u"Delete Update";
// The answer installDownloadedUpdate takes as a press of the added "Delete Update" button.
constexpr int32_t kDeleteUpdateAnswer = 100;

constexpr uint32_t kQuestionBox = JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground;
constexpr uint32_t kFlags5FreeUpdate = 0x2;
// 0xA is 0x8 plus 0x2, so setting it also sets kFlags5FreeUpdate, while clearing kFlags5FreeUpdate
// leaves 0x8 as it was.
constexpr uint32_t kFlags5StartedDownload = 0xA;

// The callbacks use this instead of keeping a pointer to the record, because the record can be
// dropped or replaced while a request runs. Null means there is nothing to work on.
AutoUpdateClass *pendingRecord()
{
    return prg && prg->updateCheck ? prg->updateCheck->pendingUpdate.get() : nullptr;
}

void dropRecord()
{
    if (prg && prg->updateCheck)
        prg->updateCheck->pendingUpdate.reset();
}

QString signatureFile(const QString &installer) { return installer + QString::fromUtf16(kSignatureSuffix); }

bool isPlainFileName(const QString &name)
{
    // ".." is refused anywhere in the name, so "app..run" fails as well as "../app". The backslash
    // is refused too, although it is an ordinary character in Unix file names.
    if (name.isEmpty() || name.contains(u"..") || name.contains(u'/') || name.contains(u'\\'))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A plain file name from the last path segment of an address (decoded);
// empty when there is none.
QString lastSegmentName(const QUrl &url)
{
    // The path is split while still encoded and decoded afterwards. For "/files/a%2Fb.run" the
    // last segment is "a%2Fb.run", which decodes to "a/b.run" and is then refused; decoding first
    // would have yielded "b.run".
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    const QString name = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
    return isPlainFileName(name) ? name : QString();
}

// Opens a new file for writing; never follows a link, never opens one that
// exists.
std::unique_ptr<QFile> createExclusive(const QString &path)
{
    // O_EXCL makes the open fail when the name is taken, so callers remove leftovers first. Mode
    // 0600 leaves the file without execute permission until startInstaller adds it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    // Once open succeeds, the QFile owns the descriptor and closes it. On failure it has not taken
    // it over, hence the close by hand.
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// Paths outside the update folder are left alone, so a stored file name that points elsewhere
// cannot cause a deletion there.
void removeInUpdateFolder(const QString &path)
{
    if (isInUpdateFolder(path))
        QFile::remove(path);
}

void downloadFailed(AutoUpdateClass &r, int status)
{
    setStatus(u"Update download failed (HTTP status code "_qs + QString::number(status) + u")."_qs,
              kStatusRed | kStatusBeep);
    // The name is copied first because empty() clears it. empty() then closes the partly written
    // file and aborts a running request before the two files are removed. A status of 0 is passed
    // when the signature request could not be started.
    const QString file = r.installerFileName.toQString();
    r.empty();
    removeInUpdateFolder(file);
    removeInUpdateFolder(signatureFile(file));
}

// Stores the pair that deleteDownloadedUpdate removes again. The chain stops at the first failing
// step, and the key is closed either way.
bool writeUpdateValues(const QString &file, int32_t version)
{
    JyxRegistryExW reg;
    const bool ok = reg.openKey(QStringView(qx::core::shell::kProgramKey), true) &&
                    reg.writeString(QStringView(kUpdateFileValue), file) &&
                    reg.writeInteger(QStringView(kUpdateVersionValue), version);
    reg.closeKey();
    return ok;
}

// Whether a finished reply brought its whole body with a good status.
bool replyComplete(const qx::net::Reply *reply, qint64 received)
{
    const int status = statusCode(reply);
    if (reply->failed() || status < 200 || status > 299)
        return false;
    // A negative length means the server announced none, so the size cannot be compared and the
    // body is accepted. With 5000 announced and 4990 received, the reply counts as incomplete.
    const qint64 length = reply->contentLength();
    return length < 0 || length == received;
}

void onSignatureDone(qx::net::Reply *reply);

// The signature follows the installer from its address + ".sig".
void startSignatureDownload(AutoUpdateClass &r)
{
    QUrl url(r.downloadURL.toQString());
    // The suffix goes on the path, not on the whole address, so a query stays behind it:
    // "/app.run?x=1" becomes "/app.run.sig?x=1". The encoded path with StrictMode keeps existing
    // percent escapes from being decoded or encoded twice.
    url.setPath(url.path(QUrl::FullyEncoded) + QString::fromUtf16(kSignatureSuffix), QUrl::StrictMode);
    qx::net::Reply *reply = startGet(url, kDownloadAgent, kMaxSignatureBytes);
    if (!reply) {
        downloadFailed(r, 0);
        return;
    }
    r.downloadClient = reply;
    reply->onFinished = [reply] { onSignatureDone(reply); };
}

void onInstallerDone(qx::net::Reply *reply)
{
    // The handler runs from a function object stored in the reply, so the reply may only be
    // deleted later. This comes before the check below so that a cancelled or replaced reply is
    // released as well.
    reply->deleteLater();
    AutoUpdateClass *r = pendingRecord();
    if (!r || r->downloadClient != reply)
        return;
    // Cleared before any failure path, so that empty() does not abort a reply that has already
    // finished.
    r->downloadClient = nullptr;
    if (r->receivedFile) {
        // Takes the bytes that no onReadyRead call has fetched yet; the file is then closed before
        // the signature is requested.
        if (!reply->failed())
            r->receivedBytes += r->receivedFile->write(reply->readAll());
        r->receivedFile->close();
        r->receivedFile.reset();
    }
    if (!replyComplete(reply, r->receivedBytes)) {
        downloadFailed(*r, statusCode(reply));
        return;
    }
    startSignatureDownload(*r);
}

void onSignatureDone(qx::net::Reply *reply)
{
    reply->deleteLater();
    AutoUpdateClass *r = pendingRecord();
    if (!r || r->downloadClient != reply)
        return;
    r->downloadClient = nullptr;
    // Reading one byte more than the limit makes an oversized signature show up as too long
    // instead of being cut to a size that would pass.
    const QByteArray signature =
        !reply->failed() ? reply->read(kMaxSignatureBytes + 1) : QByteArray();
    const QString file = r->installerFileName.toQString();
    std::unique_ptr<QFile> out;
    if (!replyComplete(reply, signature.size()) || signature.size() > kMaxSignatureBytes) {
        downloadFailed(*r, statusCode(reply));
        return;
    }
    QFile::remove(signatureFile(file));
    out = createExclusive(signatureFile(file));
    if (!out || out->write(signature) != signature.size() || !out->flush()) {
        downloadFailed(*r, statusCode(reply));
        return;
    }
    // Closes the signature file before installDownloadedUpdate opens it for checking.
    out.reset();
    writeUpdateValues(file, r->version);
    setStatus(QString::fromUtf16(kDownloadedStatus), kStatusNavy);
    // checkDownloadTrusted refuses a record without kDownloaded, so the bit must be set before the
    // install question.
    r->stateBits = (r->stateBits & ~AutoUpdateClass::kDownloading) | AutoUpdateClass::kDownloaded;
    r->progressTimer.reset();
    // Keep this call last: the record may be emptied or dropped while the question is open, so r
    // must not be used afterwards.
    installDownloadedUpdate(kInstallAfterDownload);
}

// Step 4 of the offer: the download into the installer file.
bool startInstallerDownload(AutoUpdateClass &r)
{
    const QString file = r.installerFileName.toQString();
    // createExclusive needs a free name, and a signature left from an earlier download must not
    // sit beside the new installer.
    QFile::remove(file);
    QFile::remove(signatureFile(file));
    r.receivedFile = createExclusive(file);
    if (!r.receivedFile)
        return false;
    r.receivedBytes = 0;
    qx::net::Reply *reply = startGet(QUrl(r.downloadURL.toQString()), kDownloadAgent, installerLimit());
    if (!reply) {
        r.receivedFile.reset();
        QFile::remove(file);
        return false;
    }
    r.downloadClient = reply;
    reply->onReadyRead = [reply] {
        AutoUpdateClass *rec = pendingRecord();
        if (!rec || rec->downloadClient != reply || !rec->receivedFile)
            return;
        const QByteArray bytes = reply->readAll();
        rec->receivedBytes += bytes.size();
        // A short write, for example on a full disk, ends the transfer instead of fetching the
        // rest for nothing.
        if (rec->receivedFile->write(bytes) != bytes.size())
            reply->abort();
    };
    reply->onFinished = [reply] { onInstallerDone(reply); };
    setStatus(QString::fromUtf16(kDownloadingStatus), kStatusNavy);
    r.startProgressTimer();
    return true;
}

// Asks whether to download; true on Yes. A ticked check box turns automatic
// updates off.
bool askToDownload(const AutoUpdateClass &r)
{
    setStatus(QString::fromUtf16(kAvailableStatus), kStatusNavy);
    JyxTDInfo info;
    info.setFooterInformation(kAvailableFooter, 0);
    info.verificationText = std::make_unique<StrStoreW>(kDisableAutomaticUpdates);
    const int32_t answer =
        JyxTaskDialogMBW(mainForm(), r.description.getString(), kAvailableTitle, kQuestionBox, kAvailableStatus, &info);
    // The check box counts whatever the answer is, so Yes with a tick still downloads this update
    // while turning automatic updates off.
    if (info.resultBits & JyxTDInfo::kResultVerificationChecked)
        prg->ifc->flags5 &= ~interfaceclass::kFlags5AutomaticUpdates;
    return answer == JyxID::kYes;
}

struct InstallQuestion {
    const char16_t *title;
    const char16_t *instruction;
    const char16_t *footer;
    bool ownedByMainForm;
    bool deleteButton;
};

bool questionFor(uint32_t options, InstallQuestion &q)
{
    switch (options) {
    case kInstallAfterDownload:
        q = {kDownloadCompleteTitle, kDownloadedInstruction, kImportantFooter, true, false};
        return true;
    case kInstallAtStartup:
        q = {kUpdateNowTitle, kWaitingInstruction, kExitFooter, false, true};
        return true;
    case kInstallFromUpdateCheck:
        q = {kUpdateNowTitle, kWaitingInstruction, kImportantFooter, true, true};
        return true;
    default:
        return false;
    }
}

bool startInstaller(const QString &file)
{
    // The file was created with mode 0600 and cannot be executed before its owner gets the execute
    // permission.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList arguments;
    for (const char16_t *a : kInstallerArguments)
        arguments << QString::fromUtf16(a);
    return qx::platform::startProgram(file, arguments);
}

} // namespace

AutoUpdateClass::AutoUpdateClass() = default;

AutoUpdateClass::~AutoUpdateClass()
{
    // The pointer is cleared before the abort, so a finished handler that runs from it finds no
    // matching reply and leaves the record alone. empty() keeps the same order.
    if (qx::net::Reply *reply = downloadClient) {
        downloadClient = nullptr;
        reply->abort();
    }
}

// Both parts are needed: prepareDownload sets the bit before any request exists, and the pointer
// is null between two requests.
bool AutoUpdateClass::downloading() const { return (stateBits & kDownloading) && downloadClient; }

void AutoUpdateClass::empty()
{
    description.clear();
    installerFileName.clear();
    downloadURL.clear();
    stateBits = 0;
    version = 0;
    progressTimer.reset();
    receivedFile.reset();
    if (qx::net::Reply *reply = downloadClient) {
        downloadClient = nullptr;
        reply->abort();
    }
}

bool AutoUpdateClass::prepareDownload()
{
    // Cleared first, so a failure leaves no earlier path behind. For an address ending in
    // "/files/setup.run" the result is the update folder plus "/setup.run".
    installerFileName.clear();
    const QString name = lastSegmentName(QUrl(downloadURL.toQString()));
    const QString folder = updateDownloadFolder();
    if (name.isEmpty() || folder.isEmpty())
        return false;
    installerFileName.setQString(folder + u'/' + name);
    stateBits |= kDownloading;
    return true;
}

void AutoUpdateClass::startProgressTimer()
{
    progressTimer = std::make_unique<QTimer>();
    progressTimer->setInterval(kProgressIntervalMs);
    // Capturing this works because the record owns the timer: the two go away together, and
    // empty() stops it sooner.
    QObject::connect(progressTimer.get(), &QTimer::timeout, [this] {
        if (!downloading())
            return;
        // One kB is 1000 bytes here: 1234567 of 5000000 bytes reads "(1234.57/5000.00 kB)". The
        // total is left out when the length is unknown or zero.
        QString text = u"Downloading software update ("_qs + QString::asprintf("%.2f", double(receivedBytes) / 1000);
        const qint64 length = downloadClient->contentLength();
        if (length > 0)
            text += u'/' + QString::asprintf("%.2f", double(length) / 1000);
        setStatus(text + u" kB)."_qs, 0);
    });
    progressTimer->start();
}

bool AutoUpdateClass::checkDownloadTrusted()
{
    if (!(stateBits & kDownloaded))
        return false;
    const QString file = installerFileName.toQString();
    // Worked out before empty() resets version to 0, because the status text below still depends
    // on it.
    const bool newer = version > productinfo::kVersionNumber;
    if (newer && isInUpdateFolder(file) && verifyUpdateSignature(file, version))
        return true;
    // A refusal is not just a false result: it deletes both files and the stored values, then
    // empties the record. A caller that gets false must not count on the record's fields any more.
    deleteDownloadedUpdate(file);
    empty();
    setStatus(QString::fromUtf16(newer ? kUntrustedStatus : kNotNewerStatus), kStatusRed | kStatusBeep);
    return false;
}

QString updateDownloadFolder()
{
    const QString temp = qx::platform::tempFolder();
    return temp.isEmpty() ? QString() : qx::platform::privateFolder(temp + u"/updates"_qs);
}

bool isInUpdateFolder(const QString &path)
{
    const QString folder = updateDownloadFolder();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // Compares the cleaned parent folder, so a file in a subfolder or one reached through ".." is
    // refused. The file need not exist, but a symbolic link is turned down.
    const QFileInfo info(path);
    return QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(folder) && isPlainFileName(info.fileName()) &&
           !info.isSymLink();
}

void offerAnnouncedUpdate(UpdateCheckState &state)
{
    AutoUpdateClass *r = state.pendingUpdate.get();
    if (prg->ifc->automaticUpdatesOn() && r) {
        // The order matters. If checkDownloadTrusted refuses a finished download, it empties the
        // record, so the address test after it fails and nothing is offered. If it accepts one,
        // there is no need to download it again.
        const bool counts = r->version > kOldestCountedVersion && !r->downloading() && !r->checkDownloadTrusted() &&
                            !r->downloadURL.isEmpty();
        if (counts && r->version <= productinfo::kVersionNumber) {
            state.pendingUpdate.reset();
            prg->ifc->flags5 &= ~kFlags5FreeUpdate;
        } else if (counts) {
            if (askToDownload(*r) && r->prepareDownload()) {
                prg->ifc->flags5 |= kFlags5StartedDownload;
                if (!startInstallerDownload(*r))
                    state.pendingUpdate.reset();
            } else {
                state.pendingUpdate.reset();
            }
        }
    }
    // Covers each path above that dropped the record, and also the case where there was none to
    // begin with.
    if (!state.pendingUpdate)
        prg->ifc->flags5 &= ~kFlags5FreeUpdate;
}

// The signature covers this exact text, so any change to spacing, line ends or the lower-case hex
// breaks verification. sha256 is the raw 32-byte digest, not hex. Including the version means that
// a signature made for version 12 does not match the same file presented as 13.
QByteArray updateStatement(int32_t version, const QByteArray &sha256)
{
    return "PYX Quillox update\nversion " + QByteArray::number(version) + "\nsha256 " + sha256.toHex() + '\n';
}

bool verifyUpdateSignature(const QString &fileName, int32_t version)
{
    const QByteArray pem = publicKeyPem();
    QFile sigFile(signatureFile(fileName));
    if (pem.isEmpty() || !sigFile.open(QIODevice::ReadOnly) || sigFile.size() != kEd25519SignatureBytes)
        return false;
    const QByteArray signature = sigFile.readAll();
    // Without libcrypto nothing can be verified, so nothing is trusted.
    const qx::platform::CryptoApi *crypto = qx::platform::cryptoApi();
    if (!crypto)
        return false;

    // The memory BIO reads straight from pem without copying, so pem has to outlive it.
    std::unique_ptr<BIO, decltype(crypto->BIO_free)> bio(crypto->BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                        crypto->BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(crypto->EVP_PKEY_free)> key(
        crypto->PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), crypto->EVP_PKEY_free);
    if (!key || crypto->EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return false;

    QFile file(fileName);
    // Files above the download limit are refused before any hashing.
    if (!file.open(QIODevice::ReadOnly) || file.size() > installerLimit())
        return false;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return false;
    const QByteArray statement = updateStatement(version, digest.result());
    std::unique_ptr<EVP_MD_CTX, decltype(crypto->EVP_MD_CTX_free)> ctx(crypto->EVP_MD_CTX_new(),
                                                                      crypto->EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null digest type and the single verify call.
    // Only 1 means a match; errors can be negative, so testing for non-zero would accept them.
    return ctx && crypto->EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           crypto->EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                    size_t(signature.size()),
                                    reinterpret_cast<const unsigned char *>(statement.constData()),
                                    size_t(statement.size())) == 1;
}

void deleteDownloadedUpdate(const QString &fileName)
{
    removeInUpdateFolder(fileName);
    removeInUpdateFolder(signatureFile(fileName));
    JyxRegistryExW reg;
    if (reg.openKey(QStringView(qx::core::shell::kProgramKey), true)) {
        reg.deleteValue(QStringView(kUpdateFileValue));
        reg.deleteValue(QStringView(kUpdateVersionValue));
    }
    reg.closeKey();
}

// Returns true only when the installer was started. Any answer other than Yes or Delete Update
// keeps the record and the files, so the question can be asked again.
bool installDownloadedUpdate(uint32_t options)
{
    AutoUpdateClass *r = pendingRecord();
    InstallQuestion q{};
    if (!r || !r->checkDownloadTrusted() || !questionFor(options, q))
        return false;
    JyxTDInfo info;
    info.setFooterInformation(q.footer, 0);
    if (q.deleteButton)
        info.addCustomButton(kDeleteUpdateButton);
    const int32_t answer =
        JyxTaskDialogMBW(q.ownedByMainForm ? mainForm() : nullptr, u"", q.title, kQuestionBox, q.instruction, &info);
    if (answer == JyxID::kYes) {
        // Checked again just before the start: the file may have changed
        // while the question was open.
        return r == pendingRecord() && r->checkDownloadTrusted() && startInstaller(r->installerFileName.toQString());
    }
    // The pointer comparison comes first, since the record may have been dropped or replaced while
    // the question was open.
    if (answer == kDeleteUpdateAnswer && r == pendingRecord()) {
        deleteDownloadedUpdate(r->installerFileName.toQString());
        r->empty();
    }
    return false;
}

void createDownloadedUpdateRecord(UpdateCheckState &state, const QString &fileName, int32_t version)
{
    // Replacing a record destroys the old one, which aborts its running request. The new one has
    // no address, so offerAnnouncedUpdate cannot start a download from it, and its name and
    // version stay unchecked until checkDownloadTrusted runs.
    state.pendingUpdate = std::make_unique<AutoUpdateClass>();
    state.pendingUpdate->installerFileName.setQString(fileName);
    state.pendingUpdate->version = version;
    state.pendingUpdate->stateBits = AutoUpdateClass::kDownloaded;
}

bool installPendingUpdateAtStartup(const QString &fileName, int32_t version)
{
    if (!prg || !prg->updateCheck)
        return false;
    createDownloadedUpdateRecord(*prg->updateCheck, fileName, version);
    return installDownloadedUpdate(kInstallAtStartup);
}

bool updateDownloadInProgress()
{
    const AutoUpdateClass *r = pendingRecord();
    return r && r->downloading();
}

void cancelUpdateDownload()
{
    AutoUpdateClass *r = pendingRecord();
    // Acts only on a running transfer; an update that is already downloaded keeps its files and
    // its record.
    if (!r || !r->downloading())
        return;
    const QString file = r->installerFileName.toQString();
    // Aborts the request and closes the file before the removal, so that nothing is written
    // afterwards. The name was copied above because this clears it.
    r->empty();
    removeInUpdateFolder(file);
    removeInUpdateFolder(signatureFile(file));
    dropRecord();
}
