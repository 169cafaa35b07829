/*
 * Runs two folder panes, each a dock with a folder tree above a filter box and a file list. bind()
 * builds only the frames and the commands; the trees, lists and file system models are made later,
 * when a dock is shown or createShellWindows() finds one showing. From then on the tree leads: a
 * new current folder reaches treeChanged(), which roots the list there and stores the folder in
 * the settings. The same code serves both panes by taking a pane number from 1 and looking up in
 * kPanes what differs. A refresh replaces the models but keeps the views, so folder and name
 * filter have to be carried across.
 */
#include "mainwindow/shell/shellpanes.h"

#include "core/prgclass.h"
#include "core/windows/splashwindow.h"
#include "core/windows/windowplacement.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"
#include "support/intstorew.h"
#include "support/jyxregistryexw.h"
#include "support/strstoreexw.h"

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include <cstdlib>
#include <functional>

namespace {

// What differs between the two panes.
struct PaneRow {
    const char16_t *name;
    const char16_t *panel;
    const char16_t *splitter;
    const char16_t *treeHost;
    const char16_t *listHost;
    const char16_t *filterBox;
    uint32_t bit; // Flags4: the panel is shown
    // Pointers to members, so that ifc().*r.startFolder and the like read and write the right
    // pane's setting without a branch on the pane number.
    StrStoreW interfaceclass::*startFolder;
    int32_t interfaceclass::*filterIndex;
    StrStoreExW interfaceclass::*columns;
    // The tree's share of the splitter's height, in percent; the filter box and list get the rest.
    int32_t interfaceclass::*splitPercent;
};

// The order matters: row() takes entry number - 1, so pane 1 must come first, and kDockNames has
// to keep the same order.
constexpr PaneRow kPanes[ShellPanes::kPaneCount] = {
    {u"Shell 1", u"Shell1Panel", u"Shell1Splitter", u"ShellTree1Panel", u"ShellList1Panel",
     u"ShellListFileFilterCombo", viewflags::kShell1, &interfaceclass::selectedFolder,
     &interfaceclass::shellListFileFilter, &interfaceclass::shellList1ColumnWidths, &interfaceclass::horzSplit2Percent},
    {u"Shell 2", u"Shell2Panel", u"Shell2Splitter", u"ShellTree2Panel", u"ShellList2Panel",
     u"ShellListFileFilterCombo2", viewflags::kShell2, &interfaceclass::selectedFolder2,
     &interfaceclass::shellListFileFilter2, &interfaceclass::shellList2ColumnWidths, &interfaceclass::horzSplit2Other},
};

constexpr const char16_t *kDockNames[ShellPanes::kPaneCount] = {u"Shell1DockablePanelSPX", u"Shell2DockablePanelSPX"};
constexpr const char16_t *kNewFolderName = u"New Folder";
// fileinfoclass::getString: the folder of the document's path.
constexpr uint32_t kDocumentFolder = 0x800;
// Stored widths outside these bounds (at 96 dots per inch) are ignored.
constexpr int kLeastWidth = 5;
// Both comparisons in loadShellListColumns() are strict, so a width equal to either bound is
// ignored too.
constexpr int kMostWidth = 1024;
// The stored number list: sort column, two unused entries, then widths.
constexpr int kFirstWidth = 3;

interfaceclass &ifc() { return *prg->ifc; }

// Needs p.number to be 1 or 2, which the constructor sets before anything else runs.
const PaneRow &row(const ShellPanes::Pane &p) { return kPanes[p.number - 1]; }

// The widget comes back without a parent; the caller has to put it into a splitter or layout,
// which then owns it.
QWidget *host(const char16_t *name)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromUtf16(name));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

