// The Batch Wizard window's adding of targets and its list-file commands,
// with the real window: drops, the Add commands, New / Open / Save, the
// unsaved-changes question, recent lists and Reopen Last Report.
#include "batchfixture.h"
#include "file_dialog_answer.h"
#include "modal_answer.h"

#include "batch/targets/targetlistfile.h"
#include "batch/targets/targetlistmodel.h"
#include "batch/windows/listoptionfields.h"
#include "batch/windows/tbatchwizardform.h"
#include "batch/windows/twizardpropertiesform.h"
#include "batch/windows/wizardlistcommands.h"
#include "core/batchwizclass.h"
#include "documents/schemes/parserclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/topenfromwebform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace qxtest {
namespace {

using F = TBatchWizardForm;
using T = BatchWizTargetClass;
using C = WizardListCommands;

// Stands in for the main window when a command asks for a list file name. Tests queue file names
// beforehand; a dialog without a queued name counts as cancelled, so a test that queues nothing
// exercises the cancel path.
class ListMainPort : public BatchWizardMainPort {
public:
    std::optional<QString> chooseFile(const ListFileDialogRequest &request) override
    {
        // Recorded before the answer is looked up, so a cancelled dialog counts too: the cancelled
        // Save As in SaveWritesTheListWithItsFieldsAndRemembersIt raises the size from 1 to 2.
        requests.append(request);
        if (answers.isEmpty())
            return std::nullopt;
        // Taken out of the queue, so one name serves one dialog; the next dialog needs a name of
        // its own.
        return answers.takeFirst();
    }
    QStringList answers;
    QList<ListFileDialogRequest> requests;
};

// Builds the window anew for each test, over a recording port in place of the main window. The
// window starts with an unchanged list, so the save question comes up only in tests that change
// the list, mostly through makeChanged().
class WizardListCommandsTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_form = std::make_unique<F>(&m_main);
        m_form->runState |= F::kNoAddTargetOffer;
        // Without this a test that has changed nothing could meet the save question with no answer
        // scripted for it.
        list().isUnchanged = true;
        // Forgets the boxes recorded so far, so the counts in a test start at 0.
        m_boxes.clear();
    }
    void TearDown() override
    {
        // The window goes before the base fixture takes down what the window works on.
        m_form.reset();
        BatchTest::TearDown();
    }

    QString statusText() const { return m_form->SpTBXRightAlignSpacerItem1->text(); }
    // Creates a file on disk together with its parent folders and returns its path. The QFile
    // closes as the method returns, so the caller finds the content written. A failed open is
    // recorded but does not end the test.
    QString file(const QString &name, const QByteArray &content = {})
    {
        const QString path = tempPath(name);
        // Names such as "site/page.html" lie in a folder that does not exist yet, and opening a
        // file for writing does not create one.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }
    // A list file with the given targets and a report file option.
    QString listFile(const QString &name, std::initializer_list<const char16_t *> targets)
    {
        // A list of its own, so preparing a file leaves the targets in the window's list alone.
        BatchTargetList saved;
        for (const char16_t *text : targets) {
            const StrStoreW value(text);
            addTarget(nullptr, &saved, &value, T::kMakeFileOrFolder | kAddNoRow);
        }
        auto options = std::make_unique<batchwizclass2>();
        options->reportFile.setQString(u"/reports/"_qs + name + u".html"_qs);
        // The current options are copied because setCurrentListOptions() takes ownership of the
        // object it is given, and the one in place may not outlive the swap. With no options set,
        // previous stays null and null is put back at the end.
        batchwizclass2 *keep = currentListOptions();
        std::unique_ptr<batchwizclass2> previous;
        if (keep) {
            previous = std::make_unique<batchwizclass2>();
            previous->assign(*keep);
        }
        setCurrentListOptions(std::move(options));
        const QString path = tempPath(name);
        // Written without the window, whose fields would go into the file.
        setBatchWizardHost(nullptr);
        // EXPECT rather than ASSERT: a fatal assertion needs a function returning void, and the
        // two lines below must run after a failed write too, or the test would go on without its
        // host and options.
        EXPECT_EQ(writeTargetListNodeForm(&saved, StrStoreW(path)), 0);
        setBatchWizardHost(m_form.get());
        setCurrentListOptions(std::move(previous));
        return path;
    }
    // Adds one target, which clears the mark that SetUp set. The ASSERT leaves only this helper
    // when it fails; the calling test carries on.
    void makeChanged()
    {
        const StrStoreW value(u"/srv/changed.html");
        addTarget(nullptr, &list(), &value, T::kMakeFile);
        ASSERT_FALSE(list().isUnchanged);
    }

    // Declared before m_form because members are destroyed in reverse order: the window holds a
    // pointer to this port, so the port must outlive it.
    ListMainPort m_main;
    std::unique_ptr<F> m_form;
};

