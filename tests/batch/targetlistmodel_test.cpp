// The rows of the target list: their texts, icons and every sort order.
#include "batchfixture.h"

#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targeticons.h"
#include "batch/targets/targetlistmodel.h"

#include <QDir>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <algorithm>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;
using M = TargetListModel;

// Gives each test a real model registered as the wizard's view, so that addTarget, setIntValue and
// the list's own removals reach its rows without further calls. Texts are read through the model's
// data() in row order, as a view would do it. Targets belong to the list and rows to the model,
// and each side can go before the other.
class TargetListModelTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_locale = QLocale();
        // Captions sort by locale, so a fixed one keeps the expected orders the same on each
        // machine. The default is process-wide, which is why TearDown puts the old one back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_view = std::make_unique<M>();
        setWizardTargetListView(m_view.get());
    }
    void TearDown() override
    {
        // The list goes first, while the view its rows belong to still exists. A test may already
        // have dropped m_view; resetting it again does nothing.
        deleteWizardTargetList();
        m_view.reset();
        QLocale::setDefault(m_locale);
        BatchTest::TearDown();
    }

    BatchWizTargetClass *addRow(const char16_t *text, uint32_t kind)
    {
        const StrStoreW value(text);
        return addTarget(nullptr, &list(), &value, kind).target;
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < m_view->rowCount(); ++r)
            out << m_view->index(r, c).data().toString();
        return out;
    }
    QStringList fullTargets() const { return column(M::kColumnFullTarget); }
    // A second click on the same column reverses it. A failed ASSERT in this helper leaves only
    // the helper, so the calling test goes on.
    void click(int c) { ASSERT_EQ(sortTargetListView(m_view.get(), c, M::kSortClicked), 0); }

    QLocale m_locale;
    std::unique_ptr<M> m_view;
};

TEST_F(TargetListModelTest, RowsShowTheTargetsTexts)
{
    BatchWizTargetClass *file = addRow(u"C:\\site\\page.html", T::kMakeFile);
    addRow(u"https://example.com/docs/", T::kMakeUrl);
    // Each count has two digits and stops at 99, so 150 errors show as 99e and 3 bad links as 03b.
    // The URL target has no counts, and its text stays empty instead of showing zeros.
    file->errors = 150;
    file->warnings = 0;
    file->badLinks = 3;
    // The counts were written straight into the fields, which does not touch the row; the refresh
    // rebuilds the Results text from them.
    refreshTargetListView(&list(), m_view.get(), M::kRefreshResults);
    ASSERT_EQ(m_view->rowCount(), 2);
    EXPECT_EQ(m_view->columnCount(), 5);
    EXPECT_EQ(m_view->headerData(3, Qt::Horizontal).toString(), u"Results"_qs);
    EXPECT_EQ(column(M::kColumnTarget), (QStringList{u"https://example.com/docs/"_qs, u"page.html"_qs}));
    EXPECT_EQ(column(M::kColumnProc), (QStringList{u"Yes"_qs, u"Yes"_qs}));
    EXPECT_EQ(column(M::kColumnFlags), (QStringList{u"URL"_qs, u"File"_qs}));
    EXPECT_EQ(column(M::kColumnResults), (QStringList{u""_qs, u"99e,00w,03b,00m"_qs}));
    EXPECT_EQ(m_view->index(1, 0).data(M::kTargetRole).value<void *>(), static_cast<void *>(file));
}

TEST_F(TargetListModelTest, ChangingTheProcessFlagRewritesOnlyProc)
{
    BatchWizTargetClass *t = addRow(u"/srv/a.html", T::kMakeFile);
    // The spies are made after the row was added, so they count only the signals of the flag
    // change.
    QSignalSpy page(m_view.get(), &M::pageRequested);
    QSignalSpy changed(m_view.get(), &M::dataChanged);
    list().isUnchanged = true;
    // Passing the list lets the setter mark it as changed; only the process bit is cleared, and
    // the other flags are handed back as they were.
    t->setIntValue(&list(), int32_t(t->flags & ~T::kProcess), T::kIntFlags);
    EXPECT_EQ(column(M::kColumnProc), QStringList{u"No"_qs});
    EXPECT_FALSE(list().isUnchanged);
    EXPECT_EQ(page.count(), 0) << "the page stays as it is";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().column(), M::kColumnProc);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), M::kColumnProc);

    t->updateListItem(M::kRowFlags);
    EXPECT_EQ(page.count(), 1) << "other row changes show the target list page first";
}

