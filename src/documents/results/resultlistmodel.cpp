/*
 * Holds the rows of a flat list, keeps them sorted and tells the views about each change.
 * m_sortedBy links the modifying methods: it records the state word the rows are known to be
 * ordered by, and operations that may break the order reset it. sortByState returns early when the
 * state matches, and insertRowInOrder relies on it to place a row by binary search. The order
 * itself is computed in resultsort; this class moves the rows and carries persistent indexes
 * along.
 */
#include "documents/results/resultlistmodel.h"

#include <algorithm>

ResultListModel::ResultListModel(Kind kind, QStringList headers, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind), m_headers(std::move(headers))
{
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    // The column count comes from the headers, while a row has a fixed number of texts, so the
    // column is checked against the row's own limit.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || index.column() >= Row::kMaxColumns)
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return r.texts[size_t(index.column())];
    case Qt::DecorationRole:
        if (index.column() == 0 && r.image >= 0 && r.image < m_images.size())
            return m_images[r.image];
        return {};
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return {};
    return m_headers[section];
}

void ResultListModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The new rows arrive in an unknown order, so the next sortByState has to sort them.
    m_sortedBy.reset();
    endResetModel();
}

msginfoclass *ResultListModel::messageAt(int r) const
{
    if (r < 0 || size_t(r) >= m_rows.size())
        return nullptr;
    // A row that stands for a document holds the other pointer type, for which get_if gives null.
    const auto *m = std::get_if<msginfoclass *>(&m_rows[size_t(r)].data);
    return m ? *m : nullptr;
}

fileinfoclass *ResultListModel::documentAt(int r) const
{
    if (r < 0 || size_t(r) >= m_rows.size())
        return nullptr;
    const auto *d = std::get_if<fileinfoclass *>(&m_rows[size_t(r)].data);
    return d ? *d : nullptr;
}

QList<int> ResultListModel::rowsOfDocument(const fileinfoclass *doc) const
{
    QList<int> out;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const auto *d = std::get_if<fileinfoclass *>(&m_rows[i].data);
        if (d && *d == doc)
            out.append(int(i));
    }
    return out;
}

void ResultListModel::setRow(int r, Row row)
{
    if (r < 0 || size_t(r) >= m_rows.size())
        return;
    Row &old = m_rows[size_t(r)];
    // A row refreshed with the texts it had keeps its place.
    if (old.texts != row.texts)
        m_sortedBy.reset();
    // An unchanged set of texts keeps the order valid because the sort keys are read from the
    // texts alone, not from the image or data.
    old = std::move(row);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void ResultListModel::removeRowList(const QList<int> &rows)
{
    QList<int> sorted = rows;
    // Going from the highest row down keeps the remaining numbers valid while rows are erased.
    // Each number should be listed once, since after an erase it denotes the following row.
    // Removal leaves the others in order, so m_sortedBy stays.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (int r : sorted) {
        if (r < 0 || size_t(r) >= m_rows.size())
            continue;
        beginRemoveRows({}, r, r);
        m_rows.erase(m_rows.begin() + r);
        endRemoveRows();
    }
}

void ResultListModel::appendRow(Row row)
{
    const int r = int(m_rows.size());
    beginInsertRows({}, r, r);
    m_rows.push_back(std::move(row));
    m_sortedBy.reset();
    endInsertRows();
}

void ResultListModel::insertRowInOrder(Row row, int32_t state)
{
    // Message lists sort through keys of their own; the others by the
    // compare that is used here too.
    const auto compare = m_kind == Kind::OpenedDocuments ? resultsort::compareOpenedRows
                         : m_kind == Kind::TagCount     ? resultsort::compareTagCountRows
                                                        : nullptr;
    // An empty m_sortedBy also differs from the state. Binary search needs rows already ordered by
    // this very state, so otherwise the row is appended and the whole list sorted.
    if (!compare || m_sortedBy != state) {
        appendRow(std::move(row));
        sortByState(state);
        return;
    }
    // After the rows it ties with, as a stable sort of the appended row puts it.
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row, [&](const Row &value, const Row &element) {
        return compare(value, element, state) < 0;
    });
    // If the rows compare as 1, 2, 2, 3 and the new one as 2, it goes to place 3. The order still
    // holds, so m_sortedBy is left alone.
    const int r = int(at - m_rows.begin());
    beginInsertRows({}, r, r);
    m_rows.insert(at, std::move(row));
    endInsertRows();
}

void ResultListModel::sortByState(int32_t state)
{
    if (m_sortedBy == state)
        return;
    const std::vector<int> order = resultsort::sortedOrder(m_kind, m_rows, state);
    // Recorded before the early return below, so rows that were already in order count as sorted
    // too.
    m_sortedBy = state;
    bool moved = false;
    for (size_t i = 0; i < order.size() && !moved; ++i)
        moved = order[i] != int(i);
    if (!moved)
        return;
    // Has to be sent before the rows move, so that views can save their selection and current item
    // as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPlace(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
        // order maps new place to old row, and newPlace is its inverse. Order 2, 0, 1 gives
        // newPlace 1, 2, 0, so an index on old row 0 moves to row 1.
        newPlace[size_t(order[i])] = int(i);
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newPlace[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
