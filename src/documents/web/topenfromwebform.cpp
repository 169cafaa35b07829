/*
 * Runs the dialog in which the user enters a web request, and turns the entries into a
 * fileinfoextraclass record. Earlier entries live in lists of the shared settings object: the
 * constructor loads them from the registry and adds defaults, showing the dialog copies them into
 * the combo boxes, and OK adds the current texts and saves the lists. The mode bits and
 * editPostData must be set before the dialog is shown, because showEvent chooses the controls by
 * them. fillRequest reads the controls, not the lists, so the URL has its scheme added only once
 * OK has run.
 */
#include "documents/web/topenfromwebform.h"

#include "core/commandqueueport.h"
#include "core/editorsettings.h"
#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/interfaceclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "documents/documentsport.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "engine_ids.h"
#include "platform/registry.h"
#include "support/jyxregistryexw.h"
#include "support/proxysettings.h"
#include "support/stringarraystorew.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

#include "documents/web/topenfromwebform_texts.inc"

// One registry key for each list. The two credential keys are used with scrambled set to true both
// when loading and when saving; the two sides must agree, or the stored text would be read in the
// wrong form.
constexpr const char16_t *kUrlsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWeb";
constexpr const char16_t *kAgentsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebAgents";
constexpr const char16_t *kLanguagesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebAcceptLanguages";
constexpr const char16_t *kPostDataKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebPOSTData";
constexpr const char16_t *kUserNamesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebUsernames";
constexpr const char16_t *kPasswordsKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebPasswords";

// Shown in the agent and language fields in place of an empty text. OKBtnClick puts it into the
// lists for an empty field, and fillRequest turns it back into "no value".
constexpr const char16_t *kNotSpecified = u"(not specified)";
constexpr const char16_t *kNoPostData = u"(none)";
constexpr const char16_t *kSecurityNotice =
    u"SECURITY NOTICE: A password has been used.\n\nNote that usernames and passwords are stored in Batch Wizard "
    u"target list files (although not in plain text) when Batch Wizard target lists are saved.";

// The three option sets share the same rules for equal entries. kAppend differs in the position,
// so agents added by an upgrade go behind the ones the user already has.
constexpr uint32_t kAddFront = StringArrayStoreW::kRemoveEqual | StringArrayStoreW::kCaseSensitive;
constexpr uint32_t kRemember = kAddFront | StringArrayStoreW::kEmptyRefusedIsTrue;
constexpr uint32_t kAppend = kAddFront | StringArrayStoreW::kAtEnd;

// Agents to be added to a list whose Version is lower than below. Several groups can apply to one
// list: version 140000 skips the first three groups and takes the last three.
struct AgentGroup {
    int32_t below;
    const char16_t *const *agents;
    size_t count;
};
// The count comes from sizeof, so the argument has to be a real array; a pointer would give a
// wrong count.
#define QX_GROUP(v, a) AgentGroup{v, a, sizeof(a) / sizeof(a[0])}
const AgentGroup kAgentGroups[] = {
    QX_GROUP(90230, kAgentsBelow90230),   QX_GROUP(110110, kAgentsBelow110110), QX_GROUP(131029, kAgentsBelow131029),
    QX_GROUP(150209, kAgentsBelow150209), QX_GROUP(159900, kAgentsBelow159900), QX_GROUP(169900, kAgentsBelow169900),
};
#undef QX_GROUP

// The settings object, or null while there is no program object. Callers ask again each time and
// test the result instead of keeping the pointer.
interfaceclass *ifc()
{
    return prg ? prg->ifc.get() : nullptr;
}

bool bitOf(uint32_t word, uint32_t bit)
{
    return (word & bit) != 0;
}

void setBit(uint32_t &word, uint32_t bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}

// Null and empty texts are dropped here, so a default that could not be produced leaves no blank
// entry.
void addFront(StringArrayStoreW &list, const char16_t *text)
{
    if (text && *text)
        list.addStringEx2(text, nullptr, kAddFront);
}

// Replaces the entries and puts the first one into the edit field. The first list entry is thus
// the preset text of the field, and an empty list clears it.
void setItems(QComboBox *combo, const StringArrayStoreW &list)
{
    combo->clear();
    QStringList items;
    list.copyToStringArray(items);
    combo->addItems(items);
    combo->setEditText(items.isEmpty() ? QString() : items.first());
}

