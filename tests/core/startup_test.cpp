/*
 * Checks the start of the program: switches are first read out of the command line, then
 * runStartupChecks() works on what is left and decides whether this process goes on. Everything
 * outside the process comes in through StartupServices, whose callbacks the tests fill with
 * lambdas that record calls and give fixed answers. The outcome is read from the result code, the
 * stop flag, the recorded message boxes and the command queue. Several tests loop over rows on one
 * program object, so each row has to reset the state it depends on.
 */
#include "core/prgclass.h"
#include "core/windows/splashwindow.h"
#include "core/startup.h"
#include "core/autoupdateclass.h"
#include "core/windows/tpyxeditormessagewindow.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QFile>

namespace {

using namespace qx::core::startup;

class StartupTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        m_program = std::make_unique<prgclass>(&prg);
    }
    void TearDown() override
    {
        closeSplash(); // a further instance shows it
        m_program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }
    volatileclass &vol() { return *prg->vol; }
    // Stores the text and parses it at once. Afterwards commandLine holds just the part without
    // the recognised switches, which is what runStartupChecks() hands over or queues.
    void setCommandLine(const char16_t *text)
    {
        vol().commandLine.setString(text);
        readCommandLineSwitches();
    }
    QStringList queue() const
    {
        QStringList out;
        prg->vol->commandQueue.copyToStringArray(out);
        return out;
    }

    std::unique_ptr<prgclass> m_program;
};

// One command line with the state expected after reading it. The strings are compared exactly, so
// blanks left behind by a removed switch would fail a row.
struct SwitchCase {
    const char *name;
    const char16_t *commandLine;
    const char16_t *remaining;
    uint32_t runFlags;        // quiet 0x40, minimised 0x200
    bool debugLog;
    const char16_t *iniFile;  // null: unchanged
    const char16_t *caption;  // null: no override
};

// Quiet and minimised together give 0x40 + 0x200 = 0x240. These switches count anywhere as whole
// words, and a quoted one leaves its empty quotes behind. The ini file and message window options
// count just at the front, so "page.html -msgwindow Other" stays whole. The batch words -b2 and -B
// turn on quiet but remain in the line for later use, while -bx is an ordinary word.
const SwitchCase kSwitchCases[] = {
    {"DebugLogInCapitalsLeavesTheFile", u"-DEBUGLOG page.html", u"page.html", 0, true, nullptr, nullptr},
    {"QuietAndMinimiseAnywhere", u"a.html -quietstart b.html -Minimize", u"a.html b.html", 0x240, false, nullptr,
     nullptr},
    {"QuotedSwitchIsAWord", u"\"-quietstart\" x.htm", u"\"\" x.htm", 0x40, false, nullptr, nullptr},
    {"SwitchInsideAWordStays", u"my-quietstart.html", u"my-quietstart.html", 0, false, nullptr, nullptr},
    {"BothLeadingOptionsThenFile", u"-inifile my.ini -msgwindow \"Other Window\" page.html", u"page.html", 0, false,
     u"my.ini", u"Other Window"},
    {"SingleQuotedLeadingOption", u"-msgwindow 'Mine' x", u"x", 0, false, nullptr, u"Mine"},
    {"DefaultCaptionIsNoOverride", u"-msgwindow \"PYX Editor Message Window\"", u"", 0, false, nullptr, nullptr},
    {"LeadingOptionAfterAFileStays", u"page.html -msgwindow Other", u"page.html -msgwindow Other", 0, false,
     nullptr, nullptr},
    {"BatchWordMakesQuiet", u"-b2 list.lst", u"-b2 list.lst", 0x40, false, nullptr, nullptr},
    {"BareBatchWordMakesQuiet", u"-B list.lst", u"-B list.lst", 0x40, false, nullptr, nullptr},
    {"BatchPrefixOfAnotherWordIsNotQuiet", u"-bx list.lst", u"-bx list.lst", 0, false, nullptr, nullptr},
    {"EmptyLineLeavesNothingPending", u"", u"", 0, false, nullptr, nullptr},
};

