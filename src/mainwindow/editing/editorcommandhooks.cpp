/*
 * Filters the events of the watched editor views to rewrite indent commands, insert end tags and
 * let the user type over text that was just completed. A key press goes through eventFilter to
 * keyPress, which either consumes it or leaves it to the editor; a character the editor then adds
 * comes back through SCN_CHARADDED to afterCommand. A command passed to run goes through
 * beforeCommand, runEditorCommand and afterCommand in that order. Both paths share one buffer of
 * typed characters and one pending completion, which a mouse press, a focus change or another
 * document discards.
 */
#include "mainwindow/editing/editorcommandhooks.h"

#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/editing/editingoptions.h"
#include "mainwindow/editing/selectedlines.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace qx::editing {

namespace {

// Shift is left out because a shifted letter is still text, and Shift+Tab must reach the Tab
// handling.
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// A key that types text into the editor (Ctrl+Alt is AltGr on some
// keyboards).
bool typesText(const QKeyEvent *event)
{
    // Tab and Backspace carry control characters, which the printable test rejects.
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & kCommandModifiers;
    return !mods || mods == (Qt::ControlModifier | Qt::AltModifier);
}

bool isIndentCommand(EditorCommand c)
{
    return c == EditorCommand::Tab || c == EditorCommand::Indent || c == EditorCommand::IndentToPrevIndent ||
           c == EditorCommand::TabOrIndent;
}

// Scintilla counts positions in bytes, so these values may be compared with each other but need
// offsetFromPosition before use as document offsets.
long caretPosition(QsciScintilla *view) { return view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS); }

// The name of the start tag that the text before a typed ">" ends, or
// empty when no end tag is to be typed.
QString startTagName(const QString &before)
{
    if (before.isEmpty())
        return {};
    // After "--" the typed character ends a comment, and after another ">" it closes no new tag.
    const QChar last = before.back();
    if (last == u'-' || last == u'>')
        return {};
    // Trailing spaces are skipped so that "<br / " still counts as self-closed.
    qsizetype i = before.size();
    while (i > 0 && before.at(i - 1).isSpace())
        --i;
    if (i > 0 && before.at(i - 1) == u'/')
        return {};
    const qsizetype open = before.lastIndexOf(u'<');
    if (open < 0)
        return {};
    // The name is the run of letters and digits after the last "<", so "<div class=x" gives "div".
    qsizetype end = open + 1;
    while (end < before.size() && before.at(end).isLetterOrNumber())
        ++end;
    // A name broken off by another character is refused: "</p" stops at the slash and "<my-tag" at
    // the hyphen, so neither gets an end tag.
    if (end < before.size() && !before.at(end).isSpace() && before.at(end) != u'>')
        return {};
    return before.mid(open + 1, end - open - 1);
}

} // namespace

EditorCommandHooks::EditorCommandHooks(TPYXQEForm &form, QObject *parent) : QObject(parent), m_form(form) {}

// Call once per view: a second call would connect a second handler, and each added character would
// then be recorded twice.
void EditorCommandHooks::watch(QsciScintilla *view)
{
    if (!view)
        return;
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &QsciScintillaBase::SCN_CHARADDED, this, [this, view](int ch) {
        afterCommand(view, EditorCommand::Char, QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1));
    });
}

void EditorCommandHooks::clearTypingBuffer()
{
    m_typed.clear();
    m_completion = {};
}

void EditorCommandHooks::noteDocument(QsciScintilla *view)
{
    // Documents are compared, not views, so moving between two views of the same document does not
    // clear the buffer here.
    EditDocument *doc = EditDocument::ofView(view);
    if (doc == m_typedInto)
        return;
    m_typed.clear();
    m_completion = {};
    m_typedInto = doc;
}

