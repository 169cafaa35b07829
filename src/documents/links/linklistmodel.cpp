/*
 * Turns a document's link occurrences into table rows, sorts them and shows them through a Qt
 * table model. rows() copies texts and an icon number out of the link records, setRows() puts them
 * into the model, and sortByState() reorders them with compareRows(), whose state value holds both
 * column and direction. As the rows are copies, a later change to a link shows only once new rows
 * are set. Each row also keeps a pointer to its occurrence, which occurrenceAt() checks against
 * the document's list before giving it out.
 */
#include "documents/links/linklistmodel.h"

#include "documents/fileinfoclass.h"
#include "documents/links/editorlinkstore.h"
#include "support/encoders.h"
#include "support/jyxexception.h"
#include "support/qtext.h"

#include <algorithm>
#include <numeric>

namespace linklist {

namespace {

// The order must follow the column constants, as headerData() picks a title by column number.
const char16_t *const kHeaders[kColumnCount] = {u"Order", u"Link",  u"Absolute URL", u"Status",
                                                u"Type",  u"Bytes", u"Content-Type", u"Comment"};
constexpr const char16_t *kNoField = u"[error]";

// Expects an ascending three-way result and flips its sign when the ascending bit is not set.
int direction(int c, int32_t state) { return (state & resultsort::kAscending) ? c : -c; }

int number(const QString &text, int32_t fallback) { return resultsort::toNumber(text, fallback); }

// Compares as numbers, so 9 comes before 10, which a text comparison would reverse.
int orderCompare(const Row &a, const Row &b)
{
    const int x = number(a.texts[kOrder], 0);
    const int y = number(b.texts[kOrder], 0);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Shifts icons 0 to 3 to weights 1 to 4, so a row without a valid icon sorts below bad, warning,
// not checked and good, in that order.
int statusWeight(int image) { return image >= 0 && image <= 3 ? image + 1 : 0; }

// rows() writes "-" for a size of 0; read as -1 here, it sorts below any real size.
int bytesOf(const Row &r) { return r.texts[kBytes] == u"-" ? -1 : number(r.texts[kBytes], -1); }

// Content-Type and Comment: case ignored; ascending keeps empty texts last.
int compareOptional(const QString &a, const QString &b, int32_t state)
{
    // The direction is already worked into this result, so compareRows() must return it without
    // passing it through direction().
    if (!(state & resultsort::kAscending))
        return resultsort::compareNoCase(b, a);
    if (a.isEmpty() && !b.isEmpty())
        return 1;
    if (!a.isEmpty() && b.isEmpty())
        return -1;
    return resultsort::compareNoCase(a, b);
}

QString textOf(const StrStoreW *s, const char16_t *missing)
{
    return s ? s->toQString() : QString::fromUtf16(missing);
}

} // namespace

// These numbers index the model's images and feed statusWeight(), so all three must agree. Not
// checked and any unknown status share icon 2.
int statusImage(int status)
{
    switch (status) {
    case linkstatus::kBad:
        return 0;
    case linkstatus::kWarning:
        return 1;
    case linkstatus::kGood:
        return 3;
    default:
        return 2;
    }
}

std::vector<Row> rows(const fileinfoclass &doc, bool onlyBad, bool *hasComment)
{
    std::vector<Row> out;
    bool comment = false;
    const LinkOccurrenceArray *links = doc.links.get();
    // The shorter of list length and link count limits the loop; a document without a list gives
    // no rows.
    const uint32_t n = links ? std::min(links->logicalLength(), doc.linkCount) : 0;
    out.reserve(n);
    StrStoreW text;
    for (uint32_t i = 0; i < n; ++i) {
        EditorLinkStore_Loc *loc = i < links->allocated ? links->items[i] : nullptr;
        // An empty slot ends the whole call with an exception, so the caller gets no partial list.
        if (!loc || !loc->link)
            throw JyxException(u"fileinfoclass::updateLinksResults(): linkptr is NULL");
        const EditorLinkStore_Main &link = *loc->link;
        if (!link.hasLinkText())
            continue;
        // Warnings pass the "only bad" filter along with bad links.
        if (onlyBad && (link.status == linkstatus::kNotChecked || link.status == linkstatus::kGood))
            continue;
        Row row;
        // The number is the position in the document, so it stays the same when filtering hides
        // other links.
        row.texts[kOrder] = QString::number(i + 1);
        row.texts[kLink] = qx::support::toQString(link.linkText());
        row.texts[kAbsolute] = link.absoluteURL.toQString();
        row.texts[kStatus] = textOf(link.statusText, kNoField);
        row.texts[kType] = textOf(link.linkType, kNoField);
        row.texts[kBytes] = link.bytes != 0 ? QString::number(link.bytes) : u"-"_qs;
        row.texts[kContentType] = link.contentType ? link.contentType->toQString() : QString();
        link.getComment(text);
        row.texts[kComment] = text.toQString();
        // Only rows that are kept count here, so a comment on a filtered link does not set the
        // flag.
        comment = comment || !text.isEmpty();
        row.image = statusImage(link.status);
        row.occurrence = loc;
        out.push_back(std::move(row));
    }
    if (hasComment)
        *hasComment = comment;
    return out;
}

// The column bits are tested in a fixed order and the first one set decides. With none set all
// rows compare equal, and the stable sort leaves them in place.
int compareRows(const Row &a, const Row &b, int32_t state)
{
    if (state & 0x2)
        return direction(orderCompare(a, b), state);
    if (state & 0x8)
        return direction(resultsort::compareText(a.texts[kLink], b.texts[kLink], false), state);
    if (state & 0x10)
        return direction(resultsort::compareText(a.texts[kAbsolute], b.texts[kAbsolute], false), state);
    // Icon weight decides first, then the status text. Rows equal in both fall back to document
    // order, which stays ascending even in a descending sort.
    if (state & 0x20) {
        if (a.image != b.image)
            return direction(statusWeight(a.image) - statusWeight(b.image), state);
        if (int c = resultsort::compareText(a.texts[kStatus], b.texts[kStatus], false))
            return direction(c, state);
        return orderCompare(a, b);
    }
    if (state & 0x4)
        return direction(resultsort::compareText(a.texts[kType], b.texts[kType], false), state);
    if (state & 0x80) {
        const int x = bytesOf(a), y = bytesOf(b);
        return direction(x < y ? -1 : x > y ? 1 : 0, state);
    }
    if (state & 0x100)
        return compareOptional(a.texts[kContentType], b.texts[kContentType], state);
    if (state & 0x40)
        return compareOptional(a.texts[kComment], b.texts[kComment], state);
    return 0;
}

QString summaryText(const fileinfoclass &doc, bool running)
{
    // The document must have both a link list and counters by now, as neither pointer is tested. A
    // slot missing from the counters is read as 0.
    const IntStoreW &c = *doc.links->counters;
    auto counter = [&c](int slot) { return uint32_t(slot) < c.getCount() ? c[slot] : 0; };
    const int32_t bad = counter(linkcounter::kBad), warning = counter(linkcounter::kWarning);
    const int32_t good = counter(linkcounter::kGood), unchecked = counter(linkcounter::kNotChecked);
    // The total is the list's length, not the sum of the four counts, so it can be higher when a
    // link has a status that recount() puts in no counter.
    const uint32_t total = doc.links->logicalLength();
    auto links = [](int count) { return pluralize(u"link", count).toQString(); };
    QString s = running ? u"[Still checking links...] "_qs : QString();
    s += QString::number(bad) + u" bad "_qs + links(bad) + u", "_qs;
    s += QString::number(warning) + u" warning "_qs + links(warning) + u", "_qs;
    s += QString::number(good) + u" good "_qs + links(good) + u", "_qs;
    s += QString::number(unchecked) + pluralize(u" link", unchecked).toQString() + u" not checked, "_qs;
    s += QString::number(total) + u" total "_qs + links(int(total)) + u"."_qs;
    return s;
}

// The first positive value decides, so the order of the tests ranks the icons. Icon 4 stands for
// no result handle and for no positive value.
int tabImage(fileinfoclass &doc)
{
    if (doc.resultHandle < 0)
        return 4;
    if (doc.getInteger(0x40) > 0)
        return 0;
    if (doc.getInteger(0x400) > 0)
        return 1;
    if (doc.getInteger(0x80) > 0)
        return 2;
    if (doc.getInteger(0x20) > 0)
        return 3;
    return 4;
}

} // namespace linklist

using namespace linklist;

LinkListModel::LinkListModel(QObject *parent) : QAbstractTableModel(parent) {}

// A valid parent is a cell, and cells of a table have no children, hence 0.
int LinkListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int LinkListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant LinkListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Row &r = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return r.texts[size_t(index.column())];
    // Only the Order column carries the status icon, and an icon number outside the loaded images
    // shows none.
    if (role == Qt::DecorationRole && index.column() == kOrder && r.image >= 0 && r.image < m_images.size())
        return m_images[r.image];
    return {};
}

QVariant LinkListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return QString::fromUtf16(kHeaders[section]);
}

// The reset makes attached views drop their selection and any indexes into the old rows.
void LinkListModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

EditorLinkStore_Loc *LinkListModel::occurrenceAt(int r) const
{
    if (r < 0 || size_t(r) >= m_rows.size() || !m_tag || !m_tag->links)
        return nullptr;
    EditorLinkStore_Loc *loc = m_rows[size_t(r)].occurrence;
    // The list may have changed since the rows were built, so the pointer is only searched for,
    // not followed, and null is returned when it is gone.
    return m_tag->links->indexOfPointer(loc) >= 0 ? loc : nullptr;
}

void LinkListModel::sortByState(int32_t state)
{
    // Sorts positions first and moves the rows afterwards, so each comparison still sees complete
    // rows.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Stability keeps equal rows in their previous order: sorting by link and then by type leaves
    // the links sorted within each type.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareRows(m_rows[size_t(a)], m_rows[size_t(b)], state) < 0; });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(std::move(m_rows[size_t(i)]));
    emit layoutAboutToBeChanged();
    m_rows = std::move(sorted);
    emit layoutChanged();
}
