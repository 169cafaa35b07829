// The Batch Wizard window's side of a run, with real widgets and the
// scriptable test engine: start (with and without the confirmation), pause,
// resume, stop, the end of a run with the held commands, and the progress
// view's lines, marks, history limit and captions.
#include "batchfixture.h"
#include "buildpaths.h"

#include "batch/jobs/batchjoboutput.h"
#include "batch/run/batchrun.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/windows/tbatchwizardform.h"
#include "core/batchwizclass.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "documents/editor/editdocument.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <dlfcn.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace qxtest {
namespace {

using F = TBatchWizardForm;
using T = BatchWizTargetClass;
using W = BatchWizClass;
using Job = BatchWizardJobClass;

constexpr int kRunWaitMs = 120000;

class MainStandIn : public BatchWizardMainPort {
public:
    QWidget *mainWindow() override { return &window; }
    void reloadWrittenFiles(const QStringList &files) override
    {
        written.append(files);
        queuedWhenWritten = prg->vol->commandQueue.count();
    }
    QWidget window;
    QList<QStringList> written;
    int queuedWhenWritten = -1;
};

class WizardRunTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        W &wizard = *prg->batch;
        wizard.toolType = Job::kJobValidate;
        wizard.flags &= ~(W::kLinkChecking | W::kAutoDeselect | W::kVerbose | W::kAutoOpenReport);
        wizard.flags2 &= ~(W::kMinimumVerbosity | W::kAutoDeleteReportFiles);
        wizard.defaultReportFile.setQString(tempPath(u"report.html"_qs));
        prg->ifc->batchJobConfirmation = 0;
        m_site = tempPath(u"site"_qs);
        QDir().mkpath(m_site);
        // Owned by the main window, as the program makes it.
        m_form = std::make_unique<F>(&m_main, &m_main.window);
        m_form->runState |= F::kNoAddTargetOffer;
    }
    void TearDown() override
    {
        m_form.reset();
        BatchTest::TearDown();
    }

    void loadTestEngine()
    {
        void *module = ::dlopen(QX_TEST_ENGINE_FULL, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(module) << ::dlerror();
        auto reset = reinterpret_cast<void (*)()>(::dlsym(module, "QxTestEngineReset"));
        auto setAnswer = reinterpret_cast<void (*)(const char *, int64_t)>(::dlsym(module, "QxTestEngineSetAnswer"));
        m_engineLog = reinterpret_cast<const char *(*)()>(::dlsym(module, "QxTestEngineLog"));
        reset();
        setAnswer("PYXGetInteger3EZ", 170400);
        ASSERT_TRUE(linkEngine(QString::fromUtf8(QX_TEST_ENGINE_FULL)));
        reset();
    }
    // A site folder of n good pages as a target of the list, or its pages
    // as file targets.
    void addSite(int pages, bool asFolder = true)
    {
        for (int i = 0; i < pages; ++i) {
            QFile file(m_site + QStringLiteral("/p%1.html").arg(i, 2, 10, QChar(u'0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<!DOCTYPE html>\n<html lang=\"en\"><head><title>Good</title></head>\n"
                       "<body><p>Fine.</p></body></html>\n");
            if (!asFolder)
                add(StrStoreW(file.fileName()).getString(), T::kMakeFile);
        }
        if (asFolder)
            add(StrStoreW(m_site).getString(), T::kMakeFolder | T::kMakeWithSubfolders);
    }
    // Serves the event loop until the condition holds or the time is up.
    static bool serveUntil(const std::function<bool()> &done, int ms = kRunWaitMs)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    bool serveToTheEnd()
    {
        return serveUntil([this] { return !m_form->isRunning() && !m_form->action(F::Command::FileStop)->isEnabled(); });
    }
    QStringList progressLines() const
    {
        QStringList lines;
        const EditDocument *doc = m_form->BatchProgressEditDocument;
        for (int i = 0; i < doc->lineCount(); ++i)
            lines << doc->lineText(i);
        return lines;
    }
    bool hasProgressLine(const QString &start) const
    {
        const QStringList lines = progressLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(start); });
    }
    QString statusText() const { return m_form->SpTBXRightAlignSpacerItem1->text(); }
    void clearProgress()
    {
        EditDocument *doc = m_form->BatchProgressEditDocument;
        doc->setReadOnly(false);
        doc->clearLines();
        doc->setReadOnly(true);
    }
    // One hand-over of lines (text, flags) as a run would make it.
    void show(std::initializer_list<std::pair<QString, uint32_t>> lines)
    {
        BatchJobOutput output;
        for (const auto &[text, flags] : lines) {
            ProgressCacheClass &entry = output.nextEntry();
            entry.text.setQString(text);
            entry.level = 1;
            entry.flags = flags;
        }
        m_form->showJobOutput(output);
    }

    MainStandIn m_main;
    std::unique_ptr<F> m_form;
    QString m_site;
    const char *(*m_engineLog)() = nullptr;
};

