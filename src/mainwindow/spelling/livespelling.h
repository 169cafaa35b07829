/*
 * LiveSpelling: marks the words the spell checker does not accept in the
 * document editor views with a squiggle indicator while the user types.
 * It checks only the lines a view shows and the lines an edit touched, in
 * slices of a few milliseconds from the event loop, and never waits for the
 * checker: when another thread holds it, the line is tried again later.
 * Lines are checked one by one, a long one in steps of a few words (the
 * next slice goes on where the last stopped unless an edit reached the
 * line). A line is spelt from where the lines before it leave the markup
 * (SpellLineStates), so it leaves out what the spell check command does;
 * an edit that changes where the lines after it begin has those of them
 * in view checked again and the marks of the others removed.
 */
#pragma once

#include "mainwindow/spelling/spelllinestates.h"

#include <QObject>
#include <QPointer>

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>

class JyxSpellChecker;
class QTimer;
class QsciScintilla;
class SpellWordScanner;
struct SpellWord;

class LiveSpelling : public QObject {
public:
    static constexpr int kIndicator = 11;
    static constexpr int kSliceMs = 4;
    // A slice looks at the clock after this many words of a line.
    static constexpr int kWordsPerClockLook = 4;
    // The wait before trying again when the checker is busy elsewhere.
    static constexpr int kBusyRetryMs = 10;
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
    // Starts reading the dictionaries on another thread; lines wait for it.
    void setLoader(std::function<void()> loader) { m_loader = std::move(loader); }
    // Checks again what the views show (after the dictionaries changed).
    void recheckVisible();
    // Runs every pending line now (tests and benchmarks).
    void flush();
    bool hasPendingWork() const;
    // One slice of about budgetMs; with 0 it checks one short line or a few
    // words of a long one. False when it stopped for the checker's lock.
    bool runSlice(qint64 budgetMs);

private:
    // A line checked in part: its text and where its scan stopped.
    struct PartLine {
        PartLine(int line, long document, long start, uint32_t options, const SpellScanState &markup);
        ~PartLine();
        int line;
        long document;
        QString text;
        std::unique_ptr<SpellWordScanner> scanner;
        // The last word's end, in UTF-16 units of the line and as a position.
        int mappedUnits = 0;
        long mappedPosition;
    };
    struct ViewState {
        QPointer<QsciScintilla> view;
        std::set<int> dirty;
        std::unique_ptr<PartLine> part;
        long lastFirstLine = -1;
        long lastDocument = 0;
        SpellLineStates lines;
    };
    enum class Step { Done, Paused, Busy };
    ViewState *stateOf(QsciScintilla *view);
    void onModified(QsciScintilla *view, int position, int type, int linesAdded);
    void onUpdateUi(QsciScintilla *view);
    void markVisible(ViewState &state);
    void schedule(int delayMs = 0);
    // Checks one line, or goes on with it, until it is done or outOfTime().
    Step checkLine(ViewState &state, int line, const std::function<bool()> &outOfTime);
    // Reads where the lines begin up to `line` (-1: only what an edit left
    // to read again); Paused when out of time. Needs the checker's lock.
    Step readLineStates(ViewState &state, int line, const std::function<bool()> &outOfTime);
    // A line past an edit begins elsewhere in the markup than it did.
    void lineStateChanged(ViewState &state, int line, bool shown);
    // Reads a line for a new check, from where it begins in the markup.
    std::unique_ptr<PartLine> readLine(QsciScintilla *view, int line, const SpellScanState &start) const;
    // Marks the word, counting on from the last one marked.
    static void markWord(QsciScintilla *view, PartLine &part, const SpellWord &word);
    // Where an edit at `line` that added linesAdded lines leaves the part line.
    static void movePartLine(ViewState &state, int line, int linesAdded);
    void clearView(QsciScintilla *view);

    JyxSpellChecker &m_checker;
    std::map<QsciScintilla *, ViewState> m_views;
    std::function<bool(QsciScintilla *)> m_filter;
    std::function<void()> m_loader;
    QTimer *m_timer;
    bool m_enabled = false;
};
