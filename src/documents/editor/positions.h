/*
 * The one place where the program's positions (0-based lines, offsets and
 * characters counted in UTF-16 units, as the engine reports them) meet
 * QScintilla's (UTF-8 byte positions). Every function works on any editor
 * showing the text, because the UTF-16 line index belongs to the Scintilla
 * document; the functions that need it make it on first use.
 */
#pragma once

class QsciScintillaBase;

namespace qsci {
// Keeps the UTF-16 line index of the editor's document from now on.
void prepareUtf16Index(const QsciScintillaBase *editor);
// Lines as Scintilla counts them (never 0: an empty text has one line).
int lineCount(const QsciScintillaBase *editor);
// UTF-16 offset of a line's start; -1 outside the lines.
int lineStartOffset(const QsciScintillaBase *editor, int line);
// The line holding an offset (clamped to the text).
int lineFromOffset(const QsciScintillaBase *editor, int offset);
// Length of a line's text (line break excluded) in UTF-16 units.
int lineLength(const QsciScintillaBase *editor, int line);
// UTF-16 units of the whole text.
int characterCount(const QsciScintillaBase *editor);
// Offset <-> byte position (both clamped to the text).
long positionFromOffset(const QsciScintillaBase *editor, int offset);
int offsetFromPosition(const QsciScintillaBase *editor, long position);
// Byte position of (line, character), the character limited to the line's
// text; -1 for a line outside the text.
long positionFromLineCharacter(const QsciScintillaBase *editor, int line, int character);
// (line, character) of a byte position.
void lineCharacterFromPosition(const QsciScintillaBase *editor, long position, int &line, int &character);
} // namespace qsci
