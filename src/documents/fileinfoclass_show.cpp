// Showing a document's messages in the editor: the jump to a message's
// place, the message window below the results, the first message after a
// validation, and the gutter marks of the lines that carry messages.
#include "documents/fileinfoclass.h"

#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"

#include <Qsci/qsciscintilla.h>

#include <unordered_map>

namespace {

// Has the same value as kFlags5AllMessagesOfLine but is tested in another flag word, so the two
// options do not affect each other.
constexpr uint32_t kFlags2SelectSpan = 0x2000;
constexpr uint32_t kFlags5AllMessagesOfLine = 0x2000;
constexpr uint32_t kFlags40LineMarks = 0x20000000;
constexpr uint32_t kFlags40MarkErrors = 0x1000000;
constexpr uint32_t kFlags40MarkWarnings = 0x2000000;
constexpr uint32_t kFlags40MarkComments = 0x100000;
constexpr const char16_t *kSeparatorLine = u"---";
constexpr int kHighlightIndicator = 8;

// Reads as 0 while prg or its ifc is missing, so an option tested through it counts as off and
// callers need no null checks of their own.
uint32_t interfaceFlags2() { return (prg && prg->ifc) ? prg->ifc->flags2 : 0; }
uint32_t interfaceFlags5() { return (prg && prg->ifc) ? prg->ifc->flags5 : 0; }
uint32_t editorFlags() { return (prg && prg->cfg) ? prg->cfg->editorFlags : 0; }

// The clear call works on the current indicator, so that has to be chosen first; otherwise marks
// of some other indicator would go.
void clearHighlight(QsciScintilla *view)
{
    if (!view)
        return;
    view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kHighlightIndicator);
    view->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, view->length());
}

void writeMessageWindow(const QStringList &lines)
{
    QsciScintilla *window = documentsPort().messageView();
    if (!window)
        return;
    PointerArrayManagerT<StrStoreW> strings;
    for (const QString &line : lines)
        strings.appendPointer(new StrStoreW(line));
    setEditorLines(window, strings);
    setBCEditorCaret(window, 0, 0, 0);
}

} // namespace

// Clears the window first, so it ends up holding the given text and a separator line, or the
// separator alone when the text is null or empty. Bit 1 of options leaves out the begin and end of
// the update; both tests read the same bit, which keeps the two calls paired.
void appendToMessageWindow(const char16_t *text, uint32_t options)
{
    QsciScintilla *window = documentsPort().messageView();
    if (!window)
        return;
    if (!(options & 1))
        editorBeginUpdate(window);
    editorClear(window);
    if (text && *text)
        editorAppendLine(window, text);
    editorAppendLine(window, kSeparatorLine);
    if (!(options & 1))
        editorEndUpdate(window);
}

