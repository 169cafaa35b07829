/*
 * BatchEngineRunAhead: the engine work of a batch run on several cores.
 * The engine work thread still takes the queued targets one at a time, in
 * the order it pops them, and does each one's work in that turn: its
 * progress lines, links, hooks, report section and counts. Helper threads
 * meanwhile run the engine on the targets popped next (their engine step,
 * batchtargetwork.h), so that a target's turn mostly finds its check done.
 * Everything a run shows or writes thus comes in the same order whatever the
 * number of threads; only the checking itself runs side by side.
 *
 * Made and used on the engine work thread only; its helpers end with it.
 */
#pragma once

#include "batch/jobs/batchtargetwork.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BatchWizardJobClass;
class BatchWizTargetClass;

class BatchEngineRunAhead {
public:
    // threads: the engine runs at once, the engine work thread's own
    // included; with 1 (or a tool whose engine step cannot run ahead)
    // nothing is taken ahead.
    BatchEngineRunAhead(BatchWizardJobClass &job, int threads);
    // Ends the helpers and frees what ran ahead for targets whose turn never
    // came (a stopped run); those targets stay unprocessed.
    ~BatchEngineRunAhead();
    BatchEngineRunAhead(const BatchEngineRunAhead &) = delete;
    BatchEngineRunAhead &operator=(const BatchEngineRunAhead &) = delete;

    struct Turn {
        BatchWizTargetClass *target = nullptr; // null: nothing left (as popForEngine)
        std::unique_ptr<EngineStep> step;      // null: the turn runs the whole work
    };
    // The next target in pop order with its engine step done.
    Turn next();

    // The number of engine threads a run uses when asked for count (0: as
    // many as the machine has cores, and no more than
    // kNetworkPacedThreads in a run that downloads its targets).
    static int threadsFor(int count, bool networkPaced);
    // A downloading run's pace is the network's: more threads only hold
    // more pages and their checkers at once.
    static constexpr int kNetworkPacedThreads = 4;

private:
    struct Entry {
        BatchWizTargetClass *target = nullptr;
        enum class State { kWaiting, kRunning, kDone } state = State::kWaiting;
        std::unique_ptr<EngineStep> step;
    };

    // Pops queued targets into the window while it has room, without
    // waiting (m_lock held); whether it took any.
    bool topUpLocked();
    void helperLoop();
    // Whether helpers may start another engine step now.
    bool mayRunAhead() const;
    // Runs the engine step of entry (taken as running under m_lock).
    void runStep(Entry &entry);

    BatchWizardJobClass &m_job;
    const bool m_ahead;
    const size_t m_window;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Entry>> m_entries; // in pop order
    bool m_ending = false;
    std::vector<std::thread> m_helpers;
};
