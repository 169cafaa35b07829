/*
 * Fills, sorts and walks through the results tabs for the current document. updateResultsWindow
 * looks at the active page and runs the fills it needs; a fill puts rows in a model and tags it
 * with the document, so a later call for the same document returns early. Selections and clicks
 * lead through showMessageInDocument to the text. The views of late tabs are attached by callbacks
 * when their tab is built, so their members can be null until then, while the models exist from
 * the start. One shared label takes a view's place while the document has no result.
 */
#include "mainwindow/results/resultswindow.h"

#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/windows/windowcontrol.h"
#include "documents/documentfiles.h"
#include "mainwindow/views/viewlook.h"
#include "mainwindow/views/viewsettings.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "documents/jobs/documentjobs.h"
#include "documents/results/resultrows.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/results/resultimages.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QDockWidget>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

namespace id = qx::engine::id;
using namespace viewflags;

namespace {

constexpr int kShowGuardMs = 750;
constexpr const char16_t *kLinksTip = u"Double-click on a link in the 'Links' tab to search for the link in the document.";
constexpr uint32_t kTipDoubleClickLinks = 0x1;
constexpr int kLinksTipChoice = 3;

struct SheetRow {
    ResultsWindow::Page page;
    const char16_t *name;
};
constexpr SheetRow kSheets[] = {
    {ResultsWindow::kMain, u"MessagesSheet"},     {ResultsWindow::kErrors, u"ErrorsSheet"},
    {ResultsWindow::kWarnings, u"WarningsSheet"}, {ResultsWindow::kLine, u"LineSheet"},
    {ResultsWindow::kGrouped, u"GroupedSheet"},   {ResultsWindow::kAccessibility, u"AccessibilitySheet"},
    {ResultsWindow::kStyles, u"StylesSheet"},     {ResultsWindow::kLinks, u"LinksSheet"},
    {ResultsWindow::kStructure, u"StructureSheet"}, {ResultsWindow::kScratch, u"ScratchSheet"},
};

// Optional tabs and the bit that shows each, in the order they are applied.
struct TabBit {
    ResultsWindow::Page page;
    uint32_t interfaceclass::*word;
    uint32_t bit;
};
constexpr TabBit kTabBits[] = {
    {ResultsWindow::kWarnings, &interfaceclass::flags5, kTabWarnings},
    {ResultsWindow::kLine, &interfaceclass::flags4, kTabLine},
    {ResultsWindow::kGrouped, &interfaceclass::flags3, kTabGrouped},
    {ResultsWindow::kAccessibility, &interfaceclass::flags3, kTabAccessibility},
    {ResultsWindow::kStyles, &interfaceclass::flags3, kTabStyles},
    {ResultsWindow::kLinks, &interfaceclass::flags3, kTabLinks},
    {ResultsWindow::kStructure, &interfaceclass::flags3, kTabStructure},
    {ResultsWindow::kScratch, &interfaceclass::flags3, kTabScratch},
};

// The message lists: view name and the header texts.
const char16_t *const kListNames[] = {u"ResultsListView", u"ResultsErrorsListView", u"ResultsWarningsListView",
                                      u"ResultsLineListView"};
// Read with the same index as kTreePages below. That index also picks the model and the view and
// is the kind that fillGroupTree takes, so the orders must stay alike.
const char16_t *const kTreeNames[] = {u"ResultsTreeViewNew", u"AccessibilityTreeView", u"StyleMessagesTreeView"};
// Tree kind of each tree (grouped 0, accessibility 1, styles 2).
constexpr ResultsWindow::Page kTreePages[] = {ResultsWindow::kGrouped, ResultsWindow::kAccessibility,
                                             ResultsWindow::kStyles};

// Column widths at 96 dots per inch (0: fills the rest).
constexpr int kMessageColumnWidths[] = {100, 40, 0};
constexpr int kTagCountColumnWidths[] = {65, 45, 45, 40, 60};

// Null while the program object is not there; flags2 then reads as no option set.
interfaceclass *ifc() { return prg ? prg->ifc.get() : nullptr; }
uint32_t flags2() { return ifc() ? ifc()->flags2 : 0; }

int treeKind(ResultsWindow::Page page)
{
    for (int k = 0; k < 3; ++k) {
        if (kTreePages[k] == page)
            return k;
    }
    // Not a page with a tree; tree and treeModel answer null for it.
    return -1;
}

bool isMessagePage(ResultsWindow::Page page)
{
    // Rests on the order of the Page values: the range from kMain to kStyles has to hold the pages
    // that show messages and no others.
    return page >= ResultsWindow::kMain && page <= ResultsWindow::kStyles;
}

void setColumnWidths(QTreeView *view, std::span<const int> widths)
{
    for (size_t c = 0; c < widths.size(); ++c) {
        // A width of 0 is passed over. In {100, 40, 0} the message column is left to the header,
        // which makeListView sets to stretch its last section.
        if (widths[c] > 0)
            view->setColumnWidth(int(c), scaleByScreenDPI(widths[c]));
    }
}

// The box layout, the given one or one nested in it, that holds the widget,
// with the widget's index there; null when none does.
QBoxLayout *boxLayoutHolding(QLayout *layout, const QWidget *widget, int *index)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            *index = i;
            // Null as well when the widget stands in a layout that is not a box layout.
            return qobject_cast<QBoxLayout *>(layout);
        }
        // An item that is a widget or a spacer has no layout, so the call gets null and ends
        // there.
        if (QBoxLayout *inner = boxLayoutHolding(item->layout(), widget, index))
            return inner;
    }
    return nullptr;
}

} // namespace