void EditorCommandHooks::beforeCommand(QsciScintilla *view, EditorCommand &command, bool &allow, bool shift)
{
    // Without a selection the command stays as it is, which keyPress relies on to leave a plain
    // Tab to the editor.
    if (!view || !view->hasSelectedText())
        return;
    if (isIndentCommand(command)) {
        // The lines are indented right here, so allow is cleared to keep the caller from indenting
        // them again.
        if (useTabCharacter()) {
            indentSelectedLines(m_form, view, false);
            allow = false;
            return;
        }
        command = smartIndent() ? EditorCommand::IndentToPrevIndent : EditorCommand::Indent;
    } else if (command == EditorCommand::UnIndent || command == EditorCommand::UnIndentToPrevIndent) {
        command = smartIndent() ? EditorCommand::UnIndentToPrevIndent : EditorCommand::UnIndent;
    }
    // Runs after the smart choice above, so Shift with Tab becomes the matching unindent:
    // IndentToPrevIndent turns into UnIndentToPrevIndent.
    if (shift && command == EditorCommand::Indent)
        command = EditorCommand::UnIndent;
    else if (shift && command == EditorCommand::IndentToPrevIndent)
        command = EditorCommand::UnIndentToPrevIndent;
}

// Keeps the buffer in step with the editor: a character is appended, a backspace removes one, and
// any other command empties it because the caret may have moved.
void EditorCommandHooks::afterCommand(QsciScintilla *view, EditorCommand command, const QString &text)
{
    noteDocument(view);
    // Whatever the command, a completion is typed over only right after it.
    m_completion = {};
    if (command == EditorCommand::BackspaceOrUnindent) {
        m_typed.chop(1);
        return;
    }
    if (command != EditorCommand::Char) {
        m_typed.clear();
        return;
    }
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    const bool documentView = view == m_form.LMDEdit1 || view == m_form.LMDEdit2;
    if (c == u'/') {
        QWidget *active = m_form.focusWidget();
        if (!active)
            return;
        const bool activeIsDocumentView = active == m_form.LMDEdit1 || active == m_form.LMDEdit2;
        // The slash is not in the buffer yet, so a buffer ending in "<" means "</" was just typed.
        // The caret position taken first lets noteCompletion find what was inserted.
        if (autoCompleteEndTags() && activeIsDocumentView && m_typed.endsWith(u'<') && autoInsertEndTag) {
            const long before = caretPosition(view);
            autoInsertEndTag(view, 1);
            noteCompletion(view, before);
        }
    } else if (c == u'>' && autoTypeEndTags() && documentView) {
        typeEndTag(view);
    }
    if (!c.isNull())
        m_typed += c;
}

void EditorCommandHooks::run(QsciScintilla *view, EditorCommand command, const QString &text)
{
    if (!view)
        return;
    bool allow = true;
    // Reads the keyboard's state at this moment, since no key event is passed in.
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    beforeCommand(view, command, allow, shift);
    if (!allow)
        return;
    runEditorCommand(view, command, text);
    afterCommand(view, command, text);
}

void EditorCommandHooks::noteCompletion(QsciScintilla *view, long before)
{
    const long after = caretPosition(view);
    // Nothing can be typed over if the caret did not move forward or the insertion left a
    // selection.
    if (after <= before || view->hasSelectedText())
        return;
    m_completion.view = view;
    m_completion.end = after;
    m_completion.rest = view->text(int(before), int(after));
}

bool EditorCommandHooks::typeOverCompletion(QsciScintilla *view, const QString &typed)
{
    Completion &c = m_completion;
    // The caret sits behind the completed text, so end stays fixed while rest shrinks: with "div>"
    // pending, d, i, v and ">" are consumed one by one. Case is ignored and the inserted spelling
    // stays. Any mismatch ends the completion.
    const bool over = view == c.view && !c.rest.isEmpty() && typed.size() == 1 && !view->hasSelectedText() &&
                      caretPosition(view) == c.end && typed.at(0).toCaseFolded() == c.rest.at(0).toCaseFolded();
    if (!over) {
        c = {};
        return false;
    }
    // The completed text is already there: the key goes over it, as the
    // user typed it, and the caret stays after it.
    c.rest.remove(0, 1);
    m_typed += typed;
    return true;
}

