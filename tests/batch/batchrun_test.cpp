// Batch runs from start to end, headless: folder targets expanded with
// their exclusions, the phases with the scriptable test engine and with the
// real engine (one end-to-end run that writes the report), the pre-run
// check of the report file, stop, pause and resume mid-run, and a folder
// holding a FIFO, link cycles, links out of the folder and a large page.
#include "batchfixture.h"
#include "buildpaths.h"
#include "http_test_server.h"

#include "batch/reports/reportpagefile.h"
#include "batch/run/batchheadlessrun.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/engine/engineentrypoints.h"
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/batchtargetwork.h"
#include "core/engine/engineloader.h"
#include "documents/fileinfoclass.h"
#include "documents/web/webfetch.h"
#include "engine_ids.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <optional>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;
using W = BatchWizClass;
using qxtest::HttpConnection;
using qxtest::HttpRequest;
using qxtest::HttpTestServer;

// Two minutes, the limit given to serveUntilEnd: a run that hangs fails its test instead of
// blocking the whole test program.
constexpr int kRunWaitMs = 120000;

// The tests with the real engine rely on this page giving no errors: b.html must come back with a
// count of 0. It is 98 bytes long, which the size limit test counts on staying below 1000.
const QByteArray kGoodPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Good</title></head>\n"
                             "<body><p>Fine.</p></body></html>\n";
// The b element closes before the i inside it, so the real engine must report at least one error.
// Tests ask only for more than zero, not for an exact number, so they do not hang on the engine's
// wording or rules.
const QByteArray kBadPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Bad</title></head>\n<body>\n"
                            "<p>Unclosed <b>bold <i>x</b></i>\n<blink>old</blink>\n</body></html>\n";

// A test first loads one of the two engines, writes its pages and sets the wizard's options, then
// adds targets and starts the run. Options go in before start, because the run's threads work from
// then on beside the test's thread.
class BatchRunTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        W &wizard = *prg->batch;
        wizard.toolType = BatchWizardJobClass::kJobValidate;
        // These switches start cleared so that each test turns on just what it needs. Link
        // checking matters most: it changes how far a run gets before the test serves it.
        wizard.flags &= ~(W::kLinkChecking | W::kAutoDeselect | W::kVerbose);
        wizard.flags2 &= ~(W::kMinimumVerbosity | W::kAutoDeleteReportFiles);
        // The report lies beside the site folder, not in it, so a run over the folder does not
        // meet its own report among the pages.
        wizard.defaultReportFile.setQString(tempPath(QStringLiteral("report.html")));
        m_site = tempPath(QStringLiteral("site"));
        QDir().mkpath(m_site);
    }

    void TearDown() override
    {
        // The run is destroyed here, while the base fixture is still set up. Left to the member's
        // destructor it would go only after the base's TearDown had finished.
        m_run.reset();
        BatchTest::TearDown();
    }

    // The ASSERT lines need a void function, and a failing one leaves only this helper: the
    // calling test goes on.
    void loadTestEngine()
    {
        // The library is opened here as well as by linkEngine, since the test needs its control
        // functions. Opening the same file twice gives the same loaded module, so an answer set
        // here is seen there too. The handle stays open, which keeps m_log valid.
        void *module = ::dlopen(QX_TEST_ENGINE_FULL, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(module) << ::dlerror();
        auto reset = reinterpret_cast<void (*)()>(::dlsym(module, "QxTestEngineReset"));
        auto setAnswer = reinterpret_cast<void (*)(const char *, int64_t)>(::dlsym(module, "QxTestEngineSetAnswer"));
        m_log = reinterpret_cast<const char *(*)()>(::dlsym(module, "QxTestEngineLog"));
        reset();
        // The answer has to be in place before linkEngine runs, so it is set after the first reset
        // and before the link. The second reset comes only when the link is done.
        setAnswer("PYXGetInteger3EZ", 170400);
        ASSERT_TRUE(linkEngine(QString::fromUtf8(QX_TEST_ENGINE_FULL)));
        reset();
    }
    void loadRealEngine() { ASSERT_TRUE(linkEngine(QString::fromUtf8(QX_ENGINE_LIBRARY))); }

    // A page of the site (folders made).
    QString page(const QString &name, const QByteArray &bytes = kGoodPage)
    {
        const QString path = m_site + u'/' + name;
        // The name may hold folders, as in "sub/deeper.htm", so the parent is made first. A page
        // of the same name is replaced, since WriteOnly empties the file.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        // The bytes are on disk once the function returns, because QFile closes the file when it
        // goes out of scope.
        file.write(bytes);
        return path;
    }
    // The site as a folder target of the wizard's list (with subfolders).
    BatchWizTargetClass *addSite(bool subfolders = true)
    {
        const StrStoreW text(m_site);
        const uint32_t kind = T::kMakeFolder | (subfolders ? T::kMakeWithSubfolders : 0);
        AddTargetResult added = addTarget(nullptr, &list(), &text, kind | kAddNoRow);
        EXPECT_TRUE(added.target);
        return added.target;
    }

    // The new run takes the place of the last one, which is destroyed. A reference from an earlier
    // call must not be used after this.
    BatchHeadlessRun &newRun()
    {
        m_run = std::make_unique<BatchHeadlessRun>();
        return *m_run;
    }
    // Runs the wizard's list to its end.
    BatchHeadlessRun &runList()
    {
        // The test's thread plays the UI thread: serveUntilEnd does the work the run's threads ask
        // of it, so a run that needs such work stands still until it is called. A test that must
        // set something on the run before it starts uses newRun instead.
        BatchHeadlessRun &run = newRun();
        EXPECT_TRUE(run.start());
        EXPECT_TRUE(run.serveUntilEnd(kRunWaitMs)) << "the run did not end";
        return run;
    }
    // The files the run validated (from its "Validating:" lines), sorted,
    // relative to the site.
    QStringList validated(BatchHeadlessRun &run) const
    {
        QStringList out;
        const QString lead = QStringLiteral("Validating: \"");
        for (const QString &line : run.lines()) {
            // The lead is cut off, then the closing quote and three dots (4 characters), then
            // everything up to "/site/". A line ending in /site/sub/deeper.htm"... gives
            // "sub/deeper.htm". A path without "/site/" gives an empty string.
            if (line.startsWith(lead))
                out << line.mid(lead.size()).chopped(4).section(QStringLiteral("/site/"), 1);
        }
        // Sorting takes the order of validation out of the comparison, so expected lists must be
        // written in sorted order. Tests about order read the lines or the outcome themselves.
        out.sort();
        return out;
    }
    static bool hasLine(BatchHeadlessRun &run, const QString &part)
    {
        // The text may stand anywhere in a line: "4 targets validated, " is also part of "14
        // targets validated, ". A test should pass enough of the line to mean just one message.
        for (const QString &line : run.lines()) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

    // Both page and addSite build on this path, so a test that changes it changes where later
    // pages go and what the target is called.
    QString m_site;
    std::unique_ptr<BatchHeadlessRun> m_run;
    // Null until loadTestEngine has run, so only tests with the test engine may call it.
    const char *(*m_log)() = nullptr;
};

// Waits until a line with text arrived (lines come from the run's threads).
class LineWaiter {
public:
    // Called from the run's threads through onLine, while the test's thread may be inside waitFor.
    void seen(const QString &line)
    {
        const std::lock_guard lock(m_lock);
        m_lines << line;
        m_signal.notify_all();
    }
    bool waitFor(const QString &part, int ms)
    {
        std::unique_lock lock(m_lock);
        // The condition searches all lines kept so far, so a line that came before the call is
        // found at once. With 0 ms the call does not wait and just tells whether the line is
        // there.
        return m_signal.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const QString &line : m_lines) {
                if (line.contains(part))
                    return true;
            }
            return false;
        });
    }