QToolButton *speedButton(QWidget *parent, const QString &hint, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

QComboBox *comboBox(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setMaxVisibleItems(20);
    // Pressing Enter must not add the typed text to the combo box by itself; entries come from the
    // settings lists, which remember() changes.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An agent string is longer than a screen is wide; the list shows it.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    return combo;
}

void infoBox(QWidget *owner, const char16_t *title, const char16_t *instruction, const char16_t *content,
             const char16_t *footer)
{
    JyxTDInfo info;
    info.setFooterInformation(footer, 0);
    JyxTaskDialogMBW(owner, content, title, JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground, instruction,
                     &info);
}

} // namespace

// Returns false without a registry object, leaving the list as it is. The constructor ignores the
// result, since fillDefaults deals with lists that are still empty.
bool TOpenFromWebForm::loadList(StringArrayStoreW &list, const char16_t *key, bool scrambled)
{
    if (!prg || !prg->global.registry)
        return false;
    return list.loadFromRegistry(prg->global.registry.get(), qx::platform::RegistryRoot::CurrentUser,
                                 QStringView(key), StringArrayStoreW::kCountMaximum,
                                 scrambled ? StringArrayStoreW::kRegistryScrambled : 0);
}

bool TOpenFromWebForm::saveList(StringArrayStoreW &list, const char16_t *key, bool scrambled)
{
    if (!prg || !prg->global.registry)
        return false;
    const bool ok = list.saveToRegistry(prg->global.registry.get(), qx::platform::RegistryRoot::CurrentUser,
                                        QStringView(key), StringArrayStoreW::kCountMaximum,
                                        scrambled ? StringArrayStoreW::kRegistryScrambled : 0);
    // flush() stands first so that it runs even when saving the list failed; the result is true
    // only if both succeeded.
    return qx::platform::Registry::flush() && ok;
}

// Fills lists that are empty and brings an older agent list up to date. It must run after the
// lists are loaded, as it judges them by their count and Version; run earlier, it would treat
// stored lists as empty.
void TOpenFromWebForm::fillDefaults()
{
    interfaceclass *settings = ifc();
    if (!settings)
        return;
    if (settings->openFromWebAcceptLanguages.inarray == 0) {
        for (const char16_t *language : kDefaultLanguages)
            addFront(settings->openFromWebAcceptLanguages, language);
        settings->openFromWebAcceptLanguages.Version = 90191;
    }
    StringArrayStoreW &agents = settings->openFromWebAgents;
    // Unlike the language and post data branches, this one assigns no version, so the upgrade
    // below still goes by the number the list already has.
    if (agents.inarray == 0) {
        for (const char16_t *agent : kDefaultAgents)
            addFront(agents, agent);
        // The program's own agent string is added last, after the fixed ones, so that it takes the
        // front place and becomes the preset.
        StrStoreW own;
        getUserAgentString(own, kUserAgentOwn | kUserAgentLong);
        addFront(agents, own.getString());
    }
    if (settings->openFromWebPostData.inarray == 0) {
        addFront(settings->openFromWebPostData, kNoPostData);
        settings->openFromWebPostData.Version = 150205;
    }
    const int32_t v = agents.Version;
    if (v >= kAgentsVersion)
        return;
    // The number of old entries to give up at the end of a list with a limit. Version 140000 gives
    // 3 + 1 = 4, so with a maxCount of 50 removeFrom gets 46; max() keeps the index from going
    // below 0. A maxCount of -1 means that nothing is cut.
    const int k = (v < 90230 ? 2 : 0) + (v < 131029 ? 6 : 0) + (v < 150209 ? 3 : 0) + (v < 159900 ? 1 : 0);
    if (agents.maxCount != -1)
        agents.removeFrom(std::max(0, agents.maxCount - k));
    for (const AgentGroup &group : kAgentGroups) {
        if (v >= group.below)
            continue;
        for (size_t i = 0; i < group.count; ++i)
            agents.addStringEx2(group.agents[i], nullptr, kAppend);
    }
    // Raised only after the groups have been added, so a second call returns early instead of
    // adding them again. The agent list is saved at once; the other defaults reach the registry
    // when OK saves their lists.
    agents.Version = kAgentsVersion;
    saveList(agents, kAgentsKey, false);
}

