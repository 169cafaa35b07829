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
// preload the user set, in a process that was never restarted, stays.
TEST(BatchAllocatorTest, OnlyARestartTakesThePreloadOffTheEnvironment)
{
    const SavedVariable preload("LD_PRELOAD");
    const SavedVariable mark("QX_BATCH_ALLOCATOR_RESTART");

    ::setenv("LD_PRELOAD", "libusers.so", 1);
    ::unsetenv("QX_BATCH_ALLOCATOR_RESTART");
    qx::platform::forgetBatchAllocatorRestart();
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr);
    EXPECT_STREQ(std::getenv("LD_PRELOAD"), "libusers.so");

    ::setenv("LD_PRELOAD", "/usr/lib/libtcmalloc_minimal.so.4", 1);
    ::setenv("QX_BATCH_ALLOCATOR_RESTART", "1", 1);
    qx::platform::forgetBatchAllocatorRestart();
    EXPECT_EQ(std::getenv("LD_PRELOAD"), nullptr);
    EXPECT_EQ(std::getenv("QX_BATCH_ALLOCATOR_RESTART"), nullptr);
}
