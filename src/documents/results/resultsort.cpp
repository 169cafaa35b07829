/*
 * Decides the order of the result lists from a state word that combines a column key bit with a
 * direction bit. A column click goes through nextSortState or nextMessageSortState to get the new
 * word, and sortedOrder turns it into a list of old row numbers without touching the rows. Message
 * lists are sorted through keys computed once per row, the other two kinds through their compare
 * functions. Sorting is stable in both directions, so tied rows keep their previous order. Cells
 * are compared as the texts shown, parsed to numbers where needed.
 */
#include "documents/results/resultsort.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <optional>

namespace resultsort {

namespace {

// Stands in for an empty line cell, so such rows follow those with ordinary line numbers when
// ascending and precede them when descending.
constexpr int32_t kNoLine = 999999999;

// Message list keys.
constexpr int32_t kKeyType = 0x2;
// Key bits are reused between the lists: 0x8 is the line here, the end count in the tag counts and
// the full name in Open Documents. A state word therefore has meaning only together with its list
// kind.
constexpr int32_t kKeyLine = 0x8;
constexpr int32_t kKeyMessage = 0x10;

// Tag count keys.
constexpr int32_t kKeyElement = 0x2;
constexpr int32_t kKeyUsed = 0x20;
constexpr int32_t kKeyStart = 0x4;
constexpr int32_t kKeyEnd = 0x8;
constexpr int32_t kKeyPercent = 0x10;

// Open Documents keys.
constexpr int32_t kKeyName = 0x2;
constexpr int32_t kKeyParser = 0x4;
constexpr int32_t kKeyResults = 0x10;
constexpr int32_t kKeyFullName = 0x8;

struct TypeWeight {
    const char16_t *name;
    int weight;
};
// These ranks differ from the image numbers, where a comment precedes a message. The captions must
// match the kind names in the first column.
constexpr TypeWeight kTypeWeights[] = {{u"Error", 1}, {u"Warning", 2}, {u"Message", 3}, {u"Comment", 4}};

// The user's collation (followed when the default locale changes). Some
// locales, "C" among them, ignore the case setting: texts compared ignoring
// case are folded first (collationText).
QCollator &collator(bool ignoreCase)
{
    // One collator per case setting is built on first use and then shared by later calls.
    static QCollator exact = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static QCollator folded = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    QCollator &c = ignoreCase ? folded : exact;
    if (c.locale() != QLocale())
        c.setLocale(QLocale());
    return c;
}

QString collationText(const QString &text, bool ignoreCase)
{
    return ignoreCase ? text.toCaseFolded() : text;
}

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Callers widen to 64 bits before subtracting, so two extreme 32-bit values cannot overflow. A
// difference of -5 gives -1 ascending and 1 descending.
int directed(int64_t ascendingDifference, int32_t state)
{
    return (state & kAscending) ? sign(ascendingDifference) : -sign(ascendingDifference);
}

int typeWeight(const QString &caption)
{
    for (const TypeWeight &row : kTypeWeights) {
        if (caption.compare(QString::fromUtf16(row.name), Qt::CaseInsensitive) == 0)
            return row.weight;
    }
    // An unknown caption ranks before errors when ascending.
    return -1;
}

int32_t lineNumber(const QString &lineText)
{
    return lineText.isEmpty() ? kNoLine : toNumber(lineText, 0);
}

// Percent: "-" is -1, anything else the number times 100.
double percentValue(const QString &text)
{
    if (text == u"-")
        return -1;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // "66.67" becomes about 6667. Unreadable text counts as 0, which still ranks above the -1 of
    // "-".
    return ok ? v * 100 : 0;
}

std::vector<int> identity(size_t n)
{
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Sorts row numbers instead of rows: element i of the result is the old row that belongs at place
// i. Keys 3, 1, 2 give 1, 2, 0.
template <class Key, class Less>
std::vector<int> orderByKeys(const std::vector<Key> &keys, Less less)
{
    std::vector<int> order = identity(keys.size());
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    return order;
}

// Must order rows the same way as compareMessageRows. The keys are prepared up front because
// parsing or collating inside the sort would repeat the work for each comparison.
std::vector<int> sortedMessageOrder(const std::vector<ResultRow> &rows, int32_t state)
{
    const bool ascending = state & kAscending;
    if (state & kKeyType) {
        std::vector<int> weights;
        weights.reserve(rows.size());
        for (const ResultRow &r : rows)
            weights.push_back(typeWeight(r.texts[0]));
        // Descending swaps the operands rather than reversing the finished order, which would turn
        // tied rows around.
        return orderByKeys(weights, [ascending](int a, int b) { return ascending ? a < b : b < a; });
    }
    if (state & kKeyLine) {
        std::vector<int32_t> lines;
        lines.reserve(rows.size());
        for (const ResultRow &r : rows)
            lines.push_back(lineNumber(r.texts[1]));
        return orderByKeys(lines, [ascending](int32_t a, int32_t b) { return ascending ? a < b : b < a; });
    }
    if (state & kKeyMessage) {
        // One collation key per row; comparing keys is a byte comparison.
        struct Key {
            QCollatorSortKey text;
            int32_t line;
        };
        const QCollator &c = collator(true);
        std::vector<Key> keys;
        keys.reserve(rows.size());
        for (const ResultRow &r : rows)
            keys.push_back(Key{c.sortKey(collationText(r.texts[2], true)), lineNumber(r.texts[1])});
        return orderByKeys(keys, [ascending](const Key &a, const Key &b) {
            const int t = a.text.compare(b.text);
            if (t != 0)
                return ascending ? t < 0 : t > 0;
            // Equal texts are ordered by line, in the same direction as the texts.
            return ascending ? a.line < b.line : b.line < a.line;
        });
    }
    // A state without a known key leaves the rows as they are.
    return identity(rows.size());
}

template <class Compare>
std::vector<int> orderByCompare(const std::vector<ResultRow> &rows, int32_t state, Compare compare)
{
    std::vector<int> order = identity(rows.size());
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(rows[size_t(a)], rows[size_t(b)], state) < 0; });
    return order;
}

} // namespace

