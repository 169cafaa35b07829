/*
 * ViewSettings: the one place that turns the interface flag words into the
 * main window: which panels, toolbars and bars are shown, split views, full
 * screen, the editor views' behaviour, and the settings groups that
 * updateInterface re-applies. Every View command flips a bit and calls
 * applyViewSettings or updateInterface; the menus' check marks are read
 * from the same bits when they open.
 */
#pragma once

#include <QFont>
#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>

class QDockWidget;
class QTabWidget;
class QToolBar;
class QWidget;
class TPYXQEForm;

class ViewSettings : public QObject {
public:
    // The results window's font on its page control and tab bar, by the
    // interface settings; returns it. Given to the page control before its
    // pages are made, their views take it as they are made, and the later
    // application changes nothing (a font given afterwards is carried
    // through every view of every page).
    static QFont applyResultsPageFont(QTabWidget *pages);

    // Flags of applyViewSettings.
    static constexpr uint32_t kKeepWindowRect = 0x1;
    static constexpr uint32_t kFullUpdateAfter = 0x2;
    static constexpr uint32_t kEditorViewsOnly = 0x4;
    static constexpr uint32_t kKeepScheme = 0x10;

    // Groups of updateInterface.
    static constexpr uint32_t kAllGroups = 0x1;
    static constexpr uint32_t kRightMarginColumn = 0x2;
    static constexpr uint32_t kParseLimit = 0x4;
    static constexpr uint32_t kLooks = 0x8;
    static constexpr uint32_t kOpenDocumentsCaption = 0x10;
    static constexpr uint32_t kValidateMenu = 0x20;
    static constexpr uint32_t kLineHighlighting = 0x80;
    static constexpr uint32_t kBrowserOptions = 0x100;
    static constexpr uint32_t kTemplateMenu = 0x2000;
    static constexpr uint32_t kRememberRect = 0x800;
    static constexpr uint32_t kResultsTabs = 0x10000;
    static constexpr uint32_t kBoldItalicKeys = 0x40000;
    static constexpr uint32_t kMenus = 0x80000;
    static constexpr uint32_t kTabControlLook = 0x100000;
    static constexpr uint32_t kResultsFont = 0x200000;
    static constexpr uint32_t kToolbarLock = 0x400000;
    static constexpr uint32_t kLinksColumns = 0x800000;
    static constexpr uint32_t kLiveSpelling = 0x1000000;
    static constexpr uint32_t kRepaintEditors = 0x4000000;
    static constexpr uint32_t kUnlockDocks = 0x8000000;
    static constexpr uint32_t kClipboardWatch = 0x10000000;
    // What kAllGroups stands for.
    static constexpr uint32_t kAllGroupBits = 0x13FF9FCE;

    static constexpr int kMinResultsHeight = 150;
    static constexpr int kMinPanelSize = 100;
    // Below this a file pane cuts its names and its filter.
    static constexpr int kMinFilePaneWidth = 200;
    static constexpr const char16_t *kResultsTabTipCommand = u"-IFACETIPFLAGRESULTSMESSAGETAB";
    static constexpr const char16_t *kWordWrapTooStatus = u"Turning on word wrap too.";

    explicit ViewSettings(TPYXQEForm &form);

    // Applies the whole view state (flags above). Does nothing while shutting
    // down or while it runs already.
    void applyViewSettings(uint32_t flags);
    // Re-applies the chosen groups; 2 while shutting down, else 0.
    int updateInterface(uint32_t flags);
    void updateViewButtons();
    void updateBrowserViewButtons();
    void applySplitView();
    // show 1 shows, 0 hides, -1 keeps the present state; 0.
    int showResultsWindow(int show, bool force);
    void applyStructurePanel();
    void applyOpenDocumentsPanel();
    void rememberWindowRect();
    // On when the editor option is on, unless the results window is hidden
    // and the option ties the highlighting to it.
    void evaluateMessageLineHighlighting();
    // The results splitter was moved: the height within its bounds.
    void resultsSplitterMoved();

    // The view-apply flag: set once the window is built, clear while
    // applyViewSettings runs.
    bool viewApplyEnabled = false;
    // 0 normal, 1 full screen; the window state before full screen.
    int fullScreenState = 0;
    Qt::WindowStates savedWindowState;
    QRect rememberedRect;
    bool rectTaken = false;

    // Connects the View commands, the menus' check marks, the panels' close
    // buttons, the docks' pop-up menu and the splitters.
    void bindCommands();

    // Groups that other parts of the window fill in (empty: nothing to do):
    // the web browser panel's options and Browser tab, the template menu,
    // live spelling.
    std::function<void()> applyBrowserOptions;
    // Shows or hides the web browser panel by its bit (applyViewSettings'
    // flags passed on).
    std::function<void(uint32_t flags)> placeWebBrowser;
    std::function<void()> buildTemplateMenu;
    std::function<void()> applyLiveSpelling;

protected:
    // A panel closed on its own button (the locked Message Window refuses).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool shuttingDown() const;
    bool ready() const;
    // The results window height within 150 and 85% of the editors-and-results
    // area.
    int boundedResultsHeight(int height) const;
    void setResultsHeight(int height);
    void applyEditorViews();
    void applyFullScreen();
    void applyNormalView();
    void applyPanel(const char16_t *name, uint32_t bit);
    void applyResultsFont();
    void applyLinksColumns();
    void applyLooks();
    void applyMenus();
    void applyBoldItalicKeys();
    void checkMenuMarks(const char *menu);
    // A panel closed on its own button: its bit follows and the view state
    // is applied.
    void watchPanelClose(QDockWidget *dock, uint32_t bit);
    QToolBar *toolbar(const char16_t *name) const;
    QDockWidget *dock(const char16_t *name) const;

    TPYXQEForm &m_form;
};
