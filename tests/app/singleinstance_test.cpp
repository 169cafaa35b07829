// One running editor: later instances of the built editor hand their command
// lines to the first one and exit 7; hand-overs arrive whole and in order;
// "-msgwindow" captions pair up; a running editor that does not take the
// line makes the sender fail loudly.
#include "apptest.h"
#include "buildpaths.h"
#include "core/interfaceclass.h"
#include "platform/instancechannel.h"
#include "qx_test.h"
#include "support/jyxregistryexw.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>

#include <memory>

namespace {

using namespace qx::platform;

const QString kDefaultCaption = QStringLiteral("PYX Editor Message Window");
const QString kReceived = QStringLiteral("Command line received: ");

template <class Predicate>
bool waitFor(Predicate done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class SingleInstanceTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        qxtest::keepUpdateChecksLocal();
        // A second instance without arguments must not stop to ask.
        JyxRegistryExW reg;
        ASSERT_TRUE(reg.openKey(u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface", true));
        ASSERT_TRUE(reg.writeInteger(
            u"Flags2V45", int32_t(interfaceclass::kDefaultFlags2 & ~interfaceclass::kFlags2AskSecondInstance)));
        reg.closeKey();
    }
    void TearDown() override
    {
        for (const auto &p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
        QxTest::TearDown();
    }

    std::unique_ptr<QProcess> process(const QStringList &arguments)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(tempDir());
        p->start(QString::fromUtf8(QX_QUILLOX), arguments);
        return p;
    }

    // Starts an editor that stays running; returns once its channel answers.
    QProcess *startFirst(const QStringList &arguments, const QString &caption = kDefaultCaption)
    {
        m_running.push_back(process(QStringList{QStringLiteral("-debuglog")} + arguments));
        QProcess *p = m_running.back().get();
        EXPECT_TRUE(waitFor([&] { return !liveChannels(caption, false).isEmpty(); }, 60000))
            << "the editor did not open its channel: " << p->readAllStandardError().toStdString();
        return p;
    }

    // Runs a further instance to its end, serving this process's own event
    // loop meanwhile; returns the exit code (-1 when it did not end).
    int runSecond(const QStringList &arguments, QByteArray *standardError = nullptr)
    {
        const auto p = process(arguments);
        const bool ended = waitFor([&] { return p->state() == QProcess::NotRunning; }, 60000);
        if (standardError)
            *standardError = p->readAllStandardError();
        if (!ended || p->exitStatus() != QProcess::NormalExit)
            return -1;
        return p->exitCode();
    }

    // Command lines the running editors logged as received.
    QStringList received() const
    {
        QStringList lines;
        QDirIterator it(tempDir(), {QStringLiteral("PYXDebugLog.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            for (const QString &line : QString::fromUtf8(readFile(it.next())).split(QLatin1Char('\n'))) {
                if (line.startsWith(kReceived))
                    lines << line.mid(kReceived.size());
            }
        }
        return lines;
    }
    bool waitForReceived(int count) const
    {
        return waitFor([&] { return received().size() >= count; }, 30000);
    }

    // Ends a running editor through its channel.
    void quit(QProcess *first, const QStringList &options = {})
    {
        EXPECT_EQ(runSecond(options + QStringList{QStringLiteral("-Quit")}), 7);
        EXPECT_TRUE(waitFor([&] { return first->state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(first->exitCode(), 0);
    }

    std::vector<std::unique_ptr<QProcess>> m_running;
};

TEST_F(SingleInstanceTest, LaterInstancesHandOverInOrderAndExitSeven)
{
    QProcess *first = startFirst({});
    const QString a = writeFile(QStringLiteral("a.html"), "<p>a</p>");
    const QString b = writeFile(QStringLiteral("b b.html"), "<p>b</p>");

    EXPECT_EQ(runSecond({QStringLiteral("a.html")}), 7) << "a relative name is handed over as a path";
    EXPECT_EQ(runSecond({b}), 7);
    EXPECT_EQ(runSecond({}), 7);
    QString longLine = QStringLiteral("-PAUSE");
    for (int i = 0; longLine.size() < 100000; ++i)
        longLine += QStringLiteral(" word%1").arg(i);
    longLine.truncate(100000);
    EXPECT_EQ(runSecond(longLine.split(QLatin1Char(' '))), 7);

    ASSERT_TRUE(waitForReceived(4)) << received().join(QLatin1Char('\n')).toStdString();
    const QStringList lines = received();
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(lines[1], QLatin1Char('"') + b + QLatin1Char('"'));
    EXPECT_EQ(lines[2], QStringLiteral("-BringToFront"));
    EXPECT_EQ(lines[3], longLine);
    quit(first);
}

TEST_F(SingleInstanceTest, MessageWindowCaptionsPairUp)
{
    const QStringList team = {QStringLiteral("-msgwindow"), QStringLiteral("Team Editor")};
    QProcess *first = startFirst(team, QStringLiteral("Team Editor"));

    EXPECT_EQ(runSecond(team + QStringList{QStringLiteral("-BringToFront")}), 7) << "same caption";
    EXPECT_EQ(runSecond({QStringLiteral("-PAUSE")}), 7) << "no caption finds any editor";
    // Another caption finds none, so it runs as an editor of its own and quits.
    EXPECT_EQ(runSecond({QStringLiteral("-msgwindow"), QStringLiteral("Other"), QStringLiteral("-Quit")}), 0);

    ASSERT_TRUE(waitForReceived(2));
    EXPECT_EQ(received(), (QStringList{QStringLiteral("-BringToFront"), QStringLiteral("-PAUSE")}));
    quit(first, team);
}

TEST_F(SingleInstanceTest, AnEditorThatDoesNotAcknowledgeMakesTheSenderFail)
{
    InstanceServer refusing([](const QString &) { return false; });
    ASSERT_TRUE(refusing.listen(kDefaultCaption));
    QByteArray error;
    EXPECT_EQ(runSecond({QStringLiteral("page.html")}, &error), 3);
    EXPECT_TRUE(error.contains("the running editor did not take the command line")) << error.toStdString();
}

} // namespace
