// The shell panes on real widgets: the tree and list are made only when
// their panel is first shown, the list follows the tree's folder and the
// filter box, the stored folder, filter and columns come back after a
// restart, and a double click opens a file in the editor. A pane opens wide
// enough to use and, closed, gives the keys back to the editor.
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/shell/shellpanes.h"
#include "mainwindow/views/layoutstore.h"
#include "mainwindow/views/viewflags.h"
#include "support/intstorew.h"
#include "support/strstoreexw.h"
#include "formfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>

#include <functional>

using namespace viewflags;

namespace {

// Fake clock reading, shared by the tests of this fixture and not set back between them. The tick
// source installed in SetUp adds 5000 at each call, so the readings run 5000, 10000, 15000 and so
// on, however fast the test itself runs.
uint64_t tick = 0;

// Fixture over the real main form. SetUp prepares the folder "site" and the flags but builds no
// form: a test first puts its stored values into prg->ifc and then calls build(), because the form
// takes its settings from there.
class ShellPanesTest : public qxtest::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Coloured status texts never hold the item against the plain ones.
        setTickSourceForTests([] { return tick += 5000; });
        useDefaultSchemes();
        m_folder = tempPath(u"site"_qs);
        QDir().mkpath(m_folder + u"/sub"_qs);
        // The names are picked for the filter entries: two for XML, one for HTML, one for text,
        // and README, which has no dot and so would be lost if "All Files" were handled as the
        // literal pattern *.*.
        for (const char *name : {"a.xml", "b.xsd", "c.html", "d.txt", "README"})
            writeFile(u"site/"_qs + QString::fromLatin1(name), "<x/>\n");
        // Both panels start hidden whatever the defaults say, so the test decides when a pane is
        // first made.
        prg->ifc->flags4 &= ~(kShell1 | kShell2);
    }
    void TearDown() override
    {
        // A null source ends the stepped clock, so it does not carry over into tests of other
        // fixtures in the same process.
        setTickSourceForTests(nullptr);
        FormTest::TearDown();
    }
    void build()
    {
        ASSERT_TRUE(buildForm());
        // One idle pass by hand: panes that the stored flags show are made in the first idle
        // stage, not while the form is being built.
        form->idlePass();
    }
    ShellPanes::Pane &pane(int n) { return form->shellPanes().pane(n); }
    // Looks the panel up by object name anywhere below the form. An n other than 1 means Shell 2.
    QDockWidget *dock(int n) const
    {
        return form->findChild<QDockWidget *>(n == 1 ? u"Shell1DockablePanelSPX"_qs : u"Shell2DockablePanelSPX"_qs);
    }
    // Triggers the view command, which toggles. A second call with the same n hides the panel
    // again, and the tests use it for both directions.
    void show(int n)
    {
        form->commands().action(n == 1 ? cmd::ViewShell1 : cmd::ViewShell2)->trigger();
        QCoreApplication::processEvents();
    }
    // The file names the list shows, once the model has read the folder.
    QStringList listed(int n)
    {
        ShellPanes::Pane &p = pane(n);
        QStringList names;
        const QModelIndex root = p.list->rootIndex();
        // QFileSystemModel reads a folder in the background, so the rows arrive after the view was
        // pointed at it. The wait ends at the first row; a folder with nothing to show fails here
        // after 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.listModel->rowCount(root) > 0; }, 5000));
        // Further rows may come in later batches, and a changed name filter is applied with a
        // delay too, so the model gets a moment to settle before the rows are counted.
        QTest::qWait(50);
        for (int r = 0; r < p.listModel->rowCount(root); ++r) {
            const QModelIndex i = p.listModel->index(r, 0, root);
            // Subfolders such as sub are rows of the same model and are left out of the names.
            if (!p.listModel->isDir(i))
                names << p.listModel->fileName(i);
        }
        // Sorted here so the result does not depend on the sort column of the view. The sort is
        // case sensitive, which puts README before a.xml.
        names.sort();
        return names;
    }
    void chooseFilter(int n, const QString &text)
    {
        QComboBox *box = pane(n).filterBox;
        const int index = box->findText(text);
        // findText gives -1 for a text the box does not hold; the assertion leaves the helper
        // before that index can reach the box or the handler.
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Setting the index in code does not emit activated(), the signal of a user's choice, so
        // the handler is called here with the same index.
        form->shellPanes().filterChanged(n, index);
    }
    QString m_folder;
};

