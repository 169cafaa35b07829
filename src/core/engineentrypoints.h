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