// Splits at semicolons and commas and trims each piece: "*.cpp; *.h" gives "*.cpp" and "*.h".
QStringList patternList(const QString &patterns)
{
    QStringList out;
    // "*.*" means every file; matched literally it hides names without a dot.
    for (const QString &p : patterns.split(QRegularExpression(u"[;,]"_qs), Qt::SkipEmptyParts))
        out << (p.trimmed() == u"*.*" ? u"*"_qs : p.trimmed());
    return out;
}

// An entry as the filter box shows it: "All Files (*.*)" reads "All Files
// (*)", since "*.*" here would read as the names with a dot only.
QString shownFilterEntry(const QString &entry)
{
    // The look-behind and look-ahead demand a delimiter on both sides without consuming it, so
    // only a whole "*.*" is replaced: "(*.*;*.h)" becomes "(*;*.h)", while "(a*.*)" stays as it
    // is.
    static const QRegularExpression everyFile(u"(?<=[(;,\\s])\\*\\.\\*(?=[);,\\s])"_qs);
    return QString(entry).replace(everyFile, u"*"_qs);
}

} // namespace

ShellPanes::ShellPanes(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    setObjectName(u"ShellPanes"_qs);
    for (int i = 0; i < kPaneCount; ++i)
        m_panes[size_t(i)].number = i + 1;
}

// Guards the commands and the status messages. treeChanged() and filterChanged() store their
// settings without it, since they also run while the views are being set up.
bool ShellPanes::ready() const { return m_form.running() && prg->vol->mainWindowReady; }

// ---- building ----

void ShellPanes::bind(ViewSettings &)
{
    for (Pane &p : m_panes)
        buildPane(p);
    bindCommands();
}

// Makes the frame only. When the dock or its panel is not found the pane gets no tree host, and
// createShellObjects() then leaves it alone.
void ShellPanes::buildPane(Pane &p)
{
    const PaneRow &r = row(p);
    p.dock = m_form.namedChild<QDockWidget *>(QString::fromUtf16(kDockNames[p.number - 1]));
    QWidget *panel = m_form.namedChild<QWidget *>(QString::fromUtf16(r.panel));
    if (!p.dock || !panel)
        return;
    p.splitter = new QSplitter(Qt::Vertical);
    p.splitter->setObjectName(QString::fromUtf16(r.splitter));
    p.treeHost = host(r.treeHost);
    p.listHost = host(r.listHost);
    p.filterBox = new QComboBox;
    p.filterBox->setObjectName(QString::fromUtf16(r.filterBox));
    auto *lower = host(u"");
    lower->layout()->addWidget(p.filterBox);
    lower->layout()->addWidget(p.listHost);
    // Item 1 is the list host: it takes all the spare height and the filter box keeps its own.
    static_cast<QVBoxLayout *>(lower->layout())->setStretch(1, 1);
    p.splitter->addWidget(p.treeHost);
    p.splitter->addWidget(lower);
    p.splitter->setChildrenCollapsible(false);
    const int percent = ifc().*r.splitPercent;
    // The splitter treats the sizes as proportions, so 30 and 70 work whatever its real height is.
    p.splitter->setSizes({percent, 100 - percent});
    panel->layout()->addWidget(p.splitter);
    const int number = p.number;
    connect(p.filterBox, &QComboBox::activated, this, [this, number](int index) { filterChanged(number, index); });
    connect(p.splitter, &QSplitter::splitterMoved, this, [this, number] {
        Pane &moved = pane(number);
        const QList<int> sizes = moved.splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // The total is tested because it is the divisor. Heights of 120 and 280 store 120 * 100 /
        // 400 = 30; the division rounds down.
        if (ready() && total > 0)
            ifc().*row(moved).splitPercent = sizes.value(0) * 100 / total;
    });
    // Shown: the views are made; closed on its own button: its bit follows.
    p.dock->installEventFilter(this);
}

