/*
 * Wires the engine-related option commands to the validator engine and keeps their menu marks true
 * to the stored settings. Constructing EngineOptions runs bindCommands, which turns the constant
 * tables into handlers, arranges the submenu and adds the toolbar button. After that, clicks write
 * a flag, run an engine operation or open a file, and the popup methods reread the state just
 * before a menu shows. Checking switches and offline mode live in the engine, while the other
 * marks come from the settings under prg.
 */
#include "mainwindow/options/engineoptions.h"

#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/enginehost.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <string_view>
#include <vector>

namespace id = qx::engine::id;

namespace {

// The checking switches, in the order the submenu reads them.
struct SwitchRow {
    const char *command;
    // The word of the engine's configuration that holds the switch. The mask selects its part of
    // that word, so the two are only valid together.
    int32_t word;
    uint32_t mask;
};
// This table drives the binding, the checkable state, the click and the mark, so a new switch
// needs just a row here. Its command must exist in the registry, because the result of action() is
// used without a null test.
constexpr SwitchRow kSwitches[] = {
    {cmd::OptionsEnableAccessibilityChecking, id::kFlagsAccessibility, id::kAccessibilityOn},
    {cmd::OptionsEnableCSSChecking, id::kFlagsCss, id::kCssOn},
    {cmd::OptionsEnableHTMLTidy, id::kFlagsTidy, id::kTidyMessagesOn},
    {cmd::OptionsEnableJavaScript, id::kFlagsJavaScriptLint, id::kJavaScriptLintOn},
    {cmd::OptionsEnableJSHint, id::kFlagsJsHint, id::kJsHintOn},
    {cmd::OptionsEnableJSLint, id::kFlagsJsLint, id::kJsLintOn},
    {cmd::OptionsEnableMobile, id::kFlagsMobile, id::kMobileOn},
    {cmd::OptionsEnableNsgmls, id::kFlagsNsgmls, id::kNsgmlsOn},
    {cmd::OptionsEnablePHP, id::kFlagsPhp, id::kPhpOn},
    {cmd::OptionsEnableExtendedMessages, id::kFlagsGeneral, id::kGeneralExtendedMessages},
};

// The configuration commands that hand one operation to the engine.
struct OperationRow {
    const char *command;
    uint32_t operation;
};
// Each row's handler passes the operation to runConfigurationOperation and drops the answer. Reset
// is bound separately because it reports its outcome in the status bar.
constexpr OperationRow kOperations[] = {
    {cmd::SettingsHTMLConfigLoad1, id::kCfgLoadAsk},
    {cmd::SettingsHTMLConfigSave1, id::kCfgSave},
    {cmd::SettingsHTMLConfigSaveAs1, id::kCfgSaveAs},
    {cmd::SettingsHTMLConfigClean1, id::kCfgClean},
    {cmd::OptionsHTMLConfigExportPrograms, id::kCfgExportTagPrograms},
    {cmd::OptionsHTMLConfigImportPrograms, id::kCfgImportTagPrograms},
    {cmd::OptionsValidatorEngineOptionsReloadMessageIDConfig, id::kCfgReloadMessageIds},
};

struct SideFileRow {
    const char *command;
    // An identifier, not a path: the engine is asked for the path at each click, so the tab opens
    // the file named at that moment.
    int32_t pathId;
};
// The message ID file isn't listed because its command shows a tip first and so has a handler of
// its own.
constexpr SideFileRow kSideFiles[] = {
    {cmd::OptionsValidatorEngineOptionsEditHTMLTidyProfiles, id::kCfgTidyProfilesFile},
    {cmd::OptionsValidatorEngineOptionsEditLinkCheckerConfig, id::kCfgLinkCheckerFile},
};

// Items hidden unless asked for; their handlers stay bound.
constexpr const char *kHiddenItems[] = {
    cmd::OptionsEnableJavaScript,
    cmd::SettingsHTMLConfigClean1,
    cmd::SettingsHTMLConfigReset1,
    cmd::OptionsValidatorEngineOptionsEditMessageIDConfig,
    cmd::OptionsValidatorEngineOptionsReloadMessageIDConfig,
};

constexpr CommandHint kHints[] = {
    {cmd::OptionsValidatorEngineOptions, u"Change or view the Validator Engine Options. (Ctrl+F4)"},
    {cmd::OptionsHTMLConfigurationEditor,
     u"Change or view the configuration (use to add or modify tags, attributes, etc.). (Ctrl+F5)"},
    {cmd::OptionsEditConfigurationFiles, u"Edit validator engine configuration files."},
    {cmd::OptionsDefaultValidationMode, u"Set the default validation mode."},
};

// Interface bits.
constexpr uint32_t kShowAdvanced = 0x4000;            // Flags2V45
constexpr uint32_t kCheckLinksAutomatically = 0x800000; // Flags2V45
constexpr uint32_t kLiveSpelling = 0x80;              // Flags3
constexpr uint32_t kSyntaxHighlighting = 0x200000;    // editor configuration

// Leaving offline mode starts the current document's link check quietly:
// on its own tab, automatic, even for a document already marked.
constexpr uint32_t kQuietAutomaticCheck = LinksTab::kStayOnPage | LinksTab::kAutomatic | LinksTab::kEvenIfMarked;

// Guards the two dialogs and the reset. The popup methods don't call it and read prg->ifc
// directly, so the settings must exist before a menu can open.
bool started() { return prg && prg->vol && prg->vol->mainWindowReady; }

// An engine flag read as on: above 0 (errors count as off).
bool flagOn(int32_t word, uint32_t mask)
{
    // The entry point is tested first, so a missing one reads as off instead of being called
    // through a null pointer.
    return pyx.PYXGetFlag && pyx.PYXGetFlag(currentEngineConfiguration(), word, mask) > 0;
}

void setFlag(int32_t word, uint32_t mask, bool on)
{
    // Nothing is returned, and without the entry point the call does nothing. Menu marks therefore
    // come from reading the flag back, not from assuming that the write worked.
    if (pyx.PYXSetFlag)
        pyx.PYXSetFlag(currentEngineConfiguration(), word, mask, on ? 1 : 0);
}

} // namespace