private:
    // Guards m_lines, which the run's threads fill and the test's thread reads.
    std::mutex m_lock;
    std::condition_variable m_signal;
    QStringList m_lines;
};

TEST_F(BatchRunTest, AFolderRunWithTheRealEngineWritesTheReportAndCopiesTheCountsBack)
{
    loadRealEngine();
    page(QStringLiteral("good.html"));
    page(QStringLiteral("bad.html"), kBadPage);
    page(QStringLiteral("style.css"), "p { color: red; }\n");
    page(QStringLiteral("sub/deeper.htm"), kBadPage);
    // Neither this file nor the page in the folder with a leading underscore may show up below:
    // six files are written and four are expected.
    page(QStringLiteral("notes.txt"), "not a page\n");
    page(QStringLiteral("_private/hidden.html"));
    BatchWizTargetClass *site = addSite();

    BatchHeadlessRun &run = runList();

    EXPECT_TRUE(run.exceptions.isEmpty()) << run.exceptions.join(u'\n').toStdString();
    EXPECT_EQ(validated(run), (QStringList{"bad.html", "good.html", "style.css", "sub/deeper.htm"}))
        << run.lines().join(u'\n').toStdString();
    EXPECT_TRUE(hasLine(run, QStringLiteral("Finished expanding folders in ")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("4 targets validated, ")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("Processing complete.")));
    // The folder target of the wizard's list holds the sums of its files.
    EXPECT_GT(site->errors, 0);
    // A count of -1 stands for a target without results, so zero or more means that results
    // arrived, whatever number of warnings the engine finds.
    EXPECT_GE(site->warnings, 0);
    const QString report = tempPath(QStringLiteral("report.html"));
    ASSERT_TRUE(QFileInfo::exists(report)) << run.lines().join(u'\n').toStdString();
    // The run must recognise its own report as one, or the next run with the same name would
    // refuse to write. The test with mine.html covers the other side.
    EXPECT_TRUE(ReportPageFile::mayReplace(report));
    EXPECT_GT(QFileInfo(report).size(), 1000);
    const QString text = QString::fromUtf8(readFile(report));
    EXPECT_TRUE(text.contains(QStringLiteral("bad.html"))) << "the report names the page with errors";
    EXPECT_EQ(run.reportsOpened, QStringList{report});
}

TEST_F(BatchRunTest, ExclusionsLeaveFilesAndFoldersOut)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    page(QStringLiteral("b.html"));
    page(QStringLiteral("skip-me.html"));
    page(QStringLiteral("image.png"), "png");
    page(QStringLiteral("report7.html")); // beside the report: a page of an earlier run
    page(QStringLiteral("CVS/c.html"));
    page(QStringLiteral("_drafts/d.html"));
    page(QStringLiteral("sub/e.html"));
    // The report moves into the site here, so that report7.html stands beside it and has its name
    // plus a number. With the fixture's report path it would be a page like the others.
    prg->batch->defaultReportFile.setQString(m_site + QStringLiteral("/report.html"));
    options().excludeStrings.setQString(QStringLiteral("*skip-me*"));
    addSite();

    BatchHeadlessRun &run = runList();

    EXPECT_EQ(validated(run), (QStringList{"a.html", "b.html", "sub/e.html"})) << run.lines().join(u'\n').toStdString();
    EXPECT_TRUE(hasLine(run, QStringLiteral("3 file targets added, 4 excluded.")));
}

TEST_F(BatchRunTest, ExcludeStringsApplyToTheListsOwnTargets)
{
    loadTestEngine();
    for (const QString &name : {QStringLiteral("a.html"), QStringLiteral("old/a.html")}) {
        const StrStoreW text(page(name));
        ASSERT_TRUE(addTarget(nullptr, &list(), &text, T::kMakeFile | kAddNoRow).target);
    }
    // Both files are called a.html, so only a match against the folder part of the path can tell
    // them apart.
    options().excludeStrings.setQString(QStringLiteral("*old*"));

    BatchHeadlessRun &run = runList();

    EXPECT_EQ(validated(run), QStringList{"a.html"}) << run.lines().join(u'\n').toStdString();
}

TEST_F(BatchRunTest, StyleSheetAndScriptFilesAreCheckedAsTheirKind)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    page(QStringLiteral("style.css"), "p { color: red; }\n");
    addSite();
    // A folder takes no scripts: the script is a target of its own.
    const StrStoreW script(page(QStringLiteral("app.js"), "var a = 1;\n"));
    ASSERT_TRUE(addTarget(nullptr, &list(), &script, T::kMakeFile | kAddNoRow).target);

    BatchHeadlessRun &run = runList();

    EXPECT_EQ(validated(run), (QStringList{"a.html", "app.js", "style.css"})) << run.lines().join(u'\n').toStdString();
    const QString log = QString::fromUtf8(m_log());
    // The value is what the engine call for that kind of file must carry as its third argument.
    // One target of each kind is in the run, so each value must occur exactly once.
    const struct {
        const char *kind;
        int value;
    } kinds[] = {{"HTML", 6}, {"style sheet", 10}, {"script", 14}};
    for (const auto &k : kinds) {
        // The first argument may be any number. The closing bracket belongs to the pattern, so the
        // value must match whole: 6 does not match a call that ends in 60.
        const QRegularExpression call(QStringLiteral("PYXSetInteger\\(\\d+,5001,%1\\)").arg(k.value));
        EXPECT_EQ(log.count(call), 1) << k.kind;
    }
}

// On a fresh profile the wizard's default style sheet does not exist yet:
// the first run writes it from the built-in rules and uses it, without an
// error; a style sheet the user has edited is used as it is.
TEST_F(BatchRunTest, TheDefaultStyleSheetIsWrittenOnceFromTheBuiltInRules)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    const QString css = tempPath(QStringLiteral("data/batchreporttemplate.css"));
    prg->batch->defaultCssFile.setQString(css);
    // The copy the report uses lies beside it and takes its name: report.html gets report.css.
    const QString copied = tempPath(QStringLiteral("report.css"));

    BatchHeadlessRun &first = runList();
    // The lines are joined now because the second runList destroys the run that first refers to.
    const QString lines = first.lines().join(u'\n');
    EXPECT_FALSE(lines.contains(QStringLiteral("cannot be accessed"))) << lines.toStdString();
    EXPECT_TRUE(hasLine(first, QStringLiteral("Error messages: 0 "))) << lines.toStdString();
    const QByteArray written = readFile(css);
    EXPECT_TRUE(written.startsWith("body { ")) << written.toStdString();
    EXPECT_TRUE(written.contains("*.errormsgtype { "));
    EXPECT_EQ(readFile(copied), written) << "the report uses it";
    // The link holds the bare file name without a folder, so it works from wherever the two files
    // lie together.
    EXPECT_TRUE(readFile(tempPath(QStringLiteral("report.html")))
                    .contains("<link rel=\"stylesheet\" href=\"report.css\" type=\"text/css\">"));

    // The edit replaces the whole content and is closed before the second run, which must neither
    // write the built-in rules over it nor go on using the old copy beside the report.
    QFile edited(css);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write("body { color: teal; }\n");
    edited.close();
    runList();
    EXPECT_EQ(readFile(css), QByteArray("body { color: teal; }\n"));
    EXPECT_EQ(readFile(copied), QByteArray("body { color: teal; }\n"));
}

// A style sheet the list names is the user's: a missing one stays an error.
TEST_F(BatchRunTest, AMissingStyleSheetOfTheListIsAnError)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    const QString css = tempPath(QStringLiteral("mine/look.css"));
    // This sets the list's own option, not the wizard's default of the test before. Only the
    // default is written when it is missing.
    options().cssFile.setQString(css);

    BatchHeadlessRun &run = runList();
    EXPECT_TRUE(hasLine(run, QStringLiteral("External CSS file \"%1\" cannot be accessed.").arg(css)));
    // The error must not leave a file behind: the missing style sheet is still missing after the
    // run.
    EXPECT_FALSE(QFileInfo::exists(css));
}

