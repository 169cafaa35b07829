/*
 * Takes the engine down in order: handles are freed through pyx while the library is still loaded,
 * then the pointers are cleared and the module unloaded.
 */
#include "core/enginelibrary.h"

#include "core/engineentrypoints.h"
#include "core/windowhelpers.h"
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
