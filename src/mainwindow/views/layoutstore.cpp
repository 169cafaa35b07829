/*
 * Limits where panels and toolbars may dock, sizes a panel when it arrives on a dock, and keeps
 * the window layout in the registry. The form calls setupDocks first, then unlocks the bars, then
 * loads the stored layout. loadToolbarPositions raises the form's loadingLayout property around
 * restoreState, and the handler connected in setupDocks reads it, so restored panels keep their
 * stored sizes. Splitter positions take another path: they go as percentages into the interface
 * settings whenever a splitter moves.
 */
#include "mainwindow/views/layoutstore.h"

#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"
#include "platform/registry.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

using qx::platform::Registry;
using qx::platform::RegistryRoot;

namespace {

// Where each bar and panel may dock.
struct DockRule {
    const char16_t *name;
    Qt::DockWidgetAreas areas;
};
// The shell panes stay at the sides; the Message Window stays beside the
// results; everything else may go anywhere in the main window.
constexpr DockRule kPanelRules[] = {
    {u"Shell1DockablePanelSPX", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea},
    {u"Shell2DockablePanelSPX", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea},
    {u"OpenDockablePanelSPX", Qt::AllDockWidgetAreas},
    {u"StructureDockablePanelSPX", Qt::AllDockWidgetAreas},
    {u"WebBrowserPanelSPX", Qt::AllDockWidgetAreas},
    {u"MessagePanelSPX", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea},
};

// A bar that is not lockable is fixed for good: setupDocks makes it immovable and setDockDragLock
// passes over it.
struct BarRule {
    const char16_t *name;
    Qt::ToolBarAreas areas;
    bool lockable;
};
// The menu-bar dock is the top; the editor toolbar's own dock the left.
constexpr BarRule kBarRules[] = {
    {u"MainToolbarSPX", Qt::TopToolBarArea, true},
    {u"FileToolbarSPX", Qt::TopToolBarArea, true},
    {u"EditorToolbarSPX", Qt::TopToolBarArea | Qt::LeftToolBarArea, true},
    {u"ResultsLinksToolbar", Qt::LeftToolBarArea, false},
};

// Shares are percentages of the reference size; the two limits below them are lengths that still
// go through scaleByScreenDPI.
constexpr int kBrowserShare = 50;
constexpr int kMessageShare = 15;
constexpr int kOtherShare = 25;
constexpr int kLeastDocked = 100;
constexpr int kLeastRoomForLeast = 200;

// The Message Window's own main window (the results window's docks).
QMainWindow *resultsWindowOf(TPYXQEForm &form)
{
    return form.namedChild<QMainWindow *>(u"ResultsDockWindow"_qs);
}

QString interfaceKey() { return QString::fromUtf16(LayoutStore::kInterfaceKey); }

} // namespace

// A dock of the results window is tested first and takes 25 percent of that panel's width,
// whatever the other arguments say. Elsewhere the share is taken from the editors' width at a side
// and from their height at top or bottom. With editors of 1200 by 800 the browser gets 600 at a
// side and 400 at the bottom.
int LayoutStore::defaultDockedSize(const QString &panel, bool sideways, bool resultsDock, QSize editors, QSize results)
{
    if (resultsDock)
        return results.width() * kOtherShare / 100;
    int share = kOtherShare;
    if (panel == u"WebBrowserPanelSPX"_qs)
        share = kBrowserShare;
    else if (panel == u"MessagePanelSPX"_qs && !sideways)
        share = kMessageShare;
    if (sideways)
        return editors.width() * share / 100;
    // The minimum applies to heights only, and only where there is room for it. Unscaled, a height
    // of 300 gives 75, which is raised to 100; a height of 180 gives 45 and stays so, because 100
    // would take over half of it.
    const int height = editors.height();
    const int size = height * share / 100;
    if (size < scaleByScreenDPI(kLeastDocked) && height >= scaleByScreenDPI(kLeastRoomForLeast))
        return scaleByScreenDPI(kLeastDocked);
    return size;
}

