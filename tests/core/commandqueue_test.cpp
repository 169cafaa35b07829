// The command queue's consumer: the command table through a recording port,
// commands without a target in this build, ending a pass, the lock and a
// nested pass, the batch wizard's hold, link-check progress, tips, the update
// question and the engine-facing commands.
#include "core/commandlinewords.h"
#include "core/commandqueue.h"
#include "core/commandqueueport.h"
#include "core/globalconfigclass.h"
#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "core/startup.h"
#include "core/updatecheck.h"
#include "core/updatenetwork.h"
#include "support/jyxregistryexw.h"
#include "enginefixture.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QDir>
#include <QSet>

#include <functional>
#include <future>
#include <thread>

namespace {

using Target = CommandQueuePort::Target;

// Keeps each status line with its colour in order of arrival, so a test can compare both. Error
// boxes are swallowed: a test that expects one finds no trace of it here.
class StatusRecorder : public MainWindowPort {
public:
    void setStatusText(const QString &text, const QColor &colour) override { status.append({text, colour}); }
    void showErrorBox(const QString &, const QString &, const QString &) override {}
    QList<QPair<QString, QColor>> status;
};

// Records what the queue asks of the program's windows as short texts in one list, so a single
// comparison checks the order of calls across different targets. The public fields below the
// methods are the answers the queue gets back, such as whether the wizard exists, and a test sets
// them before it runs a pass.
class FakeQueuePort : public CommandQueuePort {
public:
    FakeQueuePort()
    {
        // Starts as a build in which the whole range of targets exists. The loop steps through the
        // enumerators by value, so it relies on MainWindow being the first and LinksView the last;
        // one added after LinksView would count as not provided.
        for (int t = int(Target::MainWindow); t <= int(Target::LinksView); ++t)
            targets.insert(Target(t));
    }
    bool provides(Target t) const override { return targets.contains(t); }
    void bringToFront() override { calls << QStringLiteral("front"); }
    void openDocument(const QString &name, uint32_t options) override
    {
        calls << QStringLiteral("open %1 %2").arg(name).arg(options);
    }
    void openConfigurationEditor() override { calls << QStringLiteral("configEditor"); }
    // The call is recorded before duringDialog runs, so whatever the hook causes comes after it in
    // the list. The hook plays the part of the dialog's own event loop, which can run a queue pass
    // while the dialog is still open.
    void showEditorOptions(uint32_t flags) override
    {
        calls << QStringLiteral("editorOptions %1").arg(flags);
        if (duringDialog)
            duringDialog();
    }
    bool batchWizardExists() const override { return wizardExists; }
    bool batchWizardRunning() const override { return wizardRunning; }
    void showBatchWizard(uint32_t option) override
    {
        calls << QStringLiteral("wizard.show %1").arg(option);
        // From here on the queue sees an existing wizard, also in later passes. Tests that go
        // through several rows therefore set the value anew for each row.
        wizardExists = true;
    }
    void raiseBatchWizard() override { calls << QStringLiteral("wizard.raise"); }
    void refreshBatchToolLine() override { calls << QStringLiteral("wizard.toolLine"); }
    int openBatchTargetList(const QString &path) override
    {
        calls << QStringLiteral("wizard.open ") + path;
        return openListResult;
    }
    void startBatchProcessing() override { calls << QStringLiteral("wizard.start"); }
    void setBatchStatusText(const QString &text) override { calls << QStringLiteral("wizard.status ") + text; }
    void showBatchOptions() override { calls << QStringLiteral("wizard.options"); }
    void showTip(const QString &text, uint32_t *flags, uint32_t bit, uint32_t options) override
    {
        // Of the options, just the read-on-close bit shows up in the recorded text; a test that
        // cares about another bit has to record it as well. The tip's wording goes to a list of
        // its own, which keeps the expected calls short.
        calls << QStringLiteral("tip 0x%1").arg(bit, 0, 16) +
                     (options & kTipReadOnClose ? QStringLiteral(", read on close") : QString());
        tipTexts << text;
        // The address is kept and not the value, so a test can tell whether the queue passes the
        // interface settings' own flag word or a copy of it.
        tipFlagsSeen = flags;
    }
    void showStartupTips() override { calls << QStringLiteral("startupTips"); }
    void checkFileChangedOnDisk(uint32_t f) override { calls << QStringLiteral("fileTime %1").arg(f); }
    void maximizeWebBrowserPanel() override { calls << QStringLiteral("browser.max"); }
    void refreshLinksTabIcon() override { calls << QStringLiteral("links.icon"); }
    void refreshLinksList() override { calls << QStringLiteral("links.list"); }
    void updateLinkCheckButtons() override { calls << QStringLiteral("links.buttons"); }

