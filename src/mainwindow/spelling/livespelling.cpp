#include "mainwindow/spelling/livespelling.h"

#include "core/spelling/jyxspellchecker.h"
#include "core/spelling/spellwordscanner.h"
#include "documents/editor/editdocument.h"

#include <QElapsedTimer>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

namespace {

using Base = QsciScintillaBase;

constexpr int kSquiggleColour = 0x0000FF; // red as Scintilla's BGR colour

long send(QsciScintilla *view, unsigned int message, unsigned long w = 0, long l = 0)
{
    return view->SendScintilla(message, w, l);
}

} // namespace

LiveSpelling::LiveSpelling(JyxSpellChecker &checker, QObject *parent)
    : QObject(parent), m_checker(checker), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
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
    connect(view, &QObject::destroyed, this, [this, view] { m_views.erase(view); });
}

LiveSpelling::ViewState *LiveSpelling::stateOf(QsciScintilla *view)
{
    const auto it = m_views.find(view);
    return it == m_views.end() ? nullptr : &it->second;
}

void LiveSpelling::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        recheckVisible();
        return;
    }
    m_timer->stop();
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
        entry.second.part.reset(); // the options may have changed
        markVisible(entry.second);
    }
    schedule();
}

void LiveSpelling::clearView(QsciScintilla *view)
{
    send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
    send(view, Base::SCI_INDICATORCLEARRANGE, 0, send(view, Base::SCI_GETLENGTH));
}

void LiveSpelling::markVisible(ViewState &state)
{
    QsciScintilla *view = state.view;
    if (!view)
        return;
    const long first = send(view, Base::SCI_DOCLINEFROMVISIBLE, send(view, Base::SCI_GETFIRSTVISIBLELINE));
    const long shown = send(view, Base::SCI_LINESONSCREEN) + 1;
    const long count = send(view, Base::SCI_GETLINECOUNT);
    for (long line = first; line < count && line <= first + shown; ++line)
        state.dirty.insert(int(line));
    state.lastFirstLine = first;
    state.lastDocument = send(view, Base::SCI_GETDOCPOINTER);
    if (state.part && state.part->document != state.lastDocument)
        state.part.reset();
}

void LiveSpelling::onModified(QsciScintilla *view, int position, int type, int linesAdded)
{
    if (!m_enabled || !(type & (Base::SC_MOD_INSERTTEXT | Base::SC_MOD_DELETETEXT)))
        return;
    ViewState *state = stateOf(view);
    if (!state)
        return;
    const int line = int(send(view, Base::SCI_LINEFROMPOSITION, position));
    movePartLine(*state, line, linesAdded);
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
    if (first == state->lastFirstLine && send(view, Base::SCI_GETDOCPOINTER) == state->lastDocument)
        return;
    markVisible(*state);
    schedule();
}

void LiveSpelling::schedule(int delayMs)
{
    if (m_enabled && hasPendingWork() && !m_timer->isActive())
        m_timer->start(delayMs);
}

bool LiveSpelling::hasPendingWork() const
{
    for (const auto &entry : m_views)
        if (!entry.second.dirty.empty())
            return true;
    return false;
}

bool LiveSpelling::runSlice(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const std::function<bool()> outOfTime = [&] { return budgetMs >= 0 && clock.elapsed() >= budgetMs; };
    for (auto &[view, state] : m_views) {
        while (!state.dirty.empty() && state.view) {
            switch (checkLine(state, *state.dirty.begin(), outOfTime)) {
            case Step::Busy:
                return false;
            case Step::Paused:
                return true;
            case Step::Done:
                state.dirty.erase(state.dirty.begin());
                break;
            }
            if (outOfTime())
                return true;
        }
    }
    return true;
}

void LiveSpelling::flush()
{
    // A busy checker is waited for (it may be reading its dictionaries).
    while (m_enabled && hasPendingWork())
        if (!runSlice(-1))
            m_checker.missingDictionaries();
}

LiveSpelling::PartLine::PartLine(int line, long document, long start, uint32_t options)
    : line(line), document(document), scanner(std::make_unique<SpellWordScanner>(options)), mappedPosition(start)
{
}

LiveSpelling::PartLine::~PartLine() = default;

std::unique_ptr<LiveSpelling::PartLine> LiveSpelling::readLine(QsciScintilla *view, int line) const
{
    const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
    auto part = std::make_unique<PartLine>(line, send(view, Base::SCI_GETDOCPOINTER), start, m_checker.options());
    const long end = send(view, Base::SCI_GETLINEENDPOSITION, line);
    if (end > start)
        part->text = QString::fromUtf8(reinterpret_cast<const char *>(send(view, Base::SCI_GETRANGEPOINTER, start, end - start)),
                                       end - start);
    const qsizetype close = part->text.indexOf(u'>');
    const qsizetype open = part->text.indexOf(u'<');
    if ((m_checker.options() & JyxSpellChecker::kIgnoreHtml) && close >= 0 && (open < 0 || close < open))
        part->skipped = int(close) + 1; // the line starts inside a tag
    return part;
}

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
    if (!state.part || state.part->line != line || state.part->document != send(view, Base::SCI_GETDOCPOINTER)) {
        state.part.reset();
        const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
        send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
        send(view, Base::SCI_INDICATORCLEARRANGE, start, send(view, Base::SCI_GETLINEENDPOSITION, line) - start);
        if (!applies)
            return Step::Done;
        state.part = readLine(view, line);
    }
    PartLine &part = *state.part;
    int words = 0;
    const bool done = part.scanner->resume(QStringView(part.text).mid(part.skipped), part.skipped, [&](const SpellWord &w) {
        const QStringView word = QStringView(part.text).mid(w.offset, w.length);
        if (!m_checker.isWordOk(word) && !m_checker.postCheckIgnore(word))
            markWord(view, part, w);
        return ++words % kWordsPerClockLook != 0 || !outOfTime();
    });
    if (!done)
        return Step::Paused;
    state.part.reset();
    return Step::Done;
}