// Watches two kinds of object, the docks and the viewports of the trees. The result is false
// throughout, so the events still reach their targets.
bool ShellPanes::eventFilter(QObject *watched, QEvent *event)
{
    for (Pane &p : m_panes) {
        // The tree's viewport, told by its parent: the tree may be going.
        if (p.tree && watched->parent() == p.tree) {
            const QEvent::Type type = event->type();
            // The user has taken over the scrolling, so the tree is no longer brought back to its
            // folder until selectFolder() sets the flag again.
            if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress)
                p.keepFolderShown = false;
            else if (type == QEvent::Resize)
                keepFolderShown(p);
            // A tree's viewport is not a dock, so the dock tests below do not concern it.
            continue;
        }
        if (watched != p.dock)
            continue;
        const int number = p.number;
        if (event->type() == QEvent::Show) {
            // Queued, so the views are made after the show event has been handled. The dock may be
            // hidden again by then, or the form no longer running, hence the tests inside.
            QMetaObject::invokeMethod(this, [this, number] {
                if (m_form.running() && !pane(number).dock->isHidden())
                    createShellObjects(number);
            }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Close && m_form.running() && m_form.views().viewApplyEnabled) {
            // A close that comes while viewApplyEnabled is off does not get here and leaves the
            // bit as it was.
            ifc().flags4 &= ~row(p).bit;
            // Hiding moves the keys to whatever comes next, if anywhere.
            const bool hadKeys = focusIsInside(p.dock);
            // The view settings are applied after the close event, not from within it. hadKeys is
            // passed along because the focus can no longer be asked about once the dock is hidden.
            QMetaObject::invokeMethod(this, [this, hadKeys] {
                if (!m_form.running())
                    return;
                m_form.views().applyViewSettings(0);
                if (hadKeys)
                    m_form.focusControl(m_form.currentEditView());
            }, Qt::QueuedConnection);
        }
    }
    return false;
}

// Makes the views for docks that are already showing. A pane with a tree is skipped, so calling
// this again does no harm.
void ShellPanes::createShellWindows()
{
    for (Pane &p : m_panes) {
        if (!p.dock || p.dock->isHidden() || p.tree)
            continue;
        setSplashStatus(kCreatingSplash);
        createShellObjects(p.number);
    }
}

// Needs p.tree and p.list, which become the parents of the models. The new models have no current
// folder and no name filters, so the caller has to read the old folder first and set both again
// afterwards.
void ShellPanes::makeModels(Pane &p)
{
    const bool watch = ifc().flags2 & viewflags::kShellAutoRefresh;
    delete p.treeModel;
    delete p.listModel;
    p.treeModel = new QFileSystemModel(p.tree);
    // The option is the reverse of the flag. The flag is read only here, so a change to it takes
    // effect when the models are next made.
    p.treeModel->setOption(QFileSystemModel::DontWatchForChanges, !watch);
    p.treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    p.treeModel->setRootPath(u"/"_qs);
    p.listModel = new QFileSystemModel(p.list);
    p.listModel->setOption(QFileSystemModel::DontWatchForChanges, !watch);
    // AllDirs exempts folders from the name filters, so with "*.cpp" the subfolders can still be
    // seen and entered.
    p.listModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::AllDirs);
    // Names that do not match are hidden instead of shown greyed.
    p.listModel->setNameFilterDisables(false);
    // Entries can be edited only in a writable model; newFolder() relies on this when it opens the
    // new name for typing.
    p.listModel->setReadOnly(false);
    p.tree->setModel(p.treeModel);
    for (int c = 1; c < p.treeModel->columnCount(); ++c)
        p.tree->hideColumn(c);
    p.list->setModel(p.listModel);
    const int number = p.number;
    // setModel() gives the tree a new selection model, so this connection must come after it and
    // be made again for each new model.
    connect(p.tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, number] { treeChanged(pane(number)); });
    // The folders on the way to the selected one are read after it was
    // selected, and sorted after that, which moves it again: each time the
    // tree shows it, not the root.
    const auto showFolder = [this, number] { keepFolderShown(pane(number)); };
    // The model is the sender, so these connections end when it is deleted and do not pile up over
    // refreshes.
    connect(p.treeModel, &QFileSystemModel::directoryLoaded, this, showFolder);
    connect(p.treeModel, &QAbstractItemModel::layoutChanged, this, showFolder);
    connect(p.treeModel, &QAbstractItemModel::rowsInserted, this, showFolder);
}

