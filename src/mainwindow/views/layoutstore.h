/*
 * LayoutStore: where the main window's toolbars and dockable panels may
 * dock and at what size they arrive, the toolbar lock, the splitters whose
 * positions are kept, and the saving and loading of the whole layout in the
 * interface settings' registry key. The layout is Qt's own window state
 * (main window and results window); a stored layout that is damaged or from
 * another version is ignored and the window keeps the layout it was built
 * with.
 */
#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

class QSplitter;
class TPYXQEForm;

class LayoutStore {
public:
    static constexpr const char16_t *kInterfaceKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
    static constexpr const char16_t *kMainLayoutValue = u"MainWindowLayout";
    static constexpr const char16_t *kResultsLayoutValue = u"ResultsWindowLayout";
    // Bumped whenever the set of bars and panels changes.
    static constexpr int kLayoutVersion = 1;
    static constexpr int kMinScratchPadWidth = 50;

    explicit LayoutStore(TPYXQEForm &form) : m_form(form) {}

    // Gives every bar and panel the docks it may use and the size it gets
    // when it arrives on one, and connects the splitters whose positions
    // are kept. Once, after the window is built.
    void setupDocks();
    // The menu-bar and editor toolbars may be dragged unless the toolbars are
    // locked and unlock is false.
    void setDockDragLock(bool unlock);
    // Applies the stored layout (unlocked around it); unless flag 1 locks the
    // docks again as the setting says. True when a stored layout was used.
    bool loadToolbarPositions(uint32_t flags);
    // Writes the layout; unless flag 1 locks the docks again. True when
    // written.
    bool saveToolbarPositions(uint32_t flags);

    // The size (width on a side, height on top or bottom) a panel gets when
    // it arrives on a dock: `editors` is the editors-and-browser panel,
    // `results` the results panel.
    static int defaultDockedSize(const QString &panel, bool sideways, bool resultsDock, QSize editors, QSize results);

    // The splitter's first part, in percent, is written to value when the
    // user moves it.
    static void storeSplitPercent(QSplitter *splitter, int32_t *value);

private:

    TPYXQEForm &m_form;
};