// Each row becomes a test of its own with a new program object, so flags set by one row cannot
// leak into the next.
class SwitchTest : public StartupTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, ReadsAndRemovesSwitches)
{
    const SwitchCase &c = GetParam();
    setCommandLine(c.commandLine);
    EXPECT_EQ(vol().commandLine.toQString(), QString::fromUtf16(c.remaining));
    // Pending must be true exactly when some text remains; an empty line or one made up of
    // switches leaves it false.
    EXPECT_EQ(vol().commandLinePending, *c.remaining != 0);
    // The mask looks at the quiet and minimised bits alone, so other run flags may change without
    // failing a row.
    EXPECT_EQ(vol().runFlags & 0x240u, c.runFlags);
    EXPECT_EQ((prg->global.debugFlags & GlobalConfigClass::kDebugLogOn) != 0, c.debugLog);
    if (c.iniFile)
        EXPECT_EQ(vol().optionsFileName.toQString(), QString::fromUtf16(c.iniFile));
    else
        EXPECT_EQ(vol().optionsFileName.toQString(), u"pyxoptions.ini"_qs);
    if (c.caption) {
        // Stops the test here if there is no caption, because the next line dereferences it.
        ASSERT_TRUE(vol().commandWindowCaption);
        EXPECT_EQ(vol().commandWindowCaption->toQString(), QString::fromUtf16(c.caption));
    } else {
        EXPECT_FALSE(vol().commandWindowCaption);
    }
}

// The row's name becomes part of the test's name, so googletest needs it to be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, SwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An argument with a blank is quoted, and an empty one becomes "" so that it survives as a word
// when the line is split again. Plain arguments stay bare.
TEST(JoinCommandLine, QuotesArgumentsWithBlanks)
{
    EXPECT_EQ(joinCommandLine({u"a.html"_qs, u"my page.html"_qs, u"-b1"_qs, QString()}),
              u"a.html \"my page.html\" -b1 \"\""_qs);
}

// Services recording the channel's calls.
struct FakeChannel {
    // While true, findFirstInstance returns the name "channel"; otherwise it returns an empty
    // string.
    bool running = false;
    int answer = kHandOverDone;
    QStringList handedOver;
    // The lambdas hold a pointer to this object, so it must outlive the services it returns. They
    // read running and answer when called, so a test may change either between two runs. No dialog
    // is open and the settings load, which lets a run that is not handed over reach its end.
    StartupServices services()
    {
        StartupServices s;
        s.findFirstInstance = [this] { return running ? u"channel"_qs : QString(); };
        s.handToFirstInstance = [this](const QString &channel, const QString &line) {
            EXPECT_EQ(channel, u"channel"_qs);
            handedOver.append(line);
            return answer;
        };
        s.findOpenEngineDialog = [] { return nullptr; };
        s.loadSettings = [] { return true; };
        return s;
    }
};

TEST_F(StartupTest, FirstInstanceGetsTheCommandLineWithoutAQuestion)
{
    qxtest::RecordingResponder boxes;
    FakeChannel channel;
    channel.running = true;
    // The question is turned on to show that a command line with content is handed over without
    // asking.
    prg->ifc->flags2 |= interfaceclass::kFlags2AskSecondInstance;
    setCommandLine(u"-msgwindow Other page.html");
    bool stop = false;
    EXPECT_EQ(runStartupChecks(stop, channel.services()), kStartupHandedToFirstInstance);
    EXPECT_TRUE(stop);
    // The message window option was taken out while the line was read, so the first instance
    // receives the file name alone.
    EXPECT_EQ(channel.handedOver, QStringList{u"page.html"_qs});
    EXPECT_EQ(boxes.count(), 0);
    // The first instance is reached but does not confirm, which must give a result code of its own
    // instead of passing for a hand-over.
    channel.answer = kHandOverNotAcknowledged;
    EXPECT_EQ(runStartupChecks(stop, channel.services()), kStartupHandOverNotAcknowledged);
}

