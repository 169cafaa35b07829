#include "tools/startendtext.h"

#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "tools/ticlass.h"

#include <Qsci/qsciscintilla.h>

#include <optional>

namespace insertion {
namespace {

using Base = QsciScintillaBase;

long sci(QsciScintilla *view, unsigned int message, unsigned long w = 0, long l = 0)
{
    return view->SendScintilla(message, w, l);
}

long caret(QsciScintilla *view) { return sci(view, Base::SCI_GETCURRENTPOS); }
void setCaret(QsciScintilla *view, long position) { sci(view, Base::SCI_GOTOPOS, position); }

void replaceSelectionRaw(QsciScintilla *view, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    view->SendScintilla(Base::SCI_REPLACESEL, 0UL, bytes.constData());
}

void typeText(QsciScintilla *view, const QString &text, uint32_t options = 0)
{
    if (text.isEmpty())
        return;
    const std::u16string units = text.toStdU16String();
    editViewInsertText(view, units.c_str(), options);
}

bool hasLineBreak(const QString &text) { return text.contains(u'\r'); }

// The view's own settings for the time of one insertion: a backspace
// unindents (the "x" placeholder trick relies on it).
class ViewSettingsScope {
public:
    explicit ViewSettingsScope(QsciScintilla *view)
        : m_view(view), m_backspaceUnindents(sci(view, Base::SCI_GETBACKSPACEUNINDENTS) != 0)
    {
        sci(view, Base::SCI_SETBACKSPACEUNINDENTS, 1);
    }
    ~ViewSettingsScope() { sci(m_view, Base::SCI_SETBACKSPACEUNINDENTS, m_backspaceUnindents ? 1 : 0); }
    ViewSettingsScope(const ViewSettingsScope &) = delete;
    ViewSettingsScope &operator=(const ViewSettingsScope &) = delete;

private:
    QsciScintilla *m_view;
    bool m_backspaceUnindents;
};

class UndoStep {
public:
    explicit UndoStep(QsciScintilla *view) : m_view(view) { sci(view, Base::SCI_BEGINUNDOACTION); }
    ~UndoStep() { sci(m_view, Base::SCI_ENDUNDOACTION); }
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

private:
    QsciScintilla *m_view;
};

// The selection made to run forwards; whether the caret stood at its end.
struct Selection {
    long start = 0;
    long end = 0;
    bool caretAtEnd = true;
    QString text(QsciScintilla *view) const { return end > start ? view->text(int(start), int(end)) : QString(); }
};

Selection forwardSelection(QsciScintilla *view)
{
    const long anchor = sci(view, Base::SCI_GETANCHOR);
    const long position = caret(view);
    Selection s;
    s.start = std::min(anchor, position);
    s.end = std::max(anchor, position);
    s.caretAtEnd = anchor <= position;
    return s;
}

// A final line break of the selection stays outside an end text that
// starts a new line; leading white space stays outside a start text that
// does. Both kinds of line break count alike.
void trimSelectionForLineBreaks(QsciScintilla *view, Selection &s, const QString &start, const QString &end)
{
    const QString sel = s.text(view);
    if (hasLineBreak(end)) {
        if (sel.endsWith(u"\r\n"_qs))
            s.end -= 2;
        else if (sel.endsWith(u'\n') || sel.endsWith(u'\r'))
            s.end -= 1;
    }
    if (hasLineBreak(start)) {
        qsizetype n = 0;
        while (n < sel.size() && sel.at(n).isSpace())
            ++n;
        s.start = std::min(s.end, s.start + long(sel.left(n).toUtf8().size()));
    }
    sci(view, Base::SCI_SETSEL, s.start, s.end);
}

void insertPerLine(QsciScintilla *view, QString sel, const ticlass::tiextraclass &extra)
{
    sel.replace(u"\r\n"_qs, u"\n"_qs);
    bool droppedFinalBreak = false;
    if (sel.endsWith(u'\n')) {
        sel.chop(1);
        droppedFinalBreak = true;
    }
    sel.replace(u"\n\r"_qs, u"\n"_qs);
    sel.replace(u'\r', u'\n');
    const QStringList lines = sel.split(u'\n');
    const QString prepend = extra.prependEachLine.toQString();
    const QString append = extra.appendEachLine.toQString();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString line = lines[k].trimmed();
        if (!line.isEmpty()) {
            typeText(view, prepend);
            replaceSelectionRaw(view, line);
            typeText(view, append);
        }
        // The dropped final break comes back, so the line after the
        // selection keeps a line of its own.
        if (k + 1 < lines.size() || droppedFinalBreak)
            sci(view, Base::SCI_NEWLINE);
    }
}

// Runs a command (0: backspace-or-unindent) at a position and moves the later positions by what it
// added or removed.
void runCommandAt(QsciScintilla *view, long at, unsigned int command, std::initializer_list<long *> later)
{
    const long before = sci(view, Base::SCI_GETLENGTH);
    if (command)
        sci(view, command);
    else
        editViewBackspaceOrUnindent(view);
    const long delta = sci(view, Base::SCI_GETLENGTH) - before;
    for (long *p : later)
        if (*p >= at)
            *p += delta;
}

} // namespace

