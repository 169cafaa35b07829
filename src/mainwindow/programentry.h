/*
 * The program's run from start to end: the program object, the switches,
 * the start-up checks, the main window and the message loop, then the
 * teardown. The entry point calls runQuillox and returns what it returns.
 */
#pragma once

#include "core/startup.h"

#include <QStringList>

class QApplication;

// The services the start-up checks use (the single-instance channel fills
// them in); the defaults need nothing above the core.
StartupServices &startupServices();

// Runs the program with the arguments after the program name. Returns the
// start-up result (StartupResult), or kExitEngineLoadFailed when the run
// quit because the engine library could not be loaded.
int runQuillox(QApplication &app, const QStringList &arguments);
