/*
 * InserterToolbars: the five inserters' items and toolbars. An inserter's
 * toolbar is built the first time it is wanted (its configuration file
 * read, its drop-down menus made from the items), shown while its bit is
 * set in the visible-inserters word (TextInserterFlags) and hidden
 * otherwise; a reload reads the file again and rebuilds the menus. The
 * records themselves (file, caption, toolbar name, id bit) are the run-time
 * state's inserterclass array; this class adds what the window needs.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "tools/ticlass.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QToolBar>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ErrorStoreW;
class QAction;
class QMainWindow;
class QMenu;
class inserterclass;

class InserterToolbars : public QObject {
public:
    // What the toolbars need of the main window.
    struct Host {
        QMainWindow *window = nullptr;
        // The icon of the command an item's image borrows (null icon: none).
        std::function<QIcon(int32_t image)> imageOf;
        // An item's menu entry was chosen.
        std::function<void(QAction *entry)> itemChosen;
        // The user closed the toolbar of inserter index.
        std::function<void(int index)> closedByUser;
        // The saved toolbar layout: load (after building one), save (before
        // destroying one).
        std::function<void()> loadLayout;
        std::function<void()> saveLayout;
        // The view toolbar buttons follow the visible-inserters word.
        std::function<void()> refreshViewButtons;
    };

    // updateInserters flags (toolbar part).
    static constexpr uint32_t kShowWanted = 0x2;
    static constexpr uint32_t kSkipSteps = 0x8;
    static constexpr uint32_t kHideAll = 0x10;
    static constexpr uint32_t kNoLayoutLoad = 0x20;
    // update2 flags.
    static constexpr uint32_t kShow = 0x1;
    static constexpr uint32_t kDestroy = 0x4;
    static constexpr uint32_t kHide = 0x10;
    // All five id bits.
    static constexpr uint32_t kAllInserters = 0x7003;

    static constexpr const char16_t *kLoadFailedTitle = u"PYX Quillox: Failed to Load Inserter Configuration";
    static constexpr const char16_t *kLoadFailedInstruction = u"Error loading inserter configuration file.";

    InserterToolbars(Host host, PointerArrayManagerT<inserterclass> &records);
    ~InserterToolbars() override;

    // For every inserter in order: kShowWanted shows (building) or hides
    // each by its bit, kHideAll hides each; kNoLayoutLoad skips loading the
    // layout after a build. Nothing with kSkipSteps.
    void updateInserters(uint32_t flags);
    // One inserter: kShow (build when needed and show, or hide when its bit
    // is clear), kDestroy, kHide, in that order; kNoLayoutLoad as above.
    void update2(int index, uint32_t flags);
    // Reads the configuration again and rebuilds the toolbar; a file that
    // cannot be read leaves the toolbar and its menus as they were. A hidden
    // inserter's toolbar is destroyed, not rebuilt.
    void reload(int index);

    int count() const;
    // The index of the first inserter with that id, -1 when none.
    int findInserterById(uint32_t id) const;
    inserterclass *record(int index) const;
    QToolBar *toolbar(int index) const;
    PointerArrayManagerT<ticlass> *items(int index) const;
    // The item behind a menu entry; null for other actions.
    static ticlass *itemOf(const QAction *entry);
    // The index of the inserter whose visible toolbar holds the entry, -1
    // when none does.
    int visibleInserterOf(const QAction *entry) const;
    // A highlighted entry shows its item's hint as the toolbar's caption;
    // leaving it puts the inserter's caption back.
    void inserterItemSelect(QAction *entry, bool selecting);
    // The visible-inserters word.
    static uint32_t visibleWord();
    static void setVisibleWord(uint32_t word);

    // Fills a toolbar with drop-down menus made from the items; each menu's
    // entries and submenus are made when one of them first opens. The items
    // must live as long as the menus. Raises JyxException for a missing
    // toolbar or item array.
    static void ConstructMenu2(QToolBar *toolbar, PointerArrayManagerT<ticlass> *items,
                               const std::function<QIcon(int32_t)> &imageOf);

private:
    // Makes the toolbar's root menus and decorates them from the items; with
    // entries, also every entry and submenu below them.
    static void placeItems(QToolBar *toolbar, PointerArrayManagerT<ticlass> *items,
                           const std::function<QIcon(int32_t)> &imageOf, bool entries);
    // One reading of a configuration file.
    struct Reading {
        int result = 0;
        std::unique_ptr<PointerArrayManagerT<ticlass>> items;
        std::unique_ptr<ErrorStoreW> errors;
    };
    struct State {
        std::unique_ptr<PointerArrayManagerT<ticlass>> items;
        QPointer<QToolBar> toolbar;
    };
    // Reads the inserter's configuration file (the shipped default while the
    // user has no copy of it).
    static std::unique_ptr<Reading> read(const inserterclass &ins);
    // Whether a wanted inserter has no toolbar yet.
    bool anyToBuild() const;
    bool build(int index, uint32_t flags, std::unique_ptr<PointerArrayManagerT<ticlass>> readItems);
    // Whether a built inserter toolbar sits in the window's top area.
    bool insertersInTopArea() const;
    void reportLoadFailure(int index, const ErrorStoreW &errors);
    void connectEntries(int index);
    void destroyToolbar(int index);

    Host m_host;
    PointerArrayManagerT<inserterclass> &m_records;
    std::array<State, 5> m_states;
};
