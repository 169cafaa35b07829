/*
 * Ties a target to its row in the list view: the destructor takes the row out of a view that still
 * exists, and the icon index is looked up on first request.
 */
#include "batch/targets/batchwiztargetextraclass.h"

#include "batch/targets/batchwiztargetclass.h"
#include "batch/targets/targeticons.h"
#include "batch/targets/targetlistmodel.h"

batchwiztargetextraclass::~batchwiztargetextraclass()
{
    if (listItem && listView)
        listView->removeRow(listItem);
    listItem = nullptr;
}

// Row, view and target are left alone, since they belong to this one object.
void batchwiztargetextraclass::copyFrom(const batchwiztargetextraclass &other)
{
    iconIndex = other.iconIndex;
    iconKnown = other.iconKnown;
}

void batchwiztargetextraclass::setListView(TargetListModel *view)
{
    listView = view;
}

int batchwiztargetextraclass::getIconIndex()
{
    if (iconKnown)
        return iconIndex;
    iconIndex = -1;
    if (target) {
        if (target->flags & (BatchWizTargetClass::kKindFile | BatchWizTargetClass::kKindFolder))
            iconIndex = iconIndexForPath(target->targetText);
        else if (target->flags & BatchWizTargetClass::kKindUrl)
            iconIndex = iconIndexForUrl(target->targetText);
    }
    // Set even when the result is -1, so a failed lookup is not repeated.
    iconKnown = true;
    return iconIndex;
}
