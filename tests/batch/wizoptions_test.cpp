// The Batch Wizard Options window: pages and tree, the copy it edits, what
// OK and Cancel leave in the program's options, and the number checks.
#include "batchfixture.h"
#include "buildpaths.h"
#include "modal_answer.h"

#include "batch/windows/twizoptform.h"
#include "batch/windows/wizardfiledialog.h"
#include "core/windows/filedialogs.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "core/volatileclass.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <functional>

namespace qxtest {
namespace {

using W = BatchWizClass;

// Each test gets a window of its own, built once the base fixture is ready. One window can be
// shown several times within a test, so what it remembers from one showing to the next can be
// checked too.
class WizOptionsTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_form = std::make_unique<TWizOptForm>(nullptr);
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_form.reset();
        BatchTest::TearDown();
    }

    // Shows the window modally; answer runs inside it and closes it.
    int run(std::function<void(TWizOptForm *)> answer)
    {
        // exec() returns only once the window closes. An answer that just looks at the window is
        // therefore ended here with reject(), and run() gives Rejected for it; an answer that
        // clicks OK or Cancel has already closed the window and keeps its own result.
        ModalAnswer<TWizOptForm> modal([answer](TWizOptForm *form) {
            answer(form);
            if (form->isVisible())
                form->reject();
        });
        const int result = m_form->exec();
        // The expectations of a test sit inside its answer, so an answer that never ran must count
        // as a failure, not as a pass.
        EXPECT_TRUE(modal.answered());
        return result;
    }
    void select(const char16_t *node)
    {
        // The search is recursive because pages such as Link Report lie below another node. It
        // asks for exactly one match, as a second node of the same name would make the choice
        // ambiguous.
        const QList<QTreeWidgetItem *> found = m_form->WizardOptionsTreeView->findItems(
            QString::fromUtf16(node), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        m_form->WizardOptionsTreeView->setCurrentItem(found.first());
    }

    std::unique_ptr<TWizOptForm> m_form;
};

// The same window is shown three times: it opens on Limits, then on the page selected between the
// showings, then on the tool page because the flag outranks the remembered page.
TEST_F(WizOptionsTest, LimitsFirstThenTheLastPageAndTheToolPageOnRequest)
{
    run([](TWizOptForm *form) {
        EXPECT_EQ(form->windowTitle(), u"PYX Quillox Pro Batch Wizard Options"_qs);
        EXPECT_EQ(form->WizardOptionsPageControl->currentWidget(), form->LimitsSheet);
        EXPECT_EQ(form->BWOTopLabel->text(), u"Limits"_qs);
    });
    select(u"Link Report");
    run([](TWizOptForm *form) {
        EXPECT_EQ(form->WizardOptionsPageControl->currentWidget(), form->ReportingLinksSheet);
        EXPECT_EQ(form->BWOTopLabel->text(), u"Report Options > Link Report"_qs);
        EXPECT_EQ(form->helpTopic(), u"wizard_options_link_report_node.htm"_qs);
    });
    m_form->showFlags |= TWizOptForm::kShowToolPage;
    run([](TWizOptForm *form) {
        EXPECT_EQ(form->WizardOptionsPageControl->currentWidget(), form->ToolSheet);
        EXPECT_EQ(form->BWOTopLabel->text(), u"Tool to Use"_qs);
    });
    // The request for the tool page holds for one showing: the window has cleared the flag by
    // itself.
    EXPECT_EQ(m_form->showFlags, 0u);
}

TEST_F(WizOptionsTest, ThePageListShowsEveryNameWhole)
{
    run([](TWizOptForm *form) {
        QTreeWidget *tree = form->WizardOptionsTreeView;
        // The left edge of an item includes its indentation, so a deeper node has less room. An
        // item that starts at 40 with a text 100 wide needs a viewport of at least 140. This is
        // measured while the window is shown, when the tree has its real width.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QRect shown = tree->visualItemRect(*it);
            const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
            EXPECT_LE(shown.left() + needed, tree->viewport()->width()) << (*it)->text(0).toStdString();
        }
    });
}

TEST_F(WizOptionsTest, ReportOptionsShowsTheBlankPage)
{
    // This node only groups other pages. The window is not shown here: changing the current item
    // is enough to switch the page, the label and the help topic.
    select(u"Report Options");
    EXPECT_EQ(m_form->WizardOptionsPageControl->currentWidget(), m_form->BlankSheet);
    EXPECT_EQ(m_form->BWOTopLabel->text(), u"Please select an options page"_qs);
    EXPECT_EQ(m_form->helpTopic(), u"wizard_options.htm"_qs);
}