ResultsWindow::ResultsWindow(TPYXQEForm &form) : QObject(&form), m_form(form), m_images(makeResultImages())
{
    QTabWidget *pages = pageControl();
    for (const SheetRow &row : kSheets)
        m_sheets[row.page] = form.namedChild<QWidget *>(QString::fromUtf16(row.name));
    const QStringList messageHeaders{u"Type"_qs, u"Line"_qs, u"Message"_qs};
    // The views but Main's are built with their tab, when first needed.
    for (int i = 0; i < 4; ++i) {
        // The models are made for all four lists now, even where the view comes later, so
        // clearResultViewsOf can test their tags at any time.
        m_listModels[i] = new ResultListModel(ResultListModel::Kind::Messages, messageHeaders, this);
        // Runs at once for Main and with the tab's build for the others. The loop counter is used
        // as the page, so kMain to kLine must be 0 to 3, in the order of kListNames.
        whenResultsTabBuilt(m_sheets[i], this, [this, i] {
            m_lists[i] = makeListView(kListNames[i], m_listModels[i]);
            if (m_lists[i])
                setColumnWidths(m_lists[i], kMessageColumnWidths);
        });
    }
    for (int i = 0; i < 3; ++i) {
        m_treeModels[i] = new MessageTreeModel(this);
        m_treeModels[i]->setImages(m_images);
        whenResultsTabBuilt(m_sheets[kTreePages[i]], this,
                            [this, i] { m_trees[i] = makeTreeView(kTreeNames[i], m_treeModels[i]); });
    }
    m_tagCountModel = new ResultListModel(ResultListModel::Kind::TagCount,
                                          {u"Element"_qs, u"Used"_qs, u"Start"_qs, u"End"_qs, u"Percent"_qs}, this);
    m_openedModel = new ResultListModel(ResultListModel::Kind::OpenedDocuments,
                                        {u"Name"_qs, u"Parser"_qs, u"Results"_qs, u"Full Name"_qs}, this);
    m_openedList = makeListView(u"OpenedListView", m_openedModel);
    // One label serves all views; showListOrPlaceholder moves it to the sheet that needs it.
    m_placeholder = form.MessagesPanel;
    for (QLabel *clickable : {form.MessagesPanel, form.namedChild<QLabel *>(u"LinksPanel"_qs)}) {
        if (clickable) {
            clickable->setCursor(Qt::PointingHandCursor);
            // A click on either label starts a validation, see eventFilter.
            clickable->installEventFilter(this);
        }
    }
    whenResultsTabBuilt(m_sheets[kStructure], this, [this] { attachStructureViews(); });
    if (pages) {
        QIcon nothing = m_images.value(resultrows::kImageNothing);
        pages->setTabIcon(pages->indexOf(m_sheets[kMain]), nothing);
        pages->setTabIcon(pages->indexOf(m_sheets[kLinks]), nothing);
        connect(pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
        pages->setTabsClosable(false);
        if (auto *close = qobject_cast<QToolButton *>(pages->cornerWidget(Qt::TopRightCorner)))
            connect(close, &QToolButton::clicked, this, [this] { pageControlClose(); });
    }
    if (auto *message = form.namedChild<QDockWidget *>(u"MessagePanelSPX"_qs)) {
        connect(message, &QDockWidget::dockLocationChanged, this, [this] { updateMessageWindowButtons(); });
        connect(message, &QDockWidget::topLevelChanged, this, [this] { updateMessageWindowButtons(); });
    }
}

// fillTagCountList makes this document without a parent, so nothing else deletes it. Before the
// first fill it is null, which delete accepts.
ResultsWindow::~ResultsWindow() { delete m_placeholderStructure; }

void ResultsWindow::attachStructureViews()
{
    m_tagCountList = makeListView(u"TagCountListView", m_tagCountModel);
    if (m_tagCountList)
        setColumnWidths(m_tagCountList, kTagCountColumnWidths);
    // This runs as the tab's callback, when the views are there already, so IfBuilt is enough to
    // find them.
    m_structureSplitter = qobject_cast<QSplitter *>(resultsTabView(m_form, u"StructureSplitter", TabViewLookup::IfBuilt));
    // The filter goes on the viewport, because a scroll area gets its mouse events there and not
    // on the view itself.
    if (auto *structure = qobject_cast<QsciScintilla *>(resultsTabView(m_form, u"LMDStructureEdit", TabViewLookup::IfBuilt)))
        structure->viewport()->installEventFilter(this);
}

QTreeView *ResultsWindow::tagCountList()
{
    if (!m_tagCountList)
        resultsTabView(m_form, u"TagCountListView");
    return m_tagCountList;
}

QTreeView *ResultsWindow::makeListView(const char16_t *name, ResultListModel *model)
{
    auto *view = qobject_cast<QTreeView *>(resultsTabView(m_form, name, TabViewLookup::IfBuilt));
    if (!view)
        return nullptr;
    model->setImages(m_images);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->header()->setSectionsClickable(true);
    view->header()->setStretchLastSection(true);
    view->setSortingEnabled(false);
    // The document is asked for at the click, since the view is shared by all documents. A click
    // on the Line list's header does nothing; fillLineList sorts that list by the state which the
    // other message lists set.
    connect(view->header(), &QHeaderView::sectionClicked, this, [this, view](int column) {
        if (!m_form.running())
            return;
        if (view == m_tagCountList)
            onTagCountColumnClick(m_form.getCurrentFileInfo(), column, 1);
        else if (view == m_openedList)
            onOpenedListColumnClick(column, 1);
        else if (view != m_lists[kLine])
            onResultsColumnClick(m_form.getCurrentFileInfo(), view, column, 1);
    });
    // Must come after setModel, which gives the view a new selection model. Setting another model
    // later would leave this connection on the old one.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, view](const QItemSelection &selected) {
                // Clearing a selection signals too, with nothing newly selected, and must not show
                // a message.
                if (!selected.isEmpty())
                    onSelection(view);
            });
    // Needed besides the selection signal, which does not come when the row clicked is selected
    // already. The 1 and 2 are how onResultsViewClick tells a click from a double click.
    connect(view, &QAbstractItemView::clicked, this, [this, view] { onResultsViewClick(view, 1); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this, view] { onResultsViewClick(view, 2); });
    // Lets eventFilter see the list taking the focus.
    view->installEventFilter(this);
    return view;
}

QTreeView *ResultsWindow::makeTreeView(const char16_t *name, MessageTreeModel *model)
{
    auto *view = qobject_cast<QTreeView *>(resultsTabView(m_form, name, TabViewLookup::IfBuilt));
    if (!view)
        return nullptr;
    // Set before the selection connection below, for the same reason as in makeListView. A tree
    // has no header clicks to handle, as it is not sorted by column.
    view->setModel(model);
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, view](const QItemSelection &selected) {
                if (!selected.isEmpty())
                    onSelection(view);
            });
    connect(view, &QAbstractItemView::clicked, this, [this, view] { onResultsViewClick(view, 1); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this, view] { onResultsViewClick(view, 2); });
    return view;
}

// ---- pages ----

QTabWidget *ResultsWindow::pageControl() const { return m_form.ResultsPageControl; }

ResultsWindow::Page ResultsWindow::activePage() const
{
    QWidget *current = pageControl() ? pageControl()->currentWidget() : nullptr;
    for (int p = 0; p < kPageCount; ++p) {
        if (current && m_sheets[p] == current)
            return Page(p);
    }
    // Reached when there is no tab widget or its current tab is not one of the known sheets.
    return kNoPage;
}

bool ResultsWindow::pageVisible(Page page) const
{
    QTabWidget *pages = pageControl();
    return pages && m_sheets[page] && pages->isTabVisible(pages->indexOf(m_sheets[page]));
}

void ResultsWindow::setActivePage(Page page)
{
    if (pageControl() && m_sheets[page])
        pageControl()->setCurrentWidget(m_sheets[page]);
}

QTreeView *ResultsWindow::messageList(Page page) const
{
    // Only these four pages have a list; the check also keeps the index inside the arrays.
    if (page < kMain || page > kLine)
        return nullptr;
    resultsTabView(m_form, kListNames[page]); // a late tab's list is built and attached first
    return m_lists[page];
}

ResultListModel *ResultsWindow::listModel(QTreeView *view) const
{
    // Null for a tree, which has another model class. onSelection tells lists from trees by this.
    return view ? dynamic_cast<ResultListModel *>(view->model()) : nullptr;
}

MessageTreeModel *ResultsWindow::treeModel(Page page) const
{
    const int k = treeKind(page);
    return k < 0 ? nullptr : m_treeModels[k];
}

QTreeView *ResultsWindow::tree(Page page) const
{
    const int k = treeKind(page);
    if (k < 0)
        return nullptr;
    resultsTabView(m_form, kTreeNames[k]); // built and attached first
    return m_trees[k];
}

// ---- filling ----

