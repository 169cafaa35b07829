// The start phase (the run's settings, the report file and its pre-run
// check, user functions, style sheet and footer, the temporary list of
// targets) and the before-main phase (engine options file, first
// downloads, folder expansion).
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/batchjobports.h"
#include "batch/reports/batchreportclass.h"
#include "batch/reports/reportpagefile.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/datetimetexts.h"
#include "support/linkpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

using namespace batchjob;
using T = BatchWizTargetClass;
using W = BatchWizClass;
namespace id = qx::engine::id;

namespace {

constexpr char16_t kProductLine[] = u" with PYX Quillox Professional v17.0400";
constexpr const char16_t *kPageSuffixes[] = {u"_MLR", u"_imsgs", u"_DPT", u"_DMD"};
// How long a run that waits for another run's report sleeps between looks.
constexpr int kReportWaitStepMs = 250;

// Null while the program object or its batch options do not exist, so callers test the result.
BatchWizClass *wizardOptions()
{
    return prg ? prg->batch.get() : nullptr;
}

// The list's text of a selector, else the wizard's default of selector
// bit (empty when neither has one).
StrStoreW listOrWizardText(int listSelector, uint32_t wizardSelector)
{
    batchwizclass2 *list = currentListOptions();
    if (list && !list->getString(listSelector).isEmpty())
        return list->getString(listSelector);
    BatchWizClass *wizard = wizardOptions();
    if (!wizard)
        return {};
    // A default that cannot be fetched counts as not set, so the exception ends here and the
    // caller sees an empty text.
    try {
        return wizard->getString(wizardSelector);
    } catch (const JyxException &) {
        return {};
    }
}

// The wizard's own style sheet, not one the list names.
bool isWizardDefaultStyleSheet()
{
    batchwizclass2 *list = currentListOptions();
    return !list || list->getString(batchwizclass2::kCssFile).isEmpty();
}

// A fresh profile has no default style sheet yet: it gets the built-in
// rules, for the user to edit. A file that cannot be written is left to the
// caller's missing-file error.
void writeBuiltInStyleSheet(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return;
    StrStoreW rules;
    appendReportStyleRules(rules);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no half-written style sheet at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(rules.toQString().toUtf8());
    file.commit();
}

bool endsWithNoCase(const QString &text, const QString &end)
{
    return text.endsWith(end, Qt::CaseInsensitive);
}

} // namespace

bool BatchWizardJobClass::isReportProducing() const
{
    // These job types write a report. The style sheet, the footer and the acceptance of URL
    // targets depend on this test.
    return jobType == kJobValidate || jobType == kJobLinkCheck || jobType == kJobSpellCheck;
}

// ---- start phase ----

