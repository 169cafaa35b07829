/*
 * Connects the main window with a single batch wizard window that is created on demand and may be
 * absent at any time. Commands and validation hand-overs go through showBatchWizard, which creates
 * or reuses the window; requests from the wizard come back through the port methods and are passed
 * to the main form, its commands, the file choosers or the engine. The guarded pointer m_wizard is
 * the shared state: it turns null when the window is deleted, so methods test it before use. At
 * exit, saveAndDelete stores the lists and placement before it destroys the window.
 */
#include "mainwindow/batchwizard/batchwizardlink.h"

#include "batch/targets/batchwiztargetclass.h"
#include "batch/windows/tbatchwizardform.h"
#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/engine/enginehost.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/windows/windowplacement.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/commands/commandtable.h"
#include "mainwindow/documents/filechoosers.h"
#include "mainwindow/documents/formdocuments.h"
#include "mainwindow/tpyxqeform.h"
#include "mainwindow/validation/validationcommands.h"
#include "mainwindow/views/viewlook.h"
#include "support/jyxregistryexw.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <memory>

namespace {

constexpr const char16_t *kReopenKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard\\Reopen";
constexpr const char16_t *kCreatingLogLine = u"ShowBatchWizard(): attempting to create Batch Wizard form";
constexpr const char16_t *kOpenUrlFile = u"PYXBatchWizardOpenURL.txt";
constexpr int kRecentListsKept = 15;
constexpr uint32_t kOpenUrlFlags = 3;
// The last list is opened once, when a new window is not told otherwise.
constexpr uint32_t kOpenLastList = 2;

// Tests each pointer before the next, so it can be asked while the program's global objects do not
// exist.
bool programReady() { return prg && prg->vol && !prg->vol->shuttingDown; }

} // namespace

// The form is the QObject parent and deletes this link, which is why the reference to it can be
// kept.
BatchWizardLink::BatchWizardLink(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    setObjectName(u"BatchWizardLink"_qs);
}

BatchWizardLink::~BatchWizardLink() = default;

TBatchWizardForm *BatchWizardLink::wizard() const
{
    return m_wizard;
}

bool BatchWizardLink::exists() const
{
    return m_wizard != nullptr;
}

bool BatchWizardLink::running() const
{
    return m_wizard && m_wizard->isRunning();
}

// A new window gets its last list only without kListFollows. With flags 0 a new wizard opens it;
// with kListFollows it stays empty for the caller's own targets; with kForCommand it still opens
// the list but has kNoAddTargetOffer set. A wizard that already exists is merely restored and
// shown.
void BatchWizardLink::showBatchWizard(QObject *sender, uint32_t flags)
{
    // Remembered before the window is made, since the later steps for a new window could not tell
    // otherwise.
    const bool made = !m_wizard;
    if (made) {
        formdocs::debugLog(QString::fromUtf16(kCreatingLogLine));
        m_wizard = new TBatchWizardForm(this, &m_form);
    }
    // Set before the window is shown and any list is opened, so the state is already in place for
    // both.
    if (flags & (kListFollows | kForCommand))
        m_wizard->runState |= TBatchWizardForm::kNoAddTargetOffer;
    m_wizard->restoreWindow(1);
    // Starting minimized applies to a new window only; showing an existing wizard again brings it
    // up normally.
    if (made && prg && prg->vol && (prg->vol->runFlags & volatileclass::kStartMinimised))
        m_wizard->showMinimized();
    else
        m_wizard->show();
    if (made && !(flags & kListFollows))
        m_wizard->openTargetList(sender, QString(), kOpenLastList);
}

void BatchWizardLink::bindCommands()
{
    const CommandBinding bindings[] = {
        {cmd::ToolsBatchWizard, [this] {
             // The action itself is passed as the sender, and the command does nothing while the
             // form is not running.
             if (m_form.running())
                 showBatchWizard(m_form.commands().action(cmd::ToolsBatchWizard), 0);
         }},
    };
    m_form.commands().bind(bindings);
    // The callback holds a plain pointer to this link, so it must not be called after the link is
    // gone.
    m_form.validation().startBatchRun = [this](QObject *sender, const std::vector<fileinfoclass *> &documents) {
        runDocuments(sender, documents);
    };
}

void BatchWizardLink::runDocuments(QObject *sender, const std::vector<fileinfoclass *> &documents)
{
    // kListFollows keeps the last list from being opened, as the documents handed over are the
    // run's targets.
    showBatchWizard(sender, kListFollows);
    // The pointer is tested again because showing the window may run other code that could delete
    // it.
    if (m_wizard)
        m_wizard->GoProcess(sender, documents, TBatchWizardForm::kModeDocuments);
}

void BatchWizardLink::idle()
{
    if (m_wizard)
        m_wizard->updateControls();
}

void BatchWizardLink::saveRecentLists()
{
    if (!m_wizard || !prg || !prg->batch || !prg->global.registry)
        return;
    // kRegistryKeepOpen is passed here, and saveAndDelete closes the key after this call.
    prg->batch->recentLists.saveToRegistry(prg->global.registry.get(), qx::platform::RegistryRoot::CurrentUser,
                                           QStringView(kReopenKey), kRecentListsKept,
                                           StringArrayStoreW::kRegistryKeepOpen);
}