    QSet<Target> targets;
    QStringList calls;
    QStringList tipTexts;
    uint32_t *tipFlagsSeen = nullptr;
    bool wizardExists = false;
    bool wizardRunning = false;
    // Zero counts as opened. The tests use -3 for a list that fails to open.
    int openListResult = 0;
    // Runs inside showEditorOptions when set; empty means that the dialog closes at once.
    std::function<void()> duringDialog;
};

// The held list is handed out by reference, so entries that a pass moves land directly in held and
// can be read there afterwards. It holds by default; a test sets holding to false to look at
// another condition alone.
class FakeHolder : public CommandQueueHolder {
public:
    bool holdsQueue() const override { return holding; }
    StringArrayStoreW &heldCommands() override { return held; }
    bool holding = true;
    StringArrayStoreW held;
};

QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    list.copyToStringArray(out);
    return out;
}

// Fixed replacements for the choice between the two browser tips: with both tips switched on, 0
// leads to the one with bit 0x40 and 1 to the one with bit 0x100.
int firstTip() { return 0; }
int secondTip() { return 1; }

// Gives each test a fresh program object, two recording ports and a queue that has been run once.
// A typical test passes entries to run(), which makes one pass and returns the port's calls, then
// looks at runFlags and at what is left in the queue.
class CommandQueueTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        m_program = std::make_unique<prgclass>(&prg);
        vol().setMainWindowPort(&m_status);
        setCommandQueuePort(&m_port);
        // Progress starts from 0 in every test.
        run({QStringLiteral("-LinkCheckMessage 101")});
        // Drops what the pass above recorded, so a test that reads the recordings without run()
        // sees the effects of its own entries alone.
        m_port.calls.clear();
        m_status.status.clear();
    }
    void TearDown() override
    {
        // The queue port and the tip choice are set through free functions and not on the program
        // object, so they have to be taken back here: the port is a member of this fixture and
        // would dangle, and a fixed choice would carry over into the next test.
        setCommandQueuePort(nullptr);
        setTipChoiceForTests(nullptr);
        m_program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }

    volatileclass &vol() { return *m_program->vol; }
    void queue(const QStringList &entries)
    {
        for (const QString &entry : entries)
            vol().queueCommand(entry);
    }
    // Queues the entries and runs one pass; returns the port's calls.
    QStringList run(const QStringList &entries)
    {
        // The calls start from nothing, but the queue and the status lines do not. Entries left by
        // an earlier pass run ahead of the new ones, and run({}) runs just those.
        m_port.calls.clear();
        queue(entries);
        processCommandQueue();
        return m_port.calls;
    }
    // What a relative name is expected to become: the queue puts the current folder in front, so
    // "page.html" is recorded with its full path.
    QString cwd(const QString &name) const { return QDir::currentPath() + QLatin1Char('/') + name; }
    QStringList logLines() const
    {
        // Reads the log back from disk, so a test must set the debug log bit before its pass.
        // Blank lines are skipped and cannot upset the comparison.
        return QString::fromUtf8(readFile(m_program->global.getTempDebugLogPath().toQString()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    StatusRecorder m_status;
    FakeQueuePort m_port;
    std::unique_ptr<prgclass> m_program;
};

TEST(CommandLineWords, ReadsWordsAsTakingThemOffTheFrontDoes)
{
    const char16_t *lines[] = {
        u"", u"   ", u"a b\tc", u"  \"a b\"  \"c d\" e", u"x\"a b\"y z", u"\"unclosed tail", u"\"tab\tinside\" q",
        u"it's a.html", u"\"\" next",
    };
    for (const char16_t *line : lines) {
        StrStoreW rest(line);
        // A second copy, because takeFirstWord shortens rest with each word, while the reader's
        // view needs a text that stays as it was.
        const StrStoreW text(line);
        CommandLineWords reader(text.view());
        // Ten rounds are more than the words of the longest line, so the loop also compares what
        // both give once the text is used up. The reader must then report its end.
        for (int i = 0; i < 10; ++i) {
            StrStoreW expected;
            expected.takeFirstWord(rest, StrStoreW::kWordQuoted | StrStoreW::kWordUnquote | StrStoreW::kWordLeaveRest);
            EXPECT_EQ(reader.next(), expected.toQString()) << QString::fromUtf16(line).toStdString() << " word " << i;
        }
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST_F(CommandQueueTest, EachCommandReachesItsTarget)
{
    // One entry per row and the exact calls it must cause, in order. Documents are opened with
    // options 16, and the window comes to the front once per entry, not once per name: two quoted
    // names give "front", "open", "open".
    struct Row {
        const char *name;
        QString entry;
        QStringList calls;
    };
    // Switches differ in how they treat case. "-bringtofront" and the full-screen tip work in
    // lower case, but the results tip does not, and its lower-case form falls through to the last
    // resort: a word that matches no command is taken for a file name.
    const QList<Row> rows = {
        {"bring to front", QStringLiteral("-BringToFront"), {QStringLiteral("front")}},
        {"any case", QStringLiteral("-bringtofront"), {QStringLiteral("front")}},
        {"quoted first word", QStringLiteral("\"-BringToFront\""), {QStringLiteral("front")}},
        {"configuration editor", QStringLiteral("-2"), {QStringLiteral("front"), QStringLiteral("configEditor")}},
        {"batch options", QStringLiteral("-3"),
         {QStringLiteral("wizard.show 0"), QStringLiteral("wizard.raise"), QStringLiteral("wizard.options")}},
        {"editor options", QStringLiteral("-4"), {QStringLiteral("front"), QStringLiteral("editorOptions 0")}},
        {"startup tips", QStringLiteral("-ShowStartupTips"), {QStringLiteral("startupTips")}},
        {"file times", QStringLiteral("-CheckForFileTimeChange"), {QStringLiteral("fileTime 100")}},
        {"file-types page", QStringLiteral("-EditorOptionsOpenFileTypesPage"), {QStringLiteral("editorOptions 1")}},
        {"browser panel", QStringLiteral("-MaximizeWebBrowserPanelSPX"), {QStringLiteral("browser.max")}},
        {"results tip", QStringLiteral("-IFACETIPFLAGRESULTSMESSAGETAB"), {QStringLiteral("tip 0x4")}},
        {"full-screen tip any case", QStringLiteral("-ifacetipflagfullscreen"), {QStringLiteral("tip 0x20")}},
        {"case-sensitive tip in lower case is a name", QStringLiteral("-ifacetipflagresultsmessagetab"),
         {QStringLiteral("front"), QStringLiteral("open %1 16").arg(cwd(QStringLiteral("-ifacetipflagresultsmessagetab")))}},
        {"unknown switch is a name", QStringLiteral("-zzz"),
         {QStringLiteral("front"), QStringLiteral("open %1 16").arg(cwd(QStringLiteral("-zzz")))}},
        {"two quoted names with blanks", QStringLiteral("\"/tmp/a b.html\"  \"/tmp/c d.html\""),
         {QStringLiteral("front"), QStringLiteral("open /tmp/a b.html 16"), QStringLiteral("open /tmp/c d.html 16")}},
        {"file URL and web URL", QStringLiteral("file:///tmp/x.html http://example.org/a"),
         {QStringLiteral("front"), QStringLiteral("open /tmp/x.html 16"),
          QStringLiteral("open http://example.org/a 16")}},
        {"relative name", QStringLiteral("page.html"),
         {QStringLiteral("front"), QStringLiteral("open %1 16").arg(cwd(QStringLiteral("page.html")))}},
    };
    for (const Row &row : rows) {
        // The "-3" row leaves the wizard existing, which could change what later rows do.
        m_port.wizardExists = false;
        EXPECT_EQ(run({row.entry}), row.calls) << row.name;
        // An entry is used up by its pass, whether it was a command or a name.
        EXPECT_EQ(vol().commandQueue.count(), 0) << row.name;
    }
}

// Names that are legal on this system but that no word of a command line can
// hold (a double quote, a tab, a line break) still reach the opening whole
// from the program's arguments, alone or among others.
TEST_F(CommandQueueTest, EveryFileNameOfTheArgumentsIsOpenedAsGiven)
{
    // Local names must come through untouched: "/tmp/50%25.html" keeps its percent sign and digits
    // and is not decoded. The web address is the exception, as its double quotes arrive as %22.
    const struct Row {
        QString argument;
        QString opened;
    } rows[] = {
        {u"say \"hi\".html"_qs, cwd(u"say \"hi\".html"_qs)},
        {u"/tmp/a\tb.html"_qs, u"/tmp/a\tb.html"_qs},
        {u"two\nlines.html"_qs, cwd(u"two\nlines.html"_qs)},
        {u"/tmp/100% \"x\" caf\u00e9.html"_qs, u"/tmp/100% \"x\" caf\u00e9.html"_qs},
        {u"my page.html"_qs, cwd(u"my page.html"_qs)},
        {u"/tmp/50%25.html"_qs, u"/tmp/50%25.html"_qs},
        {u"http://example.org/?q=\"x\""_qs, u"http://example.org/?q=%22x%22"_qs},
    };
    QStringList arguments;
    QStringList expected{QStringLiteral("front")};
    for (const Row &row : rows) {
        // joinCommandLine turns the argument into a queue entry, as the program does with its own
        // arguments, and the pass has to get the same name back out of it.
        EXPECT_EQ(run({joinCommandLine({row.argument})}),
                  (QStringList{QStringLiteral("front"), QStringLiteral("open %1 16").arg(row.opened)}))
            << row.argument.toStdString();
        arguments << row.argument;
        expected << QStringLiteral("open %1 16").arg(row.opened);
    }
    // The same names again in one entry: the order is kept, no name swallows its neighbour, and
    // "front" comes once for the whole entry.
    EXPECT_EQ(run({joinCommandLine(arguments)}), expected);
}

TEST_F(CommandQueueTest, ACommandWithoutTargetLogsOneLineAndDoesNothingElse)
{
    // Without this bit there would be no log lines to compare.
    m_program->global.debugFlags |= GlobalConfigClass::kDebugLogOn;
    // The main window stays available on purpose. "-4" normally brings it to the front before the
    // options open, yet no call at all is expected here, so the missing target has to be noticed
    // before the first step. The log line names the command word without its arguments: "-b1", not
    // "-b1 list.lst".
    m_port.targets = {Target::MainWindow};
    EXPECT_EQ(run({QStringLiteral("-4"), QStringLiteral("-ShowStartupTips"), QStringLiteral("-b1 list.lst")}),
              QStringList{});
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("-4: not available in this build"),
                                       QStringLiteral("-ShowStartupTips: not available in this build"),
                                       QStringLiteral("-b1: not available in this build")}));
    EXPECT_FALSE(vol().runFlags & volatileclass::kQuietRun) << "the batch command did nothing";
}

TEST_F(CommandQueueTest, PauseAndQuitEndThePass)
{
    // The pause entry itself is used up and what follows it stays queued. The next pass, started
    // with nothing new, then runs the rest.
    EXPECT_EQ(run({QStringLiteral("-PAUSE"), QStringLiteral("-BringToFront")}), QStringList{});
    EXPECT_EQ(texts(vol().commandQueue), QStringList{QStringLiteral("-BringToFront")});
    EXPECT_EQ(run({}), QStringList{QStringLiteral("front")});

    // Quitting sets two flags, the request and the quiet run, and leaves the document behind it
    // unopened in the queue.
    EXPECT_EQ(run({QStringLiteral("-quitNow"), QStringLiteral("a.html")}), QStringList{});
    EXPECT_TRUE(vol().runFlags & volatileclass::kQuitRequested);
    EXPECT_TRUE(vol().runFlags & volatileclass::kQuietRun);
    EXPECT_EQ(texts(vol().commandQueue), QStringList{QStringLiteral("a.html")});
}

TEST_F(CommandQueueTest, ADocumentNameFromOutsideIsOnlyOpened)
{
    // Three names that could do harm if read as a command line: the first looks like a switch, the
    // second has a blank, the third a double quote. The first is opened as a file in the current
    // folder and does not quit, the second stays in one piece, and the third is not opened at all.
    queueDocumentsToOpen({QStringLiteral("-Quit"), QStringLiteral("/tmp/my page.html"), QStringLiteral("bad\"name")});
    processCommandQueue();
    EXPECT_FALSE(vol().runFlags & volatileclass::kQuitRequested);
    EXPECT_EQ(m_port.calls, (QStringList{QStringLiteral("front"),
                                         QStringLiteral("open %1 16").arg(cwd(QStringLiteral("-Quit"))),
                                         QStringLiteral("open /tmp/my page.html 16")}));
}

TEST_F(CommandQueueTest, BatchRunSelectsToolLoadsAndStarts)
{
    // The digit after "-b" selects the tool: none means 1, 0 keeps the present tool, and 3 or 7
    // set that number. An X after it loads the list without starting. The wizard is shown with 1
    // when a list is named and with 0 when not.
    struct Row {
        const char *name;
        QString entry;
        bool existed;
        bool minimised;
        int toolBefore;
        int toolAfter;
        QStringList calls;
    };
    const QString list = QStringLiteral("/tmp/list.lst");
    const QList<Row> rows = {
        {"-b alone: tool 1, no list", QStringLiteral("-b"), false, false, 4, 1,
         {QStringLiteral("wizard.show 0"), QStringLiteral("wizard.raise"), QStringLiteral("wizard.toolLine")}},
        {"-b0 keeps the tool and starts", QStringLiteral("-b0 \"/tmp/list.lst\""), true, false, 4, 4,
         {QStringLiteral("wizard.show 1"), QStringLiteral("wizard.raise"), QStringLiteral("wizard.toolLine"),
          QStringLiteral("wizard.open ") + list, QStringLiteral("wizard.start")}},
        {"-b3x loads without starting", QStringLiteral("-b3X ") + list, false, false, 1, 3,
         {QStringLiteral("wizard.show 1"), QStringLiteral("wizard.raise"), QStringLiteral("wizard.toolLine"),
          QStringLiteral("wizard.open ") + list}},
        {"minimised new wizard is not raised", QStringLiteral("-b7"), false, true, 1, 7,
         {QStringLiteral("wizard.show 0"), QStringLiteral("wizard.toolLine")}},
        {"minimised existing wizard is raised", QStringLiteral("-b7"), true, true, 1, 7,
         {QStringLiteral("wizard.show 0"), QStringLiteral("wizard.raise"), QStringLiteral("wizard.toolLine")}},
    };
    for (const Row &row : rows) {
        m_port.wizardExists = row.existed;
        // Assigns the whole word, not one bit, so the quiet-run flag left by the row before cannot
        // satisfy the check below.
        vol().runFlags = row.minimised ? volatileclass::kStartMinimised : 0;
        // Set before the pass so that "-b0" has something to keep: the tool is 4 before and after,
        // while "-b" alone turns 4 into 1.
        m_program->batch->toolType = row.toolBefore;
        EXPECT_EQ(run({row.entry}), row.calls) << row.name;
        EXPECT_EQ(m_program->batch->toolType, row.toolAfter) << row.name;
        EXPECT_TRUE(vol().runFlags & volatileclass::kQuietRun) << row.name;
    }

    // A started run ends the pass; a list that fails to open does not.
    m_port.wizardExists = true;
    run({QStringLiteral("-b1 ") + list, QStringLiteral("-BringToFront")});
    EXPECT_EQ(texts(vol().commandQueue), QStringList{QStringLiteral("-BringToFront")});
    m_port.openListResult = -3;
    // The "-BringToFront" left by the started run is still queued and runs ahead of the batch
    // entry. That is why just the last call is checked: it comes from the entry after the failed
    // list.
    EXPECT_EQ(run({QStringLiteral("-b1 ") + list, QStringLiteral("-BringToFront")}).last(), QStringLiteral("front"));
}

// "-b1 list -Quit" from a script: what follows the list file is not lost
// with the entry, but waits for the run's end and then ends the program.
TEST_F(CommandQueueTest, WordsAfterTheBatchListComeAfterTheRun)
{
    const QString list = QStringLiteral("/tmp/list.lst");
    m_port.wizardExists = true;
    // The rest of the batch entry goes back to the head of the queue, ahead of entries that were
    // behind it, so "-Quit" still comes before "-BringToFront".
    run({QStringLiteral("-b1 ") + list + QStringLiteral(" -Quit"), QStringLiteral("-BringToFront")});
    EXPECT_EQ(texts(vol().commandQueue), (QStringList{QStringLiteral("-Quit"), QStringLiteral("-BringToFront")}));
    EXPECT_FALSE(vol().runFlags & volatileclass::kQuitRequested) << "not while the run goes on";

    // A list that does not open leaves nothing to wait for: the quit comes
    // at once.
    vol().commandQueue.clear();
    m_port.openListResult = -3;
    run({QStringLiteral("-b1 \"") + list + QStringLiteral("\"  -Quit")});
    EXPECT_TRUE(vol().runFlags & volatileclass::kQuitRequested);

    // "-b1 -Quit" names no list: the quit is not taken for one.
    vol().commandQueue.clear();
    // The step above has set the quit flag; left in place, it would make the last check pass by
    // itself.
    vol().runFlags = 0;
    // Opening succeeds again, so a "-Quit" wrongly taken for a list would show up as a
    // "wizard.open" call.
    m_port.openListResult = 0;
    const QStringList calls = run({QStringLiteral("-b1 -Quit")});
    EXPECT_FALSE(calls.join(u' ').contains(QStringLiteral("wizard.open"))) << calls.join(u' ').toStdString();
    EXPECT_TRUE(vol().runFlags & volatileclass::kQuitRequested);
}

TEST_F(CommandQueueTest, LinkCheckProgressShowsStatusAndRefreshesOnLargeSteps)
{
    // The rows build on each other. The icon is refreshed once progress has moved 25 points since
    // the last refresh, not since the last message: after 30, the value 54 is 24 points on and
    // does nothing, and 55 is 25 points on and refreshes. 101 means completed and starts again
    // from 0, so the 20 after it is too small a step.
    struct Row {
        const char *value;
        QStringList calls;
        QString status;
    };
    const QList<Row> rows = {
        {"10", {}, QStringLiteral("Checking links... 10%")},
        {"30", {QStringLiteral("links.icon")}, QStringLiteral("Checking links... 30%")},
        {"54", {}, QStringLiteral("Checking links... 54%")},
        {"55", {QStringLiteral("links.icon")}, QStringLiteral("Checking links... 55%")},
        {"101", {QStringLiteral("links.icon"), QStringLiteral("links.list"), QStringLiteral("links.buttons")},
         QStringLiteral("Checking links... completed.")},
        {"20", {}, QStringLiteral("Checking links... 20%")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        [&] { // a failed ASSERT ends this row only
            // run() clears the calls but not the status lines, and the size check below counts
            // this row's line alone.
            m_status.status.clear();
            EXPECT_EQ(run({QStringLiteral("-LinkCheckMessage ") + QLatin1String(row.value)}), row.calls) << row.value;
            ASSERT_EQ(m_status.status.size(), 1) << row.value;
            EXPECT_EQ(m_status.status[0].first, row.status) << row.value;
            EXPECT_EQ(m_status.status[0].second, QColor(Qt::darkGreen)) << row.value;
        }();
    }
}

TEST_F(CommandQueueTest, BrowserAndPhpTipsFollowTheirFlagsAndTheChoice)
{
    struct Row {
        const char *name;
        QString entry;
        uint32_t tipFlags;
        int (*choice)();
        QStringList calls;
    };
    // Has each tip bit used below switched on; a row takes one out to show that tip as turned off.
    const uint32_t all = 0x3FFFFFFF;
    // The choice counts just while the modes tip, bit 0x40, is still on. Once it is off, the
    // docking tip comes even though the choice returns 0. The PHP tip has no alternative, so with
    // bit 0x4000 off nothing is shown.
    const QList<Row> rows = {
        {"modes tip", QStringLiteral("-IFACETIPFLAGINTEGRATEDBROWSER"), all, firstTip,
         {QStringLiteral("tip 0x40, read on close")}},
        {"docking tip by choice", QStringLiteral("-IFACETIPFLAGINTEGRATEDBROWSER"), all, secondTip,
         {QStringLiteral("tip 0x100, read on close")}},
        {"docking tip once modes is off", QStringLiteral("-IFACETIPFLAGINTEGRATEDBROWSER"), all & ~0x40u, firstTip,
         {QStringLiteral("tip 0x100, read on close")}},
        {"php tip", QStringLiteral("-IFACETIPFLAGPHPSYNTAXCHECK"), all, firstTip, {QStringLiteral("tip 0x4000")}},
        {"php tip off", QStringLiteral("-IFACETIPFLAGPHPSYNTAXCHECK"), all & ~0x4000u, firstTip, {}},
    };
    for (const Row &row : rows) {
        m_program->ifc->tipFlags = row.tipFlags;
        setTipChoiceForTests(row.choice);
        EXPECT_EQ(run({row.entry}), row.calls) << row.name;
    }
    // The port must get the settings' own word, since a tip that is turned off through a copy
    // would come back.
    EXPECT_EQ(m_port.tipFlagsSeen, &m_program->ifc->tipFlags);
    run({QStringLiteral("-IFACETIPFLAGRESULTSMESSAGETAB")});
    EXPECT_TRUE(m_port.tipTexts.last().startsWith(QStringLiteral("The 'Main' tab (in the Results Window)")));
}

TEST_F(CommandQueueTest, UpdateQuestionRunsTheCheckOnYesAndClearsTheSuggestion)
{
    qxtest::RecordingResponder boxes;
    // A server address that refuses at once; the check is freed below.
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(QStringView(qx::core::update::kSettingsKey), true));
    reg.writeString(QStringView(qx::core::update::kServerValue), u"https://127.0.0.1:1"_qs);
    reg.closeKey();
    for (const int32_t answer : {JyxID::kYes, JyxID::kNo}) {
        // Set again in each round, because the pass clears it after either answer.
        vol().runFlags |= volatileclass::kSuggestUpdateCheck;
        // The answer has to be in place before the pass, which asks the question while it runs.
        boxes.script(answer);
        run({QStringLiteral("-CheckForUpdates")});
        EXPECT_EQ(updateCheckRunning(), answer == JyxID::kYes);
        if (updateCheckRunning()) {
            // Just the low 16 bits are compared. 96 is 0x60, so the expected value is 0xAE0.
            EXPECT_EQ(m_program->updateCheck->requestFlags & 0xFFFFu, 96u | 0x80u | 0x200u | 0x800u);
        }
        // Ends the check started by Yes. Otherwise it would still be running in the second round,
        // where No is expected to leave none.
        freeUpdateCheckClient();
        EXPECT_FALSE(vol().runFlags & volatileclass::kSuggestUpdateCheck);
    }
    // One box per answer, so neither round asked twice or skipped the question.
    ASSERT_EQ(boxes.count(), 2);
    const BoxDescription box = boxes.last();
    EXPECT_EQ(box.title, QStringLiteral("PYX Quillox: Check For Updates?"));
    EXPECT_EQ(box.instruction, QStringLiteral("Check for updates?"));
    EXPECT_TRUE(box.content.startsWith(
        QStringLiteral("We recommend that you check for an update to PYX Quillox Professional v17.04. An Internet")));
    EXPECT_EQ(box.icon, BoxIcon::Question);
    EXPECT_TRUE(box.footer.startsWith(QStringLiteral("If you don't want to be asked this again")));
}

TEST_F(CommandQueueTest, ANestedPassTakesTheRemainingEntries)
{
    QStringList nested;
    m_port.duringDialog = [&] {
        m_port.duringDialog = nullptr;
        vol().queueCommand(QStringLiteral("-ShowStartupTips")); // arrives while the dialog is open
        processCommandQueue();                                  // the dialog's own loop runs a pass
        // Copied at the end of the inner pass. If the outer pass did anything afterwards, its list
        // would be longer than this one.
        nested = m_port.calls;
    };
    // "-4" is taken off the queue before its dialog opens, so the inner pass does not run it
    // again. It finds "-BringToFront" and then the tips entry added during the dialog, and runs
    // both in that order.
    const QStringList calls = run({QStringLiteral("-4"), QStringLiteral("-BringToFront")});
    EXPECT_EQ(nested, (QStringList{QStringLiteral("front"), QStringLiteral("editorOptions 0"), QStringLiteral("front"),
                                   QStringLiteral("startupTips")}));
    EXPECT_EQ(calls, nested) << "the outer pass found nothing left";
    EXPECT_EQ(vol().commandQueue.count(), 0);
}

TEST_F(CommandQueueTest, AnotherThreadHoldingTheLockLeavesTheQueueAlone)
{
    queue({QStringLiteral("-BringToFront")});
    // The first promise tells the test that the lock is really held, the second tells the thread
    // to let go. Without the first, the pass below could run before the thread got the lock.
    std::promise<void> locked, release;
    std::thread other([&] {
        m_program->commandQueueLock->lock();
        locked.set_value();
        release.get_future().wait();
        m_program->commandQueueLock->unlock();
    });
    locked.get_future().wait();
    // The pass must return at once instead of waiting for the lock: release is set further down,
    // so a pass that waited would hang the test.
    processCommandQueue();
    EXPECT_TRUE(m_port.calls.isEmpty());
    EXPECT_EQ(vol().commandQueue.count(), 1);
    release.set_value();
    other.join();
    processCommandQueue();
    EXPECT_EQ(m_port.calls, QStringList{QStringLiteral("front")});
}

TEST_F(CommandQueueTest, TheBatchWizardHoldsEntriesWhileItRunsAJob)
{
    FakeHolder holder;
    // Not holding, so the running job alone has to stop the pass.
    holder.holding = false;
    vol().setQueueHolder(&holder);

    m_port.wizardExists = true;
    m_port.wizardRunning = true;
    EXPECT_EQ(run({QStringLiteral("-BringToFront")}), QStringList{}) << "nothing runs during a job";
    // During a job the entry stays in the queue itself and is not moved to the held list.
    EXPECT_EQ(vol().commandQueue.count(), 1);

    // Held but no job: entries move to the held list once each (with case).
    m_port.wizardRunning = false;
    holder.holding = true;
    // Already held before the pass, so the queued "a.html" must not be added a second time.
    // "A.html" differs in case and counts as another entry.
    holder.held.addStringEx2(u"a.html", nullptr, StringArrayStoreW::kAtEnd);
    StrStoreW a(QStringLiteral("a.html")), b(QStringLiteral("A.html"));
    vol().commandQueue.addStringEx2(&a, nullptr, StringArrayStoreW::kAtEnd);
    vol().commandQueue.addStringEx2(&b, nullptr, StringArrayStoreW::kAtEnd);
    processCommandQueue();
    EXPECT_TRUE(m_port.calls.isEmpty());
    EXPECT_EQ(vol().commandQueue.count(), 0);
    EXPECT_EQ(texts(holder.held),
              (QStringList{QStringLiteral("a.html"), QStringLiteral("-BringToFront"), QStringLiteral("A.html")}));
    // The holder lives on this test's stack, while the program object lasts until TearDown.
    vol().setQueueHolder(nullptr);
}

// The commands that reach the engine, with the scriptable test engine.
class CommandQueueEngineTest : public qxtest::EngineBindingTest {
protected:
    void TearDown() override
    {
        // The port is a local of the test, so the pointer to it is dropped before the base class
        // takes the program apart. Doing it here also covers a test that an ASSERT ends early.
        setCommandQueuePort(nullptr);
        EngineBindingTest::TearDown();
    }
};

TEST_F(CommandQueueEngineTest, ValidatorOptionsVeoImportAndTheUpdateAnswerReachTheEngine)
{
    qxtest::TestEngine engine = loadTestEngine();
    FakeQueuePort port;
    setCommandQueuePort(&port);
    StatusRecorder status;
    vol().setMainWindowPort(&status);
    // 77 and the 5 below are arbitrary marks, chosen to be recognised as the first two arguments
    // of the recorded PYXOpenValidatorOptions call.
    m_host.windows[EngineHost::kMainForm] = 77;
    vol().engineConfigHandle = 5;

    vol().queueCommand(QStringLiteral("-1"));
    vol().queueCommand(QStringLiteral("-veofile \"/tmp/my options.veo\""));
    // Scripted ahead of the pass, as the update question is asked while the third entry runs.
    m_boxes.script(JyxID::kNo);
    vol().queueCommand(QStringLiteral("-CheckForUpdates"));
    processCommandQueue();

    EXPECT_EQ(port.calls, QStringList{QStringLiteral("front")});
    const QStringList calls = engine.calls();
    // Checked with contains, so other engine calls and the order of these are left open. The
    // quotes around the file name belong to the command line: the engine gets the path with its
    // blank as one string.
    EXPECT_TRUE(calls.contains(QStringLiteral("PYXOpenValidatorOptions(77,5,1)"))) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("PYXSetStringW(5,7114,\"/tmp/my options.veo\")")));
    EXPECT_TRUE(calls.contains(QStringLiteral("PYXSetInteger3(16017,16)")));
    ASSERT_FALSE(status.status.isEmpty());
    EXPECT_EQ(status.status[0].first, QStringLiteral("Importing VEO file \"/tmp/my options.veo\"."));
    EXPECT_EQ(status.status[0].second, QColor(Qt::darkBlue));
    EXPECT_TRUE(vol().runFlags & volatileclass::kQuietRun);
    // The recorder is about to go out of scope, but the program object still exists until
    // TearDown.
    vol().setMainWindowPort(nullptr);
}

} // namespace
