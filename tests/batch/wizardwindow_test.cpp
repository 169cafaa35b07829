// The Batch Wizard window with real widgets: its pages, caption, status
// texts, tool line, the list view's commands and their enabling.
#include "batchfixture.h"

#include "batch/targets/targetlistmodel.h"
#include "batch/windows/tbatchwizardform.h"
#include "batch/windows/twizardpropertiesform.h"
#include "event_wait.h"
#include "modal_answer.h"
#include "core/batchwizclass.h"
#include "core/interfaceclass.h"
#include "documents/editor/editdocument.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <map>

namespace qxtest {
namespace {

using F = TBatchWizardForm;
using T = BatchWizTargetClass;

// Stands for the main window.
class FakeMainPort : public BatchWizardMainPort {
public:
    // The port hands out the address of its own member, so it has to outlive any wizard built on
    // it.
    QWidget *mainWindow() override { return &window; }
    void openFileInEditor(const QString &path) override { openedFiles.append(path); }
    // The text is copied at the time of the call, so the record stays readable even if the target
    // is deleted afterwards.
    void openUrlInEditor(BatchWizTargetClass *target) override { openedUrls.append(target->targetText.toQString()); }
    void showAbout(QObject *) override { ++abouts; }
    void toggleOfflineMode() override { offline = !offline; }
    bool offlineMode() const override { return offline; }

    QWidget window;
    QStringList openedFiles;
    QStringList openedUrls;
    int abouts = 0;
    bool offline = false;
};

// Builds a wizard on the fake port for each test. The helpers read the tab and status texts a user
// would see and set selections by view row, so the tests can drive the form's handlers directly.
class WizardWindowTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_form = std::make_unique<F>(&m_main);
        // The bit is or-ed in so that whatever the constructor set stays. A test that builds a
        // form of its own has to set it again, as the first-open test does.
        m_form->runState |= F::kNoAddTargetOffer;
    }
    void TearDown() override
    {
        // The form goes before the base fixture takes down its state, while the port it was given
        // is still alive as a member.
        m_form.reset();
        BatchTest::TearDown();
    }

    QString statusText() const { return m_form->SpTBXRightAlignSpacerItem1->text(); }
    QString tabText(QWidget *page) const
    {
        // A page that is not in the tab control gives index -1, for which Qt returns an empty
        // caption, so the comparison fails instead of crashing.
        return m_form->WizardPageControl->tabText(m_form->WizardPageControl->indexOf(page));
    }
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = m_form->TargetListView->selectionModel();
        // Clearing drops the current index as well as the selection, and the select calls below
        // set no new one. Code under test therefore finds selected rows but no current row. An
        // empty list of rows just clears.
        selection->clear();
        for (int row : rows)
            selection->select(m_form->TargetListItems->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Declared before the form, so that it is destroyed after it even if TearDown does not run to
    // its end.
    FakeMainPort m_main;
    std::unique_ptr<F> m_form;
};

TEST_F(WizardWindowTest, BuildsItsPagesAndPlainCaption)
{
    QTabWidget *pages = m_form->WizardPageControl;
    // Fatal on purpose: the loop below indexes the five captions by page number, and a sixth page
    // would read past the end of the list.
    ASSERT_EQ(pages->count(), 5);
    const QStringList captions = {u"Target List (0)"_qs, u"Target List Options"_qs, u"Exclusions"_qs,
                                  u"Advanced"_qs, u"Batch Progress"_qs};
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]) << i;
    EXPECT_EQ(pages->currentWidget(), m_form->TargetSheet);
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    // The global pointer has to refer to the window just built, not to one from an earlier test.
    EXPECT_EQ(BatchWizardForm, m_form.get());
    EXPECT_EQ(m_form->TargetListItems->columnCount(), 5);
    // Lower bounds only: a larger minimum size still passes.
    EXPECT_GE(m_form->minimumWidth(), 615);
    EXPECT_GE(m_form->minimumHeight(), 500);
    EXPECT_EQ(m_form->BatchProgressEditDocument->lineCount(), 2);
}

