// The main form's side of the tools: the engine tool commands, the outside
// programs, the tips window, the one insertion every tool uses, the inserter
// toolbars with their View and Options commands, and Repeat Last (F4).
#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "core/engine/engineentrypoints.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/editing/selectedlines.h"
#include "mainwindow/external/externalprograms.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tools/toolcommands.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/layoutstore.h"
#include "platform/shellopen.h"
#include "tools/defaultinserterfiles.h"
#include "tools/inserteritemuse.h"
#include "tools/insertertoolbars.h"
#include "tools/startendtext.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

#include <Qsci/qsciscintilla.h>

namespace {

constexpr uint32_t kUpperCaseTags = 0x400; // editor option: insert HTML tags in upper case
constexpr uint32_t kEditConfiguration = 0x1;
constexpr uint32_t kReloadConfiguration = 0x2;
constexpr uint32_t kHideInserter = 0x10;
// Goes into the failure message as a number. startShellProgram reports just true or false, so its
// failures all show this same value.
constexpr int32_t kShellNotFound = 2;
constexpr const char16_t *kRepeatNotAvailable = u"The repeat last text insertion command is not currently available.";

// The View > Inserters items and the Options > Inserters items of each
// inserter, by its id bit.
struct InserterCommands {
    // A single bit per inserter, used both as its id and as its place in the visible word. A word
    // of 0x2001 ticks the rows with ids 0x1 and 0x2000.
    uint32_t id;
    const char *view;
    const char *edit;
    const char *reload;
};
constexpr InserterCommands kInserterCommands[] = {
    {0x1, cmd::ViewTagInserter, cmd::OptionsTagInserterEdit, cmd::OptionsTagInserterReload},
    {0x2, cmd::ViewCSSInserter, cmd::OptionsCSSInserterEdit, cmd::OptionsCSSInserterReload},
    {0x2000, cmd::ViewUserInserter, cmd::OptionsUserInserterEdit, cmd::OptionsUserInserterReload},
    {0x4000, cmd::ViewJavaScriptInserter, cmd::OptionsJavaScriptInserterEdit, cmd::OptionsJavaScriptInserterReload},
    {0x1000, cmd::ViewPHPInserter, cmd::OptionsPHPInserterEdit, cmd::OptionsPHPInserterReload},
};

// The commands whose icons inserter items may borrow, by image number.
struct ImageSource {
    int32_t image;
    const char *command;
    // True when the icon hangs on a submenu; imageOf then asks the registry for the menu instead
    // of the command.
    bool menu;
};
constexpr ImageSource kImageSources[] = {
    {1, cmd::FileExit, false},
    {2, cmd::FileNewFromTemplate, true},
    {3, cmd::FileReload, false},
    {21, cmd::ViewEditorSubmenuPopup, true},
    {41, cmd::TagsComment, false},
};

// Asks the system for the keys held right now, not for the state at the last event Qt has
// processed.
bool shiftHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

// A program file runs with the arguments; anything else (a document, an
// address) is opened by the desktop, which takes no arguments.
bool startShellProgram(const QString &program, const QStringList &arguments)
{
    // An absolute path must be a regular file as well as executable, because folders can carry the
    // execute permission too. A bare name is looked up in the search path. An absolute path to a
    // text file without that permission leaves executable empty and falls through to the desktop.
    const QFileInfo file(program);
    const QString executable = file.isAbsolute() ? (file.isExecutable() && file.isFile() ? program : QString())
                                                 : QStandardPaths::findExecutable(program);
    if (!executable.isEmpty())
        return qx::platform::startProgram(executable, arguments);
    // Opening the target without its arguments would do something other than what was asked, so
    // this counts as a failure.
    if (!arguments.isEmpty())
        return false;
    return qx::platform::openDocument(program);
}

} // namespace

// ---- tips ----

void TPYXQEForm::showTip(const QString &text, uint32_t *tipFlags, uint32_t bit, uint32_t options)
{
    // The option bit is passed on unchanged to the tip window, so the port's constant and the
    // tip's own must be equal; a difference stops the build.
    static_assert(CommandQueuePort::kTipReadOnClose == kTipReadOnClose);
    if (!running())
        return;
    const uint32_t flags = options & kTipReadOnClose;
    // Shown over the modal welcome dialog it could not be answered: it
    // follows the answer.
    if (welcomeDialogDue()) {
        // There is room for one held tip: a later one replaces it. The pointer to the flag word is
        // kept, not the word's value, so the word must still exist when showTipsAfterWelcome uses
        // it.
        m_heldTip = HeldTip{text, tipFlags, bit, flags};
        return;
    }
    ::showTip(nullptr, text, tipFlags, bit, flags);
}