// A click on the column already sorted by flips the direction bit and keeps the other bits.
// Another column starts with its own first state, and a column outside the table changes nothing.
int32_t nextSortState(std::span<const ColumnKey> columns, int32_t state, int column)
{
    if (column < 0 || size_t(column) >= columns.size())
        return state;
    const ColumnKey &c = columns[size_t(column)];
    if (state & c.key)
        return state ^ kAscending;
    return c.first;
}

int32_t nextMessageSortState(int32_t state, int column)
{
    // The sorting flag is added even when the column is out of range and the state otherwise stays
    // the same.
    return nextSortState(kMessageColumns, state, column) | kSortingOn;
}

int compareText(const QString &a, const QString &b, bool ignoreCase)
{
    // A null text comes before any other, including an empty one, and two null texts are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return sign(collator(ignoreCase).compare(collationText(a, ignoreCase), collationText(b, ignoreCase)));
}

int compareNoCase(const QString &a, const QString &b) { return sign(a.compare(b, Qt::CaseInsensitive)); }

int32_t toNumber(const QString &text, int32_t fallback)
{
    bool ok = false;
    // Surrounding spaces are ignored. Empty text, trailing letters or a value beyond 32 bits give
    // the fallback.
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int compareMessageRows(const ResultRow &a, const ResultRow &b, int32_t state)
{
    if (state & kKeyType)
        return directed(int64_t(typeWeight(a.texts[0])) - typeWeight(b.texts[0]), state);
    if (state & kKeyLine)
        return directed(int64_t(lineNumber(a.texts[1])) - lineNumber(b.texts[1]), state);
    if (state & kKeyMessage) {
        const int t = compareText(a.texts[2], b.texts[2], true);
        if (t != 0)
            return (state & kAscending) ? t : -t;
        // Recurses once at most, since the state passed on holds just the line key and the
        // direction.
        return compareMessageRows(a, b, kKeyLine | (state & kAscending));
    }
    return 0;
}

int compareTagCountRows(const ResultRow &a, const ResultRow &b, int32_t state)
{
    if (state & kKeyElement) {
        const int t = compareText(a.texts[0], b.texts[0], false);
        return (state & kAscending) ? t : -t;
    }
    // Column 0 can mean "no count key" because the element name was handled above. Used, start and
    // end are tested in that order if several bits are set.
    const int column = (state & kKeyUsed) ? 1 : (state & kKeyStart) ? 2 : (state & kKeyEnd) ? 3 : 0;
    if (column)
        return directed(int64_t(toNumber(a.texts[size_t(column)], 0)) - toNumber(b.texts[size_t(column)], 0), state);
    if (state & kKeyPercent) {
        // Values that differ by less than 0.01 compare equal.
        const auto difference = int64_t(percentValue(a.texts[4]) - percentValue(b.texts[4]));
        return directed(difference, state);
    }
    return 0;
}

int compareOpenedRows(const ResultRow &a, const ResultRow &b, int32_t state)
{
    const bool ascending = state & kAscending;
    if (state & (kKeyName | kKeyParser)) {
        const size_t column = (state & kKeyName) ? 0 : 1;
        const int t = compareText(a.texts[column], b.texts[column], false);
        return ascending ? t : -t;
    }
    if (state & kKeyResults) {
        // Documents without a result come last in both directions.
        const QString empty = ascending ? QStringLiteral("zzzzzz") : QStringLiteral("000000");
        const QString &x = a.texts[2].isEmpty() ? empty : a.texts[2];
        const QString &y = b.texts[2].isEmpty() ? empty : b.texts[2];
        return ascending ? compareNoCase(x, y) : compareNoCase(y, x);
    }
    if (state & kKeyFullName) {
        const int t = compareText(a.texts[3], b.texts[3], false);
        return ascending ? t : -t;
    }
    return 0;
}

// The compare functions used here for the tag counts and Open Documents are the ones
// insertRowInOrder searches with, so a row inserted there lands where a full sort would put it.
std::vector<int> sortedOrder(ListKind kind, const std::vector<ResultRow> &rows, int32_t state)
{
    switch (kind) {
    case ListKind::Messages:
        return sortedMessageOrder(rows, state);
    case ListKind::TagCount:
        return orderByCompare(rows, state, compareTagCountRows);
    case ListKind::OpenedDocuments:
        return orderByCompare(rows, state, compareOpenedRows);
    }
    return identity(rows.size());
}

} // namespace resultsort