// The progress log is never edited: what it shows and trims stayed in an
// undo history that grew with every line of a long run.
TEST_F(WizardWindowTest, TheProgressLogKeepsNoUndoHistory)
{
    EditDocument *doc = m_form->BatchProgressEditDocument;
    for (int i = 0; i < 3; ++i)
        m_form->addProgressLine(1, u"Requested: \"http://127.0.0.1/\"."_qs, 0);
    // Read-only is lifted before the direct edits, so that a refused edit cannot be the reason why
    // the undo history is empty.
    doc->setReadOnly(false);
    // Replacing the whole text and appending a line are separate ways into the document, and
    // neither may leave an undo step.
    doc->setUtf8Text("reloaded\n");
    doc->appendLine(u"after the reload");
    EXPECT_FALSE(doc->canUndo());
}

// Each menu of the bar has an access key of its own. The target list's
// popup shows the File menu's items under its own caption "File" without
// taking the bar's "&File" item, and with it Alt+F.
TEST_F(WizardWindowTest, EachMenuOfTheBarKeepsItsAccessKey)
{
    std::map<QString, QString> keys; // key -> the bar's item
    for (QAction *item : m_form->BatchWizardMenuBar->actions()) {
        // Gives "Alt+F" for "&File" and an empty string for a caption without an ampersand. The
        // portable form keeps the key names independent of the language of the machine.
        const QString key = QKeySequence::mnemonic(item->text()).toString(QKeySequence::PortableText);
        EXPECT_FALSE(key.isEmpty()) << item->text().toStdString() << " has an access key";
        // emplace never overwrites, so on a clash the iterator still points at the first item with
        // that key and the message can name both.
        const auto [it, fresh] = keys.emplace(key, item->text());
        EXPECT_TRUE(fresh) << item->text().toStdString() << " and " << it->second.toStdString() << " share "
                           << key.toStdString();
    }
    // Indexing a map inserts a missing key with an empty value, so a lost Alt+F shows up as a
    // mismatch here.
    EXPECT_EQ(keys[u"Alt+F"_qs], u"&File"_qs);
    EXPECT_EQ(keys.size(), 5u);

    auto *file = m_form->BatchWizardMenuBar->findChild<QMenu *>(u"FileMenu"_qs);
    ASSERT_TRUE(file);
    QAction *popupFile = nullptr;
    for (QAction *item : m_form->WizardPopup->actions())
        if (item->text() == u"File"_qs)
            popupFile = item;
    ASSERT_TRUE(popupFile && popupFile->menu());
    // The signal is sent by hand, which runs what the submenu does on opening without putting a
    // menu on the screen.
    emit popupFile->menu()->aboutToShow();
    // The lists hold action pointers, so equality means that the popup shows the very same items
    // in the same order, not copies of them.
    EXPECT_EQ(popupFile->menu()->actions(), file->actions());
    // Checked after the submenu was opened, since that is the moment at which sharing the items
    // could have changed the bar's caption.
    EXPECT_EQ(file->menuAction()->text(), u"&File"_qs);
}

// The Flags and Results columns show their usual texts whole, and every
// header its caption.
TEST_F(WizardWindowTest, ColumnsShowFlagsAndHeadersWhole)
{
    const QString folder = tempPath(u"site"_qs);
    // The folder is really created on disk; the nested one added below exists only as a path in
    // the list.
    QDir().mkpath(folder);
    add(StrStoreW(folder).getString(), T::kMakeFolder | T::kMakeWithSubfolders);
    add(StrStoreW(folder + u"/sub"_qs).getString(), T::kMakeFolder);
    refreshTargetListView(&list(), m_form->TargetListItems, TargetListModel::kRefreshAll);
    QTreeView *view = m_form->TargetListView;
    QStringList flags;
    for (int row = 0; row < m_form->TargetListItems->rowCount(); ++row)
        flags << m_form->TargetListItems->index(row, TargetListModel::kColumnFlags).data().toString();
    // Looks for the text in any row, so the test does not depend on the order in which the view
    // sorts the two folders.
    EXPECT_TRUE(flags.contains(u"Folder + Subfolders"_qs)) << flags.join(u'|').toStdString();
    // QTreeView redeclares sizeHintForColumn as protected while the base class has it public, so
    // the call has to go through a base pointer.
    const QAbstractItemView *items = view;
    EXPECT_GE(view->columnWidth(TargetListModel::kColumnFlags), items->sizeHintForColumn(TargetListModel::kColumnFlags));
    for (int column = 0; column < TargetListModel::kColumnCount; ++column)
        EXPECT_GE(view->columnWidth(column), view->header()->sectionSizeHint(column)) << "column " << column;
}

