/*
 * Runs find and replace for one editor view, passing byte positions between Scintilla and
 * EditSearch. The operations first call compile(), which rebuilds the matcher only when the
 * pattern or its options changed. Single steps then start from the view's selection, which serves
 * as the memory of the last match, and go through find() for searching, wrapping and selecting.
 * replaceAll() instead collects its matches up front and edits afterwards.
 */
#include "documents/editor/viewsearch.h"

#include "documents/editor/quietedits.h"

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace {

constexpr const char *kObjectName = "qx_viewsearch";

using Sci = QsciScintillaBase;

qsizetype selectionStart(QsciScintilla *view) { return qsizetype(view->SendScintilla(Sci::SCI_GETSELECTIONSTART)); }
qsizetype selectionEnd(QsciScintilla *view) { return qsizetype(view->SendScintilla(Sci::SCI_GETSELECTIONEND)); }

// The length is passed explicitly, so the bytes need no terminator, and an empty array deletes the
// range. Moving the selection is left to the caller.
void replaceRange(QsciScintilla *view, qsizetype start, qsizetype end, const QByteArray &bytes)
{
    view->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), long(end));
    view->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

// One undo step for everything done while it lives.
class UndoStep {
public:
    explicit UndoStep(QsciScintilla *view) : m_view(view) { m_view->SendScintilla(Sci::SCI_BEGINUNDOACTION); }
    ~UndoStep() { m_view->SendScintilla(Sci::SCI_ENDUNDOACTION); }
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

private:
    QsciScintilla *m_view;
};

} // namespace

ViewSearch::ViewSearch(QsciScintilla *view) : QObject(view), m_view(view)
{
    setObjectName(QString::fromLatin1(kObjectName));
}

ViewSearch &ViewSearch::of(QsciScintilla *view)
{
    // Only this class names a child so.
    for (QObject *child : view->children()) {
        // The class has no Q_OBJECT macro, so qobject_cast cannot recognise it; the object name is
        // what justifies the static_cast below.
        if (child->objectName() == QLatin1String(kObjectName))
            return *static_cast<ViewSearch *>(child);
    }
    return *new ViewSearch(view);
}

bool ViewSearch::compile()
{
    // Wrap, direction and replacement text are left out because they are read from args on each
    // call. A pattern that failed is kept too, so repeating it reports the same error without
    // compiling again.
    const bool same = m_search && m_compiledFor.searchText == args.searchText &&
                      m_compiledFor.options.caseSensitive == args.options.caseSensitive &&
                      m_compiledFor.options.wholeWords == args.options.wholeWords &&
                      m_compiledFor.options.regularExpression == args.options.regularExpression;
    if (!same) {
        m_search = std::make_unique<EditSearch>(args.searchText, args.options);
        m_compiledFor = args;
    }
    errorText = m_search->errorText();
    return m_search->isValid();
}

void ViewSearch::select(const SearchMatch &match)
{
    const long line = long(m_view->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(match.start)));
    // Unfolds the line first, so that a match inside a collapsed block can be seen once it is
    // selected.
    m_view->SendScintilla(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(line));
    m_view->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(match.start), long(match.end));
}

ViewSearch::Outcome ViewSearch::find(qsizetype from, bool forward, bool allowWrap, SearchMatch *found)
{
    const QByteArrayView text = EditSearch::viewText(m_view);
    SearchMatch m = forward ? m_search->findForward(text, from, text.size()) : m_search->findBackward(text, 0, from);
    // The second pass covers the whole text, not just the skipped part. With a single match at
    // 10-13 selected, the forward search from 13 finds nothing and the wrap selects 10-13 again.
    if (!m.found() && args.wrap && allowWrap)
        m = forward ? m_search->findForward(text, 0, text.size()) : m_search->findBackward(text, 0, text.size());
    if (!m.found())
        return kNotFound;
    select(m);
    if (found)
        *found = m;
    return kFound;
}