TEST_F(WizardListCommandsTest, DroppedPathsBecomeTargetsAndDuplicatesAreSkippedSilently)
{
    prg->batch->flags |= BatchWizClass::kAutoSetIFlag;
    const QString page = file(u"site/page.html"_qs);
    const QString folder = QFileInfo(page).path();
    // The local name hides the fixture's list(), hence this->list() below. Dropped along with
    // other paths, a list file becomes a file target; dropped alone it is opened, as
    // OneDroppedListFileInCapitalsIsOpened shows.
    const QString list = file(u"other.LST"_qs);
    m_form->WMDropFiles({page, folder, list, u"http://example.com/"_qs, page});
    // Five paths are dropped and the last repeats the first, which leaves page, folder, list file
    // and URL.
    EXPECT_EQ(texts(this->list()).size(), 4);
    EXPECT_EQ(m_boxes.count(), 0) << "the repeated page is skipped without a box";
    // Targets are recognised by their text, so the test does not depend on their order. The last
    // branch takes both the page and "other.LST".
    for (uint32_t i = 0; i < this->list().inarray; ++i) {
        const T *target = this->list().items[i];
        const QString text = target->targetText.toQString();
        if (text == folder) {
            EXPECT_TRUE(target->flags & T::kKindFolder);
            EXPECT_TRUE(target->flags & T::kIncludeSubfolders);
        } else if (text.startsWith(u"http"_qs)) {
            EXPECT_TRUE(target->flags & T::kKindUrl);
        } else {
            EXPECT_TRUE(target->flags & T::kKindFile) << text.toStdString();
        }
    }
    EXPECT_EQ(m_form->TargetListItems->count(), 4);
    EXPECT_EQ(statusText(), u"4 targets."_qs);
}

TEST_F(WizardListCommandsTest, ANewWindowKeepsTheDefaultScriptsOfItsListOptions)
{
    EXPECT_EQ(m_form->HTMLReportScriptsEdit->text(), u"(default)"_qs);
    // Copies the window's fields into the list options. The placeholder text must come through as
    // it is, not as an empty string.
    m_form->transferListOptions(ListOptionFields::kStoreFields); // as a run's start does
    EXPECT_EQ(currentListOptions()->reportScripts.toQString(), u"(default)"_qs);
}

TEST_F(WizardListCommandsTest, ALongDroppedPathArrivesWhole)
{
    // 5 + 300 + 10 = 315 characters, more than the classic Windows path limit of 260, so a fixed
    // buffer of that size would cut it. The file does not exist; the drop takes the path all the
    // same.
    const QString deep = u"/srv/"_qs + QString(300, u'd') + u"/page.html"_qs;
    m_form->WMDropFiles({deep});
    ASSERT_EQ(list().inarray, 1u);
    EXPECT_EQ(list().items[0]->targetText.toQString(), deep);
}

TEST_F(WizardListCommandsTest, ASaveThatCannotBeWrittenIsReportedAndTheListStaysUnsaved)
{
    makeChanged();
    // The folder is not created, so the write must fail. Since the list already has a name, Save
    // goes straight to that file without a dialog.
    prg->batch->currentListFile.setQString(tempPath(u"missing-folder/list.lst"_qs));
    m_form->FileSaveClick();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Cannot Save Target List"_qs);
    EXPECT_FALSE(list().isUnchanged);
    // A file that was not written must not enter the recent lists.
    EXPECT_EQ(prg->batch->recentLists.count(), 0);

    m_boxes.script(JyxID::kFirstCustom); // Save: fails again, so the window stays
    // Choosing Save is not enough to let the window close: the save must also succeed, or the
    // changes would be lost.
    EXPECT_FALSE(m_form->FormCloseQuery());
}