TEST_F(WizardRunTest, ARunFromTheWindowShowsProgressAndEnablesTheWindowAgain)
{
    loadTestEngine();
    addSite(3);
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    EXPECT_EQ(m_form->WizardPageControl->currentWidget(), m_form->BatchProgressSheet);
    EXPECT_FALSE(m_main.window.isEnabled()) << "the main window is disabled during a run";
    EXPECT_FALSE(m_form->action(F::Command::FileNew)->isEnabled());
    EXPECT_TRUE(m_form->action(F::Command::FileStop)->isEnabled());
    EXPECT_FALSE(m_form->WizardPageControl->isTabEnabled(0));
    m_form->WizardPageControl->setCurrentIndex(0);
    EXPECT_EQ(m_form->WizardPageControl->currentWidget(), m_form->BatchProgressSheet) << "page changes are refused";
    EXPECT_EQ(m_form->GoProcess(nullptr, {}, 0), 1) << "a run cannot be started twice";

    ASSERT_TRUE(serveToTheEnd());
    EXPECT_TRUE(m_main.window.isEnabled());
    EXPECT_TRUE(m_form->action(F::Command::FileNew)->isEnabled());
    EXPECT_TRUE(m_form->WizardPageControl->isTabEnabled(0));
    EXPECT_TRUE(hasProgressLine(u"Processing complete."_qs)) << progressLines().join(u'\n').toStdString();
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    EXPECT_FALSE(m_form->TargetListItems->index(0, TargetListModel::kColumnResults).data().toString().isEmpty())
        << "the Results column shows the run's counts";
}

