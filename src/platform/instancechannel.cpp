#include "platform/instancechannel.h"

#include "platform/paths.h"
#include "platform/uniquefd.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace qx::platform {

namespace {

constexpr int kLengthBytes = 4;
constexpr int kProbeTimeoutMs = 1000;
constexpr int kListenBacklog = 50;
// Pause between connection attempts while a receiver's backlog is full.
constexpr int kConnectRetryMs = 10;
constexpr size_t kReadChunkBytes = 64 * 1024;
// sun_path holds 108 bytes including the terminating NUL.
constexpr qsizetype kMaxSocketPathBytes = 107;
const QString kSocketSuffix = QStringLiteral(".sock");

QString lookUpUserName()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(::getuid());
}

// Looked up once: the user database is read through NSS, and the start-up
// asks for channel paths several times.
QString userName()
{
    static const QString name = lookUpUserName();
    return name;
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
bool peerIsThisUser(int descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// The socket address of a path; false when the path does not fit.
bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray native = QFile::encodeName(path);
    address = {};
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

UniqueFd streamSocket()
{
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// Waits until the descriptor is ready for `events` (or hung up); false once
// the deadline passes first.
bool waitReady(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry {fd, events, 0};
        const int n = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A connected, non-blocking socket to path; closed when nothing listens
// there, or the receiver's backlog stays full until the deadline.
UniqueFd connectTo(const QString &path, const QDeadlineTimer &deadline)
{
    sockaddr_un address {};
    if (!socketAddress(path, address))
        return UniqueFd();
    for (;;) {
        UniqueFd fd = streamSocket();
        if (!fd.isOpen())
            return fd;
        if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if ((errno != EAGAIN && errno != EINTR) || deadline.hasExpired())
            return UniqueFd();
        const qint64 left = deadline.remainingTime();
        ::poll(nullptr, 0, left < 0 ? kConnectRetryMs : int(std::min<qint64>(left, kConnectRetryMs)));
    }
}

bool answers(const QString &path)
{
    const UniqueFd probe = connectTo(path, QDeadlineTimer(kProbeTimeoutMs));
    return probe.isOpen() && peerIsThisUser(probe.get());
}

// Sends all of bytes; false when the peer goes away or the deadline passes.
bool sendAll(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitReady(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Reads one byte; false when the peer closes or the deadline passes first.
bool receiveByte(int fd, char &byte, const QDeadlineTimer &deadline)
{
    for (;;) {
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitReady(fd, POLLIN, deadline))
            continue;
        return false;
    }
}

// A socket bound to the address; closed, with errno kept, when it cannot be.
UniqueFd boundSocket(const sockaddr_un &address)
{
    UniqueFd fd = streamSocket();
    if (fd.isOpen() && ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        fd.reset();
    return fd;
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
    const UniqueFd socket = connectTo(path, deadline);
    if (!socket.isOpen() || !peerIsThisUser(socket.get()))
        return HandOverResult::NoReceiver;
    char answer = 0;
    if (!sendAll(socket.get(), encodeFrame(text), deadline) || !receiveByte(socket.get(), answer, deadline))
        return HandOverResult::NotAnswered;
    return answer == kFrameAck ? HandOverResult::Delivered : HandOverResult::NotAnswered;
}

bool postFrame(const QString &path, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const UniqueFd socket = connectTo(path, deadline);
    return socket.isOpen() && sendAll(socket.get(), encodeFrame(text), deadline);
}

// ---- receiving end ----

// One accepted connection.
class InstanceServer::Connection : public QObject {
public:
    Connection(UniqueFd socket, QObject *parent)
        : QObject(parent), fd(std::move(socket)), notifier(fd.get(), QSocketNotifier::Read)
    {
        timeout.setSingleShot(true);
    }

    // Closes the socket now (the notifier off first) and frees the object
    // from the event loop: this may run inside the notifier's own signal.
    void dispose()
    {
        notifier.setEnabled(false);
        timeout.stop();
        fd.reset();
        deleteLater();
    }

    UniqueFd fd;
    QSocketNotifier notifier;
    QTimer timeout;
};

InstanceServer::InstanceServer(Receiver receiver, QObject *parent) : QObject(parent), m_receiver(std::move(receiver))
{
}

InstanceServer::~InstanceServer()
{
    const QList<Connection *> connections = m_pending.keys();
    m_pending.clear();
    for (Connection *connection : connections)
        connection->dispose();
    m_acceptNotifier.reset();
    if (m_listener.isOpen()) {
        m_listener.reset();
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

bool InstanceServer::listen(const QString &caption)
{
    const QString path = channelPath(caption);
    sockaddr_un address {};
    if (path.isEmpty() || isListening() || !socketAddress(path, address))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // Two starting editors must not both take over one stale socket file.
    const FileLock lock(path.left(path.size() - kSocketSuffix.size()) + QStringLiteral(".lock"));
    UniqueFd socket = boundSocket(address);
    if (!socket.isOpen()) {
        if (errno != EADDRINUSE || answers(path))
            return false;
        // Left behind by an editor that did not close it.
        ::unlink(native.constData());
        socket = boundSocket(address);
        if (!socket.isOpen())
            return false;
    }
    if (::listen(socket.get(), kListenBacklog) != 0) {
        ::unlink(native.constData());
        return false;
    }
    ::chmod(native.constData(), 0600);
    m_listener = std::move(socket);
    m_path = path;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return true;
}

bool InstanceServer::isListening() const
{
    return m_listener.isOpen();
}

QString InstanceServer::fullServerName() const
{
    return isListening() ? m_path : QString();
}

void InstanceServer::acceptConnections()
{
    for (;;) {
        UniqueFd socket(::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.isOpen()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (m_pending.size() >= kMaxPendingConnections || !peerIsThisUser(socket.get()))
            continue; // closed here
        auto *connection = new Connection(std::move(socket), this);
        connect(&connection->timeout, &QTimer::timeout, this, [this, connection] { drop(connection); });
        connect(&connection->notifier, &QSocketNotifier::activated, this, [this, connection] { readFrom(connection); });
        m_pending.insert(connection, FrameReader());
        connection->timeout.start(m_readTimeoutMs);
        readFrom(connection);
    }
}

void InstanceServer::readFrom(Connection *connection)
{
    const auto it = m_pending.find(connection);
    if (it == m_pending.end())
        return;
    std::vector<char> buffer(kReadChunkBytes);
    FrameReader::State state = it->state();
    bool closed = false;
    // Read until nothing more is there: bytes right behind a complete frame
    // make it invalid.
    while (state != FrameReader::State::Invalid) {
        const ssize_t n = ::recv(connection->fd.get(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            state = it->feed(QByteArray(buffer.data(), n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (state == FrameReader::State::Complete)
        answer(connection);
    else if (state == FrameReader::State::Invalid || closed)
        drop(connection); // a half frame is not a command line
}

void InstanceServer::answer(Connection *connection)
{
    const QString text = m_pending.take(connection).text();
    connection->notifier.setEnabled(false);
    connection->timeout.stop();
    // The receiver may run an event loop in which the server goes away.
    const QPointer<Connection> alive(connection);
    const bool taken = m_receiver && m_receiver(text);
    if (!alive)
        return;
    if (taken)
        ::send(connection->fd.get(), &kFrameAck, 1, MSG_NOSIGNAL);
    connection->dispose();
}

void InstanceServer::drop(Connection *connection)
{
    if (m_pending.remove(connection))
        connection->dispose();
}

} // namespace qx::platform