TEST_F(BatchRunTest, WithoutSubfoldersOnlyTheFolderItselfIsRead)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    page(QStringLiteral("sub/b.html"));
    // The separator is added after the pages are written and before addSite builds the target from
    // the same path.
    m_site += u'/'; // a trailing separator expands the same way
    addSite(false);

    BatchHeadlessRun &run = runList();

    EXPECT_EQ(validated(run), QStringList{"a.html"});
}

TEST_F(BatchRunTest, AFolderWithAFifoLinkCyclesAndLinksOutIsWalkedOnceAndEnds)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    page(QStringLiteral("sub/b.html"));
    const QString outside = tempPath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QFile out(outside + QStringLiteral("/secret.html"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kGoodPage);
    out.close();
    // The name ends in .html, so only the file's type can rule it out. Opening a FIFO to read
    // waits until somebody writes to it, and nobody does: a run that tried would never end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_site + QStringLiteral("/pipe.html")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(m_site, m_site + QStringLiteral("/sub/loop")));          // a cycle
    // The same folder can be reached by two names. The link "again" comes before "sub" in the
    // alphabet, yet the page must be listed under the real folder's name and not under the link
    // met first.
    ASSERT_TRUE(QFile::link(m_site + QStringLiteral("/sub"), m_site + QStringLiteral("/again"))); // inside: once
    ASSERT_TRUE(QFile::link(outside, m_site + QStringLiteral("/away")));             // out of the folder
    // Links to folders and links to single files are separate cases, so one of each leads out of
    // the site.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.html"), m_site + QStringLiteral("/secret.html")));
    QFile large(m_site + QStringLiteral("/large.html"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(kGoodPage);
    // Growing the file adds zero bytes after the good page. The run has to get through all 50 MB
    // and still list the page as validated.
    ASSERT_TRUE(large.resize(50 * 1024 * 1024)); // a 50 MB page
    large.close();
    const QString locked = m_site + QStringLiteral("/locked");
    // The page is written before the rights are taken away, since nothing could be made in the
    // folder afterwards.
    page(QStringLiteral("locked/x.html"));
    ::chmod(QFile::encodeName(locked).constData(), 0);
    addSite();

    // No ASSERT stands between taking the rights away and giving them back, so a failing check
    // cannot leave a folder that the clean-up is unable to delete.
    BatchHeadlessRun &run = runList();
    ::chmod(QFile::encodeName(locked).constData(), 0700);

    // The folder linked from inside is read once, under its own name.
    QStringList expected{"a.html", "large.html", "sub/b.html"};
    if (::geteuid() == 0)
        expected << "locked/x.html"; // root reads a folder without permissions
    // The page appended for root belongs between "large.html" and "sub/b.html", and validated
    // returns a sorted list.
    expected.sort();
    EXPECT_EQ(validated(run), expected) << run.lines().join(u'\n').toStdString();
    EXPECT_TRUE(hasLine(run, QStringLiteral("Excluding folder target \"%1/again\" because it is a link to the folder "
                                            "\"%1/sub\", checked under that name.")
                                 .arg(m_site)));
    EXPECT_TRUE(hasLine(run, QStringLiteral("Excluding folder target \"%1/sub/loop\" because it is a link to the folder "
                                            "\"%1\", checked under that name.")
                                 .arg(m_site)));
    EXPECT_TRUE(hasLine(run, QStringLiteral("/pipe.html\" because it is not a regular file.")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("/secret.html\" because it is a link out of the folder.")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("/away\" because it is a link out of the folder.")));
    // Permissions do not hold root back, so the message about the unreadable folder is expected
    // from other users only.
    if (::geteuid() != 0) {
        EXPECT_TRUE(hasLine(run, QStringLiteral("Can't read folder target \"") + locked));
    }
    EXPECT_TRUE(hasLine(run, QStringLiteral("Processing complete.")));
}

TEST_F(BatchRunTest, FilesLeftOutAreInTheOutcomeWhateverTheVerbosity)
{
    loadTestEngine();
    const QString outside = tempPath(QStringLiteral("outside"));
    QDir().mkpath(outside + QStringLiteral("/pages"));
    QFile out(outside + QStringLiteral("/pages/a.html"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kGoodPage);
    out.close();
    // Nothing but a FIFO and links out of the folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_site + QStringLiteral("/pipe.html")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/pages/a.html"), m_site + QStringLiteral("/a.html")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/pages"), m_site + QStringLiteral("/pages")));
    // This keeps the exclusion lines out of the log, which is checked below. The outcome then has
    // to be the place where the files are still named.
    prg->batch->flags2 |= W::kMinimumVerbosity;
    addSite();
    BatchHeadlessRun &run = newRun();
    // Set before start, which is why this test cannot use runList: that one starts the run at
    // once.
    run.collectResults = true;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));

    const std::optional<BatchRunOutcome> outcome = run.outcome();
    ASSERT_TRUE(outcome);
    // The list is compared with its order: a.html, pages, pipe.html. That is the order by name,
    // with the folder standing among the files and not in a group of its own.
    EXPECT_EQ(outcome->leftOut,
              (QStringList{u"Excluding file target \""_qs + m_site + u"/a.html\" because it is a link out of the folder."_qs,
                           u"Excluding folder target \""_qs + m_site +
                               u"/pages\" because it is a link out of the folder."_qs,
                           u"Excluding file target \""_qs + m_site + u"/pipe.html\" because it is not a regular file."_qs}));
    EXPECT_FALSE(hasLine(run, QStringLiteral("because it is not a regular file."))) << "minimum verbosity";
    // The folder is not empty, but nothing in it could be checked. That counts as having found no
    // document, and the exit status must not be the one of a success.
    EXPECT_TRUE(outcome->foundNoDocument());
    EXPECT_EQ(outcome->exitStatus(false), 2);
}

TEST_F(BatchRunTest, AReportFileThatIsNotAReportPageStopsTheRunAndStaysAsItWas)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    const QString mine = writeFile(QStringLiteral("mine.html"), "my own notes\n");
    prg->batch->defaultReportFile.setQString(mine);

    BatchHeadlessRun &run = runList();

    // Comparing the bytes shows that the run did not even empty the file. The list of validated
    // pages is empty as well, so the check comes before the first page and not when the report is
    // written.
    EXPECT_EQ(readFile(mine), QByteArray("my own notes\n"));
    EXPECT_TRUE(validated(run).isEmpty());
    EXPECT_TRUE(hasLine(run, QStringLiteral("Cannot write to the report file \"") + mine
                                 + QStringLiteral("\". The file exists and is not a page of an earlier report, so it "
                                                  "is not replaced. Aborting...")));
    EXPECT_TRUE(run.reportsOpened.isEmpty());
}

TEST_F(BatchRunTest, AnHttpReportNameStopsTheRunWithItsReason)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    // The name goes in with the ending .XML and comes back in the message with .html: the ending
    // is changed before the name is refused.
    prg->batch->defaultReportFile.setQString(QStringLiteral("http://example.com/report.XML"));

    BatchHeadlessRun &run = runList();

    EXPECT_TRUE(hasLine(run, QStringLiteral("Cannot write to the report file \"http://example.com/report.html\". The "
                                            "report file must be a file. It cannot be an HTTP link. Aborting...")));
    EXPECT_TRUE(validated(run).isEmpty());
}

