/*
 * batchwiztargetextraclass: what a target of the wizard's list keeps about
 * its row in the target list view: the row and the view (the row belongs to
 * the view; a view that is gone is noticed, never touched), the copy of the
 * target's element read from a node-form list file (so that what this
 * program does not know survives a save), and the cached icon index.
 */
#pragma once

#include "support/jyxnodeclassw.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class BatchWizTargetClass;
class TargetListModel;
struct TargetListRow;

class batchwiztargetextraclass {
public:
    // Everything empty; iconKnown false.
    explicit batchwiztargetextraclass(BatchWizTargetClass *owner) : target(owner) {}
    // Removes the row from a view that still exists; deletes savedNode.
    ~batchwiztargetextraclass();
    batchwiztargetextraclass(const batchwiztargetextraclass &) = delete;
    batchwiztargetextraclass &operator=(const batchwiztargetextraclass &) = delete;

    // Copies the icon cache only.
    void copyFrom(const batchwiztargetextraclass &other);
    // The row's image index, computed once: the type icon of a file or
    // folder that exists, of a URL's extension ("*.html" without one); -1
    // when there is none.
    int getIconIndex();
    // The view the row is to be made in (null: none).
    void setListView(TargetListModel *view);

    TargetListRow *listItem = nullptr;  // owned by listView
    QPointer<TargetListModel> listView;
    BatchWizTargetClass *target = nullptr;
    std::unique_ptr<JyxNodeClassW> savedNode;
    int32_t iconIndex = -1;
    bool iconKnown = false;
};