// Shows what showTip and showStartupTips put off while the welcome dialog was due. Waiting startup
// tips win over a held tip.
void TPYXQEForm::showTipsAfterWelcome()
{
    // Both stores are emptied before a window opens, so that another call cannot show the same tip
    // twice. The held tip is taken out even when the startup tips go first.
    const std::optional<HeldTip> held = std::exchange(m_heldTip, std::nullopt);
    if (std::exchange(m_startupTipsWaiting, false)) {
        // One tip window at a time: the held notice keeps its bit for a
        // later run.
        showTipsWindow(this, kTipsActivate);
        return;
    }
    if (!held)
        return;
    ::showTip(nullptr, held->text, held->tipFlags, held->bit, held->flags);
    // The call above need not leave a tip window on screen, so the pointer and the visibility are
    // tested before it is activated.
    if (JyxTipForm && JyxTipForm->isVisible())
        JyxTipForm->activateWindow();
}

void TPYXQEForm::showStartupTips()
{
    if (!running())
        return;
    // A tip over the modal welcome dialog would cover its buttons and could
    // not be used: it follows the answer.
    if (welcomeDialogDue()) {
        // A flag is enough, since these tips have no text or bit to carry over. When they come
        // after the answer they are shown with kTipsActivate, not with the 0 used below.
        m_startupTipsWaiting = true;
        return;
    }
    showTipsWindow(this, 0);
    // The tips are shown without the activation; the keys stay the editor's.
    giveEditorTheKeys();
}

// ---- insertion ----

QsciScintilla *TPYXQEForm::focusedDocumentView() const
{
    // This is the form's own focus widget: it still names the editor while a menu or another
    // window has the keyboard. That is why menu commands can insert through it. Equality with one
    // of the two editors makes the cast valid.
    QWidget *focused = focusWidget();
    return focused == LMDEdit1 || focused == LMDEdit2 ? static_cast<QsciScintilla *>(focused) : nullptr;
}

// The common path of the insertions. Text goes to the editor that has the form's focus; when
// another control has it, the call ends without a message.
void TPYXQEForm::insertStartEndText(const QString &start, const QString &end, const ticlass *item, uint32_t flags)
{
    if (!running())
        return;
    QsciScintilla *view = focusedDocumentView();
    if (!view)
        return;
    // XHTML is case-sensitive: its tags are never written in upper case,
    // whether the engine found it or its document type says so.
    const bool upperCase = (prg->cfg->editorFlags & kUpperCaseTags) && !isCurrentDocumentXHTML(1) &&
                           !qx::editing::isXHTMLDoctype(EditDocument::ofView(view));
    // A read-only document is the one result reported to the user; the other results pass
    // silently.
    if (insertion::insertStartEndText(view, start, end, item, flags, upperCase) == insertion::Result::ReadOnly)
        showMessageBox(u"Document is read only. Cannot insert text."_qs, u"PYX Quillox: Read Only"_qs,
                       DocumentsPort::kBoxError, u"Can't insert text."_qs, QString());
}

// The entry for menu commands: it inserts and then records the sender for Repeat Last. Code that
// inserts further parts of the same command calls insertStartEndText directly, which leaves the
// record alone.
void TPYXQEForm::insertStartEndTextCommand(QObject *sender, const QString &start, const QString &end, uint32_t flags)
{
    insertStartEndText(start, end, nullptr, flags);
    repeatLast.record(*this, sender, RepeatLastClass::kMenuItem);
}

// ---- inserters ----