// A first open, with the built-in place or none that can be read, is wide
// enough for the progress view to show a run's usual lines whole, or as wide
// as the screen lets it be; a size the user kept is opened as it was.
TEST_F(WizardWindowTest, AFirstOpenShowsProgressLinesWholeAndAKeptSizeStays)
{
    const QStringList lines = {
        u"The following is a repeat of the 12 important messages and errors that were generated:"_qs,
        u"Begin processing at 20:46:35 on Wednesday, 16 December 2026 with PYX Quillox Professional v17.0400. "
        u"Verbose messages are disabled."_qs,
    };
    struct Case {
        const char16_t *place;
        std::optional<QSize> kept; // none: a first open
    };
    // In the last two places the fifth and sixth numbers are the size expected back:
    // "1,4,30,30,640,520," has to open at 640 by 520. The first three have no size to keep.
    const Case cases[] = {
        {interfaceclass::kBatchWizardDefaultPlace, std::nullopt},
        {u"", std::nullopt},
        {u"not a place", std::nullopt},
        {u"1,4,30,30,640,520,", QSize(640, 520)},
        {u"1,6,30,30,650,600,0,96,", QSize(650, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.place).toStdString());
        // The old window is gone before the place is set, so nothing it does while closing can
        // overwrite the value under test. The new one is built afterwards, as its size is checked
        // straight after construction.
        m_form.reset();
        m_program->ifc->batchWizardFormPosition.setString(c.place);
        m_form = std::make_unique<F>(&m_main);
        m_form->runState |= F::kNoAddTargetOffer;
        if (c.kept) {
            EXPECT_EQ(m_form->size(), *c.kept);
            continue;
        }
        QsciScintilla *view = m_form->LMDBatchProgressEdit;
        EditDocument *doc = m_form->BatchProgressEditDocument;
        doc->setReadOnly(false);
        for (const QString &line : lines)
            doc->appendLine(line);
        m_form->showPage(F::kPageProgress);
        // The viewport has its real width only once the page is shown and laid out, so measuring
        // earlier would compare against a meaningless number.
        ASSERT_TRUE(waitUntil([&] { return view->isVisible() && view->viewport()->width() > 0; }));
        const QRect area = m_form->screen()->availableGeometry();
        const QRect frame = m_form->frameGeometry();
        EXPECT_LE(frame.right(), area.right());
        EXPECT_GE(frame.left(), area.left());
        // Excuses lines that do not fit when the window already fills the width of the screen and
        // could not be made any wider.
        const bool screenWide = frame.width() >= area.width();
        for (int i = 0; i < int(lines.size()); ++i) {
            const int line = doc->lineCount() - int(lines.size()) + i;
            const long end = view->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
            // The x coordinate of the line's end in view pixels, comparable with the viewport
            // width. The message has no use for its first parameter, hence the 0.
            const long right = view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, end);
            EXPECT_TRUE(right <= view->viewport()->width() || screenWide)
                << "line " << i << " ends at " << right << " in a view of " << view->viewport()->width();
        }
    }
}

// One call of showStatus has to update both the tab caption and the status bar, with the singular
// used for exactly one target.
TEST_F(WizardWindowTest, StatusCountsTargetsInTabAndStatusBar)
{
    struct Row {
        const char16_t *text;
        const char *tab;
        const char *status;
    };
    const Row rows[] = {{nullptr, "Target List (0)", "0 targets."},
                        {u"/site/a.html", "Target List (1)", "1 target."},
                        {u"/site/b.html", "Target List (2)", "2 targets."}};
    // Targets pile up from row to row: the first row adds none, the second makes one and the third
    // two.
    for (const Row &row : rows) {
        if (row.text)
            add(row.text, T::kMakeFile);
        m_form->showStatus(F::kStatusTargets);
        EXPECT_EQ(tabText(m_form->TargetSheet), QString::fromLatin1(row.tab));
        EXPECT_EQ(statusText(), QString::fromLatin1(row.status));
    }
    // The last entry sets two flags at once and expects the processing text, so processing takes
    // precedence over saved.
    const std::pair<uint32_t, const char *> others[] = {
        {F::kStatusProcessing, "Processing targets... please wait..."},
        {F::kStatusComplete, "Processing complete."},
        {F::kStatusSaved, "Target list saved."},
        {F::kStatusAborting, "Aborting target list processing... please wait..."},
        {F::kStatusProcessing | F::kStatusSaved, "Processing targets... please wait..."}};
    for (const auto &[flags, text] : others) {
        m_form->showStatus(flags);
        EXPECT_EQ(statusText(), QString::fromLatin1(text)) << flags;
    }
    // An empty text is shown as a single blank, not as an empty string.
    m_form->setStatusText(QString());
    EXPECT_EQ(statusText(), u" "_qs);
}

