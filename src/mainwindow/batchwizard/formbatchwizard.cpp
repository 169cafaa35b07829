// The main form's Batch Wizard members: the command queue's and the exit
// sequence's questions about the wizard, answered through its link.
#include "batch/windows/tbatchwizardform.h"
#include "mainwindow/batchwizard/batchwizardlink.h"
#include "core/prgclass.h"
#include "mainwindow/tpyxqeform.h"

namespace {

// Flag of openTargetList: the named file.
constexpr uint32_t kOpenNamedList = 4;

} // namespace

// Creates the link that the other members here go through. Those that show, raise or delete the
// wizard use m_batchWizard without a null test, so this must run before them.
void TPYXQEForm::bindBatchWizardCommands()
{
    m_batchWizard = new BatchWizardLink(*this);
    m_batchWizard->bindCommands();
}

bool TPYXQEForm::batchWizardExists() const
{
    // Before the link is made this answers false, so the question may be asked at any time.
    return m_batchWizard && m_batchWizard->exists();
}

bool TPYXQEForm::batchWizardRunning() const
{
    return m_batchWizard && m_batchWizard->running();
}

bool TPYXQEForm::batchWizardBusy() const
{
    return batchWizardRunning();
}

void TPYXQEForm::showBatchWizard(uint32_t option)
{
    m_batchWizard->showBatchWizard(nullptr, option);
}

void TPYXQEForm::showBatchWizard()
{
    m_batchWizard->showBatchWizard(nullptr, BatchWizardLink::kForCommand);
}

void TPYXQEForm::raiseBatchWizard()
{
    if (TBatchWizardForm *wizard = m_batchWizard->wizard()) {
        wizard->show();
        wizard->raise();
        wizard->activateWindow();
    }
}

void TPYXQEForm::refreshBatchToolLine()
{
    if (TBatchWizardForm *wizard = m_batchWizard->wizard())
        wizard->updateStatusBar(QString(), TBatchWizardForm::kToolLine);
}

// Returns what the wizard's openTargetList gives, or -1 when there is no wizard; none is created
// for the purpose.
int TPYXQEForm::openBatchTargetList(const QString &path)
{
    TBatchWizardForm *wizard = m_batchWizard->wizard();
    return wizard ? wizard->openTargetList(nullptr, path, kOpenNamedList) : -1;
}

void TPYXQEForm::startBatchProcessing()
{
    if (TBatchWizardForm *wizard = m_batchWizard->wizard())
        wizard->FileStartProcessingClick(nullptr);
}

void TPYXQEForm::setBatchStatusText(const QString &text)
{
    if (TBatchWizardForm *wizard = m_batchWizard->wizard())
        wizard->setStatusText(text);
}

void TPYXQEForm::showBatchOptions()
{
    if (TBatchWizardForm *wizard = m_batchWizard->wizard())
        wizard->OptionsWizardClick(nullptr);
}

// Only the answer 1 of querySaveTargetList becomes kCancelled and holds up the exit. Any other
// answer gives 0, and so does a wizard that does not exist, since it has no list to save.
int TPYXQEForm::askBatchWizardSaveList()
{
    TBatchWizardForm *wizard = m_batchWizard->wizard();
    return wizard && wizard->querySaveTargetList() == 1 ? qx::core::shutdown::kCancelled : 0;
}

void TPYXQEForm::hideBatchWizard()
{
    if (TBatchWizardForm *wizard = m_batchWizard->wizard())
        wizard->hide();
}

void TPYXQEForm::saveAndDeleteBatchWizard()
{
    m_batchWizard->saveAndDelete();
}

// A running batch is told to stop before the quit command is queued. The quit itself goes through
// the command queue instead of closing the form from here, and nothing is queued once prg or its
// vol is gone.
void TPYXQEForm::quitOnTermination()
{
    if (batchWizardRunning())
        m_batchWizard->wizard()->stopProcessing(true);
    if (prg && prg->vol)
        prg->vol->queueCommand(QString::fromUtf16(volatileclass::kQuitCommand));
}
