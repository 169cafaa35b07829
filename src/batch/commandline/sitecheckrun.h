/*
 * The site check run from the command line (sitecheckcommandline.h): the
 * program object and the user's settings, the engine, a target list made of
 * the targets given, and the same batch run the Batch Wizard starts, without
 * a window and never handed to a running editor. Its options change the run
 * only: nothing is written back to the settings.
 *
 * Each document's messages go to stdout in the chosen format as its turn in
 * the run ends (with link checks, once its links are checked too), then the
 * summary line; the run's error lines, the files of folders it left out and
 * the reasons of a failure go to stderr, with a progress line while stderr
 * is a terminal. SIGINT and SIGTERM stop the run in order (its report then
 * says so).
 */
#pragma once

#include <QStringList>

// Runs a command line of the site check's form (isSiteCheckCommandLine),
// its arguments without the program name; returns the exit status: 0 done
// and clean, 1 errors, bad links, documents not checked (warnings with
// --fail-on-warnings) or a run cut short, 2 not run as asked or no document
// found to check, 128 + n stopped by signal n.
// Needs a QCoreApplication.
int runSiteCheckCommandLine(const QStringList &arguments);