void BatchWizardJobClass::runStartPhase(std::vector<BatchDocumentSnapshot> *documents, uint32_t mode)
{
    try {
        // The window cleared the word when it started the run; a stop or
        // pause pressed since then stays.
        *runControl &= kRunStop | kRunStopSignal | kRunPaused;
        runMode = mode;
        startTick = tickCount64();
        collectsResults = context && context->collectsDocumentResults();
        BatchWizClass *wizard = wizardOptions();

        char16_t date[128];
        char16_t time[128];
        getCurrentDateText(nullptr, date, 128);
        getCurrentTimeText(nullptr, time, 128);
        setJobMemberText(date, u"startdate");
        setJobMemberText(time, u"starttime");
        const bool verbose = wizard && (wizard->flags & W::kVerbose);
        say(*this, 1,
            QStringLiteral("Begin processing at %1 on %2").arg(QString::fromUtf16(time), QString::fromUtf16(date))
                + QString::fromUtf16(kProductLine) + QStringLiteral(". Verbose messages are ")
                + (verbose ? QStringLiteral("enabled.") : QStringLiteral("disabled.")),
            kInfo);

        if (wizard) {
            // The tool subtype and option words are read after prepareForJob, so that the job
            // takes over the prepared values.
            wizard->prepareForJob(W::kPrepareToolSubtype);
            toolSubtype = wizard->toolSubtypeIndex;
            setOptionWords(wizard->flags, wizard->flags2);
        }
        batchwizclass2 *list = currentListOptions();
        // At first this says only that a functions file is wanted; a failed load below sets it
        // back to false. Runs over open documents use no functions file.
        functionsLoaded = list && !list->functionsFile.isEmpty() && !isOpenDocumentsRun();
        if (list && !list->veoFile.isEmpty())
            setJobMemberText(list->veoFile.view(), u"veofile");
        if (!isOpenDocumentsRun() && wizard && !wizard->currentListFile.isEmpty()) {
            getFileNamePart(targetListName, wizard->currentListFile, false);
            uint32_t escaped = 0;
            targetListNameHtml.setHtmlEscaped(targetListName, &escaped, 0);
        }

        // An open-documents run gets its validate job type only further down, so it is tested for
        // separately here. The report comes before the style sheet because prepareStyleSheet
        // builds its path from reportBase.
        if (isReportProducing() || isOpenDocumentsRun())
            prepareReportFile();

        if (functionsLoaded) {
            ErrorStoreW errors;
            // A true result means the load failed. The run is then stopped without a report, and
            // the reason is kept in cannotRunReason as well as logged.
            if (interpreter->loadFunctionsFile(&errors, list->functionsFile.getString(), InterpreterW::kLoadList)) {
                say(*this, 1,
                    QStringLiteral("Cannot properly initialize the user functions file(s) \"%1\". Aborting...")
                        .arg(q(list->functionsFile)),
                    kErrorLine);
                StrStoreW line(u"ERROR: ");
                StrStoreW text;
                line += errors.getErrorString(text);
                addMessage(1, line, kErrorLine);
                cannotRunReason = QStringLiteral("cannot load the user functions file \"%1\": %2")
                                      .arg(q(list->functionsFile), q(text));
                *runControl |= kRunStop | kRunNoReport;
                functionsLoaded = false;
            } else {
                say(*this, 3,
                    QStringLiteral("Successfully loaded the functions file \"%1\".").arg(q(list->functionsFile)), kInfo);
                // Called only after a successful load, since the hook may live in the file just
                // loaded.
                callPhaseHook(kHookFunctionsLoad);
            }
        }

        // The preparation steps report failure through the stop bit, not a return value, so the
        // bit is tested again before each further step.
        if (!stopRequested())
            prepareStyleSheet();
        if (!stopRequested())
            loadReportFooter();
        if (stopRequested())
            return;

        int count = 0;
        if (isOpenDocumentsRun()) {
            originalTargets = nullptr;
            // Open documents are always validated, whatever tool the wizard has selected, and
            // their targets come from the snapshots and not from the wizard's list.
            jobType = kJobValidate;
            count = documents ? int(documents->size()) : 0;
        } else {
            loadStringList(kListExclude, list ? list->excludeStrings.getString() : nullptr);
            // Of the five string lists only this one falls back to the wizard's default; the
            // others get a null text when there are no list options.
            StrStoreW ci = listOrWizardText(batchwizclass2::kCiStrings, W::kSelDefaultCiStringsGet);
            loadStringList(kListCaseInsensitive, ci.getString());
            loadStringList(kListExcludeLinks, list ? list->excludeLinkStrings.getString() : nullptr);
            loadStringList(kListCheckOnlyLinks, list ? list->checkOnlyLinkStrings.getString() : nullptr);
            loadStringList(kListProcessOnly, list ? list->processOnlyStrings.getString() : nullptr);
            originalTargets = wizardTargetList();
            count = originalTargets ? int(originalTargets->inarray) : 0;
            if (wizard)
                jobType = wizard->toolType;
            // Set before syncReportRun, so that the report sees both bits too.
            if (jobType == kJobLinkCheck)
                optionFlags1 |= W::kLinkChecking | W::kReportsOnlyWithProblems;
        }
        // The report was created before the job type and options were final, so its copy of the
        // settings is refreshed here.
        syncReportRun();
        say(*this, 1, QStringLiteral("%1 initial %2 to process.").arg(count).arg(plural("target", count)), kInfo);

        say(*this, 3, QStringLiteral("Generating a temporary list of targets to process..."), kInfo);
        if (isOpenDocumentsRun()) {
            if (documents)
                addOpenDocumentTargets(*documents);
        } else {
            say(*this, 3,
                QStringLiteral("Adding targets with process set to 'Yes' (active targets) to the temporary list "
                               "(excluding URLs if not using the validator, targets flagged 'N' if using the "
                               "validator, and targets matching exclude strings)..."),
                kInfo);
            // 0x38 includes bit 0x8, which makes addActiveTargets filter by the exclude strings
            // instead of asking fireTargetCanAdd.
            addActiveTargets(originalTargets, 0x38);
        }
        const int added = int(tempTargets.inarray);
        say(*this, 2, QStringLiteral("%1 active %2 added to the temporary list.").arg(added).arg(plural("target", added)),
            kInfo);
    } catch (const JyxException &e) {
        // Logged here with a marker of the phase, then passed on: the caller still has to end the
        // run.
        sayException(*this, u"2011061700: ", e);
        throw;
    }
}

