// Adding targets to a list, the wizard's list and its view.
#include "batch/targets/targetlist.h"

#include "batch/targets/batchwizardhost.h"
#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetlistmodel.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/web/fileinfoextraclass.h"

#include <QPointer>

namespace {

using T = BatchWizTargetClass;

// The kind flags passed on to createFromText.
constexpr uint32_t kKindFlagMask = 0x7E;

std::unique_ptr<BatchTargetList> &wizardListSlot()
{
    static std::unique_ptr<BatchTargetList> list;
    return list;
}

// Set by "Don't Save"; see keepWizardListUnsaved.
bool g_keptUnsaved = false;

// The QPointer turns null by itself when the view is destroyed, so callers get null rather than a
// dangling pointer.
QPointer<TargetListModel> &wizardViewSlot()
{
    static QPointer<TargetListModel> view;
    return view;
}

BatchWizardHost *&hostSlot()
{
    static BatchWizardHost *host = nullptr;
    return host;
}

// Without a program object or its batch part this gives 0, which reads as every option being off.
uint32_t wizardFlags()
{
    return prg && prg->batch ? prg->batch->flags : 0;
}

void reportRepeat(const BatchWizTargetClass &target)
{
    StrStoreW content(u"Can't add the target \"");
    content.append(target.targetText);
    content.append(u"\" because it already exists.");
    BatchWizardHost *host = batchWizardHost();
    JyxTaskDialogMBW(host ? host->hostWindow() : nullptr, content.getString(), u"PYX Quillox: Target Already Exists",
                     JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground, u"Target already exists.", nullptr);
}

// The wizard's automatic I and L flags of a target just added.
void applyWizardFlags(BatchWizTargetClass &target, uint32_t flags)
{
    const uint32_t options = wizardFlags();
    // With kAddNoRow no row was made for the target, so there is nothing to refresh.
    const auto refreshFlags = [&] {
        if (!(flags & kAddNoRow))
            target.updateListItem(TargetListModel::kRowFlags);
    };
    // This option concerns folders only; the one for following links below is not tied to a kind.
    if ((target.flags & T::kKindFolder) && (options & BatchWizClass::kAutoSetIFlag)) {
        target.flags |= T::kIncludeSubfolders;
        refreshFlags();
    }
    if (options & BatchWizClass::kAutoFollowLinks) {
        target.setFlag(T::kFollowLinks, true, 1);
        refreshFlags();
    }
}

// Adds a made target to the list by the kind flags.
AddTargetResult addMadeTarget(BatchWizardJobClass *job, BatchTargetList &list, std::unique_ptr<T> target,
                              uint32_t flags)
{
    // The target belongs to the unique_ptr until it enters the list, so each early return deletes
    // it. Flags that name no way of making a target return the default result and add nothing.
    AddTargetResult result;
    const uint32_t rowFlags = (flags & kAddRowWithoutSort) ? TargetListModel::kRowMake
                                                           : TargetListModel::kRowMake | TargetListModel::kRowSort;
    bool checkRepeat = true;
    if (flags & T::kMakeFileOrFolder) {
        // Checked below.
    } else if (flags & T::kMakeFromRequest) {
        // Checked below; the properties window may still cancel it.
    } else if (flags & (T::kMakeFile | T::kMakeFolder | T::kMakeUrl)) {
        // Only targets made with an explicit kind may skip the check: kMakeUrl with
        // kAddNoRepeatCheck can add a repeat, while kMakeFileOrFolder is tested first and keeps
        // the check on.
        checkRepeat = !(flags & kAddNoRepeatCheck);
    } else {
        return result;
    }
    // Uses the same comparison that orders the list, so a repeat is a target that compares equal
    // to one already there.
    if (checkRepeat && list.findPointer(target.get(), compareTargetPointers) >= 0) {
        result.code = kAddExists;
        if (flags & kAddReportRepeat)
            reportRepeat(*target);
        return result;
    }
    // The window opens while the target is still outside the sorted list, so edits cannot leave it
    // in the wrong place. A return of 1 means cancelled.
    if ((flags & T::kMakeFromRequest) && (flags & kAddAskProperties)) {
        BatchWizardHost *host = batchWizardHost();
        if (host && host->editTargetProperties(target.get(), 3) == 1) {
            result.code = kAddCancelled;
            return result;
        }
    }
    // From here the list holds the target, and the pointer in the result is only for looking at
    // it.
    T *added = target.release();
    addTargetToSortedArray(job, list, added);
    if (!(flags & kAddNoRow))
        added->updateListItem(rowFlags);
    // Comes after the row is made, because it refreshes that row's flags.
    if (flags & kAddWizardFlags)
        applyWizardFlags(*added, flags);
    result.code = kAddAdded;
    result.target = added;
    return result;
}

} // namespace

