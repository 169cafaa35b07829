// The message marks: each message with a line gets a named mark in the
// editor text, which follows the text while it is edited, so the results
// lists find a message's place again and can move it to its present line.
#include "documents/fileinfoclass.h"

#include "core/engine/engineentrypoints.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "engine_ids.h"

namespace {

// Ties each message of a result to a numbered mark in the editor's marker set, so its line can be
// found again after edits. setMessageMarks rebuilds the whole set from the line and character of
// the messages, and updateMessageLinesFromMarks later reads the marks back and corrects the lines.
// The number in markNumber joins the two: it forms the mark's name, and -1 means the message has
// no mark.
constexpr int kMaxMarkNumber = 10000;
constexpr const char16_t *kTooManyMarksText =
    u"The maximum number of bookmarks has been exceeded. This is usually caused by more messages than can be "
    u"properly bookmarked. Clicking on some messages may not take you to the correct location in the document. One "
    u"possible solution to this problem is to reduce the maximum number of errors and/or warnings Quillox will "
    u"generate before aborting. This can be set in the Validator Engine Options. This message is only displayed "
    u"once per session.";
constexpr const char16_t *kTooManyMarksTitle = u"Quillox: Maximum Number of Bookmarks Exceeded";
constexpr const char16_t *kTooManyMarksInstruction = u"Too many bookmarks.";

bool g_tooManyMarksShown = false;

QString markName(int32_t number) { return QStringLiteral("mark") + QString::number(number); }

} // namespace

int fileinfoclass::setMessageMarks()
{
    if (!document)
        return -8;
    EditMarkerSet &marks = document->markers(0);
    marks.clear();
    const int lines = document->lineCount();
    const int textLength = document->characterCount();
    int32_t n = 0;
    for (uint32_t i = 0; i < messages->logicalLength(); ++i) {
        msginfoclass *m = messages->items[i];
        if (!m)
            continue;
        // Numbers 0 to 10000 are given out, so this is reached with the first message after 10001
        // marks. Messages past that point still run through the loop to have markNumber reset.
        if (n > kMaxMarkNumber && !g_tooManyMarksShown) {
            g_tooManyMarksShown = true;
            documentsPort().showMessageBox(QString::fromUtf16(kTooManyMarksText),
                                           QString::fromUtf16(kTooManyMarksTitle),
                                           DocumentsPort::kBoxNoStatus | DocumentsPort::kBoxInformation,
                                           QString::fromUtf16(kTooManyMarksInstruction));
        }
        // A message that gets no mark has no mark number, so it never finds
        // another message's mark.
        m->markNumber = -1;
        // Engine lines count from 1, so a line of 0 or less has no place in the text.
        if (m->line <= 0 || n > kMaxMarkNumber)
            continue;
        int offset = -1;
        int line = m->line - 1;
        // A line past the end, as when the text became shorter, goes to the start of the last
        // line. The column then means nothing and is dropped from the message as well.
        if (line < lines) {
            offset = document->lineStartOffset(line);
        } else if (lines > 0) {
            line = lines - 1;
            offset = document->lineStartOffset(line);
            m->character = -1;
        }
        if (offset >= 0 && m->character > 0)
            offset += std::min(m->character - 1, document->lineLength(line));
        // The number is used up only when the mark was added, so mark numbers have no gaps.
        if (offset < 0 || offset > textLength || !marks.add(markName(n), offset, n))
            continue;
        m->markNumber = n;
        ++n;
    }
    updateLineMarks();
    return 0;
}

void fileinfoclass::updateMessageLinesFromMarks()
{
    if (resultHandle < 0 || !document)
        return;
    // Does nothing when the messages are already loaded. Otherwise it reads them and sets fresh
    // marks.
    loadResultsFromEngine(8);
    bool changed = false;
    for (uint32_t i = 0; i < messages->logicalLength(); ++i) {
        msginfoclass *m = messages->items[i];
        if (!m || m->markNumber < 0)
            continue;
        // With options 0 the mark is only looked up and stays in place, so this can run again
        // after further edits.
        const int line = removeMessageMark(document, m->markNumber, 0);
        if (line <= 0 || line == m->line)
            continue;
        // The new line goes to the message, the engine result and the displayed text together, so
        // that the three agree.
        m->line = line;
        if (pyx.PYXSetInteger2)
            pyx.PYXSetInteger2(resultHandle, qx::engine::id::kMsgLine, m->number, line);
        setMessageLineText(m, 1);
        changed = true;
    }
    if (changed)
        updateLineMarks();
}
