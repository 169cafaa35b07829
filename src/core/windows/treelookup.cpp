/*
 * Finds a tree item by its column 0 text with a depth-first walk that deleting and selecting
 * share, so among duplicates each acts on the first.
 */
#include "core/windows/treelookup.h"

#include <QTreeWidget>

namespace {

constexpr const char16_t *kPathSeparator = u" > ";

// Every item in the tree's order (depth first, parents before children).
template <class F>
QTreeWidgetItem *findItem(QTreeWidgetItem *item, const F &match)
{
    if (match(item))
        return item;
    for (int k = 0; k < item->childCount(); ++k)
        if (QTreeWidgetItem *found = findItem(item->child(k), match))
            return found;
    return nullptr;
}

} // namespace

QTreeWidgetItem *findTreeNodeByText(const QTreeWidget *tree, const StrStoreW &text)
{
    if (!tree)
        return nullptr;
    // Both sides are upper-cased, so "Files" matches "FILES"; the whole text must be equal, not
    // just a part.
    const QString wanted = text.toQString().toUpper();
    const auto match = [&](const QTreeWidgetItem *item) { return item->text(0).toUpper() == wanted; };
    for (int k = 0; k < tree->topLevelItemCount(); ++k)
        if (QTreeWidgetItem *found = findItem(tree->topLevelItem(k), match))
            return found;
    return nullptr;
}

bool deleteTreeNodeByText(QTreeWidget *tree, const StrStoreW &text)
{
    QTreeWidgetItem *item = findTreeNodeByText(tree, text);
    delete item; // removes it from its tree
    return item != nullptr;
}

QTreeWidgetItem *selectTreeNodeByText(QTreeWidget *tree, const StrStoreW &text)
{
    // A null tree gives a null item here, so the tree is used below only when it exists.
    QTreeWidgetItem *item = findTreeNodeByText(tree, text);
    if (item) {
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
    }
    return item;
}

void treeNodePathText(StrStoreW &text, const QTreeWidgetItem *node)
{
    QString path;
    // Climbs from the node to the root, prepending each text; only items with a parent get the
    // separator, so C under B under A gives "A > B > C".
    for (const QTreeWidgetItem *item = node; item; item = item->parent())
        path.prepend(item->parent() ? QString::fromUtf16(kPathSeparator) + item->text(0) : item->text(0));
    text.setQString(path);
}
