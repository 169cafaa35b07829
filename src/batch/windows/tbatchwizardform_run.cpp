// The Batch Wizard window's side of a run: start (with the confirmation),
// pause, resume and stop, the 750 ms timer, the taking over of the run's
// lines and requests, the progress view with its marks and history limit,
// and the end of a run.
#include "batch/windows/tbatchwizardform.h"

#include "batch/jobs/batchwizardjobclass.h"
#include "batch/run/batchrun.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/windows/batchwizardoutputreceiver.h"
#include "core/batchwizclass.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "engine_ids.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

using Command = TBatchWizardForm::Command;
using Job = BatchWizardJobClass;
using Base = QsciScintillaBase;
namespace id = qx::engine::id;

// Drives a run from the window's side. GoProcess asks for confirmation where wanted, prepares the
// progress view, starts the run and then a timer. Each tick pulls the job's messages into the
// receiver, takes them out as one batch, updates the caption from the job's counts and adds the
// lines to the progress document. Added lines are marked by their flags, and important ones wait
// in a queue until the job's list accepts them. setRunningState(false) ends it all: it removes the
// timer, drains the remaining output and hands back held commands before runFinished is emitted.
constexpr const char16_t *kGoProcessLogLine = u"Batch Wizard: GoProcess()";
constexpr const char16_t *kResuming = u"Resuming...";
constexpr const char16_t *kAlreadyPaused = u"Already paused. Start processing to resume.";
constexpr const char16_t *kNoPauseDuringLinkCheck = u"Sorry, can't pause a link check.";
constexpr const char16_t *kPausing = u"Pausing...";
constexpr const char16_t *kStopTitle = u"PYX Quillox Batch Wizard: Stop Processing?";
constexpr const char16_t *kStopInstruction = u"Are you sure you want to stop processing?";
constexpr const char16_t *kNoMessage = u"No message.";
constexpr const char16_t *kUserPrefix = u"User: ";
constexpr const char16_t *kTrimmedNotice = u"Deleted first 1000 lines of progress history.";
constexpr const char16_t *kPercentComplete = u"% complete";
constexpr const char16_t *kPaused = u" (Paused)";

constexpr const char16_t *kConfirmTitle = u"Quillox: Confirm Job";
constexpr const char16_t *kConfirmInstruction = u"Please confirm this job.";
constexpr const char16_t *kConfirmCheck = u"S&how this dialog";
constexpr const char16_t *kConfirmButtons[] = {u"&Start processing now", u"Change &job or link checking setting",
                                               u"Check or change &Batch Wizard Options",
                                               u"Check or change &Validator Engine Options"};
// The four answers follow the order of kConfirmButtons, from 100 for the first button to 103 for
// the last. Moving a button means moving its number too.
constexpr int kConfirmStart = 100;
constexpr int kConfirmTool = 101;
constexpr int kConfirmOptions = 102;
constexpr int kConfirmEngine = 103;

// Flags of a progress line the window acts on.
constexpr uint32_t kLineError = Job::kMsgError;
constexpr uint32_t kLineReplaceProgress = Job::kMsgProgress;
constexpr uint32_t kLineIgnore = Job::kMsgSuppressed;
constexpr uint32_t kLineNeverImportant = Job::kMsgNotImportant;
constexpr uint32_t kLineScroll = Job::kMsgFlushNow;
constexpr uint32_t kLineStatusBar = Job::kMsgStatusBar;
constexpr uint32_t kLineNoScroll = Job::kMsgNoScroll;
constexpr uint32_t kLineImportant = Job::kMsgImportant;
constexpr uint32_t kLineUser = Job::kMsgUser;
constexpr uint32_t kLineSecondMark = Job::kMsgSecondMarker;
// Also used for the note that a link check can't be paused.
constexpr uint32_t kResumingFlags = 0x181;

