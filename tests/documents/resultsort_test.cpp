// Sorting of the results lists: the state words a header click makes, the
// order of each list under every key in both directions with its
// tie-breakers, and the list model that keeps selections on their rows.
#include "documents/results/resultlistmodel.h"
#include "documents/results/resultsort.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <gtest/gtest.h>

using namespace resultsort;

namespace {

// Fills the columns from the left; columns without a text stay empty. The caller must not pass
// more texts than a row has columns.
ResultRow row(std::initializer_list<const char *> texts, int tag = 0)
{
    ResultRow r;
    size_t i = 0;
    for (const char *t : texts)
        r.texts[i++] = QString::fromUtf8(t);
    r.image = tag; // the test's own marker of the row
    return r;
}

// The markers of the rows in sorted order.
std::vector<int> order(ListKind kind, const std::vector<ResultRow> &rows, int32_t state)
{
    // sortedOrder gives indexes into the unsorted rows, so each index is translated to its row's
    // marker, which makes the expected lists readable without counting positions.
    std::vector<int> out;
    for (int i : sortedOrder(kind, rows, state))
        out.push_back(rows[size_t(i)].image);
    return out;
}

// One header click: the sort state before it, the column clicked in the given table, and the state
// that must come out.
struct ClickRow {
    const char *name;
    std::span<const ColumnKey> columns;
    int32_t state;
    int column;
    int32_t expected;
};

} // namespace

TEST(ResultSortTest, HeaderClicksGiveTheDocumentedStates)
{
    // A state is a key bit plus bit 0 for ascending. Clicking Line while another key is active
    // gives 0x8 | 1 = 9, and clicking Type while it is active (3 = 0x2 | 1) just clears bit 0,
    // giving 2. Columns such as Used and Percent start without bit 0, so their largest values come
    // first: 32, then 33 on the next click.
    const ClickRow rows[] = {
        {"message first click on Line", kMessageColumns, 7, 1, 9},
        {"message second click on Type reverses", kMessageColumns, 3, 0, 2},
        {"tag count Used starts descending", kTagCountColumns, 3, 1, 32},
        {"tag count Used again ascends", kTagCountColumns, 32, 1, 33},
        {"tag count Percent starts descending", kTagCountColumns, 3, 4, 16},
        {"opened Results starts descending", kOpenedColumns, 3, 2, 16},
        {"opened Full Name", kOpenedColumns, 16, 3, 9},
        {"opened Name again descends", kOpenedColumns, 3, 0, 2},
        {"column outside the table keeps the state", kTagCountColumns, 33, 9, 33},
    };
    for (const ClickRow &r : rows)
        EXPECT_EQ(nextSortState(r.columns, r.state, r.column), r.expected) << r.name;
    // Every click on a message list turns sorting on.
    EXPECT_EQ(nextMessageSortState(0, 2), 17 | kSortingOn);
    // The reversal must work with the sorting bit in the state as well: it is set aside when the
    // keys are compared and put back in the result.
    EXPECT_EQ(nextMessageSortState(17 | kSortingOn, 2), 16 | kSortingOn);
}

