/*
 * Shell integration: the "Validate" and "Edit" verbs on web file types, the
 * browser's view-source editor entry and the check behind the main window's
 * View Log and Delete Log commands.
 *
 * On Linux the verbs are desktop entries and MIME associations of the user
 * (platform/desktopassociations.h); a file type's "class" is its MIME type,
 * and an extension the MIME database does not know gets a type of our own
 * named after the class. The view-source editor values are kept in the
 * registry layer under HKEY_LOCAL_MACHINE as the Windows program kept them;
 * no browser on Linux reads them.
 */
#pragma once

#include "support/strstorew.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace qx::core::shell {
inline constexpr const char16_t *kProgramKey = u"\\Software\\Brembly\\PYX Quillox v4";
inline constexpr const char16_t *kInstallDirValue = u"InstallDirV170";
inline constexpr const char16_t *kValidatorExeValue = u"ValidatorEXE";
inline constexpr const char16_t *kEditorExeValue = u"EditorEXE";
inline constexpr const char16_t *kValidateVerb = u"ValidatePYX";
inline constexpr const char16_t *kEditVerb = u"EditPYX";
inline constexpr const char16_t *kValidateCaption = u"&Validate with PYX Quillox Pro";
inline constexpr const char16_t *kEditCaption = u"&Edit with PYX Quillox Pro";
// Our own MIME type of a class the database lacks: prefix + class name.
inline constexpr const char16_t *kOwnTypePrefix = u"text/x-quillox-";

inline constexpr const char16_t *kViewSourceKey =
    u"\\SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name";
inline constexpr const char16_t *kViewSourceParentKey = u"\\SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor";
inline constexpr const char16_t *kViewSourceKey64 =
    u"\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name";
inline constexpr const char16_t *kViewSourceParentKey64 =
    u"\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\View Source Editor";
inline constexpr const char16_t *kWow6432NodeKey = u"\\SOFTWARE\\Wow6432Node";
inline constexpr const char16_t *kOldDefaultValue = u"PYXOldDefaultValue";

inline constexpr uint32_t kTipViewSourceShift = 0x800;
} // namespace qx::core::shell

// Reads the install folder and the named program value of the program key
// (created when missing); fileName gets the value, path the install folder +
// "/" + the value. False when the key or either value is missing, after the
// error box (none when quiet).
bool GetPathFromRegistry(QWidget *owner, StrStoreW &fileName, StrStoreW &path, const char16_t *valueName,
                         bool quiet = false);

// Asks, then writes every verb; offerLater adds the hint about the Options
// menu, showResult the final box.
void registerFileAssociations(QWidget *owner, bool offerLater, bool showResult);

// One verb on one extension (see the module comment); true when every step
// succeeded.
bool addShellVerb(const QString &extension, const QString &caption, const QString &executable,
                  const QStringList &arguments, const QString &defaultClass, const QString &verbKey,
                  const QString &classDescription);

// Removes the verbs; showResult shows the success or status box.
void removeFileAssociations(QWidget *owner, bool showResult);

// Removes a verb (and a second one, when given) from the extension's type;
// true when the extension has a type.
bool removeShellVerb(const QString &extension, const QString &verbKey, const QString &secondVerbKey = {});

// The editor options' view-source button: asks which program, stores it.
void setIEViewSourceEditor(QWidget *owner);
// Puts the previous view-source editor back; quiet asks nothing and shows
// nothing.
void restoreIEViewSourceEditor(QWidget *owner, bool quiet);

// True when the engine's log file exists; otherwise shows "There is currently
// no log file on disk." and returns false.
bool checkLogFileExists(const QString &fileName);
