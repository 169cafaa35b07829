#include "script/scriptstack.h"

#include "support/sanitizerbuild.h"

#include <exception>

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#if defined(QX_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(QX_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace qx::script {
namespace {

// Address space only: pages are taken as the run touches them. Room for
// the deepest nesting a run may reach with the sanitizers' frames.
#if defined(QX_ASAN) || defined(QX_TSAN)
constexpr size_t kStackSize = size_t(1) << 30;
#else
constexpr size_t kStackSize = size_t(256) << 20;
#endif
// An overflow meets this instead of other memory.
constexpr size_t kGuardSize = 64 * 1024;
// After a run, the pages below this much of the stack are given back
// (lazily: the kernel takes them only when it needs memory).
constexpr size_t kKeptPages = size_t(8) << 20;

StackRange measureThreadStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return {};
    void *address = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0 && address && size;
    pthread_attr_destroy(&attributes);
    if (!known)
        return {};
    return {uintptr_t(address), uintptr_t(address) + size};
}

struct ThreadStacks {
    bool measured = false;
    StackRange thread;
    char *mapping = nullptr;
    bool running = false;
    ThreadStacks() = default;
    ThreadStacks(const ThreadStacks &) = delete;
    ThreadStacks &operator=(const ThreadStacks &) = delete;
    ~ThreadStacks()
    {
        if (mapping)
            munmap(mapping, kStackSize);
    }
    StackRange script() const
    {
        return {uintptr_t(mapping) + kGuardSize, uintptr_t(mapping) + kStackSize};
    }
};
thread_local ThreadStacks t_stacks;

// One switch to the script stack and back.
struct Switch {
    void (*work)(void *) = nullptr;
    void *context = nullptr;
    std::exception_ptr failure;
    ucontext_t caller{};
    ucontext_t callee{};
    const void *callerBottom = nullptr;
    size_t callerSize = 0;
};
// makecontext passes only int arguments: the entry finds its switch here.
thread_local Switch *t_switch = nullptr;

void entry()
{
    Switch *s = t_switch;
#if defined(QX_ASAN)
    __sanitizer_finish_switch_fiber(nullptr, &s->callerBottom, &s->callerSize);
#endif
    try {
        s->work(s->context);
    } catch (...) {
        s->failure = std::current_exception();
    }
#if defined(QX_ASAN)
    // This stack's run ends: nothing of it is kept.
    __sanitizer_start_switch_fiber(nullptr, s->callerBottom, s->callerSize);
#endif
    // Returning continues at uc_link, the caller. ThreadSanitizer switches
    // back there: this function's own exit belongs to the script fiber.
}

bool mapStack(ThreadStacks &stacks)
{
    void *block = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (block == MAP_FAILED)
        return false;
    if (mprotect(block, kGuardSize, PROT_NONE) != 0) {
        munmap(block, kStackSize);
        return false;
    }
    stacks.mapping = static_cast<char *>(block);
    return true;
}

} // namespace

StackRange currentStackRange()
{
    ThreadStacks &stacks = t_stacks;
    if (stacks.running)
        return stacks.script();
    if (!stacks.measured) {
        stacks.thread = measureThreadStack();
        stacks.measured = true;
    }
    return stacks.thread;
}

size_t scriptStackSize()
{
    return kStackSize - kGuardSize;
}

bool runOnScriptStack(void (*work)(void *), void *context)
{
    ThreadStacks &stacks = t_stacks;
    if (stacks.running || (!stacks.mapping && !mapStack(stacks)))
        return false;
    Switch s;
    s.work = work;
    s.context = context;
    if (getcontext(&s.callee) != 0)
        return false;
    const StackRange range = stacks.script();
    s.callee.uc_stack.ss_sp = reinterpret_cast<void *>(range.low);
    s.callee.uc_stack.ss_size = range.high - range.low;
    s.callee.uc_link = &s.caller;
    makecontext(&s.callee, entry, 0);

    Switch *const outer = t_switch;
    t_switch = &s;
    stacks.running = true;
#if defined(QX_TSAN)
    void *const callerFiber = __tsan_get_current_fiber();
    void *fiber = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(fiber, 0);
#endif
#if defined(QX_ASAN)
    void *fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, reinterpret_cast<const void *>(range.low), range.high - range.low);
#endif
    const int switched = swapcontext(&s.caller, &s.callee);
#if defined(QX_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
#if defined(QX_TSAN)
    __tsan_switch_to_fiber(callerFiber, 0);
    __tsan_destroy_fiber(fiber);
#endif
    stacks.running = false;
    t_switch = outer;
    if (switched != 0)
        return false;
    madvise(reinterpret_cast<void *>(range.low), range.high - range.low - kKeptPages, MADV_FREE);
    if (s.failure)
        std::rethrow_exception(s.failure);
    return true;
}

} // namespace qx::script
