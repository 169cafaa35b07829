/*
 * Deletes what it is handed on a thread of its own. Memory that other
 * threads allocated is freed under their allocator locks; a thread on a
 * run's critical path hands it here instead of waiting for those locks.
 */
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qx::support {

template <class T>
class BackgroundDeleter {
public:
    BackgroundDeleter()
    {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            // No thread to spare: hand() deletes at once.
        }
    }
    // Deletes what is left, then joins.
    ~BackgroundDeleter()
    {
        {
            const std::lock_guard lock(m_lock);
            m_ending = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }
    BackgroundDeleter(const BackgroundDeleter &) = delete;
    BackgroundDeleter &operator=(const BackgroundDeleter &) = delete;

    void hand(std::vector<std::unique_ptr<T>> &&items)
    {
        if (items.empty())
            return;
        if (!m_thread.joinable()) {
            items.clear();
            return;
        }
        {
            const std::lock_guard lock(m_lock);
            for (std::unique_ptr<T> &item : items)
                m_items.push_back(std::move(item));
        }
        items.clear();
        m_changed.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return m_ending || !m_items.empty(); });
            std::vector<std::unique_ptr<T>> batch;
            batch.swap(m_items);
            lock.unlock();
            batch.clear();
            lock.lock();
            if (m_ending && m_items.empty())
                return;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<T>> m_items;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace qx::support
