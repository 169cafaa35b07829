/*
 * The selected text of an editor view and its replacement, straight between
 * the editor's UTF-8 and the program's UTF-16 strings: a selection of many
 * megabytes is read in place, converted once each way and replaced in one
 * edit (one undo step), as QsciScintilla's own replacement does.
 */
#pragma once

#include "support/strstorew.h"

#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

class QsciScintilla;

namespace qx::editing {

// The selected bytes of a UTF-8 view with one plain selection, read in
// place: valid until the document next changes. None for other views or
// selections (several, rectangular) and without a selection.
std::optional<std::string_view> selectedUtf8Of(QsciScintilla *view);

// The selected text of view (empty without a selection).
StrStoreW selectedTextOf(QsciScintilla *view);

// Replaces the selection by text in one edit; the caret ends after it.
void replaceSelection(QsciScintilla *view, QStringView text);
// The same with the editor's own bytes (of a UTF-8 view).
void replaceSelectionUtf8(QsciScintilla *view, const std::string &bytes);

} // namespace qx::editing
