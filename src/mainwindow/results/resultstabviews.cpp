/*
 * Builds the views of the late results tabs from one table, which maps a sheet to its view names
 * and a build function. A lookup by view name finds the row, builds the sheet's views if asked and
 * needed, then searches the sheet; a name outside the table is looked up on the form. Code that
 * must attach to a view before it exists leaves a hook on the sheet, which runs once, right after
 * the build. Whether a tab is built is not recorded anywhere: it is told by the row's `built` view
 * being there.
 */
#include "mainwindow/results/resultstabviews.h"

#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/layoutstore.h"
#include "mainwindow/views/viewlook.h"

#include <QLayout>
#include <QPointer>
#include <QSplitter>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

#include <initializer_list>

namespace {

constexpr const char16_t *kHookName = u"ResultsTabBuiltHook";

// Kept on the sheet until the views are built.
class BuiltHook : public QObject {
public:
    // The sheet is the parent, so buildIfNeeded can find the hook by name, and the hook goes with
    // a sheet whose tab was never built. The owner is only watched: once it is gone, run does
    // nothing.
    BuiltHook(QWidget *sheet, QObject *owner, std::function<void()> then)
        : QObject(sheet), m_owner(owner), m_then(std::move(then))
    {
        setObjectName(QString::fromUtf16(kHookName));
    }
    void run()
    {
        if (m_owner && m_then)
            m_then();
    }

private:
    QPointer<QObject> m_owner;
    std::function<void()> m_then;
};

void buildMessageList(QWidget *sheet, const char16_t *name)
{
    sheet->layout()->addWidget(newResultsListView(name));
}

void buildMessageTree(QWidget *sheet, const char16_t *name)
{
    sheet->layout()->addWidget(newResultsTreeView(name));
}

void buildStructureViews(QWidget *sheet, const char16_t *)
{
    auto *split = new QSplitter;
    split->setObjectName(u"StructureSplitter"_qs);
    QTreeView *list = newResultsListView(u"TagCountListView");
    auto *text = new QsciScintilla;
    text->setObjectName(u"LMDStructureEdit"_qs);
    split->addWidget(list);
    split->addWidget(text);
    sheet->layout()->addWidget(split);
    viewlook::setupEditView(text, viewlook::kRoleReadOnly);
    viewlook::applyEditViewLook(text, viewlook::kEditorLook);
    if (!prg || !prg->ifc)
        return;
    // The stored value is a percentage. 30 gives sizes 30 and 70, which QSplitter takes as
    // proportions of its real width.
    split->setSizes({prg->ifc->structureSplit, 100 - prg->ifc->structureSplit});
    LayoutStore::storeSplitPercent(split, &prg->ifc->structureSplit);
}

void buildStructurePanelView(QWidget *panel, const char16_t *)
{
    auto *text = new QsciScintilla;
    text->setObjectName(u"LMDStructureEdit2"_qs);
    panel->layout()->addWidget(text);
    viewlook::setupEditView(text, viewlook::kRoleReadOnly);
    viewlook::applyEditViewLook(text, viewlook::kEditorLook);
}

void buildScratchViews(QWidget *sheet, const char16_t *)
{
    auto *split = new QSplitter;
    split->setObjectName(u"ScratchSplitter"_qs);
    QsciScintilla *pads[2] = {};
    const char16_t *names[] = {u"LMDScratchPad1Edit", u"LMDScratchPad2Edit"};
    for (int i = 0; i < 2; ++i) {
        pads[i] = new QsciScintilla;
        pads[i]->setObjectName(QString::fromUtf16(names[i]));
        split->addWidget(pads[i]);
    }
    sheet->layout()->addWidget(split);
    pads[1]->setMinimumWidth(scaleByScreenDPI(LayoutStore::kMinScratchPadWidth));
    for (QsciScintilla *pad : pads)
        viewlook::applyEditViewLook(pad, viewlook::kEditorLook);
    if (prg && prg->ifc)
        split->setSizes({prg->ifc->scratchPadSplit, 100 - prg->ifc->scratchPadSplit});
}

struct LateTab {
    const char16_t *sheet;
    const char16_t *built; // the view that exists once the tab is built
    std::initializer_list<const char16_t *> views;
    // Builds the views; `built` names the view of a tab that has one only.
    void (*build)(QWidget *sheet, const char16_t *built);
};
// The `built` name must belong to a view that the row's build function really creates. Otherwise
// buildIfNeeded would never find it and would build the tab again at each call.
const LateTab kLateTabs[] = {
    {u"ErrorsSheet", u"ResultsErrorsListView", {u"ResultsErrorsListView"}, buildMessageList},
    {u"WarningsSheet", u"ResultsWarningsListView", {u"ResultsWarningsListView"}, buildMessageList},
    {u"LineSheet", u"ResultsLineListView", {u"ResultsLineListView"}, buildMessageList},
    {u"GroupedSheet", u"ResultsTreeViewNew", {u"ResultsTreeViewNew"}, buildMessageTree},
    {u"AccessibilitySheet", u"AccessibilityTreeView", {u"AccessibilityTreeView"}, buildMessageTree},
    {u"StylesSheet", u"StyleMessagesTreeView", {u"StyleMessagesTreeView"}, buildMessageTree},
    {u"StructureSheet", u"StructureSplitter", {u"StructureSplitter", u"TagCountListView", u"LMDStructureEdit"},
     buildStructureViews},
    {u"ScratchSheet", u"ScratchSplitter", {u"ScratchSplitter", u"LMDScratchPad1Edit", u"LMDScratchPad2Edit"},
     buildScratchViews},
    {u"StructureDockPanel", u"LMDStructureEdit2", {u"LMDStructureEdit2"}, buildStructurePanelView},
};

QWidget *childOf(QWidget *parent, const char16_t *name)
{
    return parent ? parent->findChild<QWidget *>(QString::fromUtf16(name)) : nullptr;
}

void buildIfNeeded(const LateTab &tab, QWidget *sheet)
{
    // The build functions add to the sheet's layout, so a sheet without one is left alone.
    if (!sheet || !sheet->layout() || childOf(sheet, tab.built))
        return;
    tab.build(sheet, tab.built);
    // Fetched after the build, so that each hook finds the finished views. Hooks are direct
    // children of the sheet, and there is no need to search inside the new views.
    const auto hooks = sheet->findChildren<QObject *>(QString::fromUtf16(kHookName), Qt::FindDirectChildrenOnly);
    for (QObject *hook : hooks) {
        if (auto *built = dynamic_cast<BuiltHook *>(hook)) {
            built->run();
            // A hook runs once. The loop walks a list fetched beforehand, so taking the hook off
            // the sheet here does not disturb it.
            delete built;
        }
    }
}

const LateTab *lateTabOf(QWidget *sheet)
{
    for (const LateTab &tab : kLateTabs) {
        if (sheet && sheet->objectName() == QStringView(tab.sheet))
            return &tab;
    }
    return nullptr;
}

} // namespace

