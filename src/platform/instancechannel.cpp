#include "platform/instancechannel.h"

#include "platform/paths.h"
#include "platform/uniquefd.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qx::platform {

namespace {

constexpr int kLengthBytes = 4;
constexpr int kProbeTimeoutMs = 1000;
// sun_path holds 108 bytes including the terminating NUL.
constexpr qsizetype kMaxSocketPathBytes = 107;
const QString kSocketSuffix = QStringLiteral(".sock");

QString userName()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(::getuid());
}

// Letters, digits, '.', '_' and '-' stay; anything else becomes '_'.
QString fileNameSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
                          || c == u'_' || c == u'-';
        out += keep ? c : QChar(u'_');
    }
    return out;
}

// True when the peer of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool answers(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(kProbeTimeoutMs) && peerIsThisUser(probe.socketDescriptor());
    probe.abort();
    return live;
}

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
public:
    explicit FileLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd.isOpen())
            ::flock(m_fd.get(), LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd.isOpen())
            ::flock(m_fd.get(), LOCK_UN);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    UniqueFd m_fd;
};

} // namespace

QByteArray encodeFrame(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray frame(kLengthBytes, '\0');
    qToBigEndian(quint32(utf8.size()), frame.data());
    return frame + utf8;
}

FrameReader::State FrameReader::feed(const QByteArray &bytes)
{
    if (m_state != State::NeedMore) {
        if (!bytes.isEmpty()) {
            m_state = State::Invalid; // nothing may follow a frame
            m_text.clear();
        }
        return m_state;
    }
    m_buffer += bytes;
    if (m_expected < 0 && m_buffer.size() >= kLengthBytes) {
        m_expected = qFromBigEndian<quint32>(m_buffer.constData());
        m_buffer.remove(0, kLengthBytes);
        if (m_expected > qint64(kMaxFrameBytes))
            return m_state = State::Invalid;
    }
    if (m_expected < 0 || m_buffer.size() < m_expected)
        return m_state;
    if (m_buffer.size() > m_expected)
        return m_state = State::Invalid;
    return finish();
}

FrameReader::State FrameReader::finish()
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    m_text = decoder.decode(m_buffer);
    m_buffer.clear();
    if (decoder.hasError() || m_text.contains(QChar(u'\0'))) {
        m_text.clear();
        return m_state = State::Invalid;
    }
    return m_state = State::Complete;
}

QString channelFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        const QString folder = privateFolder(runtime + QStringLiteral("/quillox"));
        if (!folder.isEmpty())
            return folder;
    }
    const QString temp = tempFolder();
    return temp.isEmpty() ? QString() : privateFolder(temp + QStringLiteral("/channel"));
}

QString channelPath(const QString &caption)
{
    const QString folder = channelFolder();
    if (folder.isEmpty())
        return {};
    // The hash keeps captions apart that the file-name form would merge.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    const QString user = fileNameSafe(userName());
    const QString fixed = folder + QLatin1Char('/') + user + QLatin1Char('-') + QLatin1Char('-') + hash + kSocketSuffix;
    const qsizetype room = kMaxSocketPathBytes - QFile::encodeName(fixed).size();
    if (room < 0)
        return {};
    const QString name = fileNameSafe(caption).left(room);
    return folder + QLatin1Char('/') + user + QLatin1Char('-') + name + QLatin1Char('-') + hash + kSocketSuffix;
}

QStringList liveChannels(const QString &caption, bool anyCaption)
{
    QStringList live;
    const QString own = channelPath(caption);
    if (own.isEmpty())
        return live;
    if (answers(own))
        live << own;
    if (!anyCaption)
        return live;
    const QDir folder(channelFolder());
    // Filtered here rather than by a name filter, which Qt matches through a
    // compiled regular expression: the start-up need not pay for one.
    const QStringList names = folder.entryList(QDir::System | QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(kSocketSuffix, Qt::CaseInsensitive))
            continue;
        const QString path = folder.filePath(name);
        if (path != own && answers(path))
            live << path;
    }
    return live;
}

HandOverResult sendFrame(const QString &path, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOverResult::NoReceiver;
    if (!peerIsThisUser(socket.socketDescriptor()))
        return HandOverResult::NoReceiver;
    socket.write(encodeFrame(text));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return HandOverResult::NotAnswered;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return HandOverResult::NotAnswered;
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    return answer == kFrameAck ? HandOverResult::Delivered : HandOverResult::NotAnswered;
}

// ---- receiving end ----

InstanceServer::InstanceServer(Receiver receiver, QObject *parent) : QObject(parent), m_receiver(std::move(receiver))
{
}

InstanceServer::~InstanceServer()
{
    const QList<QLocalSocket *> sockets = m_pending.keys();
    m_pending.clear();
    for (QLocalSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    if (m_server)
        m_server->close();
}

bool InstanceServer::listen(const QString &caption)
{
    const QString path = channelPath(caption);
    if (path.isEmpty())
        return false;
    // Two starting editors must not both take over one stale socket file.
    const FileLock lock(path.left(path.size() - kSocketSuffix.size()) + QStringLiteral(".lock"));
    auto server = std::make_unique<QLocalServer>();
    server->setMaxPendingConnections(kMaxPendingConnections);
    if (!server->listen(path)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError || answers(path))
            return false;
        // Left behind by an editor that did not close it.
        QLocalServer::removeServer(path);
        if (!server->listen(path))
            return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_server = std::move(server);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
    return true;
}

bool InstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

QString InstanceServer::fullServerName() const
{
    return isListening() ? m_server->fullServerName() : QString();
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (m_pending.size() >= kMaxPendingConnections || !peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        // The timer dies with its socket; a late timeout finds nothing pending.
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (m_pending.contains(socket))
                readFrom(socket);
            drop(socket); // a half frame is not a command line
        });
        m_pending.insert(socket, FrameReader());
        timeout->start(m_readTimeoutMs);
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket *socket)
{
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    const FrameReader::State state = it->feed(socket->readAll());
    if (state == FrameReader::State::NeedMore)
        return;
    if (state == FrameReader::State::Invalid) {
        drop(socket);
        return;
    }
    const QString text = it->text();
    m_pending.erase(it);
    disconnect(socket, nullptr, this, nullptr);
    if (!m_receiver || !m_receiver(text)) {
        socket->abort();
        return;
    }
    socket->write(&kFrameAck, 1);
    socket->disconnectFromServer();
}

void InstanceServer::drop(QLocalSocket *socket)
{
    if (!m_pending.remove(socket))
        return;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
}

} // namespace qx::platform
