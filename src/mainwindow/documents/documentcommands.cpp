// The handlers of the document commands (File menu, document navigation,
// the Open Documents list's popup) bound by name, and the editor views'
// signals that keep the saved-state and caret panels current.
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/commands/keytrigger.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewflags.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

namespace {

// Asks the window system for the keys held at this moment; QApplication::keyboardModifiers() would
// give the state of the last event Qt handled.
bool shiftHeld() { return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

} // namespace

// Hooks up the list and both editor views as they exist during this call: with no results window
// yet, the list's click and popup signals stay unconnected.
void TPYXQEForm::bindDocumentCommands()
{
    // Evaluated each time a command runs, not at binding, so a command that arrives before the
    // main window is ready or after the form stops running does nothing. The pointers are tested
    // from the outside in, because each step reads through the one before.
    auto ready = [] { return prg && prg->vol && prg->vol->mainWindowReady && PYXQEForm && PYXQEForm->running(); };
    auto newDocument = [this] {
        if (!running())
            return;
        AddNewFileTabParmClass parm;
        AddNewFileTab(parm);
    };
    // Builds a handler with its flags fixed, so that the plain, with-encoding and copy saves share
    // one body and one readiness test.
    auto save = [this, ready](uint32_t flags) {
        return [this, ready, flags] {
            if (ready())
                saveFileTabAt(nullptr, -1, QString(), flags);
        };
    };
    auto reload = [this, ready] {
        if (ready())
            reloadDocument(getCurrentFileInfo(), 1);
    };
    // Handlers that skip ready() hand straight over to a method; ViewNextDocumentClick, for one,
    // makes the same kind of test itself. In FileOpen the Shift key is read when the command runs,
    // and holding it passes the same final 1 as FileOpenWithEncoding.
    const CommandBinding bindings[] = {
        {cmd::FileNew, newDocument},
        {cmd::FileNewBlankDocument, newDocument},
        {cmd::FileTemplateRefresh, [this] { templateRefreshClick(); }},
        {cmd::FileTemplateQuickHelp, [this] { templateQuickHelpClick(); }},
        {cmd::FileOpen, [this] { openFilesWithDialog(nullptr, QString(), QString(), -1, shiftHeld() ? 1 : 0); }},
        {cmd::FileOpenWithEncoding, [this] { openFilesWithDialog(nullptr, QString(), QString(), -1, 1); }},
        {cmd::FileClearRecentFiles, [this] { clearRecentFilesListClick(); }},
        {cmd::FileClearRecentFolders, [this] { clearRecentFoldersListClick(); }},
        {cmd::FileReload, reload},
        {cmd::EditorPopupReload, reload},
        {cmd::FileReloadAll, [this] { reloadAll(0); }},
        {cmd::FileClose,
         [this, ready] {
             if (ready())
                 closeTabAtIndex(getCurrentTabControl(), -1, 0);
         }},
        {cmd::FileCloseAll,
         [this, ready] {
             if (ready())
                 CloseALLFiles(0);
         }},
        {cmd::FileCloseComplete, [this] { FileCloseCompleteClick(); }},
        {cmd::FileSave, save(0)},
        {cmd::FileSaveWithEncoding, save(saveflags::kWithEncoding)},
        {cmd::FileSaveAs,
         [this, ready, key = new KeyTrigger(commands().action(cmd::FileSaveAs))] {
             // The KeyTrigger is made once, while the table is built, and the handler asks it on
             // every run; unless it reports a key, kSaveAs goes out alone.
             if (ready())
                 saveFileTabAt(nullptr, -1, QString(),
                               saveflags::kSaveAs | (key->triggeredByKey() ? saveflags::kShiftOfTheKey : 0));
         }},
        {cmd::FileSaveCopy, save(saveflags::kCopy)},
        {cmd::FileSaveAll, [this] { SaveALLFiles(); }},
        {cmd::FileCopyPathToClipboard, [this] { copyPathToClipboard(getCurrentFileInfo()); }},
        {cmd::FileOpenFileLocation, [this] { openFileLocation(getCurrentFileInfo()); }},
        {cmd::ViewExternalViewer, [this] { ViewExternalBtnClick(); }},
        {cmd::EditorPopupOpenFile, [this] { EditorPopupOpenFileClick(); }},
        {cmd::ViewNextDocument, [this] { ViewNextDocumentClick(nullptr); }},
        {cmd::ViewPreviousDocument, [this] { ViewPreviousDocumentClick(nullptr); }},
        {cmd::FirstTabBtn, [this] { FirstTabBtnClick(); }},
        {cmd::LastTabBtn, [this] { LastTabBtnClick(); }},
        {cmd::OpenedSave,
         [this] {
             // The list commands act on the list's current row, which need not be the document in
             // the editor. A null result, with no current row or a document no longer open, makes
             // them do nothing.
             if (fileinfoclass *doc = openedListDocument())
                 saveFileTab(LMDTabControl1, doc, QString(), 0);
         }},
        {cmd::OpenedClose,
         [this] {
             if (fileinfoclass *doc = openedListDocument())
                 CloseFileTab(nullptr, doc, 0);
         }},
        {cmd::OpenedCopyPath, [this] { copyPathToClipboard(openedListDocument()); }},
        {cmd::OpenedAutoSize,
         [this] {
             if (QTreeView *list = m_resultsWindow ? m_resultsWindow->openedList() : nullptr) {
                 for (int c = 0; c < list->header()->count(); ++c)
                     list->resizeColumnToContents(c);
             }
         }},
    };
    m_commands.bind(bindings);
    // This menu and the two recent-folder menus are rebuilt each time they are about to show, so
    // nothing has to update them when templates or folders change.
    connect(m_commands.lazyMenu(cmd::FileNewFromTemplate), &QMenu::aboutToShow, this, [this] { buildTemplateMenu(); });
    connect(m_commands.lazyMenu(cmd::FileOpenFromRecentFolder), &QMenu::aboutToShow, this,
            [this] { rebuildOpenFromRecentFolderMenu(); });
    connect(m_commands.lazyMenu(cmd::FileSaveAsToRecentFolder), &QMenu::aboutToShow, this,
            [this] { rebuildSaveAsToRecentFolderMenu(); });
    connect(m_commands.lazyMenu(cmd::MainFileSubmenu), &QMenu::aboutToShow, this, [this] {
        fileinfoclass *doc = getCurrentFileInfo();
        // The null test has to come first, since the other two read through doc. A document
        // without a path leaves the command disabled.
        m_commands.setEnabled(cmd::FileOpenFileLocation, doc && !doc->path.isEmpty() && !doc->isFromWeb());
    });
    // Runs between the popup() call below and the menu appearing, so the three commands match the
    // row that is current at that moment.
    connect(m_commands.lazyMenu(cmd::OpenDocsPopup), &QMenu::aboutToShow, this, [this] {
        fileinfoclass *doc = openedListDocument();
        m_commands.setEnabled(cmd::OpenedClose, doc != nullptr);
        m_commands.setEnabled(cmd::OpenedCopyPath, doc != nullptr);
        m_commands.setEnabled(cmd::OpenedSave, doc && doc->isEditable());
    });
    if (QTreeView *list = m_resultsWindow ? m_resultsWindow->openedList() : nullptr) {
        connect(list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
            OpenedListViewClick(index.row());
        });
        // Without this policy the list would never emit customContextMenuRequested.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
            // For a scroll area such as this list the position arrives in viewport coordinates;
            // mapping it from the list itself would shift the menu by the header's height.
            m_commands.lazyMenu(cmd::OpenDocsPopup)->popup(list->viewport()->mapToGlobal(at));
        });
    }
    for (QsciScintilla *view : {LMDEdit1, LMDEdit2}) {
        connect(view, &QsciScintilla::cursorPositionChanged, this, [this, view] {
            // Both views are connected, and placing the caret in the other view also emits this
            // signal; the comparison at signal time keeps that from overwriting the panel.
            if (view == m_currentEditView)
                updateCaretPanel();
        });
        connect(view, &QsciScintilla::modificationChanged, this, [this, view](bool modified) {
            // getCurrentFileInfo() below answers for the current document, so a signal from the
            // other view would be charged to the wrong one.
            if (!running() || view != m_currentEditView)
                return;
            fileinfoclass *doc = getCurrentFileInfo();
            if (!doc)
                return;
            updateStatusPanels(0x40, false, false);
            doc->refreshModifiedState();
            refreshCaption(0);
            // The first edit ends the placeholder state; undoing back to an unmodified text does
            // not restore it here.
            if (modified)
                doc->flags &= ~fileinfoclass::kPlaceholder;
        });
    }
}
