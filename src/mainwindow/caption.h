/*
 * The window caption (also the application's title on the task bar): the
 * current document's name with its modified and read-only marks, then the
 * product name.
 */
#pragma once

#include <QString>

#include <optional>

namespace qx::mainwindow::caption {
inline constexpr const char16_t *kShuttingDown = u"[shutting down]";
inline constexpr const char16_t *kUntitled = u"[Untitled]";
inline constexpr const char16_t *kModifiedMark = u"**";
inline constexpr const char16_t *kReadOnlyMark = u" [READ-ONLY]";
inline constexpr const char16_t *kSeparator = u" - ";
inline constexpr const char16_t *kProductName = u"PYX Quillox Pro v17.04";
inline constexpr const char16_t *kOutOfDate = u" (out-of-date)";
inline constexpr const char16_t *kExitingCaption = u"PYX Quillox - Exiting...";
} // namespace qx::mainwindow::caption

// What the caption shows of the document in view.
struct CaptionDocument {
    QString name; // path, URL, or empty for an untitled document
    bool modified = false;
    bool readOnly = false;
};

// The caption: "[shutting down]" while shutting down; otherwise the
// document's name ("[Untitled]" without one) with "**" when modified and
// " [READ-ONLY]" when read-only, " - ", the product name and " (out-of-date)"
// when the program is out of date.
QString buildCaptionText(const std::optional<CaptionDocument> &document, bool shuttingDown, bool outOfDate);
