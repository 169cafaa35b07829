/*
 * Runs one site check without a window, from the arguments to the exit status. The targets are
 * resolved first; then the program object, the settings and the engine are set up, the wizard's
 * options are overwritten in memory and the batch run starts. The run's callbacks store text in a
 * RunNews under its lock, and the waiting thread takes it out between serving steps and prints it.
 * After the run's end its outcome is printed and turned into the status, and the program object is
 * taken down last.
 */
#include "batch/commandline/sitecheckrun.h"

#include "batch/commandline/progressline.h"
#include "batch/commandline/sitecheckcommandline.h"
#include "batch/run/batchheadlessrun.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/batchexitstatus.h"
#include "core/editorsettings.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "engine_ids.h"
#include "platform/registry.h"
#include "platform/terminationsignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

using T = BatchWizTargetClass;
using W = BatchWizClass;

namespace {

constexpr int kServeStepMs = 100;
constexpr int kExitSignalBase = 128;
// noteLine knows the line by this text alone. If the message were worded differently,
// RunNews::current would keep its old value and no error would show.
constexpr const char16_t *kValidatingLead = u"Validating: \"";
// Without --max-targets a run has no target limit: this one is never
// reached, and the run's sums over it stay in range.
constexpr uint32_t kNoTargetLimit = uint32_t(std::numeric_limits<int32_t>::max());

// The text goes out in the local 8-bit encoding and is flushed at once, so stdout and stderr keep
// their order when both end in one log.
void say(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Returns the status along with printing, so a caller can write "return refuse(...)".
// runWithProgram drops the value because its status already starts as the same one.
int refuse(const QString &why)
{
    say(stderr, u"quillox: "_qs + why + u'\n');
    return qx::core::kExitRunNotAsAsked;
}

// A target as the list takes it: its text and kind.
struct ResolvedTarget {
    // For a URL the text as given; for files and folders the absolute path.
    QString text;
    uint32_t kind = 0;
};

// A file, a folder (with its subfolders) or an http(s) URL; why says what
// else it is.
std::optional<ResolvedTarget> resolveTarget(const QString &given, QString &why)
{
    const QUrl url(given);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http"_qs || scheme == u"https"_qs) {
        // The host is tested too, because a URL may have a scheme and a path but no host, and then
        // there is nothing to connect to.
        if (!url.isValid() || url.host().isEmpty()) {
            why = u"\""_qs + given + u"\" is not a valid http(s) URL"_qs;
            return std::nullopt;
        }
        return ResolvedTarget{given, T::kMakeUrl};
    }
    // A scheme alone does not make a URL: "C:/docs/a.html" parses with the scheme "c". Without
    // "://" such text goes on as a path and is judged by whether the file exists.
    if (!scheme.isEmpty() && scheme != u"file"_qs && given.contains(u"://"_qs)) {
        why = u"cannot check \""_qs + given + u"\": it is not a file, a folder or an http(s) URL"_qs;
        return std::nullopt;
    }
    const QString path = scheme == u"file"_qs ? url.toLocalFile() : given;
    const QFileInfo info(path);
    if (!info.exists()) {
        why = u"cannot check \""_qs + given + u"\": there is no such file or folder"_qs;
        return std::nullopt;
    }
    if (info.isDir())
        return ResolvedTarget{info.absoluteFilePath(), T::kMakeFolder | T::kMakeWithSubfolders};
    // Something that exists but is neither folder nor file, such as a device or a named pipe.
    if (!info.isFile()) {
        why = u"cannot check \""_qs + given + u"\": it is not a regular file"_qs;
        return std::nullopt;
    }
    return ResolvedTarget{info.absoluteFilePath(), T::kMakeFile};
}

// What the run's threads pass to the waiting thread: lines for stderr and
// the documents' lines for stdout.
struct RunNews {
    // Guards the fields below. Nothing is printed while it is held, so a slow terminal does not
    // hold up the run's threads.
    std::mutex lock;
    // Stays from one showing to the next, while errorLines and documents are emptied each time
    // they are taken.
    QString current;
    QStringList errorLines;
    QString documents;
    int documentsDone = 0; // handed over so far
};

// The wizard's settings for this run only; the settings are never saved.
void prepareWizard(const SiteCheckOptions &options)
{
    W &wizard = *prg->batch;
    wizard.toolType = 1;
    wizard.flags &= ~(W::kAutoOpenReport | W::kAutoDeselect);
    if (options.checkLinks)
        wizard.flags |= W::kLinkChecking;
    else
        wizard.flags &= ~W::kLinkChecking;
    // "--max-targets 50" gives 50; without the option the wizard gets 2147483647, not 0.
    wizard.maxTargets = options.maxTargets > 0 ? options.maxTargets : kNoTargetLimit;
    wizard.maxTargetsCountsDocuments = true;
    // One number serves both time-outs. At 0 neither is touched, so targets and links keep their
    // separate values.
    if (options.timeoutSeconds > 0) {
        wizard.urlTimeout = options.timeoutSeconds;
        if (pyx.PYXSetInteger)
            pyx.PYXSetInteger(currentEngineConfiguration(), qx::engine::id::kCfgLinkCheckSeconds, options.timeoutSeconds);
    }
    if (!options.report.isEmpty())
        wizard.defaultReportFile.setQString(QFileInfo(options.report).absoluteFilePath());
    makeWizardTargetList();
    // Built completely before it is handed over: setCurrentListOptions takes ownership, and
    // runWithProgram clears it again at the end.
    auto list = std::make_unique<batchwizclass2>();
    // Like LinkChecker, a script keeps to its own sites unless it asks for more.
    if (!options.checkOutsideLinks)
        list->checkOnlyLinkStrings.setQString(ownSiteLinkPatterns(options.targets).join(u';'));
    list->excludeLinkStrings.setQString(options.excludeLinks.join(u';'));
    setCurrentListOptions(std::move(list));
}

void addTargets(const std::vector<ResolvedTarget> &targets, bool followLinks)
{
    for (const ResolvedTarget &t : targets) {
        const StrStoreW text(t.text);
        const AddTargetResult added = addTarget(nullptr, &makeWizardTargetList(), &text, t.kind | kAddNoRow);
        // The list may give back no target; the flag then has nothing to be set on.
        if (added.target && followLinks)
            added.target->setFlag(T::kFollowLinks, true, 1);
    }
}

void noteLine(RunNews &news, const QString &line, uint32_t flags)
{
    const std::lock_guard lock(news.lock);
    // A line such as Validating: "page.html"... loses its first 13 characters, which leaves
    // page.html"... and then its last 4, which leaves page.html.
    if (line.startsWith(QStringView(kValidatingLead))) {
        news.current = line.mid(qsizetype(std::char_traits<char16_t>::length(kValidatingLead)));
        if (news.current.endsWith(u"\"..."_qs))
            news.current.chop(4);
    }
    // Only error lines are kept for stderr; other lines serve at most to name the current
    // document.
    if (flags & BatchWizardJobClass::kMsgError)
        news.errorLines.append(line);
}

// Says once on stderr that the run waits for another run's report.
void noteWaitForReport(RunNews &news, const QString &report, const QString &lockFile)
{
    const std::lock_guard lock(news.lock);
    news.errorLines.append(u"quillox: waiting for another run to finish writing the report \""_qs + report +
                           u"\" (it holds the lock \""_qs + lockFile + u"\")"_qs);
}

void noteDocument(RunNews &news, const BatchDocumentResult &document, const RunOutputOptions &options)
{
    // Formatted before the lock is taken, so the lock is held just for the append.
    const QString text = formatRunDocument(document, options);
    const std::lock_guard lock(news.lock);
    news.documents += text;
    ++news.documentsDone;
}

// The link checker's counts: links checked and links still queued.
std::pair<int, int> linkCounts()
{
    // A missing entry point or a failed query counts as {0, 0}. 12 links to check with 5 checked
    // give {5, 7}. The two numbers are read one after the other, so checked may have passed
    // toCheck by then; the clamp keeps the queue from going below 0.
    int32_t toCheck = 0;
    int32_t checked = 0;
    if (!pyx.PYXGetInteger3 || pyx.PYXGetInteger3(qx::engine::id::kLinksToCheck, &toCheck) < 0 ||
        pyx.PYXGetInteger3(qx::engine::id::kLinksChecked, &checked) < 0)
        return {0, 0};
    return {std::max(0, checked), std::max(0, toCheck - checked)};
}

// The steady clock does not jump when the system time is set, so differences between two calls
// stay meaningful.
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Prints the error lines and the documents that came, then the progress
// line (on a terminal) or, now and then, the line of a log.
void showNews(RunNews &news, BatchHeadlessRun &run, TerminalProgressLine &progress, LogProgressLine &log,
              bool links)
{
    QStringList errors;
    QString current;
    QString documents;
    int documentsDone = 0;
    {
        // Swapping empties the shared lists in the same step, so each line is printed once and
        // whatever comes later waits for the next call.
        const std::lock_guard lock(news.lock);
        errors.swap(news.errorLines);
        documents.swap(news.documents);
        current = news.current;
        documentsDone = news.documentsDone;
    }
    // The progress line stands on the terminal without a line feed; other text would run into it
    // if it were not cleared first.
    if (!errors.isEmpty() || !documents.isEmpty())
        progress.clear();
    for (const QString &line : errors)
        say(stderr, line + u'\n');
    if (!documents.isEmpty())
        say(stdout, documents);
    int done = 0;
    int known = 0;
    // There may be no job at this moment. Both counts then stay 0 and no progress is shown.
    run.control().withJob([&](BatchWizardJobClass *job) {
        if (!job)
            return;
        done = job->processedCount;
        // Followed targets count in the total: 3 processed with 10 working and 2 followed targets
        // show as 3 of 12.
        known = job->workingTargetCount + job->followTargetCount;
    });
    if (known > 0)
        progress.show(done, known, current);
    if (log.active()) {
        const auto [checked, queued] = links ? linkCounts() : std::pair<int, int>{0, 0};
        log.offer(steadyMs(), documentsDone, links, checked, queued);
    }
}

int statusOf(const BatchRunOutcome &outcome, const SiteCheckOptions &options, int signalled)
{
    // A signal outranks the outcome, whose reason is then not printed: SIGINT (2) gives 130,
    // SIGTERM (15) gives 143.
    if (signalled)
        return kExitSignalBase + signalled;
    const QString why = outcome.exitReason();
    if (!why.isEmpty())
        say(stderr, u"quillox: "_qs + why + u'\n');
    return outcome.exitStatus(options.failOnWarnings);
}

// The documents not printed at their turn, then the summary.
void printOutcome(const BatchRunOutcome &outcome, const RunOutputOptions &options)
{
    for (const QString &line : outcome.leftOut)
        say(stderr, line + u'\n');
    if (outcome.outsideHostsUnreachable)
        say(stderr, u"quillox: "_qs + QString::fromUtf16(kNoOutsideHostReached) + u'\n');
    QString documents;
    for (const BatchDocumentResult &d : outcome.results) {
        // Documents already handed over went to stdout through onDocument; printing them here
        // again would double them.
        if (!d.handedOver)
            documents += formatRunDocument(d, options);
    }
    say(stdout, documents);
    say(stdout, formatRunSummary(outcome, options.format) + u'\n');
}

int runCheck(const SiteCheckOptions &options, const std::vector<ResolvedTarget> &targets)
{
    prepareWizard(options);
    addTargets(targets, options.followLinks);
    RunNews news;
    // Declared outside the block, like news, because the callbacks refer to both for as long as
    // the run and the signal watcher live.
    int signalled = 0;
    std::optional<BatchRunOutcome> outcome;
    {
        // The objects of this block end in reverse order, so the signal watcher goes before the
        // run that its handler stops. The outcome is kept outside because it is printed after the
        // run is gone.
        BatchHeadlessRun run;
        run.collectResults = true;
        // The callbacks are set before start(), as lines and documents may come from then on.
        run.onLine = [&news](const QString &line, uint32_t flags) { noteLine(news, line, flags); };
        run.onDocument = [&news, &options](const BatchDocumentResult &d) { noteDocument(news, d, options.output); };
        // Runs that share the default report (two jobs of one user) take
        // turns; a report named on the command line is the caller's to share.
        if (options.report.isEmpty())
            run.onReportInUse = [&news](const QString &report, const QString &lockFile) {
                noteWaitForReport(news, report, lockFile);
                return true;
            };
        qx::platform::TerminationSignals termination;
        QObject::connect(&termination, &qx::platform::TerminationSignals::received, [&](int number) {
            signalled = number;
            // This only asks for the stop. The loop below goes on serving until the run has ended,
            // so what was finished by then is still printed.
            run.control().stop(true);
        });
        TerminalProgressLine progress(stderr);
        LogProgressLine log(stderr);
        if (!run.start())
            return refuse(u"the batch run could not start"_qs);
        while (!run.serveUntilEnd(kServeStepMs)) {
            QCoreApplication::processEvents();
            showNews(news, run, progress, log, options.checkLinks);
        }
        // The call that reports the end skips the loop's body, so news that came during that last
        // step is shown here.
        showNews(news, run, progress, log, options.checkLinks);
        progress.clear();
        for (const QString &exception : run.exceptions)
            say(stderr, exception + u'\n');
        outcome = run.outcome();
    }
    if (!outcome)
        return refuse(u"the batch run ended without a result"_qs);
    printOutcome(*outcome, options.output);
    return statusOf(*outcome, options, signalled);
}

int runWithProgram(const SiteCheckOptions &options, const std::vector<ResolvedTarget> &targets)
{
    // The program object gets the address of the global prg, through which the code below reaches
    // it; program owns the object.
    auto program = std::make_unique<prgclass>(&prg);
    bool loaded = false;
    {
        // The defaults a first run writes are saved once.
        qx::platform::RegistrySaveBatch saves;
        loaded = loadEditorSettings();
    }
    // Stays the result when the settings or the engine cannot be loaded.
    int status = qx::core::kExitRunNotAsAsked;
    if (!loaded)
        refuse(u"cannot read the settings"_qs);
    else if (loadEngineLibrary(*prg->vol) < 0)
        refuse(u"cannot load the validator engine"_qs);
    else
        status = runCheck(options, targets);
    // Reached after a failed load as well. The list, its options and the engine library go while
    // the program object still exists; prg is cleared after the object, so it does not point to
    // freed memory.
    deleteWizardTargetList();
    setCurrentListOptions(nullptr);
    prg->vol->engineLibrary.release();
    program.reset();
    prg = nullptr;
    return status;
}

} // namespace

int runSiteCheckCommandLine(const QStringList &arguments)
{
    const SiteCheckCommandLine line = parseSiteCheckCommandLine(arguments);
    switch (line.request) {
    case SiteCheckCommandLine::Request::Help:
        say(stdout, siteCheckHelpText());
        return 0;
    case SiteCheckCommandLine::Request::Version:
        say(stdout, siteCheckVersionText());
        return 0;
    case SiteCheckCommandLine::Request::Invalid:
        say(stderr, u"quillox: "_qs + line.error + u"\nTry \"quillox --help\" for more information.\n"_qs);
        return qx::core::kExitRunNotAsAsked;
    case SiteCheckCommandLine::Request::Check:
        break;
    }
    // One bad target refuses the whole command line, before settings or engine are touched, and
    // only the first bad one is named.
    std::vector<ResolvedTarget> targets;
    for (const QString &given : line.options.targets) {
        QString why;
        const std::optional<ResolvedTarget> target = resolveTarget(given, why);
        if (!target)
            return refuse(why);
        targets.push_back(*target);
    }
    return runWithProgram(line.options, targets);
}
