#include "platform/batchallocator.h"
#include "platform/freedmemory.h"
#include "childtest.h"
#include "qx_test.h"

#include <QString>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>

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
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 0) << "the user's settings say where huge pages go";
    qx::platform::forgetBatchAllocatorPreload();
    EXPECT_EQ(std::getenv("LD_PRELOAD"), nullptr);
    EXPECT_STREQ(std::getenv("MALLOC_CONF"), "narenas:2");
}

// In a process started with the batch allocator, the start takes no huge
// pages. A run that downloads its documents then sets every arena, and the
// arenas made later, to give freed memory back at once, and still takes no
// huge pages; a run of files takes them. The checks run in children started
// as the launcher starts the program.
TEST(BatchAllocatorTest, ARunThatDownloadsGivesFreedMemoryBackAtOnce)
{
    if (::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) != 0)
        GTEST_SKIP() << "huge pages are off for the tests themselves";
    // Under the C library's allocator nothing changes.
    qx::platform::returnFreedMemoryAtOnce();
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 0);

    const SavedVariable preload("LD_PRELOAD");
    const SavedVariable mark("QX_BATCH_ALLOCATOR_PRELOAD");
    const SavedVariable settings("MALLOC_CONF");
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("MALLOC_CONF");
    for (const char *child : {"BatchAllocatorTest.DISABLED_ADownloadingRunUnderTheBatchAllocator",
                              "BatchAllocatorTest.DISABLED_ARunOfFilesUnderTheBatchAllocator"}) {
        if (!qx::platform::preloadBatchAllocator())
            GTEST_SKIP() << "this build starts no allocator of its own, or it is not installed";
        QString output;
        const int status = qxtest::runTestInChild(QString::fromLatin1(child), {}, &output);
        // This process takes back the huge pages it held back for the child.
        qx::platform::forgetBatchAllocatorPreload();
        qx::platform::takeHeldBackHugePages();
        EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 0);
        EXPECT_EQ(status, 0) << child << '\n' << output.toStdString();
    }
}

// Run by the test above in the environment the launcher sets.
TEST(BatchAllocatorTest, DISABLED_ADownloadingRunUnderTheBatchAllocator)
{
    const qx::platform::MallocControl control = qx::platform::mallocControl();
    ASSERT_NE(control, nullptr) << "the allocator was not preloaded";
    qx::platform::forgetBatchAllocatorPreload();
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1) << "huge pages held back through the start";
    qx::platform::returnFreedMemoryAtOnce();
    qx::platform::takeHeldBackHugePages();
    for (const char *name : {"arenas.dirty_decay_ms", "arenas.muzzy_decay_ms", "arena.0.dirty_decay_ms",
                             "arena.0.muzzy_decay_ms"}) {
        ssize_t decay = -1;
        size_t size = sizeof(decay);
        ASSERT_EQ(control(name, &decay, &size, nullptr, 0), 0) << name;
        EXPECT_EQ(decay, 0) << name;
    }
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1);
}

TEST(BatchAllocatorTest, DISABLED_ARunOfFilesUnderTheBatchAllocator)
{
    ASSERT_NE(qx::platform::mallocControl(), nullptr) << "the allocator was not preloaded";
    qx::platform::forgetBatchAllocatorPreload();
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1) << "huge pages held back through the start";
    qx::platform::takeHeldBackHugePages();
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 0);
    EXPECT_FALSE(qx::platform::freedMemoryGoesBackAtOnce());
}

// Huge pages something else turned off stay off.
TEST(BatchAllocatorTest, OnlyHugePagesTheLauncherHeldBackAreTaken)
{
    const int before = ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
    ASSERT_EQ(::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    qx::platform::takeHeldBackHugePages();
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1);
    ::prctl(PR_SET_THP_DISABLE, before, 0, 0, 0);
}
