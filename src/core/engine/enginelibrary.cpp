/*
 * Takes the engine down in dependency order: handles are freed while the pointers still work, and
 * the pointers are cleared before their module is unloaded.
 */
#include "core/engine/enginelibrary.h"

#include "core/engine/engineentrypoints.h"
#include "core/windows/desktopdocuments.h"
#include "engine_ids.h"

void EngineLibrary::release()
{
    if (!module.isLoaded())
        return;
    setEngineDisplayHelp(nullptr); // help goes to the desktop again
    if (pyx.PYXFreeHandle)
        pyx.PYXFreeHandle(0, qx::engine::id::kFreeAll);
    clearEngineEntryPoints();
    module.unload();
}
