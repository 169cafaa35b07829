// The run-time state's engine members: the configuration handle, the
// reaction to a failed engine load, the batch wizard's hold on the queue and
// releasing the open documents.
#include "core/volatileclass.h"

#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "engine_ids.h"
#include "support/jyxexception.h"

namespace id = qx::engine::id;

int32_t volatileclass::loadDLLConfig()
{
    if (!engineLibrary.isLoaded() && loadEngineLibrary(*this) < 0)
        throw JyxException(std::u16string_view(qx::core::engineload::kConfigMissingMessage));
    // A library whose binding failed stays loaded: never call through the
    // entry points it lacks.
    if (!missingEngineEntryPoints().isEmpty())
        throw JyxException(std::u16string_view(qx::core::engineload::kConfigMissingMessage));

    const int32_t handle = pyx.PYXGetNewHandle(id::kKindConfiguration);
    if (handle < 0)
        return id::kNoHandle;
    pyx.PYXSetStringW(handle, id::kCfgCallerName, u"PYXEditor");
    pyx.PYXReadFromRegistry(handle, 0);
    const bool loaded = pyx.PYXHTMLConfiguration(0, handle, id::kCfgLoad) >= 0;
    // Swapped in only now: a rebuild never leaves the program without the
    // configuration it had before the new one existed.
    const int32_t old = engineConfigHandle;
    engineConfigHandle = handle;
    if (old >= 0)
        pyx.PYXFreeHandle(old, id::kFreeOne);

    if (!loaded) {
        reportEngineFailure(kEngineFailConfigFile, id::kNoHandle);
    } else if (prg && prg->updateCheck) {
        // The update check sends the configuration's version.
        prg->updateCheck->configurationVersion.setString(pyx.PYXGetStringW(handle, id::kCfgVersionText));
    }
    return handle;
}

void volatileclass::quitOnEngineFailure()
{
    commandQueue.clear();
    queueCommand(QString::fromUtf16(kQuitCommand), 0);
    runFlags |= kEngineLoadFailed;
}

bool volatileclass::batchWizardHoldsQueue() const { return m_holder && m_holder->holdsQueue(); }

void volatileclass::freeOpenDocuments()
{
    openDocuments.clear();
    openDocuments.shrinkArrayLength();
}
