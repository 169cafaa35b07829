/*
 * Checks how the program object, the global configuration and the run-time state behave right
 * after construction and under a few calls. The run-time state talks to the outside through two
 * interfaces, a main window port and a command queue holder, and small fakes of both record what
 * reaches them. A test makes the state first and attaches a fake afterwards, because several rules
 * depend on whether a window or holder was there yet. The folder, log and tick tests work on the
 * global configuration alone.
 */
#include "core/globalconfigclass.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "qx_test.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps calls in order of arrival and clears nothing itself, so a test can prove both that a
// message came and that it came once.
class RecordingPort : public MainWindowPort {
public:
    void setStatusText(const QString &text, const QColor &colour) override { status.append({text, colour}); }
    void showErrorBox(const QString &title, const QString &instruction, const QString &content) override
    {
        boxes.append({title, instruction, content});
    }
    QList<QPair<QString, QColor>> status;
    QList<QStringList> boxes;
};

class FakeHolder : public CommandQueueHolder {
public:
    bool holdsQueue() const override { return holding; }
    // Hands out a reference, so whatever the queue code adds or moves lands in held, where the
    // test reads it.
    StringArrayStoreW &heldCommands() override { return held; }
    bool holding = true;
    StringArrayStoreW held;
};

// Copies the store into a Qt list, so that a whole queue can be compared with one expectation,
// order included.
QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    list.copyToStringArray(out);
    return out;
}

using ProgramTest = qxtest::QxTest;

TEST_F(ProgramTest, PublishesBeforeSubObjectsAndFreesMembers)
{
    {
        // The constructor gets the address of the global pointer and stores the new object there,
        // which the next line checks.
        prgclass program(&prg);
        EXPECT_EQ(prg, &program);
        ASSERT_TRUE(program.vol);
        EXPECT_TRUE(program.global.registry);
        EXPECT_EQ(program.global.appDataAvailable, 1);
        EXPECT_FALSE(program.global.programFolder.isEmpty());
        // Taking the lock proves that construction left it free. It is given back at once, before
        // the members are freed.
        EXPECT_TRUE(program.commandQueueLock->try_lock());
        program.commandQueueLock->unlock();
        ASSERT_TRUE(program.updateCheck);
        EXPECT_FALSE(program.updateCheck->pendingUpdate);
        EXPECT_EQ(program.updateCheck->requestFlags, 0u);
        EXPECT_TRUE(program.updateCheck->configurationVersion.isEmpty());
        EXPECT_FALSE(program.updateCheckRunning);
        EXPECT_EQ(program.vol->temporaryWindow, 0);
        EXPECT_FALSE(program.vol->documentsBeingClosed.ownsItems);
        // Planted before the members are freed, so that the check below can tell a surviving
        // update from one that was never there.
        program.updateCheck->pendingUpdate = std::make_unique<AutoUpdateClass>();
        program.freeMembers();
        EXPECT_FALSE(program.vol);
        EXPECT_FALSE(program.ifc);
        EXPECT_FALSE(program.batch);
        // Lives on past the main window, with the locks and the global configuration.
        EXPECT_TRUE(program.updateCheck && program.updateCheck->pendingUpdate);
        EXPECT_TRUE(program.httpPoolLock && program.commandQueueLock);
    }
    // The program object ended with the inner block; clearing the global keeps later tests from
    // finding its address.
    prg = nullptr;
}

TEST_F(ProgramTest, AppDataFolderNoneInAnyCaseDisablesIt)
{
    // Only the whole word, in any case, disables the folder: "none " with a trailing space is
    // taken as a folder name like "elsewhere".
    struct Case {
        const char16_t *value;
        int available;
    } cases[] = {{u"none", 0}, {u"NONE", 0}, {u"none ", 1}, {u"elsewhere", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.value).toStdString());
        [&] { // a failed ASSERT ends this row only
            {
                // The value must be in the registry, and the key closed, before initFolders below
                // reads it.
                JyxRegistryExW reg;
                ASSERT_TRUE(reg.openKey(QStringView(GlobalConfigClass::kSettingsKey), true));
                ASSERT_TRUE(reg.writeString(u"AppDataFolder", c.value));
                reg.closeKey();
            }
            GlobalConfigClass global;
            global.initFolders();
            EXPECT_EQ(global.appDataAvailable, c.available) << QString::fromUtf16(c.value).toStdString();
            EXPECT_EQ(global.appDataFolder.isEmpty(), c.available == 0);
        }();
    }
}

