/*
 * FileStoreW, reading cursor: the scanning operations the XML node reader is
 * built on. They cut tokens, attribute values, comments and runs of text out
 * of the lines and move the cursor (line, column) only forward. Every scan
 * is linear in what it passes over.
 */
#include "support/filestorew.h"

#include "support/charclass.h"
#include "support/texttests.h"

#include <algorithm>
#include <string_view>

namespace {

bool isWhite(char16_t c) noexcept { return qx::support::isCWhiteSpace(c); }

bool isWordChar(char16_t c) noexcept
{
    // The hyphen belongs to a word, so -- is cut as one token and not as two.
    return qx::support::isLetter(c) || qx::support::isDecimalDigit(c) || c == u'-';
}

// These units stand alone in both token modes, even when name or word units follow directly.
bool isSingleCharToken(char16_t c) noexcept { return c == u'/' || c == u'<' || c == u'=' || c == u'>'; }

void setText(StrStoreW &target, std::u16string_view text)
{
    // The view usually ends inside a line with no NUL behind it, so the length has to be passed
    // along.
    target.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
}

void appendText(StrStoreW &target, std::u16string_view text)
{
    // An empty view may carry a null data pointer, so append is left out when there is nothing to
    // add.
    if (!text.empty())
        target.append(text.data(), int(text.size()));
}

} // namespace

void FileStoreW::fetchCursorLine()
{
    // Cursor lines count from 1, getLine from 0. While the lines are pending, the branch below
    // fetches nothing: it only records which line is current and that its string is still due.
    if (!m_linesPending) {
        getLine(m_cursorLine - 1);
        return;
    }
    m_lastFetchedLine = m_cursorLine;
    m_cursorColumn = -1;
    m_currentLine = nullptr;
    m_currentLinePending = true;
}

// Turns a 0-based index into the 1-based column: index 4 becomes column 5. An index equal to the
// line's size is valid and puts the cursor behind the last unit. Nothing is checked here, so
// callers pass positions they took from the line itself.
void FileStoreW::moveCursor(int32_t line, uint32_t index) noexcept
{
    m_cursorLine = line;
    m_cursorColumn = int32_t(index) + 1;
}

// A value below 1 leaves its coordinate as it is: setCursor(0, 5) changes only the column. There
// is no upper limit either, which is why the readers test the index against the line's size.
void FileStoreW::setCursor(int32_t line, int32_t column) noexcept
{
    if (line >= 1)
        m_cursorLine = line;
    if (column >= 1)
        m_cursorColumn = column;
}

void FileStoreW::setCursorToPointer(const char16_t *position)
{
    // The pointer came from a line string (currentText).
    makeLines();
    if (!hasCursorLine() || !position)
        return;
    const StrStoreW *line = m_lines.items[m_cursorLine - 1];
    const char16_t *begin = line->getString();
    // The pointer is measured against the cursor's current line only. The position of the
    // terminator is accepted and gives the column behind the last unit; anything outside leaves
    // the cursor alone.
    if (position < begin || position > begin + line->getStringLength())
        return;
    m_cursorColumn = int32_t(position - begin) + 1;
}

// Returns 0 behind the last unit of a line, so 0 means the end of this line and not yet the end of
// the text; isAtEnd tells the two apart.
char16_t FileStoreW::currentChar() const noexcept
{
    const std::u16string_view line = cursorLine();
    const uint32_t index = cursorIndex();
    return index < line.size() ? line[index] : 0;
}

// Pairs with setCursorToPointer: a caller may advance the returned pointer within the line and
// hand it back to move the cursor by the same number of units.
const char16_t *FileStoreW::currentText() const
{
    // A pointer into a terminated line string.
    makeLines();
    return hasCursorLine() ? m_lines.items[m_cursorLine - 1]->getString() + cursorIndex() : nullptr;
}

// Looks at the unit behind the cursor's, never at the next line. With the cursor on the a of "a
// =" the result is a space, or = with kPeekSkipWhiteSpace; 0 means the line has no such unit.
char16_t FileStoreW::peekNextChar(uint32_t options) const noexcept
{
    const std::u16string_view line = cursorLine();
    size_t j = cursorIndex();
    if (j >= line.size())
        return 0;
    ++j;
    if (options & kPeekSkipWhiteSpace) {
        while (j < line.size() && isWhite(line[j]))
            ++j;
    }
    return j < line.size() ? line[j] : 0;
}

bool FileStoreW::isAtEnd() const noexcept
{
    // The wide signed type lets the signed cursor line be compared with the count by value. A
    // cursor above the last line is not at the end, even when only empty lines follow.
    const int64_t count = lineTotal();
    if (m_cursorLine < count)
        return false;
    if (m_cursorLine > count)
        return true;
    return cursorIndex() >= cursorLine().size();
}

