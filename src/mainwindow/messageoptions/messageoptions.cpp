/*
 * Runs the context menu of the results window and its Message Options submenu, through which the
 * user switches messages and flags off or on and overrides message types. Opening the popup picks
 * the items that suit the active tab. Opening the submenu reads the selected message and the
 * engine's settings into m_shown and rebuilds the flag items at its top. The click handlers then
 * work from m_shown, from the ID stored in the type items or from the flag captured in a flag
 * item, so the submenu must have been filled for the message before they run.
 */
#include "mainwindow/messageoptions/messageoptions.h"

#include "core/engine/enginecalls.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linklistmodel.h"
#include "documents/msginfoclass.h"
#include "documents/results/messagetreemodel.h"
#include "documents/results/resultlistmodel.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace id = qx::engine::id;

namespace {

// Page selectors for openValidatorOptions; flagOptionsClick chooses between the two flag pages by
// the active tab.
constexpr int32_t kFlagOptionsPage = 256;
constexpr int32_t kStyleFlagOptionsPage = 512;
constexpr int32_t kMessageIdOptionsPage = 64;

constexpr const char16_t *kFlagFooter =
    u"For specific information about each flag and what it does, please see the documentation. If you disable this "
    u"flag, then you can reenable it later in the Validator Engine Options.";
// Takes the place of a flag description when the engine gives null or an empty text.
constexpr const char16_t *kNoDescription = u"(not available)";

// The texts of switching a flag off and on, told apart by one row each.
struct FlagTexts {
    const char16_t *verb;        // "disable" / "enable"
    const char16_t *past;        // "disabled" / "enabled"
    const char16_t *caption;     // the item: verb, the number, the state
    const char16_t *captionTail; // " (currently enabled)" ...
    const char16_t *already;     // "... has already been disabled."
    const char16_t *alreadyTitle;
    const char16_t *alreadyInstruction;
    const char16_t *askTitle;
    const char16_t *askInstruction; // followed by the number and "?"
    const char16_t *doneTitle;
    const char16_t *question; // the content's last line
};
// The row for a flag that is on at present: the caption names what a click will do and the tail
// the present state. Flag 12, when set, shows as "Disable Flag 12 (currently enabled)".
constexpr FlagTexts kDisable = {u"disable",
                                u"disabled",
                                u"Disable Flag ",
                                u" (currently enabled)",
                                u" has already been disabled.",
                                u"PYX Quillox: Flag Already Disabled",
                                u"This flag has already been disabled.",
                                u"PYX Quillox: Disable Flag?",
                                u"Disable flag ",
                                u"PYX Quillox: Flag Disabled",
                                u"Disable this flag?"};
constexpr FlagTexts kEnable = {u"enable",
                               u"enabled",
                               u"Enable Flag ",
                               u" (currently disabled)",
                               u" is already enabled.",
                               u"PYX Quillox: Flag Already Enabled",
                               u"This flag is already enabled.",
                               u"PYX Quillox: Enable Flag?",
                               u"Enable flag ",
                               u"PYX Quillox: Flag Enabled",
                               u"Enable this flag?"};

// The type items and the override each writes (3 is comment, 4 message:
// the reverse of the message kinds).
struct TypeRow {
    const char *command;
    int32_t type;
};
// One table drives the type items throughout: setup makes them checkable, the submenu's opening
// stores the message ID in them, showTypeMark sets their marks and bindMessageOptionCommands
// connects them. A new type needs a row here to get all four.
constexpr TypeRow kTypeRows[] = {
    {cmd::ResultsPopupChangeToError, id::kTypeError},     {cmd::ResultsPopupChangeToWarning, id::kTypeWarning},
    {cmd::ResultsPopupChangeToMessage, id::kTypeMessage}, {cmd::ResultsPopupChangeToComment, id::kTypeComment},
    {cmd::ResultsPopupChangeToDefault, id::kTypeDefault},
};

// Hints for commands that exist from the start. The flag items are created anew at the submenu's
// opening, so addFlagSubmenu sets their hint itself.
constexpr CommandHint kHints[] = {
    {cmd::ResultsPopupChangeToDefault, u"Remove the message type override and change it back to the default."},
    {cmd::ResultsPopupDisableMessageUsingID, u"Disable all messages with this message ID."},
    {cmd::ResultsPopupDisableMessageUsingExactMatch, u"Disable messages with this exact text (case insensitive)."},
    {cmd::ResultsPopupFlagOptions, u"Open the Flags page in the Validator Engine Options."},
    {cmd::ResultsPopupMessageIDOptions, u"Open the Message ID page in the Validator Engine Options."},
    {cmd::ResultsPopupQuickHelp, u"Help with these options. Explains the message ID feature."},
    {cmd::ResultsPopupOpenLinkInEditor, u"Open the selected link in the editor."},
    {cmd::ResultsPopupOpenLinkInBrowser, u"Open the selected link in the integrated web browser."},
    {cmd::ResultsPopupCopyLinkToClipboard, u"Copy the absolute URL of the selected link to the clipboard."},
};

// The link items, top first, shown on the Links tab for a usable link.
constexpr const char *kLinkItems[] = {cmd::ResultsPopupOpenLinkInEditor, cmd::ResultsPopupOpenLinkInBrowser,
                                      cmd::ResultsPopupCopyLinkToClipboard};

QString q(const char16_t *text) { return QString::fromUtf16(text); }

// Tests each pointer on the way, so it answers false before the program objects exist.
bool started() { return prg && prg->vol && prg->vol->mainWindowReady; }

// An engine setting read as on: above 0 (errors count as off).
bool on(int32_t value) { return value > 0; }

} // namespace

