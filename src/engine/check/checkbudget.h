/*
 * How long one check may run: a time limit and a stop request from outside
 * (another thread sets the flag). The check asks exhausted() between pieces
 * of work, and its scans call spend() as they go, which looks at the budget
 * once per kPollUnits units of work; the answer stays true once the budget
 * is gone.
 */
#pragma once

#include "engine/engineprivate.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace qx::engine {

class CheckBudget {
public:
    enum class Why { None, TimeUp, Stopped };

    /// Units of work between two looks: a look costs a clock read, a unit
    /// about a nanosecond (a character scanned); steps that cost more spend
    /// the units below.
    static constexpr size_t kPollUnits = size_t(1) << 18;
    static constexpr size_t kTagUnits = 16;      ///< a tag or tree node visited
    static constexpr size_t kMessageUnits = 256; ///< a message or parse error handled

    /// seconds <= 0: no time limit; stop may be null; onLook (tests) is
    /// called at every look while the budget lasts.
    CheckBudget(int seconds, const std::atomic<bool> *stop, std::function<void()> onLook = {});

    bool exhausted();
    /// Counts units of work done; true once the budget is gone.
    bool spend(size_t units)
    {
        if (units < untilLook_) {
            untilLook_ -= units;
            return false;
        }
        untilLook_ = kPollUnits;
        return exhausted();
    }
    Why why() const { return why_; }
    int seconds() const { return seconds_; }

private:
    using Clock = std::chrono::steady_clock;
    int seconds_;
    Clock::time_point deadline_;
    const std::atomic<bool> *stop_;
    std::function<void()> onLook_;
    size_t untilLook_ = kPollUnits;
    Why why_ = Why::None;
};

/// spend() on a budget that may be null (a scan run outside a check).
inline bool budgetSpent(CheckBudget *budget, size_t units = 1)
{
    return budget && budget->spend(units);
}

} // namespace qx::engine
