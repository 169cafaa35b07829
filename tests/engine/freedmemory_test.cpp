// What the engine keeps of a large page once it is done, in a process whose
// allocator gives freed memory back at once (a run that downloads its pages).
#include "engineapi.h"
#include "freedmemorychild.h"

#include "platform/freedmemory.h"

#include <string>

using namespace qx::engine;

namespace qxtest {
namespace {

class EngineFreedMemory : public EngineTest {};

// The room of a freed job's text was kept for the next job: 4 MB after a
// 1.5 MB page, for the rest of the run.
TEST_F(EngineFreedMemory, ALargePagesTextGoesWithItsJob)
{
    expectPassesUnderBatchAllocator(u"EngineFreedMemory.DISABLED_ALargeTextInAProcessThatKeepsNoFreedMemory"_qs);
}

// Run by the test above under the batch allocator.
TEST_F(EngineFreedMemory, DISABLED_ALargeTextInAProcessThatKeepsNoFreedMemory)
{
    ASSERT_TRUE(qx::platform::giveFreedMemoryBackAtOnce()) << "the allocator was not preloaded";
    std::u16string page;
    for (int line = 0; page.size() < (size_t(3) << 19); ++line)
        page += u"<p>A paragraph of a long page, its line " + std::u16string(10, u'x') + u"</p>\n";
    const long before = residentKiB();
    {
        const HandleGuard job(newTextJob(page));
        ASSERT_GE(job.get(), 0);
        EXPECT_GT(residentKiB() - before, long(page.size() * sizeof(char16_t) >> 10));
    }
    EXPECT_LT(residentKiB() - before, 1024);
}

} // namespace
} // namespace qxtest
