/*
 * One set of edit operations over the program's two kinds of editor: the
 * document views (QsciScintilla showing an EditDocument, and the
 * EditDocument itself) and the read-only message view of the results
 * window (a QsciScintilla marked by setupMessageView). The main window's
 * undo, redo, clipboard, select-all and caret commands work on whichever
 * control has the focus through these functions. Any other class is a
 * programming error and raises JyxException with the operation's dated code.
 *
 * Also the caret and line operations of the document views: go to a line
 * and character, set the caret to an offset with the line flash, keep the
 * view's position, insert typed text, and copy lines in and out.
 *
 * Positions are 0-based lines and characters in UTF-16 units.
 */
#pragma once

#include "support/filestorew.h"
#include "support/pointerarraymanager.h"
#include "support/strstorew.h"

#include <QString>

#include <cstdint>

class EditDocument;
class EditMarkerSet;
class QObject;
class QsciScintilla;

struct CaretPosition {
    int character = 0;
    int line = 0;
};

// Marks a QsciScintilla as the results window's message view: read-only,
// wrapped, UTF-8.
void setupMessageView(QsciScintilla *view);
bool isMessageView(const QObject *component);

// ---- dispatching operations ----
void editorAppendLine(QObject *component, const char16_t *text);
void editorBeginUpdate(QObject *component);
bool editorCanRedo(QObject *component);
bool editorCanUndo(QObject *component);
void editorEndUpdate(QObject *component);
CaretPosition editorGetCaretPosition(QObject *component);
QString editorGetLineText(QObject *component, int line);
QString editorGetSelectedText(QObject *component);
// The edit document of a view; the message view itself.
QObject *editorGetDocument(QObject *component);
bool editorIsBlank(QObject *component);
bool editorIsReadOnly(QObject *component);
bool editorSelectionAvailable(QObject *component);
void editorRedo(QObject *component);
void editorSelectAll(QObject *component);
void editorUndo(QObject *component);
void editorClear(QObject *component);
void editorCopy(QObject *component);
void editorCut(QObject *component);
void editorPaste(QObject *component);

// ---- caret and lines of a document view ----
CaretPosition editViewGetCaretPosition(QsciScintilla *view);
int getCaretLine(QsciScintilla *view);
int getLineStartOffset(EditDocument *doc, int line);
int getMarkerPosition(EditMarkerSet *markers, const QString &name);
bool linesAreBlank(EditDocument *doc);
// Whether one of the document's first two lines begins with "<!doctype" and
// contains "xhtml" (both without case).
bool isXHTMLDoctype(EditDocument *doc);
bool clampOffsetToLine(EditDocument *doc, int offset, int &out);
// Options: 1 line flash, 2 cancel the selection.
bool editViewSetCaretOffset(QsciScintilla *view, int offset, uint32_t options);
// Options: 1 flash, 2 do not scroll to the caret, 4 do not focus.
void editViewGoToLine(QsciScintilla *view, int line, int character, uint32_t options);
bool editViewGoToLineSafe(QsciScintilla *view, int character, int line, uint32_t options);
bool editViewSetTopLine(QsciScintilla *view, int line);
// Types text at the caret: CR runs the new-line command (an LF after it is
// skipped), TAB the tab command, BS editViewBackspaceOrUnindent. Option
// 0x80: a blank before the text unless the caret follows white space.
void editViewInsertText(QsciScintilla *view, const char16_t *text, uint32_t options);
// Backspace (unindenting within the indentation when the view is set so);
// nothing at the start of a line.
void editViewBackspaceOrUnindent(QsciScintilla *view);
QString getEditViewSelectedText(QsciScintilla *view);
// Caret of the message view; option 4: no focus.
void setBCEditorCaret(QsciScintilla *editor, int line, int character, uint32_t options);
void setDocumentLines(EditDocument *doc, const PointerArrayManagerT<StrStoreW> &strings);
void setEditorLines(QsciScintilla *editor, const PointerArrayManagerT<StrStoreW> &strings);
// Option 1: at most the first 25 lines.
void loadDocumentLines(EditDocument *doc, FileStoreW &store, uint32_t options);
QString getLMDLineText(QsciScintilla *view, int line);
// Puts the mark named "line" + the line number on line (0-based) with the
// kind as its data; a mark of that name goes first. A line outside the text
// gets no mark.
void setLineMark(EditMarkerSet &marks, int line, int kind);
QString getBCLineText(QsciScintilla *editor, int line);
