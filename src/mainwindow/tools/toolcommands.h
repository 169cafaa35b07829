/*
 * The Tools menu's engine tools: the quick tools (tag case, removing tags,
 * the template, quoting attribute values), HTML Tidy with or without the
 * engine's dialog under a chosen profile, and converting a file on disk.
 * Each command names the tool and hands it to the document tool job, which
 * replaces the document with the engine's output and reports in the status
 * bar. Also the HTML Tidy profile menus (the Tools submenu and the Main
 * toolbar's drop-down) and the enabling of the Tools menu's items.
 */
#pragma once

#include "support/stringarraystorew.h"

#include <QObject>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class TPYXQEForm;

class ToolCommands : public QObject {
public:
    // The tag of the drop-down's separator and "Reload Profiles" item that
    // the profile popup inserts, so that the next rebuild finds them.
    static constexpr int kMarkerTag = 0x77CE7FAC;
    static constexpr const char16_t *kProfileHintPrefix = u"Profile hint: ";

    explicit ToolCommands(TPYXQEForm &form);
    ~ToolCommands() override;

    // Binds the commands, builds the toolbar's Tidy drop-down and connects
    // the popups.
    void bind();

    // A quick tool (kinds 1, 2, 3, 4, 11) on the current document, then the
    // caption.
    void runQuickTool(int32_t kind);
    // HTML Tidy once the program is ready: without the dialog for the
    // "no dialog" items, with it for every other sender.
    void ToolsTidyClick(QObject *sender);
    void TidyHelpBtnClick();
    // Asks for a file and converts it on disk by the tool options.
    void ToolsConvertClick();

    // Rebuilds both profile menus when the engine's list changed, then marks
    // the current profile.
    void ToolsTidyProfilesSubmenuPopup();
    void checkCurrentTidyProfile();
    void TidyProfileItemClick(QAction *item);
    void ReloadTidyProfilesClick();

    // Each time the Tools menu opens: the enabled items (and, the first
    // time, whether UltraEdit/UEStudio is offered).
    void Tools1Popup();

    // The Main toolbar's Tidy drop-down.
    QMenu *tidyDropDown() const { return m_dropDown; }
    QAction *tidyToolbarSeparator() const { return m_tidyToolbarSeparator; }
    // The profile names last read from the engine (null before the first
    // popup and after Reload Profiles).
    const StringArrayStoreW *profileCache() const { return m_profiles.get(); }

private:
    bool ready() const;
    // True when the cache and the engine's list hold the same names.
    bool profilesMatchEngine(int32_t configuration) const;
    void rebuildProfileMenus(int32_t configuration);
    QAction *profileItem(QMenu *owner, int index, const QString &hint);
    void buildTidyDropDown();

    TPYXQEForm &m_form;
    std::unique_ptr<StringArrayStoreW> m_profiles;
    QMenu *m_dropDown = nullptr;
    QAction *m_tidyWithDialog = nullptr;
    QAction *m_tidyNoDialog = nullptr;
    QAction *m_tidyToolbarSeparator = nullptr;
    QAction *m_ultraEditSeparator = nullptr;
};