// The order matters: the controls must exist before the check boxes are set, and the lists must be
// loaded before fillDefaults looks for empty ones. Without settings the dialog still opens, with
// empty fields.
TOpenFromWebForm::TOpenFromWebForm(QWidget *owner) : QDialog(owner)
{
    buildControls();
    if (interfaceclass *settings = ifc()) {
        loadList(settings->openFromWebAddresses, kUrlsKey, false);
        loadList(settings->openFromWebAgents, kAgentsKey, false);
        loadList(settings->openFromWebAcceptLanguages, kLanguagesKey, false);
        loadList(settings->openFromWebPostData, kPostDataKey, false);
        loadList(settings->openFromWebUserNames, kUserNamesKey, true);
        loadList(settings->openFromWebPasswords, kPasswordsKey, true);
        UseUPCheckBox->setChecked(bitOf(settings->flags1, kFlags1UseCredentials));
        HTTP11CheckBox->setChecked(bitOf(settings->flags4, kFlags4DefaultHttp11));
        fillDefaults();
        // Comes after buildControls, whose resize() would otherwise override the restored size.
        restoreFormPlacement(settings->openFromWebFormPosition, this);
    }
    // The settings ask the open dialog for its credentials check box at exit.
    editorSettingsHooks().openFromWebUseCredentials = [this](bool &checked) {
        checked = UseUPCheckBox->isChecked();
        return true;
    };
}

TOpenFromWebForm::~TOpenFromWebForm()
{
    // The hook holds this dialog's pointer, so it has to be cleared before the check box goes
    // away; a later call would otherwise use a destroyed object.
    editorSettingsHooks().openFromWebUseCredentials = nullptr;
    if (interfaceclass *settings = ifc())
        saveFormPlacement(settings->openFromWebFormPosition, this, 0);
}

// Creates the controls and connects them, but leaves everything that depends on the mode to
// showEvent, because the mode is not looked at here.
void TOpenFromWebForm::buildControls()
{
    setWindowTitle(QStringLiteral("Open From the Web"));

    auto *group = new QGroupBox(QStringLiteral("Enter HTTP request information"), this);
    auto *grid = new QGridLayout(group);
    URLCombo = comboBox(group);
    AgentCombo = comboBox(group);
    PostDataCombo = comboBox(group);
    LangCombo = comboBox(group);
    UsernameCombo = comboBox(group);
    PasswordCombo = comboBox(group);
    // Shares its place in the layout with PasswordCombo. showEvent shows one of the two: this
    // masked field when password security is on, the list otherwise.
    PasswordEdit = new QLineEdit(group);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    NewAgentHelpButton = speedButton(group, QStringLiteral("Agent Quick Help"), QStringLiteral("?"));
    PostDataEditButton = speedButton(group, QStringLiteral("Edit"), QStringLiteral("..."));
    LangHelpButton = speedButton(group, QStringLiteral("Accept-Language Quick Help"), QStringLiteral("?"));
    UsernameLabel = new QLabel(QStringLiteral("&Username:"), group);
    PasswordLabel = new QLabel(QStringLiteral("&Password:"), group);
    UsernameLabel->setBuddy(UsernameCombo);
    UseUPCheckBox = new QCheckBox(QStringLiteral("U&se username and password (required for some requests)"), group);
    HTTP11CheckBox = new QCheckBox(QStringLiteral("HTTP/1.1 request (otherwise HTTP/1.0)"), group);

    const auto row = [&](int r, const QString &caption, QWidget *field, QWidget *extra) {
        auto *label = new QLabel(caption, group);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        // A field without an extra button spans two columns, so its right edge lines up with the
        // buttons of the other rows.
        grid->addWidget(field, r, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, r, 2);
    };
    row(0, QStringLiteral("U&RL:"), URLCombo, nullptr);
    row(1, QStringLiteral("&Agent:"), AgentCombo, NewAgentHelpButton);
    row(2, QStringLiteral("P&OST Data:"), PostDataCombo, PostDataEditButton);
    auto *langBox = new QWidget(group);
    auto *langLayout = new QHBoxLayout(langBox);
    langLayout->setContentsMargins(0, 0, 0, 0);
    langLayout->addWidget(LangCombo, 1);
    langLayout->addWidget(new QLabel(QStringLiteral("If specified, sets the 'Accept-Language' header"), langBox));
    row(3, QStringLiteral("&Lang:"), langBox, LangHelpButton);
    auto *credentials = new QWidget(group);
    auto *credentialLayout = new QHBoxLayout(credentials);
    credentialLayout->setContentsMargins(0, 0, 0, 0);
    credentialLayout->addWidget(UsernameLabel);
    credentialLayout->addWidget(UsernameCombo, 1);
    credentialLayout->addWidget(PasswordLabel);
    credentialLayout->addWidget(PasswordCombo, 1);
    credentialLayout->addWidget(PasswordEdit, 1);
    grid->addWidget(credentials, 4, 0, 1, 3);
    auto *checks = new QHBoxLayout();
    checks->addWidget(UseUPCheckBox);
    checks->addStretch(1);
    checks->addWidget(HTTP11CheckBox);
    grid->addLayout(checks, 5, 0, 1, 3);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    OptionsButton = new QToolButton(this);
    OptionsButton->setText(QStringLiteral("Optio&ns"));
    OptionsButton->setPopupMode(QToolButton::InstantPopup);
    // Needs OptionsButton to exist already, as the menu is created as its child and attached to
    // it.
    buildOptionsMenu();

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(OptionsButton);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Sized by the layout, so that no text is cut whatever the font; the
    // lists' long entries do not widen it (see comboBox).
    resize(sizeHint().expandedTo(QSize(600, 250)));

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // clicked is sent for user actions only, not for setChecked(), so showEvent calls
    // updateCredentialControls() itself to match the initial state.
    connect(UseUPCheckBox, &QCheckBox::clicked, this, [this] { updateCredentialControls(); });
    connect(HTTP11CheckBox, &QCheckBox::clicked, this, [this] { updateCredentialControls(); });
    connect(NewAgentHelpButton, &QToolButton::clicked, this, [this] { NewAgentHelpButtonClick(); });
    connect(LangHelpButton, &QToolButton::clicked, this, [this] { LangHelpButtonClick(); });
    connect(PostDataEditButton, &QToolButton::clicked, this, [this] { PostDataEditButtonClick(); });
}

