#include "platform/batchallocator.h"
#include "qx_test.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The variable as it was, put back when the test ends.
class SavedVariable {
public:
    explicit SavedVariable(const char *name) : m_name(name)
    {
        if (const char *value = std::getenv(name))
            m_value = value;
    }
    ~SavedVariable()
    {
        if (m_value)
            ::setenv(m_name, m_value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_value;
};

} // namespace

// The preload the launcher set must not reach the programs the run starts;
// a preload the user set stays. The allocator's settings go with the
// preload only when the launcher set them.
TEST(BatchAllocatorTest, OnlyTheLaunchersPreloadIsTakenOffTheEnvironment)
{
    const SavedVariable preload("LD_PRELOAD");
    const SavedVariable mark("QX_BATCH_ALLOCATOR_PRELOAD");
    const SavedVariable settings("MALLOC_CONF");

    ::setenv("LD_PRELOAD", "libusers.so", 1);
    ::setenv("MALLOC_CONF", "narenas:2", 1);
    ::unsetenv("QX_BATCH_ALLOCATOR_PRELOAD");
    qx::platform::forgetBatchAllocatorPreload();
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr);
    EXPECT_STREQ(std::getenv("LD_PRELOAD"), "libusers.so");
    EXPECT_NE(std::getenv("MALLOC_CONF"), nullptr);

    struct Case {
        const char *mark;
        bool settingsStay;
    };
    for (const Case c : {Case{"1", true}, Case{"2", false}}) {
        ::setenv("LD_PRELOAD", "/usr/lib/libjemalloc.so.2", 1);
        ::setenv("MALLOC_CONF", "narenas:2", 1);
        ::setenv("QX_BATCH_ALLOCATOR_PRELOAD", c.mark, 1);
        qx::platform::forgetBatchAllocatorPreload();
        EXPECT_EQ(std::getenv("LD_PRELOAD"), nullptr) << c.mark;
        EXPECT_EQ(std::getenv("QX_BATCH_ALLOCATOR_PRELOAD"), nullptr) << c.mark;
        EXPECT_EQ(std::getenv("MALLOC_CONF") != nullptr, c.settingsStay) << c.mark;
    }
}

TEST(BatchAllocatorTest, AnArenaPerCore)
{
    EXPECT_EQ(qx::platform::batchAllocatorSettings(8), "thp:always,metadata_thp:always,narenas:8");
    EXPECT_EQ(qx::platform::batchAllocatorSettings(0), "thp:always,metadata_thp:always,narenas:1")
        << "a machine whose cores are unknown";
}

TEST(BatchAllocatorTest, BulkChecksAreTheSiteCheckAndTheBatchRunThatQuits)
{
    struct Case {
        std::vector<std::string> arguments;
        bool bulk;
    };
    const Case cases[] = {
        {{"--check", "site"}, true},
        {{"--check-links=all", "--check", "a.html"}, true},
        {{"-b1", "list.lst", "-Quit"}, true},
        {{"-B", "list.lst", "-QUITNOW"}, true},
        {{"-b9", "-quit"}, true},
        {{"-b1", "list.lst"}, false},
        {{"-Quit"}, false},
        {{"-b10", "-Quit"}, false},
        {{"-bx", "-Quit"}, false},
        {{"page.html", "-Quit"}, false},
        {{"-check"}, false},
        {{}, false},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &a : c.arguments)
            line += a + ' ';
        EXPECT_EQ(qx::platform::asksForBulkCheck(c.arguments), c.bulk) << line;
    }
}

// A preload of the user's own is never replaced; settings of the user's own
// stand and are not taken off again.
TEST(BatchAllocatorTest, ThePreloadLeavesTheUsersOwnAlone)
{
    const SavedVariable preload("LD_PRELOAD");
    const SavedVariable mark("QX_BATCH_ALLOCATOR_PRELOAD");
    const SavedVariable settings("MALLOC_CONF");

    ::setenv("LD_PRELOAD", "libusers.so", 1);
    ::unsetenv("QX_BATCH_ALLOCATOR_PRELOAD");
    EXPECT_FALSE(qx::platform::preloadBatchAllocator());
    EXPECT_STREQ(std::getenv("LD_PRELOAD"), "libusers.so");
    EXPECT_EQ(std::getenv("QX_BATCH_ALLOCATOR_PRELOAD"), nullptr);

    ::unsetenv("LD_PRELOAD");
    ::setenv("MALLOC_CONF", "narenas:2", 1);
    if (!qx::platform::preloadBatchAllocator())
        GTEST_SKIP() << "this build starts no allocator of its own, or it is not installed";
    EXPECT_NE(std::getenv("LD_PRELOAD"), nullptr);
    EXPECT_STREQ(std::getenv("MALLOC_CONF"), "narenas:2");
    qx::platform::forgetBatchAllocatorPreload();
    EXPECT_EQ(std::getenv("LD_PRELOAD"), nullptr);
    EXPECT_STREQ(std::getenv("MALLOC_CONF"), "narenas:2");
}