TEST_F(WizOptionsTest, CheckBoxesEditTheCopyUntilOk)
{
    // One bit starts clear and the other set, so a single click on each box tests both directions:
    // link checking goes on and the memory check goes off.
    prg->batch->flags &= ~W::kLinkChecking;
    prg->batch->flags2 |= W::kCheckMemory;
    const uint32_t before = prg->batch->flags;
    EXPECT_EQ(run([before](TWizOptForm *form) {
                  form->checkBoxNamed(u"EnableLinkCheckingCheckBox"_qs)->click();
                  form->checkBoxNamed(u"CheckMemoryCheckBox"_qs)->click();
                  // The click reaches the working copy at once, while the program's own flags
                  // still hold the old value.
                  EXPECT_TRUE(form->workingOptions->flags & W::kLinkChecking);
                  EXPECT_EQ(prg->batch->flags, before) << "the program's options wait for OK";
                  form->CancelBtn->click();
              }),
              QDialog::Rejected);
    EXPECT_EQ(prg->batch->flags, before);
    EXPECT_TRUE(prg->batch->flags2 & W::kCheckMemory);

    // The second showing uses the same window object, so a working copy left over from the
    // cancelled showing would appear here as a checked box.
    EXPECT_EQ(run([](TWizOptForm *form) {
                  EXPECT_FALSE(form->checkBoxNamed(u"EnableLinkCheckingCheckBox"_qs)->isChecked())
                      << "a new showing starts from the program's options";
                  form->checkBoxNamed(u"EnableLinkCheckingCheckBox"_qs)->click();
                  form->checkBoxNamed(u"CheckMemoryCheckBox"_qs)->click();
                  // The button is taken by its id in the group, 2, and after OK that choice must
                  // be found as kVerbose in the program's flags.
                  form->VerbosityButtons->button(2)->click();
                  form->OKBtn->click();
              }),
              QDialog::Accepted);
    EXPECT_TRUE(prg->batch->flags & W::kLinkChecking);
    EXPECT_FALSE(prg->batch->flags2 & W::kCheckMemory);
    EXPECT_TRUE(prg->batch->flags & W::kVerbose);
}

