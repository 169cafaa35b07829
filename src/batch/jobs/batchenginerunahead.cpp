// The engine steps of a batch run's next targets, run ahead on helper threads.
#include "batch/jobs/batchenginerunahead.h"

#include "batch/jobs/batchwizardjobclass.h"
#include "documents/links/editorlinkstore.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace {

// Targets taken ahead per engine thread: enough that a slow page holds no
// thread idle while the turns wait for it (python3-doc's 2.5 MB contents
// page takes as long as some two hundred of its other pages; with 16 the
// other threads stood idle for a tenth of the run).
constexpr size_t kEntriesPerThread = 32;
// A run that downloads its targets takes fewer: its pace is the network's,
// and a target checked ahead holds its result and its links until its turn
// (in python3-doc's crawl well over a hundred waited so).
constexpr size_t kEntriesPerThreadNetworkPaced = 4;
// How often an idle helper looks at the run control (pause and stop are
// not signalled to it).
constexpr auto kIdlePoll = std::chrono::milliseconds(100);

} // namespace

int BatchEngineRunAhead::threadsFor(int count, bool networkPaced)
{
    if (count > 0)
        return count;
    const unsigned cores = std::thread::hardware_concurrency();
    const int all = cores > 0 ? int(cores) : 1;
    return networkPaced ? std::min(all, kNetworkPacedThreads) : all;
}

BatchEngineRunAhead::BatchEngineRunAhead(BatchWizardJobClass &job, int threads)
    : m_job(job),
      m_ahead(threads > 1 && validatesThroughEngineStep(job)),
      m_window(m_ahead ? size_t(threads) * (job.networkPaced ? kEntriesPerThreadNetworkPaced : kEntriesPerThread) : 0)
{
    if (!m_ahead)
        return;
    // The program's configuration is loaded (when it must be), and the pools
    // of link texts made, before the engine steps share them.
    m_job.engineConfiguration();
    if (!m_job.jobLinkPools)
        m_job.jobLinkPools = std::make_unique<EditorLinkStoreSupport>();
    try {
        for (int i = 1; i < threads; ++i)
            m_helpers.emplace_back([this] { helperLoop(); });
    } catch (const std::system_error &) {
        // The run goes on with the threads it got; the turns run the rest.
    }
}

BatchEngineRunAhead::~BatchEngineRunAhead()
{
    {
        const std::lock_guard lock(m_lock);
        m_ending = true;
    }
    m_changed.notify_all();
    for (std::thread &helper : m_helpers)
        helper.join();
    for (const std::unique_ptr<Entry> &entry : m_entries) {
        if (entry->state == Entry::State::kDone)
            discardEngineStep(*entry->target, *entry->step);
    }
}

bool BatchEngineRunAhead::mayRunAhead() const
{
    return !m_job.stopRequested() && !m_job.pauseRequested()
        && !(m_job.jobFlags & BatchWizardJobClass::kJobNotFeeding);
}

void BatchEngineRunAhead::runStep(Entry &entry)
{
    *entry.step = runEngineStep(*entry.target);
}

bool BatchEngineRunAhead::topUpLocked()
{
    // Taken only beside targets already in the window: with none there, the
    // turn waits for the queue itself (next), and a pop here could come
    // before the one it waits for.
    bool added = false;
    while (!m_entries.empty() && m_entries.size() < m_window && mayRunAhead()) {
        BatchWizTargetClass *target = m_job.tryPopForEngine();
        if (!target)
            break;
        auto entry = std::make_unique<Entry>();
        entry->step = std::make_unique<EngineStep>();
        entry->target = target;
        m_entries.push_back(std::move(entry));
        added = true;
    }
    return added;
}

void BatchEngineRunAhead::helperLoop()
{
    std::unique_lock lock(m_lock);
    while (!m_ending) {
        Entry *todo = nullptr;
        if (mayRunAhead()) {
            if (topUpLocked())
                m_changed.notify_all();
            for (const std::unique_ptr<Entry> &entry : m_entries) {
                if (entry->state == Entry::State::kWaiting) {
                    todo = entry.get();
                    break;
                }
            }
        }
        if (!todo) {
            m_changed.wait_for(lock, kIdlePoll);
            continue;
        }
        todo->state = Entry::State::kRunning;
        lock.unlock();
        runStep(*todo);
        lock.lock();
        todo->state = Entry::State::kDone;
        m_changed.notify_all();
    }
}

BatchEngineRunAhead::Turn BatchEngineRunAhead::next()
{
    Turn turn;
    if (!m_ahead) {
        turn.target = m_job.popForEngine();
        return turn;
    }
    if (m_job.pauseRequested())
        m_job.pauseEngineWorkThread();
    std::unique_lock lock(m_lock);
    if (m_entries.empty()) {
        // Every target taken so far had its turn: wait for the queue as one
        // thread would. Helpers take none while the window is empty, so the
        // order of the pops stays the queue's.
        lock.unlock();
        BatchWizTargetClass *target = m_job.popForEngine();
        if (!target)
            return turn;
        auto entry = std::make_unique<Entry>();
        entry->step = std::make_unique<EngineStep>();
        entry->target = target;
        lock.lock();
        m_entries.push_back(std::move(entry));
    }
    topUpLocked();
    m_changed.notify_all();
    Entry &front = *m_entries.front();
    if (front.state == Entry::State::kWaiting) {
        front.state = Entry::State::kRunning;
        lock.unlock();
        runStep(front);
        lock.lock();
        front.state = Entry::State::kDone;
    }
    m_changed.wait(lock, [&] { return front.state == Entry::State::kDone; });
    turn.target = front.target;
    turn.step = std::move(front.step);
    m_entries.pop_front();
    return turn;
}