// The form is the QObject parent and so owns this object, which lets m_form be kept as a plain
// reference.
MessageOptions::MessageOptions(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    setObjectName(u"MessageOptions"_qs);
    setup();
}

QMenu *MessageOptions::popup() const { return m_form.commands().menu(cmd::ResultsPopupMenu); }

QMenu *MessageOptions::optionsMenu() const { return m_form.commands().menu(cmd::ResultsPopupMessageOptions); }

// The menus are filled lazily, so work that needs their finished item lists is handed to
// whenFilled. The rest touches the command actions and menu objects directly, which the registry
// supplies at once.
void MessageOptions::setup()
{
    CommandRegistry &commands = m_form.commands();
    QMenu *menu = commands.lazyMenu(cmd::ResultsPopupMenu);
    QMenu *options = commands.lazyMenu(cmd::ResultsPopupMessageOptions);
    // The link items go to the top, above a separator of their own; Message
    // Options has one below it.
    commands.whenFilled(cmd::ResultsPopupMenu, [this, &commands, options](QMenu *filled) {
        // The link items go in one by one before the item that was on top, which keeps them in the
        // order of kLinkItems; the separator then lands between the last of them and that item.
        QAction *first = filled->actions().value(0);
        for (const char *name : kLinkItems)
            filled->insertAction(first, commands.action(name));
        m_linkSeparator = filled->insertSeparator(first);
        const QList<QAction *> all = filled->actions();
        // Looked up after the link items went in, since they shift the positions. With Message
        // Options at index 6 the separator goes before item 7; if nothing follows it, value()
        // gives null and the separator is appended.
        const qsizetype at = all.indexOf(options->menuAction());
        m_optionsSeparator = filled->insertSeparator(all.value(at + 1));
    });
    commands.whenFilled(cmd::ResultsPopupMessageOptions, [&commands](QMenu *filled) {
        filled->insertSeparator(commands.action(cmd::ResultsPopupFlagOptions));
    });
    auto *types = new QActionGroup(this);
    // Permits a group with no item checked, the state showTypeMark leaves when the engine's type
    // matches no row.
    types->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const TypeRow &row : kTypeRows) {
        QAction *item = commands.action(row.command);
        item->setCheckable(true);
        types->addAction(item);
    }
    for (const char *name : {cmd::ResultsPopupDisableMessageUsingID, cmd::ResultsPopupDisableMessageUsingExactMatch})
        commands.action(name)->setCheckable(true);
    commands.setHints(kHints);
    // aboutToShow comes before the menu is drawn, so visibility, marks and hints set in these
    // handlers are in place when the user sees it.
    connect(menu, &QMenu::aboutToShow, this, [this] { ResultsPopupMenuPopup(); });
    connect(options, &QMenu::aboutToShow, this, [this] { ResultsPopupMessageOptionsPopup(); });

    // A right click in any list of the results window opens the popup; a
    // list built with its tab gets it then.
    ResultsWindow &results = m_form.resultsWindow();
    for (ResultsWindow::Page page : {ResultsWindow::kMain, ResultsWindow::kErrors, ResultsWindow::kWarnings,
                                     ResultsWindow::kLine, ResultsWindow::kGrouped, ResultsWindow::kAccessibility,
                                     ResultsWindow::kStyles})
        whenResultsTabBuilt(results.sheet(page), this, [this, &results, page] {
            // The message list is preferred and the tree is used for a page without one;
            // attachPopup ignores null if the page has neither.
            attachPopup(results.messageList(page) ? results.messageList(page) : results.tree(page));
        });
}

