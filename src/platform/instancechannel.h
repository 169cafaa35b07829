/*
 * The single-instance channel between processes of the same user: a local
 * socket in a private per-user folder, named after a caption and the user.
 * One connection carries one frame (the UTF-8 text's length as a 32-bit
 * big-endian number, then the text); the receiver answers one ACK byte once
 * it has taken the text. The receiver drops peers of other users, frames
 * above a size bound, invalid UTF-8 and connections that do not finish in
 * time, so a broken or hostile client never queues anything.
 */
#pragma once

#include "platform/uniquefd.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace qx::platform {

inline constexpr quint32 kMaxFrameBytes = 16u * 1024u * 1024u;
inline constexpr char kFrameAck = '\x06';
inline constexpr int kDefaultReadTimeoutMs = 5000;
inline constexpr int kDefaultHandOverTimeoutMs = 5000;

// One frame: length prefix and UTF-8 text.
QByteArray encodeFrame(const QString &text);

// Collects the bytes of one frame as they arrive.
class FrameReader {
public:
    enum class State { NeedMore, Complete, Invalid };

    // Adds bytes; Invalid once the length is above kMaxFrameBytes, bytes
    // follow the frame, or the text is not valid UTF-8 or holds a NUL.
    State feed(const QByteArray &bytes);
    State state() const { return m_state; }
    // The text, once Complete.
    const QString &text() const { return m_text; }

private:
    State finish();

    QByteArray m_buffer;
    qint64 m_expected = -1;
    State m_state = State::NeedMore;
    QString m_text;
};

// The private folder of the channel's sockets: $XDG_RUNTIME_DIR/quillox, or
// <private temporary folder>/channel; mode 0700 and owned by this user.
// Empty when neither can be made.
QString channelFolder();

// The socket path for a caption (empty when there is no folder).
QString channelPath(const QString &caption);

// Paths of the channels that answer a connection: the one of `caption`
// alone when `anyCaption` is false; otherwise that one first, then every
// other channel of the folder.
QStringList liveChannels(const QString &caption, bool anyCaption);

enum class HandOverResult {
    Delivered,    // the receiver acknowledged the text
    NoReceiver,   // nothing listens at the path
    NotAnswered,  // connected, but no acknowledgement in time
};

// Sends one text and waits for the acknowledgement.
HandOverResult sendFrame(const QString &path, const QString &text, int timeoutMs = kDefaultHandOverTimeoutMs);

// Sends one text without waiting for the acknowledgement, for notes not
// worth waiting for; false when the bytes could not be sent in time.
bool postFrame(const QString &path, const QString &text, int timeoutMs);

// The receiving end. Listens at the caption's path, taking over a socket file
// that no process answers any more.
class InstanceServer : public QObject {
public:
    // Called on the server's thread with each complete text; returns true
    // when it took the text (only then is the sender acknowledged).
    using Receiver = std::function<bool(const QString &)>;

    explicit InstanceServer(Receiver receiver, QObject *parent = nullptr);
    ~InstanceServer() override;

    // False when another live process owns the caption's path or the socket
    // cannot be made.
    bool listen(const QString &caption);
    bool isListening() const;
    // The path other processes connect to; empty while not listening.
    QString fullServerName() const;

    // Time a connection has to deliver its whole frame.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // Connections being read at once; further ones are closed at once.
    static constexpr int kMaxPendingConnections = 32;

private:
    class Connection;

    void acceptConnections();
    void readFrom(Connection *connection);
    void answer(Connection *connection);
    void drop(Connection *connection);

    Receiver m_receiver;
    UniqueFd m_listener;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    QString m_path;
    QHash<Connection *, FrameReader> m_pending;
    int m_readTimeoutMs = kDefaultReadTimeoutMs;
};

} // namespace qx::platform
