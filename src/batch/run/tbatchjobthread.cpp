// The job thread of a batch run.
#include "batch/run/tbatchjobthread.h"

#include "batch/jobs/batchjobinternal.h"
#include "batch/run/batchrun.h"

#include <QThread>

using namespace batchjob;

namespace {

// Carries a run from the making of its job to its deletion on one thread. Execute sets the job up,
// publishes it to the run and takes it through its phases; an exception there is shown through the
// context and its text kept for the outcome. If the job was made, the closing steps, the outcome,
// the detaching and the deletion follow in that order, and the run is reported as ended last.
constexpr char16_t kTitle[] = u"Batch Wizard Job Exception (v17.0400)";
constexpr char16_t kSupport[] =
    u"Please report this text to Quillox support (support@quillox.example) so that the problem can be fixed.";

QString exceptionText(const std::exception &e)
{
    // The cast gives null for other exception types, which fall through to what(), read as UTF-8.
    if (auto *jyx = dynamic_cast<const JyxException *>(&e))
        return QString::fromStdU16String(jyx->classAndMessage());
    return QString::fromUtf8(e.what());
}

} // namespace

TBatchJobThread::TBatchJobThread(BatchRun &run, std::vector<BatchDocumentSnapshot> documents, uint32_t mode,
                                 BatchJobOutputReceiver *receiver)
    : m_run(run), m_documents(std::move(documents)), m_mode(mode), m_receiver(receiver)
{
}

TBatchJobThread::~TBatchJobThread()
{
    // Qt does not allow a QThread object to be destroyed while its thread still runs.
    if (m_thread)
        m_thread->wait();
}

void TBatchJobThread::start()
{
    // The thread object is kept after its thread ends, so an instance runs only once.
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { Execute(); }));
    m_thread->setObjectName(QStringLiteral("BatchJobThread"));
    m_thread->start();
}

bool TBatchJobThread::wait(int ms)
{
    return !m_thread || m_thread->wait(QDeadlineTimer(ms));
}

void TBatchJobThread::runPhases(BatchWizardJobClass &job)
{
    job.runStartPhase(&m_documents, m_mode);
    job.runBeforeMainPhase(m_mode);
    job.runMainPhase();
    // An exception in runMainPhase skips this line and the completion phase, so the closing steps
    // then find the flag as that phase left it.
    job.jobFlags &= ~BatchWizardJobClass::kJobMainPhase;
    job.runCompletionPhase(m_mode);
}

void TBatchJobThread::Execute()
{
    std::unique_ptr<BatchWizardJobClass> job;
    QString failure;
    try {
        job = std::make_unique<BatchWizardJobClass>(&m_run.runControl);
        job->context = &m_run.context();
        job->engineThreadCount = m_run.engineThreads;
        job->jobThread = this;
        job->leavesLinksToProcessEnd = m_run.context().processEndsAfterRun();
        job->attachReceiver(m_receiver);
        if (batchDownloaderFactory())
            job->downloader = batchDownloaderFactory()(*job);
        // Published only once it is set up, so that stop and withJob never meet a half-prepared
        // job.
        m_run.attachJob(job.get());
        runPhases(*job);
    } catch (const std::exception &e) {
        failure = exceptionText(e);
        const QString text = QStringLiteral("2011031502: ") + exceptionText(e) + QStringLiteral("\n\n")
                           + QString::fromUtf16(kSupport);
        m_run.context().showThreadException(QString::fromUtf16(kTitle), text);
    }
    // Empty when making the job itself threw: then there is no outcome to deliver, but the run
    // still ends below.
    if (job) {
        try {
            // Guarded separately, so that a failure here is shown but cannot keep the job from
            // being detached and deleted.
            job->runClosingSteps();
        } catch (const std::exception &e) {
            m_run.context().showThreadException(QString::fromUtf16(kTitle),
                                                QStringLiteral("2011031502: ") + exceptionText(e));
        }
        m_run.context().runOutcome(job->takeOutcome(failure));
        m_run.detachJob();
        job.reset();
    }
    m_run.ended();
}
