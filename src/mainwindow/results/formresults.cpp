// The main form's side of the results window and the validation commands:
// the documents layer's results services, the refresh after a validation or
// a tab change, and the handlers of the results and Validate commands.
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/validation/validationcommands.h"
#include "mainwindow/views/viewflags.h"
#include "mainwindow/views/viewsettings.h"

#include <QAction>
#include <QMenu>
#include <Qsci/qsciscintilla.h>
#include <QTabWidget>
#include <QTreeView>

using namespace viewflags;

namespace {

// The results window's pages the documents layer asks about.
struct PageRow {
    DocumentsPort::ResultsPage port;
    ResultsWindow::Page page;
};
// Pages that are not in this table, such as Main, Line or Links, come out as kPageOther from
// activeResultsPage and as not visible from resultsPageVisible.
constexpr PageRow kPortPages[] = {
    {DocumentsPort::kPageErrors, ResultsWindow::kErrors},
    {DocumentsPort::kPageWarnings, ResultsWindow::kWarnings},
    {DocumentsPort::kPageGrouped, ResultsWindow::kGrouped},
    {DocumentsPort::kPageStyles, ResultsWindow::kStyles},
    {DocumentsPort::kPageAccessibility, ResultsWindow::kAccessibility},
};

// Results options that a command flips.
struct OptionRow {
    const char *command;
    // A pointer to the member that holds the bit, so one table can flip bits in different option
    // words. It is applied to the live object as (*prg->ifc).*row.word.
    uint32_t interfaceclass::*word;
    uint32_t bit;
};
constexpr OptionRow kResultOptions[] = {
    {cmd::ResultsPopupOptionsJumpToFirst, &interfaceclass::flags2, kJumpToFirst},
    {cmd::ResultsWindowMsgSingleClickBtn, &interfaceclass::flags2, kSingleClickFocus},
    {cmd::ResultsWindowSelectBtn, &interfaceclass::flags2, kSelectMessageText},
    {cmd::ResultsPopupOptionsMsgWindowShowsAll, &interfaceclass::flags5, kMessageWindowShowsAll},
    {cmd::ToolsValidateShowValidateAllMessage, &interfaceclass::flags4, kValidateAllSummary},
};

// The results-tab commands and the bit each flips.
constexpr OptionRow kTabOptions[] = {
    {cmd::ViewResultsPagesWarnings, &interfaceclass::flags5, kTabWarnings},
    {cmd::ViewResultsPagesLine, &interfaceclass::flags4, kTabLine},
    {cmd::ViewResultsPagesGrouped, &interfaceclass::flags3, kTabGrouped},
    {cmd::ViewResultsPagesAccessibility, &interfaceclass::flags3, kTabAccessibility},
    {cmd::ViewResultsPagesStyles, &interfaceclass::flags3, kTabStyles},
    {cmd::ViewResultsPagesLinks, &interfaceclass::flags3, kTabLinks},
    {cmd::ViewResultsPagesStructure, &interfaceclass::flags3, kTabStructure},
    {cmd::ViewResultsPagesScratch, &interfaceclass::flags3, kTabScratch},
};

} // namespace

// Has to run before bindResultsCommands, which takes references to both objects made here.
void TPYXQEForm::setupResultsWindow()
{
    m_resultsWindow = new ResultsWindow(*this);
    m_validation = std::make_unique<ValidationCommands>(*this);
    m_resultsWindow->applyResultsTabVisibility();
}

int TPYXQEForm::ValidateIt(QObject *sender, fileinfoclass *doc, int32_t mode, uint32_t flags)
{
    return m_validation->ValidateIt(sender, doc, mode, flags);
}

void TPYXQEForm::refreshResultsForDocument(fileinfoclass *doc, uint32_t flags, int value)
{
    if (!running())
        return;
    // A null document stands for the current one. Nothing is filled while the results panel is
    // hidden, so whoever shows the panel has to call this again, as ViewWindowsResultsClick does.
    if (!doc)
        doc = getCurrentFileInfo();
    if (!doc || !ResultsPanel || ResultsPanel->isHidden())
        return;
    // Bits outside 0x27 are dropped: flags of 0x31 reach the results window as 0x21.
    updateResultsWindow(doc, flags & 0x27);
    // Comes after the fill, and needs both the user's option and a document that carries new
    // results. Selecting a document whose results were seen before does not move to its first
    // message.
    if ((prg->ifc->flags2 & kJumpToFirst) && (doc->flags & fileinfoclass::kNewResults))
        doc->showFirstMessage(uint32_t(value));
}

