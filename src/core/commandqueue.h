/*
 * The consumer of the internal command queue. processCommandQueue takes the
 * queued entries in order on the UI thread and runs each: a first word that
 * names a command runs that command, anything else is a list of documents to
 * open. The commands' texts are kept here as named constants.
 */
#pragma once

#include <QStringList>

// Works through the queue until it is empty or a command ends the pass
// ("-PAUSE", "-Quit", a started batch run). Does nothing while the batch
// wizard runs a job or while another thread holds the command-queue lock; a
// nested pass on the UI thread (a modal dialog's loop) takes the entries
// that are still queued.
void processCommandQueue();

// Queues documents to open as one entry, each name quoted, so that a name is
// only ever opened: a relative name beginning with '-' is given as "./" +
// name. Names that hold a double quote cannot be carried and are skipped.
void queueDocumentsToOpen(const QStringList &names);

// Test seam: the random choice (0 or 1) between the two browser tips; null
// restores the random generator. The program never installs one.
void setTipChoiceForTests(int (*choice)());

namespace commandqueue {

inline constexpr const char16_t *kLinkCheckMessage = u"-LinkCheckMessage";
inline constexpr const char16_t *kBringToFront = u"-BringToFront";
inline constexpr const char16_t *kPause = u"-PAUSE";
inline constexpr const char16_t *kShowStartupTips = u"-ShowStartupTips";
inline constexpr const char16_t *kCheckForUpdates = u"-CheckForUpdates";
inline constexpr const char16_t *kCheckForFileTimeChange = u"-CheckForFileTimeChange";

// Log line of a command whose target this build lacks (after the command).
inline constexpr const char16_t *kNotAvailable = u": not available in this build";

inline constexpr const char16_t *kLinkCheckStatus = u"Checking links... ";
inline constexpr const char16_t *kLinkCheckCompleted = u"completed.";
inline constexpr const char16_t *kLinkCheckFinished = u"101";
// A Links tab icon is refreshed when the percentage moved by more than this.
inline constexpr int kLinkIconStep = 24;

inline constexpr const char16_t *kImportingVeoFile = u"Importing VEO file ";

inline constexpr uint32_t kTipResultsMessageTab = 0x4;
inline constexpr uint32_t kTipFullScreen = 0x20;
inline constexpr uint32_t kTipBrowserModes = 0x40;
inline constexpr uint32_t kTipBrowserDocking = 0x100;
inline constexpr uint32_t kTipPhpSyntaxCheck = 0x4000;

inline constexpr const char16_t *kTipResultsMessageTabText =
    u"The 'Main' tab (in the Results Window) may not contain all validator messages. Some messages may be in other "
    u"tabs, like the 'Grouped', 'Accessibility', or 'Styles' tab.\n\nTo quickly see all the errors or all the "
    u"warnings, select the 'Errors' or 'Warnings' tab.";
inline constexpr const char16_t *kTipFullScreenText =
    u"The editor is starting in full screen mode. Because of this, the window title bar, status bar, and other "
    u"components may not be visible. To toggle full screen mode, select 'View->Full Screen' or press F10.";
inline constexpr const char16_t *kTipBrowserModesText =
    u"It is important to know that the integrated web browser operates in one of two modes, browse or preview.\n\n"
    u"In browse mode, you can browse the web and validate the HTML source of the pages (useful for checking ASP and "
    u"PHP pages).\n\nIn preview mode, you can preview how the currently selected document (the one being edited) "
    u"will look. You can toggle the mode from the options button on the browser toolbar. See help for more "
    u"information.";
inline constexpr const char16_t *kTipBrowserDockingText =
    u"The integrated web browser can be docked and undocked. Consider undocking it and making it larger for a "
    u"bigger browser window.\n\nOn a multi-monitor system, it can be undocked and moved to another monitor.";
inline constexpr const char16_t *kTipPhpSyntaxCheckText =
    u"PHP syntax checking messages can be included in the validator messages with an optional free download.\n\n"
    u"See the 'PHP Checker' page in the 'Validator Engine Options' or the documentation for more information.";

inline constexpr const char16_t *kUpdateQuestionContent =
    u"We recommend that you check for an update to PYX Quillox Professional v17.04. An Internet connection is "
    u"required.\n\nDo you want to check for an update (or new version) now? (Recommended)";
inline constexpr const char16_t *kUpdateQuestionTitle = u"PYX Quillox: Check For Updates?";
inline constexpr const char16_t *kUpdateQuestionInstruction = u"Check for updates?";
inline constexpr const char16_t *kUpdateQuestionFooter =
    u"If you don't want to be asked this again, then you can disable the option to periodically ask to check for a "
    u"new version. This option is in the 'Startup' page at 'Options->Editor Options'.";

// Caller flags of the full update check.
inline constexpr uint32_t kUpdateCheckAsked = 96;
inline constexpr uint32_t kUpdateCheck2 = 64;
inline constexpr uint32_t kUpdateCheck3 = 67;

} // namespace commandqueue
