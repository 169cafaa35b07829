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

constexpr const char *kSettingsNotStored = "The validator engine options could not be stored.";
constexpr const char *kLoadTitle = "Load Configuration";
constexpr const char *kConfigurationFilter = "Configurations (*.pyxcfg);;All Files (*)";

std::shared_ptr<EngineConfiguration> findConfiguration(int32_t handle)
{
    std::shared_ptr<EngineObject> object = HandleTable::instance().find(handle);
    if (!object || (object->kind() != id::kKindConfiguration && object->kind() != id::kKindBatchConfiguration))
        return nullptr;
    return std::static_pointer_cast<EngineConfiguration>(object);
}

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
    std::lock_guard lock(original.mutex());
    EngineConfiguration before(original.kind());
    before.assignFrom(original);
    const bool modesChanged = copy.configurationData().modes != original.configurationData().modes;
    const bool idsChanged = !(copy.messageIdData() == original.messageIdData());
    original.assignFrom(copy);
    QString error;
    if (modesChanged && original.save() < 0)
        error = original.lastProblem();
    else if (idsChanged && original.saveMessageIds() < 0)
        error = original.lastProblem();
    else if (original.writeSettings() < 0)
        error = QString::fromLatin1(kSettingsNotStored);
    if (!error.isEmpty())
        original.assignFrom(before);
    return error;
}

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
    QString current;
    {
        std::lock_guard lock(cfg->mutex());
        current = toQString(cfg->getString(id::kCfgFilePath).value_or(std::u16string()));
    }
    QWidget *parent = ownerWidget(owner);
    const QString path = QFileDialog::getOpenFileName(parent, QString::fromLatin1(kLoadTitle), current,
                                                      QString::fromLatin1(kConfigurationFilter));
    if (path.isEmpty())
        return 0;
    QString problem;
    {
        std::lock_guard lock(cfg->mutex());
        if (cfg->loadFrom(path) == 0)
            return 1;
        problem = cfg->lastProblem();
    }
    QMessageBox::warning(parent, QString::fromLatin1(kLoadTitle), problem);
    return id::kFail;
}

} // namespace qx::engine