TEST_F(WizardListCommandsTest, OneDroppedListFileInCapitalsIsOpened)
{
    const QString path = listFile(u"SITE.LST"_qs, {u"/srv/a.html", u"/srv/b.html"});
    m_form->WMDropFiles({path});
    EXPECT_EQ(texts(list()), (QStringList{u"/srv/a.html"_qs, u"/srv/b.html"_qs}));
    EXPECT_EQ(prg->batch->currentListFile.toQString(), path);
    // listFile() stores "/reports/" + name + ".html" as the report option, so this text in the
    // field shows that the options were read from the file along with the targets.
    EXPECT_EQ(m_form->HTMLReportFilenameEdit->text(), u"/reports/SITE.LST.html"_qs);
    EXPECT_EQ(prg->batch->recentLists.item(0)->toQString(), path);
    EXPECT_TRUE(list().isUnchanged);
    EXPECT_TRUE(m_form->windowTitle().startsWith(path)) << m_form->windowTitle().toStdString();
}

TEST_F(WizardListCommandsTest, UnsavedChangesQuestionNeverLosesTheList)
{
    makeChanged();
    m_boxes.script(JyxID::kCancel);
    m_form->FileNewClick();
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Save Batch Wizard Target List?"_qs);
    EXPECT_EQ(m_boxes.last().footer, u"Changes will be lost if not saved."_qs);
    EXPECT_EQ(list().inarray, 1u) << "Cancel keeps the list";

    // The list has no file name yet, so Save needs the dialog, and with no queued answer the port
    // reports it as cancelled.
    m_boxes.script(JyxID::kFirstCustom); // Save, but the file dialog is cancelled
    m_form->FileNewClick();
    EXPECT_EQ(list().inarray, 1u) << "a cancelled save keeps the list";
    EXPECT_FALSE(list().isUnchanged);

    m_boxes.script(JyxID::kCancel);
    EXPECT_FALSE(m_form->FormCloseQuery());
    EXPECT_EQ(list().inarray, 1u);

    // The save question's own buttons count from kFirstCustom: Save is the first, Don't Save the
    // second.
    m_boxes.script(JyxID::kFirstCustom + 1); // Don't Save
    m_form->FileNewClick();
    EXPECT_EQ(list().inarray, 0u);
    EXPECT_TRUE(list().isUnchanged);
    EXPECT_EQ(m_form->HTMLReportScriptsEdit->text(), u"(default)"_qs) << "new empty list options";
    EXPECT_TRUE(prg->batch->currentListFile.isEmpty());
    EXPECT_TRUE(m_form->FormCloseQuery()) << "nothing unsaved: no question";
}

// An answer to the save question is kept for the list as it stands: after
// "Don't Save", closing again and the exit's question ask nothing and show
// no window, while Save stays offered; a change brings the question back,
// and a Save is kept the same way.
TEST_F(WizardListCommandsTest, AnAnswerToTheSaveQuestionIsKeptUntilTheListChanges)
{
    // Leaves the window visible, so it is called after the isVisible() checks, and the window is
    // hidden again before the next one.
    const auto saveOffered = [this] {
        m_form->show();
        m_form->updateControls();
        return m_form->action(F::Command::FileSave)->isEnabled();
    };
    m_form->show();
    makeChanged();
    m_boxes.script(JyxID::kFirstCustom + 1); // Don't Save
    EXPECT_TRUE(m_form->FormCloseQuery());
    EXPECT_EQ(m_boxes.count(), 1);
    // Hidden first, so that the check below can tell whether the question brought the window back.
    m_form->hide();
    EXPECT_EQ(m_form->querySaveTargetList(), 0) << "the exit's question";
    EXPECT_FALSE(m_form->isVisible()) << "the window is not shown again to ask";
    EXPECT_TRUE(m_form->FormCloseQuery());
    EXPECT_EQ(m_boxes.count(), 1) << "not asked twice";
    EXPECT_TRUE(saveOffered()) << "the list is still unsaved";

    const StrStoreW another(u"/srv/another.html");
    // The change makes the earlier "Don't Save" void, since that answer was given for a list
    // without this target.
    addTarget(nullptr, &list(), &another, T::kMakeFile);
    m_boxes.script(JyxID::kCancel);
    EXPECT_FALSE(m_form->FormCloseQuery()) << "a changed list is asked about again";
    EXPECT_EQ(m_boxes.count(), 2);

    m_boxes.script(JyxID::kFirstCustom); // Save
    m_main.answers << tempPath(u"kept.lst"_qs);
    EXPECT_TRUE(m_form->FormCloseQuery());
    EXPECT_TRUE(QFileInfo::exists(tempPath(u"kept.lst"_qs)));
    m_form->hide();
    EXPECT_EQ(m_form->querySaveTargetList(), 0);
    EXPECT_FALSE(m_form->isVisible());
    // Three boxes in the whole test, answered Don't Save, Cancel and Save; the queries that follow
    // a kept answer add none.
    EXPECT_EQ(m_boxes.count(), 3);
    EXPECT_FALSE(saveOffered()) << "saved: nothing left to save";
}

