/*
 * The settings that survive a restart, kept in the registry under
 * "Software\Brembly\PYX Quillox v4": loading them at start-up (defaults
 * written back on a first run, clamps, conversions, upgrades of old values),
 * saving them at exit and when the options are accepted, and deleting the
 * stored open-from-web credentials.
 *
 * The value layout is one table per key, shared by the loader and the saver.
 * A settings write that fails is never silent: a box names the settings file
 * and the reason.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// What the settings need from the layers above (all optional).
struct EditorSettingsHooks {
    // When the open-from-web window exists: sets `checked` from its
    // credentials check box and returns true.
    std::function<bool(bool &checked)> openFromWebUseCredentials;
    // Saves the colour and syntax schemes; false on failure.
    std::function<bool()> saveSchemes;
};

// The hooks in use (one set per program).
EditorSettingsHooks &editorSettingsHooks();

// Reads every plain value into the program object's parts, writing back the
// defaults of missing values. True when every read and write succeeded.
bool loadEditorSettings();
// Writes the values back. True when every write succeeded and the schemes
// were saved.
bool saveEditorSettings();

// What deleteOpenFromWebCredentialKeys deletes.
inline constexpr int kDeleteUserNamesAndPasswords = 1;
inline constexpr int kDeletePasswordsOnly = 2;
// Option: report the result in a box (user names and passwords only).
inline constexpr uint32_t kDeleteReportResult = 1;

// Deletes the stored open-from-web user names and passwords (what 1) or the
// passwords only (what 2); other values delete nothing. `owner` (may be
// null) owns the result box. True when the keys are gone and saved.
bool deleteOpenFromWebCredentialKeys(QWidget *owner, int what, uint32_t options);

// Tells the user that the settings file could not be written, with `reason`
// (the store's own report is added when it has one).
void reportSettingsWriteFailure(const QString &reason);

// The day number kept with the last update message:
// int(year * 365.24 + month * 30.44 + day + 0.5).
int32_t settingsDayNumber(int year, int month, int day);
