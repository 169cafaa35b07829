/*
 * Small operations the main window's commands share: the error box of
 * internal failures, window operations (owner window, top-most, show and
 * activate, window state, safe focus), list helpers, the shared TLS
 * settings of the HTTPS clients and the engine's TLS answer.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;
class QTreeWidgetItem;
class QWidget;

namespace qx::mainwindow::helpers {
inline constexpr const char16_t *kErrorTitle = u"PYX Quillox Error";
inline constexpr const char16_t *kErrorInstruction = u"Error in function or function call.";
inline constexpr const char16_t *kErrorContentStart = u"PYX Quillox error in function or function call for ";
inline constexpr const char16_t *kNullParameter = u"NULL passed for needed parameter";
inline constexpr const char16_t *kErrorInError = u"internal error in PYXError(); an error generated another error";
} // namespace qx::mainwindow::helpers

// The error box of an internal failure (no owner, error icon): content "PYX
// Quillox error in function or function call for " + function + "(): " +
// text, parts left out when null. Returns code, so a caller reports and
// returns in one step; never throws.
int32_t reportFunctionError(int32_t code, const char16_t *function, const char16_t *text);
// kind 1: a missing parameter of function; any other kind reports PYXError
// itself. Returns code.
int32_t PYXError(int32_t code, const char16_t *function, int32_t kind);

// getCommandOwnerWindow option: answer a window at all.
inline constexpr uint32_t kOwnerWanted = 0x1;
// Without kOwnerWanted null; the batch wizard's window when it exists and
// sender is its About item; otherwise the main window (null without one).
QWidget *getCommandOwnerWindow(QObject *sender, uint32_t flags, QWidget *mainWindow, QWidget *batchWizard,
                               QObject *batchWizardAboutItem);

// Puts window into the top-most band (on) or out of it, without moving or
// activating it; show also shows it. Returns true.
bool setWindowTopmost(QWidget *window, bool on, bool show);

// showAndActivateForm flags.
namespace ShowFlags {
constexpr uint32_t kShorthand = 0x1;
constexpr uint32_t kShow = 0x2;
constexpr uint32_t kBringToFront = 0x4;
constexpr uint32_t kForeground = 0x8;
constexpr uint32_t kActivate = 0x10;
constexpr uint32_t kRestoreForm = 0x20;
constexpr uint32_t kRestoreApplication = 0x40;
constexpr uint32_t kKeepApplication = 0x80;
} // namespace ShowFlags
// The flags after the shorthand bit is expanded.
uint32_t expandShowFlags(uint32_t flags);
// Restores, shows, raises and activates form as the flags say (in the order
// restore application, restore form, show, foreground, front, activate).
void showAndActivateForm(QWidget *form, uint32_t flags);

// Window states of setFormWindowState.
inline constexpr int32_t kWindowNormal = 0;
inline constexpr int32_t kWindowMinimised = 1;
inline constexpr int32_t kWindowMaximised = 2;
// 2 maximises, 1 minimises, 0 restores a minimised or maximised form (a
// normal one is left alone); nothing while shutting down. Returns 0, or -1
// without a form.
int32_t setFormWindowState(QWidget *form, int32_t state);

// Makes control the focused control of form when both exist, the program
// runs, the main window is not under construction and the control is
// visible, enabled and takes the focus. Returns 1 when it did, else 0.
int32_t setActiveControlSafely(QWidget *form, QWidget *control);

// With flag 1 and an item: the item's third column (empty when missing).
void copyListItemThirdColumn(QString &text, const QTreeWidgetItem *item, uint32_t flags);

// The files matching the folder pattern ("folder/*.txt") whose names end in
// ".txt" (any case), without that ending, sorted without regard to case.
QStringList listTextFilesSorted(const QString &pattern);

// Whether the engine reports HTTPS as usable (asked once, then remembered).
bool areSslLibrariesAvailable();