// Chooses the report name, checks that it can be written and then builds the report object. If the
// check fails it returns without making one, and checkReportFileAccess has already set the stop
// bits.
void BatchWizardJobClass::prepareReportFile()
{
    BatchWizClass *wizard = wizardOptions();
    StrStoreW name;
    if (isOpenDocumentsRun())
        name = wizard ? wizard->defaultReportFile : StrStoreW();
    else
        name = listOrWizardText(batchwizclass2::kReportFile, W::kSelDefaultReportFile);
    QString file = name.toQString();
    // Reports are written as HTML, so an old .xml name is changed: "results.xml" loses its last 4
    // characters and becomes "results.html".
    if (endsWithNoCase(file, QStringLiteral(".xml"))) {
        file.chop(4);
        file += QStringLiteral(".html");
        name.setQString(file);
    }
    if (!checkReportFileAccess(name))
        return;
    // Noted without waiting: the window is still painting as the run starts.
    if (wizard)
        postToUiThread([wizard, name] { wizard->setLastReportFile(name); });
    // The port is made first because the report is constructed on it.
    reportPort = makeBatchJobReportPort(*this);
    BatchReportRun run;
    report = std::make_unique<BatchReportClass>(*reportPort, std::move(run));
    syncReportRun();
    report->setReportFilename(&name);
    // Read back only after setReportFilename, as the style sheet path and the page names build on
    // this base.
    reportBase = report->reportBase;
    // Has to follow setReportFilename, because the pattern of old pages is asked from the report
    // itself.
    if (optionFlags2 & W::kAutoDeleteReportFiles)
        deleteOldReportFiles(name, 1);
}

// Hands the job's current settings to the report. Most are assigned as values, so this has to be
// called again after a change to one of them; the target list is passed by address and stays
// current by itself. Does nothing while there is no report.
void BatchWizardJobClass::syncReportRun()
{
    if (!report)
        return;
    BatchReportRun &run = report->run;
    run.jobType = jobType;
    run.runMode = runMode;
    run.optionFlags1 = optionFlags1;
    run.optionFlags2 = optionFlags2;
    run.sourceSpread = sourceSpread;
    run.configHandle = configHandle;
    run.externalStyleSheet = listFlags & kListExternalStyleSheet;
    run.targetListName = targetListName;
    run.targetListNameHtml = targetListNameHtml;
    run.cssPath = cssPath;
    run.tempTargets = &tempTargets;
    run.wizard = wizardOptions();
}

