/*
 * The commands of a document editor view that the main window hands to the
 * editor by name: typing, tab, block indent and unindent (plain or to the
 * previous lines' indentation), backspace, line and word deletions, a new
 * line and the insertion of a string. Each runs as one undo step.
 *
 * Block indenting works on whole lines: the selection's lines (a selection
 * that ends at the start of a line leaves that line out), or the caret's
 * line without a selection. They are rewritten in one replacement, so a
 * block of any size stays one edit.
 */
#pragma once

#include <QString>

class QsciScintilla;

namespace qx::editing {

enum class EditorCommand {
    Other,                // any command not named here
    Char,                 // a typed character (the text argument)
    Tab,                  // the Tab key
    Indent,               // indent by the indentation width
    IndentToPrevIndent,   // indent to the next indentation of the lines above
    TabOrIndent,          // Tab without a selection, else indent
    UnIndent,             // unindent by the indentation width
    UnIndentToPrevIndent, // unindent to the previous indentation of the lines above
    BackspaceOrUnindent,  // the Backspace key
    DeleteLine,
    DeleteToLineEnd,
    DeletePrevWord,
    DeleteWord,
    NewLine,
    Str,                  // insert the text argument at the caret
};

// Runs the command on view (nothing for a null view).
void runEditorCommand(QsciScintilla *view, EditorCommand command, const QString &text = {});

// Inserts a copy of the caret's line before it (Duplicate Line).
void duplicateCaretLine(QsciScintilla *view);

} // namespace qx::editing