void MessageOptions::attachPopup(QTreeView *view)
{
    if (!view)
        return;
    // With this policy the view emits customContextMenuRequested instead of handling the right
    // click itself.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
        // For a scroll area the signal's point is in viewport coordinates. Mapping it from the
        // view itself would shift the popup by the header and frame.
        popup()->popup(view->viewport()->mapToGlobal(at));
    });
}

// ---- the selected message ----

msginfoclass *MessageOptions::getListMessage(QTreeView *list) const
{
    ResultListModel *model = list ? m_form.resultsWindow().listModel(list) : nullptr;
    if (!model)
        return nullptr;
    // A selected row wins over the current one; the current index serves when nothing is selected.
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    const QModelIndex index = rows.isEmpty() ? list->currentIndex() : rows.first();
    // The view's row number goes straight to the model, so both must count rows alike. A sorting
    // proxy between them would return the wrong message.
    return index.isValid() ? model->messageAt(index.row()) : nullptr;
}

// Lists and trees are asked in different ways: a page with a message list goes through
// getListMessage, other pages through their tree. The result is null when nothing usable is
// selected, and the menu code relies on that to disable Message Options.
msginfoclass *MessageOptions::getSelectedMessage() const
{
    ResultsWindow &results = m_form.resultsWindow();
    const ResultsWindow::Page page = results.activePage();
    if (QTreeView *list = results.messageList(page))
        return getListMessage(list);
    QTreeView *tree = results.tree(page);
    MessageTreeModel *model = results.treeModel(page);
    if (!tree || !model)
        return nullptr;
    const QModelIndex node = tree->selectionModel()->selectedIndexes().value(0);
    // A node at level 0 gives no message, so selecting one counts as no selection.
    return node.isValid() && model->level(node) > 0 ? model->messageAt(node) : nullptr;
}

QString MessageOptions::selectedLinkUrl() const
{
    LinksTab &links = m_form.linksTab();
    const QModelIndex current = links.list() ? links.list()->currentIndex() : QModelIndex();
    // The row is checked against the model's present size before row() is called, because the
    // current index alone does not prove that the row exists there.
    if (!current.isValid() || current.row() >= links.model()->rowCount())
        return {};
    return links.model()->row(current.row()).texts[linklist::kAbsolute];
}

// ---- the popup ----

void MessageOptions::removeLeadingSeparators(QMenu *menu, int)
{
    // Walks from the top, passing over hidden items, and hides separators until the first visible
    // real item. It therefore has to run after the visibility of the other items is settled. It
    // does not show a separator again; the popup code does that for m_linkSeparator and
    // m_optionsSeparator.
    for (QAction *action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (!action->isSeparator())
            return;
        action->setVisible(false);
    }
}

// m_linkSeparator is created when the popup is filled, so this must not be called earlier.
void MessageOptions::showLinkItems(bool shown)
{
    for (const char *name : kLinkItems)
        m_form.commands().action(name)->setVisible(shown);
    m_linkSeparator->setVisible(shown);
}

