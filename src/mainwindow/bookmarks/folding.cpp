#include "mainwindow/bookmarks/folding.h"

#include <Qsci/qsciscintilla.h>

namespace folding {

namespace {

using B = QsciScintillaBase;

int lineCount(QsciScintilla *view) { return int(view->SendScintilla(B::SCI_GETLINECOUNT)); }

bool isHeader(QsciScintilla *view, int line)
{
    return view->SendScintilla(B::SCI_GETFOLDLEVEL, line) & B::SC_FOLDLEVELHEADERFLAG;
}

bool isExpanded(QsciScintilla *view, int line) { return view->SendScintilla(B::SCI_GETFOLDEXPANDED, line); }

// The last line of the block a header line heads.
int lastChild(QsciScintilla *view, int line) { return int(view->SendScintilla(B::SCI_GETLASTCHILD, line, -1L)); }

// Fold levels come with the styling: the lexer is asked for them (also while
// the folding bar is hidden) and the whole text is styled first.
void styleAll(QsciScintilla *view)
{
    if (view->SendScintilla(B::SCI_GETPROPERTYINT, "fold", 0L) == 0) {
        view->SendScintilla(B::SCI_SETPROPERTY, "fold", "1");
        view->SendScintilla(B::SCI_SETPROPERTY, "fold.html", "1");
    }
    view->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
}

void contract(QsciScintilla *view, int line)
{
    const int last = lastChild(view, line);
    view->SendScintilla(B::SCI_SETFOLDEXPANDED, line, 0L);
    if (last > line)
        view->SendScintilla(B::SCI_HIDELINES, line + 1, long(last));
}

// Shows the lines of the block that no folded block inside it hides.
void showChildren(QsciScintilla *view, int header)
{
    const int last = lastChild(view, header);
    int line = header + 1;
    while (line <= last) {
        const int runStart = line;
        while (line <= last && !(isHeader(view, line) && !isExpanded(view, line)))
            ++line;
        const int runEnd = std::min(line, last);
        view->SendScintilla(B::SCI_SHOWLINES, runStart, long(runEnd));
        if (line <= last)
            line = std::max(lastChild(view, line), line) + 1;
    }
}

void expand(QsciScintilla *view, int line)
{
    view->SendScintilla(B::SCI_SETFOLDEXPANDED, line, 1L);
    // A block inside a folded one stays hidden until that one unfolds.
    if (view->SendScintilla(B::SCI_GETLINEVISIBLE, line))
        showChildren(view, line);
}

} // namespace

int enclosingBlock(QsciScintilla *view, int line)
{
    if (!view || line < 0 || line >= lineCount(view))
        return -1;
    styleAll(view);
    if (isHeader(view, line) && lastChild(view, line) > line)
        return line;
    return int(view->SendScintilla(B::SCI_GETFOLDPARENT, line));
}

void foldAllIn(QsciScintilla *view, int line, bool fold, bool topOnly)
{
    if (!view)
        return;
    styleAll(view);
    int first = 0;
    int last = lineCount(view) - 1;
    if (line >= 0) {
        first = line + 1;
        last = lastChild(view, line);
    }
    // Unfolding goes down the text, so each block shows what the blocks
    // around it have let through.
    for (int at = first; at <= last; ++at) {
        if (!isHeader(view, at))
            continue;
        const int end = lastChild(view, at);
        if (end > at) {
            if (fold)
                contract(view, at);
            else
                expand(view, at);
        }
        if (topOnly)
            at = std::max(end, at);
    }
}

bool foldBlock(QsciScintilla *view, int line)
{
    if (!view || line < 0 || !isHeader(view, line) || lastChild(view, line) <= line)
        return false;
    contract(view, line);
    return true;
}

bool isFolded(QsciScintilla *view, int line)
{
    return view && isHeader(view, line) && !isExpanded(view, line);
}

} // namespace folding