// Colours of marked lines (0x00BBGGRR): kind 1 white on maroon, 2 black on
// yellow, any higher kind white on navy.
struct MarkColours {
    uint32_t background;
    uint32_t text;
};
// Indexed by kind - 1, as is the indicator table below.
constexpr MarkColours kMarkColours[] = {{0x000080, 0xFFFFFF}, {0x00FFFF, 0x000000}, {0x800000, 0xFFFFFF}};
// The indicator that paints the text of marked lines.
constexpr int kMarkTextIndicators[] = {12, 13, 14};

QString q(const char16_t *text) { return QString::fromUtf16(text); }

bool debugLogging() { return prg && (prg->global.debugFlags & GlobalConfigClass::kDebugLogOn); }

bool reportingTool(int tool)
{
    return tool == Job::kJobValidate || tool == Job::kJobLinkCheck || tool == Job::kJobSpellCheck;
}

// Drops the fraction and applies no limit: 37.5 gives 37, and 120.5 would give 120.
int clampedPercent(double value) { return int(value); }

} // namespace

// ---- start, pause, resume, stop ----

void TBatchWizardForm::FileStartProcessingClick(QObject *sender)
{
    // The same command starts, resumes or pauses, depending on the state: an idle window starts a
    // run, a paused run goes on, and a working run is paused.
    if (!isRunning()) {
        GoProcess(sender, {}, 0);
        return;
    }
    if (isPaused()) {
        // Added before the run goes on, so the note stands ahead of the lines that follow from it.
        addProgressLine(1, q(kResuming), kResumingFlags);
        m_run->resume();
        updateControls();
        return;
    }
    FilePauseProcessingClick();
}

// The run decides whether it can pause, and this only reports its answer. The controls are updated
// only when the pause was accepted.
void TBatchWizardForm::FilePauseProcessingClick()
{
    switch (m_run->pause()) {
    case BatchRun::PauseAnswer::kNotRunning:
        return;
    case BatchRun::PauseAnswer::kAlreadyPaused:
        setStatusText(q(kAlreadyPaused));
        return;
    case BatchRun::PauseAnswer::kLinkCheckRunning:
        addProgressLine(1, q(kNoPauseDuringLinkCheck), kResumingFlags);
        return;
    case BatchRun::PauseAnswer::kPaused:
        setStatusText(q(kPausing));
        updateControls();
        return;
    }
}

void TBatchWizardForm::FileStopProcessingClick()
{
    // Closing the dialog counts as No, and the run goes on meanwhile.
    if (JyxTaskDialogMBW(this, nullptr, kStopTitle, JyxMB::kYesNo | JyxMB::kIconQuestion, kStopInstruction,
                         nullptr) != JyxID::kYes)
        return;
    stopProcessing();
}

// Stops without asking; the question belongs to FileStopProcessingClick.
void TBatchWizardForm::stopProcessing(bool signalled)
{
    const uint32_t stop = Job::kRunStop | (signalled ? Job::kRunStopSignal : 0);
    // Sets the stop bits and takes out the pause bit in one store, so the new value does not ask
    // for both. This happens even when no run is active; only the call to the run below depends on
    // that.
    runControl() = (runControl() | stop) & ~Job::kRunPaused;
    showStatus(kStatusAborting);
    if (isRunning())
        stopRun(signalled);
}

bool TBatchWizardForm::isStartCommand(QObject *sender) const
{
    // A null sender is not a start command, so confirmJob lets such a call through without asking.
    return sender && (sender == action(Command::FileStart) || sender == static_cast<QObject *>(PlayBtn) ||
                      sender == action(Command::PopupStart));
}

