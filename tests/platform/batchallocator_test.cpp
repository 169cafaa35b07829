#include "platform/batchallocator.h"
#include "qx_test.h"

#include <cstdlib>
#include <optional>
#include <string>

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

// The restarted run's preload must not reach the programs it starts; a
// preload the user set, in a process that was never restarted, stays. The
// allocator's settings go with the preload only when the restart set them.
TEST(BatchAllocatorTest, OnlyARestartTakesThePreloadOffTheEnvironment)
{
    const SavedVariable preload("LD_PRELOAD");
    const SavedVariable mark("QX_BATCH_ALLOCATOR_RESTART");
    const SavedVariable settings("MALLOC_CONF");

    ::setenv("LD_PRELOAD", "libusers.so", 1);
    ::setenv("MALLOC_CONF", "narenas:2", 1);
    ::unsetenv("QX_BATCH_ALLOCATOR_RESTART");
    qx::platform::forgetBatchAllocatorRestart();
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
        ::setenv("QX_BATCH_ALLOCATOR_RESTART", c.mark, 1);
        qx::platform::forgetBatchAllocatorRestart();
        EXPECT_EQ(std::getenv("LD_PRELOAD"), nullptr) << c.mark;
        EXPECT_EQ(std::getenv("QX_BATCH_ALLOCATOR_RESTART"), nullptr) << c.mark;
        EXPECT_EQ(std::getenv("MALLOC_CONF") != nullptr, c.settingsStay) << c.mark;
    }
}

TEST(BatchAllocatorTest, AnArenaPerCore)
{
    EXPECT_EQ(qx::platform::batchAllocatorSettings(8), "thp:always,metadata_thp:always,narenas:8");
    EXPECT_EQ(qx::platform::batchAllocatorSettings(0), "thp:always,metadata_thp:always,narenas:1")
        << "a machine whose cores are unknown";
}