int ResultsWindow::updateResultsWindow(fileinfoclass *doc, uint32_t options)
{
    // The answer is 3 while the form is not running, and negative when a fill failed. Otherwise it
    // is the code of the last fill that ran: 0 filled, 1 no result to show, 2 already showing this
    // document.
    if (!m_form.running())
        return 3;
    if (!doc)
        return 0;
    const Page page = activePage();
    // Leaves before the loads and the tab update below, so on any other page this option costs
    // next to nothing.
    if (options & kLineListOnly)
        return page == kLine ? fillLineList(doc, options) : 0;
    // Collects what has to be done, one bit for each step. The run calls further down set the
    // order, which is not that of the bits.
    uint32_t w = 0;
    // 8 and 0x10 fill nothing. They show the links summary or the message counts once a page has
    // been selected.
    if (options & kPageSelected) {
        if (page == kLinks)
            w = 8;
        else if (isMessagePage(page))
            w = 0x10;
    }
    doc->loadResultsFromEngine(0x11);
    doc->loadResultsFromEngine(8);
    doc->loadResultsFromEngine(2);
    // The dock panel shows the structure text as well, so it has to be filled even when another
    // tab is active.
    if (auto *structurePanel = m_form.namedChild<QWidget *>(u"StructureDockablePanelSPX"_qs);
        structurePanel && !structurePanel->isHidden())
        w |= 1;
    if (page == kLinks || (options & kFillLinks))
        w |= 2;
    switch (page) {
    case kStructure:
        w |= 1;
        break;
    case kMain:
    case kErrors:
    case kWarnings:
        w |= 4;
        break;
    case kLine:
        w |= 0x200;
        break;
    case kGrouped:
        w |= 0x20;
        break;
    case kStyles:
        w |= 0x40;
        break;
    case kAccessibility:
        w |= 0x100;
        break;
    default:
        break;
    }
    int result = 0;
    auto run = [&](uint32_t bit, const std::function<int()> &fill) {
        // After a negative code the remaining steps are skipped and that code is kept. The tabs
        // are still updated.
        if ((w & bit) && result >= 0)
            result = fill();
    };
    run(1, [&] { return fillTagCountList(doc, options); });
    run(2, [&] { return fillLinks ? fillLinks(doc, options) : 0; });
    run(4, [&] {
        // The three lists share one fill; on the Errors and Warnings pages an extra bit limits the
        // rows.
        const uint32_t extra = page == kErrors ? resultrows::kErrorsOnly : page == kWarnings ? resultrows::kWarningsOnly : 0;
        return fillMessageList(doc, messageList(page), options | extra);
    });
    run(0x200, [&] { return fillLineList(doc, options); });
    run(0x20, [&] { return fillGroupTree(doc, 0, options); });
    run(0x100, [&] { return fillGroupTree(doc, 1, options); });
    run(0x40, [&] { return fillGroupTree(doc, 2, options); });
    run(8, [&] {
        if (showLinksSummary)
            showLinksSummary(doc);
        // Hands back the code it found, so that a step which fills nothing does not hide the
        // result of a fill.
        return result;
    });
    run(0x10, [&] {
        m_form.showMessageCountsInStatusBar();
        return result;
    });
    updateTabs(doc);
    if (options & kPageSelected) {
        // Each number is 0x10 (take the message from a selection) plus 0x8 (don't move) plus the
        // bit that names the view for showSelectedMessage. 25 is 0x10 + 0x8 + 0x1, the grouped
        // tree; 28 has 0x4 for styles, 56 has 0x20 for accessibility and 26 has 0x2 for the Main
        // list.
        static constexpr struct {
            Page page;
            uint32_t flags;
        } kSelectionOptions[] = {{kGrouped, 25}, {kStyles, 28}, {kAccessibility, 56},
                                 {kMain, 26},    {kErrors, 26}, {kWarnings, 26}};
        for (const auto &row : kSelectionOptions) {
            if (row.page == page)
                showSelectedMessage(nullptr, row.flags);
        }
    }
    return result;
}

int ResultsWindow::fillMessageList(fileinfoclass *doc, QTreeView *list, uint32_t options)
{
    ResultListModel *model = listModel(list);
    if (!model || !doc || !doc->document)
        return -1;
    const int lines = doc->document->lineCount();
    // Without its tag the model counts as unfilled. If the document had 120 lines at the last fill
    // and has 121 now, the list is made again even without kForce.
    if ((options & kForce) || lines != doc->lineCountAtRefresh)
        model->setTag(nullptr);
    if (model->tag() == doc)
        return 2;
    doc->lineCountAtRefresh = lines;
    if (options & kUpdateFromMarks)
        doc->updateMessageLinesFromMarks();
    model->clear();
    // Stays null until the rows are in. A document without a result is thus never taken for shown,
    // and the next call tries again.
    model->setTag(nullptr);
    const bool hasResult = doc->resultHandle >= 0;
    showListOrPlaceholder(list, hasResult);
    if (!hasResult)
        return 1;
    {
        WindowControl busy(WindowControl::kScreenCursor, nullptr);
        busy.setBusyCursor();
        doc->loadResultsFromEngine(8);
        model->setRows(resultrows::messageListRows(*doc, options));
    }
    model->setTag(doc);
    // Column -1 with no options sorts by the order the document has stored and does not step it
    // on, as a header click would.
    onResultsColumnClick(doc, list, -1, 0);
    return 0;
}

int ResultsWindow::fillLineList(fileinfoclass *doc, uint32_t options)
{
    QTreeView *list = messageList(kLine);
    ResultListModel *model = listModel(list);
    if (!model || !doc || !doc->document)
        return -1;
    if (options & kForce)
        model->setTag(nullptr);
    const int line = getCaretLine(m_form.currentEditView()) + 1;
    // The document alone is not enough here: the list holds the messages of one line and is stale
    // as soon as the caret is on another.
    if (model->tag() == doc && doc->lineListLine == line)
        return 2;
    // Done before the rows are chosen, because they are picked by line number.
    doc->updateMessageLinesFromMarks();
    model->clear();
    model->setTag(nullptr);
    const bool hasResult = doc->resultHandle >= 0;
    showListOrPlaceholder(list, hasResult);
    if (!hasResult)
        return 1;
    doc->loadResultsFromEngine(8);
    resultrows::LineRows rows = resultrows::lineListRows(*doc, line);
    // Kept in a variable so that the pointer passed on the next line stays valid during the call.
    const std::u16string text = rows.messageWindowText.toStdU16String();
    appendToMessageWindow(text.c_str(), 0);
    model->setRows(std::move(rows.rows));
    model->setTag(doc);
    doc->lineListLine = line;
    if (doc->resultsSortState & resultsort::kSortingOn)
        model->sortByState(doc->resultsSortState);
    return 0;
}

int ResultsWindow::fillGroupTree(fileinfoclass *doc, int kind, uint32_t options)
{
    if (kind < 0 || kind > 2)
        return -7;
    MessageTreeModel *model = m_treeModels[kind];
    // Builds the tab first if need be, so a fill can be what creates the view.
    QTreeView *view = tree(kTreePages[kind]);
    if (!view || !doc)
        return -1;
    if (options & kForce)
        model->setTag(nullptr);
    // Only kForce or another document gets past this point; the line count plays no part, unlike
    // in fillMessageList.
    if (model->tag() == doc)
        return 2;
    if (options & kUpdateFromMarks)
        doc->updateMessageLinesFromMarks();
    model->clear();
    model->setTag(nullptr);
    const bool hasResult = doc->resultHandle >= 0;
    showListOrPlaceholder(view, hasResult);
    if (!hasResult)
        return 1;
    doc->loadResultsFromEngine(8);
    model->setCategories(*resultrows::groupTree(*doc, kind));
    model->setTag(doc);
    // Selection, expansion and scroll position belong to the view, not the model, so they are set
    // anew after each fill: everything open, nothing selected, top in sight.
    view->clearSelection();
    view->expandAll();
    view->scrollToTop();
    return 0;
}