TEST_F(WizardWindowTest, CaptionNamesListAndInstance)
{
    prg->batch->currentListFile.setQString(u"/lists/site.lst"_qs);
    m_form->resetCaption(0);
    EXPECT_EQ(m_form->windowTitle(), u"/lists/site.lst - Batch Wizard - PYX Quillox Pro"_qs);
    // The list file is still set at this point; the flag alone keeps its name out of the caption.
    m_form->resetCaption(F::kCaptionNoListName);
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    // A window caption goes in parentheses in front of everything else, and resetCaption picks it
    // up on its next call.
    prg->vol->commandWindowCaption = std::make_unique<StrStoreW>(u"Second");
    m_form->resetCaption(0);
    EXPECT_EQ(m_form->windowTitle(), u"(Second) /lists/site.lst - Batch Wizard - PYX Quillox Pro"_qs);
}

TEST_F(WizardWindowTest, ToolLineNamesToolAndLinkChecking)
{
    BatchWizClass &wizard = *prg->batch;
    wizard.toolType = 1;
    wizard.toolSubtype.setString(u"Errors only");
    wizard.flags |= BatchWizClass::kLinkChecking;
    m_form->updateStatusBar(QString(), F::kToolLine);
    EXPECT_EQ(m_form->ToolHTMLabel->text(),
              u"<b>Tool:</b> Validate (Errors only), <b>Link Checking:</b> Enabled"_qs);
    // The subtype stays set for the rest of the test, yet the expected texts for tools 7 and 2 do
    // not contain it.
    wizard.flags &= ~BatchWizClass::kLinkChecking;
    wizard.toolType = 7;
    m_form->updateStatusBar(QString(), F::kToolLine);
    EXPECT_EQ(m_form->ToolHTMLabel->text(), u"<b>Tool:</b> Link check, <b>Link Checking:</b> Disabled"_qs);
    // The link checking flag is off for tool 7 and tool 2 alike, so the change from "Disabled" to
    // "NA" comes from the tool type and not from the flag.
    wizard.toolType = 2;
    // With kToolLine the text passed in goes unused, and the line is built from the wizard's state
    // alone.
    m_form->updateStatusBar(u"ignored"_qs, F::kToolLine);
    EXPECT_EQ(m_form->ToolHTMLabel->text(), u"<b>Tool:</b> Uppercase, <b>Link Checking:</b> NA"_qs);
}