void TPYXQEForm::buildInserters()
{
    // The steps build on each other: each inserter gets its default configuration file, then the
    // toolbars are made from these records, and the commands that use m_inserters are bound last.
    volatileclass &vol = *prg->vol;
    // The shipped files are copied for the user when first edited.
    for (uint32_t i = 0; i < vol.inserters.inarray; ++i)
        vol.inserters.items[i]->setDefaultConfigFileIfEmpty(prg->global.programDataFolder);

    InserterToolbars::Host host;
    host.window = this;
    // Turns an image number into a borrowed icon. Number 2 is found in the table as a menu and
    // gives that menu's icon, or an empty one if the menu does not exist; number 4 has no row and
    // gives an empty icon.
    host.imageOf = [this](int32_t image) {
        for (const ImageSource &source : kImageSources) {
            if (source.image != image)
                continue;
            if (source.menu)
                return m_commands.menu(source.command) ? m_commands.menu(source.command)->icon() : QIcon();
            return m_commands.icon(source.command);
        }
        return QIcon();
    };
    // The Shift key is read at the click, not when the toolbars are built.
    host.itemChosen = [this](QAction *entry) { InserterItemClick(entry, shiftHeld()); };
    // The toolbars speak of an index, the commands of an id bit. The record translates one into
    // the other, and a null record is ignored.
    host.closedByUser = [this](int index) {
        if (inserterclass *ins = m_inserters->record(index))
            doInserterCommand(ins->kind, kHideInserter);
    };
    host.loadLayout = [this] { LayoutStore(*this).loadToolbarPositions(0); };
    host.saveLayout = [this] { LayoutStore(*this).saveToolbarPositions(0); };
    host.refreshViewButtons = [this] { refreshInserterMenu(); };
    m_inserters = std::make_unique<InserterToolbars>(std::move(host), vol.inserters);
    // This first pass runs with kNoLayoutLoad; later passes from syncInserters and the View
    // commands run without it.
    m_inserters->updateInserters(InserterToolbars::kShowWanted | InserterToolbars::kNoLayoutLoad);
    bindInserterCommands();
}

// Does nothing before buildInserters has made the toolbars or once the form is closing, so callers
// need not test for either.
void TPYXQEForm::syncInserters()
{
    if (running() && m_inserters && !m_closing)
        m_inserters->updateInserters(InserterToolbars::kShowWanted);
}

// Sets the ticks from the visible word, which is the truth. A click on a checkable item has
// already flipped its tick by itself, so the handlers call this after changing the word.
void TPYXQEForm::refreshInserterMenu()
{
    const uint32_t word = InserterToolbars::visibleWord();
    for (const InserterCommands &row : kInserterCommands) {
        if (QAction *a = m_commands.action(row.view)) {
            a->setCheckable(true);
            a->setChecked(word & row.id);
        }
    }
}

// Handles a click on an inserter item, and its replay by Repeat Last. The item is selected and
// recorded, its program is run if it has one, and then its flags and command number decide whether
// it hides, edits or reloads the inserter, ends there, or inserts text.
void TPYXQEForm::InserterItemClick(QAction *entry, bool shift)
{
    if (!running() || !m_inserters)
        return;
    ticlass *item = InserterToolbars::itemOf(entry);
    // An entry without an item, or one whose inserter is not visible, ends with -1 and is ignored.
    // This also covers a replay after the toolbar was hidden.
    const int index = item ? m_inserters->visibleInserterOf(entry) : -1;
    if (index < 0)
        return;
    const uint32_t id = m_inserters->record(index)->kind;
    m_inserters->inserterItemSelect(entry, false);
    // Recorded before the branches below. When the item is a reload, doInserterCommand clears this
    // record again, since the entry it points to is about to go.
    repeatLast.record(*this, entry, RepeatLastClass::kInserterItem);
    // Running a program does not end the click: the same item may also insert text further down.
    if (!item->shellProgramText().isEmpty())
        runInserterShellItem(item);
    if (item->flags & ticlass::kSeparator)
        return;
    if (item->flags & ticlass::kHidesInserter) {
        doInserterCommand(id, kHideInserter);
        return;
    }
    if (item->command == ticlass::kCommandEditConfiguration) {
        doInserterCommand(id, kEditConfiguration);
        return;
    }
    if (item->command == ticlass::kCommandReloadConfiguration) {
        doInserterCommand(id, kReloadConfiguration);
        return;
    }
    // Edit and reload have been dealt with above; other positive command numbers insert nothing,
    // while zero and below go on to the insertion.
    if (item->command > 0)
        return;
    QsciScintilla *view = focusedDocumentView();
    // The result may be empty, which means nothing to insert. Without a focused editor the
    // selection counts as absent, and the test below skips the insertion.
    const auto use = inserters::itemInsertion(*item, isCurrentDocumentXHTML(1), shift, view && view->hasSelectedText());
    if (use && view) {
        // 65001 is the code page number of UTF-8. The document is switched before the text goes
        // in.
        if (item->flags & ticlass::kUseUtf8) {
            if (fileinfoclass *doc = getCurrentFileInfo())
                doc->setCodePage(65001, false);
        }
        insertStartEndText(use->start, use->end, use->withItem ? item : nullptr, use->flags);
    }
    // Clicking a toolbar can take the focus away. It goes back to the editor used for the
    // insertion, or to the current one if no editor had it.
    if (QsciScintilla *back = view ? view : m_currentEditView)
        back->setFocus();
}

