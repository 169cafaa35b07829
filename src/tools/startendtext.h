/*
 * The one insertion of the markup tools: a start text before and an end
 * text after the caret, or around the selection, as one undo step. Every
 * Tags menu command, inserter item, date and time command and the auto end
 * tag goes through it. CR, TAB and BS in the texts run the editor's
 * new-line, tab and backspace-or-unindent commands, so the editor indents
 * as it does for typing; the wrapped selection is put back as it was (or,
 * for an item with per-line texts, line by line).
 */
#pragma once

#include <QString>

#include <cstdint>

class QsciScintilla;
class ticlass;

namespace insertion {

// Insertion flags.
inline constexpr uint32_t kNewLineAfterStart = 0x1;
inline constexpr uint32_t kNeverUpperCase = 0x2;
inline constexpr uint32_t kBackspaceAfter = 0x4;
inline constexpr uint32_t kSpaceBefore = 0x80;

enum class Result { Inserted, ReadOnly, NoView };

// Inserts into a document view (one that shows an EditDocument). item: its
// per-line texts apply to a wrapped selection (may be null). upperCase:
// both texts go in upper case unless kNeverUpperCase. ReadOnly changes
// nothing.
Result insertStartEndText(QsciScintilla *view, const QString &start, const QString &end, const ticlass *item,
                          uint32_t flags, bool upperCase);

} // namespace insertion
