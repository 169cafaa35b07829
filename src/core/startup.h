/*
 * The start-up sequence's own steps: reading the command-line switches,
 * reading the two interface flag words the checks need before the settings,
 * the start-up checks (a first instance, open engine dialogs, command-line
 * operations, the settings, a pending update) and the steps after the main
 * window exists. The entry point strings them together; what lies above the
 * core (the command channel, the main window) is reached through
 * StartupServices, so every step can be driven from a test.
 */
#pragma once

#include "support/strstorew.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

// Start-up results; each is also the process's exit code.
enum StartupResult : int32_t {
    kStartupGoOn = 0,
    kStartupSettingsFailed = 1,
    kStartupHandOverNotAcknowledged = 3, // the first instance did not take the command line
    kStartupCommandLineOperation = 6,
    kStartupHandedToFirstInstance = 7,
    kStartupEngineDialogOpen = 10,
    kStartupUpdateInstallerStarted = 2014090500,
};

// Exit code of a run that quit because the engine library could not be
// loaded (the engine-load-failed run-time flag).
inline constexpr int32_t kExitEngineLoadFailed = 2;

namespace qx::core::startup {
inline constexpr const char16_t *kApplicationTitle = u"PYX Quillox Professional";
inline constexpr const char16_t *kDefaultCommandWindowCaption = u"PYX Editor Message Window";
inline constexpr const char16_t *kBringToFrontCommand = u"-BringToFront";
inline constexpr const char16_t *kReadingRegistryStatus = u"Reading registry...";
inline constexpr const char16_t *kCheckingUpdateStatus = u"Checking automatic update...";
inline constexpr const char16_t *kRunningStatus = u"Running...";

inline constexpr const char16_t *kAnotherInstanceContent =
    u"Another instance of PYX Quillox is already running.\n\nNote that running another instance is not recommended "
    u"due to potential conflicts among running instances when changing program options and/or disabling/enabling "
    u"flags.\n\nDo you still want to run another instance?";
inline constexpr const char16_t *kAnotherInstanceTitle = u"Quillox: Run Another Instance?";
inline constexpr const char16_t *kAnotherInstanceInstruction = u"Run another instance?";
inline constexpr const char16_t *kAnotherInstanceFooter =
    u"This question can be disabled in the 'Startup' page at 'Options->Editor Options'.";

inline constexpr const char16_t *kCloseWindowContent =
    u"Before running PYX Quillox Professional, both the options dialog box and Configuration Editor must be closed.";
inline constexpr const char16_t *kCloseWindowTitle = u"Quillox: Close Window First";
inline constexpr const char16_t *kCloseWindowInstruction = u"Please close window.";

// The engine's own windows that must be closed before a start.
inline constexpr const char16_t *kEngineOptionsClass = u"TValOptionsForm";
inline constexpr const char16_t *kEngineOptionsCaption = u"Validator Engine Options - PYX Quillox Pro 17.04";
inline constexpr const char16_t *kConfigurationEditorCaption = u"PYX Quillox Pro Configuration Editor";

inline constexpr const char16_t *kUpdateFileValue = u"AutoUpdateFilename";
inline constexpr const char16_t *kUpdateVersionValue = u"AutoUpdateVersion";
} // namespace qx::core::startup

// What the start-up steps need of the layers above the core. Every member is
// optional; a missing one behaves as documented beside it.
struct StartupServices {
    // The channel of a running first instance (of the caption override when
    // there is one), empty when none runs. Missing: findFirstInstance.
    std::function<QString()> findFirstInstance;
    // Hands a command line to the first instance at channel (an empty one
    // becomes "-BringToFront" there); kHandOverDone when it acknowledged.
    // Missing: handToFirstInstance.
    std::function<int(const QString &channel, const QString &commandLine)> handToFirstInstance;
    // An open engine options dialog or configuration editor, or null.
    // Missing: the application's own top-level windows are searched.
    std::function<QWidget *()> findOpenEngineDialog;
    // Removes the file-type verbs without a message. Missing:
    // removeFileAssociations.
    std::function<void()> removeFileAssociations;
    // Loads the settings; false on failure. Missing: loadEditorSettings.
    std::function<bool()> loadSettings;
    // Records a downloaded update and starts its installer; true when the
    // installer was started. Missing: installPendingUpdateAtStartup.
    std::function<bool(const QString &file, int32_t version)> installDownloadedUpdate;
};

// Copies the program's arguments (without the program name) into one command
// line: each argument as it is, one with white space or a double quote
// wrapped in double quotes; separated by one space. A name that no word can
// carry (it holds a double quote, or white space other than the blank) goes
// as its percent-encoded URL: a local name as a "file:" URL of its absolute
// path, which the command queue decodes again.
QString joinCommandLine(const QStringList &arguments);

// Whether the arguments ask for a batch run that ends the program by itself:
// a batch word ("-b", "-b0" ... "-b9") and a word beginning "-Quit", any case.
bool asksForUnattendedBatchRun(const QStringList &arguments);

// Reads and removes the switches from the run-time state's command line and
// sets the quiet, minimised and debug-log state, the options file name and
// the command window caption; sets commandLinePending when anything is left.
void readCommandLineSwitches();

// Reads "Flags2V45" and "Flags5" from "Editor\Interface" into the interface
// settings when they exist.
void readEarlyInterfaceFlags();

// The start-up checks in their order. Returns a StartupResult; stop is set
// for every result but kStartupGoOn.
int32_t runStartupChecks(bool &stop, const StartupServices &services);

// A command line beginning "-X" (any case) removes the file-type verbs and
// returns 0 (start-up ends); anything else is queued whole at the front of
// the command queue and 1 is returned.
int runCommandLineOperations(QWidget *owner, const StrStoreW &commandLine, const StartupServices &services);

// The steps after the main window exists, supplied by the main window.
struct FinishStartupSteps {
    // Creates the single-instance command window owned by the main window.
    std::function<void()> createCommandWindow;
    // Fills the encoding descriptions of the encoding dialog.
    std::function<void()> fillEncodingDescriptions;
    // Gives the main window the application's icon.
    std::function<void()> setApplicationIcon;
    // Refreshes the caption and the view buttons; sets up the results
    // window's image lists.
    std::function<void()> refreshCaptionAndResultsImages;
    // Accepts dropped files on the main window.
    std::function<void()> acceptDroppedFiles;
};

// Runs the steps in their order; the icon only above 96 pixels per inch.
void finishStartup(const FinishStartupSteps &steps);