// Starts by hiding both optional groups, then shows the one that suits the active tab: the link
// items on the Links tab, Message Options on other tabs. The two are not shown together.
void MessageOptions::ResultsPopupMenuPopup()
{
    if (!m_form.running())
        return;
    CommandRegistry &commands = m_form.commands();
    m_form.updateLinkCheckButtons();
    // Without an edit view the validate item keeps the state that updateLinkCheckButtons and
    // earlier openings left.
    if (QsciScintilla *view = m_form.currentEditView())
        commands.setEnabled(cmd::ResultsPopupValidateHTML, !editorIsBlank(view));
    QAction *options = optionsMenu()->menuAction();
    // Hidden before the tab is looked at, so that the early return for an unusable link leaves
    // neither group from the previous opening.
    options->setVisible(false);
    m_optionsSeparator->setVisible(false);
    showLinkItems(false);
    removeLeadingSeparators(popup(), 1);

    fileinfoclass *doc = m_form.getCurrentFileInfo();
    // A handle of 0 counts as a result; a negative one means there is none.
    const bool hasResult = doc && doc->resultHandle >= 0;
    commands.setEnabled(cmd::ResultsListClear, hasResult);
    commands.lazyMenu(cmd::ResultsPopupCopyToClipboardMenu)->menuAction()->setEnabled(hasResult);
    const bool hasLinks = doc && doc->links;
    commands.setEnabled(cmd::ResultsPopupExportLinksAll, hasLinks);
    commands.setEnabled(cmd::ResultsPopupExportLinksBad, hasLinks);

    if (m_form.resultsWindow().activePage() == ResultsWindow::kLinks) {
        const QString url = selectedLinkUrl();
        // A text in square brackets stands in the URL column as a status, not as an address, so
        // there is nothing to open or copy.
        const bool statusText = url.startsWith(u'[') && url.endsWith(u']');
        if (url.isEmpty() || statusText)
            return;
        showLinkItems(true);
    } else {
        options->setVisible(true);
        m_optionsSeparator->setVisible(true);
    }

    const msginfoclass *message = getSelectedMessage();
    options->setEnabled(message != nullptr);
    // -1 for no message lands in the same branch as a message without an ID, because the tests
    // below ask for an ID above 0.
    const int32_t messageId = message ? message->messageId : -1;
    QString hint = u"This message does not have a message ID so some options are not available."_qs;
    // For ID 57 the hint is "This message's ID is 57." when the engine answers exactly 1. With
    // another answer, or without the engine call, ID 57 gets the configuration hint, and an ID of
    // 0 or below keeps the text set above.
    if (messageId > 0 && pyx.PYXGetIntegerEZ &&
        pyx.PYXGetIntegerEZ(currentEngineConfiguration(), id::kCfgMessageIdsUsable) == 1)
        hint = u"This message's ID is "_qs + QString::number(messageId) + u'.';
    else if (messageId > 0)
        hint = u"There is a problem with the message ID configuration so some options are not available."_qs;
    options->setStatusTip(hint);
    // Needed a second time because the visible items may have changed since the first call.
    removeLeadingSeparators(popup(), 1);
}

// ---- Message Options ----

void MessageOptions::removeFlagItems()
{
    // Takes the items out of the menu at once but leaves their deletion to the event loop, so a
    // click handler still running from one of them does not lose its object. The lists and
    // m_flagSeparator are cleared as well, so a second call finds nothing to remove.
    QMenu *menu = optionsMenu();
    for (QAction *item : m_flagItems) {
        menu->removeAction(item);
        item->deleteLater();
    }
    m_flagItems.clear();
    m_flagActions.clear();
    if (m_flagSeparator) {
        menu->removeAction(m_flagSeparator);
        m_flagSeparator->deleteLater();
        m_flagSeparator = nullptr;
    }
}

