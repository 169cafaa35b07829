// A batch run restarted with tcmalloc preloaded.
#include "platform/batchallocator.h"

#include <cstdlib>
#include <unistd.h>

namespace qx::platform {

namespace {

// Set in the restarted process's environment until it takes it off.
constexpr char kRestartedMark[] = "QX_BATCH_ALLOCATOR_RESTART";

} // namespace

void restartWithBatchAllocator(char **argv)
{
#ifdef QX_BATCH_ALLOCATOR
    const char *preload = std::getenv("LD_PRELOAD");
    if ((preload && *preload) || std::getenv(kRestartedMark) || !argv || !argv[0])
        return;
    if (::access(QX_BATCH_ALLOCATOR, R_OK) != 0)
        return;
    if (::setenv("LD_PRELOAD", QX_BATCH_ALLOCATOR, 1) != 0 || ::setenv(kRestartedMark, "1", 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Still here: the run goes on with the allocator it has.
    ::unsetenv("LD_PRELOAD");
    ::unsetenv(kRestartedMark);
#else
    (void)argv;
#endif
}

void forgetBatchAllocatorRestart()
{
    if (!std::getenv(kRestartedMark))
        return;
    ::unsetenv("LD_PRELOAD");
    ::unsetenv(kRestartedMark);
}

} // namespace qx::platform