int ResultsWindow::fillTagCountList(fileinfoclass *doc, uint32_t options)
{
    // Builds the Structure tab if it is not there yet, which also happens when only the dock panel
    // is open.
    if (!tagCountList() || !doc)
        return -1;
    if (options & kForce)
        m_tagCountModel->setTag(nullptr);
    if (m_tagCountModel->tag() == doc)
        return 2;
    m_tagCountModel->clear();
    m_tagCountModel->setTag(nullptr);
    const bool hasResult = doc->resultHandle >= 0;
    if (hasResult)
        doc->takeToolOutput(doc->resultHandle, 6);
    // Made once, then shown for every document that has no structure text. The destructor deletes
    // it.
    if (!m_placeholderStructure) {
        m_placeholderStructure = new EditDocument();
        m_placeholderStructure->setText(resultPanePlaceholderText(3));
    }
    EditDocument *shown = hasResult && doc->structureDocument ? doc->structureDocument : m_placeholderStructure;
    for (const char16_t *name : {u"LMDStructureEdit", u"LMDStructureEdit2"}) {
        // Builds the view if it is missing. The tab and the dock panel are two views of the same
        // document.
        if (auto *view = qobject_cast<QsciScintilla *>(resultsTabView(m_form, name))) {
            shown->showInView(view);
            // Comes after the document has been put in the view, since Scintilla keeps the
            // read-only state with the document.
            view->setReadOnly(true);
            // The placeholder is prose and wraps at words; the structure text keeps one row for
            // each of its lines.
            view->setWrapMode(shown == m_placeholderStructure ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        }
    }
    showControlOrPlaceholder(doc, m_structureSplitter);
    if (!hasResult)
        return 1;
    {
        WindowControl busy(WindowControl::kScreenCursor, nullptr);
        busy.setBusyCursor();
        m_tagCountModel->setRows(resultrows::tagCountRows(doc->resultHandle));
    }
    m_tagCountModel->setTag(doc);
    // Applies the stored order to the new rows without changing it.
    onTagCountColumnClick(doc, -1, 0);
    return 0;
}

void ResultsWindow::showListOrPlaceholder(QWidget *view, bool hasResult)
{
    if (!view || !m_placeholder)
        return;
    if (hasResult) {
        // The label is hidden wherever it stands. A sheet whose own view is still hidden gets it
        // back when that page is filled, because a fill without a result leaves no tag and is done
        // again.
        m_placeholder->hide();
        view->show();
        return;
    }
    // Read before the label is moved: the label has to go where this view is, and the parent also
    // decides which text it shows.
    QWidget *parent = view->parentWidget();
    view->hide();
    if (parent && m_placeholder->parentWidget() != parent) {
        // Leaving its old sheet takes it out of that sheet's layouts.
        m_placeholder->setParent(parent);
        // It stands where the view stands, so that what is laid out around
        // the view (the Links tab's link panel above and buttons beside)
        // keeps its place.
        int index = 0;
        QBoxLayout *layout = boxLayoutHolding(parent->layout(), view, &index);
        if (!layout)
            layout = qobject_cast<QBoxLayout *>(parent->layout());
        // The stretch of 1 gives the label the room that the hidden view leaves.
        if (layout)
            layout->insertWidget(index, m_placeholder, 1);
    }
    // Picks the text: 3 for the structure views, 2 for a view on the Links sheet and 1 for the
    // message lists and trees.
    int kind = 1;
    if (view == m_structureSplitter)
        kind = 3;
    else if (parent == m_sheets[kLinks])
        kind = 2;
    m_placeholder->setText(resultPanePlaceholderText(kind));
    m_placeholder->show();
    m_placeholder->raise();
    appendToMessageWindow(nullptr, 0);
}

void ResultsWindow::showControlOrPlaceholder(fileinfoclass *doc, QWidget *control)
{
    if (!control)
        return;
    const bool hasResult = doc && doc->resultHandle >= 0;
    showListOrPlaceholder(control, hasResult);
    if (hasResult && control == m_structureSplitter && ifc()) {
        control->raise();
        const int percent = ifc()->structureSplit;
        // The stored percentage is put back each time the views are shown; 40 gives sizes 40 and
        // 60, which are taken as proportions.
        m_structureSplitter->setSizes({percent, 100 - percent});
    }
}

void ResultsWindow::updateTabs(fileinfoclass *doc)
{
    QTabWidget *pages = pageControl();
    if (!pages)
        return;
    const QVector<QIcon> &images = m_images;
    const bool hasResult = doc && doc->resultHandle >= 0;
    // Each change lays out the tab bar again: a tab that shows it already
    // is left alone (every selected document comes by here).
    auto setImage = [&](Page page, int image) {
        if (!m_sheets[page])
            return;
        const int at = pages->indexOf(m_sheets[page]);
        // A negative image number stands for no icon at all, as the Line tab uses it.
        const QIcon icon = image >= 0 ? images.value(image) : QIcon();
        // Copies of an icon share their key, so this finds an unchanged icon without comparing
        // pixels. Two empty icons match as well, both having the key 0.
        if (pages->tabIcon(at).cacheKey() != icon.cacheKey())
            pages->setTabIcon(at, icon);
    };
    auto setCaption = [&](Page page, const QString &caption) {
        if (!m_sheets[page])
            return;
        const int at = pages->indexOf(m_sheets[page]);
        if (pages->tabText(at) != caption)
            pages->setTabText(at, caption);
    };
    setImage(kLine, -1);
    if (!hasResult) {
        // The counts go from the captions too, or those of the document shown before would stay.
        for (Page p : {kMain, kErrors, kWarnings, kGrouped, kStyles, kAccessibility})
            setImage(p, resultrows::kImageNothing);
        setCaption(kErrors, u"Errors"_qs);
        setCaption(kWarnings, u"Warnings"_qs);
    } else {
        setImage(kMain, resultrows::severityImage(*doc, 1));
        const int32_t errors = doc->counter(21);
        const int32_t warnings = doc->counter(22);
        // 3 errors and no warnings give "Errors (3)" with the error image and "Warnings (0)" with
        // the image for nothing to show.
        setCaption(kErrors, u"Errors ("_qs + QString::number(errors) + u")"_qs);
        setImage(kErrors, errors >= 1 ? resultrows::kImageError : resultrows::kImageNothing);
        setCaption(kWarnings, u"Warnings ("_qs + QString::number(warnings) + u")"_qs);
        setImage(kWarnings, warnings >= 1 ? resultrows::kImageWarning : resultrows::kImageNothing);
        setImage(kGrouped, resultrows::severityImage(*doc, 5));
        setImage(kStyles, resultrows::severityImage(*doc, 9));
        setImage(kAccessibility, resultrows::severityImage(*doc, 13));
    }
    // The Links tab's icon is drawn by a callback when one is set; without it the tab looks empty.
    if (updateLinksTabIcon)
        updateLinksTabIcon(doc);
    else
        setImage(kLinks, resultrows::kImageNothing);
}

bool ResultsWindow::clearResultViewsOf(fileinfoclass *doc)
{
    // Tells whether one of the message lists or trees showed the document. The element counts and
    // the links are cleared as well but don't count for the answer.
    bool messageView = false;
    for (ResultListModel *model : m_listModels) {
        // The models hand out message pointers through messageAt, so the rows of a document must
        // go before its messages do.
        if (model->tag() == doc) {
            model->clear();
            model->setTag(nullptr);
            messageView = true;
        }
    }
    for (MessageTreeModel *model : m_treeModels) {
        if (model->tag() == doc) {
            model->clear();
            model->setTag(nullptr);
            messageView = true;
        }
    }
    if (m_tagCountModel->tag() == doc) {
        m_tagCountModel->clear();
        m_tagCountModel->setTag(nullptr);
    }
    if (clearLinks)
        clearLinks(doc);
    return messageView;
}

bool ResultsWindow::mainListShowsOther(fileinfoclass *doc) const
{
    // False for an empty list, which has no tag.
    return m_listModels[kMain]->tag() && m_listModels[kMain]->tag() != doc;
}

// ---- sorting ----

int ResultsWindow::onResultsColumnClick(fileinfoclass *doc, QTreeView *list, int column, uint32_t options)
{
    ResultListModel *model = listModel(list);
    // Option 1 stands for a click on a header, which needs a real column. Without it the column is
    // not used and the list is only sorted again.
    if (((options & 1) && column < 0) || !model || !doc)
        return column;
    if (options & 1)
        doc->resultsSortState = resultsort::nextMessageSortState(doc->resultsSortState, column);
    // With sorting off the rows stay in the order they were built in.
    if (!(doc->resultsSortState & resultsort::kSortingOn))
        return doc->resultsSortState;
    model->sortByState(doc->resultsSortState);
    return 0;
}

int ResultsWindow::onTagCountColumnClick(fileinfoclass *doc, int column, uint32_t options)
{
    // Tests the member instead of calling tagCountList, so that sorting never builds the tab.
    if (((options & 1) && column < 0) || !m_tagCountList || !doc)
        return column;
    if (options & 1)
        doc->tagCountSortState = resultsort::nextSortState(resultsort::kTagCountColumns, doc->tagCountSortState, column);
    m_tagCountModel->sortByState(doc->tagCountSortState);
    return 0;
}

int ResultsWindow::onOpenedListColumnClick(int column, uint32_t options)
{
    if ((options & 1) && column < 0)
        return -1;
    if (!ifc() || !m_openedList)
        return 0;
    // This order is kept in the program's settings, as there is one list for all documents. The
    // message and element lists keep theirs in the document.
    if (options & 1)
        ifc()->openedFilesSortBy = resultsort::nextSortState(resultsort::kOpenedColumns, ifc()->openedFilesSortBy, column);
    m_openedModel->sortByState(ifc()->openedFilesSortBy);
    return 0;
}

// ---- selection and navigation ----

void ResultsWindow::onSelection(QTreeView *view)
{
    if (!m_form.running())
        return;
    // The selection can change before the view has a current index; the first selected one then
    // stands in. value(0) gives an invalid index, not an error, when nothing is selected.
    const QModelIndex current = view->currentIndex().isValid() ? view->currentIndex()
                                                                : view->selectionModel()->selectedIndexes().value(0);
    if (ResultListModel *model = listModel(view)) {
        // The rows of these two lists are documents and elements, not messages.
        if (view == m_openedList || view == m_tagCountList)
            return;
        // Says which view the message came from. As a message is passed along, showSelectedMessage
        // does not look these bits up; it matters only that 0x8 is absent, so that the editor
        // moves to the message.
        uint32_t flags = 0;
        if (view == m_lists[kMain])
            flags = 0x2;
        else if (view == m_lists[kLine])
            flags = 0x40;
        if (msginfoclass *m = model->messageAt(current.row()))
            showSelectedMessage(m, flags);
        return;
    }
    if (!prg || !prg->vol || !prg->vol->mainWindowReady)
        return;
    for (int k = 0; k < 3; ++k) {
        if (view == m_trees[k]) {
            if (msginfoclass *m = m_treeModels[k]->messageAt(current))
                showSelectedMessage(m, 0x1);
        }
    }
}

void ResultsWindow::showSelectedMessage(msginfoclass *message, uint32_t flags)
{
    // A message that was passed in wins. The selections are read only when there is none and 0x10
    // asks for it.
    if (!message && (flags & 0x10)) {
        auto listSelection = [](QTreeView *view, ResultListModel *model) -> msginfoclass * {
            // The view is null while its tab has not been built, which counts as nothing selected.
            const QModelIndexList rows = view ? view->selectionModel()->selectedRows() : QModelIndexList();
            return rows.isEmpty() ? nullptr : model->messageAt(rows.first().row());
        };
        auto treeSelection = [this](int k) -> msginfoclass * {
            const QModelIndexList nodes = m_trees[k] ? m_trees[k]->selectionModel()->selectedIndexes() : QModelIndexList();
            return nodes.isEmpty() ? nullptr : m_treeModels[k]->messageAt(nodes.first());
        };
        if (flags & 0x2)
            message = listSelection(m_lists[kMain], m_listModels[kMain]);
        else if (flags & 0x1)
            message = treeSelection(0);
        else if (flags & 0x4)
            message = treeSelection(2);
        else if (flags & 0x20)
            message = treeSelection(1);
        // Tested apart from the chain above: a message selected in the Line list replaces one
        // found in another view.
        if (flags & 0x40) {
            if (msginfoclass *line = listSelection(m_lists[kLine], m_listModels[kLine]))
                message = line;
        }
    }
    showMessageInDocument(m_form.getCurrentFileInfo(), message, flags & 0x8);
}

void ResultsWindow::showMessageInDocument(fileinfoclass *doc, msginfoclass *message, bool noMove)
{
    if (!doc || !message)
        return;
    if (!m_showGuard) {
        m_showGuard = new QTimer(this);
        m_showGuard->setSingleShot(true);
        m_showGuard->setInterval(kShowGuardMs);
    }
    // Selection events arrive twice; the same message is shown once.
    if (m_showGuard->isActive() && m_lastShown == message)
        return;
    // A different message gets here at once and starts the 750 ms again. The same one passes only
    // when they are over, so a deliberate later click still works.
    doc->goToMessage(message, noMove ? 1 : 0);
    m_lastShown = message;
    m_showGuard->start();
}

void ResultsWindow::onResultsViewClick(QWidget *view, int how)
{
    if (!m_form.running() || !view || !prg->vol->mainWindowReady)
        return;
    // A click on the node that is selected already changes no selection, so the message has to be
    // shown from here. After a fresh selection it is a repeat, which showMessageInDocument drops.
    for (int k = 0; k < 3; ++k) {
        if (view != m_trees[k])
            continue;
        const QModelIndexList nodes = m_trees[k]->selectionModel()->selectedIndexes();
        if (msginfoclass *m = nodes.isEmpty() ? nullptr : m_treeModels[k]->messageAt(nodes.first()))
            showMessageInDocument(m_form.getCurrentFileInfo(), m, false);
    }
    if (view == m_openedList || view == m_tagCountList)
        return;
    // A double click always moves the focus to the editor, a single click only when the option is
    // on.
    if (how == 2 || (how == 1 && (flags2() & kSingleClickFocus)))
        focusEditor();
}

void ResultsWindow::focusEditor()
{
    if (QsciScintilla *view = m_form.currentEditView())
        m_form.focusControl(view);
}

// Hands the condition back, so that a caller can give the notice and leave in a single test.
bool ResultsWindow::noMessagesNotice(bool empty)
{
    if (empty)
        m_form.showStandardNotice(1);
    return empty;
}

void ResultsWindow::selectRow(QTreeView *view, int row, bool focus)
{
    // Taken before the selection changes, since showing the message may move the focus. The
    // QPointer covers a widget that is destroyed in the meantime.
    const QPointer<QWidget> hadFocus = QApplication::focusWidget();
    const QModelIndex index = view->model()->index(row, 0);
    // Rows is needed because selectedRows, from which the next step starts, returns only rows that
    // are selected in all their columns.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
    settleFocus(hadFocus, focus);
}

void ResultsWindow::selectTreeNode(QTreeView *view, int absolute, bool focus)
{
    const QPointer<QWidget> hadFocus = QApplication::focusWidget();
    auto *model = static_cast<MessageTreeModel *>(view->model());
    // The number counts the nodes of the whole tree from the top, headings included.
    const QModelIndex index = model->indexAt(absolute);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
    settleFocus(hadFocus, focus);
}

void ResultsWindow::settleFocus(QWidget *hadFocus, bool focus)
{
    if (focus) {
        focusEditor();
        return;
    }
    // Showing the selected message in the editor may have taken the focus;
    // without the editor asked for, it goes back where it was.
    if (hadFocus && QApplication::focusWidget() != hadFocus)
        hadFocus->setFocus();
}

// Flags: 0x2 stops at errors and warnings only, 0x4 to 0x20 prefer a page, and 0x40 keeps the
// focus out of the editor.
void ResultsWindow::goToNextMessage(uint32_t flags)
{
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc)
        return;
    // No results to walk through yet: a validation is started in place of the step, and this call
    // selects nothing. Flag 0x40 is passed on to it.
    if (doc->getInteger(8) == -1) {
        m_form.ValidateIt(nullptr, nullptr, -1, (flags & 0x40) ? 0x41 : 0x1);
        return;
    }
    static constexpr struct {
        uint32_t flag;
        Page page;
    } kPreferred[] = {{0x4, kMain}, {0x8, kGrouped}, {0x10, kStyles}, {0x20, kAccessibility}};
    for (const auto &p : kPreferred) {
        if (!(flags & p.flag))
            continue;
        // Once the page is active the call starts over, and this test then fails, so it goes no
        // deeper than one level.
        if (pageVisible(p.page) && activePage() != p.page) {
            setActivePage(p.page);
            goToNextMessage(flags);
            return;
        }
        // Only the first preferred page counts. When it is hidden or active already, the step is
        // made on the page that is shown.
        break;
    }
    const Page page = activePage();
    if (page == kMain || page == kErrors || page == kWarnings) {
        selectNextListMessage(messageList(page), flags);
    } else if (QTreeView *view = tree(page)) {
        goToNextInTree(view, flags);
    } else if (page != kMain) {
        // Pages without a list or tree to walk, such as Links or Scratch, fall back to Main. The
        // test below ends the recursion if the page could not be changed.
        setActivePage(kMain);
        if (activePage() == kMain)
            goToNextMessage(flags);
    }
}

