#include "batch/windows/tbatchwizardform.h"

void TBatchWizardForm::TargetAddFileClick() {}
void TBatchWizardForm::TargetAddFolderClick() {}
void TBatchWizardForm::TargetAddURLClick() {}
void TBatchWizardForm::TargetAddBtnClick() {}
void TBatchWizardForm::FileNewClick() {}
void TBatchWizardForm::FileCloseClick() {}
void TBatchWizardForm::FileOpenClick() {}
void TBatchWizardForm::FileSaveClick() {}
void TBatchWizardForm::FileSaveAsClick() {}
void TBatchWizardForm::FileReopenLastReportClick() {}

bool TBatchWizardForm::FormCloseQuery()
{
    return !isRunning();
}

void TBatchWizardForm::WMDropFiles(const QStringList &) {}
void TBatchWizardForm::fillRecentListsMenu() {}
void TBatchWizardForm::recentListClick(int) {}
void TBatchWizardForm::clearRecentListsClick() {}

int TBatchWizardForm::openTargetList(QObject *, const QString &, uint32_t)
{
    return 1;
}

int TBatchWizardForm::querySaveTargetList()
{
    return 0;
}