// Makes the message current and writes it to the message window before testing whether a jump is
// possible, so a message without a place in the text is still shown. Bit 1 of options stops there
// and leaves the caret where it is. A null message changes nothing.
void fileinfoclass::goToMessage(msginfoclass *message, uint32_t options)
{
    if (!message)
        return;
    QsciScintilla *view = documentsPort().currentEditView();
    if (view) {
        // Collapses the old selection to the caret and removes the old highlight, so that traces
        // of the previous message do not remain beside the new one.
        view->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
        clearHighlight(view);
    }
    currentMessage = message;
    showLineMessagesInMessageWindow(message);
    if (!documentsPort().mainPageIsEditor())
        documentsPort().activateEditorPage();
    // A negative markNumber means there is no mark to jump to. The current view may also show
    // another document, in which this document's offsets would point at unrelated text.
    if ((options & 1) || message->markNumber < 0 || !view || !document || EditDocument::ofView(view) != document)
        return;
    EditMarkerSet &marks = document->markers(0);
    // Marks are found by name: markNumber 12 looks for "mark12" in marker set 0. Set 1 is separate
    // and holds the gutter marks.
    const int markOffset = marks.offset(QStringLiteral("mark") + QString::number(message->markNumber));
    if (markOffset < 0)
        return;
    editViewSetCaretOffset(view, markOffset, 3);
    view->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    // Without a column and a length there is no span to show, so the caret's move to the mark is
    // the whole result.
    if (message->character <= 0 || message->spanLength <= 0)
        return;
    const int line = document->lineFromOffset(markOffset);
    // The span is cut at the end of the mark's line. With a line from offset 90 of length 30, a
    // mark at 100 and a spanLength of 50, end is 120 and not 150.
    const int lineEnd = document->lineStartOffset(line) + document->lineLength(line);
    const int end = std::min(markOffset + message->spanLength, lineEnd);
    // Scintilla positions count bytes while spanLength is added to document offsets, so both ends
    // are converted separately instead of adding the length to a position.
    const long start = document->positionFromOffset(markOffset);
    // Nothing is left to highlight when the mark stands at the end of its line; the caret is just
    // placed there.
    if (end <= markOffset) {
        view->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, start);
        return;
    }
    const long stop = document->positionFromOffset(end);
    // Without wrapping, a long line may need sideways scrolling. Visiting the end first and the
    // start last brings the span into view, with the start having the final say.
    if (view->wrapMode() == QsciScintilla::WrapNone) {
        view->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, stop);
        view->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start);
    }
    if (interfaceFlags2() & kFlags2SelectSpan) {
        // The first argument is the caret and the second the anchor, so the caret ends up behind
        // the selected span.
        view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, stop, start);
        return;
    }
    // The other way to show the span leaves the caret at its start with nothing selected and draws
    // a box around the text. The fill call takes a length, hence stop - start.
    view->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, start);
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kHighlightIndicator, QsciScintillaBase::INDIC_ROUNDBOX);
    view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kHighlightIndicator);
    view->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, stop - start);
}

void fileinfoclass::showLineMessagesInMessageWindow(msginfoclass *message)
{
    if (!message)
        return;
    QStringList lines{message->text.toQString(), QString::fromUtf16(kSeparatorLine)};
    if ((interfaceFlags5() & kFlags5AllMessagesOfLine) && messages && messages->inarray > 0 && message->line > 0) {
        // Starts at 1 for the given message, which is already in the list and is skipped in the
        // loop.
        int count = 1;
        for (uint32_t i = 0; i < messages->logicalLength(); ++i) {
            const msginfoclass *other = messages->items[i];
            if (!other || other == message || other->line != message->line)
                continue;
            QString text;
            // The style bit is tested first, so a message with both group bits is labelled as a
            // style message.
            if (other->groupFlags & msginfoclass::kGroupStyles)
                text = QStringLiteral("(Styles) ");
            else if (other->groupFlags & msginfoclass::kGroupAccessibility)
                text = QStringLiteral("(Accessibility) ");
            lines << text + other->text.toQString() << QString::fromUtf16(kSeparatorLine);
            ++count;
        }
        lines << QString::number(count) + QStringLiteral(" message") + (count == 1 ? QString() : QStringLiteral("s")) +
                     QStringLiteral(" for line ") + QString::number(message->line);
    }
    writeMessageWindow(lines);
}