// Places the external style sheet beside the report under the report's base name and sets
// kListExternalStyleSheet only if that worked. In the other cases the flag stays clear and the
// internal rules are used, so a missing sheet never stops the run.
void BatchWizardJobClass::prepareStyleSheet()
{
    listFlags &= ~kListExternalStyleSheet;
    if (!isReportProducing() || reportBase.isEmpty())
        return;
    cssPath = reportBase;
    cssPath += u".css";
    const QString source = listOrWizardText(batchwizclass2::kCssFile, W::kSelDefaultCssFileGet).toQString();
    const QString target = cssPath.toQString();
    bool inUse = false;
    // Only the wizard's default sheet is created when missing. One that the list names is the
    // user's choice, and its absence is reported below.
    if (!source.isEmpty() && !QFileInfo::exists(source) && isWizardDefaultStyleSheet())
        writeBuiltInStyleSheet(source);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        say(*this, 1,
            QStringLiteral("External CSS file \"%1\" cannot be accessed. Does it exist? Falling back to using the "
                           "internal default CSS instead.")
                .arg(source),
            kErrorLine);
    } else if (source.compare(target, Qt::CaseInsensitive) == 0) {
        // Source and target are the same file here. Going through the copy branch would remove the
        // sheet before copying it.
        say(*this, 3,
            QStringLiteral("Not copying external CSS file \"%1\" to itself but still using this external stylesheet.")
                .arg(source),
            kInfo);
        inUse = true;
    } else {
        // QFile::copy does not overwrite an existing file, so the sheet of an earlier run has to
        // go first.
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            say(*this, 1,
                QStringLiteral("Failed to copy external CSS file \"%1\" to \"%2\". Falling back to using the internal "
                               "default CSS instead.")
                    .arg(source, target),
                kErrorLine);
        } else {
            say(*this, 3,
                QStringLiteral("Successfully copied external CSS file \"%1\" to \"%2\". Using this external stylesheet.")
                    .arg(source, target),
                kInfo);
            inUse = true;
        }
    }
    if (!inUse)
        return;
    StrStoreW part;
    // From here on cssPath holds only the file name, as the sheet lies in the report's folder. The
    // last argument is true for a path without backslashes, such as "/tmp/report.css", and false
    // for "C:\out\report.css".
    getFileNamePart(part, cssPath, !cssPath.view().empty() && cssPath.view().find(u'\\') == std::u16string_view::npos);
    cssPath = part;
    listFlags |= kListExternalStyleSheet;
    // The flag and cssPath have both changed since the report last received its settings.
    syncReportRun();
}

// Takes the file's ".lock" companion for this run. Returns false only if another run holds it and
// this one either may not wait or was stopped while waiting.
bool BatchWizardJobClass::lockReportFile(const QString &file)
{
    // A report folder that does not exist yet is made.
    QDir().mkpath(QFileInfo(file).absolutePath());
    reportLock = std::make_unique<QLockFile>(file + QStringLiteral(".lock"));
    // Held for the whole run: only a lock whose process has ended is stale.
    reportLock->setStaleLockTime(0);
    // Only LockFailedError means that someone else holds the lock. Other errors, such as a folder
    // without write permission, count as taken here, and the write probe in checkReportFileAccess
    // then decides.
    const auto taken = [this](int ms) {
        return reportLock->tryLock(ms) || reportLock->error() != QLockFile::LockFailedError;
    };
    if (taken(0))
        return true;
    // The context decides whether to wait for the other run; without a context the attempt ends at
    // once.
    if (!context || !context->waitForReport(file, reportLock->fileName()))
        return false;
    // In steps, so that a stop ends the wait.
    while (!stopRequested()) {
        // Each try blocks for at most 250 ms, so a stop is noticed after about a quarter of a
        // second.
        if (taken(kReportWaitStepMs))
            return true;
    }
    return false;
}

// Tests the name in a fixed order: not a link, not a file of the user's, not locked by another
// run, and writable. The probe comes last because it can create the file. A failure sets kRunStop
// and kRunNoReport and keeps the reason, except when the run was stopped while it waited, which
// needs no error line.
bool BatchWizardJobClass::checkReportFileAccess(const StrStoreW &name)
{
    const QString file = name.toQString();
    QString reason;
    if (file.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive)) {
        reason = QStringLiteral("The report file must be a file. It cannot be an HTTP link.");
    } else if (!file.isEmpty() && !ReportPageFile::mayReplace(file)) {
        // Never write a report over a file of the user's.
        reason = QStringLiteral("The file exists and is not a page of an earlier report, so it is not replaced.");
    } else if (!file.isEmpty() && !lockReportFile(file)) {
        // The lock's file name goes into the message before the lock object is released below.
        reason = QStringLiteral("The report is in use by another run (it holds the lock \"%1\").")
                     .arg(reportLock->fileName());
        reportLock.reset();
        // Stopped while it waited: the stop says it all.
        if (stopRequested()) {
            *runControl |= kRunNoReport;
            return false;
        }
    } else {
        QFile probe(file);
        // Append mode creates a missing file but keeps the content of an existing one, so probing
        // does not wipe an earlier report. An empty name is not opened and ends in the general
        // error below.
        if (!file.isEmpty() && probe.open(QIODevice::Append)) {
            probe.close();
            say(*this, 2, QStringLiteral("Report file is \"%1\".").arg(file), kImportant);
            say(*this, 3, QStringLiteral("Successfully verified write access to the report file \"%1\".").arg(file),
                kInfo);
            return true;
        }
        reason = QStringLiteral("Does the folder path exist? Do you have permission to write to the report file and "
                                "folder?");
    }
    say(*this, 1, QStringLiteral("Cannot write to the report file \"%1\". %2 Aborting...").arg(file, reason),
        kErrorLine);
    cannotRunReason = QStringLiteral("cannot write the report file \"%1\": %2").arg(file, reason);
    *runControl |= kRunStop | kRunNoReport;
    return false;
}

