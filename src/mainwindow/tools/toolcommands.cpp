/*
 * Ties the Tools menu, its HTML Tidy submenu and the toolbar's Tidy drop-down to calls into the
 * engine. bind() has to run first, because it builds the drop-down that the later popup handlers
 * use. A tool click ends in runToolJob with an engine tool kind. When a profile menu opens, the
 * cached names in m_profiles are compared with the engine's list, both menus are rebuilt if they
 * differ, and the current profile is then checked. The same cache turns a clicked item back into a
 * profile name, and a reload drops it.
 */
#include "mainwindow/tools/toolcommands.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/jobs/documentjobs.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/filechoosers.h"
#include "mainwindow/external/externalprograms.h"
#include "mainwindow/tpyxqeform.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;

namespace {

constexpr const char16_t *kTidyHelpTopic = u"html_tidy_tool.htm";
constexpr const char16_t *kConvertTitle = u"Select File to Convert";
constexpr const char16_t *kNoProfileHint = u"(not available)";
constexpr const char16_t *kReloadHint = u"Reload the Pretty Print/Fix HTML Tool profiles.";
constexpr const char16_t *kReloadCaption = u"Reload Profiles";
// An action that has this property is a profile item. Its value is the index into m_profiles.
constexpr const char *kProfileIndex = "qx_profileIndex";
constexpr const char *kTag = "qx_tag";
// The Tools menu was prepared once (the UltraEdit lookup).
constexpr int kOnceToolsMenu = 4;

// bind() and Tools1Popup both walk this table, so a row added here is bound to its tool and
// enabled with the other editing tools.
struct QuickToolRow {
    const char *command;
    int32_t kind;
};
constexpr QuickToolRow kQuickTools[] = {
    {cmd::ToolsLowercase, id::kToolLowerCase}, {cmd::ToolsUppercase, id::kToolUpperCase},
    {cmd::ToolsStrip, id::kToolRemoveTags},    {cmd::ToolsTemplate, id::kToolTemplate},
    {cmd::ToolsQuote, id::kToolQuoteValues},
};

QString q(const char16_t *text) { return QString::fromUtf16(text); }

// A missing engine function and a null text both give an empty string, so the end of the list has
// to be tested with engineHasProfile.
QString engineProfileText(int32_t configuration, int32_t what, int index)
{
    const char16_t *text = pyx.PYXGetString2W ? pyx.PYXGetString2W(configuration, what, index) : nullptr;
    return text ? QString::fromUtf16(text) : QString();
}

// The list ends at the first index for which the engine returns null. A profile with an empty name
// still counts.
bool engineHasProfile(int32_t configuration, int index)
{
    return pyx.PYXGetString2W && pyx.PYXGetString2W(configuration, id::kCfgTidyProfileName, index);
}

} // namespace

ToolCommands::ToolCommands(TPYXQEForm &form) : QObject(&form), m_form(form) {}

ToolCommands::~ToolCommands() = default;

bool ToolCommands::ready() const { return m_form.running() && prg->vol->mainWindowReady; }

void ToolCommands::bind()
{
    std::vector<CommandBinding> bindings;
    for (const QuickToolRow &row : kQuickTools)
        bindings.push_back({row.command, [this, kind = row.kind] { runQuickTool(kind); }});
    CommandRegistry &commands = m_form.commands();
    // The action is looked up now and captured as the sender, since ToolsTidyClick chooses the
    // dialog by comparing pointers.
    for (const char *name : {cmd::ToolsTidy, cmd::ToolsTidyNoDialog, cmd::TidyBtn})
        bindings.push_back({name, [this, a = commands.action(name)] { ToolsTidyClick(a); }});
    bindings.push_back({cmd::TidyHelpBtn, [this] { TidyHelpBtnClick(); }});
    bindings.push_back({cmd::ToolsConvert, [this] { ToolsConvertClick(); }});
    bindings.push_back({cmd::ReloadTidyProfiles, [this] { ReloadTidyProfilesClick(); }});
    bindings.push_back({cmd::EditWithUltraEdit, [this] { m_form.externalPrograms().EditWithUltraEditClick(); }});
    bindings.push_back({cmd::ValidateStyleSheetwithTopStyle1,
                        [this] { m_form.externalPrograms().ValidateStyleSheetwithTopStyle1Click(); }});
    commands.bind(bindings);
    commands.action(cmd::ReloadTidyProfiles)->setStatusTip(q(kReloadHint));
    commands.action(cmd::EditWithUltraEdit)->setStatusTip(q(ExternalPrograms::kUltraEditHint));
    commands.action(cmd::ValidateStyleSheetwithTopStyle1)->setStatusTip(q(ExternalPrograms::kTopStyleHint));
    // Tools1Popup changes only the enabled state of this item, not its visibility.
    commands.action(cmd::ValidateStyleSheetwithTopStyle1)->setVisible(false);
    QMenu *tools = commands.lazyMenu(cmd::Tools1);
    // The separator is kept so that Tools1Popup can show or hide it together with the UltraEdit
    // item. It must exist before that first lookup runs.
    commands.whenFilled(cmd::Tools1, [this, &commands](QMenu *menu) {
        m_ultraEditSeparator = menu->insertSeparator(commands.action(cmd::EditWithUltraEdit));
    });
    connect(tools, &QMenu::aboutToShow, this, [this] { Tools1Popup(); });
    connect(commands.lazyMenu(cmd::ToolsTidyProfilesSubmenu), &QMenu::aboutToShow, this,
            [this] { ToolsTidyProfilesSubmenuPopup(); });
    buildTidyDropDown();
}

