/*
 * The text operations of the editor's Selection menu as pure functions on
 * the selected text: change of case, references and entities, removal of
 * blank lines, duplicate lines, tags and white space, URL coding, Unicode
 * normalisation and sorting of lines. Each returns the new text, whether
 * the selection is to be replaced and the status-bar text; the caller
 * replaces the selection in one edit.
 *
 * Line breaks: the operations that work on lines see the selection's own
 * break. A selection without CR LF but with LF is processed as if its
 * breaks were CR LF and given back with LF, so an LF document and the same
 * document with CR LF give the same counts and results.
 */
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class StrStoreW;

namespace qx::editing {

enum class SelectionOperation {
    Capitalize,
    LowerCase,
    UpperCase,
    InvertCase,
    ToEntities,
    RemoveAllBlankLines,
    RemoveExtraBlankLines,
    RemoveDoubleLineBreaks,
    RemoveDuplicateLines,
    RemoveTags,
    RemoveAllWhiteSpace,
    ToReferencesNonAscii,
    ToReferencesAll,
    ReferencesToCharacters,
    NormalizeFormC,
    UrlDecode,
    UrlEncode,
};

struct TextOperationResult {
    bool replace = false; // the selection is to be replaced by the new text
    QString text;         // the new text (of the QString forms only)
    QString status;       // the status-bar text (none for an empty selection)
    bool failed = false;  // the status text is a failure (red)
};

// The operation on the selected text, which becomes the new text in place
// (whatever it holds when replace is false). An empty selection gives no
// replacement and no status, except for the two URL operations ("Nothing to
// URL encode." / "Nothing to URL decode.").
TextOperationResult applySelectionOperation(SelectionOperation op, StrStoreW &text);
// The same on a copy; the new text in the result.
TextOperationResult applySelectionOperation(SelectionOperation op, const QString &selection);
// The same on a UTF-8 selection (not empty), for the operations that have a
// UTF-8 form (the case changes) and a text they can map byte for byte: the
// bytes are changed in place. None otherwise, with the bytes left in any
// state: the caller takes the UTF-16 way.
std::optional<TextOperationResult> applySelectionOperationUtf8(SelectionOperation op, std::string &bytes);

// Modes of sortSelectedText.
inline constexpr int kSortCaseSensitive = 0x1;
inline constexpr int kSortDescending = 0x2;

// The selected lines sorted (not stably), in place: by UTF-16 units with
// kSortCaseSensitive, else by folded units; descending with
// kSortDescending. A final line break stays final. Always replaces.
TextOperationResult sortSelectedText(StrStoreW &text, int mode);
TextOperationResult sortSelectedText(const QString &selection, int mode);

// The line break a selection uses: "\r\n" when it holds one, else "\n" when
// it holds an LF, else "\r\n".
const char16_t *selectionLineBreak(QStringView selection);

// A count message: the count, the noun (with "s" unless the count is 1)
// and the closing piece, e.g. "2 tags removed.".
QString countMessage(int count, const char16_t *noun, const char16_t *closing);

} // namespace qx::editing
