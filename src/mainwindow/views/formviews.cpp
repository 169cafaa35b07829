// The main form's side of the view state: setting up the views, docks and
// stored layout when the window is built, and saving them at exit.
#include "core/prgclass.h"
#include "mainwindow/browser/webbrowserpanel.h"
#include "mainwindow/shell/shellpanes.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "mainwindow/results/resultstabviews.h"
#include "mainwindow/search/searchcommands.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/layoutstore.h"
#include "mainwindow/views/viewlook.h"
#include "mainwindow/views/viewsettings.h"

#include <QTabWidget>
#include <Qsci/qsciscintilla.h>

void TPYXQEForm::setupViews()
{
    m_views = new ViewSettings(*this);
    // The view state shows and hides the browser and the shell panes.
    m_browser->bind(*m_views);
    m_shell->bind(*m_views);
    for (const char16_t *name : {u"LMDStructureEdit", u"LMDStructureEdit2"})
        viewlook::setupEditView(qobject_cast<QsciScintilla *>(resultsTabView(*this, name, TabViewLookup::IfBuilt)),
                                viewlook::kRoleReadOnly);
    viewlook::setupEditView(ResultsMessageEdit, viewlook::kRoleWrapped);
    // The editor operations (append, clear, print) know the Message Window
    // by this mark.
    setupMessageView(ResultsMessageEdit);
    viewlook::setupDocumentTabControl(LMDTabControl1, 2, 0);
    viewlook::setupDocumentTabControl(LMDTabControl2, 2, 0);
    viewlook::setupPageControlLook(ResultsPageControl, 8);
    viewlook::setupPageControlLook(MainPageControl, 0x10);
    LayoutStore layout(*this);
    layout.setupDocks();
    layout.setDockDragLock(true);
    layout.loadToolbarPositions(1);
    m_views->bindCommands();
    m_views->viewApplyEnabled = true;
    m_views->applyViewSettings(ViewSettings::kFullUpdateAfter | 0x8);
}

void TPYXQEForm::saveSearchAndToolbarState()
{
    if (m_search)
        m_search->saveSearchHistory(SearchCommands::kSaveSearch | SearchCommands::kSaveReplace);
    if (m_views)
        LayoutStore(*this).saveToolbarPositions(0);
}

void TPYXQEForm::saveViewStateBeforeExit()
{
    // Pads never built were never loaded, so they have nothing to save.
    viewlook::saveScratchPads(
        qobject_cast<QsciScintilla *>(resultsTabView(*this, u"LMDScratchPad1Edit", TabViewLookup::IfBuilt)),
        qobject_cast<QsciScintilla *>(resultsTabView(*this, u"LMDScratchPad2Edit", TabViewLookup::IfBuilt)));
}

void TPYXQEForm::invalidateViewsOfDocument(EditDocument *doc)
{
    if (!messageLineHighlighting)
        return;
    for (QsciScintilla *view : {LMDEdit1, LMDEdit2}) {
        if (view && (!doc || EditDocument::ofView(view) == doc))
            view->viewport()->update();
    }
}

void TPYXQEForm::updateInterface(uint32_t options)
{
    if (m_views)
        m_views->updateInterface(options);
}
