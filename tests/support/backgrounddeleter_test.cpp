/*
 * Checks that items handed to a deleter are destroyed by the time the deleter's scope ends, and by
 * a thread other than the one that handed them over. Both tests count live objects in an atomic
 * that outlives the deleter and read it after the closing brace, the point where deletion has to
 * be complete.
 */
#include "support/backgrounddeleter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qx::support::BackgroundDeleter;

struct Counted {
    Counted(std::atomic<int> &alive, std::atomic<bool> *offThread = nullptr, std::thread::id owner = {})
        : alive(alive), offThread(offThread), owner(owner)
    {
        ++alive;
    }
    ~Counted()
    {
        // The destructor runs in whichever thread destroys the object, so comparing ids here shows
        // whether that is the owner.
        if (offThread)
            *offThread = std::this_thread::get_id() != owner;
        --alive;
    }
    std::atomic<int> &alive;
    std::atomic<bool> *offThread;
    std::thread::id owner;
};

std::vector<std::unique_ptr<Counted>> make(std::atomic<int> &alive, int n)
{
    std::vector<std::unique_ptr<Counted>> items;
    for (int i = 0; i < n; ++i)
        items.push_back(std::make_unique<Counted>(alive));
    return items;
}

TEST(BackgroundDeleter, EverythingHandedOverFromSeveralThreadsIsDeletedByTheEnd)
{
    std::atomic<int> alive{0};
    {
        BackgroundDeleter<Counted> deleter;
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t) {
            senders.emplace_back([&] {
                for (int round = 0; round < 50; ++round) {
                    auto items = make(alive, 20);
                    deleter.hand(std::move(items));
                    EXPECT_TRUE(items.empty());
                }
            });
        }
        // The senders use the deleter by reference, so they must finish before the scope closes
        // and destroys it.
        for (std::thread &s : senders)
            s.join();
    }
    EXPECT_EQ(alive, 0);
}

TEST(BackgroundDeleter, ItemsAreDeletedOffTheHandingThread)
{
    std::atomic<int> alive{0};
    std::atomic<bool> offThread{false};
    {
        BackgroundDeleter<Counted> deleter;
        std::vector<std::unique_ptr<Counted>> items;
        items.push_back(std::make_unique<Counted>(alive, &offThread, std::this_thread::get_id()));
        deleter.hand(std::move(items));
    }
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(offThread);
}

} // namespace
