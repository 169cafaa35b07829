/*
 * Sorting of the results window's lists (the message lists, the tag counts
 * of the Structure tab and the Open Documents list): the sort state words,
 * what a click on a column header makes of them, and the order of two rows.
 *
 * A state word holds one key bit and bit 0x1 for ascending; the message
 * lists' word also has bit 0x4, which turns sorting on at all. Every sort is
 * stable, so rows the keys call equal keep the order in which they were
 * filled (the engine's order). The compare functions read the texts a fill
 * put into a row: texts[0] is the caption, texts[1..] the sub-items.
 */
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

class fileinfoclass;
class msginfoclass;

namespace resultsort {

inline constexpr int32_t kAscending = 0x1;
// Message lists: sorting is on at all.
inline constexpr int32_t kSortingOn = 0x4;

// Initial states.
inline constexpr int32_t kMessagesByType = 7;
inline constexpr int32_t kTagCountInitial = 3;
inline constexpr int32_t kOpenedInitial = 3;

// A column's key bit and the state a first click on it gives.
struct ColumnKey {
    int32_t key;
    int32_t first;
};

// Columns: Type, Line, Message.
inline constexpr ColumnKey kMessageColumns[] = {{0x2, 3}, {0x8, 9}, {0x10, 17}};
// Columns: Element, Used, Start, End, Percent (the counts start descending).
inline constexpr ColumnKey kTagCountColumns[] = {{0x2, 3}, {0x20, 32}, {0x4, 4}, {0x8, 8}, {0x10, 16}};
// Columns: Name, Parser, Results (starts descending), Full Name.
inline constexpr ColumnKey kOpenedColumns[] = {{0x2, 3}, {0x4, 5}, {0x10, 16}, {0x8, 9}};

// The state after a click on column: the same key again inverts bit 0x1,
// another column gives its first state; a column outside the table leaves
// the state as it is.
int32_t nextSortState(std::span<const ColumnKey> columns, int32_t state, int column);
// The same for a message list; every click also turns sorting on.
int32_t nextMessageSortState(int32_t state, int column);

// One row of a results list. data is the message or the document the row
// stands for (nothing for the Line list's "no messages" row).
using RowData = std::variant<std::monostate, msginfoclass *, fileinfoclass *>;
struct ResultRow {
    static constexpr int kMaxColumns = 5;
    std::array<QString, kMaxColumns> texts;
    int image = -1;
    RowData data;
};

enum class ListKind { Messages, TagCount, OpenedDocuments };

// Negative, 0 or positive as a sorts before, with or after b under the
// state; a state without a key bit of the list gives 0.
int compareMessageRows(const ResultRow &a, const ResultRow &b, int32_t state);
int compareTagCountRows(const ResultRow &a, const ResultRow &b, int32_t state);
int compareOpenedRows(const ResultRow &a, const ResultRow &b, int32_t state);

// The stable order of rows under the state: order[i] is the index in rows
// of the row that goes to place i. Message lists are sorted through keys
// made once per row (a list may hold a hundred thousand messages).
std::vector<int> sortedOrder(ListKind kind, const std::vector<ResultRow> &rows, int32_t state);

// Helpers the compare functions share, exposed for their tests.
// The user's locale-aware comparison (a missing text sorts first).
int compareText(const QString &a, const QString &b, bool ignoreCase);
// The C run time's case-insensitive comparison of wide texts.
int compareNoCase(const QString &a, const QString &b);
// A text as a signed 32-bit number; fallback when it is not one.
int32_t toNumber(const QString &text, int32_t fallback);

} // namespace resultsort
