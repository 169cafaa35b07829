/*
 * Ends a check by latching the first reason found, so later looks repeat it without reading the
 * clock or flag.
 */
#include "engine/check/checkbudget.h"

namespace qx::engine {

CheckBudget::CheckBudget(int seconds, const std::atomic<bool> *stop, std::function<void()> onLook)
    : seconds_(seconds)
    , deadline_(seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max())
    , stop_(stop)
    , onLook_(std::move(onLook))
{
}

bool CheckBudget::exhausted()
{
    if (why_ != Why::None) {
        untilLook_ = 0; // every later spend() answers at once
        return true;
    }
    if (onLook_)
        onLook_();
    // The flag is tested first, so a check both stopped and past its deadline reports Stopped.
    if (stop_ && stop_->load(std::memory_order_relaxed))
        why_ = Why::Stopped;
    else if (seconds_ > 0 && Clock::now() >= deadline_)
        why_ = Why::TimeUp;
    // spend() refilled the counter before calling; left so, its next calls would return false.
    if (why_ != Why::None)
        untilLook_ = 0;
    return why_ != Why::None;
}

} // namespace qx::engine
