// The UI thread and a batch thread call the engine at the same time: each
// works on its own handles while both share the configuration, the program
// values and the cookie store. Run under ThreadSanitizer too (scripts/build tsan).
#include "engineapi.h"

#include <atomic>
#include <thread>

using namespace qx::engine;

namespace qxtest {
namespace {

class EngineThreads : public EngineTest {};

TEST_F(EngineThreads, TwoThreadsValidateAndReadAtOnce)
{
    const std::u16string page =
        u"<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p><b>x</p>\n<a href=\"a.html\">a</a>\n</body></html>";
    std::atomic<int> failures{0};
    const int32_t sharedResult = validate(page);
    ASSERT_GE(sharedResult, 0);
    const int32_t expected = api().PYXGetIntegerEZ(sharedResult, id::kResMessageCount);

    auto worker = [&](int seed) {
        for (int round = 0; round < 15; ++round) {
            const int32_t job = newTextJob(page);
            const int32_t result = api().PYXRunJob(0, m_config, job, 0);
            if (result < 0 || api().PYXGetIntegerEZ(result, id::kResMessageCount) != expected)
                ++failures;
            // Both threads read one result and change the shared configuration.
            const char16_t *text = api().PYXGetString2W(sharedResult, id::kMsgText, 1);
            if (!text || std::u16string(text).empty())
                ++failures;
            api().PYXSetFlag(m_config, id::kFlagsMobile, id::kMobileOn, (round + seed) % 2);
            api().PYXGetFlag(m_config, id::kFlagsMobile, 0);
            api().PYXSetInteger2(m_config, id::kCfgMessageType, 900000 + seed, id::kTypeWarning);
            api().PYXSetFlag2(id::kProgramFlags, id::kProgramEditorPresent, 1);
            api().PYXSetCookie(u"t=1; Path=/", u"https://example.org/");
            if (PYXCookieObject *c = api().PYXGetCookies(u"https://example.org/"))
                api().PYXFreeObject(c);
            api().PYXFreeHandle(result, 0);
            api().PYXFreeHandle(job, 0);
        }
    };
    std::thread ui(worker, 0);
    std::thread batch(worker, 1);
    ui.join();
    batch.join();
    EXPECT_EQ(failures.load(), 0);
    api().PYXFreeHandle(sharedResult, 0);
}

TEST_F(EngineThreads, FreeingAHandleWhileAnotherThreadUsesIt)
{
    for (int round = 0; round < 20; ++round) {
        const int32_t job = api().PYXGetNewHandle(id::kKindJob);
        std::thread writer([&] {
            for (int i = 0; i < 200; ++i)
                api().PYXSetStringW(job, id::kJobLine, u"<p>line</p>");
        });
        std::thread freer([&] { api().PYXFreeHandle(job, 0); });
        writer.join();
        freer.join();
        EXPECT_LT(api().PYXHandle(job), 0);
    }
}

} // namespace
} // namespace qxtest
