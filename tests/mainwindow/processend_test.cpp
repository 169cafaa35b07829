// The end of the process after a completed shutdown: the clean-up that a
// fast end still owes the world, then the exit.
#include "core/windows/tpyxeditormessagewindow.h"
#include "buildpaths.h"
#include "mainwindow/programentry.h"
#include "formfixture.h"

#include "platform/instancechannel.h"
#include "platform/registry.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>

namespace {

using qx::platform::Registry;

// The sockets below folder.
QStringList socketsBelow(const QString &folder)
{
    QStringList out;
    // Qt lists sockets only with the System filter, and Hidden takes in dot files and folders.
    QDirIterator it(folder, QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link that points to a socket is not
        // counted.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            out.append(path);
    }
    return out;
}

// Writes settings through the registry class but checks them in the store file on disk, so a value
// that is still held in an open save batch counts as not saved.
class ProcessEndTest : public qxtest::FormTest {
protected:
    // Writes a setting, as the start-up does, inside whatever batch is open.
    static void writeSetting(const QString &name)
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(u"Software\\QxTest"_qs, true));
        ASSERT_TRUE(reg.writeString(name, u"1"_qs));
        ASSERT_TRUE(reg.closeKey());
    }
    static bool settingSaved(const QString &name)
    {
        // A store file that does not exist yet gives false, the same as a file without the name.
        QFile file(Registry::storeFilePath());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(name.toUtf8());
    }
};

TEST_F(ProcessEndTest, TheStartupWritesAreSavedFromTheSecondIdlePass)
{
    ASSERT_TRUE(buildForm());
    // The form takes ownership of the batch. It is opened before the write below, so that the
    // write is held back until the form lets the batch go.
    form->holdSavesUntilIdle(std::make_unique<qx::platform::RegistrySaveBatch>());
    writeSetting(u"WrittenAtStart"_qs);
    form->idlePass();
    EXPECT_TRUE(Registry::saveBatchOpen()) << "the first pass leaves them to the second";
    form->idlePass();
    EXPECT_FALSE(Registry::saveBatchOpen());
    form->holdSavesUntilIdle(nullptr); // waits for the save
    EXPECT_TRUE(settingSaved(u"WrittenAtStart"_qs));
}

TEST_F(ProcessEndTest, AQuitAskedForByTheFirstIdlePassSavesTheStartupWritesWithTheExit)
{
    ASSERT_TRUE(buildForm());
    form->holdSavesUntilIdle(std::make_unique<qx::platform::RegistrySaveBatch>());
    writeSetting(u"WrittenAtStart"_qs);
    // The first idle pass takes this command from the queue and sets only the quit flag; the
    // second pass does the shutdown. Between the two the setting must still be missing from the
    // file.
    prg->vol->queueCommand(QString::fromUtf16(volatileclass::kQuitCommand));
    form->idlePass();
    ASSERT_TRUE(prg->vol->runFlags & volatileclass::kQuitRequested);
    EXPECT_FALSE(settingSaved(u"WrittenAtStart"_qs)) << "no save of its own before the exit's";
    form->idlePass();
    ASSERT_TRUE(prg->vol->shuttingDown);
    EXPECT_FALSE(Registry::saveBatchOpen());
    EXPECT_TRUE(settingSaved(u"WrittenAtStart"_qs)) << "saved by the exit";
}

