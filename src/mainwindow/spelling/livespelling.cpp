/*
 * Checks the text of the attached editor views for unknown words in the background and underlines
 * them. Edits and scrolling only put line numbers into a view's dirty set and arm one shared
 * timer; each timeout runs a slice that takes the lowest dirty line, finds out in which markup
 * state it begins, scans it word by word and fills the indicator over the rejected words. A line
 * that runs out of time leaves its scanner in the view's state, and the next slice resumes it.
 * Each step reports done, paused or busy, and that result decides how soon the timer runs again.
 */
#include "mainwindow/spelling/livespelling.h"

#include "core/spelling/jyxspellchecker.h"
#include "core/spelling/spellwordscanner.h"
#include "documents/editor/editdocument.h"

#include <QElapsedTimer>
#include <QTimer>

#include <utility>

#include <Qsci/qsciscintilla.h>

namespace {

using Base = QsciScintillaBase;

constexpr int kSquiggleColour = 0x0000FF; // red as Scintilla's BGR colour

long send(QsciScintilla *view, unsigned int message, unsigned long w = 0, long l = 0)
{
    return view->SendScintilla(message, w, l);
}

// The first and last document lines the view shows (a partly shown one too).
std::pair<long, long> shownLines(QsciScintilla *view)
{
    // The first visible line is counted in display lines, which differ from document lines once
    // lines are wrapped or folded, so it is converted before use.
    const long first = send(view, Base::SCI_DOCLINEFROMVISIBLE, send(view, Base::SCI_GETFIRSTVISIBLELINE));
    return {first, first + send(view, Base::SCI_LINESONSCREEN) + 1};
}

} // namespace

LiveSpelling::LiveSpelling(JyxSpellChecker &checker, QObject *parent)
    : QObject(parent), m_checker(checker), m_timer(new QTimer(this))
{
    // Single shot: a new slice is armed only while work is pending, so an idle editor causes no
    // wake-ups.
    m_timer->setSingleShot(true);
    // A slice stopped by the checker's lock waits kBusyRetryMs before the next try. A slice that
    // ran out of time goes on with no delay, after the event loop has had its turn.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!runSlice(kSliceMs))
            schedule(kBusyRetryMs);
        else
            schedule();
    });
}

LiveSpelling::~LiveSpelling() = default;

void LiveSpelling::attach(QsciScintilla *view)
{
    // A second attach of the same view would connect its signals twice and handle each edit twice,
    // shifting the dirty lines by double the amount.
    if (!view || m_views.count(view))
        return;
    m_views[view].view = view;
    send(view, Base::SCI_INDICSETSTYLE, kIndicator, Base::INDIC_SQUIGGLE);
    send(view, Base::SCI_INDICSETFORE, kIndicator, kSquiggleColour);
    connect(view, &QsciScintillaBase::SCN_MODIFIED, this,
            [this, view](int position, int type, const char *, int, int linesAdded, int, int, int, int, int) {
                onModified(view, position, type, linesAdded);
            });
    connect(view, &QsciScintillaBase::SCN_UPDATEUI, this, [this, view](int) { onUpdateUi(view); });
    // The map is keyed by the raw pointer, so the entry has to go with the view; a later view at
    // the same address would otherwise be taken for attached.
    connect(view, &QObject::destroyed, this, [this, view] { m_views.erase(view); });
}

LiveSpelling::ViewState *LiveSpelling::stateOf(QsciScintilla *view)
{
    const auto it = m_views.find(view);
    return it == m_views.end() ? nullptr : &it->second;
}

void LiveSpelling::setEnabled(bool on)
{
    // An unchanged state does nothing, so callers may repeat the call without causing a recheck.
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        recheckVisible();
        return;
    }
    m_timer->stop();
    // The line states are left as they are. Edits are not followed while spelling is off, so
    // recheckVisible drops those states when it is turned on again.
    for (auto &[view, state] : m_views) {
        state.dirty.clear();
        state.part.reset();
        if (state.view)
            clearView(state.view);
    }
}

