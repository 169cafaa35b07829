/*
 * ViewSearch: the search of one editor view, as the editor component kept
 * it: the view's search arguments, whether a search or a replace is in
 * progress (so Find Again knows what to repeat) and the number of
 * replacements of the last operation. Each view has its own, made on first
 * use as a child of the view. Matching is EditSearch's; a replace is one
 * undo step of the view's document.
 */
#pragma once

#include "documents/editor/editsearch.h"

#include <QObject>
#include <QString>

class QsciScintilla;

// What a search or replace is asked to do.
struct SearchArgs {
    QString searchText;
    QString replaceText;
    EditSearch::Options options;
    bool wrap = true;          // past the end, go on at the other end
    bool backward = false;     // direction
    bool fromStart = false;    // from the beginning (the end when backward), not the caret
    bool selectionOnly = false; // Replace All within the selection

    bool sameSearch(const SearchArgs &o) const
    {
        return searchText == o.searchText && replaceText == o.replaceText &&
               options.caseSensitive == o.options.caseSensitive && options.wholeWords == o.options.wholeWords &&
               options.regularExpression == o.options.regularExpression && wrap == o.wrap &&
               backward == o.backward;
    }
};

class ViewSearch : public QObject {
public:
    enum State { kIdle = 0, kSearching = 1, kReplacing = 2 };
    enum Outcome { kFound = 0, kNotFound = 1, kBadPattern = 3 };

    // The view's search (made on first use; it lives as long as the view).
    static ViewSearch &of(QsciScintilla *view);

    SearchArgs args;
    State state = kIdle;
    // Replacements of the last replace operation.
    qsizetype replacements = 0;
    // Why the last operation's pattern did not compile.
    QString errorText;

    // Starts a search from the caret (or from the beginning) and selects
    // the match; the search is then in progress.
    Outcome searchFirst();
    // The next match in the direction, after the current one.
    Outcome searchNext();
    // Replaces the match the selection holds (if it holds one) and selects
    // the next; replacements is 1 or 0. The replace is then in progress.
    Outcome replaceNext();
    // The first match from the caret (or the beginning) is replaced and the
    // next selected.
    Outcome replaceFirst();
    // Every match within the bounds (the selection with selectionOnly, the
    // whole text from the beginning, else from the caret on in the
    // direction) is replaced as one undo step. Nothing in a read-only view.
    Outcome replaceAll();

private:
    explicit ViewSearch(QsciScintilla *view);
    Outcome find(qsizetype from, bool forward, bool allowWrap, SearchMatch *found);
    bool compile();
    void select(const SearchMatch &match);

    QsciScintilla *m_view;
    std::unique_ptr<EditSearch> m_search;
    SearchArgs m_compiledFor;
};