TEST_F(WizOptionsTest, NumbersAreClampedAndBadTextKeepsTheValue)
{
    // Pointers to members let one loop drive every number field: edit picks the line edit in the
    // window, field the option it ends up in.
    struct Row {
        const char *name;
        QLineEdit *TWizOptForm::*edit;
        int32_t W::*field;
        int32_t before;
        const char16_t *typed;
        int32_t after;
    };
    // The rows probe the ends of the ranges: 1 to 100 requests, a wait of 0 to 1000000, a timeout
    // of 1 to 1000, and lower ends of 1, 0 and 10 for the last three fields. So 250 requests
    // become 100 and a source spread of -3 becomes 10, while an empty text or a word is no number
    // and leaves the old value.
    const Row rows[] = {
        {"http empty", &TWizOptForm::MaximumHTTPRequests, &W::maxHttpRequests, 7, u"", 7},
        {"http 0", &TWizOptForm::MaximumHTTPRequests, &W::maxHttpRequests, 7, u"0", 1},
        {"http 250", &TWizOptForm::MaximumHTTPRequests, &W::maxHttpRequests, 7, u"250", 100},
        {"wait -1", &TWizOptForm::PreRequestWait, &W::preRequestWaitMs, 5, u"-1", 0},
        {"wait big", &TWizOptForm::PreRequestWait, &W::preRequestWaitMs, 5, u"2000000", 1000000},
        {"timeout 0", &TWizOptForm::URLTimeout, &W::urlTimeout, 60, u"0", 1},
        {"timeout 5000", &TWizOptForm::URLTimeout, &W::urlTimeout, 60, u"5000", 1000},
        {"per page 0", &TWizOptForm::ReportsPerPageEdit, &W::reportsPerPage, 10, u"0", 1},
        {"nav -2", &TWizOptForm::NavSpreadEdit, &W::navSpread, 3, u"-2", 0},
        {"source -3", &TWizOptForm::SourceSpreadEdit, &W::sourceSpread, 150, u"-3", 10},
        {"source text", &TWizOptForm::SourceSpreadEdit, &W::sourceSpread, 150, u"wide", 150},
    };
    for (const Row &row : rows) {
        // The start value must be stored before the window is shown, because each showing takes
        // its copy from the program's options.
        prg->batch.get()->*row.field = row.before;
        run([&](TWizOptForm *form) {
            (form->*row.edit)->setText(QString::fromUtf16(row.typed));
            form->OKBtn->click();
        });
        EXPECT_EQ(prg->batch.get()->*row.field, row.after) << row.name;
    }
    // These fields are corrected without a word; the maximum number of targets, tested next, is
    // the one that speaks up.
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(WizOptionsTest, MaximumTargetsBoxes)
{
    // 20000 passes two checks in turn. It is over the limit, so the first box reports the cut to
    // 9999; that result is still above 1000, so the second box follows.
    prg->batch->maxTargets = 1000;
    run([](TWizOptForm *form) {
        form->MaximumTargetsEdit->setText(u"20000"_qs);
        form->OKBtn->click();
    });
    EXPECT_EQ(prg->batch->maxTargets, 9999u);
    ASSERT_EQ(m_boxes.count(), 2);
    EXPECT_EQ(m_boxes.boxes()[0].content,
              u"The maximum targets was over the limit of 9999. It has been changed to 9999.\n\nSee the "
              u"documentation for a way to change this limit."_qs);
    EXPECT_EQ(m_boxes.boxes()[0].instruction, u"Maximum targets is over the limit."_qs);
    EXPECT_EQ(m_boxes.boxes()[1].instruction, u"The maximum number of targets is greater than 1000."_qs);
    EXPECT_EQ(m_boxes.boxes()[1].title, u"PYX Quillox: Maximum Targets"_qs);

    // The boxes of the first part are dropped so that the counts below start from zero. 5000 is
    // also above 1000, but the text is not edited, so no question comes.
    m_boxes.clear();
    prg->batch->maxTargets = 5000;
    run([](TWizOptForm *form) {
        EXPECT_EQ(form->MaximumTargetsEdit->text(), u"5000"_qs);
        form->OKBtn->click();
    });
    EXPECT_EQ(m_boxes.count(), 0) << "an unchanged value asks nothing";

    // Too small a value is raised to 1 silently; only the upper side has boxes.
    run([](TWizOptForm *form) {
        form->MaximumTargetsEdit->setText(u"0"_qs);
        form->OKBtn->click();
    });
    EXPECT_EQ(prg->batch->maxTargets, 1u);
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(WizOptionsTest, ClearingMultiplePageReportsDisablesItsFieldsAtOnce)
{
    prg->batch->flags |= W::kMultiplePageReport;
    // The fields are checked inside the showing, before OK, since they must follow the click
    // itself and not the stored option.
    run([](TWizOptForm *form) {
        EXPECT_TRUE(form->ReportsPerPageEdit->isEnabled());
        form->checkBoxNamed(u"MultipleHTMLPageReport"_qs)->click();
        EXPECT_FALSE(form->ReportsPerPageEdit->isEnabled());
        EXPECT_FALSE(form->NavSpreadEdit->isEnabled());
        form->OKBtn->click();
    });
    EXPECT_FALSE(prg->batch->flags & W::kMultiplePageReport);
}

TEST_F(WizOptionsTest, ToolBoxChoosesToolAndSubtype)
{
    // Tool numbers are not positions in the combo box: 8 is shown as Spell check, Validator is
    // stored as 1 although it stands at index 0, and HTML Tidy (no dialog) is stored as 11. The
    // tests therefore look entries up by their text.
    prg->batch->toolType = 8;
    run([](TWizOptForm *form) {
        EXPECT_EQ(form->ToolComboBox->currentText(), u"Spell check"_qs);
        EXPECT_FALSE(form->ToolSubtypeComboBox->isEnabled());
        EXPECT_TRUE(form->ToolToUseLabel->text().startsWith(u"NOTE: When using the \"Spell check\" tool"_qs));
        form->ToolComboBox->setCurrentIndex(form->ToolComboBox->findText(u"Validator"_qs));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex(). The
        // direct call brings the subtype box up to date before it is checked, whichever signal the
        // window listens to.
        form->ToolComboBoxChange();
        EXPECT_TRUE(form->ToolSubtypeComboBox->isEnabled());
        EXPECT_EQ(form->ToolSubtypeComboBox->itemText(0), u"Full"_qs);
        form->OKBtn->click();
    });
    EXPECT_EQ(prg->batch->toolType, 1);

    // 42 belongs to no entry. The window must still show a valid choice, and a new choice made
    // from there must be stored as usual.
    prg->batch->toolType = 42;
    run([](TWizOptForm *form) {
        EXPECT_EQ(form->ToolComboBox->currentIndex(), 0) << "an unknown tool shows Validator";
        form->ToolComboBox->setCurrentIndex(form->ToolComboBox->findText(u"HTML Tidy (no dialog)"_qs));
        form->OKBtn->click();
    });
    EXPECT_EQ(prg->batch->toolType, 11);
}

TEST_F(WizOptionsTest, SubtypesAreTheEnginesValidationModes)
{
    // The expected list below depends on the engine, so the test stops here if the library cannot
    // be linked.
    ASSERT_TRUE(linkEngine(QString::fromUtf8(QX_ENGINE_LIBRARY)));

    prg->batch->toolType = 1;
    // The subtype is stored as text, not as an index. Capitals are used on purpose, to show that
    // the entry is found regardless of case and that the box shows its own spelling.
    prg->batch->toolSubtype = StrStoreW(u"ERRORS ONLY");
    run([](TWizOptForm *form) {
        QStringList items;
        for (int i = 0; i < form->ToolSubtypeComboBox->count(); ++i)
            items << form->ToolSubtypeComboBox->itemText(i);
        EXPECT_EQ(items, (QStringList{u"Full"_qs, u"Errors only"_qs, u"Errors and warnings only"_qs}));
        EXPECT_EQ(form->ToolSubtypeComboBox->currentText(), u"Errors only"_qs) << "found without case";
        form->ToolSubtypeComboBox->setCurrentIndex(2);
        form->OKBtn->click();
    });
    EXPECT_EQ(prg->batch->toolSubtype.toQString(), u"Errors and warnings only"_qs);
}

// Answers the wizard's file dialogs while it lives: the request it got and the
// files it gives back.
class ChooserAnswer {
public:
    // The chooser keeps a pointer to this object, so the object must stay in place while it is
    // installed. It answers each request with the same files and opens no dialog.
    explicit ChooserAnswer(QStringList files)
    {
        setWizardFileChooserForTests([this, files](QWidget *, const WizardFileRequest &request) {
            titles.append(QString::fromUtf16(request.title));
            filters.append(fileDialogNameFilters(request.filter));
            return files;
        });
    }
    // Removing the chooser keeps a later request from reaching an object that is gone.
    ~ChooserAnswer() { setWizardFileChooserForTests({}); }
    // Both lists grow by one entry per request, so comparing titles with a list of one also proves
    // that exactly one request was made.
    QStringList titles;
    QList<QStringList> filters;
};

// The two browse buttons differ: the style sheet goes into the program's options as soon as it is
// chosen, so Cancel does not take it back, while the report file stays in the working copy and is
// dropped.
TEST_F(WizOptionsTest, StyleSheetChosenWithBrowseStaysAfterCancel)
{
    const QString css = tempPath(u"look.css"_qs);
    run([&](TWizOptForm *form) {
        ChooserAnswer files({css});
        form->BrowseHTMLCSSReportFilenameSpeedBtnClick();
        EXPECT_EQ(files.titles, QStringList{u"Specify External CSS File"_qs});
        // value(0) gives an empty list when no request came, so the comparison fails instead of
        // reading past the end.
        EXPECT_EQ(files.filters.value(0), (QStringList{u"CSS Files (*.css)"_qs, u"All Files (*)"_qs}));
        EXPECT_EQ(form->HTMLReportCSSFilenameEdit->text(), css);
        form->CancelBtn->click();
    });
    EXPECT_EQ(prg->batch->defaultCssFile.toQString(), css);

    const QString report = tempPath(u"report.html"_qs);
    run([&](TWizOptForm *form) {
        ChooserAnswer files({report});
        form->BrowseHTMLReportFilenameSpeedBtnClick();
        EXPECT_EQ(files.titles, QStringList{u"Specify HTML Validation Report File"_qs});
        // The description's own pattern list gives way to the patterns.
        EXPECT_EQ(files.filters.value(0), (QStringList{u"HTML Files (*.html *.htm *.xhtml)"_qs, u"All Files (*)"_qs}));
        EXPECT_EQ(form->HTMLReportFilenameEdit->text(), report);
        form->CancelBtn->click();
    });
    EXPECT_TRUE(prg->batch->defaultReportFile.isEmpty()) << "the report file waits for OK";
}

TEST_F(WizOptionsTest, DefaultPlaceIsStoredWhenNoneWas)
{
    // The fixture's window is destroyed before the stored place is cleared, so whatever is found
    // afterwards comes from the new window.
    m_form.reset();
    prg->ifc->batchWizardOptionsFormPosition.clear(true);
    QWidget wizard;
    wizard.setGeometry(100, 100, 1000, 800);
    m_form = std::make_unique<TWizOptForm>(&wizard);
    // The place is read without showing the window: building it is enough to store one.
    const QString stored = prg->ifc->batchWizardOptionsFormPosition.toQString();
    EXPECT_TRUE(stored.startsWith(u"1,4,"_qs)) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(u","_qs));
    // The window must go before the local wizard widget it was given, which is destroyed at the
    // end of this test, ahead of TearDown.
    m_form.reset();
}

} // namespace
} // namespace qxtest
