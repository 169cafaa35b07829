/*
 * Holds the one global pointer table and fills, inspects and empties it; binding succeeds only
 * when the number of names found equals the table size, and a partial result stays in place so
 * that missingEngineEntryPoints can list the gaps.
 */
#include "core/engine/engineentrypoints.h"

#include "platform/modulelibrary.h"

EngineEntryPoints pyx;

int bindEngineEntryPoints(const qx::platform::ModuleLibrary &module)
{
    const int found = pyx.bind([&module](const char *name) { return module.symbol(name); });
    return found == kEngineEntryPointCount ? 0 : -1;
}

QStringList missingEngineEntryPoints()
{
    QStringList names;
    pyx.forEach([&names](const char *name, bool bound) {
        if (!bound)
            names.append(QString::fromLatin1(name));
    });
    return names;
}

void clearEngineEntryPoints() { pyx = EngineEntryPoints{}; }
