/*
 * Lays the rows of a table one after another on a grid that is kept as three per-column vectors
 * instead of a map of slots. The table's children are walked in order: column markup before the
 * first row widens the grid, then each row group is laid with its rows counted from 0. Cells are
 * placed, checked for overlap and for running past their group as they come, and a row's width is
 * compared once its cells are down. Columns in which no cell begins can be told only at the end. A
 * grid that grows too wide stops the work.
 */
#include "engine/check/rules/tablemodel.h"

#include "engine/check/messagesink.h"
#include "engine/check/textmap.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::engine {

namespace {

// The limits the table processing model puts on spans.
constexpr long kMostColspan = 1000;
constexpr long kMostRowspan = 65534;
// A wider grid is not laid out: no page needs it, and its slots would take the memory.
constexpr size_t kMostColumns = size_t(1) << 16;

// False for null and for text, so v.element may be read once this is true.
bool isHtml(const GumboNode *node, GumboTag tag)
{
    return node && node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
        node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// Reads the element member of the node's union unchecked: node must be an element and i below its
// child count.
const GumboNode *child(const GumboNode &node, unsigned i)
{
    return static_cast<const GumboNode *>(node.v.element.children.data[i]);
}

/// A span attribute by the rules for parsing non-negative integers; fallback when it has none.
long spanOf(const GumboElement &element, const char *name, long fallback)
{
    const GumboAttribute *attribute = gumbo_get_attribute(&element.attributes, name);
    if (!attribute || !attribute->value)
        return fallback;
    std::string_view value = attribute->value;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.front() == '\n' ||
                                 value.front() == '\r' || value.front() == '\f'))
        value.remove_prefix(1);
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // A number too large for long is still a number: the callers' limits cut it down, so a huge
    // colspan becomes 1000 and not the fallback of 1.
    if (error == std::errc::result_out_of_range)
        return LONG_MAX;
    // Text after the digits is ignored: "3px" gives 3, while "px" and "-2" give the fallback.
    return error == std::errc() && end != value.data() && number >= 0 ? number : fallback;
}

class TableGrid {
public:
    explicit TableGrid(Html5Messages &out)
        : out_(out)
    {
    }

    void run(const GumboNode &table)
    {
        // Rows that stand in the table itself (XHTML implies no "tbody") make a group of their own.
        std::vector<const GumboNode *> rows;
        for (unsigned i = 0; i < table.v.element.children.length && !tooWide_; ++i) {
            const GumboNode *part = child(table, i);
            if (isHtml(part, GUMBO_TAG_TR)) {
                rows.push_back(part);
                continue;
            }
            // Another element ends a run of loose rows, but text or a comment between them does
            // not. The exchange leaves rows empty for the next run, which is a group of its own.
            if (!rows.empty() && part->type == GUMBO_NODE_ELEMENT)
                rowGroup(std::exchange(rows, {}), table);
            // Column markup counts until a row has been laid; after that it would append columns
            // to a grid already in use.
            if (isHtml(part, GUMBO_TAG_COL) && !rowsSeen_)
                column(*part);
            else if (isHtml(part, GUMBO_TAG_COLGROUP) && !rowsSeen_)
                columnGroup(*part);
            else if (isHtml(part, GUMBO_TAG_THEAD) || isHtml(part, GUMBO_TAG_TBODY) || isHtml(part, GUMBO_TAG_TFOOT))
                rowGroup(rowsOf(*part), *part);
        }
        if (!rows.empty())
            rowGroup(rows, table);
        if (tooWide_)
            return;
        // Runs after all groups, because a later row may still begin a cell in a column. With
        // colspan 2 in a lone row, column 1 is anchored and column 2 is reported.
        for (size_t x = 0; x < anchored_.size(); ++x)
            if (!anchored_[x] && establishedBy_[x])
                add(OwnMessage::TableColumnEmpty, *establishedBy_[x], {toDecimal(static_cast<long long>(x + 1))});
    }

private:
    void add(OwnMessage which, const GumboNode &at, std::initializer_list<std::u16string> args = {})
    {
        const GumboElement &element = at.v.element;
        auto arg = args.begin();
        const auto next = [&] { return arg != args.end() ? *arg++ : std::u16string(); };
        const std::u16string first = next(), second = next();
        out_.add(which, element.start_pos.offset, element.original_tag.length, first, second);
    }

    /// Makes the grid width columns wide, the new ones established by element.
    bool widen(size_t width, const GumboNode &element)
    {
        // Tested before anything grows, so a refused width leaves the vectors as they were.
        if (width > kMostColumns) {
            tooWide_ = true;
            return false;
        }
        // The three vectors grow together and must keep one length, as they share the column
        // index. A width already reached changes nothing.
        while (anchored_.size() < width) {
            anchored_.push_back(false);
            // An element without a tag in the source has no place to report at, so its columns are
            // left out of the final check.
            establishedBy_.push_back(element.v.element.original_tag.length ? &element : nullptr);
            coveredUntil_.push_back(0);
        }
        return true;
    }

    void column(const GumboNode &col)
    {
        const long span = std::clamp(spanOf(col.v.element, "span", 1), 1L, kMostColspan);
        widen(anchored_.size() + static_cast<size_t>(span), col);
        columnMarkup_ = anchored_.size();
    }

    void columnGroup(const GumboNode &group)
    {
        bool cols = false;
        for (unsigned i = 0; i < group.v.element.children.length && !tooWide_; ++i) {
            const GumboNode *col = child(group, i);
            if (!isHtml(col, GUMBO_TAG_COL))
                continue;
            cols = true;
            column(*col);
        }
        // The group's own "span" counts only when it holds no "col".
        if (!cols)
            widen(anchored_.size() + static_cast<size_t>(std::clamp(spanOf(group.v.element, "span", 1), 1L, kMostColspan)),
                group);
        columnMarkup_ = anchored_.size();
    }