// The confirmation loop; false when the dialog was closed.
bool TBatchWizardForm::confirmJob(QObject *sender)
{
    // Goes round again after a settings window was opened, so that the dialog text is built anew
    // from the changed settings. It ends with a start or with the dialog being closed.
    for (;;) {
        transferListOptions(2);
        // Starts that do not come from one of the start controls go ahead without the dialog, and
        // so do those made before the program's settings exist.
        if (!isStartCommand(sender) || !prg || !prg->batch || !prg->ifc)
            return true;
        const BatchWizClass &batch = *prg->batch;
        StrStoreW name;
        batch.getJobTypeName(name, 1);
        QString content = u"Job: "_qs + name.toQString();
        // Link checking and report format mean something only for the three checking jobs; other
        // jobs get fixed text instead.
        if (reportingTool(batch.toolType)) {
            content += u"\nLink checking: "_qs +
                       ((batch.flags & BatchWizClass::kLinkChecking) ? u"Enabled"_qs : u"Disabled"_qs);
            content += u"\nReport format: HTML"_qs +
                       ((batch.flags & BatchWizClass::kMultiplePageReport) ? u", multi-page"_qs : u", single-page"_qs);
        } else {
            content += u"\nLink checking: (not relevant)"_qs;
            content += u"\nReport format: (no report generated for this job type)"_qs;
        }
        JyxTDInfo info;
        info.flags |= JyxTDInfo::kCommandLinks;
        info.verificationText = std::make_unique<StrStoreW>(kConfirmCheck);
        if (prg->ifc->batchJobConfirmation)
            info.flags |= JyxTDInfo::kVerificationChecked;
        for (const char16_t *button : kConfirmButtons)
            info.addCustomButton(button);
        const StrStoreW text(content);
        const int32_t answer =
            JyxTaskDialogMBW(this, text.getString(), kConfirmTitle, JyxMB::kIconQuestion, kConfirmInstruction, &info);
        // The check box is stored whichever way the dialog was left, even when the job is
        // cancelled. Once it is off, GoProcess skips the dialog unless Shift is held.
        prg->ifc->batchJobConfirmation = (info.resultBits & JyxTDInfo::kResultVerificationChecked) ? 1 : 0;
        switch (answer) {
        case kConfirmStart:
            return true;
        case kConfirmTool:
            // Passing the button as sender sets this apart from the plain options request below,
            // which passes null.
            OptionsWizardClick(ChangeToolButton);
            break;
        case kConfirmOptions:
            OptionsWizardClick(nullptr);
            break;
        case kConfirmEngine:
            openValidatorOptions(intptr_t(winId()), 0);
            break;
        default:
            return false;
        }
    }
}

// Returns 0 when the run has started and 1 when it has not, be it for lack of documents, a run
// already active, a cancelled confirmation or a failed start.
int TBatchWizardForm::GoProcess(QObject *sender, const std::vector<fileinfoclass *> &documents, uint32_t mode)
{
    if (debugLogging())
        prg->global.appendDebugLogLine(StrStoreW(kGoProcessLogLine));
    if (((mode & kModeDocuments) && documents.empty()) || isRunning())
        return 1;
    const bool confirmationWanted = prg && prg->ifc && prg->ifc->batchJobConfirmation;
    // Holding Shift brings up the confirmation even when it is switched off. Runs over open
    // documents skip it in either case.
    if (!(mode & kModeDocuments) && (confirmationWanted || (QApplication::keyboardModifiers() & Qt::ShiftModifier))) {
        if (!confirmJob(sender))
            return 1;
    }
    showPage(kPageProgress);
    // Stands in for the run's own state while the view is prepared and the start is under way.
    runState |= kRunActive;
    // The document has to be writable before its old lines can be cleared; the old marks go first.
    BatchProgressEditDocument->setReadOnly(false);
    BatchProgressEditDocument->markers(1).clear();
    BatchProgressEditDocument->clearLines();
    showStatus(kStatusProcessing);
    setProgress(0, kProgressZero);
    setRunningState(true);
    linksChecked = 0;
    linksToCheck = 0;
    // Puts the last poll 11 seconds back, so the first link count comes sooner. A tick count of
    // 50000 gives 39000, while 4000 gives 0 instead of a negative time.
    lastLinkPoll = std::max<int64_t>(0, int64_t(tickCount64()) - 11000);
    // Must come before startRun, which takes its snapshots from this list.
    m_runDocuments = documents;
    const bool started = startRun(mode);
    // From here the run's own state says whether it is active.
    runState &= ~kRunActive;
    if (!started) {
        noticeRunEnd();
        return 1;
    }
    // The timer is made for each run, since setRunningState(false) deletes it.
    if (!progressTimer) {
        progressTimer = new QTimer(this);
        progressTimer->setObjectName(u"progressTimer"_qs);
        connect(progressTimer, &QTimer::timeout, this, &TBatchWizardForm::progressTimerTick);
    }
    progressTimer->setInterval(kProgressTimerMs);
    progressTimer->start();
    return 0;
}

