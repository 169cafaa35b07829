/*
 * Handles undo and redo on two levels: the editor's own history and whole document versions kept
 * as snapshots. EditUndoClick and EditRedoClick use the editor's history while it has steps, and
 * after that offer the snapshot with a question. The two major-change commands go to the snapshot
 * directly. These paths meet in swapInVersion, which puts the stored version in the document's
 * place in the open list, links the old document as the opposite snapshot and then brings tabs,
 * results and title state into line. Edit1Popup sets the menu captions and enabled states from the
 * same snapshots.
 */
#include "mainwindow/editing/undoredocommands.h"

#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/editing/editorcommandhooks.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "support/jyxexception.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <Qsci/qsciscintilla.h>

namespace qx::editing {

namespace {

// The texts of one direction.
struct Direction {
    // Names the command in the error reports of swapInVersion.
    const char16_t *function;
    // Ends in a space because askText appends either the quoted description or askNoName.
    const char16_t *askStart;       // "Are you sure you want to undo "
    const char16_t *askNoName;      // when the version has no description
    const char16_t *title;
    const char16_t *askInstruction;
    const char16_t *loseText;
    const char16_t *loseInstruction;
    const char16_t *captionStart;   // "Undo "
    const char16_t *captionNoName;
};

constexpr Direction kUndo = {
    u"TPYXQEForm::EditUndoLastMajorChangeClick()",
    u"Are you sure you want to undo ",
    u"the last major change or tool?",
    u"PYX Quillox: Undo?",
    u"Undo the last major change or tool?",
    u"You will lose your changes if you undo. Do you still want to undo?",
    u"Undo and lose changes?",
    u"Undo ",
    u"Undo Major Change Or Tool",
};

constexpr Direction kRedo = {
    u"TPYXQEForm::EditRedoLastMajorChangeClick()",
    u"Are you sure you want to redo ",
    u"the major change or tool?",
    u"PYX Quillox: Redo?",
    u"Redo the major change or tool?",
    u"You will lose your changes if you redo. Do you still want to redo?",
    u"Redo and lose changes?",
    u"Redo ",
    u"Redo Major Change Or Tool",
};

bool askYesNo(QWidget *owner, const QString &content, const char16_t *title, const char16_t *instruction)
{
    // Held in a local so that the pointer passed below stays valid while the dialog is open. An
    // answer other than Yes, closing the dialog included, counts as no.
    const std::u16string text = content.toStdU16String();
    return JyxTaskDialogMBW(owner, text.c_str(), title, JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground,
                            instruction, nullptr) == JyxID::kYes;
}

// "... undo \"Tool name\"?" or "... undo the last major change or tool?".
QString askText(const Direction &d, const fileinfoclass *version)
{
    QString text = QString::fromUtf16(d.askStart);
    // With the description Sort Lines, the undo question reads: Are you sure you want to undo
    // "Sort Lines"?
    if (version && !version->changeDescription.isEmpty())
        return text + u'"' + version->changeDescription.toQString() + QStringLiteral("\"?");
    return text + QString::fromUtf16(d.askNoName);
}

// A null widget gives false, as qobject_cast passes null through; EditRedoClick relies on this for
// a missing focus widget.
bool isEditor(const QWidget *w) { return qobject_cast<const QsciScintilla *>(w) != nullptr; }

// The line edit of a combo box that has the focus (itself or its edit).
QLineEdit *comboEdit(QWidget *w)
{
    // This is null for a combo box that is not editable, so the caller has to test the result.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    auto *edit = qobject_cast<QLineEdit *>(w);
    // A line edit outside a combo box gives null, and EditUndoClick then does nothing for it.
    return edit && qobject_cast<QComboBox *>(edit->parentWidget()) ? edit : nullptr;
}

bool holdsText(QsciScintilla *view) { return view && !editorIsBlank(view); }

} // namespace

UndoRedoCommands::UndoRedoCommands(TPYXQEForm &form, EditorCommandHooks &hooks) : m_form(form), m_hooks(hooks) {}

// On success control may have changed: when the focused editor is read-only, the current edit view
// takes its place. Callers must go on with control, not with the widget they passed in.
bool UndoRedoCommands::canModifyEditor(QWidget *&control, uint32_t flags)
{
    if (!isEditor(control))
        return false;
    QsciScintilla *current = m_form.currentEditView();
    if (editorIsReadOnly(control) && control != current && current) {
        control = current;
        if (!(flags & kKeepFocus))
            m_form.focusControl(current);
        // Checks the new view in turn, which may be read-only too. With control now equal to the
        // current view, the redirection does not happen a second time, and kKeepFocus leaves the
        // focus alone.
        return canModifyEditor(control, flags | kKeepFocus);
    }
    if (editorIsReadOnly(control)) {
        m_form.setStatusBarText(QString::fromUtf16(kReadOnlyText), StatusBarMessages::kRed | StatusBarMessages::kBeep);
        return false;
    }
    return true;
}

void UndoRedoCommands::EditUndoClick()
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    QWidget *control = m_form.focusWidget();
    if (!control)
        return;
    // Outside an editor, undo concerns the text of a combo box at most and never reaches the
    // document snapshots.
    if (!isEditor(control)) {
        if (QLineEdit *edit = comboEdit(control))
            edit->undo();
        return;
    }
    if (!canModifyEditor(control, 0))
        return;
    if (editorCanUndo(control)) {
        try {
            editorUndo(control);
        } catch (const JyxException &e) {
            m_form.setStatusBarText(QStringLiteral("Undo failed: ") + e.qMessage(),
                                    StatusBarMessages::kRed | StatusBarMessages::kBeep);
        } catch (...) {
            m_form.setStatusBarText(QStringLiteral("Undo failed."), StatusBarMessages::kRed | StatusBarMessages::kBeep);
        }
        // Runs after a failed undo as well. The cast holds because canModifyEditor accepts nothing
        // but a QsciScintilla.
        m_hooks.afterCommand(static_cast<QsciScintilla *>(control), EditorCommand::Other, {});
        return;
    }
    // Reached only when the editor has no undo step left, so small edits are taken back before a
    // whole version is.
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    // One question: the one naming the change also stands for the text it
    // sets aside, which Redo brings back.
    if (doc && doc->undoSnapshot &&
        askYesNo(&m_form, askText(kUndo, doc->undoSnapshot), kUndo.title, kUndo.askInstruction))
        swapInVersion(doc, doc->undoSnapshot, true, true);
}