// Each column clicked once, then again: the order of the Full Target texts.
TEST_F(TargetListModelTest, EverySortOrder)
{
    BatchWizTargetClass *b = addRow(u"/srv/b.html", T::kMakeFile);
    BatchWizTargetClass *bigB = addRow(u"/srv/x/B.html", T::kMakeFile);
    BatchWizTargetClass *a = addRow(u"/srv/a.html", T::kMakeFile);
    BatchWizTargetClass *dir = addRow(u"/srv/dir", T::kMakeFolder);
    BatchWizTargetClass *url = addRow(u"https://example.com/z.html", T::kMakeUrl);
    a->setIntValue(&list(), int32_t(a->flags & ~T::kProcess), T::kIntFlags);
    b->flags |= T::kNeverValidate;
    // The file B.html and the URL get no counts, so their Results texts stay empty and can show
    // that empty ones come last in both directions.
    a->errors = 0, a->warnings = 2;
    b->errors = 5, b->warnings = 0;
    dir->errors = 1, dir->warnings = 1;
    (void)bigB;
    (void)url;
    refreshTargetListView(&list(), m_view.get(), M::kRefreshAll);

    const QString A = u"/srv/a.html"_qs, B = u"/srv/b.html"_qs, BB = u"/srv/x/B.html"_qs, D = u"/srv/dir"_qs,
                  U = u"https://example.com/z.html"_qs;
    // The expected codes are 2 to the power of column + 1, with 1 added for ascending: column 3
    // gives 16 descending and 17 ascending. Proc and Results start descending on the first click,
    // the other columns ascending.
    struct Row {
        int column;
        int32_t code;
        QStringList order;
    } rows[] = {
        {0, 3, {U, D, A, B, BB}},  // kind, then captions by locale: a < b < B
        {0, 2, {BB, B, A, D, U}},
        {1, 4, {BB, B, D, U, A}},  // Proc descending first: "Yes" before "No"
        {1, 5, {A, BB, B, D, U}},
        {2, 9, {A, BB, B, D, U}},  // "File" < "File, Never Validate" < "Folder" < "URL"
        {2, 8, {U, D, B, A, BB}},
        {3, 16, {B, D, A, U, BB}}, // results descending, empty ones last
        {3, 17, {A, D, B, U, BB}}, // ascending, empty ones still last
        {4, 33, {U, D, A, B, BB}}, // the list's own order
        {4, 32, {BB, B, A, D, U}},
    };
    // The rows build on each other and cannot be reordered, because ties keep the order of the
    // previous sort. After code 2 the order is BB, B, A, D, U; Proc descending moves only A, the
    // one with No, to the end, and the four with Yes stay as they were: BB, B, D, U, A.
    for (const Row &r : rows) {
        // The rows are noted before the click, so that the stable sort below starts from the same
        // order as the model's and settles ties the same way.
        std::vector<TargetListRow *> before;
        for (int i = 0; i < m_view->count(); ++i)
            before.push_back(m_view->rowAt(i));
        click(r.column);
        EXPECT_EQ(m_view->sortCode(), r.code) << r.column;
        EXPECT_EQ(fullTargets(), r.order) << "code " << r.code;
        // The list view's compare function gives the model's order.
        std::stable_sort(before.begin(), before.end(),
                         [&](auto *x, auto *y) { return compareTargetListItems(*x, *y, r.code) < 0; });
        QStringList byFunction;
        for (TargetListRow *row : before)
            byFunction << row->texts[M::kColumnFullTarget];
        EXPECT_EQ(byFunction, r.order) << "code " << r.code;
    }
    EXPECT_EQ(prg->batch->sortCode, 32) << "the code is the wizard's option";
    EXPECT_EQ(sortTargetListView(m_view.get(), -1, M::kSortClicked), -1);
}

