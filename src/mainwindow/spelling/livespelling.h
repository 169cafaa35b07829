/*
 * LiveSpelling: marks the words the spell checker does not accept in the
 * document editor views with a squiggle indicator while the user types.
 * It checks only the lines a view shows and the lines an edit touched, in
 * slices of a few milliseconds from the event loop, and never waits for the
 * checker: when another thread holds it, the line is tried again later.
 * Lines are checked one by one; a line that starts inside a tag (a '>'
 * before any '<') is read from after that '>'.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <set>

class JyxSpellChecker;
class QTimer;
class QsciScintilla;

class LiveSpelling : public QObject {
public:
    static constexpr int kIndicator = 11;
    static constexpr int kSliceMs = 4;
    // Above this many lines added at once, only the visible ones are marked.
    static constexpr int kMostChangedLines = 2000;

    LiveSpelling(JyxSpellChecker &checker, QObject *parent);
    ~LiveSpelling() override;

    // Watches a view: its edits, scrolling and document changes.
    void attach(QsciScintilla *view);
    // On: checks what the views show; off: removes every mark.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Whether a view's document is spelt live (default: every document).
    void setFilter(std::function<bool(QsciScintilla *)> filter) { m_filter = std::move(filter); }
    // Checks again what the views show (after the dictionaries changed).
    void recheckVisible();
    // Runs every pending line now (tests and benchmarks).
    void flush();
    bool hasPendingWork() const;

private:
    struct ViewState {
        QPointer<QsciScintilla> view;
        std::set<int> dirty;
        long lastFirstLine = -1;
        long lastDocument = 0;
    };
    ViewState *stateOf(QsciScintilla *view);
    void onModified(QsciScintilla *view, int position, int type, int linesAdded);
    void onUpdateUi(QsciScintilla *view);
    void markVisible(ViewState &state);
    void schedule();
    // One slice: false when it stopped for the checker's lock.
    bool runSlice(qint64 budgetMs);
    // Checks one line; false when the checker was busy.
    bool checkLine(QsciScintilla *view, int line);
    void clearView(QsciScintilla *view);

    JyxSpellChecker &m_checker;
    std::map<QsciScintilla *, ViewState> m_views;
    std::function<bool(QsciScintilla *)> m_filter;
    QTimer *m_timer;
    bool m_enabled = false;
};
