/*
 * How long one check may run: a time limit and a stop request from outside
 * (another thread sets the flag). The check asks exhausted() between pieces
 * of work; the answer stays true once the budget is gone.
 */
#pragma once

#include "engine/engineprivate.h"

#include <atomic>
#include <chrono>

namespace qx::engine {

class CheckBudget {
public:
    enum class Why { None, TimeUp, Stopped };

    /// seconds <= 0: no time limit; stop may be null.
    CheckBudget(int seconds, const std::atomic<bool> *stop);

    bool exhausted();
    Why why() const { return why_; }
    int seconds() const { return seconds_; }

private:
    using Clock = std::chrono::steady_clock;
    int seconds_;
    Clock::time_point deadline_;
    const std::atomic<bool> *stop_;
    Why why_ = Why::None;
};

} // namespace qx::engine
