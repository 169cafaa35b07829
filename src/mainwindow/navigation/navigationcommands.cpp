/*
 * Connects the editor's go-to-line, matching-tag and end-tag commands to the code that works out
 * their results, and passes flash lines on to the form's flashLines. Both tag commands take the
 * focused document editor and hand its text with the caret's byte position to findMatchingTag or
 * autoEndTagText. The answer then becomes a status bar message, a caret move or an insertion.
 * bindNavigationCommands wires the menu commands and also installs the editor hook, so typed and
 * chosen end tags share autoInsertEndTag.
 */
#include "mainwindow/navigation/navigationcommands.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/editing/editorcommandhooks.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "tools/autoendtag.h"
#include "tools/flashlineclass.h"
#include "tools/matchingtag.h"
#include "tools/tgotolineform.h"

#include <Qsci/qsciscintilla.h>

namespace {

bool ready() { return prg && prg->vol && prg->vol->mainWindowReady && PYXQEForm && PYXQEForm->running(); }

// Scintilla counts this position in bytes, not characters, so it can index the UTF-8 text passed
// beside it without conversion.
long caretPosition(QsciScintilla *view) { return view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS); }

// Whether the engine says the element takes an end tag.
bool takesEndTag(const QString &name)
{
    // Without the engine's entry point every element is taken to need an end tag, so the insertion
    // still works.
    if (!pyx.PYXGetInteger4EZW)
        return true;
    // The loaded configuration; one is built only when none is loaded.
    const int32_t configuration = currentEngineConfiguration();
    // Any nonzero answer counts as yes, a negative one included.
    return pyx.PYXGetInteger4EZW(configuration, qx::engine::id::kCfgTakesEndTag,
                                 reinterpret_cast<const char16_t *>(name.utf16())) != 0;
}

} // namespace

QsciScintilla *focusedDocumentEditor(TPYXQEForm &form)
{
    auto *view = qobject_cast<QsciScintilla *>(form.focusWidget());
    // Focus may be in a message view, which is also a QsciScintilla, so the cast alone isn't
    // enough. The view must also belong to an EditDocument.
    return view && !isMessageView(view) && EditDocument::ofView(view) ? view : nullptr;
}

void EditGoToLineClick(TPYXQEForm &form)
{
    if (!ready())
        return;
    // Uses the form's current edit view, not the focused one, so the command works while focus is
    // elsewhere in the window.
    if (QsciScintilla *view = form.currentEditView())
        EditGoToLine(&form, view);
}

void SearchFindMatchingTagClick(TPYXQEForm &form)
{
    QsciScintilla *view = focusedDocumentEditor(form);
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc)
        return;
    // The string_view below only points into these bytes, so the array has to stay in a local
    // until the search is done.
    const QByteArray text = doc->utf8View();
    const MatchingTagResult result =
        findMatchingTag(std::string_view(text.constData(), size_t(text.size())), caretPosition(view));
    // Reported before the target is tested, so a search that found nothing still tells the user
    // why.
    form.setStatusBarText(result.status, result.statusFlags);
    if (result.target < 0)
        return;
    // The target is a position in the UTF-8 text, so the document converts it to its own offset
    // first. The caret must move before SCI_SCROLLCARET, which scrolls to wherever the caret is
    // then.
    editViewSetCaretOffset(view, doc->offsetFromPosition(result.target), 1 | 2);
    view->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void TPYXQEForm::autoInsertEndTag(QObject *sender, int mode)
{
    QsciScintilla *view = focusedDocumentEditor(*this);
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc)
        return;
    const QByteArray text = doc->utf8View();
    const AutoEndTagResult result =
        autoEndTagText(std::string_view(text.constData(), size_t(text.size())), caretPosition(view), mode, takesEndTag);
    // CaretInTag has its own message and every other outcome but Insert shares kUnable. The text
    // is left unchanged in both cases.
    if (result.outcome != AutoEndTagResult::Insert) {
        const char16_t *message = result.outcome == AutoEndTagResult::CaretInTag ? AutoEndTagResult::kCaretInTag
                                                                                 : AutoEndTagResult::kUnable;
        setStatusBarText(QString::fromUtf16(message), StatusBarMessages::kRed | StatusBarMessages::kBeep);
        return;
    }
    // One undo step, in upper case when the option says so, and the menu
    // item becomes the one Repeat Last repeats.
    insertStartEndTextCommand(sender, result.text, QString(), 0);
}

void bindNavigationCommands(TPYXQEForm &form)
{
    TPYXQEForm *f = &form;
    // Go to Line tests ready() in its own handler, while the other two are tested here, so a
    // direct call to those skips the test. The lambdas copy the pointer f and run long after this
    // function returns, so the form must outlive the bindings.
    const CommandBinding bindings[] = {
        {cmd::EditGoToLine, [f] { EditGoToLineClick(*f); }},
        {cmd::SearchFindMatchingTag,
         [f] {
             if (ready())
                 SearchFindMatchingTagClick(*f);
         }},
        {cmd::TagsInsertAutoEndTag,
         [f] {
             if (ready())
                 f->autoInsertEndTag(f->commands().action(cmd::TagsInsertAutoEndTag), 0);
         }},
    };
    form.commands().bind(bindings);
    // "</" typed with auto-complete on: the editor hooks ask for the rest.
    if (qx::editing::EditingCommands *editing = qx::editing::EditingCommands::of(form))
        editing->hooks().autoInsertEndTag = [f](QsciScintilla *, int mode) { f->autoInsertEndTag(nullptr, mode); };
}

void TPYXQEForm::addFlashLine(QsciScintilla *view, EditDocument *doc, int offset, const QColor &colour)
{
    // Skips a view that no longer shows doc, where the offset would mark a place in some other
    // text.
    if (!flashLines || !view || EditDocument::ofView(view) != doc)
        return;
    // The interval belongs to the shared flashLines object, not to the new line. It is read afresh
    // here so that a changed setting applies from the next flash line on.
    flashLines->intervalMs = prg && prg->cfg ? prg->cfg->focusTimeMs : 500;
    // Packs the colour with red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    const uint32_t bgr = uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
    flashLines->addFlashLine(new FlashLineClass(view, offset, bgr));
}

void TPYXQEForm::removeFlashLinesOfDocument(EditDocument *doc)
{
    if (flashLines)
        flashLines->removeFlashLinesOfDocument(doc);
}

void TPYXQEForm::removeFlashLinesOfView(QsciScintilla *view)
{
    if (flashLines)
        flashLines->removeFlashLinesOfView(view);
}