TEST_F(StartupTest, EmptyCommandLineAsksOrBringsTheFirstInstanceForward)
{
    struct Row {
        const char *name;
        bool ask;
        int32_t answer;
        int32_t result;
        // The number of hand-overs expected; yes is the one answer that starts a second instance
        // and so hands over nothing.
        int handed;
    } rows[] = {
        {"QuestionOff", false, 0, kStartupHandedToFirstInstance, 1},
        {"AnswerNo", true, JyxID::kNo, kStartupHandedToFirstInstance, 1},
        {"AnswerYes", true, JyxID::kYes, kStartupGoOn, 0},
        // Escape and the window's close answer Cancel: no second instance.
        {"AnswerCancel", true, JyxID::kCancel, kStartupHandedToFirstInstance, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        [&] { // a failed ASSERT ends this row only
            qxtest::RecordingResponder boxes;
            // In the row without a question this answer is never used, as no box appears.
            boxes.script(r.answer);
            FakeChannel channel;
            channel.running = true;
            // Set or cleared in each row, because the program object and its flags are shared by
            // all of them.
            if (r.ask)
                prg->ifc->flags2 |= interfaceclass::kFlags2AskSecondInstance;
            else
                prg->ifc->flags2 &= ~interfaceclass::kFlags2AskSecondInstance;
            StartupServices services = channel.services();
            bool stop = false;
            EXPECT_EQ(runStartupChecks(stop, services), r.result) << r.name;
            EXPECT_EQ(channel.handedOver.size(), r.handed) << r.name;
            if (r.handed) {
                // An empty line is still handed over: the call itself brings the first instance
                // forward.
                EXPECT_EQ(channel.handedOver.first(), QString()) << r.name;
            }
            // Asserted, since boxes.last() below needs a recorded box.
            ASSERT_EQ(boxes.count(), r.ask ? 1 : 0) << r.name;
            if (r.ask) {
                const BoxDescription box = boxes.last();
                EXPECT_EQ(box.title, QString::fromUtf16(kAnotherInstanceTitle)) << r.name;
                EXPECT_EQ(box.instruction, QString::fromUtf16(kAnotherInstanceInstruction)) << r.name;
                EXPECT_EQ(box.content, QString::fromUtf16(kAnotherInstanceContent)) << r.name;
                EXPECT_EQ(box.footer, QString::fromUtf16(kAnotherInstanceFooter)) << r.name;
                EXPECT_EQ(box.icon, BoxIcon::Question) << r.name;
            }
        }();
    }
}

TEST_F(StartupTest, OpenEngineDialogStopsWithTen)
{
    qxtest::RecordingResponder boxes;
    // The widget is never shown. The checks stop as soon as the service returns a dialog, and one
    // information box tells the user to close it.
    QWidget dialog;
    StartupServices services;
    services.findOpenEngineDialog = [&dialog] { return &dialog; };
    bool stop = false;
    EXPECT_EQ(runStartupChecks(stop, services), kStartupEngineDialogOpen);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QString::fromUtf16(kCloseWindowTitle));
    EXPECT_EQ(boxes.last().content, QString::fromUtf16(kCloseWindowContent));
    EXPECT_EQ(boxes.last().icon, BoxIcon::Information);
}

TEST_F(StartupTest, CommandLineOperationsAndSettings)
{
    struct Row {
        const char *name;
        const char16_t *commandLine;
        bool settingsLoad;
        int32_t result;
        bool verbsRemoved;
        // A line with files becomes one queue entry with its quotes intact: a.html "b c.html" is
        // queued as a single string, not as two names.
        const char16_t *queued; // null: nothing queued
    } rows[] = {
        {"LowerXRemovesVerbs", u"-x", true, kStartupCommandLineOperation, true, nullptr},
        {"UpperXWithMore", u"-Xsomething else", true, kStartupCommandLineOperation, true, nullptr},
        {"FilesAreQueuedWhole", u"a.html \"b c.html\"", true, kStartupGoOn, false, u"a.html \"b c.html\""},
        {"SettingsFailure", u"", false, kStartupSettingsFailed, false, nullptr},
    };
    for (const Row &r : rows) {
        // Entries queued by an earlier row would otherwise show up in this row's comparison.
        vol().commandQueue.clear();
        setCommandLine(r.commandLine);
        bool removed = false;
        bool settingsAsked = false;
        StartupServices services;
        services.findOpenEngineDialog = [] { return nullptr; };
        // Sets a flag in place of the real removal, so the run leaves the machine's file
        // associations alone.
        services.removeFileAssociations = [&removed] { removed = true; };
        services.loadSettings = [&settingsAsked, ok = r.settingsLoad] {
            settingsAsked = true;
            return ok;
        };
        bool stop = false;
        EXPECT_EQ(runStartupChecks(stop, services), r.result) << r.name;
        // The stop flag and the result must agree: every result other than kStartupGoOn also sets
        // stop.
        EXPECT_EQ(stop, r.result != kStartupGoOn) << r.name;
        EXPECT_EQ(removed, r.verbsRemoved) << r.name;
        // "-X" ends the start before the settings are read.
        EXPECT_EQ(settingsAsked, !r.verbsRemoved) << r.name;
        EXPECT_EQ(queue(), r.queued ? QStringList{QString::fromUtf16(r.queued)} : QStringList()) << r.name;
    }
}

