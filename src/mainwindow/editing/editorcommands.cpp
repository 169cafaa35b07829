/*
 * Carries out the editor commands by sending messages to the Scintilla view, which holds all the
 * state; nothing is kept here between calls. Most commands are a single message. The indent
 * commands find their lines with blockOf, and reindentBlock then builds the new text in memory,
 * swaps it in as one undo step and sets the caret or selection again. Positions and offsets are
 * bytes, not characters, which is why the text is handled as QByteArray.
 */
#include "mainwindow/editing/editorcommands.h"

#include "documents/editor/editdocument.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <functional>

namespace qx::editing {

namespace {

using Base = QsciScintillaBase;

// Lines searched upwards for an indentation to line up with.
constexpr int kPreviousLinesSearched = 1000;

long send(QsciScintilla *view, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return view->SendScintilla(message, wParam, lParam);
}

// Zero-based line numbers, both ends included, so first equals last for a single line.
struct LineBlock {
    int first = 0;
    int last = 0;
};

LineBlock blockOf(QsciScintilla *view)
{
    const long anchor = send(view, Base::SCI_GETANCHOR);
    const long caret = send(view, Base::SCI_GETCURRENTPOS);
    const long start = std::min(anchor, caret);
    const long end = std::max(anchor, caret);
    LineBlock block{int(send(view, Base::SCI_LINEFROMPOSITION, start)), int(send(view, Base::SCI_LINEFROMPOSITION, end))};
    if (end > start && block.last > block.first && send(view, Base::SCI_POSITIONFROMLINE, block.last) == end)
        --block.last;
    return block;
}

int indentationWidth(QsciScintilla *view)
{
    // Scintilla reports 0 when the indentation follows the tab width, hence the fallback. The
    // lower bound of 1 keeps an indent step from doing nothing.
    const int width = int(send(view, Base::SCI_GETINDENT));
    return width > 0 ? width : std::max(1, int(send(view, Base::SCI_GETTABWIDTH)));
}

int lineIndentation(QsciScintilla *view, int line) { return int(send(view, Base::SCI_GETLINEINDENTATION, line)); }

bool lineIsBlank(QsciScintilla *view, int line)
{
    // The indent position is that of the first character that is neither space nor TAB, so it
    // meets the line end on empty lines and on lines of spaces and TABs alone.
    return send(view, Base::SCI_GETLINEINDENTPOSITION, line) == send(view, Base::SCI_GETLINEENDPOSITION, line);
}

QByteArray indentationText(QsciScintilla *view, int column)
{
    if (!send(view, Base::SCI_GETUSETABS))
        return QByteArray(column, ' ');
    const int tab = std::max(1, int(send(view, Base::SCI_GETTABWIDTH)));
    // Column 10 with a tab width of 4 gives two TABs and two spaces. The column must not be
    // negative; reindentBlock clamps it before the call.
    return QByteArray(column / tab, '\t') + QByteArray(column % tab, ' ');
}

QByteArray textRange(QsciScintilla *view, long start, long end)
{
    // The editor ends the text it writes with a NUL, which lands in the spare byte that QByteArray
    // keeps after its size. Requires end >= start.
    QByteArray bytes(int(end - start), Qt::Uninitialized);
    if (end > start)
        view->SendScintilla(Base::SCI_GETTEXTRANGE, start, end, bytes.data());
    return bytes;
}

// The indentation of the nearest non-blank line above `line` that lies
// deeper (up) or shallower (down) than column; else one indentation step.
int previousIndentation(QsciScintilla *view, int line, int column, bool up)
{
    const int stop = std::max(0, line - kPreviousLinesSearched);
    for (int l = line - 1; l >= stop; --l) {
        if (lineIsBlank(view, l))
            continue;
        const int c = lineIndentation(view, l);
        // With column 4 and the lines above at 4, 8 and 2, nearest first, up gives 8 and down
        // gives 2; an equal indentation is passed over.
        if (up ? c > column : c < column)
            return c;
    }
    return up ? column + indentationWidth(view) : std::max(0, column - indentationWidth(view));
}

// Rewrites the indentation of every non-blank line of the block with the
// new column newColumn(old column) in one replacement, and keeps the
// selection over the block (or the caret on its line).
void reindentBlock(QsciScintilla *view, const LineBlock &block, const std::function<int(int)> &newColumn)
{
    // Both are read before the replacement, because the edit moves them and the code below needs
    // the old values.
    const long anchor = send(view, Base::SCI_GETANCHOR);
    const long caret = send(view, Base::SCI_GETCURRENTPOS);
    const long start = send(view, Base::SCI_POSITIONFROMLINE, block.first);
    const long end = send(view, Base::SCI_GETLINEENDPOSITION, block.last);
    const QByteArray old = textRange(view, start, end);
    QByteArray out;
    out.reserve(old.size() + (block.last - block.first + 1) * indentationWidth(view));
    long caretShift = 0;
    for (int line = block.first; line <= block.last; ++line) {
        // Offsets are taken relative to start so that they index into old. They stay valid for the
        // whole loop because the document is not changed until all lines are built.
        const long lineStart = send(view, Base::SCI_POSITIONFROMLINE, line) - start;
        const long indentEnd = send(view, Base::SCI_GETLINEINDENTPOSITION, line) - start;
        // Up to the next line's start, the piece includes the line's own break; the last line
        // stops at its end, where old stops as well.
        const long next = line < block.last ? send(view, Base::SCI_POSITIONFROMLINE, line + 1) - start : long(old.size());
        if (lineIsBlank(view, line)) {
            out.append(old.constData() + lineStart, next - lineStart);
            continue;
        }
        // A line shallower than the step stops at column 0: column 2 less 4 gives 0. The
        // indentation is rebuilt from the column, so its mix of TABs and spaces may change even
        // where the column does not.
        const QByteArray indent = indentationText(view, std::max(0, newColumn(lineIndentation(view, line))));
        // The bytes the first line's indentation grew by, negative if it shrank. It is used only
        // without a selection, when the block is that one line.
        if (line == block.first)
            caretShift = long(indent.size()) - (indentEnd - lineStart);
        out.append(indent);
        out.append(old.constData() + indentEnd, next - indentEnd);
    }
    // Leaving here keeps an indent without effect from adding an undo step or touching the
    // selection.
    if (out == old)
        return;
    send(view, Base::SCI_BEGINUNDOACTION);
    send(view, Base::SCI_SETTARGETRANGE, start, end);
    view->SendScintilla(Base::SCI_REPLACETARGET, out.size(), out.constData());
    send(view, Base::SCI_ENDUNDOACTION);
    if (anchor == caret) {
        const long indentEnd = send(view, Base::SCI_GETLINEINDENTPOSITION, block.first);
        // For a line starting at 100 whose indentation grows from 4 to 8 spaces, a caret at 110
        // moves to 114. One at 102 would move to 106, inside the indentation, and is put at 108
        // instead.
        const long moved = std::max(indentEnd, caret + caretShift);
        send(view, Base::SCI_SETEMPTYSELECTION, moved);
        return;
    }
    const long delta = long(out.size()) - long(old.size());
    // A selection reaching past the last line's end, such as to the start of the next line, keeps
    // that distance, so a repeated command takes the same lines. Otherwise it ends with the
    // rewritten last line.
    const long selectionEnd = std::max(anchor, caret) > end ? std::max(anchor, caret) + delta : start + long(out.size());
    // SCI_SETSEL takes the anchor first and the caret second; the two orders keep the caret on the
    // side it was on.
    if (anchor < caret)
        send(view, Base::SCI_SETSEL, start, selectionEnd);
    else
        send(view, Base::SCI_SETSEL, selectionEnd, start);
}

void indentBlock(QsciScintilla *view, bool indent, bool toPrevious)
{
    const LineBlock block = blockOf(view);
    const int width = indentationWidth(view);
    if (!toPrevious) {
        reindentBlock(view, block, [width, indent](int column) { return indent ? column + width : column - width; });
        return;
    }
    // The whole block moves by the step its first line makes.
    const int first = lineIndentation(view, block.first);
    // A first line at column 4 with a line at 8 above it gives a delta of 4 for every line, so the
    // block keeps its inner steps, except where a line is stopped at column 0.
    const int delta = previousIndentation(view, block.first, first, indent) - first;
    reindentBlock(view, block, [delta](int column) { return column + delta; });
}

void insertText(QsciScintilla *view, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Replaces the selection, or inserts at the caret when there is none. The message takes a
    // NUL-terminated string, so text after an embedded NUL would not arrive.
    view->SendScintilla(Base::SCI_REPLACESEL, 0UL, bytes.constData());
}

} // namespace

void runEditorCommand(QsciScintilla *view, EditorCommand command, const QString &text)
{
    if (!view)
        return;
    // Every enumerator has its case and there is no default, so compilers that check switches over
    // enums can warn when a command is added without one.
    switch (command) {
    case EditorCommand::Other:
        return;
    case EditorCommand::Char:
    case EditorCommand::Str:
        insertText(view, text);
        return;
    case EditorCommand::Tab:
        send(view, Base::SCI_TAB);
        return;
    case EditorCommand::TabOrIndent:
        if (!view->hasSelectedText()) {
            send(view, Base::SCI_TAB);
            return;
        }
        indentBlock(view, true, false);
        return;
    case EditorCommand::Indent:
    case EditorCommand::IndentToPrevIndent:
    case EditorCommand::UnIndent:
    case EditorCommand::UnIndentToPrevIndent:
        // The first argument is the direction, the second whether the step comes from the lines
        // above or from the indentation width.
        indentBlock(view, command == EditorCommand::Indent || command == EditorCommand::IndentToPrevIndent,
                    command == EditorCommand::IndentToPrevIndent || command == EditorCommand::UnIndentToPrevIndent);
        return;
    case EditorCommand::BackspaceOrUnindent:
        // Whether this removes one character or a whole indent step within the indentation is up
        // to the view's own backspace setting.
        send(view, Base::SCI_DELETEBACK);
        return;
    case EditorCommand::DeleteLine:
        send(view, Base::SCI_LINEDELETE);
        return;
    case EditorCommand::DeleteToLineEnd:
        send(view, Base::SCI_DELLINERIGHT);
        return;
    case EditorCommand::DeletePrevWord:
        send(view, Base::SCI_DELWORDLEFT);
        return;
    case EditorCommand::DeleteWord:
        send(view, Base::SCI_DELWORDRIGHT);
        return;
    case EditorCommand::NewLine:
        send(view, Base::SCI_NEWLINE);
        return;
    }
}

void duplicateCaretLine(QsciScintilla *view)
{
    if (!view)
        return;
    const int line = int(send(view, Base::SCI_LINEFROMPOSITION, send(view, Base::SCI_GETCURRENTPOS)));
    const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
    const long lineEnd = send(view, Base::SCI_GETLINEENDPOSITION, line);
    const long next = send(view, Base::SCI_POSITIONFROMLINE, line + 1);
    // The copy keeps the line's own break; the last line, which has none,
    // gets the document's.
    QByteArray copy = textRange(view, start, next > lineEnd ? next : lineEnd);
    // The start of the next line lies past the line end only if a break separates them, so this is
    // the case of the document's last line.
    if (next <= lineEnd) {
        const EditDocument *doc = EditDocument::ofView(view);
        copy += doc ? doc->lineBreakText().toLatin1() : QByteArray("\r\n");
    }
    // Inserting at the line's start pushes the original down, and a caret further along in the
    // line moves with its text.
    view->SendScintilla(Base::SCI_INSERTTEXT, start, copy.constData());
}

} // namespace qx::editing