// Returns 0 with the cursor on the next unit that is not white space, crossing lines as needed, or
// 1 when none is left. In that case the cursor does not move, and readToken relies on this by
// moving it to the end itself. A cursor line below 1 starts at the first line.
int FileStoreW::skipWhiteSpace() noexcept
{
    int32_t line = m_cursorLine < 1 ? 1 : m_cursorLine;
    size_t j = m_cursorLine < 1 ? 0 : cursorIndex();
    for (; uint32_t(line) <= lineTotal(); ++line, j = 0) {
        const std::u16string_view text = lineAt(uint32_t(line - 1));
        while (j < text.size() && isWhite(text[j]))
            ++j;
        if (j < text.size()) {
            moveCursor(line, uint32_t(j));
            return 0;
        }
    }
    return 1;
}

bool FileStoreW::matchesAt(const char16_t *text, uint32_t options) noexcept
{
    if (!text || !hasCursorLine())
        return false;
    const std::u16string_view line = cursorLine();
    size_t j = cursorIndex();
    if (options & kMatchSkipWhiteSpace) {
        while (j < line.size() && isWhite(line[j]))
            ++j;
    }
    const std::u16string_view pattern(text);
    // A rest of the line shorter than the pattern yields a shorter view and so compares unequal;
    // no separate length test is needed. The pattern has to lie on one line, and an empty one
    // matches.
    if (line.substr(j).substr(0, pattern.size()) != pattern)
        return false;
    // Skipped white space is passed only together with a match; a failed test leaves the cursor
    // where it was.
    if (options & kMatchMove)
        moveCursor(m_cursorLine, uint32_t(j + pattern.size()));
    return true;
}

bool FileStoreW::charAheadOnLine(char16_t ch, uint32_t options) const noexcept
{
    if (!(options & kScan))
        return false;
    const std::u16string_view line = cursorLine();
    const size_t j = cursorIndex();
    // The search starts one unit behind the cursor, so a ch directly under it does not count: in
    // "a=b" with the cursor on =, looking for = gives false.
    return j < line.size() && line.find(ch, j + 1) != std::u16string_view::npos;
}

bool FileStoreW::textAheadOnLine(const char16_t *text, uint32_t options) const noexcept
{
    if (!(options & kScan) || !text)
        return false;
    const std::u16string_view line = cursorLine();
    const size_t j = cursorIndex();
    return j < line.size() && line.find(text, j + 1) != std::u16string_view::npos;
}

// Cuts the next token and leaves the cursor behind it. In word mode, repeated calls on <a b="x y">
// give <, a, b, =, x y and >. Quoted text comes without its quotes, so an empty target can mean an
// empty value as well as the end of the text.
void FileStoreW::readToken(StrStoreW &target, int mode)
{
    target.clear();
    if (skipWhiteSpace() != 0) {
        // Nothing left: the cursor follows to the end of the text.
        if (lineTotal() > 0)
            moveCursor(int32_t(lineTotal()), uint32_t(lineAt(lineTotal() - 1).size()));
        return;
    }
    const std::u16string_view line = cursorLine();
    const size_t start = cursorIndex();
    // skipWhiteSpace returned 0, so the cursor stands on an existing unit and this index is valid.
    const char16_t first = line[start];
    if (first == u'"' || first == u'\'') {
        size_t from = start + 1;
        std::u16string_view text = line;
        for (int32_t at = m_cursorLine;;) {
            const size_t close = text.find(first, from);
            if (close != std::u16string_view::npos) {
                appendText(target, text.substr(from, close - from));
                moveCursor(at, uint32_t(close + 1));
                return;
            }
            // No closing quote on this line: the rest is taken and the search goes on below. If
            // the lines run out, the text gathered so far is the token.
            appendText(target, text.substr(from));
            moveCursor(at, uint32_t(text.size()));
            if (uint32_t(at) >= lineTotal())
                return;
            // A line break inside quotes becomes one space. Since at counts from 1 and lineAt from
            // 0, lineAt(at) is already the following line, and at is raised only afterwards.
            target.append(u' ');
            text = lineAt(uint32_t(at));
            ++at;
            from = 0;
        }
    }
    // The first unit is taken whatever it is, so each call makes progress. In word mode it is not
    // tested, so ?xml is one token; in name mode a unit that cannot start a name stands alone,
    // giving ? and then xml.
    size_t end = start + 1;
    if (!isSingleCharToken(first)) {
        if (mode == kTokenXmlName) {
            if (isXmlNameStartChar(first)) {
                while (end < line.size() && isXmlNameChar(line[end]))
                    ++end;
            }
        } else {
            while (end < line.size() && isWordChar(line[end]))
                ++end;
        }
    }
    setText(target, line.substr(start, end - start));
    moveCursor(m_cursorLine, uint32_t(end));
}

bool FileStoreW::readUntilCharOnLine(StrStoreExW &target, char16_t ch, uint32_t options)
{
    target.clear();
    if (!(options & kScan) || !hasCursorLine())
        return false;
    // The index must be saved first, because fetchCursorLine can set the column to -1. When ch is
    // not found, the column stays as that call left it.
    const size_t start = cursorIndex();
    fetchCursorLine();
    const std::u16string_view line = cursorLine();
    // Searching behind the cursor means a hit yields at least one unit. From the start of "a=b", =
    // gives a and leaves the cursor on the =.
    const size_t found = start < line.size() ? line.find(ch, start + 1) : std::u16string_view::npos;
    if (found == std::u16string_view::npos)
        return false;
    setText(target, line.substr(start, found - start));
    moveCursor(m_cursorLine, uint32_t(found));
    return true;
}