// The editor is a callback supplied from outside. It works on a copy of the text, and the field
// changes only when it returns true, so a cancelled edit leaves the field alone. showEvent
// disables the button when no callback is set.
void TOpenFromWebForm::PostDataEditButtonClick()
{
    if (!editPostData)
        return;
    StrStoreW value(PostDataCombo->currentText());
    if (editPostData(this, value))
        PostDataCombo->setEditText(value.toQString());
}

void TOpenFromWebForm::buildOptionsMenu()
{
    auto *menu = new QMenu(OptionsButton);
    // Ties a menu item to one bit of one settings word, given as a pointer to member. The settings
    // object is looked up when the item is used, not when the menu is built.
    const auto checkItem = [menu](const QString &caption, uint32_t interfaceclass::*word, uint32_t bit) {
        QAction *action = menu->addAction(caption);
        action->setCheckable(true);
        // A choice goes straight into the settings and does not wait for OK, so cancelling the
        // dialog does not undo it. triggered is not sent by setChecked(), so refreshing the check
        // mark below cannot write back.
        QObject::connect(action, &QAction::triggered, action, [word, bit](bool on) {
            if (interfaceclass *settings = ifc())
                setBit(settings->*word, bit, on);
        });
        // The check marks are read anew each time the menu opens, because the bits may have been
        // changed elsewhere since the last time.
        QObject::connect(menu, &QMenu::aboutToShow, action, [action, word, bit] {
            if (const interfaceclass *settings = ifc())
                action->setChecked(bitOf(settings->*word, bit));
        });
        return action;
    };
    CloseProgressItem = checkItem(QStringLiteral("Close Progress Window When Done"), &interfaceclass::flags4,
                                  kFlags4CloseProgressWhenDone);
    // Changes the default that the constructor reads for HTTP11CheckBox; the check box of the
    // dialog that is already open stays as it is.
    DefaultHttp11Item =
        checkItem(QStringLiteral("Default to HTTP/1.1"), &interfaceclass::flags4, kFlags4DefaultHttp11);
    EnableCookiesItem = checkItem(QStringLiteral("Enable Cookies"), &interfaceclass::flags5, kFlags5EnableCookies);
    KeepProgressOnTopItem =
        checkItem(QStringLiteral("Keep Progress Window on Top"), &interfaceclass::flags4, kFlags4KeepProgressOnTop);
    ProgressSeparator = menu->addSeparator();
    DeletePasswordsItem = menu->addAction(QStringLiteral("&Delete Passwords From Registry"));
    menu->addSeparator();
    ProxyOptionsItem = menu->addAction(QStringLiteral("Edit/View &Proxy Options"));
    menu->addSeparator();
    HelpItem = menu->addAction(QStringLiteral("&Help"));
    connect(DeletePasswordsItem, &QAction::triggered, this, [this] { DeletePasswordsClick(); });
    connect(ProxyOptionsItem, &QAction::triggered, this, [this] { ProxyOptionsClick(); });
    connect(HelpItem, &QAction::triggered, this, [this] { HelpClick(); });
    OptionsButton->setMenu(menu);
}

