#include "documents/editor/positions.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace {
using Base = QsciScintillaBase;
constexpr int kUtf16 = Base::SC_LINECHARACTERINDEX_UTF16;

long send(const Base *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}
} // namespace

namespace qsci {

// The index is made on first use: kept up to date while a text is loaded,
// it cost more than all the rest of the load, and a document that is only
// opened and shown never needs it.
void prepareUtf16Index(const QsciScintillaBase *editor)
{
    // Scintilla counts the allocations of an index, so asking first keeps repeated calls from
    // raising that count.
    if (editor && !(send(editor, Base::SCI_GETLINECHARACTERINDEX) & kUtf16))
        send(editor, Base::SCI_ALLOCATELINECHARACTERINDEX, kUtf16);
}

int lineCount(const QsciScintillaBase *editor)
{
    return int(send(editor, Base::SCI_GETLINECOUNT));
}

int lineStartOffset(const QsciScintillaBase *editor, int line)
{
    if (line < 0 || line >= lineCount(editor))
        return -1;
    prepareUtf16Index(editor);
    return int(send(editor, Base::SCI_INDEXPOSITIONFROMLINE, line, kUtf16));
}

int characterCount(const QsciScintillaBase *editor)
{
    const int last = lineCount(editor) - 1;
    const long lastStart = send(editor, Base::SCI_POSITIONFROMLINE, last);
    // Counts only the last line and takes the rest from the index: 2 + 2 = 4 units for the
    // example's 5 bytes.
    return lineStartOffset(editor, last) +
           int(send(editor, Base::SCI_COUNTCODEUNITS, lastStart, send(editor, Base::SCI_GETLENGTH)));
}

int lineFromOffset(const QsciScintillaBase *editor, int offset)
{
    offset = std::clamp(offset, 0, characterCount(editor));
    prepareUtf16Index(editor);
    return int(send(editor, Base::SCI_LINEFROMINDEXPOSITION, offset, kUtf16));
}

int lineLength(const QsciScintillaBase *editor, int line)
{
    if (line < 0 || line >= lineCount(editor))
        return 0;
    const long start = send(editor, Base::SCI_POSITIONFROMLINE, line);
    return int(send(editor, Base::SCI_COUNTCODEUNITS, start, send(editor, Base::SCI_GETLINEENDPOSITION, line)));
}

long positionFromOffset(const QsciScintillaBase *editor, int offset)
{
    offset = std::clamp(offset, 0, characterCount(editor));
    const int line = lineFromOffset(editor, offset);
    const long start = send(editor, Base::SCI_POSITIONFROMLINE, line);
    return send(editor, Base::SCI_POSITIONRELATIVECODEUNITS, start, offset - lineStartOffset(editor, line));
}

int offsetFromPosition(const QsciScintillaBase *editor, long position)
{
    position = std::clamp(position, 0L, send(editor, Base::SCI_GETLENGTH));
    const int line = int(send(editor, Base::SCI_LINEFROMPOSITION, position));
    return lineStartOffset(editor, line) +
           int(send(editor, Base::SCI_COUNTCODEUNITS, send(editor, Base::SCI_POSITIONFROMLINE, line), position));
}

long positionFromLineCharacter(const QsciScintillaBase *editor, int line, int character)
{
    if (line < 0 || line >= lineCount(editor))
        return -1;
    const int column = std::clamp(character, 0, lineLength(editor, line));
    return send(editor, Base::SCI_POSITIONRELATIVECODEUNITS, send(editor, Base::SCI_POSITIONFROMLINE, line), column);
}

void lineCharacterFromPosition(const QsciScintillaBase *editor, long position, int &line, int &character)
{
    position = std::clamp(position, 0L, send(editor, Base::SCI_GETLENGTH));
    line = int(send(editor, Base::SCI_LINEFROMPOSITION, position));
    // Needs no index, as it counts from the line's start. A position inside a line break counts
    // the break's units too: byte 2 of "a\r\nb" gives character 2, although lineLength is 1.
    character = int(send(editor, Base::SCI_COUNTCODEUNITS, send(editor, Base::SCI_POSITIONFROMLINE, line), position));
}

} // namespace qsci