void ShellPanes::keepFolderShown(Pane &p)
{
    // In the middle: a scroll bar that comes with the deeper folders takes
    // no part of it.
    if (p.tree && p.keepFolderShown && p.tree->currentIndex().isValid())
        p.tree->scrollTo(p.tree->currentIndex(), QAbstractItemView::PositionAtCenter);
}

// Works once per pane, with p.tree as the mark. During construction of the main window it returns
// at once, and the pane stays without views until a later call. The steps at the end depend on
// each other: the folder needs the models, the stored filter needs the filled box, and the columns
// need the list's model.
void ShellPanes::createShellObjects(int number)
{
    Pane &p = pane(number);
    if (p.tree || !p.treeHost || (prg->vol->runFlags & volatileclass::kConstructingMainWindow))
        return;
    const PaneRow &r = row(p);
    const QString name = QString::fromUtf16(r.name);
    m_form.setStatusBarText(u"Creating shell objects for '"_qs + name + u"' window..."_qs, 0);
    p.tree = new QTreeView(p.treeHost);
    p.tree->setObjectName(number == 1 ? u"shell1Tree"_qs : u"shell2Tree"_qs);
    p.tree->setHeaderHidden(true);
    p.tree->setFrameShape(QFrame::NoFrame);
    p.tree->setFocusPolicy(Qt::ClickFocus);
    p.tree->setDragDropMode(QAbstractItemView::DragDrop);
    p.treeHost->layout()->addWidget(p.tree);
    // Mouse and wheel events of a scroll area arrive at its viewport, so the filter goes there and
    // not on the tree.
    p.tree->viewport()->installEventFilter(this);
    p.list = new QTreeView(p.listHost);
    p.list->setObjectName(number == 1 ? u"shell1List"_qs : u"shell2List"_qs);
    // A tree view used as a flat table: folders do not unfold in place, they are entered through
    // openSelected().
    p.list->setRootIsDecorated(false);
    p.list->setItemsExpandable(false);
    p.list->setFrameShape(QFrame::NoFrame);
    p.list->setFocusPolicy(Qt::ClickFocus);
    p.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Renaming starts with the edit key only, which leaves the double click free for opening.
    p.list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    p.list->setDragDropMode(QAbstractItemView::DragDrop);
    p.list->setSortingEnabled(true);
    p.list->sortByColumn(0, Qt::AscendingOrder);
    p.list->setContextMenuPolicy(Qt::CustomContextMenu);
    p.listHost->layout()->addWidget(p.list);
    connect(p.list, &QAbstractItemView::doubleClicked, this, [this, number] { openSelected(number); });
    // For a scroll area the position is given in viewport coordinates, so the viewport has to map
    // it.
    connect(p.list, &QWidget::customContextMenuRequested, this, [this, number](const QPoint &at) {
        if (QMenu *menu = m_form.commands().lazyMenu(cmd::ShellListPopupMenu))
            menu->popup(pane(number).list->viewport()->mapToGlobal(at));
    });
    makeModels(p);
    // Making the folder current fires treeChanged(), which gives the list its first root.
    selectFolder(number, startFolder(number));
    fillShellFilterBoxes(1);
    const int stored = ifc().*r.filterIndex;
    if (stored >= 0 && stored < p.filterBox->count()) {
        // Setting the index in code does not emit activated(), so filterChanged() is called by
        // hand. A stored index beyond the end of the box is passed over and no name filter is set.
        p.filterBox->setCurrentIndex(stored);
        filterChanged(number, stored);
    }
    loadShellListColumns(p.list, ifc().*r.columns);
    m_form.setStatusBarText(u"Done creating shell objects for '"_qs + name + u"' window..."_qs, 0);
}