// Walks one list down to nothing: a request with no selection, a declined one, then deletions of
// two, one and the last target, checking each time what is selected afterwards.
TEST_F(WizardWindowTest, DeleteAsksAndKeepsASelection)
{
    m_form->TargetDeleteClick();
    // Fatal, because last() on an empty list of boxes would not be valid.
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: First Select Targets to Delete"_qs);
    EXPECT_EQ(m_boxes.last().content, u"You must first select the targets to delete."_qs);

    for (const char16_t *name : {u"/s/a.html", u"/s/b.html", u"/s/c.html", u"/s/d.html"})
        add(name, T::kMakeFile);
    // Set by hand after the targets were added, so that the later checks show which call marks the
    // list as changed.
    list().isUnchanged = true;
    select({1, 2});
    // Queues the answer before the click that asks for it. 101 declines the deletion, 100 further
    // down confirms it.
    m_boxes.script(101);
    m_form->TargetDeleteClick();
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Delete 2 Selected Targets?"_qs);
    EXPECT_EQ(m_boxes.last().instruction, u"Delete the 2 selected targets?"_qs);
    EXPECT_EQ(m_boxes.last().footer, u"This operation cannot be undone."_qs);
    EXPECT_EQ(list().logicalLength(), 4u) << "Don't Delete changes nothing";
    EXPECT_TRUE(list().isUnchanged);

    m_boxes.script(100);
    m_form->TargetDeleteClick();
    EXPECT_EQ(texts(list()), (QStringList{u"/s/a.html"_qs, u"/s/d.html"_qs}));
    EXPECT_FALSE(list().isUnchanged);
    // Rows 1 and 2 of four are gone, so the former row 3 has moved up to row 1, the place of the
    // first deleted row, and is selected there.
    EXPECT_EQ(m_form->getSelectedTarget()->targetText.toQString(), u"/s/d.html"_qs);
    EXPECT_EQ(statusText(), u"2 targets."_qs);

    select({1});
    m_boxes.script(100);
    m_form->TargetDeleteClick();
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Delete Target?"_qs);
    // Row 1 was the last of two, so no row is left in its place and the selection falls back to
    // row 0. Fatal because the next line dereferences the pointer.
    ASSERT_NE(m_form->getSelectedTarget(), nullptr) << "the new last item is selected";
    EXPECT_EQ(m_form->getSelectedTarget()->targetText.toQString(), u"/s/a.html"_qs);
    m_boxes.script(100);
    // No select call comes first: this deletion works on the selection the previous one left
    // behind.
    m_form->TargetDeleteClick();
    EXPECT_EQ(m_form->getSelectedTarget(), nullptr);
    EXPECT_EQ(tabText(m_form->TargetSheet), u"Target List (0)"_qs);
    EXPECT_EQ(statusText(), u"0 targets."_qs);
}

TEST_F(WizardWindowTest, FlagCommandsChangeOnlyWhatDiffersAndResort)
{
    const QString folder = tempPath(u"folder"_qs);
    QDir().mkpath(folder);
    add(StrStoreW(folder).getString(), T::kMakeFolder | T::kMakeWithSubfolders);
    add(u"/s/file.html", T::kMakeFile);
    refreshTargetListView(&list(), m_form->TargetListItems, TargetListModel::kRefreshAll);
    list().isUnchanged = true;

    // An I flag of a file target: nothing changes.
    select({m_form->TargetListItems->count() - 1});
    // Makes sure that the last row really is the file; with the folder selected instead, the check
    // below would be testing something else.
    ASSERT_TRUE(m_form->getSelectedTarget()->flags & T::kKindFile);
    m_form->applyToSelection(nullptr, F::kSelClearIFlag);
    EXPECT_TRUE(list().isUnchanged);

    // Sorted by Flags: clearing the folder's I flag re-sorts the view.
    prg->batch->sortCode = TargetListModel::kSortFlags | TargetListModel::kSortAscending;
    sortTargetListView(m_form->TargetListItems, -1, 0);
    // Only two targets exist, so if row 0 is not the folder, row 1 is. The bit test binds tighter
    // than the conditional operator, so no parentheses are needed.
    const int folderRow = m_form->TargetListItems->targetAt(0)->flags & T::kKindFolder ? 0 : 1;
    select({folderRow});
    m_form->applyToSelection(nullptr, F::kSelClearIFlag);
    EXPECT_FALSE(list().isUnchanged);
    // The folder is looked up again by its kind, because clearing the flag may have moved it to
    // another row.
    BatchWizTargetClass *folderTarget = nullptr;
    for (int row = 0; row < m_form->TargetListItems->count(); ++row) {
        if (m_form->TargetListItems->targetAt(row)->flags & T::kKindFolder)
            folderTarget = m_form->TargetListItems->targetAt(row);
    }
    ASSERT_TRUE(folderTarget);
    EXPECT_FALSE(folderTarget->flags & T::kIncludeSubfolders);
    QStringList flagsColumn;
    for (int row = 0; row < m_form->TargetListItems->count(); ++row)
        flagsColumn << m_form->TargetListItems->index(row, TargetListModel::kColumnFlags).data().toString();
    // Comparing the column with a sorted copy of itself checks the order without fixing the texts
    // of the flags.
    QStringList sorted = flagsColumn;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(flagsColumn, sorted);

    // Process for all: Yes, No.
    list().isUnchanged = true;
    m_form->setProcessForAll(true);
    EXPECT_TRUE(list().isUnchanged) << "every target was to be processed already";
    // Now the process bit of each target really changes, so this call has to mark the list as
    // changed, unlike the one before.
    m_form->setProcessForAll(false);
    EXPECT_FALSE(list().isUnchanged);
    for (uint32_t i = 0; i < list().logicalLength(); ++i)
        EXPECT_FALSE(list().items[i]->flags & T::kProcess);
}

