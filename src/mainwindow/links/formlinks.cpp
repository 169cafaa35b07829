// The main form's side of the Links tab and of the exports: the link
// commands, the command queue's Links view, and taking the messages and
// links of the current document out of the program.
#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "documents/tabinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/links/linkstab.h"
#include "mainwindow/results/resultswindow.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/validation/validationcommands.h"

#include <QTabBar>
#include <Qsci/qsciscintilla.h>

namespace {

// Options of exportResults.
constexpr uint32_t kLinks = 0x1;
constexpr uint32_t kMessagesToClipboard = 0x2;
constexpr uint32_t kXml = 0x4;
constexpr uint32_t kSelectedOnly = 0x8;
constexpr uint32_t kBadLinksOnly = 0x10;
constexpr uint32_t kCsv = 0x20;
constexpr uint32_t kMessagesToTab = 0x40;

// Document types of the message export tabs.
constexpr int32_t kTypeXml = 22;
constexpr int32_t kTypeCsv = 40;

// Ties a menu command to the option bits its handler passes to exportResults(). A new export
// command needs just a row here, as bindLinkCommands() walks the table.
struct ExportCommand {
    const char *command;
    uint32_t options;
};
constexpr ExportCommand kExportCommands[] = {
    {cmd::ResultsPopupExportLinksAll, kLinks},
    {cmd::ResultsPopupExportLinksBad, kLinks | kBadLinksOnly},
    {cmd::ResultsPopupExportLinksCSVAll, kLinks | kCsv},
    {cmd::ResultsPopupCopyToClipboard, kMessagesToClipboard},
    {cmd::ResultsPopupCopyToClipboardInCSV, kMessagesToClipboard | kCsv},
    {cmd::ResultsPopupCopyToClipboardInXML, kMessagesToClipboard | kXml},
    {cmd::ResultsPopupCopySelectedToClipboardInText, kSelectedOnly},
    {cmd::ResultsPopupSaveToFileAsText, kMessagesToTab},
    {cmd::ResultsPopupSaveToFileAsCSV, kMessagesToTab | kCsv},
    {cmd::ResultsPopupSaveToFileAsXML, kMessagesToTab | kXml},
};

} // namespace

void TPYXQEForm::bindLinkCommands()
{
    // Created before the handlers below are installed, because the link check callback goes
    // through m_linksTab.
    m_linksTab = new LinksTab(*this, *m_resultsWindow);
    // The "link check only" validation mode checks the links it extracted.
    m_validation->startLinkCheck = [this](uint32_t flags) { m_linksTab->startLinkCheck(flags); };
    std::vector<CommandBinding> bindings;
    for (const ExportCommand &row : kExportCommands) {
        // Each handler keeps its own copy of the options and does nothing until the main window is
        // ready.
        bindings.push_back({row.command, [this, options = row.options] {
                                if (running() && prg->vol->mainWindowReady)
                                    exportResults(nullptr, options);
                            }});
    }
    m_commands.bind(bindings);
}

// Passes 3, that is 1 (set the image) plus 2 (recount the links first).
void TPYXQEForm::refreshLinksTabIcon()
{
    if (fileinfoclass *doc = getCurrentFileInfo())
        m_linksTab->updateLinksTabIcon(doc, 3);
}

// Reloads the current document's links after a change. The list is rebuilt only while its page is
// in front, and option 2 makes it refill even though it already shows this document.
void TPYXQEForm::refreshLinksList()
{
    fileinfoclass *doc = getCurrentFileInfo();
    if (!doc || doc->resultHandle < 0)
        return;
    doc->loadResultsFromEngine(1);
    fileinfoclass::updateLinkArray(doc->links.get(), 2);
    if (m_resultsWindow->activePage() == ResultsWindow::kLinks)
        m_linksTab->updateLinksResults(doc, 2);
    // The link array was updated just above, so the icon is set without the recount of option 2.
    m_linksTab->updateLinksTabIcon(doc, 1);
}

void TPYXQEForm::updateLinkCheckButtons() { m_linksTab->updateLinkCheckButtons(); }

// Creates an empty document, adds it to the open documents and brings it up in a new selected tab.
// Type 0 leaves the type as the constructor set it.
fileinfoclass *TPYXQEForm::openExportTab(int32_t type, const QString &name)
{
    auto *doc = new fileinfoclass(&prg->vol->openDocuments);
    if (type > 0) {
        doc->presetType = type;
        doc->type = type;
    }
    // A proposed name without a folder: nothing is on disk until it is saved.
    doc->path.setQString(name);
    doc->assignScheme();
    prg->vol->openDocuments.appendPointer(doc);
    tabinfoclass::AddNewTabNew(&tabInfoList(), &prg->vol->openDocuments, doc);
    QTabBar *tabs = getCurrentTabControl() ? getCurrentTabControl() : LMDTabControl1;
    // The new tab is the last one. It is selected before the edit view is looked up, so that the
    // text goes into the view now current.
    tabs->setCurrentIndex(tabs->count() - 1);
    QsciScintilla *view = currentEditView() ? currentEditView() : LMDEdit1;
    doc->document->showInView(view);
    return doc;
}

fileinfoclass *TPYXQEForm::exportResults(QObject *, uint32_t options)
{
    // The source is fetched before an export tab opens, because opening one changes the selected
    // tab.
    fileinfoclass *doc = getCurrentFileInfo();
    if (!doc)
        return nullptr;
    fileinfoclass *target = nullptr;
    if (options & kLinks) {
        target = openExportTab(0, QString());
        if (!target)
            return nullptr;
        // The low bits become 1 for all links or 3 for bad ones, and the CSV bit passes through:
        // kLinks | kCsv (0x21) gives 0x21, kLinks | kBadLinksOnly (0x11) gives 3.
        fileinfoclass::exportLinks(doc, target, ((options & kBadLinksOnly) ? 3 : 1) | (options & kCsv));
        if (QsciScintilla *view = currentEditView())
            view->setCursorPosition(0, 0);
    }
    if (!(options & (kMessagesToClipboard | kSelectedOnly | kMessagesToTab)))
        return target;
    // The XML bit moves from 0x4 to 0x2, while the selection and CSV bits keep their values.
    // Saving as XML (0x44) thus gives 0x2 here and 0x42 once the tab branch adds 0x40.
    const uint32_t exportOptions = ((options & kXml) ? 0x2 : 0) | (options & (kSelectedOnly | kCsv));
    if (options & kMessagesToTab) {
        const bool xml = options & kXml;
        const bool csv = options & kCsv;
        target = openExportTab(xml ? kTypeXml : csv ? kTypeCsv : doctype::kText,
                               xml ? u"messageexport.xml"_qs : csv ? u"messageexport.csv"_qs : u"messageexport.txt"_qs);
        if (!target)
            return nullptr;
        fileinfoclass::exportMessages(doc, target, exportOptions | 0x40);
        if (QsciScintilla *view = currentEditView())
            view->setCursorPosition(0, 0);
    } else {
        // Without a target document no tab is opened; the copy commands come this way.
        fileinfoclass::exportMessages(doc, nullptr, exportOptions);
    }
    // Copying the selected messages leaves the focus where it was, so the user can go on in the
    // list.
    if (!(options & kSelectedOnly))
        focusControl(currentEditView());
    // The new tab is offered for saving under its proposed name; a cancel
    // leaves it open and untitled.
    if ((options & kMessagesToTab) && target)
        saveFileTab(getCurrentTabControl(), target, QString(), saveflags::kSaveAs);
    return target;
}