// Everything that reads the window comes before the delete: the window state is synchronised
// first, then the placement is stored. Without a wizard nothing is saved, so a second call has no
// effect.
void BatchWizardLink::saveAndDelete()
{
    if (!m_wizard)
        return;
    saveRecentLists();
    if (prg && prg->global.registry)
        prg->global.registry->closeKey();
    m_wizard->syncWindowState();
    if (prg && prg->ifc)
        saveFormPlacement(prg->ifc->batchWizardFormPosition, m_wizard, 0);
    // The guarded pointer clears itself here, so exists() turns false and a later showBatchWizard
    // would make a new window.
    delete m_wizard.data();
}

// ---- BatchWizardMainPort ----

QWidget *BatchWizardLink::mainWindow()
{
    return &m_form;
}

void BatchWizardLink::openFileInEditor(const QString &path)
{
    // The editor is brought forward first, because the request comes from the wizard, which is a
    // window of its own.
    QApplication::setActiveWindow(&m_form);
    if (m_form.isMinimized())
        m_form.showNormal();
    m_form.openFileWithFlags(path, -1, 0);
}

void BatchWizardLink::openUrlInEditor(BatchWizTargetClass *target)
{
    if (!target)
        return;
    if (m_form.isMinimized())
        m_form.showNormal();
    if (target->webRequest) {
        // The target keeps ownership of its request; only a plain pointer is passed on.
        openFromWeb(target->webRequest.get(), QString::fromUtf16(kOpenUrlFile), kOpenUrlFlags);
        return;
    }
    // A URL target without a request of its own: a plain GET of its text.
    auto record = std::make_unique<fileinfoextraclass>();
    record->url.setString(target->targetText.getString());
    // The temporary record is destroyed when this method returns, so the pointer passed here must
    // not be kept beyond the call.
    openFromWeb(record.get(), QString::fromUtf16(kOpenUrlFile), kOpenUrlFlags);
}

// Translates the wizard's request into the main window's chooser. A cancelled dialog and an empty
// selection both give nullopt.
std::optional<QString> BatchWizardLink::chooseFile(const ListFileDialogRequest &request)
{
    FileChooserRequest ask;
    ask.title = request.title;
    ask.folder = request.folder;
    ask.fileName = request.fileName;
    ask.filterText = request.filter;
    ask.filterIndex = request.filterIndex;
    ask.single = true;
    // The dialog belongs to the wizard when there is one, otherwise to the main window; the cast
    // gives both branches a common type.
    QWidget *owner = m_wizard ? static_cast<QWidget *>(m_wizard.data()) : &m_form;
    const FileChoice choice = request.save ? chooseFileToSave(owner, ask) : chooseFilesToOpen(owner, ask);
    if (!choice.accepted || choice.files.isEmpty())
        return std::nullopt;
    QString file = choice.files.first();
    // Only a name without a suffix is completed: with the default "txt", "list" becomes "list.txt"
    // while "list.old" stays. The default extension is expected without its dot.
    if (request.save && !request.defaultExtension.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += u'.' + request.defaultExtension;
    return file;
}

void BatchWizardLink::showAbout(QObject *)
{
    // Going through the command's action runs what the menu runs, and a disabled command stays
    // without effect here too.
    if (QAction *about = m_form.commands().action(cmd::HelpAboutPYX); about && about->isEnabled())
        about->trigger();
}

void BatchWizardLink::toggleOfflineMode()
{
    if (QAction *offline = m_form.commands().action(cmd::OptionsOfflineMode); offline && offline->isEnabled())
        offline->trigger();
}

bool BatchWizardLink::offlineMode() const
{
    namespace id = qx::engine::id;
    // The entry point is tested before the call; without it the answer is false, the same as for a
    // flag value of zero or less.
    return pyx.PYXGetFlag && pyx.PYXGetFlag(currentEngineConfiguration(), id::kFlagsNetwork, id::kNetworkOffline) > 0;
}

QString BatchWizardLink::commandHint(SharedCommand command) const
{
    // A command not handled by the switch leaves this null, and the hint is then empty, as it is
    // for a name without an action.
    const char *name = nullptr;
    switch (command) {
    case SharedCommand::OfflineMode:
        name = cmd::OptionsOfflineMode;
        break;
    case SharedCommand::About:
        name = cmd::HelpAboutPYX;
        break;
    case SharedCommand::ValidatorEngineOptions:
        name = cmd::OptionsValidatorEngineOptions2;
        break;
    case SharedCommand::ConfigurationEditor:
        name = cmd::TBXItem3;
        break;
    }
    QAction *item = name ? m_form.commands().action(name) : nullptr;
    return item ? item->statusTip() : QString();
}

void BatchWizardLink::prepareProgressView(QsciScintilla *view)
{
    // The view is set up as read-only and without highlighting first, then given the editor's
    // look.
    viewlook::setupEditView(view, viewlook::kRoleReadOnly | viewlook::kRoleNoHighlighting);
    viewlook::applyEditViewLook(view, viewlook::kEditorLook);
}

bool BatchWizardLink::shuttingDown() const
{
    // Also true when the program's global objects are missing, not only once the shutdown mark is
    // set.
    return !programReady();
}

void BatchWizardLink::reloadWrittenFiles(const QStringList &files)
{
    m_form.reloadWrittenFiles(files);
}
