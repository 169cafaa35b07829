// The single-instance channel: frames, the private folder and socket names,
// hand-over with acknowledgement, stale sockets, and clients that send
// garbage, half frames, huge lengths or nothing at all.
#include "platform/instancechannel.h"
#include "qx_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>

#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qx::platform;

namespace {

// A frame's length field by itself, four bytes with the highest first: 1u << 30 becomes 40 00 00
// 00. It lets a test claim any length without supplying the text behind it.
QByteArray lengthPrefix(quint32 n)
{
    QByteArray b(4, '\0');
    qToBigEndian(n, b.data());
    return b;
}

// The permission bits alone, or -1 if the path cannot be examined. lstat looks at the entry
// itself, so a link does not pass with the mode of its target.
int mode(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Runs the blocking sender on another thread while this thread's event loop
// serves the receiver.
HandOverResult handOver(const QString &path, const QString &text, int timeoutMs = 30000)
{
    // launch::async forces a real thread. A deferred task would never report ready, and the loop
    // below would not end. The lambda holds copies of its arguments.
    auto result = std::async(std::launch::async, [=] { return sendFrame(path, text, timeoutMs); });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// Runs this thread's event loop until the predicate holds or the time is up. The predicate is
// asked once more at the end, so a condition met in the last round of events still counts.
template <class Predicate>
bool waitFor(Predicate done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A socket file with nobody behind it, as a crashed editor leaves it.
void makeStaleSocket(const QString &path)
{
    // bind makes the socket file and close leaves it on disk. As nothing ever listens on it, a
    // connection is refused. A failed ASSERT in here leaves only this helper, not the calling
    // test.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // No terminator is copied. The address was zeroed, so a path of up to 107 bytes still ends
    // with a zero inside Linux's 108-byte sun_path.
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST(FrameReader, CasesTable)
{
    // The state and text are those expected after the last chunk; the text stays empty unless the
    // frame is complete.
    struct Row {
        const char *name;
        QList<QByteArray> chunks;
        FrameReader::State state;
        QString text;
    };
    // Eleven bytes in UTF-8, as the accented letter takes two and the Chinese one three. The
    // byte-by-byte row therefore splits the length field and both of these characters between
    // feeds.
    const QByteArray hello = encodeFrame(QStringLiteral("-Quit \u00e9\u4e2d"));
    const QList<Row> rows = {
        {"whole frame", {hello}, FrameReader::State::Complete, QStringLiteral("-Quit \u00e9\u4e2d")},
        {"byte by byte", [&] {
             QList<QByteArray> bytes;
             for (char c : hello)
                 bytes << QByteArray(1, c);
             return bytes;
         }(),
         FrameReader::State::Complete, QStringLiteral("-Quit \u00e9\u4e2d")},
        {"empty text", {lengthPrefix(0)}, FrameReader::State::Complete, QString()},
        {"half frame", {hello.left(hello.size() - 1)}, FrameReader::State::NeedMore, QString()},
        {"1 GB length", {lengthPrefix(1u << 30)}, FrameReader::State::Invalid, QString()},
        {"just above bound", {lengthPrefix(kMaxFrameBytes + 1)}, FrameReader::State::Invalid, QString()},
        {"bytes after frame", {hello + "x"}, FrameReader::State::Invalid, QString()},
        {"bytes after frame later", {hello, "x"}, FrameReader::State::Invalid, QString()},
        {"invalid UTF-8", {lengthPrefix(2) + "\xC3\x28"}, FrameReader::State::Invalid, QString()},
        {"NUL inside", {lengthPrefix(3) + QByteArray("a\0b", 3)}, FrameReader::State::Invalid, QString()},
    };
    for (const Row &row : rows) {
        FrameReader reader;
        // Feeding goes on whatever the state. The row with later bytes depends on it: its first
        // chunk completes the frame and its second must turn the reader invalid.
        for (const QByteArray &chunk : row.chunks)
            reader.feed(chunk);
        EXPECT_EQ(reader.state(), row.state) << row.name;
        EXPECT_EQ(reader.text(), row.text) << row.name;
    }
}

// The server runs on the test's own thread, so it receives nothing until the event loop is run,
// through handOver or waitFor. Its callback records the text and answers with m_accept.
class InstanceChannelTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        m_server = std::make_unique<InstanceServer>([this](const QString &text) {
            m_received << text;
            return m_accept;
        });
    }
    void TearDown() override
    {
        // The socket lies in a folder of the base fixture, so the server goes before that fixture
        // is torn down.
        m_server.reset();
        QxTest::TearDown();
    }

    // Declared before the members its callback uses, so if left to the destructor it would outlive
    // them; TearDown resets it earlier.
    std::unique_ptr<InstanceServer> m_server;
    QStringList m_received;
    bool m_accept = true;
};

TEST_F(InstanceChannelTest, FolderIsPrivateUnderRuntimeDirElseUnderTemporaryFolder)
{
    const QString folder = channelFolder();
    EXPECT_EQ(folder, runtimeDir() + QStringLiteral("/quillox"));
    // Asking for the folder is enough to create it; nothing else here has made it.
    EXPECT_EQ(mode(folder), 0700);

    // Tear-down puts the variable back, so later tests find it again.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = channelFolder();
    EXPECT_TRUE(fallback.startsWith(tempDir() + QLatin1Char('/'))) << fallback.toStdString();
    EXPECT_EQ(mode(fallback), 0700);
}

TEST_F(InstanceChannelTest, NamesKeepCaptionsApartAndStayInsideTheFolder)
{
    const QString a = channelPath(QStringLiteral("PYX Editor Message Window"));
    EXPECT_EQ(a, channelPath(QStringLiteral("PYX Editor Message Window")));
    EXPECT_NE(a, channelPath(QStringLiteral("PYX Editor Message window")));
    // A slash cannot stand in a file name, and merely replacing it by an underscore would give
    // these two captions the same socket.
    EXPECT_NE(channelPath(QStringLiteral("a/b")), channelPath(QStringLiteral("a_b")));
    // A caption of 508 characters that also tries to climb out of the folder: it must neither
    // leave the folder nor exceed what a socket address can hold.
    const QString hostile = channelPath(QStringLiteral("../../x/") + QString(500, QLatin1Char('y')));
    EXPECT_EQ(QFileInfo(hostile).absolutePath(), channelFolder());
    EXPECT_LE(QFile::encodeName(hostile).size(), 107);
}

TEST_F(InstanceChannelTest, HandOverArrivesWholeAndIsAcknowledged)
{
    ASSERT_TRUE(m_server->listen(QStringLiteral("cap")));
    // For a missing file mode() gives -1, and -1 & 0077 is 077, so the check fails then too.
    EXPECT_EQ(mode(m_server->fullServerName()) & 0077, 0);
    QString big;
    for (int i = 0; big.size() < 100000; ++i)
        big += QStringLiteral("\"/tmp/f\u00e9 %1.html\" ").arg(i);
    // Exactly 100000 characters, but more bytes than that in UTF-8, since each accented letter
    // takes two. A length counted in characters would cut the text short.
    big.truncate(100000);
    EXPECT_EQ(handOver(m_server->fullServerName(), QStringLiteral("a.html")), HandOverResult::Delivered);
    EXPECT_EQ(handOver(m_server->fullServerName(), big), HandOverResult::Delivered);
    ASSERT_EQ(m_received.size(), 2);
    EXPECT_EQ(m_received[0], QStringLiteral("a.html"));
    EXPECT_EQ(m_received[1], big);
}

TEST_F(InstanceChannelTest, RefusedOrMissingReceiverIsReported)
{
    EXPECT_EQ(handOver(channelPath(QStringLiteral("nobody")), QStringLiteral("x")), HandOverResult::NoReceiver);
    ASSERT_TRUE(m_server->listen(QStringLiteral("cap")));
    // The receiver is there and reads the frame, but its callback refuses it. The sender must tell
    // this from no receiver at all. The lower limit keeps a sender that waits it out to one
    // second.
    m_accept = false;
    EXPECT_EQ(handOver(m_server->fullServerName(), QStringLiteral("x"), 1000), HandOverResult::NotAnswered);
}

TEST_F(InstanceChannelTest, PostedNoteArrivesWithoutWaitingForTheAnswer)
{
    EXPECT_FALSE(postFrame(channelPath(QStringLiteral("nobody")), QStringLiteral("-LinkCheckMessage 5"), 1000));
    ASSERT_TRUE(m_server->listen(QStringLiteral("cap")));
    // Sent from this thread: the receiver runs only once the event loop does.
    EXPECT_TRUE(postFrame(m_server->fullServerName(), QStringLiteral("-LinkCheckMessage 5"), 1000));
    EXPECT_TRUE(waitFor([this] { return !m_received.isEmpty(); }));
    EXPECT_EQ(m_received, QStringList{QStringLiteral("-LinkCheckMessage 5")});
}

TEST_F(InstanceChannelTest, StaleSocketIsReplacedButALiveOwnerKeepsItsName)
{
    const QString path = channelPath(QStringLiteral("cap"));
    makeStaleSocket(path);
    // A socket file is not enough to count as a live channel; somebody must answer behind it.
    EXPECT_TRUE(liveChannels(QStringLiteral("cap"), false).isEmpty());
    ASSERT_TRUE(m_server->listen(QStringLiteral("cap")));
    EXPECT_EQ(m_server->fullServerName(), path);

    // This callback would accept as well, so a delivery alone would not show who got the text. The
    // entry in m_received shows that the first owner did.
    InstanceServer second([](const QString &) { return true; });
    EXPECT_FALSE(second.listen(QStringLiteral("cap")));
    EXPECT_EQ(handOver(path, QStringLiteral("still here")), HandOverResult::Delivered);
    EXPECT_EQ(m_received, QStringList{QStringLiteral("still here")});
}

TEST_F(InstanceChannelTest, LookupFindsTheCaptionOrAnyLiveChannel)
{
    ASSERT_TRUE(m_server->listen(QStringLiteral("Other Caption")));
    makeStaleSocket(channelPath(QStringLiteral("Dead")));
    EXPECT_TRUE(liveChannels(QStringLiteral("Mine"), false).isEmpty());
    // With true, any live channel will do when the caption has none; the dead socket is still left
    // out.
    EXPECT_EQ(liveChannels(QStringLiteral("Mine"), true), QStringList{m_server->fullServerName()});
    EXPECT_EQ(liveChannels(QStringLiteral("Other Caption"), false), QStringList{m_server->fullServerName()});
}

TEST_F(InstanceChannelTest, HostileClientsQueueNothingAndAProperHandOverStillArrives)
{
    ASSERT_TRUE(m_server->listen(QStringLiteral("cap")));
    // Clients that fall silent are dropped only by this limit. At 300 ms it ends well within the
    // 30 seconds that waitFor allows.
    m_server->setReadTimeout(300);
    struct Row {
        const char *name;
        QByteArray bytes;
        bool closeAfter;
    };
    QByteArray noise(4096, '\0');
    // The same bytes on each run. The first four are 0D FC EB DA, read as a length of about 234
    // million.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xFF); // starts with a length far above the bound
    // Nine bytes: four of length and five of text. The first six hold the whole length and two
    // letters.
    const QByteArray frame = encodeFrame(QStringLiteral("-Quit"));
    const QList<Row> rows = {
        {"random bytes", noise, false},
        {"half a frame, then close", frame.left(6), true},
        {"half a frame, then silence", frame.left(6), false},
        {"1 GB length prefix", lengthPrefix(1u << 30), false},
        {"silent client", QByteArray(), false},
        {"invalid UTF-8", lengthPrefix(3) + "\xFF\xFE\xFD", false},
        {"frame with trailing bytes", frame + "junk", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            QLocalSocket client;
            client.connectToServer(m_server->fullServerName());
            ASSERT_TRUE(client.waitForConnected(1000)) << row.name;
            client.write(row.bytes);
            client.flush();
            if (row.closeAfter)
                client.disconnectFromServer();
            // The server has to close the connection itself; in the rows that do not close, the
            // client only waits.
            EXPECT_TRUE(waitFor([&] { return client.state() == QLocalSocket::UnconnectedState; })) << row.name;
            EXPECT_FALSE(client.bytesAvailable() > 0 && client.peek(1) == QByteArray(1, kFrameAck)) << row.name;
            // The list is not cleared between rows, so a text queued late by an earlier client is
            // noticed too.
            EXPECT_TRUE(m_received.isEmpty()) << row.name;
        }();
    }
    // After all those clients the same server must still be listening and answering.
    EXPECT_EQ(handOver(m_server->fullServerName(), QStringLiteral("page.html")), HandOverResult::Delivered);
    EXPECT_EQ(m_received, QStringList{QStringLiteral("page.html")});
}

} // namespace
