// The target list's rows: writing them from their targets, removing them in
// bulk, and sorting them by the wizard's sort code.
#include "batch/targets/targetlistmodel.h"

#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targeticons.h"
#include "batch/targets/targetpaths.h"
#include "core/prgclass.h"
#include "support/textcompare.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// Indexed by column number, as is kColumnSorts below, so the entries have to stay in the order of
// the kColumn constants.
constexpr const char16_t *kColumnCaptions[TargetListModel::kColumnCount] = {
    u"Target", u"Proc", u"Flags", u"Results", u"Full Target",
};

// The column a row-text key slot stands for: caption, Proc, Flags.
constexpr int kKeyColumns[3] = {TargetListModel::kColumnTarget, TargetListModel::kColumnProc,
                                TargetListModel::kColumnFlags};

// A column's sort code (its test bit plus the direction bit), by column.
struct ColumnSort {
    int32_t code;
    int32_t testBit;
};
// Bit 1 is the direction: 3 is 2 + 1, ascending, and 4 stands alone, descending. A first click
// therefore sorts Target, Flags and Full Target ascending, but Proc and Results descending.
constexpr ColumnSort kColumnSorts[TargetListModel::kColumnCount] = {
    {3, 2}, {4, 4}, {9, 8}, {16, 16}, {33, 32},
};

// Empty results sort last in both directions.
constexpr const char16_t *kEmptyResultsAscending = u"zzzzzz";
constexpr const char16_t *kEmptyResultsDescending = u"000000";

QString toQ(const StrStoreW &s)
{
    return s.toQString();
}

QCollator makeCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

// A descending sort swaps the two rows before comparing, so an empty text needs the low key there
// to end up last, and the high key when ascending. For other texts the pointer leads into the
// QString itself and is valid only until that text changes.
const char16_t *resultsKey(const QString &text, bool ascending)
{
    if (text.isEmpty())
        return ascending ? kEmptyResultsAscending : kEmptyResultsDescending;
    return reinterpret_cast<const char16_t *>(text.utf16());
}

int compareResults(const TargetListRow &a, const TargetListRow &b, bool ascending)
{
    return qx::support::compareNoCase(resultsKey(a.texts[TargetListModel::kColumnResults], ascending),
                                      resultsKey(b.texts[TargetListModel::kColumnResults], ascending));
}

// The texts of a row's columns, by the row flags that ask for them.
void writeRowTexts(TargetListRow &row, const BatchWizTargetClass &target, uint32_t columns)
{
    StrStoreW text;
    const auto put = [&](int column, const StrStoreW &value) {
        if (columns & (1u << column))
            TargetListModel::setRowText(row, column, toQ(value));
    };
    if (columns & (1u << TargetListModel::kColumnTarget)) {
        // The rank is refreshed together with the caption because the kind sort compares the rank
        // first and the caption second.
        row.rank = target.getKindRank();
        put(TargetListModel::kColumnTarget, target.getStringAux(text, BatchWizTargetClass::kTextDisplay));
    }
    if (columns & (1u << TargetListModel::kColumnProc))
        put(TargetListModel::kColumnProc, target.getStringAux(text, BatchWizTargetClass::kTextProcess));
    if (columns & (1u << TargetListModel::kColumnFlags))
        put(TargetListModel::kColumnFlags, target.getKindText(text));
    if (columns & (1u << TargetListModel::kColumnResults))
        put(TargetListModel::kColumnResults, target.getStringAux(text, BatchWizTargetClass::kTextResults));
    if (columns & (1u << TargetListModel::kColumnFullTarget))
        put(TargetListModel::kColumnFullTarget, target.getDisplayName(text));
}

constexpr uint32_t kAllColumns = (1u << TargetListModel::kColumnCount) - 1;

// The partial-refresh flags and the columns they rewrite.
struct PartialRow {
    uint32_t flag;
    int column;
};
constexpr PartialRow kPartialRows[] = {
    {TargetListModel::kRowProc, TargetListModel::kColumnProc},
    {TargetListModel::kRowFlags, TargetListModel::kColumnFlags},
    {TargetListModel::kRowResults, TargetListModel::kColumnResults},
};

} // namespace

// ---- the model ----

TargetListModel::TargetListModel(QObject *parent) : QAbstractTableModel(parent), m_collator(makeCollator()) {}