// ---- taking the run's output ----

void TBatchWizardForm::progressTimerTick()
{
    // Gives messages that could not be listed earlier another try, even if no new output has come.
    listImportantMessages();
    // A busy status lock leaves this tick; the next one tries again.
    m_run->withJob([this](BatchWizardJobClass *job) {
        // A cheap look without a lock. If the count is slightly out of date, the messages are
        // fetched on a later tick.
        if (job && job->progress.messageCount.load(std::memory_order_relaxed) > 0)
            m_receiver->pull(job->progress, kStatusLockWaitMs);
    });
    // Done even when nothing was pulled, because the counts for the caption may have changed.
    drainJobOutput();
}

void TBatchWizardForm::drainJobOutput()
{
    BatchJobOutput output;
    m_receiver->take(output);
    // Has to come before showJobOutput, which reads the mainPhase value stored here.
    showRunProgress();
    showJobOutput(output);
}

void TBatchWizardForm::showJobOutput(const BatchJobOutput &output)
{
    const BatchJobWindowRequests &r = output.requests;
    // During the main phase showRunProgress has already written the caption from the target
    // counts, so link progress is held back then.
    if (r.linkProgressPending && !m_lastProgress.mainPhase)
        setProgressCaption(r.linkProgress[0], r.linkProgress[1], r.linkProgress[2], uint32_t(r.linkProgressKind));
    if (r.percentagePending)
        setProgress(r.percentageValue, uint32_t(r.percentageKind));
    if (r.endStatePending)
        showStatus(uint32_t(r.endState));
    // Without new lines the document is left alone, and the view does not scroll.
    if (output.count == 0)
        return;
    EditDocument *doc = BatchProgressEditDocument;
    doc->setReadOnly(false);
    doc->beginCompoundEdit();
    addProgressLines(output);
    // Inside the same compound edit as the new lines and before the document is made read-only
    // again, since it deletes text.
    trimProgressHistory();
    doc->endCompoundEdit();
    doc->setReadOnly(true);
    // The batch's lines are added without scrolling, so the view moves once here rather than once
    // for each line.
    if (runState & kAutoScroll)
        scrollProgressToEnd();
}

void TBatchWizardForm::trimProgressHistory()
{
    EditDocument *doc = BatchProgressEditDocument;
    if (doc->lineCount() <= kProgressHistoryLimit)
        return;
    // The start of line kProgressHistoryTrim is the end of the deleted range, so exactly that many
    // lines go from the top. Scintilla counts positions in bytes, hence the conversion of the
    // document offset.
    const int end = doc->lineStartOffset(kProgressHistoryTrim);
    LMDBatchProgressEdit->SendScintilla(Base::SCI_DELETERANGE, 0UL, long(doc->positionFromOffset(end)));
    // Added at the end of the text with scrolling held back, as the caller scrolls afterwards.
    // This line can itself not start another trim.
    addProgressLine(2, q(kTrimmedNotice), Job::kMsgOrdinary | kLineNoScroll);
}

void TBatchWizardForm::scrollProgressToEnd()
{
    // The lower limit of 0 keeps the line number valid for a document that reports no lines.
    const int last = std::max(0, BatchProgressEditDocument->lineCount() - 1);
    LMDBatchProgressEdit->setCursorPosition(last, 0);
    LMDBatchProgressEdit->ensureLineVisible(last);
}

// ---- the progress view ----

