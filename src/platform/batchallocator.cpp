// A check of documents in bulk started with jemalloc preloaded.
#include "platform/batchallocator.h"

#include "platform/asciichars.h"
#include "platform/freedmemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace qx::platform {

namespace {

// Set in the started program's environment until it takes it off: "1", or
// "2" when the launcher also set the allocator's settings, "3" when it also
// held huge pages back.
constexpr char kPreloadMark[] = "QX_BATCH_ALLOCATOR_PRELOAD";
constexpr char kSettingsVariable[] = "MALLOC_CONF";

using ascii::startsWithNoCase;

// Whether this process runs with the huge pages the launcher held back.
std::atomic<bool> hugePagesHeldBack{false};

bool thpDisabled()
{
    return ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1;
}

// Until the run says whether it downloads (returnFreedMemoryAtOnce,
// takeHeldBackHugePages), the start (the window, the settings, the list)
// gets small pages: in huge ones its freed room stays resident. The flag
// outlives the exec. False when huge pages were off already.
bool holdBackHugePages()
{
    return !thpDisabled() && ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
}

// "-b" alone or with one digit.
bool isBatchWord(std::string_view word)
{
    return startsWithNoCase(word, "-b") && (word.size() == 2 || (word.size() == 3 && isDecimalDigit(word[2])));
}

} // namespace

bool asksForUnattendedBatchRun(const std::vector<std::string> &arguments)
{
    const bool batch = std::any_of(arguments.begin(), arguments.end(), [](const std::string &a) { return isBatchWord(a); });
    const bool quit =
        std::any_of(arguments.begin(), arguments.end(), [](const std::string &a) { return startsWithNoCase(a, "-quit"); });
    return batch && quit;
}

bool asksForBulkCheck(const std::vector<std::string> &arguments)
{
    const bool siteCheck = std::any_of(arguments.begin(), arguments.end(),
                                       [](const std::string &a) { return std::string_view(a).starts_with("--check"); });
    return siteCheck || asksForUnattendedBatchRun(arguments);
}

std::string batchAllocatorSettings(unsigned cores)
{
    // One arena per engine thread; huge pages spare the run most of its
    // page faults, which on a virtual machine cost a tenth of its time.
    return "thp:always,metadata_thp:always,narenas:" + std::to_string(std::max(1u, cores));
}

bool preloadBatchAllocator()
{
#ifdef QX_BATCH_ALLOCATOR
    const char *preload = std::getenv("LD_PRELOAD");
    if ((preload && *preload) || ::access(QX_BATCH_ALLOCATOR, R_OK) != 0)
        return false;
    // Settings the user gave the allocator stand.
    const bool ownSettings = !std::getenv(kSettingsVariable);
    const bool heldBack = ownSettings && holdBackHugePages();
    const char *mark = !ownSettings ? "1" : heldBack ? "3" : "2";
    // The mark first: forgetting it takes off whatever else was set.
    const bool set = ::setenv(kPreloadMark, mark, 1) == 0 &&
                     ::setenv("LD_PRELOAD", QX_BATCH_ALLOCATOR, 1) == 0 &&
                     (!ownSettings || ::setenv(kSettingsVariable,
                                               batchAllocatorSettings(std::thread::hardware_concurrency()).c_str(), 1) == 0);
    if (!set) {
        if (heldBack)
            ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
        forgetBatchAllocatorPreload();
    }
    return set;
#else
    return false;
#endif
}

void returnFreedMemoryAtOnce()
{
    if (!giveFreedMemoryBackAtOnce())
        return;
    hugePagesHeldBack = false;
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    // What the start left free goes now, its huge pages split.
    mallocControl()("arena.4096.purge", nullptr, nullptr, nullptr, 0); // 4096: every arena
}

void takeHeldBackHugePages()
{
    if (hugePagesHeldBack.exchange(false))
        ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

void forgetBatchAllocatorPreload()
{
    const char *mark = std::getenv(kPreloadMark);
    if (!mark)
        return;
    const std::string_view launcherMark(mark);
    if (launcherMark == "3")
        hugePagesHeldBack = true;
    if (launcherMark == "2" || launcherMark == "3")
        ::unsetenv(kSettingsVariable);
    ::unsetenv("LD_PRELOAD");
    ::unsetenv(kPreloadMark);
}

} // namespace qx::platform
