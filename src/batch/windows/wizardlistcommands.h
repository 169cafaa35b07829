/*
 * WizardListCommands: the Batch Wizard window's commands that put targets
 * into the wizard's list (Add File(s), Add Folder, Add URL, the Add Target
 * dialog, dropped files and addresses) and that handle the list as a file
 * (New, Close, Open, Recent Lists, Save, Save As, the unsaved-changes
 * question, the close query, Reopen Last Report).
 *
 * The window hands itself in through WizardListWindow, so the commands are
 * tested with any window. The unsaved-changes question never loses a list:
 * Cancel keeps the window and the list as they were. A recent list or last
 * report that has gone is dropped with a status text, without an error box.
 */
#pragma once

#include "batch/windows/wizardfiledialog.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QWidget;
class fileinfoextraclass;

// What the commands need of the Batch Wizard window.
class WizardListWindow {
public:
    virtual ~WizardListWindow() = default;
    // The window: owner of boxes and dialogs.
    virtual QWidget *window() = 0;
    // A run is active.
    virtual bool runActive() const = 0;
    // Marks the start-up opening of the last list as done; false when it
    // was done already.
    virtual bool takeStartupOpening() = 0;
    // showStatus of the window (1: the number of targets; 8: saved).
    virtual void showStatus(uint32_t flags) = 0;
    virtual void setStatusText(const QString &text) = 0;
    virtual void resetCaption(uint32_t flags) = 0;
    virtual void rebuildToolLine() = 0;
    // The list option fields (ListOptionFields flags).
    virtual void transferListOptions(uint32_t flags) = 0;
    // The column widths after a list was opened: auto size or restore, by
    // the wizard option.
    virtual void adjustColumnWidthsByOption() = 0;
    // Shows the Target List page and focuses the list.
    virtual void showTargetListPage() = 0;
    // Batch Wizard Help.
    virtual void showHelp() = 0;
    // The Recent Lists submenu (null: none).
    virtual QMenu *recentListsMenu() = 0;
    // What the submenu's items run, kept as long as the menu: an index opens
    // that recent list, -1 clears the recent lists.
    virtual std::function<void(int)> recentListAction() = 0;

    // Dialogs; each may be replaced (the main window's shared open dialog).
    virtual QStringList chooseFiles(const WizardFileRequest &request);
    // The chosen folder, empty when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &start);
    // The open-from-web dialog in add-target mode; the request, or null
    // when cancelled.
    virtual std::unique_ptr<fileinfoextraclass> askWebRequest();
};

class WizardListCommands {
public:
    // openTargetList flags.
    static constexpr uint32_t kOpenAsk = 0x1;
    static constexpr uint32_t kOpenLastAtStartup = 0x2;
    static constexpr uint32_t kOpenGivenFile = 0x4;
    // openTargetList results.
    static constexpr int kOpenDone = 0;
    static constexpr int kOpenStopped = 1;
    static constexpr int kOpenFailed = -1;
    static constexpr int kOpenAlreadyDone = -2;
    static constexpr int kOpenRunActive = -3;
    // The Recent Lists submenu shows at most this many entries.
    static constexpr int kRecentMenuItems = 15;
    // The tip bit of the HTTPS tip.
    static constexpr uint32_t kHttpsTipBit = 0x8000;

    explicit WizardListCommands(WizardListWindow &window) : m_window(window) {}

    void TargetAddFileClick();
    void TargetAddFolderClick();
    void TargetAddURLClick();
    void TargetAddBtnClick();
    // Dropped local paths (full paths) and addresses.
    void WMDropFiles(const QStringList &paths);
    void FileNewClick();
    void FileCloseClick() { FileNewClick(); }
    void FileOpenClick() { openTargetList(QString(), kOpenAsk); }
    void FileSaveClick() { saveList(false); }
    void FileSaveAsClick() { saveList(true); }
    void FileReopenLastReportClick();
    // Whether the window may close.
    bool FormCloseQuery();

    // kOpen* flags; kOpen* results (0 also when the dialog was cancelled or
    // the read failed after asking).
    int openTargetList(const QString &file, uint32_t flags);
    // 1 when the caller must stop (Cancel, or the save failed), else 0.
    int querySaveTargetList();

    void fillRecentListsMenu();
    void recentListClick(int index);
    void clearRecentListsClick();

    // The Add File(s) filter from the CSS, HTML and JavaScript schemes.
    static QString addFilesFilter();

private:
    // 0 saved, else the save's failure (reported) or cancel.
    int saveList(bool saveAs);
    void putFirstInRecentLists(const QString &file);
    // Adds one text as a target; the add result.
    int addOne(const QString &text, uint32_t kindFlags, bool reportRepeat);

    WizardListWindow &m_window;
};
