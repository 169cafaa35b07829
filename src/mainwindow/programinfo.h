/*
 * The program information report of the Help menu: one plain text of
 * "KEY: value" lines that a support person needs (versions, platform,
 * folders, update and debug-log state), put on the clipboard. The values are
 * gathered in one record, so the report's form is tested apart from where
 * its values come from.
 */
#pragma once

#include <QString>

#include <optional>

struct ProgramInfoValues {
    QString platform;
    QString engineVersion;        // empty when the engine cannot tell
    QString configurationVersion; // empty when there is none
    QString date;
    QString time;
    std::optional<QString> spellCheckerVersion; // the line is left out without a spell checker
    QString networkBanner;        // the socket and HTTP components' banners, as one text
    QString winsockVersion;
    QString winsockDescription;
    QString taskDialogVersion;
    int connectionType = -1;      // 1 LAN, 0 modem, 2 none, other unknown
    QString computerName;
    QString osVersion;
    QString osName;               // "Unknown" leaves its line out
    int pixelsPerInch = 96;
    QString appDataFolder;
    QString documentationFolder;
    QString installFolder;
    QString tempFolder;
    QString messageWindowName;
    bool updateReady = false;
    QString updateFileName;
    std::optional<QString> debugLogPath; // none while logging is off
};

namespace qx::mainwindow::programinfo {
inline constexpr const char16_t *kCopiedContent =
    u"Program information that may be helpful with troubleshooting has been copied to the Windows clipboard.\n\nYou "
    u"can now paste this information into emails or messages that you send to Brembly LLC.";
inline constexpr const char16_t *kCopiedTitle = u"PYX Quillox: Information Copied";
inline constexpr const char16_t *kCopiedInstruction = u"Program information has been copied.";
} // namespace qx::mainwindow::programinfo

// The report text; every line ends in "\n".
QString formatProgramInformation(const ProgramInfoValues &values);

// The values of this run (engine answers when the engine is bound).
ProgramInfoValues collectProgramInformation();