EngineOptions::EngineOptions(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    setObjectName(u"EngineOptions"_qs);
    bindCommands();
}

void EngineOptions::toggleClick(const char *command)
{
    for (const SwitchRow &row : kSwitches) {
        // Wrapping one side in a string_view compares the characters, not the addresses, so any
        // string with the same text matches. A command outside the table changes nothing.
        if (std::string_view(row.command) == command)
            setFlag(row.word, row.mask, m_form.commands().action(command)->isChecked());
    }
}

void EngineOptions::OptionsValidatorEngineOptionsPopup()
{
    CommandRegistry &commands = m_form.commands();
    // Rereading at each opening also picks up flags changed by other means, such as the options
    // dialog or a newly loaded configuration.
    for (const SwitchRow &row : kSwitches)
        commands.action(row.command)->setChecked(flagOn(row.word, row.mask));
    commands.action(cmd::ToolsValidateShowValidateAllMessage)
        ->setChecked(prg->ifc->flags4 & viewflags::kValidateAllSummary);
}

void EngineOptions::OptionsPopup()
{
    CommandRegistry &commands = m_form.commands();
    commands.action(cmd::OptionsLiveSpell)->setChecked(prg->ifc->flags3 & kLiveSpelling);
    // The one mark in this menu that is read from the engine; the others come from the interface
    // and editor settings.
    commands.action(cmd::OptionsOfflineMode)->setChecked(flagOn(id::kFlagsNetwork, id::kNetworkOffline));
    commands.action(cmd::OptionsSyntaxHighlighting)->setChecked(prg->cfg->editorFlags & kSyntaxHighlighting);
    commands.action(cmd::OptionsWordWrap)->setChecked(prg->ifc->flags1 & viewflags::kWordWrap);
    commands.action(cmd::OptionsWrapAtMargin)->setChecked(prg->ifc->flags1 & viewflags::kWrapAtMargin);
}

void EngineOptions::OptionsHTMLConfigurationEditorPopup()
{
    // The bit test becomes a bool here: flags2 of 0x4001 gives 0x4000, which is true, and the
    // export and import items appear.
    const bool advanced = prg->ifc->flags2 & kShowAdvanced;
    CommandRegistry &commands = m_form.commands();
    commands.action(cmd::OptionsConfigurationShowAdvanced)->setChecked(advanced);
    commands.action(cmd::OptionsHTMLConfigExportPrograms)->setVisible(advanced);
    commands.action(cmd::OptionsHTMLConfigImportPrograms)->setVisible(advanced);
}

