// The single-instance command window: the hidden form, hand-overs queued in
// arrival order, the caption pairing of the first-instance lookup, names made
// absolute for the running editor, and the engine's link-check progress
// arriving through the channel and shown by the queue.
#include "core/commandqueue.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/globalconfigclass.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "core/windows/tpyxeditormessagewindow.h"
#include "engine_ids.h"
#include "enginefixture.h"
#include "http_test_server.h"
#include "qx_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <future>

namespace {

namespace id = qx::engine::id;

// Copies the store into a Qt list, so that tests can compare a whole queue, order included, in one
// step.
QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    list.copyToStringArray(out);
    return out;
}

// Runs the event loop until the predicate holds or the time is up. The predicate is asked once
// more at the end, so a condition that became true during the last round still counts.
template <class Predicate>
bool waitFor(Predicate done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The sender blocks; this thread's loop serves the window meanwhile.
int handOver(const QString &channel, const QString &commandLine, int timeoutMs = 30000)
{
    // The async policy forces a real thread. A deferred call would run inside get() on this thread
    // and block the loop that has to serve the window. The arguments are captured by copy for use
    // on that thread.
    auto result = std::async(std::launch::async, [=] { return handToFirstInstance(channel, commandLine, timeoutMs); });
    // A wait of zero only asks whether the sender is done, so this thread goes on handling events
    // between the checks.
    waitFor([&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return result.get();
}

// Gives each test its own program object, built after the base set-up and destroyed before the
// base tear-down. The global is cleared in between, so it doesn't outlive the object.
class MessageWindowTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        m_program = std::make_unique<prgclass>(&prg);
    }
    void TearDown() override
    {
        m_program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }
    volatileclass &vol() { return *m_program->vol; }
    void setCaption(const char16_t *caption)
    {
        // A null caption removes the stored one, which the lookup treats as "any window" and not
        // as an empty caption.
        vol().commandWindowCaption = caption ? std::make_unique<StrStoreW>(caption) : nullptr;
    }

    std::unique_ptr<prgclass> m_program;
};

// The window registers itself while it exists: the global pointer and the lookup both find it, and
// both are empty again once the block ends. Handing over to an empty channel name then reports
// that there is no window.
TEST_F(MessageWindowTest, HiddenFormPublishesItselfAndItsChannel)
{
    {
        TPYXEditorMessageWindow window(nullptr);
        EXPECT_EQ(PYXEditorMessageWindow, &window);
        EXPECT_EQ(window.objectName(), QStringLiteral("PYXEditorMessageWindow"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("PYX Editor Message Window"));
        EXPECT_EQ(window.size(), QSize(332, 22));
        EXPECT_FALSE(window.isVisible());
        ASSERT_FALSE(window.channelName().isEmpty());
        EXPECT_EQ(findFirstInstance(), window.channelName());
    }
    EXPECT_EQ(PYXEditorMessageWindow, nullptr);
    EXPECT_EQ(findFirstInstance(), QString());
    EXPECT_EQ(handToFirstInstance(QString(), QStringLiteral("a.html")), kHandOverNoWindow);
}

TEST_F(MessageWindowTest, HandOversQueueAtTheEndInArrivalOrder)
{
    m_program->global.debugFlags |= GlobalConfigClass::kDebugLogOn;
    TPYXEditorMessageWindow window(nullptr);
    // Already waiting when the hand-overs arrive, so it shows that they are added behind existing
    // commands.
    vol().queueCommand(QStringLiteral("-PAUSE"));
    EXPECT_EQ(handOver(window.channelName(), QStringLiteral("/first.html")), kHandOverDone);
    // A blank command line still asks for something: it is queued as -BringToFront.
    EXPECT_EQ(handOver(window.channelName(), QStringLiteral("  ")), kHandOverDone);
    // 100001 characters, to show that a long line arrives whole and as a single entry.
    const QString longLine = QLatin1Char('/') + QStringLiteral("x").repeated(100000);
    EXPECT_EQ(handOver(window.channelName(), longLine), kHandOverDone);
    EXPECT_EQ(texts(vol().commandQueue),
              (QStringList{QStringLiteral("-PAUSE"), QStringLiteral("/first.html"), QStringLiteral("-BringToFront"),
                           longLine}));
    const QByteArray log = readFile(m_program->global.getTempDebugLogPath().toQString());
    // The log begins with the first hand-over, so the -PAUSE queued locally was not logged as
    // received.
    EXPECT_TRUE(log.startsWith("Command line received: /first.html\nCommand line received: -BringToFront\n"));
}

TEST_F(MessageWindowTest, WhileShuttingDownNothingIsQueuedAndTheSenderIsTold)
{
    TPYXEditorMessageWindow window(nullptr);
    // The window still exists and can be reached, but it refuses the line, and the sender learns
    // that from the return value.
    vol().shuttingDown = true;
    EXPECT_EQ(handOver(window.channelName(), QStringLiteral("a.html")), kHandOverNotAcknowledged);
    EXPECT_EQ(vol().commandQueue.count(), 0);
}

TEST_F(MessageWindowTest, CaptionsPairAsTheLookupRequires)
{
    // Set before the window is built, because the window takes its title from it. The later
    // changes affect only what the lookup asks for, which is why "Other" finds nothing.
    setCaption(u"Team Editor");
    TPYXEditorMessageWindow window(nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Team Editor"));
    struct Row {
        const char *name;
        const char16_t *caption;
        bool found;
    };
    const Row rows[] = {
        {"same caption", u"Team Editor", true},
        {"no caption finds any window", nullptr, true},
        {"other caption", u"Other", false},
    };
    for (const Row &row : rows) {
        setCaption(row.caption);
        EXPECT_EQ(findFirstInstance(), row.found ? window.channelName() : QString()) << row.name;
    }
}

TEST_F(MessageWindowTest, RelativeNamesBecomeAbsoluteBeforeTheHandOver)
{
    const QString dir = tempDir();
    // These names exist while the others in the table don't. After -b1 that decides the result:
    // list.lst gets the folder in front, but missing.lst is left as it is. Names in a document
    // list become absolute either way, and quotes and runs of spaces are kept.
    writeFile(QStringLiteral("list.lst"), "x");
    writeFile(QStringLiteral("my page.html"), "x");
    writeFile(QStringLiteral("-Quit"), "x");
    struct Row {
        const char *name;
        QString in;
        QString out;
    };
    const QList<Row> rows = {
        {"batch list", QStringLiteral("-b1 list.lst"), QStringLiteral("-b1 ") + dir + QStringLiteral("/list.lst")},
        // The running editor would look for a name that does not exist yet
        // in its own folder, and offer to make it there.
        {"documents, existing or to be made", QStringLiteral("\"my page.html\" new.html sub/new.html"),
         QLatin1Char('"') + dir + QStringLiteral("/my page.html\" ") + dir + QStringLiteral("/new.html ") + dir +
             QStringLiteral("/sub/new.html")},
        {"a later dash name of a document list is a document", QStringLiteral("a.html -new.html"),
         dir + QStringLiteral("/a.html ") + dir + QStringLiteral("/-new.html")},
        {"a command's missing argument kept", QStringLiteral("-b1 missing.lst"), QStringLiteral("-b1 missing.lst")},
        {"dash name given as path", QStringLiteral("./-Quit"), dir + QStringLiteral("/-Quit")},
        {"command argument untouched", QStringLiteral("-LinkCheckMessage 30"), QStringLiteral("-LinkCheckMessage 30")},
        {"URL and absolute path untouched", QStringLiteral("http://a/list.lst   /etc/hosts"),
         QStringLiteral("http://a/list.lst   /etc/hosts")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(absoluteFileWords(row.in, dir), row.out) << row.name;
}

// Stands in for the main window and keeps the status texts in order of arrival; error boxes are
// ignored.
class StatusRecorder : public MainWindowPort {
public:
    void setStatusText(const QString &text, const QColor &) override { status.append(text); }
    void showErrorBox(const QString &, const QString &, const QString &) override {}
    QStringList status;
};

using LinkCheckChannelTest = qxtest::EngineBindingTest;

TEST_F(LinkCheckChannelTest, TheRealEngineReportsProgressThroughTheChannel)
{
    placeEngine(QX_ENGINE_LIBRARY, nullptr);
    ASSERT_EQ(loadEngineLibrary(vol()), 0);
    const int32_t config = currentEngineConfiguration();
    ASSERT_GE(config, 0);
    qxtest::HttpTestServer server([](const qxtest::HttpRequest &, qxtest::HttpConnection &c) {
        c.respond(200, "OK", {{"Content-Type", "text/html"}}, "ok");
    });
    // Created before the job, because the job is given the name of its channel.
    TPYXEditorMessageWindow window(nullptr);
    StatusRecorder status;
    // The port is a local object, so the last line of the test sets the fixture's own port again
    // before this one goes out of scope.
    vol().setMainWindowPort(&status);

    pyx.PYXSetInteger3(id::kLinksToCheck, 0);
    const std::u16string url = qxtest::u16(server.url("/page").c_str());
    const int32_t index = pyx.PYXSetString3W(id::kQueueLinkUrl, url.c_str());
    ASSERT_GE(index, 0);
    // The link was queued above and got an index; clearing its hold flag releases it for checking.
    ASSERT_GE(pyx.PYXSetFlag6(id::kQueueFlags, index, id::kQueueFlagHold, 0), 0);
    const int32_t job = pyx.PYXGetNewHandle(id::kKindJob);
    pyx.PYXSetInteger(job, id::kJobKind, id::kDocLinkCheck);
    // The channel name has to be the first line of the job. The temporary string lives until the
    // end of this statement, so its pointer is valid for the call.
    pyx.PYXSetStringW(job, id::kJobLine, StrStoreW(window.channelName()).getString());
    pyx.PYXSetStringW(job, id::kJobLine, u"32769");
    const int32_t result = pyx.PYXRunJob(0, config, job, 1);
    ASSERT_GE(result, 0);
    pyx.PYXFreeHandle(result, 0);
    pyx.PYXFreeHandle(job, 0);

    const QString finished = QStringLiteral("-LinkCheckMessage 101");
    // Progress reaches the queue only while this thread handles events. On failure the queue is
    // printed to show how far the check got.
    ASSERT_TRUE(waitFor([&] { return texts(vol().commandQueue).contains(finished); }))
        << texts(vol().commandQueue).join(u'|').toStdString();
    // The messages have only been queued so far; running the queue turns them into status texts
    // and empties it.
    processCommandQueue();
    EXPECT_EQ(vol().commandQueue.count(), 0);
    ASSERT_FALSE(status.status.isEmpty());
    // Only the last text is compared, so the number of progress messages before it is left open.
    EXPECT_EQ(status.status.last(), QStringLiteral("Checking links... completed."));
    vol().setMainWindowPort(&m_port);
}

} // namespace
