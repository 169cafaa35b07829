/*
 * The bits of the interface flag words (Flags40, Flags2V45, Flags3, Flags4,
 * Flags5 of interfaceclass) and of the editor option word that decide what
 * the main window shows: panels, toolbars, results tabs, editor views and
 * the results options. One name per bit, shared by the view, results and
 * validation commands.
 */
#pragma once

#include <cstdint>

namespace viewflags {

// Flags40 (interfaceclass::flags1).
inline constexpr uint32_t kResultsInFullScreen = 0x1;
inline constexpr uint32_t kWordWrap = 0x2;
inline constexpr uint32_t kMainToolbar = 0x4;
inline constexpr uint32_t kStatusBar = 0x8;
inline constexpr uint32_t kLineNumbers = 0x80;
inline constexpr uint32_t kGutter = 0x100;
inline constexpr uint32_t kRightMargin = 0x200;
inline constexpr uint32_t kResultsShown = 0x400;
inline constexpr uint32_t kFullScreen = 0x800;
inline constexpr uint32_t kSplitView = 0x8000;
inline constexpr uint32_t kCursorBound = 0x20000;
inline constexpr uint32_t kWebBrowser = 0x100000;
inline constexpr uint32_t kWrapAtMargin = 0x200000;
inline constexpr uint32_t kHorizontalSplit = 0x400000;
inline constexpr uint32_t kAutoIndent = 0x800000;
inline constexpr uint32_t kBackspaceUnindents = 0x4000000;
inline constexpr uint32_t kUseTabs = 0x20000000;

// Flags2V45 (interfaceclass::flags2).
inline constexpr uint32_t kSpecialSymbols = 0x8;
inline constexpr uint32_t kShellAutoRefresh = 0x100;
inline constexpr uint32_t kSingleClickFocus = 0x200;
inline constexpr uint32_t kSelectMessageText = 0x2000;
inline constexpr uint32_t kLinkInfoPanel = 0x10000;
inline constexpr uint32_t kJumpToFirst = 0x2000000;
inline constexpr uint32_t kEditorToolbar = 0x8000000;

// Flags3.
inline constexpr uint32_t kKeepBlanks = 0x1;
inline constexpr uint32_t kHorizontalRuler = 0x2;
inline constexpr uint32_t kVerticalRuler = 0x4;
inline constexpr uint32_t kMessageWindow = 0x20;
inline constexpr uint32_t kWrapSymbol = 0x100;
inline constexpr uint32_t kMessageWindowLock = 0x800;
inline constexpr uint32_t kLargeIcons = 0x2000;
inline constexpr uint32_t kFileToolbar = 0x4000;
inline constexpr uint32_t kTabScratch = 0x10000;
inline constexpr uint32_t kTabStructure = 0x20000;
inline constexpr uint32_t kTabLinks = 0x40000;
inline constexpr uint32_t kTabStyles = 0x80000;
inline constexpr uint32_t kTabAccessibility = 0x100000;
inline constexpr uint32_t kTabGrouped = 0x200000;
inline constexpr uint32_t kAllOptionalTabs = 0x3F0000;
inline constexpr uint32_t kStructurePanel = 0x2000000;
// Ctrl+B and Ctrl+I insert STRONG and EM instead of B and I.
inline constexpr uint32_t kStrongAndEmKeys = 0x4000000;
inline constexpr uint32_t kOpenDocumentsPanel = 0x8000000;

// Flags4.
inline constexpr uint32_t kDragDropMenu = 0x1;
inline constexpr uint32_t kToolbarsLocked = 0x4;
inline constexpr uint32_t kShell2 = 0x10;
inline constexpr uint32_t kTabLine = 0x200;
inline constexpr uint32_t kFoldingBar = 0x400;
inline constexpr uint32_t kBookmarkBar = 0x800;
inline constexpr uint32_t kHighlightCaretLine = 0x100000;
inline constexpr uint32_t kShell1 = 0x1000000;
inline constexpr uint32_t kTopTabs = 0x2000000;
inline constexpr uint32_t kTagsMenu = 0x8000000;
inline constexpr uint32_t kValidateAllSummary = 0x800000;

// Flags5.
inline constexpr uint32_t kStructureClickFocus = 0x200;
inline constexpr uint32_t kDynamicHelp = 0x1000;
inline constexpr uint32_t kMessageWindowShowsAll = 0x2000;
inline constexpr uint32_t kMultiLineTabs = 0x4000;
inline constexpr uint32_t kLineHighlightOnlyWithResults = 0x10000;
inline constexpr uint32_t kTabWarnings = 0x200000;

// The editor option word (prgconfigclass, "Flags40" under "Editor\Options").
inline constexpr uint32_t kMessageLineHighlighting = 0x20000000;

} // namespace viewflags