// A run that notes each change of the wizard's last report file made
// outside its calls to the UI thread, the thread that reads it.
class LastReportWatch : public BatchHeadlessRun {
public:
    // The starting value is read when the object is made, so the wizard must be set up by then,
    // and a name left from before does not count as a change.
    LastReportWatch() : m_seen(lastReport()) {}
    void synchronize(const std::function<void()> &work) override
    {
        // A difference seen here arose since the last call, so it was made outside of one. After
        // the work the value is read again, so changes made by the work itself are not counted.
        // This needs the base to return only when the work is done.
        noteChangeOutside();
        BatchHeadlessRun::synchronize(work);
        m_seen = lastReport();
    }
    // Public because the test calls it once more after the run: a change made after the last
    // synchronize would otherwise go unseen.
    void noteChangeOutside()
    {
        const QString now = lastReport();
        if (now != m_seen)
            changedOutside << now;
        // The new value becomes the one to compare with, so each change is noted once.
        m_seen = now;
    }
    QStringList changedOutside;

private:
    static QString lastReport() { return prg->batch->lastReportFile.toQString(); }
    QString m_seen;
};

TEST_F(BatchRunTest, TheLastReportFileIsSetOnTheUiThread)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    prg->batch->flags |= W::kAutoOpenReport;
    auto watch = std::make_unique<LastReportWatch>();
    // The reference is taken before the pointer moves into m_run, which knows only the base type
    // and gives no access to changedOutside. In m_run, TearDown destroys the run like the others.
    LastReportWatch &run = *watch;
    m_run = std::move(watch);

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
    run.noteChangeOutside();

    const QString report = tempPath(QStringLiteral("report.html"));
    EXPECT_EQ(run.reportsOpened, QStringList{report});
    EXPECT_EQ(prg->batch->lastReportFile.toQString(), report);
    EXPECT_TRUE(run.changedOutside.isEmpty()) << run.changedOutside.join(u'\n').toStdString();
}

TEST_F(BatchRunTest, TheEngineConfigurationIsLoadedBeforeTheRunsThreadStarts)
{
    // The window loads it on an idle pass: the run's threads must find it
    // loaded, not load it beside the window.
    loadTestEngine();
    // A negative handle means that no configuration is loaded. Were one loaded already, the check
    // after start would prove nothing.
    ASSERT_LT(prg->vol->engineConfigHandle, 0);
    page(QStringLiteral("a.html"));
    addSite();
    BatchHeadlessRun &run = newRun();

    ASSERT_TRUE(run.start());
    // Checked before the test serves the run for the first time, so the loading cannot have waited
    // for a request to the UI thread.
    EXPECT_GE(prg->vol->engineConfigHandle, 0);
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
    EXPECT_EQ(validated(run), QStringList{"a.html"});
}

TEST_F(BatchRunTest, UrlTargetsWithoutADownloaderAreReportedAndNotProcessed)
{
    const BatchDownloaderFactory saved = batchDownloaderFactory();
    batchDownloaderFactory() = nullptr;
    // A guard that puts the factory back when the test ends, also when an ASSERT leaves it early.
    // A shared_ptr calls its deleter even for a null pointer; a unique_ptr would not.
    const std::shared_ptr<void> restore(nullptr, [&saved](void *) { batchDownloaderFactory() = saved; });
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    const StrStoreW url(u"http://127.0.0.1:9/page.html");
    ASSERT_TRUE(addTarget(nullptr, &list(), &url, T::kMakeUrl | kAddNoRow).target);

    BatchHeadlessRun &run = runList();

    EXPECT_EQ(validated(run), QStringList{"a.html"});
    EXPECT_TRUE(hasLine(run, QString::fromUtf16(kNoDownloaderText) + QStringLiteral("http://127.0.0.1:9/page.html\".")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("Processing complete.")));
}

// With link checking on, the first validated page asks the UI thread to
// start the link checker: the run cannot get past it before the test
// serves the run, so a pause or stop set right after the start comes
// before the second page.
TEST_F(BatchRunTest, PauseHoldsTheEngineWorkAndResumeFinishesTheRun)
{
    loadTestEngine();
    for (int i = 0; i < 6; ++i)
        page(QStringLiteral("p%1.html").arg(i));
    addSite();
    prg->batch->flags |= W::kLinkChecking;
    // Declared before the run, so it is destroyed after it: onLine holds a reference to the waiter
    // and is called from the run's threads.
    LineWaiter waiter;
    BatchHeadlessRun run;
    // Set before start, so no line of the run is missed.
    run.onLine = [&](const QString &line, uint32_t) { waiter.seen(line); };
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.control().pause(), BatchRun::PauseAnswer::kPaused);
    EXPECT_EQ(run.control().pause(), BatchRun::PauseAnswer::kAlreadyPaused);
    // This thread must keep serving the run, or the run would never reach the point where it
    // pauses. So it asks without waiting and serves for up to 50 ms in each round, 1200 rounds or
    // one minute at most.
    for (int i = 0; i < 1200 && !waiter.waitFor(QStringLiteral(" paused"), 0); ++i)
        run.serveUntilEnd(50);
    ASSERT_TRUE(waiter.waitFor(QStringLiteral(" paused"), 0)) << run.lines().join(u'\n').toStdString();
    // One page and not zero is allowed: the run may have validated the first page and be held at
    // its request to start the link checker when the pause comes.
    EXPECT_LE(validated(run).size(), 1) << "nothing more is validated while paused";
    EXPECT_TRUE(run.control().isPaused());
    EXPECT_TRUE(run.control().resume());
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
    EXPECT_EQ(validated(run).size(), 6);
    EXPECT_FALSE(hasLine(run, QStringLiteral("*** Processing aborted")));
    EXPECT_EQ(run.linkCheckerStarts, 2) << "once for the first page, once to wait for the checks";
}

TEST_F(BatchRunTest, StopEndsTheRunWithTheAbortNoticeAndKeepsTheListAsItWas)
{
    loadTestEngine();
    for (int i = 0; i < 20; ++i)
        page(QStringLiteral("p%1.html").arg(i, 2, 10, QChar(u'0')));
    BatchWizTargetClass *site = addSite();
    prg->batch->flags |= W::kLinkChecking;
    BatchHeadlessRun run;
    ASSERT_TRUE(run.start());
    // Nothing has been served yet, so the run cannot be past the first page's request for the link
    // checker, and the stop comes before the second of the 20 pages.
    run.control().stop();
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
    EXPECT_LE(validated(run).size(), 1);
    EXPECT_TRUE(hasLine(run, QStringLiteral("*** Processing aborted due to problem or by user request. ***")));
    EXPECT_EQ(site->errors, -1) << "a stopped run copies no results back";
    // The control still answers after the run has ended, and says so instead of pausing anything.
    EXPECT_EQ(run.control().pause(), BatchRun::PauseAnswer::kNotRunning);
}

TEST_F(BatchRunTest, StopDuringTheEnginesWorkOnALargePageEndsTheRun)
{
    loadRealEngine();
    QByteArray big = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>Big</title></head>\n<body>\n";
    const QByteArray row = "<p>Some text <b>bold <i>and</b> badly nested</i> &amp; more.</p>\n";
    // Rows of 65 bytes up to 8 MiB make about 129,000 of them, each with badly nested tags. The
    // engine must be busy long enough for the loop below to catch it at work.
    while (big.size() < 8 * 1024 * 1024)
        big += row;
    big += "</body></html>\n";
    page(QStringLiteral("big.html"), big);
    // Lets go of the 8 MiB in memory, which are on disk by now, before the run starts.
    big = QByteArray();
    addSite();
    BatchHeadlessRun run;
    ASSERT_TRUE(run.start());
    bool inside = false;
    for (int i = 0; i < 2400 && !inside; ++i) {
        // The job may be null, hence the test before the call. Once the engine is seen at work the
        // loop does not serve again, so the stop follows at once. The limit is 2400 rounds of 25
        // ms, one minute.
        run.control().withJob([&](BatchWizardJobClass *job) { inside = job && job->engineJobRunning(); });
        if (!inside)
            run.serveUntilEnd(25);
    }
    ASSERT_TRUE(inside) << "the engine never started on the page";
    run.control().stop();
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
    EXPECT_TRUE(hasLine(run, QStringLiteral("*** Processing aborted")));
    // Breaking off the engine's work is an ordinary end of the run and must not show up as an
    // exception.
    EXPECT_TRUE(run.exceptions.isEmpty()) << run.exceptions.join(u'\n').toStdString();
}