// Returns 1 when the text is found, 0 when not and -2 for a null text, which leaves target
// untouched. The search includes the cursor's own position, so a match right there gives an empty
// target. A pattern split over two lines is not found.
int FileStoreW::readUntilTextEx(StrStoreExW &target, const char16_t *text, uint32_t options)
{
    if (!text)
        return -2;
    target.clear();
    if (!(options & kScan) || !hasCursorLine())
        return 0;
    const std::u16string_view pattern(text);
    int32_t line = m_cursorLine;
    size_t from = cursorIndex();
    for (;;) {
        const std::u16string_view current = lineAt(uint32_t(line - 1));
        const size_t found = current.find(pattern, from);
        if (found != std::u16string_view::npos) {
            appendText(target, current.substr(from, found - from));
            moveCursor(line, uint32_t(found + pattern.size()));
            if (options & kUntilCollapse)
                target.collapseWhiteSpace();
            return 1;
        }
        // Limited to one line, a failed search leaves the cursor in place; across lines it moves
        // the cursor along.
        if (!(options & kUntilAcrossLines)) {
            target.clear();
            return 0;
        }
        if (uint32_t(line) >= lineTotal()) {
            // The lines ran out: the cursor has followed to the end.
            moveCursor(line, uint32_t(current.size()));
            target.clear();
            return 0;
        }
        // substr throws when its start lies beyond the size, hence the cap. The space stands for
        // the line break: "ab" followed by "c-->" gives "ab c" for the pattern -->.
        appendText(target, current.substr(std::min(from, current.size())));
        target.append(u' ');
        ++line;
        from = 0;
        moveCursor(line, 0);
    }
}

// The first loop only locates the pattern, the second copies the pieces and moves the cursor.
// Returns 1 when found, with the cursor on or behind the pattern as moveBehind says; otherwise 0,
// with the cursor at the end of the last line. A null target just moves the cursor.
int FileStoreW::readUntilAcrossLines(FileStoreW *target, std::u16string_view pattern, uint32_t options,
                                     bool moveBehind)
{
    const uint32_t lineOptions = options & (kLinesUnescapeBasic | kLinesDecodeReferences);
    if (target)
        target->clear();
    const int32_t first = m_cursorLine < 1 ? 1 : m_cursorLine;
    const size_t from = m_cursorLine < 1 ? 0 : cursorIndex();
    // Where the pattern stands (line last, unit found; npos: not there).
    int32_t last = first;
    size_t found = std::u16string_view::npos;
    for (int32_t line = first; uint32_t(line) <= lineTotal(); ++line) {
        last = line;
        found = lineAt(uint32_t(line - 1)).find(pattern, line == first ? from : 0);
        if (found != std::u16string_view::npos)
            break;
    }
    if (target && uint32_t(first) <= lineTotal()) {
        // One target line per line passed, and one for the text before the
        // pattern: the slots are made at once. Finding the end first costs a
        // second look at the lines, but growing the array and fitting it
        // afterwards measured a quarter slower on large node files.
        const size_t lastFrom = last == first ? from : 0;
        const uint32_t pieces = uint32_t(last - first)
                                + (found == std::u16string_view::npos || found > lastFrom ? 1 : 0);
        target->m_lines.reserveSlots(pieces);
    }
    for (int32_t line = first; uint32_t(line) <= lineTotal(); ++line) {
        const std::u16string_view current = lineAt(uint32_t(line - 1));
        const size_t start = std::min(line == first ? from : 0, current.size());
        if (line == last && found != std::u16string_view::npos) {
            if (target && found > start)
                target->addDecodedLine(current.substr(start, found - start), lineOptions, true);
            if (target)
                target->m_lines.shrinkArrayLength();
            moveCursor(line, uint32_t(moveBehind ? found + pattern.size() : found));
            return 1;
        }
        if (target)
            target->addDecodedLine(current.substr(start), lineOptions, false);
        moveCursor(line, uint32_t(current.size()));
    }
    if (target)
        target->m_lines.shrinkArrayLength();
    return 0;
}

int FileStoreW::readUntilChar(FileStoreW *target, char16_t ch, uint32_t options)
{
    if (!(options & kScan))
        return 0;
    // The result is dropped and 0 returned either way, so a caller learns from the cursor whether
    // ch was found: it stands on ch, or at the end of the text.
    readUntilAcrossLines(target, std::u16string_view(&ch, 1), options, false);
    return 0;
}

// The argument checks come before any change, so -1, -2 and a call without kScan leave target and
// cursor as they were. After -3 target holds all the text passed and the cursor is at the end.
int FileStoreW::readUntilText(FileStoreW *target, const char16_t *text, uint32_t options)
{
    if (!target)
        return -1;
    if (!text)
        return -2;
    if (!(options & kScan))
        return 0;
    return readUntilAcrossLines(target, std::u16string_view(text), options, true) ? 0 : -3;
}
