/*
 * Runs work on a new thread whose stack size the caller chooses and blocks until it ends. A Job on
 * the caller's stack carries the work in and an exception out.
 */
#include "engine/check/largestack.h"

#include <exception>
#include <pthread.h>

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
        // An exception leaving a thread's start function would end the process, so it is stored
        // here and rethrown after the join.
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

} // namespace

bool runWithLargeStack(size_t stackBytes, const std::function<void()> &work)
{
    ThreadAttributes attributes;
    if (!attributes.ok || pthread_attr_setstacksize(&attributes.attributes, stackBytes) != 0)
        return false;
    Job job{&work, nullptr};
    pthread_t thread;
    if (pthread_create(&thread, &attributes.attributes, &runJob, &job) != 0)
        return false;
    // The join must come before job is read or leaves scope.
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
    return true;
}

} // namespace qx::engine