TEST_F(StartupTest, GoingOnCountsTheRunAndLeavesFullScreen)
{
    prg->ifc->flags1 |= interfaceclass::kFlags1FullScreen;
    StartupServices services;
    services.findOpenEngineDialog = [] { return nullptr; };
    services.loadSettings = [] { return true; };
    const uint32_t runs = vol().programRuns;
    // Starts as true to prove that the checks clear it themselves when the program may go on.
    bool stop = true;
    EXPECT_EQ(runStartupChecks(stop, services), kStartupGoOn);
    EXPECT_FALSE(stop);
    EXPECT_EQ(vol().programRuns, runs + 1);
    EXPECT_FALSE(prg->ifc->flags1 & interfaceclass::kFlags1FullScreen);
}

TEST_F(StartupTest, PendingUpdateIsInstalledWhenNewerElseDeleted)
{
    // The running version is 170400, so 170500 is newer and 170300 older. If the installer does
    // not start, the file and its registry values stay for another time.
    struct Row {
        const char *name;
        int32_t version;
        bool fileExists;
        bool installerStarts;
        int32_t result;
        bool installAsked;
        // Concerns the registry values in each row, but the file just where it lies in the update
        // folder.
        bool deleted;
        bool inUpdateFolder = true;
    } rows[] = {
        {"NewerStarted", 170500, true, true, kStartupUpdateInstallerStarted, true, false},
        {"NewerNotStarted", 170500, true, false, kStartupGoOn, true, false},
        {"NewerButMissing", 170500, false, false, kStartupGoOn, false, true},
        {"SameVersion", 170400, true, false, kStartupGoOn, false, true},
        {"Older", 170300, true, false, kStartupGoOn, false, true},
        // A stored name outside the update folder is never run or deleted;
        // only the values go.
        {"OutsideTheUpdateFolder", 170500, true, false, kStartupGoOn, false, true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        [&] { // a failed ASSERT ends this row only
            const QString file =
                r.inUpdateFolder ? updateDownloadFolder() + u"/setup.exe"_qs : writeFile(u"setup.exe"_qs, "installer");
            // Earlier rows can leave the file behind, and the row with the missing file needs it
            // gone.
            QFile::remove(file);
            if (r.fileExists) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << r.name;
                f.write("installer");
            }
            JyxRegistryExW &reg = *prg->global.registry;
            reg.setMirror(false);
            ASSERT_TRUE(reg.openKey(u"\\Software\\Brembly\\PYX Quillox v4", true));
            reg.writeString(QStringView(kUpdateFileValue), file);
            reg.writeInteger(QStringView(kUpdateVersionValue), r.version);
            reg.closeKey();
            // Set anew for each row, so the last check can see which stored version clears it.
            prg->ifc->flags5 |= interfaceclass::kFlags5ClearedOnFirstRun;
            bool asked = false;
            StartupServices services;
            services.findOpenEngineDialog = [] { return nullptr; };
            services.loadSettings = [] { return true; };
            services.installDownloadedUpdate = [&asked, starts = r.installerStarts](const QString &, int32_t) {
                asked = true;
                return starts;
            };
            bool stop = false;
            EXPECT_EQ(runStartupChecks(stop, services), r.result) << r.name;
            EXPECT_EQ(asked, r.installAsked) << r.name;
            // For the file outside the folder this gives true && !(true && false), so it must
            // still be there although its registry values are gone.
            EXPECT_EQ(QFile::exists(file), r.fileExists && !(r.deleted && r.inUpdateFolder)) << r.name;
            ASSERT_TRUE(reg.openKey(u"\\Software\\Brembly\\PYX Quillox v4", true));
            EXPECT_EQ(reg.valueExists(QStringView(kUpdateFileValue)), !r.deleted) << r.name;
            reg.closeKey();
            // The flag is cleared when the stored version equals the running one, 170400; a newer
            // or an older version leaves it set.
            EXPECT_EQ((prg->ifc->flags5 & interfaceclass::kFlags5ClearedOnFirstRun) == 0, r.version == 170400) << r.name;
        }();
    }
}

TEST_F(StartupTest, EarlyFlagsComeFromTheRegistryOnlyWhenStored)
{
    // Taken before the registry is read, to compare with afterwards. Just Flags2V45 is stored, so
    // flags2 must change and flags5 must keep this default.
    const uint32_t defaultFlags5 = prg->ifc->flags5;
    JyxRegistryExW &reg = *prg->global.registry;
    ASSERT_TRUE(reg.openKey(u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface", true));
    reg.writeInteger(u"Flags2V45", 0x10000000);
    reg.closeKey();
    readEarlyInterfaceFlags();
    EXPECT_EQ(prg->ifc->flags2, 0x10000000u);
    EXPECT_EQ(prg->ifc->flags5, defaultFlags5);
}

} // namespace
