/*
 * Presents categories and their messages as a two-level Qt tree without storing parent pointers.
 * An index carries its own row plus an internal id that names the owning category, and the other
 * methods decode that id to reach m_categories. Decoded rows are mostly used unchecked, so an
 * index passed in must come from this model and date from after the last setCategories.
 * absoluteIndex and indexAt convert both ways between such indexes and positions in the expanded
 * tree.
 */
#include "documents/results/messagetreemodel.h"

#include <QFont>

namespace {

// internalId of a category node; a message node's id is its category's
// row + 1.
constexpr quintptr kTopLevel = 0;

} // namespace

MessageTreeModel::MessageTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

QModelIndex MessageTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_categories.size() ? createIndex(row, 0, kTopLevel) : QModelIndex();
    if (parent.internalId() != kTopLevel)
        return {};
    const Category &c = m_categories[size_t(parent.row())];
    // Messages under category row 2 get id 3, and parent() subtracts the 1 again. The offset keeps
    // category row 0 apart from kTopLevel.
    return size_t(row) < c.children.size() ? createIndex(row, 0, quintptr(parent.row()) + 1) : QModelIndex();
}

QModelIndex MessageTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int MessageTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_categories.size());
    if (parent.internalId() != kTopLevel)
        return 0;
    return int(m_categories[size_t(parent.row())].children.size());
}

int MessageTreeModel::columnCount(const QModelIndex &) const { return 1; }

QVariant MessageTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool top = index.internalId() == kTopLevel;
    // For a message node the id gives the category, and index.row() counts within that category's
    // children.
    const Category &c = m_categories[size_t(top ? index.row() : int(index.internalId() - 1))];
    const Node &n = top ? c.node : c.children[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return n.text;
    case Qt::DecorationRole:
        // An image number without a picture gives an empty variant, so the node simply has no
        // icon.
        return n.image >= 0 && n.image < m_images.size() ? QVariant(m_images[n.image]) : QVariant();
    case Qt::FontRole:
        if (top && c.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

void MessageTreeModel::setCategories(std::vector<Category> categories)
{
    beginResetModel();
    // The swap must stay between the reset calls: old indexes may point past the new vectors.
    m_categories = std::move(categories);
    endResetModel();
}

msginfoclass *MessageTreeModel::messageAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kTopLevel)
        return nullptr;
    return m_categories[size_t(index.internalId() - 1)].children[size_t(index.row())].message;
}

int MessageTreeModel::level(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    return index.internalId() == kTopLevel ? 0 : 1;
}

int MessageTreeModel::nodeCount() const
{
    int n = 0;
    for (const Category &c : m_categories)
        n += 1 + int(c.children.size());
    return n;
}

int MessageTreeModel::absoluteIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    // With categories of 2 and 3 messages, message row 1 of the second category is at 3 + 1 + 1 =
    // 5.
    const int category = index.internalId() == kTopLevel ? index.row() : int(index.internalId() - 1);
    int n = 0;
    for (int i = 0; i < category; ++i)
        n += 1 + int(m_categories[size_t(i)].children.size());
    return index.internalId() == kTopLevel ? n : n + 1 + index.row();
}

QModelIndex MessageTreeModel::indexAt(int absolute) const
{
    if (absolute < 0)
        return {};
    for (size_t i = 0; i < m_categories.size(); ++i) {
        if (absolute == 0)
            return createIndex(int(i), 0, kTopLevel);
        // Steps past the category node itself. For 5 with categories of 2 and 3 messages, 5
        // becomes 4, then 2 after the first category's messages, then 1: message row 1 of the
        // second category.
        --absolute;
        const int children = int(m_categories[i].children.size());
        if (absolute < children)
            return createIndex(absolute, 0, quintptr(i) + 1);
        absolute -= children;
    }
    return {};
}
