/*
 * Runs a cut, copy or paste on one control and repeats it when it throws. run picks the target,
 * then perform calls either an installed replacement or the editor functions. An exception leads
 * to a pause and a recursive call with a higher attempt number, and in the end to the error box.
 * The two replacement functions are shared by all ClipboardCommands objects.
 */
#include "mainwindow/editing/clipboardcommands.h"

#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editoradapter.h"
#include "mainwindow/editing/editingoptions.h"
#include "mainwindow/editing/editorcommandhooks.h"
#include "mainwindow/tpyxqeform.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QThread>

#include <Qsci/qsciscintilla.h>

namespace qx::editing {

namespace {

std::function<void(ClipboardOperation, QObject *)> g_operation;
std::function<void()> g_pause;

void perform(ClipboardOperation op, QObject *target)
{
    if (g_operation) {
        g_operation(op, target);
        return;
    }
    switch (op) {
    case ClipboardOperation::Cut:
        editorCut(target);
        return;
    case ClipboardOperation::Copy:
        editorCopy(target);
        return;
    case ClipboardOperation::Paste:
        editorPaste(target);
        return;
    }
}

void pause()
{
    if (g_pause)
        g_pause();
    else
        QThread::msleep(ClipboardCommands::kRetryPauseMs);
}

bool clipboardHasText()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

} // namespace

ClipboardCommands::ClipboardCommands(TPYXQEForm &form, EditorCommandHooks &hooks) : m_form(form), m_hooks(hooks) {}

void ClipboardCommands::run(ClipboardOperation op, QWidget *popupTarget, int attempt)
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    // Only Paste is dropped while another window is active; Cut and Copy go on to that window's
    // focused control.
    if (op == ClipboardOperation::Paste && QApplication::activeWindow() != &m_form)
        return;
    QWidget *target = popupTarget ? popupTarget : activeControlOfActiveForm();
    if (!target)
        return;
    if (op == ClipboardOperation::Paste && m_form.emptyPasteCount < kCheckedPastes) {
        if (!clipboardHasText())
            m_form.showTip(QString::fromUtf16(kNoTextTip), &prg->ifc->tipFlags, kTipClipboard);
        // Counts pastes with text too, so the clipboard check stops after the first few.
        ++m_form.emptyPasteCount;
    }
    try {
        perform(op, target);
    } catch (...) {
        // Attempts 0 to 9 retry and attempt 10 reports, which makes eleven tries. popupTarget is
        // passed on, not target, so a focused control is looked up afresh each time.
        if (attempt < kRetries) {
            pause();
            run(op, popupTarget, attempt + 1);
            return;
        }
        m_form.showMessageBox(QString::fromUtf16(kFailedText), QString::fromUtf16(kFailedTitle), 1,
                              QString::fromUtf16(kFailedInstruction), QString());
        return;
    }
    if (target == m_form.LMDEdit1 || target == m_form.LMDEdit2)
        m_hooks.afterCommand(static_cast<QsciScintilla *>(target), EditorCommand::Other, {});
}

void setClipboardOperationForTests(std::function<void(ClipboardOperation, QObject *)> operation)
{
    g_operation = std::move(operation);
}

void setClipboardRetryPauseForTests(std::function<void()> pause)
{
    g_pause = std::move(pause);
}

} // namespace qx::editing
