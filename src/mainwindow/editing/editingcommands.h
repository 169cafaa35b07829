/*
 * The main window's editing commands: Undo and Redo with the major-change
 * versions, Cut, Copy, Paste and Select All, the Selection menu's text
 * operations and line sorting, block indent and unindent, the Advanced
 * menu's line and word commands, the link items, and the Edit menu, editor
 * popup and generic edit popup as they open. One object, owned by the form,
 * holds the parts; the handlers bound here only call them.
 */
#pragma once

#include "mainwindow/editing/textoperations.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QPoint;
class QsciScintilla;
class QWidget;
class TPYXQEForm;

namespace qx::editing {

class ClipboardCommands;
class EditorCommandHooks;
class UndoRedoCommands;
enum class ClipboardOperation;
enum class EditorCommand;

class EditingCommands : public QObject {
public:
    explicit EditingCommands(TPYXQEForm &form);
    ~EditingCommands() override;

    // The form's editing commands (null before bindEditingCommands).
    static EditingCommands *of(const TPYXQEForm &form);

    EditorCommandHooks &hooks() { return *m_hooks; }
    UndoRedoCommands &undoRedo() { return *m_undoRedo; }
    ClipboardCommands &clipboard() { return *m_clipboard; }

    // The selection pattern on the current editor view: sender (the item
    // that issued it, may be null) recorded for Repeat Last, the operation
    // on the selected text, the selection replaced in one edit when it
    // changed, and the status text.
    void runSelectionOperation(SelectionOperation op, QObject *sender = nullptr);
    // Sorts the selected lines of view (modes of sortSelectedText).
    void sortSelectedLines(QsciScintilla *view, int mode, QObject *sender = nullptr);
    // Removes white space at the line starts and ends of the selection
    // (processSelectedLines with the prefix mode and a trim flag).
    void trimSelectedLines(uint32_t trimFlag, QObject *sender = nullptr);

    // Encloses each selected line in the element (Repeat Last records
    // sender first).
    void encloseSelectedLines(const QString &element, QObject *sender);
    // Asks for the element (Shift with a name given before: that name) and
    // encloses each selected line in it.
    void EditorPopupEncloseInCustomElementClick(bool shift, QObject *sender);
    // Ends each selected line with a br element.
    void EditorPopupEndInBRClick();
    // Turns the selection's line breaks into spaces (a final one stays).
    void EditorPopupRemoveLineBreaksClick(QObject *sender);
    // The element last entered for Enclose in a Custom Element.
    QString customElementName;

    void IndentBtnClick();
    void UnindentBtnClick();
    // An editor command on the form's focused control when it is an editor
    // view (not the message view); other controls are left alone.
    void runComponentCommand(EditorCommand command);
    void EditDuplicateLineClick();
    void EditSelectAllClick(bool fromGenericPopup);
    void clipboardCommand(ClipboardOperation op, bool fromGenericPopup);

    // The popups as they open.
    void EditorPopupMenuPopup();
    void GenericEditPopupPopup();
    // The control the generic edit popup was last opened on (may be null);
    // the form keeps it.
    QWidget *genericPopupComponent() const;
    // Opens the generic edit popup on a secondary text view.
    void showGenericPopup(QsciScintilla *view, const QPoint &globalPos);

    // Binds the commands and hooks the views and menus.
    void bind();

private:
    bool mayModify(QsciScintilla *view);
    // The status text of a selection operation, red when it failed.
    void showOperationStatus(const TextOperationResult &result);

    TPYXQEForm &m_form;
    EditorCommandHooks *m_hooks = nullptr; // a child
    std::unique_ptr<UndoRedoCommands> m_undoRedo;
    std::unique_ptr<ClipboardCommands> m_clipboard;
    QAction *m_editorLinkSeparator = nullptr;
    QAction *m_genericLinkSeparator = nullptr;
};

// Makes the editing commands of the form (owned by it) and binds them.
void bindEditingCommands(TPYXQEForm &form);

// Gives a secondary text view (message view, read-only views, scratch
// pads) the generic edit popup as its context menu; once per view.
void attachGenericEditPopup(QsciScintilla *view);

} // namespace qx::editing
