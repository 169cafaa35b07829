/*
 * What the command queue needs of the windows above the core: bringing the
 * main window forward, opening documents in tabs, the option dialogs, the
 * batch wizard, tips, the file-time check, the browser panel and the
 * Links view. The main form implements it and installs itself; a command
 * whose target this build does not provide (provides() false) writes one
 * debug-log line and does nothing else. Operations have empty defaults so an
 * implementation overrides only what it provides.
 */
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

class CommandQueuePort {
public:
    enum class Target {
        MainWindow,          // bringToFront, messageBoxOwner
        DocumentTabs,        // openDocument
        ConfigurationEditor, // openConfigurationEditor
        EditorOptions,       // showEditorOptions
        BatchWizard,         // the batch wizard members
        Tips,                // showTip
        StartupTips,         // showStartupTips
        FileTimeCheck,       // checkFileChangedOnDisk
        WebBrowserPanel,     // maximizeWebBrowserPanel
        LinksView,           // refreshLinksTabIcon, refreshLinksList, updateLinkCheckButtons
    };

    // Option bits of AddNewFileTab used for documents from the queue.
    static constexpr uint32_t kOpenFromQueue = 16;
    // Editor options: preselect the file-types page.
    static constexpr uint32_t kEditorOptionsFileTypes = 1;
    // The main window's check of documents changed on disk.
    static constexpr uint32_t kFileTimeCheckFromQueue = 100;

    virtual ~CommandQueuePort() = default;

    virtual bool provides(Target) const { return false; }

    // Restores the application, shows and un-minimises the main window,
    // raises it and makes it the active window.
    virtual void bringToFront() {}
    // Owner of the queue's message boxes (may be null).
    virtual QWidget *messageBoxOwner() const { return nullptr; }
    // Opens a document (path or URL) in a new tab (AddNewFileTab); failures
    // are reported by the tab opening itself.
    virtual void openDocument(const QString & /*name*/, uint32_t /*options*/) {}

    virtual void openConfigurationEditor() {}
    virtual void showEditorOptions(uint32_t /*flags*/) {}

    // Batch wizard: whether its window exists; whether it has a job or a run
    // in progress; show it (creating it; option 1: a list file follows, so a
    // new wizard does not open its last list); bring it forward; refresh the
    // tool line of its status bar; open a target list (0 on success); start
    // processing; text in the third panel of its status bar; show it and
    // open its options dialog.
    virtual bool batchWizardExists() const { return false; }
    virtual bool batchWizardRunning() const { return false; }
    virtual void showBatchWizard(uint32_t /*option*/) {}
    virtual void raiseBatchWizard() {}
    virtual void refreshBatchToolLine() {}
    virtual int openBatchTargetList(const QString & /*path*/) { return -1; }
    virtual void startBatchProcessing() {}
    virtual void setBatchStatusText(const QString & /*text*/) {}
    virtual void showBatchOptions() {}

    // showTip option: closing the tip is taken as having read it.
    static constexpr uint32_t kTipReadOnClose = 0x4;
    // Shows one tip (no owner) when `bit` is set in *tipFlags and the main
    // window is ready; the tip window clears the bit when the user turns the
    // tip off, or with kTipReadOnClose when the user closes it.
    virtual void showTip(const QString & /*text*/, uint32_t * /*tipFlags*/, uint32_t /*bit*/, uint32_t /*options*/ = 0)
    {
    }
    virtual void showStartupTips() {}

    virtual void checkFileChangedOnDisk(uint32_t /*flags*/) {}
    virtual void maximizeWebBrowserPanel() {}

    // The current document's Links tab icon, its Links list, and the
    // link-check buttons.
    virtual void refreshLinksTabIcon() {}
    virtual void refreshLinksList() {}
    virtual void updateLinkCheckButtons() {}
};

// The installed port (not owned), or null.
CommandQueuePort *commandQueuePort();
// Installs the port; null removes it.
void setCommandQueuePort(CommandQueuePort *port);
