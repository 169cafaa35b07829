#include "batch/windows/tbatchwizardform.h"

int TBatchWizardForm::editTargetProperties(BatchWizTargetClass *, uint32_t)
{
    return 1;
}

void TBatchWizardForm::showOptionsWindow(bool) {}