void ResultsWindow::selectNextListMessage(QTreeView *list, uint32_t flags)
{
    ResultListModel *model = listModel(list);
    if (!model || noMessagesNotice(model->rowCount() == 0))
        return;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    int start = selected.isEmpty() ? 0 : selected.first().row() + 1;
    // Starts over after the end: with 5 rows and the last one (4) selected, start is 5 and becomes
    // 0.
    if (start >= model->rowCount())
        start = 0;
    int row = start;
    if (flags & 0x2) {
        row = -1;
        // Looks from start to the last row and does not go round. With no further error or warning
        // the selection stays where it is.
        for (int r = start; r < model->rowCount(); ++r) {
            const msginfoclass *m = model->messageAt(r);
            if (m && (m->kind == msginfoclass::kError || m->kind == msginfoclass::kWarning)) {
                row = r;
                break;
            }
        }
        if (row < 0)
            return;
    }
    selectRow(list, row, !(flags & 0x40));
}

void ResultsWindow::selectPreviousListMessage(QTreeView *list)
{
    ResultListModel *model = listModel(list);
    if (!model || noMessagesNotice(model->rowCount() == 0))
        return;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    const int last = model->rowCount() - 1;
    // Nothing selected starts at the end. From row 0 the result is -1, which also goes to the last
    // row.
    int row = selected.isEmpty() ? last : selected.first().row() - 1;
    if (row < 0)
        row = last;
    selectRow(list, row, true);
}