// Adapts the dialog to its mode and fills the fields before the base class handles the event. The
// password security bit has to be settled first, since both the choice of password field and
// fillCredentialCombos() depend on it.
void TOpenFromWebForm::showEvent(QShowEvent *event)
{
    const bool addTarget = mode & kModeAddTarget;
    setWindowTitle(addTarget ? QStringLiteral("Enter URL Target to Add") : QStringLiteral("Open From the Web"));
    OKBtn->setText(addTarget ? QStringLiteral("Continue") : QStringLiteral("OK"));
    EnableCookiesItem->setVisible(!addTarget);
    const interfaceclass *settings = ifc();
    // Overwrites whatever the caller had in this bit: the settings alone decide, and without
    // settings it is cleared.
    setBit(mode, kModePasswordSecurity, settings && bitOf(settings->flags3, kFlags3PasswordSecurity));
    const bool security = mode & kModePasswordSecurity;
    PasswordEdit->setVisible(security);
    PasswordCombo->setVisible(!security);
    // The label's shortcut key has to lead to the password field that is visible, so its buddy
    // changes with the choice above.
    PasswordLabel->setBuddy(security ? static_cast<QWidget *>(PasswordEdit) : PasswordCombo);
    PostDataEditButton->setEnabled(bool(editPostData));
    fillCombos();
    const bool openMode = mode & kModeOpenFromWeb;
    // The progress window items make sense only when the request is carried out from this dialog's
    // open mode. Disabling them as well as hiding them keeps them from being triggered.
    for (QAction *item : {CloseProgressItem, KeepProgressOnTopItem, ProgressSeparator}) {
        item->setVisible(openMode);
        item->setEnabled(openMode);
    }
    fillCredentialCombos();
    updateCredentialControls();
    QDialog::showEvent(event);
}

void TOpenFromWebForm::fillCombos()
{
    interfaceclass *settings = ifc();
    if (!settings)
        return;
    // Gives a first-time user one address to start with. It is put into the list in memory;
    // nothing is saved here.
    if (settings->openFromWebAddresses.inarray == 0)
        addFront(settings->openFromWebAddresses, kMakerWebSite);
    setItems(URLCombo, settings->openFromWebAddresses);
    setItems(AgentCombo, settings->openFromWebAgents);
    setItems(PostDataCombo, settings->openFromWebPostData);
    setItems(LangCombo, settings->openFromWebAcceptLanguages);
}

// Also called after the stored credentials have been deleted, to take them out of the open dialog.
// The masked field is always emptied, so no password typed earlier is carried over, and with
// password security on the password list is not copied into its combo box.
void TOpenFromWebForm::fillCredentialCombos()
{
    interfaceclass *settings = ifc();
    if (!settings)
        return;
    setItems(UsernameCombo, settings->openFromWebUserNames);
    PasswordEdit->clear();
    if (!(mode & kModePasswordSecurity))
        setItems(PasswordCombo, settings->openFromWebPasswords);
}