// A page file larger than a fetched page may be is refused by its size:
// the engine never gets it, the run goes on and says why.
TEST_F(BatchRunTest, APageFileLargerThanAPageMayBeIsRefusedUnread)
{
    loadTestEngine();
    // Called before the settings are copied and changed, so nothing that this call sets can
    // replace the limit of 1000 given below.
    batchjob::runFetchSettings();
    const WebFetchSettings saved = webFetchSettings();
    webFetchSettings().maxBodyBytes = 1000;
    page(QStringLiteral("small.html"));
    // The good page has 98 bytes, so big.html has 2098 and is over the limit of 1000, while
    // small.html stays under it. The message must name the 2098.
    page(QStringLiteral("big.html"), kGoodPage + QByteArray(2000, ' '));
    addSite();
    BatchHeadlessRun run;
    run.collectResults = true;
    ASSERT_TRUE(run.start());
    // The result is kept and asserted only after the settings are back, so a run that does not end
    // in time does not leave the small limit to later tests.
    const bool ended = run.serveUntilEnd(kRunWaitMs);
    webFetchSettings() = saved;
    ASSERT_TRUE(ended);

    const std::optional<BatchRunOutcome> outcome = run.outcome();
    ASSERT_TRUE(outcome);
    // Keyed by name, so that the comparison does not depend on the order of the results.
    std::map<QString, bool> checked;
    for (const BatchDocumentResult &d : outcome->results)
        checked[d.name.section(QStringLiteral("/site/"), 1)] = d.checked;
    EXPECT_EQ(checked, (std::map<QString, bool>{{u"big.html"_qs, false}, {u"small.html"_qs, true}}));
    EXPECT_EQ(outcome->notChecked, 1);
    EXPECT_TRUE(hasLine(run, QStringLiteral("The file is too large to check: %1 bytes, more than the 1000 a page may have")
                                 .arg(kGoodPage.size() + 2000)))
        << run.lines().join(u'\n').toStdString();
    const QString log = QString::fromUtf8(m_log());
    EXPECT_TRUE(log.contains(QStringLiteral("small.html")));
    EXPECT_FALSE(log.contains(QStringLiteral("big.html"))) << "the engine never named it";
}

TEST_F(BatchRunTest, UserFunctionsSeeThePhasesAndAskForDocumentsToOpen)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    // Four entries, but only two are names to open: the number 5 and the empty string must be
    // passed over without stopping at them.
    const QString functions = writeFile(QStringLiteral("functions.txt"),
                                        "function onBeforeMainStart() { $list[0] = 'one.html'; $list[1] = 5; $list[2] = ''; "
                                        "$list[3] = 'two words.html'; $_JOB.openineditor = $list; }\n");
    options().functionsFile.setQString(functions);
    prg->batch->flags |= W::kVerbose;

    BatchHeadlessRun &run = runList();

    EXPECT_EQ(run.openedInEditor, (QStringList{"one.html", "two words.html"})) << run.lines().join(u'\n').toStdString();
    // The first number counts the files opened, the second all entries of the array. The 5 and the
    // empty string are skipped, so the entry at index 3 is the second file opened: "#2 of 4".
    EXPECT_TRUE(hasLine(run, QStringLiteral("Opening in editor (#2 of 4): \"two words.html\"")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("Executing user function onBeforeMainStart()...")));
}

TEST_F(BatchRunTest, ResultsMoveUpFromFilesToTheirFolderTarget)
{
    struct Case {
        const char *name;
        std::vector<int32_t> fileErrors;
        int32_t folderErrors;
    };
    // An error count of -1 means not processed and must not enter the sum. Plain adding in the
    // second case would give -1 + 1 - 1 + 2 = 1, as the folder starts at -1 too, where 3 is right.
    const Case cases[] = {
        {"three files", {1, 0, 2}, 3},
        {"a file not processed adds nothing", {1, -1, 2}, 3},
        {"no file processed", {-1, -1}, -1},
    };
    for (const Case &c : cases) {
        BatchWizTargetClass folder(nullptr);
        std::vector<std::unique_ptr<BatchWizTargetClass>> files;
        bool moved = false;
        for (int32_t errors : c.fileErrors) {
            files.push_back(std::make_unique<BatchWizTargetClass>(nullptr));
            files.back()->errors = errors;
            files.back()->badLinks = errors > 0 ? 1 : 0;
            // The call tells whether it had anything to move. One processed file is enough to make
            // moved true for the folder.
            moved |= addResultsTo(*files.back(), folder);
        }
        EXPECT_EQ(folder.errors, c.folderErrors) << c.name;
        EXPECT_EQ(moved, c.folderErrors >= 0) << c.name;
        // Moved files go back to -1, so a second pass over them would add nothing twice.
        for (const auto &file : files)
            EXPECT_EQ(file->errors, -1) << c.name;
    }
}

TEST_F(BatchRunTest, AutoDeselectClearsTheProcessFlagOfCleanTargets)
{
    loadTestEngine(); // every page comes back clean
    page(QStringLiteral("a.html"));
    BatchWizTargetClass *site = addSite();
    prg->batch->flags |= W::kAutoDeselect;

    runList();

    // Zero and not -1: the target was processed and found without errors. A target that was never
    // processed must not be mistaken for one.
    EXPECT_EQ(site->errors, 0);
    EXPECT_FALSE(site->flags & T::kProcess);
}

TEST_F(BatchRunTest, OldPagesOfTheReportAreDeletedButNotTheUsersFiles)
{
    loadTestEngine();
    addSite(); // an empty folder: the run writes no target page
    prg->batch->flags2 |= W::kAutoDeleteReportFiles;
    // A report page is known by its first bytes: the UTF-8 byte order mark, then the signature.
    // The signature's length is passed along, so it need not end in a null byte.
    const QByteArray reportPage = QByteArray("\xEF\xBB\xBF") + QByteArray(ReportPageFile::kPageSignature.data(),
                                                                          qsizetype(ReportPageFile::kPageSignature.size()));
    // All four have the content of a report page, so only the name decides. The report's name with
    // a number or with _MLR, and the ending .html, marks a page to delete; "reportx.html" and
    // "report3.htm" must stay.
    for (const char *name : {"report3.html", "report_MLR.html", "reportx.html", "report3.htm"})
        writeFile(QString::fromLatin1(name), reportPage);
    // The opposite case: the name fits, but the content is the user's own. Both must match before
    // a file is deleted.
    writeFile(QStringLiteral("report4.html"), "my own page\n");

    runList();

    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("report3.html"))));
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("report_MLR.html"))));
    EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("reportx.html"))));
    EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("report3.htm"))));
    EXPECT_EQ(readFile(tempPath(QStringLiteral("report4.html"))), QByteArray("my own page\n"));
}

