/*
 * The look of the main window's views and controls: editor views (their
 * role, gutter bars, special characters, tab widths, fonts and colours from
 * the editor options), the document tab controls, the page controls, the
 * result trees and lists, and the small helpers around them. Every place
 * that creates or refreshes such a control calls these, so all controls get
 * the same look. Each operation accepts a null control and then does
 * nothing.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

class EditDocument;
class QAbstractItemView;
class QTabBar;
class QTabWidget;
class QTreeView;
class QsciScintilla;

namespace viewlook {

// Roles of setupEditView.
inline constexpr uint32_t kRoleDocument = 0x0;
inline constexpr uint32_t kRoleReadOnly = 0x1;
inline constexpr uint32_t kRoleWrapped = 0x2;
inline constexpr uint32_t kRoleScratchPad1 = 0x4;
inline constexpr uint32_t kRoleScratchPad2 = 0x8;
inline constexpr uint32_t kRoleNoHighlighting = 0x10;

// Kinds of applyEditViewSettings.
inline constexpr int kAllSettings = 0;
inline constexpr int kGutterBars = 1;
inline constexpr int kSpecialCharacters = 2;
inline constexpr int kTabWidths = 3;

// Flags of applyEditViewLook.
inline constexpr uint32_t kEditorLook = 0x1;
inline constexpr uint32_t kMessageWindowLook = 0x4;

// Margins of an editor view.
inline constexpr int kLineNumberMargin = 0;
inline constexpr int kBookmarkMargin = 1;
inline constexpr int kFoldMargin = 2;

// The glyphs shown for a tab's tail and head and for a space.
struct SpecialCharGlyphs {
    char16_t tabTail;
    char16_t tabHead;
    char16_t space;
};
// The glyphs for a font (names compared without case).
SpecialCharGlyphs specialCharGlyphs(const QString &fontName);

// A stored 0x00BBGGRR colour.
QColor colorFromBgr(int32_t bgr);
// The editor font of the editor options (name, size, style bits).
QFont editorFont();

// The role of an editor view and the look every view shares.
void setupEditView(QsciScintilla *view, uint32_t role);
// Gutter bars, special characters, tab and indent widths, or all three.
void applyEditViewSettings(QsciScintilla *view, int kind);
// The glyphs of the special characters for the font; kept on the view as the
// property "specialCharGlyphs" (tail, head, space).
void setSpecialCharGlyphs(QsciScintilla *view, const QString &fontName);
// Editor look (kEditorLook) or message-window look (kMessageWindowLook, the
// results page control's font one point larger).
void applyEditViewLook(QsciScintilla *view, uint32_t flags, const QFont &resultsFont = QFont());
// Shows another document in the view; precise scroll bars only for
// documents up to the interface's size limit.
void setViewDocument(QsciScintilla *view, EditDocument *doc);
// A backwards selection becomes the same selection made forwards; the caret
// stays where it was.
void normalizeSelectionDirection(QsciScintilla *view);
// Document tab controls: flag 1 the full set-up (implies 2), flag 2 the
// multi-line rule for the open documents.
void setupDocumentTabControl(QTabBar *tabs, uint32_t flags, int openDocuments);
// Page controls: flag 8 the results page control, 0x10 the main one.
void setupPageControlLook(QTabWidget *pages, uint32_t flags);
// A result tree: -1 without one; flag 4 the fixed-font look.
int setupResultsTreeView(QTreeView *tree, uint32_t flags, int itemHeight);
// Hot tracking off for a list.
void disableHotTrack(QAbstractItemView *list);
// Saves each modified scratch pad to its file when the scratch pad option is
// on and the pads were loaded; errors are ignored.
void saveScratchPads(QsciScintilla *pad1, QsciScintilla *pad2);

} // namespace viewlook
