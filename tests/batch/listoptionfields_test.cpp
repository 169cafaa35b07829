// The list option fields of the Batch Wizard window: loading and storing
// the list options, and which edits mark the list changed.
#include "batchfixture.h"
#include "file_dialog_answer.h"
#include "modal_answer.h"

#include "batch/windows/listoptionfields.h"
#include "tools/tjyxlisteditorform.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace qxtest {
namespace {

using L = batchwizclass2;

// Runs the fields without the real wizard window: a bare widget stands in for the window and a
// single child widget for all three pages. Tests read the outcome from the widgets, from options()
// and from list().isUnchanged, where false means that the list is marked changed.
class ListOptionFieldsTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_fields = new ListOptionFields(m_window.get());
        auto *pages = new QWidget(m_window.get());
        m_fields->placeOn(pages, pages, pages);
        // Set last, so that each test starts with an unmarked list whatever the set-up did.
        list().isUnchanged = true;
    }
    void TearDown() override
    {
        // Takes the pages and fields down while the base fixture's list and options still exist;
        // m_fields must not be used after this.
        m_window.reset();
        BatchTest::TearDown();
    }

    std::unique_ptr<QWidget> m_window;
    ListOptionFields *m_fields = nullptr;
};

TEST_F(ListOptionFieldsTest, LoadingShowsTheListsOwnValuesAndMarksNothing)
{
    const StrStoreW report(u"/r/report.html");
    options().setString(L::kReportFile, &report);
    options().cssFile = StrStoreW(u"/r/look.css");
    options().functionsFile = StrStoreW(u"/r/f.cfg");
    options().veoFile = StrStoreW(u"/r/o.veo");
    options().ciStrings = StrStoreW(u"*");
    options().excludeLinkStrings = StrStoreW(u"*.pdf");
    // Replaces the whole option word, so the bit for ignoring query strings is off and its box
    // must load unchecked.
    options().optionFlags = L::kNoLinkMediaTypeCheck;
    prg->batch->defaultFooterFile = StrStoreW(u"/wizard/footer.html");
    // setString on the current options marks the list, so the flag is set again here; otherwise
    // the check after loading would say nothing about the load itself.
    list().isUnchanged = true;

    // With 0 the values go from the list options into the fields.
    m_fields->transferListOptions(0);
    EXPECT_EQ(m_fields->HTMLReportFilenameEdit->text(), u"/r/report.html"_qs);
    EXPECT_EQ(m_fields->HTMLReportCSSFilenameEdit->text(), u"/r/look.css"_qs);
    EXPECT_EQ(m_fields->FunctionsFilenameEdit->text(), u"/r/f.cfg"_qs);
    EXPECT_EQ(m_fields->VEOFilenameEdit->text(), u"/r/o.veo"_qs);
    EXPECT_EQ(m_fields->CITargetStringsEdit->text(), u"*"_qs);
    EXPECT_EQ(m_fields->ExcludeLinkStringsEdit->text(), u"*.pdf"_qs);
    EXPECT_EQ(m_fields->HTMLReportScriptsEdit->text(), u"(default)"_qs);
    EXPECT_TRUE(m_fields->HTMLReportFooterFilenameEdit->text().isEmpty()) << "the wizard default stays out";
    EXPECT_TRUE(m_fields->DisableLinkMediaTypeChecking->isChecked());
    EXPECT_FALSE(m_fields->IgnoreQueryStringsWhenFollowingLinks->isChecked());
    EXPECT_TRUE(list().isUnchanged);

    // Without list options the text fields become empty, even the scripts field that otherwise
    // reads "(default)". The boxes do not both go off: the one for query strings goes on.
    setCurrentListOptions(nullptr);
    m_fields->transferListOptions(0);
    EXPECT_TRUE(m_fields->HTMLReportFilenameEdit->text().isEmpty());
    EXPECT_TRUE(m_fields->HTMLReportScriptsEdit->text().isEmpty());
    EXPECT_FALSE(m_fields->DisableLinkMediaTypeChecking->isChecked());
    EXPECT_TRUE(m_fields->IgnoreQueryStringsWhenFollowingLinks->isChecked());
}

TEST_F(ListOptionFieldsTest, NewOptionsAreEmptyWithDefaultScripts)
{
    options().reportFile = StrStoreW(u"/old.html");
    // Kept only to compare addresses. kNewOptions puts another object in its place, so this
    // pointer must not be followed after the call.
    batchwizclass2 *old = currentListOptions();
    m_fields->transferListOptions(ListOptionFields::kNewOptions);
    ASSERT_TRUE(currentListOptions());
    EXPECT_NE(currentListOptions(), old);
    EXPECT_TRUE(m_fields->HTMLReportFilenameEdit->text().isEmpty());
    EXPECT_EQ(m_fields->HTMLReportScriptsEdit->text(), u"(default)"_qs);
    EXPECT_EQ(currentListOptions()->optionFlags, L::kDefaultOptionFlags);
}