void LiveSpelling::recheckVisible()
{
    if (!m_enabled)
        return;
    for (auto &entry : m_views) {
        // The options, or the text while spelling was off, may have changed.
        entry.second.part.reset();
        entry.second.lines.reset(0, 0);
        markVisible(entry.second);
    }
    schedule();
}

void LiveSpelling::clearView(QsciScintilla *view)
{
    // Clearing acts on whichever indicator is current, and that is a setting other code can
    // change, so it is chosen anew before every clear or fill.
    send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
    send(view, Base::SCI_INDICATORCLEARRANGE, 0, send(view, Base::SCI_GETLENGTH));
}

void LiveSpelling::markVisible(ViewState &state)
{
    QsciScintilla *view = state.view;
    if (!view)
        return;
    const auto [first, last] = shownLines(view);
    const long count = send(view, Base::SCI_GETLINECOUNT);
    for (long line = first; line < count && line <= last; ++line)
        state.dirty.insert(int(line));
    // onUpdateUi compares against these two values to tell a real scroll or document change from
    // other updates.
    state.lastFirstLine = first;
    state.lastDocument = send(view, Base::SCI_GETDOCPOINTER);
    if (state.part && state.part->document != state.lastDocument)
        state.part.reset();
    if (state.lines.document() != state.lastDocument)
        state.lines.reset(0, 0); // read again for the document now shown
}

void LiveSpelling::onModified(QsciScintilla *view, int position, int type, int linesAdded)
{
    // Scintilla reports indicator and style changes through the same signal. Without this test the
    // marks drawn by markWord would make their own line dirty again, without end.
    if (!m_enabled || !(type & (Base::SC_MOD_INSERTTEXT | Base::SC_MOD_DELETETEXT)))
        return;
    ViewState *state = stateOf(view);
    if (!state)
        return;
    const int line = int(send(view, Base::SCI_LINEFROMPOSITION, position));
    movePartLine(*state, line, linesAdded);
    state->lines.edited(line, linesAdded);
    if (linesAdded != 0) {
        std::set<int> moved;
        for (int l : state->dirty)
            moved.insert(l <= line ? l : std::max(line, l + linesAdded));
        state->dirty.swap(moved);
    }
    const int last = line + std::clamp(linesAdded, 0, kMostChangedLines);
    for (int l = line; l <= last; ++l)
        state->dirty.insert(l);
    if (linesAdded > kMostChangedLines)
        markVisible(*state);
    schedule();
}

void LiveSpelling::onUpdateUi(QsciScintilla *view)
{
    ViewState *state = stateOf(view);
    if (!m_enabled || !state)
        return;
    const long first = send(view, Base::SCI_DOCLINEFROMVISIBLE, send(view, Base::SCI_GETFIRSTVISIBLELINE));
    // This signal also comes for caret moves and selection changes, which bring no new lines into
    // view.
    if (first == state->lastFirstLine && send(view, Base::SCI_GETDOCPOINTER) == state->lastDocument)
        return;
    markVisible(*state);
    schedule();
}

void LiveSpelling::schedule(int delayMs)
{
    // A running timer is left alone: restarting it on each keystroke would put the check off for
    // as long as the user types, or cut short the wait for a busy checker.
    if (m_enabled && hasPendingWork() && !m_timer->isActive())
        m_timer->start(delayMs);
}

bool LiveSpelling::hasPendingWork() const
{
    // Work can remain with no dirty line, when an edit left line states that must still be read
    // again.
    for (const auto &entry : m_views)
        if (entry.second.view && (!entry.second.dirty.empty() || !entry.second.lines.settled()))
            return true;
    return false;
}

