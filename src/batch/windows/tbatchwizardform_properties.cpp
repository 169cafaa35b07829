// The target properties and options windows of the Batch Wizard window.
#include "batch/windows/tbatchwizardform.h"

#include "batch/windows/twizardpropertiesform.h"
#include "batch/windows/twizoptform.h"
#include "support/jyxexception.h"

// Passes target editing on to the free function of the same name, and keeps one options window,
// created at first use, for later requests.
int TBatchWizardForm::editTargetProperties(BatchWizTargetClass *target, uint32_t flags)
{
    return ::editTargetProperties(this, target, flags);
}

void TBatchWizardForm::showOptionsWindow(bool toolPage)
{
    if (!optionsForm)
        optionsForm = new TWizOptForm(this); // kept while the window exists
    if (!optionsForm)
        throw JyxException(std::u16string_view(u"TBatchWizardForm::OptionsWizardClick(): can't create form"));
    // An options window already on screen is brought forward instead of being run a second time;
    // toolPage has no effect then.
    if (optionsForm->isVisible()) {
        optionsForm->raise();
        optionsForm->activateWindow();
        return;
    }
    if (toolPage)
        optionsForm->showFlags |= TWizOptForm::kShowToolPage;
    optionsForm->exec();
}