void TBatchWizardForm::prepareProgressMarks()
{
    QsciScintilla *view = LMDBatchProgressEdit;
    // Each kind needs two things from the view: a marker that fills the line's background, and an
    // indicator that colours its text. A new kind therefore needs an entry in both tables and a
    // higher count in this loop and in progressLineAttributes.
    for (int kind = 0; kind < 3; ++kind) {
        const int marker = EditMarkerSet::kFirstLineMarker + kind;
        view->SendScintilla(Base::SCI_MARKERDEFINE, marker, long(Base::SC_MARK_BACKGROUND));
        view->SendScintilla(Base::SCI_MARKERSETBACK, marker, long(kMarkColours[kind].background));
        const int indicator = kMarkTextIndicators[kind];
        view->SendScintilla(Base::SCI_INDICSETSTYLE, indicator, long(Base::INDIC_TEXTFORE));
        view->SendScintilla(Base::SCI_INDICSETFORE, indicator, long(kMarkColours[kind].text));
    }
}

TBatchWizardForm::LineAttributes TBatchWizardForm::progressLineAttributes(int line) const
{
    LineAttributes attributes;
    // Reads the marks back from the view as a bit mask with one bit for each marker number.
    const long mask = LMDBatchProgressEdit->SendScintilla(Base::SCI_MARKERGET, line);
    for (int kind = 0; kind < 3; ++kind) {
        // The lowest kind wins if a line carries several: with the bits of kinds 1 and 3 set, the
        // answer is kind 1. A line without a mark keeps the default attributes.
        if (mask & (1L << (EditMarkerSet::kFirstLineMarker + kind))) {
            attributes.kind = kind + 1;
            attributes.background = kMarkColours[kind].background;
            attributes.text = kMarkColours[kind].text;
            break;
        }
    }
    return attributes;
}

// The last line that is not empty; -1 when there is none.
static int lastNonEmptyLine(EditDocument *doc)
{
    for (int line = doc->lineCount() - 1; line >= 0; --line) {
        if (doc->lineLength(line) > 0)
            return line;
    }
    return -1;
}

// The lines of a hand-over, in order, as addProgressLine adds them; the
// lines that are added (not replacing one) go into the document in one
// insertion per run, since every insertion costs the views a pass over the
// text before it.
void TBatchWizardForm::addProgressLines(const BatchJobOutput &output)
{
    EditDocument *doc = BatchProgressEditDocument;
    QStringList texts;
    std::vector<uint32_t> textFlags;
    const auto flush = [&] {
        if (texts.isEmpty())
            return;
        const int first = doc->lineCount();
        doc->appendLines(texts);
        for (qsizetype i = 0; i < texts.size(); ++i)
            progressLineAdded(first + int(i), texts[i], textFlags[size_t(i)]);
        // Both lists are emptied together, because a text and its flags are matched by index.
        texts.clear();
        textFlags.clear();
    };
    for (uint32_t i = 0; i < output.count; ++i) {
        const ProgressCacheClass &line = *output.lines.items[i];
        // Scrolling is left to showJobOutput, once for the whole batch.
        const uint32_t flags = line.flags | kLineNoScroll;
        if (flags & kLineIgnore)
            continue;
        if (flags & kLineReplaceProgress) {
            // The collected lines must be in the document first. Otherwise the replacement would
            // look at an outdated last line, and the order of the output would change.
            flush();
            // Gets the raw text, since addProgressLine applies the user prefix itself.
            addProgressLine(line.level, line.text.toQString(), flags);
            continue;
        }
        const QString shown = progressLineText(line.text.toQString(), flags);
        // Shown at once, while the line itself waits for the next flush.
        if (flags & kLineStatusBar)
            setStatusText(shown);
        texts.append(shown);
        textFlags.push_back(flags);
    }
    // Adds what was collected since the last replacement.
    flush();
}

QString TBatchWizardForm::progressLineText(const QString &text, uint32_t flags)
{
    // Only a null string gets the substitute text; an empty one stays an empty line.
    QString shown = text.isNull() ? q(kNoMessage) : text;
    if (flags & kLineUser) {
        userTextBuffer.setQString(q(kUserPrefix) + shown);
        shown = userTextBuffer.toQString();
    }
    return shown;
}

