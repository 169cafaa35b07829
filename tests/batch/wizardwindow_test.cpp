// The Batch Wizard window with real widgets: its pages, caption, status
// texts, tool line, the list view's commands and their enabling.
#include "batchfixture.h"

#include "batch/targets/targetlistmodel.h"
#include "batch/windows/tbatchwizardform.h"
#include "core/batchwizclass.h"
#include "documents/editor/editdocument.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

namespace qxtest {
namespace {

using F = TBatchWizardForm;
using T = BatchWizTargetClass;

// Stands for the main window.
class FakeMainPort : public BatchWizardMainPort {
public:
    QWidget *mainWindow() override { return &window; }
    void openFileInEditor(const QString &path) override { openedFiles.append(path); }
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

class WizardWindowTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_form = std::make_unique<F>(&m_main);
        m_form->runState |= F::kNoAddTargetOffer;
    }
    void TearDown() override
    {
        m_form.reset();
        BatchTest::TearDown();
    }

    QString statusText() const { return m_form->SpTBXRightAlignSpacerItem1->text(); }
    QString tabText(QWidget *page) const
    {
        return m_form->WizardPageControl->tabText(m_form->WizardPageControl->indexOf(page));
    }
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = m_form->TargetListView->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(m_form->TargetListItems->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    FakeMainPort m_main;
    std::unique_ptr<F> m_form;
};

TEST_F(WizardWindowTest, BuildsItsPagesAndPlainCaption)
{
    QTabWidget *pages = m_form->WizardPageControl;
    ASSERT_EQ(pages->count(), 5);
    const QStringList captions = {u"Target List (0)"_qs, u"Target List Options"_qs, u"Exclusions"_qs,
                                  u"Advanced"_qs, u"Batch Progress"_qs};
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]) << i;
    EXPECT_EQ(pages->currentWidget(), m_form->TargetSheet);
    EXPECT_EQ(m_form->windowTitle(), u"Batch Wizard - PYX Quillox Pro"_qs);
    EXPECT_EQ(BatchWizardForm, m_form.get());
    EXPECT_EQ(m_form->TargetListItems->columnCount(), 5);
    EXPECT_GE(m_form->minimumWidth(), 615);
    EXPECT_GE(m_form->minimumHeight(), 500);
    EXPECT_EQ(m_form->BatchProgressEditDocument->lineCount(), 2);
}

} // namespace
} // namespace qxtest