bool LiveSpelling::runSlice(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // A negative budget never runs out. A budget of 0 is used up at the first look at the clock,
    // which comes after a finished line or after kWordsPerClockLook words, so every slice that
    // gets the lock still moves forward.
    const std::function<bool()> outOfTime = [&] { return budgetMs >= 0 && clock.elapsed() >= budgetMs; };
    for (auto &[view, state] : m_views) {
        while (!state.dirty.empty() && state.view) {
            const int line = *state.dirty.begin();
            switch (checkLine(state, line, outOfTime)) {
            case Step::Busy:
                // All views share one checker, so the other views would meet the same lock; the
                // line stays dirty for the next try.
                return false;
            case Step::Paused:
                return true;
            case Step::Done:
                // Reading where it begins may have added lines before it.
                state.dirty.erase(line);
                break;
            }
            if (outOfTime())
                return true;
        }
        if (!state.view || state.lines.settled())
            continue;
        if (m_filter && !m_filter(state.view)) {
            state.lines.reset(0, 0); // nothing of it is spelt
            continue;
        }
        // After an edit: the lines whose beginning it changed.
        switch (readLineStates(state, -1, outOfTime)) {
        case Step::Busy:
            return false;
        case Step::Paused:
            return true;
        case Step::Done:
            break;
        }
    }
    return true;
}

// With budget -1 a slice returns false only for a busy checker, and the blocking call after it
// keeps this loop from spinning.
void LiveSpelling::flush()
{
    // A busy checker is waited for (it may be reading its dictionaries).
    while (m_enabled && hasPendingWork())
        if (!runSlice(-1))
            m_checker.missingDictionaries();
}

LiveSpelling::PartLine::PartLine(int line, long document, long start, uint32_t options, const SpellScanState &markup)
    : line(line), document(document), scanner(std::make_unique<SpellWordScanner>(options, markup)),
      mappedPosition(start)
{
}

// Defined here because SpellWordScanner is only declared in the header, and the unique_ptr needs
// the full type to delete it.
LiveSpelling::PartLine::~PartLine() = default;

namespace {

// The range pointer leads into Scintilla's own buffer and holds only until the document changes,
// so the text is copied into a QString at once. The line end characters are left out.
QString lineText(QsciScintilla *view, int line)
{
    const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
    const long end = send(view, Base::SCI_GETLINEENDPOSITION, line);
    if (end <= start)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(send(view, Base::SCI_GETRANGEPOINTER, start, end - start)),
                             end - start);
}

} // namespace

std::unique_ptr<LiveSpelling::PartLine> LiveSpelling::readLine(QsciScintilla *view, int line,
                                                               const SpellScanState &start) const
{
    auto part = std::make_unique<PartLine>(line, send(view, Base::SCI_GETDOCPOINTER),
                                           send(view, Base::SCI_POSITIONFROMLINE, line), m_checker.options(), start);
    part->text = lineText(view, line);
    return part;
}

LiveSpelling::Step LiveSpelling::readLineStates(ViewState &state, int line, const std::function<bool()> &outOfTime)
{
    QsciScintilla *view = state.view;
    // checkLine calls this while it holds the same lock, so the lock must be one that a thread can
    // take again.
    std::unique_lock lock = m_checker.tryLock();
    if (!lock.owns_lock())
        return Step::Busy;
    const long document = send(view, Base::SCI_GETDOCPOINTER);
    // Only reading markup or not tells where a line begins: the other
    // options (changed for a spell check command's run) leave the states be.
    const uint32_t options = m_checker.options() & JyxSpellChecker::kIgnoreHtml;
    if (state.lines.document() != document || state.lines.options() != options)
        state.lines.reset(document, options);
    // Taken before reading, so that each line found to begin differently is sorted by the same
    // range: shown lines become dirty, others only lose their marks.
    const std::pair<long, long> shown = shownLines(view);
    const bool done = state.lines.read(
        line, int(send(view, Base::SCI_GETLINECOUNT)), [view](int l) { return lineText(view, l); }, outOfTime,
        [&](int changed) { lineStateChanged(state, changed, changed >= shown.first && changed <= shown.second); });
    return done ? Step::Done : Step::Paused;
}

