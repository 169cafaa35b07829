/*
 * Copy, edit, apply: shared by both configuration windows.
 */
#include "engine/dialogs/enginewindows.h"

#include "engine/dialogs/configurationeditordialog.h"
#include "engine/dialogs/dialoghost.h"
#include "engine/dialogs/validatoroptionsdialog.h"
#include "engine_ids.h"
#include "engine/engineconfiguration.h"
#include "engine/handletable.h"
#include "engine/textutil.h"

#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace qx::engine {

namespace {

// Runs the engine's configuration windows and the file and reset questions around them. The two
// large dialogs go through runOnCopy: the handle is resolved, the configuration is copied, the
// dialog edits the copy, and its apply callback hands the copy to applyCopy, which stores it or
// rolls back. Load, save and reset work on the live configuration instead, taking its mutex for
// the operation and releasing it before a warning box opens. Here too, a bad handle is reported
// before the check for a usable GUI thread.
constexpr const char *kSettingsNotStored = "The validator engine options could not be stored.";
constexpr const char *kLoadTitle = "Load Configuration";
constexpr const char *kSaveAsTitle = "Save Configuration As";
constexpr const char *kResetTitle = "Reset Configuration";
constexpr const char *kResetQuestion =
    "Reset the configuration to the built-in validation modes?\n\nThe validation modes of the configuration file "
    "\"%1\" are replaced. Message ID settings and validator engine options are kept.";
constexpr const char *kConfigurationFilter = "Configurations (*.pyxcfg);;All Files (*)";

struct ProblemTitle {
    uint32_t operation;
    const char *title;
};
// Row order is priority: showConfigurationProblem stops at the first row whose bit is set, so an
// operation with both kCfgSave and kCfgClean is shown as "Save Configuration".
constexpr ProblemTitle kProblemTitles[] = {
    {id::kCfgSave, "Save Configuration"},
    {id::kCfgClean, "Clean Configuration"},
    {id::kCfgReloadMessageIds, "Reload Message ID Configuration"},
    {id::kCfgReloadTidyProfiles, "Reload HTML Tidy Profiles"},
    {id::kCfgExportTagPrograms, "Export Tag Name Programs"},
    {id::kCfgImportTagPrograms, "Import Tag Name Programs"},
};
constexpr const char *kNotBuiltText = "Tag name programs are not part of this validator engine.";

// The kind test is what makes the static cast valid, because the table also hands out other
// EngineObjects. Callers keep the returned shared_ptr for the whole call, so the configuration
// stays alive while a modal window is open even if its handle is released meanwhile.
std::shared_ptr<EngineConfiguration> findConfiguration(int32_t handle)
{
    std::shared_ptr<EngineObject> object = HandleTable::instance().find(handle);
    if (!object || (object->kind() != id::kKindConfiguration && object->kind() != id::kKindBatchConfiguration))
        return nullptr;
    return std::static_pointer_cast<EngineConfiguration>(object);
}

// Locks the mutex itself and releases it on return, so the callers here use it before taking the
// lock and before a file dialog or question starts to run.
QString filePathOf(EngineConfiguration &cfg)
{
    std::lock_guard lock(cfg.mutex());
    return toQString(cfg.getString(id::kCfgFilePath).value_or(std::u16string()));
}

// The copy gets the same kind as the original, and the lock keeps another thread from changing the
// original halfway through the assignment.
std::unique_ptr<EngineConfiguration> copyOf(EngineConfiguration &original)
{
    std::lock_guard lock(original.mutex());
    auto copy = std::make_unique<EngineConfiguration>(original.kind());
    copy->assignFrom(original);
    return copy;
}

/// Applies copy to original and stores what changed; on failure original is
/// left as it was and the reason is returned.
QString applyCopy(EngineConfiguration &original, EngineConfiguration &copy)
{
    // Held across comparing, assigning, storing and rolling back, so a thread that takes the same
    // lock sees either the old state or the finished result.
    std::lock_guard lock(original.mutex());
    EngineConfiguration before(original.kind());
    before.assignFrom(original);
    // Both comparisons must come before original.assignFrom(copy); after it the two sides would be
    // equal and no change would be found.
    const bool modesChanged = copy.configurationData().modes != original.configurationData().modes;
    const bool idsChanged = !(copy.messageIdData() == original.messageIdData());
    original.assignFrom(copy);
    QString error;
    // Each step runs only if the ones before it did not fail. With unchanged modes and changed
    // message IDs, save() is skipped, saveMessageIds() runs, and if that succeeds writeSettings()
    // follows. The settings are written even when neither modes nor IDs changed.
    if (modesChanged && original.save() < 0)
        error = original.lastProblem();
    else if (idsChanged && original.saveMessageIds() < 0)
        error = original.lastProblem();
    else if (original.writeSettings() < 0)
        error = QString::fromLatin1(kSettingsNotStored);
    // The error text was taken before this point, so restoring the earlier state cannot disturb
    // the reason that is returned.
    if (!error.isEmpty())
        original.assignFrom(before);
    return error;
}

// Extra arguments are placed between the copy and the apply callback in the dialog's constructor:
// the options dialog gets its page there, the configuration editor gets nothing. The callback
// captures original and copy by reference, which holds because runModal returns before these
// locals are destroyed. The return value is 1 or 0 from runModal, or an error code from the checks
// before it.
template <class Dialog, class... Args>
int32_t runOnCopy(intptr_t owner, int32_t configuration, Args... args)
{
    const std::shared_ptr<EngineConfiguration> original = findConfiguration(configuration);
    if (!original)
        return id::kBadHandle;
    if (!canShowDialogs())
        return id::kFail;
    const std::unique_ptr<EngineConfiguration> copy = copyOf(*original);
    Dialog dialog(*copy, args..., [&] { return applyCopy(*original, *copy); }, ownerWidget(owner));
    return runModal(dialog);
}

} // namespace