// Removes the pages of earlier reports with the same base name. The wildcard only gathers
// candidates; each name is then taken apart and has to match prefix, page part and extension
// exactly. Modes other than 1 do nothing.
void BatchWizardJobClass::deleteOldReportFiles(const StrStoreW &name, int mode)
{
    if (mode != 1 || !report)
        return;
    try {
        StrStoreW pattern;
        report->getReportPageName(&pattern, 0, 1, BatchReportClass::kNameWildcard);
        // A pattern of one character could be a bare wildcard that matches the whole folder, so it
        // is refused.
        if (pattern.getStringLength() <= 1)
            return;
        say(*this, 1, QStringLiteral("Deleting old report files \"%1\"...").arg(q(pattern)), kNow);
        const QFileInfo base(name.toQString());
        const QString prefix = QFileInfo(report->reportBase.toQString()).fileName();
        const QString extension = report->reportExtension.isEmpty()
                                    ? QString()
                                    : QStringLiteral(".") + report->reportExtension.toQString();
        const QDir folder = base.absoluteDir();
        const QStringList files =
            folder.entryList({QFileInfo(pattern.toQString()).fileName()}, QDir::Files | QDir::Hidden);
        for (const QString &file : files) {
            if (!file.startsWith(prefix))
                continue;
            QStringView rest = QStringView(file).mid(prefix.size());
            qsizetype digits = 0;
            // isDigit also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
            while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
                ++digits;
            rest = rest.mid(digits);
            // A name has either a page number or one of the suffixes, not both. With prefix
            // "report" and extension ".html", "report12.html" and "report_DPT.html" pass, while
            // "report2_DPT.html" keeps "_DPT.html" as its rest and stays.
            if (digits == 0) {
                for (const char16_t *suffix : kPageSuffixes) {
                    const QString s = QString::fromUtf16(suffix);
                    if (rest.startsWith(s)) {
                        rest = rest.mid(s.size());
                        break;
                    }
                }
            }
            // What remains has to be exactly the extension: "reporter.html" leaves "er.html" and
            // is kept, while "report.html", with neither number nor suffix, passes.
            if (rest != extension)
                continue;
            const QString path = folder.filePath(file);
            // A file of the user's that only looks like a page stays.
            if (!ReportPageFile::mayReplace(path))
                continue;
            say(*this, 3, QStringLiteral("-- Deleting \"%1\"...").arg(path), kInfo);
            QFile::remove(path);
        }
    } catch (const JyxException &e) {
        sayException(*this, u"2011061701: ", e);
        throw;
    }
}

// Reads the footer file, fills in its date and time marks and stores the text in the report
// record. A missing name or file leaves the internal footer in use.
void BatchWizardJobClass::loadReportFooter()
{
    if (!isReportProducing())
        return;
    const StrStoreW name = listOrWizardText(batchwizclass2::kFooterFile, W::kSelDefaultFooterFile);
    if (name.isEmpty()) {
        say(*this, 3, QStringLiteral("Footer filename not specified so using internal default footer."), kInfo);
    } else {
        QFile file(name.toQString());
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // A UTF-8 byte order mark would otherwise end up as an invisible character at the
            // start of the footer.
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            QString text = QString::fromUtf8(bytes);
            StrStoreW date;
            StrStoreW time;
            // These are the texts runStartPhase stored at its beginning, so the footer shows when
            // the run started, and this method has to be called after that.
            getJobMemberText(u"startdate", date);
            getJobMemberText(u"starttime", time);
            text.replace(QStringLiteral("$\"CURRENTDATE\""), date.toQString());
            text.replace(QStringLiteral("$\"CURRENTTIME\""), time.toQString());
            say(*this, 3, QStringLiteral("Successfully using footer file \"%1\".").arg(q(name)), kInfo);
            // Held only while the record is changed; it is released at the end of this block,
            // before the hook is called.
            const std::lock_guard lock(interpreterLock);
            setRecordMemberText(reportRecord(), StrStoreW(text), u"footer");
        } else {
            say(*this, 1,
                QStringLiteral("External footer file \"%1\" cannot be opened. Does it exist? Falling back to using the "
                               "internal default footer instead.")
                    .arg(q(name)),
                kErrorLine);
        }
    }
    // Called whether the footer came from a file or the internal one is used.
    callPhaseHook(kHookReportFooterLoaded);
}

