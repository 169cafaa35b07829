/*
 * The program's run from start to end: the program object, the switches,
 * the start-up checks, the main window and the message loop, then the
 * teardown. The entry point calls runQuillox and returns what it returns.
 */
#pragma once

#include "core/startup.h"

#include <QStringList>

#include <functional>
#include <vector>

class QApplication;
class TPYXQEForm;

// The services the start-up checks use (the single-instance channel fills
// them in); the defaults need nothing above the core.
StartupServices &startupServices();

// How the process ends once the main window's shutdown has completed.
enum class ProcessEnd {
    // Every destructor runs (sanitizer builds check them).
    Teardown,
    // The clean-up that matters outside the process runs, then the process
    // exits without tearing down the widgets, the application and the
    // libraries.
    Fast,
};

// Teardown when built with a sanitizer, otherwise Fast.
ProcessEnd defaultProcessEnd();

using ExitCleanUpStep = std::function<void()>;
using ExitHook = std::function<void(int)>;

// What a completed shutdown still owes the world, in the order the
// destructors would have done it: the engine shut down, the start-up save
// batch ended, the single-instance channel closed (its socket file removed),
// pending settings saved last.
std::vector<ExitCleanUpStep> completedShutdownCleanUp(TPYXQEForm &form);

// Runs the steps in order, flushes stdio and calls hook(code); the default
// hook is _exit.
void endProcess(const std::vector<ExitCleanUpStep> &steps, int code, const ExitHook &hook = {});

// The exit code of a run ended by SIGINT or SIGTERM: this plus the signal's
// number, as a shell reports a process the signal ended.
inline constexpr int kExitSignalBase = 128;

// Runs the program with the arguments after the program name. Returns the
// start-up result (StartupResult), or kExitEngineLoadFailed when the run
// quit because the engine library could not be loaded; for a batch run that
// ends the program ("-b list -Quit") the run's exit status
// (core/batchexitstatus.h). With ProcessEnd::Fast
// a run whose shutdown completed ends the process with that result instead
// of returning.
int runQuillox(QApplication &app, const QStringList &arguments, ProcessEnd end = defaultProcessEnd());

// Whether the session has no display (DISPLAY and WAYLAND_DISPLAY empty)
// and no platform was chosen (QT_QPA_PLATFORM).
bool lacksDisplay();

// Whether a run of these arguments (without the program name) goes on the
// offscreen platform: it ends by itself without anyone to see it ("-b list
// -Quit") and the session lacks a display.
bool runsOffscreen(const QStringList &arguments);

// The program from main(): the site check's command line (an argument
// beginning "--": --check, --help, --version) runs without a window system
// at all; any other starts the editor (runQuillox), offscreen when
// runsOffscreen says so (without the platform's notes of what it lacks),
// and ends with 2 and a line on stderr when it lacks a display otherwise.
int runProgram(int &argc, char **argv);
