/*
 * Folding of a document editor view: the blocks are the folds that the
 * document's lexer finds (Scintilla's fold levels); which of them are folded
 * is the view's own state, so each operation acts on one view.
 */
#pragma once

class QsciScintilla;

namespace folding {

// The first line of the block that holds the line: the line itself when it
// heads a block, else the nearest block around it; -1 when none does.
int enclosingBlock(QsciScintilla *view, int line);

// Folds (fold true) or unfolds the blocks inside the block headed by line,
// or every block of the document for line -1. topOnly: only the outermost
// blocks inside it; the state of the blocks they hold is kept.
void foldAllIn(QsciScintilla *view, int line, bool fold, bool topOnly);

// Folds the block headed by line; false when the line heads none.
bool foldBlock(QsciScintilla *view, int line);

// Whether the line heads a block that is folded now.
bool isFolded(QsciScintilla *view, int line);

} // namespace folding
