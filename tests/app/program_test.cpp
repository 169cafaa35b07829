// The built editor in a child process on the offscreen platform, with its
// own config, data and temporary folders.
#include "apptest.h"
#include "buildpaths.h"
#include "qx_test.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

namespace {

class ProgramRunTest : public qxtest::QxTest {
protected:
    // Runs the editor with the arguments; returns its exit code (-1 when it
    // did not end in time or crashed).
    int run(const QStringList &arguments, const QString &program = QString::fromUtf8(QX_QUILLOX))
    {
        QProcess p;
        start(p, arguments, program);
        return finish(p);
    }
    void start(QProcess &p, const QStringList &arguments, const QString &program = QString::fromUtf8(QX_QUILLOX),
               const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(extra);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, arguments);
    }
    static int finish(QProcess &p) { return qxtest::finishProcess(p, 60000); }
    QStringList filesBelow(const QString &folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next());
        return out;
    }
};

TEST_F(ProgramRunTest, QuitEndsWithZeroAndWritesTheSettings)
{
    EXPECT_EQ(run({u"-Quit"_qs}), 0);
    EXPECT_FALSE(filesBelow(configDir()).isEmpty());
}

// The command hands over to the program beside it; found alone, it says
// which file it misses instead of ending as if all went well.
TEST_F(ProgramRunTest, TheCommandWithoutTheProgramBesideItSaysSo)
{
    const QString alone = tempDir() + u"/quillox"_qs;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(QX_QUILLOX), alone));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(alone, {u"--check"_qs, u"page.html"_qs});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 127);
    const QByteArray error = p.readAllStandardError();
    EXPECT_TRUE(error.contains("cannot start the program")) << error.constData();
    EXPECT_TRUE(error.contains("quillox-bin")) << error.constData();
}

TEST_F(ProgramRunTest, DebugLogSwitchInAnyCaseStartsTheLog)
{
    EXPECT_EQ(run({u"-DebugLog"_qs, u"-Quit"_qs}), 0);
    QStringList logs;
    for (const QString &f : filesBelow(tempDir()))
        if (f.endsWith(u"PYXDebugLog.txt"_qs))
            logs.append(f);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(readFile(logs.first()).contains("-debuglog option used to enable debug logging"));
}

TEST_F(ProgramRunTest, ExitCodesOfTheStart)
{
    struct Row {
        const char *name;
        QStringList arguments;
        int exitCode;
    } rows[] = {
        {"RemoveVerbs", {u"-x"_qs}, 6},
        {"RemoveVerbsCapital", {u"-X"_qs, u"more"_qs}, 6},
    };
    for (const Row &r : rows)
        EXPECT_EQ(run(r.arguments), r.exitCode) << r.name;
}

TEST_F(ProgramRunTest, SecondInstanceHandsItsQuitToTheFirst)
{
    qxtest::keepUpdateChecksLocal();
    QProcess first;
    start(first, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance is reachable once its channel's socket exists.
    const QDir channels(runtimeDir() + u"/quillox"_qs);
    QDeadlineTimer deadline(60000);
    while (channels.entryList(QDir::System | QDir::Hidden).isEmpty() && !deadline.hasExpired() &&
           first.state() == QProcess::Running)
        first.waitForFinished(100);
    ASSERT_FALSE(channels.entryList(QDir::System | QDir::Hidden).isEmpty());
    EXPECT_EQ(run({u"-Quit"_qs}), 7);
    EXPECT_EQ(finish(first), 0);
}

// A first start sends nothing to the update server before the user said
// yes: the start-up's idle work passes its update check by.
TEST_F(ProgramRunTest, AFirstStartSendsNoUpdateRequestUnasked)
{
    QTcpServer updateServer;
    ASSERT_TRUE(updateServer.listen(QHostAddress::LocalHost));
    {
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(qx::core::update::kSettingsKey), true));
        reg.writeString(QString::fromUtf16(qx::core::update::kServerValue),
                        u"https://127.0.0.1:%1"_qs.arg(updateServer.serverPort()));
        ASSERT_TRUE(reg.closeKey());
    }
    QProcess editor;
    start(editor, {u"-debuglog"_qs});
    QDeadlineTimer deadline(60000);
    while (!qxtest::debugLogBelow(tempDir()).contains(u"go10TimeIdleStuff()"_qs) && !deadline.hasExpired() &&
           editor.state() != QProcess::NotRunning)
        editor.waitForFinished(100);
    ASSERT_TRUE(qxtest::debugLogBelow(tempDir()).contains(u"go10TimeIdleStuff()"_qs))
        << "the idle work that holds the update check ran";
    // Room for a request that was started to arrive.
    updateServer.waitForNewConnection(3000);
    EXPECT_FALSE(updateServer.hasPendingConnections()) << "a connection reached the update server";
    EXPECT_FALSE(qxtest::debugLogBelow(tempDir()).contains(u"goQuickUpdateCheck(): about to make HTTP request"_qs));
    editor.kill();
    editor.waitForFinished();
}

// The web browser's module (and with it Chromium) is loaded when its panel
// is first shown, never by a start that does not show it.
TEST_F(ProgramRunTest, StartAndQuitLoadNoWebBrowser)
{
    const QString prefix = tempPath(u"loader"_qs);
    QProcessEnvironment loader;
    loader.insert(u"LD_DEBUG"_qs, u"files"_qs);
    loader.insert(u"LD_DEBUG_OUTPUT"_qs, prefix);
    QProcess p;
    start(p, {u"-Quit"_qs}, QString::fromUtf8(QX_QUILLOX), loader);
    ASSERT_EQ(finish(p), 0);
    QByteArray log;
    for (const QString &f : filesBelow(tempDir()))
        if (f.startsWith(prefix))
            log += readFile(f);
    ASSERT_TRUE(log.contains("libQt6Widgets.so")) << "the loader's log names what it loaded";
    EXPECT_FALSE(log.contains("libquilloxweb.so"));
    EXPECT_FALSE(log.contains("libQt6WebEngine"));
}

} // namespace
