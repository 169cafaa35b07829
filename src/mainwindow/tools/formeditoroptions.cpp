// The main form's side of the editor options: the dialog it keeps, what
// it applies after OK, and the Options and Tools menu commands around it.
#include "core/editorsettings.h"
#include "core/engine/enginedialogs.h"
#include "core/prgclass.h"
#include "core/windows/windowcontrol.h"
#include "core/windows/windowplacement.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/views/viewlook.h"
#include "mainwindow/views/viewsettings.h"
#include "tools/teditoroptionsform.h"

#include <QAction>

#include <Qsci/qsciscintilla.h>

namespace {

constexpr int32_t kToolsOptionsPage = 8;
// Options Flags40: syntax highlighting for every file type.
constexpr uint32_t kSyntaxHighlighting = 0x200000;
constexpr CommandHint kHints[] = {
    {cmd::OptionsSyntaxHighlighting, u"Toggles syntax highlighting for all file types."},
};

bool ready(const TPYXQEForm &form) { return form.running() && prg->vol->mainWindowReady; }

// Every open document picks its type and schemes again.
void reassignAllSchemes()
{
    // The array may hold empty slots below its logical length, so each pointer is tested before
    // use.
    PointerArrayManagerT<fileinfoclass> &docs = prg->vol->openDocuments;
    for (uint32_t i = 0; i < docs.logicalLength(); ++i) {
        if (docs.items[i])
            docs.items[i]->assignScheme();
    }
}

} // namespace

TEditorOptionsForm *TPYXQEForm::editorOptionsForm() const { return EditorOptionsForm; }

// Shows the one editor options dialog, which is created at the first call and then kept for later
// ones. The settings are applied after OK; Cancel leaves this function without touching the views.
void TPYXQEForm::showEditorOptions(uint32_t flags)
{
    if (!ready(*this))
        return;
    if (!EditorOptionsForm) {
        EditorOptionsForm = new TEditorOptionsForm(this);
        // The dialog's sample view goes through the same two setup calls with the document role,
        // so that it previews what a document will look like.
        EditorOptionsForm->setSampleViewSetup([](QsciScintilla *view) {
            viewlook::setupEditView(view, viewlook::kRoleDocument);
            viewlook::applyEditViewSettings(view, viewlook::kAllSettings);
        });
    }
    // A second request while the dialog is open must not reach exec() again, which would nest
    // another event loop on the same dialog; it is brought to the front instead.
    if (EditorOptionsForm->isVisible()) {
        EditorOptionsForm->raise();
        EditorOptionsForm->activateWindow();
        return;
    }
    keepFormOnWorkArea(EditorOptionsForm);
    // The low two bits carry the page request, 0 to 3; the Options menu command passes 0.
    EditorOptionsForm->setPageRequest(int(flags & 3));
    if (EditorOptionsForm->exec() == QDialog::Accepted)
        applyEditorOptions();
}

// Order matters here: the settings are saved, the documents pick their schemes again, and then the
// views are refreshed with kKeepScheme, as the schemes have just been assigned.
void TPYXQEForm::applyEditorOptions()
{
    // Lives until the function returns, so it spans the saving, the reassignment and the refresh.
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    saveEditorSettings();
    // Either editor may be missing or have no document; ofView is called for existing views alone.
    for (QsciScintilla *view : {LMDEdit1, LMDEdit2}) {
        if (EditDocument *doc = view ? EditDocument::ofView(view) : nullptr)
            doc->setMaxLineLengthToParse(int(prg->ifc->maxLineLengthToParse));
    }
    reassignAllSchemes();
    m_views->applyViewSettings(ViewSettings::kFullUpdateAfter | ViewSettings::kKeepScheme);
    if (m_commands.isBound(cmd::ResultsListRefresh))
        m_commands.action(cmd::ResultsListRefresh)->trigger();
}

void TPYXQEForm::bindEditorOptionsCommands()
{
    const CommandBinding bindings[] = {
        {cmd::OptionsEditorOptions, [this] { showEditorOptions(0); }},
        {cmd::SpTBXItem9, [this] { showEditorOptions(TEditorOptionsForm::kResultsWindowPageRequest); }},
        {cmd::ToolsToolsOptions, [this] {
             if (ready(*this))
                 openValidatorOptions(mainWindowHandle(), kToolsOptionsPage);
         }},
        {cmd::OptionsSyntaxHighlighting, [this] {
             if (!ready(*this))
                 return;
             // Flipped before reassignAllSchemes, so that the documents choose their schemes under
             // the new setting.
             prg->cfg->editorFlags ^= kSyntaxHighlighting;
             m_views->updateViewButtons();
             reassignAllSchemes();
         }},
    };
    m_commands.bind(bindings);
    m_commands.setHints(kHints);
}