TEST_F(WizardWindowTest, DoubleClickAndEnterOpenFileAndUrlTargets)
{
    const QString folder = tempPath(u"folder"_qs);
    QDir().mkpath(folder);
    add(StrStoreW(folder).getString(), T::kMakeFolder);
    add(u"/s/page.html", T::kMakeFile);
    add(u"http://127.0.0.1/x.html", T::kMakeUrl);
    refreshTargetListView(&list(), m_form->TargetListItems, TargetListModel::kRefreshAll);
    prg->batch->flags |= BatchWizClass::kDoubleClickOpensInEditor;
    // The folder is selected too, but the records below expect just the file and the URL, each
    // through its own port call.
    m_form->TargetListView->selectAll();
    m_form->TargetListViewDblClick();
    EXPECT_EQ(m_main.openedFiles, QStringList{u"/s/page.html"_qs});
    EXPECT_EQ(m_main.openedUrls, QStringList{u"http://127.0.0.1/x.html"_qs});

    // Only the file record is cleared. The URL record goes on growing and is not looked at again.
    m_main.openedFiles.clear();
    m_form->TargetListView->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, which is why the event may live on
    // the stack.
    QCoreApplication::sendEvent(m_form->TargetListView, &enter);
    EXPECT_EQ(m_main.openedFiles, QStringList{u"/s/page.html"_qs});

    // Without the option the properties window opens.
    prg->batch->flags &= ~BatchWizClass::kDoubleClickOpensInEditor;
    m_main.openedFiles.clear();
    // Has to exist before the double click: the properties window is modal, so the call returns
    // only after something has closed it.
    ModalAnswer<TWizardPropertiesForm> cancel([](TWizardPropertiesForm *window) { window->reject(); });
    m_form->TargetListViewDblClick();
    EXPECT_TRUE(cancel.answered());
    EXPECT_TRUE(m_main.openedFiles.isEmpty());
}

// The visible page decides what Select All acts on and how its menu item reads. TargetMenuPopup is
// called after each page change to bring the caption up to date.
TEST_F(WizardWindowTest, SelectAllOnProgressPageSelectsText)
{
    add(u"/s/a.html", T::kMakeFile);
    m_form->showPage(F::kPageProgress);
    m_form->TargetSelectAllClick(m_form->action(F::Command::TargetSelectAll));
    EXPECT_TRUE(m_form->LMDBatchProgressEdit->hasSelectedText());
    // The list does hold a target, so an empty selection shows that the command left the list
    // alone.
    EXPECT_FALSE(m_form->TargetListView->selectionModel()->hasSelection());
    m_form->TargetMenuPopup();
    EXPECT_EQ(m_form->action(F::Command::TargetSelectAll)->text(), u"&Select All"_qs);

    m_form->showPage(F::kPageTargetList);
    m_form->TargetMenuPopup();
    EXPECT_EQ(m_form->action(F::Command::TargetSelectAll)->text(), u"&Select All Targets"_qs);
    m_form->TargetSelectAllClick(m_form->action(F::Command::TargetSelectAll));
    EXPECT_TRUE(m_form->TargetListView->selectionModel()->hasSelection());
}

