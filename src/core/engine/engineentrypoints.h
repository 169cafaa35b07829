/*
 * The editor's table of the engine's entry points: one pointer per exported
 * function, bound by name from the loaded library through the engine's one
 * binder (pyxentrypoints.h). Every engine call of the editor goes through
 * `pyx`; a null pointer means the library is not bound (code that may run
 * before loading tests it first).
 */
#pragma once

#include "pyxentrypoints.h"

#include <QStringList>

namespace qx::platform {
class ModuleLibrary;
}

using EngineEntryPoints = PyxEntryPoints;

// The program's binding table; all null while no library is bound.
extern EngineEntryPoints pyx;

// Number of entry points in the table.
inline constexpr int kEngineEntryPointCount = kPyxEntryPointCount;

// Looks every entry point up in `module`, in table order, storing each result
// (null included) into `pyx`; does not stop at a missing name. Returns 0 when
// all were found, -1 when any is missing.
int bindEngineEntryPoints(const qx::platform::ModuleLibrary &module);

// Names of the entry points `pyx` lacks, in table order (for the debug log).
QStringList missingEngineEntryPoints();

// Sets every pointer of `pyx` to null.
void clearEngineEntryPoints();