void LiveSpelling::lineStateChanged(ViewState &state, int line, bool shown)
{
    QsciScintilla *view = state.view;
    // The unfinished scan started from the old markup state, so its result no longer counts.
    if (state.part && state.part->line == line)
        state.part.reset();
    if (shown) {
        state.dirty.insert(line);
        return;
    }
    // Checked again once it comes into view.
    const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
    send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
    send(view, Base::SCI_INDICATORCLEARRANGE, start, send(view, Base::SCI_GETLINEENDPOSITION, line) - start);
}

// Word offsets count UTF-16 units while Scintilla positions count bytes. In a line at position 100
// holding "é teh", the word has offset 2 and length 3; "é" takes two bytes, so the mark runs from
// 103 to 106. Unit 5 and position 106 are kept, and the next word is counted from there, which
// spares a long line a fresh count from its start for each word.
void LiveSpelling::markWord(QsciScintilla *view, PartLine &part, const SpellWord &word)
{
    const long from = send(view, Base::SCI_POSITIONRELATIVECODEUNITS, part.mappedPosition, word.offset - part.mappedUnits);
    const long to = send(view, Base::SCI_POSITIONRELATIVECODEUNITS, from, word.length);
    send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
    send(view, Base::SCI_INDICATORFILLRANGE, from, to - from);
    part.mappedUnits = word.offset + word.length;
    part.mappedPosition = to;
}

void LiveSpelling::movePartLine(ViewState &state, int line, int linesAdded)
{
    if (!state.part || state.part->line < line)
        return;
    const int moved = state.part->line + linesAdded;
    if (state.part->line == line || moved <= line)
        state.part.reset(); // the edit reached the line
    else
        state.part->line = moved;
}

LiveSpelling::Step LiveSpelling::checkLine(ViewState &state, int line, const std::function<bool()> &outOfTime)
{
    QsciScintilla *view = state.view;
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc || line >= doc->lineCount()) {
        state.part.reset();
        return Step::Done;
    }
    bool applies = !m_filter || m_filter(view);
    std::unique_lock lock = m_checker.tryLock();
    if (applies && !lock.owns_lock())
        return Step::Busy;
    if (applies && !m_checker.isLoaded()) {
        // The loader only starts the reading, so the line is reported busy and tried again after
        // the retry wait.
        if (m_loader) {
            m_loader();
            return Step::Busy;
        }
        m_checker.missingDictionaries(); // reads them here
    }
    // With no dictionary every word would be unknown: marking them all
    // says nothing (the spell check command explains what is missing).
    if (applies && !m_checker.hasLoadedDictionary())
        applies = false;
    // Without a matching unfinished scan the line starts afresh: old marks go first, also where
    // spelling does not apply, so a document that is no longer spelt loses them line by line.
    if (!state.part || state.part->line != line || state.part->document != send(view, Base::SCI_GETDOCPOINTER)) {
        state.part.reset();
        const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
        send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
        send(view, Base::SCI_INDICATORCLEARRANGE, start, send(view, Base::SCI_GETLINEENDPOSITION, line) - start);
        if (!applies)
            return Step::Done;
        if (const Step read = readLineStates(state, line, outOfTime); read != Step::Done)
            return read;
        const SpellScanState *markup = state.lines.at(line);
        if (!markup)
            return Step::Done;
        state.part = readLine(view, line, *markup);
    }
    PartLine &part = *state.part;
    int words = 0;
    const bool done = part.scanner->resume(part.text, 0, [&](const SpellWord &w) {
        const QStringView word = QStringView(part.text).mid(w.offset, w.length);
        if (!m_checker.isWordOk(word) && !m_checker.postCheckIgnore(word))
            markWord(view, part, w);
        // The count starts at 0 on each call, so a resumed line gets through at least four words
        // before the clock can stop it. Returning false pauses the scanner, and state.part stays
        // for the next call.
        return ++words % kWordsPerClockLook != 0 || !outOfTime();
    });
    if (!done)
        return Step::Paused;
    state.part.reset();
    return Step::Done;
}
