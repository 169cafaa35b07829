#include "batch/windows/tbatchwizardform.h"

void TBatchWizardForm::buildListOptionPages() {}
void TBatchWizardForm::clearListOptionFields() {}
void TBatchWizardForm::transferListOptions(uint32_t) {}