// Rebuilds the submenu for the selected message: old flag items out, new ones in, then the exact
// text item, then the items that need a message ID. What it learns is stored in m_shown, which the
// click handlers use instead of reading the selection again.
void MessageOptions::ResultsPopupMessageOptionsPopup()
{
    QMenu *menu = optionsMenu();
    const msginfoclass *message = m_form.running() ? getSelectedMessage() : nullptr;
    if (!message) {
        menu->menuAction()->setEnabled(false);
        return;
    }
    removeFlagItems();
    menu->menuAction()->setEnabled(true);
    menu->menuAction()->setVisible(true);
    // The separator divides the flag items from the fixed ones, so it is made only when at least
    // one flag will be added.
    if (message->firstFlag > 0 || message->secondFlag > 0) {
        m_flagSeparator = new QAction(menu);
        m_flagSeparator->setSeparator(true);
        menu->insertAction(menu->actions().value(0), m_flagSeparator);
    }
    // The second flag goes first because addFlagSubmenu inserts at the top. For first flag 5 and
    // second flag 9 the menu ends up as 5, 9, separator, fixed items.
    addFlagSubmenu(message->secondFlag);
    addFlagSubmenu(message->firstFlag);

    const int32_t cfg = currentEngineConfiguration();
    CommandRegistry &commands = m_form.commands();
    // Cleared before refilling, so the early return for a message without an ID cannot leave the
    // previous message's ID state or type behind.
    m_shown = {};
    m_shown.messageId = message->messageId;
    // The separate match text, where the message has one, is preferred to the displayed text; the
    // same string is later written back as the key of the exact text setting.
    m_shown.exactText = message->matchText ? message->matchText->toQString() : message->text.toQString();
    const std::u16string exact = m_shown.exactText.toStdU16String();
    // The engine setting says enabled while the item says disabled, hence the reversal: an answer
    // of 1 leaves the item unchecked, 0 or an error value checks it.
    m_shown.textDisabled = !on(pyx.PYXGetInteger4EZW(cfg, id::kCfgExactTextEnabled, exact.c_str()));
    QAction *exactItem = commands.action(cmd::ResultsPopupDisableMessageUsingExactMatch);
    exactItem->setChecked(m_shown.textDisabled);
    commands.setEnabled(cmd::ResultsPopupDisableMessageUsingExactMatch, message->canBeDisabled);

    // The type items carry this message's ID, none when it has none: an
    // earlier message's ID must not be written for it.
    const int32_t messageId = std::max(0, message->messageId);
    for (const TypeRow &row : kTypeRows)
        commands.action(row.command)->setData(messageId);
    QMenu *types = commands.lazyMenu(cmd::ResultsPopupChangeMessageType);
    // Only the options that go by ID are switched off here. The exact text item set up above stays
    // usable, since it does not need an ID.
    if (messageId < 1) {
        types->menuAction()->setEnabled(false);
        commands.setEnabled(cmd::ResultsPopupDisableMessageUsingID, false);
        commands.action(cmd::ResultsPopupDisableMessageUsingID)->setChecked(false);
        showTypeMark();
        return;
    }
    types->menuAction()->setEnabled(true);
    commands.setEnabled(cmd::ResultsPopupDisableMessageUsingID, message->canBeDisabled);
    // Reversed in the same way as the exact text setting: a mark means that the ID is disabled.
    m_shown.idDisabled = !on(pyx.PYXGetInteger2EZ(cfg, id::kCfgMessageEnabled, messageId));
    commands.action(cmd::ResultsPopupDisableMessageUsingID)->setChecked(m_shown.idDisabled);
    m_shown.type = pyx.PYXGetInteger2EZ(cfg, id::kCfgMessageType, messageId);
    showTypeMark();
}

void MessageOptions::showTypeMark()
{
    // Sets the marks from the type last read into m_shown and unchecks the other rows.
    // changeMessageType also calls it, to undo the mark that Qt moved on the click.
    for (const TypeRow &row : kTypeRows)
        m_form.commands().action(row.command)->setChecked(row.type == m_shown.type);
}