// Nothing here relies on controls following by themselves: updateControls is called after each
// change of list, selection or page, and only then are they checked.
TEST_F(WizardWindowTest, EnablingFollowsListAndRun)
{
    m_form->updateControls();
    for (F::Command c : {F::Command::FileStart, F::Command::PopupStart, F::Command::FileStop, F::Command::FilePause,
                         F::Command::FileSave})
        EXPECT_FALSE(m_form->action(c)->isEnabled()) << int(c);
    EXPECT_FALSE(m_form->PlayBtn->isEnabled());
    add(u"/s/a.html", T::kMakeFile);
    m_form->updateControls();
    EXPECT_TRUE(m_form->action(F::Command::FileStart)->isEnabled());
    EXPECT_TRUE(m_form->action(F::Command::PopupStart)->isEnabled());
    EXPECT_TRUE(m_form->PlayBtn->isEnabled());
    EXPECT_EQ(m_form->PlayBtn->text(), u"Start"_qs);
    EXPECT_TRUE(m_form->action(F::Command::FileSave)->isEnabled()) << "the list changed";
    EXPECT_FALSE(m_form->action(F::Command::TargetDelete)->isEnabled()) << "nothing selected";
    select({0});
    m_form->updateControls();
    EXPECT_TRUE(m_form->action(F::Command::TargetDelete)->isEnabled());
    // The selection made above is still there, so it is the page alone that disables the delete
    // command.
    m_form->showPage(F::kPageProgress);
    m_form->updateControls();
    EXPECT_FALSE(m_form->action(F::Command::TargetDelete)->isEnabled()) << "not on the target list page";
}

// Counts the layout requests any object of the program receives.
class LayoutRequestCounter : public QObject {
public:
    // A filter on the application object sees events before the receiving object does, whichever
    // object of the main thread that is.
    LayoutRequestCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~LayoutRequestCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        // The event is passed on. Returning true would swallow the layout requests and change the
        // behaviour being measured.
        return false;
    }
    int count = 0;
};

// The main window's idle pass refreshes the open wizard each time the event
// loop runs dry: a refresh that finds nothing changed must post nothing, or
// the loop never rests and the program keeps a core busy while the wizard
// stands open.
TEST_F(WizardWindowTest, RefreshOfAnUnchangedWindowLeavesTheEventLoopIdle)
{
    add(u"/s/a.html", T::kMakeFile);
    m_form->show();
    // Showing the window lays it out in several rounds.
    for (int i = 0; i < 5; ++i) {
        m_form->updateControls();
        // Delivers what the refresh has just posted, so that layout work and anything it posts in
        // turn happen inside the loop and not at some later time.
        QCoreApplication::sendPostedEvents();
    }
    // Created only after the window has settled, so the requests caused by showing it are not
    // counted.
    LayoutRequestCounter requests;
    for (int i = 0; i < 3; ++i) {
        m_form->updateControls();
        QCoreApplication::sendPostedEvents();
    }
    // A refresh that posted even one request each time would give at least 3 here.
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(m_form->PlayBtn->text(), u"Start"_qs);
}

// Handlers are called directly, and each has to change the wizard's flag or the run state and
// bring the widget into line in the same call.
TEST_F(WizardWindowTest, ViewOptionsFollowWizardFlags)
{
    BatchWizClass &wizard = *prg->batch;
    wizard.flags |= BatchWizClass::kToolbarVisible | BatchWizClass::kProgressWordWrap;
    m_form->applyViewOptions(F::kViewAll);
    // isVisible also needs every parent up to the window to be shown, so it tests more than the
    // toolbar's own setting.
    EXPECT_TRUE(m_form->BatchWizardToolbar->isVisible());
    EXPECT_EQ(m_form->LMDBatchProgressEdit->wrapMode(), QsciScintilla::WrapWord);
    m_form->ViewToolbarClick();
    EXPECT_FALSE(wizard.flags & BatchWizClass::kToolbarVisible);
    EXPECT_FALSE(m_form->BatchWizardToolbar->isVisible());
    m_form->BatchWizardPopupWordWrapItemClick();
    EXPECT_EQ(m_form->LMDBatchProgressEdit->wrapMode(), QsciScintilla::WrapNone);
    const uint32_t before = m_form->runState;
    m_form->BatchWizardPopupAutoScrollItemClick();
    // The exclusive or leaves just the bits that differ, so the check holds whether auto scroll
    // was switched on or off, and fails if any other bit of the run state changed with it.
    EXPECT_EQ(m_form->runState ^ before, F::kAutoScroll);
}

} // namespace
} // namespace qxtest