TEST_F(BatchRunTest, DayLimitAndMaximumNumberOfTargets)
{
    loadTestEngine();
    const QString old = page(QStringLiteral("aged.html"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Three days are over the limit of 2.5 set below, and the message gives the age as 3.00. Qt
    // sets a file's time only while the file is open.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 86400), QFileDevice::FileModificationTime));
    file.close();
    for (int i = 0; i < 5; ++i)
        page(QStringLiteral("new%1.html").arg(i));
    BatchWizTargetClass *site = addSite();
    site->daysLimit = 2.5;
    prg->batch->maxTargets = 4; // the folder target itself and three files

    BatchHeadlessRun &run = runList();

    // The aged page comes first by name but takes none of the four places: the folder and new0 to
    // new2 fill them, and new3 and new4 are not added.
    EXPECT_EQ(validated(run), (QStringList{"new0.html", "new1.html", "new2.html"})) << run.lines().join(u'\n').toStdString();
    EXPECT_TRUE(hasLine(run, QStringLiteral("because it's too old (3.00 days old). The limit is 2.50 days.")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("No more new targets will be added for processing because maximum number "
                                            "of targets (4) has been reached.")));
}

TEST_F(BatchRunTest, TheOutcomeHoldsEachDocumentsMessagesInListOrder)
{
    loadRealEngine();
    page(QStringLiteral("a.html"), kBadPage);
    page(QStringLiteral("b.html"));
    page(QStringLiteral("sub/c.html"), kBadPage);
    addSite();
    BatchHeadlessRun run;
    run.collectResults = true;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));

    const std::optional<BatchRunOutcome> outcome = run.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->complete());
    EXPECT_TRUE(outcome->cannotRun.isEmpty()) << outcome->cannotRun.toStdString();
    EXPECT_EQ(outcome->documents, 3);
    EXPECT_EQ(outcome->reportFile, tempPath(QStringLiteral("report.html")));
    QStringList names;
    int errors = 0;
    for (const BatchDocumentResult &d : outcome->results) {
        names << d.name.section(QStringLiteral("/site/"), 1);
        EXPECT_TRUE(d.checked);
        // Counts the error messages of this document, to compare with the number of errors the run
        // gives for it.
        int kinds = 0;
        for (const BatchDocumentMessage &m : d.messages) {
            kinds += m.kind == qx::engine::id::kMsgKindError ? 1 : 0;
            EXPECT_FALSE(m.text.isEmpty());
            EXPECT_GT(m.line, 0) << m.text.toStdString();
        }
        // Repeated messages may be combined into one.
        EXPECT_EQ(kinds > 0, d.errors > 0) << d.name.toStdString();
        // Two equal errors joined in one message give 1 message and 2 errors, so fewer messages
        // than errors is right and more never is.
        EXPECT_LE(kinds, d.errors) << d.name.toStdString();
        errors += d.errors;
    }
    // Not sorted by the test: the results themselves must come in the order of the list, the
    // folder's own files before the subfolder's.
    EXPECT_EQ(names, (QStringList{"a.html", "b.html", "sub/c.html"}));
    EXPECT_GT(outcome->results[0].errors, 0);
    EXPECT_EQ(outcome->results[1].errors, 0);
    EXPECT_EQ(errors, outcome->errors);
}

// With link checks too, once its links are checked, with the bad links the
// outcome has.
TEST_F(BatchRunTest, EachDocumentIsHandedOverAsItsTurnEndsWithTheLinksItHasThen)
{
    loadRealEngine();
    page(QStringLiteral("a.html"), kBadPage + "<p><a href=\"gone.html\">gone</a></p>\n");
    page(QStringLiteral("b.html"));
    page(QStringLiteral("sub/c.html"), kBadPage);
    addSite();
    // Both rounds use the same site and list. The flag is not cleared again, so the round without
    // link checks has to come first.
    for (const bool linkCheck : {false, true}) {
        SCOPED_TRACE(linkCheck ? "with link checks" : "without link checks");
        if (linkCheck)
            prg->batch->flags |= W::kLinkChecking;
        BatchHeadlessRun run;
        run.collectResults = true;
        // The callback may come from the run's threads, so the lists are filled under a lock. They
        // are read below only after the run has ended.
        std::mutex lock;
        std::vector<BatchDocumentResult> handed;
        // The documents validated when each was handed over: one more each
        // time, as the turns end one by one.
        std::vector<int> validatedThen;
        run.onDocument = [&](const BatchDocumentResult &d) {
            int validated = -1;
            run.control().withJob([&](BatchWizardJobClass *job) { validated = job ? job->validatedCount : -1; });
            const std::lock_guard guard(lock);
            handed.push_back(d);
            validatedThen.push_back(validated);
        };
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));

        const std::optional<BatchRunOutcome> outcome = run.outcome();
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->results.size(), 3u);
        ASSERT_EQ(handed.size(), 3u);
        // A link checked by the checker's thread may come a turn later.
        if (!linkCheck)
            EXPECT_EQ(validatedThen, (std::vector<int>{1, 2, 3}));
        // Matched by name, since with link checks a document may be handed over later than its
        // place in the list. What was handed over must already be final: the same counts as in the
        // outcome.
        for (const BatchDocumentResult &d : outcome->results) {
            EXPECT_TRUE(d.handedOver) << d.name.toStdString();
            const auto same = std::find_if(handed.begin(), handed.end(),
                                           [&](const BatchDocumentResult &h) { return h.name == d.name; });
            ASSERT_NE(same, handed.end()) << d.name.toStdString();
            EXPECT_TRUE(same->checked);
            EXPECT_EQ(same->errors, d.errors) << d.name.toStdString();
            EXPECT_EQ(same->warnings, d.warnings) << d.name.toStdString();
            EXPECT_EQ(same->messages.size(), d.messages.size()) << d.name.toStdString();
            EXPECT_EQ(same->badLinks.size(), d.badLinks.size()) << d.name.toStdString();
        }
        // The page gone.html does not exist, but the broken link counts only when links are
        // checked. In the first round no document may have any.
        EXPECT_EQ(outcome->results[0].badLinks.size(), linkCheck ? 1u : 0u);
    }
}

// A page whose link waits for its server is handed over once that link is
// checked, not before; the pages after it do not wait for it.
TEST_F(BatchRunTest, WithLinkChecksADocumentIsHandedOverOnceItsOwnLinksAreChecked)
{
    loadRealEngine();
    // Atomic, as the test's thread sets it while the server's handler reads it. It is declared
    // before the server, so the handler's reference stays valid as long as the server lives.
    std::atomic<bool> release{false};
    HttpTestServer server([&release](const HttpRequest &, HttpConnection &c) {
        // Holds the answer back in steps of 20 ms until the test lets it go. When sleepMs returns
        // false the wait ends as well, so the handler cannot hang on a test that gave up.
        while (!release && c.sleepMs(20)) {
        }
        c.respond(404, "Not Found");
    });
    ASSERT_TRUE(server.listening());
    page(QStringLiteral("a.html"),
         "<!DOCTYPE html>\n<html lang=\"en\"><head><title>A</title></head>\n<body><p><a href=\"" +
             QByteArray::fromStdString(server.url("/held.html")) + "\">held</a></p></body></html>\n");
    // Links the checker never checks, and one within the page, keep no one waiting.
    page(QStringLiteral("b.html"), "<!DOCTYPE html>\n<html lang=\"en\"><head><title>B</title></head>\n<body id=\"top\">"
                                   "<p><a href=\"mailto:me@example.org\">me</a> <a href=\"#top\">top</a> "
                                   "<a href=\"javascript:void(0)\">js</a></p></body></html>\n");
    addSite();
    prg->batch->flags |= W::kLinkChecking;
    BatchHeadlessRun run;
    run.collectResults = true;
    std::mutex lock;
    QStringList handed;
    run.onDocument = [&](const BatchDocumentResult &d) {
        const std::lock_guard guard(lock);
        // Name and number of bad links go into one string, so a single comparison checks the order
        // of the documents and their links together.
        handed << d.name.section(QStringLiteral("/site/"), 1) + u':' + QString::number(d.badLinks.size());
    };
    // Gives a copy made under the lock, because the test looks at the list while the run may still
    // be adding to it.
    const auto handedNow = [&] {
        const std::lock_guard guard(lock);
        return handed;
    };
    ASSERT_TRUE(run.start());
    // b.html comes while a.html's link still waits.
    for (int i = 0; i < 4800 && handedNow().isEmpty() && !run.serveUntilEnd(25); ++i) {
    }
    // The server has not answered yet, so a.html must be missing here although it comes first in
    // the list.
    EXPECT_EQ(handedNow(), QStringList{u"b.html:0"_qs});
    // Only now does the server answer, with 404. That turns the held link into a bad one, so
    // a.html arrives as "a.html:1".
    release = true;
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
    EXPECT_EQ(handedNow(), (QStringList{u"b.html:0"_qs, u"a.html:1"_qs}));
    const std::optional<BatchRunOutcome> outcome = run.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->badLinks, 1);
    for (const BatchDocumentResult &d : outcome->results)
        EXPECT_TRUE(d.handedOver) << d.name.toStdString();
}