void EngineOptions::OptionsOfflineModeClick()
{
    // The old state must be read before the write, since it decides both the new value and whether
    // a link check follows.
    const bool wasOffline = flagOn(id::kFlagsNetwork, id::kNetworkOffline);
    setFlag(id::kFlagsNetwork, id::kNetworkOffline, !wasOffline);
    // The flag is already cleared at this point, so the check doesn't start while the engine is
    // still set to offline. Going offline never gets here, as wasOffline is then false.
    if (wasOffline && (prg->ifc->flags2 & kCheckLinksAutomatically))
        m_form.linksTab().startLinkCheck(kQuietAutomaticCheck);
}

void EngineOptions::OptionsValidatorEngineOptionsClick()
{
    if (started())
        openValidatorOptions(m_form.mainWindowHandle(), 0);
}

void EngineOptions::OptionsHTMLConfigurationEditorClick()
{
    if (started())
        openConfigurationEditor(0, EngineHost::kMainForm);
}

int32_t EngineOptions::runConfigurationOperation(uint32_t operation)
{
    const int32_t cfg = currentEngineConfiguration();
    // kFail takes the place of the engine's answer when the entry point is absent, so callers have
    // just one result to examine.
    return pyx.PYXHTMLConfiguration ? pyx.PYXHTMLConfiguration(m_form.mainWindowHandle(), cfg, operation) : id::kFail;
}

void EngineOptions::SettingsHTMLConfigReset1Click()
{
    if (!started())
        return;
    // The answer has three meanings: below 0 is a failure shown in red, 0 is a cancelled reset and
    // above 0 a completed one, both shown in green.
    const int32_t answer = runConfigurationOperation(id::kCfgReset);
    // A failure was shown by the engine; it is no reset.
    if (answer < 0)
        m_form.setStatusBarText(QString::fromUtf16(kResetFailed), StatusBarMessages::kRed);
    else
        m_form.setStatusBarText(QString::fromUtf16(answer ? kResetDone : kResetCanceled), StatusBarMessages::kGreen);
}

// XOR flips this bit and leaves the rest: 0x4001 becomes 0x0001, then 0x4001 again. The export and
// import items follow at the submenu's next opening.
void EngineOptions::OptionsConfigurationShowAdvancedClick() { prg->ifc->flags2 ^= kShowAdvanced; }

int EngineOptions::editSideFile(int32_t pathId)
{
    const int32_t cfg = currentEngineConfiguration();
    const char16_t *path = pyx.PYXGetStringW ? pyx.PYXGetStringW(cfg, pathId) : nullptr;
    if (!path)
        return 1;
    AddNewFileTabParmClass parm;
    // fromUtf16 copies the characters, so the tab's name doesn't depend on how long the engine
    // keeps its buffer.
    parm.setName(QString::fromUtf16(path));
    return m_form.AddNewFileTab(parm);
}

void EngineOptions::editMessageIdConfigClick()
{
    // The tip comes before the tab and doesn't depend on the engine naming a file. tipFlags goes
    // by address, which lets showTip change the stored bits.
    m_form.showTip(QString::fromUtf16(kMessageIdTip), &prg->ifc->tipFlags, kMessageIdTipBit);
    editSideFile(id::kCfgMessageIdFile);
}

