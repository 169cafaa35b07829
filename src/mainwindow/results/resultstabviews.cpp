#include "mainwindow/results/resultstabviews.h"

#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/layoutstore.h"
#include "mainwindow/views/viewlook.h"

#include <QLayout>
#include <QSplitter>
#include <Qsci/qsciscintilla.h>

#include <initializer_list>

namespace {

void buildScratchViews(QWidget *sheet)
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
    void (*build)(QWidget *sheet);
};
const LateTab kLateTabs[] = {
    {u"ScratchSheet", u"ScratchSplitter", {u"ScratchSplitter", u"LMDScratchPad1Edit", u"LMDScratchPad2Edit"},
     buildScratchViews},
};

QWidget *childOf(QWidget *parent, const char16_t *name)
{
    return parent ? parent->findChild<QWidget *>(QString::fromUtf16(name)) : nullptr;
}

void buildIfNeeded(const LateTab &tab, QWidget *sheet)
{
    if (sheet && sheet->layout() && !childOf(sheet, tab.built))
        tab.build(sheet);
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
        QWidget *sheet = childOf(&form, tab.sheet);
        if (how == TabViewLookup::Build)
            buildIfNeeded(tab, sheet);
        return childOf(sheet, name);
    }
    return childOf(&form, name);
}

void buildResultsTabViews(QWidget *sheet)
{
    if (!sheet)
        return;
    for (const LateTab &tab : kLateTabs) {
        if (sheet->objectName() == QStringView(tab.sheet))
            buildIfNeeded(tab, sheet);
    }
}