// Expands the item's program and parameters with facts about the current document, then starts the
// result. Failures go to the status bar in red with a beep, and no message box interrupts the
// user.
void TPYXQEForm::runInserterShellItem(ticlass *item)
{
    if (!item || !item->extra)
        return;
    fileinfoclass *doc = getCurrentFileInfo();
    inserters::ShellContext context;
    context.hasDocument = doc != nullptr;
    if (doc)
        context.urlOrPath = doc->getURLOrPath().toQString();
    if (QsciScintilla *view = focusedDocumentView())
        context.selectedText = view->selectedText();
    // The string p must stay alive during the engine call, which gets its raw pointer. A missing
    // entry point or a null answer gives an empty folder name, and fromUtf16 copies the text.
    context.rootFolderOf = [](const QString &path) {
        const std::u16string p = path.toStdU16String();
        const char16_t *root = pyx.PYXGetString5W ? pyx.PYXGetString5W(qx::engine::id::kRootFolder, p.c_str()) : nullptr;
        return root ? QString::fromUtf16(root) : QString();
    };
    const QString program = item->shellProgramText();
    const inserters::ShellCommand command =
        inserters::expandShellItem(program, ticlass::textOf(item->extra->shellParams), item->extra->shellFlags, context);
    // A reason means that the expansion itself failed, so nothing is started.
    if (!command.reason.isEmpty()) {
        setStatusBarText(u"shellexecute failed; reason: "_qs + command.reason,
                         StatusBarMessages::kRed | StatusBarMessages::kBeep);
        return;
    }
    // The message quotes the program as written in the item, before expansion, which is the text
    // the user can look up in the configuration.
    if (!startShellProgram(command.program, command.arguments))
        setStatusBarText(u"ShellExecute() failed with return value of "_qs + QString::number(kShellNotFound) +
                             u". Does \""_qs + program + u"\" exist?"_qs,
                         StatusBarMessages::kRed | StatusBarMessages::kBeep);
}

// Carries out the command bits in a fixed order: edit, reload, hide. Edit can be combined with
// hide, so 0x11 opens the file and then hides the toolbar; reload returns at once, so a hide bit
// beside it has no effect. The result is 0 on each path and tells the caller nothing.
int TPYXQEForm::doInserterCommand(uint32_t id, uint32_t command)
{
    if (!running() || !m_inserters)
        return 0;
    const int index = m_inserters->findInserterById(id);
    inserterclass *ins = m_inserters->record(index);
    if (!ins)
        return 0;
    if (command & kEditConfiguration) {
        const QString file = ins->configFile.toQString();
        const QString folder = prg->global.programDataFolder.toQString();
        const QString defaultName = ins->defaultFileName.toQString();
        // The shipped file is put in place first, so that the new tab has a file to open. A
        // configuration file of the user's own is opened without this step.
        if (isDefaultInserterFile(file, folder, defaultName))
            installDefaultInserterFiles(folder, {defaultName});
        AddNewFileTabParmClass parm;
        parm.setName(file);
        AddNewFileTab(parm);
    }
    if (command & kReloadConfiguration) {
        // Its menu entries are about to go.
        if (repeatLast.kind == RepeatLastClass::kInserterItem)
            repeatLast.clear();
        m_inserters->reload(index);
        return 0;
    }
    if ((command & kHideInserter) && running()) {
        // Clears one bit and keeps the others: 0x2001 without 0x2000 leaves 0x1. The menu is
        // refreshed afterwards because it reads this word.
        InserterToolbars::setVisibleWord(InserterToolbars::visibleWord() & ~id);
        m_inserters->update2(index, InserterToolbars::kHide);
        refreshInserterMenu();
        if (m_currentEditView)
            m_currentEditView->setFocus();
    }
    return 0;
}