// Adds or replaces one line and can be called on its own or within a batch. The level, the first
// argument, has no influence on the result.
void TBatchWizardForm::addProgressLine(int, const QString &text, uint32_t flags)
{
    if (flags & kLineIgnore)
        return;
    const QString shown = progressLineText(text, flags);
    if (flags & kLineStatusBar)
        setStatusText(shown);
    EditDocument *doc = BatchProgressEditDocument;
    // Remembered and put back at the end, so a call within showJobOutput leaves the document
    // writable for the next line.
    const bool readOnly = doc->isReadOnly();
    doc->setReadOnly(false);
    int line = -1;
    if (flags & kLineReplaceProgress) {
        const int last = lastNonEmptyLine(doc);
        // A progress line replaces the last non-empty line only if that one reports a percentage
        // too. "40% complete" gives way to "50% complete", but once another message has come in
        // between, a new line is added.
        if (last >= 0 && doc->lineText(last).contains(q(kPercentComplete), Qt::CaseInsensitive)) {
            const int start = doc->lineStartOffset(last);
            LMDBatchProgressEdit->SendScintilla(Base::SCI_SETTARGETRANGE, doc->positionFromOffset(start),
                                                doc->positionFromOffset(start + doc->lineLength(last)));
            // The view is given the length in UTF-8 bytes, which can exceed the number of
            // characters.
            const QByteArray bytes = shown.toUtf8();
            LMDBatchProgressEdit->SendScintilla(Base::SCI_REPLACETARGET, bytes.size(), bytes.constData());
            line = last;
        }
    }
    // Reached by ordinary lines and by progress lines that found nothing to replace.
    if (line < 0) {
        doc->appendLine(shown);
        line = doc->lineCount() - 1;
    }
    progressLineAdded(line, shown, flags);
    doc->setReadOnly(readOnly);
    // When both flags are set, the one against scrolling wins.
    if ((flags & kLineScroll) && !(flags & kLineNoScroll))
        scrollProgressToEnd();
}

// The mark and the important-messages entry of a line just added.
void TBatchWizardForm::progressLineAdded(int line, const QString &shown, uint32_t flags)
{
    int kind = 0;
    // An error takes precedence over the second mark, and also makes the line important. Kind 2 is
    // not given out here.
    if (flags & kLineError) {
        kind = 1;
        flags |= kLineImportant;
    } else if (flags & kLineSecondMark) {
        kind = 3;
    }
    if (kind)
        markProgressLine(line, kind);
    // The flag against listing has the last word: an error that carries it is still marked but not
    // listed.
    if ((flags & kLineImportant) && !(flags & kLineNeverImportant))
        addImportantMessage(shown, flags & kLineError);
}

void TBatchWizardForm::markProgressLine(int line, int kind)
{
    EditDocument *doc = BatchProgressEditDocument;
    // The entry in the marker set belongs to the line's background; the indicator below adds the
    // text colour.
    setLineMark(doc->markers(1), line, kind);
    const int start = doc->lineStartOffset(line);
    // A negative offset means there is no such line, and so no text to colour.
    if (start < 0)
        return;
    const long from = doc->positionFromOffset(start);
    const long to = doc->positionFromOffset(start + doc->lineLength(line));
    // Kinds outside 1 to 3 take the nearest entry, so kind 5 uses the third indicator.
    LMDBatchProgressEdit->SendScintilla(Base::SCI_SETINDICATORCURRENT, kMarkTextIndicators[std::clamp(kind, 1, 3) - 1]);
    LMDBatchProgressEdit->SendScintilla(Base::SCI_INDICATORFILLRANGE, from, to - from);
}

// ---- progress value and caption ----

int TBatchWizardForm::progressValue(int value, uint32_t flags) const
{
    // The flags are tested in this order, so zero wins over add, add over set, and set over full.
    // With the bar at 40, adding 5 gives 45. Without any of the four the answer is -1, which
    // leaves the bar where it is.
    if (flags & kProgressZero)
        return 0;
    if (flags & kProgressAdd)
        return BatchProgressBar->value() + value;
    if (flags & kProgressSet)
        return value;
    if (flags & kProgressFull)
        return 100;
    return -1;
}

void TBatchWizardForm::setProgressPosition(int value)
{
    // Negative values are passed over and anything above 100 is cut, so 115 shows as 100.
    if (value >= 0)
        BatchProgressBar->setValue(std::min(value, 100));
}