// Fills the boxes of both panes on the first call and does nothing afterwards. Bit 1 of flags uses
// the filters as they are in memory; without it they are read from the registry first, if there is
// one.
void ShellPanes::fillShellFilterBoxes(uint32_t flags)
{
    if (m_filtersFilled)
        return;
    m_filtersFilled = true;
    StringArrayStoreW &filters = ifc().fileFilters;
    if (!(flags & 1)) {
        if (JyxRegistryExW *reg = prg->global.registry.get()) {
            filters.loadFromRegistry(reg, HKEY_CURRENT_USER, QStringView(interfaceclass::kFileFiltersKey),
                                     StringArrayStoreW::kCountStored, 0);
            reg->closeKey();
        }
    }
    QStringList entries;
    filters.copyToStrings(entries, 0);
    for (QString &entry : entries)
        entry = shownFilterEntry(entry);
    for (Pane &p : m_panes) {
        if (!p.filterBox)
            continue;
        const QSignalBlocker quiet(p.filterBox);
        p.filterBox->clear();
        p.filterBox->addItems(entries);
        // With index -1 no entry is chosen, and the box shows the first one as a placeholder
        // without applying it. The choice is made by the user or from the stored index.
        p.filterBox->setPlaceholderText(entries.value(0));
        p.filterBox->setCurrentIndex(-1);
    }
}

// ---- lookups ----

QTreeView *ShellPanes::getShellTree(int which) const { return which == 1 ? m_panes[0].tree : nullptr; }

// Empty for a number out of range, a pane whose views are not made yet, or a tree without a
// current item.
QString ShellPanes::selectedFolder(int number) const
{
    if (number < 1 || number > kPaneCount)
        return QString();
    const Pane &p = m_panes[size_t(number - 1)];
    if (!p.tree || !p.treeModel)
        return QString();
    return p.treeModel->filePath(p.tree->currentIndex());
}

// Empty for no document, one without a file on disk, or one whose folder no longer exists, so
// callers need test only for an empty string.
QString ShellPanes::documentFolder(fileinfoclass *doc)
{
    if (!doc || !doc->hasDiskFile)
        return QString();
    const QString folder = doc->getString(kDocumentFolder).toQString();
    return QFileInfo(folder).isDir() ? folder : QString();
}

// The first of these that exists wins: the current document's folder, the pane's stored folder,
// the home folder. The number is not checked and must be 1 or 2.
QString ShellPanes::startFolder(int number) const
{
    if (const QString folder = documentFolder(m_form.getCurrentFileInfo()); !folder.isEmpty())
        return folder;
    const QString stored = (ifc().*kPanes[number - 1].startFolder).toQString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return QDir::homePath();
}

void ShellPanes::followDocument(fileinfoclass *doc)
{
    const QString folder = documentFolder(doc);
    if (folder.isEmpty())
        return;
    for (Pane &p : m_panes) {
        // A pane already at the folder is left alone; selecting it again would centre the tree and
        // undo the user's scrolling.
        if (p.tree && selectedFolder(p.number) != folder)
            selectFolder(p.number, folder);
    }
}