// Picks the page to start from: an active error or warning page that has messages wins, then the
// other counts are tried in order. kNewResults is cleared on both ways out, even if no message
// could be shown.
void fileinfoclass::showFirstMessage(uint32_t options)
{
    DocumentsPort &port = documentsPort();
    if (!port.mainPageIsEditor()) {
        flags &= ~kNewResults;
        return;
    }
    const DocumentsPort::ResultsPage page = port.activeResultsPage();
    if ((page == DocumentsPort::kPageErrors && getInteger(1) > 0) ||
        (page == DocumentsPort::kPageWarnings && getInteger(2) > 0)) {
        // Bit 2 goes with each of these calls, and the further bit tells the branches apart: 6 is
        // 2 | 4, 0xA is 2 | 8, 0x12 is 2 | 0x10 and 0x22 is 2 | 0x20.
        port.goToNextMessage(options | 2);
    } else if (getInteger(8192) > 0) {
        port.goToNextMessage(options | 6);
    } else if (getInteger(0x4000) > 0 && port.resultsPageVisible(DocumentsPort::kPageGrouped)) {
        port.goToNextMessage(options | 0xA);
    } else if (getInteger(0x10000) > 0 && port.resultsPageVisible(DocumentsPort::kPageStyles)) {
        port.goToNextMessage(options | 0x12);
    } else if (getInteger(0x20000) > 0 && port.resultsPageVisible(DocumentsPort::kPageAccessibility)) {
        port.goToNextMessage(options | 0x22);
    }
    flags &= ~kNewResults;
}

// Rebuilds the gutter marks from the messages. Returns 3 if the messages are not loaded and 0
// otherwise, also when line marks are switched off. The views are redrawn in each case, because
// the old marks have been cleared by then.
int fileinfoclass::updateLineMarks()
{
    clearLineMarks(0);
    int result = 0;
    if (!messagesLoaded()) {
        result = 3;
    } else if (editorFlags() & kFlags40LineMarks) {
        const uint32_t f = editorFlags();
        // With no document the count is 0, so the range test below skips each message.
        const int lines = document ? document->lineCount() : 0;
        // The kinds placed so far, by line: asking the marks for each message
        // would cost the number of marks each time.
        std::unordered_map<int32_t, int32_t> placed;
        for (uint32_t i = 0; i < messages->logicalLength(); ++i) {
            const msginfoclass *m = messages->items[i];
            if (!m || m->line < 1 || m->line > lines)
                continue;
            // Messages count lines from 1 and marks from 0, hence the - 1 here and below.
            const auto known = placed.find(m->line - 1);
            const int32_t k = known == placed.end() ? 0 : known->second;
            int32_t wanted = k;
            if (m->kind == msginfoclass::kError && (f & kFlags40MarkErrors))
                wanted = 1;
            else if (m->kind == msginfoclass::kWarning && (f & kFlags40MarkWarnings) && k != 1)
                wanted = 2;
            else if (m->kind == msginfoclass::kComment && (f & kFlags40MarkComments) && k != 1 && k != 2)
                wanted = 3;
            if (wanted != k) {
                setLineMark(m->line - 1, wanted);
                placed[m->line - 1] = wanted;
            }
        }
    }
    documentsPort().invalidateViewsOfDocument(document);
    return result;
}

// The line counts from 0. Removing the mark of the same name first keeps one mark per line, so a
// higher kind replaces a lower one. For a line without an offset the old mark is gone and the
// result is 0.
int fileinfoclass::setLineMark(int32_t line, int32_t kind)
{
    if (!document)
        return 0;
    const QString name = QStringLiteral("line") + QString::number(line);
    EditMarkerSet &marks = document->markers(1);
    marks.remove(name);
    const int offset = document->lineStartOffset(line);
    if (offset < 0)
        return 0;
    return marks.add(name, offset, kind) ? 1 : 0;
}

int32_t fileinfoclass::getLineMarkKind(int32_t line)
{
    return document ? document->markers(1).dataAtLine(line) : 0;
}

// Bit 1 of options also removes the message highlight from whichever of the two edit views shows
// this document. updateLineMarks passes 0, so redrawing the gutter leaves the highlight alone.
void fileinfoclass::clearLineMarks(uint32_t options)
{
    if (document)
        document->markers(1).clear();
    if (!(options & 1) || !document)
        return;
    for (int n = 1; n <= 2; ++n) {
        QsciScintilla *view = documentsPort().editView(n);
        if (view && EditDocument::ofView(view) == document)
            clearHighlight(view);
    }
}