QWidget *resultsTabView(TPYXQEForm &form, const char16_t *name, TabViewLookup how)
{
    const QStringView wanted(name);
    for (const LateTab &tab : kLateTabs) {
        bool ours = false;
        for (const char16_t *view : tab.views)
            ours = ours || wanted == QStringView(view);
        if (!ours)
            continue;
        auto *sheet = form.namedChild<QWidget *>(QString::fromUtf16(tab.sheet));
        // With IfBuilt nothing is made, and the search below gives null for a tab that is not
        // built yet.
        if (how == TabViewLookup::Build)
            buildIfNeeded(tab, sheet);
        return childOf(sheet, name);
    }
    return form.namedChild<QWidget *>(QString::fromUtf16(name));
}

void buildResultsTabViews(QWidget *sheet)
{
    if (const LateTab *tab = lateTabOf(sheet))
        buildIfNeeded(*tab, sheet);
}

void whenResultsTabBuilt(QWidget *sheet, QObject *owner, std::function<void()> then)
{
    const LateTab *tab = lateTabOf(sheet);
    // A sheet that has no row in the table, such as Main's or the Links tab's, counts as built,
    // and so does a null sheet: the callback runs at once.
    if (!tab || childOf(sheet, tab->built)) {
        then();
        return;
    }
    // Owned by the sheet; buildIfNeeded runs and deletes it.
    new BuiltHook(sheet, owner, std::move(then));
}

namespace {

// What every view of the results shares: a name, rows of one height, no editing.
QTreeView *newResultsView(const char16_t *name)
{
    auto *view = new QTreeView;
    view->setObjectName(QString::fromUtf16(name));
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

} // namespace

QTreeView *newResultsListView(const char16_t *name)
{
    QTreeView *view = newResultsView(name);
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    viewlook::disableHotTrack(view);
    return view;
}

QTreeView *newResultsTreeView(const char16_t *name)
{
    QTreeView *view = newResultsView(name);
    view->setHeaderHidden(true);
    viewlook::setupResultsTreeView(view, 1, 0);
    return view;
}