void ShellPanes::selectFolder(int number, const QString &folder)
{
    Pane &p = pane(number);
    if (!p.tree || folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QModelIndex index = p.treeModel->index(QFileInfo(folder).absoluteFilePath());
    if (!index.isValid())
        return;
    p.tree->setCurrentIndex(index);
    p.keepFolderShown = true;
    keepFolderShown(p);
}

void ShellPanes::treeChanged(Pane &p)
{
    const QString folder = p.treeModel->filePath(p.tree->currentIndex());
    // Without a current item the path is empty; the list and the stored folder then keep what they
    // had.
    if (folder.isEmpty())
        return;
    // setRootPath() has the model load the folder and returns its index, which the view needs as
    // its root.
    p.list->setRootIndex(p.listModel->setRootPath(folder));
    (ifc().*row(p).startFolder).setQString(folder);
    if (ready())
        m_form.setStatusBarText(folder, 0);
}

// ---- filters and columns ----

bool ShellPanes::filterPatterns(const QString &entry, QString *patterns)
{
    // Takes what lies between the first opening and the last closing bracket. In "C++ Files
    // (*.cpp;*.h)" these are at 10 and 20, so 9 characters from 11 on give "*.cpp;*.h". An entry
    // that does not end in a bracket returns false and leaves patterns untouched.
    const qsizetype open = entry.indexOf(u'(');
    const QString trimmed = entry.trimmed();
    if (open < 0 || !trimmed.endsWith(u')'))
        return false;
    *patterns = entry.mid(open + 1, entry.lastIndexOf(u')') - open - 1).trimmed();
    return true;
}

void ShellPanes::filterChanged(int number, int index)
{
    Pane &p = pane(number);
    if (!p.filterBox || index < 0 || index >= p.filterBox->count())
        return;
    QString patterns;
    if (!filterPatterns(p.filterBox->itemText(index), &patterns))
        return;
    // Before the views are made there is no model to filter; the index stored below is then
    // applied by createShellObjects().
    if (p.listModel)
        p.listModel->setNameFilters(patternList(patterns));
    // Kept on the box for refreshShellWindows(), whose new list model starts without name filters.
    p.filterBox->setProperty("patterns", patterns);
    ifc().*row(p).filterIndex = index;
}

void ShellPanes::loadShellListColumns(QTreeView *list, const StrStoreExW &numbers)
{
    if (!list || !list->model())
        return;
    IntStoreW values;
    numbers.parseIntList(&values);
    const int columns = list->model()->columnCount();
    const int n = int(values.getCount());
    // A list this short is ignored as a whole, sort column included.
    if (n <= 4 || columns <= 3)
        return;
    const int sort = values[0];
    // The sort column counts from 1 and its sign is the direction: -2 sorts column 1 descending, 3
    // sorts column 2 ascending, and 0 leaves the sorting as it is.
    if (sort != 0 && sort >= -columns && sort <= columns)
        list->sortByColumn(std::abs(sort) - 1, sort < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Column c is entry 3 + c, and the loop stops at the shorter of the two. A width out of bounds
    // skips that column only.
    for (int c = 0; c < columns && kFirstWidth + c < n; ++c) {
        const int width = values[kFirstWidth + c];
        if (width > scaleByScreenDPI(kLeastWidth) && width < scaleByScreenDPI(kMostWidth))
            list->setColumnWidth(c, width);
    }
}

void ShellPanes::saveListViewColumnWidths(QTreeView *list, StrStoreExW &numbers)
{
    if (!list || !list->model())
        return;
    const QHeaderView *header = list->header();
    const int column = header->sortIndicatorSection();
    // The inverse of loadShellListColumns(): one is added because column 0 could not carry a sign.
    // Column 1 descending is stored as -2, no sort column as 0.
    const int sort = column < 0 ? 0 : (column + 1) * (header->sortIndicatorOrder() == Qt::DescendingOrder ? -1 : 1);
    const int columns = list->model()->columnCount();
    IntStoreW values;
    values.setLength(kFirstWidth + columns, -1);
    values[0] = sort;
    for (int c = 0; c < columns; ++c)
        values[kFirstWidth + c] = list->columnWidth(c);
    numbers.setFromIntList(values);
}

// A pane whose list was not made in this run keeps the widths stored earlier.
void ShellPanes::saveColumnWidths()
{
    for (Pane &p : m_panes) {
        if (p.list)
            saveListViewColumnWidths(p.list, ifc().*row(p).columns);
    }
}

// ---- commands ----

void ShellPanes::openSelected(int number)
{
    Pane &p = pane(number);
    if (!ready() || !p.list)
        return;
    const QModelIndexList rows = p.list->selectionModel()->selectedRows(0);
    QStringList files;
    for (const QModelIndex &index : rows) {
        const QFileInfo info(p.listModel->filePath(index));
        if (!info.exists())
            continue;
        // A folder is entered only when it is the sole selected row. In a larger selection folders
        // are skipped and just the files are opened.
        if (info.isDir() && rows.size() == 1) {
            selectFolder(number, info.absoluteFilePath());
            return;
        }
        if (info.isFile())
            files << info.absoluteFilePath();
    }
    // The selection has no dependable order; sorting opens the files by path.
    files.sort();
    for (const QString &file : files) {
        if (m_form.openFileWithFlags(file, -1, 0) == openresult::kCancelAll)
            break;
    }
}

void ShellPanes::refreshShellWindows()
{
    for (Pane &p : m_panes) {
        if (!p.tree)
            continue;
        // Read before makeModels(), which deletes the model that knows the path.
        const QString folder = selectedFolder(p.number);
        makeModels(p);
        if (QString patterns = p.filterBox->property("patterns").toString(); !patterns.isEmpty())
            p.listModel->setNameFilters(patternList(patterns));
        // Selecting the folder in the new tree also roots the new list, through treeChanged().
        selectFolder(p.number, folder);
    }
}

void ShellPanes::newFolder()
{
    Pane *target = nullptr;
    for (Pane &p : m_panes) {
        // The list must be visible and have the focus, which also decides which pane is meant;
        // otherwise nothing is made.
        if (p.list && p.dock && !p.dock->isHidden() && p.list->hasFocus()) {
            target = &p;
            break;
        }
    }
    if (!target)
        return;
    const QString folder = selectedFolder(target->number);
    if (folder.isEmpty())
        return;
    QString name = QString::fromUtf16(kNewFolderName);
    // Counts up until the name is free: if "New Folder" and "New Folder (2)" exist, the result is
    // "New Folder (3)".
    for (int n = 2; QFileInfo::exists(folder + u'/' + name); ++n)
        name = QString::fromUtf16(kNewFolderName) + u" ("_qs + QString::number(n) + u')';
    const QModelIndex made = target->listModel->mkdir(target->list->rootIndex(), name);
    if (!made.isValid()) {
        m_form.setStatusBarText(u"The folder could not be made in "_qs + folder + u'.', 0x2);
        return;
    }
    // The new folder becomes current and its name opens for editing, so the user can type over the
    // default.
    target->list->setCurrentIndex(made);
    target->list->edit(made);
}

void ShellPanes::bindCommands()
{
    // Wraps a handler so that ready() is asked each time the command runs, not when it is bound;
    // too early or too late, the command does nothing.
    auto readyOnly = [this](std::function<void()> f) {
        return [this, f] {
            if (ready())
                f();
        };
    };
    const CommandBinding bindings[] = {
        {cmd::ViewShell1, readyOnly([this] {
             // Only the bit is flipped here and applyViewSettings() is left to act on it. When the
             // dock appears, its show event has the views made.
             ifc().flags4 ^= viewflags::kShell1;
             m_form.views().applyViewSettings(0);
         })},
        {cmd::ViewShell2, readyOnly([this] {
             ifc().flags4 ^= viewflags::kShell2;
             m_form.views().applyViewSettings(0);
         })},
        {cmd::ViewRefreshShellWindows, readyOnly([this] { refreshShellWindows(); })},
        {cmd::ShellListRefresh, readyOnly([this] { refreshShellWindows(); })},
        {cmd::ShellListNewFolder, readyOnly([this] { newFolder(); })},
    };
    m_form.commands().bind(bindings);
}