TEST_F(ProgramTest, DebugLogOnlyWithSwitch)
{
    GlobalConfigClass global;
    const QString path = global.getTempDebugLogPath().toQString();
    EXPECT_TRUE(path.endsWith(u"/PYXDebugLog.txt"));

    // Without the switch the call returns false and the next append must not even create the file.
    EXPECT_FALSE(global.enableDebugLogFromArguments({u"quillox"_qs, u"-quietstart"_qs}));
    global.appendDebugLogLine(u"not written");
    EXPECT_FALSE(QFileInfo::exists(path));

    // The switch matches in any case, and the call itself writes the first line of the log
    // expected below.
    EXPECT_TRUE(global.enableDebugLogFromArguments({u"quillox"_qs, u"-DebugLog"_qs}));
    global.appendDebugLogLine(u"caf\u00e9 \u4e2d");
    GlobalConfigClass second; // a second run appends
    // Setting the flag directly, instead of passing the switch, keeps a second "option used" line
    // out of the log.
    second.debugFlags = GlobalConfigClass::kDebugLogOn;
    second.appendDebugLogLine(u"again");

    // The log is UTF-8 without a byte order mark: U+00E9 becomes C3 A9 and U+4E2D becomes E4 B8
    // AD. Finding both objects' lines shows that the second did not truncate the file.
    EXPECT_EQ(readFile(path), QByteArray("-debuglog option used to enable debug logging\ncaf\xc3\xa9 \xe4\xb8\xad\nagain\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

uint64_t fixedTick() { return 42; }

TEST_F(ProgramTest, TickSourceIsMonotonicAndInjectable)
{
    const uint64_t a = tickCount64();
    const uint64_t b = tickCount64();
    EXPECT_LE(a, b);
    setTickSourceForTests(&fixedTick);
    GlobalConfigClass global;
    EXPECT_EQ(tickCount64(), 42u);
    EXPECT_EQ(global.tickFunction(), 42u);
    // A null source brings back the real clock, which also keeps the fixed 42 from leaking into
    // later tests.
    setTickSourceForTests(nullptr);
    EXPECT_NE(tickCount64(), 42u);
}

using RuntimeStateTest = qxtest::QxTest;

TEST_F(RuntimeStateTest, DefaultsAndInserters)
{
    volatileclass vol;
    EXPECT_EQ(vol.runFlags, volatileclass::kConstructingMainWindow);
    EXPECT_EQ(vol.initialShowState, -1);
    EXPECT_EQ(vol.engineConfigHandle, -1);
    EXPECT_EQ(vol.engineLibraryName.toQString(), u"pyxvalidatorV170.dll"_qs);
    EXPECT_EQ(vol.secondEngineLibraryName.toQString(), u"pyxvalidator.dll"_qs);
    EXPECT_EQ(vol.optionsFileName.toQString(), u"pyxoptions.ini"_qs);
    EXPECT_FALSE(vol.tempFolder.isEmpty());
    EXPECT_FALSE(vol.tempFolderMissing());

    // Rows follow the order of the inserters array, not of the kind values. Each window starts 50
    // lower and 10 further right than the one before, from 100, 10 to 300, 50.
    struct Expected {
        uint32_t kind;
        int32_t top, left;
        QString caption, toolbar, prefix;
    } expected[] = {
        {0x0001, 100, 10, u"HTML Inserter"_qs, u"TagInserterMenuSPX"_qs, u"TagInserter"_qs},
        {0x0002, 150, 20, u"CSS Inserter"_qs, u"CSSInserterMenuSPX"_qs, u"CSSInserter"_qs},
        {0x2000, 200, 30, u"User Inserter"_qs, u"UserInserterMenuSPX"_qs, u"UserInserter"_qs},
        {0x4000, 250, 40, u"JavaScript Inserter"_qs, u"JavaScriptInserterMenuSPX"_qs, u"JavaScriptInserter"_qs},
        {0x1000, 300, 50, u"PHP Inserter"_qs, u"PHPInserterMenuSPX"_qs, u"PHPInserter"_qs},
    };
    ASSERT_EQ(vol.inserters.inarray, 5u);
    for (int i = 0; i < 5; ++i) {
        const inserterclass *ins = vol.inserters.items[i];
        EXPECT_EQ(ins->kind, expected[i].kind);
        EXPECT_EQ(ins->top, expected[i].top);
        EXPECT_EQ(ins->left, expected[i].left);
        EXPECT_EQ(ins->width, 300);
        EXPECT_EQ(ins->caption.toQString(), expected[i].caption);
        EXPECT_EQ(ins->toolbarName.toQString(), expected[i].toolbar);
        EXPECT_EQ(ins->registryPrefix.toQString(), expected[i].prefix);
    }
}

TEST_F(RuntimeStateTest, QueueCommandOrdersDeduplicatesAndIgnores)
{
    struct Step {
        const char *text;
        uint32_t options;
    };
    // With option 2 a command replaces an earlier one that differs only in case, and the newer
    // spelling stays: -x, -y, then -X with 3 leaves -X, -y. With option 0 a repeated -x is queued
    // twice. Empty text is dropped.
    struct Case {
        std::vector<Step> steps;
        QStringList expected;
    } cases[] = {
        {{{"-a", 0}, {"-b", 0}}, {u"-a"_qs, u"-b"_qs}},
        {{{"-a", 0}, {"-b", volatileclass::kQueueAtFront}}, {u"-b"_qs, u"-a"_qs}},
        {{{"-ShowStartupTips", 2}, {"-showstartuptips", 2}}, {u"-showstartuptips"_qs}},
        {{{"-x", 0}, {"-y", 0}, {"-X", 3}}, {u"-X"_qs, u"-y"_qs}},
        {{{"-x", 0}, {"-x", 0}}, {u"-x"_qs, u"-x"_qs}},
        {{{"", 0}, {"", 1}}, {}},
    };
    for (const Case &c : cases) {
        volatileclass vol;
        for (const Step &s : c.steps)
            vol.queueCommand(QString::fromUtf8(s.text), s.options);
        EXPECT_EQ(texts(vol.commandQueue), c.expected);
    }
}

TEST_F(RuntimeStateTest, QuitShowsStatusInAnyCase)
{
    volatileclass vol;
    vol.queueCommand(u"-Quit"_qs); // no window yet: nothing shown
    RecordingPort port;
    vol.setMainWindowPort(&port);
    vol.queueCommand(u"-quit"_qs);
    // The whole command must match, so a longer word beginning with "quit" adds no second status
    // line.
    vol.queueCommand(u"-Quitter"_qs);
    ASSERT_EQ(port.status.size(), 1);
    EXPECT_EQ(port.status[0].first, u"Quit signal received."_qs);
    EXPECT_EQ(port.status[0].second, QColor(Qt::darkBlue));
    // Queueing the command shows the status but does not yet set the quit flag.
    EXPECT_EQ(vol.runFlags & volatileclass::kQuitRequested, 0u);
    EXPECT_TRUE(port.boxes.isEmpty());
}

TEST_F(RuntimeStateTest, HeldQueueTakesWaitingEntriesFirst)
{
    volatileclass vol;
    FakeHolder holder;
    // While the holder does not hold, commands wait in the state's own queue even though a holder
    // is set.
    holder.holding = false;
    vol.setQueueHolder(&holder);
    vol.queueCommand(u"-one"_qs);
    vol.queueCommand(u"-two"_qs);
    holder.held.addStringEx2(u"-old", nullptr, 0);
    holder.holding = true;
    // This call finds the holder holding: the waiting -one and -two go behind its -old, then
    // -three follows, and the own queue ends empty.
    vol.queueCommand(u"-three"_qs);
    EXPECT_EQ(vol.commandQueue.count(), 0);
    EXPECT_EQ(texts(holder.held), (QStringList{u"-old"_qs, u"-one"_qs, u"-two"_qs, u"-three"_qs}));
}

TEST_F(RuntimeStateTest, MissingTempFolderReportedOnceWhenWindowExists)
{
    // A folder below a plain file cannot be made, not even by root.
    const QString blocker = tempDir() + QStringLiteral("/plain-file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Must be set before the state is made, since its constructor settles the temporary folder.
    qputenv("TMPDIR", (blocker + QStringLiteral("/tmp")).toUtf8());
    volatileclass vol;
    ASSERT_TRUE(vol.tempFolderMissing());
    RecordingPort port;
    vol.setMainWindowPort(&port);
    // Setting the port again must not repeat the report.
    vol.setMainWindowPort(&port);
    ASSERT_EQ(port.boxes.size(), 1);
    EXPECT_EQ(port.boxes[0][0], u"Quillox: Temporary Folder Does Not Exist"_qs);
    // The folder is named after TMPDIR plus "quillox-" and the numeric user id.
    EXPECT_EQ(port.boxes[0][1], u"The temporary folder \""_qs + blocker + u"/tmp/quillox-"_qs +
                                    QString::number(::getuid()) + u"\" does not exist."_qs);
}

} // namespace
