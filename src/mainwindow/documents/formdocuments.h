/*
 * Helpers shared by the main form's document files (tabs, opening,
 * templates, closing, saving, reloading, recent lists, idle time): the tab
 * record of a tab control, boxes with the form as owner, one-time tips and
 * the texts of the status bar's colours.
 */
#pragma once

#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "mainwindow/statusbarmessages.h"

#include <QString>

#include <cstdint>

class QTabBar;
class QWidget;
class fileinfoclass;
class tabinfoclass;

namespace formdocs {

inline constexpr uint32_t kGreen = StatusBarMessages::kGreen;
inline constexpr uint32_t kRed = StatusBarMessages::kRed;
inline constexpr uint32_t kNavy = StatusBarMessages::kNavy;

// The tab record a tab control names, or null.
tabinfoclass *tabInfoOf(QTabBar *tabControl);

// A task dialog owned by the form; info may be null.
int32_t askBox(QWidget *owner, const QString &content, const QString &title, uint32_t type,
               const QString &instruction, JyxTDInfo *info);

// The quoted name of a document ("name" or "caption" [URL]).
QString quotedName(fileinfoclass *doc);
// " [encoding name]" of the document's own (or, with copy, the copy's) code
// page; empty when the code page has no name.
QString encodingSuffix(fileinfoclass *doc, bool copy);

// A one-time notice: shown while `bit` is set in the interface's TipFlags;
// its check box "&Do not show this again" clears the bit.
void showOnceTip(QWidget *owner, const QString &text, uint32_t bit);

// The form's debug-log line when logging is on.
void debugLog(const QString &line);

} // namespace formdocs