TEST_F(WizardRunTest, PauseResumeAndStopFromTheWindow)
{
    loadTestEngine();
    addSite(8);
    // With link checking the first page waits for the UI thread, so the
    // pause set right after the start comes before the second page.
    prg->batch->flags |= W::kLinkChecking;
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    m_form->FilePauseProcessingClick();
    EXPECT_EQ(statusText(), u"Pausing..."_qs);
    m_form->FilePauseProcessingClick();
    EXPECT_EQ(statusText(), u"Already paused. Start processing to resume."_qs);
    m_form->updateControls();
    EXPECT_EQ(m_form->PlayBtn->text(), u"Resume"_qs);
    EXPECT_TRUE(m_form->action(F::Command::FileStart)->isEnabled()) << "Start resumes a paused run";
    ASSERT_TRUE(serveUntil([this] { return progressLines().join(u' ').contains(u" paused"_qs); }, 60000))
        << progressLines().join(u'\n').toStdString();

    m_form->FileStartProcessingClick(nullptr);
    EXPECT_TRUE(hasProgressLine(u"Resuming..."_qs));
    EXPECT_EQ(statusText(), u"Resuming..."_qs);
    EXPECT_FALSE(m_form->isPaused());
    m_form->updateControls();
    EXPECT_EQ(m_form->PlayBtn->text(), u"Pause"_qs);

    // Stop answered No changes nothing; Yes while paused clears the pause.
    m_form->FilePauseProcessingClick();
    m_boxes.script(JyxID::kNo);
    m_form->FileStopProcessingClick();
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox Batch Wizard: Stop Processing?"_qs);
    EXPECT_EQ(m_boxes.last().instruction, u"Are you sure you want to stop processing?"_qs);
    EXPECT_FALSE(m_form->runControl() & Job::kRunStop);
    EXPECT_TRUE(m_form->isPaused());
    m_boxes.script(JyxID::kYes);
    m_form->FileStopProcessingClick();
    EXPECT_TRUE(m_form->runControl() & Job::kRunStop);
    EXPECT_FALSE(m_form->runControl() & Job::kRunPaused);
    EXPECT_EQ(statusText(), u"Aborting target list processing... please wait..."_qs);
    ASSERT_TRUE(serveToTheEnd());
    EXPECT_TRUE(hasProgressLine(u"*** Processing aborted due to problem or by user request. ***"_qs));
    // The user's Stop is no error message of the run: the notice is not
    // among those the end counts and repeats.
    EXPECT_FALSE(progressLines().join(u'\n').contains(
        QRegularExpression(u"^\\d+: \\*\\*\\* Processing aborted"_qs, QRegularExpression::MultilineOption)))
        << progressLines().join(u'\n').toStdString();
    EXPECT_TRUE(m_main.window.isEnabled());
}

// The window is a child of the main window, which a run disables: Stop
// from the key and from the toolbar still reach the run, and the window's
// views are not greyed out meanwhile.
TEST_F(WizardRunTest, StopFromTheKeyAndTheToolbarWhileTheMainWindowIsDisabled)
{
    loadTestEngine();
    addSite(8);
    // With link checking the first page waits for the UI thread, so the run
    // is still at its start when Stop comes.
    prg->batch->flags |= W::kLinkChecking;
    m_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get(), 20000));
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"F7", [this] { QTest::keyClick(m_form.get(), Qt::Key_F7); }},
        {"the Stop button",
         [this] {
             QWidget *button = m_form->BatchWizardToolbar->widgetForAction(m_form->action(F::Command::ToolStop));
             ASSERT_TRUE(button);
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    for (const auto &[name, stop] : ways) {
        const qsizetype boxesBefore = m_boxes.count();
        ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0) << name;
        EXPECT_FALSE(m_main.window.isEnabled()) << name;
        EXPECT_TRUE(m_form->isEnabled()) << name << ": the wizard stays enabled";
        EXPECT_TRUE(m_form->LMDBatchProgressEdit->isEnabled()) << name << ": its progress text is not greyed";
        m_boxes.script(JyxID::kYes);
        stop();
        ASSERT_EQ(m_boxes.count(), boxesBefore + 1) << name;
        EXPECT_EQ(m_boxes.last().title, u"PYX Quillox Batch Wizard: Stop Processing?"_qs) << name;
        EXPECT_TRUE(m_form->runControl() & Job::kRunStop) << name;
        ASSERT_TRUE(serveToTheEnd()) << name;
        EXPECT_TRUE(hasProgressLine(u"*** Processing aborted due to problem or by user request. ***"_qs)) << name;
        EXPECT_TRUE(m_main.window.isEnabled()) << name;
    }
}