ViewSearch::Outcome ViewSearch::searchFirst()
{
    if (!compile()) {
        state = kIdle;
        return kBadPattern;
    }
    state = kSearching;
    // From the caret: past a selected match forwards, before it backwards.
    const bool forward = !args.backward;
    qsizetype from = forward ? selectionEnd(m_view) : selectionStart(m_view);
    if (args.fromStart)
        from = forward ? 0 : qsizetype(m_view->SendScintilla(Sci::SCI_GETLENGTH));
    // A search from the start has already covered the whole text, so wrapping would only repeat
    // it.
    return find(from, forward, !args.fromStart, nullptr);
}

ViewSearch::Outcome ViewSearch::searchNext()
{
    if (!compile())
        return kBadPattern;
    const bool forward = !args.backward;
    return find(forward ? selectionEnd(m_view) : selectionStart(m_view), forward, true, nullptr);
}

ViewSearch::Outcome ViewSearch::replaceNext()
{
    if (!compile())
        return kBadPattern;
    state = kReplacing;
    replacements = 0;
    const qsizetype start = selectionStart(m_view);
    const qsizetype end = selectionEnd(m_view);
    const QByteArrayView text = EditSearch::viewText(m_view);
    // Searching again inside the selection tells whether it is exactly one match: for "cat" at
    // 4-7, a selection of 4-7 qualifies, while 4-8 does not because held.end is 7.
    const SearchMatch held = m_search->findForward(text, start, end);
    const bool forward = !args.backward;
    qsizetype from = forward ? end : start;
    if (end > start && held.start == start && held.end == end && !m_view->isReadOnly()) {
        // Built before the edit, since text is a non-owning view that the replacement would
        // invalidate.
        const QByteArray bytes = m_search->replacementFor(text, held, args.replaceText.toUtf8());
        {
            UndoStep step(m_view);
            replaceRange(m_view, start, end, bytes);
        }
        // Going on after the inserted bytes keeps the replacement from being matched at once: "a"
        // at 5-6 replaced by "aa" continues at 7.
        from = forward ? start + bytes.size() : start;
        m_view->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(from), long(from));
        replacements = 1;
    }
    const Outcome next = find(from, forward, true, nullptr);
    // A replacement counts as success even when no further match follows.
    return replacements > 0 ? kFound : next;
}

ViewSearch::Outcome ViewSearch::replaceFirst()
{
    // searchFirst() leaves its match selected, which is how replaceNext() recognises what to
    // replace.
    const Outcome first = searchFirst();
    state = kReplacing;
    replacements = 0;
    if (first != kFound)
        return first;
    return replaceNext();
}

ViewSearch::Outcome ViewSearch::replaceAll()
{
    if (!compile())
        return kBadPattern;
    state = kReplacing;
    replacements = 0;
    if (m_view->isReadOnly())
        return kFound;
    const QByteArrayView text = EditSearch::viewText(m_view);
    qsizetype from = 0;
    qsizetype to = text.size();
    const qsizetype start = selectionStart(m_view);
    const qsizetype end = selectionEnd(m_view);
    if (args.selectionOnly && end > start) {
        from = start;
        to = end;
    } else if (!args.fromStart && args.backward) {
        to = end;
    } else if (!args.fromStart) {
        from = start;
    }
    const std::vector<SearchMatch> matches = m_search->findAll(text, from, to);
    // No match is still kFound here; the count in replacements tells the difference.
    if (matches.empty())
        return kFound;
    const QByteArray plain = args.replaceText.toUtf8();
    std::vector<QByteArray> bytes;
    bytes.reserve(args.options.regularExpression ? matches.size() : 0);
    // Groups are read before the text changes.
    if (args.options.regularExpression) {
        for (const SearchMatch &m : matches)
            bytes.push_back(m_search->replacementFor(text, m, plain));
    }
    // Destructors run in reverse order: the undo step closes first, then the event masks return
    // and textChanged goes out.
    const QuietEdits quiet(m_view);
    const UndoStep step(m_view);
    // From the last match back, so the earlier positions stay valid.
    for (size_t i = matches.size(); i-- > 0;)
        replaceRange(m_view, matches[i].start, matches[i].end, bytes.empty() ? plain : bytes[i]);
    replacements = qsizetype(matches.size());
    return kFound;
}
