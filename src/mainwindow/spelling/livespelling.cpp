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
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!runSlice(kSliceMs) || hasPendingWork())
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
        if (state.view)
            clearView(state.view);
    }
}

void LiveSpelling::recheckVisible()
{
    if (!m_enabled)
        return;
    for (auto &entry : m_views)
        markVisible(entry.second);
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
}

void LiveSpelling::onModified(QsciScintilla *view, int position, int type, int linesAdded)
{
    if (!m_enabled || !(type & (Base::SC_MOD_INSERTTEXT | Base::SC_MOD_DELETETEXT)))
        return;
    ViewState *state = stateOf(view);
    if (!state)
        return;
    const int line = int(send(view, Base::SCI_LINEFROMPOSITION, position));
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

void LiveSpelling::schedule()
{
    if (m_enabled && hasPendingWork() && !m_timer->isActive())
        m_timer->start();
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
    for (auto &[view, state] : m_views) {
        while (!state.dirty.empty()) {
            if (budgetMs >= 0 && clock.elapsed() >= budgetMs)
                return true;
            const int line = *state.dirty.begin();
            if (!state.view)
                break;
            if (!checkLine(state.view, line))
                return false;
            state.dirty.erase(state.dirty.begin());
        }
    }
    return true;
}

void LiveSpelling::flush()
{
    while (m_enabled && hasPendingWork())
        if (!runSlice(-1))
            break;
}

bool LiveSpelling::checkLine(QsciScintilla *view, int line)
{
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc || line >= doc->lineCount())
        return true;
    const bool applies = !m_filter || m_filter(view);
    std::unique_lock lock = m_checker.tryLock();
    if (applies && !lock.owns_lock())
        return false;
    const long start = send(view, Base::SCI_POSITIONFROMLINE, line);
    const long end = send(view, Base::SCI_GETLINEENDPOSITION, line);
    send(view, Base::SCI_SETINDICATORCURRENT, kIndicator);
    send(view, Base::SCI_INDICATORCLEARRANGE, start, end - start);
    if (!applies)
        return true;
    const QString text = doc->lineText(line);
    QStringView rest(text);
    int skipped = 0;
    const uint32_t options = m_checker.options();
    const qsizetype close = text.indexOf(u'>');
    const qsizetype open = text.indexOf(u'<');
    if ((options & JyxSpellChecker::kIgnoreHtml) && close >= 0 && (open < 0 || close < open)) {
        skipped = int(close) + 1; // the line starts inside a tag
        rest = rest.mid(skipped);
    }
    SpellWordScanner scanner(options);
    scanner.scan(rest, skipped, [&](const SpellWord &w) {
        const QStringView word = QStringView(text).mid(w.offset, w.length);
        if (m_checker.isWordOk(word) || m_checker.postCheckIgnore(word))
            return true;
        const long from = doc->positionFromLineCharacter(line, w.offset);
        const long to = doc->positionFromLineCharacter(line, w.offset + w.length);
        send(view, Base::SCI_INDICATORFILLRANGE, from, to - from);
        return true;
    });
    return true;
}