// The window never waits for the run's important-messages list: lines
// shown while another thread holds it are listed, in order, once it is free.
TEST_F(WizardRunTest, ImportantLinesShownWhileTheListIsBusyAreListedLater)
{
    loadTestEngine();
    addSite(8);
    prg->batch->flags |= W::kLinkChecking;
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    m_form->FilePauseProcessingClick();
    const auto listed = [this] {
        QStringList out;
        m_form->run().withJob([&](Job *job) {
            if (!job)
                return;
            const std::lock_guard lock(job->importantMessages.lock);
            const StringArrayStoreW &list = job->importantMessages.messages;
            for (uint32_t i = 0; i < list.inarray; ++i)
                out << list.items[i]->toQString();
        });
        return out;
    };
    std::recursive_mutex *listLock = nullptr;
    ASSERT_TRUE(serveUntil([&] {
        m_form->run().withJob([&](Job *job) { listLock = job ? &job->importantMessages.lock : nullptr; });
        return listLock != nullptr;
    })) << "the paused run keeps its job";

    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        const std::lock_guard lock(*listLock);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    show({{u"First broken"_qs, Job::kMsgError}, {u"Second broken"_qs, Job::kMsgError}});
    release.set_value();
    holder.join();
    EXPECT_TRUE(hasProgressLine(u"First broken"_qs));
    m_form->progressTimerTick();
    const QStringList after = listed();
    const qsizetype first = after.indexOf(u"First broken"_qs);
    ASSERT_GE(first, 0) << after.join(u'\n').toStdString();
    EXPECT_EQ(after.mid(first, 2), (QStringList{u"First broken"_qs, u"Second broken"_qs}));
    EXPECT_EQ(after.count(u"First broken"_qs), 1);

    m_boxes.script(JyxID::kYes);
    m_form->FileStopProcessingClick();
    ASSERT_TRUE(serveToTheEnd());
}

// Important lines that a user function gave just before the report are
// counted in it and in the end-of-run repeat, also when the window had not
// shown them yet: the run waits until it has.
TEST_F(WizardRunTest, TheReportCountsImportantLinesTheWindowHadNotShownYet)
{
    loadTestEngine();
    addSite(3, false);
    options().functionsFile.setQString(
        writeFile(u"functions.txt"_qs, "function onTargetProcessed() { ProgressMessage('Hook complaint', 2); }\n"));
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    // A busy window: its queue is not served for a while.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(serveToTheEnd());

    // The run's own lines are important too; the three of the hook are
    // repeated with them.
    const QStringList lines = progressLines();
    const QRegularExpression repeatHead(u"^Error messages: \\d+ \\(out of (\\d+) important messages\\)$"_qs);
    QString total;
    for (const QString &line : lines) {
        if (const auto match = repeatHead.match(line); match.hasMatch())
            total = match.captured(1);
    }
    ASSERT_FALSE(total.isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(u"^\\d+: User: Hook complaint$"_qs)).size(), 3)
        << lines.join(u'\n').toStdString();

    QString reports;
    for (const QFileInfo &page : QDir(tempPath(QString())).entryInfoList({u"report*.html"_qs}, QDir::Files)) {
        QFile file(page.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        reports += QString::fromUtf8(file.readAll());
    }
    const QRegularExpression counts(u"Important Messages/Errors From Job Run \\((\\d+)\\)"_qs);
    QStringList found;
    for (auto it = counts.globalMatch(reports); it.hasNext();)
        found << it.next().captured(1);
    ASSERT_FALSE(found.isEmpty()) << "the report names its important messages";
    found.removeDuplicates();
    EXPECT_EQ(found, QStringList{total}) << "the report counts what the repeat counts";
}

TEST_F(WizardRunTest, CommandsQueuedDuringARunWaitUntilItEnds)
{
    loadTestEngine();
    addSite(2);
    prg->batch->flags |= W::kLinkChecking;
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    EXPECT_TRUE(prg->vol->batchWizardHoldsQueue());
    prg->vol->queueCommand(u"-first"_qs);
    prg->vol->queueCommand(u"-second"_qs);
    EXPECT_EQ(prg->vol->commandQueue.count(), 0) << "held by the wizard";
    EXPECT_EQ(m_form->heldCommands().count(), 2);
    ASSERT_TRUE(serveToTheEnd());
    ASSERT_EQ(prg->vol->commandQueue.count(), 2);
    EXPECT_EQ(prg->vol->commandQueue.item(0)->toQString(), u"-first"_qs);
    EXPECT_EQ(prg->vol->commandQueue.item(1)->toQString(), u"-second"_qs);
    EXPECT_EQ(m_form->heldCommands().count(), 0);
    EXPECT_FALSE(prg->vol->batchWizardHoldsQueue());
}

