// A batch run restarted with jemalloc preloaded.
#include "platform/batchallocator.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace qx::platform {

namespace {

// Set in the restarted process's environment until it takes it off: "1",
// or "2" when the restart also set the allocator's settings.
constexpr char kRestartedMark[] = "QX_BATCH_ALLOCATOR_RESTART";
constexpr char kSettingsVariable[] = "MALLOC_CONF";

} // namespace

std::string batchAllocatorSettings(unsigned cores)
{
    // One arena per engine thread; huge pages spare the run most of its
    // page faults, which on a virtual machine cost a tenth of its time.
    return "thp:always,metadata_thp:always,narenas:" + std::to_string(std::max(1u, cores));
}

void restartWithBatchAllocator(char **argv)
{
#ifdef QX_BATCH_ALLOCATOR
    const char *preload = std::getenv("LD_PRELOAD");
    if ((preload && *preload) || std::getenv(kRestartedMark) || !argv || !argv[0])
        return;
    if (::access(QX_BATCH_ALLOCATOR, R_OK) != 0)
        return;
    // Settings the user gave the allocator stand.
    const bool ownSettings = !std::getenv(kSettingsVariable);
    if (::setenv("LD_PRELOAD", QX_BATCH_ALLOCATOR, 1) != 0 || ::setenv(kRestartedMark, ownSettings ? "2" : "1", 1) != 0
        || (ownSettings
            && ::setenv(kSettingsVariable, batchAllocatorSettings(std::thread::hardware_concurrency()).c_str(), 1) != 0)) {
        forgetBatchAllocatorRestart();
        return;
    }
    ::execv("/proc/self/exe", argv);
    // Still here: the run goes on with the allocator it has.
    forgetBatchAllocatorRestart();
#else
    (void)argv;
#endif
}

void forgetBatchAllocatorRestart()
{
    const char *mark = std::getenv(kRestartedMark);
    if (!mark)
        return;
    if (std::string(mark) == "2")
        ::unsetenv(kSettingsVariable);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv(kRestartedMark);
}

} // namespace qx::platform