// Both password fields are switched, including the hidden one. Enabling does not show a widget, so
// the choice made in showEvent stands.
void TOpenFromWebForm::updateCredentialControls()
{
    const bool on = UseUPCheckBox->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(UsernameCombo), static_cast<QWidget *>(PasswordCombo),
                       static_cast<QWidget *>(PasswordEdit), static_cast<QWidget *>(UsernameLabel),
                       static_cast<QWidget *>(PasswordLabel)})
        w->setEnabled(on);
}

// Adds a text to a list and saves the whole list at once. When the list refuses the text, the user
// gets a message and nothing is saved; OKBtnClick ignores the result, so the dialog closes all the
// same.
bool TOpenFromWebForm::remember(StringArrayStoreW &list, const QString &text, const char16_t *key, bool scrambled)
{
    if (!list.addStringEx2(wtext(text), nullptr, kRemember)) {
        JyxTaskDialogMBW(this, u"addString() Error", u"PYX Quillox: Error", 0, u"Error!", nullptr);
        return false;
    }
    saveList(list, key, scrambled); // a list that cannot be written is not reported
    return true;
}

// Checks and completes the URL, stores the entries for next time and closes the dialog with
// acceptance. An empty URL keeps the dialog open with the focus in its field, before any list has
// been touched.
void TOpenFromWebForm::OKBtnClick()
{
    // Blanks alone are no address either (they would become "http://").
    QString url = URLCombo->currentText().trimmed();
    if (url.isEmpty()) {
        JyxTaskDialogMBW(this, u"Please enter a URL.", u"PYX Quillox: Enter URL", JyxMB::kIconError | JyxMB::kSetForeground,
                         u"URL needed.", nullptr);
        URLCombo->setFocus();
        return;
    }
    if (!url.startsWith(u"http", Qt::CaseInsensitive))
        url.prepend(QStringLiteral("http://"));
    // fillRequest reads the URL from the combo box, so the completed address has to be put back
    // there, not just into the list.
    URLCombo->setEditText(url);

    interfaceclass *settings = ifc();
    if (settings) {
        // An empty field is remembered as its placeholder, which then appears in the list as a
        // choice of its own. Only the list gets the placeholder; the field keeps its empty text.
        const auto orDefault = [](const QString &text, const char16_t *standard) {
            return text.isEmpty() ? QString::fromUtf16(standard) : text;
        };
        remember(settings->openFromWebAddresses, url, kUrlsKey, false);
        remember(settings->openFromWebAgents, orDefault(AgentCombo->currentText(), kNotSpecified), kAgentsKey, false);
        remember(settings->openFromWebPostData, orDefault(PostDataCombo->currentText(), kNoPostData), kPostDataKey,
                 false);
        remember(settings->openFromWebAcceptLanguages, orDefault(LangCombo->currentText(), kNotSpecified),
                 kLanguagesKey, false);
        // Credentials are remembered only when they are in use. With password security on, the
        // user name is still stored but the password is not.
        if (UseUPCheckBox->isChecked()) {
            remember(settings->openFromWebUserNames, UsernameCombo->currentText(), kUserNamesKey, true);
            if (!(mode & kModePasswordSecurity))
                remember(settings->openFromWebPasswords, PasswordCombo->currentText(), kPasswordsKey, true);
        }
        // The notice concerns target list files, so it appears only when a target is being added
        // with credentials.
        if (UseUPCheckBox->isChecked() && (mode & kModeAddTarget)) {
            if (CommandQueuePort *port = commandQueuePort())
                port->showTip(QString::fromUtf16(kSecurityNotice), &settings->tipFlags, kTipSecurityNotice);
        }
    }
    // Reached without settings too; the request can then still be made, but nothing is remembered.
    accept();
}