TEST_F(ListOptionFieldsTest, TypingMarksTheListAndStoringWritesEveryField)
{
    m_fields->transferListOptions(0);
    // QLineEdit emits textEdited for typing but not for setText, so loading values can be told
    // from a user's edit.
    m_fields->ExcludeStringsEdit->setText(u"/private/*"_qs);
    EXPECT_TRUE(list().isUnchanged) << "a text set by the program";
    m_fields->ProcessOnlyTargetsEdit->setFocus();
    QTest::keyClicks(m_fields->ProcessOnlyTargetsEdit, u"*.html"_qs);
    EXPECT_FALSE(list().isUnchanged);

    // Marked unchanged again so that the next check shows what storing does, not what the typing
    // did.
    list().isUnchanged = true;
    m_fields->FunctionsFilenameEdit->setText(u"/f/a.cfg"_qs);
    m_fields->HTMLReportScriptsEdit->setText(u"/s/x.js"_qs);
    // Stores each field's present text, however it got there: the exclude string was set by the
    // program and never marked the list, yet it is written too.
    m_fields->transferListOptions(ListOptionFields::kStoreFields);
    EXPECT_EQ(options().excludeStrings.toQString(), u"/private/*"_qs);
    EXPECT_EQ(options().processOnlyStrings.toQString(), u"*.html"_qs);
    EXPECT_EQ(options().functionsFile.toQString(), u"/f/a.cfg"_qs);
    EXPECT_EQ(options().reportScripts.toQString(), u"/s/x.js"_qs);
    EXPECT_FALSE(list().isUnchanged) << "values that differ mark the list";

    list().isUnchanged = true;
    // Fields and options now agree, so the second pass finds no difference and leaves the mark
    // alone.
    m_fields->transferListOptions(ListOptionFields::kStoreFields);
    EXPECT_TRUE(list().isUnchanged) << "storing the same values again";
}

TEST_F(ListOptionFieldsTest, AllButton)
{
    m_fields->CITargetStringsEdit->setText(u"*"_qs);
    // The answer has to be lined up before the click, because the message box opens inside it.
    m_boxes.script(JyxID::kYes);
    m_fields->CIAllButton->click();
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Set Field to \"*\"?"_qs);
    EXPECT_TRUE(list().isUnchanged) << "the field read \"*\" already";

    m_fields->CITargetStringsEdit->setText(u"/a*"_qs);
    m_boxes.script(JyxID::kNo);
    m_fields->CIAllButton->click();
    EXPECT_EQ(m_fields->CITargetStringsEdit->text(), u"/a*"_qs);
    m_boxes.script(JyxID::kYes);
    // Here the button itself has to mark the list: it replaces "/a*" by "*" from code, not by
    // typing.
    m_fields->CIAllButton->click();
    EXPECT_EQ(m_fields->CITargetStringsEdit->text(), u"*"_qs);
    EXPECT_FALSE(list().isUnchanged);
}

TEST_F(ListOptionFieldsTest, CheckBoxesWriteTheOptionWord)
{
    m_fields->transferListOptions(0);
    m_fields->DisableLinkMediaTypeChecking->click();
    // A click flips the box. It ends with the bit cleared, so loading had shown it checked from
    // the fixture's options.
    m_fields->IgnoreQueryStringsWhenFollowingLinks->click();
    EXPECT_TRUE(options().optionFlags & L::kNoLinkMediaTypeCheck);
    EXPECT_FALSE(options().optionFlags & L::kIgnoreQueryStrings);
    EXPECT_FALSE(list().isUnchanged);

    // With no options there is no word to write the click into, and the list must not be marked
    // for an edit that is stored nowhere.
    setCurrentListOptions(nullptr);
    list().isUnchanged = true;
    m_fields->DisableLinkMediaTypeChecking->click();
    EXPECT_TRUE(list().isUnchanged) << "without list options nothing happens";
}

TEST_F(ListOptionFieldsTest, TwoFunctionsFilesAreJoinedWithOneSemicolon)
{
    const QString a = tempPath(u"a.cfg"_qs);
    const QString b = tempPath(u"b.cfg"_qs);
    // The files are created empty, since the dialog is in ExistingFiles mode and accepts only
    // names that exist.
    for (const QString &path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ModalAnswer<QFileDialog> files([&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Specify Batch Wizard Functions Files"_qs);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        answerFileDialog(*dialog, {a, b});
    });
    // The first file is in the field already and is chosen again. The result is a;b and not a;a;b,
    // so the choice replaces the old value instead of being added to it.
    options().functionsFile = StrStoreW(a);
    m_fields->BrowseFunctionsFilenameSpeedBtn->click();
    ASSERT_TRUE(files.answered());
    // The options hold the new value without a kStoreFields call: the browse button writes both
    // the field and the options.
    EXPECT_EQ(options().functionsFile.toQString(), a + u';' + b);
    EXPECT_EQ(m_fields->FunctionsFilenameEdit->text(), a + u';' + b);
    EXPECT_FALSE(list().isUnchanged);
}

TEST_F(ListOptionFieldsTest, ListEditorOkReplacesTheFieldAndCancelChangesNothing)
{
    m_fields->ExcludeStringsEdit->setText(u"/a/*;/b/*"_qs);
    {
        // Each answer lives in its own block, so the one that cancels is gone before the editor
        // opens a second time.
        ModalAnswer<TJyxListEditorForm> editor([](TJyxListEditorForm *form) { form->reject(); });
        m_fields->ExcludeTargetsEditButton->click();
        ASSERT_TRUE(editor.answered());
    }
    EXPECT_EQ(m_fields->ExcludeStringsEdit->text(), u"/a/*;/b/*"_qs);
    EXPECT_TRUE(list().isUnchanged);
    {
        ModalAnswer<TJyxListEditorForm> editor([](TJyxListEditorForm *form) {
            EXPECT_EQ(form->Memo->toPlainText(), u"/a/*\n/b/*"_qs);
            form->Memo->setPlainText(u"/a/*\n\n /c/* \n"_qs);
            form->accept();
        });
        m_fields->ExcludeTargetsEditButton->click();
        ASSERT_TRUE(editor.answered());
    }
    EXPECT_EQ(m_fields->ExcludeStringsEdit->text(), u"/a/*;/c/*"_qs);
    EXPECT_FALSE(list().isUnchanged);
}

} // namespace
} // namespace qxtest