void MessageOptions::addFlagSubmenu(int32_t flag)
{
    // Zero or below means that the message has no flag in this place, so callers need not test
    // first.
    if (flag <= 0)
        return;
    QMenu *menu = optionsMenu();
    // Read once, so that the caption and the action captured below agree about the direction.
    const bool set = on(checkedGetFlag(currentEngineConfiguration(), id::kFlagsMessages, uint32_t(flag)));
    const FlagTexts &texts = set ? kDisable : kEnable;
    const QString caption = q(texts.caption) + QString::number(flag) + q(texts.captionTail);

    auto *run = new QAction(caption, menu);
    run->setData(flag);
    run->setStatusTip(q(kFlagItemHint));
    // flag and set are captured by value because the message may be gone or changed by the time of
    // the click.
    connect(run, &QAction::triggered, this, [this, flag, set] {
        // A button inside a widget action does not close the menu as a normal item does, so the
        // popup is hidden by hand before a message box opens.
        popup()->hide();
        if (set)
            disableFlagClick(flag);
        else
            enableFlagClick(flag);
    });
    // setMenu does not take ownership, so the options menu is made the parent of the help menu.
    auto *helpMenu = new QMenu(menu);
    QAction *help = helpMenu->addAction(q(kFlagHelpCaption));
    help->setData(flag);
    connect(help, &QAction::triggered, this, [this, flag] {
        popup()->hide();
        flagHelpClick(flag);
    });
    // A split item: a click runs it, its arrow opens the help item.
    auto *button = new QToolButton;
    button->setDefaultAction(run);
    button->setMenu(helpMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    auto *item = new QWidgetAction(menu);
    // The widget action takes over the button, which was created without a parent, so deleting the
    // item in removeFlagItems deletes the button too.
    item->setDefaultWidget(button);
    item->setText(caption);
    item->setData(flag);
    item->setStatusTip(q(kFlagItemHint));
    // Inserted at the top of the menu, and at the front of both lists below, so the lists keep the
    // menu's order.
    menu->insertAction(menu->actions().value(0), item);
    m_flagItems.insert(m_flagItems.begin(), item);
    m_flagActions.insert(m_flagActions.begin(), run);
}

// ---- the commands ----

void MessageOptions::changeMessageType(QAction *item, int32_t type)
{
    // The marks are the engine's, read again at the next opening.
    showTypeMark();
    // The ID was stored in the item when the submenu opened. Missing data reads as 0 and is
    // rejected below, so nothing is written for a message without an ID.
    const int32_t messageId = item ? item->data().toInt() : 0;
    if (messageId < 1 || !pyx.PYXSetInteger2)
        return;
    pyx.PYXSetInteger2(currentEngineConfiguration(), id::kCfgMessageType, messageId, type);
}

// Qt has already toggled the checkable item when this runs, so the mark is first put back to the
// state read from the engine. Then the opposite is written: with idDisabled true the enabled
// setting becomes 1, otherwise 0. m_shown keeps the old state until the submenu opens again.
void MessageOptions::disableMessageUsingIDClick()
{
    m_form.commands().action(cmd::ResultsPopupDisableMessageUsingID)->setChecked(m_shown.idDisabled);
    if (m_shown.messageId < 1 || !pyx.PYXSetInteger2)
        return;
    // A checked item (the ID is disabled) enables it again.
    pyx.PYXSetInteger2(currentEngineConfiguration(), id::kCfgMessageEnabled, m_shown.messageId,
                       m_shown.idDisabled ? 1 : 0);
}

// Works like the ID variant but uses the message text as the key, so it also serves messages
// without an ID. An empty text is not written.
void MessageOptions::disableMessageUsingExactMatchClick()
{
    m_form.commands().action(cmd::ResultsPopupDisableMessageUsingExactMatch)->setChecked(m_shown.textDisabled);
    if (m_shown.exactText.isEmpty() || !pyx.PYXSetInteger4W)
        return;
    // Held in a named variable because the engine call gets a bare pointer into it.
    const std::u16string exact = m_shown.exactText.toStdU16String();
    pyx.PYXSetInteger4W(currentEngineConfiguration(), id::kCfgExactTextEnabled, exact.c_str(),
                        m_shown.textDisabled ? 1 : 0);
}

void MessageOptions::disableFlagClick(int32_t flag) { askToSwitchFlag(flag, false); }

void MessageOptions::enableFlagClick(int32_t flag) { askToSwitchFlag(flag, true); }

// Checks the present state, asks for confirmation with the engine's description of the flag,
// switches it and then offers to validate again, since existing results do not change by
// themselves.
void MessageOptions::askToSwitchFlag(int32_t flag, bool turnOn)
{
    using formdocs::askBox;
    const FlagTexts &texts = turnOn ? kEnable : kDisable;
    const QString n = QString::number(flag);
    const int32_t cfg = currentEngineConfiguration();
    // The state is read again because it may have changed since the menu was built. If the flag is
    // already as wanted, a notice appears and nothing is written.
    if (on(checkedGetFlag(cfg, id::kFlagsMessages, uint32_t(flag))) == turnOn) {
        askBox(&m_form, u"Tag name program flag "_qs + n + q(texts.already), q(texts.alreadyTitle),
               JyxMB::kOk | JyxMB::kIconInformation, q(texts.alreadyInstruction), nullptr);
        return;
    }
    // Both a missing engine call and a null answer lead to an empty description, which is then
    // replaced by the fixed text.
    const char16_t *described = pyx.PYXGetString2W ? pyx.PYXGetString2W(cfg, id::kCfgMessageFlagText, flag) : nullptr;
    QString description = described ? QString::fromUtf16(described) : QString();
    if (description.isEmpty())
        description = q(kNoDescription);
    const QString verb = q(texts.verb);
    const QString content = u"Are you sure that you want to "_qs + verb + u" tag name program flag "_qs + n +
                            u"? This will affect all messages and functionality tied to this flag.\n\n"_qs +
                            u"Flag description: "_qs + description + u"\n\n"_qs + q(texts.question);
    JyxTDInfo info;
    info.setFooterInformation(kFlagFooter, 0);
    const int32_t answer = askBox(&m_form, content, q(texts.askTitle), JyxMB::kYesNo | JyxMB::kIconQuestion,
                                  q(texts.askInstruction) + n + u'?', &info);
    if (answer == JyxID::kYes) {
        checkedSetFlag(cfg, id::kFlagsMessages, uint32_t(flag), turnOn);
        const QString done = u"Flag "_qs + n + u" has been "_qs + q(texts.past) + u'.';
        const QString again = done + u" The change will take effect at the next validation.\n\n"_qs +
                              u"Do you want to revalidate this document now?"_qs;
        // Validation goes through the registered command, so it runs as it does when the user
        // chooses it.
        if (askBox(&m_form, again, q(texts.doneTitle), JyxMB::kYesNo | JyxMB::kIconQuestion, done, nullptr) ==
            JyxID::kYes)
            m_form.commands().action(cmd::ToolsValidate)->trigger();
    }
    // Reached after Yes as well as No, so the editor is given the focus once the boxes are closed.
    m_form.focusControl(m_form.currentEditView());
}

void MessageOptions::flagHelpClick(int32_t flag)
{
    if (!pyx.PYXDisplayHelp)
        return;
    // The help call takes its topic as text, so flag 12 is passed as "12"; the local variable
    // keeps those bytes alive during the call.
    const QByteArray number = QByteArray::number(flag);
    pyx.PYXDisplayHelp(m_form.mainWindowHandle(), id::kHelpOnFlag, number.constData(), 0);
}

void MessageOptions::flagOptionsClick()
{
    if (!started())
        return;
    // Style messages have a flag page of their own, so the tab that is active at the click decides
    // which page opens.
    const bool styles = m_form.resultsWindow().activePage() == ResultsWindow::kStyles;
    openValidatorOptions(m_form.mainWindowHandle(), styles ? kStyleFlagOptionsPage : kFlagOptionsPage);
}

void MessageOptions::messageIdOptionsClick()
{
    if (started())
        openValidatorOptions(m_form.mainWindowHandle(), kMessageIdOptionsPage);
}

void MessageOptions::quickHelpClick()
{
    if (pyx.PYXDisplayMessage)
        pyx.PYXDisplayMessage(m_form.mainWindowHandle(), id::kMessageQuickHelp, 0);
}

// Creates the MessageOptions object and connects its handlers to the command names. The local
// pointer is not deleted here because the form owns the object, and the lambdas may hold it for as
// long as the form lives.
void bindMessageOptionCommands(TPYXQEForm &form)
{
    auto *options = new MessageOptions(form);
    CommandRegistry &commands = form.commands();
    std::vector<CommandBinding> bindings = {
        {cmd::ResultsPopupDisableMessageUsingID, [options] { options->disableMessageUsingIDClick(); }},
        {cmd::ResultsPopupDisableMessageUsingExactMatch, [options] { options->disableMessageUsingExactMatchClick(); }},
        {cmd::ResultsPopupFlagOptions, [options] { options->flagOptionsClick(); }},
        {cmd::ResultsPopupMessageIDOptions, [options] { options->messageIdOptionsClick(); }},
        {cmd::ResultsPopupQuickHelp, [options] { options->quickHelpClick(); }},
    };
    for (const TypeRow &row : kTypeRows) {
        QAction *item = commands.action(row.command);
        // The type is fixed by the row and copied into the lambda, while the item is captured as a
        // pointer so that its message ID is read at the click, not at binding time.
        bindings.push_back({row.command, [options, item, type = row.type] { options->changeMessageType(item, type); }});
    }
    commands.bind(bindings);
}