// Builds a new record from the controls; the caller owns it. Apart from the message for a missing
// password field it changes nothing in the dialog.
fileinfoextraclass *TOpenFromWebForm::fillRequest()
{
    auto *record = new fileinfoextraclass();
    record->url.setQString(URLCombo->currentText());
    const QString agent = AgentCombo->currentText();
    // The placeholder, in any letter case, becomes an empty agent. That differs from not calling
    // setAgent(), which would leave the record its default agent.
    record->setAgent(agent.compare(QStringView(kNotSpecified), Qt::CaseInsensitive) == 0 ? u"" : wtext(agent));
    const QString post = PostDataCombo->currentText();
    // This comparison is case-sensitive, unlike those for the agent and the language: "(None)"
    // would be taken as post data.
    if (post != QStringView(kNoPostData))
        record->setPostData(wtext(post));
    const QString language = LangCombo->currentText();
    if (language.compare(QStringView(kNotSpecified), Qt::CaseInsensitive) != 0)
        record->acceptLanguage.setQString(language);
    // The user name and password are copied even when the check box is off. Whether they are to be
    // used is told by kSendCredentials, set at the end.
    record->setUserName(StrStoreW(UsernameCombo->currentText()));
    // isHidden() tells which field showEvent has chosen, and it still does so after the dialog has
    // closed. isVisible() would then be false for both, since a child of a hidden window is not
    // visible.
    if (!PasswordEdit->isHidden()) {
        record->setPassword(StrStoreW(PasswordEdit->text()));
    } else if (!PasswordCombo->isHidden()) {
        record->setPassword(StrStoreW(PasswordCombo->currentText()));
    } else {
        // Neither field has been chosen, as when the dialog was never shown. The record is still
        // returned, with an empty password.
        record->setPassword(StrStoreW());
        JyxTaskDialogMBW(this, nullptr, u"PYX Quillox: Error 2004011400", JyxMB::kIconError | JyxMB::kSetForeground,
                         u"Error!", nullptr);
    }
    // The cookie item is hidden when a target is added, so a choice the user cannot see must not
    // turn cookies off; the flag is cleared and cookies stay allowed. Otherwise the flag is the
    // reverse of the setting, and without settings it is set.
    if (!EnableCookiesItem->isVisible() || (mode & kModeAddTarget)) {
        record->flags &= ~fileinfoextraclass::kNoCookies;
    } else {
        const interfaceclass *settings = ifc();
        const bool cookies = settings && bitOf(settings->flags5, kFlags5EnableCookies);
        setBit(record->flags, fileinfoextraclass::kNoCookies, !cookies);
    }
    // The flag has the opposite sense of the check box: it is set for HTTP/1.0, when the box is
    // not checked.
    setBit(record->flags, fileinfoextraclass::kHttp10, !HTTP11CheckBox->isChecked());
    setBit(record->flags, fileinfoextraclass::kSendCredentials, UseUPCheckBox->isChecked());
    return record;
}

void TOpenFromWebForm::DeletePasswordsClick()
{
    const int32_t answer = JyxTaskDialogMBW(
        this,
        u"Do you want to delete the username and password entries from the registry? If deleted, then the usernames "
        u"and passwords will no longer appear as selections in the dialog box and security will be increased.",
        u"PYX Quillox: Delete Registry Entries?", JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground,
        u"Delete usernames and passwords from registry?", nullptr);
    // Any answer but Yes, closing the box included, leaves the registry and the lists untouched.
    if (answer != JyxID::kYes)
        return;
    deleteOpenFromWebCredentialKeys(this, kDeleteUserNamesAndPasswords, 0);
    if (interfaceclass *settings = ifc()) {
        // Reloaded after the deletion so that the lists in memory follow the registry. remember()
        // saves a whole list, so old entries still in memory would be written back at the next OK.
        loadList(settings->openFromWebUserNames, kUserNamesKey, true);
        loadList(settings->openFromWebPasswords, kPasswordsKey, true);
    }
    fillCredentialCombos();
}

void TOpenFromWebForm::ProxyOptionsClick()
{
    openValidatorOptions(documentsPort().mainWindowHandle(), 2);
}

void TOpenFromWebForm::HelpClick()
{
    // The help function is a pointer that may be unset; the menu item then does nothing.
    if (pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(documentsPort().mainWindowHandle(), qx::engine::id::kHelpTopic, u"validate_a_url.htm", 0);
}

void TOpenFromWebForm::NewAgentHelpButtonClick()
{
    // The texts here and in the language help come from the .inc file, which is included inside
    // the unnamed namespace and so stays private to this source file.
    infoBox(this, kAgentHelpTitle, kAgentHelpInstruction, kAgentHelpContent, kAgentHelpFooter);
}

void TOpenFromWebForm::LangHelpButtonClick()
{
    infoBox(this, kLanguageHelpTitle, kLanguageHelpInstruction, kLanguageHelpContent, kLanguageHelpFooter);
}