void ResultsWindow::goToNextInTree(QTreeView *view, uint32_t flags)
{
    auto *model = static_cast<MessageTreeModel *>(view->model());
    const int count = model->nodeCount();
    if (noMessagesNotice(count == 0))
        return;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    int index = selected.isEmpty() ? 0 : model->absoluteIndex(selected.first()) + 1;
    // Nodes of level 0 are the group headings and are stepped over.
    while (index < count && model->level(model->indexAt(index)) == 0)
        ++index;
    // Starting out or starting over also brings the first heading back into sight.
    if (index >= count || selected.isEmpty())
        view->scrollToTop();
    if (index >= count)
        index = 0;
    if (flags & 0x2) {
        int found = -1;
        for (int i = index; i < count; ++i) {
            const msginfoclass *m = model->messageAt(model->indexAt(i));
            if (m && (m->kind == msginfoclass::kError || m->kind == msginfoclass::kWarning)) {
                found = i;
                break;
            }
        }
        // None from here to the end of the tree: the selection is left alone.
        if (found < 0)
            return;
        index = found;
    }
    selectTreeNode(view, index, !(flags & 0x40));
}

void ResultsWindow::goToPreviousInTree(QTreeView *view)
{
    auto *model = static_cast<MessageTreeModel *>(view->model());
    const int count = model->nodeCount();
    if (noMessagesNotice(count == 0))
        return;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    int index = count - 1;
    if (!selected.isEmpty()) {
        index = model->absoluteIndex(selected.first()) - 1;
        // Also catches an absolute index that is out of range, for instance -1 when the first node
        // is selected.
        if (index < 0 || index >= count)
            index = count - 1;
        // With headings at 0 and 4 and node 5 selected, 4 is passed over and 3 is chosen. With
        // node 1 selected the walk runs off the top, and the last node is taken.
        while (index >= 0 && model->level(model->indexAt(index)) == 0)
            --index;
        if (index < 0)
            index = count - 1;
    }
    selectTreeNode(view, index, true);
}

void ResultsWindow::goToPreviousMessage()
{
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!doc)
        return;
    if (doc->getInteger(8) == -1) {
        m_form.ValidateIt(nullptr, nullptr, -1, 0x1);
        return;
    }
    // The same choice as in goToNextMessage but without its flags: there is no preferred page,
    // every kind of message counts, and the editor gets the focus.
    const Page page = activePage();
    if (page == kMain || page == kErrors || page == kWarnings) {
        selectPreviousListMessage(messageList(page));
    } else if (QTreeView *view = tree(page)) {
        goToPreviousInTree(view);
    } else {
        setActivePage(kMain);
        // Without this test a Main page that can't be shown would call itself for ever.
        if (activePage() == kMain)
            goToPreviousMessage();
    }
}