TEST_F(WizardListCommandsTest, OpenListAsksAboutUnsavedChangesFirstAndThenForTheFile)
{
    const QString path = listFile(u"chosen.lst"_qs, {u"/srv/c.html"});
    makeChanged();
    m_boxes.script(JyxID::kCancel);
    m_form->FileOpenClick();
    // The save question comes before the file dialog, so a cancelled question must leave no
    // request in the port.
    EXPECT_TRUE(m_main.requests.isEmpty()) << "Cancel asks for no file";
    EXPECT_EQ(texts(list()), QStringList{u"/srv/changed.html"_qs});

    m_boxes.script(JyxID::kFirstCustom + 1); // Don't Save
    m_main.answers << path;
    m_form->FileOpenClick();
    ASSERT_EQ(m_main.requests.size(), 1);
    EXPECT_FALSE(m_main.requests[0].save);
    EXPECT_EQ(texts(list()), QStringList{u"/srv/c.html"_qs});
    EXPECT_EQ(prg->batch->currentListFile.toQString(), path);
    EXPECT_EQ(m_form->TargetListItems->count(), 1);

    m_form->FileCloseClick(); // saved: no question
    EXPECT_EQ(list().inarray, 0u);
    EXPECT_TRUE(prg->batch->currentListFile.isEmpty());
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    EXPECT_EQ(statusText(), u"0 targets."_qs);
}

TEST_F(WizardListCommandsTest, SaveWritesTheListWithItsFieldsAndRemembersIt)
{
    makeChanged();
    // Set in the widget alone. Saving has to carry the fields over into the list options first,
    // which the excludeStrings check below confirms.
    m_form->ExcludeStringsEdit->setText(u"/private/*"_qs);
    const QString path = tempPath(u"saved.lst"_qs);
    m_main.answers << path;
    m_form->FileSaveClick();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(list().isUnchanged);
    EXPECT_EQ(statusText(), u"Target list saved."_qs);
    EXPECT_EQ(prg->batch->currentListFile.toQString(), path);
    EXPECT_EQ(prg->batch->recentLists.item(0)->toQString(), path);
    EXPECT_EQ(currentListOptions()->excludeStrings.toQString(), u"/private/*"_qs);

    m_form->FileSaveClick(); // named now: no dialog
    EXPECT_EQ(m_main.requests.size(), 1);
    // No answer is left in the queue, so the dialog counts as cancelled and the list keeps its
    // name.
    m_form->FileSaveAsClick(); // always asks; cancelled
    EXPECT_EQ(m_main.requests.size(), 2);
    EXPECT_EQ(prg->batch->currentListFile.toQString(), path);
}

TEST_F(WizardListCommandsTest, OpeningANamedFileThatFailsEmptiesTheName)
{
    // A name left over from before must not survive the failure: Save writes to the current name
    // without asking, so a later one would go to the old file.
    prg->batch->currentListFile = StrStoreW(u"/old.lst");
    const QString bad = file(u"bad.lst"_qs, "not a list");
    EXPECT_EQ(m_form->openTargetList(nullptr, bad, C::kOpenGivenFile), C::kOpenFailed);
    EXPECT_TRUE(prg->batch->currentListFile.isEmpty());
    EXPECT_EQ(m_boxes.count(), 1) << "the reader's error box";
    // An empty path gives its own result, distinct from a file that could not be read.
    EXPECT_EQ(m_form->openTargetList(nullptr, QString(), C::kOpenGivenFile), C::kOpenStopped);
}

