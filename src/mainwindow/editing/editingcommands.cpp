/*
 * Connects the main window's editing commands to the code that carries them out. bind turns the
 * row tables into command bindings, has the hooks watch both document editors and prepares the
 * popup menus, so the form's editors and command registry must exist by then. The handlers take
 * the current view, the focused control or the control a popup was opened on, and leave the text
 * work to the selection, line, undo and clipboard helpers. Those that replace, sort, trim or
 * enclose a selection ask mayModify first. Popup items are shown or enabled just before their menu
 * appears.
 */
#include "mainwindow/editing/editingcommands.h"

#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/editing/clipboardcommands.h"
#include "mainwindow/editing/editingoptions.h"
#include "mainwindow/editing/editorcommandhooks.h"
#include "mainwindow/editing/linkatcaret.h"
#include "mainwindow/editing/selectedlines.h"
#include "mainwindow/editing/selectiontext.h"
#include "mainwindow/editing/undoredocommands.h"
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::editing {

namespace {

// Marks a view that already has the generic popup, so that attachGenericEditPopup connects it only
// once.
constexpr const char *kGenericPopupProperty = "qx_genericEditPopup";

// The selection commands and their operations.
struct SelectionRow {
    const char *command;
    SelectionOperation op;
};

// bind makes one binding from each row, and runSelectionOperation serves them all. A new operation
// of this kind needs a row here and support in applySelectionOperation.
constexpr SelectionRow kSelectionCommands[] = {
    {cmd::EditorPopupCapitalize, SelectionOperation::Capitalize},
    {cmd::EditorPopupLowercase, SelectionOperation::LowerCase},
    {cmd::EditorPopupUppercase, SelectionOperation::UpperCase},
    {cmd::EditorPopupInvertCase, SelectionOperation::InvertCase},
    {cmd::EditorPopupRemoveAllBlankLines, SelectionOperation::RemoveAllBlankLines},
    {cmd::EditorPopupRemoveEveryOtherLineBreak, SelectionOperation::RemoveDoubleLineBreaks},
    {cmd::EditorPopupRemoveDuplicateLines, SelectionOperation::RemoveDuplicateLines},
    {cmd::EditorPopupRemoveExtraBlankLines, SelectionOperation::RemoveExtraBlankLines},
    {cmd::EditorPopupRemoveTags, SelectionOperation::RemoveTags},
    {cmd::EditorPopupWhitespaceChars, SelectionOperation::RemoveAllWhiteSpace},
    {cmd::ConvertToReferencesNonAscii, SelectionOperation::ToReferencesNonAscii},
    {cmd::ConvertToReferences, SelectionOperation::ToReferencesAll},
    {cmd::EditorPopupChangeReferencesToChars, SelectionOperation::ReferencesToCharacters},
    {cmd::NormalizeUnicodeFormC, SelectionOperation::NormalizeFormC},
    {cmd::EditorPopupURLDecode, SelectionOperation::UrlDecode},
    {cmd::EditorPopupURLEncode, SelectionOperation::UrlEncode},
    {cmd::EditorPopupConvertToEntities, SelectionOperation::ToEntities},
};

struct SortRow {
    const char *command;
    int mode;
};

// The mode is a set of bits, and zero means ascending without regard to case. Descending with case
// is kSortCaseSensitive | kSortDescending.
constexpr SortRow kSortCommands[] = {
    {cmd::EditPopupSortLinesCaseAscending, kSortCaseSensitive},
    {cmd::EditPopupSortLinesCaseDescending, kSortCaseSensitive | kSortDescending},
    {cmd::EditPopupSortLinesNoCaseAscending, 0},
    {cmd::EditPopupSortLinesNoCaseDescending, kSortDescending},
};

struct TrimRow {
    const char *command;
    // Just the trimming bit; trimSelectedLines adds kLinesPrefix to it.
    uint32_t trim;
};

constexpr TrimRow kTrimCommands[] = {
    {cmd::EditorPopupWhitespaceAtLineEnds, kLinesTrimEnd},
    {cmd::EditorPopupWhitespaceAtLineStarts, kLinesTrimStart},
    {cmd::EditorPopupWhitespaceAtLineStartAndEnds, kLinesTrimBoth},
};

// These commands go to the editor that has the focus, through runComponentCommand, and not to the
// form's current view.
struct ComponentRow {
    const char *command;
    EditorCommand editorCommand;
};

constexpr ComponentRow kComponentCommands[] = {
    {cmd::EditDeleteLine, EditorCommand::DeleteLine},
    {cmd::EditDeleteToEndOfLine, EditorCommand::DeleteToLineEnd},
    {cmd::EditDeleteWordToLeft, EditorCommand::DeletePrevWord},
    {cmd::EditDeleteWordToRight, EditorCommand::DeleteWord},
    {cmd::EditHiddenShiftPlusEnter, EditorCommand::NewLine},
};

struct ClipboardRow {
    const char *command;
    ClipboardOperation op;
    // True makes the command act on the control the generic popup was opened on; false leaves the
    // choice to the focus.
    bool genericPopup;
};

constexpr ClipboardRow kClipboardCommands[] = {
    {cmd::EditCut, ClipboardOperation::Cut, false},
    {cmd::EditCutHidden, ClipboardOperation::Cut, false},
    {cmd::EditorPopupCut, ClipboardOperation::Cut, false},
    {cmd::GenericEditPopupCut, ClipboardOperation::Cut, true},
    {cmd::EditCopy, ClipboardOperation::Copy, false},
    {cmd::EditorPopupCopy, ClipboardOperation::Copy, false},
    {cmd::GenericEditPopupCopy, ClipboardOperation::Copy, true},
    {cmd::EditPaste, ClipboardOperation::Paste, false},
    {cmd::EditorPopupPaste, ClipboardOperation::Paste, false},
    {cmd::GenericEditPopupPaste, ClipboardOperation::Paste, true},
};

// The question of Enclose in a Custom Element.
constexpr const char16_t *kElementTitle = u"Quillox: Specify Element Name";
constexpr const char16_t *kElementInstruction = u"What element do you want to enclose each line in?";
constexpr const char16_t *kElementText =
    u"Please enter the element name. Each selected line will be enclosed with this element's start and end "
    u"tags.\n\nDo not enter the '&lt;' and '&gt;' characters. For example, for the \"span\" element, enter only "
    u"\"span\" without the quotes.\n";
constexpr const char16_t *kElementFooter = u"Attributes are allowed; example: span class=\"myclass\"";
constexpr uint32_t kElementBox = JyxMB::kOkCancel | JyxMB::kIconQuestion | JyxMB::kSetForeground;

// Asks the window system for the keys held right now; keyboardModifiers() would give the state as
// of the last event Qt handled.
bool shiftHeld() { return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

bool clipboardHasText()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // There may be no data at all, and a text entry that is empty counts as no text, so Paste
    // stays disabled in both cases.
    return data && data->hasText() && !data->text().isEmpty();
}

// Message views are QsciScintilla objects too, so the cast alone does not tell them from
// documents. A null widget gives false.
bool isDocumentOrSecondaryView(QWidget *w)
{
    return qobject_cast<QsciScintilla *>(w) && !isMessageView(w);
}

} // namespace

// The form owns this object and this object owns the hooks. The undo and clipboard workers are
// built from *m_hooks, so m_hooks must stay declared ahead of them in the class. On destruction
// the workers go first, as members, and the hooks follow as a child object.
EditingCommands::EditingCommands(TPYXQEForm &form)
    : QObject(&form), m_form(form), m_hooks(new EditorCommandHooks(form, this)),
      m_undoRedo(std::make_unique<UndoRedoCommands>(form, *m_hooks)),
      m_clipboard(std::make_unique<ClipboardCommands>(form, *m_hooks))
{
    // of() finds the object by this name, so the two strings must stay the same.
    setObjectName(QStringLiteral("EditingCommands"));
}

// Defined here because the unique_ptr members need the complete worker types to delete them.
EditingCommands::~EditingCommands() = default;

// Gives null until bindEditingCommands has run for the form. Only direct children are searched.
EditingCommands *EditingCommands::of(const TPYXQEForm &form)
{
    return form.findChild<EditingCommands *>(QStringLiteral("EditingCommands"), Qt::FindDirectChildrenOnly);
}

// True only if the check passes and control still points at the same view afterwards. A caller may
// then edit the view it holds; if the check settled on another control, the edit is refused.
bool EditingCommands::mayModify(QsciScintilla *view)
{
    QWidget *control = view;
    return m_undoRedo->canModifyEditor(control, UndoRedoCommands::kKeepFocus) && control == view;
}

// Tries the operation on the selection's UTF-8 bytes first and falls back to UTF-16 text when the
// view or the operation does not offer that path. Both paths end alike: ask for permission if text
// is to change, replace, show the status.
void EditingCommands::runSelectionOperation(SelectionOperation op, QObject *sender)
{
    QsciScintilla *view = m_form.currentEditView();
    if (!view)
        return;
    // Recorded before the operation runs, so the command can be repeated even if it changes
    // nothing this time or the edit is refused.
    if (view->hasSelectedText())
        m_form.repeatLast.record(m_form, sender, RepeatLastClass::kMenuItem);
    // The case changes map a UTF-8 view's bytes as they are, without a
    // conversion of the whole selection each way.
    if (const std::optional<std::string_view> selected = selectedUtf8Of(view)) {
        // The operation works in place, so it gets a copy; the view keeps its text until mayModify
        // has agreed.
        std::string bytes(*selected);
        if (const std::optional<TextOperationResult> result = applySelectionOperationUtf8(op, bytes)) {
            // Permission is asked only when there is something to replace. A result without a
            // change still shows its status, while a refused edit ends without one.
            if (result->replace && !mayModify(view))
                return;
            if (result->replace)
                replaceSelectionUtf8(view, bytes);
            showOperationStatus(*result);
            return;
        }
    }
    // Reads the selection anew, since the bytes of an unsuccessful first path are not used any
    // further.
    StrStoreW text = selectedTextOf(view);
    const TextOperationResult result = applySelectionOperation(op, text);
    if (result.replace && !mayModify(view))
        return;
    if (result.replace)
        replaceSelection(view, text.toQStringView());
    showOperationStatus(result);
}

// An empty status leaves whatever the status bar shows at the moment.
void EditingCommands::showOperationStatus(const TextOperationResult &result)
{
    if (!result.status.isEmpty())
        m_form.setStatusBarText(result.status, result.failed ? StatusBarMessages::kRed : StatusBarMessages::kGreen);
}

// Records the command even when there is no view or selection to sort. Once permission is given
// the selection is replaced in any case, also if the lines were in order already.
void EditingCommands::sortSelectedLines(QsciScintilla *view, int mode, QObject *sender)
{
    m_form.repeatLast.record(m_form, sender, RepeatLastClass::kMenuItem);
    if (!view || !view->hasSelectedText() || !mayModify(view))
        return;
    StrStoreW text = selectedTextOf(view);
    const TextOperationResult result = sortSelectedText(text, mode);
    replaceSelection(view, text.toQStringView());
    m_form.setStatusBarText(result.status, StatusBarMessages::kGreen);
}

void EditingCommands::trimSelectedLines(uint32_t trimFlag, QObject *sender)
{
    m_form.repeatLast.record(m_form, sender, RepeatLastClass::kMenuItem);
    QsciScintilla *view = m_form.currentEditView();
    if (view && view->hasSelectedText() && mayModify(view))
        processSelectedLines(m_form, view, QString(), kLinesPrefix | trimFlag);
}

// Serves the fixed "li" and "p" commands as well as the custom element, where the text may carry
// attributes after the name.
void EditingCommands::encloseSelectedLines(const QString &element, QObject *sender)
{
    m_form.repeatLast.record(m_form, sender, RepeatLastClass::kMenuItem);
    QsciScintilla *view = m_form.currentEditView();
    if (view && view->hasSelectedText() && mayModify(view))
        processSelectedLines(m_form, view, element, kLinesEnclose);
}

void EditingCommands::EditorPopupEncloseInCustomElementClick(bool shift, QObject *sender)
{
    if (!m_form.running())
        return;
    QString element = customElementName;
    // Shift reuses the last name without asking. The first time nothing is remembered yet, so the
    // question appears even with Shift held.
    if (!shift || element.isEmpty()) {
        JyxTDInfo info;
        info.inputType = JyxTDInfo::kInputEdit;
        // The field starts with the last name, so a plain OK repeats it.
        info.inputText = std::make_unique<StrStoreW>(element);
        info.setFooterInformation(kElementFooter, 0);
        // Every answer but OK leaves customElementName as it was.
        if (JyxTaskDialogMBW(&m_form, kElementText, kElementTitle, kElementBox, kElementInstruction, &info) !=
            JyxID::kOk) {
            m_form.setStatusBarText(QStringLiteral("Canceled."), StatusBarMessages::kGreen);
            return;
        }
        element = info.inputText ? info.inputText->toQString() : QString();
    }
    // Remembered before the test for an empty name: confirming an emptied field forgets the old
    // name, and the next Shift click asks again.
    customElementName = element;
    // Without a name the tags would be "<>" and "</>": no element at all.
    if (element.trimmed().isEmpty())
        return;
    encloseSelectedLines(element, sender);
}

// Takes no sender and records nothing for Repeat Last, unlike the enclosing commands.
void EditingCommands::EditorPopupEndInBRClick()
{
    QsciScintilla *view = m_form.currentEditView();
    if (view && view->hasSelectedText() && mayModify(view))
        processSelectedLines(m_form, view, QStringLiteral("br"), kLinesEnd);
}

// A selection without line breaks gives a count of zero: nothing is replaced and mayModify is not
// asked, but the message still reports the count.
void EditingCommands::EditorPopupRemoveLineBreaksClick(QObject *sender)
{
    QsciScintilla *view = m_form.currentEditView();
    if (!view || !view->hasSelectedText())
        return;
    m_form.repeatLast.record(m_form, sender, RepeatLastClass::kMenuItem);
    const JoinedLines joined = joinLineBreaks(view->selectedText());
    if (joined.count > 0) {
        if (!mayModify(view))
            return;
        view->replaceSelectedText(joined.text);
    }
    m_form.setStatusBarText(joinedLinesMessage(joined.count), StatusBarMessages::kGreen);
}

void EditingCommands::IndentBtnClick()
{
    QsciScintilla *view = m_form.currentEditView();
    if (!view)
        return;
    // With tab characters in use, a selection is indented line by line and the smart indent
    // setting plays no part. Without a selection, or when indenting with spaces, the editor's own
    // command does the work.
    if (useTabCharacter() && view->hasSelectedText()) {
        indentSelectedLines(m_form, view, false);
        return;
    }
    m_hooks->run(view, smartIndent() ? EditorCommand::IndentToPrevIndent : EditorCommand::Indent);
}

void EditingCommands::UnindentBtnClick()
{
    QsciScintilla *view = m_form.currentEditView();
    if (!view)
        return;
    // The same choice as in IndentBtnClick, so that a selection indented by one button is taken
    // back the same way by the other.
    if (useTabCharacter() && view->hasSelectedText()) {
        indentSelectedLines(m_form, view, true);
        return;
    }
    m_hooks->run(view, smartIndent() ? EditorCommand::UnIndentToPrevIndent : EditorCommand::UnIndent);
}

// Follows the focus, so a command typed in a secondary view acts there and not on the current
// document.
void EditingCommands::runComponentCommand(EditorCommand command)
{
    QWidget *active = m_form.focusWidget();
    if (!isDocumentOrSecondaryView(active))
        return;
    auto *view = static_cast<QsciScintilla *>(active);
    // The hooks watch only the two document editors, so commands for them go through m_hooks;
    // other views get the command directly.
    if (view == m_form.LMDEdit1 || view == m_form.LMDEdit2)
        m_hooks->run(view, command);
    else
        runEditorCommand(view, command);
}

void EditingCommands::EditDuplicateLineClick()
{
    QWidget *active = m_form.focusWidget();
    if (!isDocumentOrSecondaryView(active))
        return;
    auto *view = static_cast<QsciScintilla *>(active);
    duplicateCaretLine(view);
    // The line is duplicated without m_hooks->run, so the hooks must be told afterwards for the
    // two editors they watch.
    if (view == m_form.LMDEdit1 || view == m_form.LMDEdit2)
        m_hooks->afterCommand(view, EditorCommand::Other, {});
}

void EditingCommands::EditSelectAllClick(bool fromGenericPopup)
{
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    // Falls back to the focused control when the popup has no component. A null target passes
    // through the casts below and nothing happens.
    QWidget *target = fromGenericPopup && genericPopupComponent() ? genericPopupComponent() : activeControlOfActiveForm();
    if (qobject_cast<QsciScintilla *>(target) || qobject_cast<QComboBox *>(target)) {
        editorSelectAll(target);
    } else if (auto *edit = qobject_cast<QLineEdit *>(target)) {
        edit->selectAll();
    }
}

void EditingCommands::clipboardCommand(ClipboardOperation op, bool fromGenericPopup)
{
    // A null pointer makes run choose the focused control, which also covers a popup command
    // issued with no component set.
    m_clipboard->run(op, fromGenericPopup ? genericPopupComponent() : nullptr);
}

// Runs each time the editor's popup is about to show, because the caret, clipboard and document
// may have changed since the last time.
void EditingCommands::EditorPopupMenuPopup()
{
    QsciScintilla *view = m_form.currentEditView();
    if (!view)
        return;
    CommandRegistry &commands = m_form.commands();
    const bool link = isLinkAtCaret(view);
    for (QAction *item : {commands.action(cmd::EditorPopupOpenLink), commands.action(cmd::EditorPopupCopyLink),
                          m_editorLinkSeparator})
        if (item)
            item->setVisible(link);
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    // Without a document, doc is null and Save is disabled.
    commands.setEnabled(cmd::FileSave, doc && doc->isEditable());
    commands.setEnabled(cmd::EditorPopupPaste, clipboardHasText() && !view->isReadOnly());
    const bool text = !editorIsBlank(view);
    // These commands are enabled by name in the registry, so the state set here holds wherever
    // else the same command is offered.
    for (const char *name : {cmd::EditSelectAll, cmd::EditorPopupValidate, cmd::EditorPopupValidateWithWizard})
        commands.setEnabled(name, text);
    for (const char *name : {cmd::EditFold, cmd::EditToggleBookmark, cmd::EditGotoBookmark})
        if (QMenu *menu = commands.lazyMenu(name))
            menu->setEnabled(text);
}

void EditingCommands::GenericEditPopupPopup()
{
    QWidget *component = genericPopupComponent();
    if (!component)
        return;
    // The component gets the focus first, so commands that go by the focused control reach the one
    // the popup was opened on.
    setActiveControlSafely(&m_form, component);
    CommandRegistry &commands = m_form.commands();
    const bool link = isLinkAtCaret(component);
    for (QAction *item : {commands.action(cmd::GenericEditPopupOpenLink), commands.action(cmd::GenericEditPopupCopyLink),
                          m_genericLinkSeparator})
        if (item)
            item->setVisible(link);
    const bool readOnly = editorIsReadOnly(component);
    const bool selection = editorSelectionAvailable(component);
    const bool text = !editorIsBlank(component);
    // Paste needs text and a writable control, Cut a selection and a writable control, Copy just a
    // selection. A read-only view with selected text thus offers Copy alone of the three.
    commands.setEnabled(cmd::GenericEditPopupPaste, clipboardHasText() && !readOnly);
    commands.setEnabled(cmd::GenericEditPopupCut, selection && !readOnly);
    commands.setEnabled(cmd::GenericEditPopupCopy, selection);
    commands.setEnabled(cmd::GenericEditPopupSelectAll, text);
    commands.setEnabled(cmd::GenericEditPopupPrint, text);
}

QWidget *EditingCommands::genericPopupComponent() const
{
    return m_form.genericPopupComponent;
}

void EditingCommands::showGenericPopup(QsciScintilla *view, const QPoint &globalPos)
{
    // Must be set before the menu opens, since GenericEditPopupPopup reads it while the menu is
    // about to show. It stays set afterwards, so the chosen item's command still finds its
    // control.
    m_form.genericPopupComponent = view;
    if (QMenu *menu = m_form.commands().lazyMenu(cmd::GenericEditPopup))
        menu->popup(globalPos);
}

// Collects all bindings first and hands them to the registry in one call. The handlers capture
// this or the undo worker it owns, so they may run only while this object lives.
void EditingCommands::bind()
{
    CommandRegistry &commands = m_form.commands();
    UndoRedoCommands &undo = *m_undoRedo;
    std::vector<CommandBinding> bindings = {
        {cmd::EditUndo, [&undo] { undo.EditUndoClick(); }},
        {cmd::EditRedo, [&undo] { undo.EditRedoClick(); }},
        {cmd::EditRedoHidden, [&undo] { undo.EditRedoClick(); }},
        {cmd::EditUndoLastMajorChange, [&undo] { undo.EditUndoLastMajorChangeClick(); }},
        {cmd::EditRedoLastMajorChange, [&undo] { undo.EditRedoLastMajorChangeClick(); }},
        {cmd::EditSelectAll, [this] { EditSelectAllClick(false); }},
        {cmd::GenericEditPopupSelectAll, [this] { EditSelectAllClick(true); }},
        {cmd::IndentBtn, [this] { IndentBtnClick(); }},
        {cmd::IndentHidden, [this] { IndentBtnClick(); }},
        {cmd::UnindentBtn, [this] { UnindentBtnClick(); }},
        {cmd::UnindentHidden, [this] { UnindentBtnClick(); }},
        {cmd::UnindentHidden2, [this] { UnindentBtnClick(); }},
        {cmd::EditDuplicateLine, [this] { EditDuplicateLineClick(); }},
        {cmd::EditorPopupOpenLink, [this] { openLinkAtCaret(m_form, m_form.currentEditView(), 0); }},
        {cmd::EditorPopupCopyLink, [this] { copyLinkAtCaret(m_form, m_form.currentEditView(), 0); }},
        {cmd::GenericEditPopupOpenLink,
         [this] { openLinkAtCaret(m_form, genericPopupComponent(), kLinkKeepReferences); }},
        {cmd::GenericEditPopupCopyLink,
         [this] { copyLinkAtCaret(m_form, genericPopupComponent(), kLinkKeepReferences); }},
    };
    // The selection, sort and trim commands are repeatable: their item is
    // the sender Repeat Last remembers.
    for (const SelectionRow &row : kSelectionCommands)
        bindings.push_back({row.command, [this, op = row.op, item = commands.action(row.command)] {
                                runSelectionOperation(op, item);
                            }});
    for (const SortRow &row : kSortCommands)
        bindings.push_back({row.command, [this, mode = row.mode, item = commands.action(row.command)] {
                                sortSelectedLines(m_form.currentEditView(), mode, item);
                            }});
    for (const TrimRow &row : kTrimCommands)
        bindings.push_back({row.command, [this, trim = row.trim, item = commands.action(row.command)] {
                                trimSelectedLines(trim, item);
                            }});
    // The handler keeps only the pointer to the element name, so it must be given a string literal
    // or other text that lasts as long as the binding.
    const auto enclose = [this, &commands](const char *command, const char16_t *element) {
        return CommandBinding{command, [this, element, item = commands.action(command)] {
                                  encloseSelectedLines(QString::fromUtf16(element), item);
                              }};
    };
    bindings.push_back(enclose(cmd::EditorPopupEncloseInLI, u"li"));
    bindings.push_back(enclose(cmd::EditorPopupEncloseInP, u"p"));
    bindings.push_back({cmd::EditorPopupEncloseInCustomElement,
                        [this, item = commands.action(cmd::EditorPopupEncloseInCustomElement)] {
                            // Shift is read when the command runs, not while the bindings are
                            // made.
                            EditorPopupEncloseInCustomElementClick(shiftHeld(), item);
                        }});
    bindings.push_back({cmd::EditorPopupEndInBR, [this] { EditorPopupEndInBRClick(); }});
    bindings.push_back({cmd::EditorPopupRemoveLineBreaks,
                        [this, item = commands.action(cmd::EditorPopupRemoveLineBreaks)] {
                            EditorPopupRemoveLineBreaksClick(item);
                        }});
    for (const ComponentRow &row : kComponentCommands)
        bindings.push_back({row.command, [this, c = row.editorCommand] { runComponentCommand(c); }});
    for (const ClipboardRow &row : kClipboardCommands)
        bindings.push_back({row.command, [this, op = row.op, popup = row.genericPopup] { clipboardCommand(op, popup); }});
    commands.bind(bindings);

    m_hooks->watch(m_form.LMDEdit1);
    m_hooks->watch(m_form.LMDEdit2);
    if (QMenu *edit = commands.lazyMenu(cmd::Edit1))
        connect(edit, &QMenu::aboutToShow, this, [this] { m_undoRedo->Edit1Popup(); });
    if (QMenu *popup = commands.lazyMenu(cmd::EditorPopupMenu)) {
        // The Open Link action is in the menu only once the menu has been filled, so the separator
        // waits for that. commands refers to the form's own registry, so capturing it by reference
        // remains valid after bind returns.
        commands.whenFilled(cmd::EditorPopupMenu, [this, &commands](QMenu *menu) {
            m_editorLinkSeparator = menu->insertSeparator(commands.action(cmd::EditorPopupOpenLink));
        });
        connect(popup, &QMenu::aboutToShow, this, [this] { EditorPopupMenuPopup(); });
    }
    if (QMenu *popup = commands.lazyMenu(cmd::GenericEditPopup)) {
        commands.whenFilled(cmd::GenericEditPopup, [this, &commands](QMenu *menu) {
            m_genericLinkSeparator = menu->insertSeparator(commands.action(cmd::GenericEditPopupOpenLink));
        });
        connect(popup, &QMenu::aboutToShow, this, [this] { GenericEditPopupPopup(); });
    }
    // Both Selection menus offer the same operations.
    commands.whenFilled(cmd::EditorPopupSelection, [&commands](QMenu *popupSelection) {
        // The same action objects go into both menus, not copies, so a change to an item shows in
        // both.
        if (QMenu *selection = commands.menu(cmd::EditSelection))
            popupSelection->addActions(selection->actions());
    });
    attachGenericEditPopup(m_form.ResultsMessageEdit);
}

// Makes a new object on each call without looking for an earlier one, so it is to be called once
// for a form. A second call would bind and watch everything again.
void bindEditingCommands(TPYXQEForm &form)
{
    (new EditingCommands(form))->bind(); // owned by the form
}

void attachGenericEditPopup(QsciScintilla *view)
{
    // Accepts null and repeated calls. Connecting a view twice would run the popup code twice for
    // one click.
    if (!view || view->property(kGenericPopupProperty).toBool())
        return;
    view->setProperty(kGenericPopupProperty, true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is also the context of the connection, so it ends when the view is destroyed.
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint &at) {
        // The form and its commands are looked up at the moment of the click; if either is gone or
        // not yet there, no popup appears. The position arrives in the view's coordinates, while
        // the menu needs screen coordinates.
        if (PYXQEForm)
            if (EditingCommands *commands = EditingCommands::of(*PYXQEForm))
                commands->showGenericPopup(view, view->mapToGlobal(at));
    });
}

} // namespace qx::editing