void EngineOptions::addOptionsToolbarButton()
{
    auto *bar = m_form.namedChild<QToolBar *>(u"MainToolbarSPX"_qs);
    // Without the main toolbar there is no button, and the submenu is still reachable from the
    // menu.
    if (!bar)
        return;
    // A button that opens the submenu, not an action given it: such an
    // action would stand for the submenu's item wherever the submenu is
    // added later, in the Options menu too, with its caption and no key.
    auto *button = new QToolButton(bar);
    button->setObjectName(u"OptionsToolbarButton"_qs);
    button->setIcon(m_form.commands().themeIcon(u"configure"_qs));
    button->setText(u"Options"_qs);
    button->setToolTip(u"Validation options"_qs);
    button->setStatusTip(button->toolTip());
    button->setAutoRaise(true);
    button->setIconSize(bar->iconSize());
    button->setToolButtonStyle(bar->toolButtonStyle());
    // The sizes and style set above are only the toolbar's present values. These connections carry
    // later changes over, without which the button would stop matching its neighbours.
    connect(bar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    connect(bar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    // This is the same menu object that the Options menu uses, so its aboutToShow handler
    // refreshes the marks for the button too. setMenu doesn't take ownership of it.
    button->setMenu(m_form.commands().lazyMenu(cmd::OptionsValidatorEngineOptions));
    // The button has no action of its own, so a plain click has to open the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(button);
}

void EngineOptions::bindCommands()
{
    CommandRegistry &commands = m_form.commands();
    // A vector, not an array, because the loops below append the table rows before the single bind
    // call.
    std::vector<CommandBinding> bindings = {
        {cmd::OptionsOfflineMode, [this] { OptionsOfflineModeClick(); }},
        {cmd::OptionsValidatorEngineOptions2, [this] { OptionsValidatorEngineOptionsClick(); }},
        {cmd::TBXItem3, [this] { OptionsHTMLConfigurationEditorClick(); }},
        {cmd::SettingsHTMLConfigReset1, [this] { SettingsHTMLConfigReset1Click(); }},
        {cmd::OptionsConfigurationShowAdvanced, [this] { OptionsConfigurationShowAdvancedClick(); }},
        {cmd::OptionsValidatorEngineOptionsEditMessageIDConfig, [this] { editMessageIdConfigClick(); }},
    };
    for (const SwitchRow &row : kSwitches) {
        commands.action(row.command)->setCheckable(true);
        // The init-capture gives each handler its own copy of the command pointer, so nothing
        // refers to the loop variable later. The pointer stays valid because it comes from a
        // constant table.
        bindings.push_back({row.command, [this, command = row.command] { toggleClick(command); }});
    }
    for (const OperationRow &row : kOperations)
        bindings.push_back({row.command, [this, op = row.operation] { runConfigurationOperation(op); }});
    for (const SideFileRow &row : kSideFiles)
        bindings.push_back({row.command, [this, pathId = row.pathId] { editSideFile(pathId); }});
    // Must follow the loops, or the commands from the tables would have no handlers.
    commands.bind(bindings);
    // A check mark only shows on a checkable action, so the popup methods depend on this. The
    // checking switches were made checkable in their loop above.
    for (const char *name : {cmd::OptionsOfflineMode, cmd::OptionsLiveSpell, cmd::OptionsSyntaxHighlighting,
                             cmd::OptionsConfigurationShowAdvanced})
        commands.action(name)->setCheckable(true);
    // Done once at start; no popup method in this class shows these items again.
    for (const char *name : kHiddenItems)
        commands.action(name)->setVisible(false);
    commands.setHints(kHints);

    // The checking submenu ends with the Validate All option, the options
    // dialog and the Default Validation Mode submenu; its side files follow.
    QMenu *engine = commands.lazyMenu(cmd::OptionsValidatorEngineOptions);
    // Runs after the submenu has been filled, since the items to rearrange must be there first.
    // Capturing commands by reference is valid after this function returns because it refers to
    // the form's registry, which must outlive the callback.
    commands.whenFilled(cmd::OptionsValidatorEngineOptions, [&commands](QMenu *filled) {
        for (const char *name : {cmd::ToolsValidateShowValidateAllMessage, cmd::OptionsValidatorEngineOptions2})
            filled->removeAction(commands.action(name));
        // A submenu sits in its parent menu as its menuAction, so that action is what has to be
        // removed.
        filled->removeAction(commands.lazyMenu(cmd::OptionsDefaultValidationMode)->menuAction());
        filled->removeAction(commands.lazyMenu(cmd::OptionsEditConfigurationFiles)->menuAction());
        // Adding the items again after their removal puts them at the end in this order: Validate
        // All, separator, options dialog, configuration files, separator, default mode.
        filled->addAction(commands.action(cmd::ToolsValidateShowValidateAllMessage));
        filled->addSeparator();
        filled->addAction(commands.action(cmd::OptionsValidatorEngineOptions2));
        filled->addMenu(commands.lazyMenu(cmd::OptionsEditConfigurationFiles));
        filled->addSeparator();
        filled->addMenu(commands.lazyMenu(cmd::OptionsDefaultValidationMode));
    });

    // Passing this as the context object ends the connection when the EngineOptions object is
    // destroyed, so the lambda can't run on a dead pointer.
    connect(engine, &QMenu::aboutToShow, this, [this] { OptionsValidatorEngineOptionsPopup(); });
    connect(commands.lazyMenu(cmd::Options), &QMenu::aboutToShow, this, [this] { OptionsPopup(); });
    connect(commands.lazyMenu(cmd::OptionsHTMLConfigurationEditor), &QMenu::aboutToShow, this,
            [this] { OptionsHTMLConfigurationEditorPopup(); });
    addOptionsToolbarButton();
}

// The constructor makes the form the QObject parent, which deletes the object, so the pointer
// needn't be kept.
void bindEngineOptionCommands(TPYXQEForm &form) { new EngineOptions(form); }