    static std::vector<const GumboNode *> rowsOf(const GumboNode &group)
    {
        std::vector<const GumboNode *> rows;
        for (unsigned i = 0; i < group.v.element.children.length; ++i)
            if (isHtml(child(group, i), GUMBO_TAG_TR))
                rows.push_back(child(group, i));
        return rows;
    }

    void rowGroup(const std::vector<const GumboNode *> &rows, const GumboNode &group)
    {
        // Spans from an earlier group end with it.
        std::fill(coveredUntil_.begin(), coveredUntil_.end(), 0);
        for (size_t y = 0; y < rows.size() && !tooWide_; ++y)
            row(*rows[y], y, rows.size(), group);
    }

    void row(const GumboNode &tr, size_t y, size_t rowCount, const GumboNode &group)
    {
        rowsSeen_ = true;
        size_t x = 0;
        bool anyCell = false;
        for (unsigned i = 0; i < tr.v.element.children.length; ++i) {
            const GumboNode *cell = child(tr, i);
            if (!isHtml(cell, GUMBO_TAG_TD) && !isHtml(cell, GUMBO_TAG_TH))
                continue;
            anyCell = true;
            // Finds the first slot free in this row. A cell with rowspan 2 in row 0 sets its
            // column to 2; in row 1, 2 > 1 holds, so the next cell moves one column on.
            while (x < coveredUntil_.size() && coveredUntil_[x] > y)
                ++x;
            const size_t colspan =
                static_cast<size_t>(std::clamp(spanOf(cell->v.element, "colspan", 1), 1L, kMostColspan));
            // Limited from above only, since 0 has a meaning of its own below.
            long rowspan = std::min(spanOf(cell->v.element, "rowspan", 1), kMostRowspan);
            if (rowspan == 0)
                rowspan = static_cast<long>(rowCount - y); // to the end of the group
            // In a group of 2 rows, rowspan 2 in row 1 reaches 3 > 2: it is reported and cut to
            // the 1 row left.
            if (y + static_cast<size_t>(rowspan) > rowCount) {
                add(OwnMessage::TableCellPastRowGroup, *cell,
                    {utf8ToUtf16(gumbo_normalized_tagname(group.v.element.tag))});
                rowspan = static_cast<long>(rowCount - y);
            }
            if (!widen(x + colspan, *cell))
                return;
            // Taken after widen, whose push_back may move the vector's storage and invalidate
            // iterators.
            const auto slots = coveredUntil_.begin() + static_cast<ptrdiff_t>(x);
            // Only the first slot is known to be free. With column 1 still covered from above, a
            // cell of colspan 2 starting in column 0 runs into it.
            if (std::any_of(slots, slots + static_cast<ptrdiff_t>(colspan), [&](size_t until) { return until > y; }))
                add(OwnMessage::TableCellsOverlap, *cell);
            // The larger value stays where cells overlap, so a longer span from above is not cut
            // short.
            for (size_t c = x; c < x + colspan; ++c)
                coveredUntil_[c] = std::max(coveredUntil_[c], y + static_cast<size_t>(rowspan));
            anchored_[x] = true;
            x += colspan;
        }
        if (!anyCell && tr.v.element.original_tag.length)
            add(OwnMessage::TableRowEmpty, tr,
                {toDecimal(static_cast<long long>(y + 1)), utf8ToUtf16(gumbo_normalized_tagname(group.v.element.tag))});
        compareWidth(tr, y);
    }

    /// The row's width beside the first row's, unless "col" elements give the columns.
    void compareWidth(const GumboNode &tr, size_t y)
    {
        size_t width = 0;
        // Searched from the right because gaps are possible. Cells reaching down from earlier rows
        // count, columns that no cell covers in this row do not.
        for (size_t c = coveredUntil_.size(); c-- > 0;) {
            if (coveredUntil_[c] > y) {
                width = c + 1;
                break;
            }
        }
        // SIZE_MAX means no row has been measured; 0 would not do, as a first row without cells
        // has that width. The value is set once for the whole table, not per group.
        if (firstRowWidth_ == SIZE_MAX) {
            firstRowWidth_ = width;
            return;
        }
        if (columnMarkup_ || width == firstRowWidth_ || !tr.v.element.original_tag.length)
            return;
        // Said where the row ends, when its width is known: at its end tag, or the tag that closed it.
        const GumboElement &row = tr.v.element;
        out_.add(width < firstRowWidth_ ? OwnMessage::TableRowNarrower : OwnMessage::TableRowWider,
            row.end_pos.offset, row.original_end_tag.length, toDecimal(static_cast<long long>(width)),
            toDecimal(static_cast<long long>(firstRowWidth_)));
    }

    Html5Messages &out_;
    std::vector<bool> anchored_;                   ///< per column: a cell begins in it
    std::vector<const GumboNode *> establishedBy_; ///< per column: the element that made it, null if implied
    std::vector<size_t> coveredUntil_;             ///< per column: the first row of the group no cell covers yet
    size_t columnMarkup_ = 0;                      ///< columns the "col" and "colgroup" elements give
    size_t firstRowWidth_ = SIZE_MAX;
    bool rowsSeen_ = false;
    bool tooWide_ = false;
};

} // namespace

void checkTableModel(const GumboNode &table, Html5Messages &out)
{
    TableGrid(out).run(table);
}

} // namespace qx::engine