// The list's own targets are left out by the exclude strings, as the
// progress line says; the process-only strings choose among what a run
// finds (the files of folders, followed links), not the list's targets.
bool BatchWizardJobClass::matchesExcludeStrings(const BatchWizTargetClass &target)
{
    StrStoreW name;
    return excludeStrings.findMatchingPattern(target.getDisplayName(name), nullptr);
}

// Puts clones of the list's active targets into tempTargets, so that the run works on its own
// objects. Targets not marked for processing, filtered out or already present are skipped.
void BatchWizardJobClass::addActiveTargets(BatchTargetList *list, uint32_t options)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->inarray; ++i) {
        const BatchWizTargetClass *source = list->items[i];
        if (!source || !(source->flags & T::kProcess))
            continue;
        // URLs are of use only to the job types that produce a report.
        if (source->isUrl() && !isReportProducing())
            continue;
        if ((source->flags & T::kNeverValidate) && jobType == kJobValidate)
            continue;
        // With bit 0x8 the exclude strings decide; without it fireTargetCanAdd does, and a false
        // answer drops the target.
        if (!(options & 0x8) ? !fireTargetCanAdd(*source) : matchesExcludeStrings(*source))
            continue;
        std::unique_ptr<BatchWizTargetClass> clone =
            source->cloneForJob(T::kCloneForJob | T::kCloneNoListEntry | T::kCloneResolveUrl);
        if (!clone)
            continue;
        clone->job = this;
        clone->origin = const_cast<BatchWizTargetClass *>(source);
        // A duplicate is still owned by the unique_ptr here, so skipping it also deletes the
        // clone.
        if (tempTargets.findPointer(clone.get(), compareTargetPointers) >= 0)
            continue; // an equal target is there already
        // Ownership leaves the unique_ptr here, and the target goes into the sorted list; the raw
        // pointer serves the steps below.
        BatchWizTargetClass *added = clone.release();
        addTargetToSortedArray(this, tempTargets, added);
        if (added->flags & T::kKindFolder)
            ++folderTargetCount;
        if (added->webRequest && (added->webRequest->flags & 0x1) && downloader)
            downloader->addAuthForTarget(*this, *added);
    }
}

// Makes one file target for each open document. They are appended in the order of the snapshots,
// without the sorting and the duplicate check of addActiveTargets.
void BatchWizardJobClass::addOpenDocumentTargets(std::vector<BatchDocumentSnapshot> &documents)
{
    // The snapshots are moved into the job, so the caller's vector should not be used for them
    // afterwards.
    openDocuments = std::move(documents);
    for (BatchDocumentSnapshot &snap : openDocuments) {
        auto target = std::make_unique<BatchWizTargetClass>(this);
        target->document = snap.document;
        target->targetText = snap.path;
        // The old kind bits are cleared first, so that the target has exactly one kind.
        target->flags = (target->flags & ~T::kKindBits) | T::kKindFile | T::kProcess;
        target->jobHandle = snap.preparedJob;
        snap.preparedJob = -1; // the target owns the job now
        tempTargets.appendPointer(target.release());
    }
}

// ---- before-main phase ----

