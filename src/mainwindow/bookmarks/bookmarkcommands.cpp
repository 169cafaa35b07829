/*
 * Carries out the numbered bookmark and folding commands on whichever editor view is current when
 * a command fires. A BookmarkCommands object holds nothing but the form, so the bindings make a
 * fresh one for each call and look up the view and its document again. Bookmarks live in the
 * document's marker set under the digit as name, while folding is passed on to the folding
 * functions with either the caret's block or -1 for the whole text. The binding function at the
 * end connects all this to the command registry and to the two submenus, whose items are brought
 * up to date just before they open.
 */
#include "mainwindow/bookmarks/bookmarkcommands.h"

#include "core/prgclass.h"
#include "core/windows/mirrormenu.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/bookmarks/folding.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>

#include <Qsci/qsciscintilla.h>

namespace {

// The index is the digit: entry n must be the command of bookmark n, because the loops below use
// one n for both the command and the mark.
constexpr const char *kToggleItems[10] = {
    cmd::EditToggleBookmark0, cmd::EditToggleBookmark1, cmd::EditToggleBookmark2, cmd::EditToggleBookmark3,
    cmd::EditToggleBookmark4, cmd::EditToggleBookmark5, cmd::EditToggleBookmark6, cmd::EditToggleBookmark7,
    cmd::EditToggleBookmark8, cmd::EditToggleBookmark9};
constexpr const char *kGotoItems[10] = {
    cmd::EditGotoBookmark0, cmd::EditGotoBookmark1, cmd::EditGotoBookmark2, cmd::EditGotoBookmark3,
    cmd::EditGotoBookmark4, cmd::EditGotoBookmark5, cmd::EditGotoBookmark6, cmd::EditGotoBookmark7,
    cmd::EditGotoBookmark8, cmd::EditGotoBookmark9};

QString digitName(int n) { return QString::number(n); }

// Guards the bound commands: they do nothing before the main window is ready or once the form has
// stopped running.
bool ready() { return prg && prg->vol && prg->vol->mainWindowReady && PYXQEForm && PYXQEForm->running(); }

} // namespace

QsciScintilla *BookmarkCommands::view() const { return m_form.currentEditView(); }

// Finds the tab control that holds the current view and takes the document of its active tab. The
// first entry with that view and a tab control decides, even if its tab has no document, which
// gives null.
EditDocument *BookmarkCommands::currentBookmarkDocument() const
{
    QsciScintilla *current = view();
    for (uint32_t i = 0; current && i < tabInfoList().logicalLength(); ++i) {
        tabinfoclass *info = tabInfoList().items[i];
        if (!info || info->editView != current || !info->tabControl)
            continue;
        fileinfoclass *doc = tabDocument(info->tabControl, info->tabControl->currentIndex());
        return doc ? doc->document : nullptr;
    }
    return nullptr;
}

bool BookmarkCommands::hasBookmark(EditDocument *doc, int n)
{
    return doc && doc->markers(EditDocument::kBookmarks).line(digitName(n)) >= 0;
}

// Without a document the items keep the state they had.
void BookmarkCommands::EditToggleBookmarkPopup()
{
    EditDocument *doc = currentBookmarkDocument();
    if (!doc)
        return;
    for (int n = 0; n < 10; ++n) {
        if (QAction *item = m_form.commands().action(kToggleItems[n])) {
            item->setCheckable(true);
            item->setChecked(hasBookmark(doc, n));
        }
    }
}

void BookmarkCommands::EditGotoBookmarkPopup()
{
    EditDocument *doc = currentBookmarkDocument();
    if (!doc)
        return;
    for (int n = 0; n < 10; ++n)
        m_form.commands().setEnabled(kGotoItems[n], hasBookmark(doc, n));
}

bool BookmarkCommands::setBookmarkItemClick(int n)
{
    QsciScintilla *current = view();
    EditDocument *doc = EditDocument::ofView(current);
    if (n < 0 || n > 9 || !doc)
        return false;
    // The old mark is removed first, which keeps at most one mark per digit; the message appears
    // only if there was one to remove.
    EditMarkerSet &marks = doc->markers(EditDocument::kBookmarks);
    if (marks.remove(digitName(n)))
        m_form.setStatusBarText(QString::fromUtf16(kDeletedOldBookmark), 0);
    const CaretPosition caret = editViewGetCaretPosition(current);
    // Marks are kept as offsets into the whole text. With a line that starts at offset 120 and the
    // caret at character 5, the mark goes to 125.
    const int offset = doc->lineStartOffset(caret.line) + caret.character;
    return marks.add(digitName(n), offset, n);
}

bool BookmarkCommands::goToBookmarkItemClick(int n)
{
    QsciScintilla *current = view();
    EditDocument *doc = EditDocument::ofView(current);
    if (n < 0 || n > 9 || !hasBookmark(doc, n))
        return false;
    // hasBookmark has already shown that the mark exists, so the offset asked for here belongs to
    // a real mark.
    const int offset = doc->markers(EditDocument::kBookmarks).offset(digitName(n));
    if (!editViewSetCaretOffset(current, offset, 2))
        return false;
    current->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    return true;
}

