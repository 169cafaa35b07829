/*
 * Openers of the engine's own windows: its Configuration Editor and its
 * Validator Engine Options dialog, owned by one of the editor's windows.
 */
#pragma once

#include <cstdint>

// Opens the Configuration Editor with the current configuration; the owner
// is the window of selector (EngineHost: 1 batch wizard, 2 drop window,
// otherwise the main form), 0 when it does not exist. Returns the engine's
// answer; a negative one was reported.
int32_t openConfigurationEditor(int32_t argument, int selector);

// Opens the Validator Engine Options at page (a single bit) with the current
// configuration; true when the user accepted. The main form counts it as an
// open engine dialog while it is open.
bool openValidatorOptions(intptr_t owner, int32_t page);