// The rows die with the model, so the targets' list entries have to drop their pointers to them. A
// target that a row still points to must be alive at this point.
TargetListModel::~TargetListModel()
{
    for (const auto &row : m_rows) {
        if (row->target && row->target->listEntry)
            row->target->listEntry->listItem = nullptr;
    }
}

int TargetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int TargetListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TargetListModel::data(const QModelIndex &index, int role) const
{
    const TargetListRow *row = rowAt(index.row());
    if (!row || index.column() < 0 || index.column() >= kColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->texts[index.column()];
    case Qt::DecorationRole:
        return index.column() == kColumnTarget ? QVariant(TargetIconList::instance().icon(row->icon)) : QVariant();
    case kTargetRole:
        return QVariant::fromValue(static_cast<void *>(row->target));
    case kIconIndexRole:
        return row->icon;
    default:
        return {};
    }
}

QVariant TargetListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return QString::fromUtf16(kColumnCaptions[section]);
}

TargetListRow *TargetListModel::rowAt(int index) const
{
    return index >= 0 && size_t(index) < m_rows.size() ? m_rows[size_t(index)].get() : nullptr;
}

BatchWizTargetClass *TargetListModel::targetAt(int index) const
{
    const TargetListRow *row = rowAt(index);
    return row ? row->target : nullptr;
}

// The row is announced while it has no icon or texts, so the caller fills it and then calls
// rowChanged. The returned pointer stays good when m_rows grows or is sorted, because only the
// unique_ptrs move. In bulk mode no insert signals are sent.
TargetListRow *TargetListModel::appendRow(BatchWizTargetClass *target)
{
    const int position = count();
    if (!m_bulk)
        beginInsertRows({}, position, position);
    auto row = std::make_unique<TargetListRow>();
    row->target = target;
    row->position = position;
    m_rows.push_back(std::move(row));
    if (!m_bulk)
        endInsertRows();
    return m_rows.back().get();
}

// The stored position finds the row, and the comparison with m_rows confirms that it is this one;
// otherwise nothing is removed. The row is destroyed here, so the caller has to clear its own
// pointer to it.
void TargetListModel::removeRow(TargetListRow *row)
{
    if (!row || row->position < 0 || size_t(row->position) >= m_rows.size() || m_rows[size_t(row->position)].get() != row)
        return;
    const int position = row->position;
    if (!m_bulk)
        beginRemoveRows({}, position, position);
    m_rows.erase(m_rows.begin() + position);
    // The rows behind the gap moved up by one, and their positions have to match again before
    // endRemoveRows lets views read the model.
    renumberFrom(size_t(position));
    if (!m_bulk)
        endRemoveRows();
}

void TargetListModel::rowChanged(TargetListRow *row, int firstColumn, int lastColumn)
{
    if (row && row->position >= 0 && !m_bulk)
        emit dataChanged(index(row->position, firstColumn), index(row->position, lastColumn));
}

// An equal text returns early and keeps its cached sort key. A changed text drops the key, or the
// next sort would still use the old text. No signal is sent here; callers follow with rowChanged.
void TargetListModel::setRowText(TargetListRow &row, int column, QString text)
{
    if (row.texts[column] == text)
        return;
    row.texts[column] = std::move(text);
    for (int slot = 0; slot < 3; ++slot) {
        if (kKeyColumns[slot] == column)
            row.keys[slot].reset();
    }
}

// Targets let go of their rows before the rows are freed. listView stays set, so a later
// updateListItem can make a new row in this view.
void TargetListModel::detachAll()
{
    beginResetModel();
    for (const auto &row : m_rows) {
        if (row->target && row->target->listEntry)
            row->target->listEntry->listItem = nullptr;
    }
    m_rows.clear();
    endResetModel();
}

// Removes the rows whose target detachTargetListItems has set to null. The others keep their
// order, and a single reset replaces one removal signal per row.
void TargetListModel::dropDetachedRows()
{
    beginResetModel();
    std::erase_if(m_rows, [](const std::unique_ptr<TargetListRow> &row) { return !row->target; });
    renumberFrom(0);
    endResetModel();
}

void TargetListModel::renumberFrom(size_t first)
{
    for (size_t i = first; i < m_rows.size(); ++i)
        m_rows[i]->position = int(i);
}

// The batch object's code takes precedence, so models share one sort order while it exists;
// m_sortCode serves when there is none.
int32_t TargetListModel::sortCode() const
{
    return prg && prg->batch ? prg->batch->sortCode : m_sortCode;
}