int32_t openValidatorOptions(intptr_t owner, int32_t configuration, int32_t page)
{
    return runOnCopy<ValidatorOptionsDialog>(owner, configuration, page);
}

int32_t openConfigurationEditor(intptr_t owner, int32_t configuration, int32_t)
{
    return runOnCopy<ConfigurationEditorDialog>(owner, configuration);
}

int32_t loadConfigurationAsk(intptr_t owner, int32_t configuration)
{
    const std::shared_ptr<EngineConfiguration> cfg = findConfiguration(configuration);
    if (!cfg)
        return id::kBadHandle;
    if (!canShowDialogs())
        return id::kFail;
    const QString current = filePathOf(*cfg);
    QWidget *parent = ownerWidget(owner);
    const QString path = QFileDialog::getOpenFileName(parent, QString::fromLatin1(kLoadTitle), current,
                                                      QString::fromLatin1(kConfigurationFilter));
    if (path.isEmpty())
        return 0;
    QString problem;
    {
        // The block ends the lock before the warning opens, as a modal box would otherwise hold up
        // other threads for as long as the user leaves it there.
        std::lock_guard lock(cfg->mutex());
        if (cfg->loadFrom(path) == 0)
            return 1;
        // Read under the same lock as the failed load, so a problem from another thread's
        // operation cannot take its place.
        problem = cfg->lastProblem();
    }
    QMessageBox::warning(parent, QString::fromLatin1(kLoadTitle), problem);
    return id::kFail;
}

int32_t saveConfigurationAsk(intptr_t owner, int32_t configuration)
{
    const std::shared_ptr<EngineConfiguration> cfg = findConfiguration(configuration);
    if (!cfg)
        return id::kBadHandle;
    // With no window to ask in, the answer is whatever save() returns, so success here is not
    // turned into the 1 that follows a chosen file name.
    if (!canShowDialogs()) {
        std::lock_guard lock(cfg->mutex());
        return cfg->save();
    }
    QWidget *parent = ownerWidget(owner);
    const QString path = QFileDialog::getSaveFileName(parent, QString::fromLatin1(kSaveAsTitle), filePathOf(*cfg),
                                                      QString::fromLatin1(kConfigurationFilter));
    if (path.isEmpty())
        return 0;
    QString problem;
    {
        std::lock_guard lock(cfg->mutex());
        if (cfg->saveAs(path) == 0)
            return 1;
        problem = cfg->lastProblem();
    }
    QMessageBox::warning(parent, QString::fromLatin1(kSaveAsTitle), problem);
    return id::kFail;
}

int32_t resetConfigurationAsk(intptr_t owner, int32_t configuration)
{
    const std::shared_ptr<EngineConfiguration> cfg = findConfiguration(configuration);
    if (!cfg)
        return id::kBadHandle;
    // Decided once and used three times: for the owner, for whether to ask, and for whether a
    // failure is shown or just returned.
    const bool asking = canShowDialogs();
    QWidget *parent = asking ? ownerWidget(owner) : nullptr;
    // Anything but Yes, including closing the box, leaves the configuration untouched. The file
    // path is fetched under a short lock that is gone by the time the question appears.
    if (asking && QMessageBox::question(parent, QString::fromLatin1(kResetTitle),
                                        QString::fromLatin1(kResetQuestion).arg(filePathOf(*cfg))) !=
                      QMessageBox::Yes)
        return 0;
    QString problem;
    {
        std::lock_guard lock(cfg->mutex());
        const int32_t answer = cfg->runOperation(id::kCfgReset);
        // A non-negative answer is passed on unchanged. A negative one is passed on too when
        // nobody was asked; otherwise it goes on to the warning and becomes kFail.
        if (answer >= 0 || !asking)
            return answer;
        problem = cfg->lastProblem();
    }
    QMessageBox::warning(parent, QString::fromLatin1(kResetTitle), problem);
    return id::kFail;
}

void showConfigurationProblem(intptr_t owner, int32_t configuration, uint32_t operation)
{
    const std::shared_ptr<EngineConfiguration> cfg = findConfiguration(configuration);
    // Owner 0 has to be turned away here, because ownerWidget would fall back to the editor's main
    // window and the box would appear after all.
    if (!cfg || owner == 0 || !canShowDialogs())
        return;
    for (const ProblemTitle &row : kProblemTitles) {
        if (!(operation & row.operation))
            continue;
        const bool notBuilt = row.operation == id::kCfgExportTagPrograms || row.operation == id::kCfgImportTagPrograms;
        QString problem;
        {
            std::lock_guard lock(cfg->mutex());
            // The tag program operations get a fixed text, so that an unrelated earlier file
            // problem is not shown under their title.
            problem = notBuilt ? QString::fromLatin1(kNotBuiltText) : cfg->lastProblem();
        }
        QMessageBox::warning(ownerWidget(owner), QString::fromLatin1(row.title), problem);
        return;
    }
}

} // namespace qx::engine