void TPYXQEForm::TagsRepeatLastClick(bool shift)
{
    if (!running())
        return;
    // A negative kind or a null item means there is nothing to repeat, as after a reload of the
    // inserter that was used last.
    if (repeatLast.kind < 0 || !repeatLast.item) {
        setStatusBarText(QString::fromUtf16(kRepeatNotAvailable),
                         StatusBarMessages::kNavy | StatusBarMessages::kBeep);
        return;
    }
    prg->ifc->tipFlags &= ~RepeatLastClass::kRepeatTipBit; // the user knows F4 now
    auto *entry = qobject_cast<QAction *>(repeatLast.item.data());
    // An inserter item is replayed through its click handler, so that the given Shift state
    // applies. A menu command is triggered and runs its own handler again.
    if (repeatLast.kind == RepeatLastClass::kInserterItem)
        InserterItemClick(entry, shift);
    else if (entry)
        entry->trigger();
}

void TPYXQEForm::bindInserterCommands()
{
    // Makes a handler that sets or clears a group of bits. The inner lambda copies bits and on,
    // because it outlives this call.
    const auto toggle = [this](uint32_t bits, bool on) {
        return [this, bits, on] {
            if (!running())
                return;
            const uint32_t word = InserterToolbars::visibleWord();
            InserterToolbars::setVisibleWord(on ? word | bits : word & ~bits);
            m_inserters->updateInserters(InserterToolbars::kShowWanted);
            refreshInserterMenu();
            if (m_currentEditView)
                m_currentEditView->setFocus();
        };
    };
    std::vector<CommandBinding> bindings;
    for (const InserterCommands &row : kInserterCommands) {
        bindings.push_back({row.view, [this, id = row.id] {
                                if (!running())
                                    return;
                                // Exclusive or flips this inserter alone: 0x2001 with id 0x2000
                                // becomes 0x1, and a second click brings 0x2001 back.
                                const uint32_t word = InserterToolbars::visibleWord();
                                InserterToolbars::setVisibleWord(word ^ id);
                                m_inserters->updateInserters(InserterToolbars::kShowWanted);
                                refreshInserterMenu();
                                if (m_currentEditView)
                                    m_currentEditView->setFocus();
                            }});
        bindings.push_back({row.edit, [this, id = row.id] { doInserterCommand(id, kEditConfiguration); }});
        bindings.push_back({row.reload, [this, id = row.id] { doInserterCommand(id, kReloadConfiguration); }});
    }
    bindings.push_back({cmd::ViewInsertersAll, toggle(InserterToolbars::kAllInserters, true)});
    bindings.push_back({cmd::ViewInsertersNone, toggle(InserterToolbars::kAllInserters, false)});
    bindings.push_back({cmd::TagsRepeatLast, [this] { TagsRepeatLastClick(shiftHeld()); }});
    // The same repeat with Shift taken as held, whatever the keyboard says.
    bindings.push_back({cmd::TagsRepeatLastHidden, [this] { TagsRepeatLastClick(true); }});
    m_commands.bind(bindings);
    if (QMenu *menu = m_commands.lazyMenu(cmd::ViewInserters))
        connect(menu, &QMenu::aboutToShow, this, [this] { refreshInserterMenu(); });
    // Gives the items their ticks now, before the menu has been opened for the first time.
    refreshInserterMenu();
}

void TPYXQEForm::bindToolCommands()
{
    const CommandBinding bindings[] = {
        {cmd::HelpStartupTips, [this] {
             if (running())
                 showTipsWindow(this, kTipsEvenWhenOff | kTipsActivate);
         }},
    };
    m_commands.bind(bindings);
    m_tools = new ToolCommands(*this);
    m_tools->bind();
}

// Created at the first use and kept by the form, so the reference stays good as long as the form
// does not replace or drop it.
ExternalPrograms &TPYXQEForm::externalPrograms()
{
    if (!m_external)
        m_external = std::make_unique<ExternalPrograms>(*this);
    return *m_external;
}