Result insertStartEndText(QsciScintilla *view, const QString &startText, const QString &endText, const ticlass *item,
                          uint32_t flags, bool upperCase)
{
    if (!view || !EditDocument::ofView(view))
        return Result::NoView;
    QString start = startText;
    QString end = endText;
    if (upperCase && !(flags & kNeverUpperCase)) {
        start = start.toUpper();
        end = end.toUpper();
    }
    if (view->isReadOnly() || EditDocument::ofView(view)->isReadOnly())
        return Result::ReadOnly;

    const ViewSettingsScope settings(view);
    const UndoStep undo(view);
    const bool perLineItem = item && item->hasPerLineTexts();
    if (end.isEmpty() && view->hasSelectedText() && !perLineItem)
        replaceSelectionRaw(view, QString());

    QString sel;
    Selection selection = forwardSelection(view);
    if (view->hasSelectedText()) {
        trimSelectionForLineBreaks(view, selection, start, end);
        sel = selection.text(view);
    }
    const bool wrap = (!sel.isEmpty() && !end.isEmpty()) || perLineItem;
    if (wrap)
        replaceSelectionRaw(view, QString());

    typeText(view, start, (flags & kSpaceBefore) && !wrap ? 0x80 : 0);
    long afterStart = caret(view);
    long innerStart = afterStart;
    long innerEnd = afterStart;
    std::optional<long> caretTarget;
    const bool perLine = perLineItem && !sel.isEmpty();
    if (wrap) {
        if (!selection.caretAtEnd)
            caretTarget = innerStart;
        if (perLine)
            insertPerLine(view, sel, *item->extra);
        else
            replaceSelectionRaw(view, sel);
        innerEnd = caret(view);
        if (selection.caretAtEnd)
            caretTarget = innerEnd;
    }
    typeText(view, end);

    // The commands run at the end of the start text; what lies behind it
    // moves with what they add or remove.
    long target = caretTarget.value_or(-1);
    setCaret(view, afterStart);
    if (flags & kNewLineAfterStart)
        runCommandAt(view, caret(view), Base::SCI_NEWLINE, {&innerStart, &innerEnd, &target});
    if (flags & kBackspaceAfter)
        runCommandAt(view, caret(view), 0, {&innerStart, &innerEnd, &target});
    if (wrap && !perLine) {
        // The wrapped text stays selected, the caret at the end it was at.
        const long anchor = target == innerStart ? innerEnd : innerStart;
        sci(view, Base::SCI_SETSEL, anchor, target);
    } else if (caretTarget) {
        setCaret(view, target);
    }
    return Result::Inserted;
}

} // namespace insertion