TEST_F(ShellPanesTest, MadeOnlyWhenTheirPanelIsFirstShown)
{
    build();
    // The idle pass in build() has already run with both bits clear, so a pane made regardless of
    // its flag would show up here.
    EXPECT_EQ(pane(1).tree, nullptr);
    EXPECT_EQ(pane(2).tree, nullptr);
    EXPECT_EQ(form->shellPanes().getShellTree(1), nullptr);
    show(2);
    EXPECT_FALSE(dock(2)->isHidden());
    EXPECT_TRUE(prg->ifc->flags4 & kShell2);
    ASSERT_NE(pane(2).tree, nullptr);
    EXPECT_NE(pane(2).list, nullptr);
    EXPECT_EQ(pane(1).tree, nullptr) << "showing Shell 2 makes only its own objects";
    EXPECT_EQ(form->shellPanes().getShellTree(2), nullptr) << "only Shell 1's tree is handed out";
    EXPECT_EQ(status(), u"Done creating shell objects for 'Shell 2' window..."_qs);
    // Hidden again, the views stay; the bit follows.
    show(2);
    EXPECT_TRUE(dock(2)->isHidden());
    EXPECT_FALSE(prg->ifc->flags4 & kShell2);
    EXPECT_NE(pane(2).tree, nullptr);
}

// The tree opens at the current document's folder, not at the file
// system's root, whatever a fresh profile or an earlier run stored; then it
// follows the documents.
TEST_F(ShellPanesTest, OpensAtTheCurrentDocumentsFolderAndFollowsTheDocuments)
{
    // The word "fresh" is a marker that leaves selectedFolder as the new program has it. The other
    // three are written into it: nothing, a folder that does not exist and the root. In all four
    // rounds the folder of the open document has to win.
    for (const QString &stored : {u"fresh"_qs, QString(), m_folder + u"/gone"_qs, QDir::rootPath()}) {
        newProgram();
        // newProgram() brings new interface values, so the bits that SetUp cleared have to be
        // cleared again.
        prg->ifc->flags4 &= ~(kShell1 | kShell2);
        if (stored != u"fresh"_qs)
            prg->ifc->selectedFolder.setQString(stored);
        build();
        // The document is opened before the panel is shown, because the tree takes its folder from
        // the document that is current when the pane is made.
        ASSERT_TRUE(openText(u"site/sub/page.html"_qs, "<p>x</p>\n"));
        show(1);
        ASSERT_NE(form->shellPanes().getShellTree(1), nullptr);
        EXPECT_EQ(form->shellPanes().selectedFolder(1), m_folder + u"/sub"_qs) << "stored " << stored.toStdString();
    }
    // Goes on with the form of the last round, where page.html is current and Shell 1 is shown.
    fileinfoclass *inSub = form->getCurrentFileInfo();
    ASSERT_TRUE(openText(u"site/other.html"_qs, "<p>y</p>\n"));
    EXPECT_EQ(form->shellPanes().selectedFolder(1), m_folder);
    form->selectTab(nullptr, inSub, 0);
    EXPECT_EQ(form->shellPanes().selectedFolder(1), m_folder + u"/sub"_qs);
}

// The tree shows the folder it opens at, however deep, once its panel is
// shown and the folders on the way are read: not the top of the file system.
TEST_F(ShellPanesTest, TheTreeShowsTheFolderItOpensAt)
{
    // Ten folders below site, so the row can come into being only after a chain of folders has
    // been read, and a scroll done too early would leave the tree somewhere else.
    const QString deep = m_folder + u"/one/two/three/four/five/six/seven/eight/nine/ten"_qs;
    ASSERT_TRUE(QDir().mkpath(deep));
    prg->ifc->selectedFolder.setQString(deep);
    build();
    show(1);
    QTreeView *tree = pane(1).tree;
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(form->shellPanes().selectedFolder(1), deep);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // visualRect is empty while the index has no row on screen, so a height above 0 means
            // the parents are expanded. The other two tests ask that the row lies wholly in sight:
            // in a viewport 300 pixels high a row from 280 to 299 passes, one from 290 to 309 does
            // not.
            const QRect row = tree->visualRect(tree->currentIndex());
            return row.height() > 0 && row.top() >= 0 && row.bottom() < tree->viewport()->height();
        },
        10000))
        << "row at " << tree->visualRect(tree->currentIndex()).y() << " of " << tree->viewport()->height();
}

