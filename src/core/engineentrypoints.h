/*
 * The editor's table of the engine's entry points: one pointer per exported
 * function, filled by name from the loaded library in a fixed order. Every
 * engine call of the editor goes through `pyx`; a null pointer means the
 * library is not bound (code that may run before loading tests it first).
 */
#pragma once

#include "engine/pyxvalidator.h"

#include <QStringList>

namespace qx::platform {
class ModuleLibrary;
}

// The 59 entry points in binding order.
#define QX_ENGINE_ENTRY_POINTS(X)                                                                                    \
    X(PYXFreeHandle) X(PYXFreeObject) X(PYXHandle) X(PYXDisplayHelpW) X(PYXDisplayMessage) X(PYXDisplayHelp)          \
    X(PYXGetCookies) X(PYXGetFlag) X(PYXGetFlag2) X(PYXGetInteger4W) X(PYXGetInteger4EZW) X(PYXGetInteger5W)          \
    X(PYXGetInteger5EZW) X(PYXGetInteger) X(PYXGetIntegerEZ) X(PYXGetInteger2) X(PYXGetInteger2EZ) X(PYXGetInteger3)  \
    X(PYXGetInteger3EZ) X(PYXGetInteger6) X(PYXGetInteger6EZ) X(PYXGetInteger7) X(PYXGetInteger7EZ)                   \
    X(PYXGetNewHandle) X(PYXGetNumberOfHandles) X(PYXGetStringW) X(PYXGetString2W) X(PYXGetString3W)                  \
    X(PYXGetString4W) X(PYXGetString5W) X(PYXGetString6W) X(PYXGetString8W) X(PYXGetString9W)                         \
    X(PYXHTMLConfiguration) X(PYXOpenConfigurationEditor) X(PYXOpenValidatorOptions) X(PYXReadFromRegistry)           \
    X(PYXRunJob) X(PYXSetCookie) X(PYXSetFlag) X(PYXSetFlag2) X(PYXSetFlag6) X(PYXSetInteger) X(PYXSetInteger2)       \
    X(PYXSetInteger3) X(PYXSetInteger4W) X(PYXSetInteger6) X(PYXSetPointer) X(PYXSetStringW) X(PYXSetString2W)        \
    X(PYXSetString3W) X(PYXSetString7W) X(PYXSetString8W) X(PYXSpellCheck) X(PYXSpellCheck2) X(PYXSpellCheckW)        \
    X(PYXSpellCheck2W) X(PYXSpellCheck3W) X(PYXWriteToRegistry)

struct EngineEntryPoints {
#define QX_ENGINE_POINTER(name) name##Fn name = nullptr;
    QX_ENGINE_ENTRY_POINTS(QX_ENGINE_POINTER)
#undef QX_ENGINE_POINTER
};

// The program's binding table; all null while no library is bound.
extern EngineEntryPoints pyx;

// Number of entry points in the table.
inline constexpr int kEngineEntryPointCount = 59;

// Looks every entry point up in `module`, in table order, storing each result
// (null included) into `pyx`; does not stop at a missing name. Returns 0 when
// all were found, -1 when any is missing.
int bindEngineEntryPoints(const qx::platform::ModuleLibrary &module);

// Names of the entry points `pyx` lacks, in table order (for the debug log).
QStringList missingEngineEntryPoints();

// Sets every pointer of `pyx` to null.
void clearEngineEntryPoints();