int BookmarkCommands::caretBlock() const
{
    QsciScintilla *current = view();
    if (!current)
        return -1;
    int line = 0;
    int index = 0;
    current->getCursorPosition(&line, &index);
    // Gives -1 when there is no view or no block around the caret. foldBlock refuses that value,
    // whereas foldAllIn takes it as the whole document.
    return folding::enclosingBlock(current, line);
}

void BookmarkCommands::foldAll(bool fold, bool topOnly) { folding::foldAllIn(view(), -1, fold, topOnly); }

bool BookmarkCommands::EditFoldFoldCurrentTopClick() { return folding::foldBlock(view(), caretBlock()); }

void BookmarkCommands::EditFoldFoldTopsHereClick(HereOperation operation)
{
    // The four operations split into two switches: UnfoldTops, for example, gives fold false and
    // topOnly true.
    const bool fold = operation == HereOperation::FoldAll || operation == HereOperation::FoldTops;
    const bool topOnly = operation == HereOperation::FoldTops || operation == HereOperation::UnfoldTops;
    folding::foldAllIn(view(), caretBlock(), fold, topOnly);
}

void bindBookmarkCommands(TPYXQEForm &form)
{
    // The lambdas copy this pointer, so the form must outlive the bindings.
    TPYXQEForm *f = &form;
    std::vector<CommandBinding> bindings;
    for (int n = 0; n < 10; ++n) {
        bindings.push_back({kToggleItems[n], [f, n] {
                                if (ready())
                                    BookmarkCommands(*f).setBookmarkItemClick(n);
                            }});
        bindings.push_back({kGotoItems[n], [f, n] {
                                if (ready())
                                    BookmarkCommands(*f).goToBookmarkItemClick(n);
                            }});
    }
    auto here = [f](BookmarkCommands::HereOperation operation) {
        return [f, operation] {
            if (ready())
                BookmarkCommands(*f).EditFoldFoldTopsHereClick(operation);
        };
    };
    auto whole = [f](bool fold, bool topOnly) {
        return [f, fold, topOnly] {
            if (ready())
                BookmarkCommands(*f).foldAll(fold, topOnly);
        };
    };
    const CommandBinding folds[] = {
        {cmd::EditFoldFoldAllTopFolds, whole(true, true)},
        {cmd::EditFoldUnfoldAllTopFolds, whole(false, true)},
        {cmd::EditFoldFoldAll, whole(true, false)},
        {cmd::EditFoldUnfoldAll, whole(false, false)},
        {cmd::EditFoldFoldCurrentTop,
         [f] {
             // The beep means that no block holds the caret; a command that comes while the form
             // is not ready stays silent.
             if (ready() && !BookmarkCommands(*f).EditFoldFoldCurrentTopClick())
                 QApplication::beep();
         }},
        {cmd::EditFoldFoldAllHere, here(BookmarkCommands::HereOperation::FoldAll)},
        {cmd::EditFoldFoldTopsHere, here(BookmarkCommands::HereOperation::FoldTops)},
        {cmd::EditFoldUnfoldAllHere, here(BookmarkCommands::HereOperation::UnfoldAll)},
        {cmd::EditFoldUnfoldTopsHere, here(BookmarkCommands::HereOperation::UnfoldTops)},
    };
    bindings.insert(bindings.end(), std::begin(folds), std::end(folds));
    form.commands().bind(bindings);

    QMenu *toggle = form.commands().lazyMenu(cmd::EditToggleBookmark);
    QMenu *gotoMenu = form.commands().lazyMenu(cmd::EditGotoBookmark);
    QObject::connect(toggle, &QMenu::aboutToShow, &form, [f] { BookmarkCommands(*f).EditToggleBookmarkPopup(); });
    QObject::connect(gotoMenu, &QMenu::aboutToShow, &form, [f] { BookmarkCommands(*f).EditGotoBookmarkPopup(); });
    // The menu shows which bookmarks exist; the keys act whenever there is one.
    QObject::connect(gotoMenu, &QMenu::aboutToHide, &form, [f] {
        for (const char *name : kGotoItems)
            f->commands().setEnabled(name, true);
    });
    // The editor popup shows the same two submenus under its own captions;
    // the Edit menu's items keep theirs.
    form.commands().whenFilled(cmd::EditorPopupMenu, [toggle, gotoMenu](QMenu *popup) {
        popup->addSeparator();
        popup->addMenu(makeMirrorMenu(u"&Toggle Bookmark"_qs, toggle, popup));
        popup->addMenu(makeMirrorMenu(u"Goto &Bookmark"_qs, gotoMenu, popup));
    });
}