void ResultsWindow::selectNextPage(int step)
{
    QTabWidget *pages = pageControl();
    if (!pages || pages->count() == 0)
        return;
    int index = pages->currentIndex();
    // One full round at most, whose last try is the page it started from. When no other tab is
    // visible, nothing changes.
    for (int tries = 0; tries < pages->count(); ++tries) {
        // The count is added so that a step back can't go below 0: with 10 tabs, going back from 0
        // gives (0 - 1 + 10) % 10 = 9.
        index = (index + step + pages->count()) % pages->count();
        if (pages->isTabVisible(index)) {
            pages->setCurrentIndex(index);
            return;
        }
    }
}

// ---- tabs ----

void ResultsWindow::applyResultsTabVisibility()
{
    QTabWidget *pages = pageControl();
    if (!pages || !ifc())
        return;
    bool hidActive = false;
    for (const TabBit &t : kTabBits) {
        const int index = pages->indexOf(m_sheets[t.page]);
        if (index < 0)
            continue;
        const bool shown = ((*ifc()).*t.word & t.bit) != 0;
        // Noted before the tab is hidden, because Qt then moves to a neighbour by itself and the
        // index no longer tells. Main is chosen after the loop, when all tabs have their final
        // state.
        if (!shown && pages->currentIndex() == index)
            hidActive = true;
        pages->setTabVisible(index, shown);
    }
    if (hidActive)
        setActivePage(kMain);
}

void ResultsWindow::pageChanged()
{
    if (!m_form.running())
        return;
    const Page page = activePage();
    // The pads are loaded at the first visit to their page; the flag that loadScratchPads sets
    // keeps it to that one time.
    if (page == kScratch && prg && prg->vol && !(prg->vol->runFlags & volatileclass::kScratchPadsLoaded))
        loadScratchPads();
    if (fileinfoclass *doc = m_form.getCurrentFileInfo())
        updateResultsWindow(doc, 0x11);
    if (flags2() & kSingleClickFocus)
        focusEditor();
    // Counts the visits to the Links tab and offers the tip at exactly the third, not at later
    // ones.
    if (page == kLinks && ++linksPageChoices == kLinksTipChoice && ifc())
        m_form.showTip(QString::fromUtf16(kLinksTip), &ifc()->tipFlags, kTipDoubleClickLinks);
}

// ---- the structure text ----

void ResultsWindow::structureClicked(Qt::KeyboardModifiers modifiers)
{
    auto *structure = qobject_cast<QsciScintilla *>(resultsTabView(m_form, u"LMDStructureEdit"));
    QsciScintilla *editor = m_form.currentEditView();
    fileinfoclass *doc = m_form.getCurrentFileInfo();
    if (!structure || !editor || !doc)
        return;
    // Lets pending work finish so that the caret read next is settled. User input is held back, so
    // a second click can't come in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int structureLine = getCaretLine(structure);
    // The number of the clicked structure line is the key to its place in the document: field 1 is
    // the line and field 2 the character, both counted from 1.
    const int32_t line = doc->getMessageInteger(structureLine, 1);
    const int32_t character = doc->getMessageInteger(structureLine, 2);
    if (line <= 0)
        return;
    bool keepFocus = !(ifc() && (ifc()->flags5 & kStructureClickFocus));
    // Ctrl turns the option round for this one click: where a plain click moves the focus to the
    // editor, Ctrl+click leaves it in the structure text, and the other way about.
    if (modifiers & Qt::ControlModifier)
        keepFocus = !keepFocus;
    editViewGoToLine(editor, line - 1, std::max(character - 1, 0), 1 | (keepFocus ? 4 : 0));
    if (!keepFocus)
        focusEditor();
}

// ---- Open Documents ----

bool ResultsWindow::openedPanelShown() const
{
    auto *panel = m_form.namedChild<QWidget *>(u"OpenDockablePanelSPX"_qs);
    return panel && !panel->isHidden();
}

void ResultsWindow::refreshOpenedDocumentsList(uint32_t options)
{
    // A hidden panel is not kept up to date. Option 1 fills the list all the same.
    if (!m_openedList || (!(options & 1) && !openedPanelShown()) || !prg || !prg->vol)
        return;
    std::vector<ResultListModel::Row> rows;
    OpenDocumentList &list = prg->vol->openDocuments;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        // Empty slots in the list of open documents are skipped.
        if (fileinfoclass *doc = list.items[i]) {
            rows.push_back(resultrows::openedDocumentRow(*doc));
            // The same image as refreshOpenedRows sets, so a row looks alike whichever way it was
            // made.
            rows.back().image = 0;
        }
    }
    m_openedModel->setRows(std::move(rows));
    // New rows come in the order of the open documents; this puts them in the stored order.
    onOpenedListColumnClick(-1, 0);
}

// Options: 1 adds the document's row, 2 removes it, 4 refreshes it and 8 sorts. With 4 a missing
// row is added only when 8 is given too.
void ResultsWindow::updateOpenedDocumentsList(fileinfoclass *doc, uint32_t options)
{
    if (!doc || !m_openedList)
        return;
    // The list has one row per document: a document's scheme, assigned
    // before it is added, may have put its row there already.
    if (options & 1)
        refreshOpenedRows(doc, true, options & 8);
    if (options & 2)
        m_openedModel->removeRowList(m_openedModel->rowsOfDocument(doc));
    if (options & 4)
        refreshOpenedRows(doc, options & 8, options & 8);
}

void ResultsWindow::refreshOpenedRows(fileinfoclass *doc, bool addMissing, bool sort)
{
    ResultListModel::Row row = resultrows::openedDocumentRow(*doc);
    row.image = 0;
    const QList<int> rows = m_openedModel->rowsOfDocument(doc);
    for (int r : rows)
        m_openedModel->setRow(r, row);
    if (rows.isEmpty() && addMissing) {
        if (sort && ifc())
            m_openedModel->insertRowInOrder(std::move(row), ifc()->openedFilesSortBy);
        else
            m_openedModel->appendRow(std::move(row));
    }
    if (sort)
        onOpenedListColumnClick(-1, 0);
}

void ResultsWindow::replaceOpenedListItemData(fileinfoclass *oldDoc, fileinfoclass *newDoc, uint32_t options)
{
    // The row is found by its document pointer, so it has to be moved over to the new document;
    // otherwise later updates for that one would find no row. The numbers are collected before the
    // loop, and replacing rows in place does not shift them.
    for (int r : m_openedModel->rowsOfDocument(oldDoc)) {
        ResultListModel::Row row = m_openedModel->row(r);
        row.data = newDoc;
        m_openedModel->setRow(r, std::move(row));
    }
    if (options & 1)
        updateOpenedDocumentsList(newDoc, 4);
}

// ---- events ----

bool ResultsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_placeholder || watched->objectName() == u"LinksPanel"_qs) {
            if (m_form.running() && prg->vol->mainWindowReady)
                m_form.commands().action("ToolsValidate")->trigger();
            // The click on the label is used up here, even when the program is not ready to
            // validate.
            return true;
        }
        // IfBuilt, so that a mouse click on some other watched widget does not build the Structure
        // tab.
        auto *structure =
            qobject_cast<QsciScintilla *>(resultsTabView(m_form, u"LMDStructureEdit", TabViewLookup::IfBuilt));
        // Put off until Scintilla has handled the release itself, so that its caret is on the
        // clicked line. The modifiers are copied now, since the event is gone by then.
        if (structure && watched == structure->viewport())
            QTimer::singleShot(0, this, [this, m = static_cast<QMouseEvent *>(event)->modifiers()] {
                structureClicked(m);
            });
        return false;
    }
    if (event->type() == QEvent::FocusIn && std::find(std::begin(m_lists), std::end(m_lists), watched) != std::end(m_lists)) {
        // Entering a list starts from no selection in the Main list.
        m_lists[kMain]->selectionModel()->clearSelection();
    }
    return false;
}

