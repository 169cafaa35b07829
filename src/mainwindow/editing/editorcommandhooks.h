/*
 * What the main window does around the commands of its two document editor
 * views: before a command, Tab and the indent commands on a selection become
 * block indenting (a TAB before each line with the Use Tab Character
 * option, Shift unindents); after a command, the typing buffer follows the
 * characters typed in a row, "</" completes the open element's end tag and
 * ">" after a start tag types its end tag. Typing the completed text right
 * after the completion types over it instead of writing it twice.
 *
 * The views' key presses are the commands: printable text is a typed
 * character (seen once the editor added it), Tab, Backspace, and any key the
 * editor binds is another command. A mouse press, the focus coming in and a
 * change of the shown document empty the buffer as another command would.
 * The window's enabled shortcuts win over the editor's own keys, so that
 * Undo, the clipboard and the line commands run the main window's commands.
 */
#pragma once

#include "mainwindow/editing/editorcommands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class EditDocument;
class QKeyEvent;
class QsciScintilla;
class TPYXQEForm;

namespace qx::editing {

class EditorCommandHooks : public QObject {
public:
    EditorCommandHooks(TPYXQEForm &form, QObject *parent);

    // Hooks the view's commands (the two document editor views).
    void watch(QsciScintilla *view);

    // Before a command: may change it or cancel it (allow false). shift:
    // whether the Shift key is held down. Acts only while the view has a
    // selection.
    void beforeCommand(QsciScintilla *view, EditorCommand &command, bool &allow, bool shift);
    // After a command: text is the typed character of EditorCommand::Char.
    void afterCommand(QsciScintilla *view, EditorCommand command, const QString &text);
    // A command issued by the main window: before, the command, after.
    void run(QsciScintilla *view, EditorCommand command, const QString &text = {});

    // The characters typed in a row into a document view.
    const QString &typingBuffer() const { return m_typed; }
    void clearTypingBuffer();

    // Completes the end tag of the open element after "</" (view, mode 1);
    // the auto end tag sets it. Unset: "</" completes nothing.
    std::function<void(QsciScintilla *, int)> autoInsertEndTag;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPress(QsciScintilla *view, QKeyEvent *event);
    bool windowShortcutWins(QKeyEvent *event) const;
    void typeEndTag(QsciScintilla *view);
    void noteDocument(QsciScintilla *view);
    // Keeps the text a completion put between before and the caret.
    void noteCompletion(QsciScintilla *view, long before);
    // Whether the typed key is the next character of the completion right
    // before the caret: then it is taken over that text and not inserted.
    bool typeOverCompletion(QsciScintilla *view, const QString &typed);

    // The end of a completion and its characters not yet typed over.
    struct Completion {
        QPointer<QsciScintilla> view;
        long end = -1;
        QString rest;
    };

    TPYXQEForm &m_form;
    QString m_typed;
    Completion m_completion;
    // The document the buffer was typed into.
    QPointer<EditDocument> m_typedInto;
};

} // namespace qx::editing
