/*
 * Undo and Redo of the main window. The editor undoes typing and editing
 * inside a document; when it has nothing left, Undo offers the last major
 * change instead: a tool that rewrote the whole document left the previous
 * document object behind as the undo version (at most three deep), and Undo
 * and Redo Last Major Change swap the objects in the tabs, the Open
 * Documents list and the results window. The Edit menu's captions name the
 * change that would be undone or redone.
 */
#pragma once

#include <cstdint>

class QWidget;
class TPYXQEForm;
class fileinfoclass;

namespace qx::editing {

class EditorCommandHooks;

class UndoRedoCommands {
public:
    static constexpr const char16_t *kReadOnlyText = u"Cannot do this with a read-only document or view.";
    // flags of canModifyEditor: do not move the focus to the current view.
    static constexpr uint32_t kKeepFocus = 0x1;

    UndoRedoCommands(TPYXQEForm &form, EditorCommandHooks &hooks);

    // Whether an editing command may change control (an editor view):
    // a read-only view other than the current editor view is replaced by the
    // current one (which gets the focus unless kKeepFocus); a read-only view
    // is refused with kReadOnlyText in the status bar.
    bool canModifyEditor(QWidget *&control, uint32_t flags);

    void EditUndoClick();
    void EditRedoClick();
    void EditUndoLastMajorChangeClick();
    void EditRedoLastMajorChangeClick();
    // The Edit menu opens: the major-change items' captions and states, the
    // Fold and Selection submenus.
    void Edit1Popup();

private:
    // Shows version (the undo or redo version of doc) in doc's place; a
    // modified doc asks first unless the user was asked already.
    void swapInVersion(fileinfoclass *doc, fileinfoclass *version, bool undo, bool asked);

    TPYXQEForm &m_form;
    EditorCommandHooks &m_hooks;
};

} // namespace qx::editing