AddTargetResult addTarget(BatchWizardJobClass *job, BatchTargetList *list, const StrStoreW *text, uint32_t flags)
{
    AddTargetResult result;
    if (!list) {
        result.code = kAddNoList;
        return result;
    }
    if (!text) {
        result.code = kAddNoText;
        return result;
    }
    // The mask lets only bits 1 to 6 through, so adding options outside them do not reach
    // createFromText. If no target can be made, the default result goes back.
    std::unique_ptr<T> target = T::createFromText(job, text, nullptr, flags & kKindFlagMask);
    if (!target)
        return result;
    return addMadeTarget(job, *list, std::move(target), flags);
}

// Takes over the request in every case; if nothing is added, the request is deleted and the caller
// cannot use it again.
AddTargetResult addRequestTarget(BatchWizardJobClass *job, BatchTargetList *list,
                                 std::unique_ptr<fileinfoextraclass> request, uint32_t flags)
{
    AddTargetResult result;
    if (!list) {
        result.code = kAddNoList;
        return result;
    }
    if (!request) {
        result.code = kAddNoText;
        return result;
    }
    std::unique_ptr<T> target = T::createFromRequest(job, std::move(request), flags & kKindFlagMask);
    if (!target)
        return result;
    // Adding kMakeFromRequest makes sure that the repeat check runs, whatever the caller passed.
    return addMadeTarget(job, *list, std::move(target), flags | T::kMakeFromRequest);
}

int addTargetToList(BatchWizardJobClass *job, BatchTargetList *list, const StrStoreW *text, uint32_t flags)
{
    return addTarget(job, list, text, flags).code;
}

// Inserts at the sorted place and marks the list as changed. It does not look for repeats, so a
// caller that wants none has to check first.
bool addTargetToSortedArray(BatchWizardJobClass * /*job*/, BatchTargetList &list, BatchWizTargetClass *target)
{
    list.addPointer(target, compareTargetPointers);
    list.isUnchanged = false;
    return true;
}

void clearTargetList(BatchTargetList *list, TargetListModel *view)
{
    if (!list)
        return;
    (void)view; // every view's rows of the list go in one pass
    // The rows are detached while their targets still exist; clearing the list first would leave
    // rows that refer to targets already gone.
    detachTargetListItems(list);
    list->clear();
    list->counters.reset();
}

BatchTargetList *wizardTargetList()
{
    return wizardListSlot().get();
}

// Makes the list on the first call and returns the same one afterwards. The reference holds until
// deleteWizardTargetList.
BatchTargetList &makeWizardTargetList()
{
    std::unique_ptr<BatchTargetList> &slot = wizardListSlot();
    if (!slot)
        slot = std::make_unique<BatchTargetList>();
    return *slot;
}

void deleteWizardTargetList()
{
    g_keptUnsaved = false;
    // Emptying the slot first means that wizardTargetList() already returns null while the targets
    // are being cleared.
    std::unique_ptr<BatchTargetList> list = std::move(wizardListSlot());
    if (list)
        clearTargetList(list.get(), nullptr);
}

// Marks the list unchanged but remembers that its changes were not saved. A list without changes
// is left as it is, so the mark is not set needlessly.
void keepWizardListUnsaved()
{
    BatchTargetList *list = wizardTargetList();
    if (!list || list->isUnchanged)
        return;
    list->isUnchanged = true;
    g_keptUnsaved = true;
}

void markTargetListSaved(BatchTargetList &list)
{
    list.isUnchanged = true;
    // Saving some other list must not wipe out the mark, which speaks of the wizard's list only.
    if (&list == wizardTargetList())
        g_keptUnsaved = false;
}

// After keepWizardListUnsaved, isUnchanged is true, yet this still returns true because of the
// mark; after markTargetListSaved it returns false until the next change.
bool wizardListUnsaved()
{
    const BatchTargetList *list = wizardTargetList();
    return list && (!list->isUnchanged || g_keptUnsaved);
}

TargetListModel *wizardTargetListView()
{
    return wizardViewSlot().data();
}

void setWizardTargetListView(TargetListModel *view)
{
    wizardViewSlot() = view;
}

BatchWizardHost *batchWizardHost()
{
    return hostSlot();
}

// Keeps a plain pointer that does not notice the host's end, so null has to be set before the host
// is destroyed.
void setBatchWizardHost(BatchWizardHost *host)
{
    hostSlot() = host;
}