void BatchWizardJobClass::runBeforeMainPhase(uint32_t mode)
{
    try {
        // The phase covers the first part of the progress display: 3 at its start, 10 before
        // folders are expanded and 15 at its end.
        requestPercentage(kPercentSet, 3, false);
        callPhaseHook(kHookBeforeMainStart);
        if (!stopRequested()) {
            // The VEO file is used for open documents too; downloads, folder expansion and the
            // wait for downloads are not.
            useVeoFile();
            if (!(mode & kRunModeOpenDocuments))
                initiateDownloads();
        }
        requestPercentage(kPercentSet, 10, false);
        if (!(mode & kRunModeOpenDocuments) && !stopRequested()) {
            say(*this, 1, QStringLiteral("Expanding any folder targets into file targets..."), kInfo);
            expandFolderTargets();
            const int n = int(tempTargets.inarray);
            say(*this, 2, QStringLiteral("%1 %2 now in temporary list.").arg(n).arg(plural("target", n)), kInfo);
        }
        // The wait comes after folder expansion, so the downloads started above can go on while
        // folders are read.
        if (!(mode & kRunModeOpenDocuments) && !stopRequested() && downloader)
            downloader->waitForDownloads(*this);
        requestPercentage(kPercentSet, 15, false);
        // A stop skips the wait above, so requests can still be running here. They are aborted
        // only if the run is stopping.
        const int active = downloader ? downloader->activeRequests() : 0;
        if (active > 0 && stopRequested()) {
            say(*this, 1,
                QStringLiteral("Aborting %1 HTTP %2 already in progress...").arg(active).arg(plural("request", active)),
                kInfo);
            downloader->abortAll(*this);
        }
    } catch (const JyxException &e) {
        sayException(*this, u"2011061702: ", e);
        throw;
    }
}

// Loads the VEO file into a new engine configuration and makes it the job's configHandle. If that
// fails the run goes on without it, after an error line.
void BatchWizardJobClass::useVeoFile()
{
    StrStoreW veo;
    {
        // The lock covers only the reading of the script value, so it is not held during the
        // engine calls below.
        const std::lock_guard lock(interpreterLock);
        const VariableStore *value = veoFileValue();
        if (value && value->isString())
            veo = value->stringText();
    }
    if (veo.isEmpty() || !pyx.PYXGetNewHandle)
        return;
    say(*this, 2, QStringLiteral("Using VEO file \"%1\".").arg(q(veo)), kInfo);
    const int32_t handle = pyx.PYXGetNewHandle(id::kKindBatchConfiguration);
    // Starts as a failure, so a refused handle or file name needs no branch of its own.
    int32_t loaded = -1;
    if (handle >= 0) {
        // The file name is set after the registry values are read, and the configuration is loaded
        // last, only if the engine accepted the name.
        pyx.PYXSetStringW(handle, 7091, u"PYXBatchWizard");
        pyx.PYXReadFromRegistry(handle, 0);
        if (pyx.PYXSetStringW(handle, 7115, veo.getString()) >= 0)
            loaded = pyx.PYXHTMLConfiguration(0, handle, 1);
    }
    if (handle >= 0 && loaded >= 0) {
        // From here the job keeps the handle; on failure it is freed below, so that it does not
        // leak.
        configHandle = handle;
        const std::lock_guard lock(interpreterLock);
        interpreter->loadDestructiveFunctionsFlag(configHandle);
    } else {
        if (handle >= 0)
            pyx.PYXFreeHandle(handle, 0);
        say(*this, 1, QStringLiteral("Failed to use/load VEO file \"%1\" so not using it.").arg(q(veo)), kErrorLine);
    }
    // Passes the new configHandle on to the report, which holds its own copy.
    syncReportRun();
}

// Starts the downloads through the downloader if there is one. Without it, each URL target not yet
// started is marked as failed and reported, but stays in the list.
void BatchWizardJobClass::initiateDownloads()
{
    if (downloader) {
        downloader->initiateDownloads(*this);
        return;
    }
    // Without a web side a URL target cannot be had: it is not processed.
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        BatchWizTargetClass *target = tempTargets.items[i];
        if (!target || !target->isUrl() || (target->flags & T::kDownloadStarted))
            continue;
        // Setting kDownloadStarted makes a second call skip this target, so the error is logged
        // once; clearing kProcess keeps it out of processing.
        target->flags = (target->flags | T::kDownloadStarted) & ~T::kProcess;
        target->stateFlags |= T::kStateFailed;
        StrStoreW name;
        target->getDisplayName(name);
        say(*this, 1, QString::fromUtf16(kNoDownloaderText) + q(name) + QStringLiteral("\"."), kErrorMarked);
    }
}
