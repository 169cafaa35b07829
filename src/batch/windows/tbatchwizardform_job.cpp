// The Batch Wizard window's link to the run: starting its threads, stopping
// it and reading what the progress caption needs.
#include "batch/windows/tbatchwizardform.h"

#include "batch/jobs/batchwizardjobclass.h"

TBatchWizardForm::RunProgress TBatchWizardForm::runProgress() const
{
    return {};
}

void TBatchWizardForm::showRunProgress() {}

bool TBatchWizardForm::startRun(uint32_t)
{
    return false;
}

void TBatchWizardForm::stopRun() {}

void TBatchWizardForm::finishRun() {}

BatchJobImportantMessages *TBatchWizardForm::runImportantMessages()
{
    return nullptr;
}

void TBatchWizardForm::passResultsToDocuments() {}
