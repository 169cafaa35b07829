/*
 * Finding, selecting and naming tree-view items by their text.
 */
#pragma once

#include "support/strstorew.h"

class QTreeWidget;
class QTreeWidgetItem;

// The first item, in the tree's order, whose text equals text ignoring case;
// null when none.
QTreeWidgetItem *findTreeNodeByText(const QTreeWidget *tree, const StrStoreW &text);
// Deletes that item; returns whether there was one.
bool deleteTreeNodeByText(QTreeWidget *tree, const StrStoreW &text);
// Scrolls to that item and selects it; returns it, or null.
QTreeWidgetItem *selectTreeNodeByText(QTreeWidget *tree, const StrStoreW &text);
// The item's text after its ancestors' texts, each followed by " > ", the
// root first; empty for null.
void treeNodePathText(StrStoreW &text, const QTreeWidgetItem *node);