void TBatchWizardForm::setProgress(int value, uint32_t flags)
{
    const int p = progressValue(value, flags);
    setProgressPosition(p);
    // Moves the bar only; the caption stays as it was.
    if (flags & kProgressKeepCaption)
        return;
    if (p >= 100)
        resetCaption(0);
    else
        setWindowCaption(u"Overall: "_qs + QString::number(p) + u"% Complete"_qs);
}

void TBatchWizardForm::pollLinkCounts()
{
    const int64_t now = int64_t(tickCount64());
    // Leaves the last known counts in place until the interval has passed, or when the engine
    // function is not there.
    if (now - lastLinkPoll <= kLinkPollMs || !pyx.PYXGetInteger3EZ)
        return;
    // Noted before asking, so the next poll waits its full interval even when the engine has no
    // answer.
    lastLinkPoll = now;
    // A negative answer is no count and leaves the earlier value standing.
    if (const int32_t total = pyx.PYXGetInteger3EZ(id::kLinksToCheck); total >= 0)
        linksToCheck = total;
    if (const int32_t checked = pyx.PYXGetInteger3EZ(id::kLinksChecked); checked >= 0)
        linksChecked = checked;
}

// What the numbers mean depends on the flags. For report pages v is the pages done and a their
// total; with counts, v is the percentage, a the targets processed and b the total.
void TBatchWizardForm::setProgressCaption(int v, int a, int b, uint32_t flags)
{
    // Late requests must not write a progress caption over that of an idle window.
    if (!m_run->isRunning())
        return;
    const int p = progressValue(v, flags);
    setProgressPosition(p);
    if (flags & kProgressKeepCaption)
        return;
    const bool paused = runControl() & Job::kRunPaused;
    QString caption;
    if (flags & kCaptionReportPages) {
        // A total of 0 would be a division by zero; the caption is then left as it is.
        if (a == 0)
            return;
        // With 3 of 8 pages this reads "Report Pages: 37% [3<>8]", as the fraction of 37.5 is
        // dropped.
        caption = u"Report Pages: "_qs + QString::number(clampedPercent(double(v) / a * 100)) + u"% ["_qs +
                  QString::number(v) + u"<>"_qs + QString::number(a) + u"]"_qs;
        if (paused)
            caption += q(kPaused);
    } else {
        if (p >= 100) {
            resetCaption(0);
            return;
        }
        // With counts the text looks like "Overall: 35% [30<>120]", otherwise like "Overall: 35%
        // Complete".
        if (!(flags & kCaptionNoOverall)) {
            caption = u"Overall: "_qs + QString::number(p);
            caption += (flags & kCaptionCounts)
                           ? u"% ["_qs + QString::number(a) + u"<>"_qs + QString::number(b) + u"]"_qs
                           : u"% Complete"_qs;
        }
        if (m_linkCheckRequested) {
            pollLinkCounts();
            // Waits for a total above 0, which the division below needs. With 50 of 200 links the
            // part added is "Links: 25% [50<>200]", set off by a semicolon if an overall part
            // precedes it.
            if (linksToCheck > 0 && linksChecked >= 0) {
                if (!caption.isEmpty())
                    caption += u"; "_qs;
                caption += u"Links: "_qs + QString::number(clampedPercent(double(linksChecked) / linksToCheck * 100)) +
                           u"% ["_qs + QString::number(linksChecked) + u"<>"_qs + QString::number(linksToCheck) +
                           u"]"_qs;
            }
        }
        // A pause is not announced while links are being checked, in keeping with the refusal to
        // pause a link check.
        if (paused && !(runControl() & Job::kRunLinkChecking))
            caption += q(kPaused);
    }
    captionBuffer.setQString(caption);
    setWindowCaption(caption);
}

// ---- the end of a run ----