TEST_F(WizardListCommandsTest, StartUpOpensTheLastListOnce)
{
    prg->batch->lastOpenListFile = StrStoreW(listFile(u"last.lst"_qs, {u"/srv/x.html"}));
    EXPECT_EQ(m_form->openTargetList(nullptr, QString(), C::kOpenLastAtStartup), C::kOpenDone);
    EXPECT_EQ(texts(list()), QStringList{u"/srv/x.html"_qs});
    // The last list's name is still set, yet the second start-up call opens nothing, so it cannot
    // replace what the user has loaded since.
    EXPECT_EQ(m_form->openTargetList(nullptr, QString(), C::kOpenLastAtStartup), C::kOpenAlreadyDone);
}

TEST_F(WizardListCommandsTest, AGoneLastListGivesAStatusTextAndNoBox)
{
    // The file is not created. At start-up a missing list gives just a status text, whereas a
    // named file that fails to open, as in the test for bad.lst, brings a box.
    prg->batch->lastOpenListFile = StrStoreW(tempPath(u"gone.lst"_qs));
    EXPECT_EQ(m_form->openTargetList(nullptr, QString(), C::kOpenLastAtStartup), C::kOpenFailed);
    EXPECT_EQ(m_boxes.count(), 0);
    EXPECT_TRUE(statusText().contains(u"gone.lst"_qs));
}

TEST_F(WizardListCommandsTest, RecentListsMenu)
{
    for (int i = 0; i < 20; ++i) {
        StrStoreW name(tempPath(u"list%1.lst"_qs.arg(i)));
        prg->batch->recentLists.addStringEx2(&name, nullptr, StringArrayStoreW::kAtEnd);
    }
    m_form->fillRecentListsMenu();
    QList<QAction *> items = m_form->RecentListsMenu->actions();
    // 15 of the 20 names, a separator and the clear command: 15 + 1 + 1 = 17.
    ASSERT_EQ(items.size(), 17);
    EXPECT_TRUE(items[15]->isSeparator());
    EXPECT_EQ(items[16]->text(), u"Clear Recent List"_qs);
    EXPECT_EQ(items[0]->statusTip(), u"Open \""_qs + tempPath(u"list0.lst"_qs) + u"\"."_qs);

    // A list that has gone is dropped from the menu with a note.
    items[1]->trigger();
    EXPECT_EQ(m_boxes.count(), 0);
    // None of the 20 files exists, so choosing list1.lst removes that one entry, 20 - 1 = 19,
    // without a box.
    EXPECT_EQ(prg->batch->recentLists.count(), 19);
    EXPECT_TRUE(statusText().contains(u"list1.lst"_qs));

    const QString real = listFile(u"real.lst"_qs, {u"/srv/r.html"});
    StrStoreW name(real);
    prg->batch->recentLists.addStringEx2(&name, nullptr, StringArrayStoreW::kAtEnd);
    // The new entry is the 20th, index 19, past the 15 the menu shows, so the handler is called
    // directly instead of through a menu action.
    m_form->recentListClick(prg->batch->recentLists.count() - 1);
    EXPECT_EQ(texts(list()), QStringList{u"/srv/r.html"_qs});
    EXPECT_EQ(prg->batch->recentLists.item(0)->toQString(), real) << "moved to the top";

    // The actions are fetched again because the earlier calls may have rebuilt the menu, which
    // would leave the pointers in items stale.
    m_form->RecentListsMenu->actions().constLast()->trigger();
    EXPECT_EQ(prg->batch->recentLists.count(), 0);
    EXPECT_TRUE(m_form->RecentListsMenu->actions().isEmpty());
    EXPECT_EQ(statusText(), u"List cleared."_qs);
}

TEST_F(WizardListCommandsTest, RecentListsTellFileNamesApartByLetterCase)
{
    const QString upper = listFile(u"A.lst"_qs, {u"/srv/upper.html"});
    const QString lower = listFile(u"a.lst"_qs, {u"/srv/lower.html"});
    ASSERT_EQ(m_form->openTargetList(nullptr, upper, C::kOpenGivenFile), 0);
    ASSERT_EQ(m_form->openTargetList(nullptr, lower, C::kOpenGivenFile), 0);
    // On a file system that tells letter case apart these are two files; a comparison ignoring
    // case would merge them into one entry.
    ASSERT_EQ(prg->batch->recentLists.count(), 2);
    EXPECT_EQ(prg->batch->recentLists.item(0)->toQString(), lower);
    EXPECT_EQ(prg->batch->recentLists.item(1)->toQString(), upper);
    // Opening one again moves only that one to the top.
    ASSERT_EQ(m_form->openTargetList(nullptr, upper, C::kOpenGivenFile), 0);
    ASSERT_EQ(prg->batch->recentLists.count(), 2);
    EXPECT_EQ(prg->batch->recentLists.item(0)->toQString(), upper);
    EXPECT_EQ(prg->batch->recentLists.item(1)->toQString(), lower);
}