TEST_F(ShellPanesTest, ListFollowsTheTreeAndTheFilter)
{
    prg->ifc->selectedFolder.setQString(m_folder);
    build();
    show(1);
    ShellPanes &shells = form->shellPanes();
    ASSERT_NE(shells.getShellTree(1), nullptr);
    EXPECT_EQ(shells.selectedFolder(1), m_folder);
    EXPECT_EQ(listed(1), (QStringList{u"README"_qs, u"a.xml"_qs, u"b.xsd"_qs, u"c.html"_qs, u"d.txt"_qs}));

    chooseFilter(1, u"XML Files (*.xml,*.xsd)"_qs);
    EXPECT_EQ(pane(1).listModel->nameFilters(), (QStringList{u"*.xml"_qs, u"*.xsd"_qs}));
    // The stored value is the position of the entry in the box, not its text, so the order of the
    // entries matters to values kept from an earlier run.
    EXPECT_EQ(prg->ifc->shellListFileFilter, pane(1).filterBox->currentIndex());
    // "All Files" shows the names without a dot too.
    chooseFilter(1, u"All Files (*)"_qs);
    EXPECT_TRUE(listed(1).contains(u"README"_qs)) << listed(1).join(u' ').toStdString();
    chooseFilter(1, u"HTML Files (*.htm;*.html;*.xht;*.?html;*.shtm;*.tpl)"_qs);
    // This entry parts its patterns with semicolons, the XML entry above with commas; both have to
    // be split into single name filters.
    EXPECT_TRUE(pane(1).listModel->nameFilters().contains(u"*.html"_qs));
    const int stored = prg->ifc->shellListFileFilter;

    // An entry whose patterns are not closed changes nothing.
    pane(1).filterBox->addItem(u"Broken Files (*.brk"_qs);
    // The box stays on the HTML entry and the handler is given the index of the broken one
    // directly. Neither the name filters nor the stored index may move, so the patterns have to be
    // read successfully before either is written.
    shells.filterChanged(1, pane(1).filterBox->count() - 1);
    EXPECT_TRUE(pane(1).listModel->nameFilters().contains(u"*.html"_qs));
    EXPECT_EQ(prg->ifc->shellListFileFilter, stored);

    // Another folder in the tree: the list and the status bar follow.
    shells.selectFolder(1, m_folder + u"/sub"_qs);
    EXPECT_EQ(pane(1).listModel->filePath(pane(1).list->rootIndex()), m_folder + u"/sub"_qs);
    EXPECT_EQ(status(), m_folder + u"/sub"_qs);
}

TEST_F(ShellPanesTest, FilterPatternsOfEntries)
{
    // The patterns are compared only where taken is true. The third row shows that blanks just
    // inside the brackets are cut while the separator stays: "( *.css;*.htm )" gives
    // "*.css;*.htm".
    const struct {
        const char16_t *entry;
        bool taken;
        const char16_t *patterns;
    } rows[] = {
        {u"XML Files (*.xml,*.xsd)", true, u"*.xml,*.xsd"},
        {u"All Files (*.*)", true, u"*.*"},
        {u"Web Files ( *.css;*.htm )", true, u"*.css;*.htm"},
        {u"Broken (*.brk", false, u""},
        {u"No patterns", false, u""},
    };
    for (const auto &row : rows) {
        QString patterns;
        EXPECT_EQ(ShellPanes::filterPatterns(QString::fromUtf16(row.entry), &patterns), row.taken)
            << QString::fromUtf16(row.entry).toStdString();
        if (row.taken) {
            EXPECT_EQ(patterns, QString::fromUtf16(row.patterns));
        }
    }
}