void ToolCommands::buildTidyDropDown()
{
    CommandRegistry &commands = m_form.commands();
    m_dropDown = new QMenu(&m_form);
    m_dropDown->setObjectName(u"TidyBtnMenu"_qs);
    // The drop-down's own items carry the commands' captions without keys,
    // which stay with the Tools menu's items.
    m_tidyWithDialog = m_dropDown->addAction(commands.action(cmd::ToolsTidy)->text());
    m_tidyWithDialog->setObjectName(u"TidyWithDialogBtn"_qs);
    m_tidyNoDialog = m_dropDown->addAction(commands.action(cmd::ToolsTidyNoDialog)->text());
    m_tidyNoDialog->setObjectName(u"TidyNoDialogBtn"_qs);
    connect(m_tidyWithDialog, &QAction::triggered, this, [this] { ToolsTidyClick(m_tidyWithDialog); });
    connect(m_tidyNoDialog, &QAction::triggered, this, [this] { ToolsTidyClick(m_tidyNoDialog); });
    m_dropDown->addSeparator();
    // The fixed end of the profile area: rebuildProfileMenus inserts everything before this
    // separator. Until then it directly follows the one above, and QMenu shows adjacent separators
    // as one.
    m_tidyToolbarSeparator = m_dropDown->addSeparator();
    m_tidyToolbarSeparator->setObjectName(u"TidyToolbarSeparator"_qs);
    m_dropDown->addAction(commands.action(cmd::TidyHelpBtn));
    connect(m_dropDown, &QMenu::aboutToShow, this, [this] { ToolsTidyProfilesSubmenuPopup(); });
    QAction *button = commands.action(cmd::TidyBtn);
    button->setMenu(m_dropDown);
    // widgetForAction gives null for a bar without the Tidy button, so the toolbars must be filled
    // before this runs. In this popup mode a click on the button runs Tidy and only its arrow
    // opens the menu.
    for (QToolBar *bar : m_form.findChildren<QToolBar *>()) {
        if (auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(button)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void ToolCommands::runQuickTool(int32_t kind)
{
    if (!m_form.running())
        return;
    runToolJob(&m_form, kind, toolopt::kReplaceDocument);
    m_form.refreshCaption(0);
}

void ToolCommands::ToolsTidyClick(QObject *sender)
{
    if (!ready())
        return;
    // The no-dialog command exists twice, as the drop-down's own item and as the menu's action. A
    // null sender and the toolbar button both get the dialog.
    const bool noDialog = sender && (sender == m_tidyNoDialog ||
                                     sender == m_form.commands().action(cmd::ToolsTidyNoDialog));
    runToolJob(&m_form, noDialog ? id::kToolTidy : id::kToolTidyDialog, toolopt::kReplaceDocument);
    m_form.refreshCaption(0);
}

void ToolCommands::TidyHelpBtnClick()
{
    if (m_form.running() && pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(m_form.mainWindowHandle(), id::kHelpTopic, kTidyHelpTopic, 0);
}

void ToolCommands::ToolsConvertClick()
{
    if (!ready())
        return;
    interfaceclass &ifc = *prg->ifc;
    FileChooserRequest request;
    request.title = q(kConvertTitle);
    const QString last = prg->tools->lastToolFile.toQString();
    // For "/srv/web/a.html" the last slash is at 8, so the folder is "/srv/web". Without a slash
    // the index is -1 and the folder stays empty.
    const qsizetype slash = last.lastIndexOf(u'/');
    request.folder = slash < 0 ? QString() : last.left(slash);
    request.fileName = last;
    request.filterText = ifc.dialogFilterText.toQString();
    // The filter index passed on is at least 1, so a stored 0 becomes 1.
    request.filterIndex = std::max(1, m_form.openDialogFilterIndex);
    request.single = true;
    const FileChoice choice = chooseFilesToOpen(&m_form, request);
    // Cancelling leaves the stored path and the filter index as they were.
    if (!choice.accepted || choice.files.isEmpty())
        return;
    // The job receives only the kPathToValidate option, not the path itself, so the path must be
    // stored before runToolJob is called.
    pathToValidate() = choice.files.first();
    m_form.openDialogFilterIndex = choice.filterIndex;
    runToolJob(&m_form, id::kToolConvert, toolopt::kPathToValidate);
}

// ---- HTML Tidy profiles ----

bool ToolCommands::profilesMatchEngine(int32_t configuration) const
{
    // No cache counts as a difference even if the engine has no profiles, so the first popup and
    // the first one after a reload rebuild the menus.
    if (!m_profiles)
        return false;
    // Both lists are walked in step and must end together. With three cached names and four in the
    // engine, index 3 has no cached entry but an engine one, and the result is false.
    for (int j = 0;; ++j) {
        const StringArrayStoreObject *cached = m_profiles->item(j);
        const bool engine = engineHasProfile(configuration, j);
        if (!cached && !engine)
            return true;
        if (!cached || !engine)
            return false;
        // Names are compared by position, so a changed order also counts as a difference. Hints
        // are not compared.
        if (cached->toQString() != engineProfileText(configuration, id::kCfgTidyProfileName, j))
            return false;
    }
}

// Reads the caption from m_profiles, so the cache must be filled before the items are made.
QAction *ToolCommands::profileItem(QMenu *owner, int index, const QString &hint)
{
    auto *item = new QAction(m_profiles->item(index)->toQString(), owner);
    item->setCheckable(true);
    item->setProperty(kProfileIndex, index);
    item->setStatusTip(hint);
    connect(item, &QAction::triggered, this, [this, item] { TidyProfileItemClick(item); });
    return item;
}

void ToolCommands::rebuildProfileMenus(int32_t configuration)
{
    if (!m_profiles)
        m_profiles = std::make_unique<StringArrayStoreW>();
    m_profiles->clear();
    for (int i = 0; engineHasProfile(configuration, i); ++i) {
        const std::u16string name = engineProfileText(configuration, id::kCfgTidyProfileName, i).toStdU16String();
        // An entry's cache index must equal its engine index, because the hints are fetched by the
        // same number. Names are therefore appended in order and empty ones kept.
        m_profiles->addStringEx2(name.c_str(), nullptr,
                                 StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum |
                                     StringArrayStoreW::kAcceptEmpty);
    }
    const QString prefix = q(kProfileHintPrefix);
    // The drop-down also holds fixed items and cannot simply be cleared. Profile items are
    // recognised by the hint prefix, which must therefore start each of their status tips, the
    // others by the marker tag. actions() returns a copy, so removing inside the loop does not
    // disturb it.
    for (QAction *a : m_dropDown->actions()) {
        if (a->statusTip().startsWith(prefix) || a->property(kTag).toInt() == kMarkerTag) {
            m_dropDown->removeAction(a);
            a->deleteLater();
        }
    }
    QMenu *submenu = m_form.commands().menu(cmd::ToolsTidyProfilesSubmenu);
    // Clearing also takes out the shared Reload Profiles action, which is added again below.
    submenu->clear();
    // An exclusive group allows one checked action, and the current profile has to be checked in
    // both menus, hence one group for each.
    auto *menuGroup = new QActionGroup(submenu);
    auto *dropGroup = new QActionGroup(m_dropDown);
    for (int k = 0; k < m_profiles->count(); ++k) {
        const QString hint = engineProfileText(configuration, id::kCfgTidyProfileHint, k);
        const QString text = prefix + (hint.isEmpty() ? q(kNoProfileHint) : hint);
        submenu->addAction(menuGroup->addAction(profileItem(submenu, k, text)));
        // Inserting before the same separator keeps the order. Profiles A and B end up as A, B,
        // separator, Reload Profiles, then the fixed separator and the help item.
        m_dropDown->insertAction(m_tidyToolbarSeparator, dropGroup->addAction(profileItem(m_dropDown, k, text)));
    }
    submenu->addSeparator();
    QAction *marked = m_dropDown->insertSeparator(m_tidyToolbarSeparator);
    marked->setProperty(kTag, kMarkerTag);
    QAction *reload = m_form.commands().action(cmd::ReloadTidyProfiles);
    submenu->addAction(reload);
    // The drop-down gets its own reload item because tagged items are deleted at the next rebuild,
    // which must not happen to the shared command action.
    auto *dropReload = new QAction(q(kReloadCaption), m_dropDown);
    dropReload->setStatusTip(q(kReloadHint));
    dropReload->setProperty(kTag, kMarkerTag);
    connect(dropReload, &QAction::triggered, this, [this] { ReloadTidyProfilesClick(); });
    m_dropDown->insertAction(m_tidyToolbarSeparator, dropReload);
}

void ToolCommands::ToolsTidyProfilesSubmenuPopup()
{
    if (!m_form.running())
        return;
    const int32_t configuration = currentEngineConfiguration();
    if (!profilesMatchEngine(configuration))
        rebuildProfileMenus(configuration);
    // Runs even when nothing was rebuilt, so the check marks follow the engine's current profile
    // at each opening.
    checkCurrentTidyProfile();
}

void ToolCommands::checkCurrentTidyProfile()
{
    const int32_t configuration = currentEngineConfiguration();
    const char16_t *current = pyx.PYXGetStringW ? pyx.PYXGetStringW(configuration, id::kCfgTidyProfile) : nullptr;
    const QString name = current ? QString::fromUtf16(current) : QString();
    for (QMenu *menu : {m_form.commands().menu(cmd::ToolsTidyProfilesSubmenu), m_dropDown}) {
        for (QAction *a : menu->actions()) {
            // The test is isValid() because index 0 is a real profile. Without a current name, no
            // item is checked.
            if (a->property(kProfileIndex).isValid())
                a->setChecked(current && a->text() == name);
        }
    }
}

void ToolCommands::TidyProfileItemClick(QAction *item)
{
    if (!item || !item->property(kProfileIndex).isValid() || !pyx.PYXSetStringW)
        return;
    const int index = item->property(kProfileIndex).toInt();
    const StringArrayStoreObject *name = m_profiles ? m_profiles->item(index) : nullptr;
    // The copy keeps the characters alive during the engine call. If the cache has no entry for
    // the index, null is passed instead of a name.
    const std::u16string text = name ? name->toQString().toStdU16String() : std::u16string();
    pyx.PYXSetStringW(currentEngineConfiguration(), id::kCfgTidyProfile, name ? text.c_str() : nullptr);
}

void ToolCommands::ReloadTidyProfilesClick()
{
    if (pyx.PYXHTMLConfiguration)
        pyx.PYXHTMLConfiguration(m_form.mainWindowHandle(), currentEngineConfiguration(),
                                 id::kCfgReloadTidyProfiles);
    // Dropping the cache makes the next popup rebuild both menus. Until then the old items stay in
    // place.
    m_profiles.reset();
}

// ---- the Tools menu ----

void ToolCommands::Tools1Popup()
{
    if (!m_form.running())
        return;
    QsciScintilla *view = m_form.currentEditView();
    if (!view)
        return;
    CommandRegistry &commands = m_form.commands();
    // Only this bit is tested and set, so flags of 3 become 7. It comes after the view check, so
    // opening the menu without a view does not use up the single lookup.
    if (!(m_form.onceFlags & kOnceToolsMenu)) {
        m_form.onceFlags |= kOnceToolsMenu;
        ExternalPrograms &external = m_form.externalPrograms();
        external.findUltraEdit();
        const bool found = !external.ultraEditPath().isEmpty();
        commands.action(cmd::EditWithUltraEdit)->setVisible(found);
        m_ultraEditSeparator->setVisible(found);
    }
    EditDocument *doc = EditDocument::ofView(view);
    // A missing document counts as blank, which also keeps isReadOnly() from being called on null.
    const bool blank = !doc || linesAreBlank(doc);
    const bool writable = !blank && !doc->isReadOnly();
    commands.setEnabled(cmd::ToolsSpellCheck, writable);
    // These need text but do not require a writable document, unlike the tools below.
    for (const char *name : {cmd::EditWithUltraEdit, cmd::ValidateStyleSheetwithTopStyle1,
                             cmd::ToolsValidateWithBatchWizard})
        commands.setEnabled(name, !blank);
    for (const char *name : {cmd::ToolsTidy, cmd::ToolsTidyNoDialog})
        commands.setEnabled(name, writable);
    for (const QuickToolRow &row : kQuickTools)
        commands.setEnabled(row.command, writable);
    // Converting works on a file the user picks, so the state of the current document does not
    // matter.
    commands.setEnabled(cmd::ToolsConvert, true);
}
