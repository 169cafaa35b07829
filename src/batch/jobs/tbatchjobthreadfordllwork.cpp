// The engine work thread of a batch run.
#include "batch/jobs/tbatchjobthreadfordllwork.h"

#include "batch/jobs/batchenginerunahead.h"
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/batchtargetwork.h"

#include <QCoreApplication>

using namespace batchjob;

namespace {

constexpr char16_t kTitle[] = u"Batch Wizard Job Exception (DLL Work Thread) (v17.0400)";
constexpr char16_t kSupport[] =
    u"Please report this text to Quillox support (support@quillox.example) so that the problem can be fixed.";

} // namespace

TBatchJobThreadForDLLWork::TBatchJobThreadForDLLWork(BatchWizardJobClass &job) : m_job(job) {}

TBatchJobThreadForDLLWork::~TBatchJobThreadForDLLWork()
{
    // A thread object destroyed while still joinable ends the program, so the join has to happen
    // here; joinable() is false when start() was never called.
    if (m_thread.joinable())
        m_thread.join();
}

void TBatchJobThreadForDLLWork::start()
{
    // A finished thread stays joinable until it is joined, so a second call does not start another
    // one, even after Execute() has returned.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Execute(); });
}

bool TBatchJobThreadForDLLWork::runOneTurn(BatchEngineRunAhead &runAhead)
{
    // These two exceptions cost one target at most: they are reported and the turn still counts as
    // true, so Execute() goes on with the next target. Other exceptions pass up and end the
    // thread's loop.
    try {
        BatchEngineRunAhead::Turn turn = runAhead.next();
        if (!turn.target)
            return false;
        ProcessJob(m_job, *turn.target, turn.step.get());
        turn.target->compactAfterProcessing();
    } catch (const EOutOfMemoryError &e) {
        m_job.handleMemoryTooLow();
        sayException(m_job, u"2011032000: ", e);
    } catch (const JyxException &e) {
        sayException(m_job, u"2011032001: ", e);
    }
    return true;
}

void TBatchJobThreadForDLLWork::Execute()
{
    try {
        // Lives inside the try block, so it is destroyed before engineThread is cleared below.
        BatchEngineRunAhead runAhead(m_job, BatchEngineRunAhead::threadsFor(m_job.engineThreadCount, m_job.networkPaced));
        while (!m_job.stopRequested() && !(m_job.jobFlags & BatchWizardJobClass::kJobNotFeeding)
               && m_job.engineThreadRuns()) {
            if (!runOneTurn(runAhead))
                break;
        }
    } catch (const std::exception &e) {
        QString text = QStringLiteral("2011031800: ") + QString::fromUtf8(e.what()) + QStringLiteral("\n\n")
                     + QString::fromUtf16(kSupport);
        if (auto *jyx = dynamic_cast<const JyxException *>(&e))
            text = QStringLiteral("2011031800: ") + QString::fromStdU16String(jyx->classAndMessage())
                 + QStringLiteral("\n\n") + QString::fromUtf16(kSupport);
        if (m_job.context)
            m_job.context->showThreadException(QString::fromUtf16(kTitle), text);
    }
    // Reached after a caught exception too. Cleared before the wake-up, so that a thread woken by
    // it already finds the end recorded.
    m_job.engineThread = nullptr;
    m_job.wakeSleepers();
}
