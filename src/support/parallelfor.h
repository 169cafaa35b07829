/*
 * Runs work(i) for every i below count on the machine's cores, each index
 * once, and returns when all ran. Small counts run on the calling thread.
 * The first exception a call throws is thrown again here once the others
 * ended; indexes not yet begun are then left out.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qx::support {

template <class Work>
void parallelFor(size_t count, size_t minPerThread, Work &&work)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min(cores, count / std::max<size_t>(1, minPerThread));
    if (threads < 2) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    // Indexes are taken in runs: one shared counter per index, and
    // neighbouring records written by different threads, cost more than
    // the work on a small record.
    const size_t run = std::clamp<size_t>(count / (threads * 16), 1, 64);
    const auto loop = [&] {
        try {
            for (size_t first = next.fetch_add(run); first < count && !failed; first = next.fetch_add(run)) {
                const size_t end = std::min(count, first + run);
                for (size_t i = first; i < end && !failed; ++i)
                    work(i);
            }
        } catch (...) {
            const std::lock_guard lock(errorLock);
            if (!error)
                error = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1); // no reallocation with threads running
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(loop);
        } catch (const std::system_error &) {
            break; // the threads started so far and this one do the rest
        }
    }
    loop();
    for (std::thread &helper : helpers)
        helper.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace qx::support