void UndoRedoCommands::EditRedoClick()
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    QWidget *control = m_form.focusWidget();
    // The focused widget may be null here; isEditor turns that away before canModifyEditor is
    // called.
    if (!isEditor(control) || !canModifyEditor(control, 0))
        return;
    if (editorCanRedo(control)) {
        editorRedo(control);
        m_hooks.afterCommand(static_cast<QsciScintilla *>(control), EditorCommand::Other, {});
        return;
    }
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (doc && doc->redoSnapshot &&
        askYesNo(&m_form, askText(kRedo, doc->redoSnapshot), kRedo.title, kRedo.askInstruction))
        swapInVersion(doc, doc->redoSnapshot, false, true);
}

void UndoRedoCommands::EditUndoLastMajorChangeClick()
{
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    // Passes asked as false: swapInVersion then puts its own question, but only if the document
    // has unsaved changes.
    if (doc && doc->undoSnapshot)
        swapInVersion(doc, doc->undoSnapshot, true, false);
}

void UndoRedoCommands::EditRedoLastMajorChangeClick()
{
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (doc && doc->redoSnapshot)
        swapInVersion(doc, doc->redoSnapshot, false, false);
}

void UndoRedoCommands::swapInVersion(fileinfoclass *doc, fileinfoclass *version, bool undo, bool asked)
{
    const Direction &d = undo ? kUndo : kRedo;
    // The callers that have already named the change in a question pass asked as true, so the user
    // is not asked twice.
    if (!asked && doc->document && doc->document->isModified() &&
        !askYesNo(&m_form, QString::fromUtf16(d.loseText), d.title, d.loseInstruction))
        return;
    OpenDocumentList *array = doc->owner;
    // A document without an owner gets -1 as well and ends in the same error report, before
    // anything has changed.
    const int index = array ? array->indexOfPointer(doc) : -1;
    if (index < 0) {
        reportFunctionError(0, d.function, u"could not get ficindex");
        return;
    }
    bool stored = false;
    try {
        // doc is still needed below, as the opposite snapshot and as the source of the disk state,
        // so the store must not destroy it.
        stored = array->setPointer(version, index, false, qx::support::pointerarray::kKeepMode);
    } catch (...) {
        stored = false; // reported below like a refused store
    }
    if (!stored) {
        reportFunctionError(0, d.function, u"ficptr->filearray->setPointer() failed");
        return;
    }
    // Links the two versions the other way round: after undoing from B to A, B is the redo
    // snapshot of A, and redoing makes A the undo snapshot of B.
    if (undo)
        fileinfoclass::setRedoSnapshot(version, doc);
    else
        fileinfoclass::setUndoSnapshot(version, doc, nullptr);
    // The restored text is the file's when it was unchanged and nothing was
    // saved since; otherwise it differs from the file.
    const bool matchesFile = !version->isModified() && version->sameSavePoint(*doc);
    // Comes after matchesFile is settled, since that compares the save points of the two versions
    // as they were before the swap.
    version->takeDiskState(*doc);
    // A failure is reported but does not stop the swap: the open list already holds version, so
    // the remaining steps still have to follow.
    if (tabinfoclass::UpdateForFileInfoChange(&tabInfoList(), version, doc, version->owner, 10) < 0)
        reportFunctionError(0, d.function, u"tabinfoclass::UpdateForFileInfoChange() failed");
    // Once the tabs hold the version, so that its tab, the caption and the
    // status bar all say its state, whatever they said before.
    version->lastUnmodifiedState = -1;
    version->setSaved(matchesFile);
    m_form.selectTabWithIndex(m_form.getCurrentTabControl(), -1, static_cast<uint32_t *>(nullptr), 0);
    // The results window may still refer to doc, which is no longer in the open list, so its
    // entries are handed over to version.
    m_form.resultsWindow().replaceOpenedListItemData(doc, version, 0);
    version->assignScheme();
    m_form.updateResultsWindow(version, 2);
}