void TPYXQEForm::ViewWindowsResultsClick()
{
    if (!running() || !prg->vol->mainWindowReady)
        return;
    // The bit is flipped first, because applyViewSettings works from the option words. The refresh
    // comes last, since it returns at once while the panel is hidden.
    prg->ifc->flags1 ^= kResultsShown;
    m_views->applyViewSettings(0);
    refreshResultsForDocument(nullptr, 0, 0);
    m_views->evaluateMessageLineHighlighting();
}

int TPYXQEForm::updateResultsWindow(fileinfoclass *doc, uint32_t options)
{
    // Before setupResultsWindow has made the window the answer is 0, the same as when there was
    // nothing to fill.
    return m_resultsWindow ? m_resultsWindow->updateResultsWindow(doc, options) : 0;
}

bool TPYXQEForm::clearResultViewsOf(fileinfoclass *doc)
{
    return m_resultsWindow && m_resultsWindow->clearResultViewsOf(doc);
}

bool TPYXQEForm::resultsListShowsOther(fileinfoclass *doc)
{
    return m_resultsWindow && m_resultsWindow->mainListShowsOther(doc);
}

DocumentsPort::ResultsPage TPYXQEForm::activeResultsPage()
{
    const ResultsWindow::Page page = m_resultsWindow ? m_resultsWindow->activePage() : ResultsWindow::kNoPage;
    for (const PageRow &row : kPortPages) {
        if (row.page == page)
            return row.port;
    }
    return kPageOther;
}

bool TPYXQEForm::resultsPageVisible(ResultsPage page)
{
    for (const PageRow &row : kPortPages) {
        if (row.port == page)
            return m_resultsWindow && m_resultsWindow->pageVisible(row.page);
    }
    return false;
}

void TPYXQEForm::goToNextMessage(uint32_t options)
{
    if (m_resultsWindow)
        m_resultsWindow->goToNextMessage(options);
}

// Like ValidateIt above, this needs setupResultsWindow to have run. The three forwards below test
// their object first and do nothing without it.
void TPYXQEForm::showStandardNotice(uint32_t flags) { m_validation->showStandardNotice(flags); }

void TPYXQEForm::showMessageCountsInStatusBar()
{
    if (m_validation)
        m_validation->showMessageCountsInStatusBar();
}

void TPYXQEForm::updateOpenedDocumentsList(fileinfoclass *doc, uint32_t options)
{
    if (m_resultsWindow)
        m_resultsWindow->updateOpenedDocumentsList(doc, options);
}

void TPYXQEForm::refreshOpenedDocumentsList(uint32_t flags)
{
    if (m_resultsWindow)
        m_resultsWindow->refreshOpenedDocumentsList(flags);
}