TEST_F(BatchRunTest, ARunCutShortSaysWhyInItsOutcomeAndInTheSummaryOfItsReport)
{
    loadRealEngine();
    for (int i = 0; i < 6; ++i)
        page(QStringLiteral("p%1.html").arg(i), i % 2 ? kBadPage : kGoodPage);
    addSite();
    // Link checking holds the run after the first page until the test serves
    // it, so a stop right after the start comes in the middle of the run.
    prg->batch->flags |= W::kLinkChecking;
    enum class Stop { None, User, Signal };
    struct Row {
        uint32_t maxTargets;
        Stop stop;
        BatchRunEnd end;
        const char *heading;
    };
    // With a limit of 4 the folder target takes one place and three of the six pages the others,
    // so the run ends by its limit without any stop.
    const Row rows[] = {
        {1000, Stop::None, BatchRunEnd::Complete, "Summary Report (Complete)"},
        {4, Stop::None, BatchRunEnd::TargetLimit,
         "Summary Report (Incomplete: the maximum number of targets (4) was reached)"},
        {1000, Stop::User, BatchRunEnd::Stopped, "Summary Report (Incomplete: stopped by the user)"},
        {1000, Stop::Signal, BatchRunEnd::Signalled, "Summary Report (Incomplete: stopped by a termination signal)"},
    };
    const QString report = tempPath(QStringLiteral("report.html"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.heading);
        // Without this a run that wrote no report would be judged by the one of the row before.
        QFile::remove(report);
        prg->batch->maxTargets = row.maxTargets;
        BatchHeadlessRun run;
        ASSERT_TRUE(run.start());
        if (row.stop != Stop::None)
            run.control().stop(row.stop == Stop::Signal);
        ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
        const std::optional<BatchRunOutcome> outcome = run.outcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, row.end);
        const QString summary = QString::fromUtf8(readFile(report));
        EXPECT_TRUE(summary.contains(QString::fromUtf8(row.heading))) << summary.toStdString();
        // Works in both directions: the line must be there when the run was cut short and must be
        // absent when it was complete.
        EXPECT_EQ(summary.contains(QStringLiteral("<td>Run ended early</td>")), row.end != BatchRunEnd::Complete);
    }
}

TEST_F(BatchRunTest, AFileToolRunsTheEngineToolWithoutAReport)
{
    loadTestEngine();
    page(QStringLiteral("a.html"));
    addSite();
    prg->batch->toolType = BatchWizardJobClass::kJobUppercase;

    BatchHeadlessRun &run = runList();

    EXPECT_TRUE(hasLine(run, QStringLiteral("Using the Uppercase Tags Tool on \"") + m_site + QStringLiteral("/a.html\"...")));
    EXPECT_TRUE(hasLine(run, QStringLiteral("Processing complete.")));
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("report.html"))));
    // The third argument is 2 here, while the validation of an HTML page passes 6: the tool's job
    // must differ from a validation in the engine too, not just in the log line.
    EXPECT_TRUE(QString::fromUtf8(m_log()).contains(QStringLiteral("PYXSetInteger(0,5001,2)")));
}

TEST_F(BatchRunTest, OpenDocumentsAreCheckedFromTheirSnapshotsAndGetTheirResults)
{
    loadRealEngine();
    auto *doc = new fileinfoclass(&prg->vol->openDocuments);
    // The list holds the document from here on, and freeOpenDocuments at the end of the test frees
    // it with the rest.
    prg->vol->openDocuments.appendPointer(doc);
    doc->path.setQString(page(QStringLiteral("open.html"), kBadPage));
    doc->hasDiskFile = true;
    ASSERT_EQ(doc->loadFile(doc->path), 0);
    prg->batch->toolType = BatchWizardJobClass::kJobUppercase; // an open-documents run validates anyway
    addSite();

    // The run gets copies of the documents and not the open documents themselves. The vector is
    // moved into start and is not to be used afterwards.
    std::vector<BatchDocumentSnapshot> documents = BatchRun::snapshotOpenDocuments(prg->vol->openDocuments);
    ASSERT_EQ(documents.size(), 1u);
    BatchHeadlessRun &run = newRun();
    ASSERT_TRUE(run.start(BatchWizardJobClass::kRunModeOpenDocuments, std::move(documents)));
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));

    EXPECT_EQ(validated(run), QStringList{"open.html"}) << run.lines().join(u'\n').toStdString();
    // The page is also a file of the site, which is in the wizard's list. Validated just once and
    // without any expanding, it came from the snapshot alone.
    EXPECT_FALSE(hasLine(run, QStringLiteral("Expanding any folder targets")));
    // A negative handle would mean that the document has no result.
    EXPECT_GE(doc->resultHandle, 0) << "the document holds the run's result";
    prg->vol->freeOpenDocuments();
}

// The files of a folder by name, with the dates, times and durations of the
// run masked (a duration may run to "1 day, 2 hours, 3 minutes, 4.50 seconds").
std::map<QString, QByteArray> filesWithoutDates(const QString &folder)
{
    // Three kinds of text match: a date, a time with AM or PM if present, and a duration with all
    // its leading parts. Each match becomes one "#", so "1.25 seconds" and "1 minute, 2.00
    // seconds" end up the same, and a slower run does not look like a different report.
    static const QRegularExpression date(QStringLiteral(
        "\\d{4}-\\d\\d-\\d\\d|\\d\\d?:\\d\\d(:\\d\\d)?( ?[AP]M)?|(\\d+ (day|hour|minute)s?, )*[\\d.]+ seconds?"));
    std::map<QString, QByteArray> files;
    // Only files directly in the folder are read; subfolders are not entered.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        files[file.fileName()] = QString::fromUtf8(in.readAll()).replace(date, QStringLiteral("#")).toUtf8();
    }
    return files;
}

TEST(BatchReportMask, DurationsOfEveryLengthAreMasked)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const QString folder = QDir::tempPath() + QStringLiteral("/qx-mask-") + QString::number(::getpid());
    QDir().mkpath(folder);
    QFile out(folder + QStringLiteral("/r.html"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("530 documents in 1.25 seconds\n530 documents in 1 minute, 2.00 seconds\n"
              "in 2 days, 1 hour, 3 minutes, 1 second\nat 2026-12-16 10:04:05 PM\n");
    out.close();
    // The text is copied out before the folder is removed, and the comparison comes last, so a
    // failure leaves nothing on disk.
    const QByteArray masked = filesWithoutDates(folder)[QStringLiteral("r.html")];
    QDir(folder).removeRecursively();
    // Date and time are two matches with a space between them, hence "# #". The 530 stays, because
    // no unit of time follows it: a changed count must still show as a difference.
    EXPECT_EQ(masked, "530 documents in #\n530 documents in #\nin #\nat # #\n");
}

// The first line where two texts differ, with its number; empty when equal.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> left = a.split('\n');
    const QList<QByteArray> right = b.split('\n');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // Past the end of a list, value gives an empty array, so the shorter text is compared as
        // if it went on with empty lines.
        const QByteArray l = left.value(i), r = right.value(i);
        // Both lines go in with one arg call. With two calls, a "%3" inside the first line would
        // be taken for a placeholder and filled with the second.
        if (l != r)
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(QString::fromUtf8(l), QString::fromUtf8(r));
    }
    return {};
}