void UndoRedoCommands::Edit1Popup()
{
    CommandRegistry &commands = m_form.commands();
    // Without a current document both items keep their last caption and state.
    if (fileinfoclass *doc = m_form.getCurrentFileInfo()) {
        const struct {
            const char *name;
            const fileinfoclass *version;
            const Direction &d;
        } items[] = {{cmd::EditUndoLastMajorChange, doc->undoSnapshot, kUndo},
                     {cmd::EditRedoLastMajorChange, doc->redoSnapshot, kRedo}};
        for (const auto &item : items) {
            // An item is enabled exactly when its snapshot exists. The caption falls back on the
            // general text if there is no snapshot or it has no description; otherwise it reads,
            // for example, Undo Sort Lines.
            commands.setEnabled(item.name, item.version != nullptr);
            const bool named = item.version && !item.version->changeDescription.isEmpty();
            commands.action(item.name)->setText(named ? QString::fromUtf16(item.d.captionStart) +
                                                            item.version->changeDescription.toQString()
                                                      : QString::fromUtf16(item.d.captionNoName));
        }
    }
    QsciScintilla *view = m_form.currentEditView();
    QWidget *active = m_form.focusWidget();
    // True when the focus is in one of these two editors but not in the current view; folding is
    // then disabled, even if the current view holds text.
    const bool otherView = (active == m_form.LMDEdit1 || active == m_form.LMDEdit2) && active != view;
    if (QMenu *fold = commands.lazyMenu(cmd::EditFold))
        fold->setEnabled(holdsText(view) && !otherView);
    // Depends on the current view alone, so unlike folding it stays enabled when the focus is in
    // the other editor.
    if (QMenu *selection = commands.lazyMenu(cmd::EditSelection))
        selection->setEnabled(view && view->hasSelectedText());
}

} // namespace qx::editing
