// A batch run without a window.
#include "batch/run/batchheadlessrun.h"

#include <chrono>

// Lets a caller without a window run a batch job by using its own waiting thread as the run's UI
// thread. start records that thread's id; other threads hand work over through synchronize, which
// queues a pointer to a task on its own stack, and serveUntilEnd takes the task out, runs it and
// signals back. One condition variable carries the wakeups for new tasks, finished tasks and the
// run's end. While a run is active its starter must keep calling serveUntilEnd, or a thread in
// synchronize stays blocked.
BatchHeadlessRun::BatchHeadlessRun()
    : m_output([this](const StrStoreW &text, uint32_t flags, bool replacesLast) {
          const QString line = text.toQString();
          {
              const std::lock_guard lock(m_lock);
              if (replacesLast && !m_lines.isEmpty())
                  m_lines.last() = line;
              else
                  m_lines.append(line);
          }
          // Called after m_lock is released, so the callback can call lines() without a deadlock.
          if (onLine)
              onLine(line, flags);
      }),
      m_run(*this)
{
}

BatchHeadlessRun::~BatchHeadlessRun()
{
    // stop only asks the run to end. Tasks are served until it has, because a job thread blocked
    // in synchronize could not finish and the join in BatchRun's destructor would wait for it
    // forever.
    m_run.stop();
    while (!serveUntilEnd(1000)) {
    }
}

bool BatchHeadlessRun::start(uint32_t mode, std::vector<BatchDocumentSnapshot> documents)
{
    // Set before the run's threads exist, since synchronize compares against it.
    m_server = std::this_thread::get_id();
    return m_run.start(mode, std::move(documents), &m_output);
}

bool BatchHeadlessRun::serveUntilEnd(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_lock);
    for (;;) {
        while (!m_tasks.empty()) {
            Task *task = m_tasks.front();
            m_tasks.pop_front();
            // The work runs unlocked, as it may call members that take m_lock, which is not
            // recursive.
            lock.unlock();
            (*task->work)();
            lock.lock();
            // The task lives on the stack of the waiting thread and may vanish once that thread
            // sees done, so it is not touched after this.
            task->done = true;
            m_signal.notify_all();
        }
        if (!m_run.isRunning())
            return true;
        // A task queued just as the time runs out is still served, so a call can last longer than
        // ms.
        if (m_signal.wait_until(lock, deadline) == std::cv_status::timeout && m_tasks.empty())
            return !m_run.isRunning();
    }
}

bool BatchHeadlessRun::run(uint32_t mode, std::vector<BatchDocumentSnapshot> documents)
{
    if (!start(mode, std::move(documents)))
        return false;
    while (!serveUntilEnd(1000)) {
    }
    return true;
}

QStringList BatchHeadlessRun::lines()
{
    const std::lock_guard lock(m_lock);
    return m_lines;
}

void BatchHeadlessRun::synchronize(const std::function<void()> &work)
{
    if (std::this_thread::get_id() == m_server) {
        work();
        return;
    }
    Task task;
    task.work = &work;
    std::unique_lock lock(m_lock);
    m_tasks.push_back(&task);
    m_signal.notify_all();
    m_signal.wait(lock, [&] { return task.done; });
}

void BatchHeadlessRun::openInEditor(const std::vector<QString> &documents)
{
    for (const QString &name : documents)
        openedInEditor.append(name);
}

void BatchHeadlessRun::showThreadException(const QString &title, const QString &text)
{
    const std::lock_guard lock(m_lock);
    exceptions.append(title + QStringLiteral(": ") + text);
}

void BatchHeadlessRun::startLinkCheckJob()
{
    ++linkCheckerStarts;
    BatchRunContext::startLinkCheckJob();
}

void BatchHeadlessRun::openReport(const StrStoreW &file)
{
    const std::lock_guard lock(m_lock);
    reportsOpened.append(file.toQString());
}

std::optional<BatchRunOutcome> BatchHeadlessRun::outcome()
{
    const std::lock_guard lock(m_lock);
    return m_outcome;
}

void BatchHeadlessRun::runOutcome(const BatchRunOutcome &outcome)
{
    const std::lock_guard lock(m_lock);
    m_outcome = outcome;
}

void BatchHeadlessRun::documentDone(const BatchDocumentResult &document)
{
    if (onDocument)
        onDocument(document);
}

void BatchHeadlessRun::runEnded()
{
    // The run is already marked as ended here. Taking the lock keeps this wakeup from falling
    // between the isRunning test in serveUntilEnd and its wait.
    const std::lock_guard lock(m_lock);
    m_signal.notify_all();
}
