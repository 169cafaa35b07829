/*
 * The site check run from the command line (sitecheckcommandline.h): the
 * program object and the user's settings, the engine, a target list made of
 * the targets given, and the same batch run the Batch Wizard starts, without
 * a window and never handed to a running editor. Its options change the run
 * only: nothing is written back to the settings.
 *
 * Messages go to stdout in the chosen format, then the summary line; the
 * run's error lines and the reasons of a failure go to stderr, with a
 * progress line while stderr is a terminal. SIGINT and SIGTERM stop the run
 * in order (its report then says so).
 */
#pragma once

#include <QStringList>

// Runs a command line of the site check's form (isSiteCheckCommandLine),
// its arguments without the program name; returns the exit status: 0 done
// and clean, 1 errors, bad links or documents not checked (warnings with
// --fail-on-warnings), 2 not run as asked, 128 + n stopped by signal n.
// Needs a QCoreApplication.
int runSiteCheckCommandLine(const QStringList &arguments);
