/*
 * Runs the tool and/or validator over the dropped paths, one file per call of processNext().
 * start() makes the first call directly; each later call comes from the pause timer or a zero
 * timer, so the event loop runs between files. The path reaches the default steps through the
 * shared pathToValidate(), not through their argument. A negative step result goes to report(),
 * whose answer decides whether the run goes on. Each way out passes through finish(), which emits
 * finished().
 */
#include "tools/droppedfilesrun.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/jobs/documentjobs.h"
#include "engine_ids.h"

#include <QWidget>

#include <algorithm>

namespace {

struct FailureTexts {
    const char16_t *title;
    const char16_t *lead; // followed by the quoted path
    const char16_t *lastInstruction;
};

const FailureTexts kToolFailure = {u"PYX Quillox: Error Using Tool On Dropped File",
                                   u"An error occurred attempting to use the tool on the document ",
                                   u"Error using tool."};
const FailureTexts kValidatorFailure = {u"PYX Quillox: Error Using Validator On Dropped File",
                                        u"An error occurred attempting to validate the document ",
                                        u"Error validating document."};
constexpr const char16_t *kContinueInstruction = u"Continue processing?";
constexpr const char16_t *kContinueQuestion = u".\n\nDo you want to continue processing the rest of the dropped files?";

// The engine pauses between validations unless its drop flag says not to.
// The program's configuration is read as it stands: building it anew would
// free the handle a batch run may be working with.
bool enginePauseWanted()
{
    // The pause is the fallback: without the entry point, or with a negative configuration handle,
    // the answer is true, and only a non-zero drop flag turns it off.
    if (!pyx.PYXGetFlag)
        return true;
    const int32_t cfg = currentEngineConfiguration();
    return cfg < 0 || pyx.PYXGetFlag(cfg, qx::engine::id::kFlagsDrop, qx::engine::id::kDropNoPause) == 0;
}

} // namespace

DroppedFilesRun::DroppedFilesRun(QWidget *owner, const QStringList &paths, uint32_t actions, int32_t toolType)
    : QObject(owner), m_owner(owner), m_paths(paths), m_actions(actions), m_toolType(toolType)
{
    // Both default steps ignore their argument, so processNext() has to set pathToValidate()
    // before each call.
    m_tool = [this](const QString &) { return runToolJob(m_owner, m_toolType, toolopt::kPathToValidate); };
    m_validate = [](const QString &) { return runValidationOfDocument(nullptr, 0, validateopt::kPathToValidate); };
    m_pauseWanted = enginePauseWanted;
    m_pause.setSingleShot(true);
    // A coarse timer may end the pause up to 5% early.
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_pause, &QTimer::timeout, this, &DroppedFilesRun::processNext);
}

QString DroppedFilesRun::statusText(int index, int count, const QString &path)
{
    // The rightmost of the three separators wins. With none, cut is -1 and the whole path is kept;
    // file 2 of 5 at C:\docs\a.xml gives "[2<>5] a.xml".
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u':'), path.lastIndexOf(u'/')});
    return u"["_qs + QString::number(index) + u"<>"_qs + QString::number(count) + u"] "_qs + path.mid(cut + 1);
}

void DroppedFilesRun::start()
{
    m_running = true;
    processNext();
}

void DroppedFilesRun::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    // During a pause the timer holds the only pending call of processNext(), so stopping it means
    // the run must be ended here. Otherwise the running or queued processNext() sees m_cancelled
    // and ends the run itself.
    if (m_pause.isActive()) {
        m_pause.stop();
        finish();
    }
}

void DroppedFilesRun::finish()
{
    // Keeps finished() from being emitted again for a run that has already ended.
    if (!m_running)
        return;
    m_running = false;
    emit finished();
}

bool DroppedFilesRun::report(int result, bool tool, const QString &path)
{
    if (result >= 0)
        return true;
    const FailureTexts &t = tool ? kToolFailure : kValidatorFailure;
    const QString text = QString::fromUtf16(t.lead) + u'"' + path + u'"';
    // processNext() has already moved m_next past this file, so for the third of three files it is
    // 3 and there is nothing left to ask about.
    const bool last = m_next >= m_paths.size();
    if (last) {
        const QString content = text + u'.';
        JyxTaskDialogMBW(m_owner, reinterpret_cast<const char16_t *>(content.utf16()), t.title,
                         JyxMB::kOk | JyxMB::kIconError, t.lastInstruction, nullptr);
        return false;
    }
    const QString content = text + QString::fromUtf16(kContinueQuestion);
    // Only Yes continues; any other result of the box stops the run.
    return JyxTaskDialogMBW(m_owner, reinterpret_cast<const char16_t *>(content.utf16()), t.title,
                            JyxMB::kYesNo | JyxMB::kIconError, kContinueInstruction, nullptr) == JyxID::kYes;
}

void DroppedFilesRun::processNext()
{
    if (m_cancelled || m_next >= m_paths.size()) {
        finish();
        return;
    }
    // The increment comes first, so m_next is the 1-based number shown in the status and already
    // points at the next file for report().
    const QString path = m_paths.at(m_next++);
    emit status(statusText(m_next, int(m_paths.size()), path));
    pathToValidate() = path;
    if ((m_actions & kTool) && !report(m_tool(path), true, path)) {
        finish();
        return;
    }
    // Set again because the path is shared state that may not be the same after the tool step.
    pathToValidate() = path;
    if ((m_actions & kValidate) && !report(m_validate(path), false, path)) {
        finish();
        return;
    }
    // Checked before the pause, so no pause follows the last file and a cancel made during a step
    // takes effect without waiting.
    if (m_cancelled || m_next >= m_paths.size()) {
        finish();
        return;
    }
    if ((m_actions & kValidate) && m_pauseWanted()) {
        ++m_pausesTaken;
        m_pause.start(m_pauseMs);
        return;
    }
    // The next file from the event loop, so a cancel gets in between.
    QTimer::singleShot(0, this, &DroppedFilesRun::processNext);
}