TEST(ResultSortTest, MessageListsSortByEveryColumnWithTheirTieBreakers)
{
    // Text comparison depends on the default locale, so it is fixed here to keep the expected
    // orders the same on every machine.
    QLocale::setDefault(QLocale::c());
    const std::vector<ResultRow> rows = {
        row({"Warning", "12", "beta"}, 1),   row({"Error", "3", "Alpha"}, 2), row({"Comment", "", "alpha"}, 3),
        row({"error", "40", "gamma"}, 4),    row({"Note", "7", "beta"}, 5),   row({"Message", "3", "beta"}, 6),
    };
    struct Case {
        const char *name;
        int32_t state;
        std::vector<int> expected;
    } cases[] = {
        // Equal types keep their order; an unknown type weighs -1.
        {"type ascending", 0x2 | 1, {5, 2, 4, 1, 6, 3}},
        {"type descending", 0x2, {3, 6, 1, 2, 4, 5}},
        // Without a line a message comes after every line ascending.
        {"line ascending", 0x8 | 1, {2, 6, 5, 1, 4, 3}},
        {"line descending", 0x8, {3, 4, 1, 5, 2, 6}},
        // Equal texts (ignoring case) are ordered by line, same direction.
        {"message ascending", 0x10 | 1, {2, 3, 6, 5, 1, 4}},
        {"message descending", 0x10, {4, 1, 5, 6, 3, 2}},
        {"no key keeps the engine's order", kSortingOn, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(order(ListKind::Messages, rows, c.state), c.expected) << c.name;
        // The pairwise compare agrees with the keyed sort.
        const std::vector<int> sorted = sortedOrder(ListKind::Messages, rows, c.state);
        // Checking neighbours is enough: if no row compares greater than its follower, the
        // pairwise compare accepts the whole order. Equal rows give 0, hence the less-or-equal.
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_LE(compareMessageRows(rows[size_t(sorted[i - 1])], rows[size_t(sorted[i])], c.state), 0) << c.name;
    }
}

TEST(ResultSortTest, MessageTextsSortIgnoringCaseInEveryLocale)
{
    const std::vector<ResultRow> rows = {
        row({"Error", "1", "c"}, 1), row({"Error", "2", "B"}, 2), row({"Error", "3", "a"}, 3), row({"Error", "4", "A"}, 4),
    };
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        // The default locale is shared by the whole process, so it is set back to C after the loop
        // for the tests that run later.
        QLocale::setDefault(locale);
        const std::string name = locale.name().toStdString();
        EXPECT_EQ(order(ListKind::Messages, rows, 0x10 | 1), (std::vector<int>{3, 4, 2, 1})) << name;
        EXPECT_EQ(order(ListKind::Messages, rows, 0x10), (std::vector<int>{1, 2, 4, 3})) << name;
        EXPECT_LT(compareText(u"a"_qs, u"B"_qs, true), 0) << name;
        // Equality must be exactly 0, since any other answer would keep the tie-breaker by line
        // from being reached.
        EXPECT_EQ(compareText(u"a"_qs, u"A"_qs, true), 0) << name;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ResultSortTest, TagCountsAndOpenDocuments)
{
    // Rows 1 and 4 both have 4 in the second column, which gives the tie that the Used sort must
    // leave in place: 9, 4, 4, 2 is 2, 1, 4, 3.
    const std::vector<ResultRow> tags = {
        row({"p", "4", "3", "2", "66.67"}, 1), row({"br", "9", "0", "0", "-"}, 2),
        row({"a", "2", "2", "0", "0.00"}, 3),  row({"div", "4", "2", "2", "100.00"}, 4),
    };
    EXPECT_EQ(order(ListKind::TagCount, tags, 0x2 | 1), (std::vector<int>{3, 2, 4, 1}));
    EXPECT_EQ(order(ListKind::TagCount, tags, 0x20), (std::vector<int>{2, 1, 4, 3})) << "Used, descending, stable";
    // Percents compare as numbers, so 100.00 comes after 66.67, although as text "1" would sort
    // before "6".
    EXPECT_EQ(order(ListKind::TagCount, tags, 0x10 | 1), (std::vector<int>{2, 3, 1, 4}))
        << "\"-\" sorts below 0.00";

    const std::vector<ResultRow> docs = {
        row({"b.html", "HTML", "99e,00w", "/b.html"}, 1), row({"a.html", "HTML", "", "/a.html"}, 2),
        row({"c.css", "CSS", "120e,00w", "/c.css"}, 3),  row({"d.html", "HTML", "03e,12w", "/d.html"}, 4),
    };
    // Results compare as text: "03e,12w", then "120e,00w", then "99e,00w". The empty result
    // follows them here and also when descending, so it is not simply the smallest or largest
    // value.
    EXPECT_EQ(order(ListKind::OpenedDocuments, docs, 0x10 | 1), (std::vector<int>{4, 3, 1, 2}));
    EXPECT_EQ(order(ListKind::OpenedDocuments, docs, 0x10), (std::vector<int>{1, 3, 4, 2}))
        << "documents without a result come last in both directions";
    // Parsers compare by name, CSS before HTML. The three HTML rows stay in arrival order 1, 2, 4,
    // not in order of their file names.
    EXPECT_EQ(order(ListKind::OpenedDocuments, docs, 0x4 | 1), (std::vector<int>{3, 1, 2, 4}));
}

TEST(ResultSortTest, ModelSortKeepsTheSelectionOnItsRow)
{
    ResultListModel model(ListKind::Messages, {u"Type"_qs, u"Line"_qs, u"Message"_qs});
    model.setRows({row({"Warning", "2", "w"}, 1), row({"Error", "9", "e"}, 2), row({"Comment", "1", "c"}, 3)});
    QItemSelectionModel selection(&model);
    // The selection model holds persistent indexes, so the model must move those along when it
    // reorders its rows. Without that, row 0 would stay selected and the selection would jump to
    // the error.
    selection.select(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Ascending by type gives Error, Warning, Comment, so the warning goes from row 0 to row 1.
    model.sortByState(0x2 | 1 | kSortingOn);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), u"Error"_qs);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().first().row(), 1) << "the warning moved to row 1 and stays selected";
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), u"Message"_qs);
}