// ---- the Message Window ----

namespace {

constexpr const char16_t *kLockedText =
    u"The Message Window is important and is locked (cannot be closed) when the option to always show it is enabled.";
constexpr const char16_t *kLockedTitle = u"Quillox: Can't Close";
constexpr const char16_t *kLockedInstruction = u"Can't close the Message Window.";
constexpr const char16_t *kLockedExpanded =
    u"The Message Window displays the full text of the currently selected validator message. Note that it can also be "
    u"docked, undocked, and moved.";
constexpr const char16_t *kLockedCheck = u"Disable the lock and close the Message Window";
constexpr const char16_t *kLockShowsStatus =
    u"Showing the Message Window because the option to always show it is being turned on.";
// The editor option that loads and saves the scratch pads.
constexpr uint32_t kScratchPadsOption = 0x800000;

} // namespace

bool ResultsWindow::canCloseMessageWindow()
{
    auto *message = m_form.namedChild<QDockWidget *>(u"MessagePanelSPX"_qs);
    // A hidden window needs no permission: the command that asks is then about to show it, not to
    // close it.
    if (!message || message->isHidden() || !ifc() || !(ifc()->flags3 & kMessageWindowLock))
        return true;
    JyxTDInfo info;
    info.setExpandedText(kLockedExpanded, 0);
    info.verificationText = std::make_unique<StrStoreW>(kLockedCheck);
    JyxTaskDialogMBW(&m_form, kLockedText, kLockedTitle, JyxMB::kOk | JyxMB::kIconInformation, kLockedInstruction,
                     &info);
    // The dialog has just an OK button, so the check box is the only way to say yes. Without it
    // the window stays.
    if (!(info.resultBits & JyxTDInfo::kResultVerificationChecked))
        return false;
    ifc()->flags3 &= ~kMessageWindowLock;
    return true;
}

void ResultsWindow::viewMessageClick()
{
    if (!m_form.running() || !prg->vol->mainWindowReady || !canCloseMessageWindow())
        return;
    // Flips the bit, so the same command shows and hides the window. The lock has been asked about
    // above, because it may stand in the way of hiding.
    ifc()->flags3 ^= kMessageWindow;
    m_form.views().applyViewSettings(0);
}

void ResultsWindow::toggleMessageWindowLock()
{
    if (!ifc())
        return;
    ifc()->flags3 ^= kMessageWindowLock;
    // The lock promises a window that is always shown, so turning it on while the window is off
    // has to bring it up. viewMessageClick flips the window's bit, which is known to be off here.
    if ((ifc()->flags3 & kMessageWindowLock) && !(ifc()->flags3 & kMessageWindow)) {
        m_form.setStatusBarText(QString::fromUtf16(kLockShowsStatus), DocumentsPort::kStatusGreen);
        viewMessageClick();
    }
    m_form.views().updateViewButtons();
}

void ResultsWindow::updateMessageWindowButtons()
{
    auto *message = m_form.namedChild<QDockWidget *>(u"MessagePanelSPX"_qs);
    // A dock widget's area can only be asked of the main window that holds it; without one there
    // is nothing to decide.
    auto *docks = message ? qobject_cast<QMainWindow *>(message->parentWidget()) : nullptr;
    if (!message || !docks)
        return;
    // Docked at the right it is part of the results; elsewhere it may float.
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable;
    if (message->isFloating() || docks->dockWidgetArea(message) != Qt::RightDockWidgetArea)
        features |= QDockWidget::DockWidgetFloatable;
    message->setFeatures(features);
}

void ResultsWindow::pageControlClose()
{
    if (m_form.ResultsPanel && !m_form.ResultsPanel->isHidden())
        m_form.commands().action(cmd::ResultsPopupHideResultsWindow)->trigger();
}

void ResultsWindow::loadScratchPads()
{
    // Set before the loading starts, so that a page change in the meantime does not load the pads
    // again.
    prg->vol->runFlags |= volatileclass::kScratchPadsLoaded;
    const bool autosave = prg->cfg && (prg->cfg->editorFlags & kScratchPadsOption);
    const struct {
        const char16_t *view;
        uint32_t role;
        const StrStoreW *file;
    } pads[] = {{u"LMDScratchPad1Edit", viewlook::kRoleScratchPad1, &prg->cfg->scratchPad1File},
                {u"LMDScratchPad2Edit", viewlook::kRoleScratchPad2, &prg->cfg->scratchPad2File}};
    for (const auto &pad : pads) {
        // Builds the Scratch tab if it is not there yet.
        auto *view = qobject_cast<QsciScintilla *>(resultsTabView(m_form, pad.view));
        if (!view)
            continue;
        // A document that the view has already is used again; a new one belongs to this object.
        EditDocument *doc = EditDocument::ofView(view);
        if (!doc) {
            doc = new EditDocument(this);
            doc->showInView(view);
        }
        if (autosave) {
            viewlook::setupEditView(view, pad.role);
            // No file name, or a file that does not exist yet, leaves the pad empty; that is not
            // an error.
            if (!pad.file->isEmpty() && QFileInfo::exists(pad.file->toQString())) {
                LoadRequest request;
                request.editorDocument = doc;
                request.fileName = *pad.file;
                loadDocumentFile(request);
                // Text that was just read from the file must not look like a change by the user.
                doc->setModified(false);
            }
        }
        doc->setMaxLineLengthToParse(int(ifc()->maxLineLengthToParse));
    }
}

// ---- printing ----

QString ResultsWindow::getPrintTitle(QWidget *control, uint32_t flags)
{
    QString title;
    fileinfoclass *current = m_form.getCurrentFileInfo();
    auto currentName = [current] { return current ? current->getString(10).toQString() : QString(); };
    const QString name = control ? control->objectName() : QString();
    // The panes with fixed titles are told by object name and tested first. Any other editor view
    // takes its title from the document it shows, and stays without one when that has no tag.
    if (name == u"LMDScratchPad1Edit"_qs) {
        title = u"Scratch Pad 1"_qs;
    } else if (name == u"LMDScratchPad2Edit"_qs) {
        title = u"Scratch Pad 2"_qs;
    } else if (name == u"ResultsMessageEdit"_qs) {
        title = u"Message(s) from "_qs + currentName();
    } else if (name == u"LMDStructureEdit"_qs || name == u"LMDStructureEdit2"_qs) {
        title = u"Structure of "_qs + currentName();
    } else if (auto *view = qobject_cast<QsciScintilla *>(control)) {
        if (EditDocument *doc = EditDocument::ofView(view); doc && doc->tag())
            title = doc->tag()->getString(10).toQString();
    }
    // Flag 1 asks for the bare title. Otherwise the program's name follows after a dash, or stands
    // alone when no title was found.
    if (!(flags & 1)) {
        if (!title.isEmpty())
            title += u" - "_qs;
        title += u"PYX Quillox Pro"_qs;
    }
    return title;
}