// The report pages a run wrote go to the editor once the run has ended,
// every one of them and nothing else, before the commands held during the
// run come back: their check of the open files would ask about them.
TEST_F(WizardRunTest, TheReportPagesItWroteGoToTheEditorBeforeTheHeldCommands)
{
    loadTestEngine();
    addSite(2);
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    prg->vol->queueCommand(u"-CheckForFileTimeChange"_qs);
    ASSERT_TRUE(serveToTheEnd());
    ASSERT_EQ(m_main.written.size(), 1);
    QStringList pages = m_main.written[0];
    QStringList onDisk;
    for (const QFileInfo &file : QDir(tempDir()).entryInfoList({u"report*.html"_qs}, QDir::Files))
        onDisk.append(file.absoluteFilePath());
    pages.sort();
    onDisk.sort();
    EXPECT_GE(onDisk.size(), 2) << "the summary page and the pages it links to";
    EXPECT_EQ(pages, onDisk);
    EXPECT_EQ(m_main.queuedWhenWritten, 0) << "the held check comes after";
    EXPECT_EQ(prg->vol->commandQueue.count(), 1);
}

// A run hands the window work it need not wait for (the last report's
// name as it starts): the call returns at once, and the work runs on the
// window's thread in turn with the calls that are waited for.
TEST_F(WizardRunTest, WorkHandedOverWithoutWaitingRunsOnTheWindowsThreadInTurn)
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    const auto note = [&](int n) {
        order.push_back(n);
        threads.push_back(std::this_thread::get_id());
    };
    const auto ready = [](const std::future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    auto handed = std::async(std::launch::async, [&] { m_form->post([&] { note(1); }); });
    EXPECT_EQ(handed.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the call waited for the window";
    EXPECT_TRUE(order.empty());

    auto worker = std::async(std::launch::async, [&] {
        m_form->post([&] { note(2); });
        m_form->synchronize([&] { note(3); });
    });
    ASSERT_TRUE(serveUntil([&] { return ready(handed) && ready(worker); }, 30000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (const std::thread::id id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

// The finished report is handed to the desktop, unless the program ends
// after the run ("-Quit" waiting, as from a script): then no browser starts.
TEST_F(WizardRunTest, TheReportIsOpenedUnlessTheProgramEndsAfterTheRun)
{
    loadTestEngine();
    addSite(2);
    prg->batch->flags |= W::kAutoOpenReport;
    const auto opened = [this] { return QString::fromUtf8(m_engineLog()).count(u"PYXDisplayHelpW("_qs); };

    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    prg->vol->queueCommand(u"-Quit"_qs);
    ASSERT_TRUE(serveToTheEnd());
    EXPECT_EQ(opened(), 0) << m_engineLog();
    EXPECT_EQ(prg->vol->commandQueue.count(), 1) << "the quit is still to come";

    prg->vol->commandQueue.clear();
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    ASSERT_TRUE(serveToTheEnd());
    EXPECT_EQ(opened(), 1) << m_engineLog();
}

TEST_F(WizardRunTest, ConfirmationOnlyForTheStartCommands)
{
    loadTestEngine();
    addSite(1);
    prg->ifc->batchJobConfirmation = 1;
    prg->batch->flags |= W::kMultiplePageReport;
    // From the program (no sender): no dialog, even with the option.
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    EXPECT_EQ(m_boxes.count(), 0);
    ASSERT_TRUE(serveToTheEnd());

    // From Start Processing: the dialog; closing it starts nothing, and its
    // unchecked box turns the option off.
    m_boxes.script(RecordingResponder::kEscape, false);
    EXPECT_EQ(m_form->GoProcess(m_form->action(F::Command::FileStart), {}, 0), 1);
    ASSERT_EQ(m_boxes.count(), 1);
    const BoxDescription box = m_boxes.last();
    EXPECT_EQ(box.title, u"Quillox: Confirm Job"_qs);
    EXPECT_EQ(box.instruction, u"Please confirm this job."_qs);
    EXPECT_EQ(box.verificationText, u"S&how this dialog"_qs);
    EXPECT_TRUE(box.verificationChecked);
    EXPECT_EQ(box.content, u"Job: Validate (Errors and warnings only)\nLink checking: Disabled\n"
                           u"Report format: HTML, multi-page"_qs);
    ASSERT_GE(box.buttons.size(), 4);
    EXPECT_EQ(box.buttons[0].caption, u"&Start processing now"_qs);
    EXPECT_FALSE(m_form->isRunning());
    EXPECT_EQ(prg->ifc->batchJobConfirmation, 0u);

    // With the option off only Shift brings the dialog: Start runs at once.
    EXPECT_EQ(m_form->GoProcess(m_form->action(F::Command::FileStart), {}, 0), 0);
    EXPECT_EQ(m_boxes.count(), 1);
    ASSERT_TRUE(serveToTheEnd());
}

TEST_F(WizardRunTest, ProgressLinesReplaceMarkAndPrefix)
{
    clearProgress();
    show({{u"Checking links: 10% complete"_qs, Job::kMsgProgress}, {u""_qs, 1}});
    show({{u"Checking links: 20% Complete"_qs, Job::kMsgProgress}});
    EXPECT_EQ(progressLines(), (QStringList{u"Checking links: 20% Complete"_qs, u""_qs}))
        << "the last non-empty line is replaced";
    show({{u"Other"_qs, 1}, {u"30% complete"_qs, Job::kMsgProgress}});
    EXPECT_EQ(progressLines().mid(2), (QStringList{u"Other"_qs, u"30% complete"_qs}));

    show({{u"Broken"_qs, Job::kMsgError}, {u"Note"_qs, Job::kMsgSecondMarker}, {u"hello"_qs, Job::kMsgUser},
          {u"hidden"_qs, Job::kMsgSuppressed}, {u"In the bar"_qs, Job::kMsgStatusBar}});
    const QStringList lines = progressLines();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.mid(4), (QStringList{u"Broken"_qs, u"Note"_qs, u"User: hello"_qs, u"In the bar"_qs}));
    EXPECT_EQ(statusText(), u"In the bar"_qs);
    const F::LineAttributes error = m_form->progressLineAttributes(4);
    EXPECT_EQ(error.kind, 1);
    EXPECT_EQ(error.background, 0x000080u) << "maroon";
    EXPECT_EQ(error.text, 0xFFFFFFu);
    const F::LineAttributes note = m_form->progressLineAttributes(5);
    EXPECT_EQ(note.kind, 3);
    EXPECT_EQ(note.background, 0x800000u) << "navy";
    EXPECT_EQ(m_form->progressLineAttributes(6).kind, 0);
    EXPECT_TRUE(m_form->BatchProgressEditDocument->isReadOnly());

    // A replacing line amid added ones, in one hand-over: order and marks
    // as line by line.
    show({{u"Tail"_qs, 1}, {u"60% complete"_qs, 1}, {u"70% complete"_qs, Job::kMsgProgress},
          {u"Bad"_qs, Job::kMsgError}, {u"After"_qs, 1}});
    EXPECT_EQ(progressLines().mid(8), (QStringList{u"Tail"_qs, u"70% complete"_qs, u"Bad"_qs, u"After"_qs}));
    EXPECT_EQ(m_form->progressLineAttributes(10).kind, 1);
    EXPECT_EQ(m_form->progressLineAttributes(11).kind, 0);
}

TEST_F(WizardRunTest, HistoryKeepsTenThousandLinesAndSaysSo)
{
    clearProgress();
    BatchJobOutput output;
    for (int i = 0; i < 11001; ++i) {
        ProgressCacheClass &entry = output.nextEntry();
        entry.text.setQString(QStringLiteral("line %1").arg(i));
        entry.level = 1;
        entry.flags = i == 10999 ? Job::kMsgError : 1;
    }
    m_form->showJobOutput(output);
    const QStringList lines = progressLines();
    ASSERT_EQ(lines.size(), 10002);
    EXPECT_EQ(lines.first(), u"line 1000"_qs);
    EXPECT_EQ(lines[10000], u"line 11000"_qs);
    EXPECT_EQ(lines.last(), u"Deleted first 1000 lines of progress history."_qs);
    EXPECT_EQ(m_form->progressLineAttributes(9999).kind, 1) << "marks move with their lines";
}

// While pages are checked the bar and caption follow the targets done:
// 15 + done / targets x 80 for a report, with the counts in the caption.
TEST_F(WizardRunTest, ProgressFollowsTheTargetsDone)
{
    loadTestEngine();
    addSite(8, false);
    // With link checking the first page waits for the UI thread, so the
    // pause comes while the pages are checked.
    prg->batch->flags |= W::kLinkChecking;
    ASSERT_EQ(m_form->GoProcess(nullptr, {}, 0), 0);
    m_form->FilePauseProcessingClick();
    ASSERT_TRUE(serveUntil([this] { return progressLines().join(u' ').contains(u" paused"_qs); }, 60000))
        << progressLines().join(u'\n').toStdString();
    const QRegularExpression counts(u"^Overall: (\\d+)% \\[(\\d+)<>(\\d+)\\]"_qs);
    int lastDone = 0;
    int samples = 0;
    // One look at the caption: the percentage is the targets done of all.
    const auto look = [&] {
        m_form->progressTimerTick();
        const QString caption = m_form->windowTitle();
        const QRegularExpressionMatch m = counts.match(caption);
        if (!m.hasMatch())
            return false;
        const int done = m.captured(2).toInt();
        EXPECT_EQ(m.captured(3).toInt(), 8) << caption.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), int(double(done) / 8 * 80 + 15)) << caption.toStdString();
        EXPECT_EQ(m_form->BatchProgressBar->value(), m.captured(1).toInt()) << caption.toStdString();
        EXPECT_GE(done, lastDone) << caption.toStdString();
        lastDone = done;
        ++samples;
        return true;
    };
    ASSERT_TRUE(look()) << "paused while checking: " << m_form->windowTitle().toStdString();

    m_form->FileStartProcessingClick(nullptr);
    ASSERT_TRUE(serveUntil([&] {
        look();
        return !m_form->isRunning() && !m_form->action(F::Command::FileStop)->isEnabled();
    }));
    EXPECT_GE(samples, 1);
    EXPECT_TRUE(hasProgressLine(u"Processing complete."_qs));
}

TEST_F(WizardRunTest, ProgressValueAndCaption)
{
    m_form->setProgress(40, F::kProgressSet);
    EXPECT_EQ(m_form->BatchProgressBar->value(), 40);
    EXPECT_EQ(m_form->windowTitle(), u"Overall: 40% Complete"_qs);
    m_form->setProgress(15, F::kProgressAdd);
    EXPECT_EQ(m_form->windowTitle(), u"Overall: 55% Complete"_qs);
    m_form->setProgress(-1, 0);
    EXPECT_EQ(m_form->BatchProgressBar->value(), 55) << "a negative value leaves the bar";
    m_form->setProgress(0, F::kProgressFull);
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    m_form->setProgress(70, F::kProgressSet | F::kProgressKeepCaption);
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    EXPECT_EQ(m_form->BatchProgressBar->value(), 70);
    m_form->showStatus(F::kStatusComplete);
    EXPECT_EQ(m_form->BatchProgressBar->value(), 100) << "a finished run's bar is full";
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
}

} // namespace
} // namespace qxtest