void EditorCommandHooks::typeEndTag(QsciScintilla *view)
{
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc || !prg || !prg->vol)
        return;
    // Taken before the insertion, so the caret can be put back between the two tags.
    const int offset = doc->offsetFromPosition(view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const CaretPosition caret = editViewGetCaretPosition(view);
    // The typed ">" is already in the line, so the last character before the caret is dropped.
    const QString before = doc->lineText(caret.line).left(std::max(0, caret.character - 1));
    const QString name = startTagName(before);
    if (name.isEmpty() || !findAutoEndTagName(prg->vol->autoEndTagNames, StrStoreW(name)))
        return;
    // Called directly and not through run, whose afterCommand would empty the typed buffer.
    runEditorCommand(view, EditorCommand::Str, QStringLiteral("</") + name + u'>');
    editViewSetCaretOffset(view, offset, 2);
}

bool EditorCommandHooks::windowShortcutWins(QKeyEvent *event) const
{
    int key = event->key();
    // Plain typing never triggers a window shortcut, but Ctrl+Alt with a printable key still can,
    // although typesText counts it as text.
    if (isModifierKey(key) || (typesText(event) && !(event->modifiers() & kCommandModifiers)))
        return false;
    // Qt reports Shift+Tab as Backtab; mapping it back, and dropping the keypad flag below, lets
    // the key match the shortcut as an action holds it.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
    const QList<QAction *> actions = m_form.actions();
    for (const QAction *action : actions) {
        if (action->isEnabled() && action->shortcut() == pressed)
            return true;
    }
    return false;
}

bool EditorCommandHooks::keyPress(QsciScintilla *view, QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (typesText(event))
        return typeOverCompletion(view, event->text()); // else seen once the editor added it
    // A modifier pressed alone must not disturb the buffer or a pending completion.
    if (isModifierKey(key))
        return false;
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & kCommandModifiers)) {
        EditorCommand command = EditorCommand::Tab;
        bool allow = true;
        beforeCommand(view, command, allow, key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        if (!allow)
            return true;
        // Still Tab means nothing was selected, so the editor inserts it or unindents itself; only
        // the buffer is updated here.
        if (command == EditorCommand::Tab) {
            afterCommand(view, command, {});
            return false;
        }
        runEditorCommand(view, command);
        afterCommand(view, command, {});
        return true;
    }
    if (key == Qt::Key_Backspace && !(mods & kCommandModifiers)) {
        // Recorded before the editor deletes, as returning false lets the key go on to it.
        afterCommand(view, EditorCommand::BackspaceOrUnindent, {});
        return false;
    }
    // Zooming in as other editors do: Ctrl++ whether its key needs Shift or
    // not, and Ctrl+= (Ctrl+- is the editor's own).
    if ((mods & kCommandModifiers) == Qt::ControlModifier && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        view->zoomIn();
        return true;
    }
    // Keys bound to an editor command, such as the arrows, empty the buffer; unbound keys leave it
    // alone.
    if (view->standardCommands()->boundTo(key | mods.toInt()))
        afterCommand(view, EditorCommand::Other, {});
    return false;
}

bool EditorCommandHooks::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on both the view and its viewport: mouse presses reach the viewport, while
    // key events are handled only when they come to the view itself.
    auto *view = qobject_cast<QsciScintilla *>(watched);
    if (!view && watched->parent())
        view = qobject_cast<QsciScintilla *>(watched->parent()); // its viewport
    if (!view)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Ignoring the override and stopping it here keeps the editor from claiming the key, so Qt
        // goes on to trigger the form's action.
        if (watched == view && windowShortcutWins(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        return watched == view && keyPress(view, static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        // The caret may land elsewhere, so the typed text no longer describes what stands before
        // it, even in the same document.
        noteDocument(view);
        m_typed.clear();
        m_completion = {};
        return false;
    default:
        return false;
    }
}

} // namespace qx::editing