// Needs prg->ifc to exist already, and to outlive the splitters, because the addresses of its two
// split fields are handed out at the end. A panel or bar that is not found is skipped.
void LayoutStore::setupDocks()
{
    for (const DockRule &rule : kPanelRules) {
        auto *panel = m_form.namedChild<QDockWidget *>(QString::fromUtf16(rule.name));
        if (!panel)
            continue;
        panel->setAllowedAreas(rule.areas);
        // The parent found now is remembered for later arrivals: it tells the results window from
        // the main window, and resizeDocks has to be called on the window that holds the dock.
        auto *owner = qobject_cast<QMainWindow *>(panel->parentWidget());
        // The handler captures the form and not this object, because setupViews uses a local
        // LayoutStore that is gone by the time a panel is dragged.
        TPYXQEForm *form = &m_form;
        QObject::connect(panel, &QDockWidget::dockLocationChanged, panel, [form, panel, owner](Qt::DockWidgetArea area) {
            // Arrivals during construction or a layout load keep their size.
            if (area == Qt::NoDockWidgetArea || !owner || !prg || !prg->vol || !prg->vol->mainWindowReady ||
                form->property("loadingLayout").toBool())
                return;
            const bool sideways = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
            QWidget *editors = form->namedChild<QWidget *>(u"EditorsAndWBPanel"_qs);
            const int size = defaultDockedSize(panel->objectName(), sideways, owner != form,
                                               editors ? editors->size() : QSize(),
                                               form->ResultsPanel ? form->ResultsPanel->size() : QSize());
            // Horizontal makes resizeDocks read the size as a width, Vertical as a height,
            // matching what defaultDockedSize worked out.
            owner->resizeDocks({panel}, {size}, sideways ? Qt::Horizontal : Qt::Vertical);
        });
    }
    for (const BarRule &rule : kBarRules) {
        if (auto *bar = m_form.namedChild<QToolBar *>(QString::fromUtf16(rule.name))) {
            bar->setAllowedAreas(rule.areas);
            if (!rule.lockable)
                bar->setMovable(false);
        }
    }
    if (auto *pad = resultsTabView(m_form, u"LMDScratchPad2Edit", TabViewLookup::IfBuilt))
        pad->setMinimumWidth(scaleByScreenDPI(kMinScratchPadWidth));
    storeSplitPercent(m_form.namedChild<QSplitter *>(u"LMDEditsSplitter"_qs), &prg->ifc->editorSplitPercent);
    storeSplitPercent(qobject_cast<QSplitter *>(resultsTabView(m_form, u"StructureSplitter", TabViewLookup::IfBuilt)),
                      &prg->ifc->structureSplit);
}

// The pointer is kept for the splitter's lifetime, so value must live at least as long. Sizes of
// 300 and 500 store 300 * 100 / 800 = 37; a total of 0 leaves the old value alone.
void LayoutStore::storeSplitPercent(QSplitter *splitter, int32_t *value)
{
    if (!splitter)
        return;
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter, value] {
        // Positions set while the window is built are not written back.
        if (!prg || !prg->vol || !prg->vol->mainWindowReady)
            return;
        const QList<int> sizes = splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            *value = sizes.value(0) * 100 / total;
    });
}

void LayoutStore::setDockDragLock(bool unlock)
{
    // Without settings the bars count as unlocked.
    const bool locked = prg && prg->ifc && (prg->ifc->flags4 & viewflags::kToolbarsLocked) && !unlock;
    for (const BarRule &rule : kBarRules) {
        if (!rule.lockable)
            continue;
        if (auto *bar = m_form.namedChild<QToolBar *>(QString::fromUtf16(rule.name)))
            bar->setMovable(!locked);
    }
}

bool LayoutStore::loadToolbarPositions(uint32_t flags)
{
    m_form.views().updateInterface(ViewSettings::kToolbarLock | ViewSettings::kUnlockDocks);
    bool applied = false;
    Registry registry(RegistryRoot::CurrentUser);
    if (registry.openKeyReadOnly(interfaceKey())) {
        m_form.setProperty("loadingLayout", true);
        // restoreState checks the whole state first and changes nothing when
        // it is damaged or of another version.
        if (const auto main = registry.readBinary(QString::fromUtf16(kMainLayoutValue)))
            applied = m_form.restoreState(*main, kLayoutVersion);
        // The results window's state is restored separately and does not affect the return value,
        // which speaks for the main window alone.
        QMainWindow *results = resultsWindowOf(m_form);
        if (const auto inner = registry.readBinary(QString::fromUtf16(kResultsLayoutValue)); inner && results)
            results->restoreState(*inner, kLayoutVersion);
        m_form.setProperty("loadingLayout", false);
        registry.closeKey();
    }
    if (!(flags & 1))
        m_form.views().updateInterface(ViewSettings::kToolbarLock);
    return applied;
}

bool LayoutStore::saveToolbarPositions(uint32_t flags)
{
    setDockDragLock(true);
    Registry registry(RegistryRoot::CurrentUser);
    bool written = registry.openKey(interfaceKey(), true) &&
                   registry.writeBinary(QString::fromUtf16(kMainLayoutValue), m_form.saveState(kLayoutVersion));
    // Tried only after the main layout was written; without a results window the main layout alone
    // decides.
    if (QMainWindow *results = resultsWindowOf(m_form); written && results)
        written = registry.writeBinary(QString::fromUtf16(kResultsLayoutValue), results->saveState(kLayoutVersion));
    // closeKey stands first so that it runs even after a failed write, and its own failure also
    // makes the result false.
    written = registry.closeKey() && written;
    if (!(flags & 1))
        setDockDragLock(false);
    return written;
}