TEST_F(TargetListModelTest, SortingKeepsSelectedRowsSelected)
{
    addRow(u"/srv/a.html", T::kMakeFile);
    BatchWizTargetClass *b = addRow(u"/srv/b.html", T::kMakeFile);
    // Qt keeps a selection in persistent indexes, which the model has to move when it sorts. Here
    // b starts in row 1 and is in row 0 after the reversal; an index left behind would now point
    // to a.
    const QPersistentModelIndex selected(m_view->index(b->listEntry->listItem->position, 2));
    click(4); // same column: reverse
    EXPECT_EQ(selected.row(), 0);
    EXPECT_EQ(selected.column(), 2);
    EXPECT_EQ(selected.data(M::kTargetRole).value<void *>(), static_cast<void *>(b));
}

TEST_F(TargetListModelTest, RowsGoWithTheirTargets)
{
    addRow(u"/srv/a.html", T::kMakeFile);
    BatchWizTargetClass *b = addRow(u"/srv/b.html", T::kMakeFile);
    addRow(u"/srv/c.html", T::kMakeFile);
    list().removePointer(b);
    EXPECT_EQ(fullTargets(), (QStringList{u"/srv/a.html"_qs, u"/srv/c.html"_qs}));
    EXPECT_EQ(m_view->rowAt(1)->position, 1);

    clearTargetList(&list(), m_view.get());
    EXPECT_EQ(m_view->rowCount(), 0);
    EXPECT_EQ(list().inarray, 0u);

    // Targets outliving their view are deleted without touching it.
    BatchWizTargetClass *d = addRow(u"/srv/d.html", T::kMakeFile);
    ASSERT_TRUE(d->listEntry->listItem);
    // The dying view has to clear the listItem pointer of each target still in the list; otherwise
    // the update and the clearing below would use a deleted row.
    m_view.reset();
    EXPECT_EQ(d->listEntry->listItem, nullptr);
    d->updateListItem(M::kRowRewrite);
    clearTargetList(&list(), nullptr);
}

TEST_F(TargetListModelTest, RefreshMakesMissingRowsAndDetachDropsThem)
{
    addRow(u"/srv/b.html", T::kMakeFile | kAddNoRow);
    addRow(u"/srv/a.html", T::kMakeFile | kAddNoRow);
    EXPECT_EQ(m_view->rowCount(), 0);
    QSignalSpy reset(m_view.get(), &M::modelReset);
    refreshTargetListView(&list(), m_view.get(), M::kRefreshAll);
    EXPECT_EQ(reset.count(), 1) << "many rows are announced once";
    EXPECT_EQ(fullTargets(), (QStringList{u"/srv/a.html"_qs, u"/srv/b.html"_qs}));
    detachTargetListItems(&list());
    EXPECT_EQ(m_view->rowCount(), 0);
    EXPECT_EQ(list().items[0]->listEntry->listItem, nullptr);
    EXPECT_EQ(list().inarray, 2u);
}

TEST_F(TargetListModelTest, IconsComeFromTheTypeOfTheTarget)
{
    QDir().mkpath(tempPath(u"folder"_qs));
    const QString page = writeFile(u"page.css"_qs, "p{}");
    // A URL is judged by its path alone, so the query after style.css does not matter and a bare
    // host counts as a page. A file that does not exist gets no icon, even when its extension is
    // known.
    struct Row {
        QString text;
        uint32_t kind;
        QString type; // empty: no icon
    } rows[] = {
        {u"https://example.com/"_qs, T::kMakeUrl, u"text/html"_qs},
        {u"https://example.com/style.css?v=2"_qs, T::kMakeUrl, u"text/css"_qs},
        {page, T::kMakeFile, u"text/css"_qs},
        {tempPath(u"folder"_qs), T::kMakeFolder, u"inode/directory"_qs},
        {tempPath(u"gone.html"_qs), T::kMakeFile, QString()},
        {u"C:\\site\\page.html"_qs, T::kMakeFile, QString()},
    };
    for (const Row &r : rows) {
        const StrStoreW text(r.text);
        auto t = BatchWizTargetClass::createFromText(nullptr, &text, nullptr, r.kind);
        const int index = t->getInfo(T::kInfoIcon);
        // For a target without an icon the index is negative, and mimeType() has to answer that
        // with an empty text.
        EXPECT_EQ(TargetIconList::instance().mimeType(index), r.type) << r.text.toStdString();
        EXPECT_EQ(index < 0, r.type.isEmpty()) << r.text.toStdString();
    }
}

} // namespace
} // namespace qxtest
