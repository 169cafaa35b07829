/*
 * The main window's commands of the update checks and the engine log: Help >
 * Check for Updates, Options > Logging > View Log and Delete Log, and the
 * caption refresh after an answered check. The work is the core's
 * (core/updatecheck.h, core/shellintegration.h); this binds it.
 */
#pragma once

class TPYXQEForm;

void bindUpdateCommands(TPYXQEForm &form);
