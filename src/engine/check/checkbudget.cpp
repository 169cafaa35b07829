#include "engine/check/checkbudget.h"

namespace qx::engine {

CheckBudget::CheckBudget(int seconds, const std::atomic<bool> *stop)
    : seconds_(seconds)
    , deadline_(seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max())
    , stop_(stop)
{
}

bool CheckBudget::exhausted()
{
    if (why_ != Why::None)
        return true;
    if (stop_ && stop_->load(std::memory_order_relaxed))
        why_ = Why::Stopped;
    else if (seconds_ > 0 && Clock::now() >= deadline_)
        why_ = Why::TimeUp;
    return why_ != Why::None;
}

} // namespace qx::engine
