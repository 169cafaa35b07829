/*
 * The main window's commands of the update checks: Help > Check for Updates
 * and the caption refresh after an answered check. The work is the core's
 * (core/updatecheck.h); this binds it.
 */
#pragma once

class TPYXQEForm;

void bindUpdateCommands(TPYXQEForm &form);