TEST_F(WizardListCommandsTest, AddFilesAddsEveryChosenFileAndReportsADuplicate)
{
    const QString a = file(u"add/a.html"_qs);
    const QString b = file(u"add/b.html"_qs);
    // Makes the answerer for one dialog. It must exist before the click, because the modal dialog
    // does not return until something answers it.
    const auto choose = [&] {
        return std::make_unique<ModalAnswer<QFileDialog>>([&](QFileDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), u"Select File Targets to Add"_qs);
            EXPECT_TRUE(dialog->selectedNameFilter().startsWith(u"HTML Parsed Documents"_qs));
            answerFileDialog(*dialog, {a, b});
        });
    };
    prg->batch->lastAddFilesDirectory.setQString(QFileInfo(a).path());
    {
        auto answer = choose();
        m_form->TargetAddFileClick();
        ASSERT_TRUE(answer->answered());
    }
    EXPECT_EQ(texts(list()), (QStringList{a, b}));
    EXPECT_EQ(m_boxes.count(), 0);
    {
        auto answer = choose();
        m_form->TargetAddFileClick();
    }
    EXPECT_EQ(list().inarray, 2u);
    // One box for each of the two files already listed, unlike a drop, which skips duplicates
    // silently.
    ASSERT_EQ(m_boxes.count(), 2);
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Target Already Exists"_qs);
}

TEST_F(WizardListCommandsTest, AddFilesFilterTakesTheSchemesExtensions)
{
    parserSchemes().clear();
    addDefaultParserSchemes(&parserSchemes());
    const QString filter = C::addFilesFilter();
    // The schemes are shared by the program, so they are emptied as soon as the filter is made;
    // the empty set also serves the second half of the test.
    parserSchemes().clear();
    EXPECT_TRUE(filter.startsWith(u"All Files (*.*)|*.*|CSS Documents (*.css)|*.css;*.less;*.scss|"_qs))
        << filter.toStdString();
    EXPECT_TRUE(filter.contains(u"|HTML Parsed Documents (*.htm,*.html,*.asp,*.php,more)|*.htm;*.html;*.shtm"_qs))
        << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(u"|JavaScript Documents (*.js)|*.js"_qs)) << filter.toStdString();
    // The filter alternates labels and patterns, so odd parts are patterns, such as
    // "*.css;*.less;*.scss" at index 3. Patterns are joined by semicolons; commas belong in the
    // labels.
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 1; i < parts.size(); i += 2)
        EXPECT_FALSE(parts[i].contains(u',')) << parts[i].toStdString();

    // No schemes loaded: the built-in extensions, never an empty "*.".
    const QString bare = C::addFilesFilter();
    EXPECT_TRUE(bare.contains(u"|HTML Parsed Documents (*.htm,*.html,*.asp,*.php,more)|*.htm;*.html;"_qs))
        << bare.toStdString();
    // An empty extension would show as "*." at the end of a part, before a semicolon or in a
    // label's brackets. The part "*.*" passes, as it ends in an asterisk.
    for (const QString &part : bare.split(u'|'))
        EXPECT_FALSE(part.endsWith(u"*."_qs) || part.contains(u"*.;"_qs) || part.contains(u"(*.)"_qs))
            << bare.toStdString();
}

