/*
 * The Edit menu's ten numbered bookmarks per document and the folding
 * commands of the document editor. Bookmark n is the mark named by the digit
 * n in the bookmark set of the document's edit document (at most one of each
 * digit); it follows its line as the text changes. Everything acts on the
 * form's current editor view.
 */
#pragma once

#include <cstdint>

class EditDocument;
class QsciScintilla;
class TPYXQEForm;

class BookmarkCommands {
public:
    static constexpr const char16_t *kDeletedOldBookmark = u"Deleted old bookmark.";

    // The fold items that act within the caret's block.
    enum class HereOperation { FoldAll, FoldTops, UnfoldAll, UnfoldTops };

    explicit BookmarkCommands(TPYXQEForm &form) : m_form(form) {}

    // The edit document of the current view's tab control's active tab, or
    // null.
    EditDocument *currentBookmarkDocument() const;
    // Whether the document has bookmark n (0..9).
    static bool hasBookmark(EditDocument *doc, int n);

    // The popups: Toggle Bookmark ticks item n, Goto Bookmark enables item n,
    // exactly when the current document has bookmark n.
    void EditToggleBookmarkPopup();
    void EditGotoBookmarkPopup();
    // Sets bookmark n at the caret of the current view (an old bookmark n
    // goes first, which the status bar says). False for n outside 0..9 or
    // without a view and document.
    bool setBookmarkItemClick(int n);
    // Moves the current view's caret to bookmark n; false when there is none.
    bool goToBookmarkItemClick(int n);

    // Whole-document folding of the current view.
    void foldAll(bool fold, bool topOnly);
    // Folds the block around the caret; false (the caller beeps) when the
    // caret's line lies in none.
    bool EditFoldFoldCurrentTopClick();
    // The "Here" items: within the block around the caret, or the whole
    // document when there is none.
    void EditFoldFoldTopsHereClick(HereOperation operation);

private:
    QsciScintilla *view() const;
    int caretBlock() const;

    TPYXQEForm &m_form;
};

// Binds the bookmark and folding commands and the two bookmark popups (also
// shown in the editor popup).
void bindBookmarkCommands(TPYXQEForm &form);