// A small site with what the report's pages gather: pages with errors and
// warnings, links between folders, missing pages and fragments, shared
// titles and descriptions, style sheets and images.
int writeLinkedSite(const std::function<void(const QString &, const QByteArray &)> &page)
{
    const QStringList folders{QStringLiteral("."), QStringLiteral("guide"), QStringLiteral("api"),
                              QStringLiteral("api/deep")};
    constexpr int kPerFolder = 9;
    int pages = 0;
    for (int f = 0; f < folders.size(); ++f) {
        for (int i = 0; i < kPerFolder; ++i) {
            // The way back to the top folder: empty for ".", "../" for "guide" and "../../" for
            // "api/deep", one step more than the path has slashes.
            const QString up = folders[f] == u'.' ? QString() : QStringLiteral("../").repeated(folders[f].count(u'/') + 1);
            // The last page links back to the first: p8.html goes to p0.html, so every "next" link
            // has a target.
            const QString next = QStringLiteral("p%1.html").arg((i + 1) % kPerFolder);
            // Leads to the page with the same number in the next folder. The last folder goes
            // round to the first: from "api/deep" it is "../.././p0.html#top".
            const QString other = up + folders[(f + 1) % folders.size()] + QStringLiteral("/p%1.html#top").arg(i);
            QByteArray html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>";
            // Pages 0, 3 and 6 of each folder share one title, 12 pages in all, and the others
            // have titles of their own.
            html += (i % 3 ? QStringLiteral("Page %1 of %2").arg(i).arg(folders[f]) : QStringLiteral("Shared title")).toUtf8();
            html += "</title>\n<meta name=\"description\" content=\"";
            // Dividing by 4 instead of 3 shares the description among pages 0, 4 and 8, so the
            // groups for titles and for descriptions are not the same pages.
            html += (i % 4 ? QStringLiteral("About %1 %2").arg(folders[f]).arg(i) : QStringLiteral("Same")).toUtf8();
            html += "\">\n<link rel=\"stylesheet\" href=\"" + up.toUtf8() + "site.css\"></head>\n<body id=\"top\">\n";
            html += "<p><a href=\"" + next.toUtf8() + "\">next</a> <a href=\"" + other.toUtf8() + "\">other</a>\n";
            // From every folder this is the same missing file in the top folder, so one bad target
            // is gathered from all 36 pages.
            html += "<a href=\"" + up.toUtf8() + "missing.html\">gone</a> <img src=\"logo.png\" alt=\"logo\">\n";
            // Pages 1, 4 and 7 get bad markup, 2, 5 and 8 the lines below, and 0, 3 and 6 neither,
            // so every folder has all three sorts.
            if (i % 3 == 1)
                html += "<p>Unclosed <b>bold <i>x</b></i>\n<blink>old</blink>\n";
            if (i % 3 == 2)
                html += "<script type=\"text/javascript\">var a = 1;</script>\n<nav role=\"navigation\">n</nav>\n";
            html += "</body></html>\n";
            page(folders[f] + QStringLiteral("/p%1.html").arg(i), html);
            ++pages;
        }
        page(folders[f] + QStringLiteral("/logo.png"), "\x89PNG\r\n\x1a\n");
    }
    page(QStringLiteral("site.css"), "p { color: red; margin: 1px 2px 3px 4px 5px; }\n");
    // Four folders of nine pages and the style sheet: 36 + 1 = 37 targets. The images are linked
    // to but not validated, so they are not counted.
    return pages + 1;
}

TEST_F(BatchRunTest, TheReportIsTheSameFromOneEngineThreadAsFromEight)
{
    loadRealEngine();
    const int documents = writeLinkedSite([this](const QString &name, const QByteArray &bytes) { page(name, bytes); });
    W &wizard = *prg->batch;
    wizard.flags |= W::kLinkChecking | W::kMultiplePageReport | W::kLinkReportErrors | W::kLinkReportWarnings
                  | W::kSummaryReport | W::kGrandTotalsReport | W::kSourceLinesErrors | W::kSourceLinesWarnings;
    wizard.flags2 |= W::kImportantMessagesReport | W::kMasterLinkReport | W::kDuplicateTitlesReport
                   | W::kDuplicateDescriptionsReport;
    const QString reports = tempPath(QStringLiteral("reports"));
    wizard.defaultReportFile.setQString(reports + QStringLiteral("/report.html"));
    // Link checks stay on the local files, so no answer from a network can make the two reports
    // differ.
    options().excludeLinkStrings.setQString(QStringLiteral("http:*;https:*;ftp:*;mailto:*"));
    addSite();

    std::map<QString, QByteArray> oneThread;
    // The single thread goes first, as its files are what the second round is compared with.
    for (const int threads : {1, 8}) {
        // Cleared before each round, so a page that the second run fails to write is not replaced
        // in the comparison by the one from the first.
        QDir(reports).removeRecursively();
        QDir().mkpath(reports);
        BatchHeadlessRun &run = newRun();
        // Set before start, as the run begins its work there.
        run.control().engineThreads = threads;
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));
        EXPECT_TRUE(run.exceptions.isEmpty()) << run.exceptions.join(u'\n').toStdString();
        EXPECT_TRUE(hasLine(run, QStringLiteral("%1 targets validated").arg(documents)))
            << run.lines().join(u'\n').toStdString();
        const std::map<QString, QByteArray> files = filesWithoutDates(reports);
        EXPECT_GT(files.size(), 5u) << "summary, target pages and the job-wide pages";
        if (threads == 1) {
            oneThread = files;
            continue;
        }
        QStringList names, oneNames;
        for (const auto &[name, bytes] : files)
            names << name;
        for (const auto &[name, bytes] : oneThread)
            oneNames << name;
        // The names are compared first and end the test if they differ. Otherwise the lookup by
        // name below would make an empty entry for a page only one run wrote, and report its first
        // line instead of the missing page.
        ASSERT_EQ(names, oneNames);
        for (const auto &[name, bytes] : files)
            EXPECT_EQ(firstDifference(oneThread[name], bytes), QString()) << name.toStdString();
    }
}

TEST_F(BatchRunTest, UserFunctionsSeeTheTargetsInTheOrderOfTheirTurnsWithEightEngineThreads)
{
    loadRealEngine();
    for (int i = 0; i < 24; ++i)
        page(QStringLiteral("p%1.html").arg(i, 2, 10, QChar(u'0')), i % 3 ? kGoodPage : kBadPage);
    addSite();
    // The hook writes one line for each target, which comes out in the log with "User: " in front.
    options().functionsFile.setQString(writeFile(
        QStringLiteral("functions.txt"), "function onTargetProcessed() { ProgressMessage('checked ' + CurrentTarget); }\n"));
    BatchHeadlessRun &run = newRun();
    run.control().engineThreads = 8;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.serveUntilEnd(kRunWaitMs));

    // Each page's hook comes in its own turn: after its "Validating" line,
    // before the next one's.
    const QString lead = QStringLiteral("Validating: \"");
    // Both kinds of line go into one list in the order they came. The cuts leave the bare path
    // from a "Validating" line and "checked " plus the path from a hook's line.
    QStringList turns;
    for (const QString &line : run.lines()) {
        if (line.startsWith(lead))
            turns << line.mid(lead.size()).chopped(4);
        else if (line.startsWith(QStringLiteral("User: checked ")))
            turns << line.mid(6);
    }
    // Two lines for each of the 24 pages. Asserted, because the loop below reads them in pairs.
    ASSERT_EQ(turns.size(), 48) << run.lines().join(u'\n').toStdString();
    // If a second page began before the first one's hook ran, the list would start with two paths,
    // and the entry at index 1 would not be "checked " with the path from index 0.
    for (qsizetype i = 0; i < turns.size(); i += 2) {
        EXPECT_FALSE(turns[i].startsWith(QStringLiteral("checked "))) << i;
        EXPECT_EQ(turns[i + 1], QStringLiteral("checked ") + turns[i]) << i;
    }
    EXPECT_TRUE(hasLine(run, QStringLiteral("24 targets validated")));
}

} // namespace
} // namespace qxtest