// Collects all bindings in one list: first the commands with a handler of their own, then one
// flipping handler for each row of the two option tables. After the bind call come the menus that
// are brought up to date as they open. The handlers hold references to the results window and the
// validation object, so both must live as long as the commands can fire.
void TPYXQEForm::bindResultsCommands()
{
    ResultsWindow &results = *m_resultsWindow;
    ValidationCommands &validation = *m_validation;
    // Asked when a command fires, not when it is bound, because binding may happen before the main
    // window is ready.
    auto started = [] { return prg && prg->vol && prg->vol->mainWindowReady && PYXQEForm && PYXQEForm->running(); };
    auto validate = [this, started] {
        if (started())
            ValidateIt(nullptr, nullptr, -1, ValidationCommands::kCurrent);
    };
    auto validateAll = [this, &validation] {
        if (running())
            validation.validateAllDocuments(nullptr);
    };
    std::vector<CommandBinding> bindings = {
        {cmd::ToolsValidate, validate},
        {cmd::EditorPopupValidate, validate},
        {cmd::ResultsPopupValidateHTML, validate},
        {cmd::ToolsValidateAll, validateAll},
        {cmd::OpenedValidateAll, validateAll},
        {cmd::RevalidateLastDocument1,
         [&validation, started] {
             if (started())
                 validation.revalidateLastDocument();
         }},
        {cmd::ToolsValidateWithBatchWizard,
         [&validation, started] {
             // The last argument is 1 here and for the editor popup's command, and 2 for the
             // command that validates all.
             if (started())
                 validation.validateWithBatchWizard(nullptr, 1);
         }},
        {cmd::EditorPopupValidateWithWizard,
         [&validation, started] {
             if (started())
                 validation.validateWithBatchWizard(nullptr, 1);
         }},
        {cmd::ToolsValidateAllWithBatchWizard,
         [&validation, started] {
             if (started())
                 validation.validateWithBatchWizard(nullptr, 2);
         }},
        {cmd::ViewNextMessage,
         [&results, started] {
             if (started())
                 results.goToNextMessage(1);
         }},
        {cmd::ViewPreviousMessage,
         [&results, started] {
             if (started())
                 results.goToPreviousMessage();
         }},
        {cmd::ViewNextResultsPage,
         [this, &results, started] {
             if (!started())
                 return;
             // With the panel hidden the command only brings it up, on the page it had. The page
             // changes from the next use on.
             if (ResultsPanel->isHidden())
                 ViewWindowsResultsClick();
             else
                 results.selectNextPage(1);
         }},
        {cmd::ViewPreviousResultsPage,
         [this, &results, started] {
             if (!started())
                 return;
             if (ResultsPanel->isHidden())
                 ViewWindowsResultsClick();
             else
                 results.selectNextPage(-1);
         }},
        {cmd::ViewResultsTabsAll,
         [&results] {
             // The bits are set, not flipped, so choosing the command twice leaves the tabs shown.
             // The Line tab's bit is in another word than the others set here, hence the second
             // line.
             prg->ifc->flags3 |= kAllOptionalTabs;
             prg->ifc->flags4 |= kTabLine;
             results.applyResultsTabVisibility();
         }},
        {cmd::ResultsListRefresh,
         [this, started] {
             if (!started())
                 return;
             // 0x27 is every bit that refreshResultsForDocument lets through.
             refreshResultsForDocument(nullptr, 0x27, 0);
             focusControl(currentEditView());
         }},
        {cmd::ResultsListClear,
         [this] {
             if (fileinfoclass *doc = getCurrentFileInfo())
                 doc->clearResults(3);
             focusControl(currentEditView());
         }},
        {cmd::OpenedRefresh, [&results] { results.refreshOpenedDocumentsList(1); }},
        {cmd::ViewMessage, [&results] { results.viewMessageClick(); }},
        {cmd::ResultsPopupOptionsAlwaysShowMsgWindow, [&results] { results.toggleMessageWindowLock(); }},
        {cmd::ResultsPopupHideResultsWindow,
         [this] {
             // Cleared, where ViewWindowsResultsClick flips it: this command can only hide the
             // window, so firing it twice does not bring the window back.
             prg->ifc->flags1 &= ~kResultsShown;
             m_views->applyViewSettings(0);
             refreshResultsForDocument(nullptr, 0, 0);
         }},
    };
    for (const OptionRow &row : kResultOptions) {
        // These options change no tab, so flipping the bit is all there is to do. The tab rows in
        // the next loop must also apply the new visibility.
        bindings.push_back({row.command, [row] { (*prg->ifc).*row.word ^= row.bit; }});
        // Qt toggles the mark of a checkable action by itself when it is triggered. checkOptions
        // below sets it again from the stored bit, so the mark can't drift away from the option
        // when the bit is changed elsewhere, as ViewResultsTabsAll does.
        m_commands.action(row.command)->setCheckable(true);
    }
    for (const OptionRow &row : kTabOptions) {
        bindings.push_back({row.command, [row, &results] {
                                (*prg->ifc).*row.word ^= row.bit;
                                results.applyResultsTabVisibility();
                            }});
        m_commands.action(row.command)->setCheckable(true);
    }
    // Must follow both loops, since they add their handlers to the same list.
    m_commands.bind(bindings);
    // Check marks follow the option words whenever a menu opens.
    auto checkOptions = [this] {
        for (const OptionRow &row : kResultOptions)
            m_commands.action(row.command)->setChecked((*prg->ifc).*row.word & row.bit);
        for (const OptionRow &row : kTabOptions)
            m_commands.action(row.command)->setChecked((*prg->ifc).*row.word & row.bit);
        // The lock is not in the tables, because its command does more than flip a bit: it may
        // also show the Message Window. Its mark is therefore set by hand.
        QAction *lock = m_commands.action(cmd::ResultsPopupOptionsAlwaysShowMsgWindow);
        lock->setCheckable(true);
        lock->setChecked(prg->ifc->flags3 & kMessageWindowLock);
    };
    for (const char *menu : {cmd::ViewResultsPages, cmd::ResultsPopupMenu, cmd::Options})
        connect(m_commands.lazyMenu(menu), &QMenu::aboutToShow, this, checkOptions);
    // Built anew at each opening, so the menu shows the state of that moment and not that of the
    // start.
    connect(m_commands.lazyMenu(cmd::ValidateMenu), &QMenu::aboutToShow, this, [&validation, started] {
        if (started())
            validation.buildValidateMenu();
    });
    QMenu *defaults = m_commands.lazyMenu(cmd::OptionsDefaultValidationMode);
    // The menu is captured so that the fill goes to the very menu that is opening.
    connect(defaults, &QMenu::aboutToShow, this, [&validation, defaults] { validation.fillDefaultValidationModeMenu(defaults); });
}
