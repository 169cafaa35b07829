#include "engine/check/memory/largestack.h"

#include "platform/freedmemory.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qx::engine {

namespace {

struct Job {
    const std::function<void()> *work;
    std::exception_ptr error;
};

void *runJob(void *arg)
{
    auto *job = static_cast<Job *>(arg);
    try {
        (*job->work)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}

/// pthread attributes destroyed on scope exit.
struct ThreadAttributes {
    pthread_attr_t attributes;
    bool ok = pthread_attr_init(&attributes) == 0;
    ~ThreadAttributes()
    {
        if (ok)
            pthread_attr_destroy(&attributes);
    }
};

/// A mapped stack with a guard page below it.
struct Stack {
    char *mapping = nullptr;
    size_t mappingBytes = 0;
    size_t guardBytes = 0;

    void *base() const { return mapping + guardBytes; }
    size_t bytes() const { return mappingBytes - guardBytes; }
};

/// Stacks of finished runs, kept for the next ones: mapping hundreds of
/// megabytes and faulting the used pages in again for every document cost
/// more than checking a small page.
class StackCache {
public:
    ~StackCache()
    {
        for (const Stack &stack : free_)
            munmap(stack.mapping, stack.mappingBytes);
    }

    Stack take(size_t bytes)
    {
        {
            const std::lock_guard lock(mutex_);
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (it->bytes() >= bytes) {
                    const Stack stack = *it;
                    free_.erase(it);
                    return stack;
                }
            }
        }
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        Stack stack;
        stack.guardBytes = page;
        stack.mappingBytes = (bytes + page - 1) / page * page + page;
        void *mapping = mmap(nullptr, stack.mappingBytes, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            return {};
        stack.mapping = static_cast<char *>(mapping);
        if (mprotect(stack.mapping, stack.guardBytes, PROT_NONE) != 0) {
            munmap(stack.mapping, stack.mappingBytes);
            return {};
        }
        return stack;
    }

    void give(const Stack &stack)
    {
        // Keeps the pages a usual run touches (stacks grow down); a deep run's
        // other pages go back to the system.
        // None is kept while the process gives freed memory back at once.
        if (!qx::platform::freedMemoryGoesBackAtOnce()) {
            const size_t keep = std::min(kKeptBytes, stack.bytes());
            madvise(stack.base(), stack.bytes() - keep, MADV_DONTNEED);
            const std::lock_guard lock(mutex_);
            if (free_.size() < kKeptStacks) {
                free_.push_back(stack);
                return;
            }
        }
        munmap(stack.mapping, stack.mappingBytes);
    }

private:
    static constexpr size_t kKeptStacks = 4; // the editor and a few batch threads
    static constexpr size_t kKeptBytes = size_t(1) << 20;
    std::mutex mutex_;
    std::vector<Stack> free_;
};

StackCache &stackCache()
{
    static StackCache cache;
    return cache;
}

/// The calling thread's stack: its lowest address and size, 0 if unknown.
struct StackBounds {
    uintptr_t bottom = 0;
    size_t bytes = 0;
};

StackBounds stackBoundsOfThisThread()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return {};
    void *low = nullptr;
    size_t bytes = 0;
    const bool known = pthread_attr_getstack(&attributes, &low, &bytes) == 0;
    pthread_attr_destroy(&attributes);
    return known ? StackBounds{reinterpret_cast<uintptr_t>(low), bytes} : StackBounds{};
}

/// Bytes of stack below this frame on the calling thread, 0 if unknown.
size_t stackRoomHere()
{
    // Asked once per thread: for the main thread glibc reads /proc/self/maps.
    thread_local const StackBounds bounds = stackBoundsOfThisThread();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > bounds.bottom && here - bounds.bottom < bounds.bytes ? here - bounds.bottom : 0;
}

} // namespace

bool runWithStackRoom(size_t roomBytes, size_t stackBytes, const std::function<void()> &work)
{
    if (stackRoomHere() < roomBytes)
        return runWithLargeStack(stackBytes, work);
    work();
    return true;
}

bool runWithLargeStack(size_t stackBytes, const std::function<void()> &work)
{
    const Stack stack = stackCache().take(stackBytes);
    if (!stack.mapping)
        return false;
    ThreadAttributes attributes;
    Job job{&work, nullptr};
    pthread_t thread;
    if (!attributes.ok || pthread_attr_setstack(&attributes.attributes, stack.base(), stack.bytes()) != 0 ||
        pthread_create(&thread, &attributes.attributes, &runJob, &job) != 0) {
        stackCache().give(stack);
        return false;
    }
    pthread_join(thread, nullptr);
    stackCache().give(stack);
    if (job.error)
        std::rethrow_exception(job.error);
    return true;
}

} // namespace qx::engine
