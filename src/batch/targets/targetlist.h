/*
 * Target lists: the wizard's own list (kept while the Batch Wizard window
 * exists, so the run, the list files and the windows reach it), adding a
 * target from a text or a prepared web request, inserting in order and
 * clearing. Every list is a BatchTargetList in compareTargets order.
 */
#pragma once

#include "batch/targets/batchwiztargetclass.h"

#include <cstdint>
#include <memory>

class TargetListModel;

// Flags of addTargetToList besides the kind flags of createFromText
// (BatchWizTargetClass::kMake*, of which 0x7E are passed on).
inline constexpr uint32_t kAddRowWithoutSort = 0x1;  // make the row without re-sorting
inline constexpr uint32_t kAddGiveTarget = 0x80;     // (addTarget's result.target)
inline constexpr uint32_t kAddNoRow = 0x100;
inline constexpr uint32_t kAddWizardFlags = 0x200;   // the wizard's auto I and L flags
inline constexpr uint32_t kAddReportRepeat = 0x400;  // box when the target exists
inline constexpr uint32_t kAddAskProperties = 0x800; // new URL: the properties window first
inline constexpr uint32_t kAddNoRepeatCheck = 0x1000;

// Results of addTargetToList.
inline constexpr int kAddAdded = 0;
inline constexpr int kAddExists = 1;
inline constexpr int kAddCancelled = 2;
inline constexpr int kAddNoList = -1;
inline constexpr int kAddNoText = -2;
inline constexpr int kAddNotMade = -3;

struct AddTargetResult {
    int code = kAddNotMade;
    BatchWizTargetClass *target = nullptr; // the added target, owned by the list
};

// Makes a target from text (createFromText with flags & 0x7E) and adds it
// to list unless an equal one is there (kAdd* flags). A target that is not
// added is destroyed.
AddTargetResult addTarget(BatchWizardJobClass *job, BatchTargetList *list, const StrStoreW *text, uint32_t flags);
// The same for a prepared web request (kind 4), which the target takes over.
AddTargetResult addRequestTarget(BatchWizardJobClass *job, BatchTargetList *list,
                                 std::unique_ptr<fileinfoextraclass> request, uint32_t flags);
// addTarget's code.
int addTargetToList(BatchWizardJobClass *job, BatchTargetList *list, const StrStoreW *text, uint32_t flags);

// Inserts a target at its place in the list's order (the list takes it)
// and marks the list changed. True.
bool addTargetToSortedArray(BatchWizardJobClass *job, BatchTargetList &list, BatchWizTargetClass *target);
// Deletes every target (their rows go from the view in one pass).
void clearTargetList(BatchTargetList *list, TargetListModel *view);

// The wizard's target list; null while there is none.
BatchTargetList *wizardTargetList();
// Makes the wizard's list when missing (sorted, owning) and returns it.
BatchTargetList &makeWizardTargetList();
// Deletes the wizard's list with its targets.
void deleteWizardTargetList();

// Sets the list's saved flag: it holds what its file holds (or is new). For
// the wizard's list this also ends a kept "Don't Save".
void markTargetListSaved(BatchTargetList &list);
// The user's "Don't Save" for the wizard's list as it stands: the answer is
// kept (the list's saved flag is set, so nothing asks about it again) until
// the list changes, yet its file still lacks the changes, so Save stays
// offered.
void keepWizardListUnsaved();
// Whether the wizard's list holds changes its file lacks: changed since it
// was read or saved, or kept unsaved by the user's answer.
bool wizardListUnsaved();

// The Batch Wizard window's target list view, or null.
TargetListModel *wizardTargetListView();
void setWizardTargetListView(TargetListModel *view);
