/*
 * Entry into the engine's configuration windows for PYXOpenValidatorOptions
 * and PYXOpenConfigurationEditor. A window edits a private copy of the
 * configuration, so no lock is held while it is open and a batch run on
 * another thread goes on; an accepted copy is applied under the
 * configuration's lock and stored (settings, configuration file, message-ID
 * file), or on a failure to store rolled back and shown.
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>

namespace qx::engine {

/// Options dialog at a page (a page bit; 0 the first page). 1 accepted,
/// 0 cancelled; kBadHandle for a handle that is not a configuration; kFail
/// when no window can be shown (no QApplication, or not on its thread).
int32_t openValidatorOptions(intptr_t owner, int32_t configuration, int32_t page);

/// Configuration editor. Answers as openValidatorOptions; arg is not used.
int32_t openConfigurationEditor(intptr_t owner, int32_t configuration, int32_t arg);

/// PYXHTMLConfiguration "load...": asks for a configuration file, loads it
/// and stores it as the one to use. 1 loaded, 0 cancelled; kFail when it
/// could not be loaded (the reason is shown and the current one kept), or
/// as openValidatorOptions.
int32_t loadConfigurationAsk(intptr_t owner, int32_t configuration);

/// PYXHTMLConfiguration "save as...": asks for a file name, writes the
/// configuration there and makes that file the one in use. 1 saved, 0
/// cancelled; kFail when it could not be written (shown, the file in use
/// kept). Without a window it saves to the file in use (0 or kFail).
int32_t saveConfigurationAsk(intptr_t owner, int32_t configuration);

/// PYXHTMLConfiguration "reset": asks first, then puts the built-in modes in
/// place of the configuration's. 1 reset, 0 cancelled; kFail when they could
/// not be written (shown, the configuration kept). Without a window it
/// resets without asking.
int32_t resetConfigurationAsk(intptr_t owner, int32_t configuration);

/// Shows the configuration's last file problem after a failed operation
/// (save, clean, reloads) to the owner window; nothing for owner 0 or when
/// no window can be shown.
void showConfigurationProblem(intptr_t owner, int32_t configuration, uint32_t operation);

} // namespace qx::engine
