/*
 * What the target and list code asks of the Batch Wizard window: the owner
 * of its boxes and dialogs, the target properties window, the list-option
 * fields, and the main window's shared open and save dialogs. The window
 * installs itself while it exists; without one (tests, runs from the
 * command line) boxes have no owner, no properties window opens and no file
 * dialog is shown (asking for a file name counts as cancelled).
 */
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class BatchWizTargetClass;
class QWidget;

// How an open or save dialog for a target list is prepared.
struct ListFileDialogRequest {
    bool save = false;
    QString title;            // empty: the dialog's own
    QString filter;           // "entry|patterns|entry|patterns..."
    int filterIndex = 1;
    QString defaultExtension; // empty: none
    QString fileName;         // the file name shown at first (may be empty)
    QString folder;           // the folder shown at first (may be empty)
};

class BatchWizardHost {
public:
    virtual ~BatchWizardHost() = default;
    // The window, as owner of boxes and dialogs; null when there is none.
    virtual QWidget *hostWindow() { return nullptr; }
    // The properties window for a target (flags 3: a new URL target); 1
    // when the user cancelled it.
    virtual int editTargetProperties(BatchWizTargetClass * /*target*/, uint32_t /*flags*/) { return 0; }
    // Moves the window's list-option fields into the current list options
    // (flag 2, before a list is written).
    virtual void transferListOptions(uint32_t /*flags*/) {}
    // Shows the main window's shared open or save dialog; the chosen file,
    // or none when cancelled.
    virtual std::optional<QString> chooseListFile(const ListFileDialogRequest & /*request*/) { return std::nullopt; }
};

// The window's host, or null.
BatchWizardHost *batchWizardHost();
void setBatchWizardHost(BatchWizardHost *host);