void TBatchWizardForm::setRunningState(bool running)
{
    // Switches the window between idle and running. For an idle window it goes on below to close
    // the run, so the order of the steps after the early return matters.
    if (m_main && m_main->mainWindow()) {
        m_main->mainWindow()->setEnabled(!running);
        // Disabling the owner disables this window too; Stop and Pause must
        // stay within reach.
        if (running)
            setEnabled(true);
    }
    if (running)
        showPage(kPageProgress);
    WizardPageControl->setTabEnabled(WizardPageControl->indexOf(TargetSheet), !running);
    TargetListView->setContextMenuPolicy(running ? Qt::NoContextMenu : Qt::CustomContextMenu);
    const BatchTargetList *list = wizardTargetList();
    const bool hasTargets = list && list->logicalLength() > 0;
    const bool changed = wizardListUnsaved();
    enableCommands({Command::FileNew, Command::FileSaveAs, Command::FileClose, Command::FileOpen, Command::FileExit,
                    Command::ToolNew, Command::ToolOpen, Command::ToolClose, Command::ToolOptions,
                    Command::ToolProperties, Command::ToolAddTarget, Command::ToolDelete},
                   !running);
    RecentListsMenu->setEnabled(!running);
    TargetMenu->setEnabled(!running);
    OptionsMenu->setEnabled(!running);
    // Saving needs both an idle window and unsaved changes.
    enableCommands({Command::FileSave, Command::ToolSave}, !running && changed);
    action(Command::FileStart)->setEnabled(!running && hasTargets);
    enableCommands({Command::FilePause, Command::FileStop, Command::ToolStop}, running);
    // Unlike the start command, the button stays usable during a run even with an empty target
    // list, as starting, pausing and resuming share one handler.
    PlayBtn->setEnabled(hasTargets || running);
    if (running)
        return;
    if (progressTimer) {
        progressTimer->stop();
        // Deleted later rather than at once, in case this call comes out of the timer's own
        // signal. The null pointer tells noticeRunEnd and the next GoProcess that there is no
        // timer.
        progressTimer->deleteLater();
        progressTimer = nullptr;
    }
    // Shows what the receiver still holds, now that no further tick will. It comes before
    // finishRun, which resets the stored progress.
    drainJobOutput();
    finishRun();
    if (runControl() & Job::kRunListUpdated)
        refreshTargetListView(wizardTargetList(), TargetListItems, TargetListModel::kRefreshResults);
    // Comes after finishRun has reloaded the written report pages, so the commands meet files that
    // are up to date.
    handBackHeldCommands();
    // Sent last, so listeners find the controls enabled and the held commands handed back.
    emit runFinished();
}

void TBatchWizardForm::handBackHeldCommands()
{
    // Without a command queue to return them to, the held commands are dropped.
    if (!prg || !prg->vol) {
        m_heldCommands.clear();
        return;
    }
    for (uint32_t i = 0; i < m_heldCommands.inarray; ++i) {
        const StringArrayStoreObject *entry = m_heldCommands.item(int(i));
        // Appended at the end and free of the queue's maximum, so the commands keep their order
        // and none is refused for length.
        if (entry && !entry->isEmpty())
            prg->vol->commandQueue.addStringEx2(entry->getString(), nullptr,
                                                StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum);
    }
    // Emptied so that the next run's end does not hand the same commands back again.
    m_heldCommands.clear();
}

void TBatchWizardForm::addImportantMessage(const QString &text, bool error)
{
    // Goes behind messages that are still waiting, which keeps the list in the order of the lines.
    m_importantWaiting.push_back({text, error});
    listImportantMessages();
}

void TBatchWizardForm::listImportantMessages()
{
    m_run->withJob([&](BatchWizardJobClass *job) {
        // The list belongs to the job, so without a job the waiting messages have nowhere to go.
        if (!job) {
            m_importantWaiting.clear();
            return;
        }
        while (!m_importantWaiting.empty()) {
            const auto &[text, error] = m_importantWaiting.front();
            // If the list can't be locked in time, the message stays at the front and the next
            // tick tries again.
            if (!job->importantMessages.addLine(StrStoreW(text), error, kImportantLockWaitMs))
                return;
            // Removed only after it was listed; text and error refer into this entry and must not
            // be used past this point.
            m_importantWaiting.pop_front();
        }
    });
}