TEST_F(ShellPanesTest, SettingsComeBackAfterARestart)
{
    prg->ifc->selectedFolder2.setQString(m_folder);
    prg->ifc->flags4 |= kShell2;
    build();
    ShellPanes::Pane &p = pane(2);
    ASSERT_NE(p.tree, nullptr) << "the first idle stage makes the panes the layout shows";
    chooseFilter(2, u"Text Files (*.txt)"_qs);
    form->shellPanes().selectFolder(2, m_folder + u"/sub"_qs);
    p.list->setColumnWidth(1, 77);
    p.list->sortByColumn(2, Qt::DescendingOrder);
    const int filter = prg->ifc->shellListFileFilter2;
    // Storing the window places also writes the columns of the list into the interface values, so
    // this call has to come before they are read below.
    form->storeWindowPlaces();
    IntStoreW numbers;
    // The list opens with the sort: the column counted from 1, negative when descending, so column
    // 2 gives -(2 + 1) = -3 and 0 stays free for "no sort stored". The widths begin at index 3,
    // which puts column 1 at 3 + 1 = 4.
    ASSERT_GT(prg->ifc->shellList2ColumnWidths.parseIntList(&numbers), 4);
    EXPECT_EQ(numbers[0], -3) << "third column, descending";
    EXPECT_EQ(numbers[4], 77);

    // The next window over the same interface values.
    const StrStoreExW columns(prg->ifc->shellList2ColumnWidths);
    const StrStoreW folder(prg->ifc->selectedFolder2);
    // The form goes first, as it works on the program that the next line replaces.
    form.reset();
    newProgram();
    prg->ifc->flags4 |= kShell2;
    prg->ifc->flags4 &= ~kShell1;
    prg->ifc->shellList2ColumnWidths = columns;
    prg->ifc->selectedFolder2 = folder;
    prg->ifc->shellListFileFilter2 = filter;
    build();
    ShellPanes::Pane &again = pane(2);
    ASSERT_NE(again.tree, nullptr);
    // The folder chosen in the tree has to come back, not the m_folder that was stored before the
    // first build.
    EXPECT_EQ(form->shellPanes().selectedFolder(2), m_folder + u"/sub"_qs);
    EXPECT_EQ(again.filterBox->currentText(), u"Text Files (*.txt)"_qs);
    EXPECT_EQ(again.listModel->nameFilters(), QStringList{u"*.txt"_qs});
    EXPECT_EQ(again.list->columnWidth(1), 77);
    EXPECT_EQ(again.list->header()->sortIndicatorSection(), 2);
    EXPECT_EQ(again.list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(ShellPanesTest, StoredColumnsOutsideTheirBoundsAreIgnored)
{
    build();
    show(1);
    QTreeView *list = pane(1).list;
    // A width and a sort set by hand beforehand make it visible that a refused value leaves the
    // old one in place.
    list->setColumnWidth(1, 90);
    list->sortByColumn(0, Qt::AscendingOrder);
    IntStoreW values;
    // Growing the length by one with v as the fill value appends v. The row is laid out as it is
    // stored: the sort, two more numbers, then the widths of columns 0 to 3. A refused width must
    // not stop the ones after it, so 60 still reaches column 3.
    for (int v : {0, -1, -1, 120, 3, 2000, 60})
        values.setLength(int(values.getCount()) + 1, v);
    StrStoreExW numbers;
    numbers.setFromIntList(values);
    ShellPanes::loadShellListColumns(list, numbers);
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 90) << "3 is too narrow";
    EXPECT_NE(list->columnWidth(2), 2000) << "2000 is too wide";
    EXPECT_EQ(list->columnWidth(3), 60);
    EXPECT_EQ(list->header()->sortIndicatorSection(), 0) << "a sort column of 0 leaves the sort";
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(ShellPanesTest, DoubleClickOpensTheFileAndEntersAFolder)
{
    prg->ifc->selectedFolder.setQString(m_folder);
    build();
    show(1);
    ShellPanes::Pane &p = pane(1);
    // listed() also serves as the wait until the folder has been read, before indexes are looked
    // up by path.
    ASSERT_FALSE(listed(1).isEmpty());
    const QModelIndex file = p.listModel->index(m_folder + u"/c.html"_qs);
    ASSERT_TRUE(file.isValid());
    p.list->setCurrentIndex(file);
    // The signal is emitted directly, so the test needs no mouse event and no position of the row
    // on screen.
    emit p.list->doubleClicked(file);
    fileinfoclass *doc = form->getCurrentFileInfo();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->path.toQString(), m_folder + u"/c.html"_qs);

    const QModelIndex sub = p.listModel->index(m_folder + u"/sub"_qs);
    p.list->setCurrentIndex(sub);
    emit p.list->doubleClicked(sub);
    EXPECT_EQ(form->shellPanes().selectedFolder(1), m_folder + u"/sub"_qs);
}

TEST_F(ShellPanesTest, NewFolderOnlyInTheFocusedList)
{
    prg->ifc->selectedFolder.setQString(m_folder);
    build();
    show(1);
    // Counted without the dot entries, so the count is 1 here, for sub.
    const int before = int(QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    trigger(cmd::ShellListNewFolder);
    EXPECT_EQ(int(QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()), before)
        << "the focus is in neither list";
    form->show();
    form->activateWindow();
    pane(1).list->setFocus();
    // Where the platform does not activate windows the second half cannot be judged, so the test
    // is skipped there; the first half has been checked by then.
    if (!QTest::qWaitFor([&] { return pane(1).list->hasFocus(); }, 2000))
        GTEST_SKIP() << "the platform gives no focus";
    trigger(cmd::ShellListNewFolder);
    EXPECT_TRUE(QFileInfo(m_folder + u"/New Folder"_qs).isDir());
}

// The text of the filter box's current entry fits the box.
bool filterShownWhole(QComboBox *box)
{
    // The option is filled by hand because the box's own initStyleOption is protected. The style
    // then gives the edit field without frame and arrow, which is the room the text really has.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // With no entry chosen the box shows its placeholder, so that text is measured instead. An
    // empty text counts as not shown, which keeps a box that is not filled yet from ending the
    // wait early.
    const QString text = box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
    return !text.isEmpty() && field.width() >= box->fontMetrics().horizontalAdvance(text);
}

// A pane never shown in a run still has its place in the layout the exit
// saves; shown in a later run it opens wide enough for its names and filter.
TEST_F(ShellPanesTest, APaneFirstShownAfterARestartOpensWideEnoughToUse)
{
    // Both starts use the same window size, so a narrow pane can only come from the saved layout
    // or from how the pane is opened.
    const auto startWindow = [this] {
        prg->ifc->mainFormWidth = 1240;
        prg->ifc->mainFormHeight = 984;
        build();
        form->show();
        return QTest::qWaitForWindowExposed(form.get(), 20000);
    };
    ASSERT_TRUE(startWindow());
    // Saved while Shell 1 has not been made, so the second start restores a place that no visible
    // pane ever gave a width.
    ASSERT_TRUE(LayoutStore(*form).saveToolbarPositions(0));
    form.reset();
    newProgram();
    prg->ifc->flags4 &= ~(kShell1 | kShell2);
    ASSERT_TRUE(startWindow());
    show(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane(1).tree != nullptr; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterShownWhole(pane(1).filterBox); }, 5000))
        << "a pane " << dock(1)->width() << " pixels wide";
    EXPECT_GT(pane(1).list->columnWidth(0), pane(1).list->fontMetrics().horizontalAdvance(u"README"_qs));
}

// Closed while the keys were in it, the pane hands them back to the editor.
TEST_F(ShellPanesTest, ClosingThePaneGivesTheKeysBackToTheEditor)
{
    prg->ifc->selectedFolder.setQString(m_folder);
    build();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    // The command toggles the shown panel to hidden, while close() on the dock goes round the
    // command. Both ways have to clear the flag bit and move the focus.
    struct Way {
        const char *name;
        std::function<void()> close;
    } ways[] = {
        {"Alt+F9", [this] { show(1); }},
        {"its own close button", [this] { dock(1)->close(); }},
    };
    for (const Way &way : ways) {
        show(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane(1).list != nullptr; }, 20000));
        // The list has to hold the focus before the panel closes; if the editor had it already,
        // the last check would prove nothing.
        pane(1).list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane(1).list->hasFocus(); }, 5000)) << way.name;
        way.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock(1)->isHidden() && !(prg->ifc->flags4 & kShell1); }, 5000))
            << way.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->currentEditView()->hasFocus(); }, 5000))
            << way.name << ": the keys are with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

} // namespace
