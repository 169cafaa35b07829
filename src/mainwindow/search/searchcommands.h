/*
 * The Search menu: Find and Replace on the document editor views, Find
 * Again forwards and in reverse, Replace in All Open Documents with a
 * report per document and a summary, the search and replace histories kept
 * in the settings, and the search panel of the message view. The options
 * record carries the last search into Find Again, into the other split view
 * and into Replace in All Open Documents.
 */
#pragma once

#include "documents/editor/viewsearch.h"
#include "support/stringarraystorew.h"

#include <QObject>

#include <cstdint>

class QsciScintilla;
class TPYXQEForm;

// The find/replace options record of the main form.
struct FindReplaceOptions {
    // Entry 0 is the newest.
    StringArrayStoreW searchHistory;
    StringArrayStoreW replaceHistory;
    // The last dialog's options, direction, start and bounds, with its
    // texts exactly as typed.
    SearchArgs args;
    // Replacements of the last dialog run (-1: not a replace).
    qsizetype replacements = -1;
    bool replaceAllChosen = false;
};

class SearchCommands : public QObject {
public:
    static constexpr int kMaxHistory = 100;
    // Outcomes of runDialog.
    enum Outcome { kDone = 0, kNotFound = 1, kCancelled = 2, kBadPattern = 3 };
    // saveSearchHistory flags.
    static constexpr uint32_t kSaveSearch = 1;
    static constexpr uint32_t kSaveReplace = 2;

    explicit SearchCommands(TPYXQEForm &form);

    void bind();
    FindReplaceOptions &options() { return m_options; }
    // The summary of the last Replace in All Open Documents (empty before).
    const QString &lastReplaceAllSummary() const { return m_summary; }

    void SearchFindClick();
    // reverse: Find/Replace w/Reverse.
    void SearchFindAgainClick(bool reverse);
    void SearchReplaceClick();
    void SearchReplaceAllOpenClick();
    void ViewLastReplaceAllOpenResultsClick();
    void SearchReplaceIInAllOptionsPopup();
    void ClearFindReplaceHistoryClick();
    void SearchPanelCloseSpeedButtonClick();
    // The search panel's arrows: the next or previous match of its text in
    // the message view.
    void searchMessageView(bool backward);

    // The not-found box for outcome 1; returns 0.
    int reportSearchNotFound(QsciScintilla *view, int outcome);
    // Gives the other split view this view's search when they differ.
    void copySearchArgsToOtherView(QsciScintilla *view);
    // Reads both histories (first idle stage); writes are allowed after.
    void loadSearchHistory();
    // Writes the histories (kSaveSearch, kSaveReplace) once they were read.
    void saveSearchHistory(uint32_t flags);

    // Runs the Find Text or Replace Text dialog on the view and the search
    // it asks for; a pattern that does not compile is reported here.
    int runDialog(QsciScintilla *view, bool replace);

private:
    bool ready() const;
    // The view when the focus is in a document editor view, else null.
    QsciScintilla *focusedEditView() const;
    void remember(const SearchArgs &args);
    void reportBadPattern(const SearchArgs &args, const QString &why);
    QString buildSummary(int open, int visited, int changed, qsizetype total) const;

    TPYXQEForm &m_form;
    FindReplaceOptions m_options;
    QString m_summary;
    bool m_historyLoaded = false;
    bool m_panelSized = false;
};