TEST_F(WizardListCommandsTest, AddTargetDialogOffersItsFiveActions)
{
    m_boxes.script(JyxID::kCancel);
    m_form->TargetAddBtnClick();
    const BoxDescription box = m_boxes.last();
    EXPECT_EQ(box.title, u"Quillox: Batch Wizard"_qs);
    EXPECT_EQ(box.instruction, u"What would you like to do?"_qs);
    // Five actions and Cancel. ASSERT, because the lines below index up to button 5.
    ASSERT_EQ(box.buttons.size(), 6);
    EXPECT_EQ(box.buttons[5].id, JyxID::kCancel);
    EXPECT_EQ(box.escapeAnswer, JyxID::kCancel);
    EXPECT_EQ(box.buttons[2].caption, u"Add &URL target (http or https)"_qs);
    EXPECT_TRUE(box.buttons[0].commandLink);
    EXPECT_EQ(list().inarray, 0u);

    const QString folder = QFileInfo(file(u"tree/index.html"_qs)).path();
    ModalAnswer<QFileDialog> folders([&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Select Folder Target to Add"_qs);
        answerFileDialog(*dialog, folder);
    });
    // The second command of the box adds a folder; its dialog is answered by the object set up
    // above.
    m_boxes.script(JyxID::kFirstCustom + 1);
    m_form->TargetAddBtnClick();
    ASSERT_EQ(list().inarray, 1u);
    EXPECT_TRUE(list().items[0]->flags & T::kKindFolder);
    EXPECT_EQ(prg->batch->lastAddDirectory.toQString(), list().items[0]->targetText.toQString());
}

TEST_F(WizardListCommandsTest, AddUrlAsksTheSpiderQuestionAndItsCancelDropsTheTarget)
{
    const auto web = [] {
        return std::make_unique<ModalAnswer<TOpenFromWebForm>>([](TOpenFromWebForm *dialog) {
            // The scheme is typed in capitals on purpose: the target must still be recognised as a
            // URL.
            dialog->URLCombo->setEditText(u"HTTPS://example.com/docs/"_qs);
            dialog->accept();
        });
    };
    {
        auto answer = web();
        m_boxes.script(JyxID::kCancel); // the spider question closed
        m_form->TargetAddURLClick();
        ASSERT_TRUE(answer->answered());
    }
    // The address was already accepted in the dialog, so cancelling the question that follows has
    // to leave no target behind.
    EXPECT_EQ(list().inarray, 0u);
    EXPECT_EQ(m_boxes.last().title, u"Quillox: Spider (Crawl) Target?"_qs);
    {
        auto answer = web();
        // Yes leads on to the properties form, so its answerer must be ready before the click. The
        // form opens with link following ticked, and OK carries that into kFollowLinks.
        ModalAnswer<TWizardPropertiesForm> properties([](TWizardPropertiesForm *form) {
            EXPECT_TRUE(form->FollowLinksCheckBox->isChecked());
            form->OKBtn->click();
        });
        m_boxes.script(JyxID::kYes);
        m_form->TargetAddURLClick();
        ASSERT_TRUE(properties.answered());
    }
    ASSERT_EQ(list().inarray, 1u);
    EXPECT_TRUE(list().items[0]->flags & T::kKindUrl);
    EXPECT_TRUE(list().items[0]->flags & T::kFollowLinks);
    EXPECT_EQ(m_form->TargetListItems->count(), 1);
}

TEST_F(WizardListCommandsTest, ReopenLastReportThatHasGoneSaysSoOnce)
{
    const QString report = tempPath(u"gone/report.html"_qs);
    prg->batch->defaultReportFile.setQString(report);
    // Without list options there is no report file of the list's own, so the command falls back to
    // the default report file, which lastReportFile then holds.
    setCurrentListOptions(nullptr);
    m_form->FileReopenLastReportClick();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Report File Does Not Exist"_qs);
    EXPECT_EQ(m_boxes.last().content, u"Can't open the report file \""_qs + report + u"\"."_qs);
    EXPECT_EQ(prg->batch->lastReportFile.toQString(), report);
    EXPECT_FALSE(prg->batch->state & BatchWizClass::kLastReportExists) << "the command is disabled afterwards";
}

TEST_F(WizardListCommandsTest, ReopenLastReportTakesNoFolderForAReport)
{
    const QString folder = tempPath(u"reports.html"_qs);
    // A folder named like a report: a check for mere existence would accept it.
    ASSERT_TRUE(QDir().mkpath(folder));
    prg->batch->setLastReportFile(StrStoreW(folder));
    EXPECT_FALSE(prg->batch->state & BatchWizClass::kLastReportExists);
    prg->batch->defaultReportFile.setQString(folder);
    setCurrentListOptions(nullptr);
    m_form->FileReopenLastReportClick();
    ASSERT_EQ(m_boxes.count(), 1) << "nothing was opened";
    EXPECT_EQ(m_boxes.last().content, u"Can't open the report file \""_qs + folder + u"\"."_qs);
}

} // namespace
} // namespace qxtest
