// The texts of the target properties window (every page) and of the Batch
// Wizard Options window (every page) are not cut at 96 or at 144 DPI: each
// window is opened in a child process at that DPI. The same for the list
// option fields on the Batch Wizard window's pages.
#include "batchfixture.h"
#include "textfit.h"

#include "batch/windows/tbatchwizardform.h"
#include "batch/windows/twizardpropertiesform.h"
#include "batch/windows/twizoptform.h"

#include <QCheckBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace qxtest {
namespace {

std::string clipped(QWidget *window)
{
    return clippedTexts(window).join(u'\n').toStdString();
}

class WizardWindowTexts : public BatchTest {};

TEST_F(WizardWindowTexts, FitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(runTestAtDpi(u"WizardWindowTexts.DISABLED_InChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n"
            << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(WizardWindowTexts, DISABLED_InChild)
{
    QWidget owner;
    for (const uint32_t kind : {BatchWizTargetClass::kMakeUrl, BatchWizTargetClass::kMakeFolder}) {
        std::unique_ptr<BatchWizTargetClass> target =
            make(kind == BatchWizTargetClass::kMakeUrl ? u"http://example.com/docs/" : u"/srv/site", kind);
        TWizardPropertiesForm *form = wizardPropertiesForm(&owner);
        form->target = target.get();
        form->FollowLinksCheckBox->setChecked(true);
        form->show();
        form->updateFollowLinksControls();
        for (int page = 0; page < form->PageControl->count(); ++page) {
            if (!form->PageControl->isTabVisible(page))
                continue;
            form->PageControl->setCurrentIndex(page);
            EXPECT_EQ(clipped(form), "") << "properties, page " << form->PageControl->tabText(page).toStdString();
        }
        form->hide();
        form->target = nullptr;
    }

    TWizOptForm options(&owner);
    options.show();
    QTreeWidgetItemIterator node(options.WizardOptionsTreeView);
    for (; *node; ++node) {
        options.WizardOptionsTreeView->setCurrentItem(*node);
        EXPECT_EQ(clipped(&options), "") << "options, page " << (*node)->text(0).toStdString();
    }
    options.hide();

    TBatchWizardForm wizard(nullptr);
    wizard.runState |= TBatchWizardForm::kNoAddTargetOffer;
    for (QWidget *page : {wizard.TargetOptionsSheet, wizard.ExclusionsSheet, wizard.AdvancedSheet}) {
        wizard.WizardPageControl->setCurrentWidget(page);
        EXPECT_EQ(clipped(page), "") << "list options, page " << page->objectName().toStdString();
    }
}

} // namespace
} // namespace qxtest