TEST(ResultSortTest, ModelInsertInOrderMatchesAppendAndSort)
{
    // Ties ("a.html" twice, empty results) must land where a stable sort of
    // the appended row puts them; a renamed row puts the list out of order.
    const std::vector<ResultRow> arriving = {
        row({"c.html", "HTML", "", "/c"}, 1),        row({"a.html", "CSS", "01e,00w", "/a"}, 2),
        row({"b.html", "HTML", "", "/b"}, 3),        row({"a.html", "HTML", "00e,02w", "/a2"}, 4),
        row({"e.html", "Unknown", "09e,00w", "/e"}, 5), row({"d.html", "HTML", "", "/d"}, 6),
    };
    // One sort state with which the rows arrive one by one; each case starts with two empty
    // models.
    struct Case {
        const char *name;
        ListKind kind;
        int32_t state;
        int renameAfter; // rows inserted before the first row is renamed; -1 never
    } cases[] = {
        {"name ascending", ListKind::OpenedDocuments, 0x2 | 1, -1},
        {"name descending", ListKind::OpenedDocuments, 0x2, -1},
        {"parser", ListKind::OpenedDocuments, 0x4 | 1, -1},
        {"results descending", ListKind::OpenedDocuments, 0x10, -1},
        {"no key", ListKind::OpenedDocuments, 0, -1},
        {"renamed on the way", ListKind::OpenedDocuments, 0x2 | 1, 3},
        {"message list", ListKind::Messages, 0x10 | 1 | kSortingOn, -1},
    };
    // Reads the row markers from a model in their present order, so that two models can be
    // compared as plain number lists.
    const auto markers = [](const ResultListModel &m) {
        std::vector<int> out;
        for (const ResultRow &r : m.rows())
            out.push_back(r.image);
        return out;
    };
    for (const Case &c : cases) {
        ResultListModel inserted(c.kind, {u"Name"_qs, u"Parser"_qs, u"Results"_qs, u"Full Name"_qs});
        ResultListModel sorted(c.kind, {u"Name"_qs, u"Parser"_qs, u"Results"_qs, u"Full Name"_qs});
        // This model is sorted once, while empty. From then on the insertion alone has to keep its
        // order, whereas the other model is sorted again after each append.
        inserted.sortByState(c.state);
        for (int i = 0; i < int(arriving.size()); ++i) {
            // After three arrivals the name order is a, b, c. Renaming row 0 in both models gives
            // z, b, c, and the next insertion may not rely on the list being sorted, because the
            // full sort would also move z to the end.
            if (i == c.renameAfter) {
                for (ResultListModel *m : {&inserted, &sorted}) {
                    ResultRow renamed = m->row(0);
                    renamed.texts[0] = u"z.html"_qs;
                    m->setRow(0, renamed);
                }
            }
            inserted.insertRowInOrder(arriving[size_t(i)], c.state);
            sorted.appendRow(arriving[size_t(i)]);
            sorted.sortByState(c.state);
            // Comparing after each arrival shows the first step at which the two ways part, not
            // just a different final list.
            ASSERT_EQ(markers(inserted), markers(sorted)) << c.name << " after " << i + 1;
        }
    }
}