TEST_F(ProcessEndTest, CleanUpIsDoneBeforeTheExitHookRuns)
{
    ASSERT_TRUE(buildForm());
    new TPYXEditorMessageWindow(form.get());
    ASSERT_NE(PYXEditorMessageWindow, nullptr);
    // Kept as a copy because the window is gone by the time the exit hook looks for its socket.
    const QString socket = PYXEditorMessageWindow->channelName();
    ASSERT_TRUE(QFileInfo::exists(socket));
    form->idlePass();
    prg->vol->runFlags |= volatileclass::kQuitRequested;
    form->idlePass();
    ASSERT_TRUE(prg->vol->shuttingDown);

    // A setting written after the shutdown's own save and not yet saved.
    qx::platform::RegistrySaveBatch later;
    {
        // The batch above stays open until the test ends, so its own closing cannot save this
        // value. The hook finds it in the file only if the clean-up has written it out.
        Registry reg;
        ASSERT_TRUE(reg.openKey(u"Software\\QxTest"_qs, true));
        ASSERT_TRUE(reg.writeString(u"WrittenLate"_qs, u"late"_qs));
        ASSERT_TRUE(reg.closeKey());
    }

    // The flags start at the values that fail the checks, engineLoaded at true and the others at
    // false, so a hook that never ran cannot pass.
    struct Seen {
        int calls = 0;
        int code = -1;
        bool engineLoaded = true;
        bool windowGone = false;
        bool socketGone = false;
        bool noInstance = false;
        bool settingSaved = false;
    } seen;
    // The hook stands in for the real exit, so the process lives on and the test can check what
    // was already done at that moment. The 7 is an arbitrary result that must arrive unchanged.
    endProcess(completedShutdownCleanUp(*form), 7, [&seen, &socket](int code) {
        ++seen.calls;
        seen.code = code;
        seen.engineLoaded = prg->vol->engineLibrary.isLoaded();
        seen.windowGone = PYXEditorMessageWindow == nullptr;
        seen.socketGone = !QFileInfo::exists(socket);
        seen.noInstance = findFirstInstance().isEmpty();
        QFile file(Registry::storeFilePath());
        seen.settingSaved = file.open(QIODevice::ReadOnly) && file.readAll().contains("WrittenLate");
    });
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.code, 7);
    EXPECT_FALSE(seen.engineLoaded);
    EXPECT_TRUE(seen.windowGone);
    EXPECT_TRUE(seen.socketGone);
    EXPECT_TRUE(seen.noInstance);
    EXPECT_TRUE(seen.settingSaved);

    // The next start takes the channel as the first instance.
    qx::platform::InstanceServer next([](const QString &) { return true; });
    EXPECT_TRUE(next.listen(commandWindowCaption()));
}

using ProcessEndRunTest = qxtest::QxTest;

TEST_F(ProcessEndRunTest, AFastEndAfterQuitExitsWithTheResultAndLeavesNoChannel)
{
    // The child is a fresh process of this test program: it runs in this
    // test's folders and finds the engine on the library path.
    if (qEnvironmentVariableIsEmpty("QXTEST_PROCESS_END_ROOT"))
        qputenv("QXTEST_PROCESS_END_ROOT", QFile::encodeName(root()));
    // The dynamic loader reads this variable when a process starts, so it has to be set before the
    // child is launched.
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(QFileInfo(QString::fromUtf8(QX_ENGINE_LIBRARY)).absolutePath()));
    // In this style the child runs the program again from its start and repeats this test up to
    // the EXPECT_EXIT. It then finds the root variable already set by the parent and keeps it, so
    // both processes use the same folders.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expects exit code 0 from the fast end itself. Should runQuillox return, the child leaves
    // with 100 or more, for example 100 for a result of 0, and the check fails.
    EXPECT_EXIT(
        {
            const QByteArray parent = qgetenv("QXTEST_PROCESS_END_ROOT");
            qputenv("XDG_CONFIG_HOME", parent + "/config");
            qputenv("XDG_DATA_HOME", parent + "/data");
            qputenv("XDG_RUNTIME_DIR", parent + "/runtime");
            qputenv("TMPDIR", parent + "/tmp");
            const int result = runQuillox(*qApp, {u"-Quit"_qs}, ProcessEnd::Fast);
            // Returning means the process was not ended after the shutdown.
            std::_Exit(100 + result);
        },
        ::testing::ExitedWithCode(0), "");
    // The checks run in the parent after the child has gone: its settings must have reached the
    // disk and no socket may be left below the root.
    EXPECT_TRUE(QFileInfo::exists(configDir() + u"/quillox/registry.json"_qs));
    EXPECT_EQ(socketsBelow(root()), QStringList());
    EXPECT_TRUE(findFirstInstance().isEmpty());
}

} // namespace