void TargetListModel::setSortCode(int32_t code)
{
    if (prg && prg->batch)
        prg->batch->sortCode = code;
    m_sortCode = code;
}

// Builds a key on first use and keeps it in the row until setRowText drops it. Proc and Flags can
// share one cache because a key depends only on the text and the collator.
const QCollatorSortKey &TargetListModel::keyOf(TargetListRow &row, int slot)
{
    if (row.keys[slot])
        return *row.keys[slot];
    const QString &text = row.texts[kKeyColumns[slot]];
    if (slot == 0) {
        row.keys[slot].emplace(m_collator.sortKey(text));
        return *row.keys[slot];
    }
    // Proc and Flags hold a handful of distinct texts: one key each.
    auto found = m_sharedKeys.constFind(text);
    if (found == m_sharedKeys.constEnd())
        found = m_sharedKeys.insert(text, m_collator.sortKey(text));
    row.keys[slot].emplace(found.value());
    return *row.keys[slot];
}

namespace {

// What the sort of each column compares, copied out of the rows so that
// the sort reads them in one place instead of following each row.
struct KeyEntry {
    int position;
    int rank;
    QCollatorSortKey key;
};
struct ResultsEntry {
    int position;
    const char16_t *results;
};
struct TargetEntry {
    int position;
    int rank;
    // parent and text are views, so the strings they show must not change while the entries are in
    // use.
    std::u16string_view parent;
    std::u16string_view text;
    const BatchWizTargetClass *target;
};

// compareTargets on the copied keys: files and folders by parent path and
// text, other kinds by the target itself.
int compareTargetEntries(const TargetEntry &a, const TargetEntry &b)
{
    if (a.rank != b.rank)
        return a.rank - b.rank;
    // The ranks are equal here, so testing a.rank covers b as well. Open documents go to
    // compareTargets, like the kinds of rank below 2.
    if (a.rank >= 2 && !a.target->isOpenDocument() && !b.target->isOpenDocument()) {
        const int byParent = batchpaths::comparePaths(a.parent, b.parent);
        return byParent != 0 ? byParent : batchpaths::comparePaths(a.text, b.text);
    }
    return a.target->compareTargets(*b.target, 0);
}

} // namespace

// Descending swaps the arguments instead of reversing the sorted result, so rows that compare
// equal keep their present order in both directions.
template <class Entry, class Compare>
void TargetListModel::sortEntries(std::vector<Entry> &entries, bool ascending, Compare compare)
{
    if (ascending) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry &a, const Entry &b) { return compare(b, a) < 0; });
    }
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].position;
    applyOrder(order);
}

// order[i] is the old position of the row that goes to place i, and it must name each position
// exactly once, since the rows are moved out of m_rows. newPosition is the inverse: order {2, 0,
// 1} gives {1, 2, 0}, so an index on old row 0 moves to row 1.
void TargetListModel::applyOrder(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<TargetListRow>> rows(m_rows.size());
    std::vector<int> newPosition(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        rows[i] = std::move(m_rows[size_t(order[i])]);
        newPosition[size_t(order[i])] = int(i);
    }
    m_rows.swap(rows);
    renumberFrom(0);
    // Persistent indexes still carry the old rows after the swap. They are mapped to the new ones
    // so that a view's selection stays with its rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from)
        to.append(index(newPosition[size_t(old.row())], old.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A wrong size, a null, a row that is not at its stored position or a repeated row leaves the
// model as it was, since applyOrder runs only after the whole order is checked. The pointers are
// read, so they must lead to live rows.
void TargetListModel::reorderRows(const std::vector<TargetListRow *> &order)
{
    if (order.size() != m_rows.size())
        return;
    std::vector<int> positions(order.size());
    std::vector<bool> seen(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const int position = order[i] ? order[i]->position : -1;
        if (position < 0 || size_t(position) >= m_rows.size() || m_rows[size_t(position)].get() != order[i]
            || seen[size_t(position)])
            return;
        seen[size_t(position)] = true;
        positions[i] = position;
    }
    applyOrder(positions);
}

// The first matching bit decides, in the order kind, Proc, Flags, results, targets. A code with
// none of them changes nothing.
void TargetListModel::sortRows(int32_t code)
{
    if (m_rows.size() < 2)
        return;
    const bool ascending = code & kSortAscending;
    if (code & (kSortKind | kSortProc | kSortFlags)) {
        const int slot = (code & kSortKind) ? 0 : (code & kSortProc) ? 1 : 2;
        // Proc and Flags entries get rank 0, so the shared comparison goes straight to their keys.
        const bool byRank = code & kSortKind;
        std::vector<KeyEntry> entries;
        entries.reserve(m_rows.size());
        for (const auto &row : m_rows)
            entries.push_back({row->position, byRank ? row->rank : 0, keyOf(*row, slot)});
        sortEntries(entries, ascending, [](const KeyEntry &a, const KeyEntry &b) {
            return a.rank != b.rank ? a.rank - b.rank : a.key.compare(b.key);
        });
    } else if (code & kSortResults) {
        std::vector<ResultsEntry> entries;
        entries.reserve(m_rows.size());
        for (const auto &row : m_rows)
            entries.push_back({row->position, resultsKey(row->texts[kColumnResults], ascending)});
        sortEntries(entries, ascending, [](const ResultsEntry &a, const ResultsEntry &b) {
            return qx::support::compareNoCase(a.results, b.results);
        });
    } else if (code & kSortTargets) {
        std::vector<TargetEntry> entries;
        entries.reserve(m_rows.size());
        for (const auto &row : m_rows) {
            // Each row needs a target here, which is why detachTargetListItems drops the rows it
            // has set to null before it returns.
            const BatchWizTargetClass &t = *row->target;
            entries.push_back({row->position, t.getKindRank(), t.sortParentPath(), t.targetText.view(), &t});
        }
        sortEntries(entries, ascending, compareTargetEntries);
    }
}

// ---- the Part's functions ----

int compareTargetListItems(const TargetListRow &item1, const TargetListRow &item2, int32_t code)
{
    // Swapping the rows once lets the branches below compare as if ascending. For ranks 1 and 2 a
    // descending code gives 2 - 1 = 1, so the row of rank 2 comes first.
    const bool ascending = code & TargetListModel::kSortAscending;
    const TargetListRow &a = ascending ? item1 : item2;
    const TargetListRow &b = ascending ? item2 : item1;
    // Keeping the collator spares making one for each comparison. The locale is set on each call,
    // so a changed default locale takes effect.
    thread_local QCollator collator = makeCollator();
    collator.setLocale(QLocale());
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const auto byLocale = [&](int column) { return collator.compare(a.texts[column], b.texts[column]); };
    if (code & TargetListModel::kSortKind) {
        const int rank = a.rank - b.rank;
        return rank != 0 ? rank : byLocale(TargetListModel::kColumnTarget);
    }
    if (code & TargetListModel::kSortProc)
        return byLocale(TargetListModel::kColumnProc);
    if (code & TargetListModel::kSortFlags)
        return byLocale(TargetListModel::kColumnFlags);
    if (code & TargetListModel::kSortResults)
        return compareResults(a, b, ascending);
    if (code & TargetListModel::kSortTargets)
        return a.target->compareTargets(*b.target, 0);
    return 0;
}

void detachTargetListItems(BatchTargetList *list)
{
    if (!list)
        return;
    // Rows go per view in one pass: removing them one by one would move the
    // rest of a long list for each.
    std::vector<TargetListModel *> views;
    for (uint32_t i = 0; i < list->inarray; ++i) {
        BatchWizTargetClass *target = list->items[i];
        batchwiztargetextraclass *entry = target ? target->listEntry.get() : nullptr;
        if (!entry)
            continue;
        // The row stays in its model with a null target until the last loop. The targets of one
        // list may have rows in different views, so each view is noted once.
        if (entry->listItem && entry->listView) {
            entry->listItem->target = nullptr;
            if (std::find(views.begin(), views.end(), entry->listView.data()) == views.end())
                views.push_back(entry->listView.data());
        }
        // Cleared before dropDetachedRows frees the rows, so that the entry does not point to a
        // freed one. With listView cleared too, the target needs a view again before it can get a
        // row.
        entry->listItem = nullptr;
        entry->listView.clear();
    }
    for (TargetListModel *view : views)
        view->dropDetachedRows();
}

void refreshTargetListView(BatchTargetList *list, TargetListModel *view, uint32_t refreshFlags)
{
    if (!list)
        return;
    if (refreshFlags & TargetListModel::kRefreshAll) {
        const auto refresh = [&] {
            for (uint32_t i = 0; i < list->inarray; ++i) {
                BatchWizTargetClass *target = list->items[i];
                if (!target)
                    continue;
                batchwiztargetextraclass &entry = target->ensureListEntry();
                if (!entry.listView && view)
                    entry.listView = view;
                // kRowSortLater keeps each newly made row from sorting the whole view; one sort
                // after the bulk update does it for all of them.
                target->updateListItem(TargetListModel::kRowRewrite | TargetListModel::kRowNoPage
                                       | TargetListModel::kRowSortLater);
            }
        };
        if (view)
            view->bulkUpdate(refresh);
        else
            refresh();
        if (view)
            sortTargetListView(view, -1, 0);
        return;
    }
    if (refreshFlags & TargetListModel::kRefreshResults) {
        for (uint32_t i = 0; i < list->inarray; ++i) {
            if (BatchWizTargetClass *target = list->items[i])
                target->updateListItem(TargetListModel::kRowResults | TargetListModel::kRowNoPage
                                       | TargetListModel::kRowSortLater);
        }
        // New result texts can change the order only when the view is sorted by results.
        if (view && (view->sortCode() & TargetListModel::kSortResults))
            sortTargetListView(view, -1, 0);
    }
}

int sortTargetListView(TargetListModel *view, int column, uint32_t sortFlags)
{
    if (!view)
        return 0;
    // Column -1 without kSortClicked repeats the sort by the stored code. A click on the sorted
    // column flips its direction, and another column starts with its own code: from 3, a click on
    // column 0 gives 3 ^ 1 = 2, and then a click on column 1 gives 4.
    int32_t code = view->sortCode();
    if (sortFlags & TargetListModel::kSortClicked) {
        if (column < 0)
            return -1;
        if (column < TargetListModel::kColumnCount) {
            const ColumnSort &c = kColumnSorts[column];
            code = (code & c.testBit) ? (code ^ TargetListModel::kSortAscending) : c.code;
            view->setSortCode(code);
        }
    }
    view->sortRows(code);
    return 0;
}

// ---- the target's row ----

void BatchWizTargetClass::updateListItem(uint32_t rowFlags)
{
    // Make, delete and rewrite are tried in this order and the first one found is carried out
    // alone. The partial flags count only when none of these is set.
    if (!listEntry)
        return;
    batchwiztargetextraclass &entry = *listEntry;
    TargetListModel *view = entry.listView.data();
    // The rows went with the view, so listItem is cleared without being read.
    if (!view) {
        entry.listItem = nullptr;
        return;
    }
    if (!(rowFlags & TargetListModel::kRowNoPage))
        view->requestPage();
    const auto makeRow = [&] {
        // The old row goes first, so the target does not get two rows. The new one is appended at
        // the end whatever the sort order is, so a sort has to follow.
        if (entry.listItem)
            view->removeRow(entry.listItem);
        entry.listItem = nullptr;
        TargetListRow *row = view->appendRow(this);
        row->icon = getInfo(kInfoIcon);
        writeRowTexts(*row, *this, kAllColumns);
        entry.listItem = row;
        view->rowChanged(row, 0, TargetListModel::kColumnCount - 1);
    };
    if (rowFlags & TargetListModel::kRowMake) {
        makeRow();
        if (rowFlags & TargetListModel::kRowSort)
            sortTargetListView(view, -1, 0);
        return;
    }
    if (rowFlags & TargetListModel::kRowDelete) {
        if (entry.listItem)
            view->removeRow(entry.listItem);
        entry.listItem = nullptr;
        return;
    }
    // A target without a row gets one, and the view is sorted at once unless kRowSortLater is
    // given. An existing row keeps its place, even when its texts changed, unless kRowSort is set.
    if (rowFlags & TargetListModel::kRowRewrite) {
        if (entry.listItem) {
            entry.listItem->icon = getInfo(kInfoIcon);
            writeRowTexts(*entry.listItem, *this, kAllColumns);
            view->rowChanged(entry.listItem, 0, TargetListModel::kColumnCount - 1);
        } else {
            makeRow();
            if (!(rowFlags & TargetListModel::kRowSortLater))
                sortTargetListView(view, -1, 0);
        }
        if (rowFlags & TargetListModel::kRowSort)
            sortTargetListView(view, -1, 0);
        return;
    }
    // A partial refresh does not make a missing row.
    if (!entry.listItem)
        return;
    // Partial flags can be combined; each one found rewrites and announces its own column.
    for (const PartialRow &p : kPartialRows) {
        if (rowFlags & p.flag) {
            writeRowTexts(*entry.listItem, *this, 1u << p.column);
            view->rowChanged(entry.listItem, p.column, p.column);
        }
    }
}
